/*
 * Tests the floor board logic against a database seeded through FloorFixture: room states and
 * captions, page arithmetic, the statement count, the side lists and the cancel of a pending
 * dispatch. The cancel is tried alone, against a second cancel at the same moment, and against a
 * desk that holds or settles the bill. Table-driven slots take their rows from the slot of the
 * same name ending in _data. The race tests run many rounds on one database, so they seed room and
 * technician anew for each round and keep the line keys by round index.
 */
#include "FloorFixture.h"
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestMain.h"
#include "floordesk/floor/FloorBoardLogic.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "floordesk/floor/LouMian.h"

#include <QPushButton>
#include <QTimer>

using namespace korvane;
using test::U;

// The floor board's reads: the state of each room, the pages, the halls, the side lists
// and the cancel of a dispatch waiting for the clock room.
class TstFloorBoard : public QObject {
    Q_OBJECT

    test::FloorFixture f;
    // The date handed to the board. The timed-room rows of roomStatus_data are dated on it and on
    // the day before.
    const QString today = QStringLiteral("2024-03-10");

    // Builds the whole board and picks one room from it. A room that is not listed gives a default
    // entry, which is why roomStatus also compares the room name.
    FloorRoomEntry entryOf(const QString& room)
    {
        FloorBoardLogic board(f.db(), f.app->clock);
        for (const FloorRoomEntry& e : board.BuildRoomStatusList(QStringLiteral("all"), today))
            if (e.room() == room)
                return e;
        return {};
    }

