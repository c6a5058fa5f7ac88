/*
 * Drives the consumption check window against a fixture database and checks both what it shows and
 * what it leaves in the tables. Before each test function and data row, init sets up bill KP1 with
 * tags T1 and T2 and logs an operator in. A test usually puts its lines, payments and locks into
 * the tables first, opens the window, moves qryItem to one line and calls a button handler
 * directly. It then compares the recorded prompt, the recorded dialogs and the line's state read
 * back by SQL. The order matters: the window is expected to show its data as soon as show()
 * returns, so rows and session settings have to be in place before that.
 */
#include "FloorFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "app/PubDM.h"
#include "floordesk/floor/XiaoFeiChaDan.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace korvane;
using test::U;

// The consumption check over a bill of two tags: the look-up, the summary and the three
// line edits as the window runs them, with the approvals and the party lock.
class TstXiaoFeiChaDan : public QObject {
    Q_OBJECT

    test::FloorFixture f;
    // Key of the operator added in init. It has to be set before operatorFlags runs, which uses it
    // both to find the account row and to log in.
    QString opKey;

    // Sets whether the operator may approve cancels (isNorAudit) and gifts (isGiveItemAudit)
    // himself. With both at y the tests reach the action without a dialog; a test that wants the
    // approval step sets one of them to n.
    void operatorFlags(const QString& norAudit, const QString& giveAudit)
    {
        // UpLimit is set back to 1000 on each call, so a test that needs a smaller gift limit has
        // to write it after this helper has run.
        f.db().exec(QStringLiteral("UPDATE Sys_Account SET isNorAudit = :n, isGiveItemAudit = :g, "
                                   "UpLimit = 1000 WHERE OpLsh = :k"),
                    {{QStringLiteral("n"), norAudit},
                     {QStringLiteral("g"), giveAudit},
                     {QStringLiteral("k"), opKey}});
        // The login comes after the update so that the session starts from the new flags.
        f.app->loginAs(opKey);
    }
    // Adds one consumption line to bill KP1 and returns its key, which the tests use to select the
    // line, read its state or hang child lines on it.
    QString lineOf(const QString& tag, const QVariantMap& extra)
    {
        // These defaults describe a line that may be given away; isCanGive is y so that gift tests
        // are not refused for that reason.
        QVariantMap v{{QStringLiteral("KTSN"), QStringLiteral("KP1")},
                      {QStringLiteral("RoomDetailSN"), tag},
                      {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                      {QStringLiteral("DishName"), U("足底按摩")},
                      {QStringLiteral("isCanGive"), QStringLiteral("y")},
                      {QStringLiteral("CheckoutDate"), QStringLiteral("2024-03-10")}};
        // insert replaces a value already under the same key, so a test can override a default as
        // well as add a column. giveRefused relies on this when it passes isCanGive as n.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            v.insert(it.key(), it.value());
        return f.line(v);
    }
    // Records a payment against one tag of KP1, in the currency of the rate given; the bill number
    // is fixed in the statement.
    void payment(const QString& tag, const char* money, const QVariant& rate)
    {
        // The payment name depends on whether the rate is null, not on its value: a rate of 1
        // still gets 港币, and only a null rate gets 现金.
        f.db().exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, "
                                   "RoomDetailSN, MokuanID, RealMoney, ToRmbRate, CheckTypeName) "
                                   "VALUES (:i, 'KP1', :t, 'SN', :m, :r, :n)"),
                    {{QStringLiteral("i"), NewGuidKey()},
                     {QStringLiteral("t"), tag},
                     {QStringLiteral("m"), QString::fromLatin1(money)},
                     {QStringLiteral("r"), rate},
                     {QStringLiteral("n"), rate.isNull() ? U("现金") : U("港币")}});
    }
    // Opens the window on one tag of KP1. The bill and tag are set before show() because callers
    // read the queries and the summary straight afterwards. A test that must set Mode as well
    // builds the window itself, since this helper shows it at once.
    std::unique_ptr<TFrmOv_XiaoFeiChaDan> open(const QString& tag = QStringLiteral("T1"))
    {
        auto w = std::make_unique<TFrmOv_XiaoFeiChaDan>(f.app->ctx());
        w->KTSN = QStringLiteral("KP1");
        w->RoomDetailSN = tag;
        w->show();
        return w;
    }
    // Packs the four columns an action may change into one string, so a single comparison covers
    // them. A plain unapproved line reads "0/n/n/", and a cancelled one "2/y/n/楼面甲".
    QString state(const QString& key)
    {
        // In SQL, joining with a null gives null for the whole string. COALESCE keeps the other
        // three parts readable when no approver has been recorded.
        return f.field(QStringLiteral("SELECT Status || '/' || isCancel || '/' || isGive || '/' "
                                      "|| COALESCE(KeyAuditOperator, '') FROM CY_BuyDish WHERE "
                                      "BuyItemLsh = :k"),
                       {{QStringLiteral("k"), key}});
    }
    // Puts the window's item query on the line the next button call is to act on. It needs an
    // opened window whose current tag or bill includes that line.
    static void select(TFrmOv_XiaoFeiChaDan& w, const QString& key)
    {
        QVERIFY(w.qryItem.locate(QStringLiteral("BuyItemLsh"), key));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so locks, flags
    // and lines from one row don't reach the next. The fixture comes first, as the operator and
    // the tags are stored through it.
    void init()
    {
        f.setUp();
        opKey = f.app->addOperator(QStringLiteral("0101"), U("楼面甲"), QStringLiteral("pw"));
        operatorFlags(QStringLiteral("y"), QStringLiteral("y"));
        // Both tags belong to one bill. The last argument is the sensor card number by which
        // findTag looks up T2.
        f.tag(QStringLiteral("KP1"), QStringLiteral("T1"), QStringLiteral("C001"));
        f.tag(QStringLiteral("KP1"), QStringLiteral("T2"), QStringLiteral("C002"));
    }
    void cleanup() { f.tearDown(); }

    // An empty expected tag means the look-up must fail with a prompt and leave the window without
    // a bill.
    void findTag_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tag");
        QTest::newRow("tag number") << "T2" << "T2";
        QTest::newRow("sensor card") << "C002" << "T2";
        QTest::newRow("bill number: its first tag") << "KP1" << "T1";
        QTest::newRow("settled tag") << "T3" << "";
        QTest::newRow("emptied tag") << "T4" << "";
    }
    void findTag()
    {
        QFETCH(QString, typed);
        QFETCH(QString, tag);
        // T3 and T4 sit on bills of their own, so settling one or emptying the other leaves KP1
        // open for the rows that should succeed.
        f.tag(QStringLiteral("KP2"), QStringLiteral("T3"));
        f.db().exec(QStringLiteral("UPDATE CY_OpenDisk SET isCheckout = 'y' WHERE RoomDetailSN = 'T3'"));
        f.tag(QStringLiteral("KP3"), QStringLiteral("T4"), {}, QStringLiteral("6"));
        // The window is built here rather than through open(), because it has to start with no
        // bill for the look-up to fill in.
        TFrmOv_XiaoFeiChaDan w(f.app->ctx());
        w.show();
        w.EdtOpenHand->setText(typed);
        w.FindOpenTag();
        if (tag.isEmpty()) {
            QCOMPARE(f.app->prompt.texts(), QStringList{U("锁牌未开牌!")});
            QVERIFY(w.KTSN.isEmpty());
        } else {
            QVERIFY(f.app->prompt.texts().isEmpty());
            QCOMPARE(w.KTSN, QStringLiteral("KP1"));
            QCOMPARE(w.RoomDetailSN, tag);
            // The tree's top node stands for the bill and has both tags below it, even when the
            // look-up went to a single tag.
            QCOMPARE(w.tv->topLevelItem(0)->childCount(), 2);
        }
    }

    // One tag shows its own lines and payments; the whole bill both tags', converting a
    // foreign payment; rentals and leave words are the bill's either way.
    void summaryOfATagAndOfTheBill()
    {
        // This line costs 50 × 2 = 100. At rate 0.8 it charges 80 and the fee adds 10, giving 90
        // due; the 20 taken off goes into the discount and gift total.
        lineOf(QStringLiteral("T1"), {{QStringLiteral("Price"), 50},
                                      {QStringLiteral("Number"), 2},
                                      {QStringLiteral("AgioRate"), 0.8},
                                      {QStringLiteral("FeeMoney"), 10}});
        // A gift adds nothing to the amount due, but its full 30 joins the 20 of discount above to
        // make the 50 in the summary.
        lineOf(QStringLiteral("T1"), {{QStringLiteral("Price"), 30},
                                      {QStringLiteral("Number"), 1},
                                      {QStringLiteral("AgioRate"), 1},
                                      {QStringLiteral("isGive"), QStringLiteral("y")}});
        // A cancelled line still counts towards the number of lines, but neither its price of 40
        // nor its fee of 5 is charged.
        lineOf(QStringLiteral("T1"), {{QStringLiteral("Price"), 40},
                                      {QStringLiteral("Number"), 1},
                                      {QStringLiteral("FeeMoney"), 5},
                                      {QStringLiteral("isCancel"), QStringLiteral("y")}});
        // Seen only from the whole bill, where it raises the line count from 3 to 4 and the amount
        // due from 90 to 110.
        lineOf(QStringLiteral("T2"), {{QStringLiteral("Price"), 20},
                                      {QStringLiteral("Number"), 1},
                                      {QStringLiteral("AgioRate"), 1}});
        // For T1 alone 100 has been received. On the whole bill the second payment adds 10 × 7 =
        // 70, making 170.
        payment(QStringLiteral("T1"), "100", 1);
        payment(QStringLiteral("T2"), "10", 7);
        // The rental row names only the bill and no tag, so it has to show up in both views.
        f.db().exec(QStringLiteral("INSERT INTO KF_FwWpInOut (JcDh, Status, KTSN, GoodsName) "
                                   "VALUES ('J1', 'OUT', 'KP1', '雨伞')"));
        // The message is aimed at T2 on this bill and sent from another bill. The window opened on
        // T1 must still list it, which shows that the match is by AimKTSN and not by tag.
        f.db().exec(QStringLiteral("INSERT INTO SN_HandLeaveWordLog (LeaveWordID, KTSN, "
                                   "AimKTSN, HandBrandSN, AimHandBrandSN, LeaveWordLog, "
                                   "isCancel) VALUES ('W1', 'KP9', 'KP1', 'T9', 'T2', 'hi', 'n')"));
        auto w = open();
        // Received 100 less due 90 leaves a balance of 10.
        QCOMPARE(w->SummaryPanel->text(),
                 U(" 消费笔数:3 折扣赠送:50     已收:100 - 应收:90 = 余额:10"));
        QCOMPARE(w->qryCheck.rowCount(), 1);
        QCOMPARE(w->qryRent.rowCount(), 1);
        QCOMPARE(w->qryWord.rowCount(), 1);

        // Making the top node current is enough to switch the window to the whole bill; no reload
        // is called here. The new balance is 170 - 110 = 60.
        w->tv->setCurrentItem(w->tv->topLevelItem(0));
        QCOMPARE(w->RoomDetailSN, XiaoFeiChaDanLogic::WholeBill);
        QCOMPARE(w->SummaryPanel->text(),
                 U(" 消费笔数:4 折扣赠送:50     已收:170 - 应收:110 = 余额:60"));
        QCOMPARE(w->qryRent.rowCount(), 1);
        QCOMPARE(w->qryWord.rowCount(), 1);
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("floordesk_xiaofeichadan")));
    }

    // Refusals come before any approval is asked for, and leave the line as it was.
    void giveRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << "isCancel" << "y" << U("所选项目已取消!");
        QTest::newRow("not to be given") << "isCanGive" << "n" << U("所选项目不能赠送!");
        QTest::newRow("given already") << "isGive" << "y" << U("所选项目已赠送!");
        QTest::newRow("settled") << "isCheckout" << "y" << U("所选项目已结帐!");
    }
    // Sets one blocking column on an otherwise givable line, then tries to give it away.
    void giveRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        // The gift rule is switched on and the operator may not approve gifts, so a dialog would
        // be due if the handler got that far. Without this setup the empty dialog list below would
        // prove nothing.
        f.settings(QStringLiteral("isGiveAudit=y"));
        operatorFlags(QStringLiteral("y"), QStringLiteral("n"));
        const QString key = lineOf(QStringLiteral("T1"), {{QStringLiteral("Price"), 30},
                                                          {QStringLiteral("Number"), 1},
                                                          {column, value}});
        auto w = open();
        const QString before = state(key);
        select(*w, key);
        // Clears whatever was recorded up to here, so the check below covers only the button call.
        f.app->dialogs.shown.clear();
        w->btnGiveItemClick();
        QTEST(f.app->prompt.last(), "message");
        QVERIFY(f.app->dialogs.shown.isEmpty());
        QCOMPARE(state(key), before);
    }

    // Every action waits for a bill that another station or the cashier holds.
    void refusedWhileTheBillIsHeld_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("message");
        // Three actions with two kinds of hold give six rows. The messages differ because a
        // station's hold is to be waited out, while the cashier's has to be released at the desk.
        for (const char* action : {"cancel", "give", "ungive"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, other station").arg(action)))
                << action << "station" << U("锁牌正在下单或结帐,请稍侯!");
            QTest::newRow(qPrintable(QStringLiteral("%1, cashier").arg(action)))
                << action << "cashier" << U("锁牌被加锁,请到总台解锁!");
        }
    }
    // The operator keeps both approval flags from init and no audit setting is turned on, so the
    // hold is what stops the action.
    void refusedWhileTheBillIsHeld()
    {
        QFETCH(QString, action);
        QFETCH(QString, hold);
        // Only a line that is a gift already can have its gift taken back, while the other two
        // actions need one that is not. Otherwise the refusal could come from the line and not
        // from the hold.
        const QString key = lineOf(QStringLiteral("T1"),
                                   {{QStringLiteral("Price"), 30},
                                    {QStringLiteral("Number"), 1},
                                    {QStringLiteral("isGive"), action == u"ungive" ? QStringLiteral("y") : QStringLiteral("n")}});
        // The station's hold is isLock with another station's name in LockPosName, set on every
        // open tag. The cashier's hold is IsToGo, set on T1 alone.
        f.db().exec(hold == u"station"
                        ? QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'FLOOR2'")
                        : QStringLiteral("UPDATE CY_OpenDisk SET IsToGo = 'y' WHERE RoomDetailSN = 'T1'"));
        auto w = open();
        const QString before = state(key);
        select(*w, key);
        if (action == u"cancel")
            w->btnDelItemClick();
        else if (action == u"give")
            w->btnGiveItemClick();
        else
            w->btnCancelGiveClick();
        QTEST(f.app->prompt.last(), "message");
        QCOMPARE(state(key), before);
        // Changed stays n after a refusal; unGive shows it turning to y once an action has gone
        // through.
        QCOMPARE(w->Changed, QStringLiteral("n"));
    }

    // Taking a gift back charges the line again at the rate it was ordered with, and
    // clears the gift on a set's components.
    void unGive_data()
    {
        QTest::addColumn<QString>("isTePrice");
        QTest::addColumn<QString>("isAgio");
        QTest::addColumn<QString>("rate");
        QTest::newRow("item's discount") << "n" << "y" << "0.8";
        QTest::newRow("special price") << "y" << "y" << "1";
        QTest::newRow("no discount") << "n" << "n" << "1";
    }
    void unGive()
    {
        QFETCH(QString, isTePrice);
        QFETCH(QString, isAgio);
        QFETCH(QString, rate);
        // The item's rate of 0.8 is stored per module, under the same MokuanID that lineOf gives
        // its lines. The line itself starts at rate 1, so 0.8 in the first row can only have come
        // from here.
        f.db().exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, "
                                   "AgioRate) VALUES ('S01', 'SN', 0.8)"));
        const QString key = lineOf(QStringLiteral("T1"), {{QStringLiteral("DishSN"), QStringLiteral("S01")},
                                                          {QStringLiteral("DishTypeFlag"), QStringLiteral("SET")},
                                                          {QStringLiteral("Price"), 100},
                                                          {QStringLiteral("Number"), 1},
                                                          {QStringLiteral("AgioRate"), 1},
                                                          {QStringLiteral("GiveNumber"), 1},
                                                          {QStringLiteral("isGive"), QStringLiteral("y")},
                                                          {QStringLiteral("isTePrice"), isTePrice},
                                                          {QStringLiteral("IsAgio"), isAgio}});
        // A component of the set, tied to it by ParentBuyItemSN. It is never selected, so any
        // change to it comes from handling the parent line.
        const QString part = lineOf(QStringLiteral("T1"), {{QStringLiteral("ParentBuyItemSN"), key},
                                                           {QStringLiteral("isItemOfSet"), QStringLiteral("y")},
                                                           {QStringLiteral("GiveNumber"), 1},
                                                           {QStringLiteral("isGive"), QStringLiteral("y")}});
        auto w = open();
        select(*w, key);
        w->btnCancelGiveClick();
        // The operator may approve cancels himself, so his own name is recorded as the approver
        // although no dialog was involved.
        QCOMPARE(state(key), U("0/n/n/楼面甲"));
        // Both sides are compared as Money values and not as text, so the way the database writes
        // the rate does not matter.
        QCOMPARE(Money::fromVariant(f.db().scalar(
                     QStringLiteral("SELECT AgioRate FROM CY_BuyDish WHERE BuyItemLsh = :k"),
                     {{QStringLiteral("k"), key}})),
                 Money::fromString(rate));
        // The cast drops any decimal part from the text, so a cleared component reads "n0" whether
        // the quantity is stored as 0 or 0.0.
        QCOMPARE(f.field(QStringLiteral("SELECT isGive || CAST(GiveNumber AS INTEGER) FROM "
                                        "CY_BuyDish WHERE BuyItemLsh = :k"),
                         {{QStringLiteral("k"), part}}),
                 QStringLiteral("n0"));
        QCOMPARE(w->Changed, QStringLiteral("y"));
        // The bill is free again for the other stations.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE isLock = 'y'")), 0);
    }

    // Cancelling a technician's timed line puts him back in the queue and frees his bed;
    // its add-on line goes with it.
    void cancelTechnicianLine()
    {
        // The room, the technician's queue row and the link between them must exist before the
        // cancel, as it has to update both.
        f.room(QStringLiteral("A"), 2, 1);
        f.rows(QStringLiteral("G1"), QStringLiteral("t1/1/1"));
        f.db().exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrRoomID = 'A'"));
        // RoomID, WaiterCode and WaiterGroupID match the room and queue row set up above; they
        // tell the cancel which bed and which technician to release.
        const QString key = lineOf(QStringLiteral("T1"),
                                   {{QStringLiteral("Price"), 100},
                                    {QStringLiteral("Number"), 1},
                                    {QStringLiteral("Status"), QStringLiteral("77")},
                                    {QStringLiteral("isNeedWaiter"), QStringLiteral("y")},
                                    {QStringLiteral("isShiftRule"), QStringLiteral("y")},
                                    {QStringLiteral("isNeedRoom"), QStringLiteral("y")},
                                    {QStringLiteral("RoomID"), QStringLiteral("A")},
                                    {QStringLiteral("WaiterCode"), QStringLiteral("t1")},
                                    {QStringLiteral("WaiterGroupID"), QStringLiteral("G1")},
                                    {QStringLiteral("NowShift"), U("轮钟")}});
        // Linked through ParentBuyItemSN and marked isAddMemo. Only the parent is selected, yet
        // this line must end in the same state, approver included.
        const QString addOn = lineOf(QStringLiteral("T1"), {{QStringLiteral("ParentBuyItemSN"), key},
                                                            {QStringLiteral("isAddMemo"), QStringLiteral("y")}});
        auto w = open();
        select(*w, key);
        w->btnDelItemClick();
        QCOMPARE(state(key), U("2/y/n/楼面甲"));
        QCOMPARE(state(addOn), U("2/y/n/楼面甲"));
        // Takes the third part of the technician's slash-separated row, which must be back at 0.
        QCOMPARE(f.row(QStringLiteral("G1"), QStringLiteral("t1")).section(u'/', 2, 2),
                 QStringLiteral("0"));
        // The query returns the bed count itself, not a number of rows. It has no WHERE, so it
        // depends on A being the only room.
        QCOMPARE(f.count(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail")), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE isLock = 'y'")), 0);
    }

    // The approval the settings ask for opens the dialog of this machine's approval mode:
    // cancel and un-give by the cancel rules, give by the gift rules. Left without an
    // approver, nothing changes.
    void approvalDialogOfTheMachine_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("dialog");
        // Each action is tried in both approval modes. The mode alone picks the dialog: 0 for the
        // login and 1 for the list of approvers.
        for (const char* action : {"cancel", "give", "ungive"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, approver logs in").arg(action)))
                << action << "0" << "TFrmSys_CardAuditLogin";
            QTest::newRow(qPrintable(QStringLiteral("%1, approver is picked").arg(action)))
                << action << "1" << "TFrmSys_ChoiceKeyOperator";
        }
    }
    void approvalDialogOfTheMachine()
    {
        QFETCH(QString, action);
        QFETCH(QString, mode);
        QFETCH(QString, dialog);
        // Only the rule of the action's kind asks for an approver.
        if (action == u"give") {
            f.settings(QStringLiteral("isGiveAudit=y"));
            operatorFlags(QStringLiteral("y"), QStringLiteral("n"));
        } else {
            // Cancel and un-give share this setting. The operator loses only the cancel right and
            // keeps the gift right, so un-give would open no dialog if it went by the gift rules.
            f.settings(QStringLiteral("isItemCancelAudit=y"));
            operatorFlags(QStringLiteral("n"), QStringLiteral("y"));
        }
        // Works whether or not this machine already has a configuration row: the conflict clause
        // updates the mode of an existing one.
        f.db().exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, "
                                   "KeyOperatorAuditMode) VALUES ('TESTPC', 'SN', :m) ON CONFLICT "
                                   "(CurPosName, MokuanID) DO UPDATE SET KeyOperatorAuditMode = :m"),
                    {{QStringLiteral("m"), mode}});
        // The mode was written straight to the table, so the shared configuration query is opened
        // again to hold the new value before any button is used.
        f.app->ctx().cyDm().qrySys_LocalConfig.open(
            QStringLiteral("SELECT * FROM CY_LocalConfig WHERE CurPosName = 'TESTPC' AND MokuanID = 'SN'"));
        const QString key = lineOf(QStringLiteral("T1"),
                                   {{QStringLiteral("Price"), 30},
                                    {QStringLiteral("Number"), 1},
                                    {QStringLiteral("isGive"), action == u"ungive" ? QStringLiteral("y") : QStringLiteral("n")}});
        auto w = open();
        const QString before = state(key);
        select(*w, key);
        f.app->dialogs.shown.clear();
        // While the approver is asked, other stations still reach the tag.
        int heldWhileAsked = -1;
        // Stands in for the dialog: it counts locked tags at the moment the approver would be
        // asked, then answers as if the dialog had been closed without one. Had it never run, the
        // count would still be -1 and fail the check for 0.
        f.app->dialogs.on(dialog, [&](QDialog&) {
            heldWhileAsked =
                f.count(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE isLock = 'y'"));
            return int(QDialog::Rejected);
        });
        if (action == u"cancel")
            w->btnDelItemClick();
        else if (action == u"give")
            w->btnGiveItemClick();
        else
            w->btnCancelGiveClick();
        // Exactly one dialog, and the right one; a second dialog or the other mode's would make
        // the lists differ.
        QCOMPARE(f.app->dialogs.shown, QStringList{dialog});
        QCOMPARE(heldWhileAsked, 0);
        QCOMPARE(state(key), before);
        // Backing out of the approval must leave no lock behind either, or the tag would stay
        // closed to the other stations.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE isLock = 'y'")), 0);
    }

    // A gift beyond what the approver may give in the day is refused.
    void giftOverTheDailyLimit()
    {
        // The gift is worth 30 × 1 = 30 against a limit of 20. The operator may approve gifts
        // himself, so the limit applied is his own.
        f.db().exec(QStringLiteral("UPDATE Sys_Account SET UpLimit = 20 WHERE OpLsh = :k"),
                    {{QStringLiteral("k"), opKey}});
        // Logs in again so that the session starts from the lowered limit and not from the 1000
        // set in init.
        f.app->loginAs(opKey);
        const QString key = lineOf(QStringLiteral("T1"), {{QStringLiteral("Price"), 30},
                                                          {QStringLiteral("Number"), 1}});
        auto w = open();
        select(*w, key);
        w->btnGiveItemClick();
        QCOMPARE(f.app->prompt.last(), U("大于日赠送额度,不能操作!"));
        // The approver part stays empty, so a refused gift leaves no trace of an approval on the
        // line.
        QCOMPARE(state(key), QStringLiteral("0/n/n/"));
    }

    // A counter opens the window on a tag or on the whole bill, perhaps only to look.
    void openedByACounter_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("lines");
        QTest::newRow("one tag, view only") << "T2" << "VIEW" << 1;
        QTest::newRow("whole bill") << "KVZDALL" << "" << 2;
    }
    // Each tag has one line, so the row count tells the views apart: 1 for T2 alone and 2 for the
    // whole bill.
    void openedByACounter()
    {
        QFETCH(QString, tag);
        QFETCH(QString, mode);
        lineOf(QStringLiteral("T1"), {{QStringLiteral("Price"), 10}, {QStringLiteral("Number"), 1}});
        lineOf(QStringLiteral("T2"), {{QStringLiteral("Price"), 20}, {QStringLiteral("Number"), 1}});
        // Mode has to be set before show(), which open() would already have called.
        auto w = std::make_unique<TFrmOv_XiaoFeiChaDan>(f.app->ctx());
        w->KTSN = QStringLiteral("KP1");
        w->RoomDetailSN = tag;
        w->Mode = mode;
        w->show();
        // The right panel is hidden for VIEW only; with an empty mode it must stay.
        QCOMPARE(w->RightPanel->isHidden(), mode == u"VIEW");
        QCOMPARE(w->RoomDetailSN, tag);
        QTEST(w->qryItem.rowCount(), "lines");
    }
};

// The Q_OBJECT class is defined in a source file and not in a header, so its moc output has to be
// included here, after the class.
KORVANE_TEST_CLASS(TstXiaoFeiChaDan)
#include "tst_xiaofeichadan.moc"
