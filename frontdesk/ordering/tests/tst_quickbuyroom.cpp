/*
 * Checks the quick order, which books an item, a technician and a bed for an open tag in one go.
 * The technicians are loaded into a list, the checks run against that list and the database, and
 * the writing then uses the result of the checks. Between the two steps other stations may lock
 * the party, settle the bill or take the bed, so several tests change the data at exactly that
 * point and expect a refusal that writes nothing. The last test drives the same path through the
 * window.
 */
#include "OrderingFixture.h"
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/shell/CheckInLogic.h"
#include "frontdesk/shell/tests/CheckInTestHelp.h"
#include "frontdesk/ordering/QuickBuyRoom.h"
#include "ui/DbGrid.h"

#include <QLineEdit>
#include <QSqlQuery>

using namespace korvane;

namespace {

// Decodes UTF-8 text for the Chinese labels and messages, which the tests compare as whole
// strings.
QString QU(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

class TstQuickBuyRoom : public QObject {
    Q_OBJECT

    test::OrderingFixture fx;
    // Built in init for each test and released in cleanup. The logic works on this rotation
    // object, so it must not outlive it.
    std::unique_ptr<WaiterRotation> engine;
    std::unique_ptr<QuickBuyRoomLogic> logic;
    std::unique_ptr<Dataset> waiters;

    Db& db() { return fx.db(); }
    // Puts a technician into a group's queue at the given place. The code serves as the name too,
    // and without a shift he counts as idle. The employee row is skipped if it exists, so one
    // technician may stand in several groups.
    void waiter(const QString& group, const QString& code, int order, int status,
                const QString& shift = {})
    {
        db().exec(QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, "
                                 "WaiterName, SvrOrder, SvrStatus, SvrShift) VALUES (:g, :c, :c, "
                                 ":o, :s, :sh)"),
                  {{QStringLiteral("g"), group},
                   {QStringLiteral("c"), code},
                   {QStringLiteral("o"), order},
                   {QStringLiteral("s"), status},
                   {QStringLiteral("sh"), shift.isEmpty() ? QU("空闲") : shift}});
        db().exec(QStringLiteral("INSERT INTO HR_Employe (EmployeSN, EmployeName, isWaiter) "
                                 "VALUES (:c, :c, 'y') ON CONFLICT (EmployeSN) DO NOTHING"),
                  {{QStringLiteral("c"), code}});
    }
    // Adds a room with its number of beds and how many are taken. With both numbers equal the room
    // is full and no longer offered.
    void room(const QString& code, int beds, int used)
    {
        db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, "
                                 "MokuanID, Status, isStop, BedNumber, UseBedNumber, isSNRoomBed) "
                                 "VALUES (:r, :r, 'SN', '0', 'n', :b, :u, 'y')"),
                  {{QStringLiteral("r"), code},
                   {QStringLiteral("b"), beds},
                   {QStringLiteral("u"), used}});
    }
    // By default the walk-in of most tests: tag 001, bed R1, item X1, technician a, rotation.
    QuickOrder order(const QString& hand = QStringLiteral("001"),
                     const QString& roomBed = QStringLiteral("R1"),
                     const QString& item = QStringLiteral("X1"),
                     const QString& code = QStringLiteral("a"), const QString& shift = QU("轮钟"))
    {
        // The logic is built from a database, a clock and the rotation alone, so the order itself
        // must say who is ordering, on which machine and for which business day and shift.
        QuickOrder o;
        o.hand = hand;
        o.room = roomBed;
        o.itemCode = item;
        o.waiter = code;
        o.shift = shift;
        o.currentGroup = QStringLiteral("G1");
        o.operatorCode = QStringLiteral("0101");
        o.operatorName = QU("王前台");
        o.machine = QStringLiteral("DESK1");
        o.businessDate = QStringLiteral("2024-03-10");
        o.shiftName = QU("早班");
        return o;
    }
    // Runs the checks; answers are the replies to the questions, in order.
    QuickCheck check(QuickOrder& o, QList<bool> answers = {}, bool approves = false)
    {
        // The list has to be loaded first, because the checks look the technician up in it. It is
        // read afresh here, so a test that needs an outdated list can't use this helper.
        logic->loadWaiters(*waiters, o.currentGroup, o.itemCode);
        // Once the prepared answers run out, a question is answered with No. A question that a row
        // doesn't expect therefore stops the order and shows up in the check number.
        return logic->check(
            o, *waiters,
            [&answers](const QString&) { return answers.isEmpty() ? false : answers.takeFirst(); },
            [approves](QuickOrder& q) {
                // An approval is more than a yes: the approver is written into the order, which is
                // why the callback gets it by reference.
                if (approves) {
                    q.approverCode = QStringLiteral("9001");
                    q.approverName = QU("经理甲");
                }
                return approves;
            });
    }