    // A dispatch of technician t1 into room A waiting for the clock room, on tag `tag` of
    // bill `ktsn` beside a tea of 30; the room's bed is taken and t1 busy in it.
    QString dispatchOnBill(const QString& ktsn, const QString& tag)
    {
        f.tag(ktsn, tag);
        // Room A and the rotation row of t1 are not made here; the callers seed them first. The
        // tea gives the bill a second line that remains to be settled after the dispatch is
        // cancelled: 30 is left of 128.
        f.line({{QStringLiteral("KTSN"), ktsn},
                {QStringLiteral("RoomDetailSN"), tag},
                {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                {QStringLiteral("DishName"), U("茶")},
                {QStringLiteral("Price"), 30},
                {QStringLiteral("Number"), 1}});
        // The key returned is that of this line, not of the tea. Status 3 with the waiter and
        // shift flags set is what puts it on the pending list.
        return f.line({{QStringLiteral("KTSN"), ktsn},
                       {QStringLiteral("RoomDetailSN"), tag},
                       {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                       {QStringLiteral("DishName"), U("足疗")},
                       {QStringLiteral("Price"), 98},
                       {QStringLiteral("Number"), 1},
                       {QStringLiteral("Status"), QStringLiteral("3")},
                       {QStringLiteral("isNeedWaiter"), QStringLiteral("y")},
                       {QStringLiteral("isShiftRule"), QStringLiteral("y")},
                       {QStringLiteral("isNeedRoom"), QStringLiteral("y")},
                       {QStringLiteral("RoomID"), QStringLiteral("A")},
                       {QStringLiteral("WaiterCode"), QStringLiteral("t1")}});
    }
    // The dispatch's line, its technician and the room's beds.
    QString dispatchState(const QString& key)
    {
        // Packs the state into one string so that a single compare shows whether anything moved.
        // The first three characters are Status, isCancel and isCheckOut, as in "3nn", and callers
        // cut them off with left(). COALESCE is needed because joining a null in SQL makes the
        // whole result null. The bed count is read without a room condition, so the test must have
        // seeded exactly one room.
        return f.field(QStringLiteral("SELECT Status || isCancel || COALESCE(isCheckOut, 'n') || "
                                      "COALESCE(Memo, '') FROM CY_BuyDish WHERE BuyItemLsh = :k"),
                       {{QStringLiteral("k"), key}}) +
               u' ' + f.row(QStringLiteral("G1"), QStringLiteral("t1")) + u' ' +
               f.field(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail"));
    }
    QString deskOperator()
    {
        return f.app->addOperator(QStringLiteral("0101"), U("王前台"), QStringLiteral("pw"), {5});
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row too, so the fixture is set up again for
    // each row and room A can be seeded every time.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // Room A has two beds in each row, and the number used varies. A caption starts with the room,
    // used and total beds, then may carry the room's memo or a block for each technician: item,
    // code and shift, time, tag.
    void roomStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("used");
        QTest::addColumn<QString>("techs"); // code/time/group; ...
        QTest::addColumn<QString>("timedOn");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("caption");
        // Room state comes before any bed count.
        QTest::newRow("engineering") << "66" << 3 << "" << "" << "GC" << "A(3/2)";
        // Each row seeds the same room memo, but it is expected in the caption only for this state
        // and for overnight; the engineering row above leaves it out.
        QTest::newRow("dirty") << "88" << -1 << "" << "" << "ZF" << "A(-1/2)\nmemo";
        // One bed used and a technician with a start time would read DQZ in a normal room. The
        // room's own state wins, and the technician stays out of the caption too.
        QTest::newRow("overnight") << "99" << 1 << "t1/10:00/G1" << "" << "GY" << "A(1/2)\nmemo";
        // A count outside 0 to 2 is reported as YC, here 3 of 2 beds and in the next row -1. The
        // caption still prints the number as stored.
        QTest::newRow("more beds used than the room has") << "0" << 3 << "" << "" << "YC" << "A(3/2)";
        QTest::newRow("negative beds used") << "0" << -1 << "" << "" << "YC" << "A(-1/2)";
        // No bed used means free, even though a rotation row still names the room; that technician
        // does not appear in the caption.
        QTest::newRow("free") << "0" << 0 << "t1/10:00/G1" << "" << "KX" << "A(0/2)";
        // The form of the time tells whether the clock runs: "10:00" alone is a dispatch not yet
        // started, "10:00-11:00" a running one.
        QTest::newRow("dispatched, clock not started")
            << "0" << 1 << "t1/10:00/G1" << "" << "DQZ" << "A(1/2)\nfoot\nt1/轮钟\n10:00\nH1牌";
        // Has the form of a running clock, yet a span of zeros on both sides counts as not
        // started.
        QTest::newRow("clock reset") << "0" << 1 << "t1/00:00-00:00/G1" << "" << "DQZ"
                                     << "A(1/2)\nfoot\nt1/轮钟\n00:00-00:00\nH1牌";
        QTest::newRow("clock running") << "0" << 1 << "t1/10:00-11:00/G1" << "" << "YQZ"
                                       << "A(1/2)\nfoot\nt1/轮钟\n10:00-11:00\nH1牌";
        // The first technician's clock runs and the second has only a start time, so the room
        // reads DQZ. The caption still carries both blocks.
        QTest::newRow("two technicians, the last decides")
            << "0" << 2 << "t1/10:00-11:00/G1;t2/10:30/G1" << "" << "DQZ"
            << "A(2/2)\nfoot\nt1/轮钟\n10:00-11:00\nH1牌\nfoot\nt2/轮钟\n10:30\nH1牌";
        // The same technician has a row in G1 and in G2; the caption must show one block, not two.
        QTest::newRow("one technician in two queues counts once")
            << "0" << 1 << "t1/10:00-11:00/G1;t1/10:00-11:00/G2" << "" << "YQZ"
            << "A(1/2)\nfoot\nt1/轮钟\n10:00-11:00\nH1牌";
        // With no technician in the room, a timed line dated today decides the state. The caption
        // then shows the item's name, its date with the start time, and the tag.
        QTest::newRow("timed room line of today") << "0" << 1 << "" << "2024-03-10" << "ZY"
                                                  << "A(1/2)\n包房\n2024-03-10 09:30\nH7牌";
        // The same line dated one day earlier must not count, so the room falls back to the state
        // of used beds with nothing in them.
        QTest::newRow("yesterday's timed line only") << "0" << 1 << "" << "2024-03-09" << "YC"
                                                     << "A(1/2)";
        QTest::newRow("beds used, nothing in them") << "0" << 1 << "" << "" << "YC" << "A(1/2)";
    }
    void roomStatus()
    {
        QFETCH(QString, status);
        QFETCH(int, used);
        QFETCH(QString, techs);
        QFETCH(QString, timedOn);
        f.room(QStringLiteral("A"), 2, used, status, QStringLiteral("y"), QStringLiteral("memo"));
        // Each part reads code/time/group, so "t1/10:00/G1" puts t1 into G1. Skipping empty parts
        // matters for rows without technicians: an empty string would otherwise yield one part
        // with no p[2].
        for (const QString& t : techs.split(u';', Qt::SkipEmptyParts)) {
            const QStringList p = t.split(u'/');
            f.busy(p[2], p[0], QStringLiteral("A"), p[1], 1, U("轮钟"), QStringLiteral("H1"),
                   QStringLiteral("foot"));
        }
        // Only the date differs between the rows that seed this line, so the change from ZY to YC
        // comes from the date alone.
        if (!timedOn.isEmpty())
            f.line({{QStringLiteral("RoomID"), QStringLiteral("A")},
                    {QStringLiteral("RoomDetailSN"), QStringLiteral("H7")},
                    {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                    {QStringLiteral("Status"), QStringLiteral("77")},
                    {QStringLiteral("isNeedRoom"), QStringLiteral("y")},
                    {QStringLiteral("DishTypeFlag"), QStringLiteral("TIM")},
                    {QStringLiteral("DishName"), U("包房")},
                    {QStringLiteral("BuyDishDate"), timedOn},
                    {QStringLiteral("SvrStartTime"), QStringLiteral("09:30")}});
        const FloorRoomEntry e = entryOf(QStringLiteral("A"));
        QTEST(e.status(), "code");
        QCOMPARE(e.room(), QStringLiteral("A"));
        QTEST(e.text, "caption");
    }

    // The board costs the same statements however many of its rooms are in use.
    void readsInBoundedStatements()
    {
        for (int i = 0; i < 60; ++i) {
            // The number is padded to two digits, so that text order agrees with seeding order and
            // the first two entries are B00 and B01.
            const QString room = QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0'));
            f.room(room, 2, 1);
            // Even rooms get a technician and odd ones only a used bed, so both ways of reading a
            // room take part in the statement count.
            if (i % 2 == 0)
                f.busy(QStringLiteral("G1"), QStringLiteral("t%1").arg(i), room,
                       QStringLiteral("10:00"));
        }
        FloorBoardLogic board(f.db(), f.app->clock);
        const QList<FloorRoomEntry> entries = board.BuildRoomStatusList(QStringLiteral("all"), today);
        QCOMPARE(entries.size(), 60);
        QCOMPARE(entries[0].status(), QStringLiteral("DQZ"));
        QCOMPARE(entries[1].status(), QStringLiteral("YC"));
        // One statement per room would add 60 to this count, and one per technician 30, so such a
        // read inside the loop shows at once.
        QCOMPARE(board.queryCount(), 3);
    }

    void pages_data()
    {
        // The first page holds 49 rooms and each later one 48: page 1 runs from 1 to 49, page 2
        // from 50 to 97, and page 5 ends at 49 + 4 * 48 = 241. The last entry of page 2 is 97 in
        // each row because lastEntry takes the page number and not the number of rooms.
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastOfPage2");
        QTest::newRow("one page") << 49 << 1 << 97;
        QTest::newRow("50 rooms") << 50 << 2 << 97;
        QTest::newRow("241 rooms fill five pages") << 241 << 5 << 97;
        // Rooms past the 241st get pages of their own.
        QTest::newRow("242 rooms") << 242 << 6 << 97;
    }
    void pages()
    {
        QFETCH(int, entries);
        QTEST(FloorBoardLogic::pageCount(entries), "pages");
        QTEST(FloorBoardLogic::lastEntry(2), "lastOfPage2");
        QCOMPARE(FloorBoardLogic::firstEntry(1), 1);
        QCOMPARE(FloorBoardLogic::firstEntry(2), 50);
        // 242 is the first number past the five full pages, which ties firstEntry to the page
        // count of the last two rows.
        QCOMPARE(FloorBoardLogic::firstEntry(6), 242);
    }

    // The side lists: a dispatch waiting for its clock, the two kinds waiting for the
    // clock room, a reservation due and one still to come.
    void sideLists()
    {
        f.at(14, 0);
        // Status 1 belongs on the waiting list; the line below has Status 3 and belongs on the
        // pending one. Apart from its technician and fixed key it is the same line, so the status
        // decides.
        f.line({{QStringLiteral("MokuanID"), QStringLiteral("SN")},
                {QStringLiteral("Status"), QStringLiteral("1")},
                {QStringLiteral("isNeedWaiter"), QStringLiteral("y")},
                {QStringLiteral("isShiftRule"), QStringLiteral("y")},
                {QStringLiteral("WaiterCode"), QStringLiteral("t1")}});
        f.line({{QStringLiteral("BuyItemLsh"), QStringLiteral("L2")},
                {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                {QStringLiteral("Status"), QStringLiteral("3")},
                {QStringLiteral("isNeedWaiter"), QStringLiteral("y")},
                {QStringLiteral("isShiftRule"), QStringLiteral("y")},
                {QStringLiteral("WaiterCode"), QStringLiteral("t2")}});
        // The second kind of pending row comes from another table. Its id is made by the database,
        // which is why the check below looks only at the "VIP/" prefix.
        f.db().exec(QStringLiteral("INSERT INTO SN_WaiterShiftControl (ShowOrder, WaiterCode, "
                                   "Status, MokuanID) VALUES (7, 't3', 'n', 'SN')"));
        for (const char* due : {"2024-03-10/13:59", "2024-03-10/14:01", "2024-03-09/23:00"}) {
            const QStringList d = QString::fromLatin1(due).split(u'/');
            f.db().exec(QStringLiteral("INSERT INTO SN_WaiterDaoPaiLog (Status, WaiterCode, "
                                       "MokuanID, LockSvrDate, LockSvrTime) VALUES ('0', 't4', "
                                       "'SN', :d, :t)"),
                        {{QStringLiteral("d"), d[0]}, {QStringLiteral("t"), d[1]}});
        }
        Dataset waiting(&f.db()), pending(&f.db()), due(&f.db());
        FloorBoardLogic(f.db(), f.app->clock)
            .LoadFloorSideGrids(waiting, pending, due, f.app->clock.now());
        QCOMPARE(waiting.rowCount(), 1);
        QCOMPARE(pending.rowCount(), 2);
        QStringList kinds;
        // The kind is joined to the key so that sorting puts "NOVIP/..." before "VIP/...",
        // whatever order the list returns them in. The key is trimmed so that padding cannot upset
        // the compare.
        for (int i = 0; i < pending.rowCount(); ++i)
            kinds << pending.valueAt(i, QStringLiteral("ToDoTypeID")).toString() + u'/' +
                         pending.valueAt(i, QStringLiteral("RowKey")).toString().trimmed();
        kinds.sort();
        QCOMPARE(kinds.first(), QStringLiteral("NOVIP/L2"));
        QVERIFY(kinds.last().startsWith(QStringLiteral("VIP/")));
        // Three reservations were seeded and two are expected; the check covers the number of
        // rows, not which ones they are.
        QCOMPARE(due.rowCount(), 2);
    }

    // Cancelling a dispatch that waits for the clock room: a plain line is found by its key
    // (another pending line stays), the technician idle and his bed
    // free; a VIP row is deleted and no line or bed touched.
    void cancelPending_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("NOVIP") << "NOVIP";
        QTest::newRow("VIP") << "VIP";
    }
    void cancelPending()
    {
        QFETCH(QString, kind);
        // Both beds are in use, so freeing one leaves 1 and a cancel that touches no bed leaves 2.
        f.room(QStringLiteral("A"), 2, 2);
        f.busy(QStringLiteral("G1"), QStringLiteral("t1"), QStringLiteral("A"),
               QStringLiteral("10:00"));
        f.tag(QStringLiteral("KP1"), QStringLiteral("H1"));
        const QVariantMap pendingLine{{QStringLiteral("MokuanID"), QStringLiteral("SN")},
                                      {QStringLiteral("RoomDetailSN"), QStringLiteral("H1")},
                                      {QStringLiteral("Status"), QStringLiteral("3")},
                                      {QStringLiteral("isNeedWaiter"), QStringLiteral("y")},
                                      {QStringLiteral("isShiftRule"), QStringLiteral("y")},
                                      {QStringLiteral("isNeedRoom"), QStringLiteral("y")},
                                      {QStringLiteral("RoomID"), QStringLiteral("A")},
                                      {QStringLiteral("WaiterCode"), QStringLiteral("t1")}};
        // The other line differs only in its technician and is inserted first, so a cancel that
        // searched by tag or room instead of by key could hit it.
        QVariantMap other = pendingLine;
        other.insert(QStringLiteral("WaiterCode"), QStringLiteral("t9"));
        const QString otherKey = f.line(other);
        const QString lineKey = f.line(pendingLine);
        // The line and this control row are both seeded for either kind, so each case can also
        // show that the row of the other kind was left alone.
        f.db().exec(QStringLiteral("INSERT INTO SN_WaiterShiftControl (ShowOrder, WaiterCode, "
                                   "isNeedRoom, RoomID, Status, MokuanID) VALUES (5, 't1', 'y', "
                                   "'A', 'n', 'SN')"));
        const QString controlId = f.field(QStringLiteral("SELECT ControlID FROM SN_WaiterShiftControl"));
        const QString key = kind == u"VIP" ? controlId : lineKey;

        FloorBoardLogic board(f.db(), f.app->clock);
        // An empty string means the cancel went through; a refusal comes back as its message.
        QCOMPARE(board.CancelPending(kind, key, U("张三"), QStringLiteral("FLOOR1")), QString());
        // The third part of the rotation row is the technician's status: busy() seeded 1, and 0 is
        // expected after both kinds of cancel.
        QCOMPARE(f.row(QStringLiteral("G1"), QStringLiteral("t1")).section(u'/', 2, 2),
                 QStringLiteral("0"));
        const int bedsLeft = f.count(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail"));
        // Status, cancel flag, memo, operator and position in one string. A cancelled line reads
        // "2y" followed by the memo, the name and FLOOR1, while an untouched one stays "3n"
        // because its nulls become empty text.
        const QString lineState = f.field(
            QStringLiteral("SELECT Status || isCancel || COALESCE(Memo, '') || "
                           "COALESCE(KeyAuditOperator, '') || COALESCE(CurPosName, '') FROM "
                           "CY_BuyDish WHERE BuyItemLsh = :k"),
            {{QStringLiteral("k"), lineKey}});
        const int controlRows = f.count(QStringLiteral("SELECT COUNT(*) FROM SN_WaiterShiftControl"));
        if (kind == u"VIP") {
            QCOMPARE(controlRows, 0);
            QCOMPARE(lineState, QStringLiteral("3n"));
            QCOMPARE(bedsLeft, 2);
        } else {
            QCOMPARE(controlRows, 1);
            QCOMPARE(lineState, U("2y派工取消张三FLOOR1"));
            QCOMPARE(bedsLeft, 1);
        }
        QCOMPARE(f.field(QStringLiteral("SELECT Status || isCancel FROM CY_BuyDish WHERE "
                                        "BuyItemLsh = :k"),
                         {{QStringLiteral("k"), otherKey}}),
                 QStringLiteral("3n"));
        // Done once: a second cancel of the same row changes nothing more.
        QCOMPARE(board.CancelPending(kind, key, U("张三"), QStringLiteral("FLOOR1")),
                 FloorBoardLogic::goneMessage());
        // Compared with the count after the first cancel: a repeat that freed a bed again would
        // lower it once more.
        QCOMPARE(f.count(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail")), bedsLeft);
    }

    // Two stations cancel the same dispatch at once: one frees the technician's bed, the
    // other is told; the other guest in the room keeps his.
    void twoStationsCancelOneDispatch()
    {
        const int rounds = 12;
        // Filled by the seeding callback, one key a round, so keys.at(round) holds only as long as
        // each round appends exactly one.
        QStringList keys;
        f.tag(QStringLiteral("KP1"), QStringLiteral("H1"));
        test::Race race(f.app->databases().branch(), 2);
        const QList<QStringList> results = race.run(
            rounds,
            [&](Db& db, int, int round) {
                // Each station works on the connection the race hands it and on a clock and board
                // of its own, so the two meet only in the database.
                test::FakeClock clock;
                FloorBoardLogic board(db, clock);
                const QString refused = board.CancelPending(
                    QStringLiteral("NOVIP"), keys.at(round), U("张三"), QStringLiteral("FLOOR"));
                // A refusal other than the expected one is passed on in full, so a failing compare
                // shows its text.
                return refused.isEmpty() ? QStringLiteral("cancelled")
                       : refused == FloorBoardLogic::goneMessage() ? QStringLiteral("gone")
                                                                   : refused;
            },
            [&](int round) {
                // The previous round has freed the bed and the technician, so both tables are
                // emptied and seeded again. The tag was inserted once before the race, and the
                // cancelled lines of earlier rounds stay behind under their own keys.
                f.db().exec(QStringLiteral("DELETE FROM SN_RoomDetail"));
                f.db().exec(QStringLiteral("DELETE FROM SN_WaiterGroupOrder"));
                f.room(QStringLiteral("A"), 2, 2);
                f.busy(QStringLiteral("G1"), QStringLiteral("t1"), QStringLiteral("A"),
                       QStringLiteral("10:00"));
                keys << f.line({{QStringLiteral("MokuanID"), QStringLiteral("SN")},
                                {QStringLiteral("RoomDetailSN"), QStringLiteral("H1")},
                                {QStringLiteral("Status"), QStringLiteral("3")},
                                {QStringLiteral("isNeedWaiter"), QStringLiteral("y")},
                                {QStringLiteral("isShiftRule"), QStringLiteral("y")},
                                {QStringLiteral("isNeedRoom"), QStringLiteral("y")},
                                {QStringLiteral("RoomID"), QStringLiteral("A")},
                                {QStringLiteral("WaiterCode"), QStringLiteral("t1")}});
                Q_UNUSED(round);
            },
            [&](int round) {
                // Two beds were in use: one cancel leaves 1, while a bed freed by both stations
                // would leave 0.
                QCOMPARE(f.count(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail")), 1);
                Q_UNUSED(round);
            });
        for (const QStringList& r : results) {
            // Either station may win, so the answers are sorted before they are compared with one
            // success and one refusal.
            QStringList sorted = r;
            sorted.sort();
            QCOMPARE(sorted, (QStringList{QStringLiteral("cancelled"), QStringLiteral("gone")}));
        }
    }

    // The board listed the dispatch; the desk then took its bill (held it, or settled it
    // through its own settlement, which ends the dispatch with the bill): the cancel is
    // refused and nothing of it is written.
    void cancelAfterDeskTookBill_data()
    {
        QTest::addColumn<bool>("settle");
        QTest::newRow("settled at the desk") << true;
        QTest::newRow("held at the desk") << false;
    }
    void cancelAfterDeskTookBill()
    {
        QFETCH(bool, settle);
        f.room(QStringLiteral("A"), 2, 1);
        f.busy(QStringLiteral("G1"), QStringLiteral("t1"), QStringLiteral("A"),
               QStringLiteral("10:00"), 55);
        const QString key = dispatchOnBill(QStringLiteral("KP1"), QStringLiteral("H1"));
        FloorBoardLogic board(f.db(), f.app->clock);
        Dataset waiting(&f.db()), pending(&f.db()), due(&f.db());
        // The list is read before the desk acts, so the key used for the cancel comes from a board
        // that is out of date by then.
        board.LoadFloorSideGrids(waiting, pending, due, f.app->clock.now());
        QCOMPARE(pending.rowCount(), 1);
        const QString rowKey = pending.valueAt(0, QStringLiteral("RowKey")).toString().trimmed();
        QCOMPARE(rowKey, key);

        test::StationContext desk(*f.app, QStringLiteral("DESK2"));
        desk.loginAs(deskOperator());
        QCOMPARE(test::deskTakesOver(desk.ctx(), QStringLiteral("H1"), settle),
                 settle ? QStringLiteral("settled") : QStringLiteral("held"));
        // Taken after the desk's step and before the cancel, so the equal compare at the end
        // proves that the refused cancel changed neither line, technician nor bed.
        const QString before = dispatchState(key);
        // Settled reads status 2, not cancelled, checked out; held leaves the line at status 3
        // with neither flag set. This makes sure the desk really reached the state the row is
        // named after.
        QCOMPARE(before.left(3), settle ? QStringLiteral("2ny") : QStringLiteral("3nn"));
        QCOMPARE(board.CancelPending(QStringLiteral("NOVIP"), rowKey, U("张三"),
                                     QStringLiteral("FLOOR1")),
                 OrderBillMovedOn().message());
        QCOMPARE(dispatchState(key), before);
    }

    // The floor cancels a dispatch while the desk settles its bill: a settled line is never
    // cancelled nor a cancelled one settled, the settlement holds what its lines hold, and
    // either way the technician and his bed are freed once, by the cancel or by the
    // settlement that ends the bill's services.
    void cancelAgainstSettlement()
    {
        const QString op = deskOperator();
        const int rounds = 12;
        // Given its full length at once, because the floor station writes its answer by index
        // while the race runs and the check of the round reads it afterwards.
        QStringList keys, floorSaid(rounds);
        test::Race(f.app->databases().branch(), 2)
            .run(
                rounds,
                [&](Db& db, int station, int round) {
                    const QString tag = QStringLiteral("H%1").arg(round);
                    // Station 1 plays the desk and settles the bill; the other one plays the floor
                    // and cancels.
                    if (station == 1) {
                        test::StationContext desk(*f.app, QStringLiteral("DESK2"));
                        desk.loginAs(op);
                        return test::deskTakesOver(desk.ctx(), tag, true);
                    }
                    // The cancel at once, once the desk holds the bill, or once it has
                    // settled it: every order the two can meet in.
                    const char* waitFor[] = {nullptr, "isLock = 'y'", "isCheckout = 'y'"};
                    // The remainder by 3 picks the moment, so the 12 rounds try each of the three
                    // four times. Round 0 does not wait, round 1 waits for the lock and round 2
                    // for the checkout.
                    if (const char* state = waitFor[round % 3]) {
                        // A limit of 30 seconds keeps the round from hanging if the awaited state
                        // is never seen; the cancel is then tried anyway.
                        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                        while (db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE "
                                                        "KTSN = :k AND %1")
                                             .arg(QLatin1String(state)),
                                         {{QStringLiteral("k"), QStringLiteral("KB%1").arg(round)}})
                                       .toInt() == 0 &&
                               std::chrono::steady_clock::now() < until)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    test::FakeClock clock;
                    const QString refused = FloorBoardLogic(db, clock).CancelPending(
                        QStringLiteral("NOVIP"), keys.at(round), U("张三"),
                        QStringLiteral("FLOOR"));
                    floorSaid[round] = refused.isEmpty() ? QStringLiteral("cancelled") : refused;
                    return floorSaid[round];
                },
                [&](int round) {
                    // One room and one technician are seeded again, since dispatchState reads the
                    // bed count without naming a room. Bills and tags carry the round number and
                    // need no clearing.
                    f.db().exec(QStringLiteral("DELETE FROM SN_RoomDetail"));
                    f.db().exec(QStringLiteral("DELETE FROM SN_WaiterGroupOrder"));
                    f.room(QStringLiteral("A"), 2, 1);
                    f.busy(QStringLiteral("G1"), QStringLiteral("t1"), QStringLiteral("A"),
                           QStringLiteral("10:00"), 55);
                    keys << dispatchOnBill(QStringLiteral("KB%1").arg(round),
                                           QStringLiteral("H%1").arg(round));
                },
                [&](int round) {
                    const Params k{{QStringLiteral("k"), QStringLiteral("KB%1").arg(round)}};
                    const bool cancelled = floorSaid[round] == u"cancelled";
                    if (!cancelled)
                        QCOMPARE(floorSaid[round], OrderBillMovedOn().message());
                    // The line ends with status 2 on both paths, and the cancel flag tells which
                    // side ended it.
                    QCOMPARE(dispatchState(keys.at(round)).left(2),
                             cancelled ? QStringLiteral("2y") : QStringLiteral("2n"));
                    // Whoever ended the dispatch, the technician must be idle and the one used bed
                    // back to 0.
                    QCOMPARE(f.row(QStringLiteral("G1"), QStringLiteral("t1")).section(u'/', 2, 2),
                             QStringLiteral("0"));
                    QCOMPARE(f.count(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail")), 0);
                    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = "
                                                    ":k AND isCancel = 'y' AND isCheckOut = 'y'"),
                                     k),
                             0);
                    const QString head = f.field(
                        QStringLiteral("SELECT ItemMoney FROM CY_CheckOut WHERE KTSN = :k"), k);
                    // No settlement was written when the desk did not get to settle this round, so
                    // there is no sum to check.
                    if (head.isEmpty())
                        return;
                    // Once the bill is settled, no line may be left that is neither cancelled nor
                    // checked out.
                    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = "
                                                    ":k AND isCancel = 'n' AND isCheckOut = 'n'"),
                                     k),
                             0);
                    // The settlement must agree with the outcome of the cancel: 30 for the tea
                    // alone, or 30 + 98 = 128 with the dispatch still on the bill.
                    QCOMPARE(Money::fromVariant(head),
                             Money::fromInt(cancelled ? 30 : 128));
                });
    }
};

KORVANE_TEST_CLASS(TstFloorBoard)
#include "tst_floorboard.moc"
