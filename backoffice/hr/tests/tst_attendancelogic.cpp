/*
 * Runs the attendance and schedule logic against a seeded test database and compares the messages
 * it returns and the rows it leaves behind. Qt Test calls init() before and cleanup() after each
 * test function, and for each row of a _data function too, so no case sees the rows of another. A
 * test builds its logic object on the fixture's context, issues commands through it and reads the
 * tables back with f.db(), past the logic itself. The two station tests run the same commands from
 * competing contexts and check what holds whichever station comes first.
 */
#include "HrTestHelp.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "backoffice/hr/AttendanceLogic.h"
#include "backoffice/hr/ScheduleLogic.h"

#include <QSqlQuery>
#include <QTest>

using namespace korvane;

// Parameters, shifts, schedules and the checks of manual punches and overtime.
class TstAttendanceLogic : public QObject {
    Q_OBJECT

    test::HrFixture f;

    // The row's 31 days as "d:shift" for the days that have one.
    QString days(const QString& yymm, const QString& sn)
    {
        // All 31 columns are read whatever the length of the month, so a shift written to day 30
        // of a February would show up here. "no row" keeps a missing row apart from a row without
        // shifts, which gives an empty text.
        QSqlQuery q = f.db().query("SELECT * FROM KQ_EmployeBC WHERE yymm = :m AND EmployeSN = :sn",
                                   {{"m", yymm}, {"sn", sn}});
        if (!q.next())
            return "no row";
        QStringList out;
        for (int d = 1; d <= 31; ++d)
            if (const QString v = q.value(QString("dbc_no%1").arg(d)).toString(); !v.isEmpty())
                out << QString("%1:%2").arg(d).arg(v);
        return out.join(' ');
    }

    ScheduleLine line(const QString& sn)
    {
        // Reads the employee as stored now, so after a change of department the line carries the
        // new one. The number must exist: without a row all five fields come back empty.
        QSqlQuery q = f.db().query("SELECT EmployeSN, EmployeName, DepartmentSN, DepartmentName, HotelID"
                                   " FROM HR_Employe WHERE EmployeSN = :sn", {{"sn", sn}});
        q.next();
        return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                q.value(3).toString(), q.value(4).toString()};
    }

    QStringList sns(const QList<ScheduleLine>& l)
    {
        // Keeps the order of the list, so the comparisons below check the sorting as well as the
        // members.
        QStringList out;
        for (const ScheduleLine& x : l)
            out << x.employeSn;
        return out;
    }

