// What a refresh of the two boards costs next to a floor that reads the same rows with the
// same statements and does nothing else with them, in the same run on the same database:
// the technician board of a group of 200 technicians (its build and its leave line, with and
// without the engine's own refresh before it, the engine kept as the window keeps it) against
// the group's rows and the roster's leave rows; the room board of 150 room-beds with 300
// beds (the rooms read, then a page of 110 classified with the technicians and timed items
// in them) against the rooms, the technicians in service and the timed room items. SQLite
// file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/Clock.h"
#include "frontdesk/rotation/RoomBoardLogic.h"
#include "frontdesk/rotation/StatusBoardLogic.h"
#include "frontdesk/rotation/WaiterRotation.h"

#include <QDate>
#include <QSqlQuery>
#include <cstdio>
#include <optional>

using namespace korvane;

namespace {

// Of these, 67 are seeded as in service (i % 3 == 1). Those from 151 up wrap round onto rooms that
// already have one, so 17 of the 50 occupied rooms hold two technicians.
constexpr int Technicians = 200;
constexpr int Rooms = 150;

// Overwritten on each iteration of BM_WaiterBoard and printed by main after the run; it stays 0
// when a filter leaves that benchmark out.
int g_waiterQueries = 0;

// Unset or not a whole number falls back to 30. Zero or a negative number is taken as given and
// seeds no history, as the loop in seed() then never runs. main prints the same value beside the
// ratio.
int historyDays()
{
    bool ok = false;
    const int days = qEnvironmentVariableIntValue("KORVANE_BENCH_HISTORY_DAYS", &ok);
    return ok ? days : 30;
}
int g_roomQueries = 0;

// The rows go in under one transaction and the statistics are gathered after it, so the planner
// sees the table sizes that the benchmarks will query.
void seed(Db& db)
{
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName) VALUES "
                           "('G1', 'G1')"));
    // The room floor joins each room to its dining room, so without this row it would read no
    // rooms at all.
    db.exec(QStringLiteral("INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName) VALUES "
                           "('D1', 'D1')"));
    // Every third room has no bed in use, the others one of two. The zero-padded number makes text
    // order the same as numeric order: R002 comes before R010.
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
    // The settled history of timed room items (KORVANE_BENCH_HISTORY_DAYS days, 30 by
    // default, 300 lines a day), which a board must not read its way through.
    const QDate today = QDate::currentDate();
    // Counts down to 1, so the newest history is yesterday's and today gets none. The lines match
    // the floor's filter on timed items except that they are checked out and, from two days back,
    // too old.
    for (int d = historyDays(); d >= 1; --d) {
        QStringList rows;
        // One date shared by the day's 300 rows; with a key and a room for each row, a day's
        // statement carries 601 named values.
        Params p{{QStringLiteral("d"), today.addDays(-d).toString(QStringLiteral("yyyy-MM-dd"))}};
        for (int i = 0; i < 300; ++i) {
            const QString n = QString::number(i);
            // Day and index together keep the key unique over the whole history, such as H30-0 and
            // H1-299.
            p.insert(u'k' + n, QStringLiteral("H%1-%2").arg(d).arg(i));
            // 300 lines over 150 rooms give each room two lines a day.
            p.insert(u'r' + n, QStringLiteral("R%1").arg(i % Rooms, 3, 10, QLatin1Char('0')));
            // arg() replaces every %1 at once, so row 7 becomes (:k7, :k7, :r7, ... :r7): the key
            // fills two columns and the room two others.
            rows << QStringLiteral("(:k%1, :k%1, :r%1, 'bed', :d, '10:00', 'y', '1', 'n', 'SN',"
                                   " 'y', 'TIM', :r%1)")
                        .arg(n);
        }
        // One INSERT for each day, so the default history of 9,000 lines takes 30 statements.
        db.exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomID, DishName,"
                               " BuyDishDate, SvrStartTime, isCheckOut, Status, isCancel,"
                               " MokuanID, isNeedRoom, DishTypeFlag, RoomDetailSN) VALUES %1")
                    .arg(rows.join(u", ")),
                p);
    }
    // Only the variable's presence counts, so even "0" drops the index. It goes before ANALYZE, so
    // the statistics are gathered without it.
    if (qEnvironmentVariableIsSet("KORVANE_BENCH_WITHOUT_OPEN_INDEX"))
        db.exec(QStringLiteral("DROP INDEX CY_BuyDish_Open"));
    tx.commit();
    // As the program does at its start.
    if (db.driver() == DbDriver::Sqlite) {
        // Has to come before ANALYZE, which then samples roughly this many rows of each index
        // instead of scanning all of it.
        db.exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
        db.exec(QStringLiteral("ANALYZE"));
    } else {
        db.exec(QStringLiteral("ANALYZE"));
    }
}

