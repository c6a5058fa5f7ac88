// What the day reports of a month cost next to the raw driver in the same run on the same
// database: 300 employees for 31 days (a day shift for most, a night shift for every fifth),
// four punches a day, some audited manual punches, leave and overtime. Each employee and
// day: the schedule's shift, the day report's reads and its one upsert, committed alone.
// Floor: the same indexed reads and one upsert per employee and day on the raw driver.
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "BenchSupport.h"
#include "backoffice/hr/DayReport.h"

#include <QDate>
#include <QSqlQuery>

using namespace korvane;

namespace {

constexpr int Employees = 300;
constexpr int Days = 31;

QString sn(int i)
{
    return QStringLiteral("E%1").arg(1000 + i);
}

QString dayOf(int d)
{
    return QDate(2026, 3, d).toString(QStringLiteral("yyyy-MM-dd"));
}

void seed(Db& db)
{
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO KQ_ioConfig (ConfigID, I_B_MIN, O_F_MIN) VALUES (1, 30, 30)"));
    db.exec(QStringLiteral("INSERT INTO KQ_BanCi (Bc_no, Bc_nm, Bc_times, itime1, otime1, itime2, otime2,"
                           " lit1, lot1, lit2, lot2) VALUES ('DAY', '早班', 480, '08:00', '12:00', '13:00',"
                           " '17:00', 'y', 'y', 'y', 'y')"));
    db.exec(QStringLiteral("INSERT INTO KQ_BanCi (Bc_no, Bc_nm, Bc_times, itime3, otime3, lit3, lot3, ispass)"
                           " VALUES ('NIGHT', '夜班', 480, '22:00', '06:00', 'y', 'y', 'y')"));
    db.exec(QStringLiteral("INSERT INTO HR_LeaveType (LeaveTypeID, LeaveTypeName, isXiu) VALUES ('L1', '事假', 'n')"));
    QStringList cols, vals;
    for (int d = 1; d <= 31; ++d) {
        cols << QStringLiteral("dbc_no%1").arg(d);
        vals << QStringLiteral(":d%1").arg(d);
    }
    for (int e = 0; e < Employees; ++e) {
        const bool night = e % 5 == 0;
        Params p{{QStringLiteral("sn"), sn(e)}};
        for (int d = 1; d <= 31; ++d)
            p.insert(QStringLiteral("d%1").arg(d), d % 7 == e % 7 ? QString() : QString::fromLatin1(night ? "NIGHT" : "DAY"));
        db.exec(QStringLiteral("INSERT INTO KQ_EmployeBC (yymm, EmployeSN, %1) VALUES ('2026-03', :sn, %2)")
                    .arg(cols.join(u','), vals.join(u',')),
                p);
        for (int d = 1; d <= Days; ++d) {
            const QStringList times = night ? QStringList{"21:5%1:10", "+06:0%1:40"}
                                            : QStringList{"07:5%1:10", "12:0%1:20", "12:5%1:30", "17:0%1:40"};
            for (const QString& t : times) {
                const bool next = t.startsWith(u'+');
                const QDate on = QDate(2026, 3, d).addDays(next ? 1 : 0);
                db.exec(QStringLiteral("INSERT INTO KQ_HistoryLog (MachineNo, EmployeSN, SKDateTime) VALUES ('1', :sn, :t)"),
                        {{QStringLiteral("sn"), sn(e)},
                         {QStringLiteral("t"), on.toString(QStringLiteral("yyyy-MM-dd ")) +
                                                  t.mid(next ? 1 : 0).arg((e + d) % 9)}});
            }
        }
        const QString d = dayOf(1 + e % Days);
        db.exec(QStringLiteral("INSERT INTO KQ_HandWrite (OpLsh, EmployeSN, QkDate, QkTime, isAudit) VALUES"
                               " (:id, :sn, :d, '12:00', 'y')"),
                {{QStringLiteral("id"), QStringLiteral("QK") + sn(e)}, {QStringLiteral("sn"), sn(e)}, {QStringLiteral("d"), d}});
        db.exec(QStringLiteral("INSERT INTO KQ_OverTime (OpLsh, EmployeSN, JbTypeID, JbDate, JbStartTime, JbEndTime,"
                               " isAudit) VALUES (:id, :sn, '普通加班', :d, '18:00', '20:00', 'y')"),
                {{QStringLiteral("id"), QStringLiteral("JB") + sn(e)}, {QStringLiteral("sn"), sn(e)}, {QStringLiteral("d"), d}});
        db.exec(QStringLiteral("INSERT INTO HR_LeaveDetail (KqID, EmployeSN, LeaveTypeID, LeaveState, StartDate,"
                               " EndDate, StartTime, EndTime, isAudit) VALUES (:id, :sn, 'L1', '1', :d, :d,"
                               " '14:00', '16:00', 'y')"),
                {{QStringLiteral("id"), QStringLiteral("QJ") + sn(e)}, {QStringLiteral("sn"), sn(e)}, {QStringLiteral("d"), d}});
    }
    tx.commit();
}

void BM_DayReports(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        for (auto _ : state) {
            DayReport report(db, QStringLiteral("K01"));
            for (int e = 0; e < Employees; ++e)
                for (int d = 1; d <= Days; ++d)
                    report.BuildDayReport(dayOf(d), sn(e), DayReport::scheduledShift(db, sn(e), dayOf(d)),
                                          QStringLiteral("001"));
        }
        state.SetItemsProcessed(state.iterations() * Employees * Days);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The same reads, one upsert per employee and day, each committed alone: no logic.
void BM_RawSameWork(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const QSqlDatabase h = db.handle();
        QList<QSqlQuery*> schedule;
        for (int d = 1; d <= 31; ++d) {
            auto* q = new QSqlQuery(h);
            q->setForwardOnly(true);
            q->prepare(QStringLiteral("SELECT dbc_no%1 FROM KQ_EmployeBC WHERE yymm = ? AND EmployeSN = ?").arg(d));
            schedule << q;
        }
        const auto prepared = [&](const QString& sql) {
            QSqlQuery q(h);
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                throw DbError(q.lastError().text(), sql);
            return q;
        };
        QSqlQuery config = prepared(QStringLiteral("SELECT I_B_MAX, I_B_MIN, O_F_MAX, O_F_MIN, I_F_MAX, O_B_MAX"
                                                   " FROM KQ_ioConfig ORDER BY ConfigID LIMIT 1"));
        QSqlQuery shift = prepared(QStringLiteral("SELECT Bc_times, itime1, otime1, lit1, lot1, itime2, otime2, lit2,"
                                                  " lot2, itime3, otime3, lit3, lot3, ispass FROM KQ_BanCi WHERE Bc_no = ?"));
        QSqlQuery punches = prepared(QStringLiteral("SELECT SKDateTime FROM KQ_HistoryLog WHERE EmployeSN = ?"
                                                    " AND SKDateTime >= ? AND SKDateTime < ? ORDER BY SKDateTime, MachineNo"));
        QSqlQuery manual = prepared(QStringLiteral("SELECT QkDate, QkTime FROM KQ_HandWrite WHERE EmployeSN = ?"
                                                   " AND QkDate >= ? AND QkDate <= ? AND isAudit = 'y'"
                                                   " ORDER BY QkDate, QkTime, OpLsh"));
        QSqlQuery leaves = prepared(QStringLiteral(
            "SELECT l.LeaveState, l.StartTime, l.EndTime, COALESCE(t.isXiu, 'n') FROM HR_LeaveDetail l"
            " LEFT JOIN HR_LeaveType t ON t.LeaveTypeID = l.LeaveTypeID WHERE l.EmployeSN = ?"
            " AND l.StartDate <= ? AND l.EndDate >= ? AND l.isAudit = 'y' ORDER BY l.KqID"));
        QSqlQuery overtime = prepared(QStringLiteral("SELECT JbTypeID, JbStartTime, JbEndTime FROM KQ_OverTime"
                                                     " WHERE EmployeSN = ? AND JbDate = ? AND isAudit = 'y' ORDER BY OpLsh"));
        QSqlQuery upsert = prepared(QStringLiteral(
            "INSERT INTO KQ_DayReportLog (EmployeSN, KqDate, DepartmentSN, bc_no, StartTime1, EndTime1,"
            " WorkTime, WorkDay, KuanGongday, HotelID, isTransfer, isBackup) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?,"
            " ?, 'n', 'n') ON CONFLICT (EmployeSN, KqDate) DO UPDATE SET StartTime1 = excluded.StartTime1,"
            " EndTime1 = excluded.EndTime1, WorkTime = excluded.WorkTime, WorkDay = excluded.WorkDay,"
            " KuanGongday = excluded.KuanGongday, isTransfer = 'n'"));
        const auto run = [](QSqlQuery& q, const QVariantList& values) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            if (!q.exec())
                throw DbError(q.lastError().text());
            int n = 0;
            while (q.next())
                ++n;
            return n;
        };
        for (auto _ : state) {
            run(config, {});
            for (const char* s : {"DAY", "NIGHT"})
                run(shift, {QString::fromLatin1(s)});
            for (int e = 0; e < Employees; ++e) {
                const bool night = e % 5 == 0;
                for (int d = 1; d <= Days; ++d) {
                    const QString date = dayOf(d), next = QDate(2026, 3, d).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
                    run(*schedule[d - 1], {QStringLiteral("2026-03"), sn(e)});
                    const int n = run(punches, {sn(e), QDate(2026, 3, d).addDays(-1).toString("yyyy-MM-dd") + " 23:59:30",
                                                (night ? next : date) + " 23:59:30"});
                    run(manual, {sn(e), date, night ? next : date});
                    run(leaves, {sn(e), date, date});
                    run(overtime, {sn(e), date});
                    run(upsert, {sn(e), date, QStringLiteral("001"), QString::fromLatin1(night ? "NIGHT" : "DAY"), QStringLiteral("08:00"),
                                 QStringLiteral("17:00"), n, double(n) / 4, 0.0, QStringLiteral("K01")});
                }
            }
        }
        qDeleteAll(schedule);
        state.SetItemsProcessed(state.iterations() * Employees * Days);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

#define DAYREPORT_BENCH(f) BENCHMARK(f)->Iterations(1)->Repetitions(BenchRepetitions)->UseRealTime()
DAYREPORT_BENCH(BM_RawSameWork);
DAYREPORT_BENCH(BM_DayReports);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_dayreport", {QStringLiteral("kvbenchdayreport"), false, seed},
                         [](const RatioReporter& r) {
                             r.printSpread("day reports of 300 employees for 31 days", "BM_DayReports",
                                           "BM_RawSameWork", "the same indexed reads and upserts on the raw driver",
                                           "at most 2x");
                         });
}
