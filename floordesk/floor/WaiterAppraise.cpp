/*
 * Builds a four-page window in which one tab index decides what is searched, printed or exported.
 * A view button loads its page for CurBusinessDate, while the search button takes a statement from
 * the query dialog and reopens the same dataset with it. The three grid pages show their datasets
 * directly; the ranking page turns qryRanking into a prepared report for the preview.
 * WaiterAppraiseLogic picks the database and opens the datasets, and only complaints get an update
 * target, so the add, edit and delete buttons are hidden on the other pages.
 */
#include "WaiterAppraise.h"

#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "frontdesk/memberdesk/PlaintVisiter.h"
#include "report/ReportPreview.h"
#include "report/TFrmRpt_PubReport.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"
#include "QryWaiterInfo.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The values are the tab indexes of pgc, so they must follow the order in which the constructor
// adds the tabs: 0 complaints, 1 rebounds, 2 services, 3 ranking. The kinds table in btnFindClick
// is indexed the same way.
enum Page { TouShu, FanTan, YeJi, Ranking };

using C = GridColumn;

// Field names are columns of Cs_ClientPlaintVisiter, which both complaint statements select with
// *. The isAudit pick pairs 是 with "y" and 否 with "n", the same two values the handled filter of
// the complaint query compares.
QList<GridColumn> complaintColumns()
{
    return {{QStringLiteral("CpTypeID"), QStringLiteral("类型")},
            {QStringLiteral("isAudit"), QStringLiteral("处理"), C::Pick, true, 2,
             {{QStringLiteral("是"), QStringLiteral("y")}, {QStringLiteral("否"), QStringLiteral("n")}}},
            {QStringLiteral("CardFaceID"), QStringLiteral("卡面编号")},
            {QStringLiteral("ClientName"), QStringLiteral("客户姓名")},
            {QStringLiteral("Phone"), QStringLiteral("联系电话")},
            {QStringLiteral("WaiterName"), QStringLiteral("责任人")},
            {QStringLiteral("Title"), QStringLiteral("标题")},
            {QStringLiteral("Operator"), QStringLiteral("操作员")},
            {QStringLiteral("CreateDate"), QStringLiteral("登记日期")},
            {QStringLiteral("Auditor"), QStringLiteral("审核员")},
            {QStringLiteral("AuditDate"), QStringLiteral("审核日期")},
            {QStringLiteral("Memo"), QStringLiteral("备注")}};
}

// Columns of SN_ChangeWaiterLog, the table read by both the day's rebound list and the rebound
// search.
QList<GridColumn> changeColumns()
{
    return {{QStringLiteral("WaiterCode"), QStringLiteral("原技师")},   {QStringLiteral("OldShift"), QStringLiteral("类型")},
            {QStringLiteral("DishCardSn"), QStringLiteral("卡单号")},   {QStringLiteral("StartTime"), QStringLiteral("开始时间")},
            {QStringLiteral("AdminName"), QStringLiteral("审核员")},    {QStringLiteral("NowWaiterCode"), QStringLiteral("现技师")},
            {QStringLiteral("ChangeTime"), QStringLiteral("反弹时间")}, {QStringLiteral("HandBrandName"), QStringLiteral("锁牌")},
            {QStringLiteral("ItemName"), QStringLiteral("服务项目")},   {QStringLiteral("ReasonStr"), QStringLiteral("原因")},
            {QStringLiteral("CreateDate"), QStringLiteral("日期")}};
}

// The first column has no field name because it shows a row number instead of data. The others are
// CY_BuyDish fields, present both in ServiceStatement and in the WaiterTime search, which selects
// A.*.
QList<GridColumn> serviceColumns()
{
    return {{QString(), QStringLiteral("序号"), C::RowNumber},
            {QStringLiteral("WaiterCode"), QStringLiteral("工号")},
            {QStringLiteral("RoomDetailSN"), QStringLiteral("锁牌")},
            {QStringLiteral("RoomID"), QStringLiteral("位置")},
            {QStringLiteral("WaiterPzTime"), QStringLiteral("派工")},
            {QStringLiteral("SvrStartTime"), QStringLiteral("起钟")},
            {QStringLiteral("SvrEndTime"), QStringLiteral("落钟")},
            {QStringLiteral("NowShift"), QStringLiteral("类型")},
            {QStringLiteral("DishSN"), QStringLiteral("项目编码")},
            {QStringLiteral("DishName"), QStringLiteral("项目")},
            {QStringLiteral("DishCardSn"), QStringLiteral("卡单号")},
            {QStringLiteral("FeeMoney"), QStringLiteral("小费"), C::Money},
            {QStringLiteral("AdminName"), QStringLiteral("派工员")},
            {QStringLiteral("Operator"), QStringLiteral("下单员")},
            {QStringLiteral("BusinessDate"), QStringLiteral("营业日")},
            {QStringLiteral("BuyDishDate"), QStringLiteral("下单日期")},
            {QStringLiteral("BuyDishTime"), QStringLiteral("下单时间")}};
}

} // namespace

