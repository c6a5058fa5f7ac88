/*
 * Exercises WaiterRotation's handling of service events against a real database: hand-backs,
 * cancellations, service ends, room-bed release, automatic release and the board refresh. The
 * tests seed queue rows, order lines, employees and settings through the fixture, call the engine,
 * then read the tables back as compact slash-separated text, so an expectation shows place and
 * status together. Data-driven tests pair a `_data` slot that supplies rows with a slot of the
 * same name that fetches them by column name. The last tests put two stations, each with its own
 * connection, on the same queues and check that placements are serialised and rolled back as a
 * unit.
 */
#include "Race.h"
#include "RotationFixture.h"
#include "TestMain.h"

#include <QThread>

using namespace korvane;
using korvane::test::U;

// Qt Test runs the private slots below as test cases, while the two helpers stay outside that
// section so they are not run as tests. The fixture is one member shared by all cases, so nothing
// may rely on rows left by an earlier case.
class TstRotationEvents : public QObject {
    Q_OBJECT
    test::RotationFixture fx;

    // Reads one technician's status in one group. He may stand in several groups with a row in
    // each, so the group is part of the lookup.
    int status(const QString& group, const QString& code)
    {
        // The row text has the form place/x/status/name, so index 2 is the status: "2/0/77/圈牌"
        // yields 77. Text without a third part, such as "-", converts to 0, which is why a missing
        // row has to be checked through fx.row and not through this helper.
        return fx.row(group, code).section(u'/', 2, 2).toInt();
    }
    int refunds()
    {
        return fx.field(QStringLiteral("SELECT COUNT(*) FROM HR_CardValueOpLog")).toInt();
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so every row
    // starts from its own seeded state and the order of rows does not matter.
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    // Settings are space-separated name=value pairs. Placement is both the expected return value
    // and the key by which the test picks the expected queue.
    void handBack_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("oldShift");
        QTest::addColumn<QString>("placement");
        QTest::newRow("skip-card keeps its place") << "isToFirstOrLast=n"
                                                   << "y" << U("跳牌") << ""
                                                   << "YuanPai";
        // The old shift matters here: an add-clock that follows a requested clock keeps the place,
        // although isToFirstOrLast=n sends the plain rotation clock of the next row to the tail.
        QTest::newRow("requested add-clock after requested")
            << "isToFirstOrLast=n"
            << "y" << U("点钟加钟") << U("点钟") << "YuanPai";
        QTest::newRow("started, tail") << "isToFirstOrLast=n"
                                       << "y" << U("轮钟") << ""
                                       << "WeiPai";
        QTest::newRow("started, original") << "isToFirstOrLast=y"
                                           << "y" << U("轮钟") << ""
                                           << "YuanPai";
        // The two settings are deliberately opposed. For a service that has not started,
        // isNoShiftComeback decides, so reading isToFirstOrLast=y by mistake would return YuanPai
        // and fail the row.
        QTest::newRow("not started, tail") << "isToFirstOrLast=y isNoShiftComeback=n"
                                           << "n" << U("轮钟") << ""
                                           << "WeiPai";
        QTest::newRow("not started, original") << "isNoShiftComeback=y"
                                               << "n" << U("轮钟加钟") << U("轮钟") << "YuanPai";
    }
    // Checks the return value and the stored queue separately, since the method both names the
    // placement and carries it out.
    void handBack()
    {
        QFETCH(QString, settings);
        QFETCH(QString, started);
        QFETCH(QString, shift);
        QFETCH(QString, oldShift);
        QFETCH(QString, placement);
        fx.settings(settings);
        // Each entry is code/place/status. The busy technician starts at the head, so a move to
        // the tail changes every place and cannot be mistaken for staying put.
        fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/1 a/2/0 b/3/0"));
        QCOMPARE(fx.engine->PlaceReturnedWaiter(started, QStringLiteral("G1"), QStringLiteral("t"),
                                                shift, oldShift),
                 placement);
        // On WeiPai the others close up: a goes from 2 to 1, b from 3 to 2, and t takes 3. Any
        // other placement in the data must leave all three places as seeded.
        QCOMPARE(fx.queue(QStringLiteral("G1")), placement == QLatin1String("WeiPai")
                                                     ? QStringLiteral("a/1 b/2 t/3")
                                                     : QStringLiteral("t/1 a/2 b/3"));
        // Whatever the placement, he must end up idle. Leaving status 1 would keep him busy at his
        // new place.
        QCOMPARE(status(QStringLiteral("G1"), QStringLiteral("t")), 0);
    }

