/*
 * Posts a credit receipt of 280 in a child process that kills itself at a chosen stage, then
 * starts the back office again over the same program directory and compares the head office with
 * the branch. Each data row names the stage of the kill, an earlier stage that fails if there is
 * one, and whether the receipt must stand afterwards. It stands only when the branch had
 * committed; in the other rows the start has to give it back. init() sets up the debt anew for
 * each row.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "app/ProgramStart.h"
#include "backoffice/app/Startup.h"
#include "backoffice/finance/GuazhangCheckoutLogic.h"
#include "services/CardPosting.h"

#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace korvane;

// A back office killed in the middle of a credit receipt: its next start leaves the
// customer's debt, the charges and the cash book agreeing, with nothing pending.
class TstBackofficeRecovery : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    QString hotel;
    // The clocks of the killed station and of the restarted one are both set to this, so for them
    // no time passes between the kill and the recovery.
    const QDateTime when{QDate(2024, 3, 10), QTime(14, 5, 6, 789)};

    Db& db() { return app->branch(); }
    Db& ho() { return app->ctx().headOffice(); }
    // Rounded to four places, so that finer digits in a sum from the database do not upset the
    // comparison.
    Money money(Db& d, const QString& sql)
    {
        return Money::fromVariant(d.scalar(sql)).roundedTo(4);
    }
    // The charges as "GzCheckMoney/isGzCheck" in bill-number order.
    QStringList charges()
    {
        QStringList out;
        // init() numbers the bills G1 to G3, so the list follows the charges of 100, 150 and 200.
        QSqlQuery q = ho().query(QStringLiteral("SELECT GzCheckMoney, isGzCheck FROM "
                                                "HY_CardValueOpLog WHERE CardCode = 'K1' AND "
                                                "OpTypeFlag = 'XF' ORDER BY CKSN"));
        while (q.next())
            out << Money::fromVariant(q.value(0)).toString(0) + u'/' + q.value(1).toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        const QString op = app->addOperator(QStringLiteral("0101"), QStringLiteral("王会计"),
                                            QStringLiteral("pw"), {203});
        db().exec(QStringLiteral("UPDATE Sys_Account SET HotelID = 'H01' WHERE OpLsh = :o"),
                  {{QStringLiteral("o"), op}});
        app->loginAs(op);
        hotel = QStringLiteral("H01");
        QVERIFY(app->ctx().pubDm().openHeadOffice());
        // Customer K1 owes three charges of 100, 150 and 200.
        const char* amounts[] = {"100", "150", "200"};
        // Each charge starts with nothing received and the flag n, which charges() shows as 0/n,
        // the state a receipt given back has to restore.
        for (int i = 0; i < 3; ++i)
            ho().exec(QStringLiteral(
                          "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, "
                          "CardCode, ClientName, CKSN, CardValue, GzCheckMoney, isGzCheck, "
                          "isChoiced, CheckoutDate, Operator, AccountID) VALUES (:k, 'GuaZhang', "
                          "'XF', 'K1', '客户K1', :s, :v, 0, 'n', 'y', '2024-03-01', '李经理', "
                          "'GuaZhang')"),
                      {{QStringLiteral("k"), QStringLiteral("K1-%1").arg(i)},
                       {QStringLiteral("s"), QStringLiteral("G%1").arg(i + 1)},
                       {QStringLiteral("v"), QString::fromLatin1(amounts[i])}});
        // The debt of 450 is the sum of the three charges, 100 + 150 + 200, so both records agree
        // before the receipt.
        ho().exec(QStringLiteral("INSERT INTO HY_QianYueKF (WldwID, UnitName, HotelID, MokuanID, "
                                 "GuazhangMoney, YFKMoney, LimitMoney) VALUES ('K1', '客户K1', "
                                 "'H01', 'Bam', 450, 0, 100000)"));
    }
    void cleanup() { app.reset(); }

    void killedReceiptAtStart_data()
    {
        QTest::addColumn<int>("failed"); // a commit that fails before the kill; -1: none
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("received");
        using S = CardPosting::Stage;
        QTest::newRow("before the head office's commit") << -1 << int(S::HeadOfficeCommit) << false;
        QTest::newRow("after the head office's commit")
            << -1 << int(S::HeadOfficeCommitted) << false;
        QTest::newRow("before the branch's commit") << -1 << int(S::BranchCommit) << false;
        // The one row in which the receipt stands: the branch has committed too, and nothing is
        // pending even before the restart.
        QTest::newRow("after the branch's commit") << -1 << int(S::BranchCommitted) << true;
        // The branch fails and the receipt is being given back when the station dies.
        QTest::newRow("branch failed, before the reversal's commit")
            << int(S::BranchCommit) << int(S::ReversalCommit) << false;
        QTest::newRow("branch failed, after the reversal's commit")
            << int(S::BranchCommit) << int(S::ReversalCommitted) << false;
    }
    void killedReceiptAtStart()
    {
        QFETCH(int, failed);
        QFETCH(int, stage);
        QFETCH(bool, received);
        const QString dir = app->programDir();
        // The kill needs a process of its own, as it would end the test run as well. What comes
        // back is the wait status, in which a death by signal can be told from an exit.
        const int status = test::inChildProcess([&] {
            test::RecordingPrompt prompt;
            test::ScriptedDialogs dialogs;
            test::FakeClock clock;
            clock.set(when);
            AppContext ctx(dir, prompt, dialogs, clock);
            ctx.setMachineName(QStringLiteral("CW1"));
            // Exit code 2 means the station did not even start, code 1 further down that it
            // outlived the receipt. Both fail the check on the status, which on Linux then prints
            // 512 or 256.
            if (!startProgram(ctx) || !ctx.pubDm().openHeadOffice())
                ::_exit(2);
            finance::GuazhangCheckoutLogic logic(
                ctx.branch(), ctx.headOffice(),
                {hotel, QStringLiteral("总店"), QStringLiteral("王会计"), QStringLiteral("CW1")});
            logic.open(QStringLiteral("K1"), QStringLiteral("客户K1"), when);
            // In the rows with a failed stage the hook throws at the branch's commit first, which
            // sends the posting into its reversal, and kills at a stage of that reversal. SIGKILL
            // cannot be caught, so no destructor or handler tidies up.
            logic.posting().setStageHook([failed, stage](CardPosting::Stage s) {
                if (int(s) == failed)
                    throw std::runtime_error("the branch went away");
                if (int(s) == stage)
                    ::raise(SIGKILL);
            });
            logic.AllocateCreditReceipt(
                {QStringLiteral("280"), QStringLiteral("XianJin"), QStringLiteral("现金")}, when);
            ::_exit(1); // the station was to die before this
        });
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QString::number(status)));
        // Taken before the restart: the killed station must have left exactly one pending posting,
        // or none if the branch had committed. Without this the recovery could pass with nothing
        // to do.
        QCOMPARE(PendingCardPostings(db(), QStringLiteral("CW1")), received ? 0 : 1);

        test::RecordingPrompt prompt;
        test::ScriptedDialogs dialogs;
        test::FakeClock clock;
        clock.set(when);
        AppContext restarted(dir, prompt, dialogs, clock);
        // The same name as the killed station, under which the pending postings are counted.
        restarted.setMachineName(QStringLiteral("CW1"));
        QVERIFY(startBackoffice(restarted));

        QCOMPARE(PendingCardPostings(db(), QStringLiteral("CW1")), 0);
        // A receipt that stands leaves 450 - 280 = 170 owed; one given back leaves the full 450.
        QCOMPARE(money(ho(), QStringLiteral("SELECT GuazhangMoney FROM HY_QianYueKF WHERE "
                                            "WldwID = 'K1'")),
                 Money::fromInt(received ? 170 : 450));
        // The 280 is spread in bill order: 100 and 150 settle the first two charges, and the
        // remaining 30 goes to the third, which stays open because 170 of its 200 are still owed.
        const QStringList settled{"-100/y", "-150/y", "-30/n"}, open{"0/n", "0/n", "0/n"};
        QCOMPARE(charges(), received ? settled : open);
        // With no rows SUM gives NULL, which COALESCE turns into the expected 0.
        QCOMPARE(money(db(), QStringLiteral("SELECT COALESCE(SUM(MoneyIn), 0) FROM "
                                            "CW_BookOfAccount WHERE AccountID = 'GuaZhang'")),
                 Money::fromInt(received ? 280 : 0));
        QCOMPARE(money(db(), QStringLiteral("SELECT COALESCE(SUM(YeMoney), 0) FROM CW_Account "
                                            "WHERE AccountID = 'GuaZhang'")),
                 Money::fromInt(received ? 280 : 0));
    }
};

// The class is declared in a .cpp file, so its meta-object code has to be included below.
KORVANE_TEST_CLASS(TstBackofficeRecovery)
#include "tst_backofficerecovery.moc"
