/*
 * Writes punches, leaves, overtime and shifts into the database, runs DayReport over them and
 * compares the stored KQ_DayReportLog rows as text. Most cases concern employee 301 on one fixed
 * date and sit in a table: tolerances() and addRows() store the input, BuildDayReport() computes,
 * and storedRow() reads the result back. The remaining tests cover a repeated run after a schedule
 * change, an unreadable punch, two runs competing for the same day, and a batch of days that must
 * match the same days computed singly. The input must be stored before the report runs.
 */
#include "HrTestHelp.h"
#include "Race.h"
#include "TestMain.h"
#include "backoffice/hr/DayReport.h"

#include <QSqlQuery>
#include <QTest>

using namespace korvane;

// The day report over real rows: slots, worked minutes, lateness, leave, overtime, absence.
class TstDayReport : public QObject {
    Q_OBJECT

    test::HrFixture f;
    // The overnight rows also use the next date, and the midnight row the evening before.
    const QString day = "2026-03-05";

    // Replaces the parameters by a single row, taking six comma-separated numbers in the order
    // given below; fewer would read past the end of the list. The effect of the second and third
    // shows in the cases: with 30 and 5 an arrival 12 minutes late is taken and counted as late,
    // with 5 and 5 an arrival 6 minutes late is not taken.
    void tolerances(const QString& list)
    {
        // iFMax, iBMin, iBMax, oFMin, oFMax, oBMax
        const QStringList t = list.split(',');
        f.db().exec("DELETE FROM KQ_ioConfig");
        f.db().exec("INSERT INTO KQ_ioConfig (ConfigID, I_F_MAX, I_B_MIN, I_B_MAX, O_F_MIN, O_F_MAX,"
                    " O_B_MAX) VALUES (1, :a, :b, :c, :d, :e, :g)",
                    {{"a", t[0].toInt()}, {"b", t[1].toInt()}, {"c", t[2].toInt()},
                     {"d", t[3].toInt()}, {"e", t[4].toInt()}, {"g", t[5].toInt()}});
    }

    // Stores a shift of three periods. The times alternate start and end and must number six, with
    // empty text for an unused period; the flags are one letter per time in the same order. The
    // number doubles as the name.
    void addShift(const QString& no, int minutes, const QStringList& times, const QString& flags,
                  const QString& ispass = "n")
    {
        f.db().exec("INSERT INTO KQ_BanCi (Bc_no, Bc_nm, Bc_times, itime1, otime1, itime2, otime2,"
                    " itime3, otime3, lit1, lot1, lit2, lot2, lit3, lot3, ispass) VALUES (:no, :no,"
                    " :m, :t0, :t1, :t2, :t3, :t4, :t5, :f0, :f1, :f2, :f3, :f4, :f5, :p)",
                    {{"no", no}, {"m", minutes}, {"t0", times[0]}, {"t1", times[1]}, {"t2", times[2]},
                     {"t3", times[3]}, {"t4", times[4]}, {"t5", times[5]},
                     {"f0", flags.mid(0, 1)}, {"f1", flags.mid(1, 1)}, {"f2", flags.mid(2, 1)},
                     {"f3", flags.mid(3, 1)}, {"f4", flags.mid(4, 1)}, {"f5", flags.mid(5, 1)},
                     {"p", ispass}});
    }

