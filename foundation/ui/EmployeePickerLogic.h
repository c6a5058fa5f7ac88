// Queries of the department and employee pickers, apart from their windows.
#pragma once

#include "CorpDepartmentTree.h"

#include <optional>

namespace korvane {

class Dataset;
class Db;

struct PickedDepartment {
    QString HotelID, DepartmentSN, DepartmentName;
};

class EmployeePickerLogic {
public:
    explicit EmployeePickerLogic(Db& db) : m_db(db) {}

    // The operator's branch, its sub-branches and their departments; empty without a
    // branch row.
    QList<OrgNode> LoadCorpDepartmentTree(const QString& operatorHotelId);
    // A tree node's data names a branch when it ends with "Corp".
    static bool isBranchNode(const QString& data) { return data.endsWith(QStringLiteral("Corp")); }
    static QString branchOf(const QString& data) { return data.chopped(4); }

    // By help code in any branch when one is typed, else by the chosen node's code; the
    // first row by code.
    std::optional<PickedDepartment> findDepartment(const QString& helpCode,
                                                   const QString& departmentSn);

    // Employees of a branch (HotelID beginning with the code) or of a department and its
    // sub-departments (DepartmentSN beginning with the code), by ShowOrder.
    void openBranchEmployees(Dataset& list, const QString& hotelId);
    void openDepartmentEmployees(Dataset& list, const QString& departmentSn);
    // The employee of a staff number in any branch; false when there is none.
    bool findEmployee(Dataset& row, const QString& employeSn);

private:
    Db& m_db;
};

} // namespace korvane
