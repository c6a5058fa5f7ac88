#include "ValueRows.h"

#include "db/Dataset.h"

namespace korvane {

void openValueRows(Dataset& dataset, Db& db, const QStringList& columns,
                   const QList<QStringList>& rows)
{
    Params params;
    QStringList selects;
    auto select = [&](int r) {
        QStringList parts;
        const QString n = QStringLiteral("n%1").arg(r);
        parts << QStringLiteral("CAST(:%1 AS INTEGER) AS RowNo").arg(n);
        params.insert(n, r);
        for (int c = 0; c < columns.size(); ++c) {
            const QString p = QStringLiteral("v%1_%2").arg(r).arg(c);
            parts << QStringLiteral("CAST(:%1 AS VARCHAR(2000)) AS %2").arg(p, columns[c]);
            params.insert(p, r < rows.size() ? rows[r].value(c) : QString());
        }
        return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", "));
    };
    for (int r = 0; r < rows.size(); ++r)
        selects << select(r);
    QString sql;
    if (selects.isEmpty())
        sql = QStringLiteral("SELECT * FROM (") + select(0) + QStringLiteral(") v WHERE 1 = 0");
    else
        sql = QStringLiteral("SELECT * FROM (") + selects.join(QStringLiteral(" UNION ALL ")) +
              QStringLiteral(") v ORDER BY RowNo");
    dataset.setDb(&db);
    dataset.open(sql, params);
}

} // namespace korvane
