// The venue day: makes the venue, runs its stations as threads over one database pair,
// throws the scheduled faults at them, and checks the invariants at closing.
//
//   DayOptions o;  o.driver = DbDriver::Postgres;  o.guests = 2000;  o.stations = 8;
//   const DayResult r = runVenueDay(o);
//   printDayResult(r, stdout);  return r.ok() ? 0 : 1;
#pragma once

#include "DayPlan.h"
#include "Invariants.h"
#include "Latency.h"
#include "db/Db.h"

#include "DayVenue.h"

#include <QMap>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace korvane::venueday {

struct DayOptions {
    DbDriver driver = DbDriver::Sqlite;
    QString sqliteDir;                           // SQLite: where the two files go
    QString pgPrefix = QStringLiteral("kv_day"); // PostgreSQL: <prefix>_b and <prefix>_h
    ConnectionSettings pgServer;                 // host, port, user
    // Empty databases made by the caller (tests); the day neither creates nor drops them.
    std::optional<DayDatabases> databases;
    int guests = 2000;
    int stations = 8;
    quint64 seed = 1;
    int cardPayments = 600;
    int countCardReads = 120;
    int linesPerGuest = 9; // and the admission ticket every tag is bound to
    // Faults.
    QString victimProgram; // the station process to kill; empty: no kill
    bool headOfficeDown = true;
    int headOfficeDownMs = 60000;
    bool serverRestart = true; // PostgreSQL only
    bool races = true;
    bool dropDatabases = true;
};

struct DayResult {
    QString database;
    int parties = 0, plannedLines = 0, plannedCardPayments = 0, plannedCountCardReads = 0;
    QString planFingerprint;
    double setupSeconds = 0, wallSeconds = 0;
    double floorMs = -1; // the raw driver's one-row commit, p50
    QMap<QString, LatencySummary> latency;
    QList<InvariantResult> invariants;
    QStringList violations, notes;
    QMap<QString, int> counters;
    // The lowest resident size of each minute of the day, in MB.
    QList<double> memoryMinuteLowsMb;
    // The lowest heap in use of each minute, in MB (0 where the allocator does not tell).
    QList<double> memoryMinuteHeapMb;
    // The lowest of what the allocator held from the system each minute, in MB.
    QList<double> memoryMinuteHeldMb;
    // The resident size's anonymous and file parts, lowest of each minute.
    QList<double> memoryMinuteAnonMb, memoryMinuteFileMb;
    bool ok() const;
};

DayResult runVenueDay(const DayOptions& options);
void printDayResult(const DayResult& result, std::FILE* out);
// The notes, the invariants with their offending rows and the violations seen during the day.
void printDayFindings(const DayResult& result, std::FILE* out);

} // namespace korvane::venueday