    // "date time" terminal punches, "date time y|n kind" manual punches,
    // "state start end isXiu" leaves, "kind start end y|n" overtime.
    void addRows(const QStringList& punches, const QStringList& manual, const QStringList& leaves,
                 const QStringList& overtime)
    {
        // Runs on through all four loops, so the record numbers built from it stay distinct. For
        // the punches it also alternates the machine between "1" and "2".
        int k = 0;
        for (const QString& p : punches)
            f.db().exec("INSERT INTO KQ_HistoryLog (MachineNo, EmployeSN, SKDateTime) VALUES (:m, '301', :t)",
                        {{"m", QString::number(1 + k++ % 2)}, {"t", p}});
        for (const QString& m : manual) {
            const QStringList v = m.split(' ');
            f.db().exec("INSERT INTO KQ_HandWrite (OpLsh, EmployeSN, QkDate, QkTime, isAudit, QkTypeID)"
                        " VALUES (:id, '301', :d, :t, :a, :k)",
                        {{"id", QString("QK%1").arg(k++)}, {"d", v[0]}, {"t", v[1]}, {"a", v[2]}, {"k", v[3]}});
        }
        for (const QString& l : leaves) {
            const QStringList v = l.split(' ');
            // L2 is the rest leave that init() adds, so the last word of a leave decides whether
            // it counts under XiuJia or under QinJia.
            const QString type = v[3] == "y" ? "L2" : "L1";
            f.db().exec("INSERT INTO HR_LeaveDetail (KqID, EmployeSN, LeaveTypeID, LeaveState, StartDate,"
                        " EndDate, StartTime, EndTime, isAudit) VALUES (:id, '301', :type, :s, :d, :d,"
                        " :a, :b, 'y')",
                        {{"id", QString("QJ%1").arg(k++)}, {"type", type}, {"s", v[0]}, {"d", day},
                         {"a", v[1] == "-" ? "" : v[1]}, {"b", v[2] == "-" ? "" : v[2]}});
        }
        // The kind comes first here, whereas in a manual punch it comes last. The words are split
        // at spaces, so a kind must not contain one.
        for (const QString& o : overtime) {
            const QStringList v = o.split(' ');
            f.db().exec("INSERT INTO KQ_OverTime (OpLsh, EmployeSN, JbTypeID, JbDate, JbStartTime,"
                        " JbEndTime, isAudit) VALUES (:id, '301', :k, :d, :a, :b, :y)",
                        {{"id", QString("JB%1").arg(k++)}, {"k", v[0]}, {"d", day}, {"a", v[1]},
                         {"b", v[2]}, {"y", v[3]}});
        }
    }

    // The stored row as one line: slots | WorkTime WorkDay KuanGongday | late | early |
    // leave of absence | rest leave | overtime.
    QString storedRow()
    {
        // Reads the row of 301 for the fixed day. The columns are addressed by position below, so
        // their order here and the indexes must change together.
        QSqlQuery q = f.db().query(
            "SELECT StartTime1, EndTime1, StartTime2, EndTime2, StartTime3, EndTime3, WorkTime, WorkDay,"
            " KuanGongday, ChiDaoMinute, ChiDaoTimes, ZhaoTuiMinute, ZhaoTuiTimes, QinJiaday, QinJiaTime,"
            " XiuJiaday, XiuJiaTime, Jbtime1, Jbtime2, Jbtime3 FROM KQ_DayReportLog"
            " WHERE EmployeSN = '301' AND KqDate = :d",
            {{"d", day}});
        if (!q.next())
            return "no row";
        // An empty slot becomes "-", which keeps six words in the first part and shows which slot
        // is missing.
        QStringList taken;
        for (int i = 0; i < 6; ++i)
            taken << (q.value(i).toString().isEmpty() ? "-" : q.value(i).toString());
        // Day fractions are printed with six decimals, so 9 of 480 minutes reads 0.018750 and
        // binary rounding does not disturb the comparison.
        const auto d = [&](int i) { return QString::number(q.value(i).toDouble(), 'f', 6); };
        const auto n = [&](int i) { return q.value(i).toString(); };
        // The first call fills markers 1 to 9 and the second 10 to 15, since arg() replaces the
        // lowest numbers still present.
        return QString("%1|%2 %3 %4|%5/%6|%7/%8|%9/%10|%11/%12|%13 %14 %15")
            .arg(taken.join(' '), n(6), d(7), d(8), n(9), n(10), n(11), n(12), d(13))
            .arg(n(14), d(15), n(16), n(17), n(18), n(19));
    }

private slots:
    // Creates the employee, the rest leave type and the shifts named in the cases. DAY has two
    // periods, NIGHT passes midnight in the third, and MIDNIGHT starts at 00:00. The others hold
    // awkward data: flags without times, a one-digit hour, an unreadable time and a length of 0
    // minutes.
    void init()
    {
        f.start();
        f.db().exec("INSERT INTO HR_LeaveType (LeaveTypeID, LeaveTypeName, isXiu) VALUES ('L2', '调休', 'y')");
        f.addEmployee("301", "李娜", "002");
        const QString none;
        addShift("DAY", 480, {"08:00", "12:00", "13:00", "17:00", "", ""}, "yyyyyy");
        addShift("NIGHT", 480, {"", "", "", "", "22:00", "06:00"}, "nnnnyy");
        addShift("MIDNIGHT", 480, {"00:00", "08:00", "", "", "", ""}, "yynnnn");
        // A period left without times but with its flags still set.
        addShift("STALE", 480, {"08:00", "12:00", "", "", "", ""}, "yyyynn");
        addShift("EIGHT", 480, {"8:00", "12:00", "13:00", "17:00", "", ""}, "yyyynn");
        addShift("BROKEN", 480, {"ab:cd", "12:00", "13:00", "17:00", "", ""}, "yyyynn");
        addShift("ZERO", 0, {"08:00", "12:00", "", "", "", ""}, "yynnnn");
    }
    // Drops the application after each data row; init() starts a new one for the next.
    void cleanup() { f.app.reset(); }

