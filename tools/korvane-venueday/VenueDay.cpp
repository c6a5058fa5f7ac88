/*
 * Builds a day plan and a database pair, then lets desk, gate, back office and other-program
 * threads work on one DayShared while a controller thread throws faults according to the day's
 * progress. The threads report through DayShared's notes, counts, samples, latencies and
 * violations, which are copied into DayResult after the joins and the closing checks. Order
 * matters: the plan, venue and fault gates are filled in before the threads start, the desks are
 * joined before the flags announcing their end are raised, and the last services are ended before
 * the closing invariants are read. Printing works from the finished DayResult.
 */
#include "VenueDay.h"

#include "BackOfficeStation.h"
#include "DayVenue.h"
#include "FloorStation.h"
#include "GateStation.h"
#include "MemorySampler.h"
#include "MoneyInvariants.h"
#include "ProgramStations.h"
#include "SettledBillInvariants.h"
#include "Station.h"
#include "StockInvariants.h"
#include "backoffice/warehouse/StockPosting.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/rotation/WaiterRotationPort.h"
#include "frontdesk/shell/DeskServices.h"
#include "services/DataServices.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

namespace korvane::venueday {

namespace {

// Same server and user, but the maintenance database. A session there is not among the backends
// being ended, nor in the database that is told to refuse connections, so the controller does not
// cut itself off.
ConnectionSettings adminOf(const ConnectionSettings& s)
{
    ConnectionSettings a = s;
    a.database = QStringLiteral("postgres");
    return a;
}

// Throws the scheduled faults while the stations work: the head office away for a while
// at a quarter of the day, the races at two fifths, the server's restart at three fifths.
class FaultController {
public:
    FaultController(DayShared& day, const DayOptions& o) : m_day(day), m_o(o) {}

    // The faults in the order of their gates (DayShared::faultGates).
    enum class Fault { HeadOfficeAway, Races, ServerRestart };
    // Static because runVenueDay needs the same list, before a controller exists, to fill
    // DayShared::faultGates. Both must pass the same options and driver so that an index means the
    // same fault in both lists: with races off on PostgreSQL the gates are 0.25 and 0.60, so index
    // 1 is the restart.
    static QList<std::pair<double, Fault>> schedule(const DayOptions& o, DbDriver driver)
    {
        QList<std::pair<double, Fault>> s;
        if (o.headOfficeDown)
            s.append({0.25, Fault::HeadOfficeAway});
        if (o.races)
            s.append({0.40, Fault::Races});
        if (o.serverRestart && driver == DbDriver::Postgres)
            s.append({0.60, Fault::ServerRestart});
        return s;
    }

