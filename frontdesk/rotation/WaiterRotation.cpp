/*
 * Keeps the technicians' places in the SN_WaiterGroupOrder queues as services start, end, are
 * cancelled or come back, along with room beds, shift-card balances and commission. A start writes
 * the service onto his row, may move him to the tail, and spreads it to his other queues. An end
 * or cancel picks a placement from the settings, carries it out in his queue and passes it on to
 * the others. SvrOrder minus MvSvrOrder is the place a busy row returns to. Placement methods open
 * a SettingsScope, then a transaction, then lock the queues before reading places; nested calls
 * share the cached settings and lock memory.
 */
#include "WaiterRotation.h"

#include "app/Clock.h"
#include "db/Db.h"
#include "services/BusinessDate.h"

#include <QSet>

namespace korvane {

namespace {

// Written into SvrShift when a row is released. The engine itself tests SvrStatus = 0 for
// idleness, so this text and the status have to be written together.
const QString Idle = QStringLiteral("空闲");
const QString Y = QStringLiteral("y");
const QString N = QStringLiteral("n");

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Compares whole texts, case included, after decoding the literals as UTF-8. The shift kinds
// overlap as substrings (点钟 is part of 点钟加钟), so a contains test would mix a first clock with its
// add-clock.
bool in(const QString& v, std::initializer_list<const char*> set)
{
    for (const char* s : set)
        if (v == QString::fromUtf8(s))
            return true;
    return false;
}

// The three add-clock kinds of a rotation or skip-card clock.
bool isPlainAddKind(const QString& s)
{
    // A narrower set than isAddClockKind: 点钟加钟, Call钟加钟 and 留牌加钟 are left out. The rule values
    // "WP" and "LP" apply to this set, while "FL" applies to the six kinds.
    return in(s, {"加钟", "跳牌加钟", "轮钟加钟"});
}

// The SQL twin of isBusy. Both have to hold the same codes: the C++ side computes a row's new
// displacement and the SQL side writes it, so a code added to one alone would make writeRuns store
// something else than its steps say.
const QString BusyList = QStringLiteral("(1, 3, 6, 88, 99)");

// The tail placement in a queue in its usual shape (Place::usual): the rows behind the
// technician's old place :k move up one, a busy row's displacement shrinking with it, an
// idle row's 0, and he takes the last number :n with his status, displacement and service
// fields; one statement for what the walk would write.
const QString TailInShape =
    QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = CASE WHEN WaiterCode = :t THEN "
                   "CAST(:n AS INTEGER) WHEN SvrOrder > CAST(:k AS INTEGER) THEN SvrOrder - 1 "
                   "ELSE SvrOrder END, MvSvrOrder = CASE WHEN WaiterCode = :t THEN "
                   "CAST(:mv AS INTEGER) WHEN SvrStatus NOT IN ") +
    BusyList +
    QStringLiteral(
        " THEN 0 WHEN SvrOrder > CAST(:k AS INTEGER) THEN MvSvrOrder - 1 ELSE MvSvrOrder END, "
        "SvrStatus = CASE WHEN WaiterCode = :t THEN CAST(:st AS INTEGER) ELSE SvrStatus END, "
        "SvrShift = CASE WHEN WaiterCode = :t THEN :s ELSE SvrShift END, OldSvrShift = CASE "
        "WHEN WaiterCode = :t THEN :os ELSE OldSvrShift END, SvrTime = CASE WHEN WaiterCode = "
        ":t THEN :tm ELSE SvrTime END, SvrRoomID = CASE WHEN WaiterCode = :t THEN :r ELSE "
        "SvrRoomID END, SvrHandID = CASE WHEN WaiterCode = :t THEN :h ELSE SvrHandID END, "
        "Memo = CASE WHEN WaiterCode = :t THEN :m ELSE Memo END WHERE WaiterGroupID = :q AND "
        "(WaiterCode = :t OR SvrOrder > CAST(:k AS INTEGER) OR (SvrStatus NOT IN ") +
    BusyList + QStringLiteral(" AND MvSvrOrder <> 0))");

// The values of a service written onto a technician's queue row.
template <typename Fields>
Params serviceParams(int status, const Fields& f, const QString& queue, const QString& technician)
{
    // In this set :t is the time and :w the technician. TailInShape and placeLast bind :t to the
    // technician and :tm to the time, so the two parameter sets cannot be exchanged.
    return {{QStringLiteral("st"), status},     {QStringLiteral("s"), f.shift},
            {QStringLiteral("os"), f.oldShift}, {QStringLiteral("t"), f.time},
            {QStringLiteral("r"), f.room},      {QStringLiteral("h"), f.hand},
            {QStringLiteral("m"), f.memo},      {QStringLiteral("q"), queue},
            {QStringLiteral("w"), technician}};
}

} // namespace

// One queue row as the placement walks need it. The service fields (room, time, memo) are not
// read, because the walks move rows without touching them.
struct WaiterRotation::Row {
    QString code;
    int order = 0;
    // How far the row has moved from its original place since the service began, as order minus
    // original place: order 8 with mv 5 means he came from 3. It is kept at 0 for rows that are
    // not busy.
    int mv = 0;
    int status = 0;
    // The SvrShift of his last finished service as releaseRow stored it. ReleaseToHead and
    // PlaceAddClockFirst rank the rows by it; RenumberQueue does not need it and leaves it empty.
    QString oldShift;
};

// A technician's row together with facts about his whole queue, read in one query. It describes
// the queue at the moment of reading, so it may be used only under the queue lock and before
// anything writes to that queue.
struct WaiterRotation::Place {
    Row row;
    // The number of rows in the queue, his own included. In a usual queue this is also the last
    // number, which is why placeLast can take it as his new place.
    int rows = 0;
    bool usual = false;
};

// One operation sees one set of rules: the settings are checked once per outermost call
// (against the stamp the queue lock brings along, or read again) and kept between calls
// while their stamp stays. The queue rows an operation took stay taken until its
// transaction ends, so within it they are taken once.
class SettingsScope {
public:
    // The depth counts nested scopes, since the public operations call one another. Declare the
    // scope before the transaction: locals are destroyed in reverse order, so the transaction
    // object is gone before the scope forgets the locks taken in it.
    explicit SettingsScope(WaiterRotation& r) : m_r(r) { ++m_r.m_depth; }
    ~SettingsScope()
    {
        // Only the outermost scope clears the marks. If an inner one did, the rest of the outer
        // operation could load changed settings halfway through and would take the same locks
        // again. The loaded settings themselves stay, for the next operation to compare by stamp.
        if (--m_r.m_depth == 0) {
            m_r.m_settingsChecked = false;
            m_r.m_lockedFor.clear();
            m_r.m_lockedGroups.clear();
        }
    }

private:
    WaiterRotation& m_r;
};

WaiterRotation::WaiterRotation(Db& db, Clock& clock, QString moduleCode)
    : m_db(db), m_clock(clock), m_module(std::move(moduleCode))
{
}

// Inside a scope the first call loads the settings, unless the stamp check has already vouched for
// them, and later calls return the same copy. Outside a scope each call loads afresh. The
// reference points into the member, so a later load changes what a caller still holds.
const RotationSettings& WaiterRotation::settings()
{
    if (!m_settings || !m_settingsChecked || m_depth == 0) {
        m_settings = RotationSettings::load(m_db, m_module);
        m_settingsChecked = m_depth > 0;
    }
    return *m_settings;
}

// Called with the stamp that came along with the queue lock, so a full load is needed only when
// the settings changed since the last operation. Once the settings count as checked, a later stamp
// is ignored: one operation must not start under one rule and finish under another.
void WaiterRotation::checkSettingsStamp(const QString& stamp)
{
    if (m_depth == 0 || m_settingsChecked)
        return;
    if (!m_settings || m_settings->stamp != stamp)
        m_settings = RotationSettings::load(m_db, m_module);
    m_settingsChecked = true;
}

// Only rows with these codes carry a displacement. Codes used elsewhere, such as 4, 55, 77 or 118,
// are neither idle nor busy here, and the renumbering sets their displacement to 0.
bool WaiterRotation::isBusy(int status)
{
    return status == 1 || status == 3 || status == 6 || status == 88 || status == 99;
}

// The boards ask these of every row they draw: the texts are made once.
bool WaiterRotation::isAddClockKind(const QString& s)
{
    // The same six texts appear again as addKinds in decide, where they are counted in the order
    // lines. Change the two lists together.
    static const QStringList kinds{S("加钟"),     S("点钟加钟"), S("Call钟加钟"),
                                   S("留牌加钟"), S("跳牌加钟"), S("轮钟加钟")};
    return kinds.contains(s);
}

bool WaiterRotation::isPriorityKind(const QString& s)
{
    // ReleaseToHead asks this of a row's last shift: a row whose last service was one of these
    // stays ahead of the technician being put at the head.
    static const QStringList kinds{S("点钟"),       S("点钟加钟"), S("Call钟"),
                                   S("Call钟加钟"), S("留牌"),     S("留牌加钟")};
    return kinds.contains(s);
}

// Maps a shift text to the busy status of a row; anything unknown, an empty text included, becomes
// 1. Each add-clock shares the code of its first clock, unlike spreadStatus, where 点钟加钟 gives 1
// instead of 3.
int WaiterRotation::ServiceStatusOfShift(const QString& s)
{
    if (in(s, {"点钟", "点钟加钟"}))
        return 3;
    if (in(s, {"Call钟", "Call钟加钟"}))
        return 6;
    if (in(s, {"留牌", "留牌加钟"}))
        return 99;
    return 1;
}

QString WaiterRotation::nowTime() const
{
    return m_clock.now().toString(QStringLiteral("HH:mm"));
}

// Returns nothing when he does not stand in that queue. The release methods use this to leave the
// queue untouched, instead of making room for somebody who is not there.
std::optional<WaiterRotation::Row> WaiterRotation::readRow(const QString& queue,
                                                           const QString& technician)
{
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT WaiterCode, SvrOrder, MvSvrOrder, SvrStatus, OldSvrShift "
                       "FROM SN_WaiterGroupOrder WHERE WaiterGroupID = :q AND WaiterCode = :w"),
        {{QStringLiteral("q"), queue}, {QStringLiteral("w"), technician}});
    if (!q.next())
        return std::nullopt;
    return Row{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
               q.value(4).toString()};
}

// The sub-select judges the whole queue while the outer select reads his row, so one query gives
// both. Orders 1, 2, 3, 4 are usual; 1, 2, 4 are not, because the largest number 4 differs from
// the count 3; 1, 2, 2 fail on the distinct count. His own status is left out of the test because
// placeLast rewrites his row in either case.
std::optional<WaiterRotation::Place> WaiterRotation::readPlace(const QString& queue,
                                                               const QString& technician)
{
    // Usual: numbered 1..n without gap or repeat, and no row but perhaps his on leave, day
    // off or suspended, so renumbering only closes up his place.
    QSqlQuery q = m_db.query(
        QStringLiteral(
            "SELECT r.WaiterCode, r.SvrOrder, r.MvSvrOrder, r.SvrStatus, r.OldSvrShift, s.n, "
            "s.usual FROM SN_WaiterGroupOrder r, (SELECT COUNT(*) AS n, CASE WHEN COUNT(*) = "
            "COUNT(DISTINCT SvrOrder) AND MIN(SvrOrder) = 1 AND MAX(SvrOrder) = COUNT(*) AND "
            "SUM(CASE WHEN WaiterCode <> :w AND SvrStatus IN (2, 5, 66) THEN 1 ELSE 0 END) = 0 "
            "THEN 1 ELSE 0 END AS usual FROM SN_WaiterGroupOrder WHERE WaiterGroupID = :q) s "
            "WHERE r.WaiterGroupID = :q AND r.WaiterCode = :w"),
        {{QStringLiteral("q"), queue}, {QStringLiteral("w"), technician}});
    if (!q.next())
        return std::nullopt;
    return Place{Row{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                     q.value(3).toInt(), q.value(4).toString()},
                 q.value(5).toInt(), q.value(6).toInt() == 1};
}

