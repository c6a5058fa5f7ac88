/*
 * Swipes technician cards through WaiterSwipes against a test database, then compares the returned
 * lines with the queue, roster and log rows left behind. The fixture fills the tables from short
 * texts: a queue entry reads code/place/state, a roster entry code/shift/place with an optional
 * state. The clock is moved by hand between swipes, because the minutes since the last swipe
 * decide whether the next one is accepted. The placement tests call LoadShiftRoster directly to
 * pin the order it builds, and the race test lets two stations swipe at the same moment to check
 * that places stay distinct.
 */
#include "BoardFixture.h"
#include "TestMain.h"
#include "Race.h"
#include "frontdesk/rotation/Swipes.h"

#include <QSet>

using namespace korvane;
using korvane::test::U;

// The fixture is one member shared by all tests, so nothing may be left in it from one test to the
// next; init and cleanup build it up and take it down around each.
class TstSwipes : public QObject {
    Q_OBJECT
    test::BoardFixture fx;

    // Built anew for each call, so a guard that works across two swipes must rest on the database
    // and not on the object. The business date is a fixed text and does not follow the clock.
    WaiterSwipes board() { return WaiterSwipes(fx.db(), fx.app->clock, "2024-03-10", "DESK1", {}); }
    // Takes the bare technician code and adds the card prefix, so "t" is swiped as "SCt". The
    // answer lines are joined with | so that a test can match just the last ones with endsWith.
    QString swipe(const QString& mode, const QString& code)
    {
        return board().swipe(mode, QStringLiteral("SC") + code).join(u'|');
    }
    // A log row with Status 'n' is a sign-in not yet signed out. The tests expect 1 after a
    // sign-in and 0 after a sign-out, however many groups the technician stands in.
    int openLogs(const QString& code)
    {
        return fx
            .field(QStringLiteral("SELECT COUNT(*) FROM KQ_WaiterGpLpLog WHERE WaiterCode = "
                                  ":c AND Status = 'n'"),
                   {{QStringLiteral("c"), code}})
            .toInt();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so every case starts at 10:00
    // with shift M known and its own technicians still to be added.
    void init()
    {
        fx.setUp();
        fx.shift(QStringLiteral("M"), U("早班"));
        fx.at(10, 0);
    }
    void cleanup() { fx.tearDown(); }

    // The common start and the refusals every mode shares, and a mode's own refusals.
    void refusals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        // With no technician found there is no code to show, so the expected text repeats the
        // whole card, SCt, where the other refusals name t.
        for (const char* m : {"y", "t", "c", "d"}) {
            QTest::addRow("%s unbound card", m) << m << "none" << U("|  SCt||  卡没有绑定技师");
        }
        // Modes y and c word this refusal differently (该技师 against 技师), so the two rows cannot
        // share one expected text.
        QTest::newRow("y left") << "y"
                                << "left" << U("|  t||  该技师已离职");
        QTest::newRow("c left") << "c"
                                << "left" << U("|  t||  技师已离职");
        QTest::newRow("t leave first roster row")
            << "t"
            << "leave" << U("||      刷 卡 提 示||  工号:t||  状态:已请休假,请先销假,再挂牌");
        QTest::newRow("t already hung")
            << "t"
            << "queued" << U("||      刷 卡 提 示||  工号:t||  状态:已挂牌");
        QTest::newRow("c busy") << "c"
                                << "busy"
                                << U("||      刷 卡 提 示||  工号:t||  状态:正在上钟,不能操作");
        QTest::newRow("d locked") << "d"
                                  << "locked"
                                  << U("||      刷 卡 提 示||  工号:t||  状态:被锁定,不能操作");
        QTest::newRow("y leave")
            << "y"
            << "leave" << U("||      刷 卡 提 示||  工号:t||  状态:已请休假,请先销假,再挂牌");
    }
    void refusals()
    {
        QFETCH(QString, mode);
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        // Only the unbound case leaves out the technician. The "left" case adds one whose second
        // argument is n, so the card is found and the refusal comes from the technician's own
        // state.
        if (setup != u"none")
            fx.tech(QStringLiteral("t"),
                    setup == u"left" ? QStringLiteral("n") : QStringLiteral("y"));
        // Leave is a roster state, the 2 in the fourth part. The three setups below are queue
        // states instead: 0 already hung, 1 busy, 55 locked.
        if (setup == u"leave")
            fx.roster(QStringLiteral("G1"), QStringLiteral("t/M/1/2"));
        if (setup == u"queued")
            fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/0"));
        if (setup == u"busy")
            fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/1"));
        if (setup == u"locked")
            fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/55"));
        QStringList lines = board().swipe(mode, QStringLiteral("SCt"));
        QCOMPARE(lines.join(u'|'), expected);
        QCOMPARE(openLogs(QStringLiteral("t")), 0);
        // Stricter than the check above: a refused swipe may not leave a closed row either.
        QCOMPARE(fx.field(QStringLiteral("SELECT COUNT(*) FROM KQ_WaiterGpLpLog")).toInt(), 0);
    }

