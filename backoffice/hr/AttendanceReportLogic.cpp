/*
 * Builds and runs the SQL behind the attendance reports. Small helpers turn a ReportFilter into
 * conditions and add their values to one Params, which goes to the query together with the joined
 * text. They rely on fixed table aliases: r for the log rows and e for HR_Employe. employeesOfDay
 * returns a list to compute from, while the other methods reopen a Dataset that the caller owns.
 */
#include "AttendanceReportLogic.h"

#include "DayReport.h"
#include "ScheduleLogic.h"
#include "db/Db.h"
#include "services/TextServices.h"

#include <QDate>

#include <cmath>

namespace korvane {

namespace {

// An employee whose isOnline is null or blank counts as on the job; only another value, such as
// 'n', drops the row. The alias e must be HR_Employe in the query that uses it.
const QString ReportOnJob = QStringLiteral("(e.isOnline = 'y' OR e.isOnline IS NULL OR e.isOnline = '')");

// "column >= :from AND column <= :to" for the bounds that are set, cut to the bound's
// length so a month bound compares months.
QString reportBounds(const QString& column, const ReportFilter& f, Params& p)
{
    // With from "2024-03" the text is SUBSTR(column, 1, 7) >= :from, which 2024-03-15 meets.
    // Cutting also keeps the last day whole: a punch at "2024-03-15 08:01" is cut to "2024-03-15"
    // and so still passes a to of "2024-03-15".
    QStringList parts;
    if (!f.from.isEmpty()) {
        parts << QStringLiteral("SUBSTR(%1, 1, %2) >= :from").arg(column).arg(f.from.size());
        p.insert(QStringLiteral("from"), f.from);
    }
    if (!f.to.isEmpty()) {
        parts << QStringLiteral("SUBSTR(%1, 1, %2) <= :to").arg(column).arg(f.to.size());
        p.insert(QStringLiteral("to"), f.to);
    }
    // Without bounds the result is 1=1, so that callers can join it with AND without testing for
    // an empty condition.
    return parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QStringLiteral(" AND "));
}

// The number and name conditions, with their values put into p. With exactNumber an empty number
// adds no condition, and sn is then left unbound because the text has no :sn. Otherwise number and
// name are both matched as contained text, with '!' as the escape sign.
QString typedConditions(const ReportFilter& f, Params& p, bool exactNumber)
{
    p.insert(QStringLiteral("name"), LikeContaining(f.employeName));
    if (exactNumber) {
        if (f.employeSn.isEmpty())
            return QStringLiteral("e.EmployeName LIKE :name ESCAPE '!'");
        p.insert(QStringLiteral("sn"), f.employeSn);
        return QStringLiteral("r.EmployeSN = :sn AND e.EmployeName LIKE :name ESCAPE '!'");
    }
    p.insert(QStringLiteral("sn"), LikeContaining(f.employeSn));
    return QStringLiteral("r.EmployeSN LIKE :sn ESCAPE '!' AND e.EmployeName LIKE :name ESCAPE '!'");
}

} // namespace

// lround rounds halves away from zero, so 0.5 of an absent day gives 1 and marks the row, while
// 0.4 gives 0 and does not. A single late arrival or early departure is enough by itself.
bool IsAbnormalDay(int chiDaoTimes, int zhaoTuiTimes, double kuanGongDay)
{
    return chiDaoTimes > 0 || zhaoTuiTimes > 0 || std::lround(kuanGongDay) > 0;
}

