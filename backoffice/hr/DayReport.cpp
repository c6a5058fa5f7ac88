/*
 * Works out the attendance figures of employee-days and stores them as rows of KQ_DayReportLog.
 * BuildDayReports drops repeated tasks, readInputs fetches the source rows per batch of employees
 * and sorts them out per task in memory, computeDayReport turns one input into figures without the
 * database, and an upsert writes the results in one transaction. Clock times travel as minutes
 * since midnight and become text again when written. Tasks, inputs and figures are matched by list
 * position, so every stage has to hand on one entry per task.
 */
#include "DayReport.h"

#include "db/Db.h"
#include "db/ErrorLog.h"
#include "services/TextServices.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>

namespace korvane {

namespace {

// The fields have a fixed width with the year first, so dates in this form sort as text just as
// they do as dates. The SQL ranges and the string comparisons in readInputs depend on that.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// A stored time of day as minutes; a blank gives none quietly, text that is no time gives
// none and is logged, so one bad row never ends a run over many days.
std::optional<int> readTime(const QString& text, const char* what, const QString& owner)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    if (const std::optional<QString> t = normalizeTimeOfDay(text))
        return TimeToMinutes(*t);
    qCWarning(lcKorvaneError).noquote()
        << QStringLiteral("day report: %1 of %2 is no time of day: \"%3\"")
               .arg(QLatin1String(what), owner, text);
    return std::nullopt;
}

struct Punch {
    QDate date;
    int minutes = 0;
};

// The number of the digits at [from, from + count), or -1 when one is no digit.
int digits(const QString& t, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        // Callers may ask for digits past the end of a short text and get -1. readPunch relies on
        // this for "2024-05-01 08:5", which passes its length test.
        if (i >= t.size() || !t[i].isDigit())
            return -1;
        n = n * 10 + t[i].digitValue();
    }
    return n;
}

// A terminal's punch text ("yyyy-MM-dd HH:mm:ss", seconds optional, a one-digit hour
// allowed) to the nearest minute, as a date-time of minute precision keeps it: 30 seconds
// and more go up. Read by hand: the date-time parser costs more than the rest of a day.
std::optional<Punch> readPunch(const QString& text)
{
    const QString t = text.trimmed();
    // 15 is the length of the shortest accepted form, "yyyy-MM-dd H:mm". The size is tested first
    // because the index tests read up to position 10.
    if (t.size() < 15 || t[4] != u'-' || t[7] != u'-' || t[10] != u' ')
        return std::nullopt;
    const QDate date(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
    const int colon = t.indexOf(u':', 11);
    const int hourLength = colon - 11;
    if (!date.isValid() || hourLength < 1 || hourLength > 2)
        return std::nullopt;
    const int hour = digits(t, 11, hourLength), minute = digits(t, colon + 1, 2);
    int second = 0;
    // What is left after two minute digits. For "2024-05-01 8:05:30" colon is 12 and the size 18,
    // so rest is 3 and the seconds are read; without seconds it is 0. Other lengths are refused.
    const int rest = int(t.size()) - (colon + 3);
    if (rest == 3 && t[colon + 3] == u':')
        second = digits(t, colon + 4, 2);
    else if (rest != 0)
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // 08:05:29 gives 485 and 08:05:30 gives 486. 23:59:30 gives 1440, which is no minute of the
    // day, so it turns into minute 0 of the next date.
    const int minutes = hour * 60 + minute + (second >= 30 ? 1 : 0);
    if (minutes == 1440)
        return Punch{date.addDays(1), 0};
    return Punch{date, minutes};
}

// Sorted and each time once.
void sortUnique(QList<int>& times)
{
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
}

// The type is matched by its stored name, character for character. Any other name gets 0, and
// computeDayReport then leaves its minutes out of the totals.
int overtimeKind(const QString& type)
{
    if (type == u"普通加班")
        return 1;
    if (type == u"休息日加班")
        return 2;
    if (type == u"节假日加班")
        return 3;
    return 0;
}

} // namespace

