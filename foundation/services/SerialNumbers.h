// Readable bill numbers: code + yymmdd + a daily running number, drawn from the shared
// counters in Sys_Maxlsh so every station gets a number no other station has.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace korvane {

class AppContext;
class Db;

// Advances the counter of the code and day in one atomic statement and returns the
// serial with the number padded to the width. A number past the width is written in
// full, so it grows wider and stays unique. Database errors reach the caller.
QString nextSerial(Db& db, const QString& code, const QDate& day, int width);

// A number drawn apart from the caller's transaction, for a counter that every station's
// long transaction would otherwise hold until its commit (the checkout number).
struct DrawnSerial {
    QString serial;
    qlonglong number = 0;
    bool apart = false; // committed on its own (PostgreSQL); else in the caller's transaction
};
// PostgreSQL: drawn on the connection's companion in a transaction of its own whose
// commit does not wait for the disk; it reaches the disk at the latest with the first
// commit that uses the number, which comes after it in the server's log. A number drawn
// and then not used leaves a gap in the series (see giveBackSerial). SQLite, whose
// writers take turns anyway: nextSerial in the caller's transaction.
DrawnSerial nextSerialApart(Db& db, const QString& code, const QDate& day, int width);
// Takes a number drawn apart back while it is still the last one of its series, so a
// settlement that did not happen leaves no gap; true when it was taken back. Only for a
// number that no commit can have used.
bool giveBackSerial(Db& db, const QString& code, const QDate& day, const DrawnSerial& drawn);

// The next child code under parent in a tree coded three digits a level ("001", "001002"):
// one past the highest child in the column, "001" for the first; nullopt when the level is
// full (999) or its highest code is not a number. The table and column are the caller's own
// names, never input.
std::optional<QString> nextTreeCode(Db& db, const QString& table, const QString& column,
                                    const QString& parent);

// Numbered by the calendar day of the program's clock; four digits.
QString NextSerialToday(AppContext& ctx, const QString& code);
// Numbered by the given day ("yyyy-mm-dd", usually the business date); five digits.
// Raises std::invalid_argument when the text is not a date.
QString NextSerialForDate(AppContext& ctx, const QString& code, const QString& date);

} // namespace korvane
