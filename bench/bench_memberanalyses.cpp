// (a) The card log report's summaries over 1,000,000 ledger rows on the head office
// against one grouped SUM scan of the same rows on the raw driver; (b) a clock-ranking fill
// of 50,000 served lines (the station's rows replaced in one transaction) against one
// INSERT ... SELECT of the same lines without the classification, also replacing the
// station's rows in one transaction, on the raw driver. SQLite files by default;
// PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "floordesk/floor/WaiterShiftLogic.h"
#include "frontdesk/memberdesk/CardLogReportLogic.h"

using namespace korvane;

namespace {

// The labels printed in main state both row counts as text; change them together.
constexpr int LedgerRows = 1000000;
constexpr int Lines = 50000;

// Gives the rows i = 0 to count - 1: for 3, the recursion stops after 2. The count must be at
// least 1, since the starting row 0 is produced even for 0. The closing space separates it from
// the INSERT that callers append.
QString numbers(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
        .arg(count - 1);
}

// Cards of three kinds, four in five issued here, spread over fourteen months.
void seedHeadOffice(Db& ho)
{
    Db::Transaction tx(ho);
    // Adding 101 and cutting off the first digit pads to two digits, and days end at 28 so that
    // every month has them. Row i = 11 is a JiFenCard of 'H' with XF, -20, 4 points and the date
    // 2025-12-12. As 12 is a multiple of 3 and 4, the month also fixes the card kind and the
    // operation.
    ho.exec(numbers(LedgerRows) +
            QStringLiteral(
                "INSERT INTO HY_CardValueOpLog (CardOpLsh, FkHotelID, HotelID, CardTypeID, OpTypeFlag, CheckTypeName, "
                "CardValue, JiFenValue, ZsCardValue, CheckoutDate) SELECT 'L' || CAST(i AS VARCHAR(12)), "
                "CASE WHEN i % 5 = 0 THEN 'H2' ELSE 'H' END, 'H', "
                "CASE i % 3 WHEN 0 THEN 'IdCard' WHEN 1 THEN 'JiCiCard' ELSE 'JiFenCard' END, "
                "CASE WHEN i % 4 = 0 THEN 'CZ' ELSE 'XF' END, CASE WHEN i % 8 = 0 THEN '银行卡' ELSE '现金' END, "
                "CASE WHEN i % 4 = 0 THEN 100 ELSE -20 END, i % 7, CASE WHEN i % 4 = 0 THEN 10 ELSE 0 END, "
                "'2025-' || SUBSTR(CAST(101 + i % 12 AS VARCHAR(4)), 2, 2) || '-' || "
                "SUBSTR(CAST(101 + i % 28 AS VARCHAR(4)), 2, 2) FROM n"));
    tx.commit();
    // Gives the planner statistics of the filled table before either side is timed.
    ho.exec(QStringLiteral("ANALYZE"));
}

// The position is the value of i % 10 that gets the name. Position 4 matters: seedBranch gives
// half of those lines an OldShift as well.
const char* const kShifts[] = {"轮钟", "点钟", "跳牌", "Call钟", "留牌", "轮钟加钟", "点钟加钟", "留牌加钟", "换房", "跳牌加钟"};

void seedBranch(Db& db)
{
    QStringList shift;
    // The bound must equal the length of kShifts. The names are put into the SQL as literals, so
    // none may contain a quote.
    for (int k = 0; k < 10; ++k)
        shift << QStringLiteral("WHEN %1 THEN '%2'").arg(k).arg(QString::fromUtf8(kShifts[k]));
    Db::Transaction tx(db);
    db.exec(numbers(Lines) +
            QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, MokuanID, DishSN, DishName, WaiterCode, "
                           "WaiterName, AdminCode, AdminName, NowShift, OldShift, Number, ShiftClockNumber, "
                           "WaiterPayMoney, FeeMoney, isNeedWaiter, isCancel, isCheckOut, CheckoutDate) "
                           "SELECT 'B' || CAST(i AS VARCHAR(12)), 'K', 'SN', 'X' || CAST(i % 20 AS VARCHAR(4)), "
                           "'项目' || CAST(i % 20 AS VARCHAR(4)), CAST(100 + i % 80 AS VARCHAR(4)), '技师', 'A1', "
                           "'派工', CASE i % 10 %1 END, CASE WHEN i % 20 = 4 THEN '场外留牌' ELSE '' END, "
                           "1 + i % 2, 1.5, 30, i % 3, 'y', 'n', 'y', '2025-03-20' FROM n")
                .arg(shift.join(u' ')));
    tx.commit();
    db.exec(QStringLiteral("ANALYZE"));
}

// BM_RankingFillRaw repeats these conditions and dates in its own SQL; they must stay equal for
// both sides to read the same lines.
const floor::WaiterStatement kLines{QStringLiteral("SELECT * FROM CY_BuyDish WHERE isNeedWaiter = 'y' AND "
                                                   "isCancel = 'n' AND CheckoutDate BETWEEN :f AND :t"),
                                    {{QStringLiteral("f"), QStringLiteral("2025-03-01")},
                                     {QStringLiteral("t"), QStringLiteral("2025-03-31")}}};

