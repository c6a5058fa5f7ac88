// The gate server end to end: cards presented at a simulated controller on loopback, the
// server's own start, window and tick, tickets in the database.
#include "GateFixture.h"
#include "gate/controller/tests/Relay.h"
#include "gate/server/GateTickets.h"
#include "gate/server/MpConfig.h"
#include "testsupport/Race.h"
#include "testsupport/Screenshots.h"
#include "testsupport/TestMain.h"
#include "ui/DBconfig.h"
#include "ui/FieldBinder.h"
#include "ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSystemTrayIcon>

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace korvane;
using korvane::test::GateFixture;

// Tests built on GateFixture get their own database, settings row and simulator, with the clock at
// 2026-12-16 14:30. They present a card to the simulator, run one tick to its end and read the
// outcome in two places: IsSnack of the ticket (y once validated) and the list of prompts played.
// The fixture switches both voices on, so an empty prompt list means that the server gave no
// verdict aloud, not that sound was off.
class TstGateServer : public QObject {
    Q_OBJECT
private slots:
    // A code is the number padded to eight digits with 00 in front: 6213120 becomes 06213120 and
    // then 0006213120, while 123456789 is long enough already and gains only the 00.
    void cardCodes_data()
    {
        QTest::addColumn<quint64>("card");
        QTest::addColumn<QString>("code");
        QTest::newRow("seven digits") << quint64(6213120) << "0006213120";
        QTest::newRow("nine digits") << quint64(123456789) << "00123456789";
        // From here on a signed 32-bit reading would turn the number negative, so this row and the
        // next hold the code to an unsigned one.
        QTest::newRow("2^31") << quint64(2147483648u) << "002147483648";
        QTest::newRow("2^32-1") << quint64(4294967295u) << "004294967295";
        // The 7 sits above bit 31 and must vanish, which leaves the same code as the first row.
        QTest::newRow("only the low 32 bits") << ((quint64(7) << 32) | 6213120u) << "0006213120";
    }