TFrmSN_WaiterAppraise::TFrmSN_WaiterAppraise(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmSN_WaiterAppraise"));
    setWindowTitle(QStringLiteral("技师评估"));
    auto* top = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    top->addLayout(tools);
    // Creates one tool button, stores it in the member passed by reference and runs its handler
    // through guard. The handler pointer is copied into the connection, since the parameter itself
    // is gone by the time of a click.
    auto button = [&](QPushButton*& b, const char* name, const char* caption, void (TFrmSN_WaiterAppraise::*handler)()) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(84, 56);
        QFont f = b->font();
        f.setPointSize(12);
        b->setFont(f);
        tools->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { guard([this, handler] { (this->*handler)(); }); });
    };
    button(btnTouShu, "btnTouShu", "投诉分析", &TFrmSN_WaiterAppraise::btnTouShuClick);
    button(btnFanTan, "btnFanTan", "反弹分析", &TFrmSN_WaiterAppraise::btnFanTanClick);
    button(btnYeJi, "btnYeJi", "上钟分析", &TFrmSN_WaiterAppraise::btnYeJiClick);
    button(btnShiftOrder, "btnShiftOrder", "上钟排行", &TFrmSN_WaiterAppraise::btnShiftOrderClick);
    tools->addSpacing(16);
    button(btnFind, "btnFind", "查询", &TFrmSN_WaiterAppraise::btnFindClick);
    button(btnAddTouShu, "btnAddTouShu", "新增", &TFrmSN_WaiterAppraise::btnAddTouShuClick);
    button(btnEdit, "btnEdit", "编辑", &TFrmSN_WaiterAppraise::btnEditClick);
    button(btnDelTouShu, "btnDelTouShu", "删除", &TFrmSN_WaiterAppraise::btnDelTouShuClick);
    button(btnPrint, "btnPrint", "打印", &TFrmSN_WaiterAppraise::btnPrintClick);
    button(btnExport, "btnExport", "导出", &TFrmSN_WaiterAppraise::btnExportClick);
    tools->addStretch();
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setMinimumSize(84, 56);
    // Takes its font from btnFind, which must therefore have been created before this line.
    btnExit->setFont(btnFind->font());
    tools->addWidget(btnExit);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);

    // The view buttons switch the pages; the tabs themselves stay hidden.
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    pgc->tabBar()->hide();
    top->addWidget(pgc, 1);
    // Creates a read-only grid over one of the form's datasets and appends it as the next tab, so
    // the order of the calls fixes the page indexes. With cell editing off, complaints are changed
    // through the editor dialog.
    auto grid = [&](DbGrid*& g, const char* name, const char* caption, Dataset& ds,
                    QList<GridColumn> columns) {
        g = new DbGrid(pgc);
        g->setObjectName(QLatin1String(name));
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setDataset(&ds, std::move(columns));
        pgc->addTab(g, QString::fromUtf8(caption));
    };
    grid(TuShuGrid, "TuShuGrid", "今日投诉", qryTouShu, complaintColumns());
    grid(FanTanGrid, "FanTanGrid", "今日反弹", qryFanTan, changeColumns());
    grid(YeJiGrid, "NoAlertGrid", "上钟分析", qryYeJi, serviceColumns());
    // Goes through btnEditClick, so a double click meets the same right and page checks as the
    // button.
    connect(TuShuGrid, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { btnEditClick(); }); });
    frPrv = new report::ReportPreview(pgc);
    frPrv->setObjectName(QStringLiteral("frPrv"));
    frPrv->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    pgc->addTab(frPrv, QStringLiteral("上钟排行"));
    // Registers the dataset's address once. Each ranking reopens this same member, so the next
    // prepared report finds the new rows without registering again; qryRanking must not be
    // replaced by another object.
    m_reportData.add(QStringLiteral("RptHead"), &qryRanking);
}

