// What the order window's item search costs: a code prefix and a pinyin prefix over 2,500
// front-desk items and 2,500 bar goods, against the floor of each: the same prefix looked
// up in the one column and case that holds it, one SELECT per table (items, and goods with
// their bar and price rows) prepared once on the raw driver, over the same rows and indexes,
// in the same run on the same database. Each search's 99th percentile is printed too. SQLite file
// by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "frontdesk/ordering/BuyItemLogic.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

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

// Every search's time, per benchmark, for the percentiles.
std::map<std::string, std::vector<double>> g_latencyMs;

// `make` gives, on the station's connection, the step that runs one search.
template <typename Make> void runStation(benchmark::State& state, const char* name, Make make)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        auto step = make(db);
        std::vector<double>& latency = g_latencyMs[name];
        const std::string counted = std::string("BM_") + name;
        QElapsedTimer timer;
        int i = 0;
        for (auto _ : state) {
            timer.start();
            runCounted(counted, db, [&] { step(db, ++i); });
            latency.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

QString codePrefix(int i)
{
    return QStringLiteral("XM%1").arg(i % (Items / 10), 4, 10, QLatin1Char('0'));
}

QString pinyinPrefix(int i)
{
    return pinyin(i).left(2).toLower();
}

// The floor: the prefix ranges the search must try over each table (a code as typed and in
// capitals, a pinyin also in small letters: the one box takes either), prepared once on the
// raw driver and its values read as the search reads them. `text` is typed in small letters
// or as a code is stored.
QStringList distinct(const QStringList& l)
{
    QStringList out;
    for (const QString& v : l)
        if (!out.contains(v))
            out << v;
    return out;
}

class TwoBranchSearch {
public:
    TwoBranchSearch(Db& db, const QString& sample) : m_q(db.handle())
    {
        m_codes = int(distinct({sample, sample.toUpper()}).size());
        m_pinyins = int(distinct({sample, sample.toUpper(), sample.toLower()}).size());
        // Each database at its fastest: SQLite plans when it prepares; PostgreSQL keeps one
        // plan for a statement only when the values are out of its sight.
        const QString range =
            db.driver() == DbDriver::Postgres
                ? QStringLiteral("(%1 >= (SELECT CAST(? AS VARCHAR)) AND %1 < (SELECT CAST(? AS "
                                 "VARCHAR)) AND %1 LIKE (SELECT CAST(? AS VARCHAR)) ESCAPE '!')")
                : QStringLiteral("(%1 >= ? AND %1 < ? AND %1 LIKE ? ESCAPE '!')");
        const auto conditions = [&](const QString& code, const QString& pinyin) {
            QStringList c;
            for (int i = 0; i < m_codes; ++i)
                c << range.arg(code);
            for (int i = 0; i < m_pinyins; ++i)
                c << range.arg(pinyin);
            return u'(' + c.join(QStringLiteral(" OR ")) + u')';
        };
        m_q.setForwardOnly(true);
        const QString sql =
            QStringLiteral("SELECT DishSN, DishName, pinyinma, 'NOR', DishTypeSN FROM "
                           "CY_DishDetail WHERE ") +
            conditions(QStringLiteral("DishSN"), QStringLiteral("pinyinma")) +
            QStringLiteral(" AND isStop = 'n' AND isInSN = 'y' UNION SELECT A.GoodsID, "
                           "A.GoodsName, A.pinyinma, 'WAT', A.GoodsTypeID FROM CK_Goods A WHERE ") +
            conditions(QStringLiteral("A.GoodsID"), QStringLiteral("A.pinyinma")) +
            QStringLiteral(" AND A.isWater = 'y' AND A.isStop = 'n' AND A.isInSN = 'y' AND EXISTS "
                           "(SELECT 1 FROM CK_GoodsStockByWarehouse B WHERE B.GoodsID = "
                           "A.GoodsID AND B.WarehouseID = ?) AND EXISTS (SELECT 1 FROM "
                           "CK_WaterPrice C WHERE C.GoodsID = A.GoodsID AND C.MokuanID = 'SN') "
                           "ORDER BY 4, 1");
        if (!m_q.prepare(sql))
            throw DbError(m_q.lastError().text(), sql);
    }
    int run(const QString& text)
    {
        QStringList texts = distinct({text, text.toUpper()});
        texts += distinct({text, text.toUpper(), text.toLower()});
        if (texts.size() != m_codes + m_pinyins)
            throw DbError(QStringLiteral("floor: another number of variants"));
        int i = 0;
        for (int branch = 0; branch < 2; ++branch)
            for (const QString& t : std::as_const(texts)) {
                m_q.bindValue(i++, t);
                m_q.bindValue(i++, t + QString::fromUcs4(U"\U0010FFFF"));
                m_q.bindValue(i++, prefixPattern(t));
            }
        m_q.bindValue(i, QStringLiteral("BAR1"));
        if (!m_q.exec())
            throw DbError(m_q.lastError().text(), m_q.lastQuery());
        int n = 0;
        while (m_q.next())
            n += int(m_q.value(0).toString().size() + m_q.value(1).toString().size() +
                     m_q.value(2).toString().size() + m_q.value(3).toString().size() +
                     m_q.value(4).toString().size());
        m_q.finish();
        return n;
    }

private:
    QSqlQuery m_q;
    int m_codes = 0, m_pinyins = 0;
};

int readFound(const QList<FoundItem>& found)
{
    int n = 0;
    for (const FoundItem& f : found)
        n += int(f.ItemID.size() + f.ItemName.size() + f.PinYinMa.size() + f.ItemTypeFlag.size() +
                 f.ItemTypeID.size());
    return n;
}

void BM_CodeFloor(benchmark::State& state)
{
    runStation(state, "CodeFloor", [](Db& db) {
        return [floor = std::make_shared<TwoBranchSearch>(db, codePrefix(0))](Db&, int i) {
            benchmark::DoNotOptimize(floor->run(codePrefix(i)));
        };
    });
}

void BM_SearchByCode(benchmark::State& state)
{
    runStation(state, "SearchByCode", [](Db&) {
        return [](Db& db, int i) {
            benchmark::DoNotOptimize(
                readFound(searchOrderItems(db, codePrefix(i), QStringLiteral("BAR1"))));
        };
    });
}

void BM_PinyinFloor(benchmark::State& state)
{
    runStation(state, "PinyinFloor", [](Db& db) {
        return [floor = std::make_shared<TwoBranchSearch>(db, pinyinPrefix(0))](
                   Db&, int i) { benchmark::DoNotOptimize(floor->run(pinyinPrefix(i))); };
    });
}

void BM_SearchByPinyin(benchmark::State& state)
{
    runStation(state, "SearchByPinyin", [](Db&) {
        return [](Db& db, int i) {
            benchmark::DoNotOptimize(
                readFound(searchOrderItems(db, pinyinPrefix(i), QStringLiteral("BAR1"))));
        };
    });
}

BENCHMARK(BM_CodeFloor)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_SearchByCode)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_PinyinFloor)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_SearchByPinyin)->Repetitions(BenchRepetitions)->UseRealTime();

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    BenchDatabase::Options options{QStringLiteral("kvbench_ordering"), false, seedItems};
    return runBenchmarks(argc, argv, "bench_ordering", options, [](const RatioReporter& r) {
        r.printSpread("item search by code (5,000 items and goods)", "BM_SearchByCode",
                      "BM_CodeFloor", "the code and pinyin prefix ranges it must try", "at most 2x");
        r.printSpread("item search by pinyin", "BM_SearchByPinyin", "BM_PinyinFloor",
                      "the code and pinyin prefix ranges it must try", "at most 2x");
        for (const auto& [name, ms] : g_latencyMs) {
            std::printf("%s: %zu searches, median %.3f ms, p99 %.3f ms (goal: p99 < 10 ms)\n",
                        name.c_str(), ms.size(), percentile(ms, 0.5), percentile(ms, 0.99));
            RatioSpread p99;
            p99.min = p99.median = p99.max = percentile(ms, 0.99);
            recordRatio(name + ": p99 ms", "< 10", p99);
        }
    });
}
