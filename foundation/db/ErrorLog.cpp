/*
 * Turns a caught exception into text, adding the SQL for a database error, and logs it as a
 * warning.
 */
#include "ErrorLog.h"

#include "DbError.h"

Q_LOGGING_CATEGORY(lcKorvaneSql, "korvane.sql")
Q_LOGGING_CATEGORY(lcKorvaneError, "korvane.error")

namespace korvane {

QString CaughtErrorText(const std::exception& e)
{
    // Taken from the QString members: what() holds UTF-8, which fromLocal8Bit would garble under
    // another local encoding.
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->sql().isEmpty() ? db->message()
                                   : db->message() + QStringLiteral(" [") + db->sql() + u']';
    return QString::fromLocal8Bit(e.what());
}

void LogCaughtError(const QString& doing, const std::exception& e)
{
    // The text goes in as an argument, so a % in the SQL is not read as a format.
    qCWarning(lcKorvaneError, "%s failed: %s", qPrintable(doing), qPrintable(CaughtErrorText(e)));
}

} // namespace korvane