    // Body of the controller thread. Faults are thrown one after another, so a long outage also
    // holds back the next fault even when its gate has been passed meanwhile.
    void run()
    {
        const auto faults = schedule(m_o, m_day.dbs.branch.driver);
        // The count of thrown faults doubles as the index of the next one. With nothing scheduled
        // the loop does not start, and a fault whose gate is not reached before stop() is left
        // out.
        while (!m_stop.load() && m_day.faultsThrown.load() < faults.size()) {
            const auto [gate, fault] = faults[m_day.faultsThrown.load()];
            if (m_day.progress() < gate) {
                QThread::msleep(2);
                continue;
            }
            try {
                switch (fault) {
                case Fault::HeadOfficeAway:
                    headOfficeAway();
                    break;
                case Fault::Races:
                    // Three rounds, each racing with the same round number in both functions.
                    for (int r = 0; r < 3; ++r) {
                        raceRound(m_day, r);
                        bedRaceRound(m_day, r);
                    }
                    {
                        // The races' services still run: their beds are held now.
                        Db branch;
                        branch.open(m_day.dbs.branch);
                        m_day.sample(bedsHeld(branch, QStringLiteral("after the bed races")));
                    }
                    // Counted after the rounds and the sample are done, unlike the head office
                    // outage, which counts as thrown as soon as it has begun.
                    ++m_day.faultsThrown;
                    break;
                case Fault::ServerRestart: {
                    Db admin;
                    admin.open(adminOf(m_day.dbs.branch));
                    // The restart is played by ending the backends of both databases through one
                    // admin connection; the server process itself keeps running.
                    const int n = terminateBackends(
                        admin, {m_day.dbs.branch.database, m_day.dbs.headOffice.database});
                    ++m_day.faultsThrown;
                    m_day.note(QStringLiteral("server restart: %1 connections of the stations "
                                              "ended at once")
                                   .arg(n));
                    m_day.count(QStringLiteral("server restarts"));
                    break;
                }
                }
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("throwing a fault at the day"), e);
                // A fault that fails to happen fails the day through ok(), since the run would
                // otherwise pass without having been tested by it.
                m_day.violation(QStringLiteral("a fault could not be thrown: ") +
                                QString::fromUtf8(e.what()));
                ++m_day.faultsThrown;
            }
        }
    }
    // Sets the flag and returns without waiting. An outage in progress notices it within about 20
    // ms and still brings the head office back before run() ends, so the caller has to join the
    // thread afterwards.
    void stop() { m_stop = true; }

private:
    // Blocks the controller for the length of the outage. On PostgreSQL the database itself
    // refuses connections; otherwise the shared flag alone stands for the outage, as a database
    // file has no server that could turn clients away.
    void headOfficeAway()
    {
        QElapsedTimer t;
        t.start();
        if (m_day.realOutage) {
            Db admin;
            admin.open(adminOf(m_day.dbs.headOffice));
            // New connections are refused before the old ones are ended; the other way round a
            // station could reconnect in between and work on through the outage.
            allowConnections(admin, m_day.dbs.headOffice.database, false);
            terminateBackends(admin, {m_day.dbs.headOffice.database});
            m_day.headOfficeDown = true;
            ++m_day.faultsThrown; // the stations work on while it is away
            sleepUnlessStopped(m_o.headOfficeDownMs);
            // Lowered before connections are allowed again, just as it was raised after they were
            // refused, so the flag is up only inside the time the database is shut.
            m_day.headOfficeDown = false;
            allowConnections(admin, m_day.dbs.headOffice.database, true);
        } else {
            m_day.headOfficeDown = true;
            ++m_day.faultsThrown;
            sleepUnlessStopped(m_o.headOfficeDownMs);
            m_day.headOfficeDown = false;
        }
        // The measured time, not the configured one: an outage of 60 s that stop() cuts short
        // after 12.3 s is noted as 12.3 s.
        m_day.note(QStringLiteral("head office unreachable for %1 s")
                       .arg(t.elapsed() / 1000.0, 0, 'f', 1));
        m_day.count(QStringLiteral("head office outages"));
    }
    // Sleeps in steps of 20 ms so that the end of the day does not have to wait out a long outage.
    // It can overshoot by about one step, and returns at once for 0.
    void sleepUnlessStopped(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !m_stop.load())
            QThread::msleep(20);
    }

    // Borrowed, like the options below: runVenueDay must join the controller thread before either
    // of them goes away.
    DayShared& m_day;
    const DayOptions& m_o;
    // Atomic because runVenueDay's thread sets it while the controller's thread reads it.
    std::atomic<bool> m_stop{false};
};

} // namespace

bool DayResult::ok() const
{
    if (!violations.isEmpty())
        return false;
    for (const InvariantResult& r : invariants)
        if (!r.ok())
            return false;
    // An empty list does not pass: when nothing was checked, nothing was shown to hold.
    return !invariants.isEmpty();
}

