/*
 * Sets up small bills in the fixture's database, runs HandLockLogic and ProscenimLogic on them and
 * reads the tables back to see what was stored. A bill is written as a list of tags such as "001
 * 002:6", the number after the colon being the tag's status. Two locks are kept apart: the finance
 * lock sits on one tag in IsToGo, while the party lock holds a whole bill for one station.
 * fx.lockOf gives the party lock as "free" or as a count and a station, such as "3 DESK1". The
 * fixture's own context acts as DESK1.
 */
#include "CheckoutMovesFixture.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/checkout/HandLockLogic.h"
#include "frontdesk/checkout/ProscenimLogic.h"

#include <chrono>
#include <thread>

using namespace korvane;

// The abnormal unlock with its log, the finance lock, the cashier's party lock, its
// refresh period and its sweep of abandoned order lines.
class TstHandLocks : public QObject {
    Q_OBJECT
    test::CheckoutMovesFixture fx;

private Q_SLOTS:
    // Qt Test runs this pair around every data row as well as every plain test, so a row never
    // meets the bills or locks of the row before it.
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    // The cashier ticks a tag's finance lock while another station opens the bill: the
    // opening waits for the tick and refuses, rather than take a bill found free a moment
    // before.
    void financeLockWhileOpening()
    {
        fx.party("KPA", "001 002");
        using namespace std::chrono_literals;
        // Findings are gathered here and checked after the race, because a QVERIFY2 inside a
        // lambda returns from the lambda only and the remaining rounds would go on.
        QStringList wrong;
        test::Gate ticked;
        const QList<QStringList> results = test::Race(fx.app->databases().branch(), 2)
            .run(
                3,
                [&](Db&, int station, int) {
                    // Station 0 becomes DESK1, which opens the bill, and station 1 becomes DESK2,
                    // where the cashier ticks the lock.
                    test::StationContext st(*fx.app, QStringLiteral("DESK%1").arg(station + 1));
                    Dataset list;
                    if (station == 1) { // the cashier
                        HandLockLogic cashier(st.ctx(), list);
                        // The transaction keeps the tick uncommitted while the gate opens, so the
                        // other station starts with the write still pending. The pause before the
                        // commit gives it time to run into that write; committing first would test
                        // only a tick already in place.
                        Db::Transaction tx(st.ctx().branch());
                        cashier.loadFinanceBill("002");
                        cashier.setFinanceLock(1, true);
                        cashier.post();
                        ticked.open();
                        std::this_thread::sleep_for(300ms);
                        tx.commit();
                        return QString();
                    }
                    // A gate that never opens gives a text that fails the comparison of results
                    // below, so the round cannot pass without a race.
                    if (!ticked.wait())
                        return QStringLiteral("the other station never wrote");
                    ProscenimLogic desk(st.ctx(), list);
                    const CashierTag tag = desk.findTag("002");
                    // The refusal may come from either step: findTag when it already sees the
                    // tick, lockBill when the tick arrives after the tag was found free. Both must
                    // end in the same message.
                    return tag.found() ? desk.lockBill(tag) : tag.message;
                },
                [&](int) {
                    ticked.reset();
                    // Clears the tick the last round committed; left in place, it would have the
                    // next round refused without any waiting.
                    fx.db().exec("UPDATE CY_OpenDisk SET isToGo = 'n', isLock = 'n'");
                },
                [&](int round) {
                    // A refused opening must not leave a party lock behind on the bill.
                    if (fx.lockOf("KPA") != u"free")
                        wrong << QStringLiteral("round %1: %2").arg(round).arg(fx.lockOf("KPA"));
                });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        for (const QStringList& round : results)
            QCOMPARE(round, QStringList({"锁牌被加锁,请到总台解锁!", QString()}));
    }

