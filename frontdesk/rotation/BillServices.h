// What a bill being settled still holds of the floor: its technicians and beds.
#pragma once

#include <QString>

namespace korvane {

class Clock;
class Db;

struct FreedServices {
    int lines = 0;       // service lines ended
    int technicians = 0; // technicians handed back to their queues
    int beds = 0;        // beds given back
};

// A settled bill holds no technician and no bed. Every technician service of the bill
// still held (running, waiting for its clock or for the clock room) is ended: the line is
// marked ended, its bed is given back, and its technician goes back into his queue (as at
// the end of a service when his clock ran, as for a service that never started when it did
// not) unless he still serves another line. Each line is ended by a write conditional on
// the state read, so a service another station ended meanwhile is left to that station.
// Runs inside the caller's transaction when there is one.
FreedServices EndBillServices(Db& db, Clock& clock, const QString& ktsn,
                              const QString& moduleCode = QStringLiteral("SN"));

// Ends one held technician service by hand (the floor station's 落钟), as above; nothing
// when the line is no longer held (another station ended or cancelled it first).
FreedServices EndServiceLine(Db& db, Clock& clock, const QString& buyItemLsh,
                             const QString& moduleCode = QStringLiteral("SN"));

} // namespace korvane