void TFrmSN_WaiterAppraise::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Placement is read here, so a caller has to set it before the window is shown. "NoQp" gives a
    // height of 695 instead of 720.
    const bool noQp = Placement == u"NoQp";
    // At the top of the screen: lower, its bottom would leave a 1366x768 screen.
    setGeometry(0, 0, 1024, noQp ? 695 : 720);
    // Without a business date the window is rejected before a query runs, because the day views
    // filter by CurBusinessDate.
    if (!InitBusinessDate()) {
        reject();
        return;
    }
    guard([this] { btnTouShuClick(); });
}

void TFrmSN_WaiterAppraise::FormClose()
{
    qryTouShu.close();
    qryFanTan.close();
    TFrmPub_UntLogoForm::FormClose();
}

void TFrmSN_WaiterAppraise::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same way out as the exit button, close(), and the return keeps the base
    // class from handling the key as well.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Switches the three complaint actions together; every view button calls it, so their visibility
// follows the page shown.
void TFrmSN_WaiterAppraise::showComplaintButtons(bool on)
{
    btnAddTouShu->setVisible(on);
    btnDelTouShu->setVisible(on);
    btnEdit->setVisible(on);
    btnEdit->setText(QStringLiteral("编辑"));
}

// Queries again on each click, which also replaces the result of an earlier search with the day's
// list.
void TFrmSN_WaiterAppraise::btnTouShuClick()
{
    m_logic.openComplaints(qryTouShu, CurBusinessDate);
    pgc->setCurrentIndex(TouShu);
    showComplaintButtons(true);
}

void TFrmSN_WaiterAppraise::btnFanTanClick()
{
    m_logic.openChanges(qryFanTan, CurBusinessDate);
    pgc->setCurrentIndex(FanTan);
    showComplaintButtons(false);
}

// Runs the plain day statement through openBranch, so this list gets no update target.
void TFrmSN_WaiterAppraise::btnYeJiClick()
{
    m_logic.openBranch(qryYeJi, floor::WaiterAppraiseLogic::ServiceStatement(CurBusinessDate));
    pgc->setCurrentIndex(YeJi);
    showComplaintButtons(false);
}

// Shows the page first, so an error while building the report appears over the ranking page. Kind
// "NO" with an empty statement reuses the ranking rows this station filled last instead of filling
// them again.
void TFrmSN_WaiterAppraise::btnShiftOrderClick()
{
    pgc->setCurrentIndex(Ranking);
    showComplaintButtons(false);
    ShowShiftRanking(QStringLiteral("NO"), {});
}

// Asks for a new statement for the page in view and reopens that page's dataset with it; the page
// itself does not change.
void TFrmSN_WaiterAppraise::btnFindClick()
{
    // Indexed by the current tab, so the order must match Page: on the services page, index 2, the
    // dialog opens with "WaiterTime".
    static const char* const kinds[] = {"WaiterTouShu", "WaiterChangeDetail", "WaiterTime", "WaiterServerRows"};
    TFrmJs_QryWaiterInfo dlg(ctx(), this);
    dlg.Kind = QLatin1String(kinds[pgc->currentIndex()]);
    ctx().dialogs().exec(dlg);
    // Both headers are stored before the switch because ShowShiftRanking copies them into the
    // report variables.
    RptLeftStr = dlg.LeftHeader;
    RptRightStr = dlg.RightHeader;
    // An empty statement means there is nothing to run, so the page keeps its present rows.
    if (dlg.Statement.isEmpty())
        return;
    switch (pgc->currentIndex()) {
    case TouShu:
        // Complaints need openComplaints here: it reads the head office and keeps the list
        // editable, while the other pages read the branch.
        m_logic.openComplaints(qryTouShu, dlg.Statement);
        break;
    case FanTan:
        m_logic.openBranch(qryFanTan, dlg.Statement);
        break;
    case YeJi:
        m_logic.openBranch(qryYeJi, dlg.Statement);
        break;
    default:
        // This is the ranking page. A kind other than "NO" makes openRanking refill the station's
        // rows from the statement before grouping them.
        ShowShiftRanking(dlg.RankingKind, dlg.Statement);
    }
}

