#include "HeadOfficeSerials.h"

#include "SerialNumbers.h"
#include "db/Dataset.h"
#include "db/Db.h"

namespace korvane {

namespace {

// More numbers than any branch draws in a day; a counter that never gives a free one is a
// fault, not a wait.
constexpr int MaxDraws = 10000;

bool keyTaken(Db& ho, const QString& table, const QString& keyColumn, const QString& key)
{
    return ho.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :k").arg(table, keyColumn),
                     {{QStringLiteral("k"), key}})
        .isValid();
}

} // namespace

SerialDraw BranchDailySerials(Db& branch, const QString& code, const QDate& day)
{
    return [&branch, code, day] { return nextSerial(branch, code, day, 4); };
}

QString FreeHeadOfficeSerial(Db& ho, const SerialDraw& draw, const QString& table,
                             const QString& keyColumn)
{
    for (int i = 0; i < MaxDraws; ++i) {
        const QString key = draw();
        if (!keyTaken(ho, table, keyColumn, key))
            return key;
    }
    throw DbError(QStringLiteral("no free number for %1 today").arg(table));
}

QString InsertUnderFreeSerial(Db& ho, const SerialDraw& draw, const QString& table,
                              const QString& keyColumn, QVariantMap columns)
{
    for (int i = 0; i < MaxDraws; ++i) {
        const QString key = draw();
        columns.insert(keyColumn, key);
        QStringList names, holders;
        Params params;
        int n = 0;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it, ++n) {
            const QString p = QStringLiteral("p%1").arg(n);
            names << it.key();
            holders << u':' + p;
            params.insert(p, it.value());
        }
        // DO NOTHING keeps an open transaction usable on PostgreSQL when the key is taken.
        if (ho.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
                        .arg(table, names.join(u", "), holders.join(u", ")),
                    params) == 1)
            return key;
    }
    throw DbError(QStringLiteral("no free number for %1 today").arg(table));
}

void PostUnderFreeSerial(Dataset& ds, Db& ho, const SerialDraw& draw, const QString& keyColumn)
{
    if (ds.state() != Dataset::State::Insert) {
        ds.post();
        return;
    }
    const QString table = ds.updateTable();
    for (int i = 0; i < MaxDraws; ++i) {
        if (ds.text(keyColumn).trimmed().isEmpty() || keyTaken(ho, table, keyColumn, ds.text(keyColumn)))
            ds.setValue(keyColumn, FreeHeadOfficeSerial(ho, draw, table, keyColumn));
        try {
            ds.post();
            return;
        } catch (const DbError&) {
            // Another branch wrote the number between the test and the insert: draw again.
            if (!keyTaken(ho, table, keyColumn, ds.text(keyColumn)))
                throw;
        }
    }
    throw DbError(QStringLiteral("no free number for %1 today").arg(table));
}

} // namespace korvane