    // Mode y: the rosters of both groups are loaded, the re-swipe and sign-out guards, and
    // the guard seen by a second board.
    void loadRosterCycle()
    {
        // With y the roster goes ahead of the queue; placements_data shows the order for each
        // value.
        fx.settings(QStringLiteral("isGuaPaiOrder=y"));
        for (const char* c : {"t", "a", "b"})
            fx.tech(QString::fromLatin1(c));
        // t stands in both groups at different places, 2 in G1 and 1 in G2, so one swipe has to
        // load two rosters and find t in each.
        fx.roster(QStringLiteral("G1"), QStringLiteral("a/M/1 t/M/2"));
        fx.roster(QStringLiteral("G2"), QStringLiteral("t/M/1 b/M/2"));
        QVERIFY(swipe("y", "t").endsWith(U("  刷卡挂牌成功")));
        // Only the swiped technician becomes free (0). Colleagues loaded along with t wait in
        // state 77 until their own card is swiped.
        QCOMPARE(fx.queueStates("G1"), QStringLiteral("a/1/77 t/2/0"));
        QCOMPARE(fx.queueStates("G2"), QStringLiteral("t/1/0 b/2/77"));
        // Two groups were loaded, yet there is one sign-in and so one log row.
        QCOMPARE(openLogs("t"), 1);
        QCOMPARE(fx.field("SELECT COUNT(*) FROM SN_WaiterGroupBanCi WHERE isLuoPai = 'n'").toInt(),
                 4);

        // Four minutes after the sign-in is refused, six are enough. The refusal must not restart
        // the wait, or the swipe at 10:06 would fail too.
        fx.at(10, 4);
        QVERIFY(swipe("y", "t").endsWith(U("  从刷卡挂牌到现在少于5分钟||  不能刷卡落牌")));
        fx.at(10, 6);
        QVERIFY(swipe("y", "t").endsWith(U("  刷卡落牌成功")));
        // Signing out in this mode keeps the row at its place and sets it back to 77, unlike mode
        // t, where the row leaves the queue.
        QCOMPARE(fx.queueStates("G1"), QStringLiteral("a/1/77 t/2/77"));
        QCOMPARE(openLogs("t"), 0);
        fx.at(10, 8);
        // Another board (a new instance) sees the same guard.
        WaiterSwipes other(fx.db(), fx.app->clock, "2024-03-10", "DESK2", {});
        QVERIFY(other.swipe("y", "SCt").join(u'|').endsWith(U("  3分钟后才能刷卡挂牌")));
        // Sign-out was at 10:06, so 10:08 is two minutes later and refused, while 10:09 is exactly
        // three and accepted: the limit itself counts as waited.
        fx.at(10, 9);
        QVERIFY(swipe("y", "t").endsWith(U("  刷卡挂牌成功")));
        // t gets place 2 back, since the row was never removed.
        QCOMPARE(fx.queueStates("G1"), QStringLiteral("a/1/77 t/2/0"));
    }

    // The same card swiped at two boards within a minute is one sign-in, not a sign-in
    // and a sign-out: the second board reads the log row the first one wrote.
    void twoBoardsOneSwipe()
    {
        fx.tech("t");
        fx.roster(QStringLiteral("G1"), QStringLiteral("t/M/1"));
        WaiterSwipes a(fx.db(), fx.app->clock, "2024-03-10", "DESK1", {});
        WaiterSwipes b(fx.db(), fx.app->clock, "2024-03-10", "DESK2", {});
        QVERIFY(a.swipe("t", "SCt").join(u'|').endsWith(U("  刷卡挂牌成功")));
        QVERIFY(b.swipe("t", "SCt")
                    .join(u'|')
                    .endsWith(U("  从刷卡挂牌到现在少于1分钟||  不能刷卡落牌")));
        QCOMPARE(fx.queueStates("G1"), QStringLiteral("t/1/0"));
        QCOMPARE(openLogs("t"), 1);
        // The row still carries the first desk's name, so the refused swipe neither added a row
        // nor wrote over this one.
        QCOMPARE(fx.field("SELECT PosName FROM KQ_WaiterGpLpLog"), QStringLiteral("DESK1"));
    }

