// What a refresh of the two boards costs next to one indexed scan of the same rows, in the
// same run on the same database: the technician board of a group of 200 technicians (its
// build and its leave line; the engine's own refresh is measured apart) and the room board
// of 150 room-beds with 300 beds (the rooms read, then a page of 110 classified with the
// technicians and timed items in them). SQLite file by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/Clock.h"
#include "frontdesk/rotation/RoomBoardLogic.h"
#include "frontdesk/rotation/StatusBoardLogic.h"
#include "frontdesk/rotation/WaiterRotation.h"

#include <QSqlQuery>
#include <cstdio>

using namespace korvane;

namespace {

constexpr int Technicians = 200;
constexpr int Rooms = 150;

int g_waiterQueries = 0;
int g_roomQueries = 0;

void seed(Db& db)
{
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName) VALUES "
                           "('G1', 'G1')"));
    db.exec(QStringLiteral("INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName) VALUES "
                           "('D1', 'D1')"));
    for (int i = 0; i < Rooms; ++i)
        db.exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, "
                               "DiningRoomSN, MokuanID, BedNumber, UseBedNumber) VALUES (:r, :r, "
                               "'D1', 'SN', 2, :u)"),
                {{QStringLiteral("r"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))},
                 {QStringLiteral("u"), i % 3 == 0 ? 0 : 1}});
    for (int i = 0; i < Technicians; ++i) {
        const bool busy = i % 3 == 1;
        db.exec(
            QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, "
                           "WaiterName, SvrOrder, SvrStatus, SvrShift, SvrTime, SvrRoomID) "
                           "VALUES ('G1', :c, :c, :o, :s, :sh, :t, :r)"),
            {{QStringLiteral("c"), QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0'))},
             {QStringLiteral("o"), i + 1},
             {QStringLiteral("s"), busy ? 1 : 0},
             {QStringLiteral("sh"), busy ? QString::fromUtf8("轮钟") : QString::fromUtf8("空闲")},
             {QStringLiteral("t"), busy ? QStringLiteral("10:00-11:00") : QString()},
             {QStringLiteral("r"),
              busy ? QStringLiteral("R%1").arg(i % Rooms, 3, 10, QLatin1Char('0')) : QString()}});
    }
    tx.commit();
}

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

// The floor: the same rows read in one indexed scan.
void BM_IndexedScanWaiters(benchmark::State& state)
{
    run(state, [](Db& db, Clock&) {
        QSqlQuery q = db.query(QStringLiteral("SELECT WaiterCode, SvrStatus, SvrShift, SvrTime, "
                                              "SvrRoomID, SvrHandID, Memo, Sex, WaiterMemo FROM "
                                              "SN_WaiterGroupOrder WHERE WaiterGroupID = :g"),
                               {{QStringLiteral("g"), QStringLiteral("G1")}});
        // Every value read, as a board reads them.
        int n = 0;
        while (q.next())
            for (int i = 0; i < 8; ++i)
                n += int(q.value(i).toString().size());
        benchmark::DoNotOptimize(n);
    });
}

void BM_WaiterBoard(benchmark::State& state)
{
    run(state, [](Db& db, Clock& clock) {
        StatusBoardLogic board(db, clock);
        benchmark::DoNotOptimize(board.BuildWaiterBoard(QStringLiteral("G1")).size());
        benchmark::DoNotOptimize(board.leaveHintLine());
        g_waiterQueries = board.queryCount();
    });
}

void BM_WaiterBoardWithEngine(benchmark::State& state)
{
    run(state, [](Db& db, Clock& clock) {
        WaiterRotation(db, clock).RefreshWaiterBoard();
        StatusBoardLogic board(db, clock);
        benchmark::DoNotOptimize(board.BuildWaiterBoard(QStringLiteral("G1")).size());
        benchmark::DoNotOptimize(board.leaveHintLine());
    });
}

void BM_IndexedScanRooms(benchmark::State& state)
{
    run(state, [](Db& db, Clock&) {
        QSqlQuery q = db.query(QStringLiteral("SELECT RoomDetailSN, RoomDetailName, Status, Memo, "
                                              "isSNRoomBed, DiningRoomSN, BedNumber, UseBedNumber "
                                              "FROM SN_RoomDetail ORDER BY RoomDetailSN"));
        // Every value read, as a board reads them.
        int n = 0;
        while (q.next())
            for (int i = 0; i < 8; ++i)
                n += int(q.value(i).toString().size());
        benchmark::DoNotOptimize(n);
    });
}

void BM_RoomBoard(benchmark::State& state)
{
    run(state, [](Db& db, Clock& clock) {
        RoomBoardLogic board(db, clock);
        const QList<RoomRow> rooms = board.loadRooms(QString::fromUtf8("全部"));
        benchmark::DoNotOptimize(board.BuildRoomBoard(rooms, 0, RoomBoardLogic::PageSize).size());
        g_roomQueries = board.queryCount();
    });
}

BENCHMARK(BM_BareCommit)->UseRealTime();
BENCHMARK(BM_IndexedScanWaiters)->UseRealTime();
BENCHMARK(BM_WaiterBoard)->UseRealTime();
BENCHMARK(BM_WaiterBoardWithEngine)->UseRealTime();
BENCHMARK(BM_IndexedScanRooms)->UseRealTime();
BENCHMARK(BM_RoomBoard)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_boards", {QStringLiteral("kvbenchboards"), true, seed},
        [](const RatioReporter& r) {
            double ratio = r.ratio("BM_WaiterBoard", "BM_IndexedScanWaiters");
            if (ratio >= 0)
                std::printf("technician board refresh (%d technicians): %d queries, %.2f x one "
                            "indexed scan (goal: at most 3 queries, 3x)\n",
                            Technicians, g_waiterQueries, ratio);
            ratio = r.ratio("BM_WaiterBoardWithEngine", "BM_IndexedScanWaiters");
            if (ratio >= 0)
                std::printf("  with the engine's board refresh: %.2f x one indexed scan\n", ratio);
            ratio = r.ratio("BM_RoomBoard", "BM_IndexedScanRooms");
            if (ratio >= 0)
                std::printf("room board refresh (%d room-beds, %d beds): %d queries, %.2f x one "
                            "indexed scan (goal: at most 3 queries, 3x)\n",
                            Rooms, Rooms * 2, g_roomQueries, ratio);
        });
}
