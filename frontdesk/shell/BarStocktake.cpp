/*
 * Runs the bar's stocktake window: a table model over the count sheet that BarStocktakeLogic keeps
 * in memory, and the dialog around it. Showing the window starts a sheet, or closes it again when
 * the logic refuses. Edits in the grid and the two free fields go straight into the logic, and
 * saving hands them on from there. Deleting and printing depend on how far the sheet has come, so
 * they ask the logic whether it is started or stored.
 */
#include "BarStocktake.h"

#include "report/TFrmRpt_PubReport.h"
#include "ui/TouchParts.h"

#include <QAbstractTableModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

// The sheet's lines in a grid: code, name and unit read-only, the count and remark edited.
class StocktakeModel : public QAbstractTableModel {
public:
    explicit StocktakeModel(BarStocktakeLogic& logic, QObject* parent)
        : QAbstractTableModel(parent), m_logic(logic)
    {
    }
    // The lines are read from the logic at each call and not copied, so once the logic has filled
    // its list the views must be told to drop what they know of the rows; call this after start().
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& = {}) const override { return int(m_logic.lines().size()); }
    int columnCount(const QModelIndex& = {}) const override { return 5; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const char* const captions[] = {"货品编码", "品名规格", "单位", "实际库存", "备注"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromUtf8(captions[section]);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const StocktakeLine& l = m_logic.lines()[index.row()];
        switch (index.column()) {
        case 0:
            return l.goodsId;
        case 1:
            return l.goodsName;
        case 2:
            return l.unitId;
        case 3:
            return l.counted.toString(4);
        default:
            return l.memo;
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        return index.column() >= 3 ? f | Qt::ItemIsEditable : f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // A reference into the logic's list: the change is in the sheet at once, but this does not
        // store it; that takes a save.
        StocktakeLine& l = m_logic.lines()[index.row()];
        if (index.column() == 3) {
            // Text that is not a number is refused: returning false leaves the old count standing,
            // so 12 stays 12 after "abc" is typed.
            bool ok = false;
            const Money m = Money::fromString(value.toString().trimmed(), &ok);
            if (!ok)
                return false;
            l.counted = m;
        } else {
            l.memo = value.toString();
        }
        emit dataChanged(index, index);
        return true;
    }

private:
    BarStocktakeLogic& m_logic;
};

TFrmCK_WaterPdDetail::TFrmCK_WaterPdDetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntDoubleTable(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCK_WaterPdDetail"));
    setWindowTitle(QStringLiteral("吧台仓库盘点"));
    PageControl1->setTabText(0, QStringLiteral("仓库盘点"));
    btnDel->hide();
    BtnSave->hide();
    auto field = [this](const char* name, bool readOnly) {
        QLineEdit* e = touchField(TabSheet1, QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    EdtBillID = field("EdtBillID", true);
    EdtCreateDate = field("EdtCreateDate", true);
    EdtOperator = field("EdtOperator", true);
    EdtWarehouseName = field("EdtWarehouseName", true);
    EdtYsBillID = field("EdtYsBillID", false);
    EdtMemo = field("EdtMemo", false);
    // textEdited fires on typing and not on setText, so a text set by code does not reach the
    // logic through these two connections.
    connect(EdtYsBillID, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_logic.ysBillId = t; });
    connect(EdtMemo, &QLineEdit::textEdited, this, [this](const QString& t) { m_logic.memo = t; });
    auto* fields = new QGridLayout;
    const std::pair<const char*, QLineEdit*> labels[] = {
        {"单号", EdtBillID},          {"日期", EdtCreateDate},   {"操作员", EdtOperator},
        {"盘点仓", EdtWarehouseName}, {"原始单号", EdtYsBillID}, {"备注", EdtMemo}};
    int i = 0;
    for (const auto& [caption, edit] : labels) {
        // Three pairs to a row, two grid columns each: the fifth pair, i = 4, gets row 1 with its
        // label in column 2 and its box in column 3.
        fields->addWidget(new QLabel(QString::fromUtf8(caption), TabSheet1), i / 3, (i % 3) * 2);
        fields->addWidget(edit, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    m_model = new StocktakeModel(m_logic, this);
    LineGrid = new QTableView(TabSheet1);
    LineGrid->setObjectName(QStringLiteral("LineGrid"));
    LineGrid->setModel(m_model);
    LineGrid->horizontalHeader()->setStretchLastSection(true);
    LineGrid->verticalHeader()->setDefaultSectionSize(40);
    auto* keys = new QHBoxLayout;
    BtnDelete =
        touchButton(TabSheet1, QStringLiteral("BtnDelete"), QStringLiteral("F5 删除"), 110, 56);
    BtnSaveBill =
        touchButton(TabSheet1, QStringLiteral("BtnSaveBill"), QStringLiteral("F6 保存"), 110, 56);
    BtnPrint =
        touchButton(TabSheet1, QStringLiteral("BtnPrint"), QStringLiteral("F7 打印"), 110, 56);
    BtnQuit =
        touchButton(TabSheet1, QStringLiteral("BtnQuit"), QStringLiteral("Esc 退出"), 110, 56);
    connect(BtnDelete, &QPushButton::clicked, this,
            [this] { guard([this] { BtnDeleteClick(); }); });
    connect(BtnSaveBill, &QPushButton::clicked, this,
            [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    connect(BtnQuit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    keys->addStretch();
    for (QPushButton* b : {BtnDelete, BtnSaveBill, BtnPrint, BtnQuit})
        keys->addWidget(b);
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addLayout(fields);
    layout->addWidget(LineGrid, 1);
    layout->addLayout(keys);
    useTouchFont(this);
    resize(1000, 680);
}

TFrmCK_WaterPdDetail::~TFrmCK_WaterPdDetail() = default;

// Starts the sheet. The read-only fields and the grid are filled only after start() returned no
// refusal, since bill number, date, operator and warehouse are taken from the logic.
void TFrmCK_WaterPdDetail::FormShow()
{
    TFrmPub_UntDoubleTable::FormShow();
    guard([this] {
        const QString refusal = m_logic.start();
        if (!refusal.isEmpty()) {
            ctx().prompt().info(refusal);
            // Posted to the event loop, so the window is rejected after FormShow has returned and
            // not in the middle of being shown.
            QTimer::singleShot(0, this, &QDialog::reject);
            return;
        }
        EdtBillID->setText(m_logic.billId());
        EdtCreateDate->setText(m_logic.createDate());
        EdtOperator->setText(m_logic.operatorName());
        EdtWarehouseName->setText(m_logic.bar().warehouseName);
        m_model->reload();
    });
}

// Three cases: without a started sheet nothing happens, an unsaved one is dropped after a
// question, and a stored one goes through DeleteWarehouseBill.
void TFrmCK_WaterPdDetail::BtnDeleteClick()
{
    if (!m_logic.started())
        return;
    if (!m_logic.stored()) {
        // Nothing was written yet: giving the sheet up is all a delete can do.
        if (ctx().prompt().ask(QStringLiteral("要删除该单据吗?"))) {
            m_logic.forget();
            close();
        }
        return;
    }
    Dataset head;
    m_logic.openHead(head);
    // The sheet is forgotten and the window closed only on true; on false both stay, so the user
    // can go on with the sheet.
    if (DeleteWarehouseBill(head)) {
        m_logic.forget();
        close();
    }
}

void TFrmCK_WaterPdDetail::BtnSaveClick()
{
    ctx().prompt().info(m_logic.save());
}

// Success is told by the text that save() returns, so that message and the one compared here must
// stay the same; a differing wording would show the message and print nothing.
void TFrmCK_WaterPdDetail::BtnPrintClick()
{
    if (!m_logic.started())
        return;
    // The report reads the stored bill: the sheet is saved first.
    // A sheet audited or deleted elsewhere says so, not only that the save failed.
    if (const QString saved = m_logic.save(); saved != u"保存成功!") {
        ctx().prompt().info(saved);
        return;
    }
    TFrmRpt_PubReport report(ctx(), this);
    report.ReportCode = QStringLiteral("QTPD");
    report.ReportKey = m_logic.billId();
    ctx().dialogs().exec(report);
}

// F5, F7 and Escape do the same as their buttons. Escape is taken here and not passed on, because
// QDialog itself would reject the window without going through BtnExitClick.
void TFrmCK_WaterPdDetail::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        guard([this] { BtnDeleteClick(); });
        return;
    case Qt::Key_F7:
        guard([this] { BtnPrintClick(); });
        return;
    case Qt::Key_Escape:
        BtnExitClick();
        return;
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F6:
    case Qt::Key_F8:
    case Qt::Key_F9:
        return;
    default:
        TFrmPub_UntDoubleTable::keyPressEvent(event);
    }
}

} // namespace korvane
