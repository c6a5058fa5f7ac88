// What importing a terminal's collection file costs next to bare inserts on the raw driver
// in the same run on the same database: 100,000 punch lines, 10% of them already stored
// (a second collection of the day), imported in one transaction that skips the stored
// ones. Floor: 100,000 prepared INSERTs of fresh rows in one transaction on the raw driver.
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "BenchSupport.h"
#include "backoffice/hr/PunchCollection.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace korvane;

namespace {

constexpr int Lines = 100000;
constexpr int Stored = Lines / 10;

QString sn(int i)
{
    return QStringLiteral("%1").arg(1000 + i % 500, 4, 10, QChar(u'0'));
}

// Line i: machine 1, one of 500 employees, a punch a second from the first of March.
QString timeOf(int i)
{
    return QDateTime(QDate(2026, 3, 1), QTime(0, 0)).addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void storeFirstLines(Db& db)
{
    const QSqlDatabase h = db.handle();
    FloorStatement begin(h, QStringLiteral("BEGIN"));
    FloorStatement insert(h, QStringLiteral("INSERT INTO KQ_HistoryLog (MachineNo, EmployeSN, SKDateTime, HotelID)"
                                            " VALUES ('1', ?, ?, 'K01')"));
    FloorStatement commit(h, QStringLiteral("COMMIT"));
    begin.exec({});
    for (int i = 0; i < Stored; ++i)
        insert.exec({sn(i), timeOf(i)});
    commit.exec({});
}

void BM_PunchImport(benchmark::State& state)
{
    try {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("20260301.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the collection file");
        for (int i = 0; i < Lines; ++i)
            file.write((QStringLiteral("1,") + sn(i) + u',' + timeOf(i) + QStringLiteral("\r\n")).toUtf8());
        file.close();
        Db db;
        db.open(benchDatabase().settings);
        for (auto _ : state) {
            state.PauseTiming();
            db.exec(QStringLiteral("DELETE FROM KQ_HistoryLog"));
            storeFirstLines(db);
            state.ResumeTiming();
            runCounted("BM_PunchImport", db, [&] {
                PunchCollection c(db, QStringLiteral("K01"));
                const auto r = c.importLines(path, 0);
                if (r.imported != Lines - Stored || r.duplicates != Stored)
                    throw std::runtime_error("the import stored the wrong lines");
            });
        }
        state.SetItemsProcessed(state.iterations() * Lines);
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
        for (auto _ : state) {
            state.PauseTiming();
            db.exec(QStringLiteral("DELETE FROM KQ_HistoryLog"));
            state.ResumeTiming();
            runCounted("BM_RawInserts", h, [&] {
                FloorStatement begin(h, QStringLiteral("BEGIN"));
                FloorStatement insert(h, QStringLiteral("INSERT INTO KQ_HistoryLog (MachineNo, EmployeSN, SKDateTime,"
                                                        " HotelID, isTransfer, isBackup) VALUES ('1', ?, ?, 'K01', 'n', 'n')"));
                FloorStatement commit(h, QStringLiteral("COMMIT"));
                begin.exec({});
                for (int i = 0; i < Lines; ++i)
                    insert.exec({sn(i), timeOf(i)});
                commit.exec({});
            });
        }
        state.SetItemsProcessed(state.iterations() * Lines);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

#define PUNCH_BENCH(f) BENCHMARK(f)->Iterations(1)->Repetitions(BenchRepetitions)->UseRealTime()
PUNCH_BENCH(BM_RawInserts);
PUNCH_BENCH(BM_PunchImport);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_punchimport", {QStringLiteral("kvbenchpunchimport"), false, {}},
                         [](const RatioReporter& r) {
                             r.printSpread("importing 100,000 punches, 10% already stored", "BM_PunchImport",
                                           "BM_RawInserts", "100,000 bare inserts in one transaction on the raw driver",
                                           "at most 2x");
                         });
}
