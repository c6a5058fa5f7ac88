// The day report of one employee and date: which punches are the arrival and departure
// of each period of the day's shift, minutes worked, lateness, early leaving, leave,
// overtime and absence, written as the KQ_DayReportLog row of that employee and date.
// The daily report and the attendance terminals build on this header.
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace korvane {

class Db;

// Minutes of the attendance parameters (KQ_ioConfig), 0 when not set.
struct KqTolerances {
    int iBMax = 0; // after on-duty: still not late
    int iBMin = 0; // after on-duty: still taken as the arrival
    int iFMax = 0; // before on-duty: already taken as the arrival
    int oFMax = 0; // before off-duty: still not early
    int oFMin = 0; // before off-duty: already taken as the departure
    int oBMax = 0; // after off-duty: still taken as the departure
};

// One working period; it takes part only when both of its times were read.
struct KqPeriod {
    std::optional<int> on, off; // minutes since midnight
    bool punchOn = false, punchOff = false;
    bool active() const { return on && off; }
};

struct KqShift {
    QString no;
    bool found = false;
    int minutes = 0; // Bc_times: the length of one working day
    std::array<KqPeriod, 3> periods;
    bool passFlag = false; // ispass
    // Period three runs past midnight.
    bool overnight() const;
};

struct KqLeave {
    bool rest = false;     // the leave type's isXiu 'y'
    bool wholeDay = false; // LeaveState '0'
    int minutes = 0;       // of a partial leave
};

struct KqOverTimeSpan {
    int kind = 0; // 1 ordinary, 2 rest day, 3 holiday, 0 any other
    int minutes = 0;
};

struct DayReportInput {
    KqTolerances tolerances;
    KqShift shift;
    // Times of day in list order: the date's own punches by time, then the following
    // date's (an overnight shift's) by time.
    QList<int> punches;
    QList<KqLeave> leaves;
    QList<KqOverTimeSpan> overtime;
};

struct DayReportFigures {
    std::array<std::optional<int>, 3> start, end; // the punches taken, no punch when empty
    int workTime = 0;
    double workDay = 0;
    std::array<int, 3> overtime{0, 0, 0};
    double qinJiaDay = 0, xiuJiaDay = 0, kuanGongDay = 0;
    int qinJiaTime = 0, xiuJiaTime = 0;
    int chiDaoMinute = 0, chiDaoTimes = 0, zhaoTuiMinute = 0, zhaoTuiTimes = 0;
};

// The figures of one day from its inputs; no database.
DayReportFigures computeDayReport(const DayReportInput& in);

// "HH:mm" of minutes since midnight.
QString minutesToTime(int minutes);

// One employee-day to compute: the date ("yyyy-MM-dd"), the employee, the day's shift
// (empty for none) and the employee's department.
struct DayReportTask {
    QString date, employeSn, bcNo, departmentSn;
};

// Reads the day's data and writes the day row. Parameters and shifts are read once per
// object; build a new one to see changes made to them since.
class DayReport {
public:
    // hotelId: the branch of the operator, for rows created.
    DayReport(Db& db, QString hotelId);

    // Computes and writes the row of the employee and date ("yyyy-MM-dd"); bcNo is the
    // day's shift (empty for none) and departmentSn the employee's department, both kept
    // in the row only when it is created. A time or punch that cannot be read is logged
    // and counts as none. Database errors reach the caller.
    DayReportFigures BuildDayReport(const QString& date, const QString& employeSn,
                                    const QString& bcNo, const QString& departmentSn);

    // The rows of many employee-days (a month of a staff) at once: their data read per
    // table for all of them, the rows written together in one transaction. Figures in
    // the order of the tasks; a task repeated is computed and written once. `computed`
    // hears how many employee-days are computed so far, after each one.
    QList<DayReportFigures>
    BuildDayReports(const QList<DayReportTask>& tasks,
                    const std::function<void(qsizetype computed)>& computed = {});
    // The inputs of the day as read, for the figures above.
    DayReportInput readInput(const QString& date, const QString& employeSn, const QString& bcNo);
    // The same for many employee-days, read per table for all of them.
    QList<DayReportInput> readInputs(const QList<DayReportTask>& tasks);

    // The shift number of the employee's schedule on the date, empty for none.
    static QString scheduledShift(Db& db, const QString& employeSn, const QString& date);

private:
    const KqShift& shift(const QString& bcNo);

    Db& m_db;
    QString m_hotelId;
    std::optional<KqTolerances> m_tolerances;
    QList<KqShift> m_shifts;
};

} // namespace korvane
