// The HR base lists: companies, departments (codes three characters a level), employee
// and leave types and the named lists of HR_InitData, all numbered from one counter.
#pragma once

#include "db/Dataset.h"

#include <QDate>
#include <optional>

namespace korvane {

class Db;

// The next free child code under parent (empty: a top-level code), from the highest
// child already there; nothing when the parent has 999 children.
std::optional<QString> NextDepartmentCode(Db& db, const QString& parent);

struct HrList {
    QString pageName, caption, gridTitle;
    QString table, idField, nameField;
    // HR_InitData lists only.
    QString itemType;
};

class HrOtherLogic {
public:
    // The eight lists in page order after the company and department pages.
    static const QList<HrList>& lists();

    HrOtherLogic(Db& db, Dataset& qryCorp, Dataset& qryDepartment);

    // The id of a new list entry: operator's company + "Emp", yymmdd, four digits, one
    // counter for all lists.
    QString nextListId(const QString& hotelId, const QDate& today);
    void openList(Dataset& rows, const HrList& list);
    // Appends an entry with its id (and list key, or isXiu 'n').
    void appendListRow(Dataset& rows, const HrList& list, const QString& hotelId,
                       const QDate& today);

    void openCorp(const QString& hotelId);
    void openDepartment(const QString& departmentSn);
    // Appends a department under parent; false when the parent is full.
    bool appendDepartment(const QString& parent, const QString& hotelId);

    enum class DeleteResult { Deleted, HasEmployees };
    // The department with all its sub-departments, unless one employee (on the job or
    // not) belongs to any of them.
    DeleteResult deleteDepartment(const QString& departmentSn);

    Dataset& qryCorp;
    Dataset& qryDepartment;

private:
    Db& m_db;
};

} // namespace korvane
