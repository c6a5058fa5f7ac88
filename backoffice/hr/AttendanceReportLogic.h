// The attendance report queries: the employees of a day that the daily report computes,
// the day rows, the monthly summary and one employee's month, and the punch log. Typed
// values are parameters; departments are the ticked tree keys (nothing without one).
#pragma once

#include "db/Dataset.h"

#include <QStringList>

namespace korvane {

// The typed part of a report search.
struct ReportFilter {
    QString from, to; // dates "yyyy-MM-dd" or months "yyyy-MM"; empty: no bound
    QString employeSn, employeName;
    bool withLeft = false;
    QStringList departments;
};

struct DayEmployee {
    QString employeSn, departmentSn, bcNo;
};

// A day row drawn in red: late, early or absent for at least half a day.
bool IsAbnormalDay(int chiDaoTimes, int zhaoTuiTimes, double kuanGongDay);

class AttendanceReportLogic {
public:
    explicit AttendanceReportLogic(Db& db) : m_db(db) {}

    // Employees still employed on the date (no leaving date, or a later one) matching the
    // typed number and name in the ticked departments, by number, with the day's shift.
    QList<DayEmployee> employeesOfDay(const QString& date, const ReportFilter& f);

    struct DayFlags {
        bool late = false, early = false, absent = false;
    };
    void openDayRows(Dataset& rows, const ReportFilter& f, const DayFlags& flags);
    // Months of the day rows added up per department and employee.
    void openSummary(Dataset& rows, const ReportFilter& f);
    void openMonth(Dataset& rows, const QString& yymm, const QString& employeSn);
    // The punches, the staff number matched exactly.
    void openPunchLog(Dataset& rows, const ReportFilter& f);

private:
    Db& m_db;
};

} // namespace korvane
