/*
 * Moves hand-tag rows of CY_OpenDisk between open and emptied (Status '6'), and reads the lists of
 * the business monitor. A check only reads and words a refusal; the matching change looks the row
 * up again and repeats the conditions inside its UPDATE, because the data may move while the user
 * is being asked. An empty string means no objection or success. Tags of one party share a KTSN,
 * and locks are judged for the whole party. Running services pass through ComputeServiceMinutes on
 * their way out.
 */
#include "EmptyTagLogic.h"

#include "app/AppContext.h"
#include "services/OperateLog.h"

#include <QSqlQuery>
#include <cmath>

namespace korvane {

namespace {

// The test for an open tag, for statements that use CY_OpenDisk without an alias. The subqueries
// in empty and takeBack spell it out again under their own alias and must be kept in step.
const QString kOpenRow = QStringLiteral(
    "Status IN ('3', '8') AND isCancel = 'n' AND isCheckout = 'n' AND MokuanID = 'SN'");

// Minutes since midnight: "09:05" gives 9 * 60 + 5 = 545. The text must already be known to be
// "HH:mm", as toInt turns unreadable digits into 0.
int clockMinutes(const QString& t)
{
    return t.left(2).toInt() * 60 + t.right(2).toInt();
}

// The fixed width lets ComputeServiceMinutes compare times as strings: "09:30" sorts before
// "10:00", while "9:30" would not. "24:00" fails, since QTime ends with hour 23.
bool isHourMinute(const QString& t)
{
    return t.size() == 5 && QTime::fromString(t, QStringLiteral("HH:mm")).isValid();
}

} // namespace

EmptyTagLogic::EmptyTagLogic(AppContext& ctx) : m_ctx(ctx) {}

// When several rows match the number or card code, the fixed order picks the same one for the
// check and for the change, as long as the data has not moved.
std::optional<EmptyTagLogic::Found> EmptyTagLogic::openRow(const QString& tag)
{
    QSqlQuery q =
        m_ctx.branch().query(QStringLiteral("SELECT YKSN, KTSN, RoomDetailSN FROM CY_OpenDisk "
                                            "WHERE (RoomDetailSN = :t OR HandCardCode = :t) AND ") +
                                 kOpenRow + QStringLiteral(" ORDER BY RoomDetailSN, YKSN LIMIT 1"),
                             {{QStringLiteral("t"), tag}});
    if (!q.next())
        return std::nullopt;
    return Found{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

std::optional<EmptyTagLogic::Found> EmptyTagLogic::emptiedRow(const QString& tag)
{
    // The latest emptying of that tag number is the one to take back.
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT YKSN, KTSN, RoomDetailSN FROM CY_OpenDisk "
                       "WHERE (RoomDetailSN = :t OR HandCardCode = :t) AND Status = '6' "
                       "AND isCancel = 'n' AND MokuanID = 'SN' AND isCheckout = 'n' "
                       "ORDER BY LeaveDateTime DESC, YKSN LIMIT 1"),
        {{QStringLiteral("t"), tag}});
    if (!q.next())
        return std::nullopt;
    return Found{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

// A lock on any live row of the party refuses, not just one on the tag asked about. IsToGo is
// tested first, so its message wins when both are set. Without rows the SUMs are NULL, which toInt
// reads as 0.
QString EmptyTagLogic::lockRefusal(const QString& ktsn)
{
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT "
                       "SUM(CASE WHEN IsToGo = 'y' THEN 1 ELSE 0 END), "
                       "SUM(CASE WHEN isLock = 'y' THEN 1 ELSE 0 END) "
                       "FROM CY_OpenDisk WHERE KTSN = :k AND isCancel = 'n' AND isCheckout = 'n'"),
        {{QStringLiteral("k"), ktsn}});
    if (q.next()) {
        if (q.value(0).toInt() > 0)
            return QStringLiteral("锁牌被加锁,请到总台解锁!");
        if (q.value(1).toInt() > 0)
            return QStringLiteral("锁牌正在下单或结帐,请稍侯!");
    }
    return {};
}

QString EmptyTagLogic::note(const QString& word) const
{
    return m_ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + u' ' +
           m_ctx.operatorName() + word;
}

QString EmptyTagLogic::checkEmpty(const QString& tag)
{
    const std::optional<Found> row = openRow(tag);
    if (!row)
        return QStringLiteral("锁牌未处于开牌状态!");
    const QString locked = lockRefusal(row->ktsn);
    if (!locked.isEmpty())
        return locked;
    const int open = m_ctx.branch()
                         .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k "
                                                "AND ") +
                                     kOpenRow,
                                 {{QStringLiteral("k"), row->ktsn}})
                         .toInt();
    // The count includes the tag itself: 1 means it is the last open one and nobody would be left
    // to pay, while with 2 one may go.
    if (open <= 1)
        return QStringLiteral("锁牌空牌后无人结帐,不能操作!");
    return {};
}

