/*
 * Checks slip printing, the lock on a bill's tags and the order-line numbering on a real database,
 * and plays two stations against each other. init puts one technician, his rest room and the
 * settings of DESK1 into the fixture, and the tests add their own rows on top. Slips go to a
 * recording printer, so their text, layout and chosen printer can be compared. In the two
 * concurrent tests the other station runs on its own thread with its own connection, and its
 * results are read only after the thread has been joined.
 */
#include "Race.h"
#include "RotationFixture.h"
#include "TestMain.h"
#include "frontdesk/rotation/DispatchSlips.h"
#include "frontdesk/rotation/PartyLock.h"
#include "frontdesk/rotation/WaiterRotationPort.h"
#include "frontdesk/shell/DeskServices.h"
#include "frontdesk/shell/RoomChoiceLogic.h"

#include <QThread>

using namespace korvane;
using korvane::test::U;

namespace {

// The slips' rule line is exactly 52 dashes; the expected texts compare it as a whole line, so a
// changed width fails every slip row.
const QString Dashes(52, u'-');

} // namespace

// Dispatch and seat slips, the party soft lock and the order-line record.
class TstDeskLocks : public QObject {
    Q_OBJECT
    test::RotationFixture fx;

    // Adds one open row per tag to the bill ktsn. YKSN is the bill and the tag joined, so KP1 with
    // A1 gives KP1A1, which keeps the rows distinct within a bill. The lock columns are left to
    // their defaults, which the lock tests rely on to start from a free bill.
    void openTags(const QString& ktsn, const QStringList& tags)
    {
        for (const QString& tag : tags)
            fx.db().exec(
                QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, Status, "
                               "MokuanID) VALUES (:k, :y, :t, '3', 'SN')"),
                {{QStringLiteral("k"), ktsn},
                 {QStringLiteral("y"), ktsn + tag},
                 {QStringLiteral("t"), tag}});
    }
    // Builds the line in memory only; nothing is stored in CY_BuyDish. RoomID and RoomDetailName
    // differ on purpose of the checks, since the slip shows one or the other by module, and
    // CurPosName is DESK2 while the slips are printed on DESK1, which lets seatSlip tell the two
    // machines apart.
    OrderLine slipLine(const QString& shift, const QString& old, const QString& dish)
    {
        OrderLine l;
        l.ShowOrder = 17;
        l.WaiterCode = QStringLiteral("011");
        l.RoomID = QStringLiteral("R8");
        l.RoomDetailName = U("8号床");
        l.NowShift = shift;
        l.OldShift = old;
        l.RoomDetailSN = QStringLiteral("A23");
        l.DishName = dish;
        l.CurPosName = QStringLiteral("DESK2");
        return l;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        fx.employee(QStringLiteral("011"), QStringLiteral("n"), QStringLiteral("0"));
        // There is no WHERE, so every employee present at this point is put in rest room W1. The
        // dispatch slip reaches its printer row through this rest room.
        fx.db().exec(QStringLiteral("UPDATE HR_Employe SET WaiterRoomID = 'W1'"));
        fx.db().exec(QStringLiteral("INSERT INTO SN_WaiterRoom (WaiterRoomID, WaiterRoomName) "
                                    "VALUES ('W1', '一楼')"));
        // Seat slips start switched off for DESK1, which is why dispatchSlip expects a single job;
        // seatSlip switches them on. SeatLocal is the printer used when the seat-guide row does
        // not apply.
        fx.db().exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, "
                                    "isPrintWaiterPFD, WaiterPFDPrintName) VALUES ('DESK1', 'SN', "
                                    "'n', 'SeatLocal')"));
    }
    void cleanup() { fx.tearDown(); }

    void dispatchSlip_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("oldShift");
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QStringList>("lines");
        // Module SN prints the RoomID, R8, as the position and adds a line for the tag.
        QTest::newRow("spa") << "SN" << U("轮钟") << "" << U("足疗")
                             << QStringList{
                                    Dashes,         U("单号:17"),   U("工号:011"),
                                    U("位置:R8"),   U("类型:轮钟"), U("锁牌:A23"),
                                    U("项目:足疗"), U("操作:小李"), U("印单:2024-03-10 12:00"),
                                    Dashes};
        // Module MZ prints the RoomDetailName, 8号床, as the position and has no tag line, although
        // the order line carries A23.
        QTest::newRow("foot massage") << "MZ" << U("点钟") << "" << U("足疗")
                                      << QStringList{Dashes,         U("单号:17"),
                                                     U("工号:011"),  U("位置:8号床"),
                                                     U("类型:点钟"), U("项目:足疗"),
                                                     U("操作:小李"), U("印单:2024-03-10 12:00"),
                                                     Dashes};
        // With 留牌 as the current shift the slip shows the old shift, 场内留牌, as the type. An empty
        // dish name drops the whole item line instead of printing a bare label.
        QTest::newRow("kept card, no item") << "SN" << U("留牌") << U("场内留牌") << ""
                                            << QStringList{Dashes,
                                                           U("单号:17"),
                                                           U("工号:011"),
                                                           U("位置:R8"),
                                                           U("类型:场内留牌"),
                                                           U("锁牌:A23"),
                                                           U("操作:小李"),
                                                           U("印单:2024-03-10 12:00"),
                                                           Dashes};
    }
    void dispatchSlip()
    {
        QFETCH(QString, module);
        QFETCH(QString, shift);
        QFETCH(QString, oldShift);
        QFETCH(QString, dish);
        QFETCH(QStringList, lines);
        RecordingTicketPrinter printer;
        printer.printers = {QStringLiteral("Rest1"), QStringLiteral("Front")};
        printer.defaultName = QStringLiteral("Front");
        // The row is found by the machine DESK1 and the technician's rest room W1. The name is
        // stored with spaces around it, and the job must still go to Rest1, so it has to be
        // trimmed before it is matched with the installed printers.
        fx.db().exec(
            QStringLiteral("INSERT INTO SN_WaiterRoomPrn (CurMachine, WaiterRoomID, PrnName) "
                           "VALUES ('DESK1', 'W1', ' Rest1 ')"));
        DispatchSlips slips(fx.db(), fx.app->clock, printer, QStringLiteral("DESK1"), module);
        slips.setOperatorName(U("小李"));
        slips.PrintDispatchSlip(QStringLiteral("DESK1"), slipLine(shift, oldShift, dish));
        QCOMPARE(printer.jobs.size(), 1);
        const TicketJob& job = printer.jobs.first();
        QCOMPARE(job.title, U("印派工单"));
        QCOMPARE(job.printer, QStringLiteral("Rest1"));
        QCOMPARE(job.texts(), lines);
        // The 15-point number line takes two rows: it starts at row 1, the next line at row 3.
        // From there each line takes one, so in the spa case, with 10 lines, the last one at index
        // 9 stands on row 10, equal to the line count.
        QCOMPARE(job.lines.at(1), (TicketLine{1, 15, U("单号:17")}));
        QCOMPARE(job.lines.at(2).row, 3);
        QCOMPARE(job.lines.last().row, lines.size());
    }

    void seatSlip_data()
    {
        QTest::addColumn<QString>("lmZf");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("printer");
        // The row is looked up under DESK2, the CurPosName of the order line, and not under DESK1,
        // where the slip is printed.
        QTest::newRow("clock room confirms: seat-guide row of the entering machine")
            << "y"
            << "Guide2,SeatLocal"
            << "Guide2";
        QTest::newRow("no confirmation: the local seat printer") << "n"
                                                                 << "Guide2,SeatLocal"
                                                                 << "SeatLocal";
        // SeatLocal is configured but missing from the installed list, so the job falls back to
        // the default printer.
        QTest::newRow("printer not installed: default") << "n"
                                                        << "Guide2"
                                                        << "Front";
    }
    void seatSlip()
    {
        QFETCH(QString, lmZf);
        QFETCH(QString, installed);
        QFETCH(QString, printer);
        fx.settings(QStringLiteral("isLmZfRule=") + lmZf);
        // Without this switch only the dispatch slip would be printed and there would be no second
        // job to look at.
        fx.db().exec(QStringLiteral("UPDATE CY_LocalConfig SET isPrintWaiterPFD = 'y'"));
        fx.db().exec(
            QStringLiteral("INSERT INTO SN_WaiterRoomPrn (CurMachine, WaiterRoomID, PrnName) "
                           "VALUES ('DESK2', 'SYSTEMZF', 'Guide2')"));
        RecordingTicketPrinter p;
        p.printers = installed.split(u',');
        p.defaultName = QStringLiteral("Front");
        DispatchSlips slips(fx.db(), fx.app->clock, p, QStringLiteral("DESK1"));
        slips.PrintDispatchSlip(QStringLiteral("DESK1"), slipLine(U("轮钟"), QString(), QString()));
        // The dispatch slip comes first and the seat slip second; the checks below depend on that
        // order.
        QCOMPARE(p.jobs.size(), 2);
        // no printer row for this machine and rest room: the default printer
        QCOMPARE(p.jobs.at(0).printer, QStringLiteral("Front"));
        QCOMPARE(p.jobs.at(1).title, U("印领位单"));
        QCOMPARE(p.jobs.at(1).printer, printer);
        // The seat slip has no number line, and its position line is the large one. The operator
        // label is followed by nothing because setOperatorName was not called here.
        QCOMPARE(p.jobs.at(1).texts(),
                 QStringList({Dashes, U("位置:R8"), U("工号:011"), U("类型:轮钟"), U("锁牌:A23"),
                              U("操作:"), U("印单:2024-03-10 12:00"), Dashes}));
        QCOMPARE(p.jobs.at(1).lines.at(1).pointSize, 15);
        // A VIP dispatch prints the seat slip only when the VIP rule asks for it.
        fx.settings(QStringLiteral("isVipPrintPFD=n"));
        slips.PrintDispatchSlip(QStringLiteral("DESK1"), slipLine(U("轮钟"), QString(), QString()),
                                QStringLiteral("y"));
        // Two jobs from the first call plus one dispatch slip make three. The same slips object is
        // used again, so the setting changed in between has to take effect without building a new
        // one.
        QCOMPARE(p.jobs.size(), 3);
    }

    // Each row gives what is done to the bill beforehand, the tag asked for and the expected
    // result. In setup, "isLock" marks A2 as held by DESK9, and any other non-empty text names the
    // tag that gets the finance lock. An empty tag asks for the whole bill, and "-" asks for a
    // bill that does not exist.
    void partyLock_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("result");
        QTest::newRow("free bill") << ""
                                   << "A1" << int(PartyLockResult::Locked);
        QTest::newRow("one tag held elsewhere") << "isLock"
                                                << "A1" << int(PartyLockResult::InUse);
        QTest::newRow("finance lock on the tag") << "A1"
                                                 << "A1" << int(PartyLockResult::FinanceLocked);
        // A finance lock counts only for the tag asked for: with A3 marked, a request for A1 still
        // succeeds and locks all three rows. The next case asks for the whole bill, so there the
        // same mark refuses it.
        QTest::newRow("finance lock on another tag") << "A3"
                                                     << "A1" << int(PartyLockResult::Locked);
        QTest::newRow("whole bill with a finance lock")
            << "A3"
            << "" << int(PartyLockResult::FinanceLocked);
        QTest::newRow("no such bill") << ""
                                      << "-" << int(PartyLockResult::NotFound);
    }
    void partyLock()
    {
        QFETCH(QString, setup);
        QFETCH(QString, tag);
        QFETCH(int, result);
        openTags(QStringLiteral("KP1"),
                 {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
        if (setup == QLatin1String("isLock"))
            fx.db().exec(
                QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'DESK9' "
                               "WHERE RoomDetailSN = 'A2'"));
        else if (!setup.isEmpty())
            fx.db().exec(
                QStringLiteral("UPDATE CY_OpenDisk SET IsToGo = 'y' WHERE RoomDetailSN = :t"),
                {{QStringLiteral("t"), setup}});
        PartyLock lock(fx.db(), fx.app->clock, QStringLiteral("DESK1"));
        const QString ktsn =
            tag == QLatin1String("-") ? QStringLiteral("KP9") : QStringLiteral("KP1");
        QCOMPARE(int(lock.lock(ktsn, tag == QLatin1String("-") ? QString() : tag)), result);
        // A lock covers the whole bill or nothing. Success leaves 3 locked rows even when one tag
        // was asked for, a refusal because of DESK9 leaves just the 1 row it held, and the other
        // refusals leave 0, so a partly taken bill would show up here.
        const QString expected = result == int(PartyLockResult::Locked) ? QStringLiteral("3")
                                 : setup == QLatin1String("isLock")     ? QStringLiteral("1")
                                                                        : QStringLiteral("0");
        QCOMPARE(fx.field(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE isLock = 'y'")),
                 expected);
        if (result == int(PartyLockResult::Locked)) {
            QCOMPARE(lock.holder(QStringLiteral("KP1")), QStringLiteral("DESK1"));
            // The time comes from the fixture's clock, not from the database server, which makes
            // it comparable to a fixed text.
            QCOMPARE(fx.field(QStringLiteral("SELECT MIN(LockDateTime) FROM CY_OpenDisk")),
                     QStringLiteral("2024-03-10 12:00:00"));
        }
    }

    // Only the holder releases; the abnormal unlock frees whoever holds it.
    void releaseByHolder()
    {
        openTags(QStringLiteral("KP1"), {QStringLiteral("A1"), QStringLiteral("A2")});
        PartyLock desk1(fx.db(), fx.app->clock, QStringLiteral("DESK1"));
        PartyLock desk2(fx.db(), fx.app->clock, QStringLiteral("DESK2"));
        QCOMPARE(desk1.lock(QStringLiteral("KP1")), PartyLockResult::Locked);
        QCOMPARE(desk2.lock(QStringLiteral("KP1")), PartyLockResult::InUse);
        // A release by another station reports false and must leave the holder as it was.
        QVERIFY(!desk2.release(QStringLiteral("KP1")));
        QCOMPARE(desk1.holder(QStringLiteral("KP1")), QStringLiteral("DESK1"));
        QVERIFY(desk1.release(QStringLiteral("KP1")));
        QCOMPARE(desk2.lock(QStringLiteral("KP1")), PartyLockResult::Locked);
        // DESK1 frees a bill that DESK2 holds. The result counts the freed rows, here A1 and A2,
        // and DESK2's own release afterwards finds nothing left to give back.
        QCOMPARE(desk1.unlockAll(QStringLiteral("KP1")), 2);
        QVERIFY(!desk2.release(QStringLiteral("KP1")));
        QCOMPARE(desk1.holder(QStringLiteral("KP1")), QString());
        QCOMPARE(PartyLock::message(PartyLockResult::InUse), U("锁牌正在下单或结帐,请稍侯!"));
        QCOMPARE(PartyLock::message(PartyLockResult::FinanceLocked), U("锁牌被加锁,请到总台解锁!"));
    }

    void twoStationsTakeTheLock_data()
    {
        QTest::addColumn<bool>("firstCommits");
        QTest::newRow("first keeps it") << true;
        QTest::newRow("first gives up") << false;
    }
    // The second station's update waits on the first's; exactly one holds the bill after.
    void twoStationsTakeTheLock()
    {
        QFETCH(bool, firstCommits);
        openTags(QStringLiteral("KP1"),
                 {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
        const ConnectionSettings settings = fx.db().settings();
        PartyLockResult second = PartyLockResult::NotFound;
        QString error;
        {
            // Held in an optional so that the transaction can be ended at a chosen moment. Until
            // then the row locks of the first station's update stay in place and stop the second
            // one.
            std::optional<Db::Transaction> outer(std::in_place, fx.db());
            PartyLock desk1(fx.db(), fx.app->clock, QStringLiteral("DESK1"));
            QCOMPARE(desk1.lock(QStringLiteral("KP1")), PartyLockResult::Locked);
            QThread* other = QThread::create([&] {
                // An exception must not leave the thread function, so its text is kept and
                // compared after the join.
                try {
                    Db db;
                    // The second station needs a connection of its own: on the first one it would
                    // be inside the same transaction and never wait.
                    test::openStation(db, settings);
                    PartyLock desk2(db, fx.app->clock, QStringLiteral("DESK2"));
                    second = desk2.lock(QStringLiteral("KP1"));
                } catch (const std::exception& e) {
                    error = QString::fromUtf8(e.what());
                }
            });
            other->start();
            QThread::msleep(300);
            // After 300 ms the second station must still be blocked in its update. Had it finished
            // already, the two would not have met on the same rows and the result below would say
            // nothing about waiting.
            QVERIFY(other->isRunning());
            if (firstCommits)
                outer->commit();
            // Without a commit, destroying the transaction rolls the first lock back, and the
            // waiting update then finds the bill free. After a commit it finds the rows taken by
            // DESK1 and returns InUse.
            outer.reset();
            other->wait();
            delete other;
        }
        QCOMPARE(error, QString());
        QCOMPARE(second, firstCommits ? PartyLockResult::InUse : PartyLockResult::Locked);
        // One distinct holder over three locked rows gives "1/3". A bill split between the
        // stations would give "2/3".
        QCOMPARE(
            fx.field(QStringLiteral("SELECT COUNT(DISTINCT LockPosName) || '/' || COUNT(*) FROM "
                                    "CY_OpenDisk WHERE isLock = 'y'")),
            QStringLiteral("1/3"));
        QCOMPARE(PartyLock(fx.db(), fx.app->clock, QString()).holder(QStringLiteral("KP1")),
                 firstCommits ? QStringLiteral("DESK1") : QStringLiteral("DESK2"));
    }

    // The automatic end of a technician's expired service frees his room and hands him back
    // to his queue, while another station's room choice takes a bed in that room and starts
    // him. Both take the room before his queue rows; in the other order each would wait for
    // the other, and PostgreSQL would end one with "deadlock detected".
    void expiredEndAgainstRoomChoice()
    {
        fx.settings(QStringLiteral("isAuotChangJsStatus=y isHandEndtimeNullRoombed=y"));
        fx.rows(QStringLiteral("G1"), QStringLiteral("011/1/1"));
        // Two of three beds are in use, which leaves exactly one for the room choice to take. The
        // count goes 2, 3, and back to 2 when the end frees its bed.
        fx.db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, "
                                    "MokuanID, Status, BedNumber, UseBedNumber) VALUES "
                                    "('R1', 'R1', 'SN', '1', 3, 2)"));
        // The service ran from 10:00 to 11:00 and the clock is set to 12:00 below, so this line,
        // and only this one, is selected as expired.
        const QString running = fx.line(
            {{"WaiterCode", "011"}, {"Status", "1"}, {"isCancel", "n"}, {"isShiftRule", "y"},
             {"isNeedWaiter", "y"}, {"WaiterQiZhongFlag", "y"}, {"BuyDishDate", "2024-03-10"},
             {"SvrStartTime", "10:00"}, {"SvrEndTime", "11:00"}, {"WaiterGroupID", "G1"},
             {"NowShift", U("轮钟")}, {"OldShift", U("轮钟")}, {"RoomDetailSN", "A1"},
             {"isNeedRoom", "y"}, {"RoomID", "R1"}, {"MokuanID", "SN"}});
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
        const QList<ExpiredServiceLine> expired = SelectExpiredServiceLines(fx.app->ctx());
        QCOMPARE(expired.size(), 1);

        // Opened once the end has handed the technician back, his queue rows taken.
        struct PlacingPort : WaiterRotationPort {
            using WaiterRotationPort::WaiterRotationPort;
            // The inherited constructors do not set this gate, so it must be assigned before the
            // port is used; DecideEndPlacement opens it without a null check.
            test::Gate* placed = nullptr;
            void DecideEndPlacement(const QString& ktsn, const QString& changedFlag,
                                    const QString& group, const QString& code,
                                    const QString& nowShift, const QString& oldShift,
                                    const QString& tag) override
            {
                WaiterRotationPort::DecideEndPlacement(ktsn, changedFlag, group, code, nowShift,
                                                       oldShift, tag);
                placed->open();
            }
        };
        // The gates order the two threads. roomTaken holds the automatic end back until the other
        // station has its bed, and placed tells that station when the end has reached the queue
        // rows.
        test::Gate roomTaken, placed;
        const ConnectionSettings settings = fx.db().settings();
        QString choice;
        QThread* other = QThread::create([&] {
            try {
                Db db;
                test::openStation(db, settings);
                Db::Transaction tx(db);
                // The bed is taken inside the open transaction, so the row of R1 stays locked
                // until the commit, and the automatic end has to wait there.
                if (!RoomChoiceLogic::takeBed(db, QStringLiteral("R1"), QStringLiteral("SN"))) {
                    choice = QStringLiteral("no bed");
                    // The gate is opened on this path too, or the main thread would wait for a
                    // room that nobody is going to take. Returning without a commit undoes the
                    // transaction.
                    roomTaken.open();
                    return;
                }
                roomTaken.open();
                // In the old order the end holds his queue rows by now; in the right one it
                // waits for this room, so the wait runs out.
                placed.wait(std::chrono::milliseconds(500));
                // Runs on the same connection and transaction as takeBed, so the queue rows are
                // taken while the room is still held. This is the second half of the order under
                // test.
                WaiterRotationPort(db, fx.app->clock)
                    .StartWaiterService(QStringLiteral("n"), U("轮钟"), U("轮钟"),
                                        QStringLiteral("011"), QStringLiteral("G1"),
                                        QStringLiteral("12:00-13:00"), QStringLiteral("R1"),
                                        QStringLiteral("A9"), U("足浴"));
                // The commit lets go of the room and the queue rows together, and the waiting end
                // can then go on.
                tx.commit();
                choice = QStringLiteral("started");
            } catch (const std::exception& e) {
                // The error may have come before the room was taken, for instance while
                // connecting, so the gate is opened here as well.
                roomTaken.open();
                choice = QStringLiteral("error: ") + QString::fromUtf8(e.what());
            }
        });
        other->start();
        QString end;
        if (!roomTaken.wait()) {
            end = QStringLiteral("the room choice never took the room");
        } else {
            // Errors are turned into text instead of being thrown on, because the other thread
            // still uses this function's local variables and has to be joined first.
            try {
                PlacingPort port(fx.db(), fx.app->clock);
                port.placed = &placed;
                end = QString::number(
                    EndExpiredServiceLine(fx.app->ctx(), port, expired.first()).endedLines);
            } catch (const std::exception& e) {
                end = QStringLiteral("error: ") + QString::fromUtf8(e.what());
            }
        }
        // Joined before the first QCOMPARE: a failing check returns from the function, and the
        // thread refers to choice, placed and roomTaken on its stack.
        other->wait();
        delete other;
        // Both sides must succeed. If PostgreSQL had ended one of them over a deadlock, its text
        // would begin with "error: " and name the cause.
        QCOMPARE(choice, QStringLiteral("started"));
        QCOMPARE(end, QStringLiteral("1"));
        QCOMPARE(fx.field(QStringLiteral("SELECT Status FROM CY_BuyDish WHERE BuyItemLsh = :l"),
                          {{QStringLiteral("l"), running}}),
                 QStringLiteral("2"));
        // Two beds were in use: one taken, one freed.
        QCOMPARE(fx.field(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail "
                                         "WHERE RoomDetailSN = 'R1'")),
                 QStringLiteral("2"));
    }

    // The desk's port runs the engine; lines get their display number from the database.
    void portAndShowOrder()
    {
        fx.rows(QStringLiteral("G1"), QStringLiteral("a/1/0 t/2/0"));
        WaiterRotationPort port(fx.db(), fx.app->clock);
        // Called through the base type, as the desk does it, so the checks cover the port's
        // overrides and not just the engine behind them.
        RotationPort& shell = port;
        shell.StartWaiterService(QStringLiteral("n"), QString(), U("轮钟"), QStringLiteral("t"),
                                 QStringLiteral("G1"), QStringLiteral("10:00-11:00"), QString(),
                                 QStringLiteral("A1"), QString());
        // Starting the service sets the third field from 0 to 1 and the shift to 轮钟. The first
        // field stays 2, so the technician keeps his place in the queue; the end below brings back
        // 0 and 空闲.
        QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("t")), U("2/0/1/轮钟"));
        shell.DecideEndPlacement(QStringLiteral("KP1"), QStringLiteral("n"), QStringLiteral("G1"),
                                 QStringLiteral("t"), U("轮钟"), QString(), QStringLiteral("A1"));
        QCOMPARE(fx.row(QStringLiteral("G1"), QStringLiteral("t")), U("2/0/0/空闲"));

        const QString first = fx.line({{"Price", "0.1"}, {"Number", "3"}});
        const QString second = fx.line({{"Price", "0.2"}});
        // Reads the number from the table at each call, since the database assigns it and the test
        // never supplies one.
        const auto order = [&](const QString& key) {
            return fx.db()
                .scalar(QStringLiteral("SELECT ShowOrder FROM CY_BuyDish WHERE BuyItemLsh = :k"),
                        {{QStringLiteral("k"), key}})
                .toLongLong();
        };
        QVERIFY(order(first) > 0);
        // Only a rising order is required, not consecutive numbers.
        QVERIFY(order(second) > order(first));
        QCOMPARE(OrderLine::read(fx.db(), second)->ShowOrder, order(second));
        // The first line gives 0.1 times 3, and the expected total leaves nothing from the second,
        // which was given no Number. In binary floating point 0.1 times 3 is 0.30000000000000004,
        // so an exact 0.3 also shows that the amounts are kept as decimals.
        QCOMPARE(Money::fromVariant(
                     fx.db().scalar(QStringLiteral("SELECT SUM(Price * Number) FROM CY_BuyDish"))),
                 Money::fromString("0.3"));
    }
};

KORVANE_TEST_CLASS(TstDeskLocks)
#include "tst_desklocks.moc"
