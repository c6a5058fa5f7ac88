/*
 * Follows stock that leaves without a warehouse bill, from sold lines to goods totals, warehouse
 * rows and the change log. PostBillStockOut() works on the unsettled lines of one bill: it shares
 * a set's price among its members and takes bar goods out through a log row per day. Recipe dishes
 * go another way, consumed after settlement by ItemToGoodsCleft and then costed. Each test builds
 * its lines with one helper whose defaults describe an open, uncancelled line, and changes just
 * the columns it is about. One test posts from four threads to show that the totals are updated
 * without loss.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/StockPosting.h"

#include <QTest>
#include <QThread>

using namespace korvane;
using warehouse::ItemToGoodsCleft;
using warehouse::StockPosting;

// Stock-outs without a bill: bar goods sold at checkout (BTXS), the set-meal spread of a
// settled bill, and recipe consumption with its costs (CPBHS).
class TstSaleStockOut : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }
    static Money m(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

    // Sets only the goods total; no warehouse row is made, so the first sale from a warehouse has
    // to create it.
    void goods(const QString& id, const char* stock, const char* avg, const char* waste = "0")
    {
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice, SumMoney,"
                  " WasteRate) VALUES (:g, :g, :r, :a, 0, :w)",
                  {{"g", id}, {"r", stock}, {"a", avg}, {"w", waste}});
    }
    int lineNo = 0;
    // Inserts an open line of discount rate 1 from BAR1 and returns its key. `extra` holds
    // column=value pairs separated by blanks, applied afterwards over these defaults, so a value
    // cannot contain a blank.
    QString line(const QString& ktsn, const QString& kind, const QString& dish, const char* number,
                 const char* price, const QString& extra = {})
    {
        // The counter also fills ShowOrder, so lines appear on the bill in the order the test adds
        // them. That decides which member of a set is last.
        const QString key = QStringLiteral("BL%1").arg(++lineNo, 4, 10, QLatin1Char('0'));
        db().exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag,"
                  " Number, Price, AgioRate, isCancel, isCheckOut, isItemOfSet, WarehouseID,"
                  " ParentBuyItemSN, ShowOrder) VALUES (:k, :t, :d, :d, :f, :n, :p, 1, 'n', 'n',"
                  " 'n', 'BAR1', '', :o)",
                  {{"k", key},
                   {"t", ktsn},
                   {"d", dish},
                   {"f", kind},
                   {"n", number},
                   {"p", price},
                   {"o", lineNo}});
        for (const QString& pair : extra.split(u' ', Qt::SkipEmptyParts))
            db().exec(QStringLiteral("UPDATE CY_BuyDish SET %1 = :v WHERE BuyItemLsh = :k")
                          .arg(pair.section(u'=', 0, 0)),
                      {{"v", pair.section(u'=', 1)}, {"k", key}});
        return key;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The test object outlives its single tests, so the counter has to restart with each new
        // database for the keys to begin at BL0001 again.
        lineNo = 0;
    }
    void cleanup() { app.reset(); }

    void setMealSpread_data()
    {
        QTest::addColumn<QString>("setPrice");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QStringList>("newNumbers");
        // List prices 60 and 40 add up to the set's 100, so the prices stay; only the quantities
        // are multiplied by the 2 sets sold.
        QTest::newRow("in proportion")
            << "100" << QStringList{"60", "40"} << QStringList{"1", "1"}
            << QStringList{"60.0000", "40.0000"} << QStringList{"2.0000", "2.0000"};
        // The lists add up to 120 but the set costs 100: each gets 100 x 60 / 120 = 50.
        QTest::newRow("equal lists share")
            << "100" << QStringList{"60", "60"} << QStringList{"1", "1"}
            << QStringList{"50.0000", "50.0000"} << QStringList{"2.0000", "2.0000"};
        // 100 / 3 rounds to 33.3333. Three of these make 99.9999, so the last member takes what is
        // left, 33.3334.
        QTest::newRow("thirds carry the set exactly")
            << "100" << QStringList{"10", "10", "10"} << QStringList{"1", "1", "1"}
            << QStringList{"33.3333", "33.3333", "33.3334"}
            << QStringList{"2.0000", "2.0000", "2.0000"};
        // The share follows the list price alone, not price times quantity: 90 is halved into 45
        // and 45. The second member spreads its 45 over 2 pieces, 22.5 each. With 2 sets the
        // quantities become 2 and 4, and 2 x 45 + 4 x 22.5 = 180 = 2 x 90.
        QTest::newRow("quantity 0 counts as 1, two of a member")
            << "90" << QStringList{"30", "30"} << QStringList{"0", "2"}
            << QStringList{"45.0000", "22.5000"} << QStringList{"2.0000", "4.0000"};
    }
    void setMealSpread()
    {
        QFETCH(QString, setPrice);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, prices);
        QFETCH(QStringList, newNumbers);
        // The set line comes first because its key is needed as the parent of the members.
        const QString set = line("KP1", "SET", "S1", "2", setPrice.toLatin1(), "AgioRate=0.9");
        QStringList members;
        for (int i = 0; i < listed.size(); ++i)
            members << line("KP1", "NOR", QStringLiteral("M%1").arg(i), numbers[i].toLatin1(),
                            listed[i].toLatin1(), "isItemOfSet=y ParentBuyItemSN=" + set);
        // Posting has to happen while the lines are still unsettled; lines at isCheckOut 'y' are
        // passed over, as barGoodsSales() shows.
        StockPosting(db(), "2024-03-10").PostBillStockOut("KP1");
        Money total;
        for (int i = 0; i < members.size(); ++i) {
            QSqlQuery q = db().query("SELECT Price, Number, AgioRate FROM CY_BuyDish WHERE"
                                     " BuyItemLsh = :k",
                                     {{"k", members[i]}});
            QVERIFY(q.next());
            QCOMPARE(Money::fromVariant(q.value(0)).toString(4), prices[i]);
            QCOMPARE(Money::fromVariant(q.value(1)).toString(4), newNumbers[i]);
            // The members were added with rate 1 and take over the set's 0.9, so the discount
            // reaches the spread prices through the rate and not through the price.
            QCOMPARE(Money::fromVariant(q.value(2)), m("0.9"));
            total += Money::fromVariant(q.value(0)).times(Money::fromVariant(q.value(1)));
        }
        // Compared without rounding: the members must carry the set's money to the last digit.
        QCOMPARE(total, Money::fromString(setPrice).times(m("2")));
    }

    // Two sets of one bill, their members listed in turn: each set's money goes to its own
    // members only, the last of each taking its remainder.
    void twoSetsSpreadApart()
    {
        const QString a = line("KP1", "SET", "S1", "1", "100");
        // Sold twice while the other set is sold once, so a quantity multiplied by the wrong set
        // would show.
        const QString b = line("KP1", "SET", "S2", "2", "30");
        const QString of = "isItemOfSet=y ParentBuyItemSN=";
        // The members alternate, so they have to be grouped by their parent key; taking
        // neighbouring lines together would mix 60 with 10.
        const QStringList members{line("KP1", "NOR", "M1", "1", "60", of + a),
                                  line("KP1", "NOR", "M2", "1", "10", of + b),
                                  line("KP1", "NOR", "M3", "1", "40", of + a),
                                  line("KP1", "NOR", "M4", "1", "20", of + b)};
        StockPosting(db(), "2024-03-10").PostBillStockOut("KP1");
        // Set a: 60 and 40 out of 100, times 1. Set b: 10 and 20 out of 30, times 2.
        const QStringList expected{"60.0000 x 1.0000", "10.0000 x 2.0000", "40.0000 x 1.0000",
                                   "20.0000 x 2.0000"};
        for (int i = 0; i < members.size(); ++i) {
            QSqlQuery q = db().query("SELECT Price, Number FROM CY_BuyDish WHERE BuyItemLsh = :k",
                                     {{"k", members[i]}});
            QVERIFY(q.next());
            QCOMPARE(Money::fromVariant(q.value(0)).toString(4) + " x " +
                         Money::fromVariant(q.value(1)).toString(4),
                     expected[i]);
        }
    }

    // A set settled before is not spread again, and members without a list price keep
    // theirs: there is nothing to share the set's money by.
    void setsLeftAsTheyAre()
    {
        const QString of = "isItemOfSet=y ParentBuyItemSN=";
        // Only the set line is settled; its member is still open, so it is the state of the set
        // that decides.
        const QString settled = line("KP1", "SET", "S1", "1", "100", "isCheckOut=y");
        const QString a = line("KP1", "NOR", "M1", "1", "60", of + settled);
        const QString unlisted = line("KP1", "SET", "S2", "2", "30");
        const QString b = line("KP1", "NOR", "M2", "1", "0", of + unlisted);
        StockPosting(db(), "2024-03-10").PostBillStockOut("KP1");
        const auto shown = [this](const QString& key) {
            QSqlQuery q = db().query("SELECT Price, Number FROM CY_BuyDish WHERE BuyItemLsh = :k",
                                     {{"k", key}});
            return q.next() ? Money::fromVariant(q.value(0)).toString(4) + " x " +
                                  Money::fromVariant(q.value(1)).toString(4)
                            : QString();
        };
        QCOMPARE(shown(a), QStringLiteral("60.0000 x 1.0000"));
        // The quantity is still multiplied by the 2 sets; it is only the price that stays.
        QCOMPARE(shown(b), QStringLiteral("0.0000 x 2.0000"));
    }

    // Two sales of a goods on one day from one warehouse share one BTXS row; the first
    // sale into a warehouse without a row starts it negative; settled lines stay put.
    void barGoodsSales()
    {
        goods("G1", "10", "4");
        line("KP1", "WAT", "G1", "2", "15", "AgioRate=0.8");
        line("KP1", "WAT", "G1", "1", "15");
        // The settled 5 and the cancelled 7 are sized so that counting either would spoil each
        // total below.
        line("KP1", "WAT", "G1", "5", "15", "isCheckOut=y");
        line("KP1", "WAT", "G1", "7", "15", "isCancel=y");
        StockPosting posting(db(), "2024-03-10");
        posting.PostBillStockOut("KP1");
        // 10 - 2 - 1.
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G1'"), m("7"));
        // The value is refreshed from the remaining stock, 7 x 4 at the average price; it was
        // seeded as 0.
        QCOMPARE(money("SELECT SumMoney FROM CK_Goods WHERE GoodsID = 'G1'"), m("28"));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'G1'"
                       " AND WarehouseID = 'BAR1'"),
                 m("-3"));
        // The row is shared by goods, warehouse, type and day: the second sale adds to it instead
        // of inserting another.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeLog").toInt(), 1);
        QSqlQuery q = db().query("SELECT OutNumber, OutMoney, RealNumber, RealMoney, InNumber,"
                                 " BillType, CreateDate, isDbOrNlDbOrPd FROM CK_GoodsChangeLog");
        QVERIFY(q.next());
        QCOMPARE(Money::fromVariant(q.value(0)), m("3"));
        // BTXS logs the sales money after discount, whereas CPBHS rows are valued at the goods'
        // average price.
        QCOMPARE(Money::fromVariant(q.value(1)), m("39")); // 2 x 15 x 0.8 + 15
        // The Real columns hold in minus out for the row, 0 - 3 here, and not the stock left.
        QCOMPARE(Money::fromVariant(q.value(2)), m("-3"));
        QCOMPARE(Money::fromVariant(q.value(3)), m("-39"));
        QCOMPARE(Money::fromVariant(q.value(4)), Money());
        QCOMPARE(q.value(5).toString(), QStringLiteral("BTXS"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("2024-03-10"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("n"));
        // Ends the read, so no open result set remains on the connection during the next posting.
        q.finish();
        // The next business day opens a row of its own.
        StockPosting(db(), "2024-03-11").PostOutWithoutBill("G1", "BAR1", "BTXS", m("1"), m("15"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeLog").toInt(), 2);
    }

    // Stations selling the same goods at the same moment lose no quantity.
    void concurrentSales()
    {
        // Stock starts at 0, and neither a warehouse row nor a log row exists, so the threads also
        // compete for creating the first ones.
        goods("G1", "0", "1");
        const ConnectionSettings settings = app->databases().branch();
        constexpr int perThread = 25;
        QList<QThread*> threads;
        QAtomicInt failures = 0;
        // All threads are created before any is started, which brings their sales closer together
        // in time.
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([&settings, &failures] {
                try {
                    // A Qt SQL connection may be used only in the thread that opened it, so each
                    // thread opens and closes its own.
                    Db own;
                    test::openStation(own, settings);
                    for (int i = 0; i < perThread; ++i) {
                        // One transaction per sale: the goods total, the warehouse row and the log
                        // row change together, and other stations can get in between two sales.
                        Db::Transaction tx(own);
                        StockPosting(own, "2024-03-10")
                            .PostOutWithoutBill("G1", "BAR1", "BTXS", Money::fromInt(1),
                                                Money::fromInt(2));
                        tx.commit();
                    }
                    own.close();
                } catch (const std::exception& e) {
                    // An exception leaving a thread function would end the whole process, so it is
                    // logged and counted here and judged in the main thread.
                    qWarning("%s", e.what());
                    failures.fetchAndAddOrdered(1);
                }
            });
        for (QThread* t : threads)
            t->start();
        for (QThread* t : threads) {
            // A running QThread must not be deleted. The wait also keeps `settings` and
            // `failures`, captured by reference, alive for as long as the threads use them.
            t->wait();
            delete t;
        }
        QCOMPARE(failures.loadAcquire(), 0);
        // 4 x 25 = 100 in one row. The queries need no filter, as there is a single goods,
        // warehouse and day; a second log row would have split the sum.
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog"), Money::fromInt(4 * perThread));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse"),
                 Money::fromInt(-4 * perThread));
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods"), Money::fromInt(-4 * perThread));
    }

    // The worked example: 40 ml of a 500 ml bottle at 50 with 20 % waste.
    void recipeConsumptionAndCost()
    {
        // 40 / 500 / (1 - 0.2) = 0.1 bottle for one dish, so the 3 sold take 0.3.
        goods("G", "5", "50", "0.2");
        db().exec("INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 500)");
        db().exec("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID, MatchNum, KeyID)"
                  " VALUES ('R1', 'D', 'NOR', 'G', 40, 'U1')");
        // A recipe row without a conversion contributes nothing.
        db().exec("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID, MatchNum, KeyID)"
                  " VALUES ('R2', 'D', 'NOR', 'G', 99, 'NOPE')");
        const QString sold = line("KP1", "NOR", "D", "3", "30",
                                  "isCanCleft=y isCheckOut=y isCpbAudit=n CheckoutDate=2024-03-10"
                                  " ProducePartID=K");
        // Without a recipe the line is still marked as done, and the 7 it carries must survive the
        // costing.
        const QString noRecipe = line("KP1", "NOR", "X", "1", "30",
                                      "isCanCleft=y isCheckOut=y isCpbAudit=n"
                                      " CheckoutDate=2024-03-10 ProducePartID=K ChengBen=7");
        // Settled a day after the run's date, so it has to stay for the next run.
        const QString later = line("KP2", "NOR", "D", "1", "30",
                                   "isCanCleft=y isCheckOut=y isCpbAudit=n CheckoutDate=2024-03-11"
                                   " ProducePartID=K");
        // Not settled at all; its date alone must not make it count.
        const QString open = line("KP3", "NOR", "D", "1", "30",
                                  "isCanCleft=y isCheckOut=n isCpbAudit=n CheckoutDate=2024-03-10");
        ItemToGoodsCleft cleft(db());
        QVERIFY(cleft.SplitSoldItemsToGoods("2024-03-10"));
        const auto audited = [&](const QString& key) {
            return db()
                .scalar("SELECT isCpbAudit FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", key}})
                .toString();
        };
        QCOMPARE(audited(sold), QStringLiteral("y"));
        QCOMPARE(audited(noRecipe), QStringLiteral("y"));
        QCOMPARE(audited(later), QStringLiteral("n"));
        QCOMPARE(audited(open), QStringLiteral("n"));
        // Taken from the producing department K, although the line itself names BAR1 as its
        // warehouse.
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE WarehouseID = 'K'"),
                 m("-0.3"));
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G'"), m("4.7"));
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE BillType = 'CPBHS'"),
                 m("0.3"));
        // 0.3 bottle at the average price of 50.
        QCOMPARE(money("SELECT OutMoney FROM CK_GoodsChangeLog WHERE BillType = 'CPBHS'"), m("15"));
        // Run twice: nothing is consumed again.
        QVERIFY(cleft.SplitSoldItemsToGoods("2024-03-10"));
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE BillType = 'CPBHS'"),
                 m("0.3"));

        // Losses of the period: BS out 2, XH out 1, PD in 0.5, CPBHS out 10 give 1.25.
        db().exec("DELETE FROM CK_GoodsChangeLog");
        // The log was emptied just before, so the 0.3 consumed above does not add to the 10 given
        // here: (10 + 2 + 1 - 0.5) / 10 = 1.25.
        for (const auto& [type, in, out] : QList<std::tuple<QString, QString, QString>>{
                 {"BS", "0", "2"}, {"XH", "0", "1"}, {"PD", "0.5", "0"}, {"CPBHS", "0", "10"}})
            db().exec("INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
                      " isDbOrNlDbOrPd, InNumber, OutNumber) VALUES ('G', 'MAIN', :t,"
                      " '2024-03-10', 'n', :i, :o)",
                      {{"t", type}, {"i", in}, {"o", out}});
        QCOMPARE(cleft.RealUsageFactor("G", "2024-03-01", "2024-03-10"), m("1.25"));
        // A period without log rows gives the neutral factor 1.
        QCOMPARE(cleft.RealUsageFactor("G", "2024-03-11", "2024-03-12"), m("1"));
        QVERIFY(cleft.CostSoldItems("2024-03-01", "2024-03-10"));
        // 0.1 bottle x 50, for one dish and not for the 3 sold.
        QCOMPARE(money("SELECT ChengBen FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", sold}}),
                 m("5"));
        // The same 5 raised by the factor: 5 x 1.25.
        QCOMPARE(money("SELECT RealChengBen FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", sold}}),
                 m("6.25"));
        QCOMPARE(money("SELECT ChengBen FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", noRecipe}}),
                 m("7"));
    }

    // The recount rebuilds each goods total from its warehouse rows; the 99 seeded in both goods
    // is wrong on purpose and must not survive.
    void recountGoodsStock()
    {
        goods("G", "99", "1");
        goods("H", "99", "1");
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES"
                  " ('G', 'A', 2), ('G', 'B', 3.5)");
        ItemToGoodsCleft(db()).RecountGoodsStock();
        // 2 + 3.5, with nothing kept of the old total.
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G'"), m("5.5"));
        // A goods without warehouse rows has to become 0. A sum over no rows is NULL in SQL, so
        // this case needs handling of its own and must not be skipped.
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'H'"), Money());
    }
};

KORVANE_TEST_CLASS(TstSaleStockOut)
#include "tst_salestockout.moc"
