/*
 * Checks the venue editors by driving their logic classes directly and comparing the message that
 * save() returns with the rows found in the database afterwards. Each test, and each row of a
 * table-driven test, gets its own TestApp with the item and venue demo rows of hotel H01, so it
 * may change or delete rows without undoing that. Messages are compared as whole strings, so
 * rewording one in a logic class means changing it here too. The windows are built only by
 * roomDelete() and screenshots(), where the form itself is what is tested.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/ConsumeRules.h"
#include "backoffice/config/ConsumeRulesLogic.h"
#include "backoffice/config/Desks.h"
#include "backoffice/config/HandTags.h"
#include "tools/korvane-db/ItemDemo.h"
#include "backoffice/config/Rooms.h"
#include "backoffice/config/RoomsLogic.h"
#include "tools/korvane-db/VenueDemo.h"
#include "backoffice/config/WaiterLevel.h"
#include "backoffice/config/WaiterLevelLogic.h"

#include <QTabWidget>
#include <QTest>

using namespace korvane;

// Rooms and beds, desks, hand-tags, technician level commission and the consumption rules,
// over the demo venue.
class TstVenue : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Goes through app on each call, so it reaches the database of the TestApp that init() built
    // for the current row.
    Db& db() { return app->branch(); }
    // A value that does not convert gives 0, so an expected 0 cannot tell a zero from no result.
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    // In SQL one NULL operand makes a whole || chain NULL, which arrives here as an empty string.
    // Queries that join a nullable column therefore wrap it in COALESCE.
    QString str(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a table-driven one, so
    // the updates of one row do not reach the next.
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        loadItemDemoRows(db(), QStringLiteral("H01"));
        loadVenueDemoRows(db(), QStringLiteral("H01"));
    }
    // Runs after a failed check too, so the old TestApp is gone before the next init() builds
    // another.
    void cleanup() { app.reset(); }

    // The editors' module lists: only the asked codes, only active ones, by ShowOrder.
    void moduleLookup_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<QStringList>("expected");
        // Asked for as MZ, SN but expected as SN, MZ: the order must come from the table, not from
        // the argument.
        QTest::newRow("rooms") << QStringList{"MZ", "SN"} << "" << QStringList{"SN", "MZ"};
        QTest::newRow("one stopped") << QStringList{"SN", "MZ"} << "SN" << QStringList{"MZ"};
        QTest::newRow("desks") << QStringList{"CY", "QP", "HT", "YH"} << "QP"
                               << QStringList{"CY", "HT", "YH"};
    }
    void moduleLookup()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, stopped);
        QFETCH(QStringList, expected);
        // The module is stopped before openModules() runs, because the lookup reads the table at
        // that moment.
        db().exec("UPDATE Sys_BuziType SET isStop = 'y' WHERE BusinessType = :c", {{"c", stopped}});
        Dataset ds(&db());
        venue::openModules(ds, codes);
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << ds.valueAt(r, "BusinessType").toString();
        QCOMPARE(got, expected);
    }

    // Takes one new room through the refusals of save() in turn, then saves it, then tries its
    // number a second time.
    void roomDefaultsAndSave()
    {
        Dataset rooms;
        RoomsLogic logic(db(), rooms);
        QVERIFY(!logic.RoomTypeTree().isEmpty());
        logic.currentType = "R2";
        logic.ShowRoomDetail();
        logic.AppendRoomDefaults();
        // Joins four defaults so that one comparison covers them: SN + 0 + y + NOR gives SN0yNOR.
        QCOMPARE(rooms.text("MokuanID") + rooms.text("Status") + rooms.text("isSNRoomBed") +
                     rooms.text("BindItemTypeFlag"),
                 QString("SN0yNOR"));
        QCOMPARE(rooms.integer("BedNumber"), 1);
        QCOMPARE(rooms.integer("Width800"), 50);
        // A refused save leaves the new row in edit, so the setValue() calls that follow go on
        // filling the same room.
        QCOMPARE(logic.save(), QString("请输入房床号!"));
        rooms.setValue("RoomDetailSN", "301");
        rooms.setValue("RoomDetailName", "VIP推拿房");
        rooms.setValue("DiningRoomSN", "R2");
        // isPhone is y while this test enters no phone number, which save() refuses. Setting it
        // back to n lifts that check.
        rooms.setValue("isPhone", "y");
        QCOMPARE(logic.save(), QString("请输入正确的电话号码!"));
        rooms.setValue("isPhone", "n");
        rooms.setValue("BindItemID", "AM001");
        rooms.setValue("BindItemName", "全身推拿");
        QCOMPARE(logic.save(), QString("保存成功!"));
        // The item set above must not reach the table, hence nothing between the two slashes. The
        // test never sets DiningRoomName either, so the logic has to supply the name that belongs
        // to R2.
        QCOMPARE(str("SELECT DiningRoomName || '/' || COALESCE(BindItemID, '') || '/' ||"
                     " BindItemTypeFlag FROM SN_RoomDetail WHERE RoomDetailSN = '301'"),
                 QString("推拿包间//NOR"));
        // The second room reuses number 301. The save must fail with its own message and keep the
        // row in edit, so that the number can still be corrected.
        logic.AppendRoomDefaults();
        rooms.setValue("RoomDetailSN", "301");
        rooms.setValue("RoomDetailName", "重复");
        rooms.setValue("DiningRoomSN", "R2");
        QCOMPARE(logic.save(), QString("保存失败,房间号重复!"));
        QVERIFY(rooms.isEditing());
    }

    // setup is one SQL statement that puts room 105 in the wanted state. An empty refusal means
    // the delete has to succeed.
    void roomDelete_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("free") << ""
                              << "";
        QTest::newRow("bed in use")
            << "UPDATE SN_RoomDetail SET UseBedNumber = 1 WHERE RoomDetailSN = '105'"
            << "该房间有床位在使用或已预订,不能删除!";
        // A reservation is told by Status alone and shares its message with the bed in use, which
        // is told by UseBedNumber.
        QTest::newRow("reserved")
            << "UPDATE SN_RoomDetail SET Status = 'YD' WHERE RoomDetailSN = '105'"
            << "该房间有床位在使用或已预订,不能删除!";
        // This row and the settled one differ only in isCheckOut: n blocks the delete, y does not.
        QTest::newRow("open bill") << "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomID, "
                                      "isCheckOut) VALUES ('L1', 'K1', '105', 'n')"
                                   << "该房间有未结帐的消费,不能删除!";
        QTest::newRow("settled bill") << "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomID, "
                                         "isCheckOut) VALUES ('L1', 'K1', '105', 'y')"
                                      << "";
    }
    void roomDelete()
    {
        QFETCH(QString, setup);
        QFETCH(QString, refusal);
        if (!setup.isEmpty())
            db().exec(setup);
        TFrmSN_RoomSet list(app->ctx());
        list.show();
        // The rooms of R2 are loaded first, then locate() makes 105 the current row, which is the
        // one btnDelClick() works on.
        list.tvChange("R2");
        QVERIFY(list.qryRoomDetail.locate("RoomDetailSN", "105"));
        // Given before the click, because the question is asked inside btnDelClick() and nothing
        // could answer it afterwards.
        app->prompt.answer(true);
        list.btnDelClick();
        // The table decides the outcome: no row left when no refusal is expected, one row
        // otherwise. The prompt text is compared for refusals only.
        QCOMPARE(count("SELECT COUNT(*) FROM SN_RoomDetail WHERE RoomDetailSN = '105'"),
                 refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty())
            QCOMPARE(app->prompt.last(), refusal);
    }

    // An item bound to a desk must not be stored when isBindItem is n at the time of saving.
    void deskSaveDropsUntickedBinding()
    {
        Dataset desks;
        DesksLogic logic(db(), desks);
        QCOMPARE(logic.DishTypeTree().first().code, QString("R1"));
        logic.ShowRoomItem("D2");
        QCOMPARE(desks.rowCount(), 2);
        logic.AppendDeskDefaults();
        // Name and type are both missing here and the name is reported, so save() checks the name
        // first. Its argument is the type's display name, which ends up in DiningRoomName.
        QCOMPARE(logic.save("中餐包厢"), QString("请输入房台名!"));
        desks.setValue("RoomDetailName", "兰花厅");
        QCOMPARE(logic.save("中餐包厢"), QString("请选择房台类型!"));
        desks.setValue("RoomDetailSN", "B03");
        desks.setValue("DiningRoomSN", "D2");
        logic.bindItem("CY001", "铁观音", "NOR");
        // Set after bindItem(), so that whatever the binding wrote to the row is still there when
        // save() has to drop it.
        desks.setValue("isBindItem", "n");
        QCOMPARE(logic.save("中餐包厢"), QString("保存成功!"));
        // The expected text is the type name, CY and NOR, followed by nothing for the dropped
        // BindItemID.
        QCOMPARE(
            str("SELECT DiningRoomName || MokuanID || BindItemTypeFlag || COALESCE(BindItemID, '')"
                " FROM CY_RoomDetail WHERE RoomDetailSN = 'B03'"),
            QString("中餐包厢CYNOR"));
        // B03 was the third desk of D2. Moved to module SN it must disappear from the list, which
        // brings the count back to the two demo desks.
        db().exec("UPDATE CY_RoomDetail SET MokuanID = 'SN' WHERE RoomDetailSN = 'B03'");
        logic.ShowRoomItem("D2");
        QCOMPARE(desks.rowCount(), 2);
    }

    // Tag numbers and card codes share one set of values: neither may equal a number or a card
    // code of another tag. The rows try each of the four pairings after one that is free.
    void tagDuplicates_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        QTest::newRow("fresh") << "201"
                               << "C999201"
                               << "保存成功!";
        QTest::newRow("card is another tag's card") << "201"
                                                    << "C900005"
                                                    << "锁牌号或感应卡号与其他锁牌重复,保存失败!";
        QTest::newRow("card is another tag's number") << "201"
                                                      << "007"
                                                      << "锁牌号或感应卡号与其他锁牌重复,保存失败!";
        QTest::newRow("number is another tag's card") << "C900009"
                                                      << ""
                                                      << "锁牌号或感应卡号与其他锁牌重复,保存失败!";
        // Number against number gives the plain failure text, unlike the three pairings above, so
        // save() has to keep the two cases apart.
        QTest::newRow("duplicate number") << "010"
                                          << ""
                                          << "保存失败!";
    }
    void tagDuplicates()
    {
        QFETCH(QString, number);
        QFETCH(QString, card);
        QFETCH(QString, message);
        Dataset tags;
        HandTagsLogic logic(db(), tags);
        logic.LoadHandTypeTree();
        logic.ShowhandBrand();
        // The argument false goes with a HandSex of 男宾, as the next check shows.
        logic.appendTag(false);
        QCOMPARE(tags.text("HandSex"), QString("男宾"));
        tags.setValue("handBrandSN", number);
        tags.setValue("handBrandName", "新牌");
        tags.setValue("HandTypeID", "HT01");
        tags.setValue("HandCardCode", card);
        QCOMPARE(logic.save(), message);
    }

    // A tag must not count as its own duplicate: 003 is renumbered to 003A while its card code
    // stays untouched, and that has to save. Giving 004 a code that another tag holds must still
    // be refused.
    void tagEditKeepsOwnCardCode()
    {
        Dataset tags;
        HandTagsLogic logic(db(), tags);
        logic.LoadHandTypeTree();
        logic.ShowhandBrand();
        QVERIFY(tags.locate("handBrandSN", "003"));
        tags.edit();
        tags.setValue("handBrandSN", "003A");
        tags.setValue("handBrandName", "改号");
        QCOMPARE(logic.save(), QString("保存成功!"));
        QCOMPARE(str("SELECT HandTypeName FROM SN_handBrand WHERE handBrandSN = '003A'"),
                 QString("男宾手牌"));
        QVERIFY(tags.locate("handBrandSN", "004"));
        tags.edit();
        tags.setValue("HandCardCode", "C900003");
        QCOMPARE(logic.save(), QString("锁牌号或感应卡号与其他锁牌重复,保存失败!"));
        // Neither the saved edit nor the refused one may add or remove a tag; the demo venue has
        // 200.
        QCOMPARE(count("SELECT COUNT(*) FROM SN_handBrand"), 200);
    }

    // A level's key is its time of adding written as HHmmss. A key already taken moves on second
    // by second until a free one is found.
    void levelKeysNeverCollide()
    {
        Dataset level, item, detail;
        WaiterLevelLogic logic(db(), level, item, detail);
        logic.open();
        // The demo levels use 090000 to 090002: a level added at 09:00:00 moves on.
        QCOMPARE(logic.addLevel(QTime(9, 0, 0)), QString("090003"));
        level.setValue("WaiterLevelName", "特级技师");
        // Saved before the next level is added, so that 090003 counts as taken and the same time
        // yields 090004.
        logic.saveLevels();
        QCOMPARE(logic.addLevel(QTime(9, 0, 0)), QString("090004"));
        logic.saveLevels();
        QCOMPARE(logic.addLevel(QTime(23, 59, 59)), QString("235959"));
        logic.saveLevels();
        // 235959 was taken by the level just saved. One second later wraps past midnight, and the
        // key keeps its six digits.
        QCOMPARE(logic.addLevel(QTime(23, 59, 59)), QString("000000"));
    }

    void commissionRowsPerLevelAndKind()
    {
        Dataset level, item, detail;
        WaiterLevelLogic logic(db(), level, item, detail);
        logic.open();
        // Read from the opened dataset, so the expected totals follow the demo items instead of a
        // fixed number.
        const int items = item.rowCount();
        QVERIFY(items > 0);
        QCOMPARE(logic.fillRules(), 0); // the demo levels have their rows
        logic.addLevel(QTime(10, 0, 0));
        level.setValue("WaiterLevelName", "新级别");
        // Each item gets ten rows for the new level, one for each SvrShiftID, so 30 items would
        // give 300. The test has not called saveLevels(), so fillRules() must cope with a level
        // that was only added.
        QCOMPARE(logic.fillRules(), items * 10);
        QCOMPARE(count("SELECT COUNT(*) FROM SN_WaiterLevelTcDetail WHERE WaiterLevelID = '100000'"
                       " AND ItemTypeFlg = 'NOR' AND LevelMoney = 0"),
                 items * 10);
        QCOMPARE(count("SELECT COUNT(DISTINCT SvrShiftID) FROM SN_WaiterLevelTcDetail"
                       " WHERE WaiterLevelID = '100000'"),
                 10);
        // A second run finds the rows in place and adds none, so filling can be repeated without
        // duplicates.
        QCOMPARE(logic.fillRules(), 0);
        // deleteLevel() works on the current row, so the level is located first. Its commission
        // rows have to go with it.
        QVERIFY(level.locate("WaiterLevelID", "100000"));
        logic.deleteLevel();
        QCOMPARE(
            count("SELECT COUNT(*) FROM SN_WaiterLevelTcDetail WHERE WaiterLevelID = '100000'"), 0);
        logic.writeSwitch(false);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_Config WHERE isWaiterLevelTc <> 'n'"), 0);
    }

    // config is laid over the opened configuration row, and each name in lists gets one item. The
    // message also tells the test whether rule rows should exist afterwards.
    void consumeRuleChecks_data()
    {
        QTest::addColumn<QVariantMap>("config");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QString>("message");
        QTest::newRow("rule one, zero threshold")
            << QVariantMap{{"isUseRuleGiveTeJia", "y"}, {"RuleGiveTeJiaMoney", 0}}
            << QStringList{"GiveTeJiaItem"} << "请输入项目消费金额!";
        QTest::newRow("rule one, no items")
            << QVariantMap{{"isUseRuleGiveTeJia", "y"}, {"RuleGiveTeJiaMoney", 100}}
            << QStringList{} << "特价/赠送项目不能为空!";
        // A rule that is switched off is not checked: a zero threshold and an empty list both
        // pass.
        QTest::newRow("rule one off")
            << QVariantMap{{"isUseRuleGiveTeJia", "n"}, {"RuleGiveTeJiaMoney", 0}} << QStringList{}
            << "保存成功!";
        // An empty QVariant stands for hours left blank, as opposed to a typed zero.
        QTest::newRow("rule two, no hours")
            << QVariantMap{{"isUseRuleAddItemTime", "y"}, {"RuleAddItemHour", QVariant()}}
            << QStringList{"AddItemTime"} << "请输入消费小时数!";
        QTest::newRow("rule two, no items")
            << QVariantMap{{"isUseRuleAddItemTime", "y"}, {"RuleAddItemHour", 3}} << QStringList{}
            << "自动加收项目不能为空!";
        QTest::newRow("rule three, any minutes")
            << QVariantMap{{"isAddClock", "2"}, {"AddClockMinute", 0}, {"SxAddClockMinute", 99}}
            << QStringList{} << "保存成功!";
    }
    void consumeRuleChecks()
    {
        QFETCH(QVariantMap, config);
        QFETCH(QStringList, lists);
        QFETCH(QString, message);
        // The demo rules are removed first, so the final count covers only what this test adds.
        db().exec("DELETE FROM CY_ConsumeRule");
        Dataset cfg, a, b, c;
        ConsumeRulesLogic logic(db(), cfg, a, b, c);
        logic.open();
        QVERIFY(!cfg.isEmpty());
        venue::setFields(cfg, config);
        for (const QString& l : lists)
            logic.addItem(l, "CY001", "铁观音", "NOR", "壶");
        QCOMPARE(logic.save(), message);
        const bool saved = message == u"保存成功!";
        // A refused save must write nothing, even when a list holds an item: the first row adds
        // one and still expects 0.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_ConsumeRule"), saved ? int(lists.size()) : 0);
    }

    // Each list stamps its own fixed values on its rows, none of which the caller passes to
    // addItem().
    void consumeRuleRowsPerList()
    {
        db().exec("DELETE FROM CY_ConsumeRule");
        Dataset cfg, a, b, c;
        ConsumeRulesLogic logic(db(), cfg, a, b, c);
        logic.open();
        logic.addItem("GiveTeJia", "MP001", "成人门票", "NOR", "位");
        logic.addItem("GiveTeJiaItem", "YL001", "矿泉水", "WAT", "瓶");
        logic.addItem("AddItemTime", "CY001", "铁观音", "NOR", "壶");
        logic.addItem("AddItemTime", "", "", "", ""); // the chooser gave nothing
        c.append();
        c.cancel(); // a row added and dropped before saving leaves nothing
        QCOMPARE(logic.save(), QString("保存成功!"));
        // The leading slash shows that OpFlag is stored as an empty string; a NULL would have
        // emptied the whole result.
        QCOMPARE(str("SELECT OpFlag || '/' || HandTypeID || '/' || ItemTypeFlag FROM CY_ConsumeRule"
                     " WHERE RuleTypeID = 'GiveTeJia'"),
                 QString("/all/NOR"));
        QCOMPARE(str("SELECT OpFlag || '/' || HandTypeID || '/' || ItemTypeFlag FROM CY_ConsumeRule"
                     " WHERE RuleTypeID = 'GiveTeJiaItem'"),
                 QString("ZS/all/WAT"));
        // This list marks its hand types with 所有 where the other two write all, and the checks
        // hold both spellings in place.
        QCOMPARE(str("SELECT OpFlag || '/' || HandTypeID || '/' || MokuanID FROM CY_ConsumeRule"
                     " WHERE RuleTypeID = 'AddItemTime'"),
                 QString("Add/所有/MZ"));
        // Three of the five attempts count: the blank item and the cancelled row leave nothing.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_ConsumeRule"), 3);
    }

    void screenshots()
    {
        // The window state is reset first, since a maximized window would not keep the requested
        // size. Comparing the size after the shot catches a layout whose minimum is larger than
        // that. A failed check returns from the lambda only, so the remaining windows are still
        // tried.
        auto shot = [](QWidget& w, const char* name, QSize size) {
            w.setWindowState(Qt::WindowNoState);
            w.resize(size);
            QVERIFY(test::saveScreenshot(&w, QString::fromLatin1(name)));
            QCOMPARE(w.size(), size);
        };
        TFrmSN_RoomSet rooms(app->ctx());
        shot(rooms, "venue-rooms", QSize(1200, 700));
        // Loads the rooms of a type so that the editor, opened in mod mode on the same logic, has
        // a current row to show.
        rooms.tvChange("R1");
        TFrmSN_RoomSetDetail roomEditor(app->ctx(), rooms.logic, "mod");
        shot(roomEditor, "venue-room-editor", QSize(720, 760));
        roomEditor.close();
        TFrmPub_Desktop desks(app->ctx());
        shot(desks, "venue-desks", QSize(1200, 700));
        TFrmPub_DesktopDetail deskEditor(app->ctx(), desks.logic, desks.qryRoomDetail, "add");
        shot(deskEditor, "venue-desk-editor", QSize(760, 820));
        deskEditor.close();
        TFrmSN_HandBrand tags(app->ctx());
        shot(tags, "venue-handtags", QSize(1200, 700));
        // The window opens on 120 of the 200 tags in the table, so its first view is a part of
        // them.
        QCOMPARE(tags.qryhandBrand.rowCount(), 120);
        TFrmSN_HandBrandDetail tagEditor(app->ctx(), tags.logic, tags.qryhandBrand, "mod");
        shot(tagEditor, "venue-handtag-editor", QSize(720, 620));
        tagEditor.close();
        TFrmSN_WaiterlevelRule levels(app->ctx());
        shot(levels, "venue-levels", QSize(1100, 650));
        levels.pgc->setCurrentIndex(1);
        shot(levels, "venue-level-rules", QSize(1100, 650));
        TFrmMz_ConsumeRule rules(app->ctx());
        shot(rules, "venue-consume-rules", QSize(1100, 760));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp.
KORVANE_TEST_CLASS(TstVenue)
#include "tst_venue.moc"