// Exceptions during setup leave to the caller. Once the threads run, a std::exception in one of
// them or in the closing becomes a violation instead, so the caller still gets a result with the
// figures gathered so far.
DayResult runVenueDay(const DayOptions& o)
{
    returnFreedMemory();
    DayResult result;
    QElapsedTimer setup;
    setup.start();
    DayPlanOptions po;
    po.guests = o.guests;
    po.stations = o.stations;
    po.seed = o.seed;
    po.cardPayments = o.cardPayments;
    po.countCardReads = o.countCardReads;
    po.linesPerGuest = o.linesPerGuest;
    po.openMinutes = 11 * 60;
    const DayPlan plan = makeDayPlan(po);
    result.parties = int(plan.parties.size());
    result.plannedLines = plan.orderLines();
    result.plannedCardPayments = plan.cardPayments();
    result.plannedCountCardReads = plan.countCardReads();
    result.planFingerprint = plan.fingerprint();

    DayShared day;
    day.dbs = o.databases ? *o.databases
                          : createDayDatabases(o.driver, o.sqliteDir, o.pgPrefix, o.pgServer);
    // The threads read the plan through this pointer. It stays valid because the plan is a const
    // local declared before the day and outlives the joined threads.
    day.plan = &plan;
    day.stations = o.stations;
    day.victimProgram = o.victimProgram;
    // Tells headOfficeAway to shut the database itself rather than just raise the flag.
    day.realOutage = day.dbs.branch.driver == DbDriver::Postgres;
    for (const auto& s : plan.steps)
        day.stepsTotal += int(s.size());
    for (const auto& [gate, fault] : FaultController::schedule(o, day.dbs.branch.driver))
        day.faultGates << gate;
    result.database = day.dbs.branch.driver == DbDriver::Postgres
                          ? QStringLiteral("PostgreSQL %1, %2")
                                .arg(day.dbs.branch.database, day.dbs.headOffice.database)
                          : QStringLiteral("SQLite %1, %2")
                                .arg(day.dbs.branch.database, day.dbs.headOffice.database);
    // Drops the databases on every way out of the function, including an exception during setup.
    // It refers to day.dbs, so it has to be declared after the day to be destroyed before it.
    // Databases handed in by the caller are left alone even when dropDatabases is set.
    struct Drop {
        const DayDatabases& dbs;
        bool drop;
        ~Drop()
        {
            if (!drop)
                return;
            // An exception leaving a destructor during unwinding would end the program, so a
            // failed drop is logged and the day's result stands.
            try {
                dropDayDatabases(dbs);
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("dropping the day's databases"), e);
            }
        }
    } drop{day.dbs, o.dropDatabases && !o.databases};
    BooksOpening books;
    {
        // These connections live in this block and are closed before the threads start.
        Db branch, ho;
        branch.open(day.dbs.branch);
        ho.open(day.dbs.headOffice);
        // Guests 10 a tag at most at once per station: tags enough for the busiest hour.
        const int tags = std::max(240, 60 * o.stations);
        // The floor of 240 tags covers up to 4 stations; 8 stations get 480.
        day.venue = loadDayVenue(branch, ho, o.stations, tags);
        addProgramDesks(branch, ho, day.venue);
        result.floorMs = measureFloorMs(branch, 300);
        prepareBackOffice(branch, day.venue);
        // Read last, so that what the setup wrote counts as the opening state and not as movement
        // of the day. checkBooks gets it again at closing.
        books = readBooksOpening(branch, ho, day.venue.day);
    }
    // Both databases exist by now. A later connection that does not find its database should fail
    // visibly instead of making an empty one and working on in it.
    day.dbs.branch.createIfMissing = false;
    day.dbs.headOffice.createIfMissing = false;
    result.setupSeconds = setup.elapsed() / 1000.0;

    QElapsedTimer wall;
    wall.start();
    MemorySampler memory;
    memory.start();
    FaultController faults(day, o);
    std::thread controller([&] { faults.run(); });
    std::vector<std::thread> stations;
    // The index is captured by value because the loop changes i while the earlier threads are
    // running.
    for (int i = 0; i < o.stations; ++i)
        stations.emplace_back([&day, i] {
            // An exception that left a thread's function would end the whole process. Here it
            // costs one station and a violation, while the others work on.
            try {
                Station(day, i).run();
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("station %1").arg(i + 1), e);
                day.violation(QStringLiteral("station %1 stopped: %2")
                                  .arg(i + 1)
                                  .arg(QString::fromUtf8(e.what())));
            }
        });
    // The back office works beside the desks, paced by their progress.
    BackOffice backOffice(day);
    // Handed to the back office and the gate, which run beside the desks and learn from it that
    // the desks have finished.
    std::atomic<bool> stationsDone{false};
    std::thread backOfficeThread([&] {
        try {
            backOffice.run(stationsDone);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("the back office"), e);
            day.violation(QStringLiteral("the back office stopped: ") +
                          QString::fromUtf8(e.what()));
        }
    });
    // The gate validates the day's ID-card tickets beside them.
    std::thread gateThread([&] {
        try {
            GateStation(day).run(stationsDone);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("the gate"), e);
            day.violation(QStringLiteral("the gate stopped: ") + QString::fromUtf8(e.what()));
        }
    });
    // The other programs' stations beside the front desk's.
    const std::function<void(DayShared&, int)> programs[] = {
        runMemberDesk, runTicketOffice, runHallCounter, runKioskCounter, runFloorStation};
    std::vector<std::thread> others;
    // k picks the function and also its name in venue.programStations, so the two lists must keep
    // the same order. Entries 2 and 3, the hall and kiosk counters, are used again at closing for
    // the money invariants; inserting a program before them would shift that choice.
    for (int k = 0; k < int(std::size(programs)); ++k)
        others.emplace_back([&day, &programs, k] {
            try {
                programs[k](day, k);
            } catch (const std::exception& e) {
                LogCaughtError(day.venue.programStations.value(k), e);
                day.violation(QStringLiteral("%1 stopped: %2")
                                  .arg(day.venue.programStations.value(k))
                                  .arg(QString::fromUtf8(e.what())));
            }
        });
    // The desks are joined first, since their end is what the flags below announce. Joining the
    // back office or the gate before raising stationsDone could wait forever.
    for (std::thread& t : stations)
        t.join();
    stationsDone = true;
    // The other programs get just the DayShared and their index, not the local flag, so the same
    // news is put there.
    day.deskStationsDone = true;
    for (std::thread& t : others)
        t.join();
    backOfficeThread.join();
    gateThread.join();
    // Stopped after the working threads are joined, so that faults can still strike while the last
    // of them finish.
    faults.stop();
    controller.join();
    result.wallSeconds = wall.elapsed() / 1000.0;
    // Stopped before its lists are copied and before the closing opens its connections, so the
    // closing's own memory is not part of the day's figures.
    memory.stop();
    result.memoryMinuteLowsMb = memory.minuteLows();
    result.memoryMinuteHeapMb = memory.minuteHeapLows();
    result.memoryMinuteHeldMb = memory.minuteHeldLows();
    result.memoryMinuteAnonMb = memory.minuteAnonLows();
    result.memoryMinuteFileMb = memory.minuteFileLows();
    // Growth counts when it could be measured, so a short day does not fail here. The limit itself
    // fails: 9.9 % passes, 10.0 % is a violation.
    if (const MemoryGrowth g = memoryGrowth(result.memoryMinuteLowsMb);
        g.measured && g.percent >= 10)
        day.violation(QStringLiteral("memory grew by %1 % from minute 2 to the end of the day")
                          .arg(g.percent, 0, 'f', 1));

    // Closing: the last services run out, then the invariants.
    try {
        // The closing acts as a station of its own at 23:59 of the venue's day. Its index lies
        // past the desks': with 8 desks, numbered 0 to 7, it is 10.
        StationEnv close(day.dbs, day.venue.stationNames.value(o.stations + 2),
                         stationOperator(o.stations + 2), day.venue.operatorPassword,
                         QDateTime(day.venue.day, QTime(23, 59)));
        // Has to come before AutoEndExpiredServices, which would end the very services whose beds
        // are looked at here.
        day.sample(bedsHeld(close.db(), QStringLiteral("at closing, before the last "
                                                       "services end")));
        AutoEndExpiredServices(close.ctx(), close.rotation());
        // Pending charges are completed before the checks below compare the branch with the head
        // office.
        CompletePendingCardCharges(close.ctx());
        // The night's costing takes the sold items' recipes out of their kitchens' stock.
        const QString closingDay = day.venue.day.toString(QStringLiteral("yyyy-MM-dd"));
        // A failure is returned, not thrown, so it is recorded and the invariants are still
        // checked.
        if (!warehouse::ItemToGoodsCleft(close.db()).SplitSoldItemsToGoods(closingDay))
            day.violation(QStringLiteral("the day's recipe consumption failed (see the log)"));
        // A figure for the report: a day with 0 such lines does not fail because of it.
        day.count(QStringLiteral("settled lines with a recipe"),
                  close.db()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE isCanCleft = "
                                             "'y' AND isCheckOut = 'y' AND isCancel = 'n' AND "
                                             "CheckoutDate = :d"),
                              {{QStringLiteral("d"), closingDay}})
                      .toInt());
        // The samples taken while services were running join the closing checks, and ok() judges
        // them alike.
        result.invariants =
            day.samples() +
            checkInvariants(close.db(), close.ctx().headOffice(),
                            {day.venue.day, day.venue.openingStock, QStringList(),
                             day.venue.hotelId, day.countCardBills(), day.venue.openingGoods}) +
            checkBooks(close.db(), close.ctx().headOffice(), books);
        InvariantInputs money{
            day.venue.day, day.venue.openingStock, QStringList(), day.venue.hotelId, {}, {}, {}};
        money.counterStations = day.venue.programStations.mid(2, 2); // HALL, KIOSK
        result.invariants += checkMoneyInvariants(close.db(), close.ctx().headOffice(), money);
        result.invariants << checkSettledBillLines(close.db(), day.venue.day);
        result.invariants << checkCardBills(close.db(), close.ctx().headOffice(), day.venue.day,
                                            day.cardBills());
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("closing the day"), e);
        // Invariants already stored stay in the result for the report, but this violation keeps
        // such a partial list from passing.
        day.violation(QStringLiteral("the closing check failed: ") + QString::fromUtf8(e.what()));
    }
    // Copied this late because the closing above still adds samples, counts and violations.
    result.latency = day.latency.summary();
    result.violations = day.violations();
    result.notes = day.notes();
    result.counters = day.counters();
    return result;
}

