#include "ticketdesk/tickets/tests/DemoTicketOffice.h"
#include "Screenshots.h"
#include "TakeawayFixture.h"
#include "TestMain.h"
#include "frontdesk/ordering/PagedButtons.h"
#include "ticketdesk/takeaway/NoCheckBill.h"
#include "ticketdesk/takeaway/GetCheckBill.h"
#include "ticketdesk/takeaway/TakeawayRows.h"
#include "ticketdesk/takeaway/WaiMaiCenter.h"
#include "ui/CancelReason.h"
#include "ui/NumKeypad.h"
#include "ui/SupervisorAuth.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }

namespace {

// A stand-in of the checkout window: it records what it was asked and answers as told.
struct RecordingCheckout : TakeawayCheckout {
    bool settles = false;
    QStringList bills;
    bool Checkout(AppContext&, const QString& k, QWidget*) override
    {
        bills << k;
        return settles;
    }
};

} // namespace

// The takeaway centre window: its commands through the bill's states, the cancel rules,
// the quantity keypad and the code entry, over the small menu; its picture over the demo.
class TstWaiMaiCenter : public QObject {
    Q_OBJECT
    test::TakeawayFixture fx;
    RecordingTicketPrinter printer;
    std::shared_ptr<RecordingCheckout> checkout;
    std::unique_ptr<TFrmWm_WaiMaiCenter> w;

