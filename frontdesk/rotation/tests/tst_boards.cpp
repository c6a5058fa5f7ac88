/*
 * Checks the texts, colours, paging and room writes behind the desk's boards, dialogs and quick
 * lookups against a test database. A typical test writes queues, rooms or order lines through the
 * fixture, calls one logic object, and compares the strings it returns or the row it leaves
 * behind. Remaining times are worked out from the fixture's clock: 30 minutes left of 11:30-12:30
 * means it stands at 12:00. Multi-line results are joined with | so that a case fits on a line.
 * One test runs two stations at once to see that a dialog respects a write still in flight.
 */
#include "BoardFixture.h"
#include "Race.h"
#include "TestMain.h"
#include "frontdesk/rotation/QuickStatusLogic.h"
#include "frontdesk/rotation/RoomBoardLogic.h"
#include "frontdesk/rotation/RoomDialogsLogic.h"
#include "frontdesk/rotation/StatusBoardLogic.h"

#include <chrono>
#include <thread>

using namespace korvane;
using korvane::test::U;

// Declared in a source file with Q_OBJECT, so the moc output has to be included at the end of this
// same file. The fixture is a plain member, filled and emptied around each test.
class TstBoards : public QObject {
    Q_OBJECT
    test::BoardFixture fx;

    // Each call makes a new logic object, so nothing carries over between two calls in a test. A
    // test that counts statements has to keep one object instead.
    StatusBoardLogic waiters() { return StatusBoardLogic(fx.db(), fx.app->clock); }
    RoomBoardLogic rooms() { return RoomBoardLogic(fx.db(), fx.app->clock); }
    // Gives a queue row the details that rows() leaves out or derives from the status. It matches
    // on the technician's code alone, so a technician in two groups is changed in both. The tag
    // H9, the sex and the memo wm are fixed, which is why they recur in the expected captions.
    void setRow(const QString& code, const QString& shift, const QString& time,
                const QString& room = {}, const QString& memo = {})
    {
        fx.db().exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrShift = :s, SvrTime = :t, "
                                    "SvrRoomID = :r, SvrHandID = 'H9', Memo = :m, Sex = :x, "
                                    "WaiterMemo = 'wm' WHERE WaiterCode = :c"),
                     {{QStringLiteral("s"), shift},
                      {QStringLiteral("t"), time},
                      {QStringLiteral("r"), room},
                      {QStringLiteral("m"), memo},
                      {QStringLiteral("x"), U("女")},
                      {QStringLiteral("c"), code}});
    }

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row as well as each plain test, so a case
    // never sees the rows of the one before.
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    // Key, caption and colour of one technician per state.
    void boardEntry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("legend");
        // The key is the status, a # and the code: status 0 of technician t gives "0#t". The part
        // before the # alone decides legend and colour.
        QTest::newRow("idle") << 0 << U("空闲") << ""
                              << "0#t" << U("<1>|t 女|wm") << U("空闲");
        // Status 2 keeps its own key but shares the legend of status 0, so the two cannot be told
        // apart by colour.
        QTest::newRow("leave is idle colour") << 2 << U("空闲") << ""
                                              << "2#t" << U("<1>|t 女|wm") << U("空闲");
        QTest::newRow("due reservation") << 4 << U("场内倒牌") << "13:00"
                                         << "4#t" << U("<1>|t 女|13:00 场内倒牌|wm") << U("预约");
        QTest::newRow("circled") << 77 << U("圈牌") << "11:30"
                                 << "77#t" << U("t 女|圈牌|11:30|memo|wm") << U("圈牌");
        QTest::newRow("suspended") << 66 << U("停牌") << ""
                                   << "66#t" << U("t 女|停牌||memo|wm") << U("停牌");
        QTest::newRow("locked") << 55 << U("点钟") << "12:00"
                                << "55#t" << U("t/点钟|memo|12:00|R1") << U("锁定");
        // With the clock at 12:00, a window ending at 12:30 leaves 30 minutes, shown as a last
        // line of its own.
        QTest::newRow("busy with window")
            << 1 << U("轮钟") << "11:30-12:30"
            << "1#t" << U("t/轮钟|memo|(房)R1/(牌)H9\r11:30-12:30|余时:30") << U("轮钟");
        // A window of 00:00-00:00 is printed as it stands and gets no remaining time, unlike a
        // window with real times.
        QTest::newRow("zero window plain")
            << 3 << U("点钟") << "00:00-00:00"
            << "3#t" << U("t/点钟|memo|00:00-00:00|(房)R1/(牌)H9\r") << U("点钟");
        // The shift text wins over the status here: the row has status 3, yet its key starts with
        // AddTime instead of 3, and its legend changes with it.
        QTest::newRow("add clock whatever status")
            << 3 << U("点钟加钟") << "11:30-12:30"
            << "AddTime#t" << U("t/点钟加钟|memo|(房)R1/(牌)H9\r11:30-12:30|余时:30") << U("加钟");
        QTest::newRow("call") << 6 << U("Call钟") << ""
                              << "6#t" << U("t/Call钟|memo||(房)R1/(牌)H9\r") << U("Call钟");
        QTest::newRow("kept tag") << 99 << U("留牌") << ""
                                  << "99#t" << U("t/留牌|memo||(房)R1/(牌)H9\r") << U("留牌");
        // A status without a legend still gets an entry and a key; the empty legend makes the test
        // expect the default colour.
        QTest::newRow("other state") << 7 << U("x") << ""
                                     << "7#t" << U("t/x|memo||(房)R1/(牌)H9\r") << QString();
    }
    void boardEntry()
    {
        QFETCH(int, status);
        QFETCH(QString, shift);
        QFETCH(QString, time);
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QString, legend);
        // Order 1 is the same in all cases; only the status varies. The shift that rows() derives
        // from it is replaced by setRow() on the next line.
        fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/%1").arg(status));
        setRow(QStringLiteral("t"), shift, time, QStringLiteral("R1"), QStringLiteral("memo"));
        const QList<BoardEntry> e = waiters().BuildWaiterBoard(QStringLiteral("G1"));
        QCOMPARE(e.size(), 1);
        QCOMPARE(e[0].key, key);
        // Captions break lines with a carriage return, while the expected texts mix that with |.
        // Both sides are brought to | first, so this comparison does not tell the two separators
        // apart.
        QCOMPARE(e[0].caption.split(QChar(13)).join(u'|'), caption.split(QChar(13)).join(u'|'));
        QCOMPARE(StatusBoardLogic::legendOfKeyPart(key.section(u'#', 0, 0)), legend);
        // An unknown state has no legend to take a colour from, so the fallback colour is written
        // out here.
        QCOMPARE(StatusBoardLogic::colourOfKey(key),
                 legend.isEmpty() ? QColor(216, 254, 247) : StatusBoardLogic::legendColour(legend));
    }

    void legendColours()
    {
        QCOMPARE(StatusBoardLogic::legendColour(U("锁定")), QColor(255, 128, 128));
        QCOMPARE(StatusBoardLogic::legendColour(U("预约")), QColor(3, 163, 231));
        // Adding or dropping a legend changes this count, so the test has to be adapted together
        // with the list.
        QCOMPARE(StatusBoardLogic::legends().size(), 11);
    }

    void pages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastPageSize");
        // The default page holds 56 technicians: 60 fill one page and leave 4. 168 is exactly
        // three pages, so no empty fourth page may appear, and 200 leaves 32 on a fourth.
        QTest::newRow("60") << 60 << 2 << 4;
        QTest::newRow("168") << 168 << 3 << 56;
        QTest::newRow("200 past three pages") << 200 << 4 << 32;
        // An empty board still has one page, with nothing on it, so the page number never falls to
        // 0.
        QTest::newRow("none") << 0 << 1 << 0;
    }
    void pages()
    {
        QFETCH(int, count);
        QFETCH(int, pages);
        QFETCH(int, lastPageSize);
        BoardPager p;
        p.setCount(count);
        QCOMPARE(p.pageCount(), pages);
        // down() reports whether it moved, so the loop ends on the last page; it would never end
        // if down() kept returning true there.
        while (p.down()) {
        }
        QCOMPARE(p.page(), pages);
        QCOMPARE(p.last() - p.first(), lastPageSize);
        QVERIFY(!p.down());
        // After a reset the pager is on page 1, where up() has to refuse just as down() does on
        // the last page.
        p.reset();
        QCOMPARE(p.page(), 1);
        QCOMPARE(p.up(), false);
    }

    void timers_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("waiterMs");
        QTest::addColumn<int>("roomMs");
        // The two boards treat odd settings differently. A negative number gives 30 seconds for
        // technicians and 120 for rooms; zero switches the technician timer off but still gives
        // rooms 120. From a plain 10 both get 10000 ms.
        QTest::newRow("negative") << -5 << 30000 << 120000;
        QTest::newRow("zero is off") << 0 << 0 << 120000;
        QTest::newRow("ten") << 10 << 10000 << 10000;
    }
    void timers()
    {
        QFETCH(int, seconds);
        QFETCH(int, waiterMs);
        QFETCH(int, roomMs);
        QCOMPARE(StatusBoardLogic::timerIntervalMs(seconds), waiterMs);
        QCOMPARE(RoomBoardLogic::timerIntervalMs(seconds), roomMs);
    }

    void leaveHint()
    {
        // Without a fourth part both entries have status 0, so nobody counts as on leave and the
        // line ends in 无.
        fx.roster(QStringLiteral("G1"), QStringLiteral("a/M/1 b/M/2"));
        QCOMPARE(waiters().leaveHintLine(), U("★ 休假请假技师：无"));
        // Statuses 2 and 5 both count as leave. Technician d is on the roster in two shifts but
        // must be named once.
        fx.roster(QStringLiteral("G1"), QStringLiteral("c/M/3/2 d/M/4/5 d/N/5/5"));
        QCOMPARE(waiters().leaveHintLine(), U("★ 休假请假技师：c、d"));
    }

    // The status text of one technician, on the board and in the quick lookup.
    void statusText_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("expected");
        // Outside the quick lookup this message starts with a space; the quick form drops it. The
        // flag changes nothing else in these two pairs of cases.
        QTest::newRow("nowhere") << "none" << false << U(" t技师不存在!");
        QTest::newRow("nowhere quick") << "none" << true << U("t技师不存在!");
        QTest::newRow("employee only") << "employee" << false << U(" t技师休假!");
        QTest::newRow("employee only quick") << "employee" << true << U("t技师休假!");
        QTest::newRow("roster on leave")
            << "leave" << false << U(" t技师请假!|| 班次:早班|| 备注:m");
        QTest::newRow("roster not hung")
            << "roster" << false << U("t技师未挂牌!|| 班次:早班|| 备注:m");
        // Each group is followed by the technician's order in it: second in G1, first in G2.
        QTest::newRow("idle in two groups")
            << "idle" << false << U("t 空闲!|| *:G1->2|| *:wm|| *:G2->1");
        QTest::newRow("busy")
            << "busy" << false
            << U("t 在上钟:|| 项目:memo|| 类型:轮钟|| 位置:H9|| 时间:11:30-12:30||余时:30");
        // The reservation follows the running service as a block of its own, after empty lines.
        // Only the 11:00 one may appear, although the setup also writes one for 13:00.
        QTest::newRow("busy reserved")
            << "reserved" << true
            << U("t 在上钟:|| 项目:memo|| 类型:轮钟|| 位置:H9|| 时间:11:30-12:30||余时:30"
                 "|||t 被预约:|| 时间:11:00|| 位置:H5|| 类型:点钟");
        QTest::newRow("circled") << "circled" << false << U("t 被圈牌!|| *:wm|| *:memo");
    }
    void statusText()
    {
        QFETCH(QString, setup);
        QFETCH(bool, quick);
        QFETCH(QString, expected);
        // Gives shift M its name, so the roster cases can expect 早班 where the row itself holds
        // only the id.
        fx.shift(QStringLiteral("M"), U("早班"));
        if (setup == u"employee")
            fx.tech(QStringLiteral("t"));
        if (setup == u"leave")
            fx.roster(QStringLiteral("G1"), QStringLiteral("t/M/1/2"));
        if (setup == u"roster")
            fx.roster(QStringLiteral("G1"), QStringLiteral("t/M/1"));
        if (setup == u"idle") {
            fx.rows(QStringLiteral("G1"), QStringLiteral("a/1/0 t/2/0"));
            fx.rows(QStringLiteral("G2"), QStringLiteral("t/1/4"));
            // Puts G2 behind G1, which fixes the sequence in which the two groups are listed.
            fx.db().exec("UPDATE SN_WaiterGroup SET GroupOrder = 2 WHERE WaiterGroupID = 'G2'");
            // rows() wrote 轮钟 for the status 4 row in G2; this sets both rows to idle, and the
            // expected text then treats t as idle in both groups.
            setRow(QStringLiteral("t"), U("空闲"), {});
        }
        // The reserved case is the busy case plus reservations, so it shares this step and adds
        // its own below.
        if (setup == u"busy" || setup == u"reserved") {
            fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/1"));
            setRow(QStringLiteral("t"), U("轮钟"), QStringLiteral("11:30-12:30"), {},
                   QStringLiteral("memo"));
        }
        if (setup == u"reserved") {
            fx.db().exec(U("INSERT INTO SN_WaiterDaoPaiLog (WaiterCode, Status, LockSvrDate, "
                           "LockSvrTime, OrderTime, HandBrandSN, OrderType) VALUES ('t', '0', "
                           "'2024-03-10', '11:00', '11:00', 'H5', '点钟')"));
            // A later reservation of another type and without a tag; the expected text must not
            // mention it.
            fx.db().exec(U("INSERT INTO SN_WaiterDaoPaiLog (WaiterCode, Status, LockSvrDate, "
                           "LockSvrTime, OrderTime, OrderType) VALUES ('t', '0', "
                           "'2024-03-10', '13:00', '13:00', 'CW')"));
        }
        if (setup == u"circled") {
            fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/77"));
            setRow(QStringLiteral("t"), U("圈牌"), {}, {}, QStringLiteral("memo"));
        }
        // The code is passed with spaces around it and still has to find t, as a user may type it
        // that way.
        QCOMPARE(waiters().WaiterStatusText(QStringLiteral(" t "), quick).join(u'|'), expected);
    }

    // Panel class and caption of a room in use by what runs in it.
    void roomPanel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("used");
        QTest::addColumn<QString>("inRoom");
        QTest::addColumn<int>("cls");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        // The label shows used beds over all beds, so an empty room with one bed reads "R1 0/1".
        QTest::newRow("free") << "0" << 0 << "" << int(RoomClass::FreeMassage) << "R1 0/1"
                              << "";
        // Each room in this test is given the memo note, but a dirty room must not show it;
        // overnight, engineering and reserved rooms do.
        QTest::newRow("dirty") << "88" << 0 << "" << int(RoomClass::Dirty) << "R1 0/1"
                               << "";
        QTest::newRow("overnight memo")
            << "99" << 0 << "" << int(RoomClass::Overnight) << "R1 0/1|note"
            << "";
        QTest::newRow("engineering memo")
            << "66" << 0 << "" << int(RoomClass::Engineering) << "R1 0/1|note"
            << "";
        QTest::newRow("reserved") << "YD" << 1 << "" << int(RoomClass::Reserved) << "R1 1/1|note"
                                  << "";
        // Two used beds in a room with one: the room counts as occupied and gets no caption, even
        // though a technician is working in it.
        QTest::newRow("over the beds") << "0" << 2 << "tech" << int(RoomClass::Occupied) << "R1 2/1"
                                       << "";
        // Waiting and started differ only in the time text. A lone "11:30" has no end yet and
        // means waiting; "11:30-12:30" means the service has started.
        QTest::newRow("waiting") << "0" << 1 << "wait" << int(RoomClass::Waiting) << "R1 1/1"
                                 << U("m|11:30|t/轮钟|H9锁牌");
        QTest::newRow("started") << "0" << 1 << "tech" << int(RoomClass::Started) << "R1 1/1"
                                 << U("m|11:30-12:30|t/轮钟|H9锁牌");
        QTest::newRow("timed item") << "0" << 1 << "item" << int(RoomClass::Occupied) << "R1 1/1"
                                    << U("包房|2024-03-10 11:00|H7锁牌");
        // A used bed with neither a technician nor a timed item behind it still makes the room
        // occupied, with an empty caption.
        QTest::newRow("nothing found") << "0" << 1 << "" << int(RoomClass::Occupied) << "R1 1/1"
                                       << "";
    }
    void roomPanel()
    {
        QFETCH(QString, status);
        QFETCH(int, used);
        QFETCH(QString, inRoom);
        QFETCH(int, cls);
        QFETCH(QString, label);
        QFETCH(QString, caption);
        fx.room(QStringLiteral("R1"), 1, used, status, QStringLiteral("y"), QStringLiteral("note"));
        if (inRoom == u"tech" || inRoom == u"wait") {
            fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/1"));
            // Needs no WHERE, since t is the only technician in any queue at this point.
            fx.db().exec(
                U("UPDATE SN_WaiterGroupOrder SET SvrRoomID = 'R1', SvrShift = '轮钟', "
                  "SvrTime = :t, SvrHandID = 'H9', Memo = 'm'"),
                {{QStringLiteral("t"),
                  inRoom == u"wait" ? QStringLiteral("11:30") : QStringLiteral("11:30-12:30")}});
        }
        // A timed item without a technician. The caption takes name, date with start time, and tag
        // from this line, so it shows H7 and not the H9 of the queue cases.
        if (inRoom == u"item")
            fx.line({{"RoomID", "R1"},
                     {"isCheckOut", "n"},
                     {"Status", "1"},
                     {"MokuanID", "SN"},
                     {"isNeedRoom", "y"},
                     {"DishTypeFlag", "TIM"},
                     {"BuyDishDate", "2024-03-10"},
                     {"DishName", U("包房")},
                     {"SvrStartTime", "11:00"},
                     {"RoomDetailSN", "H7"}});
        const QList<RoomRow> rows = rooms().loadRooms(U("全部"));
        QCOMPARE(rows.size(), 1);
        const QList<RoomPanel> p = rooms().BuildRoomBoard(rows, 0, 110);
        // The class travels through the data table as an int, so it is compared as one.
        QCOMPARE(int(p[0].cls), cls);
        QCOMPARE(p[0].label.split(u'\n').join(u'|'), label);
        QCOMPARE(p[0].caption.split(u'\n').join(u'|'), caption);
    }

    // A refresh reads each board with a fixed number of statements, however many rows.
    void refreshQueries()
    {
        QStringList rows;
        // One technician in four is busy: indexes 0, 4, 8 and so on, which is 50 of 200, at orders
        // 1, 5, 9 up to 197.
        for (int i = 0; i < 200; ++i)
            rows << QStringLiteral("w%1/%2/%3").arg(i).arg(i + 1).arg(i % 4 == 0 ? 1 : 0);
        fx.rows(QStringLiteral("G1"), rows.join(u' '));
        // Sends each busy technician to the room numbered like his order. These are all odd
        // numbers, and the loop below gives odd rooms one used bed, so queue and rooms agree.
        // Orders above 150 point to rooms that do not exist.
        fx.db().exec(
            "UPDATE SN_WaiterGroupOrder SET SvrRoomID = 'R' || SvrOrder WHERE SvrStatus = 1");
        for (int i = 1; i <= 150; ++i)
            fx.room(QStringLiteral("R%1").arg(i), 2, i % 2);
        // The same object has to serve both calls, since the count is read from it afterwards.
        StatusBoardLogic w = waiters();
        QCOMPARE(w.BuildWaiterBoard(QStringLiteral("G1")).size(), 200);
        w.leaveHintLine();
        // One statement for the board and one for the leave line. Reading details per technician
        // would raise this to hundreds.
        QCOMPARE(w.queryCount(), 2);
        RoomBoardLogic r = rooms();
        const QList<RoomRow> all = r.loadRooms(U("全部"));
        QCOMPARE(all.size(), 150);
        const QList<RoomPanel> page = r.BuildRoomBoard(all, 0, 110);
        // 150 rooms are loaded but only one page of 110 panels is built.
        QCOMPARE(page.size(), 110);
        QCOMPARE(r.queryCount(), 3);
        int started = 0;
        for (const RoomPanel& p : page)
            started += p.cls == RoomClass::Started ? 1 : 0;
        // Shows that the few statements really did bring the technicians into the panels; a board
        // that skipped them could pass the count alone.
        QVERIFY(started > 0);
    }

    void roomFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all") << U("全部") << "A B C D E F";
        // Free needs status 0 and no used bed: F has a bed in use, and B, C and D have other
        // statuses. E is not a massage room and still counts as free.
        QTest::newRow("free") << U("空闲") << "A E";
        QTest::newRow("dirty") << U("脏房") << "B";
        QTest::newRow("overnight") << U("过夜房") << "C";
        QTest::newRow("engineering") << U("工程房") << "D";
        QTest::newRow("not massage") << U("非按摩房") << "E";
    }
    void roomFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        fx.room("A", 2, 0);
        fx.room("B", 2, 0, "88");
        fx.room("C", 2, 0, "99");
        fx.room("D", 2, 0, "66");
        fx.room("E", 2, 0, "0", "n");
        fx.room("F", 2, 1);
        // Belongs to another module, so it must not turn up in any list, not even the one for all
        // rooms.
        fx.room("X", 2, 0, "0", "y", {}, "MZ");
        QStringList got;
        for (const RoomRow& r : rooms().loadRooms(filter))
            got << r.sn;
        QCOMPARE(got.join(u' '), expected);
    }

    void roomPages()
    {
        // A room page holds 110, so 150 rooms leave 40 on the second page.
        BoardPager p(RoomBoardLogic::PageSize);
        p.setCount(150);
        QVERIFY(p.down());
        QCOMPARE(p.last() - p.first(), 40);
        // cycle() goes on from the last page to the first, where down() would stay put.
        p.cycle();
        QCOMPARE(p.page(), 1);
        // A new filter starts again on page 1.
        p.down();
        p.reset();
        p.setCount(20);
        QCOMPARE(p.page(), 1);
    }

    void roomState_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("after");
        // The last column is status, used beds and memo. R1 starts as 88/1/old, so marking it
        // dirty must empty the beds and keep the memo.
        QTest::newRow("dirty") << "ZF"
                               << "R1" << int(RoomDialogsLogic::Check::Ok) << "88/0/old";
        QTest::newRow("clean keeps memo") << "QF"
                                          << "R1" << int(RoomDialogsLogic::Check::Ok) << "0/0/old";
        // Overnight and engineering take the new memo, while the dirty and clean kinds leave the
        // old one even though the test passes a new one to all.
        QTest::newRow("overnight memo") << "GYF"
                                        << "R1" << int(RoomDialogsLogic::Check::Ok) << "99/0/new";
        QTest::newRow("engineering memo") << "GCF"
                                          << "R1" << int(RoomDialogsLogic::Check::Ok) << "66/0/new";
        // A refused write leaves the row as it was, with its used bed.
        QTest::newRow("service running")
            << "ZF"
            << "BUSY" << int(RoomDialogsLogic::Check::ServiceRunning) << "0/1/old";
        // The check only asks here. The test answers yes, so the room is written all the same and
        // ends as 88/0/old.
        QTest::newRow("not massage asks")
            << "ZF"
            << "T1" << int(RoomDialogsLogic::Check::NotMassageRoom) << "88/0/old";
        QTest::newRow("no room") << "ZF"
                                 << "NONE" << int(RoomDialogsLogic::Check::NoRoom) << "";
        QTest::newRow("empty") << "ZF"
                               << "  " << int(RoomDialogsLogic::Check::Empty) << "";
    }
    void roomState()
    {
        QFETCH(QString, kind);
        QFETCH(QString, room);
        QFETCH(int, check);
        QFETCH(QString, after);
        fx.room("R1", 2, 1, "88", "y", "old");
        fx.room("BUSY", 2, 1, "0", "y", "old");
        fx.room("T1", 2, 1, "0", "n", "old");
        // Dated the day before the clock's date and still running, so it has to block the room.
        fx.line({{"RoomID", "BUSY"},
                 {"isNeedWaiter", "y"},
                 {"isShiftRule", "y"},
                 {"isNeedRoom", "y"},
                 {"Status", "1"},
                 {"BuyDishDate", "2024-03-09"}});
        // A line of the day before yesterday no longer blocks.
        fx.line({{"RoomID", "T1"},
                 {"isNeedWaiter", "y"},
                 {"isShiftRule", "y"},
                 {"isNeedRoom", "y"},
                 {"Status", "1"},
                 {"BuyDishDate", "2024-03-08"}});
        RoomDialogsLogic logic(fx.db(), fx.app->clock);
        const auto c = logic.checkRoomState(room);
        QCOMPARE(int(c), check);
        // The write runs the checks again; the question answered yes lets another room by.
        QCOMPARE(int(logic.setRoomState(kind, room, QStringLiteral("new"), true)),
                 c == RoomDialogsLogic::Check::NotMassageRoom ? 0 : check);
        // Cases that name no existing room have no row to compare.
        if (!after.isEmpty())
            QCOMPARE(
                fx.field("SELECT Status || '/' || UseBedNumber || '/' || Memo FROM SN_RoomDetail "
                         "WHERE RoomDetailSN = :r",
                         {{"r", room}}),
                after);
        // Runs after the row was compared, so it cannot disturb the result above.
        QCOMPARE(logic.setRoomState("XX", "R1", {}, true), RoomDialogsLogic::Check::Ok);
        QCOMPARE(RoomDialogsLogic::titleOfKind("GYF"), U("设置过夜房"));
        QVERIFY(!RoomDialogsLogic::kindHasMemo("QF"));
    }

    // Another station's write in flight while a room dialog saves: a technician being
    // dispatched into the room, or the room's beds being cut. The dialog's write waits for
    // it and then refuses with the dialog's message rather than write past it.
    void roomDialogAfterAnotherStation_data()
    {
        QTest::addColumn<QStringList>("other");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after"); // Status/BedNumber/UseBedNumber
        // The other station takes a third bed and adds a running line. The dialog must refuse,
        // which leaves 10 beds with 3 used.
        QTest::newRow("dirty while dispatched")
            << QStringList{"UPDATE SN_RoomDetail SET UseBedNumber = UseBedNumber + 1 WHERE "
                           "RoomDetailSN = 'R1'",
                           "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomID, isNeedWaiter, "
                           "isShiftRule, isNeedRoom, Status, BuyDishDate, isCheckOut, isCancel) "
                           "VALUES ('RUN', 'KP1', 'R1', 'y', 'y', 'y', '1', '2024-03-10', 'n', "
                           "'n')"}
            << "ZF" << U("房床有技师在上钟,不能操作!") << "0/10/3";
        // 8 used beds would fit the 10 the room starts with but not the 4 it is cut to, so the
        // message has to name the new limit.
        QTest::newRow("beds cut") << QStringList{"UPDATE SN_RoomDetail SET BedNumber = 4 WHERE "
                                                 "RoomDetailSN = 'R1'"}
                                  << "beds 8" << U("占用床位数必须在0到4之间!") << "0/4/2";
    }
    void roomDialogAfterAnotherStation()
    {
        QFETCH(QStringList, other);
        QFETCH(QString, dialog);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        using namespace std::chrono_literals;
        fx.room("R1", 10, 2);
        QStringList wrong;
        test::Gate written;
        const QList<QStringList> results = test::Race(fx.app->databases().branch(), 2)
            .run(
                3,
                [&](Db& own, int station, int) {
                    // Station 1 plays the other desk, station 0 the dialog.
                    if (station == 1) {
                        Db::Transaction tx(own);
                        for (const QString& sql : other)
                            own.exec(sql);
                        // Opened before the commit on purpose: the dialog then starts while the
                        // changes are still held. The pause keeps them held long enough for the
                        // two to overlap; opened after the commit, the gate would only test two
                        // writes in turn.
                        written.open();
                        std::this_thread::sleep_for(300ms);
                        tx.commit();
                        return QString();
                    }
                    // Returning a text makes the final comparison fail with a clear reason if the
                    // gate was never opened.
                    if (!written.wait())
                        return QStringLiteral("the other station never wrote");
                    RoomDialogsLogic logic(own, fx.app->clock);
                    if (dialog.startsWith(u"beds"))
                        return logic.saveBedCount("R1", dialog.section(u' ', 1), "SN");
                    // As the dialog runs: its checks, then the write.
                    RoomDialogsLogic::Check c = logic.checkRoomState("R1");
                    // The first check may still see the room as free, because the other station
                    // has not committed. The refusal then has to come from setRoomState(), which
                    // checks again.
                    if (c == RoomDialogsLogic::Check::Ok)
                        c = logic.setRoomState(dialog, "R1", {}, false);
                    return RoomDialogsLogic::checkMessage(c);
                },
                [&](int) {
                    // Station 1 commits its changes, so the gate, the order lines and the room are
                    // put back to their starting values for a round of their own.
                    written.reset();
                    fx.db().exec("DELETE FROM CY_BuyDish");
                    fx.db().exec("UPDATE SN_RoomDetail SET Status = '0', BedNumber = 10, "
                                 "UseBedNumber = 2");
                },
                [&](int round) {
                    const QString row = fx.field("SELECT Status || '/' || BedNumber || '/' || "
                                                 "UseBedNumber FROM SN_RoomDetail");
                    // Differences are collected and reported later, because a QCOMPARE inside the
                    // lambda would leave only the lambda and not the test.
                    if (row != after)
                        wrong << QStringLiteral("round %1: %2").arg(round).arg(row);
                });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        // Results stand in station order: the dialog's refusal first, then the empty text of the
        // station that wrote.
        for (const QStringList& round : results)
            QCOMPARE(round, QStringList({refusal, QString()}));
    }

    void bedCount_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("used");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("message");
        QTest::newRow("9 of 10") << "R1"
                                 << "9" << true << "";
        // Both limits are allowed: 10 of 10 is a full room and 0 an empty one.
        QTest::newRow("10 of 10") << "R1"
                                  << "10" << true << "";
        QTest::newRow("0") << "R1"
                           << "0" << true << "";
        QTest::newRow("12 refused") << "R1"
                                    << "12" << false << U("占用床位数必须在0到10之间!");
        QTest::newRow("negative refused") << "R1"
                                          << "-1" << false << U("占用床位数必须在0到10之间!");
        QTest::newRow("not whole") << "R1"
                                   << "2.5" << false << U("占用床位数必须是整数!");
        // The room exists, but under another module than the one passed, so it is reported as
        // missing.
        QTest::newRow("other module") << "MZ1"
                                      << "1" << false << U("房床不存在,请重输!");
        QTest::newRow("no count") << "R1"
                                  << " " << false << U("请输入占用床位数!");
        QTest::newRow("no room") << ""
                                 << "1" << false << U("请输入房床号!");
    }
    void bedCount()
    {
        QFETCH(QString, room);
        QFETCH(QString, used);
        QFETCH(bool, saved);
        QFETCH(QString, message);
        fx.room("R1", 10, 3);
        fx.room("MZ1", 10, 3, "0", "y", {}, "MZ");
        RoomDialogsLogic logic(fx.db(), fx.app->clock);
        QCOMPARE(logic.saveBedCount(room, used, "SN"), message);
        // Reads R1 whatever room the case names. A refusal has to leave it at the 3 used beds it
        // started with.
        QCOMPARE(fx.field("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R1'"),
                 saved ? used : QStringLiteral("3"));
    }

    void quickRoom_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("used");
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("tail");
        QTest::newRow("dirty") << "88" << 0 << false << U("| 状态:脏房,请清房");
        QTest::newRow("overnight") << "99" << 1 << false << U("| 状态:过夜房");
        // The lookup knows no engineering state: status 66 without used beds reads as free, unlike
        // on the room board.
        QTest::newRow("engineering free") << "66" << 0 << false << U("| 状态:空闲");
        // Three used of two beds cannot be right, so the text asks for a corrected count. The free
        // beds in the heading are then 2 - 3 = -1.
        QTest::newRow("abnormal") << "0" << 3 << false << U("| 状态:异常,请更改已用床位数");
        // A bed is in use but no service line is found, so the guest is taken to be still in the
        // room.
        QTest::newRow("guest not left") << "0" << 1 << false << U(" 状态:占用,客人未走");
        QTest::newRow("service")
            << "0" << 1 << true
            << U("| 项目:足浴|| 技师:t|| 类型:轮钟|| 时间:11:00-12:00|| 锁牌:H1|");
    }
    void quickRoom()
    {
        QFETCH(QString, status);
        QFETCH(int, used);
        QFETCH(bool, line);
        QFETCH(QString, tail);
        fx.room("R1", 2, used, status);
        if (line)
            fx.line({{"RoomID", "R1"},
                     {"Status", "1"},
                     {"isReBuyItem", "0"},
                     {"isNeedWaiter", "y"},
                     {"isNeedRoom", "y"},
                     {"MokuanID", "SN"},
                     {"DishName", U("足浴")},
                     {"WaiterCode", "t"},
                     {"NowShift", U("轮钟")},
                     {"SvrStartTime", "11:00"},
                     {"SvrEndTime", "12:00"},
                     {"RoomDetailName", "H1"}});
        QuickStatusLogic q(fx.db());
        const QString text = q.RoomBedStatusText(" R1 ").join(u'|');
        // Beginning and end are checked apart, so text in between would go unnoticed.
        QVERIFY2(
            text.startsWith(
                U(" 房床名称:R1|| 床位总数:2|| 已用床位:%1|| 空闲床位:%2").arg(used).arg(2 - used)),
            qPrintable(text));
        QVERIFY2(text.endsWith(tail), qPrintable(text));
        QCOMPARE(q.RoomBedStatusText("NONE"), QStringList{U(" 该房床不存在!")});
    }

    void quickTag()
    {
        // The tag is stopped and opened at once, and both facts must show, followed by the service
        // that runs on it.
        fx.db().exec("INSERT INTO SN_handBrand (handBrandSN, isStop) VALUES ('H1', 'y')");
        fx.db().exec("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, Status, MokuanID) "
                     "VALUES ('KP1', 'Y1', 'H1', '3', 'SN')");
        fx.line({{"RoomDetailSN", "H1"},
                 {"KTSN", "KP1"},
                 {"Status", "1"},
                 {"isReBuyItem", "0"},
                 {"isNeedWaiter", "y"},
                 {"MokuanID", "SN"},
                 {"DishName", U("足浴")},
                 {"WaiterCode", "t"},
                 {"NowShift", U("轮钟")},
                 {"SvrStartTime", "11:00"},
                 {"SvrEndTime", "12:00"},
                 {"RoomID", "R1"}});
        QuickStatusLogic q(fx.db());
        QCOMPARE(q.HandTagStatusText("H1").join(u'|'),
                 U("该锁牌已被停用|已被开牌||    项目:足浴||    技师:t||    类型:轮钟||    "
                   "时间:11:00-12:00||    位置:R1"));
        // An unknown tag gives a single line, with nothing about opening or service.
        QCOMPARE(q.HandTagStatusText("H2").join(u'|'), U("该锁牌不存在"));
    }

    void quickFreeBeds()
    {
        // Free beds are all beds less used ones: A has 2 - 2 = 0, B 3 - 1 = 2 and C 1 - 1 = 0.
        // Asking for 0 therefore lists A and C, and asking for 5 finds none.
        fx.room("A", 2, 2);
        fx.room("B", 3, 1);
        fx.room("C", 1, 1);
        QuickStatusLogic q(fx.db());
        QCOMPARE(q.FindRoomsByFreeBeds("0").join(u'|'),
                 U("  A  床位数:2  其占用:2||  C  床位数:1  其占用:1|"));
        QCOMPARE(q.FindRoomsByFreeBeds("5").join(u'|'), U(" 没有此空闲床位数的房间!"));
        // A blank entry is no question at all, so it gives an empty list rather than the message
        // that no room fits.
        QVERIFY(q.FindRoomsByFreeBeds(" ").isEmpty());
    }

    void lastRoomService()
    {
        // Same room and day as the next line, but without start and end times. The expected text
        // comes from technician b alone, so this line must not be taken as the last service.
        fx.line({{"RoomID", "R1"},
                 {"isNeedRoom", "y"},
                 {"isNeedWaiter", "y"},
                 {"MokuanID", "SN"},
                 {"WaiterCode", "a"},
                 {"BuyDishDate", "2024-03-10"}});
        fx.line({{"RoomID", "R1"},
                 {"isNeedRoom", "y"},
                 {"isNeedWaiter", "y"},
                 {"MokuanID", "SN"},
                 {"WaiterCode", "b"},
                 {"BuyDishDate", "2024-03-10"},
                 {"SvrStartTime", "11:00"},
                 {"SvrEndTime", "12:00"},
                 {"DishName", "X"},
                 {"RoomDetailSN", "H1"}});
        QCOMPARE(rooms().ShowLastRoomService("R1").join(u'|'),
                 U("| 位置:R1|| 技师:b|| 时间:11:00－12:00|| 项目:X|| 锁牌:H1|| 日期:2024-03-10"));
        // A room without any service gives an empty list, not a text with blank fields.
        QVERIFY(rooms().ShowLastRoomService("R2").isEmpty());
    }
};

KORVANE_TEST_CLASS(TstBoards)
#include "tst_boards.moc"
