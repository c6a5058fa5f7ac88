/*
 * Turns one card swipe into a sign-in or sign-out of a technician and returns the text lines to
 * display. The swipe mode picks one of four flows, and each resolves the card, starts a
 * transaction, calls LockQueues, and only then reads the attendance log and the queue rows to
 * decide. An open log row (Status 'n') means the technician is signed in; closing it ends the
 * visit and starts the waiting time before the next swipe. The flows differ in what they do to the
 * queue: mark the roster as pending, switch one row to circled, join at the tail, or merge a whole
 * shift into the queue.
 */
#include "Swipes.h"

#include "WaiterRotation.h"
#include "app/Clock.h"
#include "db/Db.h"
#include "frontdesk/shell/DeskServices.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace korvane {

namespace {

// The literals hold Chinese text as UTF-8 bytes, so they are decoded explicitly.
QString swT(const char* s)
{
    return QString::fromUtf8(s);
}

// A locked entry blocks its technician's swipe in blockingText and counts with the busy ones in
// placement "m".
bool swLocked(int s)
{
    return s == 55;
}
bool swReserved(int s)
{
    return s == 4 || s == 118;
}
// The same two codes are written out in the roster query of LoadShiftRoster, so a change here must
// be made there too.
bool swOnLeave(int s)
{
    return s == 2 || s == 5;
}

} // namespace

WaiterSwipes::WaiterSwipes(Db& db, Clock& clock, QString businessDate, QString posName,
                           QString operatorName)
    : m_db(db), m_clock(clock), m_businessDate(std::move(businessDate)),
      m_posName(std::move(posName)), m_operator(std::move(operatorName))
{
}

// Minute resolution: the seconds of a swipe are not stored, and the waiting times are computed
// from this text.
QString WaiterSwipes::nowTime() const
{
    return m_clock.now().toString(QStringLiteral("HH:mm"));
}
// The calendar date, as opposed to m_businessDate. Only this one may be paired with nowTime() to
// measure elapsed minutes, since a business day can run past midnight.
QString WaiterSwipes::today() const
{
    return m_clock.now().toString(QStringLiteral("yyyy-MM-dd"));
}
int WaiterSwipes::minutesSince(const QString& date, const QString& time) const
{
    return MinutesSince(date, time, m_clock.now());
}

// An empty list means nothing was done: the card was blank or the mode is none of y, t, c and d.
// Refusals also come back as text, so a non-empty answer does not by itself mean success.
QStringList WaiterSwipes::swipe(const QString& mode, const QString& card)
{
    if (card.trimmed().isEmpty())
        return {};
    if (mode == u"y")
        return SwipeLoadRoster(card);
    if (mode == u"t")
        return SwipeHangAtTail(card);
    if (mode == u"c")
        return SwipeSignInPending(card);
    if (mode == u"d")
        return SwipeToggleCircle(card);
    return {};
}

// Builds the fixed seven-line layout with title, code and state; result() builds the looser one
// for successes and simple messages.
QStringList WaiterSwipes::refusal(const QString& code, const QString& state)
{
    return {QString(), QString(), swT("      刷 卡 提 示"), QString(), swT("  工号:") + code,
            QString(), state};
}

// Puts a blank line before every text. For code 012 and one text the answer has four lines: blank,
// the indented code, blank, the text.
QStringList WaiterSwipes::result(const QString& code, const QStringList& texts)
{
    QStringList out{QString(), QStringLiteral("  ") + code};
    for (const QString& t : texts)
        out << QString() << t;
    return out;
}

