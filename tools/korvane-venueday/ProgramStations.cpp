#include "ProgramStations.h"

#include "FloorStation.h"

#include "db/ErrorLog.h"
#include "floordesk/app/Startup.h"
#include "frontdesk/app/Startup.h"
#include "ticketdesk/app/Startup.h"

#include <QProcess>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <signal.h>
#include <string>

namespace korvane::venueday {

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

QStringList programVictimArguments(const ProgramVictim& v)
{
    auto db = [](const ConnectionSettings& s) {
        return QStringList{ConnectionSettings::driverText(s.driver), s.server,
                           QString::number(s.port), s.user, s.database};
    };
    return QStringList{QStringLiteral("--program-victim"), v.program} + db(v.dbs.branch) +
           db(v.dbs.headOffice) +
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
    const QStringList a = in.mid(in.indexOf(QStringLiteral("--program-victim")) + 1);
    if (a.size() < 18)
        throw DbError(
            QStringLiteral("--program-victim takes 18 values or more, got %1").arg(a.size()));
    auto db = [&](int i) {
        ConnectionSettings s;
        s.driver = ConnectionSettings::driverFromText(a[i]);
        s.server = a[i + 1];
        s.port = a[i + 2].toInt();
        s.user = a[i + 3];
        s.database = a[i + 4];
        return s;
    };
    ProgramVictim v;
    v.program = a[0];
    v.dbs.branch = db(1);
    v.dbs.headOffice = db(6);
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
    const bool office = v.program == u"ticketoffice", floor = v.program == u"floor";
    StationEnv env(v.dbs, v.station, v.operatorNo, v.password, dayMoment(v.day, v.minute),
                   office  ? startTicketdesk
                   : floor ? startFloordesk
                           : startFrontdesk);
    env.businessDate = v.businessDate;
    env.shiftName = v.shiftName;
    const auto atCommit = [&] {
        std::printf("in-transaction %d\n", backendPid(env.db()));
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    };
    if (floor)
        return runFloorVictim(env, v.values, atCommit);
    return office ? runTicketOfficeVictim(env, v.values, atCommit)
                  : runMemberDeskVictim(env, v.values, atCommit);
}

bool killProgramVictim(DayShared& day, const ProgramVictim& v, const QString& what)
{
    if (day.victimProgram.isEmpty())
        return false;
    QProcess victim;
    victim.setProgram(day.victimProgram);
    victim.setArguments(programVictimArguments(v));
    victim.setProcessChannelMode(QProcess::SeparateChannels);
    victim.setReadChannel(QProcess::StandardOutput);
    victim.start();
    if (!victim.waitForStarted(10000)) {
        day.violation(QStringLiteral("the %1 process to kill did not start: %2")
                          .arg(v.station, victim.errorString()));
        return false;
    }
    QByteArray said;
    while (!said.contains('\n') && victim.waitForReadyRead(60000))
        said += victim.readAllStandardOutput();
    if (!said.startsWith("in-transaction")) {
        victim.waitForFinished(10000);
        said += victim.readAllStandardOutput();
        day.note(QStringLiteral("%1: the %2 to kill ended before its commit (%3 %4)")
                     .arg(v.station, what, QString::fromUtf8(said).simplified(),
                          QString::fromUtf8(victim.readAllStandardError()).simplified().left(300)));
        return false;
    }
    const int backend = said.mid(said.indexOf(' ') + 1).trimmed().toInt();
    if (v.dbs.branch.driver == DbDriver::Sqlite) {
        ::kill(pid_t(victim.processId()), SIGKILL);
        victim.waitForFinished(30000);
        day.note(QStringLiteral("%1: station process killed inside its branch commit of a %2")
                     .arg(v.station, what));
    } else {
        Db admin;
        admin.open(v.dbs.branch);
        const int ended = terminateBackend(admin, backend);
        victim.write("go\n");
        victim.closeWriteChannel();
        victim.waitForFinished(60000);
        said += victim.readAllStandardOutput();
        day.note(QStringLiteral("%1: branch backend %2 of a %3 terminated inside its commit "
                                "(%4); the station said: %5")
                     .arg(v.station)
                     .arg(backend)
                     .arg(what, ended ? QStringLiteral("ended") : QStringLiteral("not found"),
                          QString::fromUtf8(said).simplified()));
    }
    day.count(QStringLiteral("stations killed mid-transaction: ") + v.station);
    return true;
}

} // namespace korvane::venueday