    void hangAtTail()
    {
        for (const char* c : {"t", "a"})
            fx.tech(QString::fromLatin1(c));
        // Places 3 and 5 leave gaps on purpose. The sign-in closes them, giving a 1 and x 2, and t
        // goes behind at 3, not at 6.
        fx.rows(QStringLiteral("G1"), QStringLiteral("a/3/0 x/5/1"));
        fx.roster(QStringLiteral("G1"), QStringLiteral("t/M/1"));
        QVERIFY(swipe("t", "t").endsWith(U("  刷卡挂牌成功")));
        QCOMPARE(fx.queueStates("G1"), QStringLiteral("a/1/0 x/2/1 t/3/0"));
        fx.at(10, 0);
        QVERIFY(swipe("t", "t").endsWith(U("  从刷卡挂牌到现在少于1分钟||  不能刷卡落牌")));
        // The state is set behind the board's back to make t busy. The minute has passed by 10:02,
        // so the refusal can only come from the state.
        fx.db().exec("UPDATE SN_WaiterGroupOrder SET SvrStatus = 3 WHERE WaiterCode = 't'");
        fx.at(10, 2);
        QVERIFY(swipe("t", "t").endsWith(U("  状态:正在上钟,不能下班")));
        QCOMPARE(openLogs("t"), 1);
        // The clock stays at 10:02: once t is free, the same minute is good enough, which shows
        // that the refused swipe left the log's time alone.
        fx.db().exec("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0 WHERE WaiterCode = 't'");
        QVERIFY(swipe("t", "t").endsWith(U("  刷卡落牌成功")));
        QCOMPARE(fx.queueStates("G1"), QStringLiteral("a/1/0 x/2/1"));
        // The roster row must be marked y along with the removal from the queue, otherwise the two
        // tables would disagree about whether t is on duty.
        QCOMPARE(fx.field("SELECT isLuoPai FROM SN_WaiterGroupBanCi WHERE WaiterCode = 't'"), "y");
        fx.at(10, 2);
        // No time has passed since the sign-out, so the one-minute wait applies in this direction
        // as well.
        QVERIFY(swipe("t", "t").endsWith(U("  1分钟后才能刷卡挂牌")));
    }

    void signInPending()
    {
        for (const char* c : {"t", "a"})
            fx.tech(QString::fromLatin1(c));
        fx.roster(QStringLiteral("G1"), QStringLiteral("a/M/1 t/M/2"));
        // a already carries the business date at place 1, so the 2 expected for t below is the
        // next place among those signed in for the day.
        fx.db().exec(
            "UPDATE SN_WaiterGroupBanCi SET SvrDate = '2024-03-10' WHERE WaiterCode = 'a'");
        QVERIFY(swipe("c", "t").endsWith(U("  刷卡成功")));
        QCOMPARE(fx.field("SELECT SvrOrder || '/' || SvrDate || '/' || Memo FROM "
                          "SN_WaiterGroupBanCi WHERE WaiterCode = 't'"),
                 U("2/2024-03-10/刷卡待挂牌"));
        QCOMPARE(openLogs("t"), 1);
        // Puts t in the queue and marks the roster as hung, so the second swipe has something to
        // undo in both tables.
        fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/0"));
        fx.db().exec("UPDATE SN_WaiterGroupBanCi SET isLuoPai = 'n'");
        fx.at(10, 5);
        QVERIFY(swipe("c", "t").endsWith(U("  刷卡成功")));
        QCOMPARE(fx.queueStates("G1"), QString());
        // The roster has places 1 and 2, so signing out sends t behind both to 3 and marks the row
        // y.
        QCOMPARE(
            fx.field("SELECT SvrOrder || isLuoPai FROM SN_WaiterGroupBanCi WHERE WaiterCode = 't'"),
            "3y");
        QCOMPARE(openLogs("t"), 0);
    }

