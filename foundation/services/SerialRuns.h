// Runs of readable numbers drawn in one statement from the counters of SerialNumbers.h (a
// sale's ticket codes), so a sale of many tickets does not pay a round trip per ticket.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace korvane {

class Db;

// `count` numbers in a row of the code's counter for the day, padded to the width, in
// order; the counter advances by `count` in one atomic statement. Empty for a count below
// 1. Database errors reach the caller.
QStringList nextSerials(Db& db, const QString& code, const QDate& day, int width, int count);

} // namespace korvane
