// What the ticket office's shift takings and item sales cost next to the least their
// figures need on the raw driver, in the same run on the same database: 500,000 order lines of the
// ticket office over five days (one in twenty given away, one in fifty cancelled, one in
// twenty-five a set member), 50,000 settled bills with 100,000 payments in two currencies
// and a commission for every hundredth bill. The takings' sheet needs one grouped scan of
// a day's payments and one sum of its commissions, its grid the day's payment rows; the
// item sales one grouped scan of all five days' lines, by item type and by accounting
// category. SQLite file by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "db/Dataset.h"
#include "ticketdesk/tickets/ShiftTakingsLogic.h"
#include "ticketdesk/tickets/TicketReportsLogic.h"

#include <QSqlQuery>

using namespace korvane;

namespace {

// These three fit together: 500,000 lines at 10 a bill make 50,000 bills, and over five days that
// is 10,000 bills, 100,000 lines and 20,000 payments a day. The report texts in main repeat some
// of these figures.
constexpr int Lines = 500000;
constexpr int LinesPerBill = 10;
constexpr int Days = 5;
// The range the item sales cover, both ends included. It spans all the days that kDayOf hands out,
// and dates written year first compare as text in calendar order.
const QString kFirst = QStringLiteral("2024-03-10");
const QString kLast = QStringLiteral("2024-03-14");
const QString kDay = QStringLiteral("2024-03-12");

// A piece of SQL that turns a day index into a date; the marker takes the expression for the
// index. Index 4 falls to the ELSE branch, so a change to Days needs a change here too.
const QString kDayOf = QStringLiteral(
    "CASE %1 WHEN 0 THEN '2024-03-10' WHEN 1 THEN '2024-03-11' WHEN 2 THEN '2024-03-12' "
    "WHEN 3 THEN '2024-03-13' ELSE '2024-03-14' END");

// Fills the tables with statements that generate their own rows, so half a million lines do not
// need as many calls. Every value comes from the row number, which makes the data the same on each
// run and on both databases.
void seed(Db& db)
{
    Db::Transaction tx(db);
    // Counts from 0 up to and including the marker's value, because the last row that passes the
    // test still adds one. Callers therefore pass the wanted number of rows less one.
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < %1) ");
    // K0 to K3 are the values that i % 4 gives the order lines below as their ReportTypeID.
    db.exec(QStringLiteral("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName) VALUES "
                           "('K0', 'K0', '门票收入'), ('K1', 'K1', '饮品收入'), "
                           "('K2', 'K2', '餐饮收入'), ('K3', 'K3', '其他收入')"));
    db.exec(
        numbers.arg(Lines - 1) +
        QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, MokuanID, DishSN, DishName, "
                       "DishTypeName, UnitID, ReportTypeID, Number, GiveNumber, Price, AgioRate, "
                       "ChengBen, isCancel, isCheckOut, isItemOfSet, CurPosName, CheckoutDate) "
                       "SELECT 'L' || CAST(i AS VARCHAR(12)), 'KJSF' || CAST(i / %1 AS VARCHAR(12)), "
                       "'JSF', 'XM' || CAST(i % 60 AS VARCHAR(4)), '项目', "
                       "'类别' || CAST(i % 6 AS VARCHAR(4)), '位', 'K' || CAST(i % 4 AS VARCHAR(4)), "
                       "1 + i % 3, CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END, 10 + i % 50, "
                       "CASE WHEN i % 10 = 3 THEN 0.8 ELSE 1 END, 4, "
                       "CASE WHEN i % 50 = 7 THEN 'y' ELSE 'n' END, 'y', "
                       "CASE WHEN i % 25 = 4 THEN 'y' ELSE 'n' END, "
                       "CASE WHEN i % 2 = 0 THEN 'TICKET1' ELSE 'TICKET2' END, ")
            .arg(LinesPerBill) +
        kDayOf.arg(QStringLiteral("(i / %1) % %2").arg(LinesPerBill).arg(Days)) +
        QStringLiteral(" FROM n"));
    const int bills = Lines / LinesPerBill;
    // Two payments a bill: rows 0 and 1 belong to KJSF0, rows 2 and 3 to KJSF1. The day is taken
    // from the bill number, as it is for the lines, so a bill's payments fall on the same date as
    // its lines.
    db.exec(numbers.arg(2 * bills - 1) +
            QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, CKSN, MokuanID, "
                           "CheckTypeID, CheckTypeName, ToRmbRate, RealMoney, CheckDate, "
                           "CheckoutTime, RiceMarketName, Operator, RoomDetailSN, CurPosName) "
                           "SELECT 'P' || CAST(i AS VARCHAR(12)), 'KJSF' || CAST(i / 2 AS VARCHAR(12)), "
                           "'JSF' || CAST(i / 2 AS VARCHAR(12)), 'JSF', "
                           "CASE WHEN i % 10 = 1 THEN 'MeiYuan' ELSE 'XianJin' END, "
                           "CASE WHEN i % 10 = 1 THEN '美元' ELSE '现金' END, "
                           "CASE WHEN i % 10 = 1 THEN 6.5 ELSE 1 END, 150, ") +
            kDayOf.arg(QStringLiteral("(i / 2) % %1").arg(Days)) +
            QStringLiteral(", '12:00', CASE WHEN (i / 2) % 2 = 0 THEN '白班' ELSE '晚班' END, "
                           "'李收银', CAST(i % 300 AS VARCHAR(12)), 'TICKET1' FROM n"));
    // 50,000 bills give 500 commissions, 100 for each of the five days.
    db.exec(numbers.arg(bills / 100 - 1) +
            QStringLiteral("INSERT INTO KF_OpenRakeOff (OpLsh, KTSN, Amount, MokuanID, BanCiName, "
                           "Operator, BusinessDate) SELECT 'R' || CAST(i AS VARCHAR(12)), "
                           "'RK' || CAST(i AS VARCHAR(12)), 30, 'JSF', "
                           "CASE WHEN i % 2 = 0 THEN '白班' ELSE '晚班' END, '李收银', ") +
            kDayOf.arg(QStringLiteral("i % %1").arg(Days)) + QStringLiteral(" FROM n"));
    tx.commit();
    // This has to come after the commit, since neither database allows VACUUM inside a
    // transaction. ANALYZE gives the planner fresh figures about the new rows, so query plans do
    // not rest on empty tables.
    if (db.driver() == DbDriver::Postgres) {
        db.exec(QStringLiteral("VACUUM ANALYZE"));
    } else {
        db.exec(QStringLiteral("VACUUM"));
        db.exec(QStringLiteral("ANALYZE"));
    }
}

