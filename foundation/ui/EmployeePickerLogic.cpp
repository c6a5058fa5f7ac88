/*
 * Runs the pickers' lookups on the database handed to the constructor, with typed and selected
 * codes passed as bound parameters. Department lookups return a value, while employee queries fill
 * a dataset the caller owns and can reuse. Employee lists match by code prefix, single lookups by
 * the exact code.
 */
#include "EmployeePickerLogic.h"

#include "db/Dataset.h"

namespace korvane {

QList<OrgNode> EmployeePickerLogic::LoadCorpDepartmentTree(const QString& operatorHotelId)
{
    return CorpDepartmentTree(m_db).load(operatorHotelId);
}

std::optional<PickedDepartment> EmployeePickerLogic::findDepartment(const QString& helpCode,
                                                                    const QString& departmentSn)
{
    // A help code makes the node irrelevant. If several departments share it, the one with the
    // lowest DepartmentSN is returned.
    QSqlQuery q = helpCode.isEmpty()
                      ? m_db.query(QStringLiteral("SELECT HotelID, DepartmentSN, DepartmentName"
                                                  " FROM HR_Department WHERE DepartmentSN = :sn"
                                                  " ORDER BY DepartmentSN"),
                                   {{QStringLiteral("sn"), departmentSn}})
                      : m_db.query(QStringLiteral("SELECT HotelID, DepartmentSN, DepartmentName"
                                                  " FROM HR_Department WHERE BmHlpCode = :code"
                                                  " ORDER BY DepartmentSN"),
                                   {{QStringLiteral("code"), helpCode}});
    if (!q.next())
        return std::nullopt;
    return PickedDepartment{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

void EmployeePickerLogic::openBranchEmployees(Dataset& list, const QString& hotelId)
{
    list.close();
    // The prefix length comes from the code itself: "01" gives n = 2, which matches HotelID "01"
    // and "0103" but not "1001".
    list.open(QStringLiteral("SELECT * FROM HR_Employe WHERE SUBSTR(HotelID, 1, :n) = :code"
                             " ORDER BY showOrder, EmployeSN"),
              {{QStringLiteral("n"), int(hotelId.size())}, {QStringLiteral("code"), hotelId}});
}

void EmployeePickerLogic::openDepartmentEmployees(Dataset& list, const QString& departmentSn)
{
    list.close();
    list.open(
        QStringLiteral("SELECT * FROM HR_Employe WHERE SUBSTR(DepartmentSN, 1, :n) = :code"
                       " ORDER BY showOrder, EmployeSN"),
        {{QStringLiteral("n"), int(departmentSn.size())}, {QStringLiteral("code"), departmentSn}});
}

// On success the row stays open in the caller's dataset, ready to be read.
bool EmployeePickerLogic::findEmployee(Dataset& row, const QString& employeSn)
{
    row.close();
    row.open(QStringLiteral("SELECT * FROM HR_Employe WHERE EmployeSN = :sn"),
             {{QStringLiteral("sn"), employeSn}});
    return !row.isEmpty();
}

} // namespace korvane