// Opens the connection before the timed loop, so connecting is not measured, and hands the same Db
// and clock to every iteration. An exception from opening or from `f` ends up as the benchmark's
// error text instead of ending the program.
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

// Every value of every row read, as a board reads them.
int readAll(QSqlQuery& q, int columns)
{
    // Summing the text lengths makes the result depend on every value. `columns` must match the
    // SELECT list: a smaller number leaves columns unread, and a larger one adds only empty values
    // without an error.
    int n = 0;
    while (q.next())
        for (int i = 0; i < columns; ++i)
            n += int(q.value(i).toString().size());
    return n;
}

// The floor of the technician board: the group's rows in board order and the leave rows.
void BM_WaiterRowsFloor(benchmark::State& state)
{
    // The floor goes through Db as the board does, unlike BM_BareCommit, so the ratio shows the
    // board's own work and not the cost of the Db layer.
    run(state, [](Db& db, Clock&) {
        QSqlQuery q = db.query(QStringLiteral("SELECT WaiterCode, SvrStatus, SvrShift, SvrTime, "
                                              "SvrRoomID, SvrHandID, Memo, Sex, WaiterMemo FROM "
                                              "SN_WaiterGroupOrder WHERE WaiterGroupID = :g "
                                              "ORDER BY SvrOrder, WaiterCode"),
                               {{QStringLiteral("g"), QStringLiteral("G1")}});
        int n = readAll(q, 9);
        QSqlQuery l = db.query(QStringLiteral("SELECT DISTINCT A.WaiterCode FROM "
                                              "SN_WaiterGroupBanCi A JOIN SN_WaiterGroup B ON "
                                              "A.WaiterGroupID = B.WaiterGroupID WHERE "
                                              "A.SvrStatus IN (2, 5) AND B.MokuanID = :m"),
                               {{QStringLiteral("m"), QStringLiteral("SN")}});
        n += readAll(l, 1);
        benchmark::DoNotOptimize(n);
    });
}

void BM_WaiterBoard(benchmark::State& state)
{
    run(state, [](Db& db, Clock& clock) {
        // A new board for each iteration, so its construction is timed and nothing it holds
        // carries over to the next refresh. The query count is read last, to take in the leave
        // line as well.
        StatusBoardLogic board(db, clock);
        benchmark::DoNotOptimize(board.BuildWaiterBoard(QStringLiteral("G1")).size());
        benchmark::DoNotOptimize(board.leaveHintLine());
        g_waiterQueries = board.queryCount();
    });
}

void BM_WaiterBoardWithEngine(benchmark::State& state)
{
    // Declared outside the lambda so that it lasts over the iterations, but built in the first
    // one, because the Db and clock it needs exist only inside run().
    std::optional<WaiterRotation> engine;
    run(state, [&](Db& db, Clock& clock) {
        if (!engine)
            engine.emplace(db, clock);
        // Refreshed before the board is built, as a separate step of the timed work. No query
        // count is kept here, so the printed one is for the board without the engine.
        engine->RefreshWaiterBoard();
        StatusBoardLogic board(db, clock);
        benchmark::DoNotOptimize(board.BuildWaiterBoard(QStringLiteral("G1")).size());
        benchmark::DoNotOptimize(board.leaveHintLine());
    });
}

