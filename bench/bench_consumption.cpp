// What the stock windows' recipe consumption and the month's cost run cost: (a) consuming
// 20,000 settled lines of 50 items with 5 recipe goods each, against the least it must
// send (the lines read and marked, the recipes read, each table's rows in one statement) in
// one transaction on the raw driver; (b) costing 200,000 consumed lines of a month against one grouped read of their
// items, one of the recipes and one statement writing their costs in one transaction.
// Ratios as min/median/max over the repetitions. SQLite file by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "backoffice/warehouse/StockPosting.h"

#include <QHash>
#include <QMap>

using namespace korvane;

namespace {

// The sizes give 50 x 5 = 250 recipe rows and 20,000 / 50 = 400 lines of the day for each item.
// The texts printed in main repeat the line counts and the recipe goods, so they must be changed
// along with these.
constexpr int kItems = 50, kRecipeGoods = 5, kGoods = 100, kDepartments = 10;
constexpr int kConsumeLines = 20000, kCostLines = 200000;
const QString kDay = QStringLiteral("2024-03-10");

QString item(int i)
{
    return QStringLiteral("IT%1").arg(i, 3, 10, QLatin1Char('0'));
}
QString goods(int i)
{
    return QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'));
}

void seed(Db& db)
{
    Db::Transaction tx(db);
    db.exec(QStringLiteral(
        "INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 500)"));
    for (int g = 0; g < kGoods; ++g)
        db.exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice,"
                               " WasteRate) VALUES (:g, :g, 1000, 50, 0.2)"),
                {{QStringLiteral("g"), goods(g)}});
    // The steps 7 and 13 spread the recipes over the goods: item 0 uses goods 0, 13, 26, 39 and
    // 52, item 1 uses 7, 20, 33, 46 and 59. Within an item the five never coincide, while 250
    // recipe rows over 100 goods mean that items share goods and their usage has to be summed.
    for (int i = 0; i < kItems; ++i)
        for (int r = 0; r < kRecipeGoods; ++r)
            db.exec(QStringLiteral("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID,"
                                   " MatchNum, KeyID) VALUES (:k, :i, 'NOR', :g, 40, 'U1')"),
                    {{QStringLiteral("k"), QStringLiteral("R%1-%2").arg(i).arg(r)},
                     {QStringLiteral("i"), item(i)},
                     {QStringLiteral("g"), goods((i * 7 + r * 13) % kGoods)}});
    // The month's consumed lines to cost, then the day's lines to consume.
    const auto lines = [&](const QString& prefix, int count, const QString& consumed,
                           bool monthly) {
        for (int n = 0; n < count; ++n)
            db.exec(
                QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName,"
                               " DishTypeFlag, Number, Price, AgioRate, isCancel, isCheckOut,"
                               " isCanCleft, isCpbAudit, CheckoutDate, ProducePartID)"
                               " VALUES (:k, 'KB', :i, :i, 'NOR', 2, 30, 1, 'n', 'y', 'y', :c,"
                               " :d, :p)"),
                {{QStringLiteral("k"), prefix + QString::number(n).rightJustified(6, u'0')},
                 {QStringLiteral("i"), item(n % kItems)},
                 {QStringLiteral("c"), consumed},
                 {QStringLiteral("d"),
                  monthly ? QStringLiteral("2024-02-%1").arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
                          : kDay},
                 {QStringLiteral("p"), QStringLiteral("K%1").arg(n % kDepartments)}});
    };
    // The prefixes keep the keys of the two sets apart. The month's lines are seeded as consumed,
    // so although they are older than the day they stay out of the floor's read, which wants
    // isCpbAudit 'n'. The day's lines in turn lie outside the costed month.
    lines(QStringLiteral("M"), kCostLines, QStringLiteral("y"), true);
    lines(QStringLiteral("D"), kConsumeLines, QStringLiteral("n"), false);
    tx.commit();
}

