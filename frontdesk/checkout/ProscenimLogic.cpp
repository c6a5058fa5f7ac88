/*
 * Runs the SQL behind the cashier window against the branch database and turns rows into plain
 * values or refusal texts. loadList fills the caller's dataset for currentType, so that field must
 * be set first. A typed tag or a chosen row passes through findTag or findRow into fromQuery, and
 * the resulting CashierTag supplies the bill key for lockBill and, later, releaseBill. Lookup and
 * locking are separate steps: finding a tag takes no lock.
 */
#include "ProscenimLogic.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include "LeaveWordLogic.h"

#include "app/AppContext.h"
#include "db/Money.h"

namespace korvane {

namespace {

// fromQuery reads these columns by position, so their order is fixed. The trailing space lets
// callers append further AND conditions.
const QString kCashierOpenRow = QStringLiteral(
    "SELECT KTSN, YKSN, RoomDetailSN, IsToGo FROM CY_OpenDisk WHERE isCancel = 'n' AND "
    "MokuanID = 'SN' AND isCheckout = 'n' AND Status IN ('3', '8') ");

} // namespace

// The dataset is held by reference and must outlive this object.
ProscenimLogic::ProscenimLogic(AppContext& ctx, Dataset& qryHand)
    : m_ctx(ctx), m_list(qryHand), m_lock(ctx.branch(), ctx.clock(), ctx.machineName())
{
    m_list.setDb(&ctx.branch());
}

QList<HandTypeEntry> ProscenimLogic::handTypes()
{
    QList<HandTypeEntry> types;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT HandTypeID, HandTypeName FROM SN_HandType ORDER BY HandTypeID"));
    while (q.next())
        types.append({q.value(0).toString(), q.value(1).toString()});
    return types;
}

void ProscenimLogic::loadList()
{
    m_list.open(QStringLiteral("SELECT YKSN, Status, isInphase, IsToGo, RoomDetailSN, KTSN, "
                               "BindItemName, Linkman, CardTypeID, CardTypeName, RealDate, "
                               "OpenTime, Deliver, Operator, KeyAuditMemo, PersonNum FROM "
                               "CY_OpenDisk WHERE DiningRoomSN = :type AND Status IN ('3', '6', "
                               "'8') AND isCheckout = 'n' AND MokuanID = 'SN' AND isCancel = 'n' "
                               "ORDER BY RoomDetailSN, YKSN"),
                {{QStringLiteral("type"), currentType}});
}

int ProscenimLogic::sweepAbandonedLines()
{
    // The parentheses matter: AND binds tighter than OR, so without them the station and module
    // filter would cover only the last condition and other stations' lines would go too.
    return m_ctx.branch().exec(
        QStringLiteral("DELETE FROM CY_BuyDish WHERE (KTSN IS NULL OR KTSN = '' OR BuyItemLsh IS "
                       "NULL OR BuyItemLsh = '') AND CurPosName = :st AND MokuanID = :m"),
        {{QStringLiteral("st"), m_ctx.machineName()}, {QStringLiteral("m"), m_ctx.moduleCode()}});
}

int ProscenimLogic::refreshIntervalMs(const QVariant& refurbishFrequency)
{
    const Money minutes = Money::fromVariant(refurbishFrequency);
    if (minutes <= Money())
        return 120000;
    // Rounds to whole milliseconds, then divides the scale out of the fixed-point units: 1.5
    // minutes gives 90000.
    return int(minutes.times(Money::fromInt(60000)).roundedTo(0).units() / Money::Scale);
}

int ProscenimLogic::refreshIntervalMs()
{
    const QString column = QStringLiteral("RefurbishFrequency");
    return refreshIntervalMs(
        MachineSettings(m_ctx.branch(), m_ctx.machineName(), m_ctx.moduleCode(), {column})
            .value(column));
}

CashierTag ProscenimLogic::fromQuery(QSqlQuery& q)
{
    CashierTag t;
    if (!q.next()) {
        t.message = QStringLiteral("锁牌没开牌,请重输!");
        return t;
    }
    t.ktsn = q.value(0).toString();
    t.yksn = q.value(1).toString();
    t.tag = q.value(2).toString();
    // The keys stay filled in, but the message alone makes found() false.
    if (q.value(3).toString() == QLatin1String("y"))
        t.message = PartyLock::message(PartyLockResult::FinanceLocked);
    return t;
}

CashierTag ProscenimLogic::findTag(const QString& text)
{
    // An exact tag number outranks a card code: if "12" is one row's tag and another's card, the
    // tag's row is returned.
    QSqlQuery q = m_ctx.branch().query(
        kCashierOpenRow +
            QStringLiteral("AND (RoomDetailSN = :t OR HandCardCode = :t) ORDER BY CASE "
                           "WHEN RoomDetailSN = :t THEN 0 ELSE 1 END, YKSN LIMIT 1"),
        {{QStringLiteral("t"), text.trimmed()}});
    return fromQuery(q);
}

// The list also shows status 6, which this lookup excludes, so such a row gets the not-open
// message.
CashierTag ProscenimLogic::findRow(const QString& ktsn, const QString& tag)
{
    QSqlQuery q = m_ctx.branch().query(
        kCashierOpenRow +
            QStringLiteral("AND KTSN = :k AND RoomDetailSN = :t ORDER BY YKSN LIMIT 1"),
        {{QStringLiteral("k"), ktsn}, {QStringLiteral("t"), tag}});
    return fromQuery(q);
}

QString ProscenimLogic::lockBill(const CashierTag& tag)
{
    const PartyLockResult r = m_lock.lock(tag.ktsn, tag.tag);
    if (r == PartyLockResult::Locked)
        return {};
    // A bill gone since the lookup reads the same to the cashier as a tag never opened.
    if (r == PartyLockResult::NotFound)
        return QStringLiteral("锁牌没开牌,请重输!");
    return PartyLock::message(r);
}

void ProscenimLogic::releaseBill(const QString& ktsn)
{
    m_lock.release(ktsn);
}

int ProscenimLogic::leaveWordCount(const CashierTag& tag)
{
    return LeaveWordLogic(m_ctx).countOfBill(tag.ktsn, tag.yksn);
}

QString ProscenimLogic::dayPanelText(const QString& businessDate, const QDate& pcDate,
                                     const QString& shiftName)
{
    static const char* const names[] = {"星期日", "星期一", "星期二", "星期三",
                                        "星期四", "星期五", "星期六"};
    // The remainder moves Sunday from 7 to index 0, while Wednesday stays 3. The weekday follows
    // pcDate, so it can differ from that of businessDate.
    const int dow = pcDate.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    return businessDate + u' ' + QString::fromUtf8(names[dow]) + u' ' + shiftName + u' ';
}

} // namespace korvane
