// What the shift handover sheet and the desk audit's sums cost next to one SUM scan of the
// same rows, in the same run on the same database: 500,000 order lines over five days (one
// in twenty given away, one in fifty cancelled), 50,000 settled bills and 100,000 payments
// in two currencies. The sheet sums a day's bills and payments; the audit sums a day's or
// all five days' lines under the windows' conditions. Memory is the peak resident size
// before and after the runs: sums are the database's, so it stays flat as rows grow.
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "BenchSupport.h"
#include "frontdesk/deskaudit/AuditQueryLogic.h"
#include "frontdesk/deskaudit/ChangeClassLogic.h"

#include <QSqlQuery>
#include <cstdio>
#include <sys/resource.h>

using namespace korvane;

namespace {

constexpr int Lines = 500000;
constexpr int LinesPerBill = 10;
constexpr int Days = 5;

long g_rssBefore = 0;

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The day of row i: 2024-03-10 .. 2024-03-14.
const QString kDay = QStringLiteral(
    "CASE %1 WHEN 0 THEN '2024-03-10' WHEN 1 THEN '2024-03-11' WHEN 2 THEN '2024-03-12' "
    "WHEN 3 THEN '2024-03-13' ELSE '2024-03-14' END");

void seed(Db& db)
{
    Db::Transaction tx(db);
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < %1) ");
    db.exec(
        numbers.arg(Lines - 1) +
        QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomDetailSN, MokuanID, "
                       "DishSN, DishName, UnitID, Number, Price, isGive, isCancel, isCheckOut, "
                       "isItemOfSet, Operator, BuyDishDate, BuyDishTime) SELECT "
                       "'L' || CAST(i AS VARCHAR(12)), 'KP' || CAST(i / %1 AS VARCHAR(12)), "
                       "CAST(i % 300 AS VARCHAR(12)), 'SN', 'XM' || CAST(i % 40 AS VARCHAR(4)), "
                       "'项目', '位', 1 + i % 3, 10 + i % 50, "
                       "CASE WHEN i % 20 = 0 THEN 'y' ELSE 'n' END, "
                       "CASE WHEN i % 50 = 7 THEN 'y' ELSE 'n' END, 'y', 'n', '李收银', ")
            .arg(LinesPerBill) +
        kDay.arg(QStringLiteral("(i / %1) % %2").arg(LinesPerBill).arg(Days)) +
        QStringLiteral(", '10:00' FROM n"));
    const int bills = Lines / LinesPerBill;
    db.exec(numbers.arg(bills - 1) +
            QStringLiteral("INSERT INTO CY_CheckOut (CKSN, KTSN, MokuanID, isCheckOut, "
                           "CheckOutTimes, SumMoney, AgioZsSumMoney, RealMoney, FeeMoney, "
                           "InvoiceMoney, OutGiftsMoney, InGiftsMoney, RiceMarketName, Operator, "
                           "CheckoutDate, CheckoutTime) SELECT 'SN' || CAST(i AS VARCHAR(12)), "
                           "'KP' || CAST(i AS VARCHAR(12)), 'SN', 'y', 1, 300, i % 7, 300 - i % 7, "
                           "i % 3, 0, 0, 0, CASE WHEN i % 2 = 0 THEN '早班' ELSE '晚班' END, "
                           "'李收银', ") +
            kDay.arg(QStringLiteral("i % %1").arg(Days)) + QStringLiteral(", '12:00' FROM n"));
    db.exec(numbers.arg(2 * bills - 1) +
            QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, CKSN, MokuanID, "
                           "CheckTypeID, CheckTypeName, ToRmbRate, RealMoney, CheckDate, "
                           "CheckoutTime, RiceMarketName, Operator, RoomDetailSN) SELECT "
                           "'P' || CAST(i AS VARCHAR(12)), 'KP' || CAST(i / 2 AS VARCHAR(12)), "
                           "'SN' || CAST(i / 2 AS VARCHAR(12)), 'SN', "
                           "CASE WHEN i % 10 = 1 THEN 'MeiYuan' ELSE 'XianJin' END, "
                           "CASE WHEN i % 10 = 1 THEN '美元' ELSE '现金' END, "
                           "CASE WHEN i % 10 = 1 THEN 6.5 ELSE 1 END, 150, ") +
            kDay.arg(QStringLiteral("(i / 2) % %1").arg(Days)) +
            QStringLiteral(", '12:00', CASE WHEN (i / 2) % 2 = 0 THEN '早班' ELSE '晚班' END, "
                           "'李收银', CAST(i % 300 AS VARCHAR(12)) FROM n"));
    tx.commit();
    // As a venue's tables are after the nightly maintenance: PostgreSQL's visibility map
    // set (index-only scans) and both databases' statistics taken.
    if (db.driver() == DbDriver::Postgres) {
        db.exec(QStringLiteral("VACUUM ANALYZE"));
    } else {
        db.exec(QStringLiteral("VACUUM"));
        db.exec(QStringLiteral("ANALYZE"));
    }
    g_rssBefore = peakRssKb();
}

