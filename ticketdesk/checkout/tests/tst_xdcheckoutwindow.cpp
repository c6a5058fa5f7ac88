/*
 * Drives the checkout window through its buttons, fields and shortcut keys and checks what it
 * shows, posts, prints and sends to devices. The fixture supplies a fresh bill of 60.00 for each
 * test row, opens the window and records the approvals asked, the amounts the number pad offered,
 * the postings and the print jobs. A typical test writes its settings, calls fx.open(), enters
 * payments with fx.pay() and then compares the widgets with the rows of PaymentTable behind them.
 * Settings read while the window opens must be written before fx.open(). Sums are compared as
 * two-decimal text, just as the cashier sees them.
 */
#include "CheckoutFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "devices/Devices.h"
#include "foundation/report/ReportPreview.h"
#include "frontdesk/shell/CashDrawer.h"
#include "ticketdesk/checkout/ShiftChoice.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }

// The checkout window over a takeaway bill of 60.00: opening, payment entry, the cash
// row, settle and print, the drawer, the template folder, the pole display and the
// change of shift.
class TstXdCheckoutWindow : public QObject {
    Q_OBJECT
    test::CheckoutFixture fx;

    // The received box shows the total of all payment kinds in yuan, so it is the quickest check
    // that a payment was taken or dropped.
    static QString received(TFrmXD_Checkout& w) { return w.EdtAcceptMoney->text(); }

private slots:
    // QTest runs init and cleanup around each data row, not just around each test, so settings,
    // payments and recorded calls don't leak from one row to the next.
    void init() { fx.setUpBill(); }
    // The windows are locals of the test functions and are gone by the time the application they
    // use is destroyed here.
    void cleanup() { fx.app.reset(); }

