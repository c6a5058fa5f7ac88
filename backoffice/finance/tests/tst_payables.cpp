/*
 * Exercises purchase payments against a fresh test application per case, first through
 * CsCheckoutLogic alone and then through the payment and payables windows. A case seeds a provider
 * and its bills by SQL, lets the logic list them, adjusts the ticks, pays, and reads the bill,
 * provider, account and journal tables back. The order open, setChosen, AllocatePurchasePayment
 * matters because the payment is checked against what was listed. The race cases run two stations
 * on separate connections and use meetings and gates to force the overlap they are about.
 */
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/finance/CsCheckoutLogic.h"
#include "backoffice/finance/Playment.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <thread>

using namespace korvane;
using namespace korvane::finance;

// Purchase payments spread over a provider's audited open bills, with the document and the
// posting out of CKCG; the payables list.
class TstPayables : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    QString hotel, op;
    // The fixed time that init sets on the clock and that the cases pay at. Due dates in the cases
    // are chosen around this day, so moving it changes which bills count as overdue.
    const QDateTime when{QDate(2024, 3, 10), QTime(10, 0)};
    Db& db() { return app->branch(); }
    static Money m(const QString& t) { return Money::fromString(t); }
    Money money(const QString& sql, const Params& p = {})
    {
        // Rounds to four decimals so that a sum computed by the database compares equal to a Money
        // made from text.
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }
    FinanceWho who(const QString& station = QStringLiteral("CW1"))
    {
        return {hotel, QStringLiteral("总店"), QStringLiteral("王会计"), station};
    }
    // Bills B1, B2 ... of the provider, audited and open, due on the given days.
    void provider(const QString& id, const QStringList& amounts, const QString& prepay = "0",
                  const QStringList& due = {})
    {
        // Adds up the bills while they are inserted, so the provider's NowMoney starts equal to
        // the sum of its open bills: 100 and 200 give 300. The checks after a payment subtract
        // from that figure.
        Money owed;
        for (int i = 0; i < amounts.size(); ++i) {
            owed += m(amounts[i]);
            // Bill types alternate between CG and ZBD, so a case with two bills covers both. A
            // bill without an entry in due gets an empty LimitDate, because value(i) returns an
            // empty string past the end of the list. The IDs are the provider's ID plus B1, B2 and
            // so on, which keeps them distinct between providers.
            db().exec(
                "INSERT INTO CK_GoodsChange (BillID, BillType, ProviderID, ProviderName, SumMoney,"
                " CheckOutMoney, isCheckOut, isAudit, isDbID, LimitDate, CreateDate) VALUES (:b,"
                " :t, :p, :n, :s, 0, 'n', 'y', 'n', :l, '2024-03-05')",
                {{"b", QString("%1B%2").arg(id).arg(i + 1)},
                 {"t", i % 2 ? "ZBD" : "CG"},
                 {"p", id},
                 {"n", QStringLiteral("供应商") + id},
                 {"s", amounts[i]},
                 {"l", due.value(i)}});
        }
        db().exec("INSERT INTO CK_Provider (ProviderID, ProviderName, NowMoney, YfkTxkMoney) VALUES"
                  " (:p, :n, :o, :y)",
                  {{"p", id},
                   {"n", QStringLiteral("供应商") + id},
                   {"o", owed.toSqlValue()},
                   {"y", prepay}});
    }
    // Ticks or unticks a row of the payment window's grid and posts it with 合计应付.
    static void tick(TFrmCW_CsCheckout& w, int row, bool on)
    {
        // Sets the check state through the grid's model, as a click in the first column would, and
        // then presses the sum button so that the totals shown follow the ticks. The QVERIFY
        // leaves only this helper when it fails; the calling test runs on.
        DatasetModel* model = w.BillGrid->datasetModel();
        QVERIFY(model->setData(model->index(row, 0), on ? Qt::Checked : Qt::Unchecked,
                               Qt::CheckStateRole));
        w.BtnSum->click();
    }
    // Gives each bill as "CheckOutMoney/isCheckOut" in BillID order, for instance "150/n" for a
    // bill of 200 that is paid in part. BillID sorts as text, so the order matches the seeding for
    // up to nine bills.
    QStringList bills(const QString& id)
    {
        QStringList out;
        QSqlQuery q = db().query("SELECT CheckOutMoney, isCheckOut FROM CK_GoodsChange WHERE"
                                 " ProviderID = :p ORDER BY BillID",
                                 {{"p", id}});
        while (q.next())
            out << Money::fromVariant(q.value(0)).toString(0) + u'/' + q.value(1).toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        op = app->addOperator("0101", QStringLiteral("王会计"), "pw", {204});
        // The hotel is written to the account before loginAs, so the login already finds it. It is
        // read back below because who() passes it to the logic.
        db().exec("UPDATE Sys_Account SET HotelID = 'H01' WHERE OpLsh = :o", {{"o", op}});
        app->loginAs(op);
        // The clock is detached from the server's time before it is set; the dates and numbers the
        // cases compare depend on it staying at when.
        app->clock.followsServer = false;
        app->clock.set(when);
        hotel =
            db().scalar("SELECT HotelID FROM Sys_Account WHERE OpLsh = :o", {{"o", op}}).toString();
    }
    // Drops the whole application after each case, so accounts, journal lines and bills of one
    // case cannot change the totals of the next.
    void cleanup() { app.reset(); }

    void payments_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("prepayAfter");
        const QString ok = QStringLiteral("付款成功!");
        // 100 owed less the prepayment of 30 leaves 70 to pay. The bill is still settled in full,
        // and the prepayment is used up.
        QTest::newRow("70 with a prepayment of 30") << QStringList{"100"} << "y"
                                                    << "30"
                                                    << "70" << ok << QStringList{"100/y"} << "0";
        // The money goes down the bills in list order: 100 settles the first, the remaining 150
        // goes to the second, which stays open because it is for 200.
        QTest::newRow("250 over 100 and 200")
            << QStringList{"100", "200"} << "yy"
            << "0"
            << "250" << ok << QStringList{"100/y", "150/n"} << "0";
        // The bills take 300 of the 400; the 100 left over becomes prepayment.
        QTest::newRow("400 over 100 and 200")
            << QStringList{"100", "200"} << "yy"
            << "0"
            << "400" << ok << QStringList{"100/y", "200/y"} << "100";
        QTest::newRow("an unticked bill stays open")
            << QStringList{"100", "200"} << "ny"
            << "0"
            << "200" << ok << QStringList{"0/n", "200/y"} << "0";
        // 100 less a prepayment of 150 is -50, so the payment is refused whatever amount is
        // entered, and the prepayment stays at 150.
        QTest::newRow("a payable below 0")
            << QStringList{"100"} << "y"
            << "150"
            << "10" << QStringLiteral("应付金额小于0,不能操作!") << QStringList{"0/n"} << "150";
        QTest::newRow("a negative amount")
            << QStringList{"100"} << "y"
            << "0"
            << "-10" << QStringLiteral("请输入今支付金额!") << QStringList{"0/n"} << "0";
        QTest::newRow("0") << QStringList{"100"} << "y"
                           << "0"
                           << "0" << QStringLiteral("请输入今支付金额!") << QStringList{"0/n"}
                           << "0";
    }
    void payments()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, ticks);
        QFETCH(QString, prepay);
        QFETCH(QString, paid);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        QFETCH(QString, prepayAfter);
        provider("P1", amounts, prepay);
        const Money owedBefore = money("SELECT NowMoney FROM CK_Provider");
        CsCheckoutLogic logic(db(), who());
        QVERIFY(logic.open("P1", QStringLiteral("供应商P1"), when.date()));
        // Sets each listed bill from its character in ticks, 'y' or 'n'. The listing starts with
        // the bills ticked, so an 'n' is what makes the difference here.
        for (int i = 0; i < ticks.size(); ++i)
            logic.setChosen(logic.bills()[i].billId, ticks[i] == u'y');
        PaymentForm form;
        form.paid = paid;
        form.checkTypeId = "XianJin";
        form.checkTypeName = QStringLiteral("现金");
        const PaymentOutcome out = logic.AllocatePurchasePayment(form, when);
        QCOMPARE(out.message, message);
        QCOMPARE(bills("P1"), after);
        QCOMPARE(money("SELECT YfkTxkMoney FROM CK_Provider"), m(prepayAfter));
        // A refusal must leave no trace: the debt is as before and no finance document exists. The
        // bills and the prepayment were already compared above for both outcomes.
        if (!out.ok) {
            QCOMPARE(money("SELECT NowMoney FROM CK_Provider"), owedBefore);
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_InOutRec").toInt(), 0);
            return;
        }
        // What the provider is owed falls by the money paid, not by the amount settled. With 70
        // paid and 30 taken from the prepayment, NowMoney goes from 100 to 30; with 400 paid on
        // 300 it goes to -100.
        const Money owedAfter = owedBefore - m(paid);
        QCOMPARE(money("SELECT NowMoney FROM CK_Provider"), owedAfter);
        // The account did not exist before this payment, so its balance is the payment alone with
        // a minus sign.
        QCOMPARE(money("SELECT YeMoney FROM CW_Account WHERE AccountID = 'CKCG'"), -m(paid));
        // The system account the first payment stores: outside the account list.
        QCOMPARE(
            db().scalar("SELECT AccountName || '|' || AccountType || '|' || ShuiMing || '|' ||"
                        " Memo || '|' || isStop || '|' || COALESCE(Status, '') || '|' ||"
                        " COALESCE(EndDate, '') || '|' || COALESCE(MokuanID, '') || '|' ||"
                        " CreateDate || '|' || Operator FROM CW_Account WHERE AccountID = 'CKCG'")
                .toString(),
            QStringLiteral(
                "仓库采购|现金帐户|仓库采购结算|系统自动创建类型|n||||2024-03-10|王会计"));
        // The journal line is found through the document's ID, which ties the two records together
        // and shows that the money left under that document.
        QCOMPARE(money("SELECT MoneyOut FROM CW_BookOfAccount WHERE LinkBillID = :b",
                       {{"b", logic.documentId()}}),
                 m(paid));
        // Joins the columns into one string so that a single comparison covers them. The tail
        // reads "out", then "y" for the status, then the provider P1.
        QCOMPARE(db().scalar("SELECT InOutTypeID || KeMuID || InOutMode || Status || ClientID FROM"
                             " CW_InOutRec WHERE BillID = :b",
                             {{"b", logic.documentId()}})
                     .toString(),
                 QString("CGFK00020002outyP1"));
        // The document keeps the provider's balance as it stands after the payment, the same
        // figure as NowMoney now.
        QCOMPARE(money("SELECT ClientLinkValue FROM CW_InOutRec"), owedAfter);
        QCOMPARE(money("SELECT SumMoney FROM CW_InOutRec"), m(paid));
    }

    // The overdue node lists the bills due before today, not those due today or later,
    // nor a bill without a due date.
    void overdueBills()
    {
        provider("P1", {"10", "20", "30", "40"}, "0",
                 {"2024-03-09", "2024-03-10", "2024-03-11", ""});
        PlaymentLogic logic(db());
        // Today is 10 March, so of the due dates 9, 10 and 11 March and none, just the first is
        // past.
        logic.openOverdue(when.date());
        QCOMPARE(logic.qryBills.rowCount(), 1);
        QCOMPARE(logic.qryBills.text("BillID"), QString("P1B1"));
        // The seeded bills all carry the creation date 5 March, which lies inside 1 to 10 March.
        // All four therefore appear here, whatever their due dates.
        logic.openPayables(QDate(2024, 3, 1), when.date(), "P1");
        QCOMPARE(logic.qryBills.rowCount(), 4);
    }

    // Two stations list one provider's bills and pay at once: one payment lands, the other
    // finds the bills changed, writes nothing and lists them again.
    void twoStationsPayOneProvider()
    {
        const int rounds = 8;
        for (int r = 0; r < rounds; ++r)
            provider(QString("R%1").arg(r), {"100", "100"});
        // Holds both stations until each has listed the bills. Without it one could pay before the
        // other lists, and the second would then see a single open bill and pay it without any
        // conflict.
        test::Meeting listed(2);
        const QList<QStringList> results = test::Race(db().settings(), 2).run(
            rounds,
            [&](Db& d, int station, int round) {
                CsCheckoutLogic logic(d, who(QString("CW%1").arg(station)));
                if (!logic.open(QString("R%1").arg(round), "R", when.date()))
                    return QStringLiteral("no provider");
                if (!listed.arrive())
                    return QStringLiteral("the other station never listed");
                const PaymentOutcome out =
                    logic.AllocatePurchasePayment({"100", "XianJin", QStringLiteral("现金")}, when);
                if (out.ok)
                    return QStringLiteral("paid");
                // The loser must ask for a reload and hold the fresh list: of two bills of 100 one
                // is settled, so one remains. Otherwise its message is returned, which makes the
                // count below fail.
                return out.reload && logic.bills().size() == 1 ? QStringLiteral("reloaded")
                                                               : out.message;
            },
            [&](int) { listed.reset(); });
        // Each round has to give one of each. Two payments in one round, or two refusals, would
        // put at least one of these totals off.
        QCOMPARE(test::Race::count(results, "paid"), rounds);
        QCOMPARE(test::Race::count(results, "reloaded"), rounds);
        for (int r = 0; r < rounds; ++r)
            QCOMPARE(bills(QString("R%1").arg(r)), (QStringList{"100/y", "0/n"}));
        // Each provider started at 200 and was paid 100 once, so eight rounds leave 800 owed and
        // the account at -800.
        QCOMPARE(money("SELECT SUM(NowMoney) FROM CK_Provider"), Money::fromInt(100 * rounds));
        QCOMPARE(money("SELECT YeMoney FROM CW_Account WHERE AccountID = 'CKCG'"),
                 Money::fromInt(-100 * rounds));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), rounds);
    }

    // The ticks belong to the window: another station's window re-ticking the same bills
    // changes neither what this one shows nor what its payment settles.
    void paymentSettlesTheTicksShown()
    {
        provider("P1", {"100", "200"});
        TFrmCW_CsCheckout mine(app->ctx());
        mine.ProviderID = "P1";
        mine.ProviderName = QStringLiteral("供应商P1");
        mine.show();
        // Row 1 is the bill of 200; without it the total falls from 300 to 100.
        tick(mine, 1, false);
        QCOMPARE(mine.EdtSingle->text(), QString("100.00"));

        test::StationContext station(*app, "CW2");
        station.loginAs(op);
        {
            // The second window lives in a scope of its own and is closed before the first one
            // pays. It opens showing 300, which proves that the untick in the first window did not
            // reach it.
            TFrmCW_CsCheckout theirs(station.ctx());
            theirs.ProviderID = "P1";
            theirs.ProviderName = QStringLiteral("供应商P1");
            theirs.show();
            QCOMPARE(theirs.EdtSingle->text(), QString("300.00"));
            // Leaves the opposite choice in the other window: the bill of 100 out, the bill of 200
            // in. Had the ticks been shared, the payment below would go to the second bill.
            tick(theirs, 0, false);
            tick(theirs, 1, true);
            QCOMPARE(theirs.EdtSingle->text(), QString("200.00"));
        }

        mine.EdtPaid->setText("100");
        mine.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("付款成功!"));
        // The 100 goes to the first bill, the one this window shows ticked, and leaves 300 - 100 =
        // 200 owed.
        QCOMPARE(bills("P1"), (QStringList{"100/y", "0/n"}));
        QCOMPARE(money("SELECT NowMoney FROM CK_Provider"), m("200"));
    }

    // One station pays the bill its window ticks while another keeps re-ticking the
    // provider's bills in its own window: the payment settles exactly the bill shown
    // ticked, or is refused with nothing written.
    void reTickingWhilePaying()
    {
        const int rounds = 10;
        for (int r = 0; r < rounds; ++r)
            provider(QString("T%1").arg(r), {"100", "200"});
        // Two waits with different jobs: the meeting makes both stations list first, the gate
        // holds the payment back until the other window has ticked. The flag tells the ticking
        // station to stop.
        test::Meeting listed(2);
        test::Gate reTicked;
        std::atomic<bool> paid{false};
        const QList<QStringList> results = test::Race(db().settings(), 2).run(
            rounds,
            [&](Db& d, int station, int round) {
                CsCheckoutLogic logic(d, who(QString("CW%1").arg(station)));
                if (!logic.open(QString("T%1").arg(round), "T", when.date()))
                    return QStringLiteral("no provider");
                const QString first = logic.bills().value(0).billId;
                const QString second = logic.bills().value(1).billId;
                if (station == 0) {
                    // Leaves just the bill of 100 ticked, so the payment of 100 below matches it
                    // exactly.
                    logic.setChosen(second, false);
                    logic.SumChosenPurchaseBills();
                }
                if (!listed.arrive())
                    return QStringLiteral("the other station never listed");
                if (station == 1) {
                    // The grid's row posts and 合计应付, over and over while the other pays.
                    for (int i = 0; i < 200 && !paid; ++i) {
                        // The first pass ticks the second bill and unticks the first, the reverse
                        // of what the paying station holds; the passes then alternate. The loop
                        // ends after 200 passes or once the payment has returned.
                        logic.setChosen(first, i % 2 != 0);
                        logic.setChosen(second, i % 2 == 0);
                        logic.SumChosenPurchaseBills();
                        reTicked.open();
                    }
                    return QStringLiteral("ticked");
                }
                // Pays once the other window has ticked the other way at least once.
                if (!reTicked.wait())
                    return QStringLiteral("the other station never ticked");
                const PaymentOutcome out =
                    logic.AllocatePurchasePayment({"100", "XianJin", QStringLiteral("现金")}, when);
                // Set after a refusal too, since the ticking station has nothing left to disturb
                // in either case.
                paid = true;
                return out.ok ? QStringLiteral("paid") : out.message;
            },
            [&](int) {
                // All three must be put back between rounds. A flag left at true would end the
                // ticking loop before its first pass, so the gate would not open.
                listed.reset();
                reTicked.reset();
                paid = false;
            },
            [&](int round) {
                const QString id = QString("T%1").arg(round);
                const QStringList after = bills(id);
                // Two outcomes are allowed: the first bill settled, or nothing written. Money on
                // the second bill would mean that the other window's ticks had been used.
                QVERIFY2(after == (QStringList{"100/y", "0/n"}) ||
                             after == (QStringList{"0/n", "0/n"}),
                         qPrintable(after.join(' ')));
                const Money owed =
                    money("SELECT NowMoney FROM CK_Provider WHERE ProviderID = :p", {{"p", id}});
                // Ties the provider's debt to the bills: 300 less 100 when the payment landed, the
                // full 300 when it was refused.
                QCOMPARE(owed, after[0] == u"100/y" ? m("200") : m("300"));
            });
        int landed = 0;
        for (const QStringList& round : results) {
            // Results are indexed by station: 0 pays, 1 ticks. A timeout text from either station
            // fails these comparisons.
            QCOMPARE(round.value(1), QString("ticked"));
            if (round.value(0) == u"paid")
                ++landed;
            else
                QCOMPARE(round.value(0), QStringLiteral("付款失败!"));
        }
        // The number of landed payments may differ from run to run, so the account is compared
        // with the count found and not with a fixed sum.
        QCOMPARE(money("SELECT YeMoney FROM CW_Account WHERE AccountID = 'CKCG'"),
                 Money::fromInt(-100 * landed));
    }

    // The payables list opens on the overdue bills; 采购付款 pays the current bill's
    // provider and lists again; the payment window prints its voucher.
    void payablesWindows()
    {
        // The bill due on 20 March is not overdue, yet it belongs to P1 and is paid along with the
        // other one when P1 is paid.
        provider("P1", {"100", "200"}, "0", {"2024-03-01", "2024-03-20"});
        provider("P2", {"50"}, "0", {"2024-03-02"});
        // Answers the payment window when BtnPayClick opens it: prints, pays 300, which is both
        // bills of P1, and returns 1 as the dialog's result.
        app->dialogs.on("TFrmCW_CsCheckout", [&](QDialog& d) {
            auto& c = static_cast<TFrmCW_CsCheckout&>(d);
            RecordingTicketPrinter printer;
            c.Printer = &printer;
            c.show();
            c.EdtPaid->setText("300");
            test::saveScreenshot(&c, QStringLiteral("TFrmCW_CsCheckout"));
            c.BtnPrintClick();
            // The printer is a local of this handler, so the window must let go of it before the
            // handler returns.
            c.Printer = nullptr;
            // QCOMPARE contains a plain return, which does not compile in a function returning
            // int; the inner lambda returns void. A failed comparison leaves the inner lambda, and
            // the save below still runs.
            [&] {
                QCOMPARE(printer.jobs.value(0).texts().value(1), QStringLiteral("   采购付款凭证"));
            }();
            c.BtnSaveClick();
            return 1;
        });
        TFrmCW_Playment w(app->ctx());
        w.show();
        QCOMPARE(w.Tv->topLevelItem(1)->childCount(), 2);
        QCOMPARE(w.logic.qryBills.rowCount(), 2); // due 03-01 and 03-02
        // The current row decides whom BtnPayClick pays, so this has to be P1 before the press.
        QCOMPARE(w.logic.qryBills.text("ProviderID"), QString("P1"));
        w.BtnPayClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("付款成功!"));
        QCOMPARE(bills("P1"), (QStringList{"100/y", "200/y"}));
        // With P1 paid, the bill of P2 due on 2 March is the one overdue bill left.
        QCOMPARE(w.logic.qryBills.rowCount(), 1);
        // The wider node shows one row as well: both bills of P1 are settled, including the one
        // due later.
        w.CurrentNode = "all";
        w.ShowBills();
        QCOMPARE(w.logic.qryBills.rowCount(), 1);
        test::saveScreenshot(&w, QStringLiteral("TFrmCW_Playment"));
    }

    // A provider deleted after its bills were made cannot be paid.
    void deletedProvider()
    {
        TFrmCW_CsCheckout c(app->ctx());
        // No provider is seeded in this case, so the ID has no row in CK_Provider, just as after a
        // deletion. The window must say so and leave saving disabled.
        c.ProviderID = "GONE";
        c.show();
        QCOMPARE(app->prompt.last(), QStringLiteral("该供应商被删除,请新增供应商!"));
        QVERIFY(!c.BtnSave->isEnabled());
    }
};

KORVANE_TEST_CLASS(TstPayables)
#include "tst_payables.moc"