// The whole list is read before it is returned, so the callers can rewrite the queues while
// looping over it. The order by queue is the same as that of the locks.
QStringList WaiterRotation::otherQueues(const QString& queue, const QString& technician)
{
    QStringList out;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT WaiterGroupID FROM SN_WaiterGroupOrder WHERE WaiterCode = :w "
                       "AND WaiterGroupID <> :q ORDER BY WaiterGroupID"),
        {{QStringLiteral("q"), queue}, {QStringLiteral("w"), technician}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

namespace {

// The queues a technician stands in or is rostered for, and :g; in key order, so two
// stations taking overlapping queues cannot each hold one the other waits for.
const QString QueuesOf = QStringLiteral(
    " FROM SN_WaiterGroup WHERE WaiterGroupID = :g OR WaiterGroupID IN (SELECT WaiterGroupID "
    "FROM SN_WaiterGroupOrder WHERE WaiterCode = :w) OR WaiterGroupID IN (SELECT WaiterGroupID "
    "FROM SN_WaiterGroupBanCi WHERE WaiterCode = :w) ORDER BY WaiterGroupID");

} // namespace

// Locks rows of SN_WaiterGroup, not the queue rows, so one row stands for a whole queue and also
// holds back changes to the other technicians in it. The group is added for a queue he neither
// stands in nor is rostered for.
void WaiterRotation::LockQueues(Db& db, const QString& technician, const QString& group)
{
    // SQLite's write transaction holds the whole file.
    db.lockRows(QStringLiteral("SELECT WaiterGroupID") + QueuesOf,
                {{QStringLiteral("g"), group}, {QStringLiteral("w"), technician}});
}

// Takes the locks for the technician's queues plus the given one, and checks the cached settings
// with the stamp read in the same statement. An empty queue text means his own queues are enough.
// Call it before reading any place, since numbers read earlier may be out of date once the lock is
// granted.
void WaiterRotation::lockQueuesOf(const QString& technician, const QString& queue)
{
    // Both conditions are needed to remember a lock: the transaction is what holds it, and the
    // scope is what clears the memory afterwards. Without either, the rows are requested again on
    // each call.
    const bool inOperation = m_depth > 0 && m_db.inTransaction();
    // Both sets have to match. Having locked the technician's queues does not cover a further
    // queue passed in by name, so that case goes to the database again.
    if (inOperation && m_lockedFor.contains(technician) &&
        (queue.isEmpty() || m_lockedGroups.contains(queue)))
        return;
    // The same rows as LockQueues; the settings' stamp rides along (a sub-select, so the
    // config row itself is not taken).
    static const QString sql =
        QStringLiteral("SELECT WaiterGroupID, ") + RotationSettings::stampSql() + QueuesOf;
    QSqlQuery q = m_db.selectForUpdate(sql, {{QStringLiteral("g"), queue},
                                             {QStringLiteral("w"), technician},
                                             {QStringLiteral("m"), m_module}});
    QString stamp;
    QStringList groups;
    while (q.next()) {
        groups << q.value(0).toString();
        stamp = q.value(1).toString();
    }
    q.finish();
    if (!inOperation)
        return;
    m_lockedFor.insert(technician);
    for (const QString& g : std::as_const(groups))
        m_lockedGroups.insert(g);
    // Without a matching group no stamp was read. Comparing the empty text would force a load
    // here; instead settings() loads when the rules are first asked for.
    if (!groups.isEmpty())
        checkSettingsStamp(stamp);
}

// Prefers the row of module 'CY' and otherwise takes the first by MokuanID, so the result is the
// same on each call however many modules are registered. ChargeWaiterShiftCard builds its log key
// on it.
QString WaiterRotation::hotelId()
{
    return m_db
        .scalar(QStringLiteral("SELECT HotelID FROM Sys_System ORDER BY CASE WHEN MokuanID = "
                               "'CY' THEN 0 ELSE 1 END, MokuanID LIMIT 1"))
        .toString();
}

// Writes an individual new number and displacement per row, for PlaceAddClockFirst, where
// neighbouring rows can move by different distances. Each code may occur once in the list. An
// empty list writes nothing.
void WaiterRotation::writeNumbers(const QString& queue, const QList<NumberChange>& changes)
{
    // One statement per hundred rows instead of one per row: a renumbering touches most of
    // a queue. The text is built from fixed fragments; every value is bound.
    constexpr qsizetype Chunk = 100;
    for (qsizetype from = 0; from < changes.size(); from += Chunk) {
        // The parameter names start again at 0 in each chunk, so 250 changes become statements
        // with 100, 100 and 50 rows, and full chunks have the same text.
        const qsizetype to = std::min(changes.size(), from + Chunk);
        QString orders, mvs, olds, codes;
        Params p{{QStringLiteral("q"), queue}};
        for (qsizetype i = from; i < to; ++i) {
            const NumberChange& c = changes.at(i);
            const QString n = QString::number(i - from);
            p.insert(QStringLiteral("c") + n, c.code);
            p.insert(QStringLiteral("o") + n, c.order);
            p.insert(QStringLiteral("m") + n, c.mv);
            // These CASE lists need no ELSE because the WHERE clause admits just the codes listed
            // in them. If the WHERE were widened, the other rows would get NULL as their number.
            orders += QStringLiteral(" WHEN :c%1 THEN CAST(:o%1 AS INTEGER)").arg(n);
            mvs += QStringLiteral(" WHEN :c%1 THEN CAST(:m%1 AS INTEGER)").arg(n);
            // Only rows that are not busy bring an old number. The ELSE added further down keeps
            // OldSvrOrder as it is for the busy rows written by the same statement.
            if (c.oldOrder) {
                p.insert(QStringLiteral("p") + n, *c.oldOrder);
                olds += QStringLiteral(" WHEN :c%1 THEN CAST(:p%1 AS INTEGER)").arg(n);
            }
            codes += (i > from ? QStringLiteral(", :c") : QStringLiteral(":c")) + n;
        }
        QString sql = QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = CASE WaiterCode") +
                      orders + QStringLiteral(" END, MvSvrOrder = CASE WaiterCode") + mvs +
                      QStringLiteral(" END");
        if (!olds.isEmpty())
            sql += QStringLiteral(", OldSvrOrder = CASE WaiterCode") + olds +
                   QStringLiteral(" ELSE OldSvrOrder END");
        sql += QStringLiteral(" WHERE WaiterGroupID = :q AND WaiterCode IN (") + codes + u')';
        m_db.exec(sql, p);
    }
}

// Turns a walk's steps into few updates by joining neighbours that move by the same distance. If
// he leaves place 3 of 6, the steps 4 to 3, 5 to 4 and 6 to 5 share the distance -1 and become one
// statement. The steps have to be in the order SvrOrder, WaiterCode, because a run is written as
// the range between its first and last row.
void WaiterRotation::writeRuns(const QString& queue, const QString& technician,
                               const QList<Step>& steps)
{
    qsizetype i = 0;
    while (i < steps.size()) {
        // An unchanged step ends a run. The update works on a range, so a row inside it that
        // should stay would be moved along with its neighbours.
        if (!steps.at(i).changed) {
            ++i;
            continue;
        }
        // The distance can be 0 when the number stays and just the displacement differs, as with
        // an idle row still holding an old one. The update then leaves SvrOrder alone and clears
        // MvSvrOrder.
        const int d = steps.at(i).newOrder - steps.at(i).order;
        qsizetype j = i;
        while (j + 1 < steps.size() && steps.at(j + 1).changed &&
               steps.at(j + 1).newOrder - steps.at(j + 1).order == d)
            ++j;
        // The walks leave out the technician and the rows with status 2, 5 or 66, yet these can
        // lie inside the range, so the WHERE clause excludes them again. Comparing the code next
        // to the order separates rows that share a number at either end of the run.
        m_db.exec(
            QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = SvrOrder + :d, "
                           "MvSvrOrder = CASE WHEN SvrStatus IN ") +
                BusyList +
                QStringLiteral(" THEN MvSvrOrder + :d ELSE 0 END WHERE WaiterGroupID = :q "
                               "AND WaiterCode <> :t AND SvrStatus NOT IN (2, 5, 66) "
                               "AND (SvrOrder > :o1 OR (SvrOrder = :o1 AND WaiterCode >= :c1)) "
                               "AND (SvrOrder < :o2 OR (SvrOrder = :o2 AND WaiterCode <= :c2))"),
            {{QStringLiteral("d"), d},
             {QStringLiteral("q"), queue},
             {QStringLiteral("t"), technician},
             {QStringLiteral("o1"), steps.at(i).order},
             {QStringLiteral("c1"), steps.at(i).code},
             {QStringLiteral("o2"), steps.at(j).order},
             {QStringLiteral("c2"), steps.at(j).code}});
        i = j + 1;
    }
}

// Numbers the other rows of the queue from first on and returns the next free number, without
// writing the technician's own row; placeLast does that with the result. With others at 1, 2 (on
// leave), 4 and 5, the leave row keeps 2, the rest become 1, 3 and 4, and 5 is returned.
int WaiterRotation::RenumberQueue(const QString& queue, const QString& technician, int first)
{
    Db::Transaction tx(m_db);
    lockQueuesOf(technician, queue);
    QList<Row> rows;
    QSet<int> reserved;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT WaiterCode, SvrOrder, MvSvrOrder, SvrStatus FROM "
                       "SN_WaiterGroupOrder WHERE WaiterGroupID = :q AND WaiterCode <> :w "
                       "ORDER BY SvrOrder, WaiterCode"),
        {{QStringLiteral("q"), queue}, {QStringLiteral("w"), technician}});
    while (q.next()) {
        Row r{
            q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), {}};
        // Rows on leave, on a day off or suspended keep their numbers; the others are
        // numbered around them, so no two rows share a number.
        if (r.status == 2 || r.status == 5 || r.status == 66)
            reserved.insert(r.order);
        else
            rows << r;
    }
    int n = first;
    QList<Step> steps;
    for (const Row& r : std::as_const(rows)) {
        while (reserved.contains(n))
            ++n;
        // Keeps order minus displacement the same, so a busy row still knows its original place. A
        // row at 6 with displacement 2 came from 4; renumbered to 5 it gets 5 + 2 - 6 = 1, and 5 -
        // 1 is again 4.
        const int mv = isBusy(r.status) ? n + r.mv - r.order : 0;
        steps.append({r.code, r.order, n, n != r.order || mv != r.mv});
        ++n;
    }
    // The number handed back must not belong to a row that keeps its place either, so the reserved
    // ones are skipped once more after the last step.
    while (reserved.contains(n))
        ++n;
    writeRuns(queue, technician, steps);
    tx.commit();
    return n;
}

