/*
 * Swaps service lines to other items in a test database and compares the stored columns with
 * literal strings. Each swap case builds a line of item ZL1 with serviceLine, puts it through
 * ChoiceWaiterItemLogic and reads the line, the room's bed count, the log or the rotation row back
 * through the fixture. The items set up in init differ in room need, minutes, clock count and
 * price, so an expected string shows where a value came from. A line can be changed while its bill
 * is held, which init arranges. The last case drives the same swap through the dialog.
 */
#include "OrderingFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "frontdesk/ordering/ChoiceWaiterItem.h"
#include "frontdesk/ordering/ChoiceWaiterItemLogic.h"

#include <QTableWidget>

using namespace korvane;

// The service item swap: what the line takes from the new item, the bed it frees, the
// special price it gains or loses, its times, the log row and the technician's rotation
// row; the dialog over the same.
class TstChoiceWaiterItem : public QObject {
    Q_OBJECT
    test::OrderingFixture fx;
    // Built anew by init before each case and each data row, on the context of the fixture's
    // current app.
    std::unique_ptr<ChoiceWaiterItemLogic> logic;

    // pairs comes after the defaults, because cases restate a default there, such as Status=2 or
    // an empty WaiterCode, and rely on the later value.
    QString serviceLine(const QString& pairs)
    {
        return fx.orderLine("DishSN=ZL1 DishName=足疗 isNeedWaiter=y WaiterCode=J01 "
                            "WaiterGroupID=G1 Status=1 Price=100 " +
                            pairs);
    }
    int beds()
    {
        return fx.field("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R1'").toInt();
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp(false);
        fx.holdBill();
        logic = std::make_unique<ChoiceWaiterItemLogic>(fx.app->ctx());
        fx.dish("ZL1", "足疗", "100",
                "JzPrice=80 TimeMuch=60 AddClockMinute=45 ShiftNumber=1 isNeedWaiter=y "
                "isTime=y isNeedRoom=y WaiterGroupID=G1");
        // Differs from ZL1 in what a swap carries over: 90 minutes for 60, add-clock 30 for 45,
        // two clocks for one, group G2 for G1. It has no isNeedRoom, which makes it the item that
        // frees a bed.
        fx.dish("TN2", "推拿", "150",
                "JzPrice=120 TimeMuch=90 AddClockMinute=30 ShiftNumber=2 isNeedWaiter=y "
                "isTime=y isAgio=y AgioRate=0.9 WaiterGroupID=G2 isSaleTc=y SaleTcMoney=5");
        fx.dish("SPA3", "SPA", "200",
                "TimeMuch=120 ShiftNumber=1 isNeedWaiter=y isTime=y isNeedRoom=y");
        fx.dish("CH9", "茶水", "10"); // needs no technician: not offered
        fx.db().exec("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, UseBedNumber) "
                     "VALUES ('R1', '一号房', 2)");
        // With c no special price applies, so the price rows that want one set y themselves.
        fx.config("TeJiaFlag", "c");
    }
    void cleanup()
    {
        // The logic works on the fixture's context, so it goes before the fixture is torn down.
        logic.reset();
        fx.tearDown();
    }

    void candidates()
    {
        QStringList codes;
        for (const auto& c : logic->candidates())
            codes << c.DishSN;
        // The items were added as ZL1, TN2, SPA3, so this also pins the order by code, on which
        // the dialog case relies when it picks a row by number.
        QCOMPARE(codes, QStringList({"SPA3", "TN2", "ZL1"}));
    }

