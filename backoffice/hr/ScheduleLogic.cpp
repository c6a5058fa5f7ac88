/*
 * Keeps monthly shift plans as one KQ_EmployeBC row per employee and month, with a column for each
 * of 31 days. Employees of a tree node are listed with or without a plan; plans are then inserted,
 * copied, deleted or swapped, each operation in one transaction. For display, rows are opened into
 * a dataset, and the day texts and the export grid are made from it with shift names that stay
 * cached until the next open. Day numbers and columns start at 1, while lists of days start at
 * index 0.
 */
#include "ScheduleLogic.h"

#include "app/AppContext.h"
#include "services/TextServices.h"

#include <QDate>
#include <QSqlQuery>

namespace korvane {

namespace {

QString dayColumn(int day)
{
    return QStringLiteral("dbc_no%1").arg(day);
}

// "dbc_no1, dbc_no2, ..., dbc_no31", each with an optional prefix.
QString dayColumns(const QString& prefix = {})
{
    QStringList c;
    for (int d = 1; d <= 31; ++d)
        c << prefix + dayColumn(d);
    return c.join(QStringLiteral(", "));
}

// Null and empty count as on the job, so an employee is excluded by another value such as 'n'. A
// query using this text must give HR_Employe the alias e, and the brackets keep the ORs together
// beside an AND.
const QString OnJob = QStringLiteral("(e.isOnline = 'y' OR e.isOnline IS NULL OR e.isOnline = '')");

// Reads by position: the query must select number, name, department key, department name and hotel
// in this order.
QList<ScheduleLine> lines(QSqlQuery& q)
{
    QList<ScheduleLine> out;
    while (q.next())
        out << ScheduleLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString()};
    return out;
}

// Works inside the caller's transaction. The hotel is passed apart from e because a copy takes the
// source row's hotel, not the target's own.
void insertRow(Db& db, const QString& yymm, const ScheduleLine& e, const QString& hotelId,
               const QStringList& days)
{
    Params p{{QStringLiteral("m"), yymm},
             {QStringLiteral("sn"), e.employeSn},
             {QStringLiteral("name"), EmptyIfNull(e.employeName)},
             {QStringLiteral("dept"), EmptyIfNull(e.departmentSn)},
             {QStringLiteral("deptName"), EmptyIfNull(e.departmentName)},
             {QStringLiteral("hotel"), EmptyIfNull(hotelId)}};
    QStringList values;
    // The 31 parameters are bound whatever the list's length, since value(d - 1) gives an empty
    // text past its end.
    for (int d = 1; d <= 31; ++d) {
        values << QStringLiteral(":d%1").arg(d);
        p.insert(QStringLiteral("d%1").arg(d), EmptyIfNull(days.value(d - 1)));
    }
    // The key refuses a second row of the employee and month: another department's, or
    // one another station wrote since the list was read.
    const int n = db.exec(QStringLiteral("INSERT INTO KQ_EmployeBC (yymm, EmployeSN, EmployeName,"
                                         " DepartmentSN, DepartmentName, HotelId, isTransfer,"
                                         " isBackup, %1) VALUES (:m, :sn, :name, :dept, :deptName,"
                                         " :hotel, 'n', 'n', %2) ON CONFLICT (yymm, EmployeSN) DO NOTHING")
                              .arg(dayColumns(), values.join(QStringLiteral(", "))),
                          p);
    // The exception leaves the caller before its commit, so one clash refuses the whole batch. The
    // same employee listed twice in a batch clashes as well.
    if (n == 0)
        throw ScheduleTaken((QStringLiteral("员工[") + e.employeName + QStringLiteral("]在[") + yymm +
                             QStringLiteral("]已有排班,请先删除或改班!"))
                                .toUtf8()
                                .toStdString());
}

// The index of day 1 in the result: 1 in copySchedule, where the hotel comes before it, and 0 in
// swapSchedules.
QStringList readDays(QSqlQuery& q, int first)
{
    QStringList days;
    for (int d = 0; d < 31; ++d)
        days << q.value(first + d).toString();
    return days;
}

} // namespace

int MonthLength(int year, int month)
{
    switch (month) {
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        // By the Gregorian rule 2024 and 2000 have 29 days, but 1900 has 28.
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
        return (month >= 1 && month <= 12) ? 31 : 0;
    }
}