private slots:
    void init()
    {
        // The staff covers the cases the lists must tell apart: two employees directly in 002, one
        // in 002001 below it, and two in 001, of whom 402 is no longer on the job (isOnline 'n').
        f.start();
        f.addEmployee("301", "李娜", "002");
        f.addEmployee("302", "王芳", "002");
        f.addEmployee("303", "赵敏", "002001");
        f.addEmployee("401", "王强", "001");
        f.addEmployee("402", "已离职", "001", "n", "n");
        f.db().exec("INSERT INTO KQ_BanCi (Bc_no, Bc_nm) VALUES ('B1', '早班')");
        f.db().exec("INSERT INTO KQ_BanCi (Bc_no, Bc_nm) VALUES ('B2', '晚班')");
    }
    // Destroys the app before the next init(). Otherwise the assignment in start() would construct
    // the new TestApp while the old one still exists.
    void cleanup() { f.app.reset(); }

    void monthLength_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("February 2028, leap") << 2028 << 2 << 29;
        // 2100 divides by 100 but not by 400 and has no leap day; 2000 divides by 400 and has one.
        QTest::newRow("February 2100, not leap") << 2100 << 2 << 28;
        QTest::newRow("February 2000, leap") << 2000 << 2 << 29;
        QTest::newRow("April") << 2026 << 4 << 30;
        QTest::newRow("December") << 2026 << 12 << 31;
    }
    void monthLength()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(MonthLength(year, month), days);
        // The same month as text must give the same length. The month is padded to two digits, so
        // February 2028 goes in as "2028-02".
        QCOMPARE(MonthLength(QString("%1-%2").arg(year).arg(month, 2, 10, QChar('0'))), days);
    }

    void calendar_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("cells"); // "day@row,col" of chosen days
        // August 2026 starts on a Saturday and has 31 days: six rows.
        QTest::newRow("day 1 on a Saturday") << 2026 << 8 << "1@1,6 2@2,0 31@6,1";
        // With day 1 in column w, day d stands at offset w + d - 1, counted from the first cell of
        // row 1. Here w is 5, so day 31 has offset 35: five full weeks, hence row 6, column 0.
        QTest::newRow("31 days from a Friday") << 2026 << 5 << "1@1,5 3@2,0 31@6,0";
        QTest::newRow("February 2028") << 2028 << 2 << "1@1,2 29@5,2";
    }
    void calendar()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, cells);
        const MonthGrid g = MonthCalendar(year, month);
        QStringList found;
        int count = 0;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c)
                if (g[r][c]) {
                    ++count;
                    // Row 0 belongs to the weekday header and must hold no day.
                    QVERIFY(r > 0);
                }
        // "31@6,1" splits into day 31, row 6 and column 1.
        for (const QString& want : cells.split(' ')) {
            const int d = want.section('@', 0, 0).toInt();
            const QStringList rc = want.section('@', 1).split(',');
            QCOMPARE(g[rc[0].toInt()][rc[1].toInt()], d);
        }
        // The chosen cells prove the position of a few days only; the count of filled cells shows
        // that no day is missing or entered twice.
        QCOMPARE(count, MonthLength(year, month));
    }

    void departmentCondition()
    {
        Params p;
        // Without keys the condition needs no values, so p must stay empty.
        QCOMPARE(DepartmentCondition("b.DepartmentSN", {}, p), QString("1=2"));
        QVERIFY(p.isEmpty());
        // A key is a value, never SQL text.
        const QString c = DepartmentCondition("b.DepartmentSN", {"002", "K01Corp", "x') OR ('1'='1"}, p);
        QCOMPARE(c, QString("b.DepartmentSN IN (:ckDept0, :ckDept1, :ckDept2)"));
        QCOMPARE(p.value("ckDept2").toString(), QString("x') OR ('1'='1"));
        // Only 301 and 302 match. The keys are compared whole, so 002 doesn't take in 303 of
        // 002001, and a branch key such as K01Corp equals no department code. The alias b is
        // needed because the condition names its column with it.
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM HR_Employe b WHERE " + c, p).toInt(), 2);
    }

    void editorLists()
    {
        ScheduleLogic logic(f.app->ctx());
        // Unlike the browser's ticked keys, a tree node includes the departments below it: 303 of
        // 002001 is listed under 002.
        QCOMPARE(sns(logic.unscheduled("002", "2026-03")), QStringList({"301", "302", "303"}));
        // The branch node lists both departments but leaves out 402, who has left.
        QCOMPARE(sns(logic.unscheduled("K01Corp", "2026-03")), QStringList({"301", "302", "303", "401"}));
        logic.manualSchedule("2026-03", {line("301")}, {1}, "B1");
        QCOMPARE(sns(logic.unscheduled("002", "2026-03")), QStringList({"302", "303"}));
        QCOMPARE(sns(logic.scheduled("002", "2026-03")), QStringList({"301"}));
        QCOMPARE(sns(logic.scheduled("002", "2026-04")), QStringList());
        // Moved to another department, the employee is unscheduled there again.
        f.db().exec("UPDATE HR_Employe SET DepartmentSN = '001' WHERE EmployeSN = '301'");
        // The schedule row still carries department 002, so it doesn't count as a schedule under
        // 001.
        QCOMPARE(sns(logic.unscheduled("001", "2026-03")), QStringList({"301", "401"}));
        // ... but the month keeps one row: scheduling there is refused whole.
        QVERIFY_THROWS_EXCEPTION(ScheduleTaken, logic.manualSchedule("2026-03", {line("401"), line("301")}, {2}, "B2"));
        // 401 comes first in the refused call, so a row written for it before the clash at 301 has
        // to be undone.
        QCOMPARE(days("2026-03", "401"), QString("no row"));
        QCOMPARE(days("2026-03", "301"), QString("1:B1"));
    }

    void manualSchedule()
    {
        ScheduleLogic logic(f.app->ctx());
        // The days arrive as a calendar selection may give them, with empty cells and days past
        // the month's end among them; those are passed over without failing the call.
        logic.manualSchedule("2026-02", {line("301"), line("302")}, {3, 4, 5, 0, 30}, "B1");
        // Day 30 is not in February; 0 is an empty cell before day 1.
        QCOMPARE(days("2026-02", "301"), QString("3:B1 4:B1 5:B1"));
        QCOMPARE(days("2026-02", "302"), QString("3:B1 4:B1 5:B1"));
        // Department and branch come from the employee's line; '部门' is the name addEmployee()
        // gives everybody.
        QCOMPARE(f.value("SELECT DepartmentSN || '|' || DepartmentName || '|' || HotelId || '|' || isTransfer"
                         " FROM KQ_EmployeBC WHERE EmployeSN = '302'"),
                 QString("002|部门|K01|n"));
    }

    void copySchedule()
    {
        ScheduleLogic logic(f.app->ctx());
        logic.manualSchedule("2026-03", {line("301")}, {1, 2, 31}, "B1");
        // Makes the source differ from what a new schedule would hold: a second shift on day 2 and
        // another branch. It needs no WHERE, since 301 has the only row so far.
        f.db().exec("UPDATE KQ_EmployeBC SET dbc_no2 = 'B2', HotelId = 'K01001'");
        QVERIFY(logic.copySchedule("2026-03", "301", {line("302"), line("401")}));
        for (const QString sn : {"302", "401"})
            QCOMPARE(days("2026-03", sn), QString("1:B1 2:B2 31:B1"));
        // The copy mixes two origins: the department is the target's own, 001, while the branch is
        // the source row's K01001 and not the K01 of employee 401.
        QCOMPARE(f.value("SELECT DepartmentSN || '|' || HotelId FROM KQ_EmployeBC WHERE EmployeSN = '401'"),
                 QString("001|K01001"));
        // A missing source is reported by the return value, a target that is already scheduled by
        // an exception.
        QVERIFY(!logic.copySchedule("2026-03", "999", {line("303")}));
        QCOMPARE(days("2026-03", "303"), QString("no row"));
        // A target with a row already: none of the copies is written.
        QVERIFY_THROWS_EXCEPTION(ScheduleTaken, logic.copySchedule("2026-03", "301", {line("303"), line("302")}));
        QCOMPARE(days("2026-03", "303"), QString("no row"));
    }

    void deleteAndSwap()
    {
        ScheduleLogic logic(f.app->ctx());
        logic.manualSchedule("2026-03", {line("301")}, {1, 2}, "B1");
        logic.manualSchedule("2026-04", {line("302")}, {2, 30}, "B2");
        // The two rows may lie in different months. The day columns move as they are: 2 and 30 go
        // to March, 1 and 2 to April.
        QVERIFY(logic.swapSchedules("2026-03", "301", "2026-04", "302"));
        QCOMPARE(days("2026-03", "301"), QString("2:B2 30:B2"));
        QCOMPARE(days("2026-04", "302"), QString("1:B1 2:B1"));
        // Only the shifts change places; month, employee and department stay with their row.
        QCOMPARE(f.value("SELECT yymm || EmployeSN || DepartmentSN FROM KQ_EmployeBC WHERE EmployeSN = '301'"),
                 QString("2026-03301002"));
        // 302 has no row in May, so the swap returns false and must leave the March row as it was.
        QVERIFY(!logic.swapSchedules("2026-03", "301", "2026-05", "302"));
        QCOMPARE(days("2026-03", "301"), QString("2:B2 30:B2"));
        logic.deleteSchedules("2026-03", {"301", "302"});
        // Only the March row of 301 goes. 302 has no row in that month, which is no error, and its
        // April row is the one left.
        QCOMPARE(f.count("KQ_EmployeBC", "1=1"), 1);
    }

    void browser()
    {
        ScheduleLogic logic(f.app->ctx());
        logic.manualSchedule("2026-03", {line("301"), line("303"), line("401"), line("402")}, {7}, "B1");
        // A shift number that KQ_BanCi doesn't know, as the case of a shift that is gone.
        f.db().exec("UPDATE KQ_EmployeBC SET dbc_no8 = 'GONE' WHERE EmployeSN = '301'");
        Dataset rows;
        logic.openBrowser(rows, "2026-03", "2026-03", "", "", false, {"002", "001"});
        QCOMPARE(rows.rowCount(), 2); // 303 is in 002001, 402 has left
        logic.openBrowser(rows, "2026-03", "2026-04", "", "", true, {"001"});
        // withLeft brings in 402, so 001 now has two rows.
        QCOMPARE(rows.rowCount(), 2);
        logic.openBrowser(rows, "2026-03", "2026-03", "30", "李", false, {"002"});
        QCOMPARE(rows.rowCount(), 1);
        logic.openBrowser(rows, "2026-03", "2026-03", "", "", false, {});
        QCOMPARE(rows.rowCount(), 0);
        // Leaves 301 as the single row, which the name and export calls below read as the current
        // one.
        logic.openBrowser(rows, "2026-03", "2026-03", "301", "", false, {"002"});
        const QStringList names = logic.dayShiftNames(rows);
        // Index 6 is day 7.
        QCOMPARE(names.value(6), QString("早班"));
        QCOMPARE(names.value(7), QString("未设班次名"));
        // A one-digit day is followed by a blank and a two-digit day isn't, so the bracket starts
        // in the same column. An empty shift name is written as 未排班.
        QCOMPARE(ScheduleLogic::dayText(7, names.value(6)), QString("7 (早班)"));
        QCOMPARE(ScheduleLogic::dayText(12, names.value(11)), QString("12(未排班)"));
        const QList<QStringList> sheet = logic.exportRows(rows);
        QCOMPARE(sheet.size(), 7);
        // The weekday header's row also carries the captions: month, name and department take the
        // first six cells, and only the last still shows its weekday.
        QCOMPARE(sheet[0], QStringList({"月份:", "2026-03", "姓名:", "李娜", "部门:", "部门", "<周六>"}));
        // March 2026 starts on a Sunday.
        QCOMPARE(sheet[1][0], QString("1 (未排班)"));
        // One week below day 1, so day 8, whose number GONE has no shift.
        QCOMPARE(sheet[2][0], QString("8 (未设班次名)"));
    }

    // Two stations scheduling the same employee and month: one row, one refusal.
    void scheduleTwoStations()
    {
        const ScheduleLine who = line("301");
        // Runs 15 rounds with two stations each. The second function clears the table for a new
        // round, as otherwise both stations would be refused from the second round on; the last
        // one checks the single row that a round leaves.
        const auto results = test::Race(f.app->databases().branch(), 2).run(
            15,
            [&](Db&, int station, int) {
                // Each station gets a context and login of its own, as two workstations would
                // have, while both write to the same branch database.
                test::StationContext st(*f.app, QString("PC%1").arg(station));
                st.loginAs(f.opLsh);
                try {
                    // The stations ask for different days, 1 and 2, so the clash comes from
                    // employee and month alone.
                    ScheduleLogic(st.ctx()).manualSchedule("2026-03", {who}, {station + 1}, "B1");
                    return QString("stored");
                } catch (const ScheduleTaken&) {
                    // Only ScheduleTaken counts as a refusal; any other exception isn't turned
                    // into a result here.
                    return QString("refused");
                }
            },
            [&](int) { f.db().exec("DELETE FROM KQ_EmployeBC"); },
            [&](int) { QCOMPARE(f.count("KQ_EmployeBC", "1=1"), 1); });
        // 15 rounds of two calls give 30 results, half of them stored and half refused.
        QCOMPARE(test::Race::count(results, "stored"), 15);
        QCOMPARE(test::Race::count(results, "refused"), 15);
    }

    // Two swaps over a shared row: the three months' day sets are only ever moved.
    void swapTwoStations()
    {
        ScheduleLogic logic(f.app->ctx());
        // Each row starts with a shift of its own on day 1, so that its day set can be recognised
        // wherever it ends up. The letters needn't exist in KQ_BanCi, as the test looks at numbers
        // and not at names.
        const auto reset = [&](int) {
            f.db().exec("DELETE FROM KQ_EmployeBC");
            logic.manualSchedule("2026-03", {line("301")}, {1}, "A");
            logic.manualSchedule("2026-03", {line("302")}, {1}, "B");
            logic.manualSchedule("2026-03", {line("303")}, {1}, "C");
        };
        const auto results = test::Race(f.app->databases().branch(), 2).run(
            15,
            [&](Db&, int station, int) {
                test::StationContext st(*f.app, QString("PC%1").arg(station));
                st.loginAs(f.opLsh);
                // Both swaps touch the row of 302. If station 0 goes first, 301, 302 and 303 end
                // as B, C, A; if station 1 does, as C, A, B.
                const bool ok = station == 0
                                    ? ScheduleLogic(st.ctx()).swapSchedules("2026-03", "301", "2026-03", "302")
                                    : ScheduleLogic(st.ctx()).swapSchedules("2026-03", "302", "2026-03", "303");
                return ok ? QString("swapped") : QString("missing");
            },
            reset,
            [&](int) {
                QStringList all{days("2026-03", "301"), days("2026-03", "302"), days("2026-03", "303")};
                // Sorting makes both orders equal. A swap working on outdated values would show as
                // one letter twice and another lost.
                all.sort();
                QCOMPARE(all, QStringList({"1:A", "1:B", "1:C"}));
            });
        // Both swaps of all 15 rounds must succeed; having to wait for the other station is no
        // reason to give up.
        QCOMPARE(test::Race::count(results, "swapped"), 30);
    }

    void config()
    {
        Dataset row;
        KqConfigLogic logic(f.app->ctx(), row);
        logic.open();
        // A second open() must find the row of the first and not add another.
        logic.open();
        QCOMPARE(f.count("KQ_ioConfig", "1=1"), 1);
        QSqlQuery q = f.db().query("SELECT I_B_MAX, I_B_MIN, I_F_MAX, O_F_MAX, O_F_MIN, O_B_MAX,"
                                   " IsAutoCaiJ || errChul || IsDataBack || IsClear FROM KQ_ioConfig");
        QVERIFY(q.next());
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values << q.value(i).toString();
        // The last part joins four flags: IsAutoCaiJ n, errChul 1, IsDataBack y and IsClear y.
        QCOMPARE(values.join('|'),
                 QString("5|5|15|5|5|15|n1yy"));
        QCOMPARE(row.text("BackFilePath"), f.app->ctx().programDir());
        // open() leaves the row in editing, so the values below can be set straight away.
        QVERIFY(row.isEditing());
        row.setValue("IsAutoCaiJ", "y");
        row.setValue("Jg_Times", "");
        QCOMPARE(logic.check(), QString("间隔时间不能为空,请重新输入!"));
        row.setValue("Jg_Times", "30");
        row.setValue("time1", "8:00");
        row.setValue("time2", "12:00");
        // time1 and time2 pass, so the message names the first bad time, time3, with its empty
        // text in the brackets.
        QCOMPARE(logic.check(), QString("时间3[]无效格式,请重新输入!"));
        for (const char* t : {"time3", "time4", "time5"})
            row.setValue(t, "18:30");
        QCOMPARE(logic.check(), QString());
        QVERIFY(logic.save(0));
        QVERIFY(!logic.save(0));
        // The one-digit hour typed as 8:00 passed the check and is stored as 08:00.
        QCOMPARE(f.value("SELECT time1 || IsAutoCaiJ || BackFileFormat FROM KQ_ioConfig"), QString("08:00y0"));
    }

    void shiftMinutes_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("minutes");
        // The six texts are three pairs of start and end. 08:00 to 12:00 and 13:00 to 17:00 make
        // 240 minutes each; the empty third pair adds nothing.
        QTest::newRow("two day periods") << QStringList{"08:00", "12:00", "13:00", "17:00", "", ""} << 480;
        // In the third pair an end before the start lies on the next day: 120 minutes to midnight
        // and 360 after it. Equal times therefore mean a full 1440 minutes.
        QTest::newRow("overnight third") << QStringList{"", "", "", "", "22:00", "06:00"} << 480;
        QTest::newRow("equal third is a day") << QStringList{"", "", "", "", "06:00", "06:00"} << 1440;
        QTest::newRow("one time only") << QStringList{"08:00", "", "", "", "", ""} << 0;
        QTest::newRow("no time of day") << QStringList{"08:00", "25:00", "", "", "", ""} << -1;
    }
    void shiftMinutes()
    {
        QFETCH(QStringList, times);
        QFETCH(int, minutes);
        // -1 stands for a result without a value, which an invalid time gives. A pair with one
        // time only is no error and counts 0.
        QCOMPARE(KqShiftLogic::shiftMinutes(times).value_or(-1), minutes);
    }

    void shiftSave()
    {
        Dataset& shifts = f.app->ctx().kqDm().qryBanCi;
        KqShiftLogic logic(f.app->ctx(), shifts);
        logic.appendShift();
        // The number is made of a prefix, the clock's day as 260305 and a four-digit counter.
        QCOMPARE(shifts.text("Bc_no"), QString("BanCI2603050001"));
        QCOMPARE(shifts.integer("Bc_times"), 480);
        // From here one fault is mended before the next is made, so each message can be tied to a
        // single field.
        QCOMPARE(logic.check(), QString("请输入班次名称!"));
        shifts.setValue("Bc_nm", "中班");
        shifts.setValue("itime2", "25:00");
        QCOMPARE(logic.check(), QString("[25:00]无效的时间,请重新输入!"));
        shifts.setValue("itime2", "");
        shifts.setValue("itime1", "8:00");
        shifts.setValue("Bc_no", "B1");
        QCOMPARE(logic.check(), QString("班次编号[B1]已存在,请重新输入!"));
        shifts.setValue("Bc_no", " ");
        // A number of blanks counts as none.
        QCOMPARE(logic.check(), QString("请输入班次编号!"));
        shifts.setValue("Bc_no", "B3");
        QCOMPARE(logic.check(), QString());
        logic.save();
        // Saving pads the hour and enters the branch K01, which the test didn't set itself.
        QCOMPARE(f.value("SELECT itime1 || Bc_nm || HotelID FROM KQ_BanCi WHERE Bc_no = 'B3'"),
                 QString("08:00中班K01"));
        // Its own number is no clash when edited.
        shifts.edit();
        shifts.setValue("Bc_nm", "中班2");
        QCOMPARE(logic.check(), QString());
    }

    void handWriteChecks_data()
    {
        QTest::addColumn<QString>("employe");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::newRow("no employee") << "" << "2026-03-05" << "08:00" << "请选择员工工号!";
        QTest::newRow("no date") << "301" << "" << "08:00" << "请输入签卡日期!";
        QTest::newRow("no time") << "301" << "2026-03-05" << "" << "请输入签卡时间!";
        // The date needs two-digit months and days, whereas the time may have a one-digit hour, as
        // the last row shows.
        QTest::newRow("short date") << "301" << "2026-3-5" << "08:00" << "签卡日期/时间格式不正确!";
        QTest::newRow("no time of day") << "301" << "2026-03-05" << "24:10" << "签卡日期/时间格式不正确!";
        QTest::newRow("one-digit hour") << "301" << "2026-03-05" << "8:00" << "";
    }
    void handWriteChecks()
    {
        QFETCH(QString, employe);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        Dataset& rows = f.app->ctx().kqDm().qryHandWrite;
        KqRecordLogic logic(f.app->ctx(), rows, KqRecordLogic::handWrites());
        logic.appendHandWrite();
        QCOMPARE(rows.text("OpLsh"), QString("K01QK2603050001"));
        // A new record starts with the clock's date and time, 2026-03-05 and 14:20, here joined
        // without a separator. The case then overwrites them.
        QCOMPARE(rows.text("QkTypeID") + rows.text("QkDate") + rows.text("QkTime"), QString("模拟打卡2026-03-0514:20"));
        rows.setValue("EmployeSN", employe);
        rows.setValue("QkDate", date);
        rows.setValue("QkTime", time);
        QCOMPARE(logic.checkHandWrite(), message);
        // Cases that expect a message end here; only an accepted record goes on to save and
        // approval.
        if (!message.isEmpty())
            return;
        logic.save();
        QCOMPARE(f.value("SELECT QkTime || isAudit FROM KQ_HandWrite"), QString("08:00n"));
        // Approved, the record is closed to change and delete.
        logic.approve();
        // Approval marks the record and enters the operator logged in by the fixture and the
        // clock's date.
        QCOMPARE(f.value("SELECT isAudit || Auditor || AuditDate FROM KQ_HandWrite"), QString("y张经理2026-03-05"));
        QVERIFY(!logic.records.deleteCurrent());
    }

    void overTimeChecks_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        // One minute too early is refused while equal times pass. Unlike the third pair of a
        // shift, an earlier end isn't taken as the next day.
        QTest::newRow("end before start") << "18:00" << "17:59" << "开始时间不能大于结束时间,请重新输入!";
        QTest::newRow("0 minutes") << "00:00" << "00:00" << "";
        QTest::newRow("no start") << "" << "17:59" << "请输入开始时间!";
        QTest::newRow("bad start") << "18:60" << "19:00" << "无效的开始时间,请重新输入!";
        QTest::newRow("no end") << "18:00" << "" << "请输入结束时间!";
        QTest::newRow("bad end") << "18:00" << "1900" << "无效的结束时间,请重新输入!";
        QTest::newRow("one-digit hours") << "8:00" << "9:30" << "";
    }
    void overTimeChecks()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        Dataset& rows = f.app->ctx().kqDm().qryOverTime;
        KqRecordLogic logic(f.app->ctx(), rows, KqRecordLogic::overTimes());
        logic.appendOverTime();
        QCOMPARE(rows.text("OpLsh"), QString("K01JB2603050001"));
        // A new record has equal start and end, which is a valid span of 0 minutes.
        QCOMPARE(rows.text("JbStartTime"), rows.text("JbEndTime"));
        rows.setValue("EmployeSN", "301");
        rows.setValue("JbStartTime", start);
        rows.setValue("JbEndTime", end);
        QCOMPARE(logic.checkOverTime(), message);
        if (!message.isEmpty())
            return;
        logic.save();
        // 普通加班 is the type a new record comes with, as the test sets none.
        QCOMPARE(f.value("SELECT JbStartTime || '-' || JbEndTime || JbTypeID FROM KQ_OverTime"),
                 normalizeStart(start) + "-" + normalizeStart(end) + "普通加班");
    }

private:
    // Pads "8:00" to "08:00" and leaves "00:00" alone, for end times too. It goes by length only,
    // which is enough because a text such as "1900" is refused before it gets here.
    static QString normalizeStart(const QString& t) { return t.size() == 4 ? "0" + t : t; }
};

// The class has Q_OBJECT in a .cpp file, so its moc file must be included after the class
// definition.
KORVANE_TEST_CLASS(TstAttendanceLogic)
#include "tst_attendancelogic.moc"