// Tells whether the settings leave him where he is when the service starts. 点钟 and Call钟 are
// recognised by the new shift, the 留牌 kinds by the old shift, since only the old one says whether
// it was 场内 or 场外. Where this is true the start does no tail move.
bool WaiterRotation::staysInPlace(const QString& shift, const QString& oldShift)
{
    const RotationSettings& s = settings();
    return (in(shift, {"点钟", "点钟加钟"}) && s.DianZhongShift == Placement::Original) ||
           (in(shift, {"Call钟", "Call钟加钟"}) && s.CallZhongShift == Placement::Original) ||
           (in(oldShift, {"场内留牌", "场内留牌加钟"}) && s.LiuPaiShift == Placement::Original) ||
           (in(oldShift, {"场外留牌", "场外留牌加钟"}) && s.CwLiuPaiShift == Placement::Original);
}

// Writes the service onto his row without changing his number or displacement. The returned row
// count is 0 when he is not in the queue, which the starting methods take as the sign to change
// nothing further.
int WaiterRotation::writeService(const QString& queue, const QString& technician, int status,
                                 const ServiceFields& f, bool keepBusy)
{
    static const QString set =
        QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = :st, SvrShift = :s, "
                       "OldSvrShift = :os, SvrTime = :t, SvrRoomID = :r, SvrHandID = :h, "
                       "Memo = :m WHERE WaiterGroupID = :q AND WaiterCode = :w");
    // A row that is not idle (reserved, locked, card-locked) keeps its status.
    static const QString keep = QStringLiteral(
        "UPDATE SN_WaiterGroupOrder SET SvrStatus = CASE WHEN SvrStatus = 0 THEN "
        "CAST(:st AS INTEGER) ELSE SvrStatus END, SvrShift = :s, OldSvrShift = :os, SvrTime = "
        ":t, SvrRoomID = :r, SvrHandID = :h, Memo = :m WHERE WaiterGroupID = :q AND "
        "WaiterCode = :w");
    // With keepBusy only a status of 0 is replaced, so a row at 55 stays at 55, but shift, time,
    // room, hand and memo are written in both cases.
    return m_db.exec(keepBusy ? keep : set, serviceParams(status, f, queue, technician));
}

// Moves him behind everybody else and writes status and service fields in the same step. With
// moved set, the distance is stored so that ReleaseToOriginalPlace can undo it; without it he
// starts afresh with 0. A Place passed as known must belong to this queue and still be current.
// Returns false when he has no row.
bool WaiterRotation::placeLast(const QString& queue, const QString& technician, int status,
                               const ServiceFields& f, bool moved, const Place* known)
{
    const std::optional<Place> place = known ? *known : readPlace(queue, technician);
    if (!place)
        return false;
    Params p{{QStringLiteral("q"), queue},       {QStringLiteral("t"), technician},
             {QStringLiteral("st"), status},     {QStringLiteral("s"), f.shift},
             {QStringLiteral("os"), f.oldShift}, {QStringLiteral("tm"), f.time},
             {QStringLiteral("r"), f.room},      {QStringLiteral("h"), f.hand},
             {QStringLiteral("m"), f.memo}};
    const int k = place->row.order;
    // The short way: with numbers 1 to n and nobody keeping a reserved number, the last place is
    // simply the row count. In a queue of 8 he goes from 3 to 8 with displacement 5, the rows 4 to
    // 8 move up to 3 to 7, and 8 - 5 leads back to 3.
    if (place->usual) {
        const int n = place->rows;
        p.insert(QStringLiteral("k"), k);
        p.insert(QStringLiteral("n"), n);
        p.insert(QStringLiteral("mv"), moved ? n - k : 0);
        m_db.exec(TailInShape, p);
        return true;
    }
    // Gaps, repeats or reserved numbers need the walk. His old place k was read before it, and his
    // own row is not renumbered by it, so n - k still measures the distance from where he stood.
    const int n = RenumberQueue(queue, technician, 1);
    p.insert(QStringLiteral("o"), n);
    p.insert(QStringLiteral("mv"), moved ? n - k : 0);
    m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = :o, MvSvrOrder = :mv, "
                             "SvrStatus = :st, SvrShift = :s, OldSvrShift = :os, SvrTime = :tm, "
                             "SvrRoomID = :r, SvrHandID = :h, Memo = :m WHERE WaiterGroupID = :q "
                             "AND WaiterCode = :t"),
              p);
    return true;
}

bool WaiterRotation::tailMove(const QString& queue, const QString& technician,
                              const ServiceFields& f)
{
    // Writes status 1 whatever the shift is, so a service that starts with a move to the tail does
    // not get the 3, 6 or 99 of ServiceStatusOfShift.
    return placeLast(queue, technician, 1, f, true);
}

// Checks at the last moment that the technician a caller saw as free still is. It succeeds if his
// row still has the status seen and none of his rows in whatever queue is busy or locked (55). The
// locks last as long as the transaction they were taken in, so the caller's start should follow in
// that same transaction.
bool WaiterRotation::ClaimFreeWaiter(const QString& queue, const QString& technician, int seen)
{
    // 0 is idle, while 4 and 118 are the states RefreshWaiterBoard sets for due reservations. Any
    // other status seen is refused without a lock or a write.
    if (seen != 0 && seen != 4 && seen != 118)
        return false;
    LockQueues(m_db, technician, queue);
    // A write, not a read: PostgreSQL re-checks the row against a start committed while
    // this one waited for his queues.
    return m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = SvrStatus WHERE "
                                    "WaiterGroupID = :q AND WaiterCode = :w AND SvrStatus = "
                                    "CAST(:seen AS INTEGER) AND NOT EXISTS (SELECT 1 FROM "
                                    "SN_WaiterGroupOrder o WHERE o.WaiterCode = :w AND "
                                    "o.SvrStatus IN (1, 3, 6, 55, 88, 99))"),
                     {{QStringLiteral("q"), queue},
                      {QStringLiteral("w"), technician},
                      {QStringLiteral("seen"), seen}}) == 1;
}

// Starts a service that did not come from a reservation. The move to the tail needs mode "y"
// together with the setting "y" and a shift that does not stay in place; otherwise the service is
// written where he stands. A status other than 0 is kept on that second way.
void WaiterRotation::StartWaiterService(const QString& mode, const QString& oldShift,
                                        const QString& shift, const QString& technician,
                                        const QString& queue, const QString& time,
                                        const QString& room, const QString& hand,
                                        const QString& memo)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician);
    // Marks his shift-control rows as started with the current clock time. This uses nowTime() and
    // not the time argument, which goes into the queue row.
    if (mode == Y) {
        m_db.exec(QStringLiteral("UPDATE SN_WaiterShiftControl SET Status = 'y', SvrStartTime = :t "
                                 "WHERE WaiterCode = :w AND Status IN ('1', 'n')"),
                  {{QStringLiteral("t"), nowTime()}, {QStringLiteral("w"), technician}});
    }
    // The write finds his row: without one nothing else changes.
    const ServiceFields f{shift, oldShift, time, room, hand, memo};
    const bool tail =
        !staysInPlace(shift, oldShift) && mode == Y && settings().isWaiterEndTimeOrder == Y;
    // When the other queues would get the plain update anyway, his row and theirs are written in
    // one statement, and PropagateStartToOtherGroups is not called.
    if (!tail && spreadsPlainly(mode)) {
        writeServiceAndSpread(queue, technician, ServiceStatusOfShift(shift), f, true);
        tx.commit();
        return;
    }
    const bool written =
        tail ? tailMove(queue, technician, f)
             : writeService(queue, technician, ServiceStatusOfShift(shift), f, true) > 0;
    if (!written) {
        tx.commit();
        return;
    }
    // The argument order differs from this method's own: memo, hand, room and time come first, the
    // shift last. All of them are strings, so a mix-up would still compile.
    PropagateStartToOtherGroups(mode, oldShift, memo, hand, room, time, queue, technician, shift);
    tx.commit();
}

// Starts a service for a technician held by a reservation. Unlike StartWaiterService it overwrites
// the status whatever it was, because his row may stand at 4 or 118 since RefreshWaiterBoard
// marked the reservation as due. The tail move depends on the setting "p" here.
void WaiterRotation::StartReservedWaiterService(const QString& businessDate,
                                                const QString& oldShift, const QString& shift,
                                                const QString& technician, const QString& queue,
                                                const QString& time, const QString& room,
                                                const QString& hand, const QString& memo)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician);
    // The write finds his row: without one nothing else changes. The tail move writes the
    // service with status 1 itself.
    const ServiceFields f{shift, oldShift, time, room, hand, memo};
    const bool tail =
        !staysInPlace(shift, oldShift) && settings().isWaiterEndTimeOrder == QLatin1String("p");
    // The business date is passed where the mode is expected. A date is neither "y" nor "n", and
    // this is what lets the "p" branch of spreadsPlainly and PropagateStartToOtherGroups apply to
    // a reserved start.
    const bool spread = !tail && spreadsPlainly(businessDate);
    const bool written =
        spread ? writeServiceAndSpread(queue, technician, ServiceStatusOfShift(shift), f, false)
        : tail ? tailMove(queue, technician, f)
               : writeService(queue, technician, ServiceStatusOfShift(shift), f) > 0;
    if (!written) {
        tx.commit();
        return;
    }
    // Runs only after his row was found, so a failed start leaves the reservation open. Other
    // shifts, the add-clock ones among them, do not use up a reservation.
    if (shift == S("留牌") || shift == S("Call钟"))
        takeUpReservation(technician, shift, hand);
    if (!spread)
        PropagateStartToOtherGroups(businessDate, oldShift, memo, hand, room, time, queue,
                                    technician, shift);
    tx.commit();
}

// Closes one open reservation of the technician, preferring the one for this room-bed and
// otherwise the one locked earliest. With open ones for bed 201 (lock time 14:00) and 305 (15:00),
// a start at 305 closes the second, while a start at 410 closes the first. Reservations for a
// later calendar day are not considered.
void WaiterRotation::takeUpReservation(const QString& technician, const QString& shift,
                                       const QString& hand)
{
    const QString today = m_clock.today().toString(QStringLiteral("yyyy-MM-dd"));
    const QString types =
        shift == S("留牌") ? QStringLiteral("('CW', 'CN')") : QStringLiteral("('CZ')");
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT OpLsh, HandBrandSN FROM SN_WaiterDaoPaiLog WHERE WaiterCode = :w "
                       "AND Status IN ('0', '3') AND SUBSTR(OrderDate, 1, 10) <= :d "
                       "AND OrderType IN ") +
            types + QStringLiteral(" ORDER BY LockSvrDate, LockSvrTime, OpLsh"),
        {{QStringLiteral("w"), technician}, {QStringLiteral("d"), today}});
    QVariant chosen, first;
    while (q.next()) {
        // Remembers the earliest row as the fallback. The loop cannot stop there, because a later
        // row may still match the bed.
        if (!first.isValid())
            first = q.value(0);
        if (q.value(1).toString() == hand) {
            chosen = q.value(0);
            break;
        }
    }
    if (!chosen.isValid())
        chosen = first;
    // With no open reservation both values stay invalid and nothing is written; the start itself
    // still stands.
    if (chosen.isValid())
        m_db.exec(QStringLiteral("UPDATE SN_WaiterDaoPaiLog SET Status = '1' WHERE OpLsh = :k"),
                  {{QStringLiteral("k"), chosen}});
}