template <class F> void run(benchmark::State& state, const char* name, F&& f)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        for (auto _ : state)
            runCounted(name, db, [&] { f(db); });
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

QString lastDay(int days)
{
    return QDate(2024, 3, 10).addDays(days - 1).toString(Qt::ISODate);
}

// The floor of the audit: one SUM scan of the lines of the date range.
void lineSumScan(Db& db, int days)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT COUNT(*), SUM(Number), SUM(Price * Number) "
                                          "FROM CY_BuyDish WHERE BuyDishDate >= :a "
                                          "AND BuyDishDate <= :b"),
                           {{QStringLiteral("a"), QStringLiteral("2024-03-10")},
                            {QStringLiteral("b"), lastDay(days)}});
    q.next();
    benchmark::DoNotOptimize(q.value(0).toInt());
}

LineFilter range(int days)
{
    LineFilter f;
    f.from = QStringLiteral("2024-03-10");
    f.to = lastDay(days);
    return f;
}

void BM_LineSumScanDay(benchmark::State& state)
{
    run(state, "BM_LineSumScanDay", [](Db& db) { lineSumScan(db, 1); });
}

void BM_LineSumScanAll(benchmark::State& state)
{
    run(state, "BM_LineSumScanAll", [](Db& db) { lineSumScan(db, Days); });
}

// The floors of the give-away and cancel reports: one SUM scan of the lines those reports
// sum (the module's given, or cancelled, lines of the range), by the same conditions, so
// the scan may take what an index offers the report.
void markedLineSumScan(Db& db, const char* mark)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT COUNT(*), SUM(Number), SUM(Price * Number) "
                                          "FROM CY_BuyDish WHERE isItemOfSet = 'n' AND %1 = 'y' AND "
                                          "BuyDishDate >= :a "
                                          "AND BuyDishDate <= :b AND MokuanID = 'SN'")
                               .arg(QLatin1String(mark)),
                           {{QStringLiteral("a"), QStringLiteral("2024-03-10")},
                            {QStringLiteral("b"), lastDay(Days)}});
    q.next();
    benchmark::DoNotOptimize(q.value(0).toInt());
}

void BM_GivenLineSumScanAll(benchmark::State& state)
{
    run(state, "BM_GivenLineSumScanAll", [](Db& db) { markedLineSumScan(db, "isGive"); });
}

void BM_CancelledLineSumScanAll(benchmark::State& state)
{
    run(state, "BM_CancelledLineSumScanAll", [](Db& db) { markedLineSumScan(db, "isCancel"); });
}

// The order search's sums (every line of the module and range).
void BM_AuditSumsDay(benchmark::State& state)
{
    run(state, "BM_AuditSumsDay", [](Db& db) {
        benchmark::DoNotOptimize(AuditQueryLogic(db, QStringLiteral("SN"))
                                     .lineSums(LineReport::OrderSearch, range(1))
                                     .lines);
    });
}

void BM_AuditSumsAll(benchmark::State& state)
{
    run(state, "BM_AuditSumsAll", [](Db& db) {
        benchmark::DoNotOptimize(AuditQueryLogic(db, QStringLiteral("SN"))
                                     .lineSums(LineReport::OrderSearch, range(Days))
                                     .lines);
    });
}

// The give-away report's and the cancel report's sums.
void BM_GiveSumsAll(benchmark::State& state)
{
    run(state, "BM_GiveSumsAll", [](Db& db) {
        benchmark::DoNotOptimize(AuditQueryLogic(db, QStringLiteral("SN"))
                                     .lineSums(LineReport::Given, range(Days))
                                     .lines);
    });
}

