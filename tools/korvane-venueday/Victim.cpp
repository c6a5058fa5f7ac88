/*
 * Hands the databases to a child process on its command line, holds that process at its branch
 * commit and cuts it off there. The child prints its backend number and blocks on stdin in
 * holdAtCommit, while the parent collects that line in startVictim and passes it to killAtCommit.
 * The parent has to keep this order, because the line both proves that the transaction is open and
 * names the backend to end.
 */
#include "Victim.h"

#include "Invariants.h"
#include "db/DbError.h"

#include <QProcess>
#include <cstdio>
#include <iostream>
#include <signal.h>
#include <string>

namespace korvane::venueday {

// Read back by position in databasesFromArguments: values 0 to 4 are the branch, 5 to 9 the head
// office. A change of order or number must be made in both.
QStringList databaseArguments(const DayDatabases& dbs)
{
    QStringList out;
    for (const ConnectionSettings* s : {&dbs.branch, &dbs.headOffice})
        out << ConnectionSettings::driverText(s->driver) << s->server << QString::number(s->port)
            << s->user << s->database;
    return out;
}

DayDatabases databasesFromArguments(const QStringList& v, int at)
{
    auto db = [&](int i) {
        ConnectionSettings s;
        s.driver = ConnectionSettings::driverFromText(v.value(i));
        s.server = v.value(i + 1);
        s.port = v.value(i + 2).toInt();
        s.user = v.value(i + 3);
        s.database = v.value(i + 4);
        return s;
    };
    return {db(at), db(at + 5)};
}

QStringList victimValues(const QStringList& args, const QString& flag, int count)
{
    const QStringList v = args.mid(args.indexOf(flag) + 1);
    if (v.size() < count)
        throw DbError(QStringLiteral("%1 takes %2 values or more, got %3")
                          .arg(flag)
                          .arg(count)
                          .arg(v.size()));
    return v;
}

void holdAtCommit(Db& branch)
{
    std::printf("in-transaction %d\n", backendPid(branch));
    // Output to a pipe is buffered, so without the flush the parent would not see the line while
    // this process waits.
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

bool startVictim(QProcess& victim, const QString& program, const QStringList& args,
                 QByteArray* said)
{
    victim.setProgram(program);
    victim.setArguments(args);
    victim.setProcessChannelMode(QProcess::SeparateChannels);
    victim.setReadChannel(QProcess::StandardOutput);
    victim.start();
    if (!victim.waitForStarted(10000))
        return false;
    said->clear();
    // Gives up after 60 s without output or when the process ends. True therefore means that it
    // started, not that `said` holds a full line.
    while (!said->contains('\n') && victim.waitForReadyRead(60000))
        *said += victim.readAllStandardOutput();
    return true;
}

QString killAtCommit(QProcess& victim, const QByteArray& said, const ConnectionSettings& branch)
{
    if (branch.driver == DbDriver::Sqlite) {
        ::kill(pid_t(victim.processId()), SIGKILL);
        victim.waitForFinished(30000);
        return QStringLiteral("station process killed inside its branch commit");
    }
    // The number follows the first space: "in-transaction 4711" gives 4711.
    const int backend = said.mid(said.indexOf(' ') + 1).trimmed().toInt();
    Db admin;
    admin.open(branch);
    const int ended = terminateBackend(admin, backend);
    // Sent after the backend is ended; sent earlier, the victim could finish its commit first.
    victim.write("go\n");
    victim.closeWriteChannel();
    victim.waitForFinished(60000);
    return QStringLiteral("branch backend %1 terminated inside its commit (%2); the station "
                          "said: %3")
        .arg(backend)
        .arg(ended ? QStringLiteral("ended") : QStringLiteral("not found"),
             QString::fromUtf8(said + victim.readAllStandardOutput()).simplified());
}

} // namespace korvane::venueday