    void opensWithTheBillsSums()
    {
        auto w = fx.open();
        QCOMPARE(w->dbItemMoney->text(), QStringLiteral("60.00"));
        QCOMPARE(w->dbSumMoney->text(), QStringLiteral("60.00"));
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("60.00"));
        // A rate of 1 means no discount, which is why the due equals the sum.
        QCOMPARE(w->EdtCashAgioRate->text(), QStringLiteral("1"));
        QCOMPARE(w->LblTitle->text(), U(" ★") + w->CurBusinessDate + u' ' + w->CurShiftName);
        QCOMPARE(w->ClientKind, QStringLiteral("NorClient"));
        // Card and credit kinds are paid at their buttons.
        QVERIFY(test::CheckoutFixture::kindButton(*w, QStringLiteral("IdCard"))->isEnabled());
        QVERIFY(test::CheckoutFixture::kindButton(*w, QStringLiteral("GuaZhang"))->isEnabled());
        QVERIFY(test::CheckoutFixture::kindButton(*w, QStringLiteral("XianJin"))->isEnabled());
        // This kind gets no button at all, which is different from a disabled one.
        QCOMPARE(test::CheckoutFixture::kindButton(*w, QStringLiteral("JiCiCard")), nullptr);
    }

    void autoFilledReceivedMoney()
    {
        // With this setting the window opens with the due already entered as received, and the
        // same 60.00 must stand in the cash row, or the box and the payment table would disagree.
        fx.local({QStringLiteral("isAutoWriteGetMoney=y")});
        auto w = fx.open();
        QCOMPARE(received(*w), QStringLiteral("60.00"));
        QCOMPARE(w->logic().PaymentTable.at(test::CheckoutFixture::kindRow(*w, QStringLiteral("XianJin"))).Amount,
                 QStringLiteral("60.00"));
        // Later changes of the due leave it.
        w->dbAppendMoney->setText(QStringLiteral("5"));
        // The surcharge is set from code, so the test runs the calculation itself where a cashier
        // would press Return.
        QVERIFY(w->RecalcTotals());
        QCOMPARE(received(*w), QStringLiteral("60.00"));
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("65.00"));
        // Change is received minus due: 60 - 65 = -5. A negative value means that money is still
        // missing.
        QCOMPARE(w->EdtReturnMoney->text(), QStringLiteral("-5.00"));
    }

    void zeroRemovesAKind()
    {
        auto w = fx.open();
        fx.pay(*w, QStringLiteral("ShuaKa"), QStringLiteral("50"));
        QCOMPARE(received(*w), QStringLiteral("50.00"));
        QCOMPARE(test::CheckoutFixture::kindButton(*w, QStringLiteral("ShuaKa"))->text(), U("刷卡 50.00"));
        // The pad offered the unpaid 60.
        QCOMPARE(fx.padOffers.last(), 60.0);
        // An entered 0 clears the row instead of storing a payment of 0.00: the caption loses its
        // amount and used() turns false.
        fx.pay(*w, QStringLiteral("ShuaKa"), QStringLiteral("0"));
        QCOMPARE(received(*w), QStringLiteral("0.00"));
        QCOMPARE(test::CheckoutFixture::kindButton(*w, QStringLiteral("ShuaKa"))->text(), U("刷卡"));
        QVERIFY(!w->logic().PaymentTable.at(test::CheckoutFixture::kindRow(*w, QStringLiteral("ShuaKa"))).used());
        // Giving up on the pad changes nothing.
        fx.pay(*w, QStringLiteral("ShuaKa"), QStringLiteral("n"));
        QCOMPARE(received(*w), QStringLiteral("0.00"));
    }

    // The pad proposes what is still due after the other kinds' payments: a kind asked
    // again replaces its own amount, as a settled bill opened again shows its payments.
    void proposalIsWhatIsStillDue_data()
    {
        QTest::addColumn<QStringList>("paid"); // kind=amount, in order
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("offer");
        QTest::newRow("nothing paid") << QStringList() << "XianJin" << 60.0;
        QTest::newRow("cash for the rest of a card part")
            << QStringList{"ShuaKa=20"} << "XianJin" << 40.0;
        // The 20 already in cash is left out of the subtraction because the new entry will replace
        // it, so the offer is the full 60 and not 40.
        QTest::newRow("cash asked again") << QStringList{"XianJin=20"} << "XianJin" << 60.0;
        QTest::newRow("card after cash") << QStringList{"XianJin=20"} << "ShuaKa" << 40.0;
        // 60 - 15 = 45. The 50 held by the cash row has no influence on the offer for cash.
        QTest::newRow("both, cash again")
            << QStringList{"ShuaKa=15", "XianJin=50"} << "XianJin" << 45.0;
    }
    void proposalIsWhatIsStillDue()
    {
        QFETCH(QStringList, paid);
        QFETCH(QString, kind);
        QFETCH(double, offer);
        auto w = fx.open();
        for (const QString& p : paid)
            fx.pay(*w, p.section(u'=', 0, 0), p.section(u'=', 1));
        // The pad is cancelled, so this call records an offer without changing the payments.
        fx.pay(*w, kind, QStringLiteral("n"));
        QCOMPARE(fx.padOffers.last(), offer);
    }

    // Cash in use holds what the other kinds leave due after every part, so a settle
    // without touching it gives no change out of a card; cash not in use stays so.
    void cashHoldsWhatIsStillDue_data()
    {
        QTest::addColumn<bool>("autoFill");
        QTest::addColumn<QStringList>("paid"); // kind=amount, in order
        QTest::addColumn<QString>("cash");     // the cash row's amount, empty: not in use
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("change");
        // The cash row starts at 60 and drops to 60 - 20 = 40 once the card is entered; without
        // that the bill would show 80 received and 20 change.
        QTest::newRow("proposed cash, card 20")
            << true << QStringList{"ShuaKa=20"} << "40.00" << "60.00" << "0.00";
        QTest::newRow("proposed cash, card for all") << true << QStringList{"ShuaKa=60"} << ""
                                                     << "60.00" << "0.00";
        // Cash stops at empty and doesn't go negative. The 10 of change comes from the card amount
        // itself.
        QTest::newRow("proposed cash, card above the due")
            << true << QStringList{"ShuaKa=70"} << "" << "70.00" << "10.00";
        // Taking the card back raises cash again from 40 to 60, so cash is worked out from the due
        // each time and not merely reduced.
        QTest::newRow("card taken back") << true << QStringList{"ShuaKa=20", "ShuaKa=0"}
                                         << "60.00" << "60.00" << "0.00";
        // Even a typed 100 gives way: the later card payment resets cash to 60 - 20 = 40, and the
        // change the 100 would have given disappears.
        QTest::newRow("cash typed, then a card")
            << false << QStringList{"XianJin=100", "ShuaKa=20"} << "40.00" << "60.00" << "0.00";
        // The adjustment works upwards too: the typed 30 becomes 60 - 10 = 50.
        QTest::newRow("cash typed, then a signed bill")
            << false << QStringList{"XianJin=30", "QianDan=10"} << "50.00" << "60.00" << "0.00";
        // Cash that was never used isn't filled in, so the bill stays 40 short.
        QTest::newRow("no cash, card 20")
            << false << QStringList{"ShuaKa=20"} << "" << "20.00" << "-40.00";
    }
    void cashHoldsWhatIsStillDue()
    {
        QFETCH(bool, autoFill);
        QFETCH(QStringList, paid);
        QFETCH(QString, cash);
        QFETCH(QString, taken);
        QFETCH(QString, change);
        // Written before the window opens, because the received money is filled in during opening.
        if (autoFill)
            fx.local({QStringLiteral("isAutoWriteGetMoney=y")});
        auto w = fx.open();
        for (const QString& p : paid)
            fx.pay(*w, p.section(u'=', 0, 0), p.section(u'=', 1));
        const PaymentRow row =
            w->logic().PaymentTable.at(test::CheckoutFixture::kindRow(*w, QStringLiteral("XianJin")));
        QCOMPARE(row.Amount, cash);
        // An unused kind shows its bare name; a used one has the amount after a space.
        QCOMPARE(test::CheckoutFixture::kindButton(*w, QStringLiteral("XianJin"))->text(),
                 cash.isEmpty() ? U("现金") : U("现金 ") + cash);
        QCOMPARE(received(*w), taken);
        QCOMPARE(w->EdtReturnMoney->text(), change);
    }

    // The pad's proposal is typed over by its own keys, as a typed digit replaces it.
    void padProposalTypedOver()
    {
        QString shown;
        // The handler runs in place of the cashier when the pad comes up. It notes the proposal
        // before pressing a key, then returns the pad's own result as the dialog's answer.
        fx.app->dialogs.on(QStringLiteral("TFrmPub_NumberKeyboard"), [&](QDialog& d) {
            auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
            pad.show();
            shown = pad.EdtInputNumber->text();
            pad.key(QStringLiteral("5"))->click();
            pad.key(QStringLiteral("0"))->click();
            pad.key(QStringLiteral("ok"))->click();
            return pad.result();
        });
        auto w = fx.open();
        w->btnGcheckClick(test::CheckoutFixture::kindRow(*w, QStringLiteral("ShuaKa")));
        QCOMPARE(shown, QStringLiteral("60.00"));
        // The first digit must replace the proposal. Digits added to the end of 60.00 would give
        // some other amount than 50.00.
        QCOMPARE(received(*w), QStringLiteral("50.00"));
    }

    void foreignCurrencyAtRateSeven()
    {
        fx.db().exec(QStringLiteral("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, "
                                    "ToRmbRate, MokuanID, IsSystem, isStop) VALUES ('MeiYuan', '美元', "
                                    "20, 7, 'Bam', 'n', 'n')"));
        auto w = fx.open();
        // Cash of 4 leaves 56 yuan due, and the pad has to offer it in the kind's own currency: 56
        // / 7 = 8.
        fx.pay(*w, QStringLiteral("XianJin"), QStringLiteral("4"));
        fx.pay(*w, QStringLiteral("MeiYuan"), QStringLiteral("8"));
        QCOMPARE(fx.padOffers.last(), 8.0); // (60 - 4) / 7
        // The table adds payments in yuan: 4 + 8 x 7 = 60. PaidInOtherKinds likewise returns the
        // foreign amount converted, 56.00, and leaves out the cash it is asked about.
        QCOMPARE(received(*w), QStringLiteral("60.00"));
        QCOMPARE(w->PaidInOtherKinds(QStringLiteral("XianJin")).toString(2), QStringLiteral("56.00"));
    }

    // Signed bills up to the due less the other kinds; an approval unless the operator
    // approves himself.
    void auditedKinds_data()
    {
        QTest::addColumn<QString>("ownAudit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("asked");
        // 10 is paid in cash first, so a signed bill may take at most 60 - 10 = 50.
        QTest::newRow("exactly the rest") << "n" << "50" << true << "50.00" << QStringList{"QianDan"};
        // The approval is still on record although the amount is refused, so the question comes
        // before the limit check.
        QTest::newRow("one cent over") << "n" << "50.01" << true << "" << QStringList{"QianDan"};
        QTest::newRow("approval refused") << "n" << "50" << false << "" << QStringList{"QianDan"};
        // The fixture would refuse approval here, yet the payment is accepted and nothing was
        // asked: an operator with isKeyAudit set needs no second person.
        QTest::newRow("operator approves himself") << "y" << "50" << false << "50.00" << QStringList{};
    }
    void auditedKinds()
    {
        QFETCH(QString, ownAudit);
        QFETCH(QString, typed);
        QFETCH(bool, approved);
        QFETCH(QString, amount);
        QFETCH(QStringList, asked);
        fx.settings({QStringLiteral("isQianDanAudit=y")});
        fx.db().exec(QStringLiteral("UPDATE Sys_Account SET isKeyAudit = :a WHERE OpLsh = :o"),
                     {{QStringLiteral("a"), ownAudit}, {QStringLiteral("o"), fx.seller}});
        // The login follows the UPDATE so that the session starts with the changed isKeyAudit.
        fx.app->loginAs(fx.seller);
        fx.approve(approved);
        auto w = fx.open();
        fx.pay(*w, QStringLiteral("XianJin"), QStringLiteral("10"));
        fx.pay(*w, QStringLiteral("QianDan"), typed);
        QCOMPARE(fx.approvals, asked);
        const PaymentRow row = w->logic().PaymentTable.at(test::CheckoutFixture::kindRow(*w, QStringLiteral("QianDan")));
        // A refusal of either sort must leave the row empty, not half filled.
        QCOMPARE(row.Amount, amount);
        if (typed == u"50.01")
            QCOMPARE(fx.app->prompt.last(), U("赠送签单金额超出(应收金额－其它结帐方式的金额和)!"));
        // The approver is stored with the payment, which is checked only where somebody was asked
        // and agreed.
        if (!amount.isEmpty() && !asked.isEmpty())
            QCOMPARE(row.KeyOperator, U("王经理"));
    }

    void recalcCashTakesTheRest()
    {
        auto w = fx.open();
        fx.pay(*w, QStringLiteral("ShuaKa"), QStringLiteral("20"));
        // Typing a total received turns cash into the remainder after the other kinds: 100 - 20 =
        // 80. Here cash may exceed the due, which gives 100 - 60 = 40 change.
        w->EdtAcceptMoney->setText(QStringLiteral("100"));
        QTest::keyClick(w->EdtAcceptMoney, Qt::Key_Return);
        const PaymentRow cash = w->logic().PaymentTable.at(test::CheckoutFixture::kindRow(*w, QStringLiteral("XianJin")));
        QCOMPARE(cash.Amount, QStringLiteral("80.00"));
        QCOMPARE(w->EdtReturnMoney->text(), QStringLiteral("40.00"));
        QCOMPARE(test::CheckoutFixture::kindButton(*w, QStringLiteral("XianJin"))->text(), U("现金 80.00"));
        // Clearing empties every kind and not just cash, so the card row is checked as well.
        w->btnClearClick();
        QCOMPARE(received(*w), QStringLiteral("0.00"));
        QVERIFY(!w->logic().PaymentTable.at(test::CheckoutFixture::kindRow(*w, QStringLiteral("ShuaKa"))).used());
    }

    void typedFieldsRecompute()
    {
        auto w = fx.open();
        w->dbAppendMoney->setFocus();
        w->dbAppendMoney->setText(QStringLiteral("10"));
        QTest::keyClick(w->dbAppendMoney, Qt::Key_Return);
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("70.00"));
        // The window's own focusWidget() is used because it answers even when the window is not
        // the active one, as can happen on a test machine.
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->EdtCashAgioRate));
        // A refused rate shows its message and leaves the last good due of 70.00 in place.
        w->EdtCashAgioRate->setText(QStringLiteral("1.5"));
        QTest::keyClick(w->EdtCashAgioRate, Qt::Key_Return);
        QCOMPARE(fx.app->prompt.last(), U("总金额折扣率不能大于1或小于0!"));
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("70.00"));
        // An emptied rate box is read as 1, no discount, and the box is filled in again to show
        // it.
        w->EdtCashAgioRate->clear();
        QTest::keyClick(w->EdtCashAgioRate, Qt::Key_Return);
        QCOMPARE(w->EdtCashAgioRate->text(), QStringLiteral("1"));
        // 70 is already a multiple of ten, so mode 1 changes nothing here. The next surcharge
        // makes 63.50, which falls to 60.00 with 3.50 recorded as rounding.
        w->CbxLtMoney->setCurrentIndex(1);
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("70.00"));
        w->dbAppendMoney->setText(QStringLiteral("3.5"));
        QTest::keyClick(w->dbAppendMoney, Qt::Key_Return);
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("60.00"));
        QCOMPARE(w->RoundingAmount.toString(2), QStringLiteral("3.50"));
    }

    void settleCopies_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("copies");
        // An empty setting and 0 both still print one copy.
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("3") << "3" << 3;
    }
    void settleCopies()
    {
        QFETCH(QString, setting);
        QFETCH(int, copies);
        fx.local({QStringLiteral("CheckPrintZs=") + setting});
        auto w = fx.open();
        fx.pay(*w, QStringLiteral("XianJin"), QStringLiteral("60"));
        // Plus in the received box settles and prints; Minus, used in the next test, settles
        // without printing.
        QTest::keyClick(w->EdtAcceptMoney, Qt::Key_Plus);
        QCOMPARE(w->Result, QStringLiteral("y"));
        QCOMPARE(fx.posting.calls.size(), 1);
        QCOMPARE(fx.posting.calls.at(0).acceptMoney, QStringLiteral("60.00"));
        // Several copies are one job with a copy count, not several jobs, and the bill is posted
        // once whatever the count.
        QCOMPARE(fx.printer.jobs.size(), 1);
        QCOMPARE(fx.printer.jobs.at(0).copies, copies);
        QVERIFY(fx.printer.jobs.at(0).pages >= 1);
    }

    void settleWithoutPrintAndRefusedPosting()
    {
        auto w = fx.open();
        // When posting is refused the window must stay open with an empty Result, so that the
        // caller doesn't take the bill as settled and the cashier can try again, which the second
        // Minus does.
        fx.posting.answer = false;
        QTest::keyClick(w->EdtAcceptMoney, Qt::Key_Minus);
        QVERIFY(w->Result.isEmpty());
        QVERIFY(w->isVisible());
        fx.posting.answer = true;
        QTest::keyClick(w->EdtAcceptMoney, Qt::Key_Minus);
        QCOMPARE(w->Result, QStringLiteral("y"));
        QVERIFY(fx.printer.jobs.isEmpty());
    }

    void drawer_data()
    {
        QTest::addColumn<QString>("isCashbox");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message");
        // Asked for from the button, a drawer that is switched off gets an explanation. After a
        // settle the same state counts as success and stays silent, so tills without a drawer
        // aren't interrupted on each bill.
        QTest::newRow("off, from the button") << "n" << "" << true << false << "先将本机参数设置中的支持钱箱操作设置为是!";
        QTest::newRow("off, after a settle") << "n" << "" << false << true << "";
        QTest::newRow("no program") << "y" << "" << true << false << "先在本机参数设置中,指定钱箱驱动程序!";
        QTest::newRow("not executable") << "y" << "plain" << true << false << "您没有安装钱箱或您的打印机不支持钱箱!";
        // This file exists and is executable, so its place outside the drivers folder is the one
        // reason left for the refusal.
        QTest::newRow("outside the drivers folder") << "y" << "../outside" << true << false << "您没有安装钱箱或您的打印机不支持钱箱!";
        QTest::newRow("started") << "y" << "drawer" << false << true << "";
    }
    void drawer()
    {
        QFETCH(QString, isCashbox);
        QFETCH(QString, program);
        QFETCH(bool, button);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        auto w = fx.open();
        // The folder is asked from CashDrawer, so the files land where the code under test will
        // look for them.
        const QDir drivers(CashDrawer(fx.app->ctx()).driversDir());
        QDir().mkpath(drivers.path());
        // A QVERIFY that fails in here returns from the lambda alone; the test is marked failed
        // but goes on with the next line.
        const auto file = [&](const QString& path, bool exec) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            if (exec)
                f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        };
        file(drivers.filePath(QStringLiteral("drawer")), true);
        file(drivers.filePath(QStringLiteral("plain")), false);
        file(drivers.filePath(QStringLiteral("../outside")), true);
        // An empty name is passed on as empty. Joined to the folder it would become a path and
        // miss the case of no program set.
        const QString setting = program.isEmpty() ? QString() : drivers.filePath(program);
        // These settings are written after the window has opened, so the drawer code has to read
        // them when the drawer is asked for.
        fx.local({QStringLiteral("isCashbox=") + isCashbox, QStringLiteral("CashboxProgram=") + setting});
        QStringList started;
        // The launcher is replaced to record the path instead of starting a process, and it
        // reports success.
        w->logic().drawerLauncher = [&](const QString& p) {
            started << p;
            return true;
        };
        // Messages from opening the window are dropped, so that last() can only belong to the
        // drawer call.
        fx.app->prompt.clear();
        QCOMPARE(w->OpenCashDrawer(button ? QStringLiteral("y") : QStringLiteral("n")), opened);
        QCOMPARE(fx.app->prompt.last(), message);
        QCOMPARE(started.size(), program == u"drawer" ? 1 : 0);
    }

    void templateFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("folder");
        QTest::newRow("75") << "75" << "75";
        QTest::newRow("58") << "58" << "58";
        // The setting becomes part of a file path, so values that would lead to another folder
        // fall back to 75.
        QTest::newRow("a folder up") << "../x" << "75";
        QTest::newRow("a path") << "a/b" << "75";
        QTest::newRow("empty") << "" << "75";
        // A plain folder name is not enough: without a template inside it, 75 is used as well.
        QTest::newRow("a width without its template") << "114" << "75";
    }
    void templateFolder()
    {
        QFETCH(QString, setting);
        QFETCH(QString, folder);
        fx.local({QStringLiteral("ReportFormat=") + setting});
        // The path comes from the logic class alone, so no window is needed.
        XdCheckoutLogic logic(fx.app->ctx());
        QCOMPARE(logic.templatePath(),
                 fx.app->ctx().programFile(QStringLiteral("ReportFile/%1/XmbCheckoutBill.kvr").arg(folder)));
    }

    // A payment stored in a kind stopped since keeps a button, so a second settle sees it.
    void storedPaymentOfAStoppedKind()
    {
        const QString cksn = fx.db().scalar(QStringLiteral("SELECT CKSN FROM CY_CheckOut WHERE KTSN = :k"),
                                            {{QStringLiteral("k"), fx.ktsn}}).toString();
        // The kind is marked stopped, and so would not be offered on a new bill, but the payment
        // inserted next still refers to it.
        fx.db().exec(QStringLiteral("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, "
                                    "ToRmbRate, MokuanID, IsSystem, isStop) VALUES ('DaiJinQuan', '代金券', "
                                    "21, 1, 'Bam', 'n', 'y')"));
        // The card payment is stored under btnShuaKa and must still be matched to the kind ShuaKa,
        // whose button is checked below.
        fx.db().exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, CKSN, KTSN, CheckTypeID, "
                                    "CheckTypeName, RealMoney, ToRmbRate, CheckoutTime) VALUES ('D1', :c, :k, "
                                    "'DaiJinQuan', '代金券', 15, 1, '10:00'), ('D2', :c, :k, 'btnShuaKa', "
                                    "'刷卡', 20, 1, '10:01')"),
                     {{QStringLiteral("c"), cksn}, {QStringLiteral("k"), fx.ktsn}});
        // Opened after the inserts, because stored payments are loaded as the window opens.
        auto w = fx.open();
        QPushButton* stopped = test::CheckoutFixture::kindButton(*w, QStringLiteral("DaiJinQuan"));
        // Checked before the caption is read, since a kind without a button comes back as a null
        // pointer.
        QVERIFY(stopped);
        QCOMPARE(stopped->text(), U("代金券 15.00"));
        QCOMPARE(test::CheckoutFixture::kindButton(*w, QStringLiteral("ShuaKa"))->text(), U("刷卡 20.00"));
        QCOMPARE(w->logic().usedKindNames, (QStringList{U("代金券"), U("刷卡")}));
        // 15 from the stopped kind and 20 from the card. If the stopped kind were left out, a
        // second settle would count 20.
        QCOMPARE(w->logic().receivedMoney().toString(2), QStringLiteral("35.00"));
    }

    void poleDisplay_data()
    {
        QTest::addColumn<QString>("isClientShow");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("sends");
        // Opening the window sends twice; the last message holds the due.
        QTest::newRow("shown") << "y" << "DIYPOSPDLED8" << 2;
        QTest::newRow("switched off") << "n" << "DIYPOSPDLED8" << 0;
        QTest::newRow("another model") << "y" << "OTHER" << 0;
    }
    void poleDisplay()
    {
        QFETCH(QString, isClientShow);
        QFETCH(QString, model);
        QFETCH(int, sends);
        // Selects the simulated display, so what would go out over the serial port can be read
        // back. It has to be set before the device is requested.
        fx.app->ctx().ini().writeString(QStringLiteral("Devices"), QStringLiteral("PoleDisplay"),
                                        QStringLiteral("sim"));
        fx.local({QStringLiteral("isClientShow=") + isClientShow, QStringLiteral("ClientShowType=") + model,
                  QStringLiteral("ClientShowCom=com3")});
        SimulatedPoleDisplay* pole = fx.app->ctx().devices().poleDisplaySimulation();
        QVERIFY(pole);
        {
            auto w = fx.open();
            QCOMPARE(pole->sent.size(), sends);
            if (sends) {
                QCOMPARE(pole->openedPort, 3);
                // The message is ESC, the letters Q and A, the amount and a carriage return. The
                // hex escape ends at Q because Q is no hex digit.
                QCOMPARE(pole->sent.last(), QByteArray("\x1bQA60.00\r"));
                // A refused value sends nothing.
                w->dbAppendMoney->setText(QStringLiteral("-1"));
                // A refused surcharge must not reach the guest's display, so the number of
                // messages stays where it was.
                QVERIFY(!w->RecalcTotals());
                QCOMPARE(pole->sent.size(), sends);
            }
            w->close();
        }
        // Only a display that was put to use is reset on closing.
        QCOMPARE(pole->resets, sends ? 1 : 0);
        for (const auto& e : fx.app->prompt.entries)
            QVERIFY(e.text != U("初始化固显串口失败!"));
    }

    void poleDisplayThatCannotOpen()
    {
        fx.app->ctx().ini().writeString(QStringLiteral("Devices"), QStringLiteral("PoleDisplay"),
                                        QStringLiteral("sim"));
        fx.local({QStringLiteral("isClientShow=y"), QStringLiteral("ClientShowType=DIYPOSPDLED8")});
        // A display that can't be reached costs one message and nothing more: the window still
        // opens with the right due.
        fx.app->ctx().devices().poleDisplaySimulation()->connected = false;
        auto w = fx.open();
        QCOMPARE(fx.app->prompt.entries.first().text, U("初始化固显串口失败!"));
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("60.00"));
    }

    // The shift chooser refuses a shift the module does not have.
    void shiftChooser_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("answer");
        QTest::newRow("a shift of the module") << U("晚班") << false << "y";
        QTest::newRow("an unknown shift") << U("夜宵班") << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("Esc") << U("晚班") << true << "";
    }
    void shiftChooser()
    {
        QFETCH(QString, typed);
        QFETCH(bool, escape);
        QFETCH(QString, answer);
        // The module's shifts are replaced, so the list holds exactly the two known names whatever
        // data the fixture brings.
        fx.db().exec(QStringLiteral("DELETE FROM Sys_BanCi WHERE MokuanID = 'JSF'"));
        fx.db().exec(QStringLiteral("INSERT INTO Sys_BanCi (BanCiID, MokuanID, BanCiName, ShowOrder) VALUES "
                                    "('J1', 'JSF', '早班', 1), ('J2', 'JSF', '晚班', 2)"));
        TFrmPub_ChoiceBanCi dlg(fx.app->ctx());
        dlg.BusinessDate = QStringLiteral("2024-03-10");
        dlg.ShiftName = U("早班");
        dlg.show();
        QCOMPARE(dlg.EdtBanCiName->count(), 2);
        QCOMPARE(dlg.EdtBanCiName->currentText(), U("早班"));
        // The date differs from the one handed in, so the later check proves that the chosen date
        // is returned and not the preset.
        dlg.EdtBuziDate->setDate(QDate(2024, 3, 9));
        // The combo box accepts free text, which is how a name outside the list can get in.
        dlg.EdtBanCiName->setEditText(typed);
        if (escape)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.btnOKClick();
        QCOMPARE(dlg.Answer, answer);
        // The dialog stays open only after a refused OK, for another attempt; a valid shift and
        // Esc both close it, and Esc leaves Answer empty.
        QCOMPARE(dlg.isVisible(), answer.isEmpty() && !escape);
        if (answer == u"y") {
            QCOMPARE(dlg.ChosenDate, QStringLiteral("2024-03-09"));
            QCOMPARE(dlg.ChosenShift, U("晚班"));
        }
        if (typed == U("夜宵班"))
            QCOMPARE(fx.app->prompt.last(), U("收银班次\"夜宵班\"不存在,请从列表中选择!"));
    }

    // A changed shift is no settle: Esc afterwards leaves the bill to the caller.
    void changeShiftThenEscape()
    {
        // The handler fills in the chooser's answer without showing it; the caller reads the
        // fields once the dialog is accepted.
        fx.app->dialogs.on(QStringLiteral("TFrmPub_ChoiceBanCi"), [](QDialog& d) {
            auto& c = static_cast<TFrmPub_ChoiceBanCi&>(d);
            c.Answer = QStringLiteral("y");
            c.ChosenDate = QStringLiteral("2024-03-09");
            c.ChosenShift = QStringLiteral("晚班");
            return int(QDialog::Accepted);
        });
        auto w = fx.open();
        QTest::keyClick(w->EdtAcceptMoney, Qt::Key_Slash);
        // Slash asks for approval under this name before the chooser opens.
        QCOMPARE(fx.approvals, QStringList{QStringLiteral("ChangeBanCi")});
        QCOMPARE(w->CurBusinessDate, QStringLiteral("2024-03-09"));
        QCOMPARE(w->LblTitle->text(), U(" ★2024-03-09 晚班"));
        QTest::keyClick(w->EdtAcceptMoney, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        // Result stays empty although the shift was changed, so the caller can't mistake the
        // change for a settled bill.
        QCOMPARE(w->Result, QString());
        // Refused approval: no chooser.
        fx.approve(false);
        auto again = fx.open();
        // The first half has already brought up a chooser, so the list is emptied before checking
        // that none appears.
        fx.app->dialogs.shown.clear();
        again->btnChangeBanCiClick();
        QVERIFY(!fx.app->dialogs.shown.contains(QStringLiteral("TFrmPub_ChoiceBanCi")));
    }

    void screenshot()
    {
        fx.app->ctx().cyDm().qrySys_System.open();
        auto w = fx.open();
        // A card part of 20 and 100 received fill the payment, cash and change fields, so the
        // picture shows a bill in use.
        fx.pay(*w, QStringLiteral("ShuaKa"), QStringLiteral("20"));
        w->EdtAcceptMoney->setText(QStringLiteral("100"));
        QTest::keyClick(w->EdtAcceptMoney, Qt::Key_Return);
        QVERIFY(test::fitsDeskScreen(w.get()));
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("xdcheckout-amounts")));
        // End switches to the preview page, which must hold at least one page before the second
        // picture is taken.
        QTest::keyClick(w->EdtAcceptMoney, Qt::Key_End);
        QCOMPARE(w->pgc->currentWidget(), w->tbPreview);
        QVERIFY(w->frPreview->pageCount() >= 1);
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("xdcheckout-preview")));
    }
};

KORVANE_TEST_CLASS(TstXdCheckoutWindow)
#include "tst_xdcheckoutwindow.moc"