    void abnormalUnlock_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("holder"); // "" for a free bill
        QTest::addColumn<bool>("asks");
        QTest::newRow("another station's lock, by card code") << "C002"
                                                              << "DESK2" << true;
        // The fixture's station is DESK1, so this lock is its own and is lifted without a
        // question.
        QTest::newRow("this station's own leftover") << "003"
                                                     << "DESK1" << false;
        QTest::newRow("an emptied tag") << "004"
                                        << "DESK2" << true;
        QTest::newRow("a free bill") << "001"
                                     << "" << false;
    }
    void abnormalUnlock()
    {
        QFETCH(QString, typed);
        QFETCH(QString, holder);
        QFETCH(bool, asks);
        fx.party("KPA", "001 002 003 004:6");
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(10, 15, 30)));
        // The lock is taken under the holder's name while the clock stands still, which makes the
        // time in `since`, in the question and in the log predictable to the second.
        if (!holder.isEmpty()) {
            PartyLock station(fx.db(), fx.app->clock, holder);
            QCOMPARE(station.lock("KPA"), PartyLockResult::Locked);
        }
        Dataset list;
        HandLockLogic logic(fx.ctx(), list);
        const std::optional<UnlockTarget> t = logic.findForUnlock(typed);
        QVERIFY(t);
        QCOMPARE(t->ktsn, QString("KPA"));
        QCOMPARE(t->holder, holder);
        QCOMPARE(t->since, holder.isEmpty() ? QString() : QString("2024-03-10 10:15:30"));
        QCOMPARE(logic.needsQuestion(*t), asks);
        if (asks)
            QCOMPARE(HandLockLogic::question(*t),
                     "锁牌" + t->tag +
                         "由收银机DESK2于2024-03-10 "
                         "10:15:30加锁,该收银机可能仍在下单或结帐,确定要解锁吗?");
        // Unlocking writes its log row for a free bill too; the holder and time are then empty
        // after their labels.
        logic.unlock(*t);
        QCOMPARE(fx.lockOf("KPA"), QString("free"));
        QCOMPARE(fx.logRows("QP"), 1);
        QCOMPARE(fx.logText("QP"), "异常解锁:锁牌" + t->tag + ";单号:KPA;加锁收银机:" + holder +
                                       ";加锁时间:" + t->since);
        // The log names the operator and station that did the unlocking, not the station that held
        // the lock.
        QCOMPARE(fx.field("SELECT Operator || '/' || CurPosName FROM Sys_OperateLog"),
                 QString("王前台/DESK1"));
    }

    void unlockLookupRefusals()
    {
        // Neither tag has a status the search accepts, unlike the emptied tag of status 6 above.
        // Empty input must find nothing rather than some first row.
        fx.party("KPA", "001:10");
        fx.party("KPB", "002:4");
        Dataset list;
        HandLockLogic logic(fx.ctx(), list);
        QVERIFY(!logic.findForUnlock("001"));
        QVERIFY(!logic.findForUnlock("002"));
        QVERIFY(!logic.findForUnlock(""));
    }

    void financeLock()
    {
        fx.party("KPA", "001 002 003:6");
        Dataset list;
        HandLockLogic logic(fx.ctx(), list);
        QVERIFY(!logic.loadFinanceBill("C001")); // card codes are not taken here
        QVERIFY(!logic.loadFinanceBill("003"));  // nor emptied tags
        QVERIFY(logic.loadFinanceBill("002"));
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.valueAt(0, "RoomDetailSN").toString(), QString("001"));
        // Rows follow the tag number, so index 1 is tag 002.
        logic.setFinanceLock(1, true);
        logic.post(); // closing right after the tick stores it
        QCOMPARE(fx.field("SELECT IsToGo FROM CY_OpenDisk WHERE RoomDetailSN = '002'"),
                 QString("y"));
        QCOMPARE(fx.field("SELECT IsToGo FROM CY_OpenDisk WHERE RoomDetailSN = '001'"),
                 QString("n"));

        // The cashier refuses the tag under the finance lock, not the rest of its bill.
        Dataset hands;
        // The cashier gets a Dataset of its own, so the finance list stays loaded in `list` for
        // the unticking below.
        ProscenimLogic cashier(fx.ctx(), hands);
        QCOMPARE(cashier.findTag("002").message, QString("锁牌被加锁,请到总台解锁!"));
        const CashierTag first = cashier.findTag("001");
        QVERIFY(first.found());
        QCOMPARE(cashier.lockBill(first), QString());
        // All three tags of the bill are counted, the emptied 003 and the finance-locked 002
        // included.
        QCOMPARE(fx.lockOf("KPA"), QString("3 DESK1"));

        // The cashier still holds the party lock here, and that does not stop the finance lock
        // from being taken off.
        logic.setFinanceLock(1, false);
        logic.setFinanceLock(0, false); // leaving the row posts it
        logic.post();
        QCOMPARE(fx.field("SELECT IsToGo FROM CY_OpenDisk WHERE RoomDetailSN = '002'"),
                 QString("n"));
    }

    // Enter on a tag of a three-tag bill holds all three; another station is refused until
    // this one gives the bill back.
    void cashierLock()
    {
        fx.party("KPA", "001 002 003");
        fx.party("KPB", "101:6");
        Dataset hands;
        ProscenimLogic cashier(fx.ctx(), hands);
        // Tag 101 is emptied, status 6: the cashier is refused a tag that the search for an
        // abnormal unlock accepts.
        QCOMPARE(cashier.findTag("101").message, QString("锁牌没开牌,请重输!"));
        const CashierTag tag = cashier.findTag("C002");
        QCOMPARE(tag.tag, QString("002"));
        QCOMPARE(cashier.lockBill(tag), QString());
        QCOMPARE(fx.lockOf("KPA"), QString("3 DESK1"));
        // The cashier entered 002 and the other station asks with 001, yet it is refused, since
        // the lock belongs to the bill.
        QCOMPARE(fx.other().lock("KPA", "001"), PartyLockResult::InUse);
        cashier.releaseBill("KPA");
        QCOMPARE(fx.lockOf("KPA"), QString("free"));
        QCOMPARE(fx.other().lock("KPA", "001"), PartyLockResult::Locked);
    }

    void cashierList()
    {
        fx.party("KPA", "003 001 002:6");
        fx.party("KPB", "101", "T2");
        fx.party("KPC", "005:10 006:4");
        Dataset hands;
        ProscenimLogic cashier(fx.ctx(), hands);
        // Of the bills above, KPB has type T2 and KPC holds only statuses 10 and 4, so neither is
        // listed. The emptied 002 is, and the tags come out sorted although entered as 003, 001,
        // 002.
        cashier.currentType = "T1";
        cashier.loadList();
        QStringList tags;
        for (int r = 0; r < hands.rowCount(); ++r)
            tags << hands.valueAt(r, "RoomDetailSN").toString();
        QCOMPARE(tags, QStringList({"001", "002", "003"}));
        QCOMPARE(ProscenimLogic::dayPanelText("2024-03-10", QDate(2024, 3, 10), "早班"),
                 QString("2024-03-10 星期日 早班 "));
        // The date shown is the business day while the weekday comes from the second argument:
        // 2024-03-09 is a Saturday, but 2024-03-11 gives 星期一. The trailing space is part of the
        // text.
        QCOMPARE(ProscenimLogic::dayPanelText("2024-03-09", QDate(2024, 3, 11), "晚班"),
                 QString("2024-03-09 星期一 晚班 "));
    }

    // Minutes times 60000, so "0.5" gives 30000. Zero, negative and null settings fall back to
    // 120000, two minutes, so a timer never gets a period of zero or less.
    void refreshPeriod_data()
    {
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<int>("ms");
        QTest::newRow("zero") << QVariant(0) << 120000;
        QTest::newRow("negative") << QVariant(-3) << 120000;
        QTest::newRow("empty") << QVariant() << 120000;
        QTest::newRow("five") << QVariant(5) << 300000;
        QTest::newRow("half a minute") << QVariant("0.5") << 30000;
    }
    void refreshPeriod()
    {
        QFETCH(QVariant, minutes);
        QFETCH(int, ms);
        QCOMPARE(ProscenimLogic::refreshIntervalMs(minutes), ms);
    }

    // The sweep deletes this station's half-written lines of this module, nothing else.
    void sweepTouchesOnlyThisStation()
    {
        fx.party("KPA", "001");
        fx.line("KPA", "001", "KEEP", "10");
        fx.line("", "001", "MINE", "10");
        fx.line("", "001", "OTHERDESK", "10", "1", "DESK2");
        fx.line("", "001", "OTHERMODULE", "10", "1", "DESK1", "MZ");
        // The second kind of half-written line: it has its bill but an empty BuyItemLsh, where
        // MINE has its number but no bill. Together they make the 2 swept below.
        fx.db().exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomDetailSN, MokuanID, "
                     "CurPosName) VALUES ('', 'KPA', '001', 'SN', 'DESK1')");
        Dataset hands;
        ProscenimLogic cashier(fx.ctx(), hands);
        QCOMPARE(cashier.sweepAbandonedLines(), 2);
        QStringList left;
        QSqlQuery q = fx.db().query("SELECT BuyItemLsh FROM CY_BuyDish ORDER BY BuyItemLsh");
        while (q.next())
            left << q.value(0).toString();
        QCOMPARE(left, QStringList({"KEEP", "OTHERDESK", "OTHERMODULE"}));
    }
};

KORVANE_TEST_CLASS(TstHandLocks)
#include "tst_handlocks.moc"