    void toggleCircle()
    {
        fx.tech("t");
        fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/0"));
        QVERIFY(swipe("d", "t").endsWith(U("  刷卡成功")));
        // section from index 2 skips code and place and leaves state and state name, which have to
        // change together: 77 with 圈牌, then 0 with 空闲.
        QCOMPARE(fx.row("G1", "t").section(u'/', 2), U("77/圈牌"));
        fx.at(10, 5);
        QVERIFY(swipe("d", "t").endsWith(U("  刷卡成功")));
        QCOMPARE(fx.row("G1", "t").section(u'/', 2), U("0/空闲"));
        QCOMPARE(openLogs("t"), 0);
    }

    // Two technicians of one queue swiping at two boards at once never share a place: a
    // swipe takes the queue before it reads one.
    void twoBoardsNumberApart_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("signedIn"); // both stand in the queue with an open log row
        QTest::addColumn<QString>("places"); // the places that must differ
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("success");
        const QString queue("SELECT SvrOrder FROM SN_WaiterGroupOrder WHERE WaiterGroupID = 'G1'");
        const QString roster("SELECT SvrOrder FROM SN_WaiterGroupBanCi WHERE WaiterGroupID = 'G1'");
        QTest::newRow("t sign-in") << "t" << false << queue << 3 << U("  刷卡挂牌成功");
        QTest::newRow("t sign-out") << "t" << true << roster << 3 << U("  刷卡落牌成功");
        // Only rows with the business date count here. a has none, so two rows are expected where
        // the other cases expect three.
        QTest::newRow("c sign-in") << "c" << false << roster + " AND SvrDate = '2024-03-10'" << 2
                                   << U("  刷卡成功");
        QTest::newRow("c sign-out") << "c" << true << roster << 3 << U("  刷卡成功");
        QTest::newRow("y roster load") << "y" << false << queue << 3 << U("  刷卡挂牌成功");
    }
    void twoBoardsNumberApart()
    {
        QFETCH(QString, mode);
        QFETCH(bool, signedIn);
        QFETCH(QString, places);
        QFETCH(int, rows);
        QFETCH(QString, success);
        fx.settings(QStringLiteral("isGuaPaiOrder=n"));
        for (const char* c : {"a", "t1", "t2"})
            fx.tech(QString::fromLatin1(c));
        // Runs before each round and rebuilds all three tables. Without it the second round would
        // meet the first one's log rows, and its swipes would be refused or turn into sign-outs.
        auto before = [&](int) {
            for (const char* t : {"KQ_WaiterGpLpLog", "SN_WaiterGroupOrder", "SN_WaiterGroupBanCi"})
                fx.db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
            fx.roster(QStringLiteral("G1"), QStringLiteral("a/M/1 t1/M/2 t2/M/3"));
            if (!signedIn) {
                fx.rows(QStringLiteral("G1"), QStringLiteral("a/1/0"));
                return;
            }
            fx.rows(QStringLiteral("G1"), QStringLiteral("a/1/0 t1/2/0 t2/3/0"));
            fx.db().exec("UPDATE SN_WaiterGroupBanCi SET isLuoPai = 'n'");
            // Open log rows from 09:00 are an hour old at the fixture's 10:00, well past the
            // waiting time, so the swipe counts as a sign-out.
            for (const char* t : {"t1", "t2"})
                fx.db().exec("INSERT INTO KQ_WaiterGpLpLog (WaiterCode, WaiterName, CreateDate, "
                             "StartDate, StartTime, EndDate, EndTime, CloseDate, PosName, Status, "
                             "Operator, isTransfer, Memo) VALUES (:c, :c, '2024-03-10', "
                             "'2024-03-10', '09:00', '', '', '', 'DESK1', 'n', :c, 'n', '')",
                             {{"c", QString::fromLatin1(t)}});
        };
        QStringList shared; // rounds that left two rows on one place
        auto after = [&](int round) {
            QList<int> taken;
            QSqlQuery q = fx.db().query(places);
            while (q.next())
                taken << q.value(0).toInt();
            // Both sizes are needed. Places 1 2 2 give a set of two and reveal a shared place; the
            // list size reveals a missing or surplus row.
            if (QSet<int>(taken.cbegin(), taken.cend()).size() != rows || taken.size() != rows) {
                QStringList text;
                for (int p : taken)
                    text << QString::number(p);
                shared << QStringLiteral("round %1: %2").arg(round).arg(text.join(u' '));
            }
        };
        const QList<QStringList> results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    20,
                    [&](Db& own, int station, int) {
                        // Uses the connection handed to this station and not fx.db(), so that the
                        // two swipes really compete in the database. Station 0 is DESK1 with card
                        // SCt1, station 1 is DESK2 with SCt2.
                        WaiterSwipes board(own, fx.app->clock, "2024-03-10",
                                           QStringLiteral("DESK%1").arg(station + 1), {});
                        const QString lines =
                            board.swipe(mode, QStringLiteral("SCt%1").arg(station + 1))
                                .join(u'|');
                        // Returns the full answer on failure, so the comparison below shows which
                        // refusal a station got.
                        return lines.endsWith(success) ? QStringLiteral("ok") : lines;
                    },
                    before, after);
        for (const QStringList& round : results)
            QCOMPARE(round, QStringList({"ok", "ok"}));
        // Checked after the loop, so all rounds with a shared place are reported together.
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QStringLiteral("; "))));
    }

    // Placements of the roster load: the queue Q and a roster of r1..r4 (t signs in).
    void placements_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("y roster first") << "y"
                                        << "q1/1/0 q2/2/1"
                                        << "t/1/0 r2/2/77 r3/3/77 r4/4/77 q1/5/0 q2/6/1";
        QTest::newRow("n queue first") << "n"
                                       << "q1/4/0 q2/9/1"
                                       << "q1/1/0 q2/2/1 t/3/0 r2/4/77 r3/5/77 r4/6/77";
        // Each free queue row is followed by one roster row: q1 t, q2 r2. Busy q3 gets none, q4 is
        // followed by r3, and r4, left over, goes to the end.
        QTest::newRow("m interleaved")
            << "m"
            << "q1/1/0 q2/2/0 q3/3/1 q4/4/0"
            << "q1/1/0 t/2/0 q2/3/0 r2/4/77 q3/5/1 q4/6/0 r3/7/77 r4/8/77";
        QTest::newRow("other value adds nothing") << "x"
                                                  << "q1/1/0"
                                                  << "q1/1/0";
    }
    void placements()
    {
        QFETCH(QString, mode);
        QFETCH(QString, queue);
        QFETCH(QString, expected);
        fx.rows(QStringLiteral("G1"), queue);
        // off has roster state 5 and appears in none of the expected queues, although its roster
        // row is counted below.
        fx.roster(QStringLiteral("G1"), QStringLiteral("t/M/1 r2/M/2 r3/M/3 r4/M/4 off/M/5/5"));
        board().LoadShiftRoster("M", "G1", "t", mode);
        QCOMPARE(fx.queueStates("G1"), expected);
        // All five roster rows are marked n, including off, and even for value x, which adds
        // nobody to the queue.
        QCOMPARE(fx.field("SELECT COUNT(*) FROM SN_WaiterGroupBanCi WHERE isLuoPai = 'n'").toInt(),
                 5);
    }

    // A technician who served on the business date goes behind the roster.
    void placementByServiceDate()
    {
        fx.rows(QStringLiteral("G1"), QStringLiteral("q1/1/0 q2/2/0"));
        fx.db().exec(
            "UPDATE SN_WaiterGroupOrder SET SvrDate = '2024-03-10' WHERE WaiterCode = 'q1'");
        fx.roster(QStringLiteral("G1"), QStringLiteral("t/M/1 r2/M/2"));
        board().LoadShiftRoster("M", "G1", "t", "p");
        // q2 has not served today and stays in front, then the roster t and r2, and q1, dated
        // today, drops from 1 to 4.
        QCOMPARE(fx.queueStates("G1"), QStringLiteral("q2/1/0 t/2/0 r2/3/77 q1/4/0"));
    }

    // Back from extra work: the row takes the roster's place and loses the flag.
    void addWorkRow()
    {
        fx.rows(QStringLiteral("G1"), QStringLiteral("q1/1/0 r2/2/0"));
        fx.db().exec("UPDATE SN_WaiterGroupOrder SET isAddWork = 'y' WHERE WaiterCode = 'r2'");
        fx.roster(QStringLiteral("G1"), QStringLiteral("t/M/1 r2/M/2"));
        board().LoadShiftRoster("M", "G1", "t", "y");
        // r2 is moved to roster place 2 and not added a second time. It keeps state 0, where a
        // newly loaded colleague would get 77.
        QCOMPARE(fx.queueStates("G1"), QStringLiteral("t/1/0 r2/2/0 q1/3/0"));
        QCOMPARE(
            fx.field(
                "SELECT isAddWork || WaiterMemo FROM SN_WaiterGroupOrder WHERE WaiterCode = 'r2'"),
            U("n早班 m"));
    }
};

KORVANE_TEST_CLASS(TstSwipes)
#include "tst_swipes.moc"
