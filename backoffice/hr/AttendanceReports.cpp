/*
 * Shows the attendance reports: daily rows, monthly totals with one employee's month behind them,
 * and the punch log. KqReportWindow holds the shared search fields and the department tree; filter
 * turns them into a ReportFilter, and each window's Query passes that to AttendanceReportLogic,
 * which refills the dataset under the grid. Ticking a department runs Query again, while new dates
 * or names wait for the next one. In the daily window the search's OK button first computes the
 * day rows for the range and then reads them; the punch log also feeds a printable preview.
 */
#include "AttendanceReports.h"

#include "AttendanceConfig.h"
#include "AttendanceSchedule.h"
#include "HrWidgets.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "db/ErrorLog.h"
#include "report/ReportPreview.h"
#include "report/TFrmRpt_PubReport.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/GridPrint.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The lengths carry meaning: the report queries cut the stored date to the length of the bound, 10
// characters for a day and 7 for a month.
const QString ReportDateFormat = QStringLiteral("yyyy-MM-dd");
const QString ReportMonthFormat = QStringLiteral("yyyy-MM");

// The figures of a day row, as field and caption, in the grid's order.
const QList<GridColumn>& dayFigureColumns()
{
    // Built once and shared by the daily grid, its detail box, the summary and the month window.
    // The order counts, because the detail box pairs these fields with its captions by position.
    static const QList<GridColumn> c{
        {"WorkDay", "工作天数"},     {"WorkTime", "工作时间"},     {"Jbtime1", "正常加班"},
        {"Jbtime2", "休息日加班"},   {"Jbtime3", "节假日加班"},   {"KuanGongday", "旷工天数"},
        {"QinJiaday", "请假天数"},   {"QinJiaTime", "请假时间"},   {"XiuJiaday", "休假天数"},
        {"XiuJiaTime", "休假时间"},  {"ChiDaoMinute", "迟到时间"}, {"ChiDaoTimes", "迟到次数"},
        {"ZhaoTuiMinute", "早退时间"}, {"ZhaoTuiTimes", "早退次数"}};
    return c;
}

// An invalid date gives an empty text, which the report queries take as no bound.
QString editorDateText(const QDateEdit* d, const QString& format)
{
    return d->date().isValid() ? d->date().toString(format) : QString();
}

} // namespace

// ---- Frame ----------------------------------------------------------------------------

