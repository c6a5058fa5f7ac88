/*
 * Runs a checkout in a child process, kills it at a chosen stage of PostCheckout, then starts the
 * program again in the parent over the same program directory. Each data row names the stage of
 * the kill and, where wanted, a commit that fails first. The database is the only thing both
 * processes share, so the checks read the card balance, its ledger, the pending rows and the bill
 * through SQL. init must run first, as it gives the bill and a card holding 500.
 */
#include "Race.h"
#include "TestMain.h"
#include "app/ProgramStart.h"
#include "ticketdesk/app/Startup.h"
#include "ticketdesk/checkout/tests/CheckoutFixture.h"
#include "ticketdesk/takeaway/CheckoutPost.h"
#include "ticketdesk/takeaway/CheckoutPostWindow.h"

#include <QTest>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace korvane;

// A ticket office killed in the middle of a takeaway checkout paid by a stored-value card:
// its next start leaves the card and the bill agreeing, with nothing pending.
class TstTicketdeskRecovery : public QObject {
    Q_OBJECT
    test::CheckoutFixture fx;

    Db& ho() { return fx.app->ctx().headOffice(); }
    Money balance()
    {
        return Money::fromVariant(
            ho().scalar(QStringLiteral("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'")));
    }
    // COALESCE turns the sum over no rows into 0, so a card that was never charged compares as 0
    // and not as NULL.
    Money ledgerSum()
    {
        return Money::fromVariant(ho().scalar(QStringLiteral(
            "SELECT COALESCE(SUM(CardValue), 0) FROM HY_CardValueOpLog WHERE CardCode = 'M001'")));
    }
    int pending() { return fx.count(QStringLiteral("SELECT COUNT(*) FROM HY_CardPostingPending")); }

    // The window's input for the bill of 60, paid in full by card M001.
    CheckoutPostInput cardInput()
    {
        auto w = fx.open();
        CheckoutPostInput in = XdCheckoutPost::inputOf(fx.app->ctx(), *w);
        in.acceptMoney = in.realMoney;
        PaymentRow* card = nullptr;
        for (PaymentRow& r : in.payments) {
            // Every amount is cleared so that the 60.00 set below is the only payment in the
            // input.
            r.Amount.clear();
            if (r.CheckTypeID == u"IdCard")
                card = &r;
        }
        // The pointer is taken after the append, since an append may move the list's elements.
        if (!card) {
            in.payments.append(PaymentRow());
            card = &in.payments.last();
            card->CheckTypeID = card->CheckTypeName = QStringLiteral("IdCard");
        }
        card->Amount = QStringLiteral("60.00");
        card->VipType = QStringLiteral("IdCard");
        card->VipID = QStringLiteral("M001");
        card->KeyOperator = QStringLiteral("孙售票");
        return in;
    }

private Q_SLOTS:
    // cleanup drops fx.app, so setUpBill has to come before the first use of fx.app here. The card
    // starts with 500 and no ledger row, which is the base of the sums checked after the restart.
    void init()
    {
        fx.setUpBill();
        QVERIFY(fx.app->ctx().pubDm().openHeadOffice());
        ho().exec(QStringLiteral(
            "INSERT INTO HY_Member (MemberID, MemberName, CardName, CardTypeName, SumMoney, "
            "XFSumMoney, JiFen, isCalJiFenAndAgio, isQianZhangXiaoFei, EndDate, AgioRate) VALUES "
            "('M001', '张三', 'A001', '金卡', 500, 0, 0, '0', '否', '2027-12-31', 1)"));
    }
    void cleanup() { fx.app.reset(); }

