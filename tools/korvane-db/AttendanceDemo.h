// The demo venue's attendance: the parameters, three shifts (one overnight), this month's
// schedules of the front-desk staff, their punches of the days gone by, audited and
// waiting manual punches and overtime, and the two attendance terminals.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {

class Db;

void loadAttendanceDemoRows(Db& db, const QString& root, const QDate& today);

// The simulated attendance terminals (SimTerminals.json) with this morning's punches, and
// the collection folder, beside the demo's programs.
void writeAttendanceTerminalFiles(const QString& dir, const QDate& today);

} // namespace korvane