QString EmptyTagLogic::empty(const QString& tag)
{
    const std::optional<Found> row = openRow(tag);
    if (!row)
        return QStringLiteral("锁牌未处于开牌状态!");
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    const QString memo = note(QStringLiteral("空牌"));
    // The row must still be open, the party unlocked and more than one of its tags open at the
    // moment of writing. A lock set since the lookup therefore gives 0 changed rows instead of an
    // emptied tag.
    const int changed = db.exec(
        QStringLiteral(
            "UPDATE CY_OpenDisk SET Status = '6', isHideBill = 'KP', KeyAuditOperator = :op, "
            "KeyAuditMemo = :memo, LeaveDateTime = :at, isTransfer = 'n', isBackup = 'n' "
            "WHERE YKSN = :y AND ") +
            kOpenRow +
            QStringLiteral(
                " AND NOT EXISTS (SELECT 1 FROM CY_OpenDisk l WHERE l.KTSN = :k "
                "AND l.isCancel = 'n' AND l.isCheckout = 'n' AND (l.isLock = 'y' OR l.IsToGo = "
                "'y')) AND (SELECT COUNT(*) FROM CY_OpenDisk o WHERE o.KTSN = :k "
                "AND o.Status IN ('3', '8') AND o.isCancel = 'n' AND o.isCheckout = 'n' "
                "AND o.MokuanID = 'SN') > 1"),
        {{QStringLiteral("op"), m_ctx.operatorName()},
         {QStringLiteral("memo"), memo},
         {QStringLiteral("at"), m_ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
         {QStringLiteral("y"), row->yksn},
         {QStringLiteral("k"), row->ktsn}});
    // Returning here skips the commit. The check is run again to name the reason; should it find
    // none any more, the general text keeps the caller from taking an empty answer for success.
    if (changed != 1) {
        const QString why = checkEmpty(tag);
        return why.isEmpty() ? QStringLiteral("空牌失败!") : why;
    }
    WriteOperateLog(m_ctx, QStringLiteral("KP"),
                    QStringLiteral("锁牌%1空牌,开牌单号%2").arg(row->tagNo, row->ktsn),
                    QStringLiteral("空牌"));
    tx.commit();
    return {};
}

QString EmptyTagLogic::checkTakeBack(const QString& tag)
{
    const std::optional<Found> row = emptiedRow(tag);
    if (!row)
        return QStringLiteral("锁牌未处于空牌状态,不能操作!");
    // The number of an emptied tag can be opened again for another guest. Taking the old row back
    // then would leave two open rows for one tag.
    if (openRow(tag))
        return QStringLiteral("锁牌已被再开牌,等该牌被结帐后才能操作!");
    return lockRefusal(row->ktsn);
}

QString EmptyTagLogic::takeBack(const QString& tag)
{
    const std::optional<Found> row = emptiedRow(tag);
    if (!row)
        return QStringLiteral("锁牌未处于空牌状态,不能操作!");
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    // Refused when the tag number or card was opened again, or the party is locked.
    const int changed = db.exec(
        QStringLiteral(
            "UPDATE CY_OpenDisk SET Status = '3', isHideBill = 'n', KeyAuditOperator = :op, "
            "KeyAuditMemo = :memo, LeaveDateTime = :at, isTransfer = 'n', isBackup = 'n' "
            "WHERE YKSN = :y AND Status = '6' AND isCancel = 'n' AND isCheckout = 'n' "
            "AND NOT EXISTS (SELECT 1 FROM CY_OpenDisk l WHERE l.KTSN = :k "
            "AND l.isCancel = 'n' AND l.isCheckout = 'n' AND (l.isLock = 'y' OR l.IsToGo = 'y')) "
            "AND NOT EXISTS (SELECT 1 FROM CY_OpenDisk r WHERE (r.RoomDetailSN = :t "
            "OR r.HandCardCode = :t) AND r.Status IN ('3', '8') AND r.isCancel = 'n' "
            "AND r.isCheckout = 'n' AND r.MokuanID = 'SN')"),
        {{QStringLiteral("op"), m_ctx.operatorName()},
         {QStringLiteral("memo"), note(QStringLiteral("反空牌"))},
         {QStringLiteral("at"), m_ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
         {QStringLiteral("y"), row->yksn},
         {QStringLiteral("k"), row->ktsn},
         {QStringLiteral("t"), tag}});
    if (changed != 1) {
        const QString why = checkTakeBack(tag);
        return why.isEmpty() ? QStringLiteral("反空牌失败!") : why;
    }
    WriteOperateLog(m_ctx, QStringLiteral("FP"),
                    QStringLiteral("锁牌%1反空牌,开牌单号%2").arg(row->tagNo, row->ktsn),
                    QStringLiteral("反空牌"));
    tx.commit();
    return {};
}

// Gives the minutes from dispatch to start (delay) and those still to run (left). If a time, the
// waiter code or the order date is missing or malformed, both stay empty, which differs from a
// computed 0.
ServiceMinutes ComputeServiceMinutes(const ServiceClock& line, const QDateTime& now)
{
    const QString& p = line.dispatchTime;
    const QString& s = line.startTime;
    const QString& e = line.endTime;
    const QString& d = line.buyDishDate;
    if (p.isEmpty() || line.waiterCode.isEmpty() || !isHourMinute(p) || !isHourMinute(s) ||
        !isHourMinute(e) || d.size() != 10 || !QDate::fromString(d, Qt::ISODate).isValid())
        return {};
    const QString n = now.toString(QStringLiteral("HH:mm"));
    const QString t = now.date().toString(Qt::ISODate);
    ServiceMinutes out;
    const QString r = (s == u"00:00" && e == u"00:00") || line.qiZhongFlag == u"n" ? n : s;
    // A start earlier than the dispatch is taken to lie past midnight: dispatched 23:50 and
    // started 00:10 gives 10 + 1440 - 1430 = 20.
    if (r > p)
        out.delay = clockMinutes(r) - clockMinutes(p);
    else if (r < p)
        out.delay = clockMinutes(r) + 1440 - clockMinutes(p);
    else
        out.delay = 0;
    // Minutes of the whole service: TimeMuch per unit times the quantity, cut toward zero.
    const double whole = line.timeMuch * (double(line.number.units()) / Money::Scale);
    double left = 0;
    // Start and end on one day: from 14:00 to 15:30 with whole = 90, at 14:20 there are 90 - 20 =
    // 70 left. Once the end has passed, or on another date, left stays 0.
    if (e > s) {
        if (d == t && s <= n && n <= e)
            left = whole - (clockMinutes(n) - clockMinutes(s));
        else if (d == t && n < s)
            left = whole;
    } else if (e < s) {
        // The service crosses midnight. On the order date the elapsed minutes are taken off whole;
        // on a later date the clock has wrapped, so the distance to the end counts: 23:30 to 01:00
        // leaves 60 - 15 = 45 at 00:15.
        if (s <= n && n <= u"24:00" && d == t)
            left = whole - (clockMinutes(n) - clockMinutes(s));
        else if (n <= e && d < t)
            left = clockMinutes(e) - clockMinutes(n);
        else if (n < s && d == t)
            left = whole;
    }
    out.left = int(std::trunc(left));
    return out;
}

// Keeps references only, so both datasets must outlive this object.
BusinessMonitorLogic::BusinessMonitorLogic(AppContext& ctx, Dataset& qryKongPai,
                                           Dataset& qryNoService)
    : m_ctx(ctx), m_emptied(qryKongPai), m_noService(qryNoService)
{
}

void BusinessMonitorLogic::openEmptied()
{
    m_emptied.setDb(&m_ctx.branch());
    m_emptied.open(QStringLiteral(
        "SELECT DishCardSn, RoomDetailName, RoomDetailSN, KTSN, Linkman, RealDate, OpenTime, "
        "Operator, KeyAuditMemo, Deliver, PersonNum, DepositaMoney, YKSN FROM CY_OpenDisk "
        "WHERE Status = '6' AND isCancel = 'n' AND MokuanID = 'SN' AND isCheckout = 'n' "
        "ORDER BY KTSN, RoomDetailSN, YKSN"));
}

// The NOT EXISTS goes by KTSN: one live line that needs a waiter takes all tags of its party off
// this list, not just the tag it was ordered for.
void BusinessMonitorLogic::openWithoutService()
{
    m_noService.setDb(&m_ctx.branch());
    m_noService.open(QStringLiteral(
        "SELECT o.DishCardSn, o.RoomDetailName, o.RoomDetailSN, o.KTSN, o.Linkman, o.RealDate, "
        "o.OpenTime, o.Operator, o.Deliver, o.PersonNum, o.DepositaMoney, o.YKSN "
        "FROM CY_OpenDisk o WHERE o.isCancel = 'n' AND o.MokuanID = 'SN' "
        "AND o.isCheckout = 'n' AND o.Status IN ('3', '8') AND NOT EXISTS (SELECT 1 FROM "
        "CY_BuyDish b WHERE b.KTSN = o.KTSN AND b.isCancel = 'n' AND b.MokuanID = 'SN' "
        "AND b.isCheckOut = 'n' AND b.isNeedWaiter = 'y') "
        "ORDER BY o.RealDate, o.OpenTime, o.YKSN"));
}

QList<OverspentBill> BusinessMonitorLogic::overspent()
{
    Dataset& cfg = m_ctx.cyDm().qrySys_Config;
    // While qrySys_Config is not open the floor is 0, and bills are listed from a total of 0
    // upwards.
    const double floor = cfg.isOpen()
                             ? Money::fromVariant(cfg.value(QStringLiteral("OverXiaoFeiMoneyXz")))
                                   .toString(4)
                                   .toDouble()
                             : 0.0;
    // The sums per bill and the bill's open tags in one statement, tags in order.
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral(
            "SELECT s.KTSN, s.Total, o.RoomDetailSN FROM (SELECT b.KTSN AS KTSN, "
            "SUM(b.Price * b.Number) AS Total FROM CY_BuyDish b WHERE b.isGive = 'n' "
            "AND b.isCancel = 'n' AND b.MokuanID = 'SN' AND b.isCheckOut = 'n' "
            "AND b.isItemOfSet = 'n' AND b.KTSN IN (SELECT d.KTSN FROM CY_OpenDisk d "
            "WHERE d.isCancel = 'n' AND d.MokuanID = 'SN' AND d.isCheckout = 'n') "
            "GROUP BY b.KTSN HAVING SUM(b.Price * b.Number) >= :floor) s "
            "JOIN CY_OpenDisk o ON o.KTSN = s.KTSN AND o.isCheckout = 'n' AND o.MokuanID = 'SN' "
            "AND o.isCancel = 'n' ORDER BY s.KTSN, o.RoomDetailSN, o.YKSN"),
        {{QStringLiteral("floor"), floor}});
    QList<OverspentBill> bills;
    while (q.next()) {
        const QString ktsn = q.value(0).toString();
        // ORDER BY s.KTSN keeps the rows of a bill together, so looking at the last entry is
        // enough. Rows (A, 520, 101), (A, 520, 102), (B, 610, 205) become two bills with the tags
        // "101,102" and "205". The total is summed before the join, so several tags do not
        // multiply it.
        if (bills.isEmpty() || bills.last().ktsn != ktsn)
            bills.append({ktsn, Money::fromVariant(q.value(1)), QString()});
        OverspentBill& b = bills.last();
        if (!b.tags.isEmpty())
            b.tags += u',';
        b.tags += q.value(2).toString();
    }
    return bills;
}

QList<RunningService> BusinessMonitorLogic::runningServices()
{
    QSqlQuery q = m_ctx.branch().query(QStringLiteral(
        "SELECT DishCardSn, WaiterCode, RoomDetailSN, RoomID, WaiterPzTime, SvrStartTime, "
        "SvrEndTime, NowShift, DishName, Operator, Memo, BuyDishDate, TimeMuch, Number, "
        "WaiterQiZhongFlag FROM CY_BuyDish WHERE isTime = 'y' AND Status = '1' "
        "AND isCancel = 'n' AND MokuanID = 'SN' AND isNeedWaiter = 'y' "
        "AND WaiterQiZhongFlag = 'y' ORDER BY WaiterQiZhongFlag, SvrEndTime, ShowOrder"));
    // Read once, so that all rows are measured against the same moment.
    const QDateTime now = m_ctx.clock().now();
    QList<RunningService> out;
    while (q.next()) {
        RunningService r;
        r.dishCardSn = q.value(0).toString();
        r.waiterCode = q.value(1).toString();
        r.tagNo = q.value(2).toString();
        r.roomId = q.value(3).toString();
        r.dispatchTime = q.value(4).toString();
        r.startTime = q.value(5).toString();
        r.endTime = q.value(6).toString();
        r.shift = q.value(7).toString();
        r.dishName = q.value(8).toString();
        r.orderOperator = q.value(9).toString();
        r.memo = q.value(10).toString();
        // Filled by position in the member order of ServiceClock, not in column order: the flag is
        // column 14 and comes before TimeMuch (12) and Number (13).
        ServiceClock c{r.dispatchTime,
                       r.waiterCode,
                       r.startTime,
                       r.endTime,
                       q.value(11).toString(),
                       q.value(14).toString(),
                       q.value(12).toInt(),
                       Money::fromVariant(q.value(13))};
        const ServiceMinutes m = ComputeServiceMinutes(c, now);
        r.minutesLeft = m.left;
        r.waiterDelay = m.delay;
        out << r;
    }
    return out;
}

} // namespace korvane
