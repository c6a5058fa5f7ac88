/*
 * Runs the emptying of a guest's tag and its reversal against the fixture's database, then the
 * monitor that lists overspent bills and service minutes. Qt Test calls init() before each test
 * function and each data row, so every case starts with bill KP1 holding tags 001 and 002 and bill
 * KP2 holding 011. The logic classes return a message or a list, and the tests read CY_OpenDisk
 * and Sys_OperateLog back by SQL to see what was really written. The dialog tests reach the same
 * rows through key presses, with the answers to the prompts set beforehand.
 */
#include "DeskAuditFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "frontdesk/deskaudit/EmptyTagLogic.h"
#include "frontdesk/deskaudit/KongHand.h"
#include "tools/korvane-db/VenueInit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace korvane;

// Emptying a tag and taking it back, with the party's locks and the log; the business
// monitor's lists and its minutes.
class TstEmptyTags : public QObject {
    Q_OBJECT
    test::DeskAuditFixture f;
    Db& db() { return f.db(); }

    // YKSN joins bill and tag, as in KP1-001. In these tests 3 is an open tag and 6 an emptied
    // one; 4 is written by hand for a settled one.
    QString status(const QString& yksn)
    {
        return f.field("SELECT Status FROM CY_OpenDisk WHERE YKSN = :y", {{"y", yksn}});
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // KP1 needs two tags so that one can go while the other stays to pay; KP2 has a single
        // tag, which is the last of its party from the start.
        f.tag("KP1", "001");
        f.tag("KP1", "002");
        f.tag("KP2", "011");
    }
    void cleanup() { f.tearDown(); }

    // A party of two: the first may go, the second is the last one to settle the bill.
    void emptyTheFirstNotTheLast()
    {
        EmptyTagLogic logic(f.app->ctx());
        // An empty string means allowed, other text is the refusal to show. checkEmpty() only
        // asks, empty() asks and then changes the row.
        QCOMPARE(logic.checkEmpty("001"), QString());
        QCOMPARE(logic.empty("001"), QString());
        QCOMPARE(status("KP1-001"), QStringLiteral("6"));
        // The emptied row carries KP in isHideBill, the same code as the log's OpTypeID; taking
        // the tag back sets it to n.
        QCOMPARE(f.field("SELECT isHideBill FROM CY_OpenDisk WHERE YKSN = 'KP1-001'"),
                 QStringLiteral("KP"));
        // The memo is built from the fixture's clock, the operator's name and the action, so the
        // exact text can be compared.
        QCOMPARE(f.field("SELECT KeyAuditMemo FROM CY_OpenDisk WHERE YKSN = 'KP1-001'"),
                 QStringLiteral("2024-03-10 12:00 王前台空牌"));
        // 001 is now at status 6, which leaves 002 as the only open tag of KP1.
        QCOMPARE(logic.checkEmpty("002"), QStringLiteral("锁牌空牌后无人结帐,不能操作!"));
        // A leading C is accepted: C002 gets the refusal of 002, not the "not open" message that
        // the unknown 999 gets below.
        QCOMPARE(logic.empty("C002"), QStringLiteral("锁牌空牌后无人结帐,不能操作!"));
        QCOMPARE(status("KP1-002"), QStringLiteral("3"));
        QCOMPARE(logic.checkEmpty("011"), QStringLiteral("锁牌空牌后无人结帐,不能操作!"));
        QCOMPARE(logic.checkEmpty("999"), QStringLiteral("锁牌未处于开牌状态!"));
        // One record in all: the refused empty("C002") and the checks must not write to the log.
        QCOMPARE(f.count("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'KP' "
                         "AND Operator = '王前台' AND CurPosName = 'DESK1'"),
                 1);
    }

