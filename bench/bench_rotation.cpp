// What a technician's clock costs the queue next to the cheapest write a station can make:
// one service started and ended (dispatch start, then the end placement with its
// renumbering) on a queue of 200 technicians who each stand in 5 groups, against one
// prepared one-row UPDATE ... RETURNING committed on its own, in the same run on the same
// database. SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST,
// PGPORT, PGUSER).
#include "app/Clock.h"
#include "db/Db.h"
#include "db/SchemaRunner.h"
#include "frontdesk/rotation/WaiterRotation.h"
#include "services/Guid.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <unistd.h>

using namespace korvane;

namespace {

constexpr int Technicians = 200;
constexpr int Groups = 5;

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

QString code(int i)
{
    return QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0'));
}
QString group(int g)
{
    return QStringLiteral("G%1").arg(g);
}

class BenchDatabase {
public:
    BenchDatabase()
    {
        const bool pg = ConnectionSettings::driverFromText(
                            qEnvironmentVariable("KORVANE_BENCH_DRIVER")) == DbDriver::Postgres;
        if (pg) {
            m_pgName = QStringLiteral("kvbenchrot_%1").arg(QCoreApplication::applicationPid());
            adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_pgName));
            settings = postgresSettings(m_pgName);
        } else {
            settings.driver = DbDriver::Sqlite;
            settings.database = m_dir.filePath(QStringLiteral("bench.db"));
            settings.createIfMissing = true;
        }
        Db db;
        db.open(settings);
        SchemaRunner::create(db, DatabaseKind::Branch, true);
        floorKey = NewGuidKey();
        Db::Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, "
                               "CurDay, CurLsh) VALUES (:k, 'FLOOR', '2000', '01', '01', '0')"),
                {{QStringLiteral("k"), floorKey}});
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

// The head of the first queue is dispatched and his clock ends: he goes to the tail and the
// 199 others move up one, so the next head is the next technician.
void BM_StartAndEnd(benchmark::State& state)
{
    try {
        Db db;
        db.open(g_db->settings);
        SystemClock clock;
        WaiterRotation engine(db, clock);
        const QString shift = QString::fromUtf8("轮钟");
        const QString item = QString::fromUtf8("足疗");
        int i = 0;
        for (auto _ : state) {
            const QString tech = code(i++ % Technicians);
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

BENCHMARK(BM_BareCommit)->UseRealTime();
BENCHMARK(BM_StartAndEnd)->UseRealTime();
BENCHMARK(BM_BareCommit)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                auto& best = perOp[run.run_name.function_name];
                const double t = run.GetAdjustedRealTime();
                best = best > 0 ? std::min(best, t) : t;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio() const
    {
        auto work = perOp.find("BM_StartAndEnd");
        auto floor = perOp.find("BM_BareCommit");
        if (work == perOp.end() || floor == perOp.end() || floor->second <= 0)
            return;
        std::printf("start and end one service (%d technicians, %d groups) / bare commit: %.2f "
                    "(goal: at most 3)\n",
                    Technicians, Groups, work->second / floor->second);
    }

private:
    std::map<std::string, double> perOp;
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
        reporter.printRatio();
        g_db = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_rotation: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