    // An empty refund means that no refund log entry may exist, which is different from an entry
    // of zero.
    void cancel_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("refund");
        QTest::newRow("started rotation to the tail, first-clock refund")
            << "isItemCancelShift=y"
            << "y" << U("轮钟") << "a/1 b/2 t/3"
            << "20.0000";
        // The amount follows the kind of clock and not the placement: the add-clock gives back 10,
        // while the rotation and requested clocks in this table give back 20.
        QTest::newRow("started add-clock in place, add-clock refund")
            << "isItemCancelShift=n"
            << "y" << U("轮钟加钟") << "t/1 a/2 b/3"
            << "10.0000";
        // Same setting as the first row, but a requested clock ignores it and stays at place 1.
        QTest::newRow("started requested keeps its place") << "isItemCancelShift=y"
                                                           << "y" << U("点钟") << "t/1 a/2 b/3"
                                                           << "20.0000";
        QTest::newRow("not started, tail, no refund") << "isItemCancelNoShift=y"
                                                      << "n" << U("轮钟") << "a/1 b/2 t/3"
                                                      << "";
        // As in the hand-back rows, the setting for started services is set the other way, to
        // prove that isItemCancelNoShift alone governs a service not yet started.
        QTest::newRow("not started, in place") << "isItemCancelNoShift=n isItemCancelShift=y"
                                               << "n" << U("轮钟") << "t/1 a/2 b/3"
                                               << "";
    }
    // Runs a cancellation from a stored order line through to three effects: the queue, the status
    // and the card refund.
    void cancel()
    {
        QFETCH(QString, settings);
        QFETCH(QString, started);
        QFETCH(QString, shift);
        QFETCH(QString, queue);
        QFETCH(QString, refund);
        fx.settings(settings);
        // The opening balance of 100 is the base for the later sum: a refund of 20 must leave 120.
        fx.employee(QStringLiteral("t"), QStringLiteral("y"), QStringLiteral("100"));
        fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/1 a/2/0 b/3/0"));
        // The line is written to the database and only its key is kept, so the engine works from
        // what OrderLine::read loads and not from values held by the test.
        const QString key = fx.line({{"WaiterCode", "t"},
                                     {"WaiterGroupID", "G1"},
                                     {"NowShift", shift},
                                     {"isNeedWaiter", "y"},
                                     {"isShiftRule", "y"},
                                     {"WaiterQiZhongFlag", started},
                                     {"Status", "1"},
                                     {"RoomDetailSN", "H1"}});
        fx.engine->OnTimedItemEvent(QStringLiteral("2024-03-10"), QStringLiteral("ItemCancel"),
                                    *OrderLine::read(fx.db(), key));
        QCOMPARE(fx.queue(QStringLiteral("G1")), queue);
        QCOMPARE(status(QStringLiteral("G1"), QStringLiteral("t")), 0);
        // Compares emptiness first, so the rows without a refund also prove that nothing was
        // logged. The amount, balance and memo are checked only when a refund is expected.
        QCOMPARE(fx.field(QStringLiteral("SELECT CardValue FROM HR_CardValueOpLog")).isEmpty(),
                 refund.isEmpty());
        if (!refund.isEmpty()) {
            // Both sides are parsed to Money because the database may format the amount with a
            // different number of decimals than "20.0000".
            QCOMPARE(Money::fromString(fx.field(QStringLiteral("SELECT CardValue FROM "
                                                               "HR_CardValueOpLog"))),
                     Money::fromString(refund));
            // The log entry alone is not enough: the card balance has to rise by the same amount.
            QCOMPARE(fx.balance(QStringLiteral("t")),
                     Money::fromInt(100) + Money::fromString(refund));
            QVERIFY(
                fx.field(QStringLiteral("SELECT Memo FROM HR_CardValueOpLog")).endsWith(U("取消")));
        }
    }

    // A dispatch waiting for the clock room is unlocked in place in all his queues.
    void cancelPendingDispatch()
    {
        // He is at place 2 in G1 and place 1 in G2, both with status 55. The differing places show
        // that each queue keeps its own number when he is unlocked.
        fx.rows(QStringLiteral("G1"), QStringLiteral("a/1/0 t/2/55"));
        fx.rows(QStringLiteral("G2"), QStringLiteral("t/1/55 x/2/0"));
        // The line names only G1, yet the G2 row must be freed too, so the engine has to find his
        // other queues by his code.
        const QString key = fx.line({{"WaiterCode", "t"},
                                     {"WaiterGroupID", "G1"},
                                     {"NowShift", U("轮钟")},
                                     {"isNeedWaiter", "y"},
                                     {"isShiftRule", "y"},
                                     {"Status", "3"},
                                     {"isNeedRoom", "y"},
                                     {"RoomID", "R1"}});
        // One of two beds is in use, taken by this dispatch. The cancellation has to bring the
        // count from 1 to 0 and leave the room status at 0.
        fx.db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, Status, BedNumber, "
                                    "UseBedNumber) VALUES ('R1', '0', 2, 1)"));
        fx.engine->OnTimedItemEvent(QStringLiteral("2024-03-10"), QStringLiteral("ItemCancel"),
                                    *OrderLine::read(fx.db(), key));
        QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("t")), U("2/0/0/空闲"));
        QCOMPARE(fx.row(QStringLiteral("G2"), QStringLiteral("t")), U("1/0/0/空闲"));
        QCOMPARE(
            fx.field(QStringLiteral("SELECT Status || '/' || UseBedNumber FROM SN_RoomDetail")),
            QStringLiteral("0/0"));
    }

    // An empty parentStatus means no parent line is created. The expected row is
    // place/x/status/name after the add-clock has been cancelled.
    void cancelAddClock_data()
    {
        QTest::addColumn<QString>("parentStatus");
        QTest::addColumn<QString>("row");
        // The parent service is still running, so he stays busy at place 1 and his shift returns
        // from the add-clock to the parent's rotation clock.
        QTest::newRow("parent runs: back on the parent") << "1" << U("1/0/1/轮钟");
        // With the parent over there is nothing to go back to. He is placed as at the end of a
        // service, and with isWaiterEndTimeOrder=n that takes him from place 1 to place 3.
        QTest::newRow("parent ended: placed now") << "2" << U("3/0/0/空闲");
        // Without a parent the ordinary rule for started cancellations applies, and
        // isItemCancelShift=n keeps him at place 1.
        QTest::newRow("no parent: cancelled as started") << "" << U("1/0/0/空闲");
    }
    void cancelAddClock()
    {
        QFETCH(QString, parentStatus);
        QFETCH(QString, row);
        fx.settings(QStringLiteral("isWaiterEndTimeOrder=n isItemCancelShift=n"));
        fx.employee(QStringLiteral("t"), QStringLiteral("y"), QStringLiteral("100"));
        fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/1 a/2/0 b/3/0"));
        // A key that matches no line, so the add-clock still names a parent but the lookup finds
        // none.
        QString parent = QStringLiteral("none");
        if (!parentStatus.isEmpty())
            parent = fx.line({{"WaiterCode", "t"},
                              {"WaiterGroupID", "G1"},
                              {"NowShift", U("轮钟")},
                              {"isNeedWaiter", "y"},
                              {"isShiftRule", "y"},
                              {"Status", parentStatus},
                              {"RoomDetailSN", "H1"},
                              {"RoomID", "R7"},
                              {"DishName", U("足疗")},
                              {"SvrStartTime", "10:00"},
                              {"SvrEndTime", "11:00"}});
        // Tied to the parent through ParentBuyItemSN, and sharing technician, group and
        // RoomDetailSN with it.
        const QString key = fx.line({{"WaiterCode", "t"},
                                     {"WaiterGroupID", "G1"},
                                     {"NowShift", U("轮钟加钟")},
                                     {"isNeedWaiter", "y"},
                                     {"isShiftRule", "y"},
                                     {"WaiterQiZhongFlag", "y"},
                                     {"Status", "1"},
                                     {"RoomDetailSN", "H1"},
                                     {"ParentBuyItemSN", parent}});
        fx.engine->OnTimedItemEvent(QStringLiteral("2024-03-10"), QStringLiteral("ItemCancel"),
                                    *OrderLine::read(fx.db(), key));
        QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("t")), row);
        // Only a running parent has details to show again. Time, room and dish must come from the
        // parent line, since the add-clock line sets none of them.
        if (parentStatus == QLatin1String("1"))
            QCOMPARE(fx.field(QStringLiteral("SELECT SvrTime || '|' || SvrRoomID || '|' || Memo "
                                             "FROM SN_WaiterGroupOrder WHERE WaiterCode = 't'")),
                     U("10:00-11:00|R7|足疗"));
        // The add-clock refund of 10 is due in all three parent cases, because it depends on the
        // cancelled line and not on where he goes next.
        QCOMPARE(
            Money::fromString(fx.field(QStringLiteral("SELECT CardValue FROM HR_CardValueOpLog"))),
            Money::fromInt(10));
        QVERIFY(fx.field(QStringLiteral("SELECT Memo FROM HR_CardValueOpLog"))
                    .startsWith(U("加钟反弹:")));
    }

    // The floor station's end of a timed service: placement, then the room-bed.
    void itemEndTime()
    {
        // The first setting sends him to the tail on ending; the second decides what happens to
        // the room when its last bed is given up.
        fx.settings(QStringLiteral("isWaiterEndTimeOrder=n isHandEndtimeNullRoombed=y"));
        fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/1 a/2/0"));
        fx.db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, Status, BedNumber, "
                                    "UseBedNumber) VALUES ('R1', '0', 2, 1)"));
        const QString key = fx.line({{"WaiterCode", "t"},
                                     {"WaiterGroupID", "G1"},
                                     {"NowShift", U("轮钟")},
                                     {"isNeedWaiter", "y"},
                                     {"isShiftRule", "y"},
                                     {"isNeedRoom", "y"},
                                     {"RoomID", "R1"}});
        fx.engine->OnTimedItemEvent(QStringLiteral("2024-03-10"), QStringLiteral("ItemEndTime"),
                                    *OrderLine::read(fx.db(), key));
        QCOMPARE(fx.queue(QStringLiteral("G1")), QStringLiteral("a/1 t/2"));
        // The bed count drops from 1 to 0, and because no bed is left in use, mode y sets the room
        // to 88 instead of 0.
        QCOMPARE(
            fx.field(QStringLiteral("SELECT Status || '/' || UseBedNumber FROM SN_RoomDetail")),
            QStringLiteral("88/0"));
        // The floor station's VIP unlock frees no bed.
        fx.db().exec(QStringLiteral("UPDATE SN_RoomDetail SET Status = '0', UseBedNumber = 1"));
        // The line is read again for each call, so the engine gets the stored state and not a copy
        // taken before the earlier event.
        fx.engine->SetWaiterIdle(QStringLiteral("VipUnLock"), *OrderLine::read(fx.db(), key));
        QCOMPARE(fx.field(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail")),
                 QStringLiteral("1"));
        // The same line and the same room, with only the event name changed, now free the bed: the
        // count goes from 1 to 0.
        fx.engine->SetWaiterIdle(QStringLiteral("UnLock"), *OrderLine::read(fx.db(), key));
        QCOMPARE(fx.field(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail")),
                 QStringLiteral("0"));
    }

    // The expected text is room status/beds in use. Mode is the value of isHandEndtimeNullRoombed,
    // which matters for ItemEndTime; cancelling gives status 0 under both modes tried here.
    void roomBed_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("inUse");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancel") << "ItemCancel"
                                << "z" << 2 << "0/1";
        // The count is held at zero: cancelling with no bed in use must store 0 and not -1.
        QTest::newRow("cancel never below 0") << "ItemCancel"
                                              << "y" << 0 << "0/0";
        QTest::newRow("end, free") << "ItemEndTime"
                                   << "n" << 1 << "0/0";
        // Two beds in use leave one after the end, so the room is not marked 88 yet. The next row
        // starts with one, reaches zero and is marked.
        QTest::newRow("end, dirty, more beds") << "ItemEndTime"
                                               << "y" << 2 << "0/1";
        QTest::newRow("end, dirty, last bed") << "ItemEndTime"
                                              << "y" << 1 << "88/0";
        // Mode z leaves both values alone, so the seeded 5/1 comes back unchanged.
        QTest::newRow("end, left occupied") << "ItemEndTime"
                                            << "z" << 1 << "5/1";
    }
    void roomBed()
    {
        QFETCH(QString, event);
        QFETCH(QString, mode);
        QFETCH(int, inUse);
        QFETCH(QString, expected);
        fx.settings(QStringLiteral("isHandEndtimeNullRoombed=") + mode);
        // Status starts at 5, a value that neither release path writes, so an untouched room can
        // be told from one set to 0 or 88.
        fx.db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, Status, BedNumber, "
                                    "UseBedNumber) VALUES ('R1', '5', 3, :u)"),
                     {{QStringLiteral("u"), inUse}});
        fx.engine->ReleaseRoomBed(event, QStringLiteral("R1"));
        QCOMPARE(
            fx.field(QStringLiteral("SELECT Status || '/' || UseBedNumber FROM SN_RoomDetail")),
            expected);
    }

    // Lines are space-separated code:isTime:Status entries, and busy lists the codes expected to
    // remain busy afterwards.
    void automaticRelease_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("busy");
        // No running line at all: the busy technicians are freed all the same.
        QTest::newRow("no line runs") << ""
                                      << "";
        QTest::newRow("timed line keeps him") << "t:y:1"
                                              << "t";
        QTest::newRow("untimed line keeps him") << "t:n:1"
                                                << "t";
        // Status 2 does not hold t, while the running line of u holds him; the two are decided
        // independently in one pass.
        QTest::newRow("ended line frees him") << "t:y:2 u:y:1"
                                              << "u";
        QTest::newRow("letter case ignored") << "T:y:1"
                                             << "t";
    }
    void automaticRelease()
    {
        QFETCH(QString, lines);
        QFETCH(QString, busy);
        // The statuses vary on purpose: 1, 3 and 99 can be released, whereas 55 on w is a pending
        // dispatch that must survive. t stands in both groups, so freeing him has to reach both
        // rows.
        fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/1 u/2/3 w/3/55"));
        fx.rows(QStringLiteral("G2"), QStringLiteral("t/1/99"));
        // Skipping empty parts matters for the row without lines: otherwise the empty string would
        // give one blank entry, and f[1] would be out of range.
        for (const QString& l : lines.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList f = l.split(u':');
            fx.line({{"WaiterCode", f[0]},
                     {"isTime", f[1]},
                     {"Status", f[2]},
                     {"isShiftRule", "y"},
                     {"isNeedWaiter", "y"},
                     {"BuyDishDate", "2024-03-10"}});
        }
        // a line of an earlier business day does not count
        fx.line({{"WaiterCode", "u"},
                 {"isTime", "y"},
                 {"Status", "1"},
                 {"isShiftRule", "y"},
                 {"isNeedWaiter", "y"},
                 {"BuyDishDate", "2024-03-09"}});
        // The business date is passed in, so the line of u dated the day before must not keep him
        // busy.
        fx.engine->ReleaseFinishedWaiters(QStringLiteral("2024-03-10"));
        QStringList stillBusy;
        // DISTINCT folds t's two groups into one code, so he vanishes from the list only when both
        // of his rows are free. Status 55 is left out of the filter and checked on its own below.
        QSqlQuery q = fx.db().query(
            QStringLiteral("SELECT DISTINCT WaiterCode FROM SN_WaiterGroupOrder "
                           "WHERE SvrStatus IN (1, 3, 6, 88, 99) ORDER BY WaiterCode"));
        while (q.next())
            stillBusy << q.value(0).toString();
        QCOMPARE(stillBusy.join(u' '), busy);
        QCOMPARE(status(QStringLiteral("G1"), QStringLiteral("w")), 55);
    }

    // The five steps run in order: release, sign-off, rooms, technicians, card lock.
    void refreshBoard()
    {
        // Reservations are compared with the application clock, so it is set by hand; the expected
        // outcome would otherwise depend on when the test runs.
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(14, 0)));
        fx.settings(QStringLiteral("VipCardMoney=50"));
        // The two balances sit on either side of the limit of 50: v1 with exactly 50 is unlocked,
        // and v2 with 49.99 is locked. Only a balance below the limit locks.
        fx.employee(QStringLiteral("v1"), QStringLiteral("y"), QStringLiteral("50"));
        fx.employee(QStringLiteral("v2"), QStringLiteral("y"), QStringLiteral("49.99"));
        // One technician per situation, named for it: v1 card-locked, v2 short of money, off and
        // offBusy signing off, busy in service, and idle, old and night holding reservations.
        fx.rows(QStringLiteral("G1"), QStringLiteral("v1/1/77 v2/2/0 off/3/0 offBusy/4/1 "
                                                     "busy/5/1 idle/6/0 old/7/0 night/8/0"));
        // Status 77 comes with the CardLock mark in SvrHandID, the same pair the engine writes
        // when it locks v2 further down.
        fx.db().exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrHandID = 'CardLock' WHERE "
                                    "WaiterCode = 'v1'"));
        fx.db().exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET isLuoPai = 'y' WHERE "
                                    "WaiterCode IN ('off', 'offBusy')"));
        fx.db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, UseBedNumber) VALUES "
                                    "('R0', 0), ('R1', 1)"));
        // Writes one open reservation. An empty room gives HandBrandStatus -1, otherwise 0, and
        // the order time is cut from the last five characters of the order date, so "2024-03-10
        // 14:20" gives "14:20".
        auto reserve = [&](const char* type, const char* waiter, const char* room,
                           const char* orderDate, const char* lockDate, const char* lockTime) {
            fx.db().exec(
                QStringLiteral("INSERT INTO SN_WaiterDaoPaiLog (OrderType, Status, "
                               "HandBrandStatus, WaiterCode, HandBrandSN, ClientName, "
                               "OrderDate, OrderTime, LockSvrDate, LockSvrTime) VALUES "
                               "(:t, '0', :hs, :w, :r, :c, :od, :ot, :ld, :lt)"),
                {{QStringLiteral("t"), QString::fromLatin1(type)},
                 {QStringLiteral("hs"), *room ? QStringLiteral("0") : QStringLiteral("-1")},
                 {QStringLiteral("w"), QString::fromLatin1(waiter)},
                 {QStringLiteral("r"), QString::fromLatin1(room)},
                 {QStringLiteral("c"), U("张三")},
                 {QStringLiteral("od"), QString::fromLatin1(orderDate)},
                 {QStringLiteral("ot"), QString::fromLatin1(orderDate).right(5)},
                 {QStringLiteral("ld"), QString::fromLatin1(lockDate)},
                 {QStringLiteral("lt"), QString::fromLatin1(lockTime)}});
        };
        reserve("CZ", "busy", "", "2024-03-10 14:20", "2024-03-10", "13:50");
        reserve("CZ", "idle", "R0", "2024-03-10 14:20", "2024-03-10", "13:50");
        reserve("CN", "v2", "R1", "2024-03-10 14:30", "2024-03-10", "14:00");
        reserve("CW", "night", "", "2024-03-11 00:10", "2024-03-10", "23:40"); // not yet due
        reserve("CW", "old", "", "2024-03-09 20:00", "2024-03-09", "19:30");   // earlier day
        fx.engine->RefreshWaiterBoard();

        QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("v1")), U("1/0/0/空闲"));
        // The idle technician who signed off no longer has a row to show, while offBusy below
        // keeps his until his service is over.
        QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("off")), QStringLiteral("-"));
        QCOMPARE(status(QStringLiteral("G1"), QStringLiteral("offBusy")), 1);
        // His reservation is due as well, but a running service must not be overwritten by it.
        QCOMPARE(status(QStringLiteral("G1"), QStringLiteral("busy")), 1);
        // He is still at place 6 although off has left place 3: signing off does not renumber
        // those behind him.
        QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("idle")), U("6/0/118/Call钟预约"));
        QCOMPARE(fx.field(QStringLiteral("SELECT SvrTime || Memo FROM SN_WaiterGroupOrder WHERE "
                                         "WaiterCode = 'idle'")),
                 U("14:20客人:张三"));
        // reserved at step 4, card-locked at step 5
        QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("v2")), U("2/0/77/圈牌"));
        QCOMPARE(fx.field(QStringLiteral("SELECT SvrHandID || Memo FROM SN_WaiterGroupOrder WHERE "
                                         "WaiterCode = 'v2'")),
                 U("CardLock余额不足"));
        QCOMPARE(status(QStringLiteral("G1"), QStringLiteral("old")), 0);
        QCOMPARE(status(QStringLiteral("G1"), QStringLiteral("night")), 0);
        // The memo joins client and time with a line feed followed by a carriage return, in that
        // order. The comparison is exact, so swapping them fails the test.
        QCOMPARE(fx.field(QStringLiteral("SELECT Status || Memo FROM SN_RoomDetail WHERE "
                                         "RoomDetailSN = 'R0'")),
                 U("YD张三\n\r03-10 14:20"));
        // R1 already has a bed in use and keeps its status, unlike the empty R0, which was marked
        // for its guest.
        QCOMPARE(
            fx.field(QStringLiteral("SELECT Status FROM SN_RoomDetail WHERE RoomDetailSN = 'R1'")),
            QStringLiteral("0"));

        // The night reservation (locked the evening before) is due at 23:40.
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(23, 45)));
        // Due time goes by the lock date and time, not the order date: the order is for 00:10 the
        // next day, yet it takes effect this evening. The reservation of the day before stays
        // without effect.
        fx.engine->RefreshWaiterBoard();
        QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("night")), U("8/0/4/场外倒牌"));
        QCOMPARE(status(QStringLiteral("G1"), QStringLiteral("old")), 0);
    }

    // The refresh skips its steps when none has work: each kind of work found alone is
    // still done by an engine kept from the refresh before, as the board keeps it.
    void refreshFindsEachStepAlone_data()
    {
        // Setup is a single SQL statement run between two refreshes, so just one step has work in
        // each row.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("card-lock release") << "UPDATE SN_WaiterGroupOrder SET SvrStatus = 77, "
                                              "SvrHandID = 'CardLock' WHERE WaiterCode = 'rich'"
                                           << "rich" << U("1/0/0/空闲");
        QTest::newRow("sign-off") << "UPDATE SN_WaiterGroupOrder SET isLuoPai = 'y' WHERE "
                                     "WaiterCode = 'idle'"
                                  << "idle"
                                  << "-";
        // The lock time equals the clock, 14:00, so this row also proves that a reservation is due
        // at its lock time and not only after it.
        QTest::newRow("due reservation")
            << "INSERT INTO SN_WaiterDaoPaiLog (OrderType, Status, HandBrandStatus, WaiterCode, "
               "HandBrandSN, ClientName, OrderDate, OrderTime, LockSvrDate, LockSvrTime) VALUES "
               "('CN', '0', '-1', 'idle', '', 'x', '2024-03-10 14:30', '14:30', '2024-03-10', "
               "'14:00')"
            << "idle" << U("3/0/4/场内倒牌");
        QTest::newRow("card lock") << "UPDATE HR_Employe SET ShiftCardMoney = 10 WHERE "
                                      "EmployeSN = 'rich'"
                                   << "rich" << U("1/0/77/圈牌");
        // His balance stays at 50 and only the limit moves, from 50 to 60. An engine that held on
        // to the limit read by the first refresh would miss it.
        QTest::newRow("card lock by a raised limit")
            << "UPDATE CY_Config SET VipCardMoney = 60 WHERE MokuanID = 'SN'"
            << "rich" << U("1/0/77/圈牌");
    }
    void refreshFindsEachStepAlone()
    {
        QFETCH(QString, setup);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(14, 0)));
        fx.settings(QStringLiteral("VipCardMoney=50"));
        fx.employee(QStringLiteral("rich"), QStringLiteral("y"), QStringLiteral("50"));
        fx.rows(QStringLiteral("G1"), QStringLiteral("rich/1/0 busy/2/1 idle/3/0"));
        // Nothing is due yet, so this refresh takes the idle path and leaves the engine with
        // whatever it keeps between calls. The queue check confirms that it changed nothing.
        fx.engine->RefreshWaiterBoard();
        QCOMPARE(fx.queue(QStringLiteral("G1")), QStringLiteral("rich/1 busy/2 idle/3"));
        // The change goes straight to the database without telling the engine, as another
        // station's would.
        fx.db().exec(setup);
        fx.engine->RefreshWaiterBoard();
        QCOMPARE(fx.row(QStringLiteral("G1"), code), expected);
    }

    // Two stations end the same service at once: the second finds him placed and leaves
    // the queue alone.
    void twoStationsEndOneService()
    {
        fx.settings(QStringLiteral("isWaiterEndTimeOrder=y isJiaZhongRule=YP"));
        fx.rows(QStringLiteral("G1"), QStringLiteral("a/1/0 b/2/0 c/3/0 t/4/1/3"));
        // Taken from the fixture's connection so that the second station opens the same database.
        const ConnectionSettings settings = fx.db().settings();
        // Both stations run the identical call, so any difference in result comes from the order
        // in which they get at the queue.
        const auto end = [](WaiterRotation& engine) {
            return engine.DecideEndPlacement(QStringLiteral("KP1"), QStringLiteral("n"),
                                             QStringLiteral("G1"), QStringLiteral("t"),
                                             U("轮钟加钟"), QString(), QStringLiteral("H1"));
        };
        QString first, second, error;
        {
            // Keeps the first placement uncommitted while the other station tries the same one,
            // which forces the overlap instead of hoping for it.
            Db::Transaction outer(fx.db());
            first = end(*fx.engine);
            // The lambda captures locals by reference, so the thread has to be joined before this
            // scope ends.
            QThread* other = QThread::create([&] {
                // An exception must not leave the thread function, as that would end the whole
                // program; its text is carried out and checked after the join.
                try {
                    // Opened inside the thread because a Qt SQL connection may be used only by the
                    // thread that created it.
                    Db db;
                    test::openStation(db, settings);
                    WaiterRotation engine(db, fx.app->clock);
                    second = end(engine);
                } catch (const std::exception& e) {
                    error = QString::fromUtf8(e.what());
                }
            });
            other->start();
            QThread::msleep(300);
            QVERIFY(other->isRunning()); // waits for the first station's commit
            // Must come before the wait: the other station is blocked on this transaction, so
            // joining first would never return.
            outer.commit();
            other->wait();
            delete other;
        }
        // Checked before the results, because a station that threw would also leave second empty
        // and look like the expected answer.
        QCOMPARE(error, QString());
        QCOMPARE(first, QStringLiteral("YuanPai"));
        QCOMPARE(second, QString());
        // t moved from 4 to 1 once, and the second call neither moved him again nor renumbered the
        // others.
        QCOMPARE(fx.queue(QStringLiteral("G1")), QStringLiteral("t/1 a/2 b/3 c/4"));
    }

    // Two stations end services in the same two queues at the same moment, each with an
    // engine it keeps across rounds, while the back office changes the placement rule
    // between rounds: each end follows the rule of its round, and both queues stay numbered
    // 1..4 with no place taken twice.
    void twoStationsPlaceInSharedQueues()
    {
        fx.settings(QStringLiteral("isWaiterEndTimeOrder=n OtherWaiterGroupOrder=FP"));
        // Each name serves twice, as the DianZhongShift value for a round and as the placement
        // both stations must return: even rounds use TouPai, odd rounds WeiPai.
        const QStringList rules{QStringLiteral("TouPai"), QStringLiteral("WeiPai")};
        WaiterRotation* engines[2] = {nullptr, nullptr};
        // Reseeds both queues before a round, with t0 and t1 busy again, then switches the rule so
        // that engines kept from the last round have to notice it.
        auto before = [&](int round) {
            fx.db().exec(QStringLiteral("DELETE FROM SN_WaiterGroupOrder"));
            for (const char* g : {"G1", "G2"})
                fx.rows(QString::fromLatin1(g), QStringLiteral("a/1/0 t0/2/1 b/3/0 t1/4/1"));
            fx.settings(QStringLiteral("DianZhongShift=") + rules.at(round % 2));
        };
        // Problems are gathered as text because a failing QCOMPARE inside a lambda would return
        // from the lambda only and not from the test.
        QStringList faults;
        auto after = [&](int round) {
            for (const char* g : {"G1", "G2"}) {
                const QString places = fx.field(
                    QStringLiteral("SELECT COUNT(DISTINCT SvrOrder) || '/' || MIN(SvrOrder) || '/' "
                                   "|| MAX(SvrOrder) FROM SN_WaiterGroupOrder WHERE "
                                   "WaiterGroupID = :g"),
                    {{QStringLiteral("g"), QString::fromLatin1(g)}});
                // With four rows, four distinct places between 1 and 4 mean that each is used
                // exactly once. Two technicians both put at 4 would read 3/1/4.
                if (places != QStringLiteral("4/1/4"))
                    faults << QStringLiteral("round %1 %2: %3").arg(round).arg(g, places);
            }
        };
        const QList<QStringList> results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    12,
                    [&](Db& own, int station, int) {
                        // Built on the station's first round with that station's own connection,
                        // then reused, so state kept inside the engine is tested across rule
                        // changes.
                        if (!engines[station])
                            engines[station] = new WaiterRotation(own, fx.app->clock);
                        // Station 0 ends t0 and station 1 ends t1: different technicians, but both
                        // placements renumber the same rows.
                        return engines[station]->DecideEndPlacement(
                            QStringLiteral("KP1"), QStringLiteral("n"), QStringLiteral("G1"),
                            QStringLiteral("t%1").arg(station), U("点钟"), QString(),
                            QStringLiteral("H1"));
                    },
                    before, after);
        for (WaiterRotation* e : engines)
            delete e;
        // Each round yields one answer per station, and both must match the rule set before that
        // round.
        for (int round = 0; round < results.size(); ++round)
            QCOMPARE(results.at(round), QStringList({rules.at(round % 2), rules.at(round % 2)}));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A failure inside a caller's transaction leaves the queue as it was.
    void failureRollsBack()
    {
        fx.settings(QStringLiteral("isWaiterEndTimeOrder=n"));
        fx.rows(QStringLiteral("G1"), QStringLiteral("a/1/0 t/2/1 b/3/0"));
        try {
            // Without a commit the transaction is undone when it goes out of scope, which is what
            // the exception below brings about.
            Db::Transaction tx(fx.db());
            fx.engine->DecideEndPlacement(QStringLiteral("KP1"), QStringLiteral("n"),
                                          QStringLiteral("G1"), QStringLiteral("t"), U("轮钟"),
                                          QString(), QStringLiteral("H1"));
            // The missing table makes this statement throw after the placement has been made, so
            // the commit is never reached. If it did not throw, the commit would keep the move and
            // the checks below would fail.
            fx.db().exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            tx.commit();
        } catch (const DbError&) {
        }
        // The placement had changed both place and status, so both are compared with their seeded
        // values.
        QCOMPARE(fx.queue(QStringLiteral("G1")), QStringLiteral("a/1 t/2 b/3"));
        QCOMPARE(status(QStringLiteral("G1"), QStringLiteral("t")), 1);
    }
};

// The moc include that follows has to stay after the class: Q_OBJECT is used in a .cpp, so the
// generated code needs the full class definition in this same translation unit.
KORVANE_TEST_CLASS(TstRotationEvents)
#include "tst_rotationevents.moc"
