// The desk programs' own services beside the shared ones: the daily give-away limit,
// the time left of a technician's service, the leave synchronisation of the technicians'
// roster, the automatic end of expired services, the default printer and the desk's INI
// settings. Plain functions over the context; database errors reach the caller.
#pragma once

#include "db/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace korvane {

class AppContext;
class Db;
class RotationPort;

// True when a give-away of amount, approved by the operator named approverName, would
// take that operator's give-aways of the business date in this module above his daily
// limit (Sys_Account.UpLimit; the logged-in operator's when no operator has the name).
// Reaching the limit exactly is allowed.
bool IsOverGiveLimit(AppContext& ctx, const QString& businessDate, const QString& approverName,
                     Money amount);

// "余时:N" while the window "HH:mm-HH:mm" runs at now (a window over midnight runs from its
// start to its end on the next day; equal times run all day), otherwise "超时:N", the
// minutes from its end forward to now. Empty for text that holds no two times.
QString ServiceTimeLeftText(const QString& serviceWindow, const QDateTime& now);

// Minutes from the moment (date "yyyy-MM-dd", time "HH:mm") to now; negative for a moment
// still to come.
int MinutesSince(const QString& date, const QString& time, const QDateTime& now);

// Technicians whose leave or day off has ended become idle in the roster, and the leave
// and break rows are marked returned. Three commands, each on its own.
void ReleaseReturnedWaiters(AppContext& ctx);

// Technicians on leave or on a day off now get that status in the roster, whatever they
// were doing. Two commands, each on its own.
void MarkWaitersOnLeave(AppContext& ctx);

// What AutoEndExpiredServices did, for the caller's log and the tests.
struct AutoEndResult {
    int endedLines = 0;
    int placedTechnicians = 0;
};

// A running service line whose end has passed.
struct ExpiredServiceLine {
    QString buyItemLsh, ktsn, roomDetailSn, oldShift, nowShift, waiterCode, waiterGroupId;
    QString teaFlag; // 'y' when isTeaItem is not empty, not 'n' and not the WaiterCode
    QString roomId;  // trimmed
    bool needRoom = false;
};

// The expired service lines of the module, latest first.
QList<ExpiredServiceLine> SelectExpiredServiceLines(AppContext& ctx);

// Ends one line when it is still running (a conditional update, so of two stations only
// the one that changed it goes on); when it was the technician's last expired line, he is
// handed back to the rotation and the line's room frees a bed. One transaction.
AutoEndResult EndExpiredServiceLine(AppContext& ctx, RotationPort& rotation,
                                    const ExpiredServiceLine& line);

// Ends the running technician services of the module whose end time has passed (unless
// CY_Config.isAuotChangJsStatus is 'n'): each line is set ended, the technician goes back
// into his queue through the rotation once his last expired line ends, and the line's
// room frees one bed. A line another station ended first is left to that station.
AutoEndResult AutoEndExpiredServices(AppContext& ctx, RotationPort& rotation);

// The system's default printer; empty when there is none.
QString DefaultPrinterName();

// Writes key = value into section [Report] of Korvane.ini beside the program.
void WriteLocalIni(AppContext& ctx, const QString& key, const QString& value);

} // namespace korvane
