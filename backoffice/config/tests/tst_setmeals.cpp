/*
 * Exercises the editing of set meals on the demo rows, mostly through the logic classes and at the
 * end through the windows. SetMealListLogic opens the list, and SetMealLogic edits the list's
 * current row, so a test first locates a meal, then calls LoadSetMealLines and rememberLoaded
 * before changing it; a new meal starts with NewSetMeal instead. addGroup and prepareAddLine
 * return an empty string on success and a message on refusal, whereas save returns a message
 * either way. Results are checked by counting table rows as well as through the datasets.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "Screenshots.h"
#include "tools/korvane-db/ItemDemo.h"
#include "backoffice/config/SetMeals.h"
#include "backoffice/config/SetMealsLogic.h"
#include "tools/korvane-db/VenueDemo.h"
#include "ConfigTestHelp.h"

#include <QTest>

using namespace korvane;

// Set meals over the demo venue: 801 (food, one BX group of 2 lines), 802 (leisure).
class TstSetMeals : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    // Adds values to an edit that is already open, or opens one first, so several calls can build
    // up one pending change. QVariantMap iterates in key order, so fields are set alphabetically
    // and not in the order written at the call.
    void set(Dataset& ds, const QVariantMap& v)
    {
        if (!ds.isEditing())
            ds.edit();
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            ds.setValue(it.key(), it.value());
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        // The demo rows go through db(), which dereferences app, so the application has to exist
        // before they are loaded.
        loadItemDemoRows(db(), QStringLiteral("H01"));
        loadVenueDemoRows(db(), QStringLiteral("H01"));
    }
    void cleanup() { app.reset(); }

    void foodHeadAndLines()
    {
        SetMealListLogic list(db());
        list.open();
        SetMealLogic ed(app->ctx(), list.qryTaoCai, true);
        ed.openLookups();
        ed.NewSetMeal();
        // Three defaults of a new food meal are checked in one comparison: module CY, IsAgio y and
        // isWithOut 2.
        QCOMPARE(ed.meal().text("MokuanID") + ed.meal().text("IsAgio") + ed.meal().text("isWithOut"),
                 QString("CYy2"));
        // The steps build on each other: a meal code comes before a group, and a group before a
        // line. Each missing step has its own refusal, and the missing code is reported first.
        QCOMPARE(ed.addGroup(), QString("请先输入套餐编码!"));
        QCOMPARE(ed.prepareAddLine(), QString("请先输入套餐编码!"));
        set(ed.meal(), {{"TaoCaiID", "803"}});
        QCOMPARE(ed.prepareAddLine(), QString("请先增加套餐类别!"));
        QCOMPARE(ed.addGroup(), QString());
        QCOMPARE(ed.qryTaoCaiHead.text("ChoiceMode") + ed.qryTaoCaiHead.text("TaoCaiTypeName"),
                 QString("BX必选项目"));
        // The test supplies no group ID, so the 32 characters come from addGroup.
        QCOMPARE(ed.qryTaoCaiHead.text("TaoCaiTypeID").size(), 32);
        set(ed.qryTaoCaiHead, {{"ChoiceMode", "DX"}, {"Number", 3}});
        // Adding a line posts the set meal (still without a name) and resets the DX group to 1.
        QCOMPARE(ed.prepareAddLine(), QString());
        QCOMPARE(ed.qryTaoCaiHead.integer("Number"), 1);
        // The meal is in the table before save has been called, because its lines need a stored
        // parent. Code that reads CY_TaoCai can therefore meet a meal with an empty name.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCai WHERE TaoCaiID = '803' AND TaoCaiName = ''"), 1);
        ed.addLine("CY001", "铁观音", "NOR", "壶");
        ed.addLine("YL001", "矿泉水550ml", "WAT", "瓶");
        // The name is demanded by save, not by prepareAddLine, which has already stored the meal
        // without one.
        QCOMPARE(ed.save(), QString("请输入套餐名称!"));
        set(ed.meal(), {{"TaoCaiName", "商务套餐"}, {"UnitID", "份"}});
        QCOMPARE(ed.save(), QString("保存成功!"));
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCaiDetail WHERE TaoCaiID = '803' AND MokuanID = 'CY'"), 2);
        // The test never sets Pinyinma, so a filled value shows that the logic derived it while
        // storing the meal.
        QVERIFY(!db().scalar("SELECT Pinyinma FROM CY_TaoCai WHERE TaoCaiID = '803'").toString().isEmpty());
        QCOMPARE(ed.qryTaoCaiDetail.rowCount(), 2);
    }

    void requiredGroupLimit()
    {
        SetMealListLogic list(db());
        list.open();
        QVERIFY(list.qryTaoCai.locate("TaoCaiID", "801"));
        SetMealLogic ed(app->ctx(), list.qryTaoCai, true);
        ed.LoadSetMealLines();
        ed.rememberLoaded();
        QCOMPARE(ed.qryTaoCaiDetail.rowCount(), 2);
        // The group of meal 801 opens with two lines, which already reach its Number, so a third
        // is refused. The limit belongs to mode BX: after the switch to MX the same call succeeds.
        QCOMPARE(ed.prepareAddLine(), QString("必选套餐明细记录数大于等于该类数量!"));
        set(ed.qryTaoCaiHead, {{"ChoiceMode", "MX"}});
        QCOMPARE(ed.prepareAddLine(), QString());
        ed.addGroup();
        // The line goes into the group that addGroup has just created, not into 801G1. The counts
        // after the deletion rely on this.
        ed.addLine("XC002", "蛋炒饭", "NOR", "份");
        QCOMPARE(ed.save(), QString("保存成功!"));
        // Deleting the first group takes its lines along.
        ed.qryTaoCaiHead.locate("TaoCaiTypeID", "801G1");
        // Deletes the current group, which is why 801G1 is located first. Of the three lines two
        // go with it, leaving one line and one group.
        ed.deleteGroup();
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCaiDetail WHERE TaoCaiTypeID = '801G1'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCaiHead WHERE TaoCaiID = '801'"), 1);
        QCOMPARE(ed.qryTaoCaiDetail.rowCount(), 1);
    }

    void codeChangeMovesGroupsLinesPrices()
    {
        // A price entry that refers to the meal by its code, so that a code change has something
        // to carry along outside the set-meal tables.
        db().exec("INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemName, ItemTypeFlg) VALUES"
                  " ('P1', '801', '下午茶套餐', 'SET')");
        SetMealListLogic list(db());
        list.open();
        QVERIFY(list.qryTaoCai.locate("TaoCaiID", "801"));
        SetMealLogic ed(app->ctx(), list.qryTaoCai, true);
        ed.LoadSetMealLines();
        ed.rememberLoaded();
        set(ed.meal(), {{"TaoCaiID", "811"}});
        // The code changes twice in one editor, from 801 to 811 and then to 812. The second save
        // must start from 811; if it still worked from the code first loaded, the groups, lines
        // and price would stay behind under 811.
        QCOMPARE(ed.save(), QString("保存成功!"));
        set(ed.meal(), {{"TaoCaiID", "812"}});
        QCOMPARE(ed.save(), QString("保存成功!"));
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCaiHead WHERE TaoCaiID = '812'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCaiDetail WHERE TaoCaiID = '812'"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_PushItem WHERE ItemCode = '812' AND ItemTypeFlg = 'SET'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCaiDetail WHERE TaoCaiID IN ('801', '811')"), 0);
    }

    void failedSaveStoresNothing()
    {
        SetMealListLogic list(db());
        list.open();
        QVERIFY(list.qryTaoCai.locate("TaoCaiID", "801"));
        SetMealLogic ed(app->ctx(), list.qryTaoCai, true);
        ed.LoadSetMealLines();
        ed.rememberLoaded();
        // Makes the lines fail when they are moved to code 821. The meal and its groups must then
        // keep the old code as well, so the save is all or nothing.
        test::refuseWrites(db(), "CY_TaoCaiDetail", "UPDATE", "TaoCaiID", "821");
        set(ed.meal(), {{"TaoCaiID", "821"}});
        QCOMPARE(ed.save(), QString("保存失败!"));
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCai WHERE TaoCaiID = '821'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCaiHead WHERE TaoCaiID = '801'"), 1);
        // After the failure the edit stays open with the typed code, so the operator can correct
        // it or try again.
        QVERIFY(ed.meal().isEditing());
        QCOMPARE(ed.meal().text("TaoCaiID"), QString("821"));
    }

    // Each row spoils a meal that is otherwise complete, so the expected message can come from one
    // check alone. The second row uses 0.8 and 0.9, both below 1, to get past the upper limit and
    // reach the comparison of the two rates. The blank in the third row shows that a code of
    // spaces counts as missing.
    void saveChecks_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("message");
        QTest::newRow("rate above 1") << QVariantMap{{"AgioRate", "1.1"}} << "折扣率或最低折扣率不能大于1!";
        QTest::newRow("lowest above default") << QVariantMap{{"AgioRate", "0.8"}, {"LowerAgioRate", "0.9"}}
                                              << "最低折扣率不能大于折扣率!";
        QTest::newRow("no code") << QVariantMap{{"TaoCaiID", " "}} << "请输入套餐编码!";
        QTest::newRow("no unit") << QVariantMap{{"UnitID", ""}} << "请选择单位!";
        QTest::newRow("no module") << QVariantMap{{"MokuanID", ""}} << "请选择营业场所!";
    }
    void saveChecks()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, message);
        SetMealListLogic list(db());
        list.open();
        SetMealLogic ed(app->ctx(), list.qryTaoCai, false);
        // The valid values are set first and the row's values over them; the reverse order would
        // repair the very field under test.
        ed.NewSetMeal();
        set(ed.meal(), {{"TaoCaiID", "830"}, {"TaoCaiName", "汗蒸套餐"}, {"UnitID", "位"}});
        set(ed.meal(), values);
        QCOMPARE(ed.save(), message);
    }

    void leisureLinesAndDelete()
    {
        SetMealListLogic list(db());
        list.open();
        QVERIFY(list.qryTaoCai.locate("TaoCaiID", "802"));
        QVERIFY(SetMealListLogic::isLeisure(list.qryTaoCai.text("MokuanID")));
        SetMealLogic ed(app->ctx(), list.qryTaoCai, false);
        ed.LoadSetMealLines();
        ed.rememberLoaded();
        QCOMPARE(ed.qryTaoCaiDetail.rowCount(), 2);
        // A leisure meal takes lines without any group, unlike a food meal, which is refused until
        // addGroup has run.
        QCOMPARE(ed.prepareAddLine(), QString());
        ed.addLine("SN001", "干蒸房", "NOR", "次");
        QCOMPARE(ed.qryTaoCaiDetail.text("isPercent"), QString("n"));
        // addLine leaves the line pending in the dataset, and postLine writes it. The two demo
        // lines and this one make three.
        ed.postLine();
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCaiDetail WHERE TaoCaiID = '802' AND TaoCaiTypeID = ''"), 3);
        ed.deleteSetMeal();
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCaiDetail WHERE TaoCaiID = '802'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_TaoCai WHERE TaoCaiID = '802'"), 0);
    }

    void screenshots()
    {
        TFrmPub_TaoCaiItem list(app->ctx());
        list.resize(1200, 600);
        QVERIFY(test::saveScreenshot(&list, "setmeals-list"));
        QCOMPARE(list.logic.qryTaoCai.rowCount(), 2);
        QVERIFY(list.logic.qryTaoCai.locate("TaoCaiID", "801"));
        TFrmPub_TaoCaiItemYsDetail food(app->ctx(), list.logic.qryTaoCai, "mod");
        food.resize(1000, 720);
        QVERIFY(test::saveScreenshot(&food, "setmeals-food"));
        QCOMPARE(food.size(), QSize(1000, 720));
        // The editor was given the list's own dataset, so it is closed before that dataset moves
        // on to meal 802.
        food.close();
        QVERIFY(list.logic.qryTaoCai.locate("TaoCaiID", "802"));
        TFrmPub_TaoCaiItemYlDetail leisure(app->ctx(), list.logic.qryTaoCai, "mod");
        leisure.resize(1000, 720);
        QVERIFY(test::saveScreenshot(&leisure, "setmeals-leisure"));
        QCOMPARE(leisure.size(), QSize(1000, 720));
        leisure.close();
    }
};

KORVANE_TEST_CLASS(TstSetMeals)
#include "tst_setmeals.moc"
