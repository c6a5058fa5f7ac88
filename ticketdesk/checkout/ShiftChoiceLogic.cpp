/*
 * Reads a module's shift names in show order, trimmed so that the chooser's trimmed entry can
 * match them; no rows give an empty list.
 */
#include "ShiftChoiceLogic.h"

#include <QSqlQuery>

namespace korvane {

QStringList ModuleShifts(Db& branch, const QString& moduleCode)
{
    QStringList shifts;
    QSqlQuery q = branch.query(QStringLiteral("SELECT BanCiName FROM Sys_BanCi WHERE MokuanID = :m "
                                              "ORDER BY ShowOrder, BanCiID"),
                               {{QStringLiteral("m"), moduleCode}});
    while (q.next())
        shifts << q.value(0).toString().trimmed();
    return shifts;
}

} // namespace korvane
