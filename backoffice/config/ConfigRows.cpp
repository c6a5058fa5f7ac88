/*
 * Helpers for typed times, table lookup and time-based codes. freeTimeCode() only looks for a free
 * code and reserves nothing, so a caller can still collide on insert and recognise that with
 * isUniqueViolation().
 */
#include "ConfigRows.h"

#include "services/TextServices.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

namespace korvane::config {

std::optional<QString> readTimeOfDay(const QString& text)
{
    // Only seconds from 00 to 59 are cut off: "08:30:15" passes on "08:30", while "08:30:75" goes
    // to normalizeTimeOfDay() whole.
    static const QRegularExpression withSeconds(
        QStringLiteral("^\\s*([0-9]{1,2}:[0-9]{2}):[0-5][0-9]\\s*$"));
    const auto m = withSeconds.match(text);
    return normalizeTimeOfDay(m.hasMatch() ? m.captured(1) : text);
}

bool tableExists(Db& db, const QString& table)
{
    return db.hasTable(table);
}

QString freeTimeCode(Db& db, const QString& table, const QString& column, const QTime& now)
{
    QTime t = now;
    // A day has 86400000 milliseconds and QTime wraps at midnight, so 235959999 is followed by
    // 000000000.
    for (int i = 0; i < 86400000; ++i, t = t.addMSecs(1)) {
        const QString code = t.toString(QStringLiteral("HHmmsszzz"));
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c").arg(table, column),
                      {{QStringLiteral("c"), code}})
                .toInt() == 0)
            return code;
    }
    throw DbError(QStringLiteral("no free code in %1").arg(table));
}

bool isUniqueViolation(const DbError& e)
{
    const QString m = e.message();
    return m.contains(QStringLiteral("UNIQUE constraint failed"), Qt::CaseInsensitive) ||
           m.contains(QStringLiteral("duplicate key"), Qt::CaseInsensitive) ||
           m.contains(QStringLiteral("23505"));
}

} // namespace korvane::config