// Returns true with t filled, or false with the finished answer in out. It runs before the callers
// open their transaction, so a refused card never reaches LockQueues.
bool WaiterSwipes::findTechnician(const QString& card, const QString& mode, Technician& t,
                                  QStringList& out)
{
    // If several employees share a card number, the lowest EmployeSN wins.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT EmployeSN, EmployeName, isOnline FROM "
                                            "HR_Employe WHERE ShiftCardCode = :c "
                                            "ORDER BY EmployeSN"),
                             {{QStringLiteral("c"), card.trimmed()}});
    if (!q.next()) {
        out = result(card.trimmed(), {swT("  卡没有绑定技师")});
        return false;
    }
    t.code = q.value(0).toString();
    t.name = q.value(1).toString();
    // Modes c and d use the shorter wording for a technician who has left.
    if (q.value(2).toString() == u"n") {
        const bool shortText = mode == u"c" || mode == u"d";
        out = result(t.code, {shortText ? swT("  技师已离职") : swT("  该技师已离职")});
        return false;
    }
    // The guard runs from the technician's last sign-out, wherever it was swiped.
    const int guard = mode == u"t" ? 1 : 3;
    QSqlQuery last = m_db.query(QStringLiteral("SELECT CloseDate, EndTime FROM KQ_WaiterGpLpLog "
                                               "WHERE WaiterCode = :c AND Status = 'y' "
                                               "ORDER BY LogID DESC"),
                                {{QStringLiteral("c"), t.code}});
    // Only the newest closed row counts. CloseDate is the calendar date written by closeLogRow;
    // EndDate holds the business date and would give wrong minutes after midnight. Without a
    // closed row, or with an empty CloseDate, there is no waiting time.
    if (last.next() && !last.value(0).toString().isEmpty() &&
        minutesSince(last.value(0).toString(), last.value(1).toString()) < guard) {
        out = result(t.code,
                     {guard == 1 ? swT("  1分钟后才能刷卡挂牌") : swT("  3分钟后才能刷卡挂牌")});
        return false;
    }
    return true;
}

// Open visits, oldest first. The callers look at and close only the first one.
QList<WaiterSwipes::OpenLog> WaiterSwipes::openLog(const QString& code)
{
    QList<OpenLog> out;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT LogID, CreateDate, StartTime FROM "
                                            "KQ_WaiterGpLpLog WHERE WaiterCode = :c AND "
                                            "Status = 'n' ORDER BY LogID"),
                             {{QStringLiteral("c"), code}});
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

// One row per group the technician is queued in, ordered by group. Several callers take the first
// row as the deciding one, so the ORDER BY matters.
QList<WaiterSwipes::QueueRow> WaiterSwipes::queueRows(const QString& code)
{
    QList<QueueRow> out;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT WaiterGroupID, SvrStatus, SvrHandID FROM "
                                            "SN_WaiterGroupOrder WHERE WaiterCode = :c "
                                            "ORDER BY WaiterGroupID"),
                             {{QStringLiteral("c"), code}});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString()});
    return out;
}

// The technician's shifts in group order, including those on leave. The left join keeps a roster
// row whose shift has no Sys_BanCi entry; its name is then null.
QList<WaiterSwipes::RosterRow> WaiterSwipes::rosterRows(const QString& code)
{
    QList<RosterRow> out;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT A.WaiterGroupID, A.WaiterBanCiID, B.BanCiName, A.SvrStatus FROM "
                       "SN_WaiterGroupBanCi A LEFT JOIN Sys_BanCi B ON A.WaiterBanCiID = "
                       "B.BanCiID WHERE A.WaiterCode = :c ORDER BY A.WaiterGroupID, "
                       "A.WaiterBanCiID"),
        {{QStringLiteral("c"), code}});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toInt()});
    return out;
}

// Returns the reason of the first row that blocks, or an empty string when none does. One busy,
// locked or reserved row in any of the passed groups is enough; signOut changes only the ending of
// the sentence.
QString WaiterSwipes::blockingText(const QList<QueueRow>& rows, bool signOut)
{
    for (const QueueRow& r : rows) {
        const char* what = nullptr;
        if (WaiterRotation::isBusy(r.status))
            what = "正在上钟";
        else if (swLocked(r.status))
            what = "被锁定";
        else if (swReserved(r.status))
            what = "被预约";
        if (what)
            return swT("  状态:") + swT(what) + (signOut ? swT(",不能下班") : swT(",不能操作"));
    }
    return {};
}

// An empty list means the sign-out may go on. The time is checked before the queue state, so a
// technician who is both too early and busy is told about the time. With guard 5, four minutes are
// refused and five pass.
QStringList WaiterSwipes::signOutRefusal(const QString& code, const OpenLog& log,
                                         const QList<QueueRow>& rows, int guard) const
{
    if (minutesSince(log.createDate, log.startTime) < guard)
        return result(code,
                      {swT("  从刷卡挂牌到现在少于%1分钟").arg(guard), swT("  不能刷卡落牌")});
    const QString blocked = blockingText(rows, true);
    return blocked.isEmpty() ? QStringList() : refusal(code, blocked);
}

