/*
 * Shows card ledger rows from the head office in two forms that share one dataset, RptHead: a grid
 * and a laid-out report. Opening the window and running a query both go through
 * BuildCardLogReport, which refreshes the summaries, reopens RptHead and then calls prepare() to
 * lay out the preview. Printing and exporting act on the tab in front, so the user gets the form
 * being looked at.
 */
#include "CardLogAnalyse.h"

#include "HeadOfficeReady.h"
#include "app/AppContext.h"
#include "app/PubDM.h"
#include "backoffice/members/QryInFrm.h"
#include "db/ErrorLog.h"
#include "report/ReportPreview.h"
#include "report/TFrmRpt_PubReport.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"
#include "ui/TouchParts.h"

#include <QFileInfo>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

GridColumn logColumn(const char* field, const char* caption, GridColumn::Kind kind = GridColumn::Text)
{
    return {QLatin1String(field), QString::fromUtf8(caption), kind};
}

} // namespace

TFrmHY_CardLogAnalyse::TFrmHY_CardLogAnalyse(AppContext& ctx, QWidget* parent) : TFrmPub_UntRightMain(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmHY_CardLogAnalyse"));
    setWindowTitle(QStringLiteral(">> 会员充值消费明细 "));
    useTouchFont(this);
    // The window only reads the ledger, so the inherited add, delete and save buttons are hidden
    // and query, print, design and export take their place.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnQuery = addToolButton(QStringLiteral("btnQuery"), QStringLiteral("查询"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnDesign = addToolButton(QStringLiteral("btnDesign"), QStringLiteral("设计"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    for (QToolButton* b : {btnQuery, btnPrint, btnDesign, btnExport, BtnExit})
        b->setMinimumSize(100, 56);
    connect(btnQuery, &QToolButton::clicked, this, [this] { guard([this] { btnQueryClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnDesign, &QToolButton::clicked, this, [this] { guard([this] { btnDesignClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { btnExportClick(); }); });

    // The first page comes from the base window and is reused as it stands; the caption call below
    // relies on it being at index 0.
    tbFormat1 = TabSheet1;
    tbFormat1->setObjectName(QStringLiteral("tbFormat1"));
    pgc->setTabText(0, QStringLiteral("格式一"));
    frPrv = new report::ReportPreview(tbFormat1);
    frPrv->setObjectName(QStringLiteral("frPrv"));
    frPrv->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    (new QVBoxLayout(tbFormat1))->addWidget(frPrv);
    // Created without a parent on purpose: addTab() reparents the page, and the tab widget then
    // owns it.
    tbFormat2 = new QWidget;
    tbFormat2->setObjectName(QStringLiteral("tbFormat2"));
    pgc->addTab(tbFormat2, QStringLiteral("格式二"));
    // The field names must match columns of the opened statement. The empty statement selects
    // every ledger column, so the grid has its fields before the first query.
    QList<GridColumn> columns{logColumn("OpTypeFlag", "操作"),
                              logColumn("HotelID", "店号"),
                              logColumn("CardGroupName", "卡类型"),
                              logColumn("CardFaceID", "卡面编号"),
                              logColumn("ClientName", "持卡客户"),
                              logColumn("OldCardValue", "原卡金额/次数", GridColumn::Money),
                              logColumn("OldJiFenValue", "原卡积分", GridColumn::Money),
                              logColumn("CardValue", "卡增加金额/次数", GridColumn::Money),
                              logColumn("ZsCardValue", "充值卡优惠/次卡充值", GridColumn::Money),
                              logColumn("JiFenValue", "卡加减积分", GridColumn::Money),
                              logColumn("NowCardValue", "现卡金额/次数", GridColumn::Money),
                              logColumn("NowJiFenValue", "现卡积分", GridColumn::Money),
                              logColumn("CreateDate", "充值日期"),
                              logColumn("CreateTime", "时间"),
                              logColumn("Operator", "经手人")};
    DBGrid = new DbGrid(tbFormat2);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid is bound to RptHead once. Later queries reopen that same dataset, so neither this
    // binding nor the report's needs repeating.
    DBGrid->setDataset(&RptHead, columns);
    DBGrid->setFooter(QStringLiteral("CardGroupName"), {GridFooter::Caption, QStringLiteral("小计")});
    for (const char* f : {"OldCardValue", "OldJiFenValue", "CardValue", "ZsCardValue", "JiFenValue", "NowCardValue",
                          "NowJiFenValue"})
        DBGrid->setFooter(QLatin1String(f), {GridFooter::Sum, QString()});
    (new QVBoxLayout(tbFormat2))->addWidget(DBGrid);
    // The ledger is read from the head office, so RptHead must get that connection before anything
    // opens it. The name given to m_data is the one a template uses to reach the rows.
    RptHead.setDb(&ctx.headOffice());
    m_data.add(QStringLiteral("RptHead"), &RptHead);
    FootMemo = memberdesk::CardLogHeadings();
    resize(1180, 700);
}

QString TFrmHY_CardLogAnalyse::templatePath() const
{
    return ctx().programFile(QStringLiteral("ReportFile/YingYe/CardOpLogDetail.kvr"));
}

// Starts on the grid tab and opens a statement without rows, so the window comes up empty but with
// its columns. If the head office is not ready, nothing is opened.
void TFrmHY_CardLogAnalyse::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    pgc->setCurrentWidget(tbFormat2);
    guard([this] {
        if (!HeadOfficeReady(ctx()))
            return;
        BuildCardLogReport(false, {memberdesk::EmptyCardLogStatement(), {}});
    });
}

void TFrmHY_CardLogAnalyse::btnQueryClick()
{
    if (!HeadOfficeReady(ctx()))
        return;
    TFrmHY_QryInFrm dlg(ctx(), this);
    // Has to be set before the dialog runs.
    dlg.PageKey = QStringLiteral("tbHYFX");
    ctx().dialogs().exec(dlg);
    // Refers into dlg, which lives until this function ends, so it stays valid through the build
    // below. An empty query leaves the current rows and report untouched.
    const members::BuiltQuery& q = dlg.ResultQuery;
    if (q.isEmpty())
        return;
    // Set before the build because prepare() copies it into the report variables. A query over
    // March would read "日期:2024-03-01 至 2024-03-31".
    RptRightStr = QStringLiteral("日期:") + dlg.ResultStartDate + QStringLiteral(" 至 ") + dlg.ResultEndDate;
    BuildCardLogReport(true, q, dlg.ResultStartDate, dlg.ResultEndDate);
}

void TFrmHY_CardLogAnalyse::BuildCardLogReport(bool withSummaries, const members::BuiltQuery& statement,
                                               const QString& start, const QString& end)
{
    // The summaries are computed before RptHead is closed, so a database error raised there leaves
    // the rows on screen and the old FootMemo in place. The branch comes from the HotelID of the
    // login.
    FootMemo = withSummaries ? memberdesk::BuildCardLogSummaries(ctx().headOffice(),
                                                                 ctx().pubDm().qryLogin.text(QStringLiteral("HotelID")), start, end)
                             : memberdesk::CardLogHeadings();
    RptHead.close();
    RptHead.open(statement.sql, statement.params);
    prepare();
}

// Passes the current texts, time and rows to the report engine and replaces the preview. It runs
// no ledger query, so it can be called again whenever only the template has changed.
void TFrmHY_CardLogAnalyse::prepare()
{
    m_data.setVariable(QStringLiteral("RptRightStr"), RptRightStr);
    // Array positions count from 0 and template names from 1: FootMemo[0] becomes FootMemo1 and
    // FootMemo[3] becomes FootMemo4.
    for (int i = 0; i < 4; ++i)
        m_data.setVariable(QStringLiteral("FootMemo%1").arg(i + 1), FootMemo[i]);
    m_data.now = ctx().clock().now();
    const QString path = templatePath();
    QString error;
    // The template is read from disk on each call, which is how an edited design takes effect
    // without reopening the window.
    const report::ReportTemplate tpl = report::loadTemplateFile(path, &error);
    // A missing or broken template leaves the preview empty; the grid still shows the rows.
    if (!QFileInfo::exists(path) || !error.isEmpty())
        qCWarning(lcKorvaneError, "card log report %s: %s", qPrintable(path),
                  qPrintable(error.isEmpty() ? QStringLiteral("missing") : error));
    frPrv->setReport(report::prepareReport(tpl, m_data));
}

void TFrmHY_CardLogAnalyse::btnPrintClick()
{
    // The report tab prints the pages already prepared; the grid tab prints the grid under its own
    // title.
    if (pgc->currentWidget() == tbFormat1)
        PrintPreparedReport(ctx(), this, frPrv->report());
    else
        PrintGridWithTitle(ctx(), DBGrid, QStringLiteral("会员卡充值消费积分明细"));
}

void TFrmHY_CardLogAnalyse::btnExportClick()
{
    if (pgc->currentWidget() == tbFormat1)
        ExportPreparedReport(ctx(), this, frPrv->report(), report::ExportKind::Document,
                             QStringLiteral("会员充值消费积分明细表"));
    else
        ExportGrid(DBGrid);
}

void TFrmHY_CardLogAnalyse::btnDesignClick()
{
    // A true result lays the report out again with the rows already loaded; otherwise the preview
    // stays as it is.
    if (DesignReportTemplate(ctx(), this, templatePath(), m_data))
        prepare();
}

} // namespace korvane