int MonthLength(const QString& yymm)
{
    // Adding a day lets Qt check the text: 2024-02 gives 29, while 2024-13 is no date and gives 0.
    const QDate d = QDate::fromString(yymm + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? MonthLength(d.year(), d.month()) : 0;
}

MonthGrid MonthCalendar(int year, int month)
{
    MonthGrid g{};
    const QDate first(year, month, 1);
    if (!first.isValid())
        return g;
    // Counts cells from the Sunday that begins the first week, so column 0 is Sunday. March 2024
    // starts on a Friday: day 1 has cell 5 and goes to g[1][5], day 3 to g[2][0] and day 31, cell
    // 35, to g[6][0]. The highest possible cell is 36, so days stay within rows 1 to 6 and the
    // other cells remain 0.
    int cell = first.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    for (int d = 1; d <= MonthLength(year, month); ++d, ++cell)
        g[1 + cell / 7][cell % 7] = d;
    return g;
}

const QStringList& WeekdayNames()
{
    // Starts with Sunday to match the columns of MonthCalendar.
    static const QStringList n{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    return n;
}

QString DepartmentCondition(const QString& column, const QStringList& keys, Params& params,
                            const QString& prefix)
{
    // No department means no rows rather than all of them, and it avoids an empty IN list, which
    // is not standard SQL.
    if (keys.isEmpty())
        return QStringLiteral("1=2");
    QStringList names;
    for (int i = 0; i < keys.size(); ++i) {
        // Two keys with prefix k give IN (:k0, :k1). The prefix must keep these names apart from
        // others already in params.
        const QString name = prefix + QString::number(i);
        params.insert(name, keys[i]);
        names << u':' + name;
    }
    return column + QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + u')';
}

ScheduleLogic::ScheduleLogic(AppContext& ctx) : m_ctx(ctx) {}

QString ScheduleLogic::nodeCondition(const QString& node, const QString& deptColumn,
                                     const QString& hotelColumn, Params& params) const
{
    // A node ending in Corp is matched against the hotel column without that suffix: 01Corp finds
    // hotels whose key starts with 01. Another node is matched against the department column,
    // where the prefix also takes in longer keys that begin with it.
    const bool company = node.endsWith(QStringLiteral("Corp"));
    params.insert(QStringLiteral("node"), LikeLiteral(company ? node.chopped(4) : node) + u'%');
    return (company ? hotelColumn : deptColumn) + QStringLiteral(" LIKE :node ESCAPE '!'");
}

QList<ScheduleLine> ScheduleLogic::unscheduled(const QString& node, const QString& yymm)
{
    Params p{{QStringLiteral("m"), yymm}};
    const QString onEmploye = nodeCondition(node, QStringLiteral("e.DepartmentSN"), QStringLiteral("e.HotelID"), p);
    const QString onRow = nodeCondition(node, QStringLiteral("b.DepartmentSN"), QStringLiteral("b.HotelId"), p);
    // A plan counts here if its own row lies under the node. An employee whose row for the month
    // belongs to a department elsewhere is therefore still listed, and inserting a plan for that
    // employee ends in ScheduleTaken.
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT e.EmployeSN, e.EmployeName, e.DepartmentSN, e.DepartmentName, e.HotelID"
                       " FROM HR_Employe e WHERE %1 AND %2 AND NOT EXISTS (SELECT 1 FROM KQ_EmployeBC b"
                       " WHERE b.yymm = :m AND b.EmployeSN = e.EmployeSN AND %3) ORDER BY e.EmployeSN")
            .arg(OnJob, onEmploye, onRow),
        p);
    return lines(q);
}

QList<ScheduleLine> ScheduleLogic::scheduled(const QString& node, const QString& yymm)
{
    Params p{{QStringLiteral("m"), yymm}};
    const QString onRow = nodeCondition(node, QStringLiteral("b.DepartmentSN"), QStringLiteral("b.HotelId"), p);
    // The left join keeps plans whose employee record does not exist, while those of employees no
    // longer on the job drop out. The node is matched against the department stored in the plan,
    // which can differ from the one in HR_Employe.
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT b.EmployeSN, b.EmployeName, b.DepartmentSN, b.DepartmentName, b.HotelId"
                       " FROM KQ_EmployeBC b LEFT JOIN HR_Employe e ON e.EmployeSN = b.EmployeSN"
                       " WHERE b.yymm = :m AND %1 AND (e.EmployeSN IS NULL OR %2) ORDER BY b.EmployeSN")
            .arg(onRow, OnJob),
        p);
    return lines(q);
}

