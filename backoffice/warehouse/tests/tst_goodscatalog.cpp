/*
 * Checks the rules behind the catalogue windows straight on the logic classes and the database,
 * with no window open. Tests put in the rows they need, open a Dataset through the logic, append
 * or edit a row, set values and save, then read the tables back with SQL. A refusal shows in one
 * of several ways, depending on the method: a returned message where empty means allowed, a false
 * result, or a thrown Refused; DbError stands for a write that the database side turned down. The
 * clock is fixed, because provider numbers and the end dates of price lists are built from the
 * current day.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/GoodsMasterLogic.h"
#include "backoffice/warehouse/ProvidersLogic.h"

#include <QTest>

using namespace korvane;
using namespace korvane::warehouse;

// Goods types, goods, warehouses and providers as the catalogue windows keep them.
class TstGoodsCatalog : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    // A NULL or missing value comes back as an empty string, so this can't tell the two apart.
    QString text(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        // 2026-03-05 reappears in expected values: 260305 inside the provider numbers, and
        // 2026-04-04, thirty days on, as the default end of a price list.
        app->clock.set(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        app->loginAs(app->addOperator("A1", "王仓管", "pw"));
    }
    void cleanup() { app.reset(); }

    // Goods types use four digits a level and end at the fourth level (16 digits); warehouses use
    // three digits and end at the third (9 digits).
    void codes_data()
    {
        QTest::addColumn<bool>("warehouse");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("next"); // empty: refused
        QTest::newRow("first top-level type") << false << QStringList{} << "" << "0001";
        QTest::newRow("first child") << false << QStringList{"0003"} << "0003" << "00030001";
        // The new number follows the highest child, not the count of children: with 0009 as the
        // only child the next is 0010, padded to four digits.
        QTest::newRow("0009 then 0010") << false << QStringList{"0003", "00030009"} << "0003"
                                        << "00030010";
        QTest::newRow("0999 then 1000") << false << QStringList{"0003", "00030999"} << "0003"
                                        << "00031000";
        // 000300010007 is two levels below 0003. Were it counted as a child, the result would no
        // longer be 00030002.
        QTest::newRow("grandchildren do not count")
            << false << QStringList{"0003", "00030001", "000300010007"} << "0003" << "00030002";
        QTest::newRow("no fifth level") << false << QStringList{} << "0001000100010001" << "";
        // 9999 + 1 would need a fifth digit and break the fixed width by which parents are found,
        // so the code is refused.
        QTest::newRow("level full") << false << QStringList{"9999"} << "" << "";
        // The test puts the three warehouses under companies H1, H2 and H3. The answer is still
        // 004, so top-level codes are shared by all companies.
        QTest::newRow("first warehouse over all companies")
            << true << QStringList{"001", "002", "003"} << "" << "004";
        QTest::newRow("warehouse child") << true << QStringList{"001", "001001"} << "001" << "001002";
        QTest::newRow("no fourth warehouse level") << true << QStringList{} << "001001001" << "";
    }
    void codes()
    {
        QFETCH(bool, warehouse);
        QFETCH(QStringList, existing);
        QFETCH(QString, parent);
        QFETCH(QString, next);
        int n = 0;
        // One insert serves both tables: the code doubles as the name, and n gives every warehouse
        // a company of its own.
        for (const QString& c : existing)
            db().exec(warehouse ? "INSERT INTO CK_Warehouse (WarehouseID, WarehouseName, HotelID)"
                                  " VALUES (:c, :c, :h)"
                                : "INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName) VALUES (:c, :c)",
                      {{"c", c}, {"h", QStringLiteral("H%1").arg(++n)}});
        // A refusal passes only where next is empty; otherwise the failure shows its message.
        // Where a refusal is expected, a code returned instead fails the comparison with the empty
        // next.
        try {
            const QString code =
                warehouse ? NextWarehouseCode(db(), parent) : NextGoodsTypeCode(db(), parent);
            QCOMPARE(code, next);
        } catch (const Refused& e) {
            QVERIFY2(next.isEmpty(), qPrintable(e.message()));
        }
    }

    // A type's new name reaches its own goods only; a save that fails renames nothing.
    void typeRename()
    {
        // 00010001 lies below 0001, so goods B would be hit too if the rename went by code prefix.
        db().exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName) VALUES ('0001', '酒水'),"
                  " ('00010001', '啤酒')");
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName) VALUES"
                  " ('A', 'A', '0001', '酒水'), ('B', 'B', '00010001', '啤酒')");
        GoodsCatalogLogic logic(app->ctx());
        Dataset types;
        logic.openTypes(types);
        QVERIFY(types.locate("GoodsTypeID", "0001"));
        types.edit();
        // The blanks around the name must be gone in what is stored, as the next check on goods A
        // shows.
        types.setValue("GoodsTypeName", " 饮品 ");
        logic.saveType(types);
        QCOMPARE(text("SELECT GoodsTypeName FROM CK_Goods WHERE GoodsID = 'A'"), QString("饮品"));
        QCOMPARE(text("SELECT GoodsTypeName FROM CK_Goods WHERE GoodsID = 'B'"), QString("啤酒"));

        // Another station renamed the type meanwhile: nothing of this save stays.
        db().exec("UPDATE CK_GoodsType SET GoodsTypeName = '饮料' WHERE GoodsTypeID = '0001'");
        // The dataset still holds the name it last saved, 饮品, while the table now says 饮料. The
        // save has to notice that and throw.
        types.edit();
        types.setValue("GoodsTypeName", "酒类");
        QVERIFY_THROWS_EXCEPTION(DbError, logic.saveType(types));
        // Still 饮品 and not 酒类: the rename of the goods is undone together with the failed save of
        // the type.
        QCOMPARE(text("SELECT GoodsTypeName FROM CK_Goods WHERE GoodsID = 'A'"), QString("饮品"));

        // The failed save leaves the row in editing, so it is cancelled before a new edit. A name
        // of blanks only counts as no name.
        types.cancel();
        types.edit();
        types.setValue("GoodsTypeName", "  ");
        QVERIFY_THROWS_EXCEPTION(Refused, logic.saveType(types));
    }

    void typeDelete()
    {
        // Three cases in one set: 0001 has a child but no goods, 0002 gets goods X, and 0009 is
        // marked as a system type.
        db().exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, isSystem) VALUES"
                  " ('0001', 'a', 'n'), ('00010001', 'b', 'n'), ('0002', 'c', 'n'), ('0009', 's', 'y')");
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID) VALUES ('X', 'X', '0002')");
        GoodsCatalogLogic logic(app->ctx());
        QCOMPARE(logic.typeDeleteRefusal("0009"), QString("系统定义类别,不能删除!"));
        QCOMPARE(logic.typeDeleteRefusal("0002"), QString("该类别下有货品项目,不能删除!"));
        // An empty string means the type may go. Having a child type is no obstacle; deleteType
        // then removes 00010001 along with 0001.
        QCOMPARE(logic.typeDeleteRefusal("0001"), QString());
        logic.deleteType("0001");
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsType WHERE GoodsTypeID LIKE '0001%'"), 0);
        // deleteType applies the same refusal itself: with goods in 0002 it returns without an
        // exception and leaves the row.
        logic.deleteType("0002");
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsType WHERE GoodsTypeID = '0002'"), 1);
    }

    void goodsSaveRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // A code made of one blank counts as missing.
        QTest::newRow("no code") << "GoodsID" << " " << "请输入货品编码!";
        QTest::newRow("no stock unit") << "UnitID" << "" << "请选择库存单位!";
        QTest::newRow("ratio 0") << "InToKcBL" << "0" << "换算比例不正确!";
        QTest::newRow("ratio negative") << "InToKcBL" << "-1" << "换算比例不正确!";
        // The allowed range is 0 <= rate < 1: 1 and -0.1 are refused while 0.99 passes, shown by
        // the empty message.
        QTest::newRow("waste rate 1") << "WasteRate" << "1" << "损耗率要大于等于0并小于1!";
        QTest::newRow("waste rate below 0") << "WasteRate" << "-0.1" << "损耗率要大于等于0并小于1!";
        QTest::newRow("waste rate 0.99 passes") << "WasteRate" << "0.99" << "";
    }
    void goodsSaveRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        GoodsCatalogLogic logic(app->ctx());
        Dataset goods;
        logic.openGoods(goods, "");
        logic.appendGoods(goods);
        // The row is first made complete, then one field is overwritten, so the message can only
        // come from that field. The first element spells out std::pair so that the braced ones
        // after it take the same type.
        for (const auto& [f, v] : {std::pair{"GoodsID", "A01"}, {"GoodsName", "啤酒"},
                                   {"GoodsTypeName", "酒水"}, {"UnitID", "瓶"}, {"InUnitID", "箱"}})
            goods.setValue(f, v);
        goods.setValue(field, value);
        // Compares with the "message" column of the current data row, which is why that column
        // isn't fetched above.
        QTEST(GoodsCatalogLogic::goodsSaveRefusal(goods), "message");
    }

    // A new goods takes its average from the reference cost and a mnemonic from its name;
    // a code change carries the goods' rows along, all or nothing.
    void goodsCodeChange()
    {
        GoodsCatalogLogic logic(app->ctx());
        Dataset goods;
        logic.openGoods(goods, "");
        logic.appendGoods(goods);
        for (const auto& [f, v] : {std::pair{"GoodsID", "A01"}, {"GoodsName", "啤酒"},
                                   {"GoodsTypeID", "0001"}, {"GoodsTypeName", "酒水"},
                                   {"UnitID", "瓶"}, {"InUnitID", "箱"}, {"ChengBen", "3.5"}})
            goods.setValue(f, v);
        // Empty old code and old name stand for goods that are new; the later saves pass "A01" and
        // "啤酒" so the old rows can be found.
        logic.saveGoods(goods, {}, {});
        QCOMPARE(Money::fromVariant(db().scalar("SELECT NowAvgPrice FROM CK_Goods WHERE GoodsID = 'A01'")),
                 Money::fromString("3.5"));
        QVERIFY(!text("SELECT pinyinma FROM CK_Goods WHERE GoodsID = 'A01'").isEmpty());

        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName) VALUES ('B01', 'B')");
        // One row under A01 in each of the four tables that a code change has to carry along.
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES"
                  " ('A01', 'W1', 5)");
        db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName) VALUES"
                  " ('L1', 'B1', 'A01', '啤酒')");
        db().exec("INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate)"
                  " VALUES ('A01', 'W1', 'CG', '2026-03-01')");
        db().exec("INSERT INTO CY_DishDatum (OpLsh, ItemID, GoodsID, GoodsName) VALUES"
                  " ('R1', 'D1', 'A01', '啤酒')");

        // A code in use is refused with nothing changed.
        goods.edit();
        goods.setValue("GoodsID", "B01");
        // The refused save leaves the edit open, so further down only GoodsID is set anew before
        // the next try.
        QVERIFY_THROWS_EXCEPTION(Refused, logic.saveGoods(goods, "A01", "啤酒"));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'A01'"), 1);

        // A stray stock row already under the new code stops the move: the goods keeps its code.
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES"
                  " ('A02', 'W1', 0)");
        goods.setValue("GoodsID", "A02");
        // Moving A01's stock in W1 would meet the A02 row already there for W1. The error must
        // undo what the save had done up to then, in the goods table and in the bills alike.
        QVERIFY_THROWS_EXCEPTION(DbError, logic.saveGoods(goods, "A01", "啤酒"));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Goods WHERE GoodsID = 'A01'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail WHERE GoodsID = 'A01'"), 1);
        db().exec("DELETE FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'A02'");

        // The same open edit is saved once more; with the stray row deleted it goes through.
        logic.saveGoods(goods, "A01", "啤酒");
        for (const char* t : {"CK_GoodsStockByWarehouse", "CK_GoodsChangeDetail", "CK_GoodsChangeLog",
                              "CY_DishDatum"}) {
            // Exactly one row under the new code and none under the old shows that rows were
            // moved, not copied or lost.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE GoodsID = 'A02'").arg(t)), 1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE GoodsID = 'A01'").arg(t)), 0);
        }
        // The dish row and the bill line were inserted without a unit. The save also writes the
        // goods' 瓶 into both.
        QCOMPARE(text("SELECT UnitID FROM CY_DishDatum WHERE OpLsh = 'R1'"), QString("瓶"));
        QCOMPARE(text("SELECT isWater FROM CY_DishDatum WHERE OpLsh = 'R1'"), QString("y"));
        QCOMPARE(text("SELECT UnitID FROM CK_GoodsChangeDetail WHERE OpLsh = 'L1'"), QString("瓶"));
    }

    void goodsDelete()
    {
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber) VALUES ('A', 'A', 0),"
                  " ('B', 'B', 0)");
        // A's stock adds up to 0 (-2 + 2) although neither warehouse is empty, so a check on the
        // sum would wrongly let it go. B has a stock row, but with 0 in it.
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES"
                  " ('A', 'W1', -2), ('A', 'W2', 2), ('B', 'W1', 0)");
        db().exec("INSERT INTO CK_GoodsCleft (SelfGoodsID, GoodsID) VALUES ('B', 'A')");
        db().exec("INSERT INTO CY_DishDatum (OpLsh, ItemID, GoodsID) VALUES ('R1', 'D1', 'B')");
        GoodsCatalogLogic logic(app->ctx());
        QCOMPARE(logic.goodsDeleteRefusal("A", Money(), false),
                 QString("货品在分仓库的库存不等于0,不能删除!"));
        // The total is the one passed in: A's stored RealNumber is 0, yet 3 brings the message
        // about the goods' own stock.
        QCOMPARE(logic.goodsDeleteRefusal("A", Money::fromInt(3), true),
                 QString("货品库存不为0,不能删除!"));
        // The stock in W1 and W2 holds A back, and deleteGoods reports that as false, without an
        // exception.
        QVERIFY(!logic.deleteGoods("A", true));
        QVERIFY(logic.deleteGoods("B", true));
        // The row that names B as SelfGoodsID goes with B, and so does its dish row; only goods A
        // is left.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsCleft"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDatum"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Goods"), 1);
    }

    // Renames reach the bills; deleting takes the warehouses below along once their
    // stock is zero.
    void warehouses()
    {
        db().exec("INSERT INTO CK_Warehouse (WarehouseID, WarehouseName, HotelID, isSystem) VALUES"
                  " ('001', '总仓', 'H', 'n'), ('001001', '酒水仓', 'H', 'n'), ('002', '吧台', 'H', 'n'),"
                  " ('003', '系统', 'H', 'y')");
        // The bill names two warehouses in separate columns. Renaming 001 must change
        // InWarehouseName and leave WarehouseName, which belongs to 002.
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, WarehouseID, WarehouseName,"
                  " InWarehouseID, InWarehouseName) VALUES ('B1', 'DB', '002', '吧台', '001', '总仓')");
        // The stock lies in 001001, so the later refusal for 001 proves that the warehouses below
        // are looked at too.
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES"
                  " ('G', '001001', 1)");
        GoodsCatalogLogic logic(app->ctx());
        Dataset rows;
        logic.openWarehouses(rows);
        QVERIFY(rows.locate("WarehouseID", "001"));
        rows.edit();
        rows.setValue("WarehouseName", "中心仓");
        logic.saveWarehouse(rows);
        QCOMPARE(text("SELECT InWarehouseName FROM CK_GoodsChange"), QString("中心仓"));
        QCOMPARE(text("SELECT WarehouseName FROM CK_GoodsChange"), QString("吧台"));

        QCOMPARE(logic.warehouseDeleteRefusal("003"), QString("该仓库是系统定义仓库，不能删除!"));
        QCOMPARE(logic.warehouseDeleteRefusal("001"),
                 QString("该仓库下有货品,不能删除,请先将该仓库下的所有物品库存置为0!"));
        // Stock rows needn't be gone, only zero, for the warehouse to be deletable.
        db().exec("UPDATE CK_GoodsStockByWarehouse SET RealNumber = 0");
        QVERIFY(logic.deleteWarehouse("001"));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Warehouse WHERE WarehouseID LIKE '001%'"), 0);
        // The two left are 002 and the system warehouse 003.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Warehouse"), 2);

        logic.appendWarehouse(rows, "", "H");
        // Warehouse codes come in steps of three digits, so the two digits of "04" are refused on
        // saving.
        rows.setValue("WarehouseID", "04");
        rows.setValue("WarehouseName", "新仓");
        QVERIFY_THROWS_EXCEPTION(Refused, logic.saveWarehouse(rows));
    }

    void conversionRefusesZero()
    {
        // The window's user picks units by name; these rows let the save find the ids behind the
        // names.
        db().exec("INSERT INTO Sys_Unit (UnitID, UnitName, MokuanID) VALUES ('U1', '瓶', 'CK'),"
                  " ('U2', '毫升', 'CK')");
        GoodsCatalogLogic logic(app->ctx());
        Dataset rows;
        logic.openConversions(rows);
        logic.appendConversion(rows);
        rows.setValue("LargeUnitName", "瓶");
        rows.setValue("SmallUnitName", "毫升");
        rows.setValue("TransformNumber", "0");
        QVERIFY_THROWS_EXCEPTION(Refused, logic.saveConversion(rows));
        // The refused row is still pending, so correcting the number is enough to save it.
        rows.setValue("TransformNumber", "500");
        logic.saveConversion(rows);
        // Only names were set, so U1 and U2 were filled in by the save. Joining both in one text
        // also checks that large and small aren't swapped.
        QCOMPARE(text("SELECT LargeUnitID || SmallUnitID FROM Sys_UnitTransform"), QString("U1U2"));
    }

    void providers()
    {
        ProvidersLogic logic(app->ctx());
        Dataset rows;
        logic.openProviders(rows);
        const QString hotel = app->ctx().pubDm().qryLogin.text("HotelID");
        logic.appendProvider(rows);
        // A provider number is the HotelID, "P", the day as yyMMdd and a four-digit serial, so
        // 2026-03-05 starts with P2603050001.
        QCOMPARE(rows.text("ProviderID"), hotel + "P2603050001");
        // saveProvider hands its refusal back as text, unlike saveGoods, which throws. The row
        // stays pending and is saved once it has a name.
        QCOMPARE(logic.saveProvider(rows), QString("请输入供应商名称!"));
        rows.setValue("ProviderName", "鲜达");
        QCOMPARE(logic.saveProvider(rows), QString());
        logic.appendProvider(rows);
        QCOMPARE(rows.text("ProviderID"), hotel + "P2603050002");
        rows.setValue("ProviderName", "华润");
        logic.saveProvider(rows);

        const QString a = hotel + "P2603050001", b = hotel + "P2603050002";
        // Provider a gets a purchase bill and b a balance of 10, so each of the two reasons for a
        // refusal is met alone.
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, ProviderID) VALUES ('B1', 'CG', :p)",
                  {{"p", a}});
        db().exec("UPDATE CK_Provider SET NowMoney = 10 WHERE ProviderID = :p", {{"p", b}});
        QCOMPARE(logic.providerDeleteRefusal(a), QString("该供应商已有进货单据,不能删除!"));
        QCOMPARE(logic.providerDeleteRefusal(b), QString("该供应商还有往来余额,不能删除!"));
        QVERIFY(!logic.deleteProvider(a));
        QVERIFY(!logic.deleteProvider(b));
        // With the balance at 0 nothing holds b back any more.
        db().exec("UPDATE CK_Provider SET NowMoney = 0");
        QVERIFY(logic.deleteProvider(b));
    }

    void priceLists_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << "2026-03-05" << "2026-04-04" << "";
        // Month and day need two digits each: 2026-3-5 is turned down though it names a real day.
        QTest::newRow("short start") << "2026-3-5" << "2026-04-04" << "开始日期输入不合法,请重输!";
        QTest::newRow("no end") << "2026-03-05" << "" << "请输入结束日期!";
        // Well formed, but February has no 30th, so the day is checked against the calendar.
        QTest::newRow("bad end") << "2026-03-05" << "2026-02-30" << "结束日期输入不合法,请重输!";
    }
    void priceLists()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, UnitID) VALUES ('G1', '啤酒', '瓶')");
        ProvidersLogic logic(app->ctx());
        Dataset lists, lines;
        logic.openPriceLists(lists, "2026-03-05");
        logic.appendPriceList(lists);
        // The default end lies 30 days after the start: 26 days to the end of March, then 4 in
        // April.
        QCOMPARE(lists.text("EndDate"), QString("2026-04-04"));
        QCOMPARE(ProvidersLogic::priceListSaveRefusal(lists), QString("请选择供应商!"));
        lists.setValue("ProviderName", "鲜达");
        lists.setValue("StartDate", start);
        lists.setValue("EndDate", end);
        QTEST(ProvidersLogic::priceListSaveRefusal(lists), "message");
        // Valid dates are put back whatever the data row tried, so the rest of the test runs the
        // same for every row.
        lists.setValue("StartDate", "2026-03-05");
        lists.setValue("EndDate", "2026-04-04");
        lists.post();
        // Kept apart, because lists is opened again below and then no longer holds this row.
        const QString id = lists.text("BillID");
        logic.openPriceLines(lines, id);
        // Unknown goods give false and no exception.
        QVERIFY(!logic.AddPriceLine(lines, id, "NONE"));
        QVERIFY(logic.AddPriceLine(lines, id, "G1"));
        // G1 was stored without an InUnitID, so the line falls back on its stock unit 瓶.
        QCOMPARE(lines.text("InUnitID"), QString("瓶"));
        // Yesterday's list is no longer shown.
        logic.openPriceLists(lists, "2026-04-05");
        // The list ends on 2026-04-04 and is left out from the next day on. Its rows stay in the
        // table, and deletePriceList still finds them by id.
        QCOMPARE(lists.rowCount(), 0);
        logic.deletePriceList(id);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_ProviderPriceDetail"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_ProviderPrice"), 0);
    }

    void pickerFilter_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        // 润饮 stands in the middle of 华润饮料, so names match anywhere, not just from the start.
        QTest::newRow("fragment inside a name") << "CGYFK" << "润饮" << QStringList{"P2"};
        QTest::newRow("code fragment") << "CGYFK" << "P1" << QStringList{"P1"};
        // The provider 无代码 has an empty id and is dropped even when nothing is typed.
        QTest::newRow("empty: rows with an id") << "CGYFK" << "" << QStringList{"P1", "P2"};
        QTest::newRow("customers") << "CKYSK" << "公司" << QStringList{"C1"};
        // CKYSK alone leads to the customers here; an unknown mode such as XX loads the providers.
        QTest::newRow("other mode is providers") << "XX" << "鲜" << QStringList{"P1"};
    }
    void pickerFilter()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        db().exec("INSERT INTO CK_Provider (ProviderID, ProviderName, Handset) VALUES ('P1', '鲜达',"
                  " '139'), ('P2', '华润饮料', '138'), ('', '无代码', '')");
        db().exec("INSERT INTO CK_Client (ClientID, ClientName, Phone) VALUES ('C1', '协议公司', '1')");
        PartnerPickerLogic logic(db());
        // The rows are loaded once per mode; filter() is static and works on that list without the
        // database.
        const QList<Partner> rows = logic.load(mode);
        QStringList ids;
        // filter() returns positions in rows, not partners, so they mean something only for the
        // list passed in.
        for (int i : PartnerPickerLogic::filter(rows, text))
            ids << rows[i].id;
        QTEST(ids, "ids");
    }

    void priceHistory_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("auditor");
        QTest::addColumn<QStringList>("rows"); // BillID/GoodsID
        // Of the five bills only B1 (CG) and B2 (ZBD) count. B3 and B4 are of other types, and B5
        // is a CG bill that isn't audited.
        QTest::newRow("purchases and direct purchases only")
            << "" << "2026-03-01" << "2026-03-31" << "" << ""
            << QStringList{"B1/A01", "B1/B02", "B2/A01"};
        QTest::newRow("code prefix") << "A0" << "2026-03-01" << "2026-03-31" << "" << ""
                                     << QStringList{"B1/A01", "B2/A01"};
        // A01 and B02 hold digits like these only after their first letter. Goods match from the
        // start of the code or name, unlike the picker's filter, which finds fragments.
        QTest::newRow("a fragment inside is no prefix")
            << "01" << "2026-03-01" << "2026-03-31" << "" << "" << QStringList{};
        QTest::newRow("name prefix") << "可" << "2026-03-01" << "2026-03-31" << "" << ""
                                     << QStringList{"B1/B02"};
        QTest::newRow("provider") << "" << "2026-03-01" << "2026-03-31" << "P2" << ""
                                  << QStringList{"B2/A01"};
        QTest::newRow("auditor") << "" << "2026-03-01" << "2026-03-31" << "" << "张"
                                 << QStringList{"B1/A01", "B1/B02"};
        // A reversed range gives an empty result, not an error.
        QTest::newRow("start after end") << "" << "2026-03-31" << "2026-03-01" << "" << ""
                                         << QStringList{};
        // B1 is dated 03-05 and is included, while B2 on 03-06 falls out.
        QTest::newRow("end day included") << "" << "2026-03-01" << "2026-03-05" << "" << ""
                                          << QStringList{"B1/A01", "B1/B02"};
    }
    void priceHistory()
    {
        QFETCH(QString, goods);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, provider);
        QFETCH(QString, auditor);
        struct B {
            const char *id, *type, *audit, *date, *provider, *auditor;
        };
        // The bills differ from B1 in what a filter looks at: type, audit mark, day, provider or
        // auditor.
        for (const B& b : {B{"B1", "CG", "y", "2026-03-05", "P1", "张"},
                           B{"B2", "ZBD", "y", "2026-03-06", "P2", "李"},
                           B{"B3", "CT", "y", "2026-03-05", "P1", "张"},
                           B{"B4", "CGDD", "y", "2026-03-05", "P1", "张"},
                           B{"B5", "CG", "n", "2026-03-05", "P1", "张"}})
            db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, isAudit, CreateDate, ProviderID,"
                      " Auditor) VALUES (:b, :t, :a, :d, :p, :u)",
                      {{"b", b.id}, {"t", b.type}, {"a", b.audit}, {"d", b.date}, {"p", b.provider},
                       {"u", b.auditor}});
        int n = 0;
        // B02 is inserted before A01 on purpose of the check: the expected lists have A01 first
        // within a bill, so the order must come from the search, not from the inserts.
        for (const char* b : {"B1", "B2", "B3", "B4", "B5"})
            for (const auto& [g, name] : {std::pair{"B02", "可乐"}, {"A01", "啤酒"}}) {
                // B2 carries A01 only, which is why the expected rows never show B2/B02.
                if (QString(b) == u"B2" && QString(g) == u"B02")
                    continue;
                db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, Price)"
                          " VALUES (:k, :b, :g, :n, 2)",
                          {{"k", QStringLiteral("L%1").arg(++n)}, {"b", b}, {"g", g}, {"n", name}});
            }
        Dataset rows;
        // The criteria are plain strings taken by position: goods, first day, last day, provider,
        // auditor. Swapping two of them would still compile.
        PriceHistoryLogic(db()).search(rows, {goods, from, to, provider, auditor});
        QStringList got;
        // Rows are joined as BillID/GoodsID and compared as a list, so their order counts as well
        // as their number.
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.valueAt(r, "BillID").toString() + "/" + rows.valueAt(r, "GoodsID").toString();
        QTEST(got, "rows");
    }
};

// As Q_OBJECT is used in a .cpp file, the generated .moc has to be included after the class.
KORVANE_TEST_CLASS(TstGoodsCatalog)
#include "tst_goodscatalog.moc"