// Starts a visit. CreateDate and StartTime together are the real moment later checks measure from,
// while StartDate books the visit on the business day. The end fields stay empty until closeLogRow
// fills them. Without an operator the technician's own name is recorded.
void WaiterSwipes::openLogRow(const Technician& t)
{
    m_db.exec(QStringLiteral("INSERT INTO KQ_WaiterGpLpLog (WaiterCode, WaiterName, CreateDate, "
                             "StartDate, StartTime, EndDate, EndTime, CloseDate, PosName, Status, "
                             "Operator, isTransfer, Memo) VALUES (:c, :n, :cd, :sd, :st, '', '', "
                             "'', :pos, 'n', :op, 'n', '')"),
              {{QStringLiteral("c"), t.code},
               {QStringLiteral("n"), t.name},
               {QStringLiteral("cd"), today()},
               {QStringLiteral("sd"), m_businessDate},
               {QStringLiteral("st"), nowTime()},
               {QStringLiteral("pos"), m_posName},
               {QStringLiteral("op"), m_operator.isEmpty() ? t.name : m_operator}});
}

// Ends a visit. From here on the row is no longer found by openLog and becomes the one
// findTechnician measures the waiting time from.
void WaiterSwipes::closeLogRow(qlonglong id)
{
    m_db.exec(QStringLiteral("UPDATE KQ_WaiterGpLpLog SET Status = 'y', EndDate = :ed, "
                             "EndTime = :et, CloseDate = :cd WHERE LogID = :id"),
              {{QStringLiteral("ed"), m_businessDate},
               {QStringLiteral("et"), nowTime()},
               {QStringLiteral("cd"), today()},
               {QStringLiteral("id"), id}});
}

// Removes the technician from the queue of every group and moves him to the end of each roster
// where he was still marked as hung. Rows already at isLuoPai 'y' are skipped, so they keep the
// place they got earlier.
void WaiterSwipes::dropFromQueues(const QString& code)
{
    m_db.exec(QStringLiteral("DELETE FROM SN_WaiterGroupOrder WHERE WaiterCode = :c"),
              {{QStringLiteral("c"), code}});
    QSqlQuery q = m_db.query(QStringLiteral("SELECT WaiterGroupID, WaiterBanCiID FROM "
                                            "SN_WaiterGroupBanCi WHERE WaiterCode = :c AND "
                                            "isLuoPai = 'n' ORDER BY WaiterGroupID, "
                                            "WaiterBanCiID"),
                             {{QStringLiteral("c"), code}});
    // The keys are collected first because the loop below updates the same table the query reads.
    QList<QPair<QString, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    for (const auto& r : rows) {
        const Params p{{QStringLiteral("g"), r.first},
                       {QStringLiteral("b"), r.second},
                       {QStringLiteral("c"), code}};
        Params u = p;
        // The empty date means the end of the whole roster. With places 1, 2 and 3, the technician
        // at 1 goes to 4; the gap is left, since readers only sort by SvrOrder.
        u.insert(QStringLiteral("o"), nextRosterPlace(r.first, r.second, {}));
        m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupBanCi SET isLuoPai = 'y', SvrOrder = :o "
                                 "WHERE WaiterGroupID = :g AND WaiterBanCiID = :b AND "
                                 "WaiterCode = :c"),
                  u);
    }
}

int WaiterSwipes::nextRosterPlace(const QString& group, const QString& shift, const QString& date)
{
    // Behind every row of the roster (of the date, when given); the caller holds the queue.
    Params p{{QStringLiteral("g"), group}, {QStringLiteral("b"), shift}};
    QString sql = QStringLiteral("SELECT COALESCE(MAX(SvrOrder), 0) FROM SN_WaiterGroupBanCi "
                                 "WHERE WaiterGroupID = :g AND WaiterBanCiID = :b");
    if (!date.isEmpty()) {
        sql += QStringLiteral(" AND SvrDate = :d");
        p.insert(QStringLiteral("d"), date);
    }
    // An empty roster yields 0 from COALESCE, so the first place is 1. The maximum includes the
    // technician's own row if it matches.
    return m_db.scalar(sql, p).toInt() + 1;
}

// Dates the roster row with the business day and notes that the technician has swiped but is not
// queued yet. With numbered set he also gets the next place among the rows of that day: if two
// carry it with places 1 and 2, he gets 3. Otherwise SvrOrder is left as it was.
void WaiterSwipes::markPending(const QString& code, const RosterRow& row, bool numbered)
{
    Params p{{QStringLiteral("g"), row.group},
             {QStringLiteral("b"), row.shift},
             {QStringLiteral("c"), code},
             {QStringLiteral("d"), m_businessDate},
             {QStringLiteral("m"), swT("刷卡待挂牌")}};
    if (numbered) {
        // Must run before the update below, which puts this row itself under the business date.
        p.insert(QStringLiteral("o"), nextRosterPlace(row.group, row.shift, m_businessDate));
        m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupBanCi SET SvrOrder = :o, SvrDate = :d, "
                                 "Memo = :m WHERE WaiterGroupID = :g AND WaiterBanCiID = :b AND "
                                 "WaiterCode = :c"),
                  p);
    } else {
        m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupBanCi SET SvrDate = :d, Memo = :m WHERE "
                                 "WaiterGroupID = :g AND WaiterBanCiID = :b AND WaiterCode = :c"),
                  p);
    }
}

