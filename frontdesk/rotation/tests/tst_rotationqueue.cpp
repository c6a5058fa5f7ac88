/*
 * Tests how the rotation engine orders technicians in their queues, from the start of a service to
 * its end. Queues are written as compact text such as "a/1/0 t/2/1", the engine is called, and the
 * resulting order is read back as text. The slots cover the closing up of a queue, the move to the
 * tail at a start, the rule that picks a placement at the end, and the placement itself. One
 * relation runs through the expectations: for a busy row, SvrOrder minus MvSvrOrder stays at his
 * original place while others move around him. Input rows have the status as third field, but
 * queueMv() prints the displacement there.
 */
#include "RotationFixture.h"
#include "TestMain.h"

using namespace korvane;
using korvane::test::U;

namespace {

// "a/1/0 b/2/1": code/order/mv in queue order.
QString queueMv(test::RotationFixture& fx, const QString& group)
{
    // Rows that share a number are sorted by code, so the text is stable even while a technician
    // who is yet to be placed still holds a number given to someone else.
    QStringList out;
    QSqlQuery q = fx.db().query(QStringLiteral("SELECT WaiterCode, SvrOrder, MvSvrOrder FROM "
                                               "SN_WaiterGroupOrder WHERE WaiterGroupID = :g "
                                               "ORDER BY SvrOrder, WaiterCode"),
                                {{QStringLiteral("g"), group}});
    while (q.next())
        out << QStringLiteral("%1/%2/%3")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return out.join(u' ');
}

// Picks the third field of the fixture's row text. toInt() gives 0 for text that is not a number,
// so a 0 from here does not by itself prove that the row exists.
int statusOf(test::RotationFixture& fx, const QString& group, const QString& code)
{
    return fx.row(group, code).section(u'/', 2, 2).toInt();
}

} // namespace