// Only the third period can cross midnight. Either the flag says so or the times do: on at 22:00
// (1320) and off at 06:00 (360) puts the end on the next date. An incomplete third period is not
// overnight, even with the flag set.
bool KqShift::overnight() const
{
    const KqPeriod& p = periods[2];
    if (!p.active())
        return false;
    return passFlag || *p.on > *p.off;
}

QString minutesToTime(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

DayReportFigures computeDayReport(const DayReportInput& in)
{
    const KqTolerances& tol = in.tolerances;
    const KqShift& shift = in.shift;
    const int bc = shift.minutes;
    DayReportFigures r;

    // The first punch in list order that fits a window is kept and later ones are ignored, so the
    // order of in.punches decides. One punch may fill several slots if windows overlap. With
    // on-duty at 540, iFMax 60 and iBMin 30, times from 480 to 570 count as the arrival.
    for (const int t : in.punches) {
        for (int n = 0; n < 3; ++n) {
            const KqPeriod& p = shift.periods[n];
            if (!p.active())
                continue;
            if (p.punchOn && !r.start[n] && *p.on - tol.iFMax <= t && t <= *p.on + tol.iBMin)
                r.start[n] = t;
            // A departure is also the first fit, not the last: with off-duty at 1080, oFMin 30 and
            // oBMax 60, punches at 1085 and 1100 give 1085.
            if (p.punchOff && !r.end[n] && *p.off - tol.oFMin <= t && t <= *p.off + tol.oBMax)
                r.end[n] = t;
        }
    }

    int w = 0;
    for (int n = 0; n < 3; ++n) {
        const KqPeriod& p = shift.periods[n];
        if (!p.active() || !p.punchOn || !p.punchOff || !r.start[n] || !r.end[n])
            continue;
        // The departure is a time of the next date, so a day is added: in at 1320 and out at 360
        // gives 1440 + 360 - 1320 = 480. In the other periods a departure not after the arrival
        // adds nothing.
        if (n == 2 && shift.overnight())
            w += 1440 + *r.end[n] - *r.start[n];
        else if (*r.start[n] < *r.end[n])
            w += *r.end[n] - *r.start[n];
    }

    for (int n = 0; n < 3; ++n) {
        const KqPeriod& p = shift.periods[n];
        if (!p.active())
            continue;
        // The tolerance only decides whether lateness counts; once exceeded, the minutes run from
        // the on-duty time itself. On duty at 540 with iBMax 5, a punch at 545 costs nothing and
        // one at 552 counts 12 minutes. Early leaving works the same way with oFMax.
        if (p.punchOn && r.start[n] && *r.start[n] - *p.on > tol.iBMax) {
            r.chiDaoMinute += *r.start[n] - *p.on;
            ++r.chiDaoTimes;
        }
        if (p.punchOff && r.end[n] && *p.off - *r.end[n] > tol.oFMax) {
            r.zhaoTuiMinute += *p.off - *r.end[n];
            ++r.zhaoTuiTimes;
        }
    }

    // Several leaves of one kind on the date add up, to one day at most.
    for (const KqLeave& l : in.leaves) {
        // A whole-day leave is worth one day even when the shift has no length, though it then
        // adds 0 minutes. A partial leave without a shift length keeps its minutes but gets 0
        // days, which avoids a division by zero.
        const int minutes = l.wholeDay ? bc : l.minutes;
        const double day = l.wholeDay ? 1.0 : (bc > 0 ? double(l.minutes) / bc : 0.0);
        double& d = l.rest ? r.xiuJiaDay : r.qinJiaDay;
        int& m = l.rest ? r.xiuJiaTime : r.qinJiaTime;
        // With a day of 480, two leaves of 300 minutes add up to 1.25 days and 600 minutes and are
        // cut to 1.0 and 480. The two kinds are capped separately, so together they may still
        // exceed one day.
        d = std::min(1.0, d + day);
        m += minutes;
        if (bc > 0)
            m = std::min(m, bc);
    }

    for (const KqOverTimeSpan& o : in.overtime)
        if (o.kind >= 1 && o.kind <= 3)
            r.overtime[o.kind - 1] += o.minutes;

    // Presence beyond the shift length is not worked time; overtime comes only from the overtime
    // records. Without a shift length this sets w to 0.
    if (w > bc)
        w = bc;
    double workDay = (w > 0 && bc > 0) ? double(w) / bc : 0.0;
    // Leave is taken off the time between punches. With 480 of 480 minutes present and 120 of
    // leave, workDay goes from 1.0 to 0.75 and w to 360, and no absence remains.
    if (r.qinJiaDay > 0) {
        workDay -= r.qinJiaDay;
        w -= r.qinJiaTime;
    }
    if (r.xiuJiaDay > 0) {
        workDay -= r.xiuJiaDay;
        w -= r.xiuJiaTime;
    }
    // A whole-day leave without punches brings workDay to -1, so it is clamped before the absence
    // is derived from it. Unclamped, that day would come out as 1 - (-1) - 1 = 1 day absent.
    r.workDay = std::max(0.0, workDay);
    r.workTime = std::max(0, w);
    // Within a rounding step of zero is zero, so 1 - 471/480 - ... stays exact enough.
    const double absent = 1.0 - r.workDay - r.qinJiaDay - r.xiuJiaDay;
    r.kuanGongDay = absent > 1e-9 ? absent : 0.0;
    return r;
}

DayReport::DayReport(Db& db, QString hotelId) : m_db(db), m_hotelId(std::move(hotelId)) {}

// The schedule has a row per employee and month with a column per day. 2024-05-09 reads dbc_no9
// where yymm is "2024-05"; the day is not zero-padded. A date that does not parse gives an empty
// result without a query.
QString DayReport::scheduledShift(Db& db, const QString& employeSn, const QString& date)
{
    const QDate d = QDate::fromString(date, DateFormat);
    if (!d.isValid())
        return {};
    // The column is one of 31 fixed names, never text from outside.
    return db
        .scalar(QStringLiteral("SELECT dbc_no%1 FROM KQ_EmployeBC WHERE yymm = :m"
                               " AND EmployeSN = :sn")
                    .arg(d.day()),
                {{QStringLiteral("m"), date.left(7)}, {QStringLiteral("sn"), employeSn}})
        .toString()
        .trimmed();
}

// Returns a reference into m_shifts. A later call may append and move the list, so callers have to
// copy the shift, as readInputs does.
const KqShift& DayReport::shift(const QString& bcNo)
{
    for (const KqShift& s : m_shifts)
        if (s.no == bcNo)
            return s;
    // A number without a row is cached too, with found false and no active period, so it is looked
    // up only once.
    KqShift s;
    s.no = bcNo;
    if (!bcNo.isEmpty()) {
        QSqlQuery q = m_db.query(
            QStringLiteral(
                "SELECT Bc_times, itime1, otime1, lit1, lot1, itime2, otime2, lit2, lot2,"
                " itime3, otime3, lit3, lot3, ispass FROM KQ_BanCi WHERE Bc_no = :no"),
            {{QStringLiteral("no"), bcNo}});
        if (q.next()) {
            s.found = true;
            s.minutes = q.value(0).toInt();
            // Each period takes four columns from index 1: on, off and the two punch flags. Period
            // n = 2 reads 9 to 12, and ispass follows at 13. Changes to the SELECT list have to
            // keep this spacing.
            for (int n = 0; n < 3; ++n) {
                KqPeriod& p = s.periods[n];
                p.on = readTime(q.value(1 + n * 4).toString(), "an on-duty time", bcNo);
                p.off = readTime(q.value(2 + n * 4).toString(), "an off-duty time", bcNo);
                p.punchOn = q.value(3 + n * 4).toString() == u"y";
                p.punchOff = q.value(4 + n * 4).toString() == u"y";
            }
            s.passFlag = q.value(13).toString() == u"y";
        }
    }
    m_shifts.append(s);
    return m_shifts.last();
}

DayReportInput DayReport::readInput(const QString& date, const QString& sn, const QString& bcNo)
{
    return readInputs({{date, sn, bcNo, QString()}}).value(0);
}

namespace {

// One employee's rows of a run, each table in the order its reads walk them.
struct EmployeeRows {
    QStringList punches; // SKDateTime texts
    struct Manual {
        QString date, time;
    };
    QList<Manual> manual;
    struct Leave {
        QString start, end, state, from, to, isXiu;
    };
    QList<Leave> leaves;
    struct Overtime {
        QString date, kind, from, to;
    };
    QList<Overtime> overtime;
};

// Employees per read: keeps a statement's values well under either driver's limit.
constexpr int EmployeesPerRead = 200;

} // namespace

QList<DayReportInput> DayReport::readInputs(const QList<DayReportTask>& tasks)
{
    QList<DayReportInput> result;
    if (tasks.isEmpty())
        return result;
    // Only the row with the lowest ConfigID is used. If there is none, the zeros are kept and the
    // table is not read again by this object.
    if (!m_tolerances) {
        KqTolerances t;
        QSqlQuery q = m_db.query(QStringLiteral(
            "SELECT I_B_MAX, I_B_MIN, O_F_MAX, O_F_MIN, I_F_MAX, O_B_MAX FROM KQ_ioConfig"
            " ORDER BY ConfigID LIMIT 1"));
        if (q.next()) {
            t.iBMax = q.value(0).toInt();
            t.iBMin = q.value(1).toInt();
            t.oFMax = q.value(2).toInt();
            t.oFMin = q.value(3).toInt();
            t.iFMax = q.value(4).toInt();
            t.oBMax = q.value(5).toInt();
        }
        m_tolerances = t;
    }

    // The run's span: from the first date to the day after the last (an overnight shift's
    // punches), and a half-minute before it (what rounds into the first date).
    QDate first, last;
    QStringList employees;
    for (const DayReportTask& t : tasks) {
        const QDate d = QDate::fromString(t.date, DateFormat);
        if (d.isValid()) {
            first = first.isValid() ? std::min(first, d) : d;
            last = last.isValid() ? std::max(last, d) : d;
        }
        employees << t.employeSn;
    }
    employees.removeDuplicates();
    std::sort(employees.begin(), employees.end());
    QHash<QString, EmployeeRows> rows;
    for (qsizetype from = 0; first.isValid() && from < employees.size(); from += EmployeesPerRead) {
        // For tasks from 2024-05-01 to 2024-05-31, punches are read from 2024-04-30 23:59:30 up to
        // 2024-06-01 23:59:30. The span covers all tasks together, so the loop over the tasks has
        // to filter again.
        Params p{{QStringLiteral("from"), first.toString(DateFormat)},
                 {QStringLiteral("to"), last.addDays(1).toString(DateFormat)},
                 {QStringLiteral("pfrom"),
                  first.addDays(-1).toString(DateFormat) + QStringLiteral(" 23:59:30")},
                 {QStringLiteral("pto"),
                  last.addDays(1).toString(DateFormat) + QStringLiteral(" 23:59:30")}};
        QStringList in;
        for (qsizetype i = from; i < std::min(from + EmployeesPerRead, employees.size()); ++i) {
            const QString name = QStringLiteral("e%1").arg(i - from);
            p.insert(name, employees[i]);
            in << u':' + name;
        }
        const QString sns = in.join(u", ");
        // The time order matters: the first punch found for the following date is later taken as
        // its earliest.
        m_db.eachRow(QStringLiteral("SELECT EmployeSN, SKDateTime FROM KQ_HistoryLog"
                                    " WHERE EmployeSN IN (%1) AND SKDateTime >= :pfrom AND"
                                    " SKDateTime < :pto ORDER BY EmployeSN, SKDateTime, MachineNo")
                         .arg(sns),
                     p, [&](const QSqlQuery& r) {
                         rows[r.value(0).toString()].punches << r.value(1).toString();
                     });
        m_db.eachRow(QStringLiteral("SELECT EmployeSN, QkDate, QkTime FROM KQ_HandWrite"
                                    " WHERE EmployeSN IN (%1) AND QkDate >= :from AND QkDate <= :to"
                                    " AND isAudit = 'y' ORDER BY EmployeSN, QkDate, QkTime, OpLsh")
                         .arg(sns),
                     p, [&](const QSqlQuery& r) {
                         rows[r.value(0).toString()].manual.append(
                             {r.value(1).toString(), r.value(2).toString()});
                     });
        // Picks leaves that overlap the span, not just those starting in it. A leave whose type is
        // missing or has no isXiu value comes back as 'n'.
        m_db.eachRow(QStringLiteral(
                         "SELECT l.EmployeSN, l.StartDate, l.EndDate, l.LeaveState, l.StartTime,"
                         " l.EndTime, COALESCE(t.isXiu, 'n') FROM HR_LeaveDetail l"
                         " LEFT JOIN HR_LeaveType t ON t.LeaveTypeID = l.LeaveTypeID"
                         " WHERE l.EmployeSN IN (%1) AND l.StartDate <= :to AND l.EndDate >= :from"
                         " AND l.isAudit = 'y' ORDER BY l.EmployeSN, l.KqID")
                         .arg(sns),
                     p, [&](const QSqlQuery& r) {
                         rows[r.value(0).toString()].leaves.append(
                             {r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                              r.value(4).toString(), r.value(5).toString(), r.value(6).toString()});
                     });
        m_db.eachRow(QStringLiteral("SELECT EmployeSN, JbDate, JbTypeID, JbStartTime, JbEndTime"
                                    " FROM KQ_OverTime WHERE EmployeSN IN (%1) AND JbDate >= :from"
                                    " AND JbDate <= :to AND isAudit = 'y'"
                                    " ORDER BY EmployeSN, JbDate, OpLsh")
                         .arg(sns),
                     p, [&](const QSqlQuery& r) {
                         rows[r.value(0).toString()].overtime.append(
                             {r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                              r.value(4).toString()});
                     });
    }

    for (const DayReportTask& task : tasks) {
        DayReportInput in;
        in.tolerances = *m_tolerances;
        in.shift = shift(task.bcNo);
        const QDate day = QDate::fromString(task.date, DateFormat);
        // An unreadable date still yields an entry, with only tolerances and shift filled, because
        // BuildDayReports pairs inputs with tasks by position.
        if (!day.isValid()) {
            result << in;
            continue;
        }
        // operator[] adds an empty entry for an employee without rows. The reference stays valid
        // because nothing else is inserted into rows during this pass.
        const EmployeeRows& own = rows[task.employeSn];
        const bool overnight = in.shift.overnight();
        const QString& date = task.date;
        const QDate next = day.addDays(1);
        const QString nextText = next.toString(DateFormat);
        const QString owner = task.employeSn + u' ' + date;

        QList<int> mine, following;
        std::optional<int> firstFollowing;
        // From half a minute before the date up to half a minute before its end (or the
        // next date's end): what rounds into the date and, overnight, into the next date.
        const QString lo = day.addDays(-1).toString(DateFormat) + QStringLiteral(" 23:59:30");
        const QString hi = (overnight ? nextText : date) + QStringLiteral(" 23:59:30");
        for (const QString& text : own.punches) {
            if (text < lo || text >= hi)
                continue;
            const std::optional<Punch> at = readPunch(text);
            if (!at) {
                qCWarning(lcKorvaneError).noquote()
                    << QStringLiteral("day report: punch of %1 is no date and time: \"%2\"")
                           .arg(owner, text);
                continue;
            }
            // The rounded date decides, not the one in the text: 2024-04-30 23:59:40 has become
            // minute 0 of 2024-05-01. Of the next date only the first terminal punch is kept,
            // while its readable manual punches all go in for an overnight shift.
            if (at->date == day)
                mine << at->minutes;
            else if (at->date == next && !firstFollowing)
                firstFollowing = at->minutes;
        }
        if (firstFollowing)
            following << *firstFollowing;

        const QString& manualLast = overnight ? nextText : date;
        for (const EmployeeRows::Manual& m : own.manual) {
            if (m.date < date || m.date > manualLast)
                continue;
            if (const std::optional<int> t = readTime(m.time, "a manual punch", owner))
                (m.date == date ? mine : following) << *t;
        }
        sortUnique(mine);
        sortUnique(following);
        // Joined without sorting again: an overnight arrival at 1380 must stay ahead of the next
        // morning's 360, as computeDayReport takes the first fit in list order.
        in.punches = mine + following;

        for (const EmployeeRows::Leave& r : own.leaves) {
            if (r.start > date || r.end < date)
                continue;
            KqLeave l;
            l.wholeDay = r.state == u"0";
            l.rest = r.isXiu != u"n";
            if (!l.wholeDay) {
                // The times apply to each date the leave covers: 09:00 to 11:30 gives 150 minutes
                // on each one. An end before the start, or a time that cannot be read, gives 0.
                const std::optional<int> s = readTime(r.from, "a leave start", owner);
                const std::optional<int> e = readTime(r.to, "a leave end", owner);
                l.minutes = (s && e) ? std::max(0, *e - *s) : 0;
            }
            in.leaves << l;
        }

        for (const EmployeeRows::Overtime& r : own.overtime) {
            if (r.date != date)
                continue;
            KqOverTimeSpan o;
            o.kind = overtimeKind(r.kind);
            const std::optional<int> s = readTime(r.from, "an overtime start", owner);
            const std::optional<int> e = readTime(r.to, "an overtime end", owner);
            o.minutes = (s && e) ? std::max(0, *e - *s) : 0;
            in.overtime << o;
        }
        result << in;
    }
    return result;
}

DayReportFigures DayReport::BuildDayReport(const QString& date, const QString& sn,
                                           const QString& bcNo, const QString& departmentSn)
{
    return BuildDayReports({{date, sn, bcNo, departmentSn}}).value(0);
}

QList<DayReportFigures> DayReport::BuildDayReports(const QList<DayReportTask>& tasks,
                                                   const std::function<void(qsizetype)>& computed)
{
    // A repeated employee-day once, as its last mention has it: one statement may not
    // change a row twice.
    QList<DayReportTask> once;
    QHash<std::pair<QString, QString>, qsizetype> at;
    for (const DayReportTask& t : tasks) {
        const std::pair<QString, QString> key{t.employeSn, t.date};
        if (auto it = at.constFind(key); it != at.cend()) {
            // The later task takes over the earlier one's position, so the indexes already stored
            // in the hash stay right.
            once[it.value()] = t;
        } else {
            at.insert(key, once.size());
            once << t;
        }
    }
    const QList<DayReportInput> inputs = readInputs(once);
    QList<DayReportFigures> figures;
    // All figures are ready before the transaction opens, so an exception from a read or from the
    // callback leaves nothing written. The callback counts distinct employee-days, which may be
    // fewer than the tasks passed in.
    for (const DayReportInput& in : inputs) {
        figures << computeDayReport(in);
        if (computed)
            computed(figures.size());
    }

    const auto slot = [](const std::optional<int>& t) {
        return t ? minutesToTime(*t) : QStringLiteral("");
    };
    constexpr int RowsPerStatement = 200;
    Db::Transaction tx(m_db);
    for (qsizetype from = 0; from < once.size(); from += RowsPerStatement) {
        Params p{{QStringLiteral("hotel"), EmptyIfNull(m_hotelId)}};
        QStringList rows;
        for (qsizetype i = from; i < std::min(from + RowsPerStatement, once.size()); ++i) {
            const DayReportTask& t = once[i];
            const DayReportFigures& r = figures[i];
            const QString n = QString::number(i - from);
            // These 24 values are matched to the INSERT's columns by position, with HotelID,
            // isTransfer and isBackup after them. A full statement binds 200 * 24 + 1 = 4801
            // values.
            const std::pair<const char*, QVariant> values[] = {
                {"sn", t.employeSn},
                {"d", t.date},
                {"dept", EmptyIfNull(t.departmentSn)},
                {"bc", EmptyIfNull(t.bcNo)},
                {"s1", slot(r.start[0])},
                {"s2", slot(r.start[1])},
                {"s3", slot(r.start[2])},
                {"e1", slot(r.end[0])},
                {"e2", slot(r.end[1])},
                {"e3", slot(r.end[2])},
                {"wt", r.workTime},
                {"wd", r.workDay},
                {"j1", r.overtime[0]},
                {"j2", r.overtime[1]},
                {"j3", r.overtime[2]},
                {"qd", r.qinJiaDay},
                {"qt", r.qinJiaTime},
                {"xd", r.xiuJiaDay},
                {"xt", r.xiuJiaTime},
                {"kg", r.kuanGongDay},
                {"cm", r.chiDaoMinute},
                {"ct", r.chiDaoTimes},
                {"zm", r.zhaoTuiMinute},
                {"zt", r.zhaoTuiTimes}};
            QStringList binds;
            for (const auto& [name, value] : values) {
                // The row number is appended to the name, so no name may equal another one
                // followed by digits. A value called "d1" in row 0 would collide with "d" in row
                // 10, both giving "d10".
                const QString key = QLatin1String(name) + n;
                p.insert(key, value);
                binds << u':' + key;
            }
            // On a conflict isTransfer goes back to 'n', while isBackup and HotelID keep what the
            // row holds.
            rows << u'(' + binds.join(u", ") + QStringLiteral(", :hotel, 'n', 'n')");
        }
        // A second station computing the same day rewrites the figures; the row's first
        // department and shift stay.
        m_db.exec(
            QStringLiteral(
                "INSERT INTO KQ_DayReportLog (EmployeSN, KqDate, DepartmentSN, bc_no, StartTime1,"
                " StartTime2, StartTime3, EndTime1, EndTime2, EndTime3, WorkTime, WorkDay,"
                " Jbtime1, Jbtime2, Jbtime3, QinJiaday, QinJiaTime, XiuJiaday, XiuJiaTime,"
                " KuanGongday, ChiDaoMinute, ChiDaoTimes, ZhaoTuiMinute, ZhaoTuiTimes, HotelID,"
                " isTransfer, isBackup) VALUES %1"
                " ON CONFLICT (EmployeSN, KqDate) DO UPDATE SET StartTime1 = excluded.StartTime1,"
                " StartTime2 = excluded.StartTime2, StartTime3 = excluded.StartTime3,"
                " EndTime1 = excluded.EndTime1, EndTime2 = excluded.EndTime2,"
                " EndTime3 = excluded.EndTime3, WorkTime = excluded.WorkTime,"
                " WorkDay = excluded.WorkDay, Jbtime1 = excluded.Jbtime1,"
                " Jbtime2 = excluded.Jbtime2, Jbtime3 = excluded.Jbtime3,"
                " QinJiaday = excluded.QinJiaday, QinJiaTime = excluded.QinJiaTime,"
                " XiuJiaday = excluded.XiuJiaday, XiuJiaTime = excluded.XiuJiaTime,"
                " KuanGongday = excluded.KuanGongday, ChiDaoMinute = excluded.ChiDaoMinute,"
                " ChiDaoTimes = excluded.ChiDaoTimes, ZhaoTuiMinute = excluded.ZhaoTuiMinute,"
                " ZhaoTuiTimes = excluded.ZhaoTuiTimes, isTransfer = 'n'")
                .arg(rows.join(u", ")),
            p);
    }
    tx.commit();

    // Back to the caller's list: a repeated task gets the figures of its one computed entry each
    // time.
    QList<DayReportFigures> out;
    for (const DayReportTask& t : tasks)
        out << figures[at.value({t.employeSn, t.date})];
    return out;
}

} // namespace korvane
