#include "ConfigRows.h"

#include "services/TextServices.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

namespace korvane::config {

void writeCurrentRow(Db& db, const QString& table, const QString& keyField, const Dataset& row)
{
    const QVariant key = row.value(keyField);
    const QStringList fields = row.fieldNames();
    Params params{{QStringLiteral("key"), key}};
    const bool exists =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :key").arg(table, keyField),
                  params)
            .toInt() > 0;
    QStringList names, holders, sets;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(keyField, Qt::CaseInsensitive) == 0)
            continue;
        const QVariant v = row.value(fields[i]);
        if (!exists && v.isNull())
            continue;
        const QString p = QStringLiteral("p%1").arg(i);
        params.insert(p, v);
        names << fields[i];
        holders << u':' + p;
        sets << fields[i] + QStringLiteral(" = :") + p;
    }
    if (exists) {
        if (!sets.isEmpty())
            db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key")
                        .arg(table, sets.join(u", "), keyField),
                    params);
        return;
    }
    names.prepend(keyField);
    holders.prepend(QStringLiteral(":key"));
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(u", "), holders.join(u", ")),
            params);
}

std::optional<QString> readTimeOfDay(const QString& text)
{
    static const QRegularExpression withSeconds(
        QStringLiteral("^\\s*([0-9]{1,2}:[0-9]{2}):[0-5][0-9]\\s*$"));
    const auto m = withSeconds.match(text);
    return normalizeTimeOfDay(m.hasMatch() ? m.captured(1) : text);
}

bool tableExists(Db& db, const QString& table)
{
    const QStringList tables = db.handle().tables(QSql::Tables);
    for (const QString& t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString freeTimeCode(Db& db, const QString& table, const QString& column, const QTime& now)
{
    QTime t = now;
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