// Keeps a second swipe shortly after sign-in from undoing it. Without an open visit there is
// nothing to check and the list is empty.
QStringList WaiterSwipes::tooSoonAfterSignIn(const QString& code, const QList<OpenLog>& log) const
{
    if (!log.isEmpty() && minutesSince(log.first().createDate, log.first().startTime) < 5)
        return result(code, {swT("  从刷卡挂牌到现在少于5分钟"), swT("  不能刷卡落牌")});
    return {};
}

// Stops at the first shift on leave and returns the refusal, but shifts handled before it are
// already marked. That is why both callers commit even when they get a refusal. A technician
// without roster rows yields an empty list, which counts as success.
QStringList WaiterSwipes::markRosterPending(const QString& code, bool numbered)
{
    for (const RosterRow& r : rosterRows(code)) {
        if (swOnLeave(r.status))
            return refusal(code, swT("  状态:已请休假,请先销假,再挂牌"));
        markPending(code, r, numbered);
    }
    return {};
}

// Mode c. It never adds a queue row: signing in leaves the technician pending in the roster or, if
// he is queued already, leaves his rows alone.
QStringList WaiterSwipes::SwipeSignInPending(const QString& card)
{
    QStringList out;
    Technician t;
    if (!findTechnician(card, QStringLiteral("c"), t, out))
        return out;
    Db::Transaction tx(m_db);
    WaiterRotation::LockQueues(m_db, t.code);
    const QList<OpenLog> log = openLog(t.code);
    // Refusals from here down to the queue check return without a commit, as no roster, queue or
    // log update has been issued yet.
    if (const QStringList refused = tooSoonAfterSignIn(t.code, log); !refused.isEmpty())
        return refused;
    const QList<QueueRow> rows = queueRows(t.code);
    const QString blocked = blockingText(rows, false);
    if (!blocked.isEmpty())
        return refusal(t.code, blocked);
    // Only a technician outside all queues is marked pending, with a new place for the day.
    if (rows.isEmpty()) {
        if (const QStringList refused = markRosterPending(t.code, true); !refused.isEmpty()) {
            tx.commit();
            return refused;
        }
    }
    // The open visit decides the direction: with one this swipe signs out and clears the queues,
    // without one it signs in.
    if (!log.isEmpty()) {
        dropFromQueues(t.code);
        closeLogRow(log.first().id);
    } else {
        openLogRow(t);
    }
    tx.commit();
    return result(t.code, {swT("  刷卡成功")});
}

// Mode d. Unlike mode c the queue row survives the swipe and only changes between idle and
// circled; the log is opened or closed by its own state, independently of which way the row
// changes.
QStringList WaiterSwipes::SwipeToggleCircle(const QString& card)
{
    QStringList out;
    Technician t;
    if (!findTechnician(card, QStringLiteral("d"), t, out))
        return out;
    Db::Transaction tx(m_db);
    WaiterRotation::LockQueues(m_db, t.code);
    const QList<OpenLog> log = openLog(t.code);
    if (const QStringList refused = tooSoonAfterSignIn(t.code, log); !refused.isEmpty())
        return refused;
    const QList<QueueRow> rows = queueRows(t.code);
    if (!rows.isEmpty()) {
        // Only the row of the first group is checked, and only that row is switched below.
        const QString blocked = blockingText({rows.first()}, false);
        if (!blocked.isEmpty())
            return refusal(t.code, blocked);
        const Params p{{QStringLiteral("g"), rows.first().group},
                       {QStringLiteral("c"), t.code},
                       {QStringLiteral("t"), nowTime()},
                       {QStringLiteral("idle"), swT("空闲")},
                       {QStringLiteral("circle"), swT("圈牌")}};
        // 77 is the circled state and 0 the idle one. Any status other than 77 that got past
        // blockingText becomes 77, with the time of the swipe stored.
        if (rows.first().status == 77)
            m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0, SvrShift = "
                                     ":idle, SvrTime = '', Memo = '' WHERE WaiterGroupID = :g AND "
                                     "WaiterCode = :c"),
                      p);
        else
            m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 77, SvrShift = "
                                     ":circle, SvrTime = :t, Memo = '' WHERE WaiterGroupID = :g "
                                     "AND WaiterCode = :c"),
                      p);
    } else if (const QStringList refused = markRosterPending(t.code, false); !refused.isEmpty()) {
        // Keeps the shifts that were marked before the one on leave; the log stays untouched in
        // that case.
        tx.commit();
        return refused;
    }
    if (!log.isEmpty())
        closeLogRow(log.first().id);
    else
        openLogRow(t);
    tx.commit();
    return result(t.code, {swT("  刷卡成功")});
}

