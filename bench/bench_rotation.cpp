// What a technician's clock costs the queue next to the cheapest write a station can make:
// one service started and ended (dispatch start, then the end placement with its
// renumbering) on a queue of 200 technicians who each stand in 5 groups, against its
// floor, its round trips (two transactions of 4 and 6 statements) prepared once on the raw
// driver, and against the two events' two bare commits (one prepared one-row UPDATE ...
// RETURNING each), in the same run on the same database. SQLite file by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
//
// The ten round trips, and why a start and an end keep each:
//  start  1 BEGIN, 4 COMMIT: the start is one write of the technician's rows in every queue
//           he stands in, all or none;
//         2 his queues taken (FOR UPDATE on PostgreSQL) with the settings' stamp: the rows
//           the write is computed from are taken first (another station's dispatch of him
//           waits), and a stamp that changed means the rules read earlier are stale;
//         3 his rows written, the queue's own row conditional on his standing in it.
//  end    5 BEGIN, 10 COMMIT: the placement and the release are one change of the queue;
//         6 his queues taken again with the stamp: the queue has moved since the start;
//         7 his place and the queue's count read: the tail placement's numbers and whether
//           the queue is in its usual order (otherwise the renumbering path) come from
//           them, and reading them under the lock keeps them true until the commit;
//         8 the tail placement (his row to the end, those behind him up one);
//         9 his other queues released: which statement that is depends on the settings
//           (released, carried out or put back per queue), so it stays apart from 8.
// Folding 7 into 8 would move the usual-order check into the update and leave the
// renumbering path without the place it needs; the transaction pairs cannot merge, as the
// start and the end are two events minutes apart.
#include "BenchSupport.h"
#include "app/Clock.h"
#include "frontdesk/rotation/RotationSettings.h"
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

void startAndEnd(WaiterRotation& engine, const QString& tech)
{
    const QString shift = QString::fromUtf8("轮钟");
    engine.StartReservedWaiterService(QStringLiteral("2024-03-10"), QString(), shift, tech,
                                      group(1), QStringLiteral("10:00-11:00"), QStringLiteral("R1"),
                                      QStringLiteral("A1"), QString::fromUtf8("足疗"));
    if (engine
            .DecideEndPlacement(QStringLiteral("KP1"), QStringLiteral("n"), group(1), tech, shift,
                                QString(), QStringLiteral("A1"))
            .isEmpty())
        throw DbError(QStringLiteral("the technician was not placed"));
}

