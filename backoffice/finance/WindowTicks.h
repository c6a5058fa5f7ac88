// The tick column of a settlement window's grid, from the window's own choices: a tick
// belongs to the window, never to a column another station can change under it.
#pragma once

#include "db/Db.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace korvane::finance {

// 'y' for every row but those whose key this window unticked; the keys are bound into
// `params` as :u0, :u1, …
inline QString TickedColumn(const QString& keyColumn, const QSet<QString>& unticked, Params& params)
{
    if (unticked.isEmpty())
        return QStringLiteral("'y'");
    QStringList keys(unticked.begin(), unticked.end());
    keys.sort();
    QStringList holders;
    for (int i = 0; i < keys.size(); ++i) {
        holders << QStringLiteral(":u%1").arg(i);
        params.insert(QStringLiteral("u%1").arg(i), keys[i]);
    }
    return QStringLiteral("CASE WHEN %1 IN (%2) THEN 'n' ELSE 'y' END")
        .arg(keyColumn, holders.join(QStringLiteral(", ")));
}

} // namespace korvane::finance