    // The expected text follows storedRow(): slots, work minutes with worked and absent day
    // shares, late, early, leave, rest leave, overtime. Work minutes are the sums between the
    // punches taken, not between the shift's times, and stop at the shift's length.
    void buildDayReport_data()
    {
        QTest::addColumn<QString>("tol");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QStringList>("punches");
        QTest::addColumn<QStringList>("manual");
        QTest::addColumn<QStringList>("leaves");
        QTest::addColumn<QStringList>("overtime");
        QTest::addColumn<QString>("expected");
        // The two sets differ in the second and fourth number, 30 against 5. The row names
        // starting with "5/5" and "5/30" refer to this choice.
        const QString ex = "15,30,5,30,5,15", made = "15,5,5,5,5,15";
        const auto on = [](const QStringList& times) {
            QStringList out;
            for (const QString& t : times)
                out << "2026-03-05 " + t;
            return out;
        };
        // Comes to 242 + 242 = 484 minutes, 4 more than the DAY shift, so the cases using it also
        // show the cut to 480.
        const QStringList full = on({"07:58:00", "12:00:00", "12:59:00", "17:01:00"});
        const QStringList none;
        // Worked through: 07:52 to 12:01 is 249 minutes and 12:58 to 16:40 is 222, together 471.
        // Divided by 480 this gives 0.98125 of a day and leaves 0.01875 absent. Leaving at 16:40
        // and not 17:00 is 20 minutes early, once.
        QTest::newRow("worked example") << ex << "DAY" << on({"07:52:00", "12:01:00", "12:58:00", "16:40:00"})
            << none << none << none
            << "07:52 12:01 12:58 16:40 - -|471 0.981250 0.018750|0/0|20/1|0.000000/0|0.000000/0|0 0 0";
        QTest::newRow("no punches") << ex << "DAY" << none << none << none << none
            << "- - - - - -|0 0.000000 1.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // Without a shift there is nothing to match the punch against: the slots stay empty and
        // the day counts as absent.
        QTest::newRow("no shift") << ex << "" << on({"08:00:00"}) << none << none << none
            << "- - - - - -|0 0.000000 1.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // A whole-day rest leave removes the absence even without a shift, but its minutes stay 0
        // because no shift length exists to convert the day with.
        QTest::newRow("no shift, whole-day rest leave") << ex << "" << none << none
            << QStringList{"0 - - y"} << none
            << "- - - - - -|0 0.000000 0.000000|0/0|0/0|0.000000/0|1.000000/0|0 0 0";
        QTest::newRow("whole-day leave, no punches") << ex << "DAY" << none << none
            << QStringList{"0 - - n"} << none
            << "- - - - - -|0 0.000000 0.000000|0/0|0/0|1.000000/480|0.000000/0|0 0 0";
        // Leave takes its share out of the day: the result is 480 - 120 = 360 minutes, although
        // 484 were punched, and 120 / 480 = 0.25 is booked as leave.
        QTest::newRow("full day, partial leave of 120") << ex << "DAY" << full << none
            << QStringList{"1 10:00 12:00 n"} << none
            << "07:58 12:00 12:59 17:01 - -|360 0.750000 0.000000|0/0|0/0|0.250000/120|0.000000/0|0 0 0";
        // The leaves of 60 and 90 minutes make 150, or 0.3125 of the day, and 330 minutes remain
        // as work.
        QTest::newRow("two partial leaves add up") << ex << "DAY" << full << none
            << QStringList{"1 09:00 10:00 n", "1 14:00 15:30 n"} << none
            << "07:58 12:00 12:59 17:01 - -|330 0.687500 0.000000|0/0|0/0|0.312500/150|0.000000/0|0 0 0";
        // 480 minutes for the whole day and 120 for the afternoon would make 600; the sum stops at
        // the shift's 480.
        QTest::newRow("leaves add up to one day at most") << ex << "DAY" << none << none
            << QStringList{"0 - - n", "1 14:00 16:00 n"} << none
            << "- - - - - -|0 0.000000 0.000000|0/0|0/0|1.000000/480|0.000000/0|0 0 0";
        QTest::newRow("5/5: 4 minutes late is on time") << made << "DAY"
            << on({"08:04:00", "12:00:00", "13:00:00", "17:00:00"}) << none << none << none
            << "08:04 12:00 13:00 17:00 - -|476 0.991667 0.008333|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // The limit itself still belongs to the tolerance. The five minutes are missing from the
        // work time, 235 + 240 = 475, but are not counted as lateness.
        QTest::newRow("5/5: 5 minutes late is taken, not late") << made << "DAY"
            << on({"08:05:00", "12:00:00", "13:00:00", "17:00:00"}) << none << none << none
            << "08:05 12:00 13:00 17:00 - -|475 0.989583 0.010417|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // One minute further the punch is no longer taken as arrival. A period without arrival
        // yields no minutes, so only the afternoon's 240 remain, half a day.
        QTest::newRow("5/5: 6 minutes late is no arrival") << made << "DAY"
            << on({"08:06:00", "12:00:00", "13:00:00", "17:00:00"}) << none << none << none
            << "- 12:00 13:00 17:00 - -|240 0.500000 0.500000|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        QTest::newRow("5/30: 12 minutes late") << ex << "DAY"
            << on({"08:12:00", "12:00:00", "13:00:00", "17:00:00"}) << none << none << none
            << "08:12 12:00 13:00 17:00 - -|468 0.975000 0.025000|12/1|0/0|0.000000/0|0.000000/0|0 0 0";
        // Seconds are rounded to the nearest minute before the limits apply. The arrival becomes
        // 08:30, is 30 minutes late and just within the 30 allowed, giving 210 + 240 = 450.
        QTest::newRow("08:29:40 is 08:30") << ex << "DAY"
            << on({"08:29:40", "12:00:00", "13:00:00", "17:00:00"}) << none << none << none
            << "08:30 12:00 13:00 17:00 - -|450 0.937500 0.062500|30/1|0/0|0.000000/0|0.000000/0|0 0 0";
        // The departure is found on the next date. 21:55 to 06:04 is 489 minutes, cut to 480; the
        // punch at 07:30 lies 90 minutes after the end and is not taken.
        QTest::newRow("overnight 22:00-06:00") << ex << "NIGHT"
            << QStringList{"2026-03-05 21:55:00", "2026-03-06 06:04:00", "2026-03-06 07:30:00"}
            << none << none << none
            << "- - - - 21:55 06:04|480 1.000000 0.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // With an early punch on both dates, 05:58 of the date itself wins over 06:04 of the next.
        // Its length is still counted across midnight, 483 minutes cut to 480.
        QTest::newRow("overnight: the date's own early punch is the departure") << ex << "NIGHT"
            << QStringList{"2026-03-05 05:58:00", "2026-03-05 21:55:00", "2026-03-06 06:04:00"}
            << none << none << none
            << "- - - - 21:55 05:58|480 1.000000 0.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // Manual punches are looked up on the next date too: 21:58 to 06:00 is 482 minutes, cut to
        // 480.
        QTest::newRow("overnight: the next date's manual punch") << ex << "NIGHT"
            << QStringList{"2026-03-05 21:58:00"} << QStringList{"2026-03-06 06:00 y 正常签卡"}
            << none << none
            << "- - - - 21:58 06:00|480 1.000000 0.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // The audited 17:00 fills the slot for which no terminal punch exists, making 242 + 241 =
        // 483 minutes, cut to 480.
        QTest::newRow("audited manual punches count, others not") << ex << "DAY"
            << on({"07:58:00", "12:00:00", "12:59:00"})
            << QStringList{"2026-03-05 17:00 y 外出签卡", "2026-03-05 08:20 n 模拟打卡"} << none << none
            << "07:58 12:00 12:59 17:00 - -|480 1.000000 0.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // The audited ordinary records add up to 60 + 90 = 150 and the unaudited hour is left out.
        // The third figure is 60, although two audited records of different kinds cover 06:00 to
        // 07:00.
        QTest::newRow("two overtime records, one unaudited") << ex << "DAY" << full << none << none
            << QStringList{"普通加班 18:00 19:00 y", "普通加班 19:30 21:00 y", "普通加班 21:00 22:00 n",
                           "节假日加班 06:00 07:00 y", "其他 06:00 07:00 y"}
            << "07:58 12:00 12:59 17:01 - -|480 1.000000 0.000000|0/0|0/0|0.000000/0|0.000000/0|150 0 60";
        // Rounds into the date: a punch at exactly midnight is a punch.
        QTest::newRow("punch at 00:00") << ex << "MIDNIGHT"
            << QStringList{"2026-03-04 23:59:45", "2026-03-05 08:00:00"} << none << none << none
            << "00:00 08:00 - - - -|480 1.000000 0.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // If the empty times were read as midnight, 00:10 could be matched to them. The second
        // period must stay empty, leaving 07:59 to 12:00, or 241 minutes.
        QTest::newRow("period without times takes no night punch") << ex << "STALE"
            << on({"00:10:00", "07:59:00", "12:00:00"}) << none << none << none
            << "07:59 12:00 - - - -|241 0.502083 0.497917|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        QTest::newRow("shift time 8:00") << ex << "EIGHT" << full << none << none << none
            << "07:58 12:00 12:59 17:01 - -|480 1.000000 0.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // An unreadable start removes the whole period, including its readable end at 12:00. The
        // afternoon still counts with 242 minutes.
        QTest::newRow("shift time that is no time") << ex << "BROKEN" << full << none << none << none
            << "- - 12:59 17:01 - -|242 0.504167 0.495833|0/0|0/0|0.000000/0|0.000000/0|0 0 0";
        // With a length of 0 no share can be computed: the leave keeps its 120 minutes but counts
        // as 0 days, and the day remains absent.
        QTest::newRow("shift of 0 minutes, partial leave") << ex << "ZERO" << full << none
            << QStringList{"1 10:00 12:00 n"} << none
            << "07:58 12:00 - - - -|0 0.000000 1.000000|0/0|0/0|0.000000/120|0.000000/0|0 0 0";
    }
    // Stores one table row's input, computes the day and compares the result.
    void buildDayReport()
    {
        QFETCH(QString, tol);
        QFETCH(QString, shift);
        QFETCH(QStringList, punches);
        QFETCH(QStringList, manual);
        QFETCH(QStringList, leaves);
        QFETCH(QStringList, overtime);
        QFETCH(QString, expected);
        tolerances(tol);
        addRows(punches, manual, leaves, overtime);
        DayReport report(f.db(), "K01");
        report.BuildDayReport(day, "301", shift, "002");
        QCOMPARE(storedRow(), expected);
        // In the cases without a shift this must read "|002|K01". The shift therefore has to be
        // stored as empty text, because a NULL would make the whole joined value NULL.
        QCOMPARE(f.value("SELECT bc_no || '|' || DepartmentSN || '|' || HotelID FROM KQ_DayReportLog"),
                 shift + "|002|K01");
    }

