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
#include "frontdesk/checkout/CheckByCard.h"
#include "frontdesk/checkout/tests/DemoDesk.h"
#include "tools/korvane-db/VenueInit.h"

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
    // Keys as the cashier types them: each goes to whatever holds the focus then.
    void keys(QWidget* window, const QString& text)
    {
        for (const QChar ch : text)
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, ch.toLatin1());
    }
    void enter(QWidget* window)
    {
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Return);
    }
    QPushButton* kindButton(TFrmXD_Checkout& w, const QString& kind)
    {
        for (QPushButton* b : w.btnGcheck)
            if (b->objectName() == kind)
                return b;
        return nullptr;
    }
    Money cardBalance()
    {
        return Money::fromVariant(
            ho().scalar(QStringLiteral("SELECT SumMoney FROM HY_Member WHERE MemberID = '8000001'")));
    }
    // The card dialog as the cashier works it with the demo's simulated readers: the IC
    // reader holds the stored-value card, the visual-card reader the points card.
    void cardDialog()
    {
        app->dialogs.on(QStringLiteral("TFrmCY_CheckByCard"), [this](QDialog& d) {
            auto& card = static_cast<TFrmCY_CheckByCard&>(d);
            card.show();
            TFrmCY_CheckByCard::CardPage& page = readsPoints ? card.JfPage : card.IdPage;
            QTest::keyClick(&card, readsPoints ? Qt::Key_F4 : Qt::Key_F2);
            QTest::mouseClick(readsPoints ? page.BtnVisual : page.BtnIc, Qt::LeftButton);
            page.EdtPassword->setFocus();
            QTest::keyClicks(page.EdtPassword, QStringLiteral("123456"));
            QTest::keyClick(page.EdtPassword, Qt::Key_Return);
            if (card.isVisible())
                QTest::keyClick(card.focusWidget() ? card.focusWidget() : &card, Qt::Key_Plus);
            return card.result();
        });
    }
    bool readsPoints = false;
    QStringList pdfsOf(const QString& ktsn)
    {
        return QDir(app->ctx().programFile(QStringLiteral("PrintOut")))
            .entryList({zh("结帐单-") + ktsn + QStringLiteral("-*.pdf")}, QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
        // The demo's simulated card readers and the cards lying on them.
        dbtool::writeDemoDeviceFiles(app->programDir(), app->clock.now().date());
        test::copyReportTemplates(*app);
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

    // The README's takeaway walk, key by key and click by click.
    void road()
    {
        const bool pdfs = SystemTicketPrinter().installedPrinters().isEmpty();
        main->CommandClick(*ticketCommand("btnMaiWai"));
        TFrmWm_WaiMaiCenter* c = centre();
        QVERIFY(c);
        c->Printer = &kitchen;
        kitchen.printers = {zh("厨房打印机")};
        cardDialog();

        // 1. WM005 and Enter: the rice with its free water and its soup at 5.00; the focus
        //    waits in 数量, and the next codes are typed straight on.
        QCOMPARE(c->focusWidget(), c->EdtItemCode);
        keys(c, QStringLiteral("WM005"));
        enter(c);
        QCOMPARE(c->focusWidget(), c->EdtChangeNumber);
        const QString ktsn = c->bill().ktsn;
        const QString soup = QStringLiteral("SELECT isGive, Price FROM CY_BuyDish WHERE KTSN = :k "
                                            "AND isCancel = 'n' AND DishName = '%1'");
        QCOMPARE(value(app->branch(), soup.arg(zh("矿泉水550ml")), ktsn), QStringLiteral("y/3.00")); // given
        QCOMPARE(value(app->branch(), soup.arg(zh("例汤")), ktsn), QStringLiteral("n/5.00"));
        keys(c, QStringLiteral("WM001"));
        enter(c);
        keys(c, QStringLiteral("YL001"));
        enter(c);
        QCOMPARE(app->prompt.texts(), QStringList());
        QCOMPARE(value(app->branch(),
                       QStringLiteral("SELECT DishSN, isGive, Number FROM CY_BuyDish WHERE KTSN = :k "
                                      "AND isCancel = 'n' AND DishSN IN ('WM001', 'WM005', 'YL001') "
                                      "ORDER BY DishSN, isGive"),
                       ktsn),
                 QStringLiteral("WM001/n/1.00/WM005/n/1.00/YL001/n/1.00/YL001/y/1.00"));
        QCOMPARE(app->dialogs.shown, QStringList()); // no approval was asked

        const Money cardBefore = cardBalance();
        const Money pointsBefore = Money::fromVariant(ho().scalar(
            QStringLiteral("SELECT JiFen FROM HY_JFAgioCardDetail WHERE CardCode = '8100001'")));

        // 2. "+": the kitchen tickets, then the checkout. 充值卡 reads the stored-value card
        //    and takes its part; F12 reads the points card last, so it is the bill's card;
        //    现金 holds the rest. 3. "+ 印单结帐" settles and prints.
        Money cardPart = Money::fromInt(20), cashPart, cashOffered;
        QString cashShown;
        report::PreparedReport printed;
        app->dialogs.on(QStringLiteral("TFrmXD_Checkout"), [&](QDialog& d) {
            auto& w = static_cast<TFrmXD_Checkout&>(d);
            w.show();
            pad << cardPart.toString(2);
            readsPoints = false;
            QTest::mouseClick(kindButton(w, QStringLiteral("IdCard")), Qt::LeftButton);
            readsPoints = true;
            QTest::keyClick(w.EdtAcceptMoney, Qt::Key_F12);
            due = Money::fromString(w.EdtRealMoney->text());
            cashPart = due - cardPart;
            // What is still due stands in 现金 already; pressing it proposes the same.
            cashShown = kindButton(w, QStringLiteral("XianJin"))->text();
            pad << QString();
            QTest::mouseClick(kindButton(w, QStringLiteral("XianJin")), Qt::LeftButton);
            cashOffered = Money::fromDouble(padOffers.last());
            QTest::mouseClick(w.btnPrintCheckBill, Qt::LeftButton);
            printed = w.preparedBill();
            return w.result();
        });
        app->dialogs.on(QStringLiteral("TFrmPub_NumberKeyboard"), [this](QDialog& d) {
            auto& k = static_cast<TFrmPub_NumberKeyboard&>(d);
            padOffers << k.InputValue;
            const QString typed = pad.isEmpty() ? QStringLiteral("n") : pad.takeFirst();
            k.InputText = typed.isEmpty() ? QString::number(k.InputValue, 'f', 2) : typed;
            return int(QDialog::Accepted);
        });
        keys(c, QStringLiteral("+"));
        QCOMPARE(due, Money::fromInt(46)); // the card's member prices, as the README says
        QVERIFY2(cashShown.contains(cashPart.toString(2)), qPrintable(cashShown));
        QCOMPARE(cashOffered, cashPart);
        const QString said = app->prompt.texts().join(u',') + u';' + app->dialogs.shown.join(u',');
        QVERIFY2(app->dialogs.shown.contains(QStringLiteral("TFrmCY_CheckByCard")), qPrintable(said));
        QVERIFY(!kitchen.jobs.isEmpty());
        QCOMPARE(value(app->branch(), QStringLiteral("SELECT isCheckOut, CheckOutTimes FROM CY_CheckOut WHERE KTSN = :k"), ktsn),
                 QStringLiteral("y/1.00"));
        QCOMPARE(value(app->branch(), QStringLiteral("SELECT CheckTypeID, RealMoney FROM CY_CheckOutDetail WHERE KTSN = :k ORDER BY CheckTypeID"), ktsn),
                 QStringLiteral("IdCard/20.00/XianJin/") + cashPart.toString(2));
        QCOMPARE(cardBalance(), cardBefore - cardPart);
        QVERIFY(Money::fromVariant(ho().scalar(QStringLiteral("SELECT JiFen FROM HY_JFAgioCardDetail WHERE CardCode = '8100001'"))) >
                pointsBefore);
        // The printed bill names its payments; without a printer it is a PDF of its own.
        int page = 0, item = 0;
        QVERIFY(printed.find(zh("付款方式: 现金:26 充值卡:20"), page, item));
        if (pdfs)
            QCOMPARE(pdfsOf(ktsn), QStringList{zh("结帐单-") + ktsn + QStringLiteral("-1.pdf")});
        QVERIFY(c->bill().ktsn != ktsn); // the centre is on a new bill
        QCOMPARE(app->prompt.texts(), QStringList());

        // 4. 查单 (no key): the untouched new bill goes as cancelled with a reason; the
        //    settled bill is found by its checkout number and taken up again.
        const QString cksn = value(app->branch(), QStringLiteral("SELECT CKSN FROM CY_CheckOut WHERE KTSN = :k"), ktsn);
        app->dialogs.on(QStringLiteral("TFrmPub_CancelReason"), [](QDialog& d) {
            auto& r = static_cast<TFrmPub_CancelReason&>(d);
            r.show();
            QTest::mouseClick(r.reasonButtons().first(), Qt::LeftButton);
            return r.result();
        });
        // The day's settled bills of this seller: the one just settled is the last.
        app->dialogs.on(QStringLiteral("TFrmXD_GetCheckBill"), [](QDialog& d) {
            auto& l = static_cast<TFrmXD_GetCheckBill&>(d);
            l.show();
            l.billGrid->setFocus();
            QTest::keyClick(l.billGrid, Qt::Key_End, Qt::ControlModifier);
            QTest::mouseClick(l.BtnOK, Qt::LeftButton);
            return l.result();
        });
        QTest::keyClick(c->EdtItemCode, Qt::Key_F3); // F3 is 取单: the list of open bills
        QVERIFY(app->dialogs.shown.contains(QStringLiteral("TFrmXD_NoCheckBill")));
        QVERIFY(!app->dialogs.shown.contains(QStringLiteral("TFrmXD_GetCheckBill")));
        QTest::mouseClick(c->btnGetCheckBill, Qt::LeftButton);
        QVERIFY2(c->bill().ktsn == ktsn, qPrintable(app->prompt.texts().join(u',') + app->dialogs.shown.join(u',')));

        //    Settled again with the card's part at 30: the number stays, the card's first
        //    payment is taken back and the new one charged, and the log names the change.
        cardPart = Money::fromInt(30);
        app->dialogs.on(QStringLiteral("TFrmXD_Checkout"), [&](QDialog& d) {
            auto& w = static_cast<TFrmXD_Checkout&>(d);
            w.show();
            pad << cardPart.toString(2);
            readsPoints = false;
            QTest::mouseClick(kindButton(w, QStringLiteral("IdCard")), Qt::LeftButton);
            due = Money::fromString(w.EdtRealMoney->text());
            cashPart = due - cardPart;
            cashShown = kindButton(w, QStringLiteral("XianJin"))->text();
            QTest::mouseClick(w.btnPrintCheckBill, Qt::LeftButton);
            printed = w.preparedBill();
            return w.result();
        });
        keys(c, QStringLiteral("+"));
        QVERIFY2(cashShown.contains(cashPart.toString(2)), qPrintable(cashShown));
        QCOMPARE(value(app->branch(), QStringLiteral("SELECT CKSN, CheckOutTimes FROM CY_CheckOut WHERE KTSN = :k"), ktsn),
                 cksn + QStringLiteral("/2.00"));
        QCOMPARE(value(app->branch(), QStringLiteral("SELECT CheckTypeID, RealMoney FROM CY_CheckOutDetail WHERE KTSN = :k ORDER BY CheckTypeID"), ktsn),
                 QStringLiteral("IdCard/30.00/XianJin/") + cashPart.toString(2));
        QCOMPARE(cardBalance(), cardBefore - cardPart);
        QCOMPARE(value(ho(), QStringLiteral("SELECT CardValue FROM HY_CardValueOpLog WHERE CardCode = '8000001' AND CKSN = :k ORDER BY CardValue"), cksn),
                 QStringLiteral("-30.00/-20.00/20.00"));
        // The points card's points of the first settle were taken back.
        QCOMPARE(Money::fromVariant(ho().scalar(QStringLiteral("SELECT JiFen FROM HY_JFAgioCardDetail WHERE CardCode = '8100001'"))),
                 pointsBefore);
        const QString log = value(app->branch(), QStringLiteral("SELECT OpLog FROM CY_ReCheckOutLog WHERE CKSN = :k"), cksn);
        QVERIFY2(log.endsWith(zh("付款：充值卡:20.00 现金:26.00-->充值卡:30.00 现金:16.00；")), qPrintable(log));
        QVERIFY(printed.find(zh("付款方式: 现金:16 充值卡:30"), page = 0, item = 0));
        if (pdfs)
            QCOMPARE(pdfsOf(ktsn), (QStringList{zh("结帐单-") + ktsn + QStringLiteral("-1.pdf"),
                                                 zh("结帐单-") + ktsn + QStringLiteral("-2.pdf")}));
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
