/*
 * Writes rows in multi-row INSERT statements, each as large as the number of bound values allows;
 * an empty list runs no statement.
 */
#include "DemoRows.h"

#include "db/DbError.h"

namespace korvane::dbtool {

void insertRows(Db& db, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows, const QString& tail)
{
    // Well below the bound values either database takes in one statement.
    const qsizetype perStatement = qMax<qsizetype>(1, 20000 / qMax<qsizetype>(1, columns.size()));
    // With 7 columns a statement takes 20000 / 7 = 2857 rows, so 3000 rows need two.
    for (qsizetype from = 0; from < rows.size(); from += perStatement) {
        QStringList tuples;
        Params p;
        for (qsizetype r = from; r < qMin(rows.size(), from + perStatement); ++r) {
            // A row of the wrong length stops the load here, before its own statement runs;
            // statements already sent were executed.
            if (rows[r].size() != columns.size())
                throw DbError(QStringLiteral("a row for %1 holds %2 values for %3 columns")
                                  .arg(table)
                                  .arg(rows[r].size())
                                  .arg(columns.size()));
            QStringList names;
            for (qsizetype c = 0; c < columns.size(); ++c) {
                // Names count from the statement's first row, r0c0 onwards, so every batch reuses
                // the same set.
                const QString name = QStringLiteral("r%1c%2").arg(r - from).arg(c);
                names << u':' + name;
                p.insert(name, rows[r][c]);
            }
            tuples << u'(' + names.join(QStringLiteral(", ")) + u')';
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3%4")
                    .arg(table, columns.join(QStringLiteral(", ")),
                         tuples.join(QStringLiteral(", ")),
                         tail.isEmpty() ? QString() : u' ' + tail),
                p);
    }
}

} // namespace korvane::dbtool