    // A later run keeps the first shift and department and follows the new shift's figures.
    void recomputeAfterScheduleChange()
    {
        tolerances("15,30,5,30,5,15");
        addRows({"2026-03-05 07:58:00", "2026-03-05 12:00:00"}, {}, {}, {});
        // The schedule has one column per day of the month, so 2026-03-05 is read from dbc_no5.
        // The next day's column is not set, and scheduledShift() gives an empty text for it.
        f.db().exec("INSERT INTO KQ_EmployeBC (yymm, EmployeSN, dbc_no5) VALUES ('2026-03', '301', 'DAY')");
        QCOMPARE(DayReport::scheduledShift(f.db(), "301", day), QString("DAY"));
        QCOMPARE(DayReport::scheduledShift(f.db(), "301", "2026-03-06"), QString());
        DayReport(f.db(), "K01").BuildDayReport(day, "301", "DAY", "002");
        f.db().exec("UPDATE KQ_EmployeBC SET dbc_no5 = 'MIDNIGHT'");
        // Passes another department as well as the changed shift, so the check below covers both
        // values that must survive from the first run.
        DayReport(f.db(), "K01").BuildDayReport(day, "301", DayReport::scheduledShift(f.db(), "301", day), "001");
        QCOMPARE(f.count("KQ_DayReportLog", "1=1"), 1);
        QCOMPARE(f.value("SELECT bc_no || '|' || DepartmentSN FROM KQ_DayReportLog"), QString("DAY|002"));
        // MIDNIGHT 00:00-08:00: 07:58 is the departure, there is no arrival.
        QCOMPARE(storedRow(), QString("- 07:58 - - - -|0 0.000000 1.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0"));
    }

