// The business day: a venue works past midnight, so until the configured day start the
// business date is still yesterday's. Computed from the database server's clock, which
// the program's clock is set to follow at the same step.
#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

class AppContext;

// The business day of a moment for a day start read by normalizeTimeOfDay: the day before
// when the day start is later than the moment's "HH:mm" (equal times belong to the new
// day).
QDate BusinessDay(const QDateTime& moment, const QString& dayStart);

// Fills the business date ("yyyy-mm-dd") and the shift name of this machine. Shows the
// day-start message and returns false when DayStartTime of the current CY_Config row is
// not a time; the date then holds the calendar date and the shift is left unchanged.
// Database errors reach the caller.
bool InitBusinessDate(AppContext& ctx, QString& curBusinessDate, QString& curShiftName);

// The program's clock follows the given time; never raises (a refusal is logged).
void SetLocalClock(AppContext& ctx, const QDateTime& time);

} // namespace korvane
