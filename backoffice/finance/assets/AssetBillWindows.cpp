/*
 * Lists and edits the bills for changes to and reductions of fixed assets, and shows depreciation
 * results. A list and its editor share one dataset owned by the context, so the editor works on
 * the list's current row and no record is passed between them. The mode "add" makes the editor
 * append a row when shown; "mod" leaves the current row in place. Saving checks the bill first,
 * then stores it, and closing cancels an edit that was not saved. The depreciation window accrues
 * the current month before it reads the log and the department sums.
 */
#include "AssetBillWindows.h"

#include "AssetWindows.h"
#include "Depreciation.h"
#include "db/ErrorLog.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GridPrint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
// The month is padded to two digits, so March 2025 gives "2025-03". It comes from the context's
// clock, like the other dates here.
QString currentMonth(AppContext& ctx)
{
    return ctx.clock().now().toString(QStringLiteral("yyyy-MM"));
}

// 删除 of the two bill lists: asks, then deletes the bill alone (a change stays on its card).
void deleteBill(TFrmPub_UntLogoForm& w, Dataset& rows)
{
    if (!rows.isOpen() || rows.isEmpty())
        return;
    // A row still being inserted has not been stored, so it is dropped without a question and
    // there is nothing to delete.
    if (rows.state() == Dataset::State::Insert) {
        rows.cancel();
        return;
    }
    w.ConfirmDelete(rows);
}
} // namespace

// ---------------------------------------------------------------- lists

TFrmZc_Change::TFrmZc_Change(AppContext& ctx, QWidget* parent)
    : AssetListWindow(ctx, ctx.ckDm().qryChangeDetail, QStringLiteral("Change"),
                      QStringLiteral("固定资产变动明细表"), parent),
      logic(ctx.branch(), ctx.ckDm().qryChangeDetail)
{
    setObjectName(QStringLiteral("TFrmZc_Change"));
    setWindowTitle(QStringLiteral("资产变动"));
    pgc->setTabText(0, QStringLiteral("资产变动"));
    (new QVBoxLayout(TabSheet1))->addWidget(DBGrid1);
    // The logic and the editor both work on the context's qryChangeDetail, so what the editor does
    // to a row is done to the list's own data.
    DBGrid1->setDataset(&rows, {{QStringLiteral("OpLsh"), QStringLiteral("变动单号")},
                                {QStringLiteral("ChangeType"), QStringLiteral("变动类型")},
                                {QStringLiteral("ZcName"), QStringLiteral("资产名称")},
                                {QStringLiteral("OldZcYz"), QStringLiteral("变动前原值"), GridColumn::Money},
                                {QStringLiteral("NowZcYz"), QStringLiteral("变动后原值"), GridColumn::Money},
                                {QStringLiteral("OldJcz"), QStringLiteral("变动前净残值"), GridColumn::Money},
                                {QStringLiteral("NowJcz"), QStringLiteral("变动后净残值"), GridColumn::Money},
                                {QStringLiteral("ChangeDate"), QStringLiteral("变动日期")},
                                {QStringLiteral("Handler"), QStringLiteral("经手人")}});
}

// The rows are loaded anew on each show, after the base has done its own part.
void TFrmZc_Change::FormShow()
{
    AssetListWindow::FormShow();
    logic.openChanges();
}

// Nothing is appended here: the editor does that in its FormShow when the mode is "add". No reload
// follows, because the editor works in the same dataset.
void TFrmZc_Change::btnAddClick()
{
    TFrmZc_ChangeDetail editor(ctx(), QStringLiteral("add"), this);
    ctx().dialogs().exec(editor);
}

void TFrmZc_Change::btnEditClick()
{
    // The editor in "mod" works on the current row, so there has to be one.
    if (!rows.isOpen() || rows.isEmpty())
        return;
    TFrmZc_ChangeDetail editor(ctx(), QStringLiteral("mod"), this);
    ctx().dialogs().exec(editor);
}

void TFrmZc_Change::btnDelClick()
{
    deleteBill(*this, rows);
}

