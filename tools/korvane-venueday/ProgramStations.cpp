/*
 * Runs the stations of the other programs beside the front desk's day and has them killed in the
 * middle of a write. A ProgramStation is started through startStation, moves along with advance,
 * and in killedAndRestarted describes its write as a ProgramVictim, which travels as command-line
 * arguments to a second process. There runProgramVictim starts the right program and holds at the
 * commit until it is killed. start() has to come before advance() or killedAndRestarted(), since
 * both use the environment it creates.
 */
#include "ProgramStations.h"

#include "FloorStation.h"
#include "GateStation.h"
#include "Victim.h"
#include "counterpos/app/Startup.h"
#include "db/ErrorLog.h"
#include "floordesk/app/Startup.h"
#include "frontdesk/app/Startup.h"
#include "ticketdesk/app/Startup.h"

#include <QProcess>
#include <QThread>

namespace korvane::venueday {

// The minute comes from the share asked for, not from the progress reached: 0.5 gives 330 minutes,
// which is 15:30. Shares above 1 stop at 660, and the wait also ends when the desk stations are
// done, so a station cannot hang on a share that is never reached.
int waitForDayShare(DayShared& day, double share)
{
    while (day.progress() < share && !day.deskStationsDone.load())
        QThread::msleep(5);
    // The day opens at 10:00 and takes guests for eleven hours.
    return int(std::min(share, 1.0) * 11 * 60);
}

std::unique_ptr<StationEnv> startStation(DayShared& day, int program, int minute,
                                         const std::function<bool(AppContext&)>& start)
{
    // Up to 50 attempts with 200 ms between them, so roughly ten seconds of pauses plus the time
    // the attempts take. Each failure is logged, and the last one is passed on unchanged.
    for (int attempt = 1;; ++attempt) {
        try {
            return std::make_unique<StationEnv>(
                day.dbs, day.venue.programStations[program],
                stationOperator(day.venue.programOperators[program]), day.venue.operatorPassword,
                dayMoment(day.venue.day, minute), start);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("starting %1").arg(day.venue.programStations[program]),
                           e);
            if (attempt >= 50)
                throw;
            QThread::msleep(200);
        }
    }
}

ProgramStation::ProgramStation(DayShared& day, int program, QString victim,
                               std::function<bool(AppContext&)> start)
    : m_day(day), m_program(program), m_victim(std::move(victim)), m_start(std::move(start))
{
}

ProgramStation::~ProgramStation() = default;

void ProgramStation::start()
{
    // The old environment has to go first: plain assignment would build the new one while the old
    // one still existed.
    m_env.reset();
    m_env = startStation(m_day, m_program, m_minute, m_start);
}

void ProgramStation::advance(double share)
{
    // The minute is kept because a later restart and the victim both start at it. The clock is set
    // before followShift, so that call already runs at the new time.
    m_minute = waitForDayShare(m_day, share);
    m_env->clock.set(dayMoment(m_day.venue.day, m_minute));
    m_env->followShift();
}

QString ProgramStation::name() const
{
    return m_day.venue.programStations.value(m_program);
}

bool ProgramStation::killedAndRestarted(const QStringList& values, const QString& what,
                                        const std::function<void()>& meanwhile)
{
    if (m_day.victimProgram.isEmpty())
        return false;
    // Taken while the environment still exists, as the business date and shift are read from it
    // and start() replaces it.
    const ProgramVictim v =
        programVictimOf(m_day, m_program, m_victim, *m_env, name(), m_minute, values);
    // Nothing was torn down yet, so on false the station carries on with the environment it has.
    if (!killProgramVictim(m_day, v, what))
        return false;
    if (meanwhile)
        meanwhile();
    // The program starts again on that computer.
    start();
    return true;
}

ProgramVictim programVictimOf(const DayShared& day, int program, const QString& victim,
                              const StationEnv& env, const QString& station, int minute,
                              const QStringList& values)
{
    ProgramVictim v;
    v.program = victim;
    v.dbs = day.dbs;
    v.station = station;
    v.operatorNo = stationOperator(day.venue.programOperators[program]);
    v.password = day.venue.operatorPassword;
    // Copied from the running station so that the victim's write is booked on the same day and
    // shift.
    v.businessDate = env.businessDate;
    v.shiftName = env.shiftName;
    v.minute = minute;
    v.day = day.venue.day;
    v.values = values;
    return v;
}