    // T2 has the same code with two more zeros in front, so it has the same numeric value and the
    // same ending. It must stay unvalidated, which shows that the lookup compares the whole text.
    void cardCodes()
    {
        QFETCH(quint64, card);
        QFETCH(QString, code);
        GateFixture f;
        f.ticket("T1", code, "2026-12-16", "09:00");
        f.ticket("T2", "00" + code, "2026-12-16", "09:00");
        f.server->presentCard(card);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("T1"), QStringLiteral("y"));
        QCOMPARE(f.snack("T2"), QStringLiteral("n"));
        QCOMPARE(f.prompts(), QStringList{"valid"});
    }

    // Codes 20 and 21 stand on either side of kFirstDoorStateEvent: 20 is still looked up as a
    // card read, 21 is not.
    void eventCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("lookedUp");
        QTest::newRow("card read") << 1 << true;
        QTest::newRow("fire alarm, below 21") << 20 << true;
        QTest::newRow("door state") << 21 << false;
        QTest::newRow("forced door") << 23 << false;
    }

    // A valid ticket waits for the card in every row, so only the event code can make the
    // difference. A door state must not even produce the refusal prompt.
    void eventCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, lookedUp);
        GateFixture f;
        f.ticket("T1", "0006213120", "2026-12-16", "09:00");
        f.server->presentCard(6213120, code);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("T1"), lookedUp ? QStringLiteral("y") : QStringLiteral("n"));
        QCOMPARE(f.prompts(), lookedUp ? QStringList{"valid"} : QStringList{});
    }

    void oneCardTwiceTwoTickets()
    {
        GateFixture f;
        f.ticket("A", "0006213120", "2026-12-16", "09:00");
        // B is inserted after A and its key sorts after A's, but it was sold an hour earlier, so
        // only an order by sale time picks it.
        f.ticket("B", "0006213120", "2026-12-16", "08:00");
        f.ticket("C", "0012345678", "2026-12-16", "08:00");
        // Both flags are set in all three rows beforehand, so that the count at the end can show
        // whether a validation touched them.
        f.app.branch().exec("UPDATE CY_OpenDisk SET isTransfer = 'y', isBackup = 'y'");
        f.server->presentCard(12345678);
        f.server->presentCard(12345678);
        f.server->presentCard(6213120);
        QVERIFY(f.tick());
        // Read twice: the first admits, the second finds nothing left. Two tickets of one
        // card: one read takes one of them, the earlier sale.
        QCOMPARE(f.snack("C"), QStringLiteral("y"));
        QCOMPARE(f.snack("B"), QStringLiteral("y"));
        QCOMPARE(f.snack("A"), QStringLiteral("n"));
        QCOMPARE(f.prompts(), QStringList({"valid", "invalid", "valid"}));
        // The mark is all a validation changes.
        QCOMPARE(f.app.branch().scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE isTransfer = 'y' AND isBackup = 'y'").toInt(), 3);
    }

    // column names the flag that is set to y before the read. It is empty for the barcode ticket,
    // which must be refused for its kind alone.
    void refusedTickets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        QTest::newRow("refunded") << "IDMP" << "isCancel";
        QTest::newRow("validated") << "IDMP" << "IsSnack";
        QTest::newRow("barcode ticket") << "TMMP" << "";
    }

    // The ticket carries the card's code and was sold the same day, so the one property the row
    // changes is what causes the refusal.
    void refusedTickets()
    {
        QFETCH(QString, kind);
        QFETCH(QString, column);
        GateFixture f;
        f.ticket("T", "0006213120", "2026-12-16", "09:00", "n", kind);
        if (column == u"isCancel")
            f.app.branch().exec("UPDATE CY_OpenDisk SET isCancel = 'y' WHERE YKSN = 'T'");
        if (column == u"IsSnack")
            f.app.branch().exec("UPDATE CY_OpenDisk SET IsSnack = 'y' WHERE YKSN = 'T'");
        f.server->presentCard(6213120);
        QVERIFY(f.tick());
        QCOMPARE(f.prompts(), QStringList{"invalid"});
    }

    // Rows come in pairs a minute apart at the start of the window: at 02:30 with 3 hours it opens
    // at 23:30 the day before, so a sale at 23:30 is valid and one at 23:29 is not.
    void ticketWindows_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("valid");
        const QDate today(2026, 12, 16);
        auto at = [&](int h, int m) { return QDateTime(today, QTime(h, m)); };
        QTest::newRow("02:30, 3 h, yesterday 23:30") << at(2, 30) << "h" << 3 << "2026-12-15" << "23:30" << true;
        QTest::newRow("02:30, 3 h, yesterday 23:29") << at(2, 30) << "h" << 3 << "2026-12-15" << "23:29" << false;
        QTest::newRow("00:15, 24 h, yesterday 00:15") << at(0, 15) << "h" << 24 << "2026-12-15" << "00:15" << true;
        QTest::newRow("00:15, 24 h, yesterday 00:14") << at(0, 15) << "h" << 24 << "2026-12-15" << "00:14" << false;
        QTest::newRow("10:05, 72 h, 3 days ago 10:05") << at(10, 5) << "h" << 72 << "2026-12-13" << "10:05" << true;
        QTest::newRow("10:05, 72 h, 3 days ago 10:04") << at(10, 5) << "h" << 72 << "2026-12-13" << "10:04" << false;
        // 01:00 is earlier in the day than 10:05, yet the sale is valid because its day lies after
        // the window's first day. Comparing the time without the day would refuse it.
        QTest::newRow("10:05, 72 h, 2 days ago 01:00") << at(10, 5) << "h" << 72 << "2026-12-14" << "01:00" << true;
        // With zero hours the window opens in the current minute, so only a sale of that same
        // minute is valid.
        QTest::newRow("0 h, this minute") << at(10, 5) << "h" << 0 << "2026-12-16" << "10:05" << true;
        QTest::newRow("0 h, a minute ago") << at(10, 5) << "h" << 0 << "2026-12-16" << "10:04" << false;
        // The 72 hours would reach back over this sale; day mode has to ignore them and start at
        // 2026-12-16.
        QTest::newRow("day mode after midnight, yesterday") << at(0, 1) << "d" << 72 << "2026-12-15" << "23:50" << false;
        QTest::newRow("day mode after midnight, today") << at(0, 1) << "d" << 72 << "2026-12-16" << "00:00" << true;
    }

    void ticketWindows()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, mode);
        QFETCH(int, hours);
        QFETCH(QString, day);
        QFETCH(QString, time);
        QFETCH(bool, valid);
        GateFixture f;
        // Half a minute in: a read is judged at the second it was made, which may lie a
        // second before the tick that fetched it.
        f.app.clock.set(now.addSecs(30));
        f.setRow({{"MpCheckTimeMode", mode}, {"CheckTimeInHours", hours}});
        f.ticket("T", "0006213120", day, time);
        f.server->presentCard(6213120);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("T"), valid ? QStringLiteral("y") : QStringLiteral("n"));
    }

    // The first 1201 ticks only raise the counter. The next one writes the controller's clock and
    // sets the counter back to 0, so both are checked right at the edge.
    void clockWrittenOn1202ndTick()
    {
        GateFixture f;
        for (int i = 0; i < 1201; ++i)
            QVERIFY(f.tick());
        QCOMPARE(f.server->clockWrites(), 0);
        QVERIFY(f.tick());
        QCOMPARE(f.server->clockWrites(), 1);
        QCOMPARE(f.window().service().clockCounter(), 0);
        // Ticks that do nothing (validation switched off) do not count.
        f.setRow({{"isRemoteID", "n"}});
        // 1300 is more than a full count, so if idle ticks were counted a second write would show,
        // and the counter would stand at 98 instead of 0.
        for (int i = 0; i < 1300; ++i)
            QVERIFY(f.tick());
        QCOMPARE(f.window().service().clockCounter(), 0);
        QCOMPARE(f.server->clockWrites(), 1);
    }

    // The number of tickets is also the number of gates expected to get in.
    void twoGatesRaceForOneTicket_data()
    {
        QTest::addColumn<int>("tickets");
        QTest::newRow("one ticket: one gate admits") << 1;
        QTest::newRow("two tickets: the gate that lost takes the other") << 2;
    }

    // Works on GateTickets directly, without a controller. Two contenders call admit for the same
    // code in each of 40 rounds, and the count of "in" must equal the tickets on offer: one in and
    // one out for a single ticket, both in for two.
    void twoGatesRaceForOneTicket()
    {
        QFETCH(int, tickets);
        test::TestApp app;
        app.start();
        // Day mode does not use the time, so it stays empty.
        const TicketWindow window{true, "2026-12-16", {}};
        test::Race race(app.databases().branch(), 2);
        const int rounds = 40;
        const auto results = race.run(
            rounds,
            [&](Db& db, int, int round) {
                // Each round has its own code, 0070000003 for round 3, so a ticket left from an
                // earlier round can never be taken.
                return GateTickets(db).admit(QStringLiteral("00%1").arg(70000000 + round), window)
                           ? QStringLiteral("in")
                           : QStringLiteral("out");
            },
            [&](int round) {
                // The tickets of a round share one day and time, so neither is the older sale and
                // both gates may reach for the same row. The one that loses it has to go on to the
                // other.
                for (int t = 0; t < tickets; ++t)
                    app.branch().exec(
                        "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, DishCardSn, MokuanID, isCancel, IsSnack,"
                        " RealDate, RealTime) VALUES (:k, :k, :code, 'IDMP', 'JSF', 'n', 'n', '2026-12-16', '09:00')",
                        {{"k", QStringLiteral("R%1-%2").arg(round).arg(t)},
                         {"code", QStringLiteral("00%1").arg(70000000 + round)}});
            });
        for (int round = 0; round < rounds; ++round)
            QCOMPARE(results[round].count(QStringLiteral("in")), tickets);
    }

    // While the branch database cannot be reached, reads are still fetched from the controller but
    // kept in the service without a verdict or a prompt. The first tick after its return settles
    // them in the order they were made.
    void databaseGoneAndBack()
    {
        GateFixture f;
        f.ticket("T", "0006213120", "2026-12-16", "14:00");
        Db& db = f.app.ctx().branch();
        const ConnectionSettings good = db.settings();
        ConnectionSettings gone = good;
        // Either setting makes the next opening of the database fail: a file in a folder that does
        // not exist for SQLite, port 1 for a database server.
        if (gone.driver == DbDriver::Sqlite)
            gone.database = QStringLiteral("/nonexistent-folder/gone.db");
        else
            gone.port = 1;
        db.close();
        db.configure(gone);
        f.server->presentCard(6213120);
        // Card 99 has no ticket, so the two verdicts differ and the prompt list at the end also
        // shows the order in which the kept reads were judged.
        f.server->presentCard(99);
        QVERIFY(f.tick());
        QCOMPARE(f.window().service().pendingEvents(), 2);
        QCOMPARE(f.prompts(), QStringList{});
        // Back an hour later: the read is judged at the moment it was made.
        db.close();
        db.configure(good);
        f.app.clock.set(f.app.clock.now().addSecs(3600));
        QVERIFY(f.tick());
        QCOMPARE(f.window().service().pendingEvents(), 0);
        QCOMPARE(f.snack("T"), QStringLiteral("y"));
        QCOMPARE(f.prompts(), QStringList({"valid", "invalid"}));
    }

    // Presents 100 more reads than the service keeps. Cards are numbered upwards from 1 and the
    // only ticket belongs to card 1, so the ticket staying unvalidated shows which end of the list
    // was dropped.
    void keptReadsAreBounded()
    {
        GateFixture f;
        f.ticket("T", "0000000001", "2026-12-16", "14:00");
        Db& db = f.app.ctx().branch();
        const ConnectionSettings good = db.settings();
        ConnectionSettings gone = good;
        if (gone.driver == DbDriver::Sqlite)
            gone.database = QStringLiteral("/nonexistent-folder/gone.db");
        else
            gone.port = 1;
        db.close();
        db.configure(gone);
        for (int card = 1; card <= GateService::kMaxPending + 100; ++card)
            f.server->presentCard(quint64(card));
        // One tick need not take everything from the controller, so ticks go on until its buffer
        // is empty; the count below would otherwise be taken too early.
        while (f.server->bufferedEvents() > 0)
            QVERIFY(f.tick());
        QCOMPARE(f.window().service().pendingEvents(), GateService::kMaxPending);
        db.close();
        db.configure(good);
        QVERIFY(f.tick());
        QCOMPARE(f.window().service().pendingEvents(), 0);
        // The oldest reads went first: card 1 was among them.
        QCOMPARE(f.snack("T"), QStringLiteral("n"));
        // Each kept read still gets its own verdict, so the number of prompts equals the limit.
        QCOMPARE(f.prompts().size(), GateService::kMaxPending);
    }

    void stalledController()
    {
        // A line timeout well above a loaded machine's hiccups (a thread not run for a
        // second or two): a call held up by the hung line cannot return before it.
        constexpr int timeoutMs = 5000;
        GateFixture f(timeoutMs);
        f.ticket("T", "0006213120", "2026-12-16", "14:00");
        // Made before the stall, because opening the window waits for the link's handshake.
        f.window();
        f.server->setStalled(true);
        f.server->presentCard(6213120);
        QElapsedTimer t;
        t.start();
        // The test calls the timer handler itself because f.tick() would wait for the end and hide
        // whether the call returned at once. The spy exists before the tick starts, so a quick
        // finish cannot be missed.
        QSignalSpy done(&f.window().service(), &GateService::tickFinished);
        f.window().WaiterOnDutyTimerTimer();
        // The window's thread is not held up by the hung line...
        QVERIFY(t.elapsed() < timeoutMs);
        QVERIFY(f.window().service().isBusy());
        // ...and the tick ends after the timeout, freeing the next one.
        QVERIFY(done.wait(5 * timeoutMs));
        QVERIFY(!f.window().service().isBusy());
        QCOMPARE(f.snack("T"), QStringLiteral("n"));
        // The unanswered read is not lost: once the line answers again, the next tick fetches it
        // and admits the card without a second presentation.
        f.server->setStalled(false);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("T"), QStringLiteral("y"));
    }

    // The converter (here the simulator) restarts under the running server.
    void controllerRestarted()
    {
        GateFixture f;
        f.ticket("T", "0006213120", "2026-12-16", "14:00");
        TFrmYanPiaoServer& w = f.window();
        QCOMPARE(w.service().linkState(), GateService::LinkState::Up);
        const QString up = w.LblLink->text();
        // The server dials the endpoint written in the settings, so the simulator has to return on
        // this same port. serve() overwrites f.port, hence the copy.
        const quint16 port = f.port;
        // The expectation must be registered before the tick that logs the line, and the test
        // fails if the line never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^door-controller link lost: "));
        f.stopServing();
        // A lost link shows only when a read fails, which may take more than one tick. The limit
        // of ten makes an unnoticed loss fail the test instead of looping.
        for (int i = 0; i < 10 && w.service().linkState() == GateService::LinkState::Up; ++i)
            QVERIFY(f.tick());
        QCOMPARE(w.service().linkState(), GateService::LinkState::Down);
        QVERIFY(w.LblLink->text() != up);
        QCOMPARE(w.LblLink->text(),
                 TFrmYanPiaoServer::linkCaption(int(GateService::LinkState::Down)));
        QVERIFY(w.TrayIcon->toolTip().contains(w.LblLink->text()));
        // Tries while it is away wait longer each time, and say so.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("^door-controller link still closed: .*next try in 1 s"));
        QVERIFY(f.tick());
        QCOMPARE(w.service().reopenWait(), 1);

        QElapsedTimer waited;
        waited.start();
        // The freed port may be taken by another program for a while. That says nothing about the
        // server, so after ten seconds the test is skipped, not failed.
        while (!f.serve(port)) {
            if (waited.elapsed() > 10000)
                QSKIP(qPrintable(
                    QStringLiteral("port %1 was taken by another program during the restart")
                        .arg(port)));
            QTest::qWait(100);
        }
        QTest::ignoreMessage(QtInfoMsg, "door-controller link open again");
        // While the link is down some ticks only wait for the next try, so reopening takes
        // several. The bound is four times the longest wait.
        for (int i = 0; i < 4 * GateService::kMaxReopenWait &&
                        w.service().linkState() != GateService::LinkState::Up;
             ++i)
            QVERIFY(f.tick());
        QCOMPARE(w.service().linkState(), GateService::LinkState::Up);
        QCOMPARE(w.LblLink->text(), up);
        QCOMPARE(w.TrayIcon->toolTip(), QStringLiteral("远程验票"));
        // A card admitted over the new link shows that it carries reads again, beyond what the
        // caption says.
        f.server->presentCard(6213120);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("T"), QStringLiteral("y"));
        QCOMPARE(f.prompts(), QStringList{"valid"});
    }

    // A link that answers nothing for several reads running is opened again, with a new
    // handshake.
    void silentLinkIsReopened()
    {
        // Each failed read lasts until the line times out, so a timeout of 100 ms keeps the test
        // short.
        GateFixture f(100);
        f.ticket("T", "0006213120", "2026-12-16", "14:00");
        GateService& s = f.window().service();
        f.server->setStalled(true);
        for (int i = 0; i < GateService::kReopenAfterFailedReads; ++i)
            QVERIFY(f.tick());
        // Reaching the limit of failed reads does not change the state by itself; the link is
        // closed and opened at the start of the next tick.
        QCOMPARE(s.linkState(), GateService::LinkState::Up);
        f.server->setStalled(false);
        f.server->presentCard(6213120);
        // This tick opens the link again and reads on it.
        QTest::ignoreMessage(QtInfoMsg, "door-controller link open again");
        QVERIFY(f.tick());
        QCOMPARE(s.linkState(), GateService::LinkState::Up);
        QCOMPARE(f.snack("T"), QStringLiteral("y"));
    }

    // A controller that refuses its clock must not keep the gate from reading cards, nor be asked
    // again on every tick.
    void refusedClockWrite()
    {
        GateFixture f;
        f.ticket("A", "0006213120", "2026-12-16", "14:00");
        f.ticket("B", "0012345678", "2026-12-16", "14:00");
        f.server->setClockRefused(true);
        // Brings the counter to the last tick before the clock is due, so that the request and the
        // card read fall into the same tick.
        for (int i = 0; i < 1201; ++i)
            QVERIFY(f.tick());
        QCOMPARE(f.server->clockRequests(), 0);
        f.server->presentCard(6213120);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^the door controller did not take the clock"));
        QVERIFY(f.tick());
        QCOMPARE(f.server->clockRequests(), 1);
        QCOMPARE(f.server->clockWrites(), 0);
        // The tick of the refused write still read the card, and so do the ones after it,
        // which do not ask for the clock again.
        QCOMPARE(f.snack("A"), QStringLiteral("y"));
        f.server->presentCard(12345678);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("B"), QStringLiteral("y"));
        QCOMPARE(f.server->clockRequests(), 1);
        // The counter stands at 1, not 1203: the refused try set it back as well, so the next
        // request is a full count away.
        QCOMPARE(f.window().service().clockCounter(), 1);
    }

    // The test sets the clock to 14:30:30. A read 300 seconds old was made at 14:25:30, so with 0
    // hours its window opens at 14:25: a sale at 14:25 passes and one at 14:24 does not, although
    // both lie before the window of the tick itself.
    void readsJudgedAtTheirOwnTime_data()
    {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<int>("hours"); // -1: day mode
        QTest::addColumn<QString>("sold");
        QTest::addColumn<QStringList>("prompts");
        const QStringList valid{"valid"}, invalid{"invalid"};
        QTest::newRow("just now") << 0 << -1 << "14:00" << valid;
        QTest::newRow("nine minutes ago") << 540 << -1 << "14:00" << valid;
        // The ticket is valid for the whole day, so only the age of the read can refuse it. The
        // limit lies somewhere between the 540 seconds of the row above and these 660.
        QTest::newRow("eleven minutes ago: refused, no prompt")
            << 660 << -1 << "14:00" << QStringList{};
        QTest::newRow("0 h, sold in the minute of the read") << 300 << 0 << "14:25" << valid;
        QTest::newRow("0 h, sold the minute before the read") << 300 << 0 << "14:24" << invalid;
    }

    void readsJudgedAtTheirOwnTime()
    {
        QFETCH(int, secondsAgo);
        QFETCH(int, hours);
        QFETCH(QString, sold);
        QFETCH(QStringList, prompts);
        GateFixture f;
        f.app.clock.set(QDateTime(QDate(2026, 12, 16), QTime(14, 30, 30)));
        // A value of -1 leaves the row in the day mode that the start routine gave it.
        if (hours >= 0)
            f.setRow({{"MpCheckTimeMode", "h"}, {"CheckTimeInHours", hours}});
        f.ticket("T", "0006213120", "2026-12-16", sold);
        f.server->presentCard(6213120, 1, 0, secondsAgo);
        QVERIFY(f.tick());
        QCOMPARE(f.prompts(), prompts);
        // Only a "valid" prompt goes with a validated ticket; the refusal prompt and silence both
        // leave it at n.
        QCOMPARE(f.snack("T"),
                 prompts == QStringList{"valid"} ? QStringLiteral("y") : QStringLiteral("n"));
    }

    // Someone between the server and the controller recorded a card read; after the server
    // restarts, a peer without the key answers it with those bytes.
    void replayedAnswerToARestartedServer()
    {
        GateFixture f(200);
        f.ticket("A", "0006213120", "2026-12-16", "09:00");
        // B is the later sale, so the first read takes A, and B is the ticket a second accepted
        // read of this card would take.
        f.ticket("B", "0006213120", "2026-12-16", "10:00");
        test::Relay relay(f.endpoint);
        QVERIFY(!relay.endpoint.isEmpty());
        // The address is changed before the first tick, because that tick creates the window and
        // with it the link. The relay passes the traffic on and keeps the bytes the controller
        // sent.
        f.app.ctx().ini().writeStrings(QStringLiteral("Gate"),
                                       {{QStringLiteral("com1"), relay.endpoint}});
        f.server->presentCard(6213120);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("A"), QStringLiteral("y"));

        test::Replayer replayer(relay.fromController());
        QVERIFY(!replayer.endpoint.isEmpty());
        f.app.ctx().ini().writeStrings(QStringLiteral("Gate"),
                                       {{QStringLiteral("com1"), replayer.endpoint}});
        // Dropping the window ends the link too. The next tick builds both anew and connects to
        // the replayer, whose recorded answers belong to the earlier connection.
        f.restart();
        for (int i = 0; i < 5; ++i)
            QVERIFY(f.tick());
        // Shows that the server did connect and was answered; without this the checks below could
        // pass because nobody had spoken at all.
        QVERIFY(replayer.chunksAnswered() > 0);
        QCOMPARE(f.window().service().linkState(), GateService::LinkState::Down);
        QCOMPARE(f.snack("B"), QStringLiteral("n"));
        QCOMPARE(f.prompts(), QStringList{"valid"});
    }

    // An answer that makes no sense must admit nothing, yet the tick still has to end and leave
    // the server able to go on.
    void garbageFromController()
    {
        GateFixture f(1000);
        f.ticket("T", "0006213120", "2026-12-16", "14:00");
        f.server->setGarbage(true);
        f.server->presentCard(6213120);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("T"), QStringLiteral("n"));
        f.server->setGarbage(false);
        // Presented again, so that the outcome does not depend on whether the first read survived
        // the garbled exchange.
        f.server->presentCard(6213120);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("T"), QStringLiteral("y"));
    }

    void forgedFramesAreRefused()
    {
        // A controller (or anyone on the network) without the installation's link key.
        GateFixture f(200);
        gate::SimulatedController impostor;
        gate::SimulatorServer forged(impostor, gate::LinkKey::fromText(QStringLiteral("guessed")));
        QVERIFY(forged.listen(QStringLiteral("127.0.0.1"), 0));
        // Leads com1 to the second simulator before the first tick opens the link; the fixture's
        // own simulator keeps running but is no longer dialled.
        f.app.ctx().ini().writeStrings(QStringLiteral("Gate"), {{QStringLiteral("com1"), forged.endpoint()}});
        f.ticket("T", "0006213120", "2026-12-16", "14:00");
        impostor.presentCard(6213120);
        // The keys differ on the two sides, so the handshake cannot succeed. The tick still has to
        // finish, with the ticket untouched and the card read left in the other simulator's
        // buffer.
        QVERIFY(f.tick());
        QCOMPARE(f.snack("T"), QStringLiteral("n"));
        QCOMPARE(impostor.bufferedEvents(), 1); // it never understood the request
    }

    // The fixture's start has already created the row for this machine, and the fixture itself
    // then sets only the two voice fields, so the fields checked here hold what the start routine
    // wrote.
    void startMakesTheDefaultRow()
    {
        GateFixture f;
        Dataset& row = f.app.ctx().cyDm().qrySys_LocalConfig;
        QCOMPARE(row.text("CurPosName"), QStringLiteral("TESTPC"));
        QCOMPARE(row.text("MokuanID"), QStringLiteral("JSF"));
        QCOMPARE(row.text("isRemoteID"), QStringLiteral("y"));
        QCOMPARE(row.text("isRemoteIDCom"), QStringLiteral("com1"));
        QCOMPARE(row.text("MpCheckTimeMode"), QStringLiteral("d"));
        QCOMPARE(row.integer("CheckTimeInHours"), 72);
        QCOMPARE(row.text("ReportFormat"), QStringLiteral("114"));
        QCOMPARE(row.integer("iVoiceRate"), -1);
        // A second start keeps the row as the settings window left it.
        f.setRow({{"CheckTimeInHours", 5}});
        // 5 differs from the default of 72, so a start that wrote the defaults again would show.
        QVERIFY(startGateserver(f.app.ctx()));
        QCOMPARE(f.app.ctx().cyDm().qrySys_LocalConfig.integer("CheckTimeInHours"), 5);
    }

    void plainLinkKeyIsProtectedAtStart()
    {
        GateFixture f;
        // An installer typed the key in clear: the server still reaches the controller, and
        // the file keeps the key protected from then on.
        f.app.ctx().ini().writeStrings(QStringLiteral("Gate"), {{QStringLiteral("LinkKey"), QStringLiteral("gate-test-link")}});
        QVERIFY(startGateserver(f.app.ctx()));
        const QString stored = f.app.ctx().ini().readString(QStringLiteral("Gate"), QStringLiteral("LinkKey"));
        QVERIFY(stored != u"gate-test-link");
        // Also rules out the clear text standing inside a longer entry, for instance behind a
        // prefix.
        QVERIFY(!stored.contains(QStringLiteral("gate-test-link")));
        f.ticket("T", "0006213120", "2026-12-16", "14:00");
        // The simulator still holds the key it was given earlier, so an admitted card shows that
        // the rewritten entry reads back as the same key.
        f.server->presentCard(6213120);
        QVERIFY(f.tick());
        QCOMPARE(f.snack("T"), QStringLiteral("y"));
    }

    // An empty entry leaves com1 without an address to dial. The operator is warned, and ticks
    // still run to their end without a verdict or a prompt for the waiting card.
    void portNotOpened()
    {
        GateFixture f;
        f.app.ctx().ini().writeStrings(QStringLiteral("Gate"), {{QStringLiteral("com1"), QString()}});
        f.window();
        QCOMPARE(f.app.prompt.last(),
                 QStringLiteral("ID卡门票采用DV2000或DV2011来远程感应验证ID卡门票,打开COM口失败!"));
        f.server->presentCard(6213120);
        QVERIFY(f.tick());
        QCOMPARE(f.prompts(), QStringList{});
    }

    // The converter boots after the gate's computer and nobody answers the warning: the
    // server reaches the controller by itself and admits the cards meanwhile.
    void unattendedStartWithoutController()
    {
        GateFixture f;
        f.ticket("T", "0006213120", "2026-12-16", "14:00");
        // Kept because the simulator has to come back on the port already written in the settings.
        const quint16 port = f.port;
        f.stopServing();
        f.server->presentCard(6213120);
        bool served = false;
        bool admittedWhileShown = false;
        // Runs while the warning is on show, that is, inside FormCreate in the window's
        // constructor. The waits below keep events flowing, so the window's own timer can tick
        // meanwhile; if the timer were started only after the warning, the ticket would stay
        // unvalidated here.
        f.app.prompt.whileShown = [&](const QString&) {
            QElapsedTimer waited;
            waited.start();
            while (!(served = f.serve(port)) && waited.elapsed() < 10000)
                QTest::qWait(100);
            admittedWhileShown =
                served && QTest::qWaitFor([&] { return f.snack("T") == u"y"; }, 20000);
        };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^door-controller link not opened: "));
        // Built directly and not through f.window(), which would stop the timer that this test
        // depends on.
        TFrmYanPiaoServer w(f.app.ctx());
        // The callback refers to locals of this test, so it is taken away once the constructor has
        // returned.
        f.app.prompt.whileShown = nullptr;
        if (!served)
            QSKIP("the simulator's port was taken by another program during the test");
        // The list holds a single text: later tries to open the link do not bring up the warning
        // again.
        QCOMPARE(f.app.prompt.texts(),
                 QStringList{QStringLiteral("ID卡门票采用DV2000或DV2011来远程感应验证ID卡门票,打开COM口失败!")});
        QVERIFY(w.WaiterOnDutyTimer->isActive());
        QVERIFY(admittedWhileShown);
        QCOMPARE(w.service().linkState(), GateService::LinkState::Up);
        QCOMPARE(f.prompts(), QStringList{"valid"});
    }

    // Each decision is in the log with the card, the ticket and the reason.
    void decisionsAreLogged()
    {
        GateFixture f;
        f.ticket("A", "0006213120", "2026-12-16", "09:00");
        f.ticket("R", "0012345678", "2026-12-16", "09:00");
        f.app.branch().exec("UPDATE CY_OpenDisk SET isCancel = 'y' WHERE YKSN = 'R'");
        // Sold the day before, so in the default day mode it falls outside the window that starts
        // on 2026-12-16.
        f.ticket("O", "0087654321", "2026-12-15", "09:00");
        // With the failure voice off each refusal has to be logged with "no prompt", and the one
        // admission is the only sound left.
        f.setRow({{"isSkFaileVoice", "n"}});
        f.window();
        // The first card comes twice: its first read takes ticket A, the second finds A already
        // validated. Card 99 has no ticket and appears in the log padded to 0000000099.
        for (quint64 card : {6213120ull, 6213120ull, 12345678ull, 87654321ull, 99ull})
            f.server->presentCard(card);
        // Each pattern registers one expected log line, and a line that never appears fails the
        // test. That makes these calls the actual checks, so they must stand before the tick.
        const auto expect = [](const char* pattern) {
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QString::fromUtf8(pattern)));
        };
        expect(R"(^gate: card 0006213120 \(event 1, reader \d+, read 2026-12-16 14:\d\d:\d\d\) admitted on ticket A; prompt 有效卡\.wav$)");
        expect(R"(^gate: card 0006213120 .* refused: ticket A already validated; no prompt$)");
        expect(R"(^gate: card 0012345678 .* refused: ticket R refunded; no prompt$)");
        expect(R"(^gate: card 0087654321 .* refused: ticket O sold 2026-12-15 09:00, outside the window from 2026-12-16; no prompt$)");
        expect(R"(^gate: card 0000000099 .* refused: no ID-card ticket; no prompt$)");
        QVERIFY(f.tick());
        QCOMPARE(f.prompts(), QStringList{"valid"});
    }

    // "停止服务" and a close of the window end the program only after a Yes; No is the
    // default answer.
    void stopAsksFirst_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::newRow("停止服务") << false;
        QTest::newRow("window closed") << true;
    }
    void stopAsksFirst()
    {
        QFETCH(bool, byClose);
        GateFixture f;
        TFrmYanPiaoServer& w = f.window();
        w.show();
        // f.window() has stopped the timer. It runs again here so that its state can tell a
        // refused stop from a confirmed one.
        w.WaiterOnDutyTimer->start();
        QSignalSpy stopped(&w, &TFrmYanPiaoServer::stopRequested);
        QSignalSpy finished(&w, &QDialog::finished);
        const auto stop = [&] {
            if (byClose)
                w.close();
            else
                w.btnStop->click();
        };
        stop(); // no scripted answer: No
        QCOMPARE(f.app.prompt.texts(), QStringList{QStringLiteral("关闭系统确认?")});
        QVERIFY(f.app.prompt.entries.last().question);
        QVERIFY(w.WaiterOnDutyTimer->isActive());
        QVERIFY(w.isVisible());
        QCOMPARE(stopped.count() + finished.count(), 0);
        f.app.prompt.answer(true);
        stop();
        QVERIFY(!w.WaiterOnDutyTimer->isActive());
        // The button raises stopRequested and the close raises finished, so the sum is 1 on either
        // path and would be 2 if one stop ended the program twice.
        QCOMPARE(stopped.count() + finished.count(), 1);
    }

    // The program's own question box: Enter answers No.
    void stopQuestionDefaultsToNo()
    {
        MessageBoxPrompt prompt;
        QMessageBox::StandardButton pressed = QMessageBox::NoButton;
        QTimer poll;
        poll.setInterval(10);
        // ask() does not return until the box is answered, so the answer has to come from a timer
        // that fires inside the box's own event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The first polls may come before the box is up; the timer simply tries again 10 ms
            // later.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the key press, so the box is answered only once.
            poll.stop();
            pressed = box->standardButton(box->defaultButton());
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start();
        QVERIFY(!prompt.ask(QStringLiteral("关闭系统确认?")));
        QCOMPARE(pressed, QMessageBox::No);
    }

    // The database path cannot be opened, so the start routine brings up the connection window.
    // The scripted answer looks at the GrpZongDian group and cancels; the start must then give up
    // without having created the data modules.
    void connectionWindowShowsTheBranchOnly()
    {
        test::TestApp app;
        app.ctx().ini().writeStrings(QStringLiteral("Korvane"),
                                     {{QStringLiteral("dbdriver"), QStringLiteral("sqlite")},
                                      {QStringLiteral("dbname"), QStringLiteral("/nonexistent-folder/k.db")}});
        bool branchOnly = false;
        app.dialogs.on(QStringLiteral("TFrmPub_UntDBconfig"), [&](QDialog& d) {
            auto* head = d.findChild<QGroupBox*>(QStringLiteral("GrpZongDian"));
            // isHidden() is true only for a widget that was hidden itself, whereas !isVisible()
            // would also hold while the dialog around it is not yet shown.
            branchOnly = head && head->isHidden();
            return QDialog::Rejected;
        });
        QVERIFY(!startGateserver(app.ctx()));
        QVERIFY(branchOnly);
        QVERIFY(!app.ctx().hasDataModules());
    }

    void settingsWindow()
    {
        GateFixture f;
        TFrmYanPiaoServer& w = f.window();
        QCOMPARE(w.WaiterOnDutyTimer->interval(), 1000);
        QCOMPARE(w.size(), QSize(299, 205));
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("gate_yanpiaoserver")));
        TFrmMp_Config config(f.app.ctx());
        QVERIFY(test::saveScreenshot(&config, QStringLiteral("gate_mpconfig")));
        // The server reads the bound row: a change applies before it is saved.
        config.isRemoteIDCom->button(QStringLiteral("com3"))->click();
        QCOMPARE(readGateSettings(f.app.ctx().cyDm().qrySys_LocalConfig).port, 3);
        config.BtnSave->click();
        QCOMPARE(f.app.prompt.last(), QStringLiteral("保存成功!"));
        // Reads the table itself, because the row in memory held com3 even before the save.
        QCOMPARE(f.app.branch().scalar("SELECT isRemoteIDCom FROM CY_LocalConfig WHERE MokuanID = 'JSF'").toString(),
                 QStringLiteral("com3"));
        // No minus sign gets into the hours; one stored by another program is refused on save.
        config.CheckTimeInHours->clear();
        QTest::keyClicks(config.CheckTimeInHours, "-5");
        QCOMPARE(config.CheckTimeInHours->text(), QStringLiteral("5"));
        f.app.ctx().cyDm().qrySys_LocalConfig.edit();
        // Writes straight into the row, past the edit's validator, as a value from elsewhere would
        // arrive.
        f.app.ctx().cyDm().qrySys_LocalConfig.setValue("CheckTimeInHours", -5);
        config.BtnSave->click();
        QCOMPARE(f.app.prompt.last(), QStringLiteral("门票的有效时长不能小于0小时!"));
        // Still the default 72: the refused save posted neither the -5 nor the 5 typed before it.
        QCOMPARE(f.app.branch().scalar("SELECT CheckTimeInHours FROM CY_LocalConfig WHERE MokuanID = 'JSF'").toInt(), 72);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included here, after the
// definition.
KORVANE_TEST_CLASS(TstGateServer)
#include "tst_gateserver.moc"
