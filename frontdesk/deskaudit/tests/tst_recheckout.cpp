/*
 * Runs a bill through settle, reopen and settle again against a fixture database, then checks what
 * the tables hold. Both tests share one fixture and one bill, KP1, with tags 001 and 002, which
 * init() builds before each run. The order within a test matters: lines and payments first, then
 * lock(), then settle(), because settle() takes its snapshot of the bill at the moment it is
 * called. Reopening needs the checkout number returned by the first settlement, so that result is
 * kept for the later steps.
 */
#include "DeskAuditFixture.h"
#include "TestMain.h"
#include "frontdesk/checkout/BillTotals.h"
#include "frontdesk/checkout/CheckoutLineEdits.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/checkout/Settlement.h"
#include "frontdesk/deskaudit/AuditQueryLogic.h"
#include "frontdesk/deskaudit/ReCheckoutLogic.h"

#include <QTest>

using namespace korvane;

// A settled bill reopened by the re-checkout and settled again by the settlement: the
// checkout number stays, CheckOutTimes grows, and bar goods leave the stock once.
class TstReCheckout : public QObject {
    Q_OBJECT
    test::DeskAuditFixture f;
    Db& db() { return f.db(); }

    // Marks both tags of KP1 as locked by DESK1, the same station name that settle() puts into its
    // SettleEnv and that the bill rate call passes. The tests set the lock again after a
    // reopening, before they edit or settle.
    void lock()
    {
        db().exec("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'DESK1' WHERE KTSN = 'KP1'");
    }
    // Books a cash row on tag 001 by hand, so that settle() can run without a payment hook. The
    // amount has to cover what is still due: 130 for the opening lines (100 + 2 * 15), then 15 for
    // the extra beer.
    void pay(const char* money)
    {
        CheckoutDetailRow row =
            CheckoutRecords::newRow(f.app->ctx(), "KP1", "001", "2024-03-10", "早班");
        row.checkTypeId = "XianJin";
        row.checkTypeName = "现金";
        row.realMoney = Money::fromString(QString::fromLatin1(money));
        CheckoutRecords(db()).appendDetail(row);
    }
    // With payDue false the request carries no payment hook, so the payment rows must already be
    // there. With payDue true the hook answers a payment request by booking exactly the amount due
    // in cash.
    SettleResult settle(bool payDue = false)
    {
        SettleEnv env;
        env.station = "DESK1";
        env.operatorName = "王前台";
        env.leaveHandBrand = "n";
        // A fixed clock keeps the run repeatable, and its date agrees with the business date of
        // the request and of the payment rows.
        env.now = [] { return QDateTime(QDate(2024, 3, 10), QTime(21, 5)); };
        SettleRequest rq;
        rq.ktsn = "KP1";
        rq.tag = "001";
        rq.businessDate = "2024-03-10";
        rq.shiftName = "早班";
        rq.snapshot = SnapshotBill(db(), "KP1");
        SettleHooks hooks;
        // The hook writes its row through the same CheckoutRecords path as pay(), but takes tag
        // and amount from the request. It captures by reference, which holds because it is handed
        // to a SettleBill call that finishes before this function returns.
        if (payDue)
            hooks.takePayment = [&](const PaymentAsk& a) {
                CheckoutDetailRow row =
                    CheckoutRecords::newRow(f.app->ctx(), a.ktsn, a.tag, "2024-03-10", "早班");
                row.checkTypeId = "XianJin";
                row.checkTypeName = "现金";
                row.realMoney = a.due;
                CheckoutRecords(db()).appendDetail(row);
                return QStringLiteral("y");
            };
        return Settlement(db(), env).SettleBill(rq, hooks);
    }
    // Gives the goods total and the BAR1 warehouse total as one string, such as "48/48", so a
    // single comparison shows whether the two tables moved together.
    QString stock()
    {
        return Money::fromVariant(
                   db().scalar("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G1'"))
                   .toString(0) +
               u'/' +
               Money::fromVariant(db().scalar("SELECT RealNumber FROM CK_GoodsStockByWarehouse "
                                              "WHERE GoodsID = 'G1' AND WarehouseID = 'BAR1'"))
                   .toString(0);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so the four
    // edit cases do not see each other's changes. Stock starts at 50 in both tables, and SumMoney
    // 200 agrees with 50 * 4.
    void init()
    {
        f.setUp();
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice, SumMoney)"
                  " VALUES ('G1', '啤酒', 50, 4, 200)");
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                  " VALUES ('G1', 'BAR1', 50)");
        f.tag("KP1", "001");
        f.tag("KP1", "002");
        f.line("KP1", "001", {{"Price", 100}, {"DishTypeFlag", "NOR"}});
        // The beer line names the same goods and warehouse as the stock rows above; that link is
        // what lets the test follow its 2 bottles out of stock.
        f.line("KP1", "002",
               {{"DishSN", "G1"},
                {"DishName", "啤酒"},
                {"DishTypeFlag", "WAT"},
                {"Number", 2},
                {"Price", 15},
                {"WarehouseID", "BAR1"}});
    }
    void cleanup() { f.tearDown(); }

    // Stock is the main point here: 50 - 2 = 48 after the first settlement, then 48 - 1 = 47 after
    // the second. Taking the first two bottles again would leave 45.
    void settledAgainTakesStockOnce()
    {
        pay("130");
        lock();
        SettleResult first = settle();
        QVERIFY2(first.settled(), qPrintable(first.message + first.error));
        QCOMPARE(stock(), QStringLiteral("48/48"));
        const QString cksn = first.cksn;

        ReCheckoutLogic logic(f.app->ctx());
        // An empty string from reopen() means success; otherwise the returned text appears in the
        // failure output.
        QCOMPARE(logic.reopen(cksn, "张经理", "早班"), QString());
        // Both tags must be open again, not just 001, which carried the payment.
        QCOMPARE(f.count("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = 'KP1' AND Status = '3' "
                         "AND isCheckout = 'n'"),
                 2);
        // One more beer after the reopening, paid in cash; the station settles again.
        f.line("KP1", "002",
               {{"DishSN", "G1"},
                {"DishName", "啤酒"},
                {"DishTypeFlag", "WAT"},
                {"Number", 1},
                {"Price", 15},
                {"WarehouseID", "BAR1"}});
        // The bill now comes to 145, of which the 130 from the first settlement still counts, so
        // only the new beer is paid.
        pay("15");
        lock();
        SettleResult again = settle();
        QVERIFY2(again.settled(), qPrintable(again.message + again.error));
        // The settlement has to recognise the reopened bill by itself: the request built by
        // settle() is the same kind as the first time and carries no old checkout number.
        QVERIFY(again.resettled);
        QCOMPARE(again.cksn, cksn);
        QCOMPARE(stock(), QStringLiteral("47/47"));
        QCOMPARE(
            f.field("SELECT CheckOutTimes FROM CY_CheckOut WHERE CKSN = :c", {{"c", cksn}}).toInt(),
            2);
        QCOMPARE(f.field("SELECT isCheckOut FROM CY_CheckOut WHERE CKSN = :c", {{"c", cksn}}),
                 QStringLiteral("y"));
        // Three lines are the dish, the first two beers as one line, and the added beer.
        QCOMPARE(f.count("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = 'KP1' AND isCheckOut = 'y'"),
                 3);
        // The 130 and the 15 both belong to the one checkout number, so the earlier payment was
        // neither dropped nor booked twice.
        QCOMPARE(f.count("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE CKSN = :c", {{"c", cksn}}),
                 2);

        // The monitor lists the bill with its log row.
        AuditQueryLogic audit(f.app->ctx());
        // The date passed is the business date used for settling, and exactly one log row is
        // expected because the bill was reopened once. Its text must name the person given to
        // reopen().
        Dataset bills, log;
        audit.reSettledBills(bills, "2024-03-10");
        QCOMPARE(bills.rowCount(), 1);
        QCOMPARE(bills.text("CKSN"), cksn);
        audit.reCheckoutLog(log, cksn);
        QCOMPARE(log.rowCount(), 1);
        QVERIFY(log.text("OpLog").contains(QStringLiteral("张经理")));
    }

    // Each row names the edit to make, the CY_BuyDish column it should change and the value
    // expected there afterwards. The edit word picks the branch in the test below, and a word
    // without its own branch falls through to the bill rate.
    void editsAfterReopening_data()
    {
        QTest::addColumn<QString>("edit"); // agio, fee, price, rate
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("item discount") << "agio"
                                       << "AgioRate"
                                       << "0.8";
        QTest::newRow("tip") << "fee"
                             << "FeeMoney"
                             << "20";
        QTest::newRow("unit price") << "price"
                                    << "Price"
                                    << "66";
        QTest::newRow("bill rate") << "rate"
                                   << "AgioRate"
                                   << "0.9";
    }
    // The reopened bill's lines take the checkout's edits and the bill rate as on a first
    // checkout, and the settlement after them records what the lines then hold.
    void editsAfterReopening()
    {
        QFETCH(QString, edit);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        // Prepares the dish line for all four edits. The rates tried later, 0.8 and 0.9, lie above
        // the LowerAgioRate of 0.5, and the fee starts at 10, so finding 20 afterwards proves a
        // real change.
        db().exec("UPDATE CY_BuyDish SET IsAgio = 'y', LowerAgioRate = 0.5, IsMarketPrice = 'y', "
                  "isNeedWaiter = 'y', WaiterCode = '3001', FeeMoney = 10 WHERE DishTypeFlag = "
                  "'NOR'");
        const QString key = f.field("SELECT BuyItemLsh FROM CY_BuyDish WHERE DishTypeFlag = 'NOR'");
        lock();
        // No payment was booked beforehand, so the hook pays whatever the bill asks for.
        SettleResult first = settle(true);
        QVERIFY2(first.settled(), qPrintable(first.message + first.error));
        QCOMPARE(ReCheckoutLogic(f.app->ctx()).reopen(first.cksn, "张经理", "早班"), QString());
        lock();
        CheckoutLineEdits edits(f.app->ctx());
        // Collects the texts of the permission check and of the edit itself. Either one refusing
        // makes the string non-empty, and the comparison below then prints the reason. The bill
        // rate branch leaves it empty and checks its own return value.
        QString said;
        if (edit == u"agio")
            said = edits.canChangeAgio(key) + edits.setAgio(key, Money::fromString("0.8"));
        else if (edit == u"fee")
            said = edits.canChangeFee(key) + edits.setFee(key, Money::fromString("20"));
        else if (edit == u"price")
            said = edits.canChangePrice(key) + edits.setPrice(key, Money::fromString("66"));
        else
            QCOMPARE(ApplyBillDiscountRate(db(), "KP1", Money::fromString("0.9"), "DESK1"), 1);
        QCOMPARE(said, QString());
        // The column name is put in with arg() because SQL cannot bind an identifier; it comes
        // from the fixed data rows above. Comparing as Money rather than text keeps trailing zeros
        // from mattering.
        QCOMPARE(Money::fromVariant(f.field(QString("SELECT %1 FROM CY_BuyDish WHERE BuyItemLsh "
                                                    "= :k")
                                                .arg(column),
                                            {{"k", key}})),
                 Money::fromString(stored));
        // What the first settlement took is given back, so the second pays the bill anew.
        db().exec("DELETE FROM CY_CheckOutDetail WHERE CKSN = :c", {{"c", first.cksn}});
        // The due amount is worked out from the edited lines with no earlier payment left, so the
        // hook is needed again.
        SettleResult again = settle(true);
        QVERIFY2(again.settled(), qPrintable(again.message + again.error));
        // The head holds the lines as they are now, not as the first settlement billed them.
        QCOMPARE(Money::fromVariant(f.field("SELECT RealMoney FROM CY_CheckOut WHERE CKSN = :c",
                                            {{"c", first.cksn}})),
                 Money::fromVariant(f.field("SELECT SUM(Price * Number * AgioRate + "
                                            "COALESCE(FeeMoney, 0)) FROM CY_BuyDish WHERE "
                                            "KTSN = 'KP1' AND isCancel = 'n'")));
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included here, after the
// full class definition. Renaming the file means renaming that include too.
KORVANE_TEST_CLASS(TstReCheckout)
#include "tst_recheckout.moc"