// Mode t. Signing in puts the technician behind everyone in each of his groups, and signing out
// deletes those rows again. It uses the short guard of one minute in both directions.
QStringList WaiterSwipes::SwipeHangAtTail(const QString& card)
{
    QStringList out;
    Technician t;
    if (!findTechnician(card, QStringLiteral("t"), t, out))
        return out;
    Db::Transaction tx(m_db);
    WaiterRotation::LockQueues(m_db, t.code);
    const QList<OpenLog> log = openLog(t.code);
    const QList<QueueRow> rows = queueRows(t.code);
    // Sign-out comes first and returns, so everything below deals with a technician who has no
    // open visit.
    if (!log.isEmpty()) {
        const QStringList refused = signOutRefusal(t.code, log.first(), rows, 1);
        if (!refused.isEmpty())
            return refused;
        dropFromQueues(t.code);
        closeLogRow(log.first().id);
        tx.commit();
        return result(t.code, {swT("  刷卡落牌成功")});
    }
    // Queued without an open visit: refused, because the insert below would otherwise concern
    // someone who already has a place.
    if (!rows.isEmpty())
        return refusal(t.code, swT("  状态:已挂牌"));
    // Only the first shift is tested for leave, and before any write, so this refusal needs no
    // commit.
    const QList<RosterRow> roster = rosterRows(t.code);
    if (!roster.isEmpty() && swOnLeave(roster.first().status))
        return refusal(t.code, swT("  状态:已请休假,请先销假,再挂牌"));
    openLogRow(t);
    for (const RosterRow& r : roster) {
        const Params gc{{QStringLiteral("g"), r.group}, {QStringLiteral("c"), t.code}};
        // Clears the mark by group, without the shift, so all his shifts of that group are covered
        // at once.
        m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupBanCi SET isLuoPai = 'n' WHERE "
                                 "WaiterGroupID = :g AND WaiterCode = :c"),
                  gc);
        if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SN_WaiterGroupOrder WHERE "
                                       "WaiterGroupID = :g AND WaiterCode = :c"),
                        gc)
                .toInt() > 0)
            continue; // a second shift of the same group: he stands in the queue already
        // Closes gaps before the tail is computed: places 2, 5 and 9 become 1, 2 and 3, and the
        // new row gets 4. Equal places are ordered by code.
        QSqlQuery q = m_db.query(QStringLiteral("SELECT WaiterCode FROM SN_WaiterGroupOrder "
                                                "WHERE WaiterGroupID = :g ORDER BY SvrOrder, "
                                                "WaiterCode"),
                                 {{QStringLiteral("g"), r.group}});
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        for (int i = 0; i < codes.size(); ++i)
            m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = :o, isLuoPai = "
                                     "'n' WHERE WaiterGroupID = :g AND WaiterCode = :c"),
                      {{QStringLiteral("o"), i + 1},
                       {QStringLiteral("g"), r.group},
                       {QStringLiteral("c"), codes[i]}});
        // Name and sex are copied from the roster row, so the shift must be part of the condition
        // to select a single source row. OldSvrOrder starts equal to SvrOrder, and WaiterMemo
        // becomes the shift name, a space and the roster memo.
        m_db.exec(
            QStringLiteral(
                "INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, WaiterName, Sex, "
                "SvrStatus, SvrOrder, OldSvrOrder, SvrShift, OldSvrShift, SvrDate, SvrTime, "
                "SvrRoomID, SvrHandID, Memo, WaiterMemo, isLuoPai, isAddWork, isTransfer) "
                "SELECT WaiterGroupID, WaiterCode, WaiterName, Sex, 0, :o, :o, :idle, '', '', "
                "'', '', '', '', :wm, 'n', 'n', 'n' FROM SN_WaiterGroupBanCi WHERE "
                "WaiterGroupID = :g AND WaiterBanCiID = :b AND WaiterCode = :c"),
            {{QStringLiteral("o"), int(codes.size()) + 1},
             {QStringLiteral("idle"), swT("空闲")},
             {QStringLiteral("wm"),
              r.shiftName + u' ' +
                  m_db.scalar(QStringLiteral("SELECT WaiterMemo FROM "
                                             "SN_WaiterGroupBanCi WHERE "
                                             "WaiterGroupID = :g AND WaiterBanCiID "
                                             "= :b AND WaiterCode = :c"),
                              {{QStringLiteral("g"), r.group},
                               {QStringLiteral("b"), r.shift},
                               {QStringLiteral("c"), t.code}})
                      .toString()},
             {QStringLiteral("g"), r.group},
             {QStringLiteral("b"), r.shift},
             {QStringLiteral("c"), t.code}});
    }
    tx.commit();
    return result(t.code, {swT("  刷卡挂牌成功")});
}

