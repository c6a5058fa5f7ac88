// What the day reports of a month cost next to the raw driver in the same run on the same
// database: 300 employees for 31 days (a day shift for most, a night shift for every fifth),
// four punches a day, some audited manual punches, leave and overtime. Each employee and
// month: the schedule in one read, the day reports' reads per table and their upserts in
// one transaction. Floor: the same statements on the raw driver.
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "BenchSupport.h"
#include "backoffice/hr/DayReport.h"

#include <QDate>
#include <QSqlQuery>

#include <map>
#include <memory>

using namespace korvane;

namespace {

// Numbers run from E1000 to E1299, all of one width, so sorting them as text gives the numeric
// order.
constexpr int Employees = 300;
// March has 31 days and the schedule table is filled through dbc_no31, so this may be lowered but
// not raised: dayOf(32) would be an invalid date and give an empty string.
constexpr int Days = 31;

QString sn(int i)
{
    return QStringLiteral("E%1").arg(1000 + i);
}

// The month is fixed here and repeated as the literal 2026-03 in the seed, in monthTasks and in
// the raw benchmark, whose read bounds are also written for it. A change of month has to reach all
// of them.
QString dayOf(int d)
{
    return QDate(2026, 3, d).toString(QStringLiteral("yyyy-MM-dd"));
}

void seed(Db& db)
{
    // One transaction spares a commit per row: the punches alone are 33,480 single inserts, 240
    // employees with four a day and 60 with two.
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO KQ_ioConfig (ConfigID, I_B_MIN, O_F_MIN) VALUES (1, 30, 30)"));
    // Two spans of four hours, 08:00 to 12:00 and 13:00 to 17:00, add up to the 480 minutes in
    // Bc_times.
    db.exec(QStringLiteral("INSERT INTO KQ_BanCi (Bc_no, Bc_nm, Bc_times, itime1, otime1, itime2, otime2,"
                           " lit1, lot1, lit2, lot2) VALUES ('DAY', '早班', 480, '08:00', '12:00', '13:00',"
                           " '17:00', 'y', 'y', 'y', 'y')"));
    // The night shift uses the third pair of times. It ends on the next calendar day: 22:00 to
    // 06:00 is again 480 minutes.
    db.exec(QStringLiteral("INSERT INTO KQ_BanCi (Bc_no, Bc_nm, Bc_times, itime3, otime3, lit3, lot3, ispass)"
                           " VALUES ('NIGHT', '夜班', 480, '22:00', '06:00', 'y', 'y', 'y')"));
    db.exec(QStringLiteral("INSERT INTO HR_LeaveType (LeaveTypeID, LeaveTypeName, isXiu) VALUES ('L1', '事假', 'n')"));
    // Column names and placeholders are built side by side, so the nth name meets the nth
    // placeholder once both lists are joined.
    QStringList cols, vals;
    for (int d = 1; d <= 31; ++d) {
        cols << QStringLiteral("dbc_no%1").arg(d);
        vals << QStringLiteral(":d%1").arg(d);
    }
    for (int e = 0; e < Employees; ++e) {
        const bool night = e % 5 == 0;
        Params p{{QStringLiteral("sn"), sn(e)}};
        // One weekday in seven gets an empty shift: employee 3 has none on days 3, 10, 17, 24 and
        // 31. Taking e % 7 spreads these days over the staff. The punches below are written for
        // these days too.
        for (int d = 1; d <= 31; ++d)
            p.insert(QStringLiteral("d%1").arg(d), d % 7 == e % 7 ? QString() : QString::fromLatin1(night ? "NIGHT" : "DAY"));
        db.exec(QStringLiteral("INSERT INTO KQ_EmployeBC (yymm, EmployeSN, %1) VALUES ('2026-03', :sn, %2)")
                    .arg(cols.join(u','), vals.join(u',')),
                p);
        for (int d = 1; d <= Days; ++d) {
            // The placeholder becomes the last digit of the minute, 0 to 8, so arrivals fall just
            // before a span starts and departures just after it ends. A leading plus marks a punch
            // that belongs to the next calendar day.
            const QStringList times = night ? QStringList{"21:5%1:10", "+06:0%1:40"}
                                            : QStringList{"07:5%1:10", "12:0%1:20", "12:5%1:30", "17:0%1:40"};
            for (const QString& t : times) {
                const bool next = t.startsWith(u'+');
                const QDate on = QDate(2026, 3, d).addDays(next ? 1 : 0);
                // The plus sign is cut off before the digit is filled in. For employee 5 on day
                // 31, (5 + 31) % 9 is 0, so the second punch becomes 2026-04-01 06:00:40, outside
                // the month but part of its last night shift.
                db.exec(QStringLiteral("INSERT INTO KQ_HistoryLog (MachineNo, EmployeSN, SKDateTime) VALUES ('1', :sn, :t)"),
                        {{QStringLiteral("sn"), sn(e)},
                         {QStringLiteral("t"), on.toString(QStringLiteral("yyyy-MM-dd ")) +
                                                  t.mid(next ? 1 : 0).arg((e + d) % 9)}});
            }
        }
        // Each employee gets one manual punch, one overtime entry and one leave, all on this day.
        // The days are spread over the month: employee 30 gets the 31st and employee 31 starts
        // again at the 1st.
        const QString d = dayOf(1 + e % Days);
        db.exec(QStringLiteral("INSERT INTO KQ_HandWrite (OpLsh, EmployeSN, QkDate, QkTime, isAudit) VALUES"
                               " (:id, :sn, :d, '12:00', 'y')"),
                {{QStringLiteral("id"), QStringLiteral("QK") + sn(e)}, {QStringLiteral("sn"), sn(e)}, {QStringLiteral("d"), d}});
        db.exec(QStringLiteral("INSERT INTO KQ_OverTime (OpLsh, EmployeSN, JbTypeID, JbDate, JbStartTime, JbEndTime,"
                               " isAudit) VALUES (:id, :sn, '普通加班', :d, '18:00', '20:00', 'y')"),
                {{QStringLiteral("id"), QStringLiteral("JB") + sn(e)}, {QStringLiteral("sn"), sn(e)}, {QStringLiteral("d"), d}});
        // StartDate and EndDate share the placeholder :d, so the leave covers a single day, from
        // 14:00 to 16:00.
        db.exec(QStringLiteral("INSERT INTO HR_LeaveDetail (KqID, EmployeSN, LeaveTypeID, LeaveState, StartDate,"
                               " EndDate, StartTime, EndTime, isAudit) VALUES (:id, :sn, 'L1', '1', :d, :d,"
                               " '14:00', '16:00', 'y')"),
                {{QStringLiteral("id"), QStringLiteral("QJ") + sn(e)}, {QStringLiteral("sn"), sn(e)}, {QStringLiteral("d"), d}});
    }
    tx.commit();
}

// The month's employee-days with the schedule's shift of each, read in one statement.
QList<DayReportTask> monthTasks(Db& db)
{
    QStringList cols;
    for (int d = 1; d <= Days; ++d)
        cols << QStringLiteral("dbc_no%1").arg(d);
    QList<DayReportTask> tasks;
    // The employee is selected first and the days follow in order, so column d of the result is
    // day d of the month.
    db.eachRow(QStringLiteral("SELECT EmployeSN, %1 FROM KQ_EmployeBC WHERE yymm = '2026-03'"
                              " ORDER BY EmployeSN")
                   .arg(cols.join(u", ")),
               {}, [&](const QSqlQuery& q) {
                   // Tasks come out grouped by employee with the days ascending, 9,300 in all. A
                   // day without a shift still yields a task, with an empty shift code.
                   for (int d = 1; d <= Days; ++d)
                       tasks.append({dayOf(d), q.value(0).toString(),
                                     q.value(d).toString().trimmed(), QStringLiteral("001")});
               });
    return tasks;
}

// The schedule read sits inside the timed loop because the raw benchmark reads the schedule in its
// loop as well. A new DayReport is made per iteration, so nothing it holds carries over from one
// to the next.
void BM_DayReports(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        for (auto _ : state) {
            DayReport report(db, QStringLiteral("K01"));
            report.BuildDayReports(monthTasks(db));
        }
        // One iteration counts as 300 x 31 = 9,300 employee-days. The raw benchmark sets the same
        // figure, which makes the two rates comparable.
        state.SetItemsProcessed(state.iterations() * Employees * Days);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The same statements on the raw driver: the schedule, the settings, the two shifts, the
// month's punches, manual punches, leave and overtime per 200 employees, and the upserts of
// 200 rows each in one transaction; the values written are the reads' counts, no logic.
void BM_RawSameWork(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        QStringList cols;
        for (int d = 1; d <= Days; ++d)
            cols << QStringLiteral("dbc_no%1").arg(d);
        FloorStatement schedule(h, QStringLiteral("SELECT EmployeSN, %1 FROM KQ_EmployeBC WHERE"
                                                  " yymm = ? ORDER BY EmployeSN")
                                       .arg(cols.join(u", ")));
        FloorStatement config(
            h, QStringLiteral("SELECT I_B_MAX, I_B_MIN, O_F_MAX, O_F_MIN, I_F_MAX,"
                              " O_B_MAX FROM KQ_ioConfig ORDER BY ConfigID LIMIT 1"));
        FloorStatement shift(
            h, QStringLiteral("SELECT Bc_times, itime1, otime1, lit1, lot1, itime2,"
                              " otime2, lit2, lot2, itime3, otime3, lit3, lot3, ispass"
                              " FROM KQ_BanCi WHERE Bc_no = ?"));
        // BEGIN IMMEDIATE makes SQLite take its write lock at the start instead of at the first
        // write. PostgreSQL does not know that form, so it gets a plain BEGIN.
        FloorStatement begin(h,
                             sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        // With 300 employees the reads run in two batches, 200 and 100. The 9,300 result rows take
        // 47 upserts, 46 of 200 rows and one of 100.
        constexpr int PerRead = 200, PerWrite = 200;
        // Joins n copies of a text with commas, so marks(3, "?") gives "?, ?, ?". It builds both
        // the IN lists and, applied twice, the rows of the upsert.
        const auto marks = [](int n, const QString& one) {
            QStringList l;
            for (int i = 0; i < n; ++i)
                l << one;
            return l.join(u", ");
        };
        // The SQL depends on the batch size, since the IN list needs one mark per employee. Two
        // marks for the bounds follow, so each statement takes n + 2 values. The order of the four
        // texts matters: the loop below picks them by index.
        const auto reads = [&](int n) {
            const QString in = marks(n, QStringLiteral("?"));
            return std::vector<QString>{
                QStringLiteral("SELECT EmployeSN, SKDateTime FROM KQ_HistoryLog WHERE EmployeSN IN"
                               " (%1) AND SKDateTime >= ? AND SKDateTime < ? ORDER BY EmployeSN,"
                               " SKDateTime, MachineNo")
                    .arg(in),
                QStringLiteral("SELECT EmployeSN, QkDate, QkTime FROM KQ_HandWrite WHERE EmployeSN"
                               " IN (%1) AND QkDate >= ? AND QkDate <= ? AND isAudit = 'y' ORDER BY"
                               " EmployeSN, QkDate, QkTime, OpLsh")
                    .arg(in),
                QStringLiteral("SELECT l.EmployeSN, l.StartDate, l.EndDate, l.LeaveState,"
                               " l.StartTime, l.EndTime, COALESCE(t.isXiu, 'n') FROM HR_LeaveDetail"
                               " l LEFT JOIN HR_LeaveType t ON t.LeaveTypeID = l.LeaveTypeID WHERE"
                               " l.EmployeSN IN (%1) AND l.StartDate <= ? AND l.EndDate >= ? AND"
                               " l.isAudit = 'y' ORDER BY l.EmployeSN, l.KqID")
                    .arg(in),
                QStringLiteral(
                    "SELECT EmployeSN, JbDate, JbTypeID, JbStartTime, JbEndTime FROM"
                    " KQ_OverTime WHERE EmployeSN IN (%1) AND JbDate >= ? AND JbDate <= ?"
                    " AND isAudit = 'y' ORDER BY EmployeSN, JbDate, OpLsh")
                    .arg(in)};
        };
        // Statements are kept per batch size, as their text differs with it. An entry is built
        // when its size first comes up, inside the timed loop, and reused from then on.
        std::map<int, std::vector<std::unique_ptr<FloorStatement>>> readsOf;
        // A row has 25 bound values plus two fixed 'n', matching the 27 columns, so a full batch
        // binds 5,000 values. When employee and day already exist the row is updated, which makes
        // the benchmark repeatable on one database. The update leaves DepartmentSN, bc_no, HotelID
        // and isBackup as they were. PostgreSQL refuses a batch that names the same employee and
        // day twice.
        const auto upsertSql = [&](int n) {
            return QStringLiteral(
                       "INSERT INTO KQ_DayReportLog (EmployeSN, KqDate, DepartmentSN, bc_no,"
                       " StartTime1, StartTime2, StartTime3, EndTime1, EndTime2, EndTime3, "
                       "WorkTime,"
                       " WorkDay, Jbtime1, Jbtime2, Jbtime3, QinJiaday, QinJiaTime, XiuJiaday,"
                       " XiuJiaTime, KuanGongday, ChiDaoMinute, ChiDaoTimes, ZhaoTuiMinute,"
                       " ZhaoTuiTimes, HotelID, isTransfer, isBackup) VALUES %1 ON CONFLICT"
                       " (EmployeSN, KqDate) DO UPDATE SET StartTime1 = excluded.StartTime1,"
                       " StartTime2 = excluded.StartTime2, StartTime3 = excluded.StartTime3,"
                       " EndTime1 = excluded.EndTime1, EndTime2 = excluded.EndTime2,"
                       " EndTime3 = excluded.EndTime3, WorkTime = excluded.WorkTime,"
                       " WorkDay = excluded.WorkDay, Jbtime1 = excluded.Jbtime1,"
                       " Jbtime2 = excluded.Jbtime2, Jbtime3 = excluded.Jbtime3,"
                       " QinJiaday = excluded.QinJiaday, QinJiaTime = excluded.QinJiaTime,"
                       " XiuJiaday = excluded.XiuJiaday, XiuJiaTime = excluded.XiuJiaTime,"
                       " KuanGongday = excluded.KuanGongday, ChiDaoMinute = excluded.ChiDaoMinute,"
                       " ChiDaoTimes = excluded.ChiDaoTimes, ZhaoTuiMinute = "
                       "excluded.ZhaoTuiMinute,"
                       " ZhaoTuiTimes = excluded.ZhaoTuiTimes, isTransfer = 'n'")
                .arg(
                    marks(n, QStringLiteral("(%1, 'n', 'n')").arg(marks(25, QStringLiteral("?")))));
        };
        std::map<int, std::unique_ptr<FloorStatement>> upserts;
        for (auto _ : state) {
            QList<std::pair<QString, QString>> days; // employee, shift per employee-day
            QStringList employees;
            schedule.q.bindValue(0, QStringLiteral("2026-03"));
            if (!schedule.q.exec())
                throw DbError(schedule.q.lastError().text());
            while (schedule.q.next()) {
                employees << schedule.q.value(0).toString();
                // Adds 31 entries per employee in day order, empty shifts included. The upsert
                // loop works out the date from the position in this list, so no day may be
                // skipped.
                for (int d = 1; d <= Days; ++d)
                    days.append({employees.last(), schedule.q.value(d).toString()});
            }
            // Ends the schedule read, so its result set is not left open while the later
            // statements run and the transaction commits.
            schedule.q.finish();
            config.exec({});
            for (const char* s : {"DAY", "NIGHT"})
                shift.exec({QString::fromLatin1(s)});
            QHash<QString, int> rowsOf;
            // The last batch takes what is left: from = 200 gives min(200, 100) = 100.
            for (int from = 0; from < employees.size(); from += PerRead) {
                const int n = std::min<int>(PerRead, int(employees.size()) - from);
                auto& st = readsOf[n];
                if (st.empty())
                    for (const QString& sql : reads(n))
                        st.push_back(std::make_unique<FloorStatement>(h, sql));
                QVariantList v;
                for (int i = 0; i < n; ++i)
                    v << employees[from + i];
                // The upper bound reaches into 1 April so that the morning punch ending the night
                // shift of the 31st is read as well. The lower bound is included and the upper one
                // is not.
                const QVariantList punchSpan =
                    v + QVariantList{QStringLiteral("2026-02-28 23:59:30"),
                                     QStringLiteral("2026-04-01 23:59:30")};
                const QVariantList dateSpan =
                    v + QVariantList{dayOf(1), QStringLiteral("2026-04-01")};
                // The bounds are swapped compared with dateSpan because the leave statement tests
                // StartDate <= ? first and EndDate >= ? second. Together they find leaves that
                // overlap the span, including those begun earlier.
                const QVariantList leaveSpan =
                    v + QVariantList{QStringLiteral("2026-04-01"), dayOf(1)};
                // The batch's total is stored under its first employee, here E1000 and E1200. The
                // others read 0 from the hash, which is enough since the written figures carry no
                // meaning.
                rowsOf[employees[from]] += st[0]->exec(punchSpan) + st[1]->exec(dateSpan) +
                                           st[2]->exec(leaveSpan) + st[3]->exec(dateSpan);
            }
            // Opened after the reads, so the transaction spans the upserts alone.
            begin.exec({});
            for (int from = 0; from < days.size(); from += PerWrite) {
                const int n = std::min<int>(PerWrite, int(days.size()) - from);
                auto& st = upserts[n];
                if (!st)
                    st = std::make_unique<FloorStatement>(h, upsertSql(n));
                QVariantList v;
                for (int i = from; i < from + n; ++i) {
                    const int n1 = rowsOf.value(days[i].first);
                    // The values must follow the column list of upsertSql, from EmployeSN to
                    // HotelID. The day comes from the position in the whole list, not in the
                    // batch: i = 200 starts the second batch in the middle of an employee and
                    // gives 1 + 200 % 31 = 15, the 15th.
                    v << days[i].first << dayOf(1 + i % Days) << QStringLiteral("001")
                      << days[i].second << QStringLiteral("08:00") << QString() << QString()
                      << QStringLiteral("17:00") << QString() << QString() << n1 << double(n1) / 4
                      << 0 << 0 << 0 << 0.0 << 0 << 0.0 << 0 << 0.0 << 0 << 0 << 0 << 0
                      << QStringLiteral("K01");
                }
                st->exec(v);
            }
            commit.exec({});
        }
        state.SetItemsProcessed(state.iterations() * Employees * Days);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// A single iteration is one whole month for all employees, and the spread comes from the
// repetitions. Wall-clock time also covers the work of a database server in another process.
#define DAYREPORT_BENCH(f) BENCHMARK(f)->Iterations(1)->Repetitions(BenchRepetitions)->UseRealTime()
DAYREPORT_BENCH(BM_RawSameWork);
DAYREPORT_BENCH(BM_DayReports);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_dayreport", {QStringLiteral("kvbenchdayreport"), false, seed},
        [](const RatioReporter& r) {
            Db db;
            db.open(benchDatabase().settings);
            // Runs the month once more, outside the timing, to count its statements. The schedule
            // read is made inside the lambda, so it is included in the count.
            const int n = countStatements(
                db, [&] { DayReport(db, QStringLiteral("K01")).BuildDayReports(monthTasks(db)); });
            std::printf("statements of one month's day reports: %s\n", statementsText(n).c_str());
            // The benchmark names must match the functions registered above, and the label repeats
            // the values of Employees and Days as plain text.
            r.printSpread(
                "day reports of 300 employees for 31 days", "BM_DayReports", "BM_RawSameWork",
                "the same reads and set-based upserts in one transaction on the raw driver",
                "at most 2x");
        });
}