private Q_SLOTS:
    // Builds a small house in which each check has something to trip over: idle and reserved
    // technicians, a second group, free and full rooms, and an item that needs nobody.
    void init()
    {
        fx.setUp(false);
        // Late enough for a service of 60 minutes to end after midnight, and inside the Sunday
        // night special used further down.
        fx.at(QStringLiteral("2024-03-10"), QStringLiteral("23:20"));
        db().exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName, "
                                 "MokuanID, GroupOrder) VALUES ('G1', '足疗组', 'SN', 1), ('G2', "
                                 "'按摩组', 'SN', 2)"));
        // Three idle technicians in the order a, b, c. The rotation offers a first, so b is the
        // one to try when the order of the queue matters.
        waiter(QStringLiteral("G1"), QStringLiteral("a"), 1, 0);
        waiter(QStringLiteral("G1"), QStringLiteral("b"), 2, 0);
        waiter(QStringLiteral("G1"), QStringLiteral("c"), 3, 0);
        // Two who are in the queue but not idle: r is reserved and brings up the question of check
        // 12.
        waiter(QStringLiteral("G1"), QStringLiteral("r"), 4, 4, QU("场外倒牌"));
        waiter(QStringLiteral("G1"), QStringLiteral("q"), 5, 118, QU("Call钟预约"));
        waiter(QStringLiteral("G2"), QStringLiteral("m"), 1, 0);
        room(QStringLiteral("R1"), 2, 0);
        // R10 is full and begins like R1, so it would show up in the lists if full rooms weren't
        // filtered out.
        room(QStringLiteral("R10"), 1, 1);
        room(QStringLiteral("R5"), 1, 1);
        // X1 needs a technician of G1 and a room, and runs 60 minutes. X2 needs nobody and X3
        // belongs to G2, which makes them the wrong items for checks 9 and 10.
        fx.dish(QStringLiteral("X1"), QU("足疗"), QStringLiteral("98"),
                QStringLiteral("isNeedWaiter=y isShiftRule=y isNeedRoom=y WaiterGroupID=G1 "
                               "isTime=y TimeMuch=60"));
        fx.dish(QStringLiteral("X2"), QU("茶水"), QStringLiteral("10"));
        fx.dish(QStringLiteral("X3"), QU("按摩"), QStringLiteral("120"),
                QStringLiteral("isNeedWaiter=y isShiftRule=y WaiterGroupID=G2"));
        engine = std::make_unique<WaiterRotation>(db(), fx.app->clock);
        logic = std::make_unique<QuickBuyRoomLogic>(db(), fx.app->clock, *engine);
        waiters = std::make_unique<Dataset>(&db());
    }
    // Released in reverse order: the list and the logic use the database, and the logic uses the
    // rotation, so they must be gone before the fixture takes the database down.
    void cleanup()
    {
        waiters.reset();
        logic.reset();
        engine.reset();
        fx.tearDown();
    }

    // The lists open full before anything is typed: an empty filter is no filter, and a
    // prefix narrows them.
    void listsFilterByPrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("rooms");
        QTest::addColumn<QStringList>("items");
        // R5 and R10 are missing because they are full, X2 because it needs no technician.
        QTest::newRow("nothing typed") << QString() << QStringList{"R1"} << QStringList{"X1", "X3"};
        QTest::newRow("blank") << QStringLiteral(" ") << QStringList{"R1"}
                               << QStringList{"X1", "X3"};
        // The same prefix is given to both lists, and no room begins with X3, so the rooms come
        // out empty.
        QTest::newRow("prefix") << QStringLiteral("X3") << QStringList() << QStringList{"X3"};
    }
    void listsFilterByPrefix()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, rooms);
        QFETCH(QStringList, items);
        Dataset list(&db());
        // Collects one column of the loaded list in row order, so the order of the entries is
        // compared too.
        auto column = [&list](const char* field) {
            QStringList values;
            for (int r = 0; r < list.rowCount(); ++r)
                values << list.valueAt(r, QString::fromLatin1(field)).toString();
            return values;
        };
        logic->loadRooms(list, prefix);
        QCOMPARE(column("RoomDetailSN"), rooms);
        logic->loadItems(list, prefix);
        QCOMPARE(column("DishSN"), items);
    }

    // The checks of an order in their order; each row breaks one of them.
    void checks_data()
    {
        // One word that names a change to the data, followed by its arguments. The test splits it
        // at the blanks and applies it before the checks run.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("hand");
        QTest::addColumn<QString>("roomBed");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QList<bool>>("answers");
        // The number of the check that stopped the order, 0 if it went through. Row names begin
        // with the number they are about, also where the order is meant to pass it.
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        const QList<bool> none;
        // Takes plain literals and decodes them, which keeps each case on a line or two.
        const auto row = [&](const char* name, const char* setup, const char* hand,
                             const char* roomBed, const char* item, const char* code,
                             const char* shift, bool multi, QList<bool> answers, int number,
                             const char* message) {
            QTest::newRow(name) << QString::fromUtf8(setup) << QString::fromUtf8(hand)
                                << QString::fromUtf8(roomBed) << QString::fromUtf8(item)
                                << QString::fromUtf8(code) << QString::fromUtf8(shift) << multi
                                << answers << number << QString::fromUtf8(message);
        };
        row("ordered", "", "001", "R1", "X1", "a", "轮钟", false, none, 0, "");
        // A single order looks for a free room first, so an unknown room already fails at check 1.
        // With several on one bed the same room gets as far as check 16.
        row("1 no free room", "", "001", "ZZ", "X1", "a", "轮钟", false, none, 1, "房床不存在!");
        row("2 no queue", "noGroups", "001", "R1", "X1", "a", "轮钟", false, none, 2,
            "请先在钟房管理的辅助功能中设置排钟队列!");
        row("3 no technician", "", "001", "R1", "X1", "", "轮钟", false, none, 3,
            "请输入技师工号!");
        row("4 no tag", "", "", "R1", "X1", "a", "轮钟", false, none, 4, "请输入锁牌号!");
        row("5 tag not open", "", "009", "R1", "X1", "a", "轮钟", false, none, 5, "锁牌未开牌!");
        row("6 tag locked", "tagLock", "001", "R1", "X1", "a", "轮钟", false, none, 6,
            "锁牌被加锁,请稍侯!");
        // 200 paid at rate 1 less 150 spent leaves 50, and the tag must keep 100, so the message
        // shows 50 - 100 = -50.
        row("7 balance short", "sk 200 1 150 100", "001", "R1", "X1", "a", "轮钟", false, none, 7,
            "锁牌余额:-50.00不够消费,请先充值!");
        // With a floor of 0 the remaining 50 are enough, although X1 alone costs 98: the price of
        // the new item isn't counted.
        row("7 no floor", "sk 200 1 150 0", "001", "R1", "X1", "a", "轮钟", false, none, 0, "");
        row("7 floor -1", "sk 200 1 150 -1", "001", "R1", "X1", "a", "轮钟", false, none, 0, "");
        // 100 at rate 2 are worth 200, which leaves 50 against a floor of 10. Taken at face value
        // the payment would be below the 150 spent and the order would be refused.
        row("7 foreign money at its rate", "sk 100 2 150 10", "001", "R1", "X1", "a", "轮钟", false,
            none, 0, "");
        // The tag already has a line that needs a technician, so the user is asked. No stops the
        // order without a message, because the user has just decided it.
        row("8 served, No", "served", "001", "R1", "X1", "a", "轮钟", false, {false}, 8, "");
        row("8 served, Yes", "served", "001", "R1", "X1", "a", "轮钟", false, {true}, 0, "");
        row("9 item needs nobody", "", "001", "R1", "X2", "a", "轮钟", false, none, 9,
            "项目不需要技师,不能派工!");
        row("10 not listed", "", "001", "R1", "X1", "zz", "轮钟", false, none, 10,
            "当前空闲技师和白板技师表格中不存在该技师!");
        // Technician m does the item and is known, but the order is placed from the queue of G1,
        // and he stands in G2.
        row("10 not in current queue", "", "001", "R1", "X3", "m", "轮钟", false, none, 10,
            "当前技师在所选班次队列中不存在!");
        // Only somebody with a reservation can start on a kept card, and a is plainly idle.
        row("11 idle kept card", "", "001", "R1", "X1", "a", "留牌", false, none, 11,
            "该技师处于轮钟状态,不能留牌上钟!");
        row("12 reserved, No", "", "001", "R1", "X1", "r", "点钟", false, {false}, 12, "");
        row("12 reserved, Yes", "", "001", "R1", "X1", "r", "点钟", false, {true}, 0, "");
        // Being reserved is settled by choosing the kept card, so check 12 no longer asks. The
        // day's earlier reservations then raise a question of their own.
        row("13 earlier reservation, No", "reservations r", "001", "R1", "X1", "r", "留牌", false,
            {false}, 13, "");
        row("13 earlier reservation, Yes", "reservations r", "001", "R1", "X1", "r", "留牌", false,
            {true}, 0, "");
        row("14 busy meanwhile", "busy a", "001", "R1", "X1", "a", "点钟", false, none, 14,
            "当前所输技师未处于空闲状态!");
        row("15 no room-bed", "", "001", "", "X1", "a", "轮钟", true, none, 15, "请输入房床号!");
        row("16 unknown room-bed", "", "001", "ZZ", "X1", "a", "轮钟", true, none, 16,
            "当前所输房床号不存在!");
        // Several on one bed need no free bed, so the full room stops only the single order.
        row("17 room full", "full R1", "001", "R1", "X1", "a", "轮钟", false, none, 17,
            "当前房间没空闲床位!");
        row("17 room full, several", "full R1", "001", "R1", "X1", "a", "轮钟", true, none, 0, "");
        // The setting asks for an approval when a technician is picked by name. The helper's
        // approver says no by default, and the refusal carries no message.
        row("18 approval refused", "cfg isShangZhongAudit=y", "001", "R1", "X1", "a", "点钟", false,
            none, 18, "");
        // Technician b is second in the queue and the rotation may only pick the first. With the
        // number raised to 2 he is within reach.
        row("19 beyond N", "", "001", "R1", "X1", "b", "轮钟", false, none, 19,
            "所选技师的排钟顺序大于轮钟供选择的技师数,不能以轮钟方式上钟!");
        row("19 within N", "cfg ChoiceWaitorNumber=2", "001", "R1", "X1", "b", "轮钟", false, none,
            0, "");
    }
    // Applies the setup of the row, runs the checks and compares where they stopped and what they
    // said.
    void checks()
    {
        QFETCH(QString, setup);
        QFETCH(QString, hand);
        QFETCH(QString, roomBed);
        QFETCH(QString, item);
        QFETCH(QString, code);
        QFETCH(QString, shift);
        QFETCH(bool, multi);
        QFETCH(QList<bool>, answers);
        QFETCH(int, number);
        QFETCH(QString, message);
        const QStringList s = setup.split(u' ', Qt::SkipEmptyParts);
        const QString what = s.value(0);
        if (what == u"noGroups")
            db().exec(QStringLiteral("DELETE FROM SN_WaiterGroup"));
        else if (what == u"tagLock")
            db().exec(
                QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y' WHERE RoomDetailSN = '001'"));
        else if (what == u"sk") {
            // Makes the open tags prepaid, so that the balance is checked at all. The payment's
            // amount and rate, the money spent and the floor then come from the words of the
            // setup.
            db().exec(QStringLiteral("UPDATE CY_OpenDisk SET isInphase = 'SK'"));
            db().exec(
                QStringLiteral(
                    "INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, CKSN, RoomDetailSN, "
                    "RealMoney, ToRmbRate) VALUES ('D1', 'KP1', 'KP1', '001', :m, :r)"),
                {{QStringLiteral("m"), s.value(1)}, {QStringLiteral("r"), s.value(2)}});
            fx.orderLine(QStringLiteral("Price=") + s.value(3));
            fx.config(QStringLiteral("OverXiaoFeiMoneyXz"), s.value(4));
        } else if (what == u"served") {
            fx.orderLine(QStringLiteral("isNeedWaiter=y"));
        } else if (what == u"reservations") {
            // Two reservations on the same day, so that at least one is earlier than another when
            // the technician starts.
            for (const char* t : {"10:00", "11:00"})
                db().exec(QStringLiteral("INSERT INTO SN_WaiterDaoPaiLog (WaiterCode, Status, "
                                         "LockSvrDate, LockSvrTime) VALUES (:w, '0', "
                                         "'2024-03-10', :t)"),
                          {{QStringLiteral("w"), s.value(1)},
                           {QStringLiteral("t"), QString::fromLatin1(t)}});
        } else if (what == u"full") {
            db().exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = BedNumber WHERE "
                                     "RoomDetailSN = :r"),
                      {{QStringLiteral("r"), s.value(1)}});
            // Without it the search by beginning would find no free room, and the order would stop
            // at check 1 instead of reaching 17.
            room(QStringLiteral("R1X"), 1, 0); // another free room with the same beginning
        } else if (what == u"cfg") {
            // Splits name=value at the equals sign and stores it as a setting.
            fx.config(s.value(1).section(u'=', 0, 0), s.value(1).section(u'=', 1));
        }
        QuickOrder o = order(hand, roomBed, item, code, shift);
        o.multi = multi;
        if (what == u"busy") {
            // The list was read before another station dispatched him.
            logic->loadWaiters(*waiters, o.currentGroup, o.itemCode);
            // The list still shows him idle while the database says otherwise. The checks must ask
            // the database again, or two stations could dispatch the same technician.
            db().exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 1 WHERE "
                                     "WaiterCode = :w"),
                      {{QStringLiteral("w"), s.value(1)}});
            const QuickCheck c = logic->check(
                o, *waiters, [](const QString&) { return false; },
                [](QuickOrder&) { return false; });
            QCOMPARE(c.number, number);
            QCOMPARE(c.message, message);
            return;
        }
        const QuickCheck c = check(o, answers);
        QCOMPARE(c.number, number);
        QCOMPARE(c.message, message);
        // No doesn't only stop the order here: the result also carries the kept card as the shift
        // to go on with.
        if (number == 12)
            QCOMPARE(c.shiftAfter, QU("留牌"));
    }

    // The order: one line, the technician started, one bed taken, under the party lock and
    // in one transaction.
    void writesTheOrder()
    {
        // With this setting on, the service starts at once, so the line carries its times: 23:20
        // plus 60 minutes is 00:20.
        fx.config(QStringLiteral("isAutoWriteShiftTime"), QStringLiteral("y"));
        QuickOrder o = order();
        const QuickCheck c = check(o);
        QVERIFY(c.ok());
        QString key;
        // The result of the checks is handed on, so the writing works with what they found. An
        // empty string means written, and the key then names the new line.
        QCOMPARE(logic->write(o, c, &key), QString());
        // One line has to hold the technician, the shift, the running status, the times, the room
        // and the operator, at the list price of 98.
        QCOMPARE(
            fx.lineField(key, QStringLiteral("WaiterCode, NowShift, Status, SvrStartTime, "
                                             "SvrEndTime, WaiterQiZhongFlag, RoomID, AdminCode, "
                                             "isBindItem, Price")),
            QU("a/轮钟/1/23:20/00:20/y/R1/0101/n/98"));
        // The technician goes from 0 to 1, so the next station sees him as taken.
        QCOMPARE(fx.field(QStringLiteral("SELECT SvrStatus FROM SN_WaiterGroupOrder WHERE "
                                         "WaiterCode = 'a'")),
                 QStringLiteral("1"));
        // One of the two beds in R1 is now in use.
        QCOMPARE(fx.field(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail WHERE "
                                         "RoomDetailSN = 'R1'")),
                 QStringLiteral("1"));
        // The party is free again.
        QCOMPARE(
            fx.field(QStringLiteral("SELECT isLock FROM CY_OpenDisk WHERE RoomDetailSN = '001'")),
            QStringLiteral("n"));
    }

    // Another station holding the party between the checks and the writing.
    void lockedMeanwhileWritesNothing()
    {
        QuickOrder o = order();
        const QuickCheck c = check(o);
        QVERIFY(c.ok());
        // The lock object lives only for this statement, but the lock stays: it is kept in the
        // database under the name DESK2 until it is released.
        QVERIFY(
            PartyLock(db(), fx.app->clock, QStringLiteral("DESK2")).lock(QStringLiteral("KP1")) ==
            PartyLockResult::Locked);
        QCOMPARE(logic->write(o, c, nullptr), QU("锁牌被加锁,请稍侯!"));
        // Neither a line nor a busy technician may be left behind, since the refused order has
        // nobody to undo them.
        QCOMPARE(fx.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish")), QStringLiteral("0"));
        QCOMPARE(fx.field(QStringLiteral("SELECT SvrStatus FROM SN_WaiterGroupOrder WHERE "
                                         "WaiterCode = 'a'")),
                 QStringLiteral("0"));
    }

    // The checks read bill KP1; before the order is written the desk settles it, and the
    // tag may be open again already for the next guest: the order is refused and nothing of
    // it is written, on neither bill.
    void writeAfterBillSettled_data()
    {
        // In the second row the tag is open again under a new bill. Looking the tag up once more
        // would find it open, so the writing has to compare the bill the checks have read.
        QTest::addColumn<bool>("reopened");
        QTest::newRow("settled") << false;
        QTest::newRow("settled, the tag opened again") << true;
    }
    void writeAfterBillSettled()
    {
        QFETCH(bool, reopened);
        QuickOrder o = order();
        const QuickCheck c = check(o);
        QVERIFY(c.ok());
        // The desk is a station of its own with its own login, so the bill is settled beside the
        // logic under test and not through it.
        test::StationContext desk(*fx.app, QStringLiteral("DESK2"));
        desk.loginAs(fx.app->ctx().operatorKey());
        QCOMPARE(test::deskTakesOver(desk.ctx(), QStringLiteral("001"), true),
                 QStringLiteral("settled"));
        if (reopened) {
            // Puts the tag back among those waiting and checks it in for a new guest. The business
            // day must be set before the waiting tags are loaded and confirmed.
            test::addHandTag(db(), QStringLiteral("001"), QStringLiteral("C001"));
            Dataset list;
            CheckInLogic checkIn(desk.ctx(), list);
            checkIn.setBusinessDay(QStringLiteral("2024-03-10"), QU("早班"));
            checkIn.LoadPendingHands();
            QCOMPARE(checkIn.AddPendingHand(QStringLiteral("001"), {}), QString());
            QCOMPARE(checkIn.Confirm({}, QStringLiteral("2024-03-10"), QU("早班"), nullptr).confirmed,
                     1);
        }
        // The same refusal in both rows: that the tag is open again must not make the old order
        // valid.
        QCOMPARE(logic->write(o, c, nullptr), QU("该单据已被其他站点审核,请刷新!"));
        QCOMPARE(fx.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish")), QStringLiteral("0"));
        QCOMPARE(fx.field(QStringLiteral("SELECT SvrStatus FROM SN_WaiterGroupOrder WHERE "
                                         "WaiterCode = 'a'")),
                 QStringLiteral("0"));
        // The bed must stay free as well, in addition to the missing line and the idle technician.
        QCOMPARE(fx.field(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail WHERE "
                                         "RoomDetailSN = 'R1'")),
                 QStringLiteral("0"));
    }

    // Two parties dispatched at once to the last bed of a room: one gets it, the other is
    // refused, and the room never holds more guests than beds.
    void lastBedRace()
    {
        // Each station needs its own party. On a shared one the lock would already refuse the
        // second order, and the bed would never be contested.
        fx.openTags(QStringLiteral("KP2"), {QStringLiteral("003")});
        QStringList wrong;
        const QList<QStringList> results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    10,
                    [&](Db& own, int station, int) {
                        // Each station works on its own connection with its own rotation, logic
                        // and list, as two machines would. The only thing they share is the data.
                        WaiterRotation rotation(own, fx.app->clock);
                        QuickBuyRoomLogic quick(own, fx.app->clock, rotation);
                        Dataset list(&own);
                        QuickOrder o = order(station == 0 ? QStringLiteral("001")
                                                          : QStringLiteral("003"),
                                             QStringLiteral("R5"), QStringLiteral("X1"),
                                             station == 0 ? QStringLiteral("a")
                                                          : QStringLiteral("b"),
                                             QU("点钟"));
                        // The lock tells stations apart by machine name, so station 0 is DESK1 and
                        // station 1 DESK2.
                        o.machine = QStringLiteral("DESK%1").arg(station + 1);
                        quick.loadWaiters(list, o.currentGroup, o.itemCode);
                        const QuickCheck c = quick.check(
                            o, list, [](const QString&) { return true; },
                            [](QuickOrder&) { return false; });
                        // The slower station may lose here, if the bed is gone before it checks,
                        // or in the writing, if both have passed the checks. Both ways return the
                        // refusal text.
                        if (!c.ok())
                            return c.message;
                        const QString refused = quick.write(o, c, nullptr);
                        return refused.isEmpty() ? QStringLiteral("ok") : refused;
                    },
                    [&](int) {
                        // Clears the lines, the bed and both technicians for each round. It is
                        // needed for the first round too, because init creates R5 as full.
                        db().exec(QStringLiteral("DELETE FROM CY_BuyDish"));
                        db().exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0 "
                                                 "WHERE RoomDetailSN = 'R5'"));
                        db().exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0, "
                                                 "SvrShift = '空闲' WHERE WaiterCode IN ('a', "
                                                 "'b')"));
                    },
                    [&](int round) {
                        // Looks at the data and not at the answers: after each round there must be
                        // exactly one line on the room and one bed in use.
                        const QString lines = fx.field(QStringLiteral(
                            "SELECT COUNT(*) FROM CY_BuyDish WHERE RoomID = 'R5'"));
                        const QString used = fx.field(QStringLiteral(
                            "SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R5'"));
                        if (lines != u"1" || used != u"1")
                            wrong << QStringLiteral("round %1: %2 lines on the bed, %3 in use")
                                         .arg(round)
                                         .arg(lines, used);
                    });
        // Bad rounds are collected during the run and reported together, each with its number and
        // what was found.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QStringList answers;
        for (const QStringList& round : results)
            answers << round.join(u'/');
        // The loser is refused by the bed it no longer finds, however late it looks.
        const int full = test::Race::count(results, QU("当前房间没空闲床位!")) +
                         test::Race::count(results, QU("房床不存在!"));
        // Ten rounds with two stations give 20 answers: 10 orders and 10 refusals for the bed. Any
        // other refusal, such as a lock, breaks the sum.
        QVERIFY2(test::Race::count(results, QStringLiteral("ok")) == 10 && full == 10,
                 qPrintable(answers.join(QStringLiteral("; "))));
    }

    // Specials by the setting: "c" sells without them.
    void specialPrices_data()
    {
        // The three values of the setting against one special. The order falls into the band and
        // the opening of the tag doesn't, so only "y" gives 60.
        QTest::addColumn<QString>("teJia");
        QTest::addColumn<QString>("price");
        QTest::newRow("at order time") << "y"
                                       << "60";
        QTest::newRow("no specials") << "c"
                                     << "98";
        QTest::newRow("at opening time") << "n"
                                         << "98";
    }
    void specialPrices()
    {
        QFETCH(QString, teJia);
        QFETCH(QString, price);
        fx.config(QStringLiteral("TeJiaFlag"), teJia);
        // The band runs over midnight on Sunday, and 23:20 on the 10th is inside it.
        fx.special(QStringLiteral("X1"), QStringLiteral("22:00-02:00 Xq1 60"));
        QuickOrder o = order();
        const QuickCheck c = check(o);
        QString key;
        QCOMPARE(logic->write(o, c, &key), QString());
        QCOMPARE(fx.lineField(key, QStringLiteral("Price")), price);
    }

    // Several on one bed orders with the typed room and takes no bed; the clock room
    // confirms a dispatch that locks the technician.
    void severalAndLocked()
    {
        // With this rule on, the technician is held but the service doesn't start yet: the line
        // gets status 3 and 00:00 as its start, where a direct start has status 1 and the current
        // time.
        fx.config(QStringLiteral("isLmZfRule"), QStringLiteral("y"));
        // Fills each room, so the order can pass only because several on one bed skip the search
        // for a free one.
        db().exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = BedNumber"));
        QuickOrder o = order();
        o.multi = true;
        const QuickCheck c = check(o);
        QVERIFY(c.ok());
        QString key;
        QCOMPARE(logic->write(o, c, &key), QString());
        QCOMPARE(fx.lineField(key, QStringLiteral("Status, RoomID, SvrStartTime")),
                 QStringLiteral("3/R1/00:00"));
        // The technician isn't marked with the 1 of a running service but with 55, until the clock
        // room confirms.
        QCOMPARE(fx.field(QStringLiteral("SELECT SvrStatus FROM SN_WaiterGroupOrder WHERE "
                                         "WaiterCode = 'a'")),
                 QStringLiteral("55"));
        // R1 has two beds, both taken beforehand. A 3 here would mean the order had counted a bed
        // it doesn't use.
        QCOMPARE(fx.field(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail WHERE "
                                         "RoomDetailSN = 'R1'")),
                 QStringLiteral("2"));
    }

    // The preset kinds: reservations preselect their kind, the floor station's "LM" a
    // rotation clock.
    void window_data()
    {
        // The kind the caller opens the window with. An empty kind and "LM" both start on
        // rotation.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shift");
        QTest::newRow("CW") << "CW" << QU("留牌");
        QTest::newRow("CN") << "CN" << QU("留牌");
        QTest::newRow("CZ") << "CZ" << QU("Call钟");
        QTest::newRow("LM") << "LM" << QU("轮钟");
        QTest::newRow("none") << "" << QU("轮钟");
    }
    void window()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shift);
        TFrmOv_QuickBuyRoom w(fx.app->ctx());
        // Takes the tickets in place of a real printer, so the test prints nothing.
        RecordingTicketPrinter printer;
        w.Printer = &printer;
        // Kind, room and tag are set before the window is shown, because showing it fills the
        // boxes and picks the shift.
        w.OrderKind = kind;
        w.RoomBed = QStringLiteral("R1");
        w.HandBrand = QStringLiteral("001");
        w.show();
        QCOMPARE(w.ShiftKind, shift);
        // The caller reads this to learn whether an order was made. It stays "n" until one has
        // really been written.
        QCOMPARE(w.Result, QStringLiteral("n"));
        QCOMPARE(w.EdtRoomCode->text(), QStringLiteral("R1"));
        if (kind == u"LM") {
            w.EdtItemCode->setText(QStringLiteral("X1"));
            // Setting the text doesn't count as leaving the box, so the handler that looks up the
            // item and its technicians is called directly.
            w.EdtItemCodeEnter();
            // The floor station's walk-in: the first free technician is filled in.
            QCOMPARE(w.EdtWaiterCode->text(), QStringLiteral("a"));
            QVERIFY(test::saveScreenshot(&w, QStringLiteral("TFrmOv_QuickBuyRoom")));
            // Nobody is there to answer a question, so this order has to pass the checks without
            // one: R1 has free beds and a is first in the queue.
            w.btnOKClick();
            QCOMPARE(w.Result, QStringLiteral("y"));
            QCOMPARE(fx.field(QStringLiteral("SELECT WaiterCode FROM CY_BuyDish")),
                     QStringLiteral("a"));
        }
    }
};

KORVANE_TEST_CLASS(TstQuickBuyRoom)
#include "tst_quickbuyroom.moc"
