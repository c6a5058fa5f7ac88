#include "ValueRows.h"

#include "db/Dataset.h"

namespace korvane {

void openValueRows(Dataset& dataset, Db& db, const QStringList& columns,
                   const QList<QStringList>& rows)
{
    // Opened in the program: a sheet's few figures cost no round trip of their own.
    QStringList fields{QStringLiteral("RowNo")};
    fields += columns;
    QList<QVariantList> values;
    for (int r = 0; r < rows.size(); ++r) {
        QVariantList row{r};
        for (int c = 0; c < columns.size(); ++c)
            row << QVariant(rows[r].value(c));
        values << row;
    }
    dataset.setDb(&db);
    dataset.openRows(fields, values);
}

} // namespace korvane
