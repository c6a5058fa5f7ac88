// Logging of caught errors, below every other layer so that each can log what it caught.
#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// Failed commands that the operator is not told about ("korvane.sql").
Q_DECLARE_LOGGING_CATEGORY(lcKorvaneSql)
// Every other caught error, shown or not ("korvane.error").
Q_DECLARE_LOGGING_CATEGORY(lcKorvaneError)

namespace korvane {

// The driver's text of a caught error (with the command for a database error).
QString CaughtErrorText(const std::exception& e);

// Logs a caught error with its driver text under korvane.error; `doing` says what was
// being done ("opening the head office"). Callers still show what the operator must see.
void LogCaughtError(const QString& doing, const std::exception& e);

} // namespace korvane
