/*
 * Opens, extends and shortens one list of HR_InitData in a Dataset owned by the caller. openList
 * comes first, since the other two work on the loaded rows. A new entry stays unposted, which lets
 * the caller complete it before posting.
 */
#include "GuestAttributeLogic.h"

#include "db/Dataset.h"

namespace korvane {

void GuestAttributeLogic::openList(Dataset& list, const QString& itemTypeId)
{
    list.close();
    // The table has no key of its own; a row is named by its list, code and name.
    list.setUpdateTarget(
        QStringLiteral("HR_InitData"),
        {QStringLiteral("ItemTypeID"), QStringLiteral("ItemCode"), QStringLiteral("ItemName")});
    list.open(QStringLiteral("SELECT ItemCode, ItemName, ItemTypeID, isTransfer, isBackup"
                             " FROM HR_InitData WHERE ItemTypeID = :type"
                             " ORDER BY ItemCode, ItemName"),
              {{QStringLiteral("type"), itemTypeId}});
}

void GuestAttributeLogic::appendEntry(Dataset& list, const QString& itemTypeId, const QString& name,
                                      const QDateTime& now)
{
    list.append();
    // 14:05:09.123 becomes "140509123", so codes made here sort by the time of day.
    list.setValue(QStringLiteral("ItemCode"), now.toString(QStringLiteral("HHmmsszzz")));
    list.setValue(QStringLiteral("ItemName"), name);
    list.setValue(QStringLiteral("ItemTypeID"), itemTypeId);
    list.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    list.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
}

bool GuestAttributeLogic::removeByName(Dataset& list, const QString& name)
{
    // Stops at the first match, so of several equal names one goes per call. The row is made
    // current first because remove() takes no row of its own.
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.valueAt(r, QStringLiteral("ItemName"))
                .toString()
                .compare(name, Qt::CaseInsensitive) == 0) {
            list.setRow(r);
            list.remove();
            return true;
        }
    }
    return false;
}

} // namespace korvane
