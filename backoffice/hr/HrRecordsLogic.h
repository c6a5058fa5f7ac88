// The HR records of the lists and their editors: awards and penalties, leave requests,
// department transfers and dimissions.
#pragma once

#include "db/Dataset.h"

#include <QDate>

#include <functional>

namespace korvane {

class AppContext;

struct HrRecordKind {
    QString table, key, monthColumn;
    // Whether approved rows ('y' in isAudit) are closed to change and delete.
    bool audited;
};

// An approval refused because the row is no longer as the approver was shown it;
// nothing was written or paid.
class HrRowChanged : public DbError {
public:
    HrRowChanged();
};

// A transfer or dimission whose employee is gone; nothing was written.
class HrEmployeGone : public DbError {
public:
    HrEmployeGone();
};

class HrRecordsLogic {
public:
    static const HrRecordKind& awards();
    static const HrRecordKind& leaves();
    static const HrRecordKind& transfers();
    static const HrRecordKind& dimissions();

    HrRecordsLogic(AppContext& ctx, Dataset& rows, const HrRecordKind& kind);

    // The rows of today's month (day "-01" to "-31" as text), by the month column.
    void openMonth();
    // The current statement (the month's or a query's) narrowed to a tree node: a
    // company's code + "Corp", or a department code with its sub-departments.
    void filter(const QString& node);
    // Remembers the statement the dataset holds now as the one that filter() narrows.
    void takeStatement();

    bool isApproved() const;
    // Deletes the current row unless it was approved meanwhile; false when refused.
    bool deleteCurrent();

    // Awards.
    void appendAward();
    QString checkAward() const;
    // Marks the row approved and, paid at once, posts it on the account: all in one
    // transaction. Raises (nothing written, the row as it was) when a write fails, and
    // HrRowChanged when another station approved or changed the row since it was read.
    void approveAward();

    // Leave requests.
    void appendLeave();
    // The first failed check: {message, title}; empty message when the row may be saved.
    QPair<QString, QString> checkLeave() const;
    // Approves the leave as it stands in the row (the editor's fields taken first): the
    // checks of a save, its times written "HH:mm" as a save writes them, then approve().
    // Returns the first failed check, nothing written then.
    QPair<QString, QString> approveLeave();
    // Marks the current row approved by the operator today; raises (the row as it was)
    // when the post fails, HrRowChanged when another station approved or changed the
    // row since it was read.
    void approve();

    // Transfers and dimissions: the list's new row, then the editor's save writing the
    // record and the employee in one transaction (HrEmployeGone: the employee was
    // deleted).
    void appendTransfer(const QString& departmentSn);
    void appendDimission(const QString& departmentSn, const QString& departmentName);
    QString checkTransfer() const;
    QString checkDimission() const;
    void saveTransfer(const QString& newTypeId, const QString& newTypeName);
    void saveDimission();

    // Posts a row being edited (upload flag 'n'); a row approved meanwhile raises.
    void savePlain();

    // The employee's type and technician flag, by staff number.
    QPair<QString, QString> employeType(const QString& employeSn);
    QString employeIsWaiter(const QString& employeSn);

    Dataset& rows;

private:
    void postInTransaction(const std::function<void()>& after);
    // Posts the approval of the current row on condition that every column still holds
    // what was shown, not only the ones changed.
    void postAsShown();
    void updateEmploye(const QString& set, Params params);
    // Raises when the row was read approved.
    void refuseApproved();
    // "8:30" as "08:30": the front desk compares leave times as text.
    void normaliseLeaveTimes();
    QString today() const;

    AppContext& m_ctx;
    const HrRecordKind& m_kind;
    QString m_sql;
    Params m_params;
};

} // namespace korvane
