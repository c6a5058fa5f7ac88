/*
 * Checks what the attendance report queries return and what the daily report window does with
 * them. init() starts the fixture and cleanup() drops its application, and the tests in between
 * seed employees, day rows and punches straight into the tables. The query tests then pass a
 * ReportFilter to AttendanceReportLogic, which fills a Dataset that is read back as text lists.
 * The last two tests work through the window instead: dailyReportRun() computes day rows with the
 * find button, while redRowsInTheGrid() shows rows that were seeded beforehand.
 */
#include "HrTestHelp.h"
#include "TestMain.h"
#include "backoffice/hr/AttendanceReportLogic.h"
#include "backoffice/hr/AttendanceReports.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace korvane;

// The attendance reports: which employees a day computes, the day rows with their red
// marks, the monthly summary, the punch log; and the daily report window's run.
class TstAttendanceReports : public QObject {
    Q_OBJECT

    test::HrFixture f;

    // Writes a finished day row directly, so the report queries are tested apart from the
    // computing of a day. Each row counts as 1 work day of 480 whatever its marks, which is why
    // two rows add up to 2.0 work days in summaryOfAMove().
    void dayRow(const QString& sn, const QString& date, const QString& dept, int late, int early, double absent)
    {
        f.db().exec("INSERT INTO KQ_DayReportLog (EmployeSN, KqDate, DepartmentSN, WorkDay, WorkTime,"
                    " ChiDaoTimes, ZhaoTuiTimes, KuanGongday) VALUES (:sn, :d, :dept, 1, 480, :l, :e, :a)",
                    {{"sn", sn}, {"d", date}, {"dept", dept}, {"l", late}, {"e", early}, {"a", absent}});
    }
    // The machine number goes in as plain text and need not exist in KQ_Machine; punchLogFilters()
    // relies on that for number 9.
    void punch(const QString& machine, const QString& sn, const QString& time)
    {
        f.db().exec("INSERT INTO KQ_HistoryLog (MachineNo, EmployeSN, SKDateTime) VALUES (:m, :sn, :t)",
                    {{"m", machine}, {"sn", sn}, {"t", time}});
    }
    // Keeps the dataset's own row order, so comparing the list also checks the order unless the
    // caller sorts it first.
    static QStringList column(Dataset& ds, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.valueAt(r, field).toString();
        return out;
    }
    // Finds a department by the code held in the user data of its first column. A code that is not
    // in the tree ticks nothing and reports nothing.
    static void tick(QTreeWidget* tree, const QString& key)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                (*it)->setCheckState(0, Qt::Checked);
    }