bool killProgramVictim(DayShared& day, const ProgramVictim& v, const QString& what)
{
    if (day.victimProgram.isEmpty())
        return false;
    // A fault the day throws meanwhile (the server's restart ends the victim's connections
    // too) can end the victim before its commit: that try proves nothing, and is made again.
    constexpr int kTries = 3;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        // Compared again after the victim has ended, to tell an end caused by a fault from one of
        // its own.
        const int faultsBefore = day.faultsThrown.load();
        QProcess victim;
        QByteArray said;
        // A process that does not start counts as a violation and is not tried again.
        if (!startVictim(victim, day.victimProgram, programVictimArguments(v), &said)) {
            day.violation(QStringLiteral("the %1 process to kill did not start: %2")
                              .arg(v.station, victim.errorString()));
            return false;
        }
        if (said.startsWith("in-transaction")) {
            day.note(QStringLiteral("%1, a %2: %3")
                         .arg(v.station, what, killAtCommit(victim, said, day.dbs.branch)));
            day.count(QStringLiteral("stations killed mid-transaction: ") + v.station);
            return true;
        }
        victim.waitForFinished(10000);
        said += victim.readAllStandardOutput();
        const bool faultMeanwhile = day.faultsThrown.load() != faultsBefore;
        day.note(QStringLiteral("%1: the %2 to kill ended before its commit (%3 %4)%5")
                     .arg(v.station, what, QString::fromUtf8(said).simplified(),
                          QString::fromUtf8(victim.readAllStandardError()).simplified().left(300),
                          faultMeanwhile && attempt < kTries
                              ? QStringLiteral("; a fault of the day came meanwhile: again")
                              : QString()));
        // Without a fault a new try would tell nothing more, so the loop ends early.
        if (!faultMeanwhile)
            return false;
    }
    return false;
}

QStringList programVictimArguments(const ProgramVictim& v)
{
    // The order is a contract with programVictimFromArguments. The write's own values come last
    // because their number varies.
    return QStringList{QStringLiteral("--program-victim"), v.program} + databaseArguments(v.dbs) +
           QStringList{v.station,
                       v.operatorNo,
                       v.password,
                       v.businessDate,
                       v.shiftName,
                       QString::number(v.minute),
                       v.day.toString(Qt::ISODate)} +
           v.values;
}

ProgramVictim programVictimFromArguments(const QStringList& in)
{
    // The program is at 0, the databases start at 1, and the seven station fields fill 11 to 17,
    // which makes 18 before the write's values. A new field changes these numbers and the list
    // above together.
    const QStringList a = victimValues(in, QStringLiteral("--program-victim"), 18);
    ProgramVictim v;
    v.program = a[0];
    v.dbs = databasesFromArguments(a, 1);
    int i = 11;
    v.station = a[i++];
    v.operatorNo = a[i++];
    v.password = a[i++];
    v.businessDate = a[i++];
    v.shiftName = a[i++];
    v.minute = a[i++].toInt();
    v.day = QDate::fromString(a[i++], Qt::ISODate);
    v.values = a.mid(i);
    return v;
}

int runProgramVictim(const ProgramVictim& v)
{
    // The gate server has no login and no shift: its start-up is all it needs.
    if (v.program == u"gate")
        return runGateVictim(v.values);
    const bool office = v.program == u"ticketoffice", floor = v.program == u"floor";
    const bool counter = v.program.endsWith(u"counter");
    // An unknown name fails before any environment is started; past this point, whatever matches
    // none of the three flags is the member desk.
    if (!office && !floor && !counter && v.program != u"memberdesk")
        throw DbError(QStringLiteral("no program %1 to run as a victim").arg(v.program));
    StationEnv env(v.dbs, v.station, v.operatorNo, v.password, dayMoment(v.day, v.minute),
                   office    ? startTicketdesk
                   : floor   ? startFloordesk
                   : counter ? startCounter
                             : startFrontdesk);
    // Set after the start-up, so the caller's date and shift replace those the environment began
    // with.
    env.businessDate = v.businessDate;
    env.shiftName = v.shiftName;
    const auto atCommit = [&] { holdAtCommit(env.db()); };
    if (counter)
        return runCounterVictim(env, v.program == u"kioskcounter", v.values, atCommit);
    if (floor)
        return runFloorVictim(env, v.values, atCommit);
    return office ? runTicketOfficeVictim(env, v.values, atCommit)
                  : runMemberDeskVictim(env, v.values, atCommit);
}

} // namespace korvane::venueday
