// Many demo rows of one table in few statements: the demo writes hundreds of rows of some
// tables, and one round trip each costs more than the rows themselves.
#pragma once

#include "db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace korvane::dbtool {

// INSERT INTO table (columns) VALUES (...), (...) tail, the rows in their order. Each row
// holds a value for every column; tail is what follows the values ("ON CONFLICT DO NOTHING").
void insertRows(Db& db, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows, const QString& tail = {});

} // namespace korvane::dbtool
