// The staff file: the employee list, the editor's new row, the save (employee, base-salary,
// roster and rotation rows) and the delete, each in one transaction.
#pragma once

#include "db/Dataset.h"

#include <QByteArray>
#include <optional>

namespace korvane {

class AppContext;
class Db;

class EmployeLogic {
public:
    // The rotation states in which a technician is in service or reserved.
    static const QList<int>& busyStates();

    EmployeLogic(AppContext& ctx, Dataset& qryEmploye);

    // node: empty for the operator's company, a company's code + "Corp", or a department
    // code (with its sub-departments). Employees who left only with withLeft.
    void openList(const QString& node, bool withLeft);

    // Appends the new row with its defaults.
    void appendNew();

    struct Extras {
        // Text of the level shown in the editor's list (copied on save).
        QString levelName, typeName;
        // A password typed for the shift card; empty keeps the stored one.
        QString shiftCardPassword;
        // Pictures read from a chosen or captured file; nothing keeps the stored picture.
        std::optional<QByteArray> cardImage, lifePicture;
    };
    // The first failed check's message, empty when the row may be saved.
    QString check() const;
    // Employee, base-salary, roster and rotation rows in one transaction; on a failure
    // the row stays in edit as it was and the error reaches the caller.
    void save(const Extras& extras);

    // Six texts joined by one blank: native place, looks, strength, level, memo, education.
    static QString technicianMemo(const Dataset& row, const QString& levelName);

    enum class DeleteResult { Deleted, Busy, Missing };
    // Deletes the technician's rotation and roster rows, the base-salary row and the
    // employee, unless one rotation row is busy; all or nothing.
    DeleteResult remove(const QString& employeSn);
    static DeleteResult removeEmploye(Db& db, const QString& employeSn);

private:
    AppContext& m_ctx;
    Dataset& m_rows;
};

} // namespace korvane
