/*
 * Reads one of two reason tables into a string list, chosen by kind; anything but Cancel reads the
 * give-away table, and an empty table gives an empty list.
 */
#include "ReasonLogic.h"

#include "db/Db.h"

namespace korvane {

QStringList LoadReasons(Db& db, ReasonKind kind)
{
    const QString sql =
        kind == ReasonKind::Cancel
            ? QStringLiteral("SELECT cancelReason FROM Sys_CanReason ORDER BY ReasonID")
            : QStringLiteral("SELECT GiveReasonName FROM Sys_GiveReason ORDER BY GiveReasonID");
    QStringList reasons;
    QSqlQuery q = db.query(sql);
    while (q.next())
        reasons << q.value(0).toString();
    return reasons;
}

} // namespace korvane
