// What the order window's item search costs: a code prefix and a pinyin prefix over 2,500
// front-desk items and 2,500 bar goods, against one indexed SELECT of an item by its code,
// in the same run on the same database. SQLite file by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "frontdesk/ordering/BuyItemLogic.h"

#include <cstdio>

using namespace korvane;

namespace {

constexpr int Items = 2500;
constexpr int Goods = 2500;

// Pinyin of two letters per item spread over the alphabet, so a two-letter prefix finds a
// handful of rows, as a desk's typed initials do.
QString pinyin(int i)
{
    return QString(QChar(u'A' + i % 26)) + QChar(u'A' + (i / 26) % 26) + QString::number(i % 7);
}

void seedItems(Db& db)
{
    Db::Transaction tx(db);
    for (int i = 0; i < Items; ++i) {
        const QString code = QStringLiteral("XM%1").arg(i, 5, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, pinyinma, "
                               "isInSN, isStop) VALUES (:c, :n, 'XM', :py, 'y', 'n')"),
                {{QStringLiteral("c"), code},
                 {QStringLiteral("n"), QStringLiteral("项目%1").arg(i)},
                 {QStringLiteral("py"), pinyin(i)}});
        db.exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price) "
                               "VALUES (:c, 'SN', 10)"),
                {{QStringLiteral("c"), code}});
    }
    for (int i = 0; i < Goods; ++i) {
        const QString code = QStringLiteral("YL%1").arg(i, 5, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, pinyinma, "
                               "isWater, isStop, isInSN) VALUES (:c, :n, '0001000001', :py, 'y', "
                               "'n', 'y')"),
                {{QStringLiteral("c"), code},
                 {QStringLiteral("n"), QStringLiteral("酒水%1").arg(i)},
                 {QStringLiteral("py"), pinyin(i + 13)}});
        db.exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, Price) VALUES (:c, "
                               "'SN', 12)"),
                {{QStringLiteral("c"), code}});
        db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID) "
                               "VALUES (:c, 'BAR1')"),
                {{QStringLiteral("c"), code}});
    }
    tx.commit();
    // A venue's statistics know its tables; a freshly filled one does not yet.
    db.exec(QStringLiteral("ANALYZE"));
}

template <typename Step> void runStation(benchmark::State& state, Step step)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        int i = 0;
        for (auto _ : state)
            step(db, ++i);
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_IndexedSelect(benchmark::State& state)
{
    runStation(state, [](Db& db, int i) {
        QSqlQuery q = db.query(QStringLiteral("SELECT DishSN, DishName, pinyinma FROM "
                                              "CY_DishDetail WHERE DishSN = :c"),
                               {{QStringLiteral("c"),
                                 QStringLiteral("XM%1").arg(i % Items, 5, 10, QLatin1Char('0'))}});
        while (q.next())
            benchmark::DoNotOptimize(q.value(0));
    });
}

void BM_SearchByCode(benchmark::State& state)
{
    runStation(state, [](Db& db, int i) {
        const QString prefix =
            QStringLiteral("XM%1").arg(i % (Items / 10), 4, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(searchOrderItems(db, prefix, QStringLiteral("BAR1")).size());
    });
}

void BM_SearchByPinyin(benchmark::State& state)
{
    runStation(state, [](Db& db, int i) {
        benchmark::DoNotOptimize(
            searchOrderItems(db, pinyin(i).left(2).toLower(), QStringLiteral("BAR1")).size());
    });
}

BENCHMARK(BM_IndexedSelect)->Threads(1)->UseRealTime();
BENCHMARK(BM_SearchByCode)->Threads(1)->UseRealTime();
BENCHMARK(BM_SearchByPinyin)->Threads(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    BenchDatabase::Options options{QStringLiteral("kvbench_ordering"), false, seedItems};
    return runBenchmarks(argc, argv, "bench_ordering", options, [](const RatioReporter& r) {
        for (const char* work : {"BM_SearchByCode", "BM_SearchByPinyin"}) {
            const double ratio = r.ratio(work, "BM_IndexedSelect");
            if (ratio >= 0)
                std::printf("%s / one indexed SELECT: %.2f\n", work + 3, ratio);
        }
    });
}
