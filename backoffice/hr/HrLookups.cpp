/*
 * Reads small code tables into choice lists. Each public function hands its own SQL to read(),
 * which relies on the stored code being the first selected column and the caption the second; the
 * sort order comes from the query.
 */
#include "HrLookups.h"

#include "db/Db.h"

#include <QSqlQuery>

namespace korvane::hrlists {

namespace {
CodeItems read(Db& db, const QString& sql, const Params& params = {})
{
    // The blank entry is there even when the table has no rows.
    CodeItems items{{QString(), QString()}};
    QSqlQuery q = db.query(sql, params);
    while (q.next())
        items.append({q.value(1).toString(), q.value(0).toString()});
    return items;
}
} // namespace

CodeItems employeTypes(Db& db)
{
    return read(db, QStringLiteral("SELECT EmployeTypeID, EmployeTypeName FROM HR_EmployeType"
                                   " ORDER BY EmployeTypeID"));
}

CodeItems leaveTypes(Db& db, bool withIdInCaption)
{
    CodeItems items = read(db, QStringLiteral("SELECT LeaveTypeID, LeaveTypeName FROM HR_LeaveType"
                                              " ORDER BY LeaveTypeID"));
    // Starts at 1 to leave the blank entry alone; {"病假", "03"} becomes "03(病假)", and
    // HrQueryLogic::build cuts the code out again at the bracket.
    if (withIdInCaption)
        for (int i = 1; i < items.size(); ++i)
            items[i].first = items[i].second + u'(' + items[i].first + u')';
    return items;
}

CodeItems waiterLevels(Db& db)
{
    return read(db, QStringLiteral("SELECT WaiterLevelID, WaiterLevelName FROM SN_WaiterLevel"
                                   " ORDER BY WaiterLevelID"));
}

CodeItems initDataNames(Db& db, const QString& itemType)
{
    // The name is selected twice because it serves as both code and caption.
    return read(db,
                QStringLiteral("SELECT ItemName, ItemName FROM HR_InitData WHERE ItemTypeID = :t"
                               " ORDER BY ItemCode"),
                {{QStringLiteral("t"), itemType}});
}

CodeItems accounts(Db& db)
{
    return read(db, QStringLiteral("SELECT AccountID, AccountName FROM CW_Account"
                                   " ORDER BY AccountID"));
}

} // namespace korvane::hrlists