    void open(bool ports = true)
    {
        printer = RecordingTicketPrinter();
        printer.printers = {QStringLiteral("厨房打印机"), QStringLiteral("传菜打印机")};
        checkout = std::make_shared<RecordingCheckout>();
        TakeawayPorts p;
        if (ports)
            p = {checkout};
        w = std::make_unique<TFrmWm_WaiMaiCenter>(fx.app->ctx(), nullptr, p);
        w->Printer = &printer;
        w->show();
    }
    void type(const QString& code)
    {
        w->EdtItemCode->setFocus();
        w->EdtItemCode->setText(code);
        QTest::keyClick(w->EdtItemCode, Qt::Key_Return);
    }
    void key(int k) { QTest::keyClick(w->EdtItemCode, Qt::Key(k), Qt::NoModifier); }
    QString number(int n) const
    {
        return QStringLiteral("KJSF") + w->CurBusinessDate.mid(2, 2) + w->CurBusinessDate.mid(5, 2) +
               w->CurBusinessDate.mid(8, 2) + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
    }
    QString stored()
    {
        return fx.rows(QStringLiteral("SELECT KTSN, Status, isLock FROM CY_OpenDisk ORDER BY KTSN"));
    }
    // The lists answer as the script says: "pick" the first bill, else leave.
    void lists(const QString& answer)
    {
        fx.app->dialogs.on("TFrmXD_NoCheckBill", [answer](QDialog& d) {
            auto& l = static_cast<TFrmXD_NoCheckBill&>(d);
            l.show();
            if (answer == u"pick")
                l.btnDelClick();
            else
                l.BtnExitClick();
            return int(answer == u"pick" ? QDialog::Accepted : QDialog::Rejected);
        });
        fx.app->dialogs.on("TFrmXD_GetCheckBill", [](QDialog& d) {
            auto& l = static_cast<TFrmXD_GetCheckBill&>(d);
            l.show();
            l.BtnExitClick();
            return int(QDialog::Rejected);
        });
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup()
    {
        w.reset();
        fx.app.reset();
    }

    // The bill through its states: what is stored (number/status/lock), which bill is
    // current after the commands, and what the operator is told.
    void states_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("stored"); // n/status/lock, n the bill's number of the day
        QTest::addColumn<int>("current");     // the number of the bill on screen, 0: closed
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("drawn");       // numbers drawn from the day's counter
        QTest::addColumn<QString>("told");
        QTest::newRow("opened, Esc") << "esc" << "" << 0 << 0 << 1 << "";
        QTest::newRow("F5 holds") << "add add F5" << "1/3/n" << 2 << 0 << 2 << "";
        QTest::newRow("F5 on an empty bill") << "F5" << "" << 1 << 0 << 1 << "";
        QTest::newRow("Esc with lines") << "add esc" << "" << 1 << 1 << 1
                                        << U("当前单没有结帐,不能退出");
        QTest::newRow("F3, No cancels, list left") << "add F3:no:leave" << "1/2/n" << 2 << 0 << 2 << "";
        QTest::newRow("F3, Yes holds, taken up again")
            << "add F3:yes:pick" << "1/3/y" << 1 << 1 << 1 << "";
        QTest::newRow("F3 on a held bill, list left")
            << "add F5 F3::pick F3::leave" << "1/3/y" << 1 << 1 << 2 << "";
        QTest::newRow("查单 on an empty bill") << "check::leave" << "1/2/n" << 2 << 0 << 2 << "";
        QTest::newRow("查单, Yes holds") << "add check:yes:leave" << "1/3/y" << 1 << 1 << 1 << "";
        QTest::newRow("F9") << "add F9" << "1/2/n" << 2 << 0 << 2 << "";
        QTest::newRow("closed with lines") << "add close" << "1/0/n" << 0 << 0 << 1 << "";
        QTest::newRow("checkout settles") << "add plus:y" << "1/0/n" << 2 << 0 << 2 << "";
        QTest::newRow("checkout left") << "add plus:n" << "1/0/y" << 1 << 1 << 1 << "";
        QTest::newRow("checkout, then Esc") << "add plus:n esc" << "1/0/y" << 1 << 1 << 1
                                            << U("当前单没有结帐,不能退出");
    }
    void states()
    {
        QFETCH(QString, steps);
        open();
        const QString first = w->bill().ktsn;
        QCOMPARE(first, number(1));
        for (const QString& step : steps.split(u' ')) {
            const QStringList s = step.split(u':');
            const QString command = s[0], answer = s.value(1), list = s.value(2);
            lists(list.isEmpty() ? QStringLiteral("leave") : list);
            if ((command == u"F3" || command == u"check") && !answer.isEmpty())
                fx.app->prompt.answer(answer == u"yes");
            if (command == u"add")
                type(QStringLiteral("WM001"));
            else if (command == u"F5")
                key(Qt::Key_F5);
            else if (command == u"F3")
                key(Qt::Key_F3);
            else if (command == u"F9")
                key(Qt::Key_F9);
            else if (command == u"check")
                w->btnGetCheckBill->click();
            else if (command == u"esc")
                key(Qt::Key_Escape);
            else if (command == u"close")
                w->close();
            else if (command == u"plus") {
                checkout->settles = answer == u"y";
                fx.app->prompt.clear();
                QTest::keyClick(w->EdtItemCode, Qt::Key_Plus, Qt::NoModifier);
            }
        }
        QCOMPARE(fx.app->prompt.unexpectedQuestions, 0);
        QFETCH(QString, stored);
        QString expected = stored;
        if (!expected.isEmpty())
            expected.replace(0, 1, number(1));
        QCOMPARE(this->stored(), expected);
        QFETCH(int, current);
        QCOMPARE(w->isVisible(), current != 0);
        if (current) {
            QCOMPARE(w->bill().ktsn, number(current));
            QTEST(int(w->bill().lines.size()), "lines");
            QCOMPARE(w->BuyitemGrid->rowCount(), w->bill().lines.size());
        }
        QString told;
        for (const auto& e : fx.app->prompt.entries)
            if (!e.question)
                told = e.text;
        QTEST(told, "told");
        // The day's counter counts every bill started, stored or not.
        QTEST(fx.count(QStringLiteral("SELECT MAX(CAST(CurLsh AS INTEGER)) FROM Sys_Maxlsh "
                                      "WHERE LshCode = 'KJSF'")),
              "drawn");
        if (steps.contains(u"plus"))
            QCOMPARE(checkout->bills, QStringList{first});
    }