void BM_CardLogSummaries(benchmark::State& state)
{
    try {
        Db ho;
        // This database exists only because main asks for a head office in the options.
        ho.open(benchDatabase().headOffice);
        for (auto _ : state)
            runCounted("BM_CardLogSummaries", ho, [&] {
                benchmark::DoNotOptimize(memberdesk::BuildCardLogSummaries(
                    ho, QStringLiteral("H"), QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30")));
            });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_CardLogScanRaw(benchmark::State& state)
{
    try {
        Db ho;
        ho.open(benchDatabase().headOffice);
        // Has no lower date, so it reads all that 'H' issued up to the end of June, about 400,000
        // of the million rows. It is prepared once, outside the timed loop.
        FloorStatement scan(ho.handle(),
                            QStringLiteral("SELECT CardTypeID, SUM(CardValue), SUM(JiFenValue), SUM(ZsCardValue) "
                                           "FROM HY_CardValueOpLog WHERE FkHotelID = ? AND CardTypeID IN ('IdCard', "
                                           "'JiCiCard', 'JiFenCard') AND CheckoutDate <= ? GROUP BY CardTypeID"));
        for (auto _ : state)
            runCounted("BM_CardLogScanRaw", ho, [&] {
                benchmark::DoNotOptimize(scan.exec({QStringLiteral("H"), QStringLiteral("2025-06-30")}));
            });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_RankingFill(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        // Fills under its own station, FLOOR1, while the raw side uses FLOOR2, so neither replaces
        // the other's rows.
        floor::TPubCreateTempTable fill(db, QStringLiteral("FLOOR1"));
        for (auto _ : state)
            runCounted("BM_RankingFill", db, [&] { benchmark::DoNotOptimize(fill.FillWaiterShiftTmp(kLines)); });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_RankingFillRaw(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const bool pg = db.driver() == DbDriver::Postgres;
        FloorStatement begin(db.handle(), pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        FloorStatement del(db.handle(), QStringLiteral("DELETE FROM Rpt_WaiterShiftTmp WHERE Station = ?"));
        // Computes the plain amounts only, with no shift name: line i = 1 has Number 2, so
        // PayMoney is 30 * 2 = 60 and ShiftNumber 2 * 1.5 = 3.
        FloorStatement insert(
            db.handle(),
            QStringLiteral("INSERT INTO Rpt_WaiterShiftTmp (Station, ItemCode, ItemName, WaiterCode, WaiterName, "
                           "AdminCode, AdminName, PayMoney, FeeMoney, ShiftNumber) SELECT ?, DishSN, DishName, "
                           "WaiterCode, WaiterName, AdminCode, AdminName, WaiterPayMoney * Number, FeeMoney, "
                           "Number * ShiftClockNumber FROM CY_BuyDish WHERE isNeedWaiter = 'y' AND isCancel = 'n' "
                           "AND CheckoutDate BETWEEN ? AND ?"));
        FloorStatement commit(db.handle(), QStringLiteral("COMMIT"));
        for (auto _ : state) {
            runCounted("BM_RankingFillRaw", db, [&] {
                begin.exec({});
                // Finds nothing on the first run in a new database; later runs remove the 50,000
                // rows of the one before, so replacing is part of the cost.
                del.exec({QStringLiteral("FLOOR2")});
                benchmark::DoNotOptimize(insert.exec(
                    {QStringLiteral("FLOOR2"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")}));
                // Delete and insert share this one commit, so other connections never see the
                // station emptied.
                commit.exec({});
            });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Ends without a semicolon so that each use can add its own iteration count.
#define MA_BENCH(f) BENCHMARK(f)->Repetitions(BenchRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond)
MA_BENCH(BM_CardLogScanRaw)->Iterations(3);
MA_BENCH(BM_CardLogSummaries)->Iterations(3);
MA_BENCH(BM_RankingFillRaw)->Iterations(5);
MA_BENCH(BM_RankingFill)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    BenchDatabase::Options options{QStringLiteral("kvbenchma"), false, seedBranch};
    // Both head office fields must be set before runBenchmarks gets the options; seedBranch fills
    // the branch database separately.
    options.withHeadOffice = true;
    options.seedHeadOffice = seedHeadOffice;
    return runBenchmarks(argc, argv, "bench_memberanalyses", options, [](const RatioReporter& r) {
        // The measured benchmark is named first and its floor second; swapping them would turn the
        // ratio over.
        r.printSpread("card log summaries over 1,000,000 ledger rows", "BM_CardLogSummaries", "BM_CardLogScanRaw",
                      "one grouped SUM scan on the raw driver", "at most 2x");
        r.printSpread("clock-ranking fill of 50,000 lines", "BM_RankingFill", "BM_RankingFillRaw",
                      "one INSERT ... SELECT on the raw driver", "at most 2x");
    });
}
