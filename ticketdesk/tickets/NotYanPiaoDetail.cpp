/*
 * Lists the tickets still waiting for admission and admits the ticked ones by hand. The rows come
 * from a dataset through DatasetModel, and a proxy above it adds the check boxes. The ticks live
 * in m_ticked as a set of row keys, shared by the proxy and the window, and never reach the
 * dataset. LoadList refills both together, and runs on showing and after each admission.
 */
#include "NotYanPiaoDetail.h"

#include "PendingTickets.h"
#include "app/AppContext.h"
#include "app/Prompt.h"
#include "db/DatasetModel.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "ui/GridPrint.h"
#include "ui/TouchParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kPick = 0; // the "选择" column, over the row's key

// The dataset's columns with the window's ticks in the first one, all centred.
class TickedTickets : public QIdentityProxyModel {
public:
    // Keeps a reference to the window's set, not a copy, so the set must outlive the model. A tick
    // made in the grid is seen at once by isTicked.
    TickedTickets(QSet<QString>& ticked, QObject* parent)
        : QIdentityProxyModel(parent), m_ticked(ticked)
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (index.column() == kPick) {
            if (role == Qt::CheckStateRole)
                return m_ticked.contains(key(index)) ? Qt::Checked : Qt::Unchecked;
            // The first column really holds the row's key; hiding its text leaves just the check
            // box.
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return QVariant();
        }
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Takes editing away from every column and adds the check box to the first.
        const Qt::ItemFlags f = QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
        return index.column() == kPick ? f | Qt::ItemIsUserCheckable : f;
    }
    // Changes only the set of ticks. Any other column or role is refused, so nothing can be
    // written through to the dataset from the grid.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (index.column() != kPick || role != Qt::CheckStateRole)
            return false;
        if (value.toInt() == Qt::Checked)
            m_ticked.insert(key(index));
        else
            m_ticked.remove(key(index));
        // Tells the views to repaint the box; without it a tick set by code would not show at
        // once.
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

private:
    // Asks the base class directly, because this class's own data() returns an empty value for the
    // display text of this column.
    QString key(const QModelIndex& index) const
    {
        return QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
    }
    QSet<QString>& m_ticked;
};

} // namespace