    // Punch texts the day report cannot read are skipped; the run goes on.
    void unreadablePunch()
    {
        tolerances("15,30,5,30,5,15");
        addRows({"2026-03-05 07:58:00", "2026-03-05 1x:00:00", "2026-03-05 12:00:00"}, {}, {}, {});
        // Must stand before the run that logs the warning. Qt Test also fails the test if the
        // announced message never appears, so skipping the punch silently would not pass.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("punch of 301 2026-03-05 is no date"));
        DayReport(f.db(), "K01").BuildDayReport(day, "301", "MIDNIGHT", "002");
        QCOMPARE(storedRow(), QString("- 07:58 - - - -|0 0.000000 1.000000|0/0|0/0|0.000000/0|0.000000/0|0 0 0"));
    }

    // Two stations computing the same day: one row, both runs succeed.
    void sameDayTwoStations()
    {
        tolerances("15,30,5,30,5,15");
        addRows({"2026-03-05 07:52:00", "2026-03-05 12:01:00", "2026-03-05 12:58:00", "2026-03-05 16:40:00"},
                {}, {}, {});
        // Each run works on the connection handed to it. The table is emptied and must again hold
        // exactly one row; two stations over 20 rounds give the 40 results expected below.
        const auto results = test::Race(f.app->databases().branch(), 2).run(
            20,
            [&](Db& db, int, int) {
                DayReport(db, "K01").BuildDayReport(day, "301", "DAY", "002");
                return QString("done");
            },
            [&](int) { f.db().exec("DELETE FROM KQ_DayReportLog"); },
            [&](int) { QCOMPARE(f.count("KQ_DayReportLog", "1=1"), 1); });
        QCOMPARE(test::Race::count(results, "done"), 40);
        QCOMPARE(storedRow(),
                 QString("07:52 12:01 12:58 16:40 - -|471 0.981250 0.018750|0/0|20/1|0.000000/0|0.000000/0|0 0 0"));
    }