class TstRotationQueue : public QObject {
    Q_OBJECT
    test::RotationFixture fx;

private Q_SLOTS:
    // Runs before each data row, so the queues and settings written by one case are not meant to
    // reach the next.
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    // Input rows are code/order/status, then optionally the displacement and the shift. The
    // technician named is left out of the numbering, and next is the first number free for him
    // afterwards.
    void renumber_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("technician");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("next");
        // a, b and c take 1, 2 and 3, so 4 is free. t keeps his old 2 beside b, because placing
        // him is left to the caller.
        QTest::newRow("closes up") << "a/1/0 t/2/1 b/3/0 c/4/0"
                                   << "t"
                                   << "a/1/0 b/2/0 t/2/0 c/3/0" << 4;
        // L stays at 3 while b closes up to 2. The number after 2 is held by L, so the next free
        // one is 4 and not 3.
        QTest::newRow("leave keeps its number") << "t/1/1 a/2/0 L/3/2 b/4/0"
                                                << "t"
                                                << "a/1/0 t/1/0 b/2/0 L/3/0" << 4;
        // Numbers held by a suspended row are skipped, so no two rows share one.
        QTest::newRow("suspended keeps its number") << "a/1/0 S/2/66 b/3/0 c/4/0 d/5/0"
                                                    << "x"
                                                    << "a/1/0 S/2/0 b/3/0 c/4/0 d/5/0" << 6;
        // a takes 1 and b takes 2, then c has to jump over the 3 held by S and gets 4, which
        // leaves 5.
        QTest::newRow("suspended after the mover") << "t/1/1 a/2/0 S/3/66 b/4/0 c/5/0"
                                                   << "t"
                                                   << "a/1/0 t/1/0 b/2/0 S/3/0 c/4/0" << 5;
        // a goes from 2 to 1 and his displacement from 1 to 0, so order minus displacement is 1
        // both before and after.
        QTest::newRow("busy row keeps its displacement") << "t/1/0 a/2/1/1 b/3/0"
                                                         << "t"
                                                         << "a/1/0 t/1/0 b/2/0" << 3;
        // b moves from 3 to 2 without having been displaced before, so the value goes negative: 2
        // - (-1) still gives his place 3.
        QTest::newRow("busy row moved up") << "a/1/0 t/2/0 b/3/1"
                                           << "t"
                                           << "a/1/0 b/2/-1 t/2/0" << 3;
        // No row is renumbered, so counting never gets past 1, and t may have 1 although 2 and 3
        // are taken.
        QTest::newRow("others on leave") << "t/1/1 L/2/2 M/3/5"
                                         << "t"
                                         << "t/1/0 L/2/0 M/3/0" << 1;
        QTest::newRow("leave rows ahead") << "L/1/2 M/2/5 t/3/1"
                                          << "t"
                                          << "L/1/0 M/2/0 t/3/0" << 3;
    }
    // The return value is checked before the queue is read, so a wrong count and a wrong order
    // show up as separate failures.
    void renumber()
    {
        QFETCH(QString, rows);
        QFETCH(QString, technician);
        QFETCH(QString, expected);
        QFETCH(int, next);
        fx.rows(QStringLiteral("G1"), rows);
        QCOMPARE(fx.engine->RenumberQueue(QStringLiteral("G1"), technician, 1), next);
        QCOMPARE(queueMv(fx, QStringLiteral("G1")), expected);
    }

    // The queue under test is a, t, b, L, c with L on leave at 4; t also stands first in G2. g1
    // and g2 are the expected queues after the start, and the status columns belong to t.
    void start_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("queue");
        // The status that t has in G1 before the start; 55 stands for the locked row in the cases
        // further down.
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("g1");
        QTest::addColumn<int>("g1Status");
        QTest::addColumn<QString>("g2");
        QTest::addColumn<int>("g2Status");
        const QString stay = QStringLiteral("a/1/0 t/2/0 b/3/0 L/4/0 c/5/0");
        // c closes up to 3 and L keeps 4, so t lands on 5. His displacement is 5 - 2 = 3, which
        // lets the end of the service find place 2 again.
        const QString tail = QStringLiteral("a/1/0 b/2/0 c/3/0 L/4/0 t/5/3");
        const QString g2 = QStringLiteral("t/1/0 x/2/0");
        QTest::newRow("rotation to the tail at clock start")
            << "isWaiterEndTimeOrder=y"
            << "plain"
            << "y" << U("轮钟") << "G1" << 0 << tail << 1 << g2 << 1;
        // YuanPai leaves him where he is, and both queues show 3 for the requested clock.
        QTest::newRow("requested clock kept in place")
            << "isWaiterEndTimeOrder=y DianZhongShift=YuanPai"
            << "plain"
            << "y" << U("点钟") << "G1" << 0 << stay << 3 << g2 << 3;
        // With TouPai he does move to the tail, and G1 then shows 1 while G2, where he did not
        // move, still shows 3.
        QTest::newRow("requested clock moved shows 1")
            << "isWaiterEndTimeOrder=y DianZhongShift=TouPai"
            << "plain"
            << "y" << U("点钟") << "G1" << 0 << tail << 1 << g2 << 3;
        // The reverse split of the case above: the queue he works from shows 3, the other one
        // shows 1.
        QTest::newRow("requested add-clock spreads as 1")
            << "isWaiterEndTimeOrder=n"
            << "plain"
            << "y" << U("点钟加钟") << "G1" << 0 << stay << 3 << g2 << 1;
        // Mode n leaves the order alone even though the setting asks for the move at the start;
        // the status still turns busy.
        QTest::newRow("room choice does not move")
            << "isWaiterEndTimeOrder=y"
            << "plain"
            << "n" << U("轮钟") << "G1" << 0 << stay << 1 << g2 << 1;
        // With FP the move is repeated in G2: x closes up to 1 and t goes from 1 to 2, a
        // displacement of 1.
        QTest::newRow("FP moves him in the other queue too")
            << "isWaiterEndTimeOrder=y OtherWaiterGroupOrder=FP"
            << "plain"
            << "y" << U("轮钟") << "G1" << 0 << tail << 1 << "x/1/0 t/2/1" << 1;
        // The dispatch start moves him when the setting is p, and the next case shows that y,
        // which is enough for a plain start, is not enough here.
        QTest::newRow("dispatch start moves at p")
            << "isWaiterEndTimeOrder=p OtherWaiterGroupOrder=FP"
            << "reserved"
            << "" << U("轮钟") << "G1" << 0 << tail << 1 << "x/1/0 t/2/1" << 1;
        QTest::newRow("dispatch start stays at y")
            << "isWaiterEndTimeOrder=y OtherWaiterGroupOrder=FP"
            << "reserved"
            << "" << U("轮钟") << "G1" << 0 << stay << 1 << g2 << 1;
        // Status 55 survives the plain start in G1 while G2 turns to 1; the dispatch start in the
        // next case replaces 55 with 6.
        QTest::newRow("plain start keeps a lock")
            << "isWaiterEndTimeOrder=n"
            << "plain"
            << "n" << U("轮钟") << "G1" << 55 << stay << 55 << g2 << 1;
        QTest::newRow("dispatch start lifts a lock")
            << "isWaiterEndTimeOrder=n"
            << "reserved"
            << "" << U("Call钟") << "G1" << 55 << stay << 6 << g2 << 6;
        // G3 holds z alone. Since t has no row in the queue he is started from, his rows in G1 and
        // G2 must stay idle and in place.
        QTest::newRow("no row in the queue")
            << "isWaiterEndTimeOrder=y"
            << "plain"
            << "y" << U("轮钟") << "G3" << 0 << stay << 0 << g2 << 0;
    }
    void start()
    {
        QFETCH(QString, settings);
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(QString, shift);
        QFETCH(QString, queue);
        QFETCH(int, before);
        QFETCH(QString, g1);
        QFETCH(int, g1Status);
        QFETCH(QString, g2);
        QFETCH(int, g2Status);
        fx.settings(settings);
        // The %1 takes the status from the data row, so locked and idle starts share one queue
        // layout.
        fx.rows(QStringLiteral("G1"), QStringLiteral("a/1/0 t/2/%1 b/3/0 L/4/2 c/5/0").arg(before));
        fx.rows(QStringLiteral("G2"), QStringLiteral("t/1/0 x/2/0"));
        fx.rows(QStringLiteral("G3"), QStringLiteral("z/1/0"));
        // The dispatch start takes a date where the plain one takes a mode, which is why mode is
        // empty in the reserved cases.
        if (kind == QLatin1String("plain"))
            fx.engine->StartWaiterService(mode, QString(), shift, QStringLiteral("t"), queue,
                                          QStringLiteral("10:00-11:00"), QStringLiteral("R1"),
                                          QStringLiteral("H1"), U("足疗"));
        else
            fx.engine->StartReservedWaiterService(
                QStringLiteral("2024-03-10"), QString(), shift, QStringLiteral("t"), queue,
                QStringLiteral("10:00-11:00"), QStringLiteral("R1"), QStringLiteral("H1"),
                U("足疗"));
        QCOMPARE(queueMv(fx, QStringLiteral("G1")), g1);
        QCOMPARE(statusOf(fx, QStringLiteral("G1"), QStringLiteral("t")), g1Status);
        QCOMPARE(queueMv(fx, QStringLiteral("G2")), g2);
        QCOMPARE(statusOf(fx, QStringLiteral("G2"), QStringLiteral("t")), g2Status);
        // The service details have to reach G2 as well, although he was started from G1. With G3
        // nothing is written, so there is nothing to compare.
        if (queue == QLatin1String("G1"))
            QCOMPARE(fx.field(QStringLiteral("SELECT SvrTime || '|' || SvrRoomID || '|' || "
                                             "SvrHandID || '|' || Memo FROM SN_WaiterGroupOrder "
                                             "WHERE WaiterGroupID = 'G2' AND WaiterCode = 't'")),
                     U("10:00-11:00|R1|H1|足疗"));
    }

    // The tail move at a clock start, in a queue closed up in one step and in ones walked.
    void tailMoveAtStart_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("expected");
        // b goes from 3 to 2 and his displacement from 1 to 0; t goes from 2 to 4 and gets 2.
        QTest::newRow("busy row behind moves up") << "a/1/0 t/2/0 b/3/1/1 c/4/0"
                                                  << "a/1/0 b/2/0 c/3/0 t/4/2";
        QTest::newRow("from the head") << "t/1/0 a/2/0 b/3/0"
                                       << "a/1/0 b/2/0 t/3/2";
        // The tail is also his own place, so the move is from 1 to 1 and leaves no displacement.
        QTest::newRow("alone") << "t/1/0"
                               << "t/1/0";
        // The missing 3 closes as well: b drops from 4 to 2 and t gets 3, a displacement of 1.
        QTest::newRow("a gap") << "a/1/0 t/2/0 b/4/0"
                               << "a/1/0 b/2/0 t/3/1";
        // S holds on to 1, so a stops at 2 and t takes 3.
        QTest::newRow("suspended ahead") << "S/1/66 t/2/0 a/3/0"
                                         << "S/1/0 a/2/0 t/3/1";
    }
    void tailMoveAtStart()
    {
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        fx.settings(QStringLiteral("isWaiterEndTimeOrder=y"));
        fx.rows(QStringLiteral("G1"), rows);
        fx.engine->StartWaiterService(
            QStringLiteral("y"), QString(), U("轮钟"), QStringLiteral("t"), QStringLiteral("G1"),
            QStringLiteral("10:00-11:00"), QStringLiteral("R1"), QStringLiteral("H1"), U("足疗"));
        QCOMPARE(queueMv(fx, QStringLiteral("G1")), expected);
        // Moving the row must not cost it the service data: status, shift, time and memo are
        // expected on it after the renumbering.
        QCOMPARE(fx.field(QStringLiteral("SELECT SvrStatus || '|' || SvrShift || '|' || SvrTime || "
                                         "'|' || Memo FROM SN_WaiterGroupOrder WHERE "
                                         "WaiterGroupID = 'G1' AND WaiterCode = 't'")),
                 U("1|轮钟|10:00-11:00|足疗"));
    }

    // The clock start confirms his pending VIP dispatch; a dispatch start takes up the
    // earliest of his reservations when none is for the guest's tag.
    void clockStartAndReservation()
    {
        fx.rows(QStringLiteral("G1"), QStringLiteral("t/1/0"));
        fx.db().exec(QStringLiteral("INSERT INTO SN_WaiterShiftControl (ShowOrder, WaiterCode, "
                                    "Status) VALUES (7, 't', 'n')"));
        // Moves the clock off the fixture's start time, so the 14:25 expected in SvrStartTime can
        // come from nowhere but the moment of the start.
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(14, 25)));
        fx.engine->StartWaiterService(QStringLiteral("y"), QString(), U("轮钟"),
                                      QStringLiteral("t"), QStringLiteral("G1"), QString(),
                                      QString(), QString(), QString());
        QCOMPARE(
            fx.field(QStringLiteral("SELECT Status || SvrStartTime FROM SN_WaiterShiftControl")),
            QStringLiteral("y14:25"));

        // The times run against the order of insertion and the right answer is the middle row, so
        // taking the first or the last row inserted would fail.
        for (const auto& [lock, hand] :
             {std::pair{"09:00", "H9"}, std::pair{"08:00", "H8"}, std::pair{"07:00", "H7"}}) {
            // H7 has the earliest time but gets CZ instead of CN, so a start with the detail 场内留牌
            // must pass over it and take H8 at 08:00.
            fx.db().exec(QStringLiteral("INSERT INTO SN_WaiterDaoPaiLog (OrderType, Status, "
                                        "WaiterCode, HandBrandSN, OrderDate, LockSvrDate, "
                                        "LockSvrTime) VALUES (:t, '0', 't', :h, "
                                        "'2024-03-10 10:00', '2024-03-10', :l)"),
                         {{QStringLiteral("t"), QString::fromLatin1(hand) == QLatin1String("H7")
                                                    ? QStringLiteral("CZ")
                                                    : QStringLiteral("CN")},
                          {QStringLiteral("h"), QString::fromLatin1(hand)},
                          {QStringLiteral("l"), QString::fromLatin1(lock)}});
        }
        fx.engine->StartReservedWaiterService(
            QStringLiteral("2024-03-10"), U("场内留牌"), U("留牌"), QStringLiteral("t"),
            QStringLiteral("G1"), QString(), QString(), QStringLiteral("H1"), QString());
        QCOMPARE(fx.field(QStringLiteral("SELECT HandBrandSN FROM SN_WaiterDaoPaiLog WHERE "
                                         "Status = '1'")),
                 QStringLiteral("H8"));
        // The kept-inside start shows as 99, in place of the 1 left by the clock start before it.
        QCOMPARE(statusOf(fx, QStringLiteral("G1"), QStringLiteral("t")), 99);
    }

    // The number that opens a case name is the rule being tested. Rules are tried in order, and a
    // rule that does not settle the matter hands on to the next, down to rule 7, which reads the
    // setting for the shift itself.
    void endRule_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("oldShift");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("placement");
        const QString lz = U("轮钟加钟");
        // lines is a list of shift:number pairs for add-clocks already on the tag. old is empty
        // except for the kept clocks, where it carries the detail that chooses between two
        // settings.
        auto row = [&](const char* name, const QString& settings, const char* changed,
                       const QString& shift, const QString& old, const QString& lines,
                       const QString& placement) {
            QTest::newRow(name) << settings << QString::fromLatin1(changed) << shift << old << lines
                                << placement;
        };
        row("1 TP", "isChangeWaiterAddClock=TP", "y", lz, "", "", "AddClock");
        row("1 YP", "isChangeWaiterAddClock=YP", "y", lz, "", "", "YuanPai");
        row("1 PD none", "isChangeWaiterAddClock=PD", "y", lz, "", "", "WeiPai");
        // A line with number 0 is not the same as no line: the sum is 0 rather than null, and the
        // answer changes from WeiPai to AddClock.
        row("1 PD zero is a value", "isChangeWaiterAddClock=PD", "y", lz, "", lz + ":0",
            "AddClock");
        row("1 PD one", "isChangeWaiterAddClock=PD", "y", lz, "", lz + ":1", "YuanPai");
        // Different kinds of add-clock are added up here: 1 + 1 = 2, so the result is no longer
        // the YuanPai given for one.
        row("1 PD two", "isChangeWaiterAddClock=PD", "y", lz, "", lz + ":1 " + U("点钟加钟:1"),
            "AddClock");
        row("1 LZ none", "isChangeWaiterAddClock=LZ", "y", lz, "", "", "WeiPai");
        row("1 LZ one", "isChangeWaiterAddClock=LZ", "y", lz, "", lz + ":1", "YuanPai");
        row("1 LZ two", "isChangeWaiterAddClock=LZ", "y", lz, "", lz + ":2", "WeiPai");
        row("1 WP none", "isChangeWaiterAddClock=WP", "y", lz, "", "", "WeiPai");
        row("1 WP one", "isChangeWaiterAddClock=WP", "y", lz, "", lz + ":1", "WeiPai");
        // WP answers the other way round from LZ: the second add-clock gives YuanPai, while none
        // or one gives WeiPai.
        row("1 WP two", "isChangeWaiterAddClock=WP", "y", lz, "", lz + ":2", "YuanPai");
        // Rule 1 applies on a change alone. With n the TP setting is ignored, and the default for
        // the shift gives WeiPai.
        row("1 not changed", "isChangeWaiterAddClock=TP", "n", lz, "", "", "WeiPai");
        // TZ decides nothing itself, so the answer comes from isJiaZhongRule further down.
        row("1 TZ goes on", "isChangeWaiterAddClock=TZ isJiaZhongRule=TP", "y", lz, "", "",
            "AddClock");
        row("2 FL", "isJiaZhongRule=FL", "n", U("点钟加钟"), "", "", "WeiPai");
        row("3 WP", "isJiaZhongRule=WP", "n", U("跳牌加钟"), "", "", "WeiPai");
        // WP does not settle a requested add-clock, so the choice falls through to DianZhongShift.
        row("3 WP requested", "isJiaZhongRule=WP DianZhongShift=TouPai", "n", U("点钟加钟"), "", "",
            "TouPai");
        row("4 LZ none", "isJiaZhongRule=LZ", "n", lz, "", "", "YuanPai");
        // As in rule 1, a sum of 0 differs from no lines at all: WeiPai here, YuanPai in the case
        // above.
        row("4 LZ zero", "isJiaZhongRule=LZ", "n", lz, "", lz + ":0", "WeiPai");
        row("4 LZ one", "isJiaZhongRule=LZ", "n", lz, "", U("加钟:1"), "YuanPai");
        row("4 LZ two", "isJiaZhongRule=LZ", "n", lz, "", lz + ":1 " + lz + ":1", "WeiPai");
        // Quantities are summed, not rows: 0.5 + 0.5 = 1 gives YuanPai, while counting two rows
        // would give WeiPai as in the next case.
        row("5 LP halves", "isJiaZhongRule=LP", "n", U("跳牌加钟"), "",
            U("跳牌加钟:0.5 跳牌加钟:0.5"), "YuanPai");
        row("5 LP two", "isJiaZhongRule=LP", "n", U("跳牌加钟"), "", U("加钟:1 跳牌加钟:1"),
            "WeiPai");
        row("6 TP", "isJiaZhongRule=TP", "n", U("点钟加钟"), "", "", "AddClock");
        row("6 YP", "isJiaZhongRule=YP", "n", U("点钟加钟"), "", "", "YuanPai");
        row("6 PD none", "isJiaZhongRule=PD", "n", U("点钟加钟"), "", "", "AddClock");
        row("6 PD one", "isJiaZhongRule=PD", "n", U("点钟加钟"), "", U("点钟加钟:1"), "YuanPai");
        // Three gives AddClock just like none, so the test is for exactly one and not for an odd
        // number.
        row("6 PD three", "isJiaZhongRule=PD", "n", U("点钟加钟"), "", U("点钟加钟:3"), "AddClock");
        row("6 YY none", "isJiaZhongRule=YY", "n", U("点钟加钟"), "", "", "AddClock");
        row("6 YY two", "isJiaZhongRule=YY", "n", U("点钟加钟"), "", U("点钟加钟:2"), "YuanPai");
        // YY gives YuanPai at two; at one it passes the decision on, and DianZhongShift supplies
        // TouPai.
        row("6 YY one", "isJiaZhongRule=YY DianZhongShift=TouPai", "n", U("点钟加钟"), "",
            U("点钟加钟:1"), "TouPai");
        row("7 rotation", "", "n", U("轮钟"), "", "", "WeiPai");
        row("7 called", "CallZhongShift=TouPai", "n", U("Call钟"), "", "", "TouPai");
        // The two settings hold different values, so the answer shows which one was read:
        // CwLiuPaiShift for the outside detail, not LiuPaiShift.
        row("7 kept outside", "CwLiuPaiShift=YuanPai LiuPaiShift=TouPai", "n", U("留牌"),
            U("场外留牌"), "", "YuanPai");
        row("7 kept inside add-clock", "LiuPaiShift=TouPai", "n", U("留牌加钟"), U("场内留牌加钟"),
            "", "TouPai");
        // A setting outside the known values gives an empty placement, and endRule() then expects
        // the row to stay busy.
        row("7 unexpected value", "DianZhongShift=XX", "n", U("点钟"), "", "", "");
    }
    void endRule()
    {
        QFETCH(QString, settings);
        QFETCH(QString, changed);
        QFETCH(QString, shift);
        QFETCH(QString, oldShift);
        QFETCH(QString, lines);
        QFETCH(QString, placement);
        fx.settings(settings);
        fx.rows(QStringLiteral("G1"), QStringLiteral("a/1/0 t/2/1 b/3/0"));
        // SkipEmptyParts keeps an empty list from adding a blank line, which would turn the "none"
        // cases into cases with a value.
        for (const QString& l : lines.split(u' ', Qt::SkipEmptyParts))
            fx.line({{"NowShift", l.section(u':', 0, 0)},
                     {"Number", l.section(u':', 1)},
                     {"WaiterCode", "t"},
                     {"RoomDetailSN", "H1"},
                     {"isShiftRule", "y"}});
        // Lines of another tag, cancelled, or outside the rotation do not count.
        fx.line({{"NowShift", U("轮钟加钟")},
                 {"Number", 5},
                 {"WaiterCode", "t"},
                 {"RoomDetailSN", "H2"},
                 {"isShiftRule", "y"}});
        // Counted by mistake, the 5 would give the "none" cases of the rotation add-clock a sum
        // and turn a single add-clock into 6.
        fx.line({{"NowShift", U("轮钟加钟")},
                 {"Number", 5},
                 {"WaiterCode", "t"},
                 {"RoomDetailSN", "H1"},
                 {"isShiftRule", "y"},
                 {"isCancel", "y"}});
        // This one has the requested add-clock's shift, so it guards the rule 6 cases in the same
        // way: "6 PD one" would see 6 instead of 1.
        fx.line({{"NowShift", U("点钟加钟")},
                 {"Number", 5},
                 {"WaiterCode", "t"},
                 {"RoomDetailSN", "H1"},
                 {"isShiftRule", "n"}});
        QCOMPARE(fx.engine->DecideEndPlacement(QStringLiteral("KP1"), changed, QStringLiteral("G1"),
                                               QStringLiteral("t"), shift, oldShift,
                                               QStringLiteral("H1")),
                 placement);
        // A decided placement also frees the row, so status 0 goes with an answer and the old 1
        // with an empty one.
        QCOMPARE(statusOf(fx, QStringLiteral("G1"), QStringLiteral("t")),
                 placement.isEmpty() ? 1 : 0);
    }

    // These cases look at the resulting order, not at the name of the placement. t starts at 1 in
    // G2 as well, and idleG2 is the expectation when that queue keeps its order.
    void placement_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("g1Rows");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("g1");
        QTest::addColumn<QString>("g2");
        const QString idleG2 = QStringLiteral("t/1/0 x/2/0");
        // The move was made at the start, so t stays at 3 and just loses his displacement of 1.
        QTest::newRow("tail kept from the start")
            << "isWaiterEndTimeOrder=y"
            << "a/1/0 b/2/0 t/3/1/1" << U("轮钟") << "a/1/0 b/2/0 t/3/0" << idleG2;
        QTest::newRow("tail renumbered at the end")
            << "isWaiterEndTimeOrder=n"
            << "a/1/0 t/2/1 b/3/0 c/4/0" << U("轮钟") << "a/1/0 b/2/0 c/3/0 t/4/0" << idleG2;
        // Numbers 1..n with nobody away are closed up in one step; any other queue is walked.
        QTest::newRow("tail: busy rows behind keep their displacement")
            << "isWaiterEndTimeOrder=n"
            << "a/1/0/2 t/2/1 b/3/1/2 c/4/0" << U("轮钟") << "a/1/0 b/2/1 c/3/0 t/4/0" << idleG2;
        // Orders 1, 3 and 5 become 1, 2 and 3: the walk hands out new numbers instead of
        // subtracting one from the rows behind.
        QTest::newRow("tail closes a gap")
            << "isWaiterEndTimeOrder=n"
            << "a/1/0 t/3/1 b/5/0" << U("轮钟") << "a/1/0 b/2/0 t/3/0" << idleG2;
        // b closes up to 2, L keeps 3, so the tail for t is 4.
        QTest::newRow("tail around a row on leave")
            << "isWaiterEndTimeOrder=n"
            << "a/1/0 t/2/1 L/3/2 b/4/0" << U("轮钟") << "a/1/0 b/2/0 L/3/0 t/4/0" << idleG2;
        // The head is not simply place 1: the leading rows with 点钟 and Call钟 stay in front, and t
        // takes 3 ahead of the 轮钟 row, which moves to 4.
        QTest::newRow("head behind two priority places")
            << "DianZhongShift=TouPai" << U("a/1/0/0/点钟 b/2/0/0/Call钟 c/3/0/0/轮钟 t/4/3")
            << U("点钟") << "a/1/0 b/2/0 t/3/0 c/4/0" << idleG2;
        QTest::newRow("head when all hold priority")
            << "DianZhongShift=TouPai" << U("a/1/0/0/点钟 b/2/0/0/留牌 t/3/3") << U("点钟")
            << "a/1/0 b/2/0 t/3/0" << idleG2;
        QTest::newRow("head when alone") << "DianZhongShift=TouPai"
                                         << "t/5/3" << U("点钟") << "t/1/0" << idleG2;
        // Order 7 minus displacement 5 gives place 2. The rows from 2 to 6 move down one; b is
        // busy, so his displacement grows from 1 to 2 and 3 - 2 still gives his place 1.
        QTest::newRow("original place from 7 back to 2")
            << "isWaiterEndTimeOrder=y isJiaZhongRule=YP"
            << "a/1/0 b/2/1/1 c/3/0 d/4/0 e/5/0 f/6/0 t/7/1/5" << U("轮钟加钟")
            << "a/1/0 t/2/0 b/3/2 c/4/0 d/5/0 e/6/0 f/7/0" << idleG2;
        // t joins the add-clock rows at the front: a and b come first, and t takes 3 ahead of c. d
        // is busy but does not change place, so his displacement stays 1.
        QTest::newRow("add-clock block of three")
            << "isJiaZhongRule=TP"
            << U("a/1/0/0/轮钟加钟 t/2/1 b/3/0/0/点钟加钟 c/4/0/0/轮钟 d/5/1/1/点钟")
            << U("轮钟加钟") << "a/1/0 b/2/0 t/3/0 c/4/0 d/5/1" << idleG2;
        QTest::newRow("FP places him alike elsewhere")
            << "isWaiterEndTimeOrder=n OtherWaiterGroupOrder=FP"
            << "a/1/0 t/2/1" << U("轮钟") << "a/1/0 t/2/0"
            << "x/1/0 t/2/0";
        // Status 55 counts as a service to be ended too, so the row is freed and goes to the tail.
        QTest::newRow("a locked row kept through the start is placed")
            << "isWaiterEndTimeOrder=n"
            << "t/1/55 a/2/0" << U("轮钟") << "a/1/0 t/2/0" << idleG2;
        // With no placement decided, FP has nothing to repeat, so both queues keep their order.
        QTest::newRow("unexpected value stays busy") << "DianZhongShift=XX OtherWaiterGroupOrder=FP"
                                                     << "a/1/0 t/2/3" << U("点钟") << "a/1/0 t/2/0"
                                                     << "t/1/0 x/2/0";
    }
    void placement()
    {
        QFETCH(QString, settings);
        QFETCH(QString, g1Rows);
        QFETCH(QString, shift);
        QFETCH(QString, g1);
        QFETCH(QString, g2);
        fx.settings(settings);
        fx.rows(QStringLiteral("G1"), g1Rows);
        fx.rows(QStringLiteral("G2"), QStringLiteral("t/1/1 x/2/0"));
        const QString p = fx.engine->DecideEndPlacement(QStringLiteral("KP1"), QStringLiteral("n"),
                                                        QStringLiteral("G1"), QStringLiteral("t"),
                                                        shift, QString(), QStringLiteral("H1"));
        QCOMPARE(queueMv(fx, QStringLiteral("G1")), g1);
        QCOMPARE(queueMv(fx, QStringLiteral("G2")), g2);
        // An empty placement leaves the row busy, so the idle status and shift text are expected
        // after a real placement alone.
        if (!p.isEmpty())
            QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("t")).section(u'/', 2),
                     U("0/空闲"));
        // Time, room, tag and memo must be blank once the row is idle. The filter on SvrStatus = 0
        // finds no row in the unexpected-value case, which also compares as empty.
        QCOMPARE(fx.field(QStringLiteral("SELECT SvrTime || SvrRoomID || SvrHandID || Memo FROM "
                                         "SN_WaiterGroupOrder WHERE WaiterCode = 't' AND "
                                         "SvrStatus = 0 AND WaiterGroupID = 'G1'")),
                 QString());
    }
};

// As the class is declared in this .cpp file, the moc include below must follow it and carry the
// same base name.
KORVANE_TEST_CLASS(TstRotationQueue)
#include "tst_rotationqueue.moc"
