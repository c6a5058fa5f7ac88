// A bound value hidden from PostgreSQL's planner, for keys whose rows vary in number.
#pragma once

#include "db/Db.h"

#include <QString>

namespace korvane {

// "(SELECT CAST(:name AS VARCHAR))" on PostgreSQL, ":name" on SQLite. Given a bill's key,
// PostgreSQL finds each bill's own plan cheaper than the one plan for every bill (a bill
// has fewer lines than the average its statistics lead it to expect) and plans the
// prepared statement again on every run; a value it cannot see keeps the one plan.
inline QString hiddenValue(const Db& db, const QString& name)
{
    if (db.driver() == DbDriver::Postgres)
        return QStringLiteral("(SELECT CAST(:%1 AS VARCHAR))").arg(name);
    return u':' + name;
}

} // namespace korvane
