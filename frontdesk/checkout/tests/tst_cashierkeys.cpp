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
#include "report/TFrmRpt_PubReport.h"
#include "services/BusinessDate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;

namespace {

// Keeps the last bill as the engine laid it out.
struct CapturingBillPrinter : CheckoutBillPrinter {
    report::PreparedReport last;
    QString print(const report::PreparedReport& bill, int, const QString&) override
    {
        last = bill;
        return QStringLiteral("captured");
    }
    QString textStarting(const QString& start) const
    {
        for (const report::PreparedPage& page : last.pages)
            for (const report::PageItem& item : page.items)
                if (item.text.startsWith(start))
                    return item.text;
        return {};
    }
};

} // namespace

// The cashier at the checkout of the demo venue, by keys as at the desk: the real cashier
// window opens the checkout window and its payment dialog as the program registers them.
class TstCashierKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<FrontDesk> desk;
    DeskRegistry registry;
    QString date, shift, ktsn;
    Money due;
    // The test's own business day lies a week after the demo's, which is made at the real
    // moment: at no hour of the run does a demo bill fall on it.
    const QDate day = QDate::currentDate().addDays(7);
    QDate night() const { return day.addDays(1); }
    static QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

    Db& db() { return app->branch(); }
    QString value(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p));
    }
    QString said() const { return app->prompt.texts().join(QStringLiteral(" | ")); }

    template <class W> static W* child(QWidget& root, const char* name)
    {
        return root.findChild<W*>(QLatin1String(name));
    }
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static void pick(QComboBox* kinds, const char* id)
    {
        const int i = kinds->findData(QLatin1String(id));
        QVERIFY2(i >= 0, id);
        kinds->setCurrentIndex(i);
    }
    int paymentDialogs() const
    {
        return int(app->dialogs.shown.count(QStringLiteral("TFrmOv_CheckDetail")));
    }
    // Tag 021 at the cashier's box and Enter: the checkout window opens on its bill.
    void checkout()
    {
        TFrmOv_Proscenim cashier(*desk);
        cashier.show();
        auto* box = child<QLineEdit>(cashier, "EdtHand");
        type(box, QStringLiteral("021"));
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The bill settled at 01:24 with the day starting at 06:00, paid in full by Enter and
    // confirmed by "+", its print caught.
    void settleAfterMidnight(CapturingBillPrinter& printer)
    {
        db().exec("UPDATE CY_Config SET DayStartTime = '06:00' WHERE MokuanID = 'SN'");
        app->ctx().cyDm().qrySys_Config.refresh();
        app->clock.set(QDateTime(night(), QTime(1, 24)));
        app->dialogs.on("TFrmOv_CheckDetail", [&](QDialog& d) {
            d.show();
            QTest::keyClick(child<QLineEdit>(d, "EdtAllMoney"), Qt::Key_Return);
            return d.result();
        });
        app->dialogs.on("TFrmOv_Checkout", [&](QDialog& d) {
            static_cast<TFrmOv_Checkout&>(d).setPrinter(&printer);
            d.show();
            QTest::keyClick(&d, Qt::Key_Plus);
            return d.result();
        });
        checkout();
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoDesk(*app, {3, 4, 5, 13, 28, 29, 706, 907});
        test::seatDeskAtBar(db());
        registerCheckoutWindows(registry);
        registerDeskAuditWindows(registry);
        desk = std::make_unique<FrontDesk>(app->ctx(), &registry);
        test::copyReportTemplates(*app);
        app->clock.set(QDateTime(day, QTime(13, 0)));
        app->clock.followsServer = false;
        QVERIFY(InitBusinessDate(app->ctx(), date, shift));

        // One guest on tag 021 with bar goods worth more than 50.
        Dataset pending(&db());
        CheckInLogic checkIn(app->ctx(), pending);
        checkIn.setBusinessDay(date, shift);
        db().exec("UPDATE CY_OpenDisk SET isShengxiao = 'n' WHERE Status = '10'");
        checkIn.LoadPendingHands();
        const CheckInChoices choices;
        QCOMPARE(checkIn.AddPendingHand(QStringLiteral("021"), choices), QString());
        ktsn = checkIn.Confirm(choices, date, shift, nullptr).ktsn;
        QVERIFY(ktsn.startsWith("KP"));
        BuyItemLogic order(app->ctx());
        order.builder.businessDate = date;
        order.builder.shiftName = shift;
        QCOMPARE(order.takeParty(ktsn, "021"), QString());
        order.loadTags("021");
        const QString goods = value(
            "SELECT A.GoodsID FROM CK_Goods A JOIN CK_GoodsStockByWarehouse B ON B.GoodsID = "
            "A.GoodsID JOIN CK_WaterPrice C ON C.GoodsID = A.GoodsID AND C.MokuanID = 'SN' "
            "JOIN CY_LocalConfig L ON L.WarehouseID = B.WarehouseID AND L.CurPosName = 'DESK1' "
            "WHERE A.isWater = 'y' AND A.isStop = 'n' AND A.isInSN = 'y' ORDER BY A.GoodsID "
            "LIMIT 1");
        QVERIFY(order.addFound("WAT", "", goods, Money::fromInt(20)));
        order.releaseParty();
        due = money("SELECT SUM(Number * Price * AgioRate) FROM CY_BuyDish WHERE KTSN = :k AND "
                    "isCancel = 'n'",
                    {{"k", ktsn}});
        QVERIFY(due > Money::fromInt(60));
    }
    void cleanup()
    {
        desk.reset();
        app.reset();
    }

    // "-" typed into the amount is part of the amount: the payment dialog keeps its keys,
    // and no second payment opens over it.
    void minusTypedInThePaymentDialog()
    {
        bool sawMinus = false;
        app->dialogs.on("TFrmOv_CheckDetail", [&](QDialog& d) {
            if (paymentDialogs() > 1)
                return int(QDialog::Rejected);
            d.show();
            auto* tendered = child<QLineEdit>(d, "EdtAllMoney");
            pick(child<QComboBox>(d, "EdtCheckType"), "XianJin");
            type(tendered, QStringLiteral("-50"));
            sawMinus = tendered->text() == u"-50";
            app->prompt.answer(true);
            QTest::keyClick(tendered, Qt::Key_Return);
            // The refund of 50 is booked; the rest of the bill in cash.
            type(tendered, (due + Money::fromInt(50)).toString(2));
            QTest::keyClick(tendered, Qt::Key_Return);
            return d.result();
        });
        app->dialogs.on("TFrmOv_Checkout", [&](QDialog& d) {
            d.show();
            QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Minus);
            return d.result();
        });
        checkout();
        QCOMPARE(paymentDialogs(), 1);
        QVERIFY(sawMinus);
        QVERIFY2(app->prompt.texts().contains("输入为负数,确认是否继续"), qPrintable(said()));
        const Params k{{"k", ktsn}};
        QCOMPARE(value("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE KTSN = :k", k), QString("2"));
        QCOMPARE(money("SELECT SUM(RealMoney) FROM CY_CheckOutDetail WHERE KTSN = :k", k), due);
        QCOMPARE(money("SELECT RealMoney FROM CY_CheckOut WHERE KTSN = :k", k), due);
        QCOMPARE(value("SELECT isCheckout FROM CY_OpenDisk WHERE KTSN = :k", k), QString("y"));
    }

    // Esc after a card part: the card part stays on the bill as a deposit, the cashier is
    // told so, and the checkout shows what is still due; the next "-" takes only that.
    void escapeAfterACardPart()
    {
        const Money onCard = Money::fromInt(50);
        int round = 0;
        QString shownDue, shownDeposit;
        app->dialogs.on("TFrmOv_CheckDetail", [&](QDialog& d) {
            d.show();
            auto* tendered = child<QLineEdit>(d, "EdtAllMoney");
            if (++round == 1) {
                pick(child<QComboBox>(d, "EdtCheckType"), "ShuaKa");
                type(child<QLineEdit>(d, "EdtCardCode"), QStringLiteral("6222000011112222"));
                type(tendered, onCard.toString(2));
                QTest::keyClick(tendered, Qt::Key_PageDown);
                QTest::keyClick(tendered, Qt::Key_Escape);
            } else {
                [&] {
                    QCOMPARE(child<QLineEdit>(d, "EdtRecMoney")->text(),
                             (due - onCard).toString(2));
                }();
                pick(child<QComboBox>(d, "EdtCheckType"), "XianJin");
                QTest::keyClick(tendered, Qt::Key_PageDown);
            }
            return d.result();
        });
        app->dialogs.on("TFrmOv_Checkout", [&](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_Minus);
            [&] {
                QVERIFY(d.isVisible());
                shownDue = child<QLineEdit>(d, "EdtRealMoney")->text();
                shownDeposit = child<QLineEdit>(d, "EdtCheckMoeny")->text();
            }();
            QTest::keyClick(&d, Qt::Key_Minus);
            return d.result();
        });
        checkout();
        QCOMPARE(round, 2);
        QCOMPARE(shownDeposit, onCard.toString(2));
        QCOMPARE(shownDue, (due - onCard).toString(2));
        QVERIFY2(app->prompt.texts().contains("已收款项已记入押金,还需收款" +
                                              (due - onCard).toString(2) + "元!"),
                 qPrintable(said()));
        const Params k{{"k", ktsn}};
        QCOMPARE(money("SELECT RealMoney FROM CY_CheckOutDetail WHERE KTSN = :k AND CheckTypeID = "
                       "'ShuaKa'",
                       k),
                 onCard);
        QCOMPARE(money("SELECT SUM(RealMoney) FROM CY_CheckOutDetail WHERE KTSN = :k", k), due);
        QCOMPARE(value("SELECT isCheckout FROM CY_OpenDisk WHERE KTSN = :k", k), QString("y"));
    }

    // A bill settled at 01:24 belongs to the business day before: the bill prints the
    // moment as the calendar has it and the business day on its own.
    void printedMomentAfterMidnight()
    {
        CapturingBillPrinter printer;
        settleAfterMidnight(printer);
        const Params k{{"k", ktsn}};
        QCOMPARE(value("SELECT CheckoutDate || ' ' || XFDateTime || ' ' || CheckoutTime FROM "
                       "CY_CheckOut WHERE KTSN = :k",
                       k),
                 iso(day) + " " + iso(night()) + " 01:24");
        QVERIFY2(printer.textStarting("结账:").startsWith("结账: " + iso(night()) + " 01:24"),
                 qPrintable(printer.textStarting("结账:")));
        QVERIFY2(printer.textStarting("收银员:").endsWith("营业日: " + iso(day)),
                 qPrintable(printer.textStarting("收银员:")));
    }

    // The same bill reprinted later in the night from the cashier's F8 bills: the moment it
    // was settled as the calendar has it, the business day on the shift's line.
    void reprintedMomentAfterMidnight()
    {
        CapturingBillPrinter printer;
        settleAfterMidnight(printer);
        QCOMPARE(value("SELECT isCheckout FROM CY_OpenDisk WHERE KTSN = :k", {{"k", ktsn}}),
                 QString("y"));

        app->clock.set(QDateTime(night(), QTime(2, 40)));
        QStringList printed;
        app->dialogs.on("TFrmRpt_PubReport", [&](QDialog& d) {
            d.show();
            for (const report::PreparedPage& page :
                 static_cast<TFrmRpt_PubReport&>(d).prepared().pages)
                for (const report::PageItem& item : page.items)
                    printed << item.text;
            return int(QDialog::Rejected);
        });
        int listed = -1;
        app->dialogs.on("TFrmOv_CheckBillAudit", [&](QDialog& d) {
            d.show();
            auto& audit = static_cast<TFrmOv_CheckBillAudit&>(d);
            listed = audit.qryCheckOut.rowCount();
            child<QPushButton>(d, "BtnRePrint")->click();
            return int(QDialog::Rejected);
        });
        TFrmOv_Proscenim cashier(*desk);
        cashier.show();
        QTest::keyClick(child<QLineEdit>(cashier, "EdtHand"), Qt::Key_F8);
        QCOMPARE(listed, 1);
        const auto line = [&](const QString& start) {
            for (const QString& text : printed)
                if (text.startsWith(start))
                    return text;
            return QString();
        };
        QVERIFY2(line("结账时间:") == "结账时间: " + iso(night()) + " 01:24", qPrintable(printed.join('|')));
        QVERIFY2(line("班次:").endsWith("营业日: " + iso(day)), qPrintable(line("班次:")));
        QVERIFY2(line("(补打)").endsWith(iso(night()) + " 02:40"), qPrintable(line("(补打)")));
    }
};

KORVANE_TEST_CLASS(TstCashierKeys)
#include "tst_cashierkeys.moc"
