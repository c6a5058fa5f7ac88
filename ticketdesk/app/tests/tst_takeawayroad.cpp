#include "TestApp.h"
#include "TestMain.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "ticketdesk/app/Registrations.h"
#include "ticketdesk/app/Startup.h"
#include "ticketdesk/checkout/XdCheckout.h"
#include "ticketdesk/takeaway/GetCheckBill.h"
#include "ticketdesk/takeaway/WaiMaiCenter.h"
#include "ticketdesk/tickets/JsQianTaiNet.h"
#include "ticketdesk/tickets/TicketCommands.h"
#include "ticketdesk/tickets/tests/DemoTicketOffice.h"
#include "ui/CancelReason.h"
#include "ui/NumKeypad.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace korvane;
static QString zh(const char* s) { return QString::fromUtf8(s); }

// A takeaway bill down the ticket office's road over the demo venue and the program's own
// wiring: items, bar goods and a bound gift, the kitchen tickets, a stored-value card and
// the points card with cash at the checkout, the settle, and a second settle at another
// amount after the bill is recalled.
class TstTakeawayRoad : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<DeskRegistry> registry;
    std::unique_ptr<FrontDesk> desk;
    std::unique_ptr<TFrmJsQianTaiNet> main;
    RecordingTicketPrinter kitchen;
    QStringList pad;         // the number pad's answers
    QList<double> padOffers; // what it proposed, one per ask
    Money due;       // what the checkout asked

    Db& ho() { return app->ctx().headOffice(); }
    QString value(Db& db, const QString& sql, const QString& k)
    {
        QStringList cells;
        QSqlQuery q = db.query(sql, {{QStringLiteral("k"), k}});
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).typeId() == QMetaType::QString ? q.value(i).toString().trimmed()
                                                                    : Money::fromVariant(q.value(i)).toString(2));
        return cells.join(u'/');
    }
    TFrmWm_WaiMaiCenter* centre()
    {
        for (TFrmPub_UntLogoForm* child : main->childWindows())
            if (auto* c = qobject_cast<TFrmWm_WaiMaiCenter*>(child))
                return c;
        return nullptr;
    }
    void type(TFrmWm_WaiMaiCenter* c, const QString& code)
    {
        c->EdtItemCode->setFocus();
        c->EdtItemCode->setText(code);
        QTest::keyClick(c->EdtItemCode, Qt::Key_Return);
    }
    // The checkout as the cashier works it: the card read, its part on the card, the rest
    // in cash, then "- 不印单结帐".
    void cashier(const QString& cardPart, const QString& pointsCard)
    {
        app->dialogs.on(QStringLiteral("TFrmXD_Checkout"), [this, cardPart, pointsCard](QDialog& d) {
            auto& w = static_cast<TFrmXD_Checkout&>(d);
            w.show();
            due = Money::fromString(w.EdtRealMoney->text());
            // The member-card dialog's answer for the stored-value card on the reader.
            w.ClientKind = QStringLiteral("IdCard");
            w.CardNo = QStringLiteral("8000001");
            w.CardCreditFlag = zh("否");
            w.CardBalance = w.CardLimit =
                Money::fromVariant(ho().scalar(QStringLiteral("SELECT SumMoney FROM HY_Member WHERE MemberID = '8000001'")));
            pad << cardPart << (due - Money::fromString(cardPart)).toString(2);
            w.btnGcheckClick(w.logic().rowOf(QStringLiteral("IdCard")));
            w.btnGcheckClick(w.logic().rowOf(QStringLiteral("XianJin")));
            if (!pointsCard.isEmpty()) {
                w.ClientKind = QStringLiteral("JiFenCard");
                w.CardNo = pointsCard;
            }
            w.btnNoPrintCheckBill->click();
            return w.result();
        });
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
        QVERIFY(startTicketdesk(app->ctx()));
        registry = std::make_unique<DeskRegistry>();
        registerTicketdeskWindows(*registry);
        desk = std::make_unique<FrontDesk>(app->ctx(), registry.get());
        main = std::make_unique<TFrmJsQianTaiNet>(*desk);
        main->show();
        app->dialogs.on(QStringLiteral("TFrmPub_NumberKeyboard"), [this](QDialog& d) {
            auto& k = static_cast<TFrmPub_NumberKeyboard&>(d);
            padOffers << k.InputValue;
            k.InputText = pad.isEmpty() ? QStringLiteral("n") : pad.takeFirst();
            return int(QDialog::Accepted);
        });
    }
    void cleanup()
    {
        main.reset();
        desk.reset();
        registry.reset();
        app.reset();
    }

    void road()
    {
        main->CommandClick(*ticketCommand("btnMaiWai"));
        TFrmWm_WaiMaiCenter* c = centre();
        QVERIFY(c);
        c->Printer = &kitchen;
        kitchen.printers = {zh("厨房打印机")};
        type(c, QStringLiteral("WM005")); // 扬州炒饭 18, with its free water and soup
        type(c, QStringLiteral("WM001")); // 宫保鸡丁 28
        type(c, QStringLiteral("YL001")); // a drink of the bar, 3
        const QString ktsn = c->bill().ktsn;
        const Money cardBefore =
            Money::fromVariant(ho().scalar(QStringLiteral("SELECT SumMoney FROM HY_Member WHERE MemberID = '8000001'")));
        const Money pointsBefore =
            Money::fromVariant(ho().scalar(QStringLiteral("SELECT JiFen FROM HY_JFAgioCardDetail WHERE CardCode = '8100001'")));

        cashier(QStringLiteral("40.00"), QStringLiteral("8100001"));
        c->btnCheckout->click();
        QVERIFY2(app->dialogs.shown.contains(QStringLiteral("TFrmXD_Checkout")), qPrintable(app->prompt.texts().join(u',')));
        QVERIFY2(app->prompt.texts().isEmpty(), qPrintable(app->prompt.texts().join(u',')));
        QVERIFY(!kitchen.jobs.isEmpty());
        QCOMPARE(value(app->branch(), QStringLiteral("SELECT isCheckOut, CheckOutTimes FROM CY_CheckOut WHERE KTSN = :k"), ktsn),
                 QStringLiteral("y/1.00"));
        QCOMPARE(value(app->branch(), QStringLiteral("SELECT CheckTypeID, RealMoney FROM CY_CheckOutDetail WHERE KTSN = :k ORDER BY CheckTypeID"), ktsn),
                 QStringLiteral("IdCard/40.00/XianJin/") + (due - Money::fromInt(40)).toString(2));
        QCOMPARE(Money::fromVariant(ho().scalar(QStringLiteral("SELECT SumMoney FROM HY_Member WHERE MemberID = '8000001'"))),
                 cardBefore - Money::fromInt(40));
        QVERIFY(Money::fromVariant(ho().scalar(QStringLiteral("SELECT JiFen FROM HY_JFAgioCardDetail WHERE CardCode = '8100001'"))) >
                pointsBefore);
        // The bound gift and the drink left the bar's stock.
        QCOMPARE(app->branch().scalar(QStringLiteral("SELECT COUNT(*) FROM CK_GoodsChangeLog WHERE BillType = 'BTXS' AND CreateDate = :d"),
                                      {{QStringLiteral("d"), c->CurBusinessDate}}).toInt() > 0, true);
        QVERIFY(c->bill().ktsn != ktsn); // a new bill

        // Recalled and settled again for another amount: card 30 now.
        app->dialogs.on(QStringLiteral("TFrmXD_GetCheckBill"), [ktsn](QDialog& d) {
            auto& l = static_cast<TFrmXD_GetCheckBill&>(d);
            l.Result = QStringLiteral("y");
            l.KTSN = ktsn;
            return int(QDialog::Accepted);
        });
        // The new empty bill the settle started goes as cancelled, with its reason.
        app->dialogs.on(QStringLiteral("TFrmPub_CancelReason"), [](QDialog& d) {
            static_cast<TFrmPub_CancelReason&>(d).ChosenReason = zh("未点单");
            return int(QDialog::Accepted);
        });
        c->btnGetCheckBill->click();
        QVERIFY2(c->bill().ktsn == ktsn, qPrintable(app->prompt.texts().join(u',') + app->dialogs.shown.join(u',')));
        cashier(QStringLiteral("30.00"), QString());
        c->btnCheckout->click();
        QCOMPARE(value(app->branch(), QStringLiteral("SELECT isCheckOut, CheckOutTimes FROM CY_CheckOut WHERE KTSN = :k"), ktsn),
                 QStringLiteral("y/2.00"));
        QCOMPARE(value(app->branch(), QStringLiteral("SELECT CheckTypeID, RealMoney FROM CY_CheckOutDetail WHERE KTSN = :k ORDER BY CheckTypeID"), ktsn),
                 QStringLiteral("IdCard/30.00/XianJin/") + (due - Money::fromInt(30)).toString(2));
        QCOMPARE(Money::fromVariant(ho().scalar(QStringLiteral("SELECT SumMoney FROM HY_Member WHERE MemberID = '8000001'"))),
                 cardBefore - Money::fromInt(30));
        // The points card's points of the first settle were taken back.
        QCOMPARE(Money::fromVariant(ho().scalar(QStringLiteral("SELECT JiFen FROM HY_JFAgioCardDetail WHERE CardCode = '8100001'"))),
                 pointsBefore);
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_ReCheckOutLog L JOIN CY_CheckOut C ON "
                                            "C.CKSN = L.CKSN WHERE C.KTSN = :k"),
                             {{QStringLiteral("k"), ktsn}})
                     .toInt(),
                 1);
    }

    // F12 at the checkout, the member card read there, then cash: the card's member prices
    // bring the due down, and the cash proposed and booked is that lower due.
    void memberCardThenCash()
    {
        main->CommandClick(*ticketCommand("btnMaiWai"));
        TFrmWm_WaiMaiCenter* c = centre();
        QVERIFY(c);
        c->Printer = &kitchen;
        kitchen.printers = {zh("厨房打印机")};
        type(c, QStringLiteral("WM005")); // 扬州炒饭, a member price for the VIP card
        type(c, QStringLiteral("WM001"));
        const QString ktsn = c->bill().ktsn;
        app->dialogs.on(QStringLiteral("TFrmSys_CardAuditLogin"), [](QDialog& d) {
            d.show();
            auto* number = d.findChild<QLineEdit*>(QStringLiteral("EdtCardNo"));
            number->setFocus();
            QTest::keyClicks(number, QStringLiteral("80000003"));
            QTest::keyClick(number, Qt::Key_Return);
            return d.result();
        });
        app->dialogs.on(QStringLiteral("TFrmCY_CheckByCard"), [](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_F9);
            auto* number = d.findChild<QLineEdit*>(QStringLiteral("EdtIdCardNo"));
            number->setFocus();
            QTest::keyClicks(number, QStringLiteral("8000001"));
            QTest::keyClick(number, Qt::Key_Return);
            auto* password = d.findChild<QLineEdit*>(QStringLiteral("EdtIdCardPassword"));
            password->setFocus();
            QTest::keyClicks(password, QStringLiteral("123456"));
            QTest::keyClick(password, Qt::Key_Return);
            if (d.isVisible())
                QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Plus);
            return d.result();
        });
        Money before, after;
        app->dialogs.on(QStringLiteral("TFrmXD_Checkout"), [&](QDialog& d) {
            auto& w = static_cast<TFrmXD_Checkout&>(d);
            w.show();
            before = Money::fromString(w.EdtRealMoney->text());
            QTest::keyClick(w.EdtAcceptMoney, Qt::Key_F12);
            after = Money::fromString(w.EdtRealMoney->text());
            pad << after.toString(2);
            for (QPushButton* b : w.btnGcheck)
                if (b->objectName() == u"XianJin")
                    QTest::mouseClick(b, Qt::LeftButton);
            QTest::mouseClick(w.btnNoPrintCheckBill, Qt::LeftButton);
            return w.result();
        });
        c->btnCheckout->click();
        const QString said = app->prompt.texts().join(u',') + u';' + app->dialogs.shown.join(u',');
        QVERIFY2(app->dialogs.shown.contains(QStringLiteral("TFrmCY_CheckByCard")),
                 qPrintable(said));
        QVERIFY2(after < before, qPrintable(before.toString(2) + u'>' + after.toString(2) + said));
        QVERIFY2(!padOffers.isEmpty(), qPrintable(said));
        QCOMPARE(Money::fromDouble(padOffers.last()), after);
        QCOMPARE(
            value(app->branch(),
                  QStringLiteral("SELECT isCheckOut, RealMoney FROM CY_CheckOut WHERE KTSN = :k"),
                  ktsn),
            QStringLiteral("y/") + after.toString(2));
        QCOMPARE(value(app->branch(),
                       QStringLiteral("SELECT CheckTypeID, RealMoney FROM CY_CheckOutDetail WHERE "
                                      "KTSN = :k AND RealMoney <> 0 ORDER BY CheckTypeID"),
                       ktsn),
                 QStringLiteral("XianJin/") + after.toString(2));
    }

    // The quantity after a code is typed over: "2" and Enter make the line two, not twelve;
    // the focus is back in the code box for the next code.
    void quantityTypedAfterACode()
    {
        main->CommandClick(*ticketCommand("btnMaiWai"));
        TFrmWm_WaiMaiCenter* c = centre();
        QVERIFY(c);
        c->Printer = &kitchen;
        kitchen.printers = {zh("厨房打印机")};
        type(c, QStringLiteral("WM001"));
        QCOMPARE(c->focusWidget(), c->EdtChangeNumber);
        QTest::keyClicks(c->EdtChangeNumber, QStringLiteral("2"));
        QTest::keyClick(c->EdtChangeNumber, Qt::Key_Return);
        QCOMPARE(app->prompt.texts(), QStringList());
        QCOMPARE(value(app->branch(),
                       QStringLiteral("SELECT Number FROM CY_BuyDish WHERE KTSN = :k AND "
                                      "DishSN = 'WM001' AND isCancel = 'n'"),
                       c->bill().ktsn),
                 QStringLiteral("2.00"));
        QCOMPARE(c->focusWidget(), c->EdtItemCode);
    }

    // The centre's kitchen tickets at a ticket office without any printer go into PrintOut/
    // beside the program as PDFs and their lines count as printed; when even that cannot be
    // written the cashier is told and the lines stay to be printed (F7 sends them again).
    void kitchenTicketWithoutAPrinter_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("PDF in PrintOut") << true;
        QTest::newRow("nowhere to go") << false;
    }
    void kitchenTicketWithoutAPrinter()
    {
        QFETCH(bool, writable);
        if (!SystemTicketPrinter().installedPrinters().isEmpty())
            QSKIP("this computer has printers: the ticket would be printed");
        const QString out = app->ctx().programFile(QStringLiteral("PrintOut"));
        if (!writable) {
            QFile blocker(out); // a file where the folder would be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        main->CommandClick(*ticketCommand("btnMaiWai"));
        TFrmWm_WaiMaiCenter* c = centre();
        QVERIFY(c);
        type(c, QStringLiteral("WM001"));
        const QString ktsn = c->bill().ktsn;
        app->prompt.clear();
        QTest::keyClick(c->EdtItemCode, Qt::Key_F7);
        const QStringList pdfs = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        const QString printed =
            value(app->branch(),
                  QStringLiteral("SELECT COALESCE(isCpPrintEd, 'n') FROM "
                                 "CY_BuyDish WHERE KTSN = :k AND DishSN = 'WM001'"),
                  ktsn);
        if (writable) {
            QVERIFY(!pdfs.isEmpty()); // the kitchen's ticket, and the runner's where it has one
            for (const QString& name : pdfs) {
                QFile pdf(QDir(out).filePath(name));
                QVERIFY(pdf.open(QIODevice::ReadOnly));
                QCOMPARE(pdf.read(4), QByteArray("%PDF"));
            }
            QCOMPARE(printed, QStringLiteral("y"));
            QCOMPARE(app->prompt.texts(), QStringList());
        } else {
            QCOMPARE(pdfs.size(), 0);
            QCOMPARE(printed, QStringLiteral("n"));
            QVERIFY2(app->prompt.last().contains(zh("出品单没有打印出来")),
                     qPrintable(app->prompt.texts().join(u';')));
        }
    }
};

KORVANE_TEST_CLASS(TstTakeawayRoad)
#include "tst_takeawayroad.moc"