// The day's lines made unconsumed again for the next round.
void resetDay(Db& db)
{
    // Just the marks go back. Stock and day-log rows keep what earlier rounds booked, so a later
    // round adds to rows that already exist.
    db.exec(QStringLiteral("UPDATE CY_BuyDish SET isCpbAudit = 'n' WHERE CheckoutDate = :d"),
            {{QStringLiteral("d"), kDay}});
}

void BM_Consume(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        for (auto _ : state) {
            state.PauseTiming();
            // The reset stays outside the timing but has to come before each round: the round
            // before marked the lines consumed, and without it the next would find nothing to do.
            resetDay(db);
            state.ResumeTiming();
            if (!warehouse::ItemToGoodsCleft(db).SplitSoldItemsToGoods(kDay))
                throw DbError(QStringLiteral("consumption failed"));
        }
        state.SetItemsProcessed(state.iterations() * kConsumeLines);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The floor, the least the consumption must send: the lines held and read, marked in
// batches of 400, every recipe in one read, then the goods' totals, the stock rows and the
// day-log rows each in one statement of all their rows, in one transaction.
void BM_ConsumeFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        QSqlDatabase h = db.handle();
        // The two databases hold the lines differently. SQLite has no FOR UPDATE, so BEGIN
        // IMMEDIATE locks out other writers before the read; PostgreSQL starts plainly and locks
        // the rows it reads through the clause added to readSql.
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        FloorStatement begin(h,
                             sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        QSqlQuery read(h);
        read.setForwardOnly(true);
        // The date test takes the day and anything older, so the February lines pass it too;
        // isCpbAudit = 'n' is what leaves just the day's 20,000.
        const QString readSql =
            QStringLiteral(
                "SELECT BuyItemLsh, DishSN, DishTypeFlag, ProducePartID, Number FROM CY_BuyDish"
                " WHERE isCanCleft = 'y' AND isCancel = 'n' AND isCheckOut = 'y' AND isCpbAudit = "
                "'n'"
                " AND CheckoutDate <= ? ORDER BY BuyItemLsh") +
            (sqlite ? QString() : QStringLiteral(" FOR UPDATE"));
        read.prepare(readSql);
        QStringList marks;
        for (int i = 0; i < 400; ++i)
            marks << QStringLiteral("?");
        FloorStatement mark(h, QStringLiteral("UPDATE CY_BuyDish SET isCpbAudit = 'y' WHERE"
                                              " isCpbAudit = 'n' AND BuyItemLsh IN (%1)")
                                   .arg(marks.join(u", ")));
        // Every item's recipe in one read.
        FloorStatement recipe(
            h, QStringLiteral("SELECT d.ItemID, d.ItemTypeFlag, d.GoodsID, d.MatchNum, g.WasteRate,"
                              " t.TransformNumber, g.NowAvgPrice FROM CY_DishDatum d JOIN"
                              " Sys_UnitTransform t ON t.KeyID = d.KeyID JOIN CK_Goods g ON"
                              " g.GoodsID = d.GoodsID ORDER BY d.ItemID, d.GoodsID"));
        // EXCLUDED is the row that could not go in because its key exists. The amounts bound are
        // negative, so a first use creates a stock row below zero and a later one lowers it by the
        // same addition.
        const QString stockSql = QStringLiteral(
            "INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES %1"
            " ON CONFLICT (GoodsID, WarehouseID) DO UPDATE SET RealNumber ="
            " CK_GoodsStockByWarehouse.RealNumber + EXCLUDED.RealNumber");
        const QString logSql = QStringLiteral(
            "INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
            " isDbOrNlDbOrPd, InNumber, InMoney, OutNumber, OutMoney, RealNumber, RealMoney,"
            " isTransfer, isBackup) VALUES %1 ON CONFLICT (GoodsID, WarehouseID, BillType,"
            " CreateDate, isDbOrNlDbOrPd) DO UPDATE SET InNumber = 0, InMoney = 0, OutNumber ="
            " CK_GoodsChangeLog.OutNumber + EXCLUDED.OutNumber, OutMoney ="
            " CK_GoodsChangeLog.OutMoney + EXCLUDED.OutMoney, RealNumber ="
            " CK_GoodsChangeLog.RealNumber + EXCLUDED.RealNumber, RealMoney ="
            " CK_GoodsChangeLog.RealMoney + EXCLUDED.RealMoney, isTransfer = 'n', isBackup = 'n'");
        for (auto _ : state) {
            state.PauseTiming();
            resetDay(db);
            state.ResumeTiming();
            begin.exec({});
            struct Line {
                QString key, item, kind, department;
                double number;
            };
            QList<Line> lines;
            read.bindValue(0, kDay);
            if (!read.exec())
                throw DbError(read.lastError().text(), readSql);
            while (read.next())
                lines.append({read.value(0).toString(), read.value(1).toString(),
                              read.value(2).toString(), read.value(3).toString(),
                              read.value(4).toDouble()});
            read.finish();
            for (int first = 0; first < lines.size(); first += 400) {
                QVariantList keys;
                // A last batch that isn't full is filled up with empty keys, which equal no seeded
                // key, to match the 400 placeholders of the prepared statement. Here 20,000 lines
                // make exactly 50 full batches; 20,001 would make a 51st with one key and 399
                // fillers.
                for (int i = first; i < first + 400; ++i)
                    keys << (i < lines.size() ? lines[i].key : QString());
                mark.exec(keys);
            }
            QHash<QString, QList<std::tuple<QString, double, double>>> recipes;
            if (!recipe.q.exec())
                throw DbError(recipe.q.lastError().text(), recipe.text);
            while (recipe.q.next()) {
                // Waste and unit factor turn a recipe amount into the goods' own unit: (1 - 0.2) x
                // 500 = 400, so 40 becomes 40 / 400 = 0.1 and costs 50 x 0.1 = 5 a portion. The
                // waste rate must stay below 1 and the factor above 0, or the division gives no
                // usable result.
                const double d = (1 - recipe.q.value(4).toDouble()) * recipe.q.value(5).toDouble();
                recipes[recipe.q.value(0).toString() + u'|' + recipe.q.value(1).toString()].append(
                    {recipe.q.value(2).toString(), recipe.q.value(3).toDouble() / d,
                     recipe.q.value(6).toDouble() * recipe.q.value(3).toDouble() / d});
            }
            recipe.q.finish();
            // Usage is totalled twice, per goods and per goods with department. A QMap starts a
            // missing number at zero, so += needs no check, and it hands its keys out sorted,
            // which gives the statements the same row order in every round.
            QMap<QString, double> perGoods;
            QMap<std::pair<QString, QString>, std::pair<double, double>> perStock;
            for (const Line& l : lines) {
                const auto it = recipes.constFind(l.item + u'|' + l.kind);
                if (it == recipes.cend())
                    continue;
                for (const auto& [g, q, c] : *it) {
                    // A line of 2 portions adds 2 x 0.1 = 0.2 of the goods and 2 x 5 = 10 of cost.
                    // Over an item's 400 lines that is 80 and 4,000 in its department.
                    perGoods[g] += l.number * q;
                    auto& [sq, sm] = perStock[{g, l.department}];
                    sq += l.number * q;
                    sm += l.number * c;
                }
            }
            // Each table's rows in one statement, as the consumption batches them.
            {
                QStringList rows;
                QVariantList values;
                for (auto g = perGoods.cbegin(); g != perGoods.cend(); ++g) {
                    // Without the cast PostgreSQL would take a bare parameter in VALUES as text
                    // and couldn't subtract it.
                    rows << QStringLiteral("(?, CAST(? AS NUMERIC(18,4)))");
                    values << g.key() << g.value();
                }
                // The right-hand sides of an UPDATE see the old row, so SumMoney repeats the
                // subtraction and doesn't use the new RealNumber: with 1000 in stock and 80 used,
                // 920 remain, worth 920 x 50 = 46,000. Both databases name the columns of VALUES
                // column1 and column2. The text depends on how many goods were used, so it is
                // prepared within the round.
                FloorStatement totals(
                    h, QStringLiteral("UPDATE CK_Goods SET RealNumber = CK_Goods.RealNumber -"
                                      " v.column2, SumMoney = (CK_Goods.RealNumber - v.column2) *"
                                      " CK_Goods.NowAvgPrice FROM (VALUES %1) AS v WHERE"
                                      " CK_Goods.GoodsID = v.column1")
                           .arg(rows.join(u", ")));
                totals.exec(values);
            }
            {
                QStringList stockRows, logRows;
                QVariantList stockValues, logValues;
                for (auto s = perStock.cbegin(); s != perStock.cend(); ++s) {
                    const auto& [q, money] = s.value();
                    stockRows << QStringLiteral("(?, ?, CAST(? AS NUMERIC(18,4)))");
                    stockValues << s.key().first << s.key().second << -q;
                    logRows << QStringLiteral(
                        "(?, ?, 'CPBHS', ?, 'n', 0, 0, CAST(? AS NUMERIC(18,4)), CAST(? AS"
                        " NUMERIC(18,4)), CAST(? AS NUMERIC(18,4)), CAST(? AS NUMERIC(18,4)),"
                        " 'n', 'n')");
                    // Seven values a row, in the order of the placeholders: the usage goes out as
                    // positive amounts and into RealNumber and RealMoney as negative ones. With
                    // 250 pairs that makes 1,750 parameters in one statement.
                    logValues << s.key().first << s.key().second << kDay << q << money << -q
                              << -money;
                }
                FloorStatement stock(h, stockSql.arg(stockRows.join(u", ")));
                stock.exec(stockValues);
                FloorStatement log(h, logSql.arg(logRows.join(u", ")));
                log.exec(logValues);
            }
            commit.exec({});
        }
        state.SetItemsProcessed(state.iterations() * kConsumeLines);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_CostMonth(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        for (auto _ : state)
            if (!warehouse::ItemToGoodsCleft(db).CostSoldItems(QStringLiteral("2024-02-01"),
                                                               QStringLiteral("2024-02-29")))
                throw DbError(QStringLiteral("costing failed"));
        state.SetItemsProcessed(state.iterations() * kCostLines);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The floor: in one transaction, one pass reading the month's consumed lines and one
// statement writing every line's two costs, each item's known beforehand (what the costing
// writes, without its recipe and usage reads).
void BM_CostMonthFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        // Shared by the read and the write so that both choose the same lines. It starts with a
        // space and has no WHERE or AND of its own, and its two dates are the last placeholders in
        // both statements, so they must be bound last.
        static const QString costed = QStringLiteral(
            " isCanCleft = 'y' AND isCancel = 'n' AND isCheckOut = 'y' AND isCpbAudit = 'y'"
            " AND CheckoutDate >= ? AND CheckoutDate <= ?");
        FloorStatement begin(h,
                             sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        // What the costing must read: the period's items (grouped, not their lines, which
        // it never reads) and their recipes with the goods' prices, in one statement each.
        FloorStatement read(h, QStringLiteral("SELECT DishSN, DishTypeFlag FROM CY_BuyDish WHERE") +
                                   costed + QStringLiteral(" GROUP BY DishSN, DishTypeFlag"));
        FloorStatement recipes(
            h, QStringLiteral("SELECT d.ItemID, d.GoodsID, d.MatchNum, g.WasteRate,"
                              " t.TransformNumber, g.NowAvgPrice FROM CY_DishDatum d JOIN"
                              " Sys_UnitTransform t ON t.KeyID = d.KeyID JOIN CK_Goods g ON"
                              " g.GoodsID = d.GoodsID WHERE d.ItemTypeFlag = 'NOR'"));
        QStringList cost, real, keys;
        QVariantList costValues, realValues, keyValues;
        // Each item gets a WHEN branch for either cost, with made-up values: item 0 gets 10.25 and
        // 10.75, item 49 gets 59.25 and 59.75. The list real takes over the branch just added to
        // cost, so the two keep the same form.
        for (int i = 0; i < kItems; ++i) {
            cost << QStringLiteral(" WHEN DishSN = ? AND DishTypeFlag = 'NOR' THEN CAST(? AS"
                                   " NUMERIC(18,4))");
            real << cost.last();
            keys << QStringLiteral("?");
            costValues << item(i) << QStringLiteral("%1.25").arg(10 + i);
            realValues << item(i) << QStringLiteral("%1.75").arg(10 + i);
            keyValues << item(i);
        }
        // ELSE leaves the costs of a line of another kind as they are; a CASE without it would set
        // them to NULL. The IN list keeps lines of other items from being rewritten at all.
        FloorStatement write(
            h, QStringLiteral("UPDATE CY_BuyDish SET ChengBen = CASE%1 ELSE ChengBen"
                              " END, RealChengBen = CASE%2 ELSE RealChengBen END"
                              " WHERE DishSN IN (%3) AND")
                       .arg(cost.join(QString()), real.join(QString()), keys.join(u", ")) +
                   costed);
        const QVariantList period{QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29")};
        // The order follows the placeholders from left to right: 50 x 2 for the first CASE, 50 x 2
        // for the second, 50 keys and 2 dates, 252 in all. Moving a clause in the text means
        // moving its values here.
        const QVariantList writeValues = costValues + realValues + keyValues + period;
        for (auto _ : state) {
            begin.exec({});
            benchmark::DoNotOptimize(read.read(period));
            benchmark::DoNotOptimize(recipes.read({}));
            // The rows changed must be the month's whole 200,000; a filter that missed some would
            // make the floor look cheaper than it is.
            if (write.exec(writeValues) != kCostLines)
                throw DbError(QStringLiteral("floor: not every line costed"));
            commit.exec({});
        }
        state.SetItemsProcessed(state.iterations() * kCostLines);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_Consume)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(2);
BENCHMARK(BM_ConsumeFloor)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(2);
BENCHMARK(BM_CostMonth)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(2);
BENCHMARK(BM_CostMonthFloor)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_consumption", {QStringLiteral("kvbench_consumption"), false, seed},
        [](const RatioReporter& r) {
            r.printRatios("consuming 20,000 lines of 5 recipe goods / its reads and"
                          " marks, and each table's rows in one statement, on the raw"
                          " driver (goal <= 3x)",
                          "BM_Consume", "BM_ConsumeFloor");
            Db db;
            db.open(benchDatabase().settings);
            // The last timed round left the day consumed, so without this reset the counted
            // consumption would find no lines and show too few statements.
            resetDay(db);
            const int consume = countStatements(
                db, [&] { warehouse::ItemToGoodsCleft(db).SplitSoldItemsToGoods(kDay); });
            const int cost = countStatements(db, [&] {
                warehouse::ItemToGoodsCleft(db).CostSoldItems(QStringLiteral("2024-02-01"),
                                                              QStringLiteral("2024-02-29"));
            });
            // The floor of 5 belongs to the costing: BEGIN, the grouped items, the recipes, the
            // one UPDATE and COMMIT.
            std::printf(
                "statements of one consumption: %s; of one month's costing: %s (floor: 5)\n",
                statementsText(consume).c_str(), statementsText(cost).c_str());
            r.printRatios("costing 200,000 lines of a month / one grouped read of"
                          " their items, one of the recipes and one statement writing"
                          " their costs, in one transaction (goal <= 5x)",
                          "BM_CostMonth", "BM_CostMonthFloor");
        });
}
