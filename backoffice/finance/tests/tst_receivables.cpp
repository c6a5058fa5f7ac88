#include "Race.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/finance/Gathering.h"
#include "backoffice/finance/GatheringLogic.h"
#include "backoffice/finance/GuazhangCheckoutLogic.h"
#include "services/CardPosting.h"
#include "services/MemberCardBalance.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace korvane;
using namespace korvane::finance;

// Credit receipts spread over a customer's charges on the head office, with their cash
// posting on the branch; the charge by hand; the receivables windows.
class TstReceivables : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    QString hotel;
    const QDateTime when{QDate(2024, 3, 10), QTime(14, 5, 6, 789)};
    Db& db() { return app->branch(); }
    Db& ho() { return app->ctx().headOffice(); }
    static Money m(const QString& t) { return Money::fromString(t); }
    Money money(Db& d, const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(d.scalar(sql, p)).roundedTo(4);
    }
    FinanceWho who(const QString& station = QStringLiteral("CW1"))
    {
        return {hotel, QStringLiteral("总店"), QStringLiteral("王会计"), station};
    }

    // A customer owing the charges (CKSN G1, G2 ... in that list order), with a prepayment.
    void customer(const QString& id, const QStringList& charges, const QString& prepay = "0")
    {
        Money owed;
        for (int i = 0; i < charges.size(); ++i) {
            owed += m(charges[i]);
            ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode,"
                      " ClientName, CKSN, CardValue, GzCheckMoney, isGzCheck, isChoiced, CheckoutDate,"
                      " Operator, AccountID) VALUES (:k, 'GuaZhang', 'XF', :c, :n, :s, :v, 0, 'n', 'y',"
                      " :d, '李经理', 'GuaZhang')",
                      {{"k", id + QString("-%1").arg(i)}, {"c", id}, {"n", QStringLiteral("客户") + id},
                       {"s", QString("G%1").arg(i + 1)}, {"v", charges[i]},
                       {"d", QString("2024-03-0%1").arg(i + 1)}});
        }
        ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, HotelID, MokuanID, GuazhangMoney,"
                  " YFKMoney, LimitMoney) VALUES (:c, :n, :h, 'Bam', :g, :y, 100000)",
                  {{"c", id}, {"n", QStringLiteral("客户") + id}, {"h", hotel},
                   {"g", owed.toSqlValue()}, {"y", prepay}});
    }
    Money owed(const QString& id)
    {
        return money(ho(), "SELECT GuazhangMoney FROM HY_QianYueKF WHERE WldwID = :c", {{"c", id}});
    }
    Money prepayment(const QString& id)
    {
        return money(ho(), "SELECT YFKMoney FROM HY_QianYueKF WHERE WldwID = :c", {{"c", id}});
    }
    Money account() { return money(db(), "SELECT YeMoney FROM CW_Account WHERE AccountID = 'GuaZhang'"); }
    // The charges as "GzCheckMoney/isGzCheck" in list order.
    QStringList charges(const QString& id)
    {
        QStringList out;
        QSqlQuery q = ho().query("SELECT GzCheckMoney, isGzCheck FROM HY_CardValueOpLog WHERE"
                                 " CardCode = :c AND OpTypeFlag = 'XF' ORDER BY CKSN",
                                 {{"c", id}});
        while (q.next())
            out << Money::fromVariant(q.value(0)).toString(0) + u'/' + q.value(1).toString();
        return out;
    }
    // The member-card balancing recomputes what the customer owes from the charges: it must
    // find nothing to correct.
    void verifyBalanced(const QString& id)
    {
        const Money before = owed(id);
        BalanceMemberCards(ho(), hotel);
        QCOMPARE(owed(id), before);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        const QString op = app->addOperator("0101", QStringLiteral("王会计"), "pw", {203});
        db().exec("UPDATE Sys_Account SET HotelID = 'H01' WHERE OpLsh = :o", {{"o", op}});
        app->loginAs(op);
        app->clock.followsServer = false;
        app->clock.set(when);
        hotel = db().scalar("SELECT HotelID FROM Sys_Account WHERE OpLsh = :o", {{"o", op}}).toString();
    }
    void cleanup() { app.reset(); }

    void receipts_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("prepayAfter");
        QTest::addColumn<QString>("settled");
        const QString ok = QStringLiteral("收款成功!");
        QTest::newRow("300 over 100, 150, 200") << QStringList{"100", "150", "200"} << "yyy" << "0"
            << "300" << ok << QStringList{"-100/y", "-150/y", "-50/n"} << "0" << "300";
        QTest::newRow("500 with a prepayment of 50") << QStringList{"100", "150"} << "yy" << "50"
            << "500" << ok << QStringList{"-100/y", "-150/y"} << "300" << "250";
        QTest::newRow("an unticked charge stays open") << QStringList{"100", "150", "200"} << "yny"
            << "0" << "300" << ok << QStringList{"-100/y", "0/n", "-200/y"} << "0" << "300";
        QTest::newRow("0 from the prepayment alone") << QStringList{"100", "150"} << "yy" << "120"
            << "0" << ok << QStringList{"-100/y", "-20/n"} << "0" << "120";
        QTest::newRow("a receivable below 0") << QStringList{"100"} << "y" << "150" << "10"
            << QStringLiteral("应收金额小于0,不能操作!") << QStringList{"0/n"} << "150" << "0";
        QTest::newRow("a negative amount") << QStringList{"100"} << "y" << "0" << "-5"
            << QStringLiteral("请输入今实收金额!") << QStringList{"0/n"} << "0" << "0";
        QTest::newRow("no amount") << QStringList{"100"} << "y" << "0" << " "
            << QStringLiteral("请输入今实收金额!") << QStringList{"0/n"} << "0" << "0";
    }
    void receipts()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, ticks);
        QFETCH(QString, prepay);
        QFETCH(QString, received);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        QFETCH(QString, prepayAfter);
        QFETCH(QString, settled);
        customer("K1", amounts, prepay);
        const Money owedBefore = owed("K1");
        GuazhangCheckoutLogic logic(db(), ho(), who());
        logic.open("K1", QStringLiteral("客户K1"), when);
        for (int i = 0; i < ticks.size(); ++i)
            logic.setChosen(logic.charges()[i].key, ticks[i] == u'y');
        ReceiptForm form;
        form.received = received;
        form.checkTypeId = "XianJin";
        form.checkTypeName = QStringLiteral("现金");
        const ReceiptOutcome out = logic.AllocateCreditReceipt(form, when);
        QCOMPARE(out.message, message);
        QCOMPARE(charges("K1"), after);
        QCOMPARE(prepayment("K1"), m(prepayAfter));
        QCOMPARE(owed("K1"), owedBefore - m(settled));
        verifyBalanced("K1");
        if (!out.ok) {
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), 0);
            return;
        }
        QCOMPARE(account(), m(received));
        QCOMPARE(money(db(), "SELECT MoneyIn FROM CW_BookOfAccount WHERE OpLsh = :k", {{"k", out.key}}),
                 m(received));
        QCOMPARE(db().scalar("SELECT LinkBillID FROM CW_BookOfAccount WHERE OpLsh = :k", {{"k", out.key}})
                     .toString(),
                 out.cksn);
        // The receipt's ledger row: the receipt number's and the key's forms, what it settled.
        QCOMPARE(money(ho(), "SELECT CardValue FROM HY_CardValueOpLog WHERE CardOpLsh = :k",
                       {{"k", out.key}}),
                 -m(settled));
        QCOMPARE(out.key, hotel + "240310140506789");
        QCOMPARE(out.cksn, hotel + "140506");
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE AccountID = :k AND"
                             " OpTypeFlag = 'XF'", {{"k", out.key}}).toInt(),
                 int(std::count_if(after.begin(), after.end(),
                                   [](const QString& c) { return c != u"0/n"; })));
    }

    // Receipt numbers and keys made of the time never repeat: not another day's at the
    // same hour, not a second receipt within the same second.
    void receiptNumbersAreFree()
    {
        customer("K1", {"100", "100"});
        ReceiptForm form{"100", "XianJin", QStringLiteral("现金")};
        QStringList numbers;
        for (const QDateTime& at : {when.addDays(-1), when, when}) {
            GuazhangCheckoutLogic logic(db(), ho(), who());
            logic.open("K1", "K1", at);
            const ReceiptOutcome out = logic.AllocateCreditReceipt(form, at);
            QVERIFY2(out.ok, qPrintable(out.message));
            numbers << out.cksn << out.key;
        }
        QCOMPARE(numbers, (QStringList{hotel + "140506", hotel + "240309140506789", hotel + "140507",
                                       hotel + "240310140506789", hotel + "140508",
                                       hotel + "240310140506790"}));
    }

    void commitFailures_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("reversalFails");
        QTest::addColumn<bool>("posted");
        using S = CardPosting::Stage;
        QTest::newRow("head office") << int(S::HeadOfficeCommit) << false << false;
        QTest::newRow("head office's answer lost") << int(S::HeadOfficeCommitted) << false << true;
        QTest::newRow("branch") << int(S::BranchCommit) << false << false;
        QTest::newRow("branch, then the reversal") << int(S::BranchCommit) << true << false;
        QTest::newRow("branch's answer lost") << int(S::BranchCommitted) << false << true;
    }
    // Each commit of a receipt failed in turn: the charges, the customer, the ledger, the
    // account and the journal agree afterwards, and pressing 收款 again settles once.
    void commitFailures()
    {
        QFETCH(int, failing);
        QFETCH(bool, reversalFails);
        QFETCH(bool, posted);
        customer("K1", {"100", "150", "200"}, "20");
        GuazhangCheckoutLogic logic(db(), ho(), who());
        logic.open("K1", "K1", when);
        ReceiptForm form{"280", "XianJin", QStringLiteral("现金")};
        logic.posting().setStageHook([&](CardPosting::Stage s) {
            if (int(s) == failing || (reversalFails && s == CardPosting::Stage::ReversalCommit))
                throw std::runtime_error("commit refused");
        });
        const ReceiptOutcome first = logic.AllocateCreditReceipt(form, when);
        QCOMPARE(first.ok, posted);
        logic.posting().setStageHook({});
        if (reversalFails) {
            QCOMPARE(first.status, PostingStatus::ReversalPending);
            QCOMPARE(charges("K1"), (QStringList{"-100/y", "-150/y", "-50/n"})); // not yet given back
            QCOMPARE(CompletePendingCardPostings(db(), ho(), "CW1"), 0);
        }
        if (!posted) {
            QCOMPARE(first.message, QStringLiteral("收款失败!"));
            QCOMPARE(charges("K1"), (QStringList{"0/n", "0/n", "0/n"}));
            QCOMPARE(owed("K1"), m("450"));
            QCOMPARE(prepayment("K1"), m("20"));
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), 0);
            const ReceiptOutcome retried = logic.AllocateCreditReceipt(form, when);
            QVERIFY2(retried.ok, qPrintable(retried.message));
        }
        QCOMPARE(charges("K1"), (QStringList{"-100/y", "-150/y", "-50/n"}));
        QCOMPARE(owed("K1"), m("150"));
        QCOMPARE(prepayment("K1"), m("0"));
        QCOMPARE(account(), m("280"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), 1);
        QCOMPARE(PendingCardPostings(db(), "CW1"), 0);
        verifyBalanced("K1");
    }

    // Two stations list one customer's charges and receive at once: one receipt settles
    // them, the other finds them changed, books nothing and lists them again.
    void twoStationsReceiveFromOneCustomer()
    {
        const int rounds = 8;
        for (int r = 0; r < rounds; ++r)
            customer(QString("R%1").arg(r), {"100", "100"});
        const ConnectionSettings branchSettings = db().settings();
        test::Meeting listed(2);
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& h, int station, int round) {
                thread_local std::unique_ptr<Db> branch;
                if (!branch) {
                    branch = std::make_unique<Db>();
                    branch->open(branchSettings);
                }
                GuazhangCheckoutLogic logic(*branch, h, who(QString("CW%1").arg(station)));
                logic.open(QString("R%1").arg(round), "R", when.addSecs(station));
                // Both list before either receives.
                if (!listed.arrive())
                    return QStringLiteral("the other station never listed");
                const ReceiptOutcome out =
                    logic.AllocateCreditReceipt({"100", "XianJin", QStringLiteral("现金")},
                                                when.addSecs(station));
                if (out.ok)
                    return QStringLiteral("received");
                return out.reload && logic.charges().size() == 1 ? QStringLiteral("reloaded")
                                                                  : out.message;
            },
            [&](int) { listed.reset(); });
        QCOMPARE(test::Race::count(results, "received"), rounds);
        QCOMPARE(test::Race::count(results, "reloaded"), rounds);
        for (int r = 0; r < rounds; ++r) {
            QCOMPARE(charges(QString("R%1").arg(r)), (QStringList{"-100/y", "0/n"}));
            verifyBalanced(QString("R%1").arg(r));
        }
        QCOMPARE(account(), Money::fromInt(100 * rounds));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), rounds);
    }

    // A charge of -20 by hand, confirmed, lowers what the customer owes by 20 in the same
    // transaction as its ledger row; two charges in one second keep distinct numbers.
    void manualCharges()
    {
        customer("K1", {"100"});
        TFrmCW_GatheringAdd add(app->ctx());
        add.show();
        QCOMPARE(add.CbClient->currentData().toString(), QString("K1"));
        QCOMPARE(add.EdtAmount->text(), QString("0"));
        add.EdtAmount->setText("-20");
        add.EdtOriginalNo->setText("Y-01");
        app->prompt.answer(false);
        add.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("记帐金额<=0,确认继续吗"));
        QCOMPARE(owed("K1"), m("100"));
        app->prompt.answer(true);
        add.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("记帐操作成功!"));
        QCOMPARE(owed("K1"), m("80"));
        QCOMPARE(add.EdtAmount->text(), QString("0"));
        QVERIFY(add.EdtOriginalNo->text().isEmpty());
        QCOMPARE(ho().scalar("SELECT CKSN || '|' || ZhaiYaoID || '|' || ZhaiYaoName || '|' ||"
                             " MokuanID || '|' || CardGroupID || '|' || isAudit FROM HY_CardValueOpLog"
                             " WHERE CardOpLsh = :k", {{"k", hotel + "140506789"}}).toString(),
                 QStringLiteral("20240310140506|Y-01|录入|KF|GuaZhang|n"));
        test::saveScreenshot(&add, QStringLiteral("TFrmCW_GatheringAdd"));

        const ChargeOutcome again = AddCreditCharge(ho(), who(), {"K1", "30", "", "", "2024-03-10", ""}, when);
        QVERIFY(again.ok);
        QCOMPARE(again.key, hotel + "140506790");
        QCOMPARE(again.cksn, QString("20240310140507"));
        QCOMPARE(owed("K1"), m("110"));
        verifyBalanced("K1");
    }

    // The settlement window: the list, the totals, 收款 and the voucher.
    void settlementWindow()
    {
        customer("K1", {"100", "150"}, "50");
        TFrmHY_GuazhangCheckout w(app->ctx());
        RecordingTicketPrinter printer;
        w.Printer = &printer;
        w.WldwID = "K1";
        w.ClientName = QStringLiteral("客户K1");
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral(">> 客户K1(K1) "));
        QCOMPARE(w.EdtSingle->text(), QString("250.00"));
        QCOMPARE(w.EdtPrepayment->text(), QString("50.00"));
        QCOMPARE(w.EdtReceivable->text(), QString("200.00"));
        test::saveScreenshot(&w, QStringLiteral("TFrmHY_GuazhangCheckout"));
        w.EdtReceived->setText("500");
        w.BtnPrintClick();
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs[0].texts().mid(1, 5),
                 (QStringList{QStringLiteral("   挂帐收款凭证"), QString(52, '-'),
                              QStringLiteral("流水单号:") + hotel + "140506",
                              QStringLiteral("挂帐单位:客户K1"), QStringLiteral("单收金额:250.00")}));
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("收款成功!"));
        QCOMPARE(w.Result, QString("y"));
        QCOMPARE(prepayment("K1"), m("300"));
    }

    // The receivables list: customers, open charges, receipts and what a receipt settled.
    void receivablesWindow()
    {
        customer("K1", {"100", "150"});
        customer("K2", {"80"});
        app->dialogs.on("TFrmHY_GuazhangCheckout", [&](QDialog& d) {
            auto& c = static_cast<TFrmHY_GuazhangCheckout&>(d);
            c.show();
            c.EdtReceived->setText("120");
            c.BtnSaveClick();
            return 1;
        });
        TFrmCW_Gathering w(app->ctx());
        QCOMPARE(w.logic.customers(hotel).size(), 2);
        w.show();
        QCOMPARE(w.Tv->topLevelItemCount(), 1);
        QCOMPARE(w.Tv->topLevelItem(0)->childCount(), 2);
        QCOMPARE(w.logic.qryCharges.rowCount(), 3);
        w.ChooseClient("K1", QStringLiteral("客户K1"));
        QCOMPARE(w.logic.qryCharges.rowCount(), 2);
        QCOMPARE(w.LblTitle->text(), QStringLiteral("客户K1应收款帐单"));
        w.BtnCheckoutClick();
        QCOMPARE(w.logic.qryCharges.rowCount(), 1); // 100 settled, 130 of 150 left open
        QCOMPARE(w.logic.qryCharges.money("GuaZhangMoney"), m("130"));
        w.pgc->setCurrentIndex(1);
        QCOMPARE(w.logic.qryReceipts.rowCount(), 1);
        QCOMPARE(w.logic.qrySettled.rowCount(), 2);
        test::saveScreenshot(&w, QStringLiteral("TFrmCW_Gathering"));
    }
};

KORVANE_TEST_CLASS(TstReceivables)
#include "tst_receivables.moc"