    void locksRefuseBothWays_data()
    {
        QTest::addColumn<QString>("lockColumn");
        QTest::addColumn<QString>("message");
        QTest::newRow("soft lock") << "isLock"
                                   << "锁牌正在下单或结帐,请稍侯!";
        QTest::newRow("finance lock") << "IsToGo"
                                      << "锁牌被加锁,请到总台解锁!";
    }
    void locksRefuseBothWays()
    {
        QFETCH(QString, lockColumn);
        QFETCH(QString, message);
        EmptyTagLogic logic(f.app->ctx());
        // A column name can't be a bound value, so it is put into the text, while y or n is bound.
        // The WHERE clause takes the whole bill, so both tags of the party are locked.
        const QString lock =
            QStringLiteral("UPDATE CY_OpenDisk SET %1 = :v WHERE KTSN = 'KP1'").arg(lockColumn);
        db().exec(lock, {{"v", "y"}});
        QCOMPARE(logic.checkEmpty("001"), message);
        // empty() makes the check itself, so a caller that skips checkEmpty() is still refused and
        // the status stays 3.
        QCOMPARE(logic.empty("001"), message);
        QCOMPARE(status("KP1-001"), QStringLiteral("3"));

        // The lock has to come off for the tag to reach status 6; it is then set again to test the
        // way back.
        db().exec(lock, {{"v", "n"}});
        QCOMPARE(logic.empty("001"), QString());
        db().exec(lock, {{"v", "y"}});
        QCOMPARE(logic.checkTakeBack("001"), message);
        QCOMPARE(logic.takeBack("001"), message);
        QCOMPARE(status("KP1-001"), QStringLiteral("6"));
        db().exec(lock, {{"v", "n"}});
        QCOMPARE(logic.takeBack("001"), QString());
        QCOMPARE(status("KP1-001"), QStringLiteral("3"));
    }

    // Empty, hand the tag to a new guest, then take back only after that bill is settled.
    void takeBackAfterTheTagIsFreeAgain()
    {
        EmptyTagLogic logic(f.app->ctx());
        // Only an emptied tag can be taken back, and this one is still open.
        QCOMPARE(logic.checkTakeBack("001"), QStringLiteral("锁牌未处于空牌状态,不能操作!"));
        QCOMPARE(logic.empty("001"), QString());
        // Tag 001 now has two rows, KP1-001 emptied and KP3-001 open. Taking back the first would
        // put one tag on two open bills.
        f.tag("KP3", "001");
        QCOMPARE(logic.checkTakeBack("001"),
                 QStringLiteral("锁牌已被再开牌,等该牌被结帐后才能操作!"));
        QCOMPARE(logic.takeBack("001"), QStringLiteral("锁牌已被再开牌,等该牌被结帐后才能操作!"));
        // Settles KP3 directly in the table, without a checkout, which frees the tag number.
        db().exec("UPDATE CY_OpenDisk SET Status = '4', isCheckout = 'y' WHERE KTSN = 'KP3'");
        // Moving the clock from 12:00 to 13:30 shows that the memo and LeaveDateTime below come
        // from the taking back and not from the emptying.
        f.at("2024-03-10", "13:30");
        QCOMPARE(logic.takeBack("001"), QString());
        // takeBack() is given only the tag number, yet must pick the emptied KP1-001 and not the
        // settled KP3-001.
        QCOMPARE(status("KP1-001"), QStringLiteral("3"));
        QCOMPARE(f.field("SELECT KeyAuditMemo FROM CY_OpenDisk WHERE YKSN = 'KP1-001'"),
                 QStringLiteral("2024-03-10 13:30 王前台反空牌"));
        QCOMPARE(f.field("SELECT LeaveDateTime FROM CY_OpenDisk WHERE YKSN = 'KP1-001'"),
                 QStringLiteral("2024-03-10 13:30"));
        QCOMPARE(f.field("SELECT isHideBill FROM CY_OpenDisk WHERE YKSN = 'KP1-001'"),
                 QStringLiteral("n"));
        // The earlier refused takeBack() leaves no record, so there is exactly one.
        QCOMPARE(f.count("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'FP'"), 1);
    }

