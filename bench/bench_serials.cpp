// How much a serial number costs next to its own statement prepared once on the raw driver
// (no Db in between) and next to the cheapest write a station can make (a prepared one-row
// UPDATE ... RETURNING), each committed on its own, on the same database, with 1 and with
// 8 connections at once.
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "BenchSupport.h"
#include "services/SerialNumbers.h"

#include <cstdio>

using namespace korvane;

namespace {

// Each benchmark thread is one station with its own connection.
template <typename Step> void runStation(benchmark::State& state, Step step)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        qlonglong i = 0;
        for (auto _ : state)
            step(db, ++i);
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_Serial(benchmark::State& state)
{
    const QDate day(2024, 3, 9);
    runStation(state, [&](Db& db, qlonglong) {
        runCounted("BM_Serial", db, [&] { nextSerial(db, QStringLiteral("BENCH"), day, 4); });
    });
}

// The serial's own statement, prepared once on the raw driver and committed on its own: the
// same work without the program in between.
void BM_RawSerial(benchmark::State& state)
{
    qlonglong i = 0;
    runRawStatement(
        state,
        QStringLiteral("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, CurLsh) "
                       "VALUES (?, 'BENCH', '2024', '03', '09', '1') "
                       "ON CONFLICT (LshCode, CurYear, CurMonth, CurDay) DO UPDATE "
                       "SET CurLsh = CAST(CAST(Sys_Maxlsh.CurLsh AS INTEGER) + 1 AS VARCHAR(20)) "
                       "RETURNING CurLsh"),
        [&](Db& db, QSqlQuery& q) {
            runCounted("BM_RawSerial", db, [&] {
                q.bindValue(0, db.connectionName() + u'-' + QString::number(++i));
                if (!q.exec() || !q.next())
                    throw DbError(q.lastError().text());
                q.finish();
            });
        });
}

// Interleaved so both are measured under the same conditions of the same run.
BENCHMARK(BM_BareCommit)->Threads(1)->UseRealTime();
BENCHMARK(BM_RawSerial)->Threads(1)->UseRealTime();
BENCHMARK(BM_Serial)->Threads(1)->UseRealTime();
BENCHMARK(BM_BareCommit)->Threads(8)->UseRealTime();
BENCHMARK(BM_RawSerial)->Threads(8)->UseRealTime();
BENCHMARK(BM_Serial)->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_serials", {QStringLiteral("kvbench")}, [](const RatioReporter& r) {
            for (int threads : {1, 8}) {
                r.printRatios(threads == 1
                                  ? "serial number / its statement on the raw driver, 1 connection"
                                  : "serial number / its statement on the raw driver, 8 "
                                    "connections (goal <= 1.2 on SQLite)",
                              "BM_Serial", "BM_RawSerial", threads);
                r.printRatios(
                    threads == 1
                        ? "serial number / bare commit, 1 connection"
                        : "serial number / bare commit, 8 connections",
                    "BM_Serial", "BM_BareCommit", threads);
            }
        });
}