private slots:
    void init()
    {
        f.start();
        // Only the key is given, so the other settings of this row keep the table's defaults.
        f.db().exec("INSERT INTO KQ_ioConfig (ConfigID) VALUES (1)");
    }
    // Qt Test runs init() and cleanup() around each data row as well, so each case seeds its own
    // employees again.
    void cleanup() { f.app.reset(); }

    // Fixes two limits of the selection for 2026-03-02. No ticked department means nobody, not
    // everybody; and the leaving date is the first day no longer computed, so 0302 drops out when
    // leaving on the 2nd but still counts when leaving on the 3rd.
    void employeesOfDay_data()
    {
        QTest::addColumn<QStringList>("departments");
        QTest::addColumn<QString>("leaving"); // leaving date of 0302
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("computed");
        QTest::newRow("nothing ticked") << QStringList{} << "" << "" << QStringList{};
        QTest::newRow("one department") << QStringList{"001"} << "" << "" << QStringList{"0301", "0302"};
        QTest::newRow("left on the day") << QStringList{"001"} << "2026-03-02" << "" << QStringList{"0301"};
        QTest::newRow("leaves the day after") << QStringList{"001"} << "2026-03-03" << "" << QStringList{"0301", "0302"};
        QTest::newRow("typed name") << QStringList{"001", "002"} << "" << "芳" << QStringList{"0401"};
    }
    void employeesOfDay()
    {
        QFETCH(QStringList, departments);
        QFETCH(QString, leaving);
        QFETCH(QString, name);
        QFETCH(QStringList, computed);
        f.addEmployee("0301", "周宁", "001");
        f.addEmployee("0302", "郑强", "001");
        f.addEmployee("0401", "林芳", "002");
        // An empty date stands for an employee who has not left: the cases without a leaving date
        // that tick only 001 still expect 0302.
        f.db().exec("UPDATE HR_Employe SET ServerEndDate = :d WHERE EmployeSN = '0302'", {{"d", leaving}});
        ReportFilter filter;
        filter.departments = departments;
        filter.employeName = name;
        QStringList got;
        // The numbers are compared in the order returned, so the logic has to deliver them by
        // employee number.
        for (const DayEmployee& e : AttendanceReportLogic(f.db()).employeesOfDay("2026-03-02", filter))
            got << e.employeSn;
        QCOMPARE(got, computed);
    }

    // Any late or early mark makes a day red, but absence has to reach a threshold that lies above
    // 0.25 and no higher than 0.5.
    void abnormalDays_data()
    {
        QTest::addColumn<int>("late");
        QTest::addColumn<int>("early");
        QTest::addColumn<double>("absent");
        QTest::addColumn<bool>("red");
        QTest::newRow("normal") << 0 << 0 << 0.0 << false;
        QTest::newRow("late") << 1 << 0 << 0.0 << true;
        QTest::newRow("early") << 0 << 2 << 0.0 << true;
        QTest::newRow("a quarter day absent: not red") << 0 << 0 << 0.25 << false;
        QTest::newRow("half a day absent") << 0 << 0 << 0.5 << true;
        QTest::newRow("a day absent") << 0 << 0 << 1.0 << true;
    }
    void abnormalDays()
    {
        QFETCH(int, late);
        QFETCH(int, early);
        QFETCH(double, absent);
        QFETCH(bool, red);
        QCOMPARE(IsAbnormalDay(late, early, absent), red);
    }

    void dayRowFilters_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("withLeft");
        QTest::addColumn<QStringList>("rows"); // employee/date
        QTest::newRow("all on the job") << "" << false << QStringList{"0301/2026-03-02", "0301/2026-03-03", "0302/2026-03-02"};
        QTest::newRow("with those who left")
            << "" << true << QStringList{"0301/2026-03-02", "0301/2026-03-03", "0302/2026-03-02", "0303/2026-03-02"};
        QTest::newRow("late") << "late" << false << QStringList{"0301/2026-03-03"};
        // The absence filter is wider than the red mark: 0.25 of a day is listed here, though
        // abnormalDays_data() expects the same figure not to be red.
        QTest::newRow("absent: a quarter day counts") << "absent" << false << QStringList{"0302/2026-03-02"};
    }
    void dayRowFilters()
    {
        QFETCH(QString, flag);
        QFETCH(bool, withLeft);
        QFETCH(QStringList, rows);
        f.addEmployee("0301", "周宁", "001");
        f.addEmployee("0302", "郑强", "001");
        // The two closing arguments make 0303 the employee who has left, so his row may appear
        // only when withLeft is set.
        f.addEmployee("0303", "钱多", "001", "n", "n");
        dayRow("0301", "2026-03-02", "001", 0, 0, 0);
        dayRow("0301", "2026-03-03", "001", 1, 0, 0);
        dayRow("0302", "2026-03-02", "001", 0, 0, 0.25);
        dayRow("0303", "2026-03-02", "001", 0, 0, 0);
        dayRow("0301", "2026-03-04", "001", 0, 0, 0); // after the range
        // Both ends of the range count: the rows of the 2nd and the 3rd are listed, the one of the
        // 4th is not.
        ReportFilter filter{"2026-03-02", "2026-03-03", "", "", withLeft, {"001"}};
        Dataset ds(&f.db());
        // With all three marks off, the rows are not narrowed by mark at all. The middle one stays
        // off in every case here.
        AttendanceReportLogic(f.db()).openDayRows(ds, filter, {flag == "late", false, flag == "absent"});
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << ds.valueAt(r, "EmployeSN").toString() + "/" + ds.valueAt(r, "Kqdate").toString();
        QCOMPARE(got, rows);
    }

    // An employee moved within the month: a summary row per department, both with the
    // current department's name; a month without day rows has none.
    void summaryOfAMove()
    {
        // The employee belongs to 002 now, while the day rows keep the department they were made
        // under. The summary groups by the latter and takes the name from the former.
        f.addEmployee("0301", "周宁", "002");
        f.db().exec("UPDATE HR_Employe SET DepartmentName = '技师部' WHERE EmployeSN = '0301'");
        dayRow("0301", "2026-03-02", "001", 1, 0, 0);
        dayRow("0301", "2026-03-03", "001", 1, 0, 0);
        dayRow("0301", "2026-03-20", "002", 0, 1, 0);
        // The summary's range is given in months, not days. February has no day rows and so must
        // add no line.
        ReportFilter filter{"2026-02", "2026-03", "", "", false, {"001", "002"}};
        Dataset ds(&f.db());
        AttendanceReportLogic(f.db()).openSummary(ds, filter);
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(column(ds, "yymm"), (QStringList{"2026-03", "2026-03"}));
        QCOMPARE(column(ds, "DepartmentSN"), (QStringList{"001", "002"}));
        QCOMPARE(column(ds, "DepartmentName"), (QStringList{"技师部", "技师部"}));
        // Late marks are summed per department: 1 + 1 for the two days in 001, and 0 for the
        // single day in 002.
        QCOMPARE(column(ds, "ChiDaoTimes").join(","), QString("2,0"));
        QCOMPARE(column(ds, "WorkDay").first().toDouble(), 2.0);

        // The month view takes no department, so it lists the days from before and after the move
        // together. It reuses the dataset that held the summary.
        AttendanceReportLogic(f.db()).openMonth(ds, "2026-03", "0301");
        QCOMPARE(column(ds, "Kqdate"), (QStringList{"2026-03-02", "2026-03-03", "2026-03-20"}));
    }

    // The employee number has to match whole while a name matches in part: "030" finds nothing,
    // "林" finds 林芳.
    void punchLogFilters_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("departments");
        QTest::addColumn<QStringList>("times");
        const QStringList both{"001", "002"};
        QTest::newRow("all") << "" << "" << "" << both
                             << QStringList{"2026-03-04 08:00:00", "2026-03-05 08:01:00", "2026-03-05 08:02:00"};
        QTest::newRow("part of a number finds nothing") << "030" << "" << "" << both << QStringList{};
        QTest::newRow("whole number") << "0301" << "" << "" << both
                                      << QStringList{"2026-03-04 08:00:00", "2026-03-05 08:01:00"};
        QTest::newRow("part of a name") << "" << "林" << "" << both << QStringList{"2026-03-05 08:02:00"};
        QTest::newRow("from a date") << "" << "" << "2026-03-05" << both
                                     << QStringList{"2026-03-05 08:01:00", "2026-03-05 08:02:00"};
        QTest::newRow("one department") << "" << "" << "" << QStringList{"002"} << QStringList{"2026-03-05 08:02:00"};
        QTest::newRow("nothing ticked") << "" << "" << "" << QStringList{} << QStringList{};
    }
    void punchLogFilters()
    {
        QFETCH(QString, sn);
        QFETCH(QString, name);
        QFETCH(QString, from);
        QFETCH(QStringList, departments);
        QFETCH(QStringList, times);
        f.addEmployee("0301", "周宁", "001");
        f.addEmployee("0401", "林芳", "002");
        // Only terminal 3 is registered. The punch from number 9 is still expected in the results,
        // so looking up the terminal's name must not drop punches without a match.
        f.db().exec("INSERT INTO KQ_Machine (MachineID, MachineName, IPaddress) VALUES ('3', '员工通道', '192.168.1.203')");
        punch("3", "0301", "2026-03-04 08:00:00");
        punch("3", "0301", "2026-03-05 08:01:00");
        punch("9", "0401", "2026-03-05 08:02:00"); // a terminal no longer registered
        // An empty start leaves the range open at the beginning. The end is a bare date, yet
        // punches at 08:01 and 08:02 on that day are expected, so the whole last day counts.
        ReportFilter filter{from, "2026-03-05", sn, name, false, departments};
        Dataset ds(&f.db());
        AttendanceReportLogic(f.db()).openPunchLog(ds, filter);
        QStringList got = column(ds, "SKDateTime");
        // The order of the query is not under test. In this format, sorting as text is sorting by
        // time.
        got.sort();
        QCOMPARE(got, times);
        // Whichever punch comes first, both belong to 0301 at terminal 3, so row 0 will do.
        // Employee and department are shown as number and name together.
        if (sn == "0301") {
            QCOMPARE(ds.valueAt(0, "EmployeName").toString(), QString("0301(周宁)"));
            QCOMPARE(ds.valueAt(0, "DepartmentName").toString(), QString("001(前厅部)"));
            QCOMPARE(ds.valueAt(0, "MachineName").toString(), QString("员工通道"));
            QCOMPARE(ds.valueAt(0, "IPAddress").toString(), QString("192.168.1.203"));
        }
    }

    // Three days and 20 employees: 60 day rows computed, the box counting 20 a day.
    void dailyReportRun()
    {
        // Gives 0501 to 0520, the first 12 in department 001 and the other 8 in 002.
        for (int i = 1; i <= 20; ++i)
            f.addEmployee(QString("05%1").arg(i, 2, 10, QChar('0')), "员工" + QString::number(i), i <= 12 ? "001" : "002");
        // The code 002001 begins with 002 but is not ticked. Were departments matched by their
        // beginning, a day would count 21 employees and the run 63 rows.
        f.addEmployee("0599", "外部门", "002001");
        TFrmKQ_QryReportLog w(f.app->ctx());
        w.show();
        QApplication::processEvents();
        w.dtpFrom->setDate(QDate(2026, 3, 2));
        w.dtpTo->setDate(QDate(2026, 3, 4));
        w.btnFindOk->click(); // nothing ticked
        QCOMPARE(w.computed, 0);
        QCOMPARE(f.count("KQ_DayReportLog", "1=1"), 0);

        tick(w.Tv, "001");
        tick(w.Tv, "002");
        // The run keeps the window's commands disabled and runs no event loop.
        bool loopRan = false, commandLive = false;
        int steps = 0;
        // A zero timer fires as soon as an event loop gets a turn, so loopRan stays false through
        // the click unless the run handles events.
        QTimer::singleShot(0, &w, [&] { loopRan = true; });
        // The slot is called directly from within the run, which makes it the place to look at the
        // buttons halfway. Setting the bar back to 0 is not a step.
        connect(w.FrmProgress->pbProgress, &QProgressBar::valueChanged, &w, [&](int done) {
            if (done <= 0)
                return;
            ++steps;
            commandLive = commandLive || w.btnFindOk->isEnabled() || w.btnFindClose->isEnabled();
            // Inside a lambda a failed check returns from the lambda only, so the flags are
            // checked again after the click.
            QVERIFY2(!loopRan, "an event loop ran between the day reports");
        });
        w.btnFindOk->click();
        QCOMPARE(steps, 60);
        QVERIFY(!commandLive);
        QVERIFY(!loopRan);
        QVERIFY(w.btnFindOk->isEnabled());
        QCOMPARE(w.computed, 60);
        QCOMPARE(f.count("KQ_DayReportLog", "1=1"), 60);
        QCOMPARE(w.FrmProgress->lblTotal->text(), QString("总人数:20"));
        QCOMPARE(w.FrmProgress->lblDone->text(), QString("已处理人数:20"));
        QVERIFY(!w.FrmProgress->isVisible());
        QCOMPARE(w.qryReportLog.rowCount(), 60);
    }

    // The grid's delegate marks the rows the rule marks.
    void redRowsInTheGrid()
    {
        f.addEmployee("0301", "周宁", "001");
        dayRow("0301", "2026-03-02", "001", 0, 0, 0.25);
        dayRow("0301", "2026-03-03", "001", 0, 0, 1);
        dayRow("0301", "2026-03-04", "001", 0, 0, 0);
        TFrmKQ_QryReportLog w(f.app->ctx());
        w.show();
        QApplication::processEvents();
        w.dtpFrom->setDate(QDate(2026, 3, 2));
        w.dtpTo->setDate(QDate(2026, 3, 4));
        // Ticking alone has to open the rows. The find button is not pressed, so the seeded
        // figures are not computed anew.
        tick(w.Tv, "001");
        QCOMPARE(w.qryReportLog.rowCount(), 3);
        QCOMPARE(w.DBGrid1->itemDelegate(), static_cast<QAbstractItemDelegate*>(w.redRows));
        QList<bool> red;
        for (int r = 0; r < 3; ++r)
            red << w.redRows->isRed(r);
        // By date: 0.25 of a day absent, a full day absent, nothing. Only the middle one reaches
        // the limit.
        QCOMPARE(red, (QList<bool>{false, true, false}));
    }
};

KORVANE_TEST_CLASS(TstAttendanceReports)
#include "tst_attendancereports.moc"