    void dialogKeysAndResult()
    {
        TFrmSN_KongHand w(f.app->ctx());
        w.show();
        // The spaces are part of the test: the dialog must still find KP1-002.
        w.EdtHand->setText(" 002 ");
        // The answer is set before the key press, because the question is asked and answered while
        // the key is handled.
        f.app->prompt.answer(false);
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(f.app->prompt.last(), QStringLiteral("确认要空牌吗?"));
        QCOMPARE(w.Result, QStringLiteral("n"));
        // Tag 001 is still open here, so 002 is not the last of its party and may go.
        f.app->prompt.answer(true);
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(w.Result, QStringLiteral("y"));
        QCOMPARE(status("KP1-002"), QStringLiteral("6"));
        QVERIFY(test::saveScreenshot(&w, "empty-tag-dialog"));

        // A new dialog, so that the y left in the first one's Result can't pass for this one's.
        TFrmSN_KongHand back(f.app->ctx());
        back.show();
        back.EdtHand->setText("002");
        f.app->prompt.answer(true);
        QTest::keyClick(&back, Qt::Key_F12);
        QCOMPARE(f.app->prompt.last(), QStringLiteral("确认要反空牌吗?"));
        QCOMPARE(back.Result, QStringLiteral("y"));
        QCOMPARE(status("KP1-002"), QStringLiteral("3"));
    }

    // At or above the amount; 0 or less lists every bill that has a counted line.
    void overspentBills_data()
    {
        QTest::addColumn<QString>("floor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none counted below") << "300"
                                            << "";
        QTest::newRow("exactly reached") << "250"
                                         << "KP1=250.00:001,002";
        QTest::newRow("zero") << "0"
                              << "KP1=250.00:001,002 KP2=20.00:011";
        QTest::newRow("negative") << "-1"
                                  << "KP1=250.00:001,002 KP2=20.00:011";
    }
    void overspentBills()
    {
        QFETCH(QString, floor);
        QFETCH(QString, expected);
        f.tag("KP4", "021"); // no counted line: never listed
        // KP1 comes to 100 x 2 + 50 = 250. The given line of 80 and the cancelled one of 70 are
        // left out; with them it would be 400. KP2 comes to 10 x 2 = 20.
        f.line("KP1", "001", {{"Price", 100}, {"Number", 2}});
        f.line("KP1", "002", {{"Price", 50}});
        f.line("KP1", "002", {{"Price", 80}, {"isGive", "y"}});
        f.line("KP1", "002", {{"Price", 70}, {"isCancel", "y"}});
        f.line("KP2", "011", {{"Price", 10}, {"Number", 2}});
        f.line("KP4", "021", {{"Price", 10}, {"isGive", "y"}});
        db().exec("UPDATE CY_Config SET OverXiaoFeiMoneyXz = :v WHERE MokuanID = 'SN'",
                  {{"v", floor}});
        // The setting was changed by SQL behind the loaded configuration dataset, which has to be
        // read again.
        f.app->ctx().cyDm().qrySys_Config.refresh();
        Dataset a, b;
        BusinessMonitorLogic logic(f.app->ctx(), a, b);
        QStringList got;
        for (const OverspentBill& bill : logic.overspent())
            got << bill.ktsn + u'=' + bill.total.toString(2) + u':' + bill.tags;
        QCOMPARE(got.join(u' '), expected);
    }