TFrmZc_Reduce::TFrmZc_Reduce(AppContext& ctx, QWidget* parent)
    : AssetListWindow(ctx, ctx.ckDm().qryReduceDetail, QStringLiteral("Reduce"),
                      QStringLiteral("固定资产减少明细表"), parent),
      logic(ctx.branch(), ctx.ckDm().qryReduceDetail)
{
    setObjectName(QStringLiteral("TFrmZc_Reduce"));
    setWindowTitle(QStringLiteral("资产减少"));
    pgc->setTabText(0, QStringLiteral("资产减少"));
    (new QVBoxLayout(TabSheet1))->addWidget(DBGrid1);
    // As with the changes, the logic and the editor share one dataset, here qryReduceDetail.
    DBGrid1->setDataset(&rows, {{QStringLiteral("OpLsh"), QStringLiteral("单号")},
                                {QStringLiteral("ZcName"), QStringLiteral("资产名称")},
                                {QStringLiteral("ReduceDate"), QStringLiteral("减少日期")},
                                {QStringLiteral("ReduceMode"), QStringLiteral("减少方式")},
                                {QStringLiteral("ClearInMoney"), QStringLiteral("清理收入"), GridColumn::Money},
                                {QStringLiteral("ClearOutMoney"), QStringLiteral("清理费用"), GridColumn::Money},
                                {QStringLiteral("Handler"), QStringLiteral("经手人")},
                                {QStringLiteral("Memo"), QStringLiteral("清理原因")}});
}

void TFrmZc_Reduce::FormShow()
{
    AssetListWindow::FormShow();
    logic.openReductions();
}

// The "add" mode makes the editor append the new reduction once it is shown.
void TFrmZc_Reduce::btnAddClick()
{
    TFrmZc_ReduceDetail editor(ctx(), QStringLiteral("add"), this);
    ctx().dialogs().exec(editor);
}

void TFrmZc_Reduce::btnEditClick()
{
    // Without a current row the editor would open with no bill to bind to.
    if (!rows.isOpen() || rows.isEmpty())
        return;
    TFrmZc_ReduceDetail editor(ctx(), QStringLiteral("mod"), this);
    ctx().dialogs().exec(editor);
}

void TFrmZc_Reduce::btnDelClick()
{
    deleteBill(*this, rows);
}

// ---------------------------------------------------------------- editors