namespace {

// The status a start spreads to the other queues by the plain update.
int spreadStatus(const QString& shift)
{
    // Only the three first clocks have their own code; the add-clock kinds fall to 1. The
    // single-statement way and the plain update in PropagateStartToOtherGroups both use it, so
    // they give the other queues the same status.
    return shift == S("点钟") ? 3 : shift == S("留牌") ? 99 : shift == S("Call钟") ? 6 : 1;
}

} // namespace

// The exact opposite of the two "FP" branches in PropagateStartToOtherGroups. A change to one
// condition has to be made in the other as well, or a start would take the single statement where
// queues should be reordered.
bool WaiterRotation::spreadsPlainly(const QString& mode)
{
    const RotationSettings& s = settings();
    const bool fp = s.OtherWaiterGroupOrder == QLatin1String("FP");
    return !(fp && s.isWaiterEndTimeOrder == QLatin1String("p") && mode != Y && mode != N) &&
           !(fp && s.isWaiterEndTimeOrder == Y && mode == Y);
}

// Returns true when he stands in the starting queue; without that row the EXISTS test stops the
// update for the other queues too. keepBusy protects the status of the starting queue's row alone,
// as the rows in his other queues take :ost regardless.
bool WaiterRotation::writeServiceAndSpread(const QString& queue, const QString& technician,
                                           int status, const ServiceFields& f, bool keepBusy)
{
    // His row in the queue and, when it is there, his rows in the other queues (which keep
    // their last shift), as the start and its plain spreading would write them one by one.
    static const QString set = QStringLiteral(
        "UPDATE SN_WaiterGroupOrder SET SvrStatus = CASE WHEN WaiterGroupID <> :q THEN "
        "CAST(:ost AS INTEGER) %1 END, SvrShift = :s, OldSvrShift = CASE WHEN WaiterGroupID = "
        ":q THEN :os ELSE OldSvrShift END, SvrTime = :t, SvrRoomID = :r, SvrHandID = :h, Memo "
        "= :m WHERE WaiterCode = :w AND EXISTS (SELECT 1 FROM SN_WaiterGroupOrder o WHERE "
        "o.WaiterGroupID = :q AND o.WaiterCode = :w)");
    static const QString plain = set.arg(QStringLiteral("ELSE CAST(:st AS INTEGER)"));
    static const QString keep =
        set.arg(QStringLiteral("WHEN SvrStatus = 0 THEN CAST(:st AS INTEGER) ELSE SvrStatus"));
    // :st is the status for the starting queue and :ost the one for the others. They differ for
    // the add-clock kinds: 点钟加钟 writes 3 here and 1 elsewhere.
    Params p = serviceParams(status, f, queue, technician);
    p.insert(QStringLiteral("ost"), spreadStatus(f.shift));
    return m_db.exec(keepBusy ? keep : plain, p) > 0;
}

// Carries a start over to his other queues. With "FP" and an end-time setting that fits the mode,
// each queue is handled like the first one and may move him to its tail. Otherwise one update
// copies the service fields and leaves places, displacements and OldSvrShift alone.
void WaiterRotation::PropagateStartToOtherGroups(const QString& mode, const QString& oldShift,
                                                 const QString& memo, const QString& hand,
                                                 const QString& room, const QString& time,
                                                 const QString& queue, const QString& technician,
                                                 const QString& shift)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    const RotationSettings& s = settings();
    const bool fp = s.OtherWaiterGroupOrder == QLatin1String("FP");
    if (fp && s.isWaiterEndTimeOrder == QLatin1String("p") && mode != Y && mode != N) {
        for (const QString& other : otherQueues(queue, technician))
            StartServiceInOtherGroupP(mode, oldShift, shift, technician, other, time, room, hand,
                                      memo);
    } else if (fp && s.isWaiterEndTimeOrder == Y && mode == Y) {
        for (const QString& other : otherQueues(queue, technician))
            StartServiceInOtherGroupY(mode, oldShift, shift, technician, other, time, room, hand,
                                      memo);
    } else {
        const int status = spreadStatus(shift);
        m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = :st, SvrShift = :s, "
                                 "SvrTime = :t, SvrRoomID = :r, SvrHandID = :h, Memo = :m "
                                 "WHERE WaiterCode = :w AND WaiterGroupID <> :q"),
                  {{QStringLiteral("st"), status},
                   {QStringLiteral("s"), shift},
                   {QStringLiteral("t"), time},
                   {QStringLiteral("r"), room},
                   {QStringLiteral("h"), hand},
                   {QStringLiteral("m"), memo},
                   {QStringLiteral("w"), technician},
                   {QStringLiteral("q"), queue}});
    }
    tx.commit();
}

void WaiterRotation::StartServiceInOtherGroupP(const QString&, const QString& oldShift,
                                               const QString& shift, const QString& technician,
                                               const QString& queue, const QString& time,
                                               const QString& room, const QString& hand,
                                               const QString& memo)
{
    const ServiceFields f{shift, oldShift, time, room, hand, memo};
    // The same decision as in StartReservedWaiterService, taken for one further queue. The status
    // is overwritten here, whereas the "y" variant keeps a status other than 0.
    inQueue(technician, queue, [&] {
        if (!staysInPlace(shift, oldShift) && settings().isWaiterEndTimeOrder == QLatin1String("p"))
            tailMove(queue, technician, f);
        else
            writeService(queue, technician, ServiceStatusOfShift(shift), f);
    });
}

void WaiterRotation::StartServiceInOtherGroupY(const QString& mode, const QString& oldShift,
                                               const QString& shift, const QString& technician,
                                               const QString& queue, const QString& time,
                                               const QString& room, const QString& hand,
                                               const QString& memo)
{
    const ServiceFields f{shift, oldShift, time, room, hand, memo};
    inQueue(technician, queue, [&] {
        // The same test as in StartWaiterService. The single caller comes here with mode "y" and
        // the setting "y" already checked, so what remains open is whether the shift stays in
        // place.
        if (!staysInPlace(shift, oldShift) && mode == Y && settings().isWaiterEndTimeOrder == Y)
            tailMove(queue, technician, f);
        else
            writeService(queue, technician, ServiceStatusOfShift(shift), f, true);
    });
}

// Gives one queue its own scope, transaction and lock around the change. Within a running start
// the queue is usually locked already, and lockQueuesOf then returns without a query.
void WaiterRotation::inQueue(const QString& technician, const QString& queue,
                             const std::function<void()>& apply)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician, queue);
    apply();
    tx.commit();
}

// Sets status 55 in all queues he stands in. 55 is not a busy code, so the displacement is cleared
// with it, but ClaimFreeWaiter counts it as taken. SvrOrder and OldSvrShift stay as they are.
void WaiterRotation::LockWaiter(const QString& shift, const QString& technician,
                                const QString& memo, const QString& hand, const QString& room,
                                const QString& time)
{
    m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET MvSvrOrder = 0, SvrStatus = 55, "
                             "SvrShift = :s, SvrTime = :t, SvrRoomID = :r, SvrHandID = :h, "
                             "Memo = :m WHERE WaiterCode = :w"),
              {{QStringLiteral("s"), shift},
               {QStringLiteral("t"), time},
               {QStringLiteral("r"), room},
               {QStringLiteral("h"), hand},
               {QStringLiteral("m"), memo},
               {QStringLiteral("w"), technician}});
}

// Frees him in all his queues without moving anybody: numbers stay, and OldSvrShift keeps the last
// finished service because nothing was finished here.
void WaiterRotation::SetWaiterIdle(const QString& mode, const OrderLine& line)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET MvSvrOrder = 0, SvrStatus = 0, "
                             "SvrShift = :idle, SvrTime = '', SvrRoomID = '', SvrHandID = '', "
                             "Memo = '' WHERE WaiterCode = :w"),
              {{QStringLiteral("idle"), Idle}, {QStringLiteral("w"), line.WaiterCode}});
    // Only an unlock frees the room here, treated like a cancelled item. OnTimedItemEvent calls
    // with mode "ItemCancel" and releases the room itself at its end, so doing it here as well
    // would take two beds off the count.
    if (mode == QLatin1String("UnLock") && line.isNeedRoom == Y && !line.RoomID.isEmpty())
        ReleaseRoomBed(QStringLiteral("ItemCancel"), line.RoomID);
    tx.commit();
}

// Adds up the Number of his uncancelled lines of the given kinds at this party and room-bed. No
// line at all gives an empty result, which decide treats differently from a sum. The result is a
// sum and not a line count: one line with Number 2 already counts as more than one clock.
std::optional<Money> WaiterRotation::AddClockCount(const QString& party, const QString& technician,
                                                   const QString& hand, const QStringList& kinds)
{
    // The kinds are fixed texts of the engine; each is still bound as a parameter.
    QStringList marks;
    // The placeholders are built from the length of the list, which needs at least one entry,
    // since PostgreSQL does not accept an empty IN ().
    Params p{{QStringLiteral("k"), party},
             {QStringLiteral("w"), technician},
             {QStringLiteral("h"), hand}};
    for (int i = 0; i < kinds.size(); ++i) {
        marks << QStringLiteral(":s%1").arg(i);
        p.insert(QStringLiteral("s%1").arg(i), kinds.at(i));
    }
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT COUNT(*), SUM(Number) FROM CY_BuyDish WHERE KTSN = :k "
                                  "AND isCancel = 'n' AND isShiftRule = 'y' AND WaiterCode = :w "
                                  "AND RoomDetailSN = :h AND NowShift IN (") +
                       marks.join(QStringLiteral(", ")) + u')',
                   p);
    if (!q.next() || q.value(0).toInt() == 0)
        return std::nullopt;
    return Money::fromVariant(q.value(1));
}

