// Entering the card-type discount tab: the synchronisation of 10 card types, 9 modules
// and 40 item categories (3,600 discount rows, already there after the first run, as on
// every later entry) against the same rows upserted by one prepared statement on the raw
// driver in one transaction. SQLite file by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "backoffice/members/CardTypeRules.h"

#include <cstdio>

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
        db.exec(QStringLiteral("INSERT INTO CY_DishType (DishTypeSN, DishTypeName) VALUES (:s, :n)"),
                {{QStringLiteral("s"), category(c)}, {QStringLiteral("n"), QStringLiteral("类别%1").arg(c)}});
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

void BM_SyncCardTypeDiscounts(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const QStringList ids = typeIds();
        for (auto _ : state)
            benchmark::DoNotOptimize(members::SyncCardTypeDiscounts(db, ids, QStringLiteral("H1")));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The same 3,600 rows, known beforehand, by one prepared upsert and one commit.
void BM_RawUpsert(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const QSqlDatabase h = db.handle();
        FloorStatement begin(h, db.driver() == DbDriver::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement upsert(
            h, QStringLiteral(
                   "INSERT INTO HY_CardTypeAgio (CardTypeID, MokuanID, ItemTypeFalg, ItemTypeID, "
                   "ItemTypeName, ItemAgio, isStop, HotelID, isTransfer, isBackup) VALUES (?, ?, "
                   "'NOR', ?, ?, 1, 'n', ?, 'n', 'n') ON CONFLICT (CardTypeID, MokuanID, "
                   "ItemTypeFalg, ItemTypeID) DO UPDATE SET ItemTypeName = excluded.ItemTypeName, "
                   "HotelID = excluded.HotelID, isTransfer = 'n', isBackup = 'n'"));
        const QStringList ids = typeIds();
        for (auto _ : state) {
            begin.exec({});
            for (const auto& m : kModules)
                for (const QString& t : ids)
                    for (int c = 0; c < Categories; ++c)
                        upsert.exec({t, QLatin1String(m[0]), category(c),
                                     QStringLiteral("类别%1").arg(c), QStringLiteral("H1")});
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
    return runBenchmarks(argc, argv, "bench_cardtypes", {QStringLiteral("kvbenchcardtypes"), true, seed},
                         [](const RatioReporter& r) {
                             r.printSpread("card-type discount sync (3,600 rows)",
                                           "BM_SyncCardTypeDiscounts", "BM_RawUpsert",
                                           "the same rows by one prepared upsert", "at most 2x");
                         });
}