    void killedCheckoutAtStart_data()
    {
        QTest::addColumn<int>("failed"); // a commit that fails before the kill; -1: none
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("pendingAtKill");
        QTest::addColumn<bool>("settled");
        using S = PostCheckout::Stage;
        // The expected 1 means that the pending row is already committed before the card is
        // charged; otherwise the kill would take it along.
        QTest::newRow("before the head office's commit")
            << -1 << int(S::HeadOfficeCommit) << 1 << false;
        // The card is charged but the bill is not closed, so the restart has to give the 60 back:
        // settled is false and the balance returns to 500.
        QTest::newRow("after the head office's commit")
            << -1 << int(S::HeadOfficeCommitted) << 1 << false;
        QTest::newRow("before the branch's commit") << -1 << int(S::BranchCommit) << 1 << false;
        // Once the branch has committed, the pending row is gone and the charge stands, leaving
        // the restart nothing to undo.
        QTest::newRow("after the branch's commit") << -1 << int(S::BranchCommitted) << 0 << true;
        // The branch fails and the charge is being given back when the station dies.
        QTest::newRow("branch failed, before the reversal's commit")
            << int(S::BranchCommit) << int(S::ReversalCommit) << 1 << false;
        QTest::newRow("branch failed, after the reversal's commit")
            << int(S::BranchCommit) << int(S::ReversalCommitted) << 0 << false;
    }
    void killedCheckoutAtStart()
    {
        QFETCH(int, failed);
        QFETCH(int, stage);
        QFETCH(int, pendingAtKill);
        QFETCH(bool, settled);
        // Built before the child starts, so that its time can set the clocks of both processes.
        const CheckoutPostInput in = cardInput();
        const QString dir = fx.app->programDir();
        // The child opens its own AppContext on the directory instead of using the fixture's. It
        // leaves through _exit, which skips the exit handlers and destructors of the test program.
        const int status = test::inChildProcess([&] {
            test::RecordingPrompt prompt;
            test::ScriptedDialogs dialogs;
            test::FakeClock clock;
            clock.set(in.now);
            AppContext ctx(dir, prompt, dialogs, clock);
            ctx.setModuleCode(QStringLiteral("JSF"));
            ctx.setMachineName(QStringLiteral("TICKET1"));
            if (!startProgram(ctx) || !ctx.pubDm().openHeadOffice())
                ::_exit(2);
            PostCheckout posting(ctx.branch(), ctx.headOffice(), clock);
            // The failing stage throws, which sends post into its reversal; the kill then comes at
            // a later stage. With failed at -1 only the kill happens.
            posting.setStageHook([failed, stage](PostCheckout::Stage s) {
                if (int(s) == failed)
                    throw std::runtime_error("the branch went away");
                // SIGKILL can't be caught, so no destructor or rollback code of the child runs.
                if (int(s) == stage)
                    ::raise(SIGKILL);
            });
            posting.post(in);
            ::_exit(1); // the station was to die before this
        });
        // Only death by the signal counts. An ordinary exit means that the start failed (2) or
        // that the stage was never reached (1).
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QString::number(status)));
        // Checked before the restart, to show what the kill itself left behind.
        QCOMPARE(pending(), pendingAtKill);

        test::RecordingPrompt prompt;
        test::ScriptedDialogs dialogs;
        test::FakeClock clock;
        clock.set(in.now);
        AppContext restarted(dir, prompt, dialogs, clock);
        restarted.setMachineName(QStringLiteral("TICKET1"));
        QVERIFY(startTicketdesk(restarted));

        // A settled bill leaves 500 - 60 = 440; in the other cases the card is back at 500.
        QCOMPARE(balance(), Money::fromInt(settled ? 440 : 500));
        // The ledger must explain the balance: 440 - 500 = -60 when settled, otherwise 0, whether
        // nothing was written or a charge and its reversal cancel out.
        QCOMPARE(ledgerSum(), balance() - Money::fromInt(500));
        QCOMPARE(pending(), 0);
        QCOMPARE(fx.rows(QStringLiteral("SELECT isCheckout FROM CY_OpenDisk WHERE KTSN = :k"),
                         {{QStringLiteral("k"), fx.ktsn}}),
                 settled ? QStringLiteral("y") : QStringLiteral("n"));
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE KTSN = :k"),
                          {{QStringLiteral("k"), fx.ktsn}}),
                 settled ? 1 : 0);
    }
};

KORVANE_TEST_CLASS(TstTicketdeskRecovery)
#include "tst_ticketdeskrecovery.moc"
