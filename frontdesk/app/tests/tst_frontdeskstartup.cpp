/*
 * Runs the start functions of the front desk and its sister programs against test databases and
 * checks what a start leaves behind. The first tests look at this computer's configuration row,
 * the companion connection and an aborted connect. The recovery tests run a card movement in a
 * child process that kills itself at a chosen stage, then start new contexts on the same program
 * directory and compare balance, pending rows and log. Parent and child share no live objects
 * after the split, so what the parent checks has to come from the databases. Those tests bring
 * their own fixture; the others use the application that init builds.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "app/ProgramStart.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/Startup.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/app/ZelFiliale.h"
#include "counterpos/app/Startup.h"
#include "floordesk/app/Startup.h"
#include "frontdesk/app/Program.h"
#include "frontdesk/app/Registrations.h"
#include "frontdesk/app/Startup.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/checkout/tests/CardTestFixture.h"
#include "frontdesk/memberdesk/TopUpLogic.h"
#include "services/Guid.h"
#include "frontdesk/shell/DeskCommands.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/RotationPort.h"

#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace korvane;

// The front desk's start-up after the connect step: the business modules and this
// computer's row, and the program's wiring.
class TstFrontdeskStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Counts instead of testing for existence, so that a start which inserts a second row for the
    // same computer and module shows up as 2.
    int machineRows(const QString& module)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_LocalConfig WHERE CurPosName = "
                                   "'TESTPC' AND MokuanID = :m"),
                    {{QStringLiteral("m"), module}})
            .toInt();
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so no test sees
    // configuration rows left by the one before.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
    }
    // Qt Test runs this also when a check has failed and returned early from the test, so the
    // application is released either way.
    void cleanup() { app.reset(); }

    void firstAndSecondStart()
    {
        // A row of the same computer under another module, with its own format. If the start
        // looked rows up by computer alone it would land here and read 58 instead of the 75
        // expected below.
        app->branch().exec(
            QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, ReportFormat)"
                           " VALUES ('TESTPC', 'JSF', '58')"));
        openFrontdeskRows(app->ctx());
        TCY_Dm& cy = app->ctx().cyDm();
        QVERIFY(cy.qryMokuan.isOpen());
        // The start leaves the dataset standing on this program's row, which is new here: the
        // table held just the JSF row before the call.
        QCOMPARE(cy.qrySys_LocalConfig.text(QStringLiteral("MokuanID")), QStringLiteral("SN"));
        QCOMPARE(cy.qrySys_LocalConfig.text(QStringLiteral("ReportFormat")), QStringLiteral("75"));
        QCOMPARE(machineRows(QStringLiteral("SN")), 1);

        // Both values are changed by plain SQL, past the open dataset. Reading 82 afterwards
        // proves that the second start fetches the row again and does not write its starting value
        // of 75 over a saved setting.
        app->branch().exec(
            QStringLiteral("UPDATE CY_LocalConfig SET ReportFormat = '82', isCashbox = 'y'"
                           " WHERE MokuanID = 'SN'"));
        openFrontdeskRows(app->ctx());
        QCOMPARE(cy.qrySys_LocalConfig.text(QStringLiteral("ReportFormat")), QStringLiteral("82"));
        QCOMPARE(cy.qrySys_LocalConfig.text(QStringLiteral("isCashbox")), QStringLiteral("y"));
        // Still one row each: the second start found its own row and did not insert another, and
        // the other module's row was neither taken over nor removed.
        QCOMPARE(machineRows(QStringLiteral("SN")), 1);
        QCOMPARE(machineRows(QStringLiteral("JSF")), 1);
    }

    // The desk settles bills, so its checkout numbers' connection opens with the branch's;
    // a program that settles none (the generic start) does not pay that connect.
    void companionOpensWithTheDesk()
    {
        if (test::driverUnderTest() != DbDriver::Postgres)
            QSKIP("an embedded database has no companion connection");
        // The application from init went through the generic start, which makes it the
        // counterexample to the desk below.
        QVERIFY(!app->ctx().branch().companionOpen());
        // A second application on which start() is not called, so startFrontdesk itself has to do
        // the connecting.
        test::TestApp desk;
        QVERIFY(startFrontdesk(desk.ctx()));
        QVERIFY(desk.ctx().branch().companionOpen());
    }

    // Giving up in the connection settings window ends the start before anything else.
    void givingUpConnectingEnds()
    {
        test::TestApp fresh;
        // The settings must be in place before the start reads them. Port 1 on the loopback
        // address is expected to have no listener, so the connect fails without leaving the
        // computer.
        fresh.ctx().ini().writeStrings(QStringLiteral("Korvane"),
                                       {{QStringLiteral("dbdriver"), QStringLiteral("postgres")},
                                        {QStringLiteral("dbserver"), QStringLiteral("127.0.0.1:1")},
                                        {QStringLiteral("dbname"), QStringLiteral("nowhere")}});
        QVERIFY(!startFrontdesk(fresh.ctx()));
        // The whole list is compared, so a further window after the settings window would fail the
        // test as well.
        QCOMPARE(fresh.dialogs.shown, QStringList{QStringLiteral("TFrmPub_UntDBconfig")});
        QVERIFY(!fresh.ctx().hasDataModules());
    }

    // A station killed after it charged a card and before the payment row was written:
    // its next start gives the charge back, by the payment's key.
    void cardChargeOfAKilledStationGoesBackAtStart()
    {
        test::CardTestFixture f;
        f.setUp();
        f.billAtCheckout();
        const QString dir = f.app->programDir();
        // Made in the parent because nothing in the child's memory survives the kill. The parent
        // needs the same key later to find the reversal in the log.
        const QString key = NewGuidKey();
        auto balance = [&] {
            return f.hoMoney("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'");
        };
        // The child builds its own context and connections, since a database connection must not
        // be used from two processes. It leaves through _exit, which skips the exit handlers and
        // static destructors copied from the parent.
        const int status = test::inChildProcess([&] {
            test::RecordingPrompt prompt;
            test::ScriptedDialogs dialogs;
            test::FakeClock clock;
            AppContext ctx(dir, prompt, dialogs, clock);
            ctx.setMachineName(QStringLiteral("DESK1"));
            // The exit codes differ from a death by signal, so a child that never reached the
            // payment cannot pass as a killed one. The failure message prints the raw wait status,
            // in which exit code 2 appears as 512 on Linux.
            if (!startProgram(ctx) || !ctx.pubDm().openHeadOffice())
                ::_exit(2);
            CardPayment payment(ctx);
            // SIGKILL cannot be caught, so no destructor or error path of the payment gets a
            // chance to undo the charge. The hook has to be set before pay is called.
            payment.setStageHook([](CardPayment::Stage s) {
                if (s == CardPayment::Stage::BranchCommit)
                    ::raise(SIGKILL);
            });
            PaymentRequest rq;
            rq.row = CheckoutRecords::newRow(ctx, QStringLiteral("KP1"), QStringLiteral("001"),
                                             QStringLiteral("2024-03-10"), QStringLiteral("早班"));
            // Replaces the id of the new row with the key the parent knows.
            rq.row.id = key;
            rq.row.checkTypeId = QStringLiteral("IdCard");
            rq.row.realMoney = Money::fromInt(200);
            rq.card.cardKind = QStringLiteral("IdCard");
            rq.card.cardNo = QStringLiteral("M001");
            payment.pay(rq);
            ::_exit(1); // the station was to die before this
        });
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QString::number(status)));
        // The half-done state: 500 less the charge of 200 leaves 300 at the head office, the
        // branch has no payment row, and one pending row records the open charge.
        QCOMPARE(balance(), Money::fromInt(300));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CY_CheckOutDetail"), 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM HY_CardChargePending"), 1);

        // Another station's start leaves it alone; the station's own start gives it back.
        for (const char* station : {"DESK2", "DESK1"}) {
            test::RecordingPrompt prompt;
            test::ScriptedDialogs dialogs;
            test::FakeClock clock;
            // A new context on the same directory stands for the restarted program. It is
            // destroyed at the end of the pass, before the next station starts.
            AppContext restarted(dir, prompt, dialogs, clock);
            restarted.setMachineName(QLatin1String(station));
            QVERIFY(startFrontdesk(restarted));
            // DESK2 has to come first, because after DESK1 there is nothing left to give back. The
            // balance stays at 300 for DESK2 and becomes 300 + 200 = 500 for DESK1.
            QCOMPARE(balance(), Money::fromInt(station == QLatin1String("DESK1") ? 500 : 300));
        }
        QCOMPARE(f.count("SELECT COUNT(*) FROM HY_CardChargePending"), 0);
        // The reversal is logged under the payment's key with an R appended. Exactly one such row
        // means the charge went back once.
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardOpLsh = '" + key +
                           "R'"),
                 1);
        // Charges are logged as negative values, so -200 and its reversal of +200 add up to zero.
        QCOMPARE(f.hoMoney("SELECT SUM(CardValue) FROM HY_CardValueOpLog"), Money());
        f.tearDown();
    }

    // A station killed between the card's top-up and its cash posting: its next start
    // takes the top-up back off the card.
    void topUpOfAKilledStationGoesBackAtStart()
    {
        test::CardTestFixture f;
        f.setUp();
        const QString dir = f.app->programDir();
        auto balance = [&] {
            return f.hoMoney("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'");
        };
        const int status = test::inChildProcess([&] {
            test::RecordingPrompt prompt;
            test::ScriptedDialogs dialogs;
            test::FakeClock clock;
            AppContext ctx(dir, prompt, dialogs, clock);
            ctx.setMachineName(QStringLiteral("DESK1"));
            if (!startProgram(ctx) || !ctx.pubDm().openHeadOffice())
                ::_exit(2);
            memberdesk::TopUpLogic topUp(ctx, QStringLiteral("IdCard"));
            topUp.open();
            if (!topUp.checkCard(QStringLiteral("M001")).found)
                ::_exit(3);
            // The hook goes on the posting object that the top-up logic itself uses, and must be
            // there before save runs.
            topUp.posting().setStageHook([](CardPosting::Stage s) {
                if (s == CardPosting::Stage::BranchCommit)
                    ::raise(SIGKILL);
            });
            memberdesk::TopUpForm form;
            form.cardText = QStringLiteral("M001");
            // Received and credited amounts are equal, so the card gains exactly the 300 that the
            // balances below count on.
            form.receivedText = form.creditText = QStringLiteral("300");
            form.checkTypeId = QStringLiteral("XianJin");
            form.keMuName = QStringLiteral("充值卡充值");
            form.createDate = QStringLiteral("2024-03-10");
            form.businessDate = QStringLiteral("2024-03-10");
            form.shiftName = QStringLiteral("早班");
            form.cksn = topUp.cksn();
            form.endDate = QDate(2025, 3, 10);
            topUp.save(form);
            ::_exit(1);
        });
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QString::number(status)));
        // The card already carries 500 + 300 = 800 while the cash book is still empty, which is
        // the gap the next start has to close.
        QCOMPARE(balance(), Money::fromInt(800));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
        for (const char* station : {"DESK2", "DESK1"}) {
            test::RecordingPrompt prompt;
            test::ScriptedDialogs dialogs;
            test::FakeClock clock;
            AppContext restarted(dir, prompt, dialogs, clock);
            restarted.setMachineName(QLatin1String(station));
            QVERIFY(startFrontdesk(restarted));
            // The other station leaves the 800 alone; the station that was killed takes 300 off
            // again and ends at 500.
            QCOMPARE(balance(), Money::fromInt(station == QLatin1String("DESK1") ? 500 : 800));
        }
        QCOMPARE(f.count("SELECT COUNT(*) FROM HY_CardPostingPending"), 0);
        f.tearDown();
    }

    // A desk killed right after the head office committed a top-up or a card payment of
    // 100, and replaced by a PC of another name: the desk never comes back for it. Once it
    // is older than the safe age, the next program of the branch that starts, or the sweep
    // of one that runs all day, gives it back on both databases; a program of another
    // branch leaves it alone, and so does everyone while it is young.
    void halfDoneMovementOfAStationNeverSeenAgain_data()
    {
        // Names and types must match the QFETCH calls in the test. Qt Test stores a plain char
        // pointer as a QString, which is why the literals below fit the QString columns.
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QString>("finder");
        QTest::addColumn<QString>("branch");
        for (const bool payment : {false, true}) {
            const char* what = payment ? "card payment" : "top-up";
            for (const char* finder : {"desk start", "back office start", "floor start",
                                       "counter start", "desk sweep", "back office sweep"}) {
                // Two movements, six finders and two branches make 24 rows. The finder's text is
                // also parsed by the test: its first word picks the program, and the ending
                // "sweep" picks the timer instead of a second start.
                QTest::addRow("%s, %s", what, finder) << payment << finder << "H01";
                QTest::addRow("%s, %s of another branch", what, finder)
                    << payment << finder << "H02";
            }
        }
    }
    void halfDoneMovementOfAStationNeverSeenAgain()
    {
        QFETCH(bool, payment);
        QFETCH(QString, finder);
        QFETCH(QString, branch);
        test::CardTestFixture f;
        f.setUp();
        if (payment)
            f.billAtCheckout();
        // Runs before the second operator is added, so the accounts present now belong to H01,
        // including the one that makes the movement. Sys_System gets the row's branch, so in the
        // H02 rows the finder starts under a different branch than that operator's.
        f.db().exec("UPDATE Sys_Account SET HotelID = 'H01'");
        f.db().exec("UPDATE Sys_System SET HotelID = :h", {{"h", branch}});
        const QString other = f.app->addOperator("0909", "别店收银", "pw", {4, 5, 28});
        f.db().exec("UPDATE Sys_Account SET HotelID = 'H02' WHERE OpLsh = :o", {{"o", other}});
        const QString dir = f.app->programDir();
        const QString op = f.operatorKey;
        const QDateTime when(QDate(2024, 3, 10), QTime(14, 5, 6, 789));
        auto balance = [&] {
            return f.hoMoney("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'");
        };
        const int status = test::inChildProcess([&] {
            test::RecordingPrompt prompt;
            test::ScriptedDialogs dialogs;
            test::FakeClock clock;
            // Time is set by hand in both processes, so the movement's age is exactly the
            // difference between the two clocks and does not depend on how long the test takes.
            clock.followsServer = false;
            clock.set(when);
            AppContext ctx(dir, prompt, dialogs, clock);
            ctx.setMachineName(QStringLiteral("OLDDESK"));
            if (!startProgram(ctx) || !ctx.pubDm().openHeadOffice())
                ::_exit(2);
            test::TestApp::loginAs(ctx, op);
            if (payment) {
                CardPayment pay(ctx);
                // This kill comes at the stage after the head office's commit, unlike the
                // BranchCommit stage used in the two tests above.
                pay.setStageHook([](CardPayment::Stage s) {
                    if (s == CardPayment::Stage::HeadOfficeCommitted)
                        ::raise(SIGKILL);
                });
                PaymentRequest rq;
                rq.row = CheckoutRecords::newRow(ctx, QStringLiteral("KP1"), QStringLiteral("001"),
                                                 QStringLiteral("2024-03-10"),
                                                 QStringLiteral("早班"));
                rq.row.checkTypeId = QStringLiteral("IdCard");
                rq.row.realMoney = Money::fromInt(100);
                rq.card.cardKind = QStringLiteral("IdCard");
                rq.card.cardNo = QStringLiteral("M001");
                // The payment arm ends in _exit, so it can never run on into the top-up below.
                pay.pay(rq);
                ::_exit(1);
            }
            memberdesk::TopUpLogic topUp(ctx, QStringLiteral("IdCard"));
            topUp.open();
            if (!topUp.checkCard(QStringLiteral("M001")).found)
                ::_exit(3);
            topUp.posting().setStageHook([](CardPosting::Stage s) {
                if (s == CardPosting::Stage::HeadOfficeCommitted)
                    ::raise(SIGKILL);
            });
            memberdesk::TopUpForm form;
            form.cardText = QStringLiteral("M001");
            form.receivedText = form.creditText = QStringLiteral("100");
            form.checkTypeId = QStringLiteral("XianJin");
            form.keMuName = QStringLiteral("充值卡充值");
            form.createDate = form.businessDate = QStringLiteral("2024-03-10");
            form.shiftName = QStringLiteral("早班");
            form.cksn = topUp.cksn();
            form.endDate = QDate(2025, 3, 10);
            topUp.save(form);
            ::_exit(1);
        });
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QString::number(status)));
        // Starting from 500, a payment of 100 leaves 400 and a top-up of 100 leaves 600.
        const Money halfDone = Money::fromInt(payment ? 400 : 600);
        const QString pending = payment ? "SELECT COUNT(*) FROM HY_CardChargePending"
                                        : "SELECT COUNT(*) FROM HY_CardPostingPending";
        QCOMPARE(balance(), halfDone);
        QCOMPARE(f.count(pending), 1);

        // The finder runs first while the movement is young, then after the safe age.
        test::RecordingPrompt prompt;
        test::ScriptedDialogs dialogs;
        test::FakeClock clock;
        clock.followsServer = false;
        clock.set(when.addSecs(60));
        AppContext ctx(dir, prompt, dialogs, clock);
        const bool desk = finder.startsWith("desk");
        // "back office start" yields "back", which matches none of the names compared in the
        // lambda and so reaches its last return, the back office.
        const QString program = finder.section(' ', 0, 0);
        auto start = [&program](AppContext& c) {
            if (program == u"desk")
                return startFrontdesk(c);
            if (program == u"floor")
                return startFloordesk(c);
            if (program == u"counter")
                return startCounter(c);
            return startBackoffice(c);
        };
        // Gives names such as DESK-NEW or BACK-NEW, never OLDDESK, so a movement cannot be given
        // back here on the ground that its own station returned.
        ctx.setMachineName(program.toUpper() + QStringLiteral("-NEW"));
        // At an age of 60 seconds even a program of the right branch must leave balance and
        // pending row as they are.
        QVERIFY(start(ctx));
        QCOMPARE(balance(), halfDone);
        QCOMPARE(f.count(pending), 1);
        // The running context works with this same clock object, so moving it ages the movement
        // for the sweep too, to one minute past the safe age.
        clock.set(when.addSecs(PendingCardSafeAgeSecs + 60));
        if (finder.endsWith("sweep")) {
            // The sweep belongs to a program with someone logged in, so the operator has to be of
            // the branch under test.
            test::TestApp::loginAs(ctx, branch == "H01" ? op : other);
            // The owners are declared outside the if because sweep points into one of them. The
            // registry comes before the back office window that refers to it, so it is destroyed
            // after it. Inside this block, program hides the string of the same name.
            std::unique_ptr<FrontdeskProgram> program;
            std::unique_ptr<WindowRegistry> registry;
            std::unique_ptr<TFrmZelFiliale> backOffice;
            PendingCardSweep* sweep = nullptr;
            if (desk) {
                program = std::make_unique<FrontdeskProgram>(ctx);
                sweep = &program->cardSweep();
            } else {
                registry = std::make_unique<WindowRegistry>();
                registerBackofficeWindows(*registry);
                backOffice = std::make_unique<TFrmZelFiliale>(ctx, *registry);
                sweep = &backOffice->cardSweep();
            }
            // An active timer shows that the program armed the sweep by itself. Firing timeout by
            // name then runs the connected code at once, without waiting for the interval.
            QVERIFY(sweep->timer().isActive());
            QVERIFY(QMetaObject::invokeMethod(&sweep->timer(), "timeout"));
        } else {
            // A second start needs a fresh context, as ctx has already been through one. Machine
            // name and clock are kept, so just the age differs from the first try.
            AppContext again(dir, prompt, dialogs, clock);
            again.setMachineName(ctx.machineName());
            QVERIFY(start(again));
        }

        const bool givenBack = branch == "H01";
        QCOMPARE(balance(), givenBack ? Money::fromInt(500) : halfDone);
        QCOMPARE(f.count(pending), givenBack ? 0 : 1);
        // Once given back, the movement and its reversal cancel out. Otherwise the log still holds
        // the movement alone: 400 - 500 = -100 for a payment, 600 - 500 = 100 for a top-up.
        QCOMPARE(f.hoMoney("SELECT COALESCE(SUM(CardValue), 0) FROM HY_CardValueOpLog WHERE "
                           "CardCode = 'M001'"),
                 givenBack ? Money() : halfDone - Money::fromInt(500));
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardOpLsh LIKE '%R'"),
                 givenBack ? 1 : 0);
        // Nothing of it landed on the branch: no cash taken in, no payment on the bill.
        QCOMPARE(f.count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM CY_CheckOutDetail"), 0);
        f.tearDown();
    }

    // The program's own windows are registered and the rotation engine is wired in.
    void registeredWindowsHaveCommands()
    {
        DeskRegistry registry;
        registerFrontdeskWindows(registry);
        QVERIFY(registry.contains(QStringLiteral("TFrmOv_LocalConfig")));
        QVERIFY(registry.contains(QStringLiteral("TFrmOv_CsIndex")));
        QVERIFY(registry.contains(QStringLiteral("TFrmOv_RptIndex")));
        QVERIFY(registry.contains(QStringLiteral("TFrmSys_MulAudioPicShow")));
        // Needs a context that has been started, which init provides.
        QVERIFY(makeFrontdeskRotation(app->ctx()) != nullptr);
        // Object names find the commands, so none may repeat.
        QSet<QString> names;
        // A set keeps a repeated name once, while the counter goes up for each command, so one
        // duplicate makes the two differ. The three tables share one set, so a name repeated
        // across tables is caught as well.
        int count = 0;
        for (auto table : {mainCommands(), csIndexEntries(), rptIndexEntries()})
            for (const DeskCommand& c : table) {
                names << QString::fromLatin1(c.objectName);
                ++count;
            }
        QCOMPARE(names.size(), count);
    }
};

// The moc file is included after the class because a Q_OBJECT class declared in a .cpp has no
// header from which its meta-object code could be built separately.
KORVANE_TEST_CLASS(TstFrontdeskStartup)
#include "tst_frontdeskstartup.moc"