// The date alone decides who counts as employed: the filter's from, to and withLeft are not read.
// Dates are compared as text, and someone whose leaving date is the day itself is no longer
// included.
QList<DayEmployee> AttendanceReportLogic::employeesOfDay(const QString& date, const ReportFilter& f)
{
    Params p{{QStringLiteral("d"), date},
             {QStringLiteral("m"), date.left(7)},
             {QStringLiteral("sn"), LikeContaining(f.employeSn)},
             {QStringLiteral("name"), LikeContaining(f.employeName)}};
    const QString depts = DepartmentCondition(QStringLiteral("e.DepartmentSN"), f.departments, p);
    // For "2024-03-05" the schedule row is that of yymm "2024-03" and the column is dbc_no5,
    // without a leading zero. A date that does not parse selects '' instead, so the query keeps
    // its three columns and the shift comes back empty.
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    // The day's shift comes with its employee: the column is one of 31 fixed names.
    const QString shift =
        day.isValid() ? QStringLiteral("b.dbc_no%1").arg(day.day()) : QStringLiteral("''");
    // The left join keeps employees who have no schedule for the month; their shift is null and
    // becomes an empty bcNo. Both texts go in through one arg call, so a percent sign inside the
    // department condition is not taken for a placeholder.
    QSqlQuery q = m_db.query(
        QStringLiteral(
            "SELECT e.EmployeSN, e.DepartmentSN, %2 FROM HR_Employe e"
            " LEFT JOIN KQ_EmployeBC b ON b.yymm = :m AND b.EmployeSN = e.EmployeSN"
            " WHERE (e.ServerEndDate IS NULL OR e.ServerEndDate = '' OR e.ServerEndDate > :d)"
            " AND e.EmployeSN LIKE :sn ESCAPE '!' AND e.EmployeName LIKE :name ESCAPE '!' AND %1"
            " ORDER BY e.EmployeSN")
            .arg(depts, shift),
        p);
    QList<DayEmployee> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString().trimmed()});
    return out;
}

// Departments are matched on the day row's own DepartmentSN, while the name shown is the
// employee's present one. After a transfer, old days are therefore still found under the
// department stored with them.
void AttendanceReportLogic::openDayRows(Dataset& rows, const ReportFilter& f, const DayFlags& flags)
{
    Params p;
    // Each helper adds its values to p as its text is built. The entries of a braced list are
    // evaluated from left to right, so p is complete before the query below uses it.
    QStringList where{reportBounds(QStringLiteral("r.KqDate"), f, p), typedConditions(f, p, false),
                      DepartmentCondition(QStringLiteral("r.DepartmentSN"), f.departments, p)};
    if (!f.withLeft)
        where << ReportOnJob;
    // The flags are joined with AND: late and early ticked together leave only days that were
    // both. The absent flag takes any amount above 0, so a day with 0.3 is listed although
    // IsAbnormalDay does not mark it.
    if (flags.late)
        where << QStringLiteral("r.ChiDaoTimes > 0");
    if (flags.early)
        where << QStringLiteral("r.ZhaoTuiTimes > 0");
    if (flags.absent)
        where << QStringLiteral("r.KuanGongday > 0");
    rows.setDb(&m_db);
    rows.close();
    // An inner join to HR_Employe drops day rows without an employee, and the name condition needs
    // that table too. The shift is a left join, so a day whose shift is blank or no longer defined
    // still appears, without a shift name.
    rows.open(QStringLiteral("SELECT r.KqDate AS Kqdate, e.DepartmentName, r.EmployeSN, e.EmployeName, b.Bc_nm AS bc_nm,"
                             " r.bc_no, r.WorkDay, r.WorkTime, r.Jbtime1, r.Jbtime2, r.Jbtime3, r.KuanGongday,"
                             " r.QinJiaday, r.QinJiaTime, r.XiuJiaday, r.XiuJiaTime, r.ChiDaoMinute, r.ChiDaoTimes,"
                             " r.ZhaoTuiMinute, r.ZhaoTuiTimes, r.StartTime1, r.EndTime1, r.StartTime2,"
                             " r.EndTime2, r.StartTime3, r.EndTime3"
                             " FROM KQ_DayReportLog r JOIN HR_Employe e ON e.EmployeSN = r.EmployeSN"
                             " LEFT JOIN KQ_BanCi b ON b.Bc_no = r.bc_no"
                             " WHERE %1 ORDER BY r.EmployeSN, r.KqDate")
                  .arg(where.join(QStringLiteral(" AND "))),
              p);
}

