// What a check-in of a party costs next to the cheapest write a station can make: four
// hand-tags added as pending rows and confirmed together, each with its bound admission
// line, against one prepared one-row UPDATE committed on the raw driver, in the same run
// on the same database. SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres
// (PGHOST, PGPORT, PGUSER).
#include "app/AppContext.h"
#include "db/Db.h"
#include "db/SchemaRunner.h"
#include "frontdesk/shell/BoundAdmissionLogic.h"
#include "frontdesk/shell/CheckInLogic.h"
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

const QStringList kParty{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003"),
                         QStringLiteral("004")};

class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

// A branch database of its own for the run: four tags bound to an admission ticket with a
// special price, and one row for the floor's updates.
class BenchDatabase {
public:
    BenchDatabase()
    {
        const bool pg = ConnectionSettings::driverFromText(
                            qEnvironmentVariable("KORVANE_BENCH_DRIVER")) == DbDriver::Postgres;
        if (pg) {
            m_pgName = QStringLiteral("kvbench_checkin_%1").arg(QCoreApplication::applicationPid());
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
        db.exec(QStringLiteral(
            "INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, UnitID, Price, isInSN)"
            " VALUES ('MP001', '成人门票', '01', '位', 128, 'y')"));
        db.exec(QStringLiteral(
            "INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price, isAgio, AgioRate)"
            " VALUES ('MP001', 'SN', 128, 'y', 0.9)"));
        db.exec(QStringLiteral(
            "INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemTypeFlg, UnitID, MokuanID,"
            " Price, StartTime, EndTime, Xq1, Xq2, Xq3, Xq4, Xq5, Xq6, Xq7)"
            " VALUES ('T1', 'MP001', 'NOR', '位', 'SN', 98, '00:00', '23:59',"
            " 'y', 'y', 'y', 'y', 'y', 'y', 'y')"));
        for (const QString& tag : kParty)
            db.exec(QStringLiteral(
                        "INSERT INTO SN_handBrand (handBrandSN, handBrandName, HandTypeID,"
                        " HandCardCode, isBindItem, BindItemID, BindItemName) VALUES (:t, :t,"
                        " 'HT01', :c, 'y', 'MP001', '成人门票')"),
                    {{QStringLiteral("t"), tag}, {QStringLiteral("c"), QStringLiteral("C") + tag}});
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

// One press of the check-in page: four tags typed, then confirmed with their admission lines.
void BM_CheckInParty(benchmark::State& state)
{
    try {
        SilentPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        QTemporaryDir dir;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.setMachineName(QStringLiteral("BENCH"));
        ctx.branch().open(g_db->settings);
        Dataset list;
        CheckInLogic logic(ctx, list);
        BoundAdmission bound(ctx);
        const QString today = clock.today().toString(QStringLiteral("yyyy-MM-dd"));
        logic.setBusinessDay(today, QStringLiteral("早班"));
        logic.LoadPendingHands();
        for (auto _ : state) {
            for (const QString& tag : kParty)
                if (!logic.AddPendingHand(tag, {}).isEmpty())
                    throw DbError(QStringLiteral("tag %1 refused").arg(tag));
            const CheckInResult r = logic.Confirm(
                {}, today, QStringLiteral("早班"),
                [&](const QString& k, const QString& t) { bound.AddBoundItem(k, t); });
            if (r.confirmed != kParty.size())
                throw DbError(QStringLiteral("party not confirmed"));
            state.PauseTiming();
            // Checkout is not part of the measure: the tags become free for the next party.
            ctx.branch().exec(
                QStringLiteral(
                    "UPDATE CY_OpenDisk SET Status = '4', isCheckout = 'y' WHERE KTSN = :k"),
                {{QStringLiteral("k"), r.ktsn}});
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_BareCommit)->UseRealTime();
BENCHMARK(BM_CheckInParty)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                perOp[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio() const
    {
        auto party = perOp.find("BM_CheckInParty");
        auto floor = perOp.find("BM_BareCommit");
        if (party == perOp.end() || floor == perOp.end() || floor->second <= 0)
            return;
        std::printf("check-in of 4 tags with admission lines / bare commit: %.1f\n",
                    party->second / floor->second);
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
        std::fprintf(stderr, "bench_checkin: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
