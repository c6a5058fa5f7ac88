// Entering the card-type discount tab: the synchronisation of 10 card types, 9 modules
// and 40 item categories (3,600 discount rows, already there after the first run, as on
// every later entry) against the same set-based upserts prepared on the raw driver in one
// transaction. SQLite file by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "backoffice/members/CardTypeRules.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace korvane;

namespace {

const char* const kModules[][2] = {{"CY", "isInCY"}, {"HT", "isInHT"},   {"YH", "isInYH"},
                                   {"QP", "isInQP"}, {"SN", "isInSN"},   {"MZ", "isInMZ"},
                                   {"DT", "isInDT"}, {"JSF", "isInJSF"}, {"XMB", "isInXMB"}};
constexpr int Types = 10;
constexpr int Categories = 40;

QStringList typeIds()
{
    QStringList ids;
    for (int t = 0; t < Types; ++t)
        ids << QStringLiteral("SYS24031000%1").arg(t, 2, 10, QLatin1Char('0'));
    return ids;
}

QString category(int c)
{
    return QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
}

// Every category has an item in every module; KF is among the active modules and gets none.
void seed(Db& db)
{
    Db::Transaction tx(db);
    for (int c = 0; c < Categories; ++c) {
        db.exec(
            QStringLiteral("INSERT INTO CY_DishType (DishTypeSN, DishTypeName) VALUES (:s, :n)"),
            {{QStringLiteral("s"), category(c)},
             {QStringLiteral("n"), QStringLiteral("类别%1").arg(c)}});
        QString flags, marks;
        for (const auto& m : kModules) {
            flags += QStringLiteral(", ") + QLatin1String(m[1]);
            marks += QStringLiteral(", 'y'");
        }
        db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN%1) VALUES "
                               "(:d, :n, :s%2)")
                    .arg(flags, marks),
                {{QStringLiteral("d"), QStringLiteral("D%1").arg(c)},
                 {QStringLiteral("n"), QStringLiteral("项目%1").arg(c)},
                 {QStringLiteral("s"), category(c)}});
    }
    tx.commit();
}

// Every upsert of a run leaves 3,600 dead row versions on PostgreSQL: each side starts
// from the table vacuumed, so the one measured second does not pay for the first's.
void vacuumed(Db& db)
{
    if (db.driver() == DbDriver::Postgres)
        db.exec(QStringLiteral("VACUUM ANALYZE HY_CardTypeAgio"));
}

void BM_SyncCardTypeDiscounts(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        vacuumed(db);
        const QStringList ids = typeIds();
        for (auto _ : state)
            benchmark::DoNotOptimize(members::SyncCardTypeDiscounts(db, ids, QStringLiteral("H1")));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The writes the sync makes, known beforehand: the same set-based upsert per active module
// and kind of category, each prepared once on the raw driver, in one transaction. The
// module list is read before the measure; the sync reads it on every entry.
void BM_RawUpsert(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        vacuumed(db);
        const QSqlDatabase h = db.handle();
        FloorStatement begin(h, db.driver() == DbDriver::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        const QStringList ids = typeIds();
        QStringList typeRows;
        for (int i = 0; i < ids.size(); ++i)
            typeRows << QStringLiteral("SELECT CAST(? AS VARCHAR(32)) AS CardTypeID");
        QStringList active;
        QSqlQuery modules = db.query(
            QStringLiteral("SELECT BusinessType FROM Sys_BuziType WHERE isMokuan = 'm' AND isStop "
                           "= 'n' ORDER BY BusinessType"));
        while (modules.next())
            active << modules.value(0).toString();
        modules.finish();
        struct Upsert {
            std::unique_ptr<FloorStatement> statement;
            QVariantList values;
        };
        std::vector<Upsert> upserts;
        for (const auto& m : kModules) {
            if (!active.contains(QLatin1String(m[0])))
                continue;
            const QString f = QLatin1String(m[1]);
            const QString dishes =
                QStringLiteral("SELECT DishTypeSN AS Code, MAX(DishTypeName) AS Name FROM "
                               "CY_DishType D WHERE EXISTS (SELECT 1 FROM CY_DishDetail I WHERE "
                               "I.DishTypeSN = D.DishTypeSN AND I.%1 = 'y') GROUP BY DishTypeSN")
                    .arg(f);
            const QString goods =
                QStringLiteral(
                    "SELECT GoodsTypeID AS Code, MAX(GoodsTypeName) AS Name FROM CK_GoodsType G "
                    "WHERE "
                    "TypeFlag = 'YJL' AND LENGTH(GoodsTypeID) = 8 AND EXISTS (SELECT 1 FROM "
                    "CK_Goods "
                    "I WHERE I.GoodsTypeID = G.GoodsTypeID AND I.%1 = 'y') GROUP BY GoodsTypeID")
                    .arg(f);
            for (const auto& [kind, categories] :
                 {std::pair{"NOR", dishes}, std::pair{"WAT", goods}}) {
                Upsert u;
                u.statement = std::make_unique<FloorStatement>(
                    h, QStringLiteral(
                           "INSERT INTO HY_CardTypeAgio (CardTypeID, MokuanID, ItemTypeFalg, "
                           "ItemTypeID, ItemTypeName, ItemAgio, isStop, HotelID, isTransfer, "
                           "isBackup) SELECT T.CardTypeID, ?, ?, C.Code, C.Name, 1, 'n', ?, 'n', "
                           "'n' FROM (%1) T, (%2) C WHERE 1 = 1 ORDER BY T.CardTypeID, C.Code ON "
                           "CONFLICT (CardTypeID, MokuanID, ItemTypeFalg, ItemTypeID) DO UPDATE "
                           "SET ItemTypeName = excluded.ItemTypeName, HotelID = excluded.HotelID, "
                           "isTransfer = 'n', isBackup = 'n'")
                           .arg(typeRows.join(QStringLiteral(" UNION ALL ")), categories));
                u.values << QLatin1String(m[0]) << QLatin1String(kind) << QStringLiteral("H1");
                for (const QString& t : ids)
                    u.values << t;
                upserts.push_back(std::move(u));
            }
        }
        for (auto _ : state) {
            begin.exec({});
            for (Upsert& u : upserts)
                u.statement->exec(u.values);
            commit.exec({});
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

#define CARDTYPE_BENCH(f) BENCHMARK(f)->Iterations(5)->Repetitions(BenchRepetitions)->UseRealTime()
CARDTYPE_BENCH(BM_RawUpsert);
CARDTYPE_BENCH(BM_SyncCardTypeDiscounts);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_cardtypes", {QStringLiteral("kvbenchcardtypes"), true, seed},
        [](const RatioReporter& r) {
            Db db;
            db.open(benchDatabase().settings);
            const int n = countStatements(
                db, [&] { members::SyncCardTypeDiscounts(db, typeIds(), QStringLiteral("H1")); });
            std::printf("statements of one sync: %s (floor: the same upserts, "
                        "without the module read, with BEGIN and COMMIT: 20)\n",
                        statementsText(n).c_str());
            r.printSpread("card-type discount sync (3,600 rows)", "BM_SyncCardTypeDiscounts",
                          "BM_RawUpsert", "the same set-based upserts on the raw driver",
                          "at most 2x");
        });
}