    // A roomed service swapped for one without a room frees one bed; between two roomed
    // services the room and its count stay.
    void roomBeds()
    {
        const QString a = serviceLine("isNeedRoom=y RoomID=R1");
        // The second swap starts from the line as this one leaves it: SPA3, not ZL1, gives up R1
        // and takes the count from 2 to 1.
        QVERIFY(logic->swap(a, "SPA3").changed);
        QCOMPARE(fx.lineField(a, "isNeedRoom, RoomID"), QString("y/R1"));
        QCOMPARE(beds(), 2);
        QVERIFY(logic->swap(a, "TN2").changed);
        QCOMPARE(fx.lineField(a, "isNeedRoom, RoomID"), QString("n/"));
        QCOMPARE(beds(), 1);
        // Never below zero.
        fx.db().exec("UPDATE SN_RoomDetail SET UseBedNumber = 0");
        // A fresh line is needed, since the first one no longer has a room to free.
        const QString b = serviceLine("isNeedRoom=y RoomID=R1");
        QVERIFY(logic->swap(b, "TN2").changed);
        QCOMPARE(beds(), 0);
    }

    void prices_data()
    {
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("teJia");
        QTest::addColumn<QString>("jzCanAgio");
        // Price/IsAgio/AgioRate/isTePrice/ShiftClockNumber/TimeMuch
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "NowShift=轮钟"
                               << "c"
                               << "n"
                               << "150/y/0.9/n/2/90";
        // The line comes in with isTePrice=y and has to leave with n at the ordinary 150: the flag
        // is worked out again, not carried over.
        QTest::newRow("special lost") << "NowShift=轮钟 isTePrice=y"
                                      << "c"
                                      << "n"
                                      << "150/y/0.9/n/2/90";
        // 99 is the price given to fx.special in prices(). A special price takes no discount, so
        // TN2's y/0.9 becomes n/1.
        QTest::newRow("special found") << "NowShift=轮钟"
                                       << "y"
                                       << "n"
                                       << "99/n/1/y/2/90";
        // An added clock takes JzPrice 120 instead of 150 and AddClockMinute 30 instead of 90, and
        // counts one clock although TN2 has ShiftNumber=2.
        QTest::newRow("add clock") << "NowShift=点钟加钟"
                                   << "c"
                                   << "n"
                                   << "120/n/1/n/1/30";
        // isJzCanAgio=y turns IsAgio on, yet the rate stays 1 and does not become TN2's 0.9.
        QTest::newRow("add clock, discount") << "NowShift=轮钟加钟"
                                             << "c"
                                             << "y"
                                             << "120/y/1/n/1/30";
        // 88 is the JzPrice of the special's own row; neither its 99 nor the item's 120 may show
        // up here.
        QTest::newRow("add clock special") << "NowShift=跳牌加钟"
                                           << "y"
                                           << "n"
                                           << "88/n/1/y/1/30";
    }
    void prices()
    {
        QFETCH(QString, pairs);
        QFETCH(QString, teJia);
        QFETCH(QString, jzCanAgio);
        QFETCH(QString, expected);
        // The logic was already built in init, so the swap has to see settings that are written
        // after its construction.
        fx.config("TeJiaFlag", teJia);
        fx.config("isJzCanAgio", jzCanAgio);
        // The special is present for every row, so TeJiaFlag alone decides whether it counts. It
        // has to exist before the UPDATE below, which changes its row.
        fx.special("TN2", "10:00-14:00 Xq1 99");
        fx.db().exec("UPDATE CY_PushItem SET JzPrice = 88 WHERE ItemCode = 'TN2'");
        fx.at("2024-03-10", "12:00"); // a Sunday
        const QString key = serviceLine(pairs);
        QVERIFY(logic->swap(key, "TN2").changed);
        QCOMPARE(
            fx.lineField(key, "Price, IsAgio, AgioRate, isTePrice, ShiftClockNumber, TimeMuch"),
            expected);
        // These columns come out the same for all rows: the memo keeps the old item's name, and
        // the isSaleTc pair comes from TN2.
        QCOMPARE(fx.lineField(key, "DishSN, DishName, DishMemo, isSaleTc, SaleTcMoney"),
                 QString("TN2/推拿/原项目:足疗/y/5"));
    }