void printDayFindings(const DayResult& r, std::FILE* out)
{
    std::fprintf(out, "faults and notes:\n");
    for (const QString& n : r.notes)
        std::fprintf(out, "  %s\n", qPrintable(n));
    std::fprintf(out, "invariants:\n");
    for (const InvariantResult& i : r.invariants) {
        std::fprintf(out, "  [%s] %s (%d rows)\n      %s\n", i.ok() ? "ok" : "VIOLATED",
                     qPrintable(i.name), i.checked, qPrintable(i.sql));
        // Prints up to 10 offending rows and sums up the rest: 13 rows give 10 lines and "... 3
        // more".
        for (int k = 0; k < i.offends.size() && k < 10; ++k)
            std::fprintf(out, "      - %s\n", qPrintable(i.offends[k]));
        if (i.offends.size() > 10)
            std::fprintf(out, "      ... %d more\n", int(i.offends.size() - 10));
    }
    std::fprintf(out, "violations during the day: %d\n", int(r.violations.size()));
    for (const QString& v : r.violations)
        std::fprintf(out, "  - %s\n", qPrintable(v));
}

// Prints the figures first, then the findings, and ends with the verdict of ok(), which main also
// turns into the exit code.
void printDayResult(const DayResult& r, std::FILE* out)
{
    std::fprintf(out, "database: %s\n", qPrintable(r.database));
    std::fprintf(out,
                 "plan: %d parties, %d order lines, %d card payments, %d count cards shown "
                 "(fingerprint %s)\n",
                 r.parties, r.plannedLines, r.plannedCardPayments, r.plannedCountCardReads,
                 qPrintable(r.planFingerprint.left(16)));
    std::fprintf(out, "setup %.1f s; the day's wall time %.1f s\n", r.setupSeconds, r.wallSeconds);
    std::fprintf(out, "raw-driver floor (one-row UPDATE ... RETURNING commit): %.3f ms\n",
                 r.floorMs);
    std::fprintf(out, "%-40s %7s %9s %9s %9s %9s\n", "operation", "count", "p50 ms", "p99 ms",
                 "max ms", "p50/floor");
    // The last column relates an operation to the bare cost of a commit on this machine: a p50 of
    // 6.0 ms over a floor of 1.5 ms prints 4.0. The floor is -1 until measured, hence the guard,
    // which prints 0.0.
    for (auto it = r.latency.cbegin(); it != r.latency.cend(); ++it)
        std::fprintf(out, "%-40s %7d %9.2f %9.2f %9.2f %9.1f\n", qPrintable(it.key()), it->count,
                     it->p50, it->p99, it->max, r.floorMs > 0 ? it->p50 / r.floorMs : 0.0);
    std::fprintf(out, "lowest resident size per minute (MB):");
    for (double mb : r.memoryMinuteLowsMb)
        std::fprintf(out, " %.0f", mb);
    // The same calculation on the same list that runVenueDay holds against its limit of 10 %.
    if (const MemoryGrowth g = memoryGrowth(r.memoryMinuteLowsMb); g.measured)
        std::fprintf(out, "; minute 2 to the end: %+.1f %%\n", g.percent);
    else
        std::fprintf(out, "; the day was too short to compare minute 2 with its end\n");
    std::fprintf(out, "lowest heap in use per minute (MB):");
    for (double mb : r.memoryMinuteHeapMb)
        std::fprintf(out, " %.0f", mb);
    std::fprintf(out, "\nlowest heap held from the system per minute (MB):");
    for (double mb : r.memoryMinuteHeldMb)
        std::fprintf(out, " %.0f", mb);
    std::fprintf(out, "\nlowest anonymous resident memory per minute (MB):");
    for (double mb : r.memoryMinuteAnonMb)
        std::fprintf(out, " %.1f", mb);
    // For information: growth of the anonymous part alone does not fail the day.
    if (const MemoryGrowth g = memoryGrowth(r.memoryMinuteAnonMb); g.measured)
        std::fprintf(out, "; minute 2 to the end: %+.1f %%", g.percent);
    std::fprintf(out, "\nlowest resident file pages (code read in) per minute (MB):");
    for (double mb : r.memoryMinuteFileMb)
        std::fprintf(out, " %.1f", mb);
    std::fprintf(out, "\n");
    std::fprintf(out, "counts:\n");
    // QMap iterates in key order, so the counts of two runs can be compared line by line.
    for (auto it = r.counters.cbegin(); it != r.counters.cend(); ++it)
        std::fprintf(out, "  %-60s %d\n", qPrintable(it.key()), it.value());
    printDayFindings(r, out);
    std::fprintf(out, "result: %s\n", r.ok() ? "all invariants hold" : "VIOLATIONS");
}

} // namespace korvane::venueday
