/*
 * Drives the checkout windows with key presses and clicks, then compares widgets, prompts and
 * table rows with what the demo data should give. init builds a new TestApp, the configuration
 * row, the registry and the FrontDesk before every test and every data row, and cleanup takes them
 * down again. A dialog opened from inside a window is met by a handler registered under its name
 * with app->dialogs.on; the handler must be in place before the key that opens the dialog, and the
 * number it returns is the dialog's result. Messages and questions are read back from app->prompt,
 * which is cleared or given its answer ahead of the step under test.
 */
#include "DemoDesk.h"
#include "DeskTakeover.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "foundation/report/ReportPreview.h"
#include "frontdesk/checkout/CheckByCard.h"
#include "frontdesk/checkout/Checkout.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/checkout/CheckoutRegistrations.h"
#include "frontdesk/checkout/GetYaJin.h"
#include "frontdesk/checkout/HandLock.h"
#include "frontdesk/checkout/JoinBill.h"
#include "frontdesk/checkout/LeaveWord.h"
#include "frontdesk/checkout/Proscenim.h"
#include "frontdesk/checkout/ZhuanZhang.h"
#include "frontdesk/ordering/BuyItem.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace korvane;

// The cashier window and its dialogs over the demo venue: keys, what they show, the locks
// they take and give back, the bill templates, and a screenshot of each.
class TstCashierWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    // Built from the app's context and given the registry by address, so both must still exist
    // while it lives.
    std::unique_ptr<FrontDesk> desk;
    // Belongs to the test object, not to one test, so init registers the windows into this same
    // registry again before each run.
    DeskRegistry registry;
    // The KTSN value those rows share in CY_OpenDisk; field() and locked() use it as their default
    // bill.
    QString party; // the demo's party of three: 001 002 003

    Db& db() { return app->branch(); }
    // Binds :k to the party's KTSN, so the SQL passed in has to use that name. The result comes
    // back as text, which is why counts are compared with strings such as "3".
    QString field(const QString& sql) { return db().scalar(sql, {{"k", party}}).toString(); }
    // Counts the bill's locked rows whichever station holds them: 3 means the party's whole bill
    // is held, 0 that it was given back. It cannot tell DESK1's lock from DESK2's.
    int locked(const QString& ktsn = {})
    {
        return db()
            .scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND isLock = 'y'",
                    {{"k", ktsn.isEmpty() ? party : ktsn}})
            .toInt();
    }
    // setText replaces what was in the box without counting as typing; the Return key is what
    // starts the lookup. Tests that need real typing use keyClicks instead.
    static void enter(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so changes one test makes
    // to the configuration or the bills are not built upon by the next.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoDesk(*app, {4, 5, 13, 27, 28, 29, 37, 706, 907});
        // Deleting first leaves exactly one DESK1 row with known values, which later tests update
        // by CurPosName.
        db().exec("DELETE FROM CY_LocalConfig WHERE CurPosName = 'DESK1'");
        db().exec("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID, "
                  "RefurbishFrequency) VALUES ('DESK1', 'SN', 'BAR1', 0)");
        registerCheckoutWindows(registry);
        registerOrderingWindows(registry);
        desk = std::make_unique<FrontDesk>(app->ctx(), &registry);
        party = db().scalar("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '001' AND "
                            "Status = '3'")
                    .toString();
        // With an empty KTSN the counting queries would match nothing, and the checks for 0 locks
        // would pass without proving anything. A failure here also ends init, so the test itself
        // is not run.
        QVERIFY(!party.isEmpty());
        test::copyReportTemplates(*app);
    }
    void cleanup()
    {
        // The desk was built from app->ctx(), so it has to go before the app that owns that
        // context.
        desk.reset();
        app.reset();
    }

    void cashierWindow()
    {
        QVERIFY(registry.contains("TFrmOv_Proscenim"));
        TFrmOv_Proscenim w(*desk);
        w.show();
        // init stores a RefurbishFrequency of 0, and the timer is still expected to run at 120000
        // ms, two minutes, not at an interval of zero.
        QCOMPARE(w.TmrRefresh->interval(), 120000);
        QVERIFY(w.HandTypeButtons.size() >= 1);
        // The demo's open tags, numbered.
        QStringList tags;
        // Column 4 holds the tag number and column 0 the running number, padded to two places: the
        // first row reads " 1".
        for (int r = 0; r < w.DbGridHand->rowCount(); ++r)
            tags << w.DbGridHand->item(r, 4)->text();
        QCOMPARE(tags, QStringList({"001", "002", "003"}));
        QCOMPARE(w.DbGridHand->item(0, 0)->text(), QString(" 1"));
        QVERIFY(w.LblDay->text().contains(w.CurShiftName));
        // A number being typed survives the timer; the refresh button starts afresh.
        w.EdtHand->setText("00");
        w.TmrRefreshTimer();
        QCOMPARE(w.EdtHand->text(), QString("00"));
        w.BtnRefreshClick();
        QCOMPARE(w.EdtHand->text(), QString());
        // The reader's '+' never stays in the box.
        w.EdtHand->setText("001+");
        QCOMPARE(w.EdtHand->text(), QString("001"));
        QVERIFY(test::saveScreenshot(&w, "cashier-window"));

        // Enter: the whole bill is held while the checkout is open, then given back.
        bool ran = false;
        // The handler runs inside enter() below, while the cashier window is still waiting for its
        // dialog, so the locks can be seen as they stand during the checkout. The ran flag proves
        // it was called: if the dialog never opened, its checks would be skipped silently.
        app->dialogs.on("TFrmOv_Checkout", [&](QDialog& d) {
            auto& c = static_cast<TFrmOv_Checkout&>(d);
            c.show();
            ran = true;
            // QCOMPARE and QVERIFY leave with a plain return when they fail, which a handler
            // returning int cannot contain. The checks therefore sit in a void lambda called on
            // the spot, and the handler still returns its result after a failure.
            [&] {
                QCOMPARE(locked(), 3);
                QCOMPARE(c.KTSN, party);
                QCOMPARE(c.DbGridHand->rowCount(), 3);
                QVERIFY(c.GrdBuyItem->rowCount() >= 3);
                QVERIFY(c.LblStatus->text().startsWith("* "));
                QVERIFY(c.LblStatus->text().endsWith("3人"));
                QVERIFY(test::saveScreenshot(&c, "checkout-window"));
            }();
            return int(QDialog::Rejected);
        });
        // Only tag 002 is entered, yet the handler expects three locks and three rows: one tag
        // brings in the whole bill.
        enter(w.EdtHand, "002");
        QVERIFY(ran);
        QCOMPARE(locked(), 0);
        QCOMPARE(w.EdtHand->text(), QString());

        // '+': ordering on the tag, the box empty afterwards.
        ran = false;
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            d.show();
            ran = true;
            [&] { QCOMPARE(locked(), 3); }();
            return int(QDialog::Rejected);
        });
        w.EdtHand->setText("001");
        // Typed as a key after the 001 already in the box, so it takes the path of a reader or
        // keyboard that ends a tag with '+'.
        QTest::keyClicks(w.EdtHand, "+");
        QVERIFY(ran);
        QCOMPARE(locked(), 0);
        QCOMPARE(w.EdtHand->text(), QString());

        // Another station's bill is refused with the lock message.
        PartyLock other(db(), app->clock, "DESK2");
        // Locked is the result for a lock that was obtained: from here DESK2 holds the party's
        // three rows, and this desk has to be turned away.
        QCOMPARE(other.lock(party), PartyLockResult::Locked);
        app->prompt.clear();
        enter(w.EdtHand, "001");
        QCOMPARE(app->prompt.last(), QString("锁牌正在下单或结帐,请稍侯!"));
        // Still three: the refused desk must not release a lock that belongs to the other station.
        QCOMPARE(locked(), 3);
        enter(w.EdtHand, "999");
        QCOMPARE(app->prompt.last(), QString("锁牌没开牌,请重输!"));
    }

    // Another desk took the bill from under this checkout and settled it: the bill's
    // discount rate typed here is refused in a message, no line changes, and the checkout
    // still closes on Esc.
    void billRateAfterOtherDeskSettled()
    {
        TFrmOv_Proscenim w(*desk);
        w.show();
        // Packs the number of lines and the sum of their rates into one string, so one comparison
        // before and after notices a line added or cancelled as well as a rate that changed the
        // sum.
        const QString rates = "SELECT COUNT(*) || '/' || SUM(AgioRate) FROM CY_BuyDish WHERE "
                              "KTSN = :k AND isCancel = 'n'";
        const QString before = field(rates);
        QString settled;
        QStringList said;
        app->dialogs.on("TFrmOv_Checkout", [&](QDialog& d) {
            auto& c = static_cast<TFrmOv_Checkout&>(d);
            c.show();
            // A second station on the same data, logged in as the same operator, so that the
            // station is what differs between the two desks.
            test::StationContext other(*app, "DESK2");
            other.loginAs(app->ctx().operatorKey());
            settled = test::deskTakesOver(other.ctx(), "002", true);
            // Drops whatever was said during the takeover; the messages collected below then come
            // from the discount rate alone.
            app->prompt.clear();
            // With the old rate selected, the typed 0.8 replaces it instead of being added to it.
            c.EdtAgioRate->selectAll();
            QTest::keyClicks(c.EdtAgioRate, "0.8");
            QTest::keyClick(c.EdtAgioRate, Qt::Key_Return);
            // Copied before Esc is pressed, so a message raised on closing could not slip into the
            // comparison.
            said = app->prompt.texts();
            if (!said.isEmpty())
                test::saveScreenshotWithMessage(&c, said.last(), app->prompt.entries.last().icon,
                                                "checkout-bill-rate-settled-elsewhere");
            QTest::keyClick(&c, Qt::Key_Escape);
            // Passes on what Esc left as the result instead of a fixed code, so the cashier window
            // continues from the way the checkout really closed.
            return c.result();
        });
        enter(w.EdtHand, "002");
        // The values gathered in the handler are compared only here, where a failing check can
        // simply return from the test.
        QCOMPARE(settled, QString("settled"));
        QCOMPARE(said, QStringList{OrderBillMovedOn().message()});
        QCOMPARE(field(rates), before);
        // The three tags stay settled by DESK2; the refused rate did not reopen any of them.
        QCOMPARE(field("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND isCheckout = 'y'"),
                 QString("3"));
        QVERIFY(w.isVisible());
        enter(w.EdtHand, "002");
        QCOMPARE(app->prompt.last(), QString("锁牌没开牌,请重输!"));
    }

    // F5 takes a deposit; the desk settles the tag's bill while the deposit is typed: OK
    // finds the tag no longer open and asks for it again, nothing written, and the window
    // stays: the tag entered again is not open.
    void depositAfterOtherDeskSettled()
    {
        TFrmOv_Proscenim w(*desk);
        w.show();
        const QString ktsn =
            db().scalar("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '121' AND "
                        "Status = '3'")
                .toString();
        const QString paid = "SELECT COUNT(*) FROM CY_CheckOutDetail";
        QString settled;
        QStringList said;
        // Starts at a value no row count can have, so the comparison at the end fails if the
        // handler never ran.
        int payments = -1;
        bool stays = false;
        app->dialogs.on("TFrmOv_GetYaJin", [&](QDialog& d) {
            auto& y = static_cast<TFrmOv_GetYaJin&>(d);
            y.show();
            y.EdtRoomID->setText("121");
            QTest::keyClick(y.EdtRoomID, Qt::Key_Return);
            y.EdtMoney->setText("100");
            test::StationContext other(*app, "DESK2");
            other.loginAs(app->ctx().operatorKey());
            settled = test::deskTakesOver(other.ctx(), "121", true);
            // Counted after the other desk has settled, since settling may add payment rows of its
            // own. A difference found later can then only come from the deposit.
            payments = db().scalar(paid).toInt();
            app->prompt.clear();
            y.BtnOk->click();
            said = app->prompt.texts();
            if (!said.isEmpty())
                test::saveScreenshotWithMessage(&y, said.last(), app->prompt.entries.last().icon,
                                                "deposit-settled-elsewhere");
            // Read straight after OK, while the dialog is still open; once the handler returns,
            // its visibility would say nothing about what OK did.
            stays = y.isVisible() && y.BtnOk->isEnabled() && y.EdtRoomID->isEnabled();
            // The box is not filled again: Return looks up the tag OK left there. The message it
            // brings is added to said, giving the expected pair: first the request to enter a tag,
            // then the notice that it is not open.
            QTest::keyClick(y.EdtRoomID, Qt::Key_Return);
            said << app->prompt.last();
            return int(QDialog::Rejected);
        });
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(app->dialogs.shown.count("TFrmOv_GetYaJin"), 1);
        QCOMPARE(settled, QString("settled"));
        QCOMPARE(said, (QStringList{"请输入锁牌号回车!", "该锁牌没开牌,请重输!"}));
        QCOMPARE(db().scalar(paid).toInt(), payments);
        QVERIFY(stays);
        QCOMPARE(db().scalar("SELECT isCheckout FROM CY_OpenDisk WHERE KTSN = :k AND "
                             "RoomDetailSN = '121'",
                             {{"k", ktsn}})
                     .toString(),
                 QString("y"));
    }

    // Before the checkout opens, the cashier shows the bill's leave words: settled ones
    // too, and those the tag's guest left under another bill; a cancelled word is none.
    void leaveWordsBeforeCheckout_data()
    {
        // The data function runs before init, when this run's KTSN is not known yet. The word
        // "party" stands in its place and the test swaps in the real value.
        QTest::addColumn<QString>("bill"); // "party" for the party's bill
        QTest::addColumn<QString>("byTag");
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("cancelled");
        QTest::addColumn<bool>("shown");
        QTest::newRow("open word") << "party"
                                   << "n"
                                   << "n"
                                   << "n" << true;
        QTest::newRow("settled word") << "party"
                                      << "n"
                                      << "y"
                                      << "n" << true;
        QTest::newRow("the guest's word under another bill") << "KP9"
                                                             << "y"
                                                             << "y"
                                                             << "n" << true;
        // The word is on the party's own bill and would be shown as the settled one is; the cancel
        // mark alone keeps it back.
        QTest::newRow("cancelled word") << "party"
                                        << "n"
                                        << "y"
                                        << "y" << false;
        // Neither the bill nor the guest matches, so the word has no tie to the tag entered.
        QTest::newRow("another bill's word") << "KP9"
                                             << "n"
                                             << "n"
                                             << "n" << false;
    }
    void leaveWordsBeforeCheckout()
    {
        QFETCH(QString, bill);
        QFETCH(QString, byTag);
        QFETCH(QString, settled);
        QFETCH(QString, cancelled);
        QFETCH(bool, shown);
        // The YKSN of tag 002, the tag entered below. It is what ties a word to the guest when the
        // word lies under another bill.
        const QString yksn = field("SELECT YKSN FROM CY_OpenDisk WHERE KTSN = :k AND "
                                   "RoomDetailSN = '002'");
        db().exec("DELETE FROM SN_HandLeaveWordLog"); // the demo's own word
        // AimKTSN is empty and AimYKSN is 'other', so nothing on the receiving side matches the
        // party's guest. What decides is the leaving side: KTSN and YKSN, together with the two
        // marks.
        db().exec("INSERT INTO SN_HandLeaveWordLog (LeaveWordID, HandBrandSN, AimHandBrandSN,"
                  " KTSN, AimKTSN, YKSN, AimYKSN, LeaveWordLog, CreateDate, CreateTime,"
                  " isCheckout, isCancel, MokuanID) VALUES ('W1', '002', '001', :k, '', :y,"
                  " 'other', :w, '2024-03-10', '11:00', :s, :c, 'SN')",
                  {{"k", bill == u"party" ? party : bill},
                   {"y", byTag == u"y" ? yksn : QStringLiteral("other")},
                   {"w", QString::fromUtf8("002留给001买单")},
                   {"s", settled},
                   {"c", cancelled}});
        // Stays empty when the dialog is not opened, so the same contains() check serves the rows
        // where no word may be shown.
        QString words;
        app->dialogs.on("TFrmSN_ShowLeaveHandLog", [&](QDialog& d) {
            words = static_cast<TFrmSN_ShowLeaveHandLog&>(d).MemLog->toPlainText();
            return int(QDialog::Rejected);
        });
        bool checkout = false;
        app->dialogs.on("TFrmOv_Checkout", [&](QDialog&) {
            checkout = true;
            return int(QDialog::Rejected);
        });
        TFrmOv_Proscenim w(*desk);
        w.show();
        enter(w.EdtHand, "002");
        // Required for every row: the leave words come before the checkout but do not stop it,
        // even though their dialog returns Rejected.
        QVERIFY(checkout);
        QCOMPARE(app->dialogs.shown.contains("TFrmSN_ShowLeaveHandLog"), shown);
        QCOMPARE(words.contains(QString::fromUtf8("002留给001买单")), shown);
    }

    // Pairs each function key with the name of the dialog it must open. Keys are stored as int and
    // turned back into Qt::Key in the test.
    void cashierRights_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("F2 join") << int(Qt::Key_F2) << "TFrmOv_HandJoinBill";
        QTest::newRow("F3 split") << int(Qt::Key_F3) << "TFrmOv_HandSpiltBill";
        QTest::newRow("F6 unlock") << int(Qt::Key_F6) << "TFrmSN_ExceptUnLockHand";
        QTest::newRow("F7 finance lock") << int(Qt::Key_F7) << "TFrmOv_CwLockHand";
        QTest::newRow("F11 merge") << int(Qt::Key_F11) << "TFrmOv_ZhuanZhangNullHand";
        QTest::newRow("F12 transfer") << int(Qt::Key_F12) << "TFrmOv_ZhuanZhangDetail";
    }
    void cashierRights()
    {
        QFETCH(int, key);
        QFETCH(QString, dialog);
        TFrmOv_Proscenim w(*desk);
        w.show();
        // No handler is registered in this test; the name recorded in dialogs.shown is enough to
        // tell which dialog the key asked for.
        QTest::keyClick(&w, Qt::Key(key));
        QCOMPARE(app->dialogs.shown.value(app->dialogs.shown.size() - 1), dialog);
        // Without the right the dialog stays shut.
        app->loginAs(app->addOperator("0102", "赵实习", "pw", {5}));
        // Taken after the first dialog was recorded, so an unchanged size means the second press
        // opened nothing.
        const int shown = int(app->dialogs.shown.size());
        app->prompt.clear();
        QTest::keyClick(&w, Qt::Key(key));
        QCOMPARE(int(app->dialogs.shown.size()), shown);
        QCOMPARE(app->prompt.last(), QString("没有权限,请与系统管理员联系!"));
    }

    void unlockDialog()
    {
        PartyLock other(db(), app->clock, "DESK2");
        QCOMPARE(other.lock(party), PartyLockResult::Locked);
        TFrmSN_ExceptUnLockHand d(app->ctx());
        d.show();
        // The answer must be set before the tag is entered, because the question comes up during
        // enter(). Declining leaves the three locks as they were; the same entry with a yes then
        // clears them.
        app->prompt.answer(false);
        enter(d.EdtHand, "002");
        QVERIFY(app->prompt.entries.last().question);
        QVERIFY(app->prompt.last().contains("DESK2"));
        QCOMPARE(locked(), 3);
        QVERIFY(d.LblLockInfo->text().contains("DESK2"));
        QVERIFY(test::saveScreenshot(&d, "unlock-dialog"));
        app->prompt.answer(true);
        enter(d.EdtHand, "002");
        QCOMPARE(d.Result, QString("y"));
        QCOMPARE(locked(), 0);
        // Exactly one entry after two attempts: the declined one leaves no trace in the log.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'QP'").toInt(),
                 1);
    }

    void financeLockDialog()
    {
        TFrmOv_CwLockHand d(app->ctx());
        d.show();
        enter(d.EdtHand, "001");
        QCOMPARE(d.DbGridHand->rowCount(), 2); // the demo's 003 left early: an emptied tag
        // Ticks the second row, counted from zero, and presses nothing to confirm it.
        d.setTicked(1, true);
        QVERIFY(test::saveScreenshot(&d, "finance-lock-dialog"));
        d.close(); // a tick pending at close is stored
        // One row of the bill's three: the mark goes to the ticked tag, not to the whole bill.
        QCOMPARE(field("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND IsToGo = 'y'"),
                 QString("1"));
        // The dialog lives on the stack and close() only hides it, so its tag box can still be
        // used to try a tag that is not open.
        enter(d.EdtHand, "C001");
        QCOMPARE(app->prompt.last(), QString("该锁牌没开牌!"));
    }

    void joinAndSplitDialogs()
    {
        // The second bill, that of tag 121, has two tags. It is looked up before the join so its
        // locks can be checked afterwards as well.
        const QString other =
            db().scalar("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '121'").toString();
        {
            TFrmOv_HandJoinBill d(app->ctx());
            d.show();
            enter(d.EdtCurHand, "001");
            // Once the receiving bill is found its tag box is shut, so the bill cannot be
            // exchanged halfway through the join.
            QVERIFY(!d.EdtCurHand->isEnabled());
            enter(d.EdtOldHand, "121");
            QCOMPARE(d.LstOldHand->count(), 2);
            // Moves one tag of the other bill across: 3 + 1 gives the 4 expected in the list and,
            // after PageDown, in the table.
            d.LstOldHand->setCurrentRow(0);
            d.BtnMoveClick();
            QCOMPARE(d.LstCurHand->count(), 4);
            QVERIFY(test::saveScreenshot(&d, "join-dialog"));
            QTest::keyClick(&d, Qt::Key_PageDown);
            QCOMPARE(d.Result, QString("y"));
        }
        // Checked after the block has ended and the dialog is gone: joining touches two bills, and
        // neither may stay locked.
        QCOMPARE(locked(), 0);
        QCOMPARE(locked(other), 0);
        QCOMPARE(field("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k"), QString("4"));
        {
            TFrmOv_HandSpiltBill d(app->ctx());
            d.show();
            enter(d.EdtHand, "001");
            QCOMPARE(d.LstOldHand->count(), 4);
            // The last of the four rows, counted from zero. Moving it out leaves 4 - 1 = 3 on the
            // old bill and one tag on a new bill whose number starts with KP.
            d.LstOldHand->setCurrentRow(3);
            d.BtnToNew->click();
            QCOMPARE(d.LstNewHand->count(), 1);
            QVERIFY(test::saveScreenshot(&d, "split-dialog"));
            QTest::keyClick(&d, Qt::Key_PageDown);
            QCOMPARE(d.Result, QString("y"));
            QVERIFY(d.NewKTSN.startsWith("KP"));
        }
        QCOMPARE(field("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k"), QString("3"));
        QCOMPARE(locked(), 0);
    }

    void transferDialogs()
    {
        {
            TFrmOv_ZhuanZhangDetail d(app->ctx());
            d.show();
            enter(d.EdtFirstHand, "001");
            enter(d.EdtSecondHand, "121");
            // Tag 001's lines of the demo party, by item name.
            QStringList items;
            for (int r = 0; r < d.GrdItems->rowCount(); ++r)
                items << d.GrdItems->item(r, 4)->text();
            QStringList open;
            // Reads the expected lines straight from the tables. The join uses both KTSN and
            // RoomDetailSN: the party's tags share a KTSN, so by that alone the lines of 002 and
            // 003 would come in too.
            QSqlQuery q = db().query("SELECT B.DishName FROM CY_BuyDish B JOIN CY_OpenDisk O ON"
                                     " O.KTSN = B.KTSN AND O.RoomDetailSN = B.RoomDetailSN WHERE"
                                     " O.RoomDetailSN = '001' AND O.Status = '3' AND B.isCancel = 'n'"
                                     " AND B.isCheckOut = 'n' AND B.isItemOfSet = 'n' ORDER BY"
                                     " B.ShowOrder, B.BuyItemLsh");
            while (q.next())
                open << q.value(0).toString();
            // The query object lives until the end of the block; finish() lets go of its result
            // set before the dialog starts writing to the same database.
            q.finish();
            QCOMPARE(items, open);
            // Two empty lists would compare equal, so two items known to be in the demo are asked
            // for by name.
            QVERIFY(items.contains("成人门票") && items.contains("自带红酒开瓶费"));
            d.setTicked(0, true);
            QCOMPARE(d.EdtCount->text(), QString("1"));
            QVERIFY(test::saveScreenshot(&d, "transfer-dialog"));
            // Switching to deposits discards the choice.
            d.RbDeposits->setChecked(true);
            QCOMPARE(d.EdtCount->text(), QString("0"));
            d.RbItems->setChecked(true);
            // Ticked again because changing to deposits and back emptied the choice; without it
            // PageDown would have nothing to transfer.
            d.setTicked(0, true);
            app->prompt.answer(true);
            QTest::keyClick(&d, Qt::Key_PageDown);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(locked(), 0);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'ZZ'").toInt(),
                 1);
        {
            // Declared ahead of the dialog that is handed its address, so it outlives it. The slip
            // is recorded instead of printed, under the default name given here.
            RecordingTicketPrinter printer;
            printer.defaultName = "Slip";
            db().exec(
                "UPDATE CY_LocalConfig SET isPrintHandZhuanZhang = 'y' WHERE CurPosName = 'DESK1'");
            TFrmOv_ZhuanZhangNullHand d(app->ctx());
            d.setPrinter(&printer);
            d.show();
            // The tags are only set, with no Return; F8 has to work from what stands in the two
            // boxes.
            d.EdtFirst->setText("002");
            d.EdtSecond->setText("121");
            QVERIFY(test::saveScreenshot(&d, "merge-dialog"));
            app->prompt.answer(true);
            QTest::keyClick(&d, Qt::Key_F8);
            QCOMPARE(d.Result, QString("y"));
            QCOMPARE(app->prompt.last(), QString("并单空牌成功!"));
            QCOMPARE(printer.jobs.size(), 1);
            QCOMPARE(printer.jobs[0].printer, QString("Slip"));
        }
        // The merged tag's row is still neither cancelled nor checked out; only its Status has
        // become 6.
        QCOMPARE(db().scalar("SELECT Status FROM CY_OpenDisk WHERE RoomDetailSN = '002' AND "
                             "isCancel = 'n' AND isCheckout = 'n'")
                     .toString(),
                 QString("6"));
    }

    // The provisional bill prints and settles nothing; with isPrintByGroup the bill of
    // several tags takes the group template, a bill of one tag never does.
    void provisionalBillAndTemplates()
    {
        // Shared by both runs below, so its jobs add up: one F12 for each run gives the two
        // expected at the end.
        RecordingBillPrinter printer;
        const int settledBefore = db().scalar("SELECT COUNT(*) FROM CY_CheckOut").toInt();
        // Opens a checkout without the cashier window, prepares the bill, prints it with F12 and
        // returns the file name of the template used. If an item shows the error marker it warns
        // and returns an empty string, which matches no template name; a QVERIFY could not leave a
        // lambda that returns QString.
        auto run = [&](const QString& tag, const QString& ktsn) {
            TFrmOv_Checkout c(*desk);
            c.setPrinter(&printer);
            c.HandCode = tag;
            c.KTSN = ktsn;
            c.show();
            QString path;
            const report::PreparedReport bill = c.logic().PrepareCheckoutBill(&path);
            // A bill not settled yet still names every field the templates print.
            for (const report::PreparedPage& p : bill.pages)
                for (const report::PageItem& i : p.items)
                    if (i.text.contains(QStringLiteral("#错误"))) {
                        qWarning("%s: %s", qPrintable(path), qPrintable(i.text));
                        return QString();
                    }
            QTest::keyClick(&c, Qt::Key_F12);
            return QFileInfo(path).fileName();
        };
        db().exec("UPDATE CY_Config SET isPrintByGroup = 'y' WHERE MokuanID = 'SN'");
        QCOMPARE(run("001", party), QString("BamCheckoutBillGroup.kvr"));
        const QString single =
            db().scalar("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '121'").toString();
        // Tag 121 shares its bill with 122. Moving 122 to a bill of its own leaves a single tag,
        // which must get the plain template although isPrintByGroup is still on.
        db().exec("UPDATE CY_OpenDisk SET KTSN = 'KPSOLO' WHERE RoomDetailSN = '122' AND KTSN = :k",
                  {{"k", single}});
        QCOMPARE(run("121", single), QString("BamCheckoutBill.kvr"));
        QCOMPARE(printer.jobs.size(), 2);
        QCOMPARE(printer.jobs[0].copies, 1);
        QVERIFY(printer.jobs[0].pages >= 1);
        // Both bills were printed, yet no settlement row was added.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_CheckOut").toInt(), settledBefore);
        QCOMPARE(locked(), 0);
    }

    // The preview beside the tags is the bill as it would print now: after F6 gives the bill
    // a card's rate its 应收 is the panel's, and its 营业日 is the bill's business day.
    void previewFollowsThePanel()
    {
        // Answers F6 without showing the dialog: it places a finished card choice in Result and
        // returns Accepted, as if the card had been picked.
        app->dialogs.on("TFrmCY_CheckByCard", [](QDialog& d) {
            CardChoice card;
            card.cardKind = "YhkCard";
            card.cardNo = "Y1";
            card.agioRate = Money::fromString("0.85");
            static_cast<TFrmCY_CheckByCard&>(d).Result = card;
            return int(QDialog::Accepted);
        });
        // The party's admissions take a bill's rate.
        db().exec("UPDATE CY_BuyDish SET IsAgio = 'y', LowerAgioRate = 0 WHERE KTSN = :k AND "
                  "Price > 0",
                  {{"k", party}});
        TFrmOv_Checkout c(*desk);
        c.HandCode = "001";
        c.KTSN = party;
        c.show();
        // As the cashier window hands it over: the bill held by this station.
        QVERIFY(c.logic().holdBill());
        // A bill of the night before, settled after midnight.
        c.CurBusinessDate = "2024-03-10";
        // Reads the report the preview holds at the moment of the call and lists its text items in
        // page order, so it has to be called after F6.
        auto preview = [&] {
            QStringList texts;
            for (const report::PreparedPage& page : c.frPreview->report().pages)
                for (const report::PageItem& i : page.items)
                    if (i.kind == report::PageItem::Kind::Text)
                        texts << i.text;
            return texts;
        };
        const QString before = c.EdtRealMoney->text();
        QTest::keyClick(&c, Qt::Key_F6);
        QCOMPARE(c.EdtAgioRate->text(), QString("0.85"));
        QVERIFY(c.EdtRealMoney->text() != before);
        const QStringList texts = preview();
        // A label and its amount are separate text items, one right after the other, so the amount
        // is found at the next index. The check guards that index and prints the texts if the
        // label is missing.
        const qsizetype at = texts.indexOf("应收金额:");
        QVERIFY2(at >= 0 && at + 1 < texts.size(), qPrintable(texts.join('|')));
        QCOMPARE(texts[at + 1], c.EdtRealMoney->text());
        // filter() matches part of a text, so the date may stand inside a longer item, but only
        // one item may carry it.
        QVERIFY2(texts.filter("营业日: 2024-03-10").size() == 1, qPrintable(texts.join('|')));
    }

    // The bill's "收款合计" is what came in, each payment at its kind's rate.
    void billTotalOfPaymentsInTheirCurrency_data()
    {
        QTest::addColumn<QStringList>("payments"); // kind:amount:rate
        QTest::addColumn<QString>("total");
        QTest::newRow("cash") << QStringList{"XianJin:650:1"} << "650.00";
        QTest::newRow("100 dollars at 6.5") << QStringList{"MeiYuan:100:6.5"} << "650.00";
        // 100 x 1 + 20 x 6.5 = 100 + 130 = 230.00; adding the bare amounts would give 120.
        QTest::newRow("cash and dollars")
            << QStringList{"XianJin:100:1", "MeiYuan:20:6.5"} << "230.00";
        // 100 x 0.9125 = 91.25. A rate cut to two decimals, 0.91, would give 91.00, so this row
        // shows that all four are kept.
        QTest::newRow("a rate of four decimals") << QStringList{"GangBi:100:0.9125"} << "91.25";
    }
    void billTotalOfPaymentsInTheirCurrency()
    {
        QFETCH(QStringList, payments);
        QFETCH(QString, total);
        // Removes the payments the demo put on this bill, so the total comes from the row's own
        // payments alone.
        db().exec("DELETE FROM CY_CheckOutDetail WHERE KTSN = :k", {{"k", party}});
        for (const QString& p : std::as_const(payments)) {
            const QStringList part = p.split(u':');
            // newRow supplies the rest of the record for this bill and tag; only the kind, the
            // amount and the rate differ between payments. The kind's ID also serves as its name.
            CheckoutDetailRow row =
                CheckoutRecords::newRow(app->ctx(), party, "001", "2024-03-10", "早班");
            row.checkTypeId = row.checkTypeName = part[0];
            row.realMoney = Money::fromString(part[1]);
            row.toRmbRate = Money::fromString(part[2]);
            CheckoutRecords(db()).appendDetail(row);
        }
        TFrmOv_Checkout c(*desk);
        c.HandCode = "001";
        c.KTSN = party;
        c.show();
        QString path;
        const report::PreparedReport bill = c.logic().PrepareCheckoutBill(&path);
        QStringList texts;
        for (const report::PreparedPage& page : bill.pages)
            for (const report::PageItem& i : page.items)
                if (i.kind == report::PageItem::Kind::Text)
                    texts << i.text;
        const qsizetype at = texts.indexOf("收款合计:");
        QVERIFY2(at >= 0 && at + 1 < texts.size(), qPrintable(path));
        QCOMPARE(texts[at + 1], total);
    }

    void reportFolder_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("folder");
        // No folder of this name lies under ReportFile, so the lookup falls back to CY.
        QTest::newRow("default 75, not present") << "75"
                                                 << "CY";
        QTest::newRow("a folder of its own") << "MyBills"
                                             << "MyBills";
        // Here and in the next two rows the setting is more than a plain folder name. Such a value
        // is not joined to the path: the result must be ReportFile/CY itself, and as paths are
        // compared as text, a longer spelling of the same folder would fail too.
        QTest::newRow("climbing out") << "../CY"
                                      << "CY";
        QTest::newRow("a path") << "CY/sub"
                                << "CY";
        QTest::newRow("backslashes") << "..\\x"
                                     << "CY";
        // Joined as it is, an empty name would point at ReportFile itself, so it has to fall back
        // as well.
        QTest::newRow("empty") << ""
                               << "CY";
    }
    void reportFolder()
    {
        QFETCH(QString, format);
        QFETCH(QString, folder);
        // Made for every row, though only the "MyBills" row should choose it. The copy relies on
        // init having put the templates under ReportFile/CY.
        const QString mine = QDir(app->programDir()).filePath("ReportFile/MyBills");
        QDir().mkpath(mine);
        QFile::copy(QDir(app->programDir()).filePath("ReportFile/CY/BamCheckoutBill.kvr"),
                    mine + "/BamCheckoutBill.kvr");
        db().exec("UPDATE CY_LocalConfig SET ReportFormat = :f WHERE CurPosName = 'DESK1'",
                  {{"f", format}});
        // The logic takes five datasets, which stay unfilled because finding a template needs no
        // bill data. No window is opened: the path is asked of the logic directly, after
        // ReportFormat has been stored.
        Dataset a, b, c, d, e;
        CheckoutLogic logic(app->ctx(), a, b, c, d, e);
        QCOMPARE(logic.templatePath("BamCheckoutBill"),
                 QDir(app->programDir()).filePath("ReportFile/" + folder + "/BamCheckoutBill.kvr"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class is complete.
KORVANE_TEST_CLASS(TstCashierWindows)
#include "tst_cashierwindows.moc"
