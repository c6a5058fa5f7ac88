// Shift schedules (KQ_EmployeBC): one row per employee and month with the shift number of
// each day. The month calendar, the ticked-department condition the browser shares with
// the attendance reports, and the schedule commands, each one transaction.
#pragma once

#include "db/Dataset.h"

#include <QStringList>

#include <array>
#include <stdexcept>

namespace korvane {

class AppContext;

// Days of the month (Gregorian leap years).
int MonthLength(int year, int month);
// "yyyy-MM"; 0 for a text that is no month.
int MonthLength(const QString& yymm);

// Seven rows of seven cells, Sunday first: row 0 is the weekday header (all 0), day 1 in
// row 1 under its weekday, following days to the right and on in the next row; 0 in the
// cells that hold no day.
using MonthGrid = std::array<std::array<int, 7>, 7>;
MonthGrid MonthCalendar(int year, int month);
// "星期日" ... "星期六".
const QStringList& WeekdayNames();

// "column IN (:p0, :p1, ...)" over the ticked keys, their values added to params; "1=2"
// when none is ticked, so nothing is listed until a department is.
QString DepartmentCondition(const QString& column, const QStringList& keys, Params& params,
                            const QString& prefix = QStringLiteral("ckDept"));

// An employee who has a schedule row in the month already; the text is for the operator.
class ScheduleTaken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line of the editor's lists.
struct ScheduleLine {
    QString employeSn, employeName, departmentSn, departmentName, hotelId;
};

class ScheduleLogic {
public:
    explicit ScheduleLogic(AppContext& ctx);

    // The editor's two lists for a tree node (a department code, or a branch code followed
    // by "Corp") and a month: employees without a schedule row under the node, and the
    // node's rows of the month.
    QList<ScheduleLine> unscheduled(const QString& node, const QString& yymm);
    QList<ScheduleLine> scheduled(const QString& node, const QString& yymm);

    // Writes a new row for each employee with the shift on the given days and no other:
    // all or none. Raises ScheduleTaken when an employee already has a row in the month
    // (another department's, or another station's just now).
    void manualSchedule(const QString& yymm, const QList<ScheduleLine>& employees,
                        const QList<int>& days, const QString& bcNo);
    // New rows for the targets with the source's days; false when the source row is gone.
    bool copySchedule(const QString& yymm, const QString& sourceSn,
                      const QList<ScheduleLine>& targets);
    void deleteSchedules(const QString& yymm, const QStringList& employeSns);
    // Exchanges the 31 day columns of the two rows; false when either is missing.
    bool swapSchedules(const QString& yymmA, const QString& snA, const QString& yymmB,
                       const QString& snB);

    // The browser's rows: months from..to, number and name containing the typed texts,
    // employees on the job unless withLeft, departments among the ticked keys.
    void openBrowser(Dataset& rows, const QString& fromMonth, const QString& toMonth,
                     const QString& sn, const QString& name, bool withLeft,
                     const QStringList& departmentKeys);
    // The row of the month and employee, for the change window (update target set).
    void openRow(Dataset& row, const QString& yymm, const QString& sn);
    // Names of the shifts of the row's days (index 0 = day 1): the shift's name,
    // "未设班次名" for a shift without a name or gone, empty for a day without a shift.
    QStringList dayShiftNames(const Dataset& row);
    // The browser's calendar cell text of a day.
    static QString dayText(int day, const QString& shiftName);
    // The seven sheet rows of a listed row as the export writes them.
    QList<QStringList> exportRows(const Dataset& row);

    // The shift name of a number, empty when none.
    QString shiftName(const QString& bcNo);

private:
    QString nodeCondition(const QString& node, const QString& deptColumn,
                          const QString& hotelColumn, Params& params) const;
    AppContext& m_ctx;
    QHash<QString, QString> m_names;
    bool m_namesRead = false;
};

} // namespace korvane
