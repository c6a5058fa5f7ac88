// What the monthly depreciation run costs next to the raw driver in the same run on the
// same database: 500 cards with a method, each month a new one. Floor: the same reads and
// writes on the raw driver (the cards taken, the month's log tested, 500 card updates and
// 500 log inserts, one commit).
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "BenchSupport.h"
#include "backoffice/finance/assets/Depreciation.h"

#include <QSqlQuery>

using namespace korvane;

namespace {

// Times one month of depreciation over a seeded stock of cards, once through
// AccrueMonthlyDepreciation and once in hand-written SQL, and prints the two side by side. Both
// benches open their own connection to the database that seed filled, and write to the same cards
// and the same log table. A month can be posted once, so the benches start from different years
// and their month counters must not go back during a run.
constexpr int Cards = 500;

// Codes run from K10000 to K10499. i % 2 splits the cards between mode '0' and mode '1', so both
// branches of the amount formula are used. YjUseMonth of 1000000 keeps the remaining months, the
// divisor of the second branch, far above zero.
void seed(Db& db)
{
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO ZC_CardDetail (CardCode, ZcCode, ZcName, ZcZjType, ZcZjMode, ZcRzYz,"
                " ZcLjZj, ZcJz, YjJczRate, YjUseMonth, UseMonth, MonthZjRate, DepartmentSN,"
                " DepartmentName, ZJKeMuID, ZJKeMuName) SELECT 'K' || CAST(10000 + i AS VARCHAR(8)),"
                " 'ZC' || CAST(10000 + i AS VARCHAR(8)), '设备', '平均年限法', CAST(i % 2 AS VARCHAR(1)),"
                " 12000, 0, 12000, 0.05, 1000000, 0, 0.0158333, '004', '财务部', '1602', '累计折旧' FROM n")
                .arg(Cards - 1));
}

// A month of its own for every iteration of a bench; `base` keeps the benches apart.
QDateTime monthAt(int base, int n)
{
    return QDateTime(QDate(base, 1, 1).addMonths(n), QTime(9, 0));
}

void BM_AccrueMonth(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        static int n = 0; // across repetitions: a month runs once
        for (auto _ : state)
            runCounted("BM_AccrueMonth", db, [&] {
                // A false return is an error here, since a pass that posted nothing would be timed
                // as a very fast one.
                if (!AccrueMonthlyDepreciation(db, monthAt(2000, n++), QStringLiteral("bench")))
                    throw std::runtime_error("the month was accrued before");
            });
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_RawSameWork(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const bool pg = db.driver() == DbDriver::Postgres;
        const QSqlDatabase h = db.handle();
        // BEGIN IMMEDIATE takes SQLite's write lock before the cards are read; PostgreSQL locks
        // the card rows with the FOR UPDATE added below.
        FloorStatement begin(h, pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement logged(h, QStringLiteral("SELECT 1 FROM ZC_ZheJiuLog WHERE ZJMonth = ? LIMIT 1"));
        FloorStatement update(h, QStringLiteral("UPDATE ZC_CardDetail SET ZcLjZj = ?, ZcJz = ?,"
                                                " UseMonth = ? WHERE CardCode = ?"));
        FloorStatement insert(h, QStringLiteral("INSERT INTO ZC_ZheJiuLog (ZcCode, ZcName, DepartmentSN,"
                                                " DepartmentName, ZJKeMuID, ZJKeMuName, ZJMonth, ZJMoney,"
                                                " CreateDate, Operator) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery cards(h);
        cards.setForwardOnly(true);
        // This column order fixes the indexes of r below, such as r[7] for ZcZjMode, r[9] for ZcJz
        // and r[13] for UseMonth, and the count of 15 in the copy loop.
        cards.prepare(QStringLiteral("SELECT CardCode, ZcCode, ZcName, DepartmentSN, DepartmentName,"
                                     " ZJKeMuID, ZJKeMuName, ZcZjMode, ZcRzYz, ZcJz, ZcLjZj, YjJczRate,"
                                     " YjUseMonth, UseMonth, MonthZjRate FROM ZC_CardDetail"
                                     " WHERE ZcZjType <> '不计提折旧' ORDER BY CardCode") +
                      (pg ? QStringLiteral(" FOR UPDATE") : QString()));
        static int n = 0; // across repetitions: a month runs once
        for (auto _ : state) {
            const QDateTime at = monthAt(3000, n++);
            const QString month = at.toString(QStringLiteral("yyyy-MM"));
            const QString day = at.toString(QStringLiteral("yyyy-MM-dd"));
            runCounted("BM_RawSameWork", h, [&] {
                begin.exec({});
                if (!cards.exec())
                    throw DbError(cards.lastError().text());
                // Rows are copied out in full first, so the SELECT has reached its end before the
                // cards it reads are updated.
                QList<QVariantList> rows;
                while (cards.next()) {
                    QVariantList r;
                    for (int i = 0; i < 15; ++i)
                        r << cards.value(i);
                    rows << r;
                }
                if (logged.exec({month}) != 0)
                    throw std::runtime_error("the month was accrued before");
                for (const QVariantList& r : rows) {
                    const int used = r[13].toInt();
                    // In its first month a seeded card gets 12000 * 0.0158333 = 189.9996 in mode
                    // '0' and (1 - 0.05) * 12000 / 1000000 = 0.0114 in mode '1'. The second form
                    // works from the net value, which earlier months have lowered.
                    const double amount = r[7].toString() == u"0"
                                              ? r[8].toDouble() * r[14].toDouble()
                                              : (1 - r[11].toDouble()) * r[9].toDouble() / (r[12].toInt() - used);
                    const double lj = r[10].toDouble() + amount;
                    update.exec({lj, r[8].toDouble() - lj, used + 1, r[0]});
                    insert.exec({r[1], r[2], r[3], r[4], r[5], r[6], month, amount, day, QStringLiteral("bench")});
                }
                commit.exec({});
            });
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The fixed five iterations stop the library from searching for a count of its own; a repetition
// posts five months and adds 2500 log rows.
#define ACCRUE_BENCH(f) BENCHMARK(f)->Iterations(5)->Repetitions(BenchRepetitions)->UseRealTime()
ACCRUE_BENCH(BM_RawSameWork);
ACCRUE_BENCH(BM_AccrueMonth);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_depreciation", {QStringLiteral("kvbenchzc"), false, seed},
                         [](const RatioReporter& r) {
                             r.printSpread("a month accrued on 500 cards", "BM_AccrueMonth",
                                           "BM_RawSameWork", "the same reads and writes on the raw driver",
                                           "at most 2x");
                         });
}
