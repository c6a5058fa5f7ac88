// Readable bill numbers: code + yymmdd + a daily running number, drawn from the shared
// counters in Sys_Maxlsh so every station gets a number no other station has.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {

class AppContext;
class Db;

// Advances the counter of the code and day in one atomic statement and returns the
// serial with the number padded to the width. A number past the width is written in
// full, so it grows wider and stays unique. Database errors reach the caller.
QString nextSerial(Db& db, const QString& code, const QDate& day, int width);

// Numbered by the calendar day of the program's clock; four digits.
QString NextSerialToday(AppContext& ctx, const QString& code);
// Numbered by the given day ("yyyy-mm-dd", usually the business date); five digits.
// Raises std::invalid_argument when the text is not a date.
QString NextSerialForDate(AppContext& ctx, const QString& code, const QString& date);

} // namespace korvane