    void serviceMinutes_data()
    {
        QTest::addColumn<QString>("line"); // dispatch start end date flag
        QTest::addColumn<QString>("now");  // "yyyy-mm-dd HH:mm"
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("delay");
        QTest::newRow("across midnight, before") << "23:30 23:30 00:30 2024-03-10 y"
                                                 << "2024-03-10 23:50"
                                                 << "40"
                                                 << "0";
        // The date is that of the start, so ten minutes past midnight on the 11th still belongs to
        // the service of the 10th: 00:30 less 00:10 is 20.
        QTest::newRow("across midnight, after") << "23:30 23:30 00:30 2024-03-10 y"
                                                << "2024-03-11 00:10"
                                                << "20"
                                                << "0";
        QTest::newRow("delay same day") << "13:45 14:00 15:00 2024-03-10 y"
                                        << "2024-03-10 14:20"
                                        << "40"
                                        << "15";
        // Here the start falls on the 11th and the dispatch on the evening before: 23:50 to 00:05
        // is 15, not a negative number.
        QTest::newRow("delay over midnight") << "23:50 00:05 01:05 2024-03-11 y"
                                             << "2024-03-11 00:35"
                                             << "30"
                                             << "15";
        // Before the start the full 60 minutes are left, not the 70 from 13:50 to the end.
        QTest::newRow("not started yet") << "13:45 14:00 15:00 2024-03-10 y"
                                         << "2024-03-10 13:50"
                                         << "60"
                                         << "15";
        // Nothing is left of a service from the day before, but its delay, 13:45 to 14:00, still
        // counts.
        QTest::newRow("another day") << "13:45 14:00 15:00 2024-03-09 y"
                                     << "2024-03-10 14:20"
                                     << "0"
                                     << "15";
        // With start and end both at 00:00 the delay runs from the dispatch to now, 13:45 to
        // 14:05.
        QTest::newRow("both 00:00 measures to now") << "13:45 00:00 00:00 2024-03-10 y"
                                                    << "2024-03-10 14:05"
                                                    << "0"
                                                    << "20";
        // One unreadable time leaves both results unset, even though start and end are valid here.
        QTest::newRow("bad time") << "1345 14:00 15:00 2024-03-10 y"
                                  << "2024-03-10 14:20"
                                  << ""
                                  << "";
    }
    void serviceMinutes()
    {
        QFETCH(QString, line);
        QFETCH(QString, now);
        QFETCH(QString, left);
        QFETCH(QString, delay);
        const QStringList p = line.split(u' ');
        // Filled by position, so the words of the data line must keep the order dispatch, start,
        // end, date, flag.
        ServiceClock c{p[0], "3001", p[1], p[2], p[3], p[4], 60, Money::fromInt(1)};
        const ServiceMinutes m = ComputeServiceMinutes(
            c, QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm")));
        // An unset value becomes empty text, which keeps it apart from a real 0.
        QCOMPARE(m.left ? QString::number(*m.left) : QString(), left);
        QCOMPARE(m.delay ? QString::number(*m.delay) : QString(), delay);
    }

    void monitorOverTheDemoVenue()
    {
        // Starts the fixture anew, which drops the tags of init() and leaves only the demo's data.
        f.tearDown();
        f.setUp();
        dbtool::loadDemoVenue(db(), f.ho(), {});
        f.app->ctx().cyDm().qrySys_Config.refresh();
        f.app->clock.set(QDateTime::currentDateTime());
        TFrmSN_KongPaiDetail w(f.app->ctx());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("空牌*超额监控"));
        QCOMPARE(w.pgc->currentIndex(), 0);
        QVERIFY(w.qryKongPai.rowCount() >= 1);
        QVERIFY(test::saveScreenshot(&w, "business-monitor"));
        w.pgc->setCurrentIndex(1);
        QVERIFY(w.GridOverMoney->rowCount() >= 1);
        w.pgc->setCurrentIndex(2);
        // Only asks that the query was opened, so an empty list passes here; the other three pages
        // need at least one row.
        QVERIFY(w.qryNoService.isOpen());
        w.pgc->setCurrentIndex(3);
        QVERIFY(w.GridTimeLeft->rowCount() >= 1);
        QVERIFY(test::saveScreenshot(&w, "business-monitor-time-left"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it, or the
// meta-object code is missing at link time.
KORVANE_TEST_CLASS(TstEmptyTags)
#include "tst_emptytags.moc"