// The floor of the room board: the rooms, the technicians in service and the timed items.
void BM_RoomRowsFloor(benchmark::State& state)
{
    run(state, [](Db& db, Clock& clock) {
        QSqlQuery r = db.query(QStringLiteral("SELECT A.RoomDetailSN, A.RoomDetailName, A.Status, "
                                              "A.Memo, A.isSNRoomBed, A.DiningRoomSN, "
                                              "A.BedNumber, A.UseBedNumber FROM SN_RoomDetail A "
                                              "JOIN CY_DiningRoom B ON A.DiningRoomSN = "
                                              "B.DiningRoomSN WHERE A.MokuanID = :m AND "
                                              "A.isStop = 'n' ORDER BY A.RoomDetailSN"),
                               {{QStringLiteral("m"), QStringLiteral("SN")}});
        int n = readAll(r, 8);
        // Seeded technicians in service have status 1 and match; the free ones have status 0 and
        // drop out, which leaves 67 rows.
        QSqlQuery t = db.query(QStringLiteral("SELECT SvrRoomID, WaiterCode, SvrShift, SvrTime, "
                                              "SvrHandID, Memo FROM SN_WaiterGroupOrder WHERE "
                                              "SvrStatus IN (1, 3, 6, 55, 99) AND SvrRoomID <> "
                                              ":none ORDER BY SvrRoomID, WaiterCode, "
                                              "WaiterGroupID"),
                               {{QStringLiteral("none"), QStringLiteral("")}});
        n += readAll(t, 6);
        // Dates are compared as yyyy-MM-dd text, whose order is date order. The bound is
        // yesterday, so an item still open from the day before counts too. The seeded history is
        // all checked out and adds no rows, only the work of passing over it.
        QSqlQuery i = db.query(
            QStringLiteral("SELECT RoomID, DishName, BuyDishDate, SvrStartTime, RoomDetailSN FROM "
                           "CY_BuyDish WHERE isCheckOut = 'n' AND Status IN ('1', '2', '3', '77') "
                           "AND isCancel = 'n' AND MokuanID = 'SN' AND isNeedRoom = 'y' AND "
                           "DishTypeFlag = 'TIM' AND BuyDishDate >= :y AND RoomID <> '' ORDER BY "
                           "RoomID, ShowOrder"),
            {{QStringLiteral("y"),
              clock.now().date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))}});
        n += readAll(i, 5);
        benchmark::DoNotOptimize(n);
    });
}

void BM_RoomBoard(benchmark::State& state)
{
    run(state, [](Db& db, Clock& clock) {
        RoomBoardLogic board(db, clock);
        const QList<RoomRow> rooms = board.loadRooms(QString::fromUtf8("全部"));
        // All the rooms are loaded, but only the first page is classified, while the floor reads
        // every room's rows.
        benchmark::DoNotOptimize(board.BuildRoomBoard(rooms, 0, RoomBoardLogic::PageSize).size());
        g_roomQueries = board.queryCount();
    });
}

// Wall-clock time is needed because PostgreSQL does its work in a server process, which this
// process's CPU time would leave out.
BENCHMARK(BM_WaiterRowsFloor)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_WaiterBoard)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_WaiterBoardWithEngine)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_RoomRowsFloor)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_RoomBoard)->Repetitions(BenchRepetitions)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // `true` is withSeeds; the head-office options keep their defaults, so no second database is
    // asked for. The lambda runs after the benchmarks, when the query counts are filled in.
    return runBenchmarks(
        argc, argv, "bench_boards", {QStringLiteral("kvbenchboards"), true, seed},
        [](const RatioReporter& r) {
            std::printf("technician board refresh (%d technicians): %d queries\n", Technicians,
                        g_waiterQueries);
            // The reporter finds runs by function name, so these strings must follow any renaming
            // of the benchmarks, or the line has no ratio to show.
            r.printSpread("technician board refresh", "BM_WaiterBoard", "BM_WaiterRowsFloor",
                          "reading its rows", "at most 2x");
            // Measured against the same floor as the line above, so the difference between the two
            // ratios is what the engine's refresh adds.
            r.printSpread("  with the engine's board refresh", "BM_WaiterBoardWithEngine",
                          "BM_WaiterRowsFloor", "reading the board's rows", "at most 2x");
            // Two beds a room, as seed() inserts them. The history length and the dropped index
            // are printed because the ratio can only be compared between runs that share them.
            std::printf("room board refresh (%d room-beds, %d beds, %d days of settled history%s):"
                        " %d queries\n",
                        Rooms, Rooms * 2, historyDays(),
                        qEnvironmentVariableIsSet("KORVANE_BENCH_WITHOUT_OPEN_INDEX")
                            ? ", without the open-lines index"
                            : "",
                        g_roomQueries);
            r.printSpread("room board refresh", "BM_RoomBoard", "BM_RoomRowsFloor",
                          "reading its rooms, technicians and timed items", "at most 2x");
        });
}