void ScheduleLogic::manualSchedule(const QString& yymm, const QList<ScheduleLine>& employees,
                                   const QList<int>& days, const QString& bcNo)
{
    QStringList values;
    // Days past the end of the month are dropped: day 30 asked for in 2024-02 stays blank, as the
    // limit is 29. A malformed month has length 0 and leaves all days blank. The one list serves
    // all the employees.
    for (int d = 1; d <= 31; ++d)
        values << (days.contains(d) && d <= MonthLength(yymm) ? bcNo : QString());
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    for (const ScheduleLine& e : employees)
        insertRow(db, yymm, e, e.hotelId, values);
    tx.commit();
}

bool ScheduleLogic::copySchedule(const QString& yymm, const QString& sourceSn,
                                 const QList<ScheduleLine>& targets)
{
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    const Params key{{QStringLiteral("m"), yymm}, {QStringLiteral("sn"), sourceSn}};
    // Held until the copies are in, so a change window posting meanwhile waits.
    db.lockRows(QStringLiteral("SELECT yymm FROM KQ_EmployeBC WHERE yymm = :m AND EmployeSN = :sn"), key);
    QSqlQuery q = db.query(QStringLiteral("SELECT HotelId, %1 FROM KQ_EmployeBC WHERE yymm = :m"
                                          " AND EmployeSN = :sn").arg(dayColumns()),
                           key);
    // Without a source row nothing is inserted and the result is false. A source listed among its
    // own targets raises ScheduleTaken, because its row exists.
    if (!q.next())
        return false;
    const QString hotel = q.value(0).toString();
    const QStringList days = readDays(q, 1);
    for (const ScheduleLine& t : targets)
        insertRow(db, yymm, t, hotel, days);
    tx.commit();
    return true;
}

void ScheduleLogic::deleteSchedules(const QString& yymm, const QStringList& sns)
{
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    // A number without a row for the month matches nothing and does not stop the others.
    for (const QString& sn : sns)
        db.exec(QStringLiteral("DELETE FROM KQ_EmployeBC WHERE yymm = :m AND EmployeSN = :sn"),
                {{QStringLiteral("m"), yymm}, {QStringLiteral("sn"), sn}});
    tx.commit();
}

bool ScheduleLogic::swapSchedules(const QString& yymmA, const QString& snA, const QString& yymmB,
                                  const QString& snB)
{
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    const Params both{{QStringLiteral("ma"), yymmA}, {QStringLiteral("sa"), snA},
                      {QStringLiteral("mb"), yymmB}, {QStringLiteral("sb"), snB}};
    // Both rows are taken, in key order, before either is read: two swaps over a shared
    // row then run one after the other.
    db.lockRows(QStringLiteral("SELECT yymm FROM KQ_EmployeBC WHERE (yymm = :ma AND EmployeSN = :sa)"
                               " OR (yymm = :mb AND EmployeSN = :sb) ORDER BY yymm, EmployeSN"),
                both);
    const auto read = [&](const QString& m, const QString& sn) -> std::optional<QStringList> {
        QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM KQ_EmployeBC WHERE yymm = :m AND EmployeSN = :sn")
                                   .arg(dayColumns()),
                               {{QStringLiteral("m"), m}, {QStringLiteral("sn"), sn}});
        if (!q.next())
            return std::nullopt;
        return readDays(q, 0);
    };
    // Both rows are read before either is written, since the first write replaces the days that
    // the second one needs. A missing row on either side ends the swap with nothing changed.
    const std::optional<QStringList> a = read(yymmA, snA), b = read(yymmB, snB);
    if (!a || !b)
        return false;
    const auto write = [&](const QString& m, const QString& sn, const QStringList& days) {
        QStringList sets;
        Params p{{QStringLiteral("m"), m}, {QStringLiteral("sn"), sn}};
        for (int d = 1; d <= 31; ++d) {
            sets << dayColumn(d) + QStringLiteral(" = :d%1").arg(d);
            p.insert(QStringLiteral("d%1").arg(d), EmptyIfNull(days.value(d - 1)));
        }
        // Just the day columns change places; name, department and hotel stay with their rows. The
        // transfer mark returns to 'n', the value insertRow gives a new row.
        db.exec(QStringLiteral("UPDATE KQ_EmployeBC SET %1, isTransfer = 'n' WHERE yymm = :m"
                               " AND EmployeSN = :sn").arg(sets.join(QStringLiteral(", "))),
                p);
    };
    write(yymmA, snA, *b);
    write(yymmB, snB, *a);
    tx.commit();
    return true;
}

