// How much a serial number costs next to the cheapest write a station can make: one
// prepared one-row UPDATE ... RETURNING, reused on the raw driver (no Db in between) and
// committed on its own, on the same database, with 1 and with 8 connections at once.
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "db/Db.h"
#include "db/SchemaRunner.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <unistd.h>

using namespace korvane;

namespace {

ConnectionSettings postgresSettings(const QString& database)
{
    ConnectionSettings s;
    s.driver = DbDriver::Postgres;
    s.server = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("PGPORT");
    s.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    s.database = database;
    return s;
}

// A branch database of its own for the run, with one row for the floor's updates.
class BenchDatabase {
public:
    BenchDatabase()
    {
        const bool pg = ConnectionSettings::driverFromText(
                            qEnvironmentVariable("KORVANE_BENCH_DRIVER")) == DbDriver::Postgres;
        if (pg) {
            m_pgName = QStringLiteral("kvbench_%1").arg(QCoreApplication::applicationPid());
            adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_pgName));
            settings = postgresSettings(m_pgName);
        } else {
            settings.driver = DbDriver::Sqlite;
            settings.database = m_dir.filePath(QStringLiteral("bench.db"));
            settings.createIfMissing = true;
        }
        Db db;
        db.open(settings);
        SchemaRunner::create(db, DatabaseKind::Branch, false);
        floorKey = NewGuidKey();
        db.exec(QStringLiteral("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, "
                               "CurDay, CurLsh) VALUES (:k, 'FLOOR', '2000', '01', '01', '0')"),
                {{QStringLiteral("k"), floorKey}});
        settings.createIfMissing = false;
    }
    ~BenchDatabase()
    {
        if (!m_pgName.isEmpty())
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    }
    QString describe() const
    {
        return settings.driver == DbDriver::Postgres
                   ? QStringLiteral("PostgreSQL ") + m_pgName
                   : QStringLiteral("SQLite ") + settings.database;
    }

    ConnectionSettings settings;
    QString floorKey;

private:
    static void adminExec(const QString& sql)
    {
        Db admin;
        admin.open(postgresSettings(QStringLiteral("postgres")));
        admin.exec(sql);
    }
    QTemporaryDir m_dir;
    QString m_pgName;
};

BenchDatabase* g_db = nullptr;

// Each benchmark thread is one station with its own connection.
template <typename Step> void runStation(benchmark::State& state, Step step)
{
    try {
        Db db;
        db.open(g_db->settings);
        qlonglong i = 0;
        for (auto _ : state)
            step(db, ++i);
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_BareCommit(benchmark::State& state)
{
    try {
        Db db;
        db.open(g_db->settings);
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral(
                "UPDATE Sys_Maxlsh SET CurLsh = :n WHERE lshID = :k RETURNING CurLsh")))
            throw DbError(q.lastError().text());
        qlonglong i = 0;
        for (auto _ : state) {
            q.bindValue(QStringLiteral(":n"), QString::number(++i));
            q.bindValue(QStringLiteral(":k"), g_db->floorKey);
            if (!q.exec() || !q.next())
                throw DbError(q.lastError().text());
            q.finish();
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_Serial(benchmark::State& state)
{
    const QDate day(2024, 3, 9);
    runStation(state, [&](Db& db, qlonglong) { nextSerial(db, QStringLiteral("BENCH"), day, 4); });
}

// Interleaved so both are measured under the same conditions of the same run.
BENCHMARK(BM_BareCommit)->Threads(1)->UseRealTime();
BENCHMARK(BM_Serial)->Threads(1)->UseRealTime();
BENCHMARK(BM_BareCommit)->Threads(8)->UseRealTime();
BENCHMARK(BM_Serial)->Threads(8)->UseRealTime();

// Keeps the time per operation of every run so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                perOp[{run.run_name.function_name, run.threads}] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const
    {
        for (int threads : {1, 8}) {
            auto serial = perOp.find({"BM_Serial", threads});
            auto floor = perOp.find({"BM_BareCommit", threads});
            if (serial == perOp.end() || floor == perOp.end() || floor->second <= 0)
                continue;
            std::printf("serial number / bare commit, %d connection%s: %.2f\n", threads,
                        threads == 1 ? "" : "s", serial->second / floor->second);
        }
    }

private:
    std::map<std::pair<std::string, int>, double> perOp;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        BenchDatabase db;
        g_db = &db;
        std::printf("database: %s\n", qPrintable(db.describe()));
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatios();
        g_db = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_serials: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