// Runs through the rules from the top and returns at the first one that settles the placement, so
// their order matters: a changed technician comes before the general add-clock rule, and that
// before the first-clock rule. It only reads; carryOut does the writing. An empty result makes
// carryOut do nothing.
QString WaiterRotation::decide(const QString& party, const QString& changedFlag,
                               const QString& technician, const QString& shift,
                               const QString& oldShift, const QString& hand)
{
    const RotationSettings& s = settings();
    const QString& X = s.isChangeWaiterAddClock;
    const QString& J = s.isJiaZhongRule;
    const Money one = Money::fromInt(1);
    const QStringList addKinds{S("加钟"),     S("点钟加钟"), S("Call钟加钟"),
                               S("留牌加钟"), S("跳牌加钟"), S("轮钟加钟")};
    auto count = [&](const QStringList& kinds) {
        return AddClockCount(party, technician, hand, kinds);
    };
    const bool add = isAddClockKind(shift);

    // 1. changed technician on an add-clock line
    if (changedFlag == Y && add && in(X, {"TP", "YP", "PD", "LZ", "WP"})) {
        if (X == QLatin1String("TP"))
            return Placement::AddClock;
        if (X == QLatin1String("YP"))
            return Placement::Original;
        // "PD", "LZ" and "WP" depend on the number of add-clocks. A sum of 1 gives Original for
        // "PD" and "LZ" but Tail for "WP"; a sum of 2 gives AddClock, Tail and Original in that
        // order. No counted line gives Tail for the three of them.
        const std::optional<Money> n = count(addKinds);
        if (!n)
            return Placement::Tail;
        if (*n == one)
            return X == QLatin1String("WP") ? Placement::Tail : Placement::Original;
        if (X == QLatin1String("PD"))
            return Placement::AddClock;
        if (X == QLatin1String("LZ"))
            return Placement::Tail;
        return Placement::Original; // WP
    }
    // 2. and 3.
    if (J == QLatin1String("FL") && add)
        return Placement::Tail;
    if (J == QLatin1String("WP") && isPlainAddKind(shift))
        return Placement::Tail;
    // 4.
    if (J == QLatin1String("LZ") && in(shift, {"加钟", "轮钟加钟"})) {
        // The first add-clock leaves him at his place and a further one sends him to the tail. The
        // test is for exactly 1, so a sum of 1.5 or 2 goes to the tail, and no counted line is
        // treated like the first.
        const std::optional<Money> n = count({S("加钟"), S("轮钟加钟")});
        return (!n || *n == one) ? Placement::Original : Placement::Tail;
    }
    // 5.
    if (J == QLatin1String("LP") && isPlainAddKind(shift)) {
        // The same test as for "LZ", but 跳牌加钟 counts too. One 加钟 and one 跳牌加钟 make 2 and mean Tail
        // here, while "LZ" would count 1 for the 加钟.
        const std::optional<Money> n = count({S("加钟"), S("轮钟加钟"), S("跳牌加钟")});
        return (!n || *n == one) ? Placement::Original : Placement::Tail;
    }
    // 6. ("YY" with N = 1 goes on with the first-clock rule)
    if (in(J, {"TP", "PD", "YP", "YY"}) && add) {
        if (J == QLatin1String("TP"))
            return Placement::AddClock;
        if (J == QLatin1String("YP"))
            return Placement::Original;
        // For "PD" a sum of 1 gives Original and anything above gives AddClock. For "YY" anything
        // above 1 gives Original, and exactly 1 drops through to the first-clock rule below.
        // Without a counted line both give AddClock.
        const std::optional<Money> n = count(addKinds);
        if (!n)
            return Placement::AddClock;
        if (*n != one)
            return J == QLatin1String("PD") ? Placement::AddClock : Placement::Original;
        if (J == QLatin1String("PD"))
            return Placement::Original;
    }
    // 7. first-clock rule
    QString value;
    // The 留牌 settings apply only when old and new shift belong together, for example 场内留牌 with 留牌.
    // A mismatched pair, like a plain rotation clock, ends in the Tail of the last branch.
    if (in(shift, {"点钟", "点钟加钟"}))
        value = s.DianZhongShift;
    else if (in(shift, {"Call钟", "Call钟加钟"}))
        value = s.CallZhongShift;
    else if ((oldShift == S("场内留牌") && shift == S("留牌")) ||
             (oldShift == S("场内留牌加钟") && shift == S("留牌加钟")))
        value = s.LiuPaiShift;
    else if ((oldShift == S("场外留牌") && shift == S("留牌")) ||
             (oldShift == S("场外留牌加钟") && shift == S("留牌加钟")))
        value = s.CwLiuPaiShift;
    else
        return Placement::Tail;
    // Only the three placements that suit a first clock are let through from the setting. Another
    // text, even AddClock, gives an empty result.
    if (value == Placement::Head || value == Placement::Tail || value == Placement::Original)
        return value;
    return {};
}

// The one place where a placement text becomes a write. An unknown or empty text changes nothing.
// known is handed on for the tail alone; the other releases read the queue themselves.
void WaiterRotation::carryOut(const QString& placement, const QString& technician,
                              const QString& shift, const QString& oldShift, const QString& queue,
                              const Place* known)
{
    if (placement == Placement::Head)
        ReleaseToHead(technician, shift, oldShift, queue);
    else if (placement == Placement::Original)
        ReleaseToOriginalPlace(technician, shift, oldShift, queue);
    else if (placement == Placement::Tail)
        releaseToTail(technician, shift, queue, known);
    else if (placement == Placement::AddClock)
        PlaceAddClockFirst(queue, technician, shift);
}

// Ends a service: locks, reads his place, decides, releases him in this queue and then in the
// others, all in one transaction. The returned placement is empty when he was idle already or no
// rule gave one. A missing row does not stop the decision, because his other queues may still need
// the release.
QString WaiterRotation::DecideEndPlacement(const QString& party, const QString& changedFlag,
                                           const QString& queue, const QString& technician,
                                           const QString& shift, const QString& oldShift,
                                           const QString& hand)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician);
    // An idle row was released by another station's end of the same service already.
    const std::optional<Place> place = readPlace(queue, technician);
    if (place && place->row.status == 0) {
        tx.commit();
        return {};
    }
    const QString placement = decide(party, changedFlag, technician, shift, oldShift, hand);
    // The place read above can still be used, because decide only reads and the queue stays
    // locked. The other queues get no known place, as theirs was never read.
    carryOut(placement, technician, shift, oldShift, queue, place ? &*place : nullptr);
    PropagateReleaseToOtherGroups(placement, shift, oldShift, queue, technician);
    tx.commit();
    return placement;
}

// Makes his row idle at the given number. The shift just ended goes into OldSvrShift, where later
// head and add-clock placements look for it, and the displacement returns to 0. OldSvrOrder is
// written only when a value is passed.
void WaiterRotation::releaseRow(const QString& queue, const QString& technician, int order,
                                const QString& shift, std::optional<int> oldOrder)
{
    Params p{{QStringLiteral("q"), queue},
             {QStringLiteral("w"), technician},
             {QStringLiteral("o"), order},
             {QStringLiteral("s"), shift},
             {QStringLiteral("idle"), Idle}};
    QString extra;
    if (oldOrder) {
        extra = QStringLiteral(", OldSvrOrder = :oo");
        p.insert(QStringLiteral("oo"), *oldOrder);
    }
    m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = :o, SvrStatus = 0, "
                             "SvrShift = :idle, OldSvrShift = :s, SvrTime = '', SvrRoomID = '', "
                             "SvrHandID = '', Memo = '', MvSvrOrder = 0") +
                  extra + QStringLiteral(" WHERE WaiterGroupID = :q AND WaiterCode = :w"),
              p);
}

// Releases him and takes back the move his start made. The kinds excluded from movedBack can be
// set to stay in place at the start, and they end at their present number whatever the
// displacement is. The other kinds go back when the end-time setting is "p" or "y", the values
// under which a start moves to the tail.
void WaiterRotation::ReleaseToOriginalPlace(const QString& technician, const QString& shift,
                                            const QString& oldShift, const QString& queue)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician, queue);
    const std::optional<Row> row = readRow(queue, technician);
    if (row) {
        const QString& e = settings().isWaiterEndTimeOrder;
        const bool movedBack =
            !in(shift, {"点钟", "点钟加钟", "Call钟", "Call钟加钟"}) &&
            !in(oldShift, {"场内留牌", "场内留牌加钟", "场外留牌", "场外留牌加钟"}) &&
            (e == QLatin1String("p") || e == Y);
        // A row at 8 with displacement 5 returns to 3, and the rows from 3 on then go one further
        // back to make room. A displacement of 0 gives the present number, and the second update
        // is skipped.
        const int k = movedBack ? row->order - row->mv : row->order;
        releaseRow(queue, technician, k, shift);
        // Without a displacement he is at his original place already and nobody moves.
        // Only a busy row carries a displacement; an idle row's stays 0 so a later
        // return to its original place is not thrown off.
        if (movedBack && k != row->order) {
            // He already holds number k at this point, so the condition on WaiterCode is what
            // keeps him from being pushed on with the others. Busy rows raise number and
            // displacement together, which leaves their own original place unchanged.
            m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = SvrOrder + 1, "
                                     "MvSvrOrder = CASE WHEN SvrStatus IN ") +
                          BusyList +
                          QStringLiteral(" THEN MvSvrOrder + 1 ELSE MvSvrOrder END "
                                         "WHERE WaiterGroupID = :q AND WaiterCode <> :w "
                                         "AND SvrOrder >= :k"),
                      {{QStringLiteral("q"), queue},
                       {QStringLiteral("w"), technician},
                       {QStringLiteral("k"), k}});
        }
    }
    tx.commit();
}

// Puts him in front of the first row whose last service was not a priority kind. If the others are
// 点钟, 轮钟, 轮钟 at 1, 2, 3, the first keeps 1, he gets 2 and the two others move to 3 and 4.
void WaiterRotation::ReleaseToHead(const QString& technician, const QString& shift, const QString&,
                                   const QString& queue)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician, queue);
    // Without this test the walk would make room for a row that does not exist and leave a gap in
    // the queue.
    if (!readRow(queue, technician)) {
        tx.commit();
        return;
    }
    QList<Row> rows;
    QSet<int> reserved;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT WaiterCode, SvrOrder, MvSvrOrder, SvrStatus, OldSvrShift FROM "
                       "SN_WaiterGroupOrder WHERE WaiterGroupID = :q AND WaiterCode <> :w "
                       "AND SvrStatus NOT IN (2, 5) ORDER BY SvrOrder, WaiterCode"),
        {{QStringLiteral("q"), queue}, {QStringLiteral("w"), technician}});
    while (q.next()) {
        Row r{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
              q.value(4).toString()};
        rows << r;
        // A suspended row takes part in the walk, since he can be placed ahead of it, but it keeps
        // its number. It is therefore both in the list and among the reserved numbers.
        if (r.status == 66)
            reserved.insert(r.order);
    }
    // Rows with status 2 or 5 only block their numbers. They are left out of the walk, so their
    // last shift has no say in where he is placed.
    QSqlQuery leave = m_db.query(
        QStringLiteral("SELECT SvrOrder FROM SN_WaiterGroupOrder WHERE WaiterGroupID = :q "
                       "AND WaiterCode <> :w AND SvrStatus IN (2, 5) ORDER BY SvrOrder"),
        {{QStringLiteral("q"), queue}, {QStringLiteral("w"), technician}});
    while (leave.next())
        reserved.insert(leave.value(0).toInt());

    int n = 1;
    bool placed = false;
    QList<Step> steps;
    auto skip = [&] {
        while (reserved.contains(n))
            ++n;
    };
    for (const Row& r : std::as_const(rows)) {
        // He is written as soon as his number is known, before the others have moved, so two rows
        // share a number for a moment. This ends with writeRuns, which leaves him out by his code,
        // and the transaction covers both.
        if (!placed && !isPriorityKind(r.oldShift)) {
            skip();
            releaseRow(queue, technician, n, shift);
            ++n;
            placed = true;
        }
        if (r.status == 66)
            continue;
        skip();
        const int mv = isBusy(r.status) ? n + r.mv - r.order : 0;
        steps.append({r.code, r.order, n, n != r.order || mv != r.mv});
        ++n;
    }
    // Reached when the others were all priority kinds or there were none; he then takes the number
    // after the last one, or the first free number in a queue of his own.
    if (!placed) {
        skip();
        releaseRow(queue, technician, n, shift);
    }
    writeRuns(queue, technician, steps);
    tx.commit();
}

