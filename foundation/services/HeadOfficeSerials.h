// Keys of head-office rows drawn from a branch's daily counter ("CS" + yymmdd + 0001).
// Branches sharing one head office count on their own, so a number another branch has
// already written there is passed over, and a row is only ever written under a key that
// is still free at the moment of the write: the insert itself is the test.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace korvane {

class Db;
class Dataset;

// Gives the next number of a counter; every call consumes one.
using SerialDraw = std::function<QString()>;

// The branch's daily counter of the code (four digits), as NextSerialToday numbers it.
SerialDraw BranchDailySerials(Db& branch, const QString& code, const QDate& day);

// The next drawn key that the head-office table does not hold yet. `table` and
// `keyColumn` are names from the program, never input.
QString FreeHeadOfficeSerial(Db& ho, const SerialDraw& draw, const QString& table,
                             const QString& keyColumn);

// Inserts `columns` under the first drawn key nobody holds (a key taken meanwhile by
// another branch draws the next); returns the key written.
QString InsertUnderFreeSerial(Db& ho, const SerialDraw& draw, const QString& table,
                              const QString& keyColumn, QVariantMap columns);

// Posts a dataset row; a new row whose key another branch has taken (before or while it
// posts) gets the next free number first. Other failures reach the caller, the row kept
// in edit.
void PostUnderFreeSerial(Dataset& ds, Db& ho, const SerialDraw& draw, const QString& keyColumn);

} // namespace korvane