// Mode y. The first swipe of a shift brings its whole roster into the queue; later ones find their
// own row waiting as circled and only set it idle. Signing out circles the rows instead of
// deleting them, so the place in the queue is kept.
QStringList WaiterSwipes::SwipeLoadRoster(const QString& card)
{
    QStringList out;
    Technician t;
    if (!findTechnician(card, QStringLiteral("y"), t, out))
        return out;
    Db::Transaction tx(m_db);
    WaiterRotation::LockQueues(m_db, t.code);
    const QList<OpenLog> log = openLog(t.code);
    const QList<QueueRow> rows = queueRows(t.code);
    if (!log.isEmpty()) {
        const QStringList refused = signOutRefusal(t.code, log.first(), rows, 5);
        if (!refused.isEmpty())
            return refused;
        // Applies to his rows in all groups; signOutRefusal has checked each of them before. The
        // hand and room are cleared along with the state.
        m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 77, SvrShift = :s, "
                                 "SvrTime = :t, Memo = '', SvrHandID = '', SvrRoomID = '' WHERE "
                                 "WaiterCode = :c"),
                  {{QStringLiteral("s"), swT("圈牌")},
                   {QStringLiteral("t"), nowTime()},
                   {QStringLiteral("c"), t.code}});
        closeLogRow(log.first().id);
        tx.commit();
        return result(t.code, {swT("  刷卡落牌成功")});
    }
    if (!rows.isEmpty()) {
        const QueueRow& first = rows.first();
        // The first row decides for all of them. A circled or on-leave row becomes idle unless its
        // hand is CardLock; in the other cases the rows stay as they are and only the visit is
        // opened.
        if ((first.status == 77 || swOnLeave(first.status)) && first.hand != u"CardLock")
            m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0, SvrShift = "
                                     ":s, SvrTime = '', SvrHandID = '', SvrRoomID = '', Memo = '' "
                                     "WHERE WaiterCode = :c"),
                      {{QStringLiteral("s"), swT("空闲")}, {QStringLiteral("c"), t.code}});
    } else {
        // The setting is read once, so all shifts loaded by this swipe follow the same placement
        // rule.
        const QString placement =
            m_db.scalar(QStringLiteral("SELECT isGuaPaiOrder FROM CY_Config WHERE MokuanID = "
                                       "'SN'"))
                .toString();
        for (const RosterRow& r : rosterRows(t.code)) {
            if (swOnLeave(r.status)) {
                tx.commit(); // rosters loaded before stay loaded
                return refusal(t.code, swT("  状态:已请休假,请先销假,再挂牌"));
            }
            LoadShiftRoster(r.shift, r.group, t.code, placement);
        }
    }
    // Reached only when no shift was on leave, so a refused technician gets no open visit even if
    // some rosters were loaded.
    openLogRow(t);
    tx.commit();
    return result(t.code, {swT("  刷卡挂牌成功")});
}