void WaiterRotation::ReleaseToTail(const QString& technician, const QString& shift, const QString&,
                                   const QString& queue)
{
    releaseToTail(technician, shift, queue, nullptr);
}

// Frees him and moves him to the tail only where the start cannot have done so. With an end-time
// setting other than "n" he is normally at the tail since the start, so his number stays. The
// add-clock rules "WP" and "FL" ask for a new tail place in any case.
void WaiterRotation::releaseToTail(const QString& technician, const QString& shift,
                                   const QString& queue, const Place* known)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician, queue);
    const RotationSettings& s = settings();
    const bool renumber = s.isWaiterEndTimeOrder == N ||
                          (isPlainAddKind(shift) && s.isJiaZhongRule == QLatin1String("WP")) ||
                          (isAddClockKind(shift) && s.isJiaZhongRule == QLatin1String("FL"));
    // Both writes find his row themselves: without one the queue stays as it is.
    if (!renumber) {
        m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0, SvrShift = :idle, "
                                 "OldSvrShift = :s, SvrTime = '', SvrRoomID = '', SvrHandID = '', "
                                 "Memo = '', MvSvrOrder = 0 WHERE WaiterGroupID = :q AND "
                                 "WaiterCode = :w"),
                  {{QStringLiteral("q"), queue},
                   {QStringLiteral("w"), technician},
                   {QStringLiteral("s"), shift},
                   {QStringLiteral("idle"), Idle}});
    } else {
        // The brace list fills shift and old shift: the row shows the idle text and remembers the
        // ended shift. moved is false, so he has displacement 0 at the tail and this becomes his
        // new original place.
        placeLast(queue, technician, 0, {Idle, shift, {}, {}, {}, {}}, false, known);
    }
    tx.commit();
}

// Gathers the rows whose last service was an add-clock at the front, in their present order, with
// him as the last of them. With A (add-clock), B, C, T, E (add-clock) and T released, the result
// is A 1, E 2, T 3, B 4, C 5. Rows on leave are renumbered too, unlike in RenumberQueue.
void WaiterRotation::PlaceAddClockFirst(const QString& queue, const QString& technician,
                                        const QString& shift)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician, queue);
    if (!readRow(queue, technician)) {
        tx.commit();
        return;
    }
    QList<Row> block, rest;
    QSqlQuery q = m_db.query(
        QStringLiteral(
            "SELECT WaiterCode, SvrOrder, MvSvrOrder, SvrStatus, OldSvrShift FROM "
            "SN_WaiterGroupOrder WHERE WaiterGroupID = :q ORDER BY SvrOrder, WaiterCode"),
        {{QStringLiteral("q"), queue}});
    while (q.next()) {
        Row r{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
              q.value(4).toString()};
        // He joins the block by his code, because OldSvrShift does not hold the service just
        // ending yet. This also makes sure that the block has at least one row.
        if (r.code == technician || isAddClockKind(r.oldShift))
            block << r;
        else
            rest << r;
    }
    QList<NumberChange> changes;
    // Busy rows keep their original place through the adjusted displacement. The others get
    // displacement 0 and have their former number saved in OldSvrOrder.
    auto number = [&](const Row& r, int n) {
        if (isBusy(r.status))
            changes.append({r.code, n, n + r.mv - r.order, std::nullopt});
        else
            changes.append({r.code, n, 0, r.order});
    };
    const int p = int(block.size());
    int n = 1;
    for (const Row& r : std::as_const(block))
        if (r.code != technician)
            number(r, n++);
    // The block size is his number, since the other members have just been given 1 to p - 1. The
    // remaining rows follow from p + 1 without a gap.
    releaseRow(queue, technician, p, shift, p);
    n = p + 1;
    for (const Row& r : std::as_const(rest))
        number(r, n++);
    writeNumbers(queue, changes);
    tx.commit();
}

// Releases him in his other queues. "YP" sends him back to his original place there, whatever was
// decided for the first queue, while "FP" repeats that queue's placement. Any other value writes
// nothing here.
void WaiterRotation::PropagateReleaseToOtherGroups(const QString& placement, const QString& shift,
                                                   const QString& oldShift, const QString& queue,
                                                   const QString& technician)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    const RotationSettings& s = settings();
    if (s.OtherWaiterGroupOrder == QLatin1String("YP")) {
        // With "n" the starts move nobody to the tail, so there is no place to restore and one
        // update can clear all his other rows. It leaves OldSvrShift as it was, whereas
        // ReleaseToOriginalPlace stores the ended shift.
        if (s.isWaiterEndTimeOrder != N) {
            for (const QString& other : otherQueues(queue, technician))
                ReleaseToOriginalPlace(technician, shift, oldShift, other);
        } else {
            m_db.exec(
                QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0, MvSvrOrder = 0, "
                               "SvrShift = :idle, SvrTime = '', SvrRoomID = '', "
                               "SvrHandID = '', Memo = '' WHERE WaiterCode = :w "
                               "AND WaiterGroupID <> :q"),
                {{QStringLiteral("idle"), Idle},
                 {QStringLiteral("w"), technician},
                 {QStringLiteral("q"), queue}});
        }
    } else if (s.OtherWaiterGroupOrder == QLatin1String("FP")) {
        for (const QString& other : otherQueues(queue, technician))
            carryOut(placement, technician, shift, oldShift, other);
    }
    tx.commit();
}

namespace {

// Tells whether a cancelled or returned service leaves him at his original place regardless of the
// settings. An add-clock counts only with its matching old shift: 点钟加钟 after 点钟 does, 点钟加钟 after
// 轮钟 does not.
bool keptPlace(const QString& shift, const QString& oldShift)
{
    return in(shift, {"点钟", "Call钟", "留牌"}) ||
           (shift == S("点钟加钟") && oldShift == S("点钟")) ||
           (shift == S("Call钟加钟") && oldShift == S("Call钟")) ||
           (shift == S("留牌加钟") && in(oldShift, {"场内留牌加钟", "场外留牌加钟"}));
}

} // namespace

// Places a technician who is sent back. Kept kinds and 跳牌 go to the original place; for the rest
// isToFirstOrLast decides when the service had started and isNoShiftComeback when it had not, with
// "y" meaning Original and anything else Tail.
QString WaiterRotation::PlaceReturnedWaiter(const QString& started, const QString& queue,
                                            const QString& technician, const QString& shift,
                                            const QString& oldShift)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician);
    const RotationSettings& s = settings();
    QString placement;
    if (keptPlace(shift, oldShift) || shift == S("跳牌"))
        placement = Placement::Original;
    else if (started == Y)
        placement = s.isToFirstOrLast == Y ? Placement::Original : Placement::Tail;
    else
        placement = s.isNoShiftComeback == Y ? Placement::Original : Placement::Tail;
    carryOut(placement, technician, shift, oldShift, queue);
    PropagateReleaseToOtherGroups(placement, shift, oldShift, queue, technician);
    tx.commit();
    return placement;
}

// Cancels a service that had started: places him, refunds the shift card and releases his other
// queues in one transaction. The setting isItemCancelShift chooses the tail with "y", but the kept
// kinds are tested first and never get there.
QString WaiterRotation::CancelStartedItemPlacement(const QString& businessDate,
                                                   const QString& oldShift, const QString& queue,
                                                   const QString& technician, const QString& shift)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician);
    const QString placement = keptPlace(shift, oldShift)          ? Placement::Original
                              : settings().isItemCancelShift == Y ? Placement::Tail
                                                                  : Placement::Original;
    carryOut(placement, technician, shift, oldShift, queue);
    // The doubled letters are the refunds, so the cancel gives back what the start took: the
    // add-clock fee for an add-clock kind, the first-clock fee otherwise.
    ChargeWaiterShiftCard(technician,
                          isAddClockKind(shift) ? QStringLiteral("yy") : QStringLiteral("nn"),
                          S("取消"), QString(), businessDate);
    PropagateReleaseToOtherGroups(placement, shift, oldShift, queue, technician);
    tx.commit();
    return placement;
}

// The same course for a service that had not begun, with isItemCancelNoShift as its setting. There
// is no refund, and for that reason no business date is needed.
QString WaiterRotation::CancelUnstartedItemPlacement(const QString& oldShift, const QString& queue,
                                                     const QString& technician,
                                                     const QString& shift)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    lockQueuesOf(technician);
    const QString placement = keptPlace(shift, oldShift)            ? Placement::Original
                              : settings().isItemCancelNoShift == Y ? Placement::Tail
                                                                    : Placement::Original;
    carryOut(placement, technician, shift, oldShift, queue);
    PropagateReleaseToOtherGroups(placement, shift, oldShift, queue, technician);
    tx.commit();
    return placement;
}

// Entry point for an order line that ends or is cancelled. The technician part runs only for a
// line that needs one, follows the shift rules and names him; the room part at the end does not
// depend on that. An event other than the two named changes nothing.
void WaiterRotation::OnTimedItemEvent(const QString& businessDate, const QString& event,
                                      const OrderLine& line)
{
    SettingsScope scope(*this);
    Db::Transaction tx(m_db);
    const QString& shift = line.NowShift;
    const QString& old = line.OldShift;
    const QString& tech = line.WaiterCode;
    const QString& queue = line.WaiterGroupID;
    if (line.isNeedWaiter == Y && line.isShiftRule == Y && !tech.isEmpty()) {
        if (event == QLatin1String("ItemEndTime")) {
            DecideEndPlacement(line.KTSN, line.changedWaiterFlag(), queue, tech, shift, old,
                               line.RoomDetailSN);
        } else if (event == QLatin1String("ItemCancel")) {
            // Plain 加钟 is not in this list, so its cancel takes the branch below and no parent
            // line is looked for.
            const bool addLine =
                in(shift, {"轮钟加钟", "跳牌加钟", "留牌加钟", "点钟加钟", "Call钟加钟"});
            if (!addLine) {
                // A started service may have moved him and charged his card, so it gets the full
                // cancel. A line in status 3 only clears his rows, without a new placement.
                if (line.WaiterQiZhongFlag == Y)
                    CancelStartedItemPlacement(businessDate, old, queue, tech, shift);
                else if (line.Status == QLatin1String("3"))
                    SetWaiterIdle(QStringLiteral("ItemCancel"), line);
                else
                    CancelUnstartedItemPlacement(old, queue, tech, shift);
            } else {
                // Cancelling an add-clock returns him to the service it extended. The parent
                // counts only if it is uncancelled, follows the shift rules and belongs to the
                // same technician; with someone else on it there is nothing for him to go back to.
                QSqlQuery q = m_db.query(
                    QStringLiteral("SELECT BuyItemLsh FROM CY_BuyDish WHERE BuyItemLsh = :p "
                                   "AND isCancel = 'n' AND isReBuyItem IN ('0', '2', '3', '4') "
                                   "AND isNeedWaiter = 'y' AND isShiftRule = 'y' "
                                   "AND WaiterCode = :w"),
                    {{QStringLiteral("p"), line.ParentBuyItemSN}, {QStringLiteral("w"), tech}});
                const std::optional<OrderLine> parent =
                    q.next() ? OrderLine::read(m_db, q.value(0).toString()) : std::nullopt;
                if (!parent) {
                    CancelStartedItemPlacement(businessDate, old, queue, tech, shift);
                } else {
                    // A parent not in status 2 is written back onto his row. Mode "n" rules out
                    // the move to the tail and the start entry in the shift control, so he keeps
                    // his number. In status 2 his placement is decided from the parent's data,
                    // with the changed flag off so that the rule for a changed technician stays
                    // out.
                    if (parent->Status != QLatin1String("2"))
                        StartWaiterService(N, parent->OldShift, parent->NowShift,
                                           parent->WaiterCode, parent->WaiterGroupID,
                                           parent->serviceWindow(), parent->RoomID,
                                           parent->RoomDetailSN, parent->DishName);
                    else
                        DecideEndPlacement(parent->KTSN, N, parent->WaiterGroupID,
                                           parent->WaiterCode, parent->NowShift, parent->OldShift,
                                           parent->RoomDetailSN);
                    // The refund belongs to this branch alone. Without a parent,
                    // CancelStartedItemPlacement has made it already, and a second one would pay
                    // the fee back twice.
                    ChargeWaiterShiftCard(tech, QStringLiteral("yy"), S("取消"), QString(),
                                          businessDate);
                }
            }
        }
    }
    if (line.isNeedRoom == Y && !line.RoomID.isEmpty())
        ReleaseRoomBed(event, line.RoomID);
    tx.commit();
}

