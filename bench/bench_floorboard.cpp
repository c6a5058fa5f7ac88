// The floor station's room board: one refresh of 240 room-beds (150 in use) with 200
// technicians in the rotation, against reading the same rooms, technicians and timed room
// lines with the same three statements and nothing derived. SQLite file by default;
// PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/Clock.h"
#include "floordesk/floor/FloorBoardLogic.h"

#include <QSqlQuery>
#include <cstdio>

using namespace korvane;

namespace {

// Times a full refresh of the room board against plain reads of its source rows. seed builds one
// consistent picture of rooms, technicians and timed lines, and run gives both benches the same
// frame: a connection and a clock made once, then the measured body per iteration. Nothing resets
// the data between iterations, so a body has to leave the database as seeded. The board bench
// leaves its query count in a global that main prints beside the timings.
constexpr int Technicians = 200;
constexpr int Rooms = 240;
// Has to equal the rooms that seed fills: 120 with a technician and 30 with a timed line.
constexpr int InUse = 150;
const QString BusinessDate = QStringLiteral("2024-03-10");

// Written by BM_FloorBoard on each iteration and read by main when the results are printed; it
// stays 0 if that bench never completes a refresh.
int g_boardQueries = 0;

void seed(Db& db)
{
    // One transaction around the 472 inserts spares a commit per row.
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName) VALUES "
                           "('G1', 'G1')"));
    db.exec(QStringLiteral("INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName) VALUES "
                           "('D1', 'D1')"));
    // Rooms run from R000 to R239, and the first 150 have one of their two beds in use. isStop is
    // left to the column's default, on which the isStop = 'n' filter of the floor query depends.
    for (int i = 0; i < Rooms; ++i)
        db.exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, "
                               "DiningRoomSN, MokuanID, BedNumber, UseBedNumber) VALUES (:r, :r, "
                               "'D1', 'SN', 2, :u)"),
                {{QStringLiteral("r"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))},
                 {QStringLiteral("u"), i < InUse ? 1 : 0}});
    // 120 rooms in use hold a technician, 30 a timed room line.
    for (int i = 0; i < Technicians; ++i) {
        // W000 to W119 sit in R000 to R119 with status 1, one of the statuses the floor query
        // selects. The other 80 get an empty room and are left out by SvrRoomID <> :none.
        const bool busy = i < 120;
        db.exec(
            QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, "
                           "WaiterName, SvrOrder, SvrStatus, SvrShift, SvrTime, SvrRoomID, "
                           "SvrHandID, Memo) VALUES ('G1', :c, :c, :o, :s, :sh, :t, :r, 'H1', "
                           "'foot')"),
            {{QStringLiteral("c"), QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0'))},
             {QStringLiteral("o"), i + 1},
             {QStringLiteral("s"), busy ? 1 : 0},
             {QStringLiteral("sh"), busy ? QString::fromUtf8("轮钟") : QString::fromUtf8("空闲")},
             {QStringLiteral("t"), busy ? QStringLiteral("10:00-11:00") : QStringLiteral("")},
             {QStringLiteral("r"),
              busy ? QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')) : QStringLiteral("")}});
    }
    // L120 to L149 go to the rooms in use that have no technician, R120 to R149. Their status,
    // flags and type are the ones the third floor query filters on; a line that differed in one of
    // them would drop out of its result.
    for (int i = 120; i < InUse; ++i)
        db.exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomDetailSN, MokuanID, "
                               "RoomID, Status, isCancel, isCheckout, isNeedRoom, DishTypeFlag, "
                               "DishName, BuyDishDate, SvrStartTime) VALUES (:k, 'KP1', 'H2', "
                               "'SN', :r, '77', 'n', 'n', 'y', 'TIM', 'room', :d, '10:00')"),
                {{QStringLiteral("k"), QStringLiteral("L%1").arg(i)},
                 {QStringLiteral("r"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))},
                 {QStringLiteral("d"), BusinessDate}});
    tx.commit();
}