    // Every stored day row, one line each, in key order.
    QStringList storedRows()
    {
        // Although it stands among the private slots, Qt Test does not run this helper as a test,
        // because it returns a value.
        QStringList rows;
        // The fixed order by employee and date lets two runs be compared as lists and lets tests
        // pick a row by its index.
        QSqlQuery q = f.db().query(
            "SELECT EmployeSN, KqDate, bc_no, DepartmentSN, StartTime1, EndTime1, StartTime2,"
            " EndTime2, StartTime3, EndTime3, WorkTime, WorkDay, KuanGongday, ChiDaoMinute,"
            " ChiDaoTimes, ZhaoTuiMinute, ZhaoTuiTimes, QinJiaday, QinJiaTime, XiuJiaday,"
            " XiuJiaTime, Jbtime1, Jbtime2, Jbtime3 FROM KQ_DayReportLog ORDER BY EmployeSN, "
            "KqDate");
        while (q.next()) {
            QStringList v;
            // The four indexes are the day-share columns, printed with six decimals. Empty slots
            // stay empty here, so they appear as repeated spaces in the expected lines.
            for (int i = 0; i < 24; ++i)
                v << (i == 11 || i == 12 || i == 17 || i == 19
                          ? QString::number(q.value(i).toDouble(), 'f', 6)
                          : q.value(i).toString());
            rows << v.join(' ');
        }
        return rows;
    }

private slots:
    // Many employee-days at once give each day the row it gets alone: the rows of the
    // days around it (an overnight shift's next morning, a leave over several days, a
    // punch that rounds into the next date) count where they belong and nowhere else.
    void manyDaysAtOnce()
    {
        // Builds three neighbouring days for a night worker, 301, and a day worker, 302, whose
        // records could spill into the days around them.
        tolerances("15,30,5,30,5,15");
        f.addEmployee("302", "王芳", "003");
        const auto punch = [&](const QString& sn, const QString& at) {
            f.db().exec("INSERT INTO KQ_HistoryLog (MachineNo, EmployeSN, SKDateTime) VALUES ('1', "
                        ":sn, :t)",
                        {{"sn", sn}, {"t", at}});
        };
        // The morning punches can belong to two days: 06:04 on the 5th ends the night of the 4th
        // and, being on the 5th itself, also serves as that day's own departure.
        for (const QString& at :
             {"2026-03-04 21:55:00", "2026-03-05 06:04:00", "2026-03-05 21:58:00",
              "2026-03-06 06:01:00", "2026-03-06 21:50:00"})
            punch("301", at);
        f.db().exec("INSERT INTO KQ_HandWrite (OpLsh, EmployeSN, QkDate, QkTime, isAudit, QkTypeID)"
                    " VALUES ('QK1', '301', '2026-03-07', '06:00', 'y', 'x')");
        for (const QString& at :
             {"2026-03-04 07:58:00", "2026-03-04 12:00:00", "2026-03-04 12:59:00",
              "2026-03-04 17:01:00", "2026-03-05 07:50:00", "2026-03-05 23:59:45",
              "2026-03-06 08:10:00", "2026-03-06 17:00:00"})
            punch("302", at);
        // One leave record spans two dates, and its hours from 10:00 to 12:00 apply within the
        // day: the 5th must show 120 minutes and not a longer stretch.
        f.db().exec(
            "INSERT INTO HR_LeaveDetail (KqID, EmployeSN, LeaveTypeID, LeaveState, StartDate,"
            " EndDate, StartTime, EndTime, isAudit) VALUES ('QJ1', '302', 'L1', '1',"
            " '2026-03-05', '2026-03-06', '10:00', '12:00', 'y')");
        f.db().exec("INSERT INTO KQ_OverTime (OpLsh, EmployeSN, JbTypeID, JbDate, JbStartTime,"
                    " JbEndTime, isAudit) VALUES ('JB1', '302', '普通加班', '2026-03-05', '18:00', "
                    "'19:00', 'y')");

        QList<DayReportTask> tasks;
        // Adds 301 and then 302 for each date, which puts 302 on the 5th at index 3; the
        // comparison of figures below relies on it.
        for (const QString& d : {"2026-03-04", "2026-03-05", "2026-03-06"}) {
            tasks.append({d, "301", "NIGHT", "002"});
            tasks.append({d, "302", "DAY", "003"});
        }
        // Named twice: computed once.
        tasks.append({"2026-03-05", "302", "DAY", "003"});
        const QList<DayReportFigures> figures = DayReport(f.db(), "K01").BuildDayReports(tasks);
        // The result has one entry per task, the repeated one included, and the repeated entry
        // carries the same overtime as the first. In the table the seven tasks leave six rows.
        QCOMPARE(figures.size(), tasks.size());
        QCOMPARE(figures.last().overtime[0], figures[3].overtime[0]);
        const QStringList together = storedRows();
        QCOMPARE(together.size(), 6);

        // Must be emptied before the single runs: existing rows would keep their shift and
        // department, and leftovers of the batch could hide a difference.
        f.db().exec("DELETE FROM KQ_DayReportLog");
        for (const DayReportTask& t : tasks)
            DayReport(f.db(), "K01").BuildDayReport(t.date, t.employeSn, t.bcNo, t.departmentSn);
        // Compares whole rows, so it also covers the shift, department and slot columns, not just
        // the computed figures.
        QCOMPARE(together, storedRows());
        // The run's own figures, not only its agreement with the single days.
        // The date's own early punch is its departure, as for a single day.
        QCOMPARE(together[1], QString("301 2026-03-05 NIGHT 002     21:58 06:04 480 1.000000"
                                      " 0.000000 0 0 0 0 0.000000 0 0.000000 0 0 0 0"));
        // 23:59:45 rounds into the next date: the day keeps its arrival alone.
        QCOMPARE(together[4], QString("302 2026-03-05 DAY 003 07:50      0 0.000000"
                                      " 0.750000 0 0 0 0 0.250000 120 0.000000 0 60 0 0"));
    }
};

// Stands after the class and before its moc output, which needs the complete definition.
KORVANE_TEST_CLASS(TstDayReport)
#include "tst_dayreport.moc"
