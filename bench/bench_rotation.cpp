// What a technician's clock costs the queue next to the cheapest write a station can make:
// one service started and ended (dispatch start, then the end placement with its
// renumbering) on a queue of 200 technicians who each stand in 5 groups, against its
// floor: the two events' two commits, each one prepared one-row UPDATE ... RETURNING on the
// raw driver, in the same run on the same database. SQLite file by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/Clock.h"
#include "frontdesk/rotation/WaiterRotation.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

using namespace korvane;

namespace {

constexpr int Technicians = 200;
constexpr int Groups = 5;

QString code(int i)
{
    return QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0'));
}
QString group(int g)
{
    return QStringLiteral("G%1").arg(g);
}

// Every technician stands in every group, in the same order.
void seedQueues(Db& db)
{
    Db::Transaction tx(db);
    for (int g = 1; g <= Groups; ++g) {
        db.exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName) "
                               "VALUES (:g, :g)"),
                {{QStringLiteral("g"), group(g)}});
        for (int i = 0; i < Technicians; ++i)
            db.exec(QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, "
                                   "WaiterCode, WaiterName, SvrOrder) VALUES (:g, :c, :c, :o)"),
                    {{QStringLiteral("g"), group(g)},
                     {QStringLiteral("c"), code(i)},
                     {QStringLiteral("o"), i + 1}});
    }
    tx.commit();
}

// The head of the first queue is dispatched and his clock ends: he goes to the tail and the
// 199 others move up one, so the next head is the next technician. The count runs on over
// the runs and repetitions, so every one dispatches the head.
int g_dispatched = 0;

void BM_StartAndEnd(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        SystemClock clock;
        WaiterRotation engine(db, clock);
        const QString shift = QString::fromUtf8("轮钟");
        const QString item = QString::fromUtf8("足疗");
        for (auto _ : state) {
            const QString tech = code(g_dispatched++ % Technicians);
            engine.StartReservedWaiterService(QStringLiteral("2024-03-10"), QString(), shift, tech,
                                              group(1), QStringLiteral("10:00-11:00"),
                                              QStringLiteral("R1"), QStringLiteral("A1"), item);
            if (engine
                    .DecideEndPlacement(QStringLiteral("KP1"), QStringLiteral("n"), group(1), tech,
                                        shift, QString(), QStringLiteral("A1"))
                    .isEmpty())
                throw DbError(QStringLiteral("the technician was not placed"));
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Start and end are two events, so two commits.
void BM_TwoCommits(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral(
                "UPDATE Sys_Maxlsh SET CurLsh = :n WHERE lshID = :k RETURNING CurLsh")))
            throw DbError(q.lastError().text());
        qlonglong i = 0;
        for (auto _ : state) {
            for (int commit = 0; commit < 2; ++commit) {
                q.bindValue(QStringLiteral(":n"), QString::number(++i));
                q.bindValue(QStringLiteral(":k"), benchDatabase().floorKey);
                if (!q.exec() || !q.next())
                    throw DbError(q.lastError().text());
                q.finish();
            }
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_TwoCommits)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_StartAndEnd)->Repetitions(BenchRepetitions)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_rotation", {QStringLiteral("kvbenchrot"), true, seedQueues},
        [](const RatioReporter& r) {
            const QString what =
                QStringLiteral("start and end one service (%1 technicians, %2 groups)")
                    .arg(Technicians)
                    .arg(Groups);
            r.printSpread(qPrintable(what), "BM_StartAndEnd", "BM_TwoCommits", "two commits",
                          "at most 3x");
        });
}