// Merges one shift's roster into a group's queue. It first works out all places in memory,
// queuePlace for rows already queued and rosterPlace for the roster, then writes them. Places only
// need to sort correctly; except in "p", gaps may remain.
void WaiterSwipes::LoadShiftRoster(const QString& shift, const QString& group,
                                   const QString& technician, const QString& placement)
{
    Db::Transaction tx(m_db);
    WaiterRotation::LockQueues(m_db, technician, group);
    struct Rostered {
        QString code, memo;
    };
    QList<Rostered> roster;
    // Technicians on leave are left out here and so never enter the queue. The order of the roster
    // becomes their order among the newcomers.
    QSqlQuery r = m_db.query(
        QStringLiteral("SELECT A.WaiterCode, B.BanCiName, A.WaiterMemo FROM SN_WaiterGroupBanCi A "
                       "LEFT JOIN Sys_BanCi B ON A.WaiterBanCiID = B.BanCiID WHERE "
                       "A.WaiterGroupID = :g AND A.WaiterBanCiID = :b AND A.SvrStatus <> 2 AND "
                       "A.SvrStatus <> 5 ORDER BY A.SvrOrder, A.WaiterCode"),
        {{QStringLiteral("g"), group}, {QStringLiteral("b"), shift}});
    while (r.next())
        roster.append(
            {r.value(0).toString(), r.value(1).toString() + u' ' + r.value(2).toString()});
    // Marks the whole shift, including those on leave, and also happens when the placement below
    // is unknown.
    m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupBanCi SET isLuoPai = 'n' WHERE WaiterGroupID "
                             "= :g AND WaiterBanCiID = :b"),
              {{QStringLiteral("g"), group}, {QStringLiteral("b"), shift}});

    struct Queued {
        QString code, date;
        int status = 0;
        bool addWork = false;
    };
    QList<Queued> queue;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT WaiterCode, SvrStatus, SvrDate, isAddWork FROM "
                                            "SN_WaiterGroupOrder WHERE WaiterGroupID = :g ORDER "
                                            "BY SvrOrder, WaiterCode"),
                             {{QStringLiteral("g"), group}});
    while (q.next())
        queue.append({q.value(0).toString(), q.value(2).toString(), q.value(1).toInt(),
                      q.value(3).toString() == u"y"});
    // With any other setting the queue is left untouched and no one is added.
    if (placement != u"y" && placement != u"n" && placement != u"m" && placement != u"p") {
        tx.commit();
        return;
    }
    QHash<QString, int> inQueue; // code -> index
    for (int i = 0; i < queue.size(); ++i)
        inQueue.insert(queue[i].code, i);

    QList<int> queuePlace(queue.size());
    QList<int> rosterPlace(roster.size());
    const int n = int(roster.size());
    // Placement "y": the roster goes in front. With a roster of 3, the queued rows move to 4, 5
    // and so on. A roster technician already queued keeps his shifted row, leaving his number in
    // front unused, unless he is on extra work.
    if (placement == u"y") {
        for (int i = 0; i < queue.size(); ++i)
            queuePlace[i] = n + i + 1;
        for (int k = 0; k < n; ++k)
            rosterPlace[k] = k + 1;
    } else if (placement == u"n") {
        // Rows that move to the tail (roster technicians back from extra work) leave no gap.
        int place = 0;
        // Placement "n": the roster goes behind. Queue A, B on extra work, C with roster B, D
        // gives A 1, C 2, B 3, D 4. The 0 for B is a placeholder that the write loop replaces with
        // his roster place.
        for (int i = 0; i < queue.size(); ++i) {
            bool moves = false;
            for (const Rostered& ro : roster)
                moves = moves || (ro.code == queue[i].code && queue[i].addWork);
            queuePlace[i] = moves ? 0 : ++place;
        }
        for (int k = 0; k < n; ++k) {
            const auto it = inQueue.constFind(roster[k].code);
            const bool takes = it == inQueue.cend() || queue[*it].addWork;
            // The 0 here is never written: it belongs to someone already queued without extra
            // work, whom the loop below skips.
            rosterPlace[k] = takes ? ++place : 0;
        }
    } else if (placement == u"m") {
        // Placement "m": newcomers are interleaved. Every entry neither busy nor locked reserves
        // the number after it for a roster technician; busy and locked ones take a number but
        // reserve none. Queue idle, busy, idle gives places 1, 3 and 4 with 2 and 5 reserved, so a
        // roster of three gets 2, 5 and 6.
        int b = 0, r2 = 0, highest = 0;
        QList<int> reserved;
        for (int i = 0; i < queue.size(); ++i) {
            const int s = queue[i].status;
            if (WaiterRotation::isBusy(s) || swLocked(s)) {
                ++b;
                queuePlace[i] = 2 * r2 + b;
            } else {
                queuePlace[i] = 2 * r2 + b + 1;
                reserved << 2 * r2 + b + 2;
                ++r2;
            }
            highest = std::max(highest, queuePlace[i]);
        }
        // The last reserved number can lie above every queue place, so it must count too, or the
        // overflow would start on a number already given out.
        for (int p : reserved)
            highest = std::max(highest, p);
        // Slots go by roster position, so a technician already queued still uses one up and leaves
        // a gap.
        for (int k = 0; k < n; ++k)
            rosterPlace[k] = k < reserved.size() ? reserved[k] : ++highest;
    } else { // "p"
        // Placement "p": rows dated on the business day or later go last, behind the newcomers.
        // Queue A dated today, B undated, C dated today with roster D, E gives B 1, D 2, E 3, A
        // 10000, C 10001, later renumbered 1 to 5. The base of 10000 works while fewer places than
        // that are used before it.
        int served = 10000, other = 0;
        for (int i = 0; i < queue.size(); ++i) {
            // The dates are compared as text, which is right only for year-first dates with padded
            // months and days.
            const bool servedToday = !queue[i].date.isEmpty() && queue[i].date >= m_businessDate;
            queuePlace[i] = servedToday ? served++ : ++other;
        }
        for (int k = 0; k < n; ++k)
            rosterPlace[k] = ++other;
    }

    const Params g{{QStringLiteral("g"), group}};
    QSet<QString> handled;
    // Runs before the places of the queue are written, since it still changes queuePlace for
    // technicians back from extra work.
    for (int k = 0; k < n; ++k) {
        const QString& code = roster[k].code;
        const auto it = inQueue.constFind(code);
        if (it != inQueue.cend()) {
            if (queue[*it].addWork) {
                // He takes his roster place instead of his old one and becomes a regular entry
                // again; his status is not changed.
                queuePlace[*it] = rosterPlace[k];
                m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET isAddWork = 'n', "
                                         "WaiterMemo = :wm, isTransfer = 'n' WHERE "
                                         "WaiterGroupID = :g AND WaiterCode = :c"),
                          {{QStringLiteral("wm"), roster[k].memo},
                           {QStringLiteral("g"), group},
                           {QStringLiteral("c"), code}});
            }
            continue;
        }
        // Only the one who swiped starts idle. His colleagues are inserted as circled and become
        // idle with their own swipe.
        const bool self = code == technician;
        m_db.exec(
            QStringLiteral(
                "INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, WaiterName, Sex, "
                "SvrStatus, SvrOrder, OldSvrOrder, SvrShift, OldSvrShift, SvrDate, SvrTime, "
                "SvrRoomID, SvrHandID, Memo, WaiterMemo, isLuoPai, isAddWork, isTransfer) "
                "SELECT WaiterGroupID, WaiterCode, WaiterName, Sex, :s, :o, :o, :sh, '', "
                "'', '', '', '', '', :wm, 'n', 'n', 'n' FROM SN_WaiterGroupBanCi WHERE "
                "WaiterGroupID = :g AND WaiterBanCiID = :b AND WaiterCode = :c"),
            {{QStringLiteral("s"), self ? 0 : 77},
             {QStringLiteral("o"), rosterPlace[k]},
             {QStringLiteral("sh"), self ? swT("空闲") : swT("圈牌")},
             {QStringLiteral("wm"), roster[k].memo},
             {QStringLiteral("g"), group},
             {QStringLiteral("b"), shift},
             {QStringLiteral("c"), code}});
        handled.insert(code);
    }
    // Covers the rows that were queued before; the new ones got their place with the insert.
    for (int i = 0; i < queue.size(); ++i)
        m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = :o, isLuoPai = 'n' "
                                 "WHERE WaiterGroupID = :g AND WaiterCode = :c"),
                  {{QStringLiteral("o"), queuePlace[i]},
                   {QStringLiteral("g"), group},
                   {QStringLiteral("c"), queue[i].code}});
    // Turns the 10000 range and any unused roster numbers into 1, 2, 3 and so on. Only SvrOrder is
    // rewritten; OldSvrOrder of the new rows keeps the number from the insert.
    if (placement == u"p") {
        QSqlQuery all = m_db.query(QStringLiteral("SELECT WaiterCode FROM SN_WaiterGroupOrder "
                                                  "WHERE WaiterGroupID = :g ORDER BY SvrOrder, "
                                                  "WaiterCode"),
                                   g);
        QStringList codes;
        while (all.next())
            codes << all.value(0).toString();
        for (int i = 0; i < codes.size(); ++i)
            m_db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrOrder = :o WHERE "
                                     "WaiterGroupID = :g AND WaiterCode = :c"),
                      {{QStringLiteral("o"), i + 1},
                       {QStringLiteral("g"), group},
                       {QStringLiteral("c"), codes[i]}});
    }
    tx.commit();
}

} // namespace korvane