KqReportWindow::KqReportWindow(AppContext& ctx, bool months, QWidget* parent)
    : TFrmPub_UntHRrightMain(ctx, parent), m_months(months)
{
    // The rows are computed or collected elsewhere, so the buttons for adding, deleting and saving
    // have no use in a report window.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出数据"));

    body = new QVBoxLayout(pnlList);
    body->setContentsMargins(0, 0, 0, 0);
    // The row gets no stretch here, because each window first adds its own check boxes, if any,
    // and then the stretch itself.
    rangeRow = new QHBoxLayout;
    dtpFrom = hrui::date(pnlList, QStringLiteral("dtpFrom"));
    dtpTo = hrui::date(pnlList, QStringLiteral("dtpTo"));
    dtpFrom->setDisplayFormat(months ? ReportMonthFormat : ReportDateFormat);
    dtpTo->setDisplayFormat(months ? ReportMonthFormat : ReportDateFormat);
    rangeRow->addWidget(new QLabel(months ? QStringLiteral("月份") : QStringLiteral("日期"), pnlList));
    rangeRow->addWidget(dtpFrom);
    rangeRow->addWidget(new QLabel(QStringLiteral("至"), pnlList));
    rangeRow->addWidget(dtpTo);
    body->addLayout(rangeRow);

    const hrui::EmployeeFindBar bar = hrui::employeeFindBar(pnlList, true);
    pnlFind = bar.panel;
    EdtEmployeSN = bar.number;
    btnPickEmploye = bar.pick;
    EdtEmployeName = bar.name;
    chkLeft = bar.withLeft;
    btnFindOk = bar.ok;
    btnFindClose = bar.close;
    body->addWidget(pnlFind);

    // The grid is created here but not put into a layout: one window sets a detail box beside it,
    // another stacks it with a preview. A new report window has to place it itself.
    DBGrid1 = hrui::grid(pnlList, QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Any change to a tree item, a tick above all, runs the report again. Code that alters the
    // items must therefore block the tree's signals, as FormShow does.
    connect(Tv, &QTreeWidget::itemChanged, this, [this] { guard([this] { Query(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { pnlFind->show(); });
    connect(btnFindClose, &QPushButton::clicked, this, [this] { pnlFind->hide(); });
    connect(btnFindOk, &QPushButton::clicked, this, [this] { guard([this] { btnFindOkClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(DBGrid1); }); });
    connect(btnPickEmploye, &QPushButton::clicked, this, [this] {
        guard([this] {
            // The lambda uses this->ctx() because a plain ctx would mean the constructor's
            // parameter, which is not captured. A picker closed without a choice leaves EmployeSN
            // empty, and the typed number and name then stay as they were.
            TFrmHR_EmployeChoice picker(this->ctx(), this);
            this->ctx().dialogs().exec(picker);
            if (picker.EmployeSN.isEmpty())
                return;
            EdtEmployeSN->setText(picker.EmployeSN);
            EdtEmployeName->setText(picker.EmployeName);
        });
    });
    resize(1280, 720);
}

void KqReportWindow::FormShow()
{
    TFrmPub_UntHRrightMain::FormShow();
    {
        // Making the items checkable changes them one by one, and each change would send
        // itemChanged and run Query before the dates are set.
        const QSignalBlocker block(Tv);
        MakeTreeCheckable(Tv);
    }
    // Both ends start at today, by the application's clock, so the first query covers one day, or
    // the current month in a month window. The dates must be set before Query reads them through
    // filter.
    const QDate today = ctx().clock().now().date();
    dtpFrom->setDate(today);
    dtpTo->setDate(today);
    Query();
}

// Collects the search as it stands at the moment of the call. 5 March 2024 becomes "2024-03-05" in
// a day window and "2024-03" in a month window, whose day part has no effect.
ReportFilter KqReportWindow::filter() const
{
    const QString& format = m_months ? ReportMonthFormat : ReportDateFormat;
    ReportFilter f;
    f.from = editorDateText(dtpFrom, format);
    f.to = editorDateText(dtpTo, format);
    f.employeSn = EdtEmployeSN->text().trimmed();
    f.employeName = EdtEmployeName->text().trimmed();
    f.withLeft = chkLeft->isChecked();
    f.departments = CheckedDepartmentList(Tv);
    return f;
}

// ---- Red rows and the progress box -----------------------------------------------------

AbnormalDayDelegate::AbnormalDayDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// The painted row is translated to the dataset's row before its values are read, since the two can
// differ. A row that has no counterpart in the dataset is simply not red.
bool AbnormalDayDelegate::isRed(int viewRow) const
{
    const Dataset* ds = m_grid->dataset();
    const int row = m_grid->datasetModel()->datasetRow(viewRow);
    if (!ds || row < 0 || row >= ds->rowCount())
        return false;
    return IsAbnormalDay(ds->valueAt(row, QStringLiteral("ChiDaoTimes")).toInt(),
                         ds->valueAt(row, QStringLiteral("ZhaoTuiTimes")).toInt(),
                         ds->valueAt(row, QStringLiteral("KuanGongday")).toDouble());
}

// The base class goes first because it fills the option from the index; colours set before it
// could be overwritten. Selected rows are drawn with HighlightedText, so they need their own light
// red to stay marked.
void AbnormalDayDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (isRed(index.row())) {
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, QColor(0xff, 0xd0, 0xd0));
    }
}

// A small tool window that stays on top and holds two bars: pbAnimate only shows that work is
// going on, pbProgress counts employees. It is reused for each day through start, advance and
// stop.
TFrmKQ_Progress::TFrmKQ_Progress(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TFrmKQ_Progress"));
    setWindowTitle(QStringLiteral("提示"));
    auto* v = new QVBoxLayout(this);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    pbAnimate = new QProgressBar(this);
    pbAnimate->setObjectName(QStringLiteral("pbAnimate"));
    pbAnimate->setTextVisible(false);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblDone = new QLabel(this);
    lblDone->setObjectName(QStringLiteral("lblDone"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    v->addWidget(lblCaption);
    v->addWidget(pbAnimate);
    auto* counts = new QHBoxLayout;
    counts->addWidget(lblTotal);
    counts->addWidget(lblDone);
    v->addLayout(counts);
    v->addWidget(pbProgress);
    resize(460, 160);
}

// total has to be above zero, because a range of 0 to 0 would turn the counting bar into a busy
// bar as well. BuildReports sees to that by leaving out days without staff. advance(0) clears the
// count of the day before.
void TFrmKQ_Progress::start(const QString& date, int total)
{
    lblCaption->setText(QStringLiteral("正在生成[") + date + QStringLiteral("]考勤报表,请稍等..."));
    lblTotal->setText(QStringLiteral("总人数:%1").arg(total));
    pbProgress->setRange(0, total);
    advance(0);
    pbAnimate->setRange(0, 0); // a busy bar runs while the range is empty
    show();
    raise();
}

// repaint draws at once. An ordinary update would wait for the event loop, which does not run
// while the reports are computed, and the count would seem to stand still.
void TFrmKQ_Progress::advance(int done)
{
    lblDone->setText(QStringLiteral("已处理人数:%1").arg(done));
    pbProgress->setValue(done);
    repaint();
}

// A range that is no longer empty ends the busy animation before the box is hidden.
void TFrmKQ_Progress::stop()
{
    pbAnimate->setRange(0, 1);
    hide();
}

// ---- Daily report ---------------------------------------------------------------------

TFrmKQ_QryReportLog::TFrmKQ_QryReportLog(AppContext& ctx, QWidget* parent)
    : KqReportWindow(ctx, false, parent), logic(ctx.branch()), qryReportLog(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmKQ_QryReportLog"));
    setWindowTitle(QStringLiteral("考勤查询"));
    pgc->setTabText(0, QStringLiteral("考勤查询"));
    chkLate = hrui::check(pnlList, QStringLiteral("chkLate"), QStringLiteral("迟到异常"));
    chkEarly = hrui::check(pnlList, QStringLiteral("chkEarly"), QStringLiteral("早退异常"));
    chkAbsent = hrui::check(pnlList, QStringLiteral("chkAbsent"), QStringLiteral("旷工异常"));
    for (QCheckBox* c : {chkLate, chkEarly, chkAbsent})
        rangeRow->addWidget(c);
    rangeRow->addStretch();

    QList<GridColumn> columns{{"Kqdate", "日期"}, {"DepartmentName", "部门"}, {"EmployeSN", "工号"},
                              {"EmployeName", "姓名"}, {"bc_nm", "班次"}};
    columns += dayFigureColumns();
    // These captions serve the grid's last columns and the end of the detail box. punchFields must
    // keep the same order, as the two lists are paired by index.
    const QStringList punchCaptions{"上班时间一", "下班时间一", "上班时间二", "下班时间二", "上班时间三", "下班时间三"};
    const QStringList punchFields{"StartTime1", "EndTime1", "StartTime2", "EndTime2", "StartTime3", "EndTime3"};
    for (int i = 0; i < 6; ++i)
        columns.append({punchFields[i], punchCaptions[i]});
    DBGrid1->setDataset(&qryReportLog, columns);
    // Five leading columns, 14 figures and six punch times make 25, so indexes 19 to 24 are
    // hidden. The detail box shows those times for the current row.
    for (int c = int(columns.size()) - 6; c < columns.size(); ++c)
        DBGrid1->setColumnHidden(c, true);
    // setItemDelegate does not take ownership. The delegate is a child of the grid through its
    // constructor and goes with it.
    redRows = new AbnormalDayDelegate(DBGrid1);
    DBGrid1->setItemDelegate(redRows);

    auto* detail = new QGroupBox(QStringLiteral("考勤明细"), pnlList);
    detail->setObjectName(QStringLiteral("gbDetail"));
    auto* g = new QGridLayout(detail);
    // The captions stand in the order in which showDetail lists its fields: date and name, the 14
    // figures, then the six punch times, 22 in all. Changing one list without the other would put
    // values beside the wrong captions.
    QStringList captions{"日期", "姓名", "工作天数", "工作时间", "平时加班", "休息加班", "节日加班", "旷工天数",
                         "请假天数", "请假时间", "休假天数", "休假时间", "迟到时间", "迟到次数", "早退时间", "早退次数"};
    captions += punchCaptions;
    for (int i = 0; i < captions.size(); ++i) {
        auto* value = new QLabel(detail);
        value->setObjectName(QStringLiteral("lblDetail%1").arg(i + 1));
        g->addWidget(new QLabel(captions[i], detail), i, 0);
        g->addWidget(value, i, 1);
        detailValues << value;
    }
    detail->setMaximumWidth(240);
    auto* split = new QHBoxLayout;
    split->addWidget(DBGrid1, 1);
    split->addWidget(detail);
    body->addLayout(split, 1);

    FrmProgress = new TFrmKQ_Progress(this);
    // Both signals are needed: rowChanged follows a move within the rows, rowsReset a new set of
    // rows, where the box could otherwise keep values of the old one.
    connect(&qryReportLog, &Dataset::rowChanged, this, [this] { showDetail(); });
    connect(&qryReportLog, &Dataset::rowsReset, this, [this] { showDetail(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guard([this] { DBGrid1DblClick(); }); });
    connect(btnPrintGrid, &QToolButton::clicked, this,
            [this] { guard([this] { PrintGridWithTitle(this->ctx(), DBGrid1, QStringLiteral("员工每日出勤报表")); }); });
}

// Only reads day rows already stored; computing them is the work of BuildReports. The three flags
// are given by position as late, early and absent.
void TFrmKQ_QryReportLog::Query()
{
    logic.openDayRows(qryReportLog, filter(), {chkLate->isChecked(), chkEarly->isChecked(), chkAbsent->isChecked()});
    showDetail();
}

// Fills the box from the dataset's current row, or clears it when there is none. The loop stops at
// the shorter of the two lists, so a field without a label is passed over.
void TFrmKQ_QryReportLog::showDetail()
{
    QStringList fields{"Kqdate", "EmployeName"};
    for (const GridColumn& c : dayFigureColumns())
        fields << c.field;
    fields << QStringList{"StartTime1", "EndTime1", "StartTime2", "EndTime2", "StartTime3", "EndTime3"};
    for (int i = 0; i < fields.size() && i < detailValues.size(); ++i)
        detailValues[i]->setText(qryReportLog.isEmpty() ? QString() : qryReportLog.text(fields[i]));
}

// Computes before it reads, so the grid shows the fresh figures. The find panel closes last and
// therefore stays open when the dates are refused.
void TFrmKQ_QryReportLog::btnFindOkClick()
{
    if (!dtpFrom->date().isValid() || !dtpTo->date().isValid()) {
        ctx().prompt().info(QStringLiteral("请选择日期!"));
        return;
    }
    BuildReports();
    Query();
    pnlFind->hide();
}

// Computes the day rows of the chosen range for the employees the filter finds on each day.
// computed counts employee-days: three people over two days make 6. A from date after the to date
// gives no tasks. The late, early and absent boxes have no part here; they only narrow what Query
// shows.
void TFrmKQ_QryReportLog::BuildReports()
{
    computed = 0;
    const ReportFilter f = filter();
    // No event loop between the days' writes: the progress box is painted directly, and no
    // command of the window can start a second run inside this one.
    const hrui::CommandsPaused paused(this);
    DayReport report(ctx().branch(), operatorSetting(ctx(), QStringLiteral("HotelID")));
    // The days' staff first, then every row of the range read and written together; the
    // box counts each day's employees as they are computed.
    QList<DayReportTask> tasks;
    QStringList days;
    QList<int> staffOfDay;
    for (QDate d = dtpFrom->date(); d <= dtpTo->date(); d = d.addDays(1)) {
        const QString day = d.toString(ReportDateFormat);
        const QList<DayEmployee> staff = logic.employeesOfDay(day, f);
        // Days without staff are left out of both lists, which keeps days and staffOfDay in step
        // and every count above zero. The callback below depends on that to find where a day
        // begins.
        if (staff.isEmpty())
            continue;
        days << day;
        staffOfDay << int(staff.size());
        for (const DayEmployee& e : staff)
            tasks.append({day, e.employeSn, e.bcNo, e.departmentSn});
    }
    // day is the index of the day on show, -1 before the first. nextDay is the number of tasks
    // before the day that comes next, so it marks the task at which the box must change.
    int day = -1, doneOfDay = 0;
    qsizetype nextDay = 0;
    // With 3 employees on the first day and 2 on the second, done runs from 1 to 5. At 1 the first
    // day starts and nextDay becomes 3; at 4, done - 1 equals 3, so the box stops and starts again
    // for the second day, and nextDay becomes 5. This needs done to rise by one per call and the
    // tasks to be reported in the order they were added.
    report.BuildDayReports(tasks, [&](qsizetype done) {
        if (done - 1 == nextDay) {
            if (day >= 0)
                FrmProgress->stop();
            ++day;
            FrmProgress->start(days[day], staffOfDay[day]);
            nextDay += staffOfDay[day];
            doneOfDay = 0;
        }
        ++computed;
        FrmProgress->advance(++doneOfDay);
    });
    // The callback closes a day's box only when another day follows, so the last one is closed
    // here. With no tasks day is still -1 and no box was opened.
    if (day >= 0)
        FrmProgress->stop();
}

// Opens the shift of the current day row. A row with a blank shift number has nothing to show, so
// the double click is ignored.
void TFrmKQ_QryReportLog::DBGrid1DblClick()
{
    if (qryReportLog.isEmpty())
        return;
    const QString bcNo = qryReportLog.text(QStringLiteral("bc_no")).trimmed();
    if (bcNo.isEmpty())
        return;
    TFrmKQ_BanCiQuery viewer(ctx(), bcNo, this);
    ctx().dialogs().exec(viewer);
}

// ---- Monthly summary and month detail ---------------------------------------------------

TFrmKQ_HuiZongReport::TFrmKQ_HuiZongReport(AppContext& ctx, QWidget* parent)
    : KqReportWindow(ctx, true, parent), logic(ctx.branch()), qryHuiZong(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmKQ_HuiZongReport"));
    setWindowTitle(QStringLiteral("考勤汇总"));
    pgc->setTabText(0, QStringLiteral("考勤汇总"));
    rangeRow->addStretch();
    // The rows also carry DepartmentSN, by which they are grouped, but the grid shows the name
    // alone. Two rows of one employee in one month therefore mean two stored departments.
    QList<GridColumn> columns{{"yymm", "月份"}, {"DepartmentName", "部门"}, {"EmployeSN", "工号"}, {"EmployeName", "姓名"}};
    columns += dayFigureColumns();
    DBGrid1->setDataset(&qryHuiZong, columns);
    body->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guard([this] { DBGrid1DblClick(); }); });
    connect(btnPrintGrid, &QToolButton::clicked, this,
            [this] { guard([this] { PrintGridWithTitle(this->ctx(), DBGrid1, QStringLiteral("员工月度考勤汇总表")); }); });
}

void TFrmKQ_HuiZongReport::Query()
{
    logic.openSummary(qryHuiZong, filter());
}

// The row's month, such as "2024-03", and staff number are all the detail window gets; it reads
// the day rows itself. The summary's departments and typed name are not passed on.
void TFrmKQ_HuiZongReport::DBGrid1DblClick()
{
    if (qryHuiZong.isEmpty())
        return;
    TFrmKQ_ReportLogQuery detail(ctx(), qryHuiZong.text(QStringLiteral("yymm")),
                                 qryHuiZong.text(QStringLiteral("EmployeSN")), this);
    ctx().dialogs().exec(detail);
}

TFrmKQ_ReportLogQuery::TFrmKQ_ReportLogQuery(AppContext& ctx, const QString& yymm, const QString& employeSn,
                                             QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), logic(ctx.branch()), qryReportLog(&ctx.branch()), m_yymm(yymm), m_sn(employeSn)
{
    setObjectName(QStringLiteral("TFrmKQ_ReportLogQuery"));
    setWindowTitle(QStringLiteral("考勤明细"));
    btnDel->hide();
    BtnSave->hide();
    pgc->setTabText(0, QStringLiteral("考勤明细"));
    auto* v = new QVBoxLayout(TabSheet1);
    DBGrid1 = hrui::grid(TabSheet1, QStringLiteral("DBGrid1"));
    QList<GridColumn> columns{{"Kqdate", "日期"}};
    // c is a copy on purpose: the list is shared by all these windows, and the other caption for
    // Jbtime1 is meant for this one only.
    for (GridColumn c : dayFigureColumns()) {
        if (c.field == u"Jbtime1")
            c.caption = QStringLiteral("平常加班");
        columns << c;
    }
    DBGrid1->setDataset(&qryReportLog, columns);
    // The footer has its label under the date and a sum under each figure, so the month's totals
    // can be compared with the summary row that was opened.
    DBGrid1->setFooter(QStringLiteral("Kqdate"), {GridFooter::Caption, QStringLiteral("总数: ")});
    for (const GridColumn& c : dayFigureColumns())
        DBGrid1->setFooter(c.field, {GridFooter::Sum, QString()});
    v->addWidget(DBGrid1);
    resize(1100, 560);
}

// The query waits until the window is shown; the constructor only keeps the month and the staff
// number.
void TFrmKQ_ReportLogQuery::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    logic.openMonth(qryReportLog, m_yymm, m_sn);
}

// ---- Punch log --------------------------------------------------------------------------

TFrmKQ_HistoryLog::TFrmKQ_HistoryLog(AppContext& ctx, QWidget* parent)
    : KqReportWindow(ctx, false, parent), logic(ctx.branch()), qryHistoryLog(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmKQ_HistoryLog"));
    setWindowTitle(QStringLiteral("刷卡记录查询"));
    pgc->setTabText(0, QStringLiteral("刷卡记录查询"));
    // The log is printed through its report template, so the plain grid print is hidden. The box
    // for people who have left is hidden because openPunchLog does not read withLeft.
    btnPrintGrid->hide();
    chkLeft->hide();
    btnMode = addToolButton(QStringLiteral("btnMode"), QStringLiteral("报表模式"));
    btnDesign = addToolButton(QStringLiteral("btnDesign"), QStringLiteral("设计打印"));
    // Design starts disabled because the window opens on the grid; btnModeClick enables it
    // together with the preview.
    btnDesign->setEnabled(false);
    rangeRow->addStretch();
    // Captions, not the field names: an operator reads the header.
    DBGrid1->setDataset(&qryHistoryLog, {{"EmployeName", "员工"},
                                         {"DepartmentName", "部门名称"},
                                         {"SKDateTime", "刷卡时间"},
                                         {"MachineName", "设备名称"},
                                         {"IPAddress", "IP地址"}});
    // The label and the number stand under neighbouring columns so that they read as one line: the
    // count of punches listed.
    DBGrid1->setFooter(QStringLiteral("EmployeName"), {GridFooter::Caption, QStringLiteral("刷卡次数:")});
    DBGrid1->setFooter(QStringLiteral("DepartmentName"), {GridFooter::Count, QString()});
    frPrv = new report::ReportPreview(pnlList);
    frPrv->setObjectName(QStringLiteral("frPrv"));
    frPrv->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    // The grid is added first and so is the page shown at the start, which previewShown reports as
    // false.
    pages = new QStackedWidget(pnlList);
    pages->addWidget(DBGrid1);
    pages->addWidget(frPrv);
    body->addWidget(pages, 1);
    // The dataset is registered once, by pointer, and each later Query refills that same dataset.
    // loadReport therefore has only the time to renew before it prepares the pages.
    m_data.add(QStringLiteral("刷卡记录报表"), &qryHistoryLog);

    connect(btnMode, &QToolButton::clicked, this, [this] { guard([this] { btnModeClick(); }); });
    connect(btnDesign, &QToolButton::clicked, this, [this] { guard([this] { btnDesignClick(); }); });
}

// Preview and designer both take the path from here, so what the designer saves is the file that
// loadReport reads next.
QString TFrmKQ_HistoryLog::templatePath() const
{
    return ctx().programFile(QStringLiteral("ReportFile/KQ/员工签卡次数统计.kvr"));
}

bool TFrmKQ_HistoryLog::previewShown() const
{
    return pages->currentWidget() == frPrv;
}

// The rows must be open before the report is prepared, because the pages are made from them
// through m_data. The preview is renewed even while the grid is on show, so switching over needs
// no new query.
void TFrmKQ_HistoryLog::Query()
{
    logic.openPunchLog(qryHistoryLog, filter());
    loadReport();
}

void TFrmKQ_HistoryLog::loadReport()
{
    // The preview is a convenience beside the grid: a missing or broken template leaves
    // the last preview, and the grid works on.
    QString error;
    report::ReportTemplate tpl = report::loadTemplateFile(templatePath(), &error);
    if (tpl.isEmpty()) {
        qCWarning(lcKorvaneError, "punch-log template: %s", qUtf8Printable(error));
        return;
    }
    // m_template is replaced only after the file was read, so a failed load does not lose the
    // template in use.
    m_template = tpl;
    m_data.now = ctx().clock().now();
    frPrv->setReport(report::prepareReport(m_template, m_data));
}

// The stack itself says which page is shown, so there is no separate flag to keep in step with it.
void TFrmKQ_HistoryLog::btnModeClick()
{
    const bool toPreview = !previewShown();
    // Grid and preview are different widget types; casting one to QWidget gives the conditional a
    // common type.
    pages->setCurrentWidget(toPreview ? static_cast<QWidget*>(frPrv) : DBGrid1);
    btnMode->setText(toPreview ? QStringLiteral("报表模式") : QStringLiteral("表格模式"));
    btnDesign->setEnabled(toPreview);
}

// The designer works on an existing template file, so a missing one is reported with its path and
// nothing is opened. It is given m_data and so has the punches of the last query at hand.
void TFrmKQ_HistoryLog::btnDesignClick()
{
    const QString path = templatePath();
    if (!QFileInfo::exists(path)) {
        ctx().prompt().warn(QStringLiteral("报表文件不存在:") + path);
        return;
    }
    TFrmRpt_ReportDesign designer(ctx(), path, m_data, this);
    ctx().dialogs().exec(designer);
    // A designer closed without saving has left the file alone, and the preview stays as it is.
    if (designer.saved())
        loadReport();
}

} // namespace korvane