// Opens the grouped rows, loads the template that belongs to the kind, sets the header variables
// and time, and hands the finished report to the preview. The order matters: the variables must be
// set before prepareReport reads them.
void TFrmSN_WaiterAppraise::ShowShiftRanking(const QString& kind, const floor::WaiterStatement& statement)
{
    try {
        // Returns the template's file name as well as opening the rows, since the kind decides
        // both.
        const QString name = m_logic.openRanking(qryRanking, kind, statement);
        const QString path = ctx().programFile(QStringLiteral("ReportFile/Waiter/") + name);
        QString error;
        const report::ReportTemplate tpl = report::loadTemplateFile(path, &error);
        // A missing or unreadable template is only logged here; preparation goes on with what the
        // loader returned.
        if (!error.isEmpty() || !QFileInfo::exists(path))
            qCWarning(lcKorvaneError, "ranking report %s: %s", qPrintable(path),
                      qPrintable(error.isEmpty() ? QStringLiteral("missing") : error));
        m_reportData.setVariable(QStringLiteral("RptLeftStr"), RptLeftStr);
        m_reportData.setVariable(QStringLiteral("RptRightStr"), RptRightStr);
        m_reportData.now = ctx().clock().now();
        // The preview is touched last, so an exception in any earlier step leaves it as it was.
        frPrv->setReport(report::prepareReport(tpl, m_reportData));
    } catch (const std::exception& e) {
        // The preview keeps its previous pages; the operator learns why nothing changed.
        LogCaughtError(QStringLiteral("building the clock ranking"), e);
        ctx().prompt().error(CaughtErrorText(e));
    }
}

// Hands the page's own dataset to the editor, with "add" for a new complaint or "mod" for the
// current one; no query is repeated afterwards.
void TFrmSN_WaiterAppraise::openEditor(const QString& mode)
{
    TFrmCs_PlaintVisiterLogDetail editor(ctx(), qryTouShu, mode, this);
    ctx().dialogs().exec(editor);
}

void TFrmSN_WaiterAppraise::btnAddTouShuClick()
{
    // Adding, editing and deleting all ask for this same right. Adding needs no current row, so an
    // empty list is no obstacle.
    if (!HasRight(702)) {
        ctx().prompt().warn(QStringLiteral("没有权限,请与系统管理员联系"));
        return;
    }
    openEditor(QStringLiteral("add"));
}

void TFrmSN_WaiterAppraise::btnEditClick()
{
    if (!HasRight(702)) {
        ctx().prompt().warn(QStringLiteral("没有权限,请与系统管理员联系!"));
        return;
    }
    // Editing needs a row of the complaint list; on another page or with an empty list the click
    // does nothing.
    if (pgc->currentIndex() != TouShu || qryTouShu.isEmpty())
        return;
    openEditor(QStringLiteral("mod"));
}

void TFrmSN_WaiterAppraise::btnDelTouShuClick()
{
    if (!HasRight(702)) {
        ctx().prompt().warn(QStringLiteral("没有权限,请与系统管理员联系"));
        return;
    }
    // Checked before the question, so the operator is never asked to confirm a deletion that has
    // no row.
    if (pgc->currentIndex() != TouShu || qryTouShu.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    // Relies on the update target set by openComplaints, which names the table and OpLsh as the
    // key of the row.
    qryTouShu.remove();
}

// Grid pages print the rows they hold, so a search result is printed as found, not the day's list.
void TFrmSN_WaiterAppraise::btnPrintClick()
{
    switch (pgc->currentIndex()) {
    case TouShu:
        PrintGridWithTitle(ctx(), TuShuGrid, QStringLiteral("客户投诉明细表"));
        break;
    case FanTan:
        PrintGridWithTitle(ctx(), FanTanGrid, QStringLiteral("技师反弹明细表"));
        break;
    case YeJi:
        PrintGridWithTitle(ctx(), YeJiGrid, QStringLiteral("技师上钟分析表"));
        break;
    default:
        // Prints the report already prepared for the preview, without querying the ranking again.
        PrintPreparedReport(ctx(), this, frPrv->report());
    }
}

void TFrmSN_WaiterAppraise::btnExportClick()
{
    switch (pgc->currentIndex()) {
    case TouShu:
        ExportGrid(TuShuGrid);
        break;
    case FanTan:
        ExportGrid(FanTanGrid);
        break;
    case YeJi:
        ExportGrid(YeJiGrid);
        break;
    default:
        // Exports the prepared report rather than a grid, because the ranking page has none.
        ExportPreparedReport(ctx(), this, frPrv->report(), report::ExportKind::Spreadsheet,
                             QStringLiteral("技师上钟排行"));
    }
}

} // namespace korvane
