/*
 * Exercises the bar item list and editor against a demo database: new items, refused input, code
 * changes, bindings and the windows themselves. Each test gets its own application and demo rows,
 * edits through BarItemLogic on the list's current item, saves, and then reads the tables directly
 * with SQL. For an existing item the order is to load a goods type, locate the item, load its
 * module prices, call rememberLoaded and only then edit. Expected messages are compared literally,
 * so changing a text in the logic means changing it here too.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "Screenshots.h"
#include "backoffice/config/BarItems.h"
#include "backoffice/config/BarItemsLogic.h"
#include "tools/korvane-db/ItemDemo.h"
#include "tools/korvane-db/VenueDemo.h"
#include "ConfigTestHelp.h"
#include "ui/DbGrid.h"

#include <QTabWidget>
#include <QTest>

using namespace korvane;

// Bar items over the demo venue's bar goods (YL001.. in type 00000001).
class TstBarItems : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    QString str(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }
    // Starts an edit only if none is running, so several calls can build up one pending row,
    // including a row that is being inserted. The map is sorted, so values are set in order of
    // field name and not in the order written at the call.
    void set(Dataset& ds, const QVariantMap& v)
    {
        if (!ds.isEditing())
            ds.edit();
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            ds.setValue(it.key(), it.value());
    }
    // Fills in enough to pass every check of save, with CY as the only module ticked. saveChecks
    // relies on this: each of its cases spoils one thing.
    void newItem(BarItemLogic& ed, const QString& code)
    {
        ed.NewBarItem();
        set(ed.goods(), {{"GoodsID", code}, {"GoodsName", "椰汁"}, {"GoodsTypeID", "00000001"},
                         {"UnitID", "瓶"}, {"InUnitID", "箱"}, {"InToKcBL", 24}, {"isInCY", "y"}});
    }
    // Stock, a bill line, a day log row and a special price of YL001.
    void stockRows()
    {
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType) VALUES ('B1', 'CG')");
        db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName) VALUES"
                  " ('L1', 'B1', 'YL001', '矿泉水550ml')");
        db().exec("INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
                  " isDbOrNlDbOrPd, InNumber) VALUES ('YL001', '002', 'CG', '2024-05-01', 'n', 3)");
        db().exec("INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemName, ItemTypeFlg) VALUES"
                  " ('P1', 'YL001', '矿泉水550ml', 'WAT')");
    }
    // Adds up four tables that refer to goods by code. After a complete code change the old code
    // gives 0 and the new one the former total. Prices and order lines are not included and are
    // checked separately.
    int rowsOf(const QString& code)
    {
        const Params p{{"g", code}};
        return count("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse WHERE GoodsID = :g", p) +
               count("SELECT COUNT(*) FROM CK_GoodsChangeDetail WHERE GoodsID = :g", p) +
               count("SELECT COUNT(*) FROM CK_GoodsChangeLog WHERE GoodsID = :g", p) +
               count("SELECT COUNT(*) FROM CY_PushItem WHERE ItemCode = :g", p);
    }

private Q_SLOTS:
    // The application must be started before the demo rows are loaded, as db() goes through it.
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        loadItemDemoRows(db(), QStringLiteral("H01"));
        loadVenueDemoRows(db(), QStringLiteral("H01"));
    }
    void cleanup() { app.reset(); }

    void newItemWritesTenPriceRows()
    {
        BarItemListLogic list(db());
        list.LoadTypeGoods("00000001");
        BarItemLogic ed(app->ctx(), list.qryItem);
        // The blanks around the code are deliberate: the queries below find the rows with the
        // blanks still there, while loadedCode at the end is expected without them.
        newItem(ed, " YZ001 ");
        set(ed.price("CY"), {{"Price", "12"}, {"IsAgio", "y"}, {"AgioRate", "0.9"}, {"LowerAgioRate", "0.8"}});
        set(ed.price("MZ"), {{"LowerAgioRate", "0.5"}, {"isSaleTc", "n"}, {"SaleTcMoney", 3}});
        QCOMPARE(ed.save(), QString("保存成功!"));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_WaterPrice WHERE GoodsID = ' YZ001 '"), 10);
        // Only the type's code was entered, so the type name must have been filled in along the
        // way. Joining the columns also catches a NULL in any of them, since it would make the
        // whole result NULL.
        QCOMPARE(str("SELECT isWater || isInCY || isInSN || GoodsTypeName FROM CK_Goods WHERE GoodsID = ' YZ001 '"),
                 QString("yyn酒水饮料"));
        // str turns a NULL into an empty string, so this catches both a missing and an empty
        // value.
        QVERIFY(!str("SELECT pinyinma FROM CK_Goods WHERE GoodsID = ' YZ001 '").isEmpty());
        auto rates = [&](const char* m) {
            return str("SELECT CAST(AgioRate AS VARCHAR(20)) || '/' || CAST(LowerAgioRate AS VARCHAR(20))"
                       " FROM CK_WaterPrice WHERE GoodsID = ' YZ001 ' AND MokuanID = :m",
                       {{"m", m}});
        };
        // Three outcomes for the lowest rate: CY has IsAgio set and keeps its 0.8, HT was left
        // alone and gets 1, and MZ, given 0.5 without IsAgio being set, ends up with the default
        // Money.
        QCOMPARE(Money::fromVariant(db().scalar("SELECT LowerAgioRate FROM CK_WaterPrice WHERE"
                                                " GoodsID = ' YZ001 ' AND MokuanID = 'CY'")),
                 Money::fromString("0.8"));
        QCOMPARE(Money::fromVariant(db().scalar("SELECT LowerAgioRate FROM CK_WaterPrice WHERE"
                                                " GoodsID = ' YZ001 ' AND MokuanID = 'HT'")),
                 Money::fromInt(1));
        QCOMPARE(Money::fromVariant(db().scalar("SELECT LowerAgioRate FROM CK_WaterPrice WHERE"
                                                " GoodsID = ' YZ001 ' AND MokuanID = 'MZ'")),
                 Money());
        // With isSaleTc at "n" the amount of 3 entered above is not kept.
        QCOMPARE(Money::fromVariant(db().scalar("SELECT SaleTcMoney FROM CK_WaterPrice WHERE"
                                                " GoodsID = ' YZ001 ' AND MokuanID = 'MZ'")),
                 Money());
        Q_UNUSED(rates);
        QCOMPARE(str("SELECT ReportTypeID || ReportTypeName || isJoinLowerXF FROM CK_WaterPrice"
                     " WHERE GoodsID = ' YZ001 ' AND MokuanID = 'KF'"),
                 QString("nny"));
        QCOMPARE(ed.loadedCode, QString("YZ001"));
    }

    // Each case lays its goods and price values over the complete item from newItem; an empty map
    // changes nothing. The message is the one save must return.
    void saveChecks_data()
    {
        QTest::addColumn<QVariantMap>("goods");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QVariantMap>("price");
        QTest::addColumn<QString>("message");
        // A code of blanks alone counts as missing.
        QTest::newRow("no code") << QVariantMap{{"GoodsID", " "}} << "CY" << QVariantMap{} << "请先输入项目编码!";
        QTest::newRow("no purchase unit") << QVariantMap{{"InUnitID", ""}} << "CY" << QVariantMap{} << "请选择进货单位!";
        QTest::newRow("no stock unit") << QVariantMap{{"UnitID", ""}} << "CY" << QVariantMap{} << "请选择库存单位!";
        QTest::newRow("ratio 0") << QVariantMap{{"InToKcBL", 0}} << "CY" << QVariantMap{} << "换算比例不正确!";
        // An empty ratio must be refused just like 0.
        QTest::newRow("ratio empty") << QVariantMap{{"InToKcBL", QVariant()}} << "CY" << QVariantMap{} << "换算比例不正确!";
        QTest::newRow("no name") << QVariantMap{{"GoodsName", ""}} << "CY" << QVariantMap{} << "请输入项目名称!";
        QTest::newRow("no type") << QVariantMap{{"GoodsTypeID", ""}} << "CY" << QVariantMap{} << "请选择项目类别!";
        // CY is ticked by newItem, so its rates are checked; 1.2 is above the limit of 1.
        QTest::newRow("ticked rate above 1") << QVariantMap{} << "CY" << QVariantMap{{"LowerAgioRate", "1.2"}}
                                             << "餐饮项目折扣率或最低折扣率不能大于1!";
        // Both rates are below 1, so only the comparison between them can fail: 0.9 is more than
        // 0.8.
        QTest::newRow("ticked lowest above default")
            << QVariantMap{} << "CY" << QVariantMap{{"AgioRate", "0.8"}, {"LowerAgioRate", "0.9"}}
            << "餐饮项目最低折扣率不能大于折扣率!";
        // The same 1.2 that is refused for CY is accepted here, because newItem does not tick SN.
        QTest::newRow("unticked rate above 1") << QVariantMap{} << "SN" << QVariantMap{{"LowerAgioRate", "1.2"}}
                                               << "保存成功!";
    }
    void saveChecks()
    {
        QFETCH(QVariantMap, goods);
        QFETCH(QString, module);
        QFETCH(QVariantMap, price);
        QFETCH(QString, message);
        BarItemListLogic list(db());
        list.LoadTypeGoods("00000001");
        BarItemLogic ed(app->ctx(), list.qryItem);
        newItem(ed, "YZ002");
        set(ed.goods(), goods);
        set(ed.price(module), price);
        // The message alone would not show a partial save, so the goods row is counted too: one
        // after success, none after a refusal.
        QCOMPARE(ed.save(), message);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Goods WHERE GoodsID = 'YZ002'"),
                 message == u"保存成功!" ? 1 : 0);
    }

    void codeChangeCascades()
    {
        stockRows();
        BarItemListLogic list(db());
        list.LoadTypeGoods("00000001");
        QVERIFY(list.qryItem.locate("GoodsID", "YL001"));
        BarItemLogic ed(app->ctx(), list.qryItem);
        ed.LoadModulePrices();
        ed.rememberLoaded();
        const int before = rowsOf("YL001");
        // stockRows adds three of these rows; the fourth is already there after init.
        QCOMPARE(before, 4);
        // An open order line and a settled one of the goods.
        db().exec(
            "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, isCheckOut, isCancel)"
            " VALUES ('OPEN1', 'K1', 'YL001', 'WAT', 'n', 'n'), ('DONE1', 'K0', 'YL001', 'WAT', "
            "'y', 'n')");
        set(ed.goods(), {{"GoodsID", "YL009"}});
        QCOMPARE(ed.save(), QString("保存成功!"));
        QCOMPARE(rowsOf("YL001"), 0);
        QCOMPARE(rowsOf("YL009"), before);
        // The open line follows the new code, while the settled one, with isCheckOut at "y", keeps
        // the code it was sold under.
        QCOMPARE(str("SELECT DishSN FROM CY_BuyDish WHERE BuyItemLsh = 'OPEN1'"), QString("YL009"));
        QCOMPARE(str("SELECT DishSN FROM CY_BuyDish WHERE BuyItemLsh = 'DONE1'"), QString("YL001"));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_WaterPrice WHERE GoodsID = 'YL009'"), 10);
        // A second change in the same window cascades from the saved code.
        set(ed.goods(), {{"GoodsID", "YL010"}, {"GoodsName", "矿泉水大瓶"}});
        QCOMPARE(ed.save(), QString("保存成功!"));
        QCOMPARE(rowsOf("YL010"), before);
        // The second save changes the name as well, and the copies of the name in the bill line
        // and the special price must follow.
        QCOMPARE(str("SELECT GoodsName FROM CK_GoodsChangeDetail WHERE OpLsh = 'L1'"), QString("矿泉水大瓶"));
        QCOMPARE(str("SELECT ItemName FROM CY_PushItem WHERE TePriceLsh = 'P1'"), QString("矿泉水大瓶"));
    }

    void codeChangeRefusedOntoStock()
    {
        BarItemListLogic list(db());
        list.LoadTypeGoods("00000001");
        QVERIFY(list.qryItem.locate("GoodsID", "YL002"));
        BarItemLogic ed(app->ctx(), list.qryItem);
        ed.LoadModulePrices();
        ed.rememberLoaded();
        // Only a stock row is inserted for ZZ001. That alone must be enough to refuse the code, as
        // otherwise the stock of two goods would be merged under one code.
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES"
                  " ('ZZ001', '002', 1)");
        set(ed.goods(), {{"GoodsID", "ZZ001"}});
        QCOMPARE(ed.save(), QString("新项目编码已有库存记录,不能改为该编码!"));
        // Both stock rows of YL002 must still carry the old code after the refusal.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'YL002'"), 2);
    }

    void failedCascadeStoresNothing()
    {
        // Needed for the failure to happen at all: the refusal set up below acts on an update of
        // CY_PushItem, so a special price of YL001 must exist to be updated.
        stockRows();
        BarItemListLogic list(db());
        list.LoadTypeGoods("00000001");
        QVERIFY(list.qryItem.locate("GoodsID", "YL001"));
        BarItemLogic ed(app->ctx(), list.qryItem);
        ed.LoadModulePrices();
        ed.rememberLoaded();
        // The trigger tests the new value of the row, so it fires exactly when the code change
        // reaches the special price and leaves other updates alone.
        test::refuseWrites(db(), "CY_PushItem", "UPDATE", "ItemCode", "YL011");
        set(ed.goods(), {{"GoodsID", "YL011"}});
        set(ed.price("SN"), {{"Price", "9.5"}});
        QCOMPARE(ed.save(), QString("保存失败!"));
        // The trigger guards one table only. A total of 0 over all four shows that changes made in
        // the others were undone with it.
        QCOMPARE(rowsOf("YL011"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Goods WHERE GoodsID = 'YL011'"), 0);
        // The ten price rows must remain under the old code.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_WaterPrice WHERE GoodsID = 'YL001'"), 10);
        // The window keeps the changes pending and can save again once the cause is gone.
        QVERIFY(ed.goods().isEditing());
        QCOMPARE(ed.goods().text("GoodsID"), QString("YL011"));
        QCOMPARE(ed.price("SN").money("Price"), Money::fromString("9.5"));
    }

    void bindingsAndList()
    {
        BarItemListLogic list(db());
        list.LoadTypeGoods("00000001");
        QVERIFY(list.qryItem.locate("GoodsID", "YL001"));
        list.LoadModulePriceList();
        QCOMPARE(list.qryPrice.rowCount(), 4); // SN MZ CY HT
        // Stopping a business type removes its module from the price list, so four rows become
        // three once the list is loaded again.
        db().exec("UPDATE Sys_BuziType SET isStop = 'y' WHERE BusinessType = 'HT'");
        list.LoadModulePriceList();
        QCOMPARE(list.qryPrice.rowCount(), 3);
        BarItemLogic ed(app->ctx(), list.qryItem);
        ed.LoadModulePrices();
        ed.rememberLoaded();
        ed.addBinding("SN", "CY001", "铁观音", "NOR", "壶");
        // The binding just added is still pending, and moving is refused until it has been saved.
        QCOMPARE(ed.move(1), QString("请先保存，再操作!"));
        QCOMPARE(ed.save(), QString("保存成功!"));
        // Reads as WAT for the item, Give for the operation a new binding starts with, and SN for
        // the module.
        QCOMPARE(str("SELECT ItemTypeFlag || BindOpFlag || MokuanID FROM CY_ItemBindDetail WHERE ItemCode = 'YL001'"),
                 QString("WATGiveSN"));
        // No save follows, so removing a binding must reach the database at once.
        ed.removeBinding("SN");
        QCOMPARE(count("SELECT COUNT(*) FROM CY_ItemBindDetail WHERE ItemCode = 'YL001'"), 0);
        ed.goods().edit();
        ed.goods().setValue("GoodsID", "");
        QCOMPARE(ed.checkAddBinding(), QString("请先输入项目编码!"));
    }

    void screenshots()
    {
        TFrmPub_WaterItem list(app->ctx());
        list.resize(1200, 720);
        QVERIFY(test::saveScreenshot(&list, "bar-items"));
        QVERIFY(list.logic.qryItem.rowCount() > 0);
        // The editor works on the list's own dataset, so the list has to outlive it; as a later
        // local variable the editor is destroyed first.
        TFrmPub_WaterItemDetail editor(app->ctx(), list.logic.qryItem, "mod");
        editor.resize(1024, 720);
        QVERIFY(test::saveScreenshot(&editor, "bar-item-editor"));
        QVERIFY(editor.isTabShown("SN"));
        QVERIFY(!editor.isTabShown("QP"));
        editor.pgc->setCurrentWidget(editor.moduleTabs.value("SN"));
        // The binding's operation is shown by its caption and stored as its code.
        editor.logic().addBinding("SN", "CY001", "铁观音", "NOR", "壶");
        auto* binds = editor.findChild<DbGrid*>("DBGridBindSN");
        QVERIFY(binds);
        QAbstractItemModel* m = binds->model();
        QCOMPARE(m->data(m->index(0, 4)).toString(), QStringLiteral("赠送"));
        // Text that is not one of the captions must be refused, and the accepted caption that
        // follows must be stored as its code, Sale.
        QVERIFY(!m->setData(m->index(0, 4), "减少", Qt::EditRole));
        QVERIFY(m->setData(m->index(0, 4), "销售", Qt::EditRole));
        QCOMPARE(editor.logic().bindings("SN").text("BindOpFlag"), QString("Sale"));
        QVERIFY(test::saveScreenshot(&editor, "bar-item-editor-sn"));
        editor.close();
    }
};

// Registers the class with the shared test runner. Because a Q_OBJECT class is defined in this
// source file, the generated moc file has to be included after it.
KORVANE_TEST_CLASS(TstBarItems)
#include "tst_baritems.moc"