void BM_StartAndEnd(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        SystemClock clock;
        WaiterRotation engine(db, clock);
        for (auto _ : state) {
            const QString tech = code(g_dispatched++ % Technicians);
            runCounted("BM_StartAndEnd", db, [&] { startAndEnd(engine, tech); });
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Start and end are two events, so two commits.
void BM_TwoCommits(benchmark::State& state)
{
    qlonglong i = 0;
    runRawStatement(state, floorUpdateSql(), [&](Db&, QSqlQuery& q) {
        updateFloorRow(q, ++i);
        updateFloorRow(q, ++i);
    });
}

// A statement of the floor prepared once with the program's text, bound by name.
struct Named {
    QSqlQuery q;
    QString text;
    Named(const QSqlDatabase& h, const QString& sql) : q(h), text(sql)
    {
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(q.lastError().text(), sql);
    }
    QSqlQuery& exec(const Params& p)
    {
        for (auto it = p.begin(); it != p.end(); ++it)
            q.bindValue(u':' + it.key(), it.value());
        if (!q.exec())
            throw DbError(q.lastError().text(), text);
        return q;
    }
};

// The round trips of one start and end on the raw driver, each prepared once: the start's
// transaction (the technician's queues taken with the settings' stamp, his rows written
// with the spread to his other queues) and the end's (his queues taken, his place read, the
// tail placement and his other queues released).
void BM_SameRoundTrips(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const QSqlDatabase h = db.handle();
        const bool pg = db.driver() == DbDriver::Postgres;
        const QString beginText = pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
        QSqlQuery control(h);
        const auto send = [&](const QString& sql) {
            if (!control.exec(sql))
                throw DbError(control.lastError().text(), sql);
        };
        Named lock(h, QStringLiteral("SELECT WaiterGroupID, ") + RotationSettings::stampSql() +
                          QStringLiteral(
                              " FROM SN_WaiterGroup WHERE WaiterGroupID = :g OR WaiterGroupID IN "
                              "(SELECT WaiterGroupID FROM SN_WaiterGroupOrder WHERE WaiterCode = "
                              ":w) OR WaiterGroupID IN (SELECT WaiterGroupID FROM "
                              "SN_WaiterGroupBanCi WHERE WaiterCode = :w) ORDER BY WaiterGroupID") +
                          (pg ? QStringLiteral(" FOR UPDATE") : QString()));
        Named start(h, QStringLiteral(
                           "UPDATE SN_WaiterGroupOrder SET SvrStatus = CASE WHEN WaiterGroupID <> "
                           ":q THEN CAST(:ost AS INTEGER) ELSE CAST(:st AS INTEGER) END, SvrShift "
                           "= :s, OldSvrShift = CASE WHEN WaiterGroupID = :q THEN :os ELSE "
                           "OldSvrShift END, SvrTime = :t, SvrRoomID = :r, SvrHandID = :h, Memo = "
                           ":m WHERE WaiterCode = :w AND EXISTS (SELECT 1 FROM SN_WaiterGroupOrder "
                           "o WHERE o.WaiterGroupID = :q AND o.WaiterCode = :w)"));
        Named place(
            h, QStringLiteral("SELECT r.WaiterCode, r.SvrOrder, r.MvSvrOrder, r.SvrStatus, "
                              "r.OldSvrShift, s.n, s.usual FROM SN_WaiterGroupOrder r, (SELECT "
                              "COUNT(*) AS n, CASE WHEN COUNT(*) = COUNT(DISTINCT SvrOrder) AND "
                              "MIN(SvrOrder) = 1 AND MAX(SvrOrder) = COUNT(*) AND SUM(CASE WHEN "
                              "WaiterCode <> :w AND SvrStatus IN (2, 5, 66) THEN 1 ELSE 0 END) = 0 "
                              "THEN 1 ELSE 0 END AS usual FROM SN_WaiterGroupOrder WHERE "
                              "WaiterGroupID = :q) s WHERE r.WaiterGroupID = :q AND r.WaiterCode = "
                              ":w"));
        const QString busy = QStringLiteral("(1, 3, 6, 88, 99)");
        Named tail(
            h, QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = CASE WHEN WaiterCode = :t "
                              "THEN CAST(:n AS INTEGER) WHEN SvrOrder > CAST(:k AS INTEGER) THEN "
                              "SvrOrder - 1 ELSE SvrOrder END, MvSvrOrder = CASE WHEN WaiterCode = "
                              ":t THEN CAST(:mv AS INTEGER) WHEN SvrStatus NOT IN ") +
                   busy +
                   QStringLiteral(
                       " THEN 0 WHEN SvrOrder > CAST(:k AS INTEGER) THEN MvSvrOrder - 1 ELSE "
                       "MvSvrOrder END, SvrStatus = CASE WHEN WaiterCode = :t THEN CAST(:st AS "
                       "INTEGER) ELSE SvrStatus END, SvrShift = CASE WHEN WaiterCode = :t THEN :s "
                       "ELSE SvrShift END, OldSvrShift = CASE WHEN WaiterCode = :t THEN :os ELSE "
                       "OldSvrShift END, SvrTime = CASE WHEN WaiterCode = :t THEN :tm ELSE SvrTime "
                       "END, SvrRoomID = CASE WHEN WaiterCode = :t THEN :r ELSE SvrRoomID END, "
                       "SvrHandID = CASE WHEN WaiterCode = :t THEN :h ELSE SvrHandID END, Memo = "
                       "CASE WHEN WaiterCode = :t THEN :m ELSE Memo END WHERE WaiterGroupID = :q "
                       "AND (WaiterCode = :t OR SvrOrder > CAST(:k AS INTEGER) OR (SvrStatus NOT "
                       "IN ") +
                   busy + QStringLiteral(" AND MvSvrOrder <> 0))"));
        Named release(h, QStringLiteral(
                             "UPDATE SN_WaiterGroupOrder SET SvrStatus = 0, MvSvrOrder = 0, "
                             "SvrShift = :idle, SvrTime = '', SvrRoomID = '', SvrHandID = '', Memo "
                             "= '' WHERE WaiterCode = :w AND WaiterGroupID <> :q"));
        const QString shift = QString::fromUtf8("轮钟"), idle = QString::fromUtf8("空闲");
        const QString q1 = group(1), module = QStringLiteral("SN");
        const auto drain = [](QSqlQuery& q) {
            while (q.next()) {
            }
            q.finish();
        };
        for (auto _ : state) {
            const QString tech = code(g_dispatched++ % Technicians);
            runCounted("BM_SameRoundTrips", h, [&] {
                send(beginText);
                drain(lock.exec({{QStringLiteral("g"), q1},
                                 {QStringLiteral("w"), tech},
                                 {QStringLiteral("m"), module}}));
                if (start
                        .exec({{QStringLiteral("st"), 1},
                               {QStringLiteral("ost"), 1},
                               {QStringLiteral("s"), shift},
                               {QStringLiteral("os"), QString()},
                               {QStringLiteral("t"), QStringLiteral("10:00-11:00")},
                               {QStringLiteral("r"), QStringLiteral("R1")},
                               {QStringLiteral("h"), QStringLiteral("A1")},
                               {QStringLiteral("m"), QString::fromUtf8("足疗")},
                               {QStringLiteral("q"), q1},
                               {QStringLiteral("w"), tech}})
                        .numRowsAffected() != Groups)
                    throw DbError(QStringLiteral("floor: the start wrote no rows"));
                send(QStringLiteral("COMMIT"));
                send(beginText);
                drain(lock.exec({{QStringLiteral("g"), q1},
                                 {QStringLiteral("w"), tech},
                                 {QStringLiteral("m"), module}}));
                QSqlQuery& at =
                    place.exec({{QStringLiteral("q"), q1}, {QStringLiteral("w"), tech}});
                if (!at.next())
                    throw DbError(QStringLiteral("floor: no place"));
                const int order = at.value(1).toInt(), count = at.value(5).toInt();
                at.finish();
                tail.exec({{QStringLiteral("t"), tech},
                           {QStringLiteral("n"), count},
                           {QStringLiteral("k"), order},
                           {QStringLiteral("mv"), 0},
                           {QStringLiteral("st"), 0},
                           {QStringLiteral("s"), idle},
                           {QStringLiteral("os"), shift},
                           {QStringLiteral("tm"), QString()},
                           {QStringLiteral("r"), QString()},
                           {QStringLiteral("h"), QString()},
                           {QStringLiteral("m"), QString()},
                           {QStringLiteral("q"), q1}});
                release.exec({{QStringLiteral("idle"), idle},
                              {QStringLiteral("w"), tech},
                              {QStringLiteral("q"), q1}});
                send(QStringLiteral("COMMIT"));
            });
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_TwoCommits)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_SameRoundTrips)->Repetitions(BenchRepetitions)->UseRealTime();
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
            r.printSpread(qPrintable(what), "BM_StartAndEnd", "BM_SameRoundTrips",
                          "its round trips on the raw driver", "at most 2x");
            r.printSpread("  the same against two bare commits", "BM_StartAndEnd", "BM_TwoCommits",
                          "two commits", "at most 3x");
        });
}