TFrmJs_NotYanPiaoDetail::TFrmJs_NotYanPiaoDetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryNotYanPiao(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmJs_NotYanPiaoDetail"));
    setWindowTitle(QStringLiteral("待验票明细"));
    useTouchFont(this);

    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto* tools = new QHBoxLayout(TopPanel);
    tools->setContentsMargins(8, 6, 8, 6);
    btnHandIn = touchButton(TopPanel, QStringLiteral("btnHandIn"), QStringLiteral("手工入场"), 140);
    btnPrint = touchButton(TopPanel, QStringLiteral("btnPrint"), QStringLiteral("打印"), 110);
    btnExport = touchButton(TopPanel, QStringLiteral("btnExport"), QStringLiteral("导出"), 110);
    btnExit = touchButton(TopPanel, QStringLiteral("btnExit"), QStringLiteral("退出"), 110);
    setButtonColour(btnHandIn, QColor(0x3f, 0x9a, 0x5a));
    for (QPushButton* b : {btnHandIn, btnPrint, btnExport, btnExit})
        tools->addWidget(b);
    tools->addStretch();

    // YKSN must stay the first column: kPick points at it, and the proxy takes the tick key from
    // it.
    m_model = new DatasetModel(
        &qryNotYanPiao,
        {{QStringLiteral("YKSN"), QStringLiteral("选择")},
         {QStringLiteral("KTSN"), QStringLiteral("流水号")},
         {QStringLiteral("DishCardSn"), QStringLiteral("类型")},
         {QStringLiteral("RoomDetailSN"), QStringLiteral("门票号码")},
         {QStringLiteral("RoomDetailName"), QStringLiteral("门票项目")},
         {QStringLiteral("DepositaMoney"), QStringLiteral("门票单价"), GridColumn::Money},
         {QStringLiteral("BindItemName"), QStringLiteral("结算方式")},
         {QStringLiteral("CardTypeID"), QStringLiteral("客来源")},
         {QStringLiteral("CardTypeName"), QStringLiteral("客类型")},
         {QStringLiteral("Operator"), QStringLiteral("售票员")},
         {QStringLiteral("RiceMarketName"), QStringLiteral("班次")},
         {QStringLiteral("RealDate"), QStringLiteral("日期")},
         {QStringLiteral("OpenTime"), QStringLiteral("时间")},
         {QStringLiteral("CurPosName"), QStringLiteral("Pos机")}},
        this);
    auto* ticks = new TickedTickets(m_ticked, this);
    ticks->setSourceModel(m_model);
    GridNotYanPiao = new QTableView(this);
    GridNotYanPiao->setObjectName(QStringLiteral("GridNotYanPiao"));
    GridNotYanPiao->setModel(ticks);
    GridNotYanPiao->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This stops text editing only; a click on a check box is handled by the delegate and still
    // reaches setData.
    GridNotYanPiao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridNotYanPiao->verticalHeader()->setDefaultSectionSize(40);
    GridNotYanPiao->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TopPanel);
    layout->addWidget(GridNotYanPiao, 1);

    connect(btnHandIn, &QPushButton::clicked, this, [this] { guard([this] { btnHandInClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { guard([this] { btnExportClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TFrmJs_NotYanPiaoDetail::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    guard([this] { LoadList(); });
}

// Closes the dataset before the base class does its own closing; FormShow opens it again through
// LoadList.
void TFrmJs_NotYanPiaoDetail::FormClose()
{
    qryNotYanPiao.close();
    TFrmPub_UntLogoForm::FormClose();
}

// Every row starts ticked, so the operator unticks the exceptions. Earlier ticks are dropped,
// including those for tickets no longer listed.
void TFrmJs_NotYanPiaoDetail::LoadList()
{
    PendingTickets::open(qryNotYanPiao, ctx().moduleCode());
    m_ticked.clear();
    for (int r = 0; r < qryNotYanPiao.rowCount(); ++r)
        m_ticked.insert(qryNotYanPiao.valueAt(r, QStringLiteral("YKSN")).toString());
    // The set was filled without going through setData, so no change signal was sent and the boxes
    // have to be repainted by hand.
    GridNotYanPiao->viewport()->update();
    GridNotYanPiao->resizeColumnsToContents();
}

// Takes a dataset row, not a grid row, and looks its key up in the set.
bool TFrmJs_NotYanPiaoDetail::isTicked(int row) const
{
    return m_ticked.contains(qryNotYanPiao.valueAt(row, QStringLiteral("YKSN")).toString());
}

// Goes through the model so that the grid is notified. The row is a dataset row, which viewRow
// turns into the model's row first.
void TFrmJs_NotYanPiaoDetail::setTicked(int row, bool ticked)
{
    const QModelIndex index = GridNotYanPiao->model()->index(m_model->viewRow(row), kPick);
    GridNotYanPiao->model()->setData(index, ticked ? Qt::Checked : Qt::Unchecked,
                                     Qt::CheckStateRole);
}

// Admits the ticked tickets after a right check and a question. The keys are gathered from the
// dataset rows, so they come in the dataset's order and only from rows still listed.
void TFrmJs_NotYanPiaoDetail::btnHandInClick()
{
    if (!CheckRight(9))
        return;
    QStringList keys;
    for (int r = 0; r < qryNotYanPiao.rowCount(); ++r)
        if (isTicked(r))
            keys << qryNotYanPiao.valueAt(r, QStringLiteral("YKSN")).toString();
    // With nothing ticked there is no question and no message; the list is read again, which also
    // ticks every row again.
    if (keys.isEmpty()) {
        LoadList();
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("确定将选中的 %1 张门票手工入场吗?").arg(keys.size()),
                            Prompt::Icon::Question))
        return;
    PendingTickets::Admitted done;
    // Only database errors are reported here; others pass on to the guard around the click. After
    // a failure the list is not reloaded, so the ticks stay for another try.
    try {
        done = PendingTickets::admit(ctx().branch(), ctx().moduleCode(), keys);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("admitting tickets by hand"), e);
        ctx().prompt().error(QStringLiteral("手工入场失败: ") + e.message());
        return;
    }
    // Tickets that were checked in after the list was read are counted apart: with 5 ticked and 2
    // of them already in, the message gives 3 admitted and 2 skipped. The second line appears only
    // when some were skipped.
    QString said = QStringLiteral("已手工入场 %1 张门票!").arg(done.admitted);
    if (done.skipped > 0)
        said += QStringLiteral("\n另有 %1 张已验票,未重复入场。").arg(done.skipped);
    ctx().prompt().info(said);
    // Reading the list again takes the admitted tickets off it and ticks whatever is left.
    LoadList();
}

// Prints the grid as shown, through the proxy with its tick column, rather than the dataset.
void TFrmJs_NotYanPiaoDetail::btnPrintClick()
{
    PrintGridWithTitle(ctx(), GridNotYanPiao, QStringLiteral("待验票明细表"));
}

void TFrmJs_NotYanPiaoDetail::btnExportClick()
{
    ExportGrid(GridNotYanPiao);
}

} // namespace korvane