// Takes one bed off the room's count, never below 0; a missing count is read as 0. A cancel, or an
// end with the setting "n", returns the room to '0' at once. An event outside these cases leaves
// the room alone.
void WaiterRotation::ReleaseRoomBed(const QString& event, const QString& room)
{
    SettingsScope scope(*this);
    const QString& mode = settings().isHandEndtimeNullRoombed;
    const Params p{{QStringLiteral("r"), room}};
    if (event == QLatin1String("ItemCancel") ||
        (event == QLatin1String("ItemEndTime") && mode == N)) {
        m_db.exec(QStringLiteral("UPDATE SN_RoomDetail SET Status = '0', UseBedNumber = CASE WHEN "
                                 "COALESCE(UseBedNumber, 0) > 0 THEN UseBedNumber - 1 ELSE 0 END "
                                 "WHERE RoomDetailSN = :r"),
                  p);
    } else if (event == QLatin1String("ItemEndTime") && mode == Y) {
        // With the setting "y" the room gets '88' when its last bed is given up. From 2 beds it
        // goes to '0' with 1 left, from 1 bed to '88' with 0 left. Both expressions read the count
        // from before the update, so the order of the assignments does not matter.
        m_db.exec(QStringLiteral("UPDATE SN_RoomDetail SET Status = CASE WHEN "
                                 "COALESCE(UseBedNumber, 0) > 1 THEN '0' ELSE '88' END, "
                                 "UseBedNumber = CASE WHEN COALESCE(UseBedNumber, 0) > 1 THEN "
                                 "UseBedNumber - 1 ELSE 0 END WHERE RoomDetailSN = :r"),
                  p);
    }
}

// Frees busy rows that no running order line accounts for. The sub-select drops NULL codes because
// a single NULL in a NOT IN list keeps the condition from ever being true, and nobody would be
// freed. Codes are compared in lower case. Numbers stay and OldSvrShift is cleared, so these rows
// have no priority in a later head placement.
void WaiterRotation::ReleaseFinishedWaiters(const QString& businessDate)
{
    // A service runs while its line is in force, timed or not; a technician with no such
    // line left is freed even when no line runs anywhere any more.
    m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0, SvrShift = :idle, "
                             "SvrTime = '', SvrRoomID = '', SvrHandID = '', OldSvrShift = '', "
                             "Memo = '', MvSvrOrder = 0 WHERE SvrStatus IN ") +
                  BusyList +
                  QStringLiteral(" AND LOWER(WaiterCode) NOT IN (SELECT LOWER(WaiterCode) FROM "
                                 "CY_BuyDish WHERE Status = '1' AND isCancel = 'n' "
                                 "AND isShiftRule = 'y' AND isNeedWaiter = 'y' "
                                 "AND WaiterCode IS NOT NULL AND WaiterCode <> '' "
                                 "AND BuyDishDate >= :d)"),
              {{QStringLiteral("idle"), Idle}, {QStringLiteral("d"), businessDate}});
}

