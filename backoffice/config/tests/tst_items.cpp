/*
 * Exercises item maintenance, special prices, timed items and the item chooser against demo rows
 * that init() loads into a new application for each run. Most tests drive the logic objects
 * without a window: a list is filled for one class and positioned on an item, its dataset goes to
 * the editor, fields are changed through set(), and after save() the stored rows are read back
 * with plain SQL. That order matters, because the editor works on the item the list stands on, and
 * the module rows have to be loaded before they can be changed. The window tests press buttons by
 * calling their handlers and answer nested dialogs through registered callbacks. The last test
 * renders the windows to image files.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/ItemCatalog.h"
#include "backoffice/config/ItemChooser.h"
#include "tools/korvane-db/ItemDemo.h"
#include "backoffice/config/ItemEditor.h"
#include "backoffice/config/ItemListLogic.h"
#include "backoffice/config/ItemWindows.h"
#include "backoffice/config/PriceLogic.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

using namespace korvane;

// Over the demo catalogue: twelve items in six classes, a timed tea room, queues.
class TstItems : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Goes through app, so it can be used only between init() and cleanup().
    Db& db() { return app->branch(); }
    // A null value turns into an empty string, so a comparison with non-empty text also fails when
    // the column was left unset.
    QString str(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }

    // Writes the fields but does not post them; that is left to the save under test. QVariantMap
    // is sorted by key, so fields are set in key order and not as listed: {"UnitID", "DishName"}
    // sets DishName first. It also serves rows still being inserted, which
    // timedSaveFailureStoresNothing() expects to stay in the Insert state.
    void set(Dataset& ds, const QVariantMap& values)
    {
        ds.edit();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ds.setValue(it.key(), it.value());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each row of a data-driven one, so
    // edits made for one row are not carried over in the application object to the next.
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        loadItemDemoRows(db(), QStringLiteral("H01"));
    }
    // Runs even when a check fails and the test returns early. The logic objects and windows are
    // locals of the tests, so they are gone before the application whose context they were given.
    void cleanup() { app.reset(); }

    // Takes a new item from initNewItem() to the database and checks what save() adds by itself:
    // one row per module, the class name, the pinyin code and the flag defaults.
    void newItemGetsTenModuleRows()
    {
        ItemListLogic list(app->ctx());
        list.showItems("05");
        ItemEditorLogic ed(app->ctx(), list.qryItem);
        ed.openLookups();
        // Has to come before the fields are set, since it starts the new row that they are written
        // to.
        ed.initNewItem();
        set(ed.item(), {{"DishSN", " T001 "},
                        {"DishName", "菊花茶"},
                        {"DishTypeSN", "05"},
                        {"UnitID", "壶"},
                        {"isInCY", "y"}});
        // The code was typed as " T001 "; the queries below find it as 'T001', so the blanks are
        // removed on the way to the table.
        QCOMPARE(ed.save(), QString("保存成功!"));
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDetailOfMokuanID WHERE DishSN = 'T001'"), 10);
        // Only the class number 05 was set; the name beside it is filled in during the save.
        QCOMPARE(str("SELECT DishTypeName FROM CY_DishDetail WHERE DishSN = 'T001'"),
                 QString("茶饮"));
        QVERIFY(!str("SELECT pinyinma FROM CY_DishDetail WHERE DishSN = 'T001'").isEmpty());
        // The three flags are joined into one string, so a single 'n' gives something like "yny",
        // and a NULL makes the whole result NULL, which str() returns as empty.
        QCOMPARE(str("SELECT isChoiceWaiter || isGifts || isShowOnCMP FROM "
                     "CY_DishDetailOfMokuanID WHERE DishSN = 'T001' AND MokuanID = 'SN'"),
                 QString("yyy"));
        // The defaults differ by module: the same flag that is 'y' for SN is 'n' for KF.
        QCOMPARE(str("SELECT isChoiceWaiter FROM CY_DishDetailOfMokuanID WHERE DishSN = 'T001' "
                     "AND MokuanID = 'KF'"),
                 QString("n"));
        // A rate of 1 means the full price. Comparing as Money keeps the check independent of how
        // many decimals the database returns.
        QCOMPARE(Money::fromVariant(db().scalar("SELECT AgioRate FROM CY_DishDetailOfMokuanID "
                                                "WHERE DishSN = 'T001' AND MokuanID = 'DT'")),
                 Money::fromInt(1));
        // After a save the remembered code is the stored one. A later code change in the same
        // editor depends on this to find the rows it has to move.
        QCOMPARE(ed.loadedCode, QString("T001"));
    }

    // Each row makes one small change to item AM001, given as item fields, fields of one module
    // row, or both, and names the message that save() must return.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QVariantMap>("item");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("message");
        // A code of a single blank counts as missing, in line with the trimming of codes.
        QTest::newRow("no code") << "SN" << QVariantMap{{"DishSN", " "}} << QVariantMap{}
                                 << "请先输入项目编码!";
        QTest::newRow("no unit") << "SN" << QVariantMap{{"UnitID", ""}} << QVariantMap{}
                                 << "请选择单位!";
        QTest::newRow("no name") << "SN" << QVariantMap{{"DishName", ""}} << QVariantMap{}
                                 << "请输入项目名称!";
        // The queue is demanded because the row switches isNeedWaiter on and leaves the group
        // empty.
        QTest::newRow("no queue") << "SN" << QVariantMap{}
                                  << QVariantMap{{"isNeedWaiter", "y"}, {"WaiterGroupID", ""}}
                                  << "请在洗浴场所选择缺省排钟队列!";
        // 1.1 lies just above the limit; a rate of 1 is the default and is accepted.
        QTest::newRow("rate above 1") << "MZ" << QVariantMap{} << QVariantMap{{"AgioRate", "1.1"}}
                                      << "沐足项目折扣率或最低折扣率不能大于1!";
        // Both rates are below 1, so the upper limit is met and only their order is wrong: 0.9 is
        // more than 0.8.
        QTest::newRow("lowest above default")
            << "MZ" << QVariantMap{} << QVariantMap{{"AgioRate", "0.8"}, {"LowerAgioRate", "0.9"}}
            << "沐足项目最低折扣率不能大于折扣率!";
        // A rate of 3 would break the limit of 1, but AM001 is not switched on for CY, so that row
        // is not checked and the save goes through.
        QTest::newRow("unticked module not checked")
            << "CY" << QVariantMap{} << QVariantMap{{"AgioRate", "3"}} << "保存成功!";
    }
    void saveChecks()
    {
        QFETCH(QString, module);
        QFETCH(QVariantMap, item);
        QFETCH(QVariantMap, row);
        QFETCH(QString, message);
        ItemListLogic list(app->ctx());
        list.showItems("03");
        QVERIFY(list.qryItem.locate("DishSN", "AM001"));
        ItemEditorLogic ed(app->ctx(), list.qryItem);
        ed.loadModuleRows();
        // Called before the edits, so that the remembered state is the stored item and not the
        // changed one.
        ed.rememberLoaded();
        set(ed.item(), item);
        set(ed.moduleRow(module), row);
        // save() reports through its return value, success included, so no prompt has to be
        // answered here.
        QCOMPARE(ed.save(), message);
        // The flag must agree with the text in both directions: true for the success message,
        // false for each refusal.
        QCOMPARE(ed.lastSaveOk(), message == u"保存成功!");
    }

    // Values typed beside a switched-off flag must not survive. With isAgio at 'n' the rates 0.5
    // and 0.3 become 1 and 0, and with isSaleTc at 'n' the amount 5 becomes 0, which reads as
    // "1/0/0".
    void discountOffResetsRates()
    {
        ItemListLogic list(app->ctx());
        list.showItems("05");
        QVERIFY(list.qryItem.locate("DishSN", "CY001"));
        ItemEditorLogic ed(app->ctx(), list.qryItem);
        ed.loadModuleRows();
        ed.rememberLoaded();
        set(ed.moduleRow("CY"), {{"isAgio", "n"},
                                 {"AgioRate", "0.5"},
                                 {"LowerAgioRate", "0.3"},
                                 {"isSaleTc", "n"},
                                 {"SaleTcMoney", "5"}});
        QCOMPARE(ed.save(), QString("保存成功!"));
        QCOMPARE(str("SELECT CAST(AgioRate AS INTEGER) || '/' || CAST(LowerAgioRate AS INTEGER) || "
                     "'/' || CAST(SaleTcMoney AS INTEGER) FROM CY_DishDetailOfMokuanID WHERE "
                     "DishSN = 'CY001' AND MokuanID = 'CY'"),
                 QString("1/0/0"));
    }

    // A changed code is carried into every table that copies it, and only for 'NOR' rows.
    void codeChangeCascades()
    {
        // Makes sure these two tables exist before rows go in; IF NOT EXISTS leaves a table that
        // is already there untouched.
        for (const char* ddl :
             {"CREATE TABLE IF NOT EXISTS CY_TaoCaiDetail (ItemID VARCHAR(32), ItemName "
              "VARCHAR(100), ItemTypeFlg VARCHAR(10))",
              "CREATE TABLE IF NOT EXISTS CY_ConsumeRule (ItemCode VARCHAR(32), ItemName "
              "VARCHAR(100), ItemTypeFlag VARCHAR(10))"})
            db().exec(ddl);
        // Puts two rows with the code CY001 into each table, one of kind NOR and one of kind WAT.
        // The edited item is NOR, so the WAT rows show whether an update forgot to filter by kind.
        for (const char* kind : {"NOR", "WAT"}) {
            const Params p{{"k", kind}};
            db().exec("INSERT INTO CY_TaoCaiDetail (ItemID, ItemName, ItemTypeFlg) VALUES "
                      "('CY001', 'x', :k)",
                      p);
            // The kind is also part of the key, giving TPNOR and TPWAT, so the two rows do not
            // collide.
            db().exec("INSERT INTO TPQ_BindItem (CheckTypeID, BindItemID, BindItemName, "
                      "BindItemTypeFlag) VALUES ('TP' || :k, 'CY001', 'x', :k)",
                      p);
            db().exec("INSERT INTO CY_ConsumeRule (ItemCode, ItemName, ItemTypeFlag) VALUES "
                      "('CY001', 'x', :k)",
                      p);
            db().exec("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID) VALUES "
                      "(:k, 'CY001', :k, 'G1')",
                      p);
            db().exec("INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemName, ItemTypeFlg) "
                      "VALUES (:k, 'CY001', 'x', :k)",
                      p);
        }
        // This table and the next one get a NOR row only, so they show that the code moves but
        // take no part in the check of other kinds.
        db().exec("INSERT INTO CY_DishPriceByUnit (DishSN, UnitID, DishTypeFlag, MokuanID) VALUES "
                  "('CY001', '杯', 'NOR', 'CY')");
        // Here CY001 is the item that owns the binding. The opposite case, CY001 as the bound
        // item, is not inserted here and comes from the demo rows.
        db().exec(
            "INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, ItemTypeFlag, BindItemID, "
            "BindItemTypeFlag, MokuanID) VALUES ('B2', 'CY001', 'NOR', 'XC001', 'NOR', 'CY')");

        ItemListLogic list(app->ctx());
        list.showItems("05");
        QVERIFY(list.qryItem.locate("DishSN", "CY001"));
        ItemEditorLogic ed(app->ctx(), list.qryItem);
        ed.loadModuleRows();
        ed.rememberLoaded();
        set(ed.item(), {{"DishSN", "CY009"}, {"DishName", "安溪铁观音"}});
        QCOMPARE(ed.save(), QString("保存成功!"));

        // The module rows are moved and not copied: ten under the new code and none under the old.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDetailOfMokuanID WHERE DishSN = 'CY009'"), 10);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDetailOfMokuanID WHERE DishSN = 'CY001'"), 0);
        // Each query looks up by the new code and returns the name, so one comparison proves that
        // both were carried over. The rows held another name before, such as 'x'.
        const char* moved[] = {
            "SELECT ItemName FROM CY_TaoCaiDetail WHERE ItemID = 'CY009' AND ItemTypeFlg = 'NOR'",
            "SELECT BindItemName FROM TPQ_BindItem WHERE BindItemID = 'CY009'",
            "SELECT ItemName FROM CY_ConsumeRule WHERE ItemCode = 'CY009'",
            "SELECT ItemName FROM CY_PushItem WHERE ItemCode = 'CY009'",
            "SELECT BindItemName FROM CY_ItemBindDetail WHERE BindItemID = 'CY009'"};
        for (const char* sql : moved)
            QCOMPARE(str(sql), QString("安溪铁观音"));
        // Only the code is checked in these three; the name copies are covered by the list above.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDatum WHERE ItemID = 'CY009'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishPriceByUnit WHERE DishSN = 'CY009'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_ItemBindDetail WHERE ItemCode = 'CY009'"), 1);
        // Other kinds that carry the same code stay.
        for (const char* sql : {"SELECT COUNT(*) FROM CY_TaoCaiDetail WHERE ItemID = 'CY001'",
                                "SELECT COUNT(*) FROM TPQ_BindItem WHERE BindItemID = 'CY001'",
                                "SELECT COUNT(*) FROM CY_ConsumeRule WHERE ItemCode = 'CY001'",
                                "SELECT COUNT(*) FROM CY_DishDatum WHERE ItemID = 'CY001'",
                                "SELECT COUNT(*) FROM CY_PushItem WHERE ItemCode = 'CY001'"})
            QCOMPARE(count(sql), 1);

        // A second change in the same window starts from the code now stored; a name change
        // alone rewrites the names.
        set(ed.item(), {{"DishName", "铁观音王"}});
        QCOMPARE(ed.save(), QString("保存成功!"));
        QCOMPARE(str("SELECT ItemName FROM CY_PushItem WHERE ItemCode = 'CY009'"),
                 QString("铁观音王"));
    }

    // The save must be all or nothing. A conflict in one dependent table has to undo the item, its
    // module rows and the other dependent tables, while the typed values stay in the editor for
    // another try.
    void failedCascadeSavesNothing()
    {
        db().exec("INSERT INTO CY_DishPriceByUnit (DishSN, UnitID, DishTypeFlag, MokuanID) VALUES "
                  "('CY001', '杯', 'NOR', 'CY')");
        // A stale row under the new code makes moving the unit prices fail.
        db().exec("INSERT INTO CY_DishPriceByUnit (DishSN, UnitID, DishTypeFlag, MokuanID) VALUES "
                  "('CY009', '杯', 'NOR', 'CY')");
        // A row in a second dependent table that could be moved without trouble. If it showed
        // CY009 after the failure, part of the cascade would have been kept.
        db().exec("INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemName, ItemTypeFlg) VALUES "
                  "('P1', 'CY001', 'x', 'NOR')");
        ItemListLogic list(app->ctx());
        list.showItems("05");
        QVERIFY(list.qryItem.locate("DishSN", "CY001"));
        ItemEditorLogic ed(app->ctx(), list.qryItem);
        ed.loadModuleRows();
        ed.rememberLoaded();
        set(ed.item(), {{"DishSN", "CY009"}, {"DishName", "新名"}});
        set(ed.moduleRow("CY"), {{"Price", "99"}});
        QCOMPARE(ed.save(), QString("保存失败!"));
        // Old code and old name together: neither half of the edit may have reached the table.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDetail WHERE DishSN = 'CY001' AND DishName = "
                       "'铁观音'"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDetailOfMokuanID WHERE DishSN = 'CY001'"), 10);
        QCOMPARE(str("SELECT ItemCode FROM CY_PushItem WHERE TePriceLsh = 'P1'"), QString("CY001"));
        // The typed changes are still pending and reach the database once the fault is gone.
        QVERIFY(ed.item().isEditing());
        // Memory keeps the new code while the table still has the old one, so the user does not
        // have to type the changes again.
        QCOMPARE(ed.item().text("DishSN"), QString("CY009"));
        QCOMPARE(ed.moduleRow("CY").money("Price"), Money::fromInt(99));
        // Removes the conflicting row and saves again without setting any field, so what is stored
        // next can only come from the values still pending.
        db().exec("DELETE FROM CY_DishPriceByUnit WHERE DishSN = 'CY009'");
        QCOMPARE(ed.save(), QString("保存成功!"));
        QCOMPARE(Money::fromVariant(db().scalar("SELECT Price FROM CY_DishDetailOfMokuanID WHERE "
                                                "DishSN = 'CY009' AND MokuanID = 'CY'")),
                 Money::fromInt(99));
        // The row that stayed on CY001 after the failure now follows, so the repeated save runs
        // the cascade again and still knows the old code.
        QCOMPARE(str("SELECT ItemCode FROM CY_PushItem WHERE TePriceLsh = 'P1'"), QString("CY009"));
    }

    // An item stored without some of its module rows gets them on opening, but only in memory
    // until it is saved.
    void oldItemGetsMissingModuleRows()
    {
        db().exec("DELETE FROM CY_DishDetailOfMokuanID WHERE DishSN = 'SN001' AND MokuanID IN "
                  "('KF', 'DT', 'JSF')");
        ItemListLogic list(app->ctx());
        list.showItems("04");
        QVERIFY(list.qryItem.locate("DishSN", "SN001"));
        ItemEditorLogic ed(app->ctx(), list.qryItem);
        ed.loadModuleRows();
        ed.rememberLoaded();
        // KF was deleted above and so is a new row waiting to be inserted; SN was found in the
        // table and is simply shown.
        QCOMPARE(ed.moduleRow("KF").state(), Dataset::State::Insert);
        QCOMPARE(ed.moduleRow("SN").state(), Dataset::State::Browse);
        // The added rows count as unsaved changes, so moving to another item is refused and the
        // position stays, although the user typed nothing.
        QCOMPARE(ed.move(1), QString("请先保存，再操作!"));
        QCOMPARE(ed.item().text("DishSN"), QString("SN001"));
        QCOMPARE(ed.save(), QString("保存成功!"));
        // The seven rows that were left plus the three added ones.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDetailOfMokuanID WHERE DishSN = 'SN001'"), 10);
        // An empty string means the move took place; any text is the reason for a refusal.
        QCOMPARE(ed.move(1), QString());
        QCOMPARE(ed.item().text("DishSN"), QString("SN002"));
    }

    // Bindings and unit prices are collected per module and written together with the item by
    // save().
    void bindingsAndUnitPrices()
    {
        ItemListLogic list(app->ctx());
        list.showItems("02");
        QVERIFY(list.qryItem.locate("DishSN", "ZL001"));
        ItemEditorLogic ed(app->ctx(), list.qryItem);
        ed.loadModuleRows();
        ed.rememberLoaded();
        ed.addBinding("SN", "CY002", "鲜榨橙汁", "NOR", "杯");
        ed.addBinding("CY", "CY002", "鲜榨橙汁", "NOR", "杯");
        ed.addBinding("CY", "", "", "", ""); // a cancelled chooser
        // Returns an empty string when a row was added. It has to come first, as the fields set
        // next belong to that new row.
        QCOMPARE(ed.addPriceByUnit("CY"), QString());
        set(ed.priceByUnit("CY"), {{"UnitID", "大杯"}, {"Price", "10"}});
        QCOMPARE(ed.save(), QString("保存成功!"));
        // Two bindings match, and the scalar takes the first in module order, CY before SN.
        // "CYGive1" is the module, the flag 'Give' and the number 1; the last two were not passed
        // in and are defaults.
        QCOMPARE(str("SELECT MokuanID || BindOpFlag || CAST(BindNumber AS INTEGER) FROM "
                     "CY_ItemBindDetail WHERE ItemCode = 'ZL001' ORDER BY MokuanID"),
                 QString("CYGive1"));
        // Three calls but two rows: the call with an empty code added nothing.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_ItemBindDetail WHERE ItemCode = 'ZL001'"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishPriceByUnit WHERE DishSN = 'ZL001'"), 1);
        // Clears the class in the edited row without saving, to show that both checks below look
        // at the pending value and not at the stored one.
        ed.item().edit();
        ed.item().setValue("DishTypeSN", "");
        QCOMPARE(ed.addPriceByUnit("CY"), QString("请先选择项目类别!"));
        QCOMPARE(ed.checkAddBinding("SN"), QString("请先选择项目类别!"));
    }

    // Each row gives a module, a moment and the key of the price row that must apply, with an
    // empty key for none. The price rows themselves are added in specialPrices().
    void specialPrices_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("expected");
        // 2024-03-10 is a Sunday.
        const QDate sunday(2024, 3, 10), friday(2024, 3, 8), saturday(2024, 3, 9);
        // SUN ended at 17:00, and OFF, which covers the hour, is not in use.
        QTest::newRow("sunday evening") << "SN" << QDateTime(sunday, QTime(21, 0)) << "";
        QTest::newRow("sunday band") << "SN" << QDateTime(sunday, QTime(14, 0)) << "SUN";
        QTest::newRow("late band before midnight")
            << "SN" << QDateTime(friday, QTime(23, 30)) << "LATE";
        // The band runs past midnight, so 01:59 on Saturday still belongs to it.
        QTest::newRow("late band after midnight")
            << "SN" << QDateTime(saturday, QTime(1, 59)) << "LATE";
        QTest::newRow("end is exclusive") << "SN" << QDateTime(saturday, QTime(2, 0)) << "";
        // On Sunday at 14:00 both SUN, valid for ALL, and MZ match; the row of the asked module
        // wins.
        QTest::newRow("own module before ALL") << "MZ" << QDateTime(sunday, QTime(14, 0)) << "MZ";
        // LATE covers Friday 23:00 but belongs to SN, so it does not apply to CY.
        QTest::newRow("other module") << "CY" << QDateTime(friday, QTime(23, 0)) << "";
        // Bands typed with a one-digit hour, as rows stored before times were normalised.
        const QDate monday(2024, 3, 11), tuesday(2024, 3, 12);
        // Compared as text, "8:00" sorts after "12:00", and the band would look like one that
        // crosses midnight and contains 00:30. Times have to be compared as times.
        QTest::newRow("8:00-12:00 at 00:30") << "SN" << QDateTime(monday, QTime(0, 30)) << "";
        QTest::newRow("8:00-12:00 at 07:00") << "SN" << QDateTime(monday, QTime(7, 0)) << "";
        // The start belongs to the band, while the end at 12:00 below does not.
        QTest::newRow("8:00-12:00 at 08:00") << "SN" << QDateTime(monday, QTime(8, 0)) << "EARLY";
        QTest::newRow("8:00-12:00 at 12:00") << "SN" << QDateTime(monday, QTime(12, 0)) << "";
        // NIGHT is ticked for Tuesday only, and it matches early on Tuesday. The weekday is
        // therefore that of the moment asked for, not of the evening before on which the band
        // began.
        QTest::newRow("22:00-2:00 at 01:59") << "SN" << QDateTime(tuesday, QTime(1, 59)) << "NIGHT";
        QTest::newRow("22:00-2:00 at 02:00") << "SN" << QDateTime(tuesday, QTime(2, 0)) << "";
        // 09:00 lies in neither part of the band, 22:00 to midnight or midnight to 2:00.
        QTest::newRow("22:00-2:00 at 09:00") << "SN" << QDateTime(tuesday, QTime(9, 0)) << "";
    }
    void specialPrices()
    {
        QFETCH(QString, module);
        QFETCH(QDateTime, at);
        QFETCH(QString, expected);
        // Removes the demo rows, so that only the bands added below can match.
        db().exec("DELETE FROM CY_PushItem");
        // Adds a price row for ZL001. One character of days goes into each of Xq1 to Xq7, so
        // "nnnnnyy" ticks Xq6 and Xq7, Friday and Saturday.
        auto add = [this](const char* lsh, const char* mod, const char* start, const char* end,
                          const QString& days, const char* use) {
            db().exec("INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemTypeFlg, MokuanID, "
                      "Price, StartTime, EndTime, Xq1, Xq2, Xq3, Xq4, Xq5, Xq6, Xq7, isUse) VALUES "
                      "(:l, 'ZL001', 'NOR', :m, 50, :s, :e, :d1, :d2, :d3, :d4, :d5, :d6, :d7, :u)",
                      {{"l", lsh},
                       {"m", mod},
                       {"s", start},
                       {"e", end},
                       {"u", use},
                       {"d1", days.mid(0, 1)},
                       {"d2", days.mid(1, 1)},
                       {"d3", days.mid(2, 1)},
                       {"d4", days.mid(3, 1)},
                       {"d5", days.mid(4, 1)},
                       {"d6", days.mid(5, 1)},
                       {"d7", days.mid(6, 1)}});
        };
        // Weekday strings run Sunday .. Saturday.
        add("SUN", "ALL", "13:00", "17:00", "ynnnnnn", "y");
        add("MZ", "MZ", "12:00", "18:00", "ynnnnnn", "y");
        add("LATE", "SN", "22:00", "02:00", "nnnnnyy", "y");
        // Matches each module, each weekday and nearly the whole day, but is not in use. If that
        // flag were ignored, it would turn up where no price is expected.
        add("OFF", "ALL", "00:00", "23:59", "yyyyyyy", "n");
        add("EARLY", "ALL", "8:00", "12:00", "nynnnnn", "y");
        // The end has a leading blank in place of the zero and must still be read as two o'clock.
        add("NIGHT", "ALL", "22:00", " 2:00", "nnynnnn", "y");
        const auto found = findSpecialPrice(db(), "ZL001", "NOR", module, at);
        QCOMPARE(found ? found->lsh : QString(), expected);
    }

    // The special-price window stores band times as "HH:mm" whichever way the row is
    // posted (save, moving off the row); text that is no time is kept as typed. The
    // module column shows the module's name.
    void specialPriceWindow_data()
    {
        QTest::addColumn<QString>("typedStart");
        QTest::addColumn<QString>("typedEnd");
        QTest::addColumn<bool>("byMovingOff");
        QTest::addColumn<QString>("stored");
        QTest::newRow("one-digit hours") << "8:00"
                                         << "9:30" << false << "08:00-09:30";
        QTest::newRow("blanks around") << " 22:00 "
                                       << "2:00" << false << "22:00-02:00";
        // The row is posted by selecting another one, without the save button, and must be
        // normalised just the same.
        QTest::newRow("moving off the row") << "7:15"
                                            << "11:00" << true << "07:15-11:00";
        // "8.00" has the wrong separator and "25:00" an hour that does not exist; neither is
        // altered.
        QTest::newRow("no time kept as typed") << "8.00"
                                               << "25:00" << false << "8.00-25:00";
    }
    void specialPriceWindow()
    {
        QFETCH(QString, typedStart);
        QFETCH(QString, typedEnd);
        QFETCH(bool, byMovingOff);
        QFETCH(QString, stored);
        db().exec("DELETE FROM CY_PushItem");
        // P1 is the row that gets edited; P2 is there to move to.
        db().exec("INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemName, ItemTypeFlg, MokuanID)"
                  " VALUES ('P1', 'ZL001', 'A', 'NOR', 'SN'), ('P2', 'ZL002', 'B', 'NOR', 'ALL')");
        TFrmPub_PushItem w(app->ctx());
        w.show();
        QAbstractItemModel* m = w.DataGrid->model();
        // The stored module is SN and the grid shows its name. ALL is shown as it is stored.
        QCOMPARE(m->data(m->index(0, 0)).toString(), QString("温泉水疗"));
        QCOMPARE(m->data(m->index(1, 0)).toString(), QString("ALL"));
        // Finds the columns by their captions, so the test does not depend on their position in
        // the grid.
        int startCol = -1, endCol = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString h = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (h == QString("开始时间"))
                startCol = c;
            else if (h == QString("结束时间"))
                endCol = c;
        }
        QVERIFY(m->setData(m->index(0, startCol), typedStart, Qt::EditRole));
        QVERIFY(m->setData(m->index(0, endCol), typedEnd, Qt::EditRole));
        // Making a cell of the second row current leaves P1, which posts it.
        if (byMovingOff)
            w.DataGrid->setCurrentIndex(m->index(1, startCol));
        else
            w.BtnSaveClick();
        QCOMPARE(str("SELECT StartTime || '-' || EndTime FROM CY_PushItem WHERE TePriceLsh = 'P1'"),
                 stored);
    }

    // Follows one timed item through refused saves, creation, a change of code and deletion.
    void timedItemBands()
    {
        TimedItemsLogic t(app->ctx());
        t.open();
        QCOMPARE(t.qryItem.rowCount(), 1);
        QCOMPARE(t.qryPriceOfTime.rowCount(), 3);
        t.addItem();
        // Code and name are passed as arguments and checked first; a single blank counts as no
        // code.
        QCOMPARE(t.save(" ", "x"), QString("请输入项目编码!"));
        QCOMPARE(t.save("QP002", ""), QString("请输入项目名称!"));
        set(t.qryInQP, {{"isPriceByUnit", "m"}});
        // In mode 'm' the item is priced by hour bands, and none has been added yet.
        QCOMPARE(t.save("QP002", "麻将房"), QString("请输入每个小时段的单价!"));
        set(t.qryItemLastTime, {{"isLowerHourByTime", "y"},
                                {"LowerHourByTime", 3},
                                {"isHighHourByTime", "y"},
                                {"HighHourByTime", 2}});
        // There is still no hour band, yet the complaint is now about the durations, so this check
        // runs before the one for bands. A minimum of 3 against a maximum of 2 is refused; 3
        // against 3 passes below.
        QCOMPARE(t.save("QP002", "麻将房"), QString("最低时长大于最高时长,不符逻辑!"));
        set(t.qryItemLastTime, {{"HighHourByTime", 3}});
        // Supplies the band that mode 'm' asks for, from hour 0 to hour 3.
        t.addHourBand();
        set(t.qryPriceOfHour, {{"StartHour", 0}, {"EndHour", 3}, {"Price", "30"}});
        set(t.qryItem, {{"DishSN", "QP002"}, {"DishName", "麻将房"}});
        QCOMPARE(t.save("QP002", "麻将房"), QString("保存成功!"));
        QCOMPARE(count("SELECT COUNT(*) FROM Qp_ItemPriceOfHour WHERE DishSN = 'QP002'"), 1);
        QCOMPARE(str("SELECT isPriceByUnit FROM CY_DishDetailOfMokuanID WHERE DishSN = 'QP002' AND "
                     "MokuanID = 'QP'"),
                 QString("m"));
        QCOMPARE(count("SELECT COUNT(*) FROM Qp_ItemLastTime WHERE DishSN = 'QP002'"), 1);

        // A changed code takes the bands, the time rules and the module row along.
        set(t.qryItem, {{"DishSN", "QP003"}});
        QCOMPARE(t.save("QP003", "麻将房"), QString("保存成功!"));
        for (const char* table :
             {"Qp_ItemPriceOfHour", "Qp_ItemLastTime", "CY_DishDetailOfMokuanID"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DishSN = 'QP003'")
                               .arg(QLatin1String(table))),
                     1);
        // The item row was renamed, so nothing remains under the old code.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDetail WHERE DishSN = 'QP002'"), 0);

        // Deleting the item takes its hour bands along, so none are left for a later item with the
        // same code.
        QCOMPARE(t.deleteItem(), QString("删除成功!"));
        QCOMPARE(count("SELECT COUNT(*) FROM Qp_ItemPriceOfHour WHERE DishSN = 'QP003'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDetail WHERE DishSN = 'QP003'"), 0);
    }

    // Item, time band and time rules are written in one transaction; a conflict in the rules must
    // leave no trace of the other two.
    void timedSaveFailureStoresNothing()
    {
        TimedItemsLogic t(app->ctx());
        t.open();
        t.addItem();
        set(t.qryItem, {{"DishSN", "QP009"}, {"DishName", "棋牌房"}});
        t.addTimeBand();
        // A time rule row for the code exists already: the transaction must fail whole.
        db().exec("INSERT INTO Qp_ItemLastTime (DishSN) VALUES ('QP009')");
        QCOMPARE(t.save("QP009", "棋牌房"), QString("保存失败!"));
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDetail WHERE DishSN = 'QP009'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM Qp_ItemPriceOfTime WHERE DishSN = 'QP009'"), 0);
        // The item is still a new row, so a later save would insert it again and not try to update
        // a row that was never stored.
        QCOMPARE(t.qryItem.state(), Dataset::State::Insert);
    }

    // For each purpose and module the rows list the expected top nodes, the number of classes
    // under the first one, and the items of one class as module:item:price.
    void chooserFilters_data()
    {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QStringList>("tops");
        QTest::addColumn<int>("classes");
        QTest::addColumn<QStringList>("rows");
        const QStringList all{"普通消费项目", "套餐项目", "计时计价类"};
        QTest::newRow("module CY")
            << ""
            << "CY"
            << "05" << all << 2 << QStringList{"CY:CY001:48.0000", "CY:CY002:28.0000"};
        // This purpose overrides the module passed in: the items come from MZ and SN, not CY. An
        // item present in both modules appears twice, so two items give four rows.
        QTest::newRow("JiCiCard with CY") << "JiCiCard"
                                          << "CY"
                                          << "01" << QStringList{"普通消费项目"} << 6
                                          << QStringList{"MZ:MP001:128.0000", "SN:MP001:128.0000",
                                                         "MZ:MP002:68.0000", "SN:MP002:68.0000"};
        // The same two items cost 38 and 58 in the bindings case below, while here their price is
        // 0.
        QTest::newRow("Public") << ""
                                << "Public"
                                << "04" << all << 7
                                << QStringList{"SN:SN001:0.0000", "SN:SN002:0.0000"};
        QTest::newRow("bindings") << "SNBindItem"
                                  << "SN"
                                  << "04" << QStringList{"普通消费项目", "计时计价类"} << 6
                                  << QStringList{"SN:SN001:38.0000", "SN:SN002:58.0000"};
        // The timed items are missing from the tree for this purpose, and the packages are kept.
        QTest::newRow("TePrice") << "TePrice"
                                 << "QP"
                                 << "06" << QStringList{"普通消费项目", "套餐项目"} << 3
                                 << QStringList{"QP:XC001:58.0000"};
        // An unknown module does not narrow the tree, but no item matches it, so the list is
        // empty.
        QTest::newRow("unknown module") << ""
                                        << "ZZ"
                                        << "06" << all << 7 << QStringList{};
    }
    void chooserFilters()
    {
        QFETCH(QString, purpose);
        QFETCH(QString, module);
        QFETCH(QString, cls);
        QFETCH(QStringList, tops);
        QFETCH(int, classes);
        QFETCH(QStringList, rows);
        ItemChooserLogic c(app->ctx(), purpose, module);
        const QList<ChooserNode> tree = c.loadTree();
        QStringList captions;
        for (const ChooserNode& n : tree)
            captions << n.caption;
        QCOMPARE(captions, tops);
        QCOMPARE(int(tree.first().children.size()), classes);
        // The key is the class number followed by the kind: "05NOR" is class 05 of the normal
        // items.
        c.select(cls + "NOR");
        QStringList got;
        for (int r = 0; r < c.list.rowCount(); ++r)
            got << QStringLiteral("%1:%2:%3")
                       .arg(c.list.valueAt(r, "MokuanID").toString(),
                            c.list.valueAt(r, "ItemID").toString(),
                            Money::fromVariant(c.list.valueAt(r, "ItemPrice")).toString(4));
        QCOMPARE(got, rows);
        QCOMPARE(c.kind, QString("NOR"));
        // Selecting by key works without a node in the tree: the JiCiCard and TePrice trees have
        // no timed top node, and the one timed item is listed all the same.
        c.select("TIMTIM");
        QCOMPARE(c.kind, QString("TIM"));
        QCOMPARE(c.list.rowCount(), 1);
    }

    // Confirms an item that is priced by unit, so the choice is complete only after a second
    // dialog has returned a unit.
    void chooserConfirm()
    {
        TFrmCY_DishChoice w(app->ctx());
        // Set before show(), so the chooser knows its module when it opens.
        w.MokuanID = "CY";
        w.show();
        w.logic()->select("06NOR");
        QVERIFY(w.logic()->list.locate("ItemID", "XC001"));
        // Priced by unit, no answer from the unit chooser: the item chooser stays open.
        app->dialogs.on("TFrmCY_BuyPriceByUnit", [](QDialog& d) {
            // The cast relies on the class name the handler is registered under. FormShow() runs
            // before the button, as the dialog needs its rows first.
            auto& u = static_cast<TFrmCY_BuyPriceByUnit&>(d);
            u.FormShow();
            u.BtnCancelClick();
            return int(QDialog::Rejected);
        });
        w.BtnOkClick();
        // The result fields are filled only when the whole choice succeeds, so a caller can tell a
        // cancelled choice by the empty ItemID.
        QVERIFY(w.ItemID.isEmpty());
        // Registering the same name again replaces the cancelling answer with an accepting one.
        app->dialogs.on("TFrmCY_BuyPriceByUnit", [](QDialog& d) {
            auto& u = static_cast<TFrmCY_BuyPriceByUnit&>(d);
            u.FormShow();
            u.BtnOkClick();
            return int(QDialog::Accepted);
        });
        w.BtnOkClick();
        QCOMPARE(w.ItemID, QString("XC001"));
        // Ordered by price: the half portion comes first.
        QCOMPARE(w.UnitID, QString("半份"));
        QCOMPARE(w.ItemTypeFlg, QString("NOR"));
        QCOMPARE(w.MokuanID, QString("CY"));
    }

    // CY001 has no unit prices here. Confirming an empty list must show the message and leave
    // UnitID empty.
    void priceByUnitWithoutRows()
    {
        TFrmCY_BuyPriceByUnit u(app->ctx());
        u.DishSN = "CY001";
        u.DishTypeFlag = "NOR";
        u.MokuanID = "CY";
        // Comes after the three key fields, which decide the rows to look for.
        u.FormShow();
        u.BtnOkClick();
        QCOMPARE(app->prompt.last(), QString("后台项目设置不正确!"));
        QVERIFY(u.UnitID.isEmpty());
    }

    void screenshots()
    {
        const QString out = test::screenshotDir();
        QVERIFY(QDir().mkpath(out));
        // QVERIFY leaves only the lambda, so a picture that cannot be saved marks the test as
        // failed while the others are still taken.
        auto shot = [&out](QWidget& w, const char* name, QSize size = QSize(1200, 760)) {
            w.resize(size);
            w.show();
            // Lets layout and painting finish after the resize, before the window is grabbed.
            test::settleWidgets();
            QVERIFY(w.grab().save(QDir(out).filePath(QString::fromLatin1(name))));
        };
        TFrmPub_NorItem list(app->ctx());
        shot(list, "items-list.png");
        // The editor below works on the current row of this list, so the list must not be empty.
        QVERIFY(list.logic.qryItem.rowCount() > 0);
        TFrmPub_NorItemDetail editor(app->ctx(), list.logic.qryItem, "mod");
        shot(editor, "items-editor.png", QSize(1024, 720));
        // Takes a second picture of the same editor with the SN page in front.
        editor.pgc->setCurrentWidget(editor.moduleTabs.value("SN"));
        shot(editor, "items-editor-sn.png", QSize(1024, 720));
        editor.close();
        TFrmCY_DishNum dishNum(app->ctx());
        shot(dishNum, "items-ingredients.png");
        TFrmPub_PushItem push(app->ctx());
        shot(push, "items-special-prices.png");
        TFrmQp_ItemDetail timed(app->ctx());
        shot(timed, "items-timed.png", QSize(1300, 800));
        // The band times are hours and minutes.
        QStringList notes;
        // Finds the hint by its text and keeps its first line only. The comparison below also
        // fails if a second label carries such a hint.
        for (const QLabel* l : timed.findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("时间格式")))
                notes << l->text().section(u'\n', 0, 0);
        QCOMPARE(notes, QStringList{QStringLiteral("a: 时间格式HH:mm ，采用24小时制")});
        TFrmCY_DishChoice chooser(app->ctx());
        chooser.MokuanID = "SN";
        shot(chooser, "items-chooser.png", QSize(900, 600));
        TFrmCY_ChoiceProducePart parts(app->ctx());
        shot(parts, "items-produce-parts.png", QSize(460, 420));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the class.
KORVANE_TEST_CLASS(TstItems)
#include "tst_items.moc"
