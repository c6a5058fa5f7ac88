// What the day's stations killed mid-transaction share: each is a process of the day's
// executable, given its databases and values on the command line, that stops at its
// branch commit, says "in-transaction <backend pid>" and waits for a line on stdin.
#pragma once

#include "DayVenue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

namespace korvane::venueday {

// The two databases as ten arguments (driver, server, port, user, database each).
QStringList databaseArguments(const DayDatabases& dbs);
DayDatabases databasesFromArguments(const QStringList& values, int at = 0);
// The values after `flag`; raises DbError when there are fewer than `count`.
QStringList victimValues(const QStringList& args, const QString& flag, int count);
// At the branch commit: tells the day which backend holds the transaction, then waits.
void holdAtCommit(Db& branch);
// Starts the victim and reads its first line into `said`; false when it did not start
// (the process's errorString says why).
bool startVictim(QProcess& victim, const QString& program, const QStringList& args,
                 QByteArray* said);

// Kills the victim that said "in-transaction <backend pid>" (`said`): the process on SQLite,
// its branch backend on PostgreSQL (the victim then ends by itself, its commit failed).
// Returns what became of it, for the day's notes.
QString killAtCommit(QProcess& victim, const QByteArray& said, const ConnectionSettings& branch);

} // namespace korvane::venueday