// Books a fee on the technician's shift card and logs the movement. "n" and "y" take the
// first-clock or add-clock fee, "nn" and "yy" give it back. An unknown kind, an unknown employee
// or one without the VIP flag ends without a booking. Balance and log entry share one transaction,
// so neither is stored without the other.
void WaiterRotation::ChargeWaiterShiftCard(const QString& technician, const QString& kind,
                                           const QString& reference, const QString& shiftName,
                                           const QString& businessDate)
{
    QString memo;
    const char* feeColumn = nullptr;
    int sign = 0;
    if (kind == QLatin1String("n")) {
        memo = S("头钟扣款:"), feeColumn = "VipWaiterTzFee", sign = -1;
    } else if (kind == QLatin1String("nn")) {
        memo = S("头钟反弹:"), feeColumn = "VipWaiterTzFee", sign = 1;
    } else if (kind == QLatin1String("y")) {
        memo = S("加钟扣款:"), feeColumn = "VipWaiterJzFee", sign = -1;
    } else if (kind == QLatin1String("yy")) {
        memo = S("加钟反弹:"), feeColumn = "VipWaiterJzFee", sign = 1;
    } else {
        return;
    }
    Db::Transaction tx(m_db);
    QSqlQuery e = m_db.query(
        QStringLiteral("SELECT EmployeName, ShiftCardCode, isVipWaiter, %1 FROM HR_Employe "
                       "WHERE EmployeSN = :w")
            .arg(QLatin1String(feeColumn)),
        {{QStringLiteral("w"), technician}});
    if (!e.next()) {
        tx.commit();
        return;
    }
    const QString vip = e.value(2).toString().trimmed();
    if (vip.isEmpty() || vip == N) {
        tx.commit();
        return;
    }
    const QString name = e.value(0).toString();
    const QString card = e.value(1).toString();
    // The sign turns the fee into the change of the balance: a fee of 20 gives -20 for "y" and +20
    // for "yy". There is no check on the balance, which can fall below 0.
    const Money change = Money::fromVariant(e.value(3)) * sign;
    e.finish();
    // One step on the balance, so no other station's change falls between read and write.
    QSqlQuery b =
        m_db.query(QStringLiteral("UPDATE HR_Employe SET ShiftCardMoney = "
                                  "COALESCE(ShiftCardMoney, 0) + :d WHERE EmployeSN = "
                                  ":w RETURNING ShiftCardMoney"),
                   {{QStringLiteral("d"), change.toSqlValue()}, {QStringLiteral("w"), technician}});
    const Money now = b.next() ? Money::fromVariant(b.value(0)) : Money();
    b.finish();
    const QDateTime t = m_clock.now();
    const QString hotel = hotelId();
    // The key is the branch, date and time to the millisecond; a second movement in the same
    // millisecond (a refund followed at once by a charge) takes a two-digit counter after it.
    const QString base =
        hotel + t.toString(QStringLiteral("yyMMdd")) + t.toString(QStringLiteral("HHmmsszzz"));
    Params p{{QStringLiteral("hotel"), hotel},
             {QStringLiteral("banci"), shiftName},
             {QStringLiteral("date"), businessDate},
             {QStringLiteral("cksn"), reference},
             {QStringLiteral("card"), card},
             {QStringLiteral("sn"), technician},
             {QStringLiteral("name"), name},
             {QStringLiteral("old"), (now - change).toSqlValue()},
             {QStringLiteral("value"), change.toSqlValue()},
             {QStringLiteral("now"), now.toSqlValue()},
             {QStringLiteral("memo"), memo + reference},
             {QStringLiteral("op"), m_operator.isEmpty() ? technician : m_operator},
             {QStringLiteral("cdate"), t.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("ctime"), t.toString(QStringLiteral("HH:mm"))},
             {QStringLiteral("typeName"), S("上钟扣款")}};
    // Tries the plain key first and then the suffixes 01 to 99. ON CONFLICT DO NOTHING reports a
    // taken key as 0 rows; an error would make the transaction unusable on PostgreSQL, and the
    // balance change with it.
    for (int i = 0; i < 100; ++i) {
        p.insert(QStringLiteral("key"),
                 i == 0 ? base : base + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        const int n = m_db.exec(
            QStringLiteral(
                "INSERT INTO HR_CardValueOpLog (CardOpLsh, HotelID, BanCiName, CheckoutDate, "
                "OpTypeFlag, CKSN, AccountID, AccountName, CheckTypeID, CheckTypeName, KeMuID, "
                "KeMuName, ZhaiYaoID, ZhaiYaoName, CardCode, EmployeSN, EmployeName, "
                "OldCardValue, CardValue, NowCardValue, ZsCardValue, Memo, Operator, "
                "CreateDate, CreateTime, isAudit, isBackup, isTransfer, isChoiced, isGzCheck, "
                "GzCheckMoney, GzCheckDate, GzCheckOperator) VALUES (:key, :hotel, :banci, "
                ":date, 'SZ', :cksn, '', '', 'WaiterCard', :typeName, '', '', '', '', :card, "
                ":sn, :name, :old, :value, :now, 0, :memo, :op, :cdate, :ctime, 'y', 'n', "
                "'n', 'y', 'n', 0, '', '') ON CONFLICT (CardOpLsh) DO NOTHING"),
            p);
        if (n == 1) {
            tx.commit();
            return;
        }
    }
    // The exception skips the commit, so the balance is not meant to stay changed without its log
    // entry.
    throw DbError(QStringLiteral("HR_CardValueOpLog: no free key for ") + base);
}

// Finds the commission for an item and shift in two steps: the item's own column for that shift
// and, if the settings ask for it, a supplement by the technician's level. Item kinds other than
// "TC" and "DX", and unknown items, give an empty Money.
Money WaiterRotation::GetWaiterCommissionRate(const QString& itemKind, const QString& shift,
                                              const QString& detail, const QString& itemCode,
                                              const QString& technician)
{
    SettingsScope scope(*this);
    const bool set = itemKind == QLatin1String("TC");
    QString column, level;
    // Chooses the price column and the level key side by side, so that the supplement belongs to
    // the same shift as the base amount. The 留牌 kinds also need the detail text; without a match
    // both stay empty and the result is 0. The add-clock branches are closed to sets.
    if (in(shift, {"轮钟", "跳牌"}))
        column = QStringLiteral("Percentage"), level = QStringLiteral("LzTp");
    else if (shift == S("点钟"))
        column = QStringLiteral("DzPercentage"), level = QStringLiteral("DZ");
    else if (shift == S("Call钟"))
        column = QStringLiteral("KzPercentage"), level = QStringLiteral("CZ");
    else if (shift == S("留牌") && detail == S("场内留牌"))
        column = QStringLiteral("CnLpPercentage"), level = QStringLiteral("CnLp");
    else if (shift == S("留牌") && detail == S("场外留牌"))
        column = QStringLiteral("CwLpPercentage"), level = QStringLiteral("CwLp");
    else if (!set && in(shift, {"轮钟加钟", "跳牌加钟"}))
        column = QStringLiteral("JzPercentage"), level = QStringLiteral("LzTpJz");
    else if (!set && shift == S("点钟加钟"))
        column = QStringLiteral("DzJzPercentage"), level = QStringLiteral("DzJz");
    else if (!set && shift == S("Call钟加钟"))
        column = QStringLiteral("KzJzPercentage"), level = QStringLiteral("CzJz");
    else if (!set && shift == S("留牌加钟") && detail == S("场内留牌加钟"))
        column = QStringLiteral("CnLpJzPercentage"), level = QStringLiteral("CnLpJz");
    else if (!set && shift == S("留牌加钟") && detail == S("场外留牌加钟"))
        column = QStringLiteral("CwLpJzPercentage"), level = QStringLiteral("CwLpJz");

    // The column is one of the fixed names above, never input.
    Money commission;
    bool found = false;
    if (set) {
        // A set has several lines, and the first 'NOR' line by ShowOrder supplies the amount. With
        // no column chosen the query selects a plain 0, which keeps the statement valid.
        QSqlQuery q = m_db.query(
            QStringLiteral("SELECT %1 FROM CY_TaoCaiDetail WHERE ItemID = :i AND ItemTypeFlg = "
                           "'NOR' ORDER BY ShowOrder LIMIT 1")
                .arg(column.isEmpty() ? QStringLiteral("0") : column),
            {{QStringLiteral("i"), itemCode}});
        if (q.next())
            found = true, commission = Money::fromVariant(q.value(0));
    } else if (itemKind == QLatin1String("DX")) {
        QSqlQuery q = m_db.query(
            QStringLiteral("SELECT %1 FROM CY_DishDetail d JOIN CY_DishDetailOfMokuanID m ON "
                           "m.DishSN = d.DishSN WHERE d.DishSN = :i AND m.MokuanID = :m")
                .arg(column.isEmpty() ? QStringLiteral("0") : QStringLiteral("m.") + column),
            {{QStringLiteral("i"), itemCode}, {QStringLiteral("m"), settings().moduleCode}});
        if (q.next())
            found = true, commission = Money::fromVariant(q.value(0));
    }
    // The supplement is looked up only for a known item with a shift column. Without this return
    // an unmatched shift would search the level table with an empty key.
    if (!found || column.isEmpty())
        return found ? commission : Money();
    if (settings().isWaiterLevelTc == Y) {
        QSqlQuery q = m_db.query(
            QStringLiteral(
                "SELECT l.LevelMoney FROM SN_WaiterLevelTcDetail l JOIN HR_Employe e "
                "ON e.WaiterLevelID = l.WaiterLevelID WHERE e.EmployeSN = :w "
                "AND l.ItemCode = :i AND l.SvrShiftID = :c ORDER BY l.ShowOrder LIMIT 1"),
            {{QStringLiteral("w"), technician},
             {QStringLiteral("i"), itemCode},
             {QStringLiteral("c"), level}});
        // The supplement is added to the item's amount and does not replace it. A technician
        // without a level, or a level without an entry for this item and shift, keeps the base
        // amount.
        if (q.next())
            commission += Money::fromVariant(q.value(0));
    }
    return commission;
}

// Brings the queues and rooms up to date with sign-offs, due reservations and card balances. One
// read tells whether anything is due; if so, five steps run in one transaction. The read and the
// steps share the same condition texts, so the check cannot miss a row that a step would have
// changed at that moment.
void WaiterRotation::RefreshWaiterBoard()
{
    SettingsScope scope(*this);
    const QDateTime now = m_clock.now();
    const QString today = now.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.toString(QStringLiteral("HH:mm"));
    static const QString vipWaiters = QStringLiteral(
        "(SELECT EmployeSN FROM HR_Employe WHERE isWaiter = 'y' AND isVipWaiter = 'y' "
        "AND COALESCE(ShiftCardMoney, 0) %1 CAST(:v AS NUMERIC))");
    static const QString dueReservations = QStringLiteral(
        "FROM SN_WaiterDaoPaiLog WHERE (LockSvrDate < :today OR (LockSvrDate = :today AND "
        "LockSvrTime <= :t)) AND SUBSTR(OrderDate, 1, 10) >= :bd");
    // Only rows locked by the last step below are released, known by the 'CardLock' in SvrHandID.
    // A row that got status 77 in another way stays locked whatever the balance is.
    static const QString cardLockRelease =
        QStringLiteral("SvrStatus = 77 AND SvrHandID = 'CardLock' "
                       "AND WaiterCode IN ") +
        vipWaiters.arg(QStringLiteral(">="));
    // A technician who signed off leaves the queue only from a resting state. A busy or reserved
    // row stays, and is removed by a refresh after it has been released.
    static const QString signOff =
        QStringLiteral("isLuoPai = 'y' AND SvrStatus IN (0, 2, 5, 66, 77)");
    // The release takes balances from the limit upwards and the lock those below it, so at an
    // unchanged balance no row passes back and forth between the two. A missing balance counts as
    // 0.
    static const QString cardLock = QStringLiteral("SvrStatus IN (0, 4, 118) AND WaiterCode IN ") +
                                    vipWaiters.arg(QStringLiteral("<"));
    static const QString anyWork =
        QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM SN_WaiterGroupOrder WHERE ") +
        cardLockRelease + QStringLiteral(") OR EXISTS (SELECT 1 FROM SN_WaiterGroupOrder WHERE ") +
        signOff + QStringLiteral(") OR EXISTS (SELECT 1 ") + dueReservations +
        QStringLiteral(") OR EXISTS (SELECT 1 FROM SN_WaiterGroupOrder WHERE ") + cardLock +
        QStringLiteral(") THEN 1 ELSE 0 END, ") + RotationSettings::stampSql();

    // A board refreshes every few seconds, mostly with nothing to do: one read tells, and
    // brings the settings' stamp along. When no step would change a row, none runs; each
    // step is a write conditional on its own rows, so work falling due after the read is
    // the next refresh's, as it would be had this one run a moment earlier.
    QString businessDate;
    QVariant vipMoney;
    Params dueParams;
    // The business date and the card limit come from the settings, so they have to be worked out
    // again after a reload. The clock was read once before, so both attempts judge by the same
    // moment.
    const auto useSettings = [&] {
        businessDate =
            BusinessDay(now, m_settings->DayStartTime).toString(QStringLiteral("yyyy-MM-dd"));
        vipMoney = m_settings->VipCardMoney.toSqlValue();
        dueParams = {{QStringLiteral("today"), today},
                     {QStringLiteral("t"), time},
                     {QStringLiteral("bd"), businessDate}};
    };
    if (!m_settings)
        m_settings = RotationSettings::load(m_db, m_module);
    bool work = false;
    // The first attempt uses the cached settings. If the stamp read with it differs, the check was
    // made with an old day start or card limit, so the settings are loaded and the question is
    // asked again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        useSettings();
        Params p = dueParams;
        p.insert(QStringLiteral("v"), vipMoney);
        p.insert(QStringLiteral("m"), m_module);
        QSqlQuery q = m_db.query(anyWork, p);
        const bool found = q.next();
        work = found && q.value(0).toInt() == 1;
        const QString stamp = found ? q.value(1).toString() : QString();
        q.finish();
        if (stamp == m_settings->stamp)
            break;
        m_settings = RotationSettings::load(m_db, m_module);
    }
    // The stamp was compared just now, so settings() need not load again within this call. The
    // scope clears the mark when the refresh ends.
    m_settingsChecked = true;
    if (!work)
        return;

    Db::Transaction tx(m_db);
    // 1. card-lock release
    m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0, MvSvrOrder = 0, "
                             "SvrShift = :idle, SvrTime = '', SvrRoomID = '', SvrHandID = '', "
                             "Memo = '' WHERE ") +
                  cardLockRelease,
              {{QStringLiteral("idle"), Idle}, {QStringLiteral("v"), vipMoney}});
    // 2. sign-off
    m_db.exec(QStringLiteral("DELETE FROM SN_WaiterGroupOrder WHERE ") + signOff);

    // Due reservations: lock time reached, and of the current business day or later; a
    // reservation of an earlier day that nobody took up is not applied again.
    struct Due {
        // The reservation fields that the room step and the technician step use. Both go over the
        // same list, which is read completely before the first of them writes.
        QString type, waiter, room, handStatus, status, client, orderDate, orderTime;
    };
    QList<Due> due;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT OrderType, WaiterCode, HandBrandSN, "
                                            "HandBrandStatus, Status, ClientName, OrderDate, "
                                            "OrderTime ") +
                                 dueReservations +
                                 QStringLiteral(" ORDER BY LockSvrDate, LockSvrTime, OpLsh"),
                             dueParams);
    while (q.next())
        due << Due{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                   q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                   q.value(6).toString(), q.value(7).toString()};
    // 3. due rooms
    for (const Due& d : std::as_const(due)) {
        // The room has its own status on the reservation, apart from the technician's, so one can
        // be marked while the other is settled. A room with beds in use is left as it is by the
        // condition on UseBedNumber.
        if ((d.handStatus == QLatin1String("0") || d.handStatus == QLatin1String("3")) &&
            !d.room.isEmpty()) {
            m_db.exec(
                QStringLiteral("UPDATE SN_RoomDetail SET Status = 'YD', Memo = :m WHERE "
                               "RoomDetailSN = :r AND COALESCE(UseBedNumber, 0) = 0"),
                {{QStringLiteral("m"), d.client + QStringLiteral("\n\r") + d.orderDate.right(11)},
                 {QStringLiteral("r"), d.room}});
        }
    }
    // 4. due technicians
    for (const Due& d : std::as_const(due)) {
        if (d.status != QLatin1String("0") && d.status != QLatin1String("3"))
            continue;
        QString label;
        // 4 is the status for both 倒牌 kinds, and 118 the one for "CZ". ClaimFreeWaiter accepts
        // exactly these two next to idle.
        int status = 4;
        if (d.type == QLatin1String("CN"))
            label = S("场内倒牌");
        else if (d.type == QLatin1String("CW"))
            label = S("场外倒牌");
        else if (d.type == QLatin1String("CZ"))
            label = S("Call钟预约"), status = 118;
        else
            continue;
        // Only an idle row is marked, in whichever queues he has one. The list is sorted by lock
        // time, so of two due reservations the earlier one takes the row, and the later one finds
        // it no longer idle.
        m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = :st, MvSvrOrder = 0, "
                                 "SvrShift = :s, SvrTime = :t, SvrRoomID = '', SvrHandID = '', "
                                 "Memo = :m WHERE WaiterCode = :w AND SvrStatus = 0"),
                  {{QStringLiteral("st"), status},
                   {QStringLiteral("s"), label},
                   {QStringLiteral("t"), d.orderTime},
                   {QStringLiteral("m"), S("客人:") + d.client},
                   {QStringLiteral("w"), d.waiter}});
    }
    // 5. card lock
    m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 77, MvSvrOrder = 0, "
                             "SvrShift = :s, SvrTime = :t, SvrRoomID = '', SvrHandID = 'CardLock', "
                             "Memo = :m WHERE ") +
                  cardLock,
              {{QStringLiteral("s"), S("圈牌")},
               {QStringLiteral("t"), time},
               {QStringLiteral("m"), S("余额不足")},
               {QStringLiteral("v"), vipMoney}});
    tx.commit();
}

} // namespace korvane