    void times_data()
    {
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("expected");
        // 14:00 plus TN2's 90 minutes gives 15:30; the old end, from ZL1's 60 minutes, is dropped.
        QTest::newRow("started") << "WaiterQiZhongFlag=y SvrStartTime=14:00 SvrEndTime=15:00"
                                 << "14:00/15:30";
        // Number multiplies the minutes: 2 x 90 = 180 from 23:00 passes midnight and is stored as
        // 02:00.
        QTest::newRow("started, two") << "WaiterQiZhongFlag=y SvrStartTime=23:00 Number=2"
                                      << "23:00/02:00";
        // On a line that has not started, both times are reset to 00:00, even when it carries
        // some.
        QTest::newRow("not started") << "WaiterQiZhongFlag=n SvrStartTime=14:00 SvrEndTime=15:00"
                                     << "00:00/00:00";
        // Without a start there is nothing to add the minutes to, so the old end stays.
        QTest::newRow("no start") << "WaiterQiZhongFlag=y SvrStartTime= SvrEndTime=15:00"
                                  << "/15:00";
    }
    void times()
    {
        QFETCH(QString, pairs);
        QFETCH(QString, expected);
        const QString key = serviceLine(pairs);
        QVERIFY(logic->swap(key, "TN2").changed);
        QCOMPARE(fx.lineField(key, "SvrStartTime, SvrEndTime"), expected);
    }

    // The log row, and the technician's row showing the new item, unless the line still
    // waits for its dispatch; the line keeps its group.
    void logAndRotation()
    {
        fx.db().exec("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, SvrOrder, "
                     "SvrStatus, SvrShift, Memo) VALUES ('G1', 'J01', 1, 1, '轮钟', '足疗')");
        const QString key = serviceLine("NowShift=轮钟 OldShift=轮钟 WaiterQiZhongFlag=y "
                                        "SvrStartTime=14:00 SvrEndTime=15:00");
        // TN2 belongs to G2, but J01 is already on the line, so its group stays G1.
        QVERIFY(logic->swap(key, "TN2").changed);
        QCOMPARE(fx.lineField(key, "WaiterGroupID"), QString("G1"));
        QCOMPARE(fx.operateLog(), QStringList({"HF|001房 的 足疗 项目换成 推拿|"}));
        QCOMPARE(fx.field("SELECT Memo || ' ' || SvrTime || ' ' || SvrHandID FROM "
                          "SN_WaiterGroupOrder"),
                 QString("推拿 14:00-15:30 001"));

        // Marks the row so that a write by the next swap would show. SvrTime is set to '' and not
        // NULL, since a NULL operand would make the joined text below NULL too.
        fx.db().exec("UPDATE SN_WaiterGroupOrder SET Memo = 'x', SvrTime = ''");
        const QString deferred = serviceLine("Status=2 NowShift=轮钟");
        QVERIFY(logic->swap(deferred, "SPA3").changed);
        QCOMPARE(fx.field("SELECT Memo || SvrTime FROM SN_WaiterGroupOrder"), QString("x"));

        // A line without a technician takes the new item's group.
        const QString open = serviceLine("WaiterCode= WaiterGroupID=G1");
        QVERIFY(logic->swap(open, "TN2").changed);
        QCOMPARE(fx.lineField(open, "WaiterGroupID"), QString("G2"));
    }

    void dialog()
    {
        const QString key = serviceLine("NowShift=轮钟");
        TFrmSN_ChoiceWaiterItem dlg(fx.app->ctx());
        dlg.BuyItemLsh = key;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("换服务项目--->锁牌:001  原项目:足疗"));
        QCOMPARE(dlg.Grid->rowCount(), 3);
        QCOMPARE(dlg.Grid->item(1, 1)->text(), QString("推拿"));
        // Row 1 is TN2, second by code. The plus key then saves the selected row.
        dlg.Grid->selectRow(1);
        QVERIFY(test::saveScreenshot(&dlg, "choice-waiter-item"));
        QTest::keyClick(&dlg, Qt::Key_Plus);
        QVERIFY(dlg.Saved);
        QCOMPARE(fx.lineField(key, "DishSN"), QString("TN2"));
    }
};

KORVANE_TEST_CLASS(TstChoiceWaiterItem)
#include "tst_choicewaiteritem.moc"