AssetBillEditor::AssetBillEditor(AppContext& ctx, Dataset& ds, const QString& mode, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), Mode(mode), bill(ds), logic(ctx.branch(), ds)
{
    // The binder ties edits to fields of the bill. The fields common to both kinds of bill are
    // bound here, and each derived constructor binds its own through the same binder.
    m_binder = new FieldBinder(&bill, this);
    EdtOpLsh = zcui::edit(TabSheet1, QStringLiteral("EdtOpLsh"));
    EdtZcName = zcui::edit(TabSheet1, QStringLiteral("EdtZcName"), true);
    BtnZc = zcui::button(TabSheet1, QStringLiteral("BtnZc"), QStringLiteral("..."));
    EdtHandler = zcui::edit(TabSheet1, QStringLiteral("EdtHandler"));
    EdtMemo = zcui::edit(TabSheet1, QStringLiteral("EdtMemo"));
    // Created here but bound by the derived editors, because the field differs: ChangeDate for a
    // change, ReduceDate for a reduction.
    EdtDate = new QDateEdit(TabSheet1);
    EdtDate->setObjectName(QStringLiteral("EdtDate"));
    EdtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EdtDate->setCalendarPopup(true);
    EdtDate->setMinimumHeight(28);
    m_binder->bindText(EdtOpLsh, QStringLiteral("OpLsh"), 32);
    m_binder->bindText(EdtZcName, QStringLiteral("ZcName"));
    m_binder->bindText(EdtHandler, QStringLiteral("Handler"), 50);
    m_binder->bindText(EdtMemo, QStringLiteral("Memo"), 200);
    // Save ends in the BtnSaveClick of the derived editor, while picking an asset and deleting
    // work the same for both kinds and are handled in this class.
    connect(BtnZc, &QPushButton::clicked, this, [this] { guard([this] { BtnZcClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

// Creates a money edit and binds it to its field in one step. The caller still has to place the
// returned edit in its grid layout.
QLineEdit* AssetBillEditor::moneyEdit(const QString& name, const QString& field, bool readOnly)
{
    QLineEdit* e = zcui::edit(TabSheet1, name, readOnly);
    m_binder->bindMoney(e, field);
    return e;
}

// An empty ZcCode means the picker was left without a choice, and the bill then keeps the asset it
// had. Otherwise the logic receives the code, the name and the two amounts, and the binder
// refreshes the edits, since the values did not come through them.
void AssetBillEditor::BtnZcClick()
{
    TFrmZc_ZcChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.ZcCode.isEmpty())
        return;
    logic.pickAsset(picker.ZcCode, picker.ZcName, picker.ZcRzYz, picker.YjJcz);
    m_binder->refresh();
}

// Asks first, then acts by the state of the row. A new row is cancelled and never reaches a
// delete. For a stored row, a pending edit is cancelled and the row is then removed. The window
// stays open, so the refresh replaces the values of the deleted bill.
void AssetBillEditor::btnDelClick()
{
    if (bill.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    if (bill.state() == Dataset::State::Insert)
        bill.cancel();
    else {
        // The unsaved changes are dropped first, so that remove starts from the stored row.
        if (bill.isEditing())
            bill.cancel();
        bill.remove();
    }
    m_binder->refresh();
}

void AssetBillEditor::FormClose()
{
    // Leaving without 保存 keeps nothing of what was typed.
    if (bill.isEditing())
        bill.cancel();
    TFrmPub_UntPopWin::FormClose();
}

TFrmZc_ChangeDetail::TFrmZc_ChangeDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : AssetBillEditor(ctx, ctx.ckDm().qryChangeDetail, mode, parent)
{
    setObjectName(QStringLiteral("TFrmZc_ChangeDetail"));
    setWindowTitle(QStringLiteral("固定资产变动"));
    pgc->setTabText(0, QStringLiteral("资产变动"));
    // The change types come from the logic class itself, unlike the reduction modes, which are
    // read through the branch.
    CmbChangeType = zcui::combo(TabSheet1, QStringLiteral("CmbChangeType"), AssetBills::changeTypes());
    m_binder->bindCombo(CmbChangeType, QStringLiteral("ChangeType"));
    m_binder->bindDate(EdtDate, QStringLiteral("ChangeDate"));
    // The two "before" amounts are read-only and the two "after" amounts can be typed, so the user
    // enters only the new values.
    EdtOldZcYz = moneyEdit(QStringLiteral("EdtOldZcYz"), QStringLiteral("OldZcYz"), true);
    EdtNowZcYz = moneyEdit(QStringLiteral("EdtNowZcYz"), QStringLiteral("NowZcYz"));
    EdtOldJcz = moneyEdit(QStringLiteral("EdtOldJcz"), QStringLiteral("OldJcz"), true);
    EdtNowJcz = moneyEdit(QStringLiteral("EdtNowJcz"), QStringLiteral("NowJcz"));
    auto* g = new QGridLayout(TabSheet1);
    zcui::place(g, 0, 0, QStringLiteral("变动单号"), EdtOpLsh);
    zcui::place(g, 0, 1, QStringLiteral("变动类型"), CmbChangeType);
    zcui::place(g, 1, 0, QStringLiteral("资产名称"), zcui::pickerRow(EdtZcName, BtnZc));
    zcui::place(g, 1, 1, QStringLiteral("变动日期"), EdtDate);
    zcui::place(g, 2, 0, QStringLiteral("变动前原值"), EdtOldZcYz);
    zcui::place(g, 2, 1, QStringLiteral("变动后原值"), EdtNowZcYz);
    zcui::place(g, 3, 0, QStringLiteral("变动前净残值"), EdtOldJcz);
    zcui::place(g, 3, 1, QStringLiteral("变动后净残值"), EdtNowJcz);
    zcui::place(g, 4, 0, QStringLiteral("经手人"), EdtHandler);
    zcui::place(g, 5, 0, QStringLiteral("变动原因"), EdtMemo);
    // Rows 0 to 5 hold fields. The empty row 6 takes the spare height and keeps them together at
    // the top.
    g->setRowStretch(6, 1);
    resize(720, 360);
}

// Only "add" appends a bill, given the hotel, the operator and today's date. With "mod" the
// dataset is left on the row chosen in the list. The refresh comes last so that the edits show the
// right row in both cases.
void TFrmZc_ChangeDetail::FormShow()
{
    AssetBillEditor::FormShow();
    if (Mode == u"add")
        logic.appendChange(zcui::hotelOf(ctx()), zcui::operatorOf(ctx()), ctx().clock().now().date());
    m_binder->refresh();
}

// Without a row there is nothing to save. A message from checkChange stops the save before it
// starts and is shown as it is. A successful save refreshes the edits and leaves the window open.
void TFrmZc_ChangeDetail::BtnSaveClick()
{
    if (bill.isEmpty())
        return;
    const QString message = logic.checkChange();
    if (!message.isEmpty()) {
        ctx().prompt().info(message);
        return;
    }
    try {
        // A new original value of zero comes back as a result, not an exception, so it gets its
        // own message and must return before the success message below.
        if (logic.saveChange() == AssetBills::ChangeResult::ZeroCost) {
            ctx().prompt().info(QStringLiteral("变动后原值不能为0!"));
            return;
        }
    } catch (const std::exception& e) {
        // The cause goes to the log; the user is told only that saving failed.
        LogCaughtError(QStringLiteral("saving an asset change"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    m_binder->refresh();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

TFrmZc_ReduceDetail::TFrmZc_ReduceDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : AssetBillEditor(ctx, ctx.ckDm().qryReduceDetail, mode, parent)
{
    setObjectName(QStringLiteral("TFrmZc_ReduceDetail"));
    setWindowTitle(QStringLiteral("固定资产减少"));
    pgc->setTabText(0, QStringLiteral("资产减少"));
    // The modes are read once, when the editor is built, so one added later appears the next time
    // it is opened.
    CmbReduceMode = zcui::combo(TabSheet1, QStringLiteral("CmbReduceMode"),
                                AssetBaseData::names(ctx.branch(), QStringLiteral("ZC_ReduceMode")));
    m_binder->bindCombo(CmbReduceMode, QStringLiteral("ReduceMode"));
    m_binder->bindDate(EdtDate, QStringLiteral("ReduceDate"));
    // Income and cost of the clearance are separate fields, and both can be typed.
    EdtClearInMoney = moneyEdit(QStringLiteral("EdtClearInMoney"), QStringLiteral("ClearInMoney"));
    EdtClearOutMoney = moneyEdit(QStringLiteral("EdtClearOutMoney"), QStringLiteral("ClearOutMoney"));
    auto* g = new QGridLayout(TabSheet1);
    zcui::place(g, 0, 0, QStringLiteral("减少单号"), EdtOpLsh);
    zcui::place(g, 0, 1, QStringLiteral("减少方式"), CmbReduceMode);
    zcui::place(g, 1, 0, QStringLiteral("资产名称"), zcui::pickerRow(EdtZcName, BtnZc));
    zcui::place(g, 1, 1, QStringLiteral("减少日期"), EdtDate);
    zcui::place(g, 2, 0, QStringLiteral("清理收入"), EdtClearInMoney);
    zcui::place(g, 2, 1, QStringLiteral("清理费用"), EdtClearOutMoney);
    zcui::place(g, 3, 0, QStringLiteral("经手人"), EdtHandler);
    zcui::place(g, 4, 0, QStringLiteral("清理原因"), EdtMemo);
    // Fields end at row 4, so row 5 takes the spare height.
    g->setRowStretch(5, 1);
    resize(720, 320);
}

// A new reduction is appended only for "add", and before the refresh, which would otherwise show
// the row that was current in the list.
void TFrmZc_ReduceDetail::FormShow()
{
    AssetBillEditor::FormShow();
    if (Mode == u"add")
        logic.appendReduction(zcui::hotelOf(ctx()), zcui::operatorOf(ctx()), ctx().clock().now().date());
    m_binder->refresh();
}

// Follows the same order as saving a change: row present, check passed, then save. saveReduction
// returns nothing that is looked at here, so an exception is the only sign of failure.
void TFrmZc_ReduceDetail::BtnSaveClick()
{
    if (bill.isEmpty())
        return;
    const QString message = logic.checkReduction();
    if (!message.isEmpty()) {
        ctx().prompt().info(message);
        return;
    }
    try {
        logic.saveReduction();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving an asset reduction"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    m_binder->refresh();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

// ---------------------------------------------------------------- depreciation results

TFrmZc_ZcZheJiu::TFrmZc_ZcZheJiu(AppContext& ctx, QWidget* parent) : TFrmPub_UntRightMain(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmZc_ZcZheJiu"));
    setWindowTitle(QStringLiteral("折旧明细"));
    // The results are not entered by hand, so the inherited add, delete and save buttons are
    // hidden.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnFind = addToolButton(QStringLiteral("btnFind"), QStringLiteral("查询"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    pgc->setTabText(0, QStringLiteral("固定资产计提折旧数据"));
    DBGrid1 = zcui::grid(TabSheet1, QStringLiteral("DBGrid1"));
    (new QVBoxLayout(TabSheet1))->addWidget(DBGrid1);
    auto* second = new QWidget(pgc);
    second->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(second, QStringLiteral("部门计提折旧数据"));
    DBGrid2 = zcui::grid(second, QStringLiteral("DBGrid2"));
    (new QVBoxLayout(second))->addWidget(DBGrid2);
    // The four columns are defined once and used in both grids, which keeps headings and money
    // format equal. The first grid puts the asset's code and name in front of them.
    const GridColumn department{QStringLiteral("DepartmentName"), QStringLiteral("对应部门")};
    const GridColumn subject{QStringLiteral("ZJKeMuName"), QStringLiteral("对应折旧科目")};
    const GridColumn month{QStringLiteral("ZJMonth"), QStringLiteral("折旧月份")};
    const GridColumn amount{QStringLiteral("ZJMoney"), QStringLiteral("本期折旧额"), GridColumn::Money};
    DBGrid1->setDataset(&qryZheJiu, {{QStringLiteral("ZcCode"), QStringLiteral("资产编号")},
                                     {QStringLiteral("ZcName"), QStringLiteral("资产名称")},
                                     department, subject, month, amount});
    DBGrid2->setDataset(&qryBmZheJiu, {department, subject, month, amount});
    DBGrid1->setFooter(QStringLiteral("ZJMoney"), {GridFooter::Sum});
    DBGrid2->setFooter(QStringLiteral("ZJMoney"), {GridFooter::Sum});
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    // The grid is looked up at the click, not when connecting, so the export follows the tab shown
    // at that moment.
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(activeGrid()); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    resize(1100, 640);
}

void TFrmZc_ZcZheJiu::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // Opening the results accrues the month first, as 计提折旧 would; a month accrued
    // before is simply shown.
    AccrueMonthlyDepreciation(ctx());
    // One month text serves both queries, so the two tabs cannot show different months even if the
    // month turns while they open.
    const QString month = currentMonth(ctx());
    OpenDepreciationLog(qryZheJiu, ctx().branch(), month);
    OpenDepreciationSums(qryBmZheJiu, ctx().branch(), month);
}

// There are two tabs, so any index other than 0 means the department grid. Export and print both
// use this.
DbGrid* TFrmZc_ZcZheJiu::activeGrid() const
{
    return pgc->currentIndex() == 0 ? DBGrid1 : DBGrid2;
}

// The dialog supplies two queries, one for the assets and one for the department sums. Both
// datasets are replaced together so that the tabs answer the same search. If the dialog was not
// applied, the present results stay. No accrual is started from here.
void TFrmZc_ZcZheJiu::btnFindClick()
{
    TFrmZc_QryInFrm dialog(ctx(), QStringLiteral("ZheJiu"), this);
    ctx().dialogs().exec(dialog);
    if (!dialog.Applied)
        return;
    qryZheJiu.close();
    qryZheJiu.open(dialog.Result.sql, dialog.Result.params);
    qryBmZheJiu.close();
    qryBmZheJiu.open(dialog.Sums.sql, dialog.Sums.params);
}

// The title is chosen by the same test on the tab index as in activeGrid, so it belongs to the
// grid printed. Change the two together if a tab is added.
void TFrmZc_ZcZheJiu::btnPrintClick()
{
    PrintGridWithTitle(ctx(), activeGrid(),
                       pgc->currentIndex() == 0 ? QStringLiteral("固定资产计提折旧明细表")
                                                : QStringLiteral("固定资产部门计提折旧明细表"));
}

} // namespace korvane