void BM_CancelSumsAll(benchmark::State& state)
{
    run(state, "BM_CancelSumsAll", [](Db& db) {
        benchmark::DoNotOptimize(AuditQueryLogic(db, QStringLiteral("SN"))
                                     .lineSums(LineReport::Cancelled, range(Days))
                                     .lines);
    });
}

// The floor of the sheet: one SUM scan each of the day's payments and bills, the rows the
// sheet reads.
void BM_SheetRowsSumScan(benchmark::State& state)
{
    run(state, "BM_SheetRowsSumScan", [](Db& db) {
        QSqlQuery p = db.query(QStringLiteral("SELECT COUNT(*), SUM(RealMoney) FROM "
                                              "CY_CheckOutDetail WHERE CheckDate = :d"),
                               {{QStringLiteral("d"), QStringLiteral("2024-03-12")}});
        p.next();
        benchmark::DoNotOptimize(p.value(0).toInt());
        QSqlQuery q = db.query(QStringLiteral("SELECT COUNT(*), SUM(FeeMoney) FROM CY_CheckOut "
                                              "WHERE CheckoutDate = :d"),
                               {{QStringLiteral("d"), QStringLiteral("2024-03-12")}});
        q.next();
        benchmark::DoNotOptimize(q.value(0).toInt());
    });
}

// The sheet of the day: the bill sums, the takings per payment kind converted to base
// currency, the variables and the foot (no head office in the bench).
void BM_HandoverSheet(benchmark::State& state)
{
    run(state, "BM_HandoverSheet", [](Db& db) {
        Dataset pay, cards, credit, head, detail, vars;
        ChangeClassLogic logic(db, nullptr, QString(), pay, cards, credit, head, detail, vars);
        const HandoverSheet sheet = logic.buildSheet({QStringLiteral("2024-03-12"), {}, {}});
        benchmark::DoNotOptimize(sheet.total.units());
    });
}

// Every figure from several iterations in each of several repetitions: a single run of a
// scan this long says little.
constexpr int Iterations = 3;
constexpr int Repetitions = 3;
#define HANDOVER_BENCH(f)                                                                          \
    BENCHMARK(f)->Iterations(Iterations)->Repetitions(Repetitions)->UseRealTime()
HANDOVER_BENCH(BM_LineSumScanDay);
HANDOVER_BENCH(BM_AuditSumsDay);
HANDOVER_BENCH(BM_LineSumScanAll);
HANDOVER_BENCH(BM_AuditSumsAll);
HANDOVER_BENCH(BM_GivenLineSumScanAll);
HANDOVER_BENCH(BM_GiveSumsAll);
HANDOVER_BENCH(BM_CancelledLineSumScanAll);
HANDOVER_BENCH(BM_CancelSumsAll);
HANDOVER_BENCH(BM_SheetRowsSumScan);
HANDOVER_BENCH(BM_HandoverSheet);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_handover", {QStringLiteral("kvbenchhandover"), true, seed},
        [](const RatioReporter& r) {
            const auto line = [&](const char* what, const char* work, const char* floor,
                                  const char* floorName) {
                r.printSpread(what, work, floor, floorName, "at most 2x");
            };
            line("order-search sums, one day (100,000 lines)", "BM_AuditSumsDay",
                 "BM_LineSumScanDay", "one SUM scan of the same lines");
            line("order-search sums, five days (500,000 lines)", "BM_AuditSumsAll",
                 "BM_LineSumScanAll", "one SUM scan of the same lines");
            line("give-away report sums, five days", "BM_GiveSumsAll", "BM_GivenLineSumScanAll",
                 "one SUM scan of the given lines");
            line("cancel report sums, five days", "BM_CancelSumsAll",
                 "BM_CancelledLineSumScanAll", "one SUM scan of the cancelled lines");
            line("handover sheet of a day (10,000 bills, 20,000 payments)", "BM_HandoverSheet",
                 "BM_SheetRowsSumScan", "one SUM scan each of its bills and payments");
            std::printf("peak resident memory: %ld KB after seeding, %ld KB after the runs\n",
                        g_rssBefore, peakRssKb());
        });
}
