/*
 * Builds the list of replenishment requests and the window for one request, and turns clicks, keys
 * and Enter into calls on BarRequestLogic. Both windows share the same two datasets, so the bill
 * edits and moves the very row the list stands on. The logic answers with a text, which is shown
 * to the operator; an empty one means there is nothing to report. After the current head changes,
 * showHead and ApplyEditState must both run, since the fields are not bound to the dataset.
 */
#include "BarRequest.h"

#include "BillQuery.h"
#include "report/TFrmRpt_PubReport.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/GoodsPickers.h"
#include "ui/TouchParts.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Runs the report modally for one bill, named by report code and bill number. Without a number
// nothing opens.
void printWarehouseBill(AppContext& ctx, QWidget* parent, const QString& code,
                        const QString& billId)
{
    if (billId.isEmpty())
        return;
    TFrmRpt_PubReport report(ctx, parent);
    report.ReportCode = code;
    report.ReportKey = billId;
    ctx.dialogs().exec(report);
}

} // namespace

// m_logic is given references to qryList and qryLines and sets them up in its constructor, so the
// class must keep declaring the two datasets before it.
TFrmCK_WaterGoodsRq::TFrmCK_WaterGoodsRq(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), m_logic(ctx, qryList, qryLines)
{
    setObjectName(QStringLiteral("TFrmCK_WaterGoodsRq"));
    setWindowTitle(QStringLiteral("前台补货申请"));
    pgc->setTabText(0, QStringLiteral("前台补货申请"));
    btnAdd->setText(QStringLiteral("新增补货申请"));
    btnDel->setText(QStringLiteral("删除申请单"));
    BtnSave->hide();
    BtnPrint = addToolButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
    BtnQuery = addToolButton(QStringLiteral("BtnQuery"), QStringLiteral("查询"));
    ListGrid = new DbGrid(TabSheet1);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setDataset(&qryList,
                         {{QStringLiteral("BillID"), QStringLiteral("单号")},
                          {QStringLiteral("CreateDate"), QStringLiteral("日期")},
                          {QStringLiteral("SumMoney"), QStringLiteral("总金额"), GridColumn::Money},
                          {QStringLiteral("InWarehouseName"), QStringLiteral("申请调入仓")},
                          {QStringLiteral("WarehouseName"), QStringLiteral("调出仓")},
                          {QStringLiteral("Operator"), QStringLiteral("申请人")},
                          {QStringLiteral("memo"), QStringLiteral("备注")}});
    auto* l = new QVBoxLayout(TabSheet1);
    l->addWidget(ListGrid);
    // The mode decides what the bill does when it shows: "add" appends a new head to the list,
    // "mod" loads the lines of the row double-clicked.
    connect(btnAdd, &QToolButton::clicked, this,
            [this] { guard([this] { OpenBill(QStringLiteral("add")); }); });
    connect(ListGrid, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { OpenBill(QStringLiteral("mod")); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { DeleteRequest(); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { guard([this] { PrintRequest(); }); });
    connect(BtnQuery, &QToolButton::clicked, this, [this] { guard([this] { QueryRequests(); }); });
    useTouchFont(this);
    resize(1000, 640);
}

void TFrmCK_WaterGoodsRq::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    guard([this] { m_logic.openList(); });
}

void TFrmCK_WaterGoodsRq::OpenBill(const QString& mode)
{
    // A double click on an empty list has no row to open. "add" goes on regardless, as it brings
    // its own row.
    if (mode == u"mod" && qryList.isEmpty())
        return;
    // The bill borrows the list's logic and datasets by reference, so it must not outlive this
    // window; as a local run modally it is gone before this method returns.
    TFrmCK_WaterGoodsRqDetail bill(ctx(), m_logic, qryList, qryLines, this);
    bill.Mode = mode;
    ctx().dialogs().exec(bill);
}

void TFrmCK_WaterGoodsRq::DeleteRequest()
{
    DeleteWarehouseBill(qryList);
}

void TFrmCK_WaterGoodsRq::PrintRequest()
{
    if (!qryList.isEmpty())
        printWarehouseBill(ctx(), this, QStringLiteral("BHSQ"),
                           qryList.text(QStringLiteral("BillID")));
}

void TFrmCK_WaterGoodsRq::QueryRequests()
{
    TFrmCK_QryFrm query(ctx(), this);
    query.Mode = QStringLiteral("BHSQ");
    ctx().dialogs().exec(query);
    // A query closed without a result leaves the present list standing. A result replaces it with
    // its own statement, which need not keep to unaudited requests; that is why the bill can also
    // open read-only.
    if (!query.result().isEmpty())
        m_logic.openList(query.result().sql, query.result().params);
}

// The head and line datasets belong to the list window. This window only refers to them, and the
// same logic object writes them for both.
TFrmCK_WaterGoodsRqDetail::TFrmCK_WaterGoodsRqDetail(AppContext& ctx, BarRequestLogic& logic,
                                                     Dataset& head, Dataset& lines, QWidget* parent)
    : TFrmPub_UntDoubleTable(ctx, parent), m_logic(logic), m_head(head), m_lines(lines)
{
    setObjectName(QStringLiteral("TFrmCK_WaterGoodsRqDetail"));
    setWindowTitle(QStringLiteral("吧台补货申请单"));
    // Enter has its own meaning in the two quick-entry fields, handled in eventFilter, so it must
    // not also move the focus.
    setEnterMovesFocus(false);
    PageControl1->setTabText(0, QStringLiteral("补货申请"));
    btnDel->hide();
    BtnSave->hide();
    // Fields are read-only unless false is passed; those typed into are the applicant, the source
    // bill number, the memo and the two quick-entry fields.
    auto field = [this](const char* name, bool readOnly = true) {
        QLineEdit* e = touchField(this, QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    EdtBillID = field("EdtBillID");
    EdtCreateDate = field("EdtCreateDate");
    EdtCreateTime = field("EdtCreateTime");
    EdtOperator = field("EdtOperator", false);
    EdtProviderName = field("EdtProviderName");
    EdtInWarehouseName = field("EdtInWarehouseName");
    EdtYsBillID = field("EdtYsBillID", false);
    EdtMemo = field("EdtMemo", false);
    EdtGoodsID = field("EdtGoodsID", false);
    EdtRealNumber = field("EdtRealNumber", false);
    // The quantity offered is 1, the same that addGoods stores on a new line, so an untouched
    // field and the line agree.
    EdtRealNumber->setText(QStringLiteral("1"));
    for (QLineEdit* e : {EdtGoodsID, EdtRealNumber})
        e->installEventFilter(this);
    // textEdited comes from typing and not from setText, so filling the fields in showHead does
    // not put the head into edit.
    connect(EdtOperator, &QLineEdit::textEdited, this,
            [this](const QString& t) { headEdited("Operator", t); });
    connect(EdtYsBillID, &QLineEdit::textEdited, this,
            [this](const QString& t) { headEdited("YsBillID", t); });
    connect(EdtMemo, &QLineEdit::textEdited, this,
            [this](const QString& t) { headEdited("memo", t); });
    LabAudit = new QLabel(this);
    LabAudit->setObjectName(QStringLiteral("LabAudit"));

    LineGrid = new DbGrid(TabSheet1);
    LineGrid->setObjectName(QStringLiteral("LineGrid"));
    LineGrid->setDataset(
        &m_lines,
        {{QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
         {QStringLiteral("GoodsName"), QStringLiteral("品名规格")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("RealNumber"), QStringLiteral("申请数量"), GridColumn::Money, false, 4},
         {QStringLiteral("LinkNumber"), QStringLiteral("调入数量"), GridColumn::Money, true, 4},
         {QStringLiteral("memo"), QStringLiteral("备注"), GridColumn::Text, false}});
    // Kept so that ApplyEditState can give the grid its normal editing back after an audited
    // request has switched it off.
    m_lineEditTriggers = LineGrid->editTriggers();
    LineGrid->setErrorHandler([this](const QString& m) { this->ctx().prompt().info(m); });
    // A quantity edited in the grid is written, when the operator moves off the line, as
    // every other path writes it: money recomputed, under the check of the head. A write
    // that failed keeps the grid on the line; a bill audited meanwhile drops the edit.
    LineGrid->setRowPoster([this] {
        const QString refusal = m_logic.postLine();
        if (refusal.isEmpty())
            return;
        // Whether the line is still in edit tells the two refusals apart. After a failed write the
        // edit has been laid back, and the exception stops the grid leaving the row; after an
        // audit elsewhere the edit is already dropped, so a message is enough and the grid may
        // move on.
        if (m_lines.isEditing())
            throw DbError(refusal);
        this->ctx().prompt().info(refusal);
    });
    connect(LineGrid, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnAddGoodsClick(); }); });

    auto* fields = new QGridLayout;
    const std::pair<const char*, QLineEdit*> labels[] = {
        {"单号", EdtBillID},          {"申请日期", EdtCreateDate},
        {"申请时间", EdtCreateTime},  {"申请人", EdtOperator},
        {"Pos站点", EdtProviderName}, {"申请调入仓库", EdtInWarehouseName},
        {"原始单号", EdtYsBillID},    {"备注", EdtMemo}};
    int i = 0;
    for (const auto& [caption, edit] : labels) {
        // Three caption and field pairs to a row, over six columns. The fifth pair, i = 4, goes to
        // row 1, columns 2 and 3; the eighth, i = 7, to row 2, columns 2 and 3, which leaves
        // column 5 of that row free for the audit label.
        fields->addWidget(new QLabel(QString::fromUtf8(caption), TabSheet1), i / 3, (i % 3) * 2);
        fields->addWidget(edit, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    fields->addWidget(LabAudit, 2, 5);
    auto* quick = new QHBoxLayout;
    quick->addWidget(new QLabel(QStringLiteral("★快捷输入"), TabSheet1));
    quick->addWidget(new QLabel(QStringLiteral("编码/拼音码/品名规格"), TabSheet1));
    quick->addWidget(EdtGoodsID, 2);
    quick->addWidget(new QLabel(QStringLiteral("数量"), TabSheet1));
    quick->addWidget(EdtRealNumber, 1);

    auto* keys = new QHBoxLayout;
    // One row of the button bar. b points to the member that receives the button, so the loop
    // below both creates the buttons and fills the public pointers.
    struct Tool {
        QPushButton** b;
        const char *name, *caption;
        std::function<void()> run;
    };
    const Tool tools[] = {
        {&BtnAddGoods, "BtnAddGoods", "F1 加货", [this] { BtnAddGoodsClick(); }},
        {&BtnDelGoods, "BtnDelGoods", "F2 减货", [this] { BtnDelGoodsClick(); }},
        {&BtnNew, "BtnNew", "F3 新增", [this] { BtnNewClick(); }},
        {&BtnDelete, "BtnDelete", "F4 删除", [this] { BtnDeleteClick(); }},
        {&BtnSaveBill, "BtnSaveBill", "F5 保存", [this] { BtnSaveClick(); }},
        {&BtnPrintBill, "BtnPrintBill", "F6 打印", [this] { BtnPrintClick(); }},
        {&BtnPrior, "BtnPrior", "◀", [this] { Move(false); }},
        {&BtnNext, "BtnNext", "▶", [this] { Move(true); }},
    };
    for (const Tool& t : tools) {
        *t.b = touchButton(TabSheet1, QLatin1String(t.name), QString::fromUtf8(t.caption), 96, 52);
        // The action is copied into the handler because the tools array ends with the constructor,
        // while the buttons go on being clicked.
        auto run = t.run;
        connect(*t.b, &QPushButton::clicked, this, [this, run] { guard(run); });
        keys->addWidget(*t.b);
    }
    QPushButton* exit =
        touchButton(TabSheet1, QStringLiteral("BtnExitBill"), QStringLiteral("Esc 退出"), 96, 52);
    connect(exit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    keys->addWidget(exit);

    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addLayout(fields);
    layout->addLayout(quick);
    layout->addWidget(LineGrid, 1);
    layout->addLayout(keys);
    useTouchFont(this);
    resize(1100, 700);
}

// Prepares the shared head before anything is shown: "add" appends a new request, another mode
// takes the head the list stands on and loads its lines. If a new request is refused, the window
// shows whatever head is current.
void TFrmCK_WaterGoodsRqDetail::FormShow()
{
    TFrmPub_UntDoubleTable::FormShow();
    guard([this] {
        if (Mode == u"add") {
            const QString refusal = m_logic.newRequest();
            if (!refusal.isEmpty())
                ctx().prompt().info(refusal);
        } else {
            m_logic.loadLines();
        }
        showHead();
        ApplyEditState();
    });
}

void TFrmCK_WaterGoodsRqDetail::FormClose()
{
    // The list works on the same head: an edit left behind would be posted by its grid.
    m_logic.dropPending();
    TFrmPub_UntDoubleTable::FormClose();
}

// Tells its caller whether to go on. With nothing pending the logic returns an empty text at once,
// so this is true without touching the database.
bool TFrmCK_WaterGoodsRqDetail::postPending()
{
    const QString refusal = m_logic.postPending();
    if (refusal.isEmpty())
        return true;
    ctx().prompt().info(refusal);
    return false;
}

// Copies the head into the fields, or blanks them when no head is open. It has to be called after
// each change of row, as nothing else refreshes the fields. m_showing keeps headEdited from taking
// the filling for typing.
void TFrmCK_WaterGoodsRqDetail::showHead()
{
    m_showing = true;
    const bool has = m_head.isOpen() && !m_head.isEmpty();
    auto v = [&](const char* f) { return has ? m_head.text(QLatin1String(f)) : QString(); };
    EdtBillID->setText(v("BillID"));
    EdtCreateDate->setText(v("CreateDate"));
    EdtCreateTime->setText(v("CreateTime"));
    EdtOperator->setText(v("Operator"));
    EdtProviderName->setText(v("ProviderName"));
    EdtInWarehouseName->setText(v("InWarehouseName"));
    EdtYsBillID->setText(v("YsBillID"));
    EdtMemo->setText(v("memo"));
    m_showing = false;
}

// Takes each change typed into a head field straight into the dataset, the first one putting the
// head into edit. Nothing reaches the database here; the next write by the logic posts it, and
// closing the window drops it.
void TFrmCK_WaterGoodsRqDetail::headEdited(const char* field, const QString& value)
{
    if (m_showing || !m_head.isOpen() || m_head.isEmpty())
        return;
    guard([&] {
        if (!m_head.isEditing())
            m_head.edit();
        m_head.setValue(QLatin1String(field), value);
    });
}

void TFrmCK_WaterGoodsRqDetail::ApplyEditState()
{
    // Without a head the bill counts as unaudited, so the fields stay enabled.
    const bool audited =
        m_head.isOpen() && !m_head.isEmpty() && m_head.text(QStringLiteral("isAudit")) == u"y";
    // Each state is set both ways, on and off, because Move can go from an audited request to an
    // open one in the same window.
    for (QLineEdit* e : {EdtOperator, EdtYsBillID, EdtMemo, EdtGoodsID, EdtRealNumber})
        e->setEnabled(!audited);
    BtnAddGoods->setVisible(!audited);
    BtnDelGoods->setVisible(!audited);
    // An audited request opens read-only, its lines too.
    LineGrid->setEditTriggers(audited ? QAbstractItemView::NoEditTriggers : m_lineEditTriggers);
    BtnDelete->setEnabled(!audited);
    BtnSaveBill->setEnabled(!audited);
    LabAudit->setText(audited ? QStringLiteral("已审核") : QStringLiteral("未审核"));
}

void TFrmCK_WaterGoodsRqDetail::addGoods(const QString& goodsId)
{
    const QString message = m_logic.addGoods(goodsId);
    if (!message.isEmpty())
        ctx().prompt().info(message);
}

void TFrmCK_WaterGoodsRqDetail::BtnAddGoodsClick()
{
    // Pending line and head edits are written before the picker opens. When they are refused, the
    // message has been shown and no goods are picked.
    if (!postPending())
        return;
    TFrmCK_GoodsChoice picker(ctx(), this);
    picker.Mode = QStringLiteral("0");
    ctx().dialogs().exec(picker);
    // The picker's result code is not used here: an empty GoodsID means nothing was chosen.
    if (!picker.GoodsID.isEmpty())
        addGoods(picker.GoodsID);
}

// First half of the keyboard entry: Enter in the code field searches by code, pinyin or name. One
// hit is added at once, several open a picker, and none puts the cursor back. After an addition
// the focus goes to the quantity, where QuantityInput takes over.
void TFrmCK_WaterGoodsRqDetail::QuickInput()
{
    const QString text = EdtGoodsID->text().trimmed();
    if (text.isEmpty()) {
        EdtGoodsID->setFocus();
        return;
    }
    const QStringList ids = m_logic.searchGoods(text);
    QString chosen;
    if (ids.size() == 1) {
        chosen = ids.first();
    } else if (ids.size() > 1) {
        TFrmCK_GoodsChoiceByPinYingMa picker(ctx(), this);
        // GoodsID carries the search text in and the chosen code out. The result must therefore be
        // checked: after a cancel the field may still hold the typed text, which is not a goods
        // code.
        picker.GoodsID = text;
        if (ctx().dialogs().exec(picker) == QDialog::Accepted)
            chosen = picker.GoodsID;
    }
    // Cleared whatever the outcome, so the next code starts in an empty field.
    EdtGoodsID->clear();
    // Reached both when nothing matched and when the picker was cancelled.
    if (chosen.isEmpty()) {
        EdtGoodsID->setFocus();
        return;
    }
    if (const QString refusal = m_logic.addGoods(chosen); !refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        EdtGoodsID->setFocus();
        return;
    }
    // The new line already has quantity 1. Selecting the text lets a typed figure replace it, and
    // a plain Enter confirms the 1.
    EdtRealNumber->setText(QStringLiteral("1"));
    EdtRealNumber->setFocus();
    EdtRealNumber->selectAll();
}

// Second half of the keyboard entry: Enter puts the quantity on the current line, which after
// QuickInput is the one just added, and returns to the code field for the next goods. The figure
// stays a pending edit, written by the next addition, save or move.
void TFrmCK_WaterGoodsRqDetail::QuantityInput()
{
    bool ok = false;
    const Money q = Money::fromString(EdtRealNumber->text().trimmed(), &ok);
    // Text that is not a number, or a bill without lines, changes nothing; the fields are still
    // reset for the next entry.
    if (!m_lines.isEmpty() && ok)
        m_logic.setQuantity(q);
    EdtRealNumber->setText(QStringLiteral("1"));
    EdtGoodsID->clear();
    EdtGoodsID->setFocus();
}

void TFrmCK_WaterGoodsRqDetail::BtnDelGoodsClick()
{
    const QString refusal = m_logic.removeLine();
    if (!refusal.isEmpty())
        ctx().prompt().info(refusal);
}

// Starts another request in the same window. After a refusal the old head is still current, so the
// two calls below simply show it again.
void TFrmCK_WaterGoodsRqDetail::BtnNewClick()
{
    const QString refusal = m_logic.newRequest();
    if (!refusal.isEmpty())
        ctx().prompt().info(refusal);
    showHead();
    ApplyEditState();
}

void TFrmCK_WaterGoodsRqDetail::BtnDeleteClick()
{
    // A head in Insert has not been stored yet, and its lines are stored only after it, so
    // cancelling the row is the whole deletion.
    if (m_head.state() == Dataset::State::Insert) {
        m_head.cancel();
        close();
        return;
    }
    // The window stays open on the bill when it was not deleted.
    if (DeleteWarehouseBill(m_head))
        close();
}

void TFrmCK_WaterGoodsRqDetail::BtnSaveClick()
{
    // The save posts a pending line itself, under the same check of the head.
    ctx().prompt().info(m_logic.save());
}

void TFrmCK_WaterGoodsRqDetail::BtnPrintClick()
{
    // A request still being inserted has no stored row for the report to find, so it must be saved
    // before it can be printed.
    if (m_head.isOpen() && !m_head.isEmpty() && m_head.state() != Dataset::State::Insert)
        printWarehouseBill(ctx(), this, QStringLiteral("BHSQ"),
                           m_head.text(QStringLiteral("BillID")));
}

// Steps to the neighbouring request in the list. Pending edits are written first, because the
// datasets hold them for the current row; then the head moves and the lines follow.
void TFrmCK_WaterGoodsRqDetail::Move(bool next)
{
    if (m_head.isEmpty())
        return;
    // With three requests, forward stops at row 2 and back at row 0, before anything is written.
    if (next ? m_head.row() >= m_head.rowCount() - 1 : m_head.row() <= 0)
        return;
    // What is pending on this request is written first, with its checks; a failure keeps
    // the window on it.
    const QString refusal = m_logic.postPending();
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        // Edits still pending mean the write failed and the operator must stay with them. If they
        // were dropped because the bill was audited elsewhere, nothing holds the window here and
        // the move goes on.
        if (m_head.isEditing() || m_lines.isEditing())
            return;
    }
    try {
        m_head.setRow(m_head.row() + (next ? 1 : -1));
        m_logic.loadLines();
    } catch (const DbError& e) {
        // An error while moving is logged only. The calls below still run, so the fields match the
        // row the head actually stands on.
        LogCaughtError(QStringLiteral("moving between replenishment requests"), e);
    }
    showHead();
    ApplyEditState();
}

// The function keys run the same methods as the buttons, F7 and F8 standing for the two arrows.
// Other keys go to the base form.
void TFrmCK_WaterGoodsRqDetail::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        guard([this] { BtnAddGoodsClick(); });
        return;
    case Qt::Key_F2:
        guard([this] { BtnDelGoodsClick(); });
        return;
    case Qt::Key_F3:
        guard([this] { BtnNewClick(); });
        return;
    case Qt::Key_F4:
        guard([this] { BtnDeleteClick(); });
        return;
    case Qt::Key_F5:
        guard([this] { BtnSaveClick(); });
        return;
    case Qt::Key_F6:
        guard([this] { BtnPrintClick(); });
        return;
    case Qt::Key_F7:
        guard([this] { Move(false); });
        return;
    case Qt::Key_F8:
        guard([this] { Move(true); });
        return;
    case Qt::Key_Escape:
        BtnExitClick();
        return;
    default:
        TFrmPub_UntDoubleTable::keyPressEvent(event);
    }
}

// Catches Enter in the two quick-entry fields before they see it; Return is the main key, Enter
// the one on the number pad. Returning true ends the event there, so it does not reach the field
// or the form as well.
bool TFrmCK_WaterGoodsRqDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EdtGoodsID) {
                guard([this] { QuickInput(); });
                return true;
            }
            if (watched == EdtRealNumber) {
                guard([this] { QuantityInput(); });
                return true;
            }
        }
    }
    return TFrmPub_UntDoubleTable::eventFilter(watched, event);
}

} // namespace korvane