// Common frame of the benchmarks that work on a Db: the connection is opened once per repetition
// and not timed, then f runs once per iteration inside runCounted. An exception from opening or
// from f marks the run as failed and does not end the program.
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

// Steps through the whole result, because SQLite works out rows as they are asked for and an
// unread result would leave work undone. The count gives the caller something to hand to
// DoNotOptimize.
int drain(QSqlQuery& q)
{
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// The floor of the item sales: one grouped SUM scan of the five days' lines.
void BM_LineGroupedSumScan(benchmark::State& state)
{
    run(state, "BM_LineGroupedSumScan", [](Db& db) {
        // The item number is i % 60 and the type i % 6, so an item always has the same type and
        // the half million lines fall into 60 groups. The query is made anew in each pass, so its
        // preparation counts in the time.
        QSqlQuery q = db.query(QStringLiteral("SELECT DishTypeName, DishSN, SUM(Number), "
                                              "SUM(Price * Number) FROM CY_BuyDish "
                                              "WHERE CheckoutDate >= :a AND CheckoutDate <= :b "
                                              "GROUP BY DishTypeName, DishSN"),
                               {{QStringLiteral("a"), kFirst}, {QStringLiteral("b"), kLast}});
        benchmark::DoNotOptimize(drain(q));
    });
}

// Shared by both groupings, so that they differ in nothing but the grouping asked for. The dataset
// is new for each pass and carries no rows over from the one before.
void itemSales(Db& db, ItemSalesFilter::Grouping g)
{
    Dataset head;
    ItemSalesFilter f;
    f.grouping = g;
    f.from = kFirst;
    f.to = kLast;
    openItemSales(head, db, f);
    benchmark::DoNotOptimize(head.rowCount());
}

void BM_ItemSalesByType(benchmark::State& state)
{
    run(state, "BM_ItemSalesByType", [](Db& db) { itemSales(db, ItemSalesFilter::Grouping::ItemType); });
}

// Measured against the same scan as the sales by type, although that scan groups by type and item
// and not by category.
void BM_ItemSalesByCategory(benchmark::State& state)
{
    run(state, "BM_ItemSalesByCategory", [](Db& db) { itemSales(db, ItemSalesFilter::Grouping::AccountingCategory); });
}

// The floors of the takings on the raw driver, each statement prepared once and every
// value read: the sheet needs one grouped scan of the day's payments (by kind, name and
// rate, for the foreign kinds) and one sum of the commissions; the search adds the grid's
// payment rows, which the window shows.
class TakingsFloor {
public:
    // Prepares all three statements at once. Each takes the day first and the module second, in
    // the order the reads below bind them. Grouping by ToRmbRate as well keeps payments at
    // different rates in separate sums, so each sum can still be multiplied by its own rate.
    explicit TakingsFloor(const QSqlDatabase& h)
        : kinds(h, QStringLiteral("SELECT CheckTypeID, CheckTypeName, ToRmbRate, SUM(RealMoney) "
                                  "FROM CY_CheckOutDetail WHERE CheckDate = ? AND MokuanID = ? "
                                  "GROUP BY CheckTypeID, CheckTypeName, ToRmbRate")),
          rake(h, QStringLiteral("SELECT SUM(Amount) FROM KF_OpenRakeOff WHERE BusinessDate = ? "
                                 "AND MokuanID = ?")),
          list(h, QStringLiteral("SELECT KTSN, RoomDetailSN, MokuanID, CheckTypeID, CheckTypeName, "
                                 "RealMoney, ToRmbRate, CheckoutTime, YSDH, RiceMarketName, "
                                 "Operator, CurPosName, Memo, CheckOutDetailID FROM "
                                 "CY_CheckOutDetail WHERE CheckDate = ? AND MokuanID = ? "
                                 "ORDER BY RoomDetailSN, CheckoutTime, CheckOutDetailID"))
    {
    }
    // The least the sheet needs: both results are read to the end, but nothing is converted or
    // added up from them.
    void sheet()
    {
        benchmark::DoNotOptimize(kinds.read({kDay, QStringLiteral("JSF")}));
        benchmark::DoNotOptimize(rake.read({kDay, QStringLiteral("JSF")}));
    }
    // Fetches the day's 20,000 rows in the grid's order, so the sorting is part of the cost as
    // well.
    void payments() { benchmark::DoNotOptimize(list.read({kDay, QStringLiteral("JSF")})); }

private:
    FloorStatement kinds, rake, list;
};

// Like run, but f gets statements prepared before the loop, so preparing them is not in the
// floor's time. The floor object is declared after the connection it uses and is therefore
// destroyed first.
template <class F> void runFloor(benchmark::State& state, const char* name, F&& f)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        TakingsFloor floor(db.handle());
        for (auto _ : state)
            runCounted(name, db, [&] { f(floor); });
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_SheetScansFloor(benchmark::State& state)
{
    runFloor(state, "BM_SheetScansFloor", [](TakingsFloor& f) { f.sheet(); });
}

// The divisor for BM_ShiftTakings: the sheet's two scans and then the rows, on one connection
// within one counted pass.
void BM_TakingsLeastWork(benchmark::State& state)
{
    runFloor(state, "BM_TakingsLeastWork", [](TakingsFloor& f) {
        f.sheet();
        f.payments();
    });
}

// Module and day must be those TakingsFloor binds, or program and floor would work on different
// rows. It copies kDay and so has to stand below it, as globals in one file are initialised from
// top to bottom.
const ShiftTakingsFilter kTakingsOfDay{QStringLiteral("JSF"), kDay, {}, {}, {}, true};

// Calls sheet alone, without the grid's rows, so it is set against BM_SheetScansFloor. The
// datasets and the logic are made inside the pass, so their setup is timed and no result is kept
// for the next one.
void BM_ShiftTakingsSheet(benchmark::State& state)
{
    run(state, "BM_ShiftTakingsSheet", [](Db& db) {
        Dataset pay, detail, vars;
        ShiftTakingsLogic logic(db, pay, detail, vars);
        benchmark::DoNotOptimize(logic.sheet(kTakingsOfDay).total.units());
    });
}

// The window's search: the sheet, then the grid's rows.
void BM_ShiftTakings(benchmark::State& state)
{
    run(state, "BM_ShiftTakings", [](Db& db) {
        Dataset pay, detail, vars;
        ShiftTakingsLogic logic(db, pay, detail, vars);
        // build fills the datasets as well as returning the takings. Both the total and the row
        // count of pay are used afterwards, so neither half of the result counts as unneeded.
        const ShiftTakings s = logic.build(kTakingsOfDay);
        benchmark::DoNotOptimize(s.total.units());
        benchmark::DoNotOptimize(pay.rowCount());
    });
}

// The same three passes per repetition for program and floor, fixed because a single pass goes
// through many thousands of rows.
constexpr int Iterations = 3;
// BENCHMARK takes the function's name as the benchmark's name, and main looks the results up by
// these names.
#define REPORT_BENCH(f)                                                                            \
    BENCHMARK(f)->Iterations(Iterations)->Repetitions(BenchRepetitions)->UseRealTime()
REPORT_BENCH(BM_LineGroupedSumScan);
REPORT_BENCH(BM_ItemSalesByType);
REPORT_BENCH(BM_ItemSalesByCategory);
REPORT_BENCH(BM_SheetScansFloor);
REPORT_BENCH(BM_ShiftTakingsSheet);
REPORT_BENCH(BM_TakingsLeastWork);
REPORT_BENCH(BM_ShiftTakings);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_ticketreports", {QStringLiteral("kvbenchticketreports"), true, seed},
        [](const RatioReporter& r) {
            // Puts the arguments in the order printSpread takes them and adds the goal, so the
            // same limit of 2x stands behind all four comparisons.
            const auto line = [&](const char* what, const char* work, const char* floor,
                                  const char* floorName) {
                r.printSpread(what, work, floor, floorName, "at most 2x");
            };
            line("item sales by item type, five days (500,000 lines)", "BM_ItemSalesByType",
                 "BM_LineGroupedSumScan", "one grouped SUM scan of the same lines");
            line("item sales by accounting category, five days", "BM_ItemSalesByCategory",
                 "BM_LineGroupedSumScan", "one grouped SUM scan of the same lines");
            // 100,000 payments over five days give the 20,000 in this text; changing Lines,
            // LinesPerBill or Days makes it untrue.
            line("shift takings' sheet of a day (20,000 payments)", "BM_ShiftTakingsSheet",
                 "BM_SheetScansFloor",
                 "one grouped SUM scan of the payments and one SUM of the commissions");
            // Has a floor of its own, because the grid's rows are read on top of the sheet; set
            // against the two scans alone, the ratio would also count the reading of 20,000 rows.
            line("shift takings of a day with the grid's 20,000 payment rows", "BM_ShiftTakings",
                 "BM_TakingsLeastWork",
                 "the two scans and the grid's rows read on the raw driver");
        });
}
