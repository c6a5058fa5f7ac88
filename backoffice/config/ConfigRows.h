// Small pieces the configuration windows share: reading a typed time of day, and codes
// made of the time of day that are checked free before use.
#pragma once

#include "db/Dataset.h"

#include <QDateTime>
#include <optional>

namespace korvane::config {

// "8:30" and "08:30:15" read as "08:30"; nothing for text that is no time of day.
std::optional<QString> readTimeOfDay(const QString& text);

// True when a table of that name exists in the database (the subsystems that own some
// of the tables the configuration touches may not be installed yet).
bool tableExists(Db& db, const QString& table);

// A code "HHmmsszzz" of the clock's time that no row of table.column holds yet: taken
// codes move on by a millisecond until one is free.
QString freeTimeCode(Db& db, const QString& table, const QString& column, const QTime& now);

// True when the error is a violated unique key or primary key (both drivers' texts).
bool isUniqueViolation(const DbError& e);

} // namespace korvane::config