// Turns the columns of each row into text, so the values are really fetched and not just stepped
// over. The sum counts characters, not rows, and only gives the compiler a result it must keep.
// columns has to match the SELECT list: a smaller number would leave values unread.
int readAll(QSqlQuery& q, int columns)
{
    int n = 0;
    while (q.next())
        for (int c = 0; c < columns; ++c)
            n += q.value(c).toString().size();
    return n;
}

// The connection is opened before the loop and is not timed. An exception from f marks the bench
// as skipped with its message, so one failure does not end the program.
template <class F> void run(benchmark::State& state, F&& f)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        SystemClock clock;
        for (auto _ : state)
            f(db, clock);
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The rows the board derives from, read and nothing more.
void BM_FloorRowsFloor(benchmark::State& state)
{
    run(state, [](Db& db, Clock&) {
        QSqlQuery r = db.query(QStringLiteral("SELECT A.RoomDetailSN, A.RoomDetailName, A.Status, "
                                              "A.Memo, A.isSNRoomBed, A.DiningRoomSN, "
                                              "A.BedNumber, A.UseBedNumber FROM SN_RoomDetail A "
                                              "JOIN CY_DiningRoom B ON A.DiningRoomSN = "
                                              "B.DiningRoomSN WHERE A.MokuanID = :m AND "
                                              "A.isStop = 'n' ORDER BY A.RoomDetailSN"),
                               {{QStringLiteral("m"), QStringLiteral("SN")}});
        // The three reads yield 240 rooms, 120 technicians and 30 lines, 390 rows together.
        int n = readAll(r, 8);
        QSqlQuery t = db.query(QStringLiteral("SELECT SvrRoomID, WaiterCode, SvrShift, SvrTime, "
                                              "SvrHandID, Memo FROM SN_WaiterGroupOrder WHERE "
                                              "SvrStatus IN (1, 3, 6, 55, 99) AND SvrRoomID <> "
                                              ":none ORDER BY SvrRoomID, WaiterCode, "
                                              "WaiterGroupID"),
                               {{QStringLiteral("none"), QStringLiteral("")}});
        n += readAll(t, 6);
        QSqlQuery i = db.query(
            QStringLiteral("SELECT RoomID, DishName, BuyDishDate, SvrStartTime, RoomDetailSN FROM "
                           "CY_BuyDish WHERE isCheckout = 'n' AND Status IN ('1', '2', '3', '77') "
                           "AND isCancel = 'n' AND MokuanID = 'SN' AND isNeedRoom = 'y' AND "
                           "DishTypeFlag = 'TIM' AND BuyDishDate >= :d AND RoomID <> :none "
                           "ORDER BY RoomID, ShowOrder, BuyItemLsh"),
            {{QStringLiteral("d"), BusinessDate}, {QStringLiteral("none"), QStringLiteral("")}});
        n += readAll(i, 5);
        benchmark::DoNotOptimize(n);
    });
}

void BM_FloorBoard(benchmark::State& state)
{
    run(state, [](Db& db, Clock& clock) {
        // A new object per iteration makes its construction part of the timing and lets
        // queryCount() stand for one refresh, not a running sum.
        FloorBoardLogic board(db, clock);
        benchmark::DoNotOptimize(board.BuildRoomStatusList(QStringLiteral("all"), BusinessDate).size());
        g_boardQueries = board.queryCount();
    });
}

BENCHMARK(BM_FloorRowsFloor)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_FloorBoard)->Repetitions(BenchRepetitions)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_floorboard",
                         {QStringLiteral("kvbenchfloorboard"), true, seed},
                         [](const RatioReporter& r) {
                             std::printf("floor board refresh (%d room-beds, %d in use, %d "
                                         "technicians): %d queries\n",
                                         Rooms, InUse, Technicians, g_boardQueries);
                             r.printSpread("floor board refresh", "BM_FloorBoard",
                                           "BM_FloorRowsFloor",
                                           "reading its rooms, technicians and timed lines",
                                           "at most 3x");
                         });
}
