/*
 * Turns query records into maps keyed by lower-case column name, reads text and money back from
 * them, and builds INSERT and UPDATE statements out of them. Values are bound as :p0, :p1 and so
 * on, while table, key and column names and the extra condition go into the SQL text as given.
 */
#include "TakeawayRows.h"

#include "db/Db.h"

#include <QSqlQuery>
#include <QHash>
#include <QSqlRecord>

namespace korvane {

namespace {

// An empty text is stored as '' rather than NULL, as the columns' defaults are.
QVariant stored(const QVariant& v)
{
    // Only a null string is replaced; a null number or date goes on unchanged.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QStringLiteral("");
    return v;
}

// Names are lowered once and kept: the takeaway's walks read many rows of the same
// statements, and its reads name the same few columns again and again.
const QString& lowered(const QString& name)
{
    thread_local QHash<QString, QString> names;
    auto it = names.constFind(name);
    if (it == names.cend())
        it = names.insert(name, name.toLower());
    return *it;
}

const QString& lowered(const char* column)
{
    // Found by the text's address (callers name columns with literals), then checked.
    struct Name {
        QByteArray text;
        QString lower;
    };
    thread_local QHash<const char*, Name> names;
    Name& n = names[column];
    if (n.text.isNull() || n.text != column) {
        n.text = column;
        n.lower = QString::fromLatin1(column).toLower();
    }
    // The reference points into the hash, which may move its entries as it grows; use it before
    // the next call.
    return n.lower;
}

} // namespace

// The query must stand on a record. Of two columns with one name, the later value stays.
QVariantMap rowOf(const QSqlQuery& q)
{
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(lowered(r.fieldName(i)), q.value(i));
    return m;
}

QList<QVariantMap> rowsOf(QSqlQuery q)
{
    QList<QVariantMap> out;
    while (q.next())
        out.append(rowOf(q));
    return out;
}

QString rowText(const QVariantMap& row, const char* column)
{
    return row.value(lowered(column)).toString().trimmed();
}

Money rowMoney(const QVariantMap& row, const char* column)
{
    return Money::fromVariant(row.value(lowered(column)));
}

void insertRow(Db& db, const QString& table, const QVariantMap& row, const QStringList& skip)
{
    QStringList names, holders;
    Params values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // The comparison is case-sensitive, so for rows from rowOf the skipped names must be
        // lower-case.
        if (skip.contains(it.key()))
            continue;
        const QString holder = QStringLiteral("p%1").arg(names.size());
        names << it.key();
        holders << u':' + holder;
        values.insert(holder, stored(it.value()));
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(u", "), holders.join(u", ")),
            values);
}

int updateRow(Db& db, const QString& table, const QString& key, const QVariantMap& row,
              const QStringList& skip, const QString& condition, const QVariantMap& conditionParams)
{
    QStringList sets;
    // The caller's parameters must not be named key or p0, p1 and so on, as those names are filled
    // below.
    Params values = conditionParams;
    values.insert(QStringLiteral("key"), stored(row.value(key)));
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key() == key || skip.contains(it.key()))
            continue;
        const QString holder = QStringLiteral("p%1").arg(sets.size());
        sets << it.key() + QStringLiteral(" = :") + holder;
        values.insert(holder, stored(it.value()));
    }
    // Key ktsn with columns memo and seat gives SET memo = :p0, seat = :p1 WHERE ktsn = :key. A
    // condition containing OR needs its own brackets, and at least one column must be left to set.
    return db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key%4")
                       .arg(table, sets.join(u", "), key,
                            condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition),
                   values);
}

} // namespace korvane