void ScheduleLogic::openBrowser(Dataset& rows, const QString& fromMonth, const QString& toMonth,
                                const QString& sn, const QString& name, bool withLeft,
                                const QStringList& departmentKeys)
{
    Params p{{QStringLiteral("from"), fromMonth},
             {QStringLiteral("to"), toMonth},
             {QStringLiteral("sn"), LikeContaining(sn)},
             {QStringLiteral("name"), LikeContaining(name)}};
    const QString depts = DepartmentCondition(QStringLiteral("b.DepartmentSN"), departmentKeys, p);
    rows.setDb(&m_ctx.branch());
    rows.close();
    // Months compare as text, which follows time because they are zero-padded: 2024-09 sorts
    // before 2024-10. The inner join leaves out plans without an employee record, unlike
    // scheduled().
    rows.open(QStringLiteral("SELECT b.* FROM KQ_EmployeBC b JOIN HR_Employe e ON e.EmployeSN = b.EmployeSN"
                             " WHERE b.yymm >= :from AND b.yymm <= :to AND b.EmployeSN LIKE :sn ESCAPE '!'"
                             " AND b.EmployeName LIKE :name ESCAPE '!' AND %1 AND %2"
                             " ORDER BY b.yymm, b.EmployeSN")
                  .arg(withLeft ? QStringLiteral("1=1") : OnJob, depts),
              p);
    // Makes the next shiftName read the shift table again, so a renamed shift shows after
    // reopening.
    m_namesRead = false;
}

void ScheduleLogic::openRow(Dataset& row, const QString& yymm, const QString& sn)
{
    row.setDb(&m_ctx.branch());
    row.setUpdateTarget(QStringLiteral("KQ_EmployeBC"), {QStringLiteral("yymm"), QStringLiteral("EmployeSN")});
    row.close();
    row.open(QStringLiteral("SELECT * FROM KQ_EmployeBC WHERE yymm = :m AND EmployeSN = :sn"),
             {{QStringLiteral("m"), yymm}, {QStringLiteral("sn"), sn}});
    m_namesRead = false;
}

QString ScheduleLogic::shiftName(const QString& bcNo)
{
    // The first lookup loads the whole table, so the 31 lookups of a month cost one query. The
    // flag is set after the loop, so a read that throws is tried again on the next call.
    if (!m_namesRead) {
        m_names.clear();
        QSqlQuery q = m_ctx.branch().query(QStringLiteral("SELECT Bc_no, Bc_nm FROM KQ_BanCi ORDER BY Bc_no"));
        while (q.next())
            m_names.insert(q.value(0).toString(), q.value(1).toString());
        m_namesRead = true;
    }
    return m_names.value(bcNo);
}

QStringList ScheduleLogic::dayShiftNames(const Dataset& row)
{
    QStringList names;
    if (row.isEmpty())
        return names;
    for (int d = 1; d <= 31; ++d) {
        const QString no = row.text(dayColumn(d)).trimmed();
        // The blank entry keeps day d at index d - 1. A shift number without a name gets a
        // placeholder further down, so it stays distinct from a day without a shift.
        if (no.isEmpty()) {
            names << QString();
            continue;
        }
        const QString n = shiftName(no);
        names << (n.isEmpty() ? QStringLiteral("未设班次名") : n);
    }
    return names;
}

QString ScheduleLogic::dayText(int day, const QString& shiftName)
{
    // The extra space makes a one-digit day as wide as a two-digit one: 5 (未排班) beside 12(未排班).
    return QString::number(day) + (day < 10 ? QStringLiteral(" (") : QStringLiteral("(")) +
           (shiftName.isEmpty() ? QStringLiteral("未排班") : shiftName) + u')';
}

QList<QStringList> ScheduleLogic::exportRows(const Dataset& row)
{
    const QString yymm = row.text(QStringLiteral("yymm"));
    QList<QStringList> out{{QStringLiteral("月份:"), yymm, QStringLiteral("姓名:"),
                            row.text(QStringLiteral("EmployeName")), QStringLiteral("部门:"),
                            row.text(QStringLiteral("DepartmentName")), QStringLiteral("<周六>")}};
    const QDate first = QDate::fromString(yymm + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // A month that does not parse gives a grid of zeros, so the export still has its heading and
    // six week rows, with blank cells.
    const MonthGrid g = first.isValid() ? MonthCalendar(first.year(), first.month()) : MonthGrid{};
    const QStringList names = dayShiftNames(row);
    for (int r = 1; r < 7; ++r) {
        QStringList cells;
        // The day number less 1 is its index in names. If names is empty, value() gives an empty
        // text and dayText writes 未排班.
        for (int c = 0; c < 7; ++c)
            cells << (g[r][c] ? dayText(g[r][c], names.value(g[r][c] - 1)) : QString());
        out << cells;
    }
    return out;
}

} // namespace korvane