    // The checkout command sends what is not yet printed first, by the module's print
    // settings (per-line tickets carry no blank lines after the item, per-part and runner
    // tickets two); without the checkout window it says so and keeps the bill stored.
    void checkoutPrintsFirst_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("jobs"); // title:lines, as printed
        QTest::newRow("per line and runner")
            << QStringList{"isPrintToCF=y", "isOnBill=n", "isPrintToDL=y"} << "CP01;1:5,DL01;1:7";
        QTest::newRow("per part") << QStringList{"isPrintToCF=y", "isOnBill=y"} << "CP01;1:7";
        QTest::newRow("none") << QStringList{} << "";
    }
    void checkoutPrintsFirst()
    {
        QFETCH(QStringList, settings);
        fx.settings(settings);
        fx.productionParts();
        open();
        type(QStringLiteral("WM001"));
        const QString k = w->bill().ktsn;
        w->btnCheckout->click();
        QStringList jobs;
        for (const TicketJob& j : printer.jobs)
            jobs << j.title + u':' + QString::number(j.lines.size());
        QTEST(jobs.join(u','), "jobs");
        QCOMPARE(checkout->bills, QStringList{k});
    }
    void checkoutNotAvailable()
    {
        open(false);
        type(QStringLiteral("WM001"));
        w->btnCheckout->click();
        QCOMPARE(fx.app->prompt.last(), U("结帐窗口暂不可用,本单已保存为未结帐单!"));
        QCOMPARE(stored(), number(1) + QStringLiteral("/0/y"));
    }

    // The cancel rules: which dialog asks, what an abandoned dialog leaves, and the approver
    // and reason written on the bill.
    void cancelRules_data()
    {
        QTest::addColumn<QString>("audit");  // isItemCancelAudit
        QTest::addColumn<QString>("cancel"); // isItemCancel
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("written"); // status/approver/reason, or as it was
        QTest::newRow("neither") << "n" << "n" << true << "" << U("2/孙售票/没说明原因");
        QTest::newRow("reason, given") << "y" << "n" << true << "TFrmPub_CancelReason"
                                       << U("2/孙售票/上错菜");
        QTest::newRow("reason, abandoned") << "y" << "n" << false << "TFrmPub_CancelReason"
                                           << "0//";
        QTest::newRow("approver, given") << "n" << "y" << true << "TFrmSys_CardAuditLogin"
                                         << U("2/王经理/没说明原因");
        QTest::newRow("approver, abandoned") << "n" << "y" << false << "TFrmSys_CardAuditLogin"
                                             << "0//";
        QTest::newRow("both, given") << "y" << "y" << true << "TFrmSys_CardAuditLogin"
                                     << U("2/王经理/上错菜");
        QTest::newRow("both, abandoned") << "y" << "y" << false << "TFrmSys_CardAuditLogin"
                                         << "0//";
    }
    void cancelRules()
    {
        QFETCH(QString, audit);
        QFETCH(QString, cancel);
        QFETCH(bool, answered);
        fx.settings({QStringLiteral("isItemCancelAudit=") + audit, QStringLiteral("isItemCancel=") + cancel});
        fx.app->dialogs.on("TFrmPub_CancelReason", [answered](QDialog& d) {
            static_cast<TFrmPub_CancelReason&>(d).ChosenReason = answered ? U("上错菜") : "n";
            return int(QDialog::Accepted);
        });
        QString kind;
        fx.app->dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            kind = a.AuditCode;
            a.AuditResult = answered ? (audit == u"y" ? U("上错菜") : U("没说明原因")) : "n";
            a.AuditOperator = answered ? U("王经理") : QString();
            return int(QDialog::Accepted);
        });
        open();
        type(QStringLiteral("WM001"));
        w->btnCheckout->click(); // stored "0", its checkout row too
        fx.app->dialogs.shown.clear();
        const QString k = w->bill().ktsn;
        w->btnBillCancel->click();
        QFETCH(QString, dialog);
        QCOMPARE(fx.app->dialogs.shown, dialog.isEmpty() ? QStringList{} : QStringList{dialog});
        if (dialog == u"TFrmSys_CardAuditLogin")
            QCOMPARE(kind, QStringLiteral("ItemCancel"));
        QTEST(fx.rows(QStringLiteral("SELECT Status, KeyAuditOperator, KeyAuditMemo FROM "
                                     "CY_OpenDisk WHERE KTSN = :k"),
                      {{"k", k}}),
              "written");
        QCOMPARE(w->bill().ktsn == k, !answered);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = :k"), {{"k", k}}),
                 answered ? 0 : 1);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE isCancel = 'y'")),
                 answered ? 1 : 0);
    }

    // A bill recalled elsewhere is refused with a message and the window keeps its bill.
    void recallOfABillHeldElsewhere()
    {
        open();
        type(QStringLiteral("WM001"));
        key(Qt::Key_F5);
        const QString held = number(1);
        fx.db().exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'TICKET2'"));
        lists(QStringLiteral("pick"));
        key(Qt::Key_F3);
        QCOMPARE(fx.app->prompt.last(), TakeawayBillLogic::message(TakeawayBillLogic::Take::HeldElsewhere));
        QCOMPARE(w->bill().ktsn, number(2));
        QCOMPARE(stored(), held + QStringLiteral("/3/y"));
    }

    // "*": beyond GNumberMinute, without the right, the approval "ChangeNumber" comes
    // before the keypad; refused, nothing changes. The quantity field refuses no number.
    void quantityKeypad()
    {
        fx.settings({QStringLiteral("GNumberMinute=5")});
        open();
        type(QStringLiteral("WM001"));
        fx.app->clock.set(fx.app->clock.now().addSecs(600));
        bool approve = false;
        fx.app->dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            [&] { QCOMPARE(a.AuditCode, QStringLiteral("ChangeNumber")); }();
            a.AuditResult = approve ? "y" : "n";
            a.AuditOperator = approve ? U("王经理") : QString();
            return int(QDialog::Accepted);
        });
        fx.app->dialogs.on("TFrmPub_NumberKeyboard", [](QDialog& d) {
            auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
            pad.InputText = "3";
            pad.InputValue = 3;
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w->EdtItemCode, Qt::Key_Asterisk, Qt::NoModifier);
        QCOMPARE(fx.app->dialogs.shown, QStringList{"TFrmSys_CardAuditLogin"});
        QCOMPARE(fx.rows(QStringLiteral("SELECT Number FROM CY_BuyDish")), QStringLiteral("1"));
        approve = true;
        w->btnChangNumber->click();
        QCOMPARE(fx.app->dialogs.shown.last(), QStringLiteral("TFrmPub_NumberKeyboard"));
        QCOMPARE(fx.rows(QStringLiteral("SELECT Number FROM CY_BuyDish")), QStringLiteral("3"));
        QCOMPARE(w->LabelMoneyHint->text(), U(" 笔数:1 应收:84 赠送:0 "));

        w->EdtChangeNumber->setFocus();
        w->EdtChangeNumber->setText(QStringLiteral("x"));
        QTest::keyClick(w->EdtChangeNumber, Qt::Key_Return);
        QCOMPARE(fx.app->prompt.last(), U("输入不合法,请输入合法的实数!"));
    }

    // What the quantity box does with what is typed there after a code: the next code
    // goes on in the code box; the quantity standing is confirmed without an approval even
    // when a change would need one; a quantity no desk sells at once is asked (No by
    // default), by the box and by the keypad.
    void quantityBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byPad");
        QTest::addColumn<int>("minutesLater");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QStringList>("said");
        const QStringList asked{U("数量1000过大,确认是否继续?")};
        QTest::newRow("next code") << "WM002" << false << 0 << false << "1|1" << QStringList();
        QTest::newRow("Enter keeps 1, late") << "" << false << 10 << false << "1" << QStringList();
        QTest::newRow("999") << "999" << false << 0 << false << "999" << QStringList();
        QTest::newRow("1000, No") << "1000" << false << 0 << false << "1" << asked;
        QTest::newRow("1000, Yes") << "1000" << false << 0 << true << "1000" << asked;
        QTest::newRow("pad 1000, No") << "1000" << true << 0 << false << "1" << asked;
        QTest::newRow("pad 1000, Yes") << "1000" << true << 0 << true << "1000" << asked;
    }
    void quantityBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byPad);
        QFETCH(int, minutesLater);
        QFETCH(bool, yes);
        QFETCH(QString, numbers);
        QFETCH(QStringList, said);
        fx.settings({QStringLiteral("GNumberMinute=5")});
        open();
        w->EdtItemCode->setFocus();
        QTest::keyClicks(w->EdtItemCode, QStringLiteral("WM001"));
        QTest::keyClick(w->EdtItemCode, Qt::Key_Return);
        fx.app->clock.set(fx.app->clock.now().addSecs(60 * minutesLater));
        fx.app->prompt.answer(yes);
        if (byPad) {
            fx.app->dialogs.on("TFrmPub_NumberKeyboard", [typed](QDialog& d) {
                auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
                pad.InputText = typed;
                pad.InputValue = typed.toDouble();
                return int(QDialog::Accepted);
            });
            QTest::keyClick(w->EdtChangeNumber, Qt::Key_Asterisk, Qt::NoModifier);
        } else {
            // Each key to whatever holds the focus, as the cashier's keyboard does.
            for (const QChar ch : typed)
                QTest::keyClick(w->focusWidget(), ch.toLatin1());
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(fx.app->prompt.texts(), said);
        QCOMPARE(fx.rows(QStringLiteral("SELECT Number FROM CY_BuyDish WHERE isCancel = 'n' ORDER BY DishSN")), numbers);
        if (!byPad)
            QCOMPARE(fx.app->dialogs.shown, QStringList()); // no approval asked
        if (!byPad && !said.isEmpty() && !yes) {
            QCOMPARE(w->focusWidget(), w->EdtChangeNumber);
            w->resize(test::kDeskScreen);
            QVERIFY(test::saveScreenshotWithMessage(w.get(), said.first(), Prompt::Icon::Warning,
                                                    QStringLiteral("takeaway-large-quantity")));
        }
        else if (typed != u"WM002")
            QCOMPARE(w->focusWidget(), w->EdtItemCode);
    }

    // Several items found: the pick list opens, Enter in it adds the chosen item and closes
    // it. None found: the message. An item button adds one unit of its item.
    void codeEntryAndButtons()
    {
        open();
        type(QStringLiteral("WM"));
        QVERIFY(w->GboxItem->isVisible());
        w->ChoiceItemDbGrid->selectRow(1);
        QTest::keyClick(w->ChoiceItemDbGrid, Qt::Key_Return);
        QVERIFY(!w->GboxItem->isVisible());
        QCOMPARE(w->bill().lines.size(), 1);
        QCOMPARE(rowText(w->bill().lines.first(), "DishSN"), QStringLiteral("WM002"));
        type(QStringLiteral("NOSUCH"));
        QCOMPARE(fx.app->prompt.last(), U("该项目不存在,请重输!"));
        type(QStringLiteral("wsjc"));
        QCOMPARE(fx.app->prompt.last(), U("请重新输入!"));
        // T1 is the first type, its first dish on D1.
        QCOMPARE(w->ItemPanel->keyAt(0), QStringLiteral("WM001"));
        w->ItemPanel->button(0)->click();
        QCOMPARE(w->bill().lines.size(), 2);
        w->TypePanel->button(2)->click(); // the drinks
        QCOMPARE(w->CurKind, QStringLiteral("WAT"));
        w->ItemPanel->button(0)->click();
        QCOMPARE(rowText(w->bill().lines.last(), "DishTypeFlag"), QStringLiteral("WAT"));
    }

    // Codes typed one after another, each with Enter, wherever the focus has gone: every
    // one is a line, and the focus is back in the code box for the next.
    void threeCodesOneAfterAnother()
    {
        open();
        w->EdtItemCode->setFocus();
        // Each code is followed by its quantity, confirmed with Enter, as the centre asks.
        for (const char* code : {"WM001", "WM002", "WM004"}) {
            QCOMPARE(w->focusWidget(), w->EdtItemCode);
            QTest::keyClicks(w->EdtItemCode, QLatin1String(code));
            QTest::keyClick(w->EdtItemCode, Qt::Key_Return);
            QCOMPARE(w->focusWidget(), w->EdtChangeNumber);
            QTest::keyClick(w->EdtChangeNumber, Qt::Key_Return);
        }
        QCOMPARE(fx.app->prompt.texts(), QStringList());
        QCOMPARE(w->bill().lines.size(), 3);
        QCOMPARE(w->focusWidget(), w->EdtItemCode);
    }

    // A function key is named on one button only.
    void eachKeyHasOneCaption()
    {
        open();
        QMap<QString, QStringList> captions;
        const QRegularExpression key(QStringLiteral("\\bF\\d+\\b"));
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            auto m = key.match(b->text());
            if (m.hasMatch())
                captions[m.captured()] << b->text().simplified();
        }
        QVERIFY(captions.contains("F3"));
        for (auto it = captions.cbegin(); it != captions.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key() + ": " + it.value().join(", ")));
        QCOMPARE(captions.value("F3"), QStringList{U("F3 取单")});
    }

    // The centre with a bill of several lines, and the two lists, over the demo venue.
    void screenshot()
    {
        fx.app.reset();
        fx.app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*fx.app);
        lists(QStringLiteral("leave"));
        open(false);
        // The takeaway dishes, after the door tickets of the item list.
        QCOMPARE(w->TypePanel->keyAt(1), QStringLiteral("WM01NOR"));
        w->TypePanel->button(1)->click();
        for (int i = 0; i < 4; ++i)
            w->ItemPanel->button(i)->click();
        w->TypePanel->button(2)->click();
        w->ItemPanel->button(0)->click(); // fried rice, its water and soup
        QCOMPARE(w->bill().lines.size(), 7);
        w->resize(1366, 700);
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("takeaway-centre")));
        TFrmXD_NoCheckBill open(fx.app->ctx());
        open.show();
        QVERIFY(!open.loaded().isEmpty());
        QVERIFY(test::saveScreenshot(&open, QStringLiteral("takeaway-open-bills-demo")));
        TFrmXD_GetCheckBill settled(fx.app->ctx());
        settled.BusinessDate = w->CurBusinessDate;
        settled.show();
        settled.EdtCKSN->setText(fx.db().scalar(QStringLiteral(
            "SELECT CKSN FROM CY_CheckOut WHERE MokuanID = 'JSF' AND isCheckOut = 'y' AND KTSN "
            "LIKE 'KJSF%' ORDER BY CKSN LIMIT 1")).toString());
        settled.EdtCKSNEnter();
        QCOMPARE(settled.bills().size(), 1);
        QVERIFY(test::saveScreenshot(&settled, QStringLiteral("takeaway-settled-bills-demo")));
    }
};

KORVANE_TEST_CLASS(TstWaiMaiCenter)
#include "tst_waimaicenter.moc"
