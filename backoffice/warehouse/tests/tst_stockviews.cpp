/*
 * Runs the stock pages, their logic class and the windows' opening consumption against a branch
 * database that init builds anew before each test function and data row. The helpers insert goods,
 * stock and sold lines through the app's own connection, and the tests then open a logic query or
 * a window and compare the rows it holds. Fixtures must be in place before a window is shown,
 * because the stock windows consume sold lines and read stock as they open. Messages and dialogs
 * are caught by the test app, so tests can check that a failure was shown or that nothing was.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/warehouse/StockViews.h"
#include "ui/DbGrid.h"
#include "ui/GoodsPickers.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <string_view>

using namespace korvane;
using warehouse::StockViewsLogic;

// The stock alert pages, stock by goods and by warehouse, and the consumption the two
// stock windows run when they open.
class TstStockViews : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }
    // Rounds the value read to 4 decimals, so a comparison does not depend on the scale or type in
    // which the database returns the number.
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }

    // The average price is fixed at 2, so the stock value a test expects is twice the quantity: 5
    // pieces are worth 10. The type name is the same for each goods whatever type ID is passed;
    // only the ID differs.
    void goods(const QString& id, const QString& type, int high, int lower)
    {
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName,"
                  " NowAvgPrice, HighNumber, LowerNumber) VALUES (:g, :n, :t, '酒水', 2, :h, :l)",
                  {{"g", id}, {"n", "货" + id}, {"t", type}, {"h", high}, {"l", lower}});
    }
    // The quantity is passed as text, so a value such as "-1.5" reaches the database without a
    // detour through a double.
    void stock(const QString& goods, const QString& warehouse, const char* q)
    {
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                  " VALUES (:g, :w, :q)",
                  {{"g", goods}, {"w", warehouse}, {"q", q}});
    }
    // Keeps the order of the rows, so a test that compares the list checks the sorting as well as
    // the content.
    QStringList column(const Dataset& rows, const QString& field)
    {
        QStringList values;
        for (int r = 0; r < rows.rowCount(); ++r)
            values << rows.valueAt(r, field).toString();
        return values;
    }
    // A sold line of the item D, whose recipe takes one G out of the department K1.
    void soldLine(const QString& key, const QVariant& department = "K1")
    {
        // Each line sells one D. A null department is bound as it is, which is how
        // failedConsumptionIsShown gets a line without a producing department.
        db().exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag,"
                  " Number, Price, AgioRate, isCancel, isCheckOut, isCanCleft, isCpbAudit,"
                  " CheckoutDate, ProducePartID) VALUES (:k, 'KP', 'D', 'D', 'NOR', 1,"
                  " 9, 1, 'n', 'y', 'y', 'n', '2024-03-10', :p)",
                  {{"k", key}, {"p", department}});
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // 001001 lies under 001 by its ID prefix, while 002 stands apart. The tests for stock by
        // goods and by warehouse count the former's stock as their own and leave out the latter's.
        db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '总店'),"
                  " ('001001', '一分店'), ('002', '别家公司')");
        // Warehouse IDs nest by prefix as well: 001, then 001001, then 001001001. Warehouse 002
        // belongs to the branch 001001 and 901 to the other company. K1 is the one marked as a
        // production department.
        db().exec("INSERT INTO CK_Warehouse (WarehouseID, WarehouseName, HotelID, isProducePartCK)"
                  " VALUES ('001', '主仓库', '001', 'n'), ('001001', '酒水仓', '001', 'n'),"
                  " ('001001001', '冷库', '001', 'n'), ('002', '二号仓', '001001', 'n'),"
                  " ('901', '别家仓', '002', 'n'), ('K1', '中厨房', '001', 'y')");
        // Type 00010001 is a child of 0001, so choosing 0001 has to bring in the goods of both.
        db().exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName) VALUES ('0001', '酒水'),"
                  " ('00010001', '啤酒'), ('0002', '食品')");
        app->loginAs(app->addOperator("0001", "管理员", "1"));
    }
    void cleanup() { app.reset(); }

    void alerts_data()
    {
        QTest::addColumn<QStringList>("stocks"); // quantities in the warehouses
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("lower");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<bool>("below");
        // The limits are held against the total of both places: 10 + 2 = 12 is above 10 and below
        // 20, so the same goods stands on both pages.
        QTest::newRow("above and below at once") << QStringList{"10", "2"} << 10 << 20 << true << true;
        QTest::newRow("high left at 0") << QStringList{"1"} << 0 << 0 << true << false;
        QTest::newRow("below the lower limit") << QStringList{"3"} << 10 << 5 << false << true;
        QTest::newRow("within the limits") << QStringList{"7"} << 10 << 5 << false << false;
        // The 12 pieces lie in warehouse 901 of company 002. The total of 0 + 12 passes the limit
        // of 10 only because the alerts, unlike the stock lists, do not stop at the own company.
        QTest::newRow("another company's stock counts") << QStringList{"0", "12"} << 10 << 0
                                                         << true << false;
        // A goods without a stock row is on neither page, although having nothing would be below
        // the limit of 5.
        QTest::newRow("no stock row") << QStringList{} << 0 << 5 << false << false;
    }
    void alerts()
    {
        QFETCH(QStringList, stocks);
        QFETCH(int, high);
        QFETCH(int, lower);
        QFETCH(bool, upper);
        QFETCH(bool, below);
        goods("G", "0001", high, lower);
        // The position in stocks picks the warehouse, so a data row can give at most two
        // quantities: first the own warehouse, then the other company's.
        const QStringList places{"001", "901"};
        for (int i = 0; i < stocks.size(); ++i)
            stock("G", places[i], stocks[i].toLatin1().constData());
        TFrmCK_StockpileAlert w(app->ctx());
        w.show();
        QCOMPARE(w.qryUpper.rowCount(), upper ? 1 : 0);
        QCOMPARE(w.qryLower.rowCount(), below ? 1 : 0);
        // The dialog opens on the goods of the page shown, nothing on an empty page.
        QString shown;
        // The handler has to be registered before the click that opens the dialog. If no dialog
        // opens, shown stays empty, which is what the last comparison expects for an empty page.
        app->dialogs.on("TFrmCK_GoodsByGoodsID", [&](QDialog& d) {
            shown = static_cast<TFrmCK_GoodsByGoodsID&>(d).GoodsID;
            return int(QDialog::Accepted);
        });
        // Index 1 is the page of the lower limit, so the expected goods depends on below and not
        // on upper.
        w.pgc->setCurrentIndex(1);
        w.btnDetail->click();
        QCOMPARE(shown, below ? QString("G") : QString());
    }

    void stockByGoods()
    {
        goods("A1", "00010001", 0, 0);
        goods("A2", "0001", 0, 0);
        goods("Z0", "0001", 0, 0);
        goods("B1", "0002", 0, 0);
        stock("A1", "001", "3");
        stock("A1", "002", "2");
        stock("A1", "901", "100"); // another company
        stock("A2", "001001", "-1.5");
        stock("Z0", "001", "0");
        stock("B1", "001", "4");
        StockViewsLogic logic(app->ctx());
        Dataset rows;
        logic.openStockByGoods(rows, "0001");
        // Z0 is left out because its total is 0, whereas A2 stays with -1.5: a negative stock is
        // listed. A1 adds 3 and 2 from the two own warehouses to 5, without the 100 in 901, and 5
        // at price 2 gives 10.
        QCOMPARE(column(rows, "GoodsID"), (QStringList{"A1", "A2"}));
        QCOMPARE(Money::fromVariant(rows.valueAt(0, "SumRealNumber")).roundedTo(4), Money::fromInt(5));
        QCOMPARE(Money::fromVariant(rows.valueAt(0, "SumMoney")).roundedTo(4), Money::fromInt(10));
        logic.openStockByGoods(rows, "00010001");
        QCOMPARE(column(rows, "GoodsID"), QStringList{"A1"});

        TFrmCK_Stockpile w(app->ctx());
        w.show();
        QCOMPARE(w.Tv->currentItem()->text(0), QString("酒水"));
        QCOMPARE(w.qryStock.rowCount(), 2);
        // The last column's footer adds the stock values: 5 x 2 for A1 and -1.5 x 2 for A2 make 10
        // - 3 = 7.00.
        QCOMPARE(w.StockGrid->datasetModel()->footerText(
                     w.StockGrid->datasetModel()->columns().size() - 1),
                 QString("7.00"));
        // A goods whose stock is 0 stays hidden, also when typed.
        w.EdtCode->setText("Z0");
        // Setting the text filters at once, with no key press. Row 0 is A1 and row 1 is A2, so a
        // code that matches neither hides both.
        QCOMPARE(w.StockGrid->isRowHidden(0), true);
        QCOMPARE(w.StockGrid->isRowHidden(1), true);
        w.EdtCode->setText("A2");
        QCOMPARE(w.StockGrid->isRowHidden(0), true);
        QCOMPARE(w.StockGrid->isRowHidden(1), false);
    }

    void stockByWarehouse_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("rows"); // GoodsID@WarehouseID
        QTest::newRow("before any choice: every own warehouse")
            << "" << QStringList{"A1@001", "A1@001001", "A1@001001001", "A1@002", "A1@K1"};
        // The subtree follows the warehouse ID. Warehouse 002 is missing here, although its
        // company 001001 lies under 001.
        QTest::newRow("warehouse 001 with its subtree")
            << "001" << QStringList{"A1@001", "A1@001001", "A1@001001001"};
        QTest::newRow("a level-2 warehouse") << "001001" << QStringList{"A1@001001", "A1@001001001"};
        QTest::newRow("a production department") << "K1" << QStringList{"A1@K1"};
    }
    void stockByWarehouse()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, rows);
        goods("A1", "0001", 0, 0);
        // The string_view makes the comparison with K1 go by characters; two plain char pointers
        // would compare addresses. K1 gets -2 to show that a negative stock is listed, while B1
        // with 0 must not appear under any node.
        for (const char* w : {"001", "001001", "001001001", "002", "901", "K1"})
            stock("A1", w, w == std::string_view("K1") ? "-2" : "1");
        goods("B1", "0001", 0, 0);
        stock("B1", "001", "0");
        StockViewsLogic logic(app->ctx());
        Dataset list;
        logic.openStockByWarehouse(list, node);
        QStringList got;
        for (int r = 0; r < list.rowCount(); ++r)
            got << list.valueAt(r, "GoodsID").toString() + u'@' + list.valueAt(r, "WarehouseID").toString();
        QCOMPARE(got, rows);
    }

    // Opening the window runs the day's consumption: the department's stock goes negative
    // where it never received the goods, and shows under "出品部库存".
    void warehouseWindowConsumesOnce()
    {
        goods("G", "0001", 0, 0);
        db().exec("INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 1)");
        // MatchNum and TransformNumber are both 1, so one sold D takes exactly one G and the stock
        // can be counted from the sold lines.
        db().exec("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID, MatchNum, KeyID)"
                  " VALUES ('R1', 'D', 'NOR', 'G', 1, 'U1')");
        soldLine("L1");
        soldLine("L2");
        {
            TFrmCK_StockpileByWarehouse w(app->ctx());
            w.show();
            // The production departments hang under the last top-level node, which is why it is
            // found from the end and not by a fixed index.
            QTreeWidgetItem* produce = w.Tv->topLevelItem(w.Tv->topLevelItemCount() - 1);
            QCOMPARE(produce->text(0), QString("出品部库存"));
            QCOMPARE(produce->childCount(), 1);
            QCOMPARE(produce->child(0)->text(0), QString("中厨房"));
            QCOMPARE(w.Tv->topLevelItem(0)->text(0), QString("总店"));
            w.Tv->setCurrentItem(produce->child(0));
            QCOMPARE(w.qryStock.rowCount(), 1);
            // L1 and L2 each take one G from a department that had no stock row, so 0 - 2 = -2.
            QCOMPARE(w.qryStock.money("RealNumber").roundedTo(4), Money::fromInt(-2));
            QCOMPARE(w.NodeName, QString("中厨房"));
        }
        soldLine("L3");
        TFrmCK_StockpileByWarehouse again(app->ctx());
        again.show();
        // Only L3 is new to the second window, so -2 becomes -3. Had L1 and L2 been consumed
        // again, the stock would be -5.
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE WarehouseID = 'K1'"),
                 Money::fromInt(-3));
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE BillType = 'CPBHS'"),
                 Money::fromInt(3));
        QCOMPARE(app->prompt.entries.size(), 0);
    }

    // A consumption run that fails is shown; the window still lists the stock.
    void failedConsumptionIsShown()
    {
        goods("G", "0001", 0, 0);
        stock("G", "001", "4");
        db().exec("INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 1)");
        db().exec("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID, MatchNum, KeyID)"
                  " VALUES ('R1', 'D', 'NOR', 'G', 1, 'U1')");
        soldLine("L1", QVariant());
        TFrmCK_Stockpile w(app->ctx());
        w.show();
        QCOMPARE(app->prompt.texts().size(), 1);
        QVERIFY(app->prompt.texts().first().startsWith("核算失败!"));
        QCOMPARE(w.qryStock.rowCount(), 1);
    }

    void screenshots()
    {
        // The demo venue on a database of its own, without this class's rows.
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        app->clock.set(QDateTime::currentDateTime());
        app->loginAs(
            db().scalar("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0003'").toString());
        TFrmCK_StockpileByWarehouse byWarehouse(app->ctx());
        byWarehouse.resize(1280, 760);
        byWarehouse.show();
        QTreeWidgetItem* produce =
            byWarehouse.Tv->topLevelItem(byWarehouse.Tv->topLevelItemCount() - 1);
        // Stops the test before child(0) is used, which would be null on a node without children.
        QVERIFY(produce->childCount() > 0);
        byWarehouse.Tv->setCurrentItem(produce->child(0));
        QVERIFY2(byWarehouse.qryStock.rowCount() > 0, "the demo's kitchens used their recipes");
        QVERIFY(test::saveScreenshot(&byWarehouse, "warehouse-TFrmCK_StockpileByWarehouse"));
        TFrmCK_Stockpile byGoods(app->ctx());
        byGoods.resize(1280, 760);
        byGoods.show();
        QVERIFY(test::saveScreenshot(&byGoods, "warehouse-TFrmCK_Stockpile"));
        TFrmCK_StockpileAlert alerts(app->ctx());
        alerts.resize(1280, 760);
        alerts.show();
        QVERIFY(alerts.qryUpper.rowCount() + alerts.qryLower.rowCount() > 0);
        QVERIFY(test::saveScreenshot(&alerts, "warehouse-TFrmCK_StockpileAlert"));
        TFrmCK_CheckCpbChengBen cost(app->ctx());
        cost.show();
        QVERIFY(test::saveScreenshot(&cost, "warehouse-TFrmCK_CheckCpbChengBen"));
        QCOMPARE(app->prompt.entries.size(), 0);
    }
};

// The .moc file has to be included below because the Q_OBJECT class is declared in this source
// file and not in a header.
KORVANE_TEST_CLASS(TstStockViews)
#include "tst_stockviews.moc"