// The month is the first seven characters of KqDate. An employee with 10 work days in "2024-03"
// and 12 in "2024-04" gives two rows; a change of department within a month splits that month as
// well, since the day rows' DepartmentSN is part of the group.
void AttendanceReportLogic::openSummary(Dataset& rows, const ReportFilter& f)
{
    Params p;
    QStringList where{reportBounds(QStringLiteral("r.KqDate"), f, p), typedConditions(f, p, false),
                      DepartmentCondition(QStringLiteral("r.DepartmentSN"), f.departments, p)};
    if (!f.withLeft)
        where << ReportOnJob;
    QStringList sums;
    // Each sum keeps its column's name, so the summary grid can use the same field list as the
    // daily one. A figure added there must be added here too.
    for (const char* c : {"WorkDay", "WorkTime", "Jbtime1", "Jbtime2", "Jbtime3", "KuanGongday", "QinJiaday",
                          "QinJiaTime", "XiuJiaday", "XiuJiaTime", "ChiDaoMinute", "ChiDaoTimes", "ZhaoTuiMinute",
                          "ZhaoTuiTimes"})
        sums << QStringLiteral("SUM(r.%1) AS %1").arg(QLatin1String(c));
    rows.setDb(&m_db);
    rows.close();
    rows.open(QStringLiteral("SELECT SUBSTR(r.KqDate, 1, 7) AS yymm, r.DepartmentSN, r.EmployeSN, e.DepartmentName,"
                             " e.EmployeName, %1"
                             " FROM KQ_DayReportLog r JOIN HR_Employe e ON e.EmployeSN = r.EmployeSN WHERE %2"
                             " GROUP BY SUBSTR(r.KqDate, 1, 7), r.DepartmentSN, r.EmployeSN, e.DepartmentName,"
                             " e.EmployeName ORDER BY yymm, r.EmployeSN, r.DepartmentSN")
                  .arg(sums.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
              p);
}

// Reads one employee's days of a month, with yymm "2024-03" becoming the pattern "2024-03%".
// LikeLiteral escapes wildcard signs in the value, so only the added percent sign works as one.
// Departments are not looked at: the whole month comes back even if the summary split it.
void AttendanceReportLogic::openMonth(Dataset& rows, const QString& yymm, const QString& employeSn)
{
    rows.setDb(&m_db);
    rows.close();
    rows.open(QStringLiteral("SELECT KqDate AS Kqdate, WorkDay, WorkTime, Jbtime1, Jbtime2, Jbtime3, KuanGongday,"
                             " QinJiaday, QinJiaTime, XiuJiaday, XiuJiaTime, ChiDaoMinute, ChiDaoTimes, ZhaoTuiMinute,"
                             " ZhaoTuiTimes FROM KQ_DayReportLog WHERE EmployeSN = :sn AND KqDate LIKE :m ESCAPE '!'"
                             " ORDER BY KqDate"),
              {{QStringLiteral("sn"), employeSn}, {QStringLiteral("m"), LikeLiteral(yymm) + u'%'}});
}

// Here r is the punch table, and departments go by the employee's present one. The filter's
// withLeft is not read, so punches of people who have left are listed as well.
void AttendanceReportLogic::openPunchLog(Dataset& rows, const ReportFilter& f)
{
    Params p;
    const QStringList where{reportBounds(QStringLiteral("r.SKDateTime"), f, p), typedConditions(f, p, true),
                            DepartmentCondition(QStringLiteral("e.DepartmentSN"), f.departments, p)};
    rows.setDb(&m_db);
    rows.close();
    // Joining text with NULL gives NULL in SQL, so the department name falls back from
    // HR_Department to the employee's copy and then to ''. The left join to KQ_Machine keeps
    // punches whose terminal is not in the registry, with an empty machine name and address.
    rows.open(QStringLiteral("SELECT r.EmployeSN || '(' || e.EmployeName || ')' AS EmployeName,"
                             " e.DepartmentSN || '(' || COALESCE(d.DepartmentName, e.DepartmentName, '') || ')'"
                             " AS DepartmentName, r.SKDateTime, m.MachineName, m.IPaddress AS IPAddress"
                             " FROM KQ_HistoryLog r JOIN HR_Employe e ON e.EmployeSN = r.EmployeSN"
                             " LEFT JOIN HR_Department d ON d.DepartmentSN = e.DepartmentSN"
                             " LEFT JOIN KQ_Machine m ON m.MachineID = r.MachineNo"
                             " WHERE %1 ORDER BY r.EmployeSN, r.SKDateTime")
                  .arg(where.join(QStringLiteral(" AND "))),
              p);
}

} // namespace korvane
