// Test helpers of the configuration tests: making the database refuse one write, so a
// save that must be all-or-nothing can be seen failing halfway.
#pragma once

#include "TestDatabase.h"
#include "db/Db.h"

namespace korvane::test {

// From now on the database raises an error on `event` ("UPDATE", "DELETE" or "INSERT")
// of the rows of `table` for which `condition` holds; the condition names the row as NEW
// (OLD for a delete): "NEW.ModuleID = 900".
inline void refuseWritesWhere(Db& db, const QString& table, const QString& event,
                              const QString& condition)
{
    const QString name = QStringLiteral("kv_refuse_%1_%2").arg(table, event).toLower();
    if (db.driver() == DbDriver::Sqlite) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4"
                               " BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                    .arg(name, event, table, condition));
        return;
    }
    db.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN"
                           " RAISE EXCEPTION 'refused by test'; END $$ LANGUAGE plpgsql")
                .arg(name));
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN (%4)"
                           " EXECUTE FUNCTION %1()")
                .arg(name, event, table, condition));
}

// The same for the rows whose text column `column` holds `value`.
inline void refuseWrites(Db& db, const QString& table, const QString& event, const QString& column,
                         const QString& value)
{
    const QString row = event == u"DELETE" ? QStringLiteral("OLD") : QStringLiteral("NEW");
    QString quoted = value;
    quoted.replace(u'\'', QStringLiteral("''"));
    refuseWritesWhere(db, table, event, QStringLiteral("%1.%2 = '%3'").arg(row, column, quoted));
}

} // namespace korvane::test
