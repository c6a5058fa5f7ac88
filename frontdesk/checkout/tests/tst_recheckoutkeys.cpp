/*
 * Settles a party's bill in the checkout window, reopens it from the audit window, corrects the
 * ticket's line and settles it again, once for each kind of correction. The init step seeds the
 * party with a ticket and bar goods through the check-in and ordering logic; the test then works
 * through keys, clicks and dialog handlers. Dialogs open inside the key press that calls for them,
 * so their handlers and prompt answers must be registered before that key press. The outcome is
 * read back from the database with SQL rather than from the widgets.
 */
#include "DemoDesk.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/checkout/Checkout.h"
#include "frontdesk/checkout/CheckoutRegistrations.h"
#include "frontdesk/checkout/Proscenim.h"
#include "frontdesk/deskaudit/BillAudit.h"
#include "frontdesk/deskaudit/DeskAuditRegistrations.h"
#include "frontdesk/ordering/BuyItemLogic.h"
#include "frontdesk/shell/CheckInLogic.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "services/BusinessDate.h"
#include "ui/NumKeypad.h"
#include "ui/SupervisorAuth.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace korvane;

// A bill settled at the cashier's checkout, reopened from the cashier's F8 bills by
// "重结帐", and corrected and settled again at the checkout by keys, as at the desk.
class TstReCheckoutKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    // Built on the context of app and holding a pointer to registry, so cleanup drops it before
    // app.
    std::unique_ptr<FrontDesk> desk;
    DeskRegistry registry;
    QString date, shift, ktsn, ticket, goods;
    // Stock of the chosen goods before the order is placed; both settlements are measured against
    // this one figure.
    Money stockBefore;
    // Fixed once when the test object is built, so a run that passes midnight keeps one date for
    // its rows.
    const QDate day = QDate::currentDate().addDays(7);

    Db& db() { return app->branch(); }
    Params k() const { return {{"k", ktsn}}; }
    QString value(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p));
    }
    // Joins the prompts shown so far, so that a failed check prints what the desk told the
    // cashier.
    QString said() const { return app->prompt.texts().join(QStringLiteral(" | ")); }
    Money stock()
    {
        // Reads the warehouse configured for DESK1, the same one the goods query in init joins on,
        // so the row is there to read.
        return money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = :g AND "
                     "WarehouseID = (SELECT WarehouseID FROM CY_LocalConfig WHERE CurPosName = "
                     "'DESK1')",
                     {{"g", goods}});
    }
    // findChild gives null for an unknown name and the callers use the result at once, so these
    // names must match the widgets' object names.
    template <class W> static W* child(QWidget& root, const char* name)
    {
        return root.findChild<W*>(QLatin1String(name));
    }
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // Selecting the old text first makes the typed keys replace it instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // The payment dialog takes what it shows as due in cash, a refund included.
    void payInCash()
    {
        app->dialogs.on("TFrmOv_CheckDetail", [this](QDialog& d) {
            d.show();
            auto* kinds = child<QComboBox>(d, "EdtCheckType");
            // Picks the payment kind by its stored code, so the order and the captions of the list
            // do not matter.
            kinds->setCurrentIndex(kinds->findData(QStringLiteral("XianJin")));
            if (child<QLineEdit>(d, "EdtRecMoney")->text().startsWith(u'-'))
                app->prompt.answer(true); // a refund is asked first
            // PageDown in the amount field completes the payment, and the dialog's own result is
            // passed on to whoever opened it.
            QTest::keyClick(child<QLineEdit>(d, "EdtAllMoney"), Qt::Key_PageDown);
            return d.result();
        });
    }
    // Tag 021 at the cashier's box and Enter: the checkout window opens on its bill.
    void checkout(TFrmOv_Proscenim& cashier)
    {
        auto* box = child<QLineEdit>(cashier, "EdtHand");
        type(box, QStringLiteral("021"));
        QTest::keyClick(box, Qt::Key_Return);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoDesk(*app, {4, 5, 270, 519});
        test::seatDeskAtBar(db());
        registerCheckoutWindows(registry);
        registerDeskAuditWindows(registry);
        desk = std::make_unique<FrontDesk>(app->ctx(), &registry);
        test::copyReportTemplates(*app);
        // The clock is set and cut off from the server's time before InitBusinessDate runs, so
        // date and shift come from 13:00 on the chosen day.
        app->clock.set(QDateTime(day, QTime(13, 0)));
        app->clock.followsServer = false;
        QVERIFY(InitBusinessDate(app->ctx(), date, shift));

        // One guest on tag 021 with a ticket and two bar goods.
        Dataset pending(&db());
        CheckInLogic checkIn(app->ctx(), pending);
        checkIn.setBusinessDay(date, shift);
        db().exec("UPDATE CY_OpenDisk SET isShengxiao = 'n' WHERE Status = '10'");
        checkIn.LoadPendingHands();
        const CheckInChoices choices;
        QCOMPARE(checkIn.AddPendingHand(QStringLiteral("021"), choices), QString());
        ktsn = checkIn.Confirm(choices, date, shift, nullptr).ktsn;
        QVERIFY(ktsn.startsWith("KP"));
        // Takes the lowest GoodsID on sale that has both a stock row in DESK1's warehouse and an
        // SN price, so the order below can be priced and stock() finds a row.
        goods = value(
            "SELECT A.GoodsID FROM CK_Goods A JOIN CK_GoodsStockByWarehouse B ON B.GoodsID = "
            "A.GoodsID JOIN CK_WaterPrice C ON C.GoodsID = A.GoodsID AND C.MokuanID = 'SN' "
            "JOIN CY_LocalConfig L ON L.WarehouseID = B.WarehouseID AND L.CurPosName = 'DESK1' "
            "WHERE A.isWater = 'y' AND A.isStop = 'n' AND A.isInSN = 'y' ORDER BY A.GoodsID "
            "LIMIT 1");
        stockBefore = stock();
        BuyItemLogic order(app->ctx());
        order.builder.businessDate = date;
        order.builder.shiftName = shift;
        QCOMPARE(order.takeParty(ktsn, "021"), QString());
        order.loadTags("021");
        QVERIFY(order.addFound("NOR", "01", "MP001"));
        QVERIFY(order.addFound("WAT", "", goods, Money::fromInt(2)));
        // Ends what takeParty began, before the checkout window opens on the same bill.
        order.releaseParty();
        // The ticket may be discounted down to half and priced at the desk, and a
        // technician who served it has a tip on it.
        ticket = value("SELECT BuyItemLsh FROM CY_BuyDish WHERE KTSN = :k AND DishSN = 'MP001'",
                       k());
        QCOMPARE(value("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k", k()), QString("2"));
        QVERIFY(!ticket.isEmpty());
        // Written straight to the table so that one ticket allows the four edits. The floor of 0.5
        // admits both the 0.75 item discount and the 0.5 bill rate, and the tip of 10 differs from
        // the 20 typed later.
        db().exec("UPDATE CY_BuyDish SET IsAgio = 'y', LowerAgioRate = 0.5, IsMarketPrice = 'y', "
                  "isNeedWaiter = 'y', WaiterCode = '2001', FeeMoney = 10 WHERE BuyItemLsh = :l",
                  {{"l", ticket}});
    }
    void cleanup()
    {
        // The desk goes first because it was built from app's context; the other order would leave
        // it pointing at a destroyed application.
        desk.reset();
        app.reset();
    }

    // The last column names the CY_BuyDish field in which the typed value must turn up, for the
    // item edits and the bill rate alike.
    void editsAfterReCheckout_data()
    {
        QTest::addColumn<QString>("edit"); // fee (F4), agio (F5), price, rate
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::newRow("F4 tip") << "fee"
                                << "20"
                                << "FeeMoney";
        QTest::newRow("F5 item discount") << "agio"
                                          << "0.75"
                                          << "AgioRate";
        QTest::newRow("unit price") << "price"
                                    << "66"
                                    << "Price";
        // Typed for the whole bill but checked on the ticket's line, which must take the rate
        // over; 0.5 is exactly the lowest the ticket allows.
        QTest::newRow("bill rate") << "rate"
                                   << "0.5"
                                   << "AgioRate";
    }
    // The reopened bill's line takes the edit at the checkout with no refusal, and the
    // settlement after it records what the lines then hold: the cashier takes or gives
    // back the difference, and the bar goods leave the stock once.
    void editsAfterReCheckout()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        TFrmOv_Proscenim cashier(*desk);
        cashier.show();
        // Registered ahead of the checkout because the payment dialog opens while the "-" key is
        // still being handled.
        payInCash();

        // 1. Settled at the checkout with "-".
        app->dialogs.on("TFrmOv_Checkout", [&](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_Minus);
            return d.result();
        });
        checkout(cashier);
        // The number is kept because the later steps find the reopened bill by it and expect the
        // second settlement to reuse it.
        const QString cksn = value("SELECT CKSN FROM CY_CheckOut WHERE KTSN = :k AND "
                                   "isCheckOut = 'y'",
                                   k());
        QVERIFY2(!cksn.isEmpty(), qPrintable(said()));
        QCOMPARE(stock(), stockBefore - Money::fromInt(2));

        // 2. F8 bills, "重结帐" on it, confirmed and approved.
        app->dialogs.on("TFrmSys_CardAuditLogin", [](QDialog& d) {
            // Fills in the approval directly instead of typing a login, then reports the dialog as
            // accepted.
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            a.AuditResult = QStringLiteral("y");
            a.AuditOperator = QStringLiteral("张经理");
            return int(QDialog::Accepted);
        });
        // Carried out of the handler because QVERIFY returns without a value and so cannot stand
        // in a lambda that returns an int.
        bool listed = false;
        app->dialogs.on("TFrmOv_CheckBillAudit", [&](QDialog& d) {
            d.show();
            auto& audit = static_cast<TFrmOv_CheckBillAudit&>(d);
            // Finding the bill also makes it the current row, which is the one the re-checkout
            // button works on.
            listed = audit.qryCheckOut.locate("CKSN", cksn);
            if (!listed)
                return int(QDialog::Rejected);
            // The answer must be waiting before the click, since the confirmation is asked inside
            // it.
            app->prompt.answer(true);
            child<QPushButton>(d, "BtnReCheckout")->click();
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        QTest::keyClick(child<QLineEdit>(cashier, "EdtHand"), Qt::Key_F8);
        QVERIFY(listed);
        QVERIFY2(app->prompt.texts().contains("帐单已重新打开,请到收银重新结帐!"),
                 qPrintable(said()));
        QCOMPARE(value("SELECT COUNT(*) FROM CY_ReCheckOutLog WHERE CKSN = :c", {{"c", cksn}}),
                 QString("1"));

        // 3. The checkout again: the edit on the ticket's line, then "-".
        const QString stored = QString("SELECT %1 FROM CY_BuyDish WHERE BuyItemLsh = :l")
                                   .arg(column);
        const Params l{{"l", ticket}};
        // Read after the reopening and before the edit, so the later comparison shows that the
        // edit itself changed the value.
        const Money before = money(stored, l);
        // Serves the tip, item discount and unit price, which ask for their number on the keypad.
        // "0.75" is pressed as 0, point, 7, 5 and then ok. The bill rate is typed into its own
        // field instead.
        app->dialogs.on("TFrmPub_NumberKeyboard", [&](QDialog& d) {
            d.show();
            auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
            for (const QChar c : typed)
                pad.pressKey(QString(c));
            pad.pressKey(QStringLiteral("ok"));
            return d.result();
        });
        QStringList saidAtEdit;
        Money afterEdit;
        app->dialogs.on("TFrmOv_Checkout", [&](QDialog& d) {
            auto& c = static_cast<TFrmOv_Checkout&>(d);
            c.show();
            // Drops the prompts of the first settlement and the reopening, so that what is
            // collected below comes from the edit alone.
            app->prompt.clear();
            // The edit keys work on the current line, so the ticket's row is selected first; the
            // bar goods would be edited otherwise.
            for (int row = 0; row < c.qryBuyItem.rowCount(); ++row)
                if (c.qryBuyItem.valueAt(row, "BuyItemLsh").toString() == ticket)
                    c.GrdBuyItem->setCurrentCell(row, 1);
            if (edit == u"fee") {
                QTest::keyClick(&c, Qt::Key_F4);
            } else if (edit == u"agio") {
                QTest::keyClick(&c, Qt::Key_F5);
            } else if (edit == u"price") {
                // The unit price is reached through the menu, and the caption must match to the
                // character, its double spaces included.
                for (QAction* a : c.MnuOther->actions())
                    if (a->text() == u"改  单  价")
                        a->trigger();
            } else {
                type(c.EdtAgioRate, typed);
                QTest::keyClick(c.EdtAgioRate, Qt::Key_Return);
            }
            // Prompts and stored value are taken before the settling key, so a refusal of the edit
            // cannot be confused with a message of the settlement, and the edit is shown to be
            // written at once.
            saidAtEdit = app->prompt.texts();
            afterEdit = money(stored, l);
            payInCash();
            QTest::keyClick(&c, Qt::Key_Minus);
            return d.result();
        });
        checkout(cashier);
        QCOMPARE(saidAtEdit.join(" | "), QString());
        // Guards against an empty test: if the line already held the typed value, the next check
        // would pass without any edit.
        QVERIFY(before != Money::fromString(typed));
        QCOMPARE(afterEdit, Money::fromString(typed));

        // 4. Settled again on its own number: the head holds the lines as they are now, and
        // what was paid in all matches it.
        QCOMPARE(value("SELECT isCheckOut || '/' || CheckOutTimes FROM CY_CheckOut WHERE CKSN = "
                       ":c",
                       {{"c", cksn}}),
                 QString("y/2"));
        QCOMPARE(value("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = :k", k()), QString("1"));
        QCOMPARE(money(stored, l), Money::fromString(typed));
        // The rate applies to price times number and not to the tip: at rate 0.75 with a tip of
        // 10, a line counts 0.75 of its price plus the full 10. COALESCE matters because a null
        // tip would drop the whole line from the sum.
        const Money lines = money("SELECT SUM(Price * Number * AgioRate + COALESCE(FeeMoney, 0)) "
                                  "FROM CY_BuyDish WHERE KTSN = :k AND isCancel = 'n'",
                                  k());
        QCOMPARE(money("SELECT RealMoney FROM CY_CheckOut WHERE CKSN = :c", {{"c", cksn}}), lines);
        // Sums the payments of both settlements, so the first payment and the later difference,
        // negative for a refund, must meet the new total together.
        QCOMPARE(money("SELECT SUM(RealMoney) FROM CY_CheckOutDetail WHERE CKSN = :c",
                       {{"c", cksn}}),
                 lines);
        QCOMPARE(value("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND isCancel = 'n' AND "
                       "isCheckOut <> 'y'",
                       k()),
                 QString("0"));
        // Still two less than at the start: the second settlement must not take the goods again.
        QCOMPARE(stock(), stockBefore - Money::fromInt(2));
    }
};

// A Q_OBJECT class defined in a .cpp needs its generated moc code included below the class.
KORVANE_TEST_CLASS(TstReCheckoutKeys)
#include "tst_recheckoutkeys.moc"
