// Registering a range of 100,000 package tickets next to the raw driver in the same run on
// the same database: the floor inserts the same 100,000 rows in one transaction, as many a
// statement as the program does, reading back the numbers each statement inserted.
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "BenchSupport.h"
#include "backoffice/finance/packages/PackagesLogic.h"

using namespace korvane;

namespace {

// Times one call of registerTickets for a full range against hand-built multi-row INSERTs of the
// same size. Each benchmark opens its own connection with the shared settings and writes tickets
// of the type that seed adds. Every pass takes numbers not used before, counted by a static per
// benchmark, because rows of earlier passes stay in the table. A pass that stores too few rows
// throws, and the catch turns that into a benchmark error, so a short run gives no timing. main
// hands seed to runBenchmarks and prints the ratio of the two.
constexpr qint64 Tickets = packages::MaxRangeTickets;

void seed(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, IsSystem, SaleValue)"
                           " VALUES ('TpBench', '畅游套票', 'P1', 50)"));
}

// A range of its own for every iteration; `base` keeps the benches apart.
QString number(qint64 base, qint64 n)
{
    // Pads to twelve digits, so numbers of one range sort the same as text and as integers:
    // number(100000000000, 7) gives 100000000007. A longer number would not be cut.
    return QStringLiteral("%1").arg(base + n, 12, 10, QLatin1Char('0'));
}

void BM_RegisterRange(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const packages::Stamp stamp{QStringLiteral("bench"), QStringLiteral("001"), QString(),
                                    QDateTime(QDate(2024, 3, 10), QTime(9, 0))};
        // Static because the function is entered again for each repetition; a local counter would
        // restart at 0 and offer numbers already stored.
        static qint64 run = 0;
        for (auto _ : state) {
            // With 100,000 tickets, run 0 starts at 100000000000 and run 1 at 100000100000, far
            // below the 500000000000 where the raw bench begins.
            const qint64 first = 100000000000 + Tickets * run++;
            const auto out = packages::registerTickets(
                db,
                {number(first, 0), number(first, Tickets - 1), QStringLiteral("TpBench"),
                 QStringLiteral("2024-03-10"), QStringLiteral("2024-04-09")},
                QStringLiteral("001"), stamp);
            if (out.registered != Tickets)
                throw std::runtime_error("the range was not registered whole");
        }
        state.SetItemsProcessed(state.iterations() * Tickets);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_RawInserts(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const QSqlDatabase h = db.handle();
        // IMMEDIATE takes SQLite's write lock at BEGIN instead of at the first INSERT.
        FloorStatement begin(h, db.driver() == DbDriver::Postgres ? QStringLiteral("BEGIN")
                                                                   : QStringLiteral("BEGIN IMMEDIATE"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        // Must divide Tickets evenly, or the last statement would run past the range: 100,000 rows
        // make 200 statements of 500 or 1,000 of 100.
        const qint64 perStatement = db.driver() == DbDriver::Postgres ? 500 : 100;
        // One value a row and the row's common values once, as the program binds them.
        QStringList tuples;
        // The first row's number is $1 and $2 to $7 are shared, so row n takes $(7 + n): the
        // second row is $8, and the hundredth $106.
        for (qint64 n = 0; n < perStatement; ++n)
            tuples << QStringLiteral("($%1, $2, $3, $4, $5, '0', '', '', '', $6, $7, 'n', '')")
                          .arg(n == 0 ? 1 : 7 + n);
        // A number already present returns no row, so the count below covers only rows really
        // inserted.
        FloorStatement insert(h, QStringLiteral("INSERT INTO TP_TaoPiao (TaoPiaoID, CheckTypeID,"
                                                " CreateDateTime, StartDateTime, EndDateTime, Status,"
                                                " CKSN, CheckDateTime, CheckOperator, Operator,"
                                                " HotelID, isTransfer, Memo) VALUES ") +
                                     tuples.join(QStringLiteral(", ")) +
                                     QStringLiteral(" ON CONFLICT (TaoPiaoID) DO NOTHING"
                                                    " RETURNING TaoPiaoID"));
        static qint64 run = 0;
        for (auto _ : state) {
            const qint64 first = 500000000000 + Tickets * run++;
            begin.exec({});
            qint64 inserted = 0;
            for (qint64 from = 0; from < Tickets; from += perStatement) {
                // The order follows $1 to $7; the numbers of the remaining rows are appended after
                // them, from $8 on.
                QVariantList values{number(first, from),         QStringLiteral("TpBench"),
                                    QStringLiteral("2024-03-10"),  QStringLiteral("2024-03-10"),
                                    QStringLiteral("2024-04-09"),  QStringLiteral("bench"),
                                    QStringLiteral("001")};
                for (qint64 n = from + 1; n < from + perStatement; ++n)
                    values << number(first, n);
                inserted += insert.exec(values);
            }
            commit.exec({});
            if (inserted != Tickets)
                throw std::runtime_error("the floor did not insert the range whole");
        }
        state.SetItemsProcessed(state.iterations() * Tickets);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// One iteration is already a whole range. Real time is used because waiting for a database server
// does not show as CPU time here.
#define REGISTER_BENCH(f) BENCHMARK(f)->Iterations(1)->Repetitions(BenchRepetitions)->UseRealTime()
REGISTER_BENCH(BM_RawInserts);
REGISTER_BENCH(BM_RegisterRange);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_packageregister", {QStringLiteral("kvbenchtp"), false, seed},
                         [](const RatioReporter& r) {
                             r.printSpread("a range of 100,000 tickets registered", "BM_RegisterRange",
                                           "BM_RawInserts", "the same rows and statements in one transaction on the raw driver",
                                           "at most 2x");
                         });
}
