/*
 * Feeds the pick lists for a one-step order, checks the order, writes it and prints its slip.
 * check trims the order and stops at the first failing test with a numbered refusal; number 0
 * means passed, and the result then carries the bill, item and technician that write relies on.
 * write takes the party lock, opens a transaction and tests again whatever may have changed since:
 * the bill, the free bed and the technician's state. The line, the bed count and the technician's
 * queue state are therefore committed together or not at all. printSlip comes last, because it
 * reads the line back by the key that write hands out.
 */
#include "QuickBuyRoomLogic.h"
#include "LineEditsLogic.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include <algorithm>

#include "OrderLineBuilder.h"
#include "app/Clock.h"
#include "backoffice/config/PriceLogic.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "frontdesk/rotation/DispatchSlips.h"
#include "frontdesk/rotation/PartyLock.h"
#include "frontdesk/rotation/WaiterRotation.h"
#include "services/Guid.h"
#include "services/TextServices.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvane {

namespace {

QString qbText(const QVariantMap& m, const char* f)
{
    // Lower-cases the name because readItem stores its keys in lower case; callers may use
    // whatever case the column has. A missing column gives an empty string, which is neither "y"
    // nor "n", so a test against "n" and a test against "y" treat it differently.
    return m.value(QString::fromLatin1(f).toLower()).toString();
}

QString qbFlag(const QString& v)
{
    // Empty, null and upper-case values all become "n", so the flag columns of a new line hold
    // only "y" or "n".
    return v == u"y" ? QStringLiteral("y") : QStringLiteral("n");
}

// Ends inside the WHERE clause, so callers append their own AND conditions and ORDER BY. Both
// tables carry DishSN and B.* follows the named columns of A, which is why readItem has to settle
// repeated names.
const char* const kItemSql =
    "SELECT A.DishSN, A.DishName, A.DishTypeSN, A.DishTypeName, A.UnitID, A.Chengben, "
    "A.isCanCleft, B.* FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON B.DishSN = "
    "A.DishSN WHERE A.isInSN = 'y' AND A.isStop = 'n' AND B.MokuanID = 'SN'";

} // namespace

QString QuickBalance::text() const
{
    // Shows the parts in the order in which they are calculated: received less consumed less
    // reserve gives the balance, each with two decimals.
    return QStringLiteral("☆ 已收:") + received.toString(2) + QStringLiteral(" - 消费:") +
           consumed.toString(2) + QStringLiteral(" - 保底:") + floor.toString(2) +
           QStringLiteral(" = 余额:") + balance.toString(2);
}

QuickBuyRoomLogic::QuickBuyRoomLogic(Db& db, Clock& clock, WaiterRotation& engine)
    : m_db(db), m_clock(clock), m_engine(engine)
{
}

QString QuickBuyRoomLogic::nowTime() const
{
    return m_clock.now().time().toString(QStringLiteral("HH:mm"));
}

// The column name is spliced into the statement because an identifier cannot be bound as a
// parameter. An unset value comes back as an empty string, so callers compare with an exact letter
// and unset falls to their other branch.
QString QuickBuyRoomLogic::config(const char* column)
{
    // column: fixed names of this file only
    return m_db
        .scalar(QStringLiteral("SELECT %1 FROM CY_Config WHERE MokuanID = 'SN'")
                    .arg(QLatin1String(column)))
        .toString()
        .trimmed();
}

void QuickBuyRoomLogic::loadRooms(Dataset& rooms, const QString& prefix)
{
    // Filters by prefix: "20" keeps the codes that start with 20, and an empty prefix compares two
    // empty strings and keeps every free room. The prefix must not be bound as SQL NULL, since
    // that comparison would match no row.
    rooms.close();
    rooms.open(QStringLiteral("SELECT RoomDetailSN, RoomDetailName, BedNumber - UseBedNumber AS "
                              "FreeBeds, isBindItem, BindItemID FROM SN_RoomDetail WHERE isStop = "
                              "'n' AND Status NOT IN ('88', '99') AND BedNumber > UseBedNumber AND "
                              "MokuanID = 'SN' AND isSNRoomBed = 'y' AND SUBSTR(RoomDetailSN, 1, "
                              "LENGTH(:p)) = :p ORDER BY RoomDetailSN"),
               {{QStringLiteral("p"), EmptyIfNull(prefix.trimmed())}});
}

void QuickBuyRoomLogic::loadItems(Dataset& items, const QString& prefix)
{
    // Uses the same item source as readItem but lists only items that need a technician. An item
    // set up for several HotelID values appears once for each of them.
    items.close();
    items.open(QString::fromLatin1(kItemSql) +
                   QStringLiteral(" AND B.isNeedWaiter = 'y' AND SUBSTR(A.DishSN, 1, LENGTH(:p)) "
                                  "= :p ORDER BY A.DishSN, B.HotelID"),
               {{QStringLiteral("p"), EmptyIfNull(prefix.trimmed())}});
}

QVariantMap QuickBuyRoomLogic::readItem(const QString& code)
{
    // Where an item has several HotelID rows, the lowest one supplies the price and the flags.
    QSqlQuery q = m_db.query(QString::fromLatin1(kItemSql) +
                                 QStringLiteral(" AND A.DishSN = :c ORDER BY B.HotelID LIMIT 1"),
                             {{QStringLiteral("c"), code}});
    // The map stays empty when the code is unknown, stopped or not set up for this module; check
    // relies on isEmpty to refuse such an item.
    QVariantMap row;
    if (!q.next())
        return row;
    const QSqlRecord rec = q.record();
    // The first column of a given name wins. The columns of CY_DishDetail are selected first, so
    // their values are kept when B.* repeats a name.
    for (int i = 0; i < rec.count(); ++i)
        if (!row.contains(rec.fieldName(i).toLower()))
            row.insert(rec.fieldName(i).toLower(), q.value(i));
    return row;
}

void QuickBuyRoomLogic::loadWaiters(Dataset& waiters, const QString& group, const QString& itemCode)
{
    const QVariantMap item = readItem(itemCode);
    QString sql = QStringLiteral("SELECT WaiterCode, WaiterName, SvrShift, Sex, WaiterMemo, "
                                 "SvrStatus, SvrOrder, WaiterGroupID FROM SN_WaiterGroupOrder "
                                 "WHERE WaiterGroupID = :g");
    Params p{{QStringLiteral("g"), group}};
    // Only an explicit "n" lifts the limit to the states 0, 4 and 118. An unknown item has an
    // empty flag and so still gets the limited list.
    if (qbText(item, "isShiftRule") != u"n")
        sql += QStringLiteral(" AND SvrStatus IN (0, 4, 118)");
    // With this setting the list is narrowed to technicians linked to the item in SN_WaiterItem;
    // an item without links then gives an empty list. The :item parameter is added only here,
    // together with the condition that uses it.
    if (config("isChoiceWaiterRule") == u"XM") {
        sql += QStringLiteral(" AND WaiterCode IN (SELECT WaiterCode FROM SN_WaiterItem WHERE "
                              "ItemID = :item)");
        p.insert(QStringLiteral("item"), itemCode.trimmed());
    }
    sql += QStringLiteral(" ORDER BY SvrOrder, WaiterCode");
    waiters.close();
    waiters.open(sql, p);
}

// Counts the queue rows of one technician across all groups, since he may stand in several. The
// group handed back is that of the first row by WaiterGroupID; with a count of 0 it is left
// untouched, so test the count before using it.
int QuickBuyRoomLogic::countFreeRows(const QString& waiter, QString* group)
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT WaiterGroupID FROM SN_WaiterGroupOrder WHERE "
                                            "WaiterCode = :w AND SvrStatus IN (0, 4, 118) ORDER "
                                            "BY WaiterGroupID"),
                             {{QStringLiteral("w"), waiter.trimmed()}});
    int n = 0;
    while (q.next()) {
        if (n == 0 && group)
            *group = q.value(0).toString();
        ++n;
    }
    return n;
}

QuickBalance QuickBuyRoomLogic::balance(const QString& ktsn, const QString& hand)
{
    QuickBalance b;
    // Money received counts in the base currency, as the checkout counts it.
    QSqlQuery r = m_db.query(QStringLiteral("SELECT RealMoney, ToRmbRate FROM CY_CheckOutDetail "
                                            "WHERE KTSN = :k AND RoomDetailSN = :h"),
                             {{QStringLiteral("k"), ktsn}, {QStringLiteral("h"), hand}});
    while (r.next()) {
        const QVariant rate = r.value(1);
        // A missing rate counts as 1, meaning the amount is already in the base currency: 100 at a
        // rate of 0.9 adds 90, and 100 without a rate adds 100.
        b.received += Money::fromVariant(r.value(0))
                          .times(rate.isNull() ? Money::fromInt(1) : Money::fromVariant(rate));
    }
    QSqlQuery c = m_db.query(
        QStringLiteral("SELECT Price, Number, GiveNumber, AgioRate, FeeMoney FROM CY_BuyDish "
                       "WHERE KTSN = :k AND RoomDetailSN = :h AND isCancel = 'n' AND "
                       "isItemOfSet = 'n'"),
        {{QStringLiteral("k"), ktsn}, {QStringLiteral("h"), hand}});
    while (c.next())
        b.consumed += Money::fromVariant(c.value(0))
                          .times(Money::fromVariant(c.value(1)) - Money::fromVariant(c.value(2)))
                          .times(Money::fromVariant(c.value(3))) +
                      Money::fromVariant(c.value(4));
    // A reserve of 0 or less (-1: no deposit asked) holds nothing back.
    b.floor =
        std::max(Money(), Money::fromVariant(m_db.scalar(QStringLiteral(
                              "SELECT OverXiaoFeiMoneyXz FROM CY_Config WHERE MokuanID = 'SN'"))));
    // The reserve lowers the balance although it has not been spent: 500 received, 190 consumed
    // and a reserve of 100 leave 210.
    b.balance = b.received - b.consumed - b.floor;
    return b;
}

// The order of the tests matters: later ones use the bill, item and technician found by earlier
// ones, and the questions to the clerk come only once the plain input errors are ruled out. A
// refusal with an empty message means that the clerk said no, or that approval was not given.
// Nothing is written to the database here, so write must test again whatever can change.
QuickCheck QuickBuyRoomLogic::check(QuickOrder& o, Dataset& waiters,
                                    const std::function<bool(const QString&)>& ask,
                                    const std::function<bool(QuickOrder&)>& approve)
{
    o.hand = o.hand.trimmed();
    o.room = o.room.trimmed();
    o.itemCode = o.itemCode.trimmed();
    o.waiter = o.waiter.trimmed();
    QuickCheck c;
    // Returns a copy of c, so a refusal also carries what was found up to that point, such as the
    // bill key. The focus argument names the entry box the refusal concerns.
    const auto refuse = [&c](int n, const QString& m, const char* focus, bool warning = false) {
        c.number = n;
        c.message = m;
        c.focus = QString::fromLatin1(focus);
        c.warning = warning;
        return c;
    };

    // This is a prefix test, so a partly typed code passes and an empty one fails only when no bed
    // is free at all; the exact room is tested further down for items that need one. A multi order
    // skips it because it takes no bed of its own.
    if (!o.multi) {
        const int rooms =
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SN_RoomDetail WHERE isStop = 'n' AND "
                                       "Status NOT IN ('88', '99') AND BedNumber > UseBedNumber "
                                       "AND MokuanID = 'SN' AND isSNRoomBed = 'y' AND "
                                       "SUBSTR(RoomDetailSN, 1, LENGTH(:p)) = :p"),
                        {{QStringLiteral("p"), EmptyIfNull(o.room)}})
                .toInt();
        if (rooms == 0)
            return refuse(1, QStringLiteral("房床不存在!"), "room", true);
    }
    if (groups().isEmpty())
        return refuse(2, QStringLiteral("请先在钟房管理的辅助功能中设置排钟队列!"), "waiter", true);
    if (o.waiter.isEmpty())
        return refuse(3, QStringLiteral("请输入技师工号!"), "waiter", true);
    if (o.hand.isEmpty())
        return refuse(4, QStringLiteral("请输入锁牌号!"), "hand", true);

    QSqlQuery tag = m_db.query(
        QStringLiteral("SELECT KTSN, isLock, isInphase FROM CY_OpenDisk WHERE RoomDetailSN = :h "
                       "AND MokuanID = 'SN' AND Status IN ('3', '8') AND isCheckout = 'n' AND "
                       "isCancel = 'n' ORDER BY KTSN"),
        {{QStringLiteral("h"), o.hand}});
    // An open tag has status 3 or 8 and is neither checked out nor cancelled. Should several bills
    // match, the lowest KTSN is used, and write stays with that bill.
    if (!tag.next())
        return refuse(5, QStringLiteral("锁牌未开牌!"), "hand");
    c.ktsn = tag.value(0).toString();
    const QString lock = tag.value(1).toString();
    const QString kind = tag.value(2).toString().trimmed();
    tag.finish();
    if (lock == u"y")
        return refuse(6, QStringLiteral("锁牌被加锁,请稍侯!"), "hand");
    const QuickBalance b = balance(c.ktsn, o.hand);
    // A negative balance blocks only tags of kind SK or TS, and only while a reserve is
    // configured. With 300 received, 250 consumed and a reserve of 100 the balance is -100 and the
    // order is refused; with a reserve of 0 this test never refuses.
    if (b.balance < Money() && b.floor > Money() && (kind == u"SK" || kind == u"TS"))
        return refuse(7,
                      QStringLiteral("锁牌余额:") + b.balance.toString(2) +
                          QStringLiteral("不够消费,请先充值!"),
                      "hand");
    const int served =
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND "
                                   "RoomDetailSN = :h AND isNeedWaiter = 'y' AND isCancel = 'n'"),
                    {{QStringLiteral("k"), c.ktsn}, {QStringLiteral("h"), o.hand}})
            .toInt();
    // The question is asked only when the bill already has an uncancelled line that needs a
    // technician. Being the left operand, served > 0 keeps ask from running for a first dispatch.
    if (served > 0 && !ask(QStringLiteral("锁牌已派过工,继续派工吗?")))
        return refuse(8, QString(), "hand");

    c.item = readItem(o.itemCode);
    if (c.item.isEmpty() || qbText(c.item, "isNeedWaiter") == u"n")
        return refuse(9, QStringLiteral("项目不需要技师,不能派工!"), "item");

    const bool shiftRule = qbText(c.item, "isShiftRule") != u"n";
    const QString itemGroup = qbText(c.item, "WaiterGroupID");
    bool found = false;
    // When the item is tied to a group other than the one on screen, the technician is read
    // straight from the queue of the current group. Otherwise, also when the item has no group, he
    // must be in the list already loaded.
    if (!itemGroup.isEmpty() && itemGroup != o.currentGroup) {
        QSqlQuery w = m_db.query(
            QStringLiteral(
                "SELECT WaiterCode, WaiterName, WaiterGroupID, SvrShift, SvrStatus "
                "FROM SN_WaiterGroupOrder WHERE WaiterGroupID = :g AND WaiterCode = :w") +
                (shiftRule ? QStringLiteral(" AND SvrStatus IN (0, 4, 118)") : QString()),
            {{QStringLiteral("g"), o.currentGroup}, {QStringLiteral("w"), o.waiter}});
        if (!w.next())
            return refuse(10, QStringLiteral("当前技师在所选班次队列中不存在!"), "waiter");
        c.waiterCode = w.value(0).toString();
        c.waiterName = w.value(1).toString();
        c.waiterGroup = w.value(2).toString();
        c.svrShift = w.value(3).toString();
        c.svrStatus = w.value(4).toInt();
        found = true;
    } else if (waiters.isOpen() && waiters.locate(QStringLiteral("WaiterCode"), o.waiter)) {
        c.waiterCode = waiters.text(QStringLiteral("WaiterCode"));
        c.waiterName = waiters.text(QStringLiteral("WaiterName"));
        c.waiterGroup = waiters.text(QStringLiteral("WaiterGroupID"));
        c.svrShift = waiters.text(QStringLiteral("SvrShift"));
        c.svrStatus = waiters.integer(QStringLiteral("SvrStatus"));
        found = true;
    }
    if (!found)
        return refuse(10, QStringLiteral("当前空闲技师和白板技师表格中不存在该技师!"), "waiter");
    {
        // The list may be older than the queue: his row as it stands now decides.
        QSqlQuery now =
            m_db.query(QStringLiteral("SELECT SvrStatus, SvrShift FROM "
                                      "SN_WaiterGroupOrder WHERE WaiterGroupID = :g "
                                      "AND WaiterCode = :w"),
                       {{QStringLiteral("g"), c.waiterGroup}, {QStringLiteral("w"), c.waiterCode}});
        // If his queue row is gone, the values found above stay. The status read here matters
        // beyond this method: write passes it to ClaimFreeWaiter as the state he is expected to be
        // in.
        if (now.next()) {
            c.svrStatus = now.value(0).toInt();
            c.svrShift = now.value(1).toString();
        }
    }
    const QString after = ChoiceJsHlpLogic::reservedKind(c.svrStatus);
    // Wraps refuse for the tests made once the technician's state is known, adding the shift kind
    // that reservedKind derives from it. Only the returned copy gets shiftAfter; c itself does
    // not, so a passed check leaves it unset.
    const auto refuseShift = [&](int n, const QString& m, const char* focus, bool warning = false) {
        QuickCheck r = refuse(n, m, focus, warning);
        r.shiftAfter = after;
        return r;
    };
    if (c.svrStatus == 0 && o.shift == u"留牌")
        return refuseShift(11, QStringLiteral("该技师处于轮钟状态,不能留牌上钟!"), "waiter");
    // State 4 belongs to 留牌 and state 118 to Call钟. A technician in state 4 ordered as 轮钟
    // therefore raises the question whether to postpone his reservation, while one ordered as 留牌
    // does not.
    const bool reservedOther =
        (c.svrStatus == 4 && o.shift != u"留牌") || (c.svrStatus == 118 && o.shift != u"Call钟");
    if (reservedOther && !ask(c.waiterCode + QStringLiteral("技师被预约,是否延后?")))
        return refuseShift(12, QString(), "waiter");
    if ((c.svrStatus == 4 || c.svrStatus == 118) && (o.shift == u"留牌" || o.shift == u"Call钟")) {
        QSqlQuery r = m_db.query(QStringLiteral("SELECT Status FROM SN_WaiterDaoPaiLog WHERE "
                                                "WaiterCode = :w AND Status IN ('0', '3') ORDER "
                                                "BY LockSvrDate, LockSvrTime, OpLsh"),
                                 {{QStringLiteral("w"), c.waiterCode}});
        int n = 0;
        QString earliest;
        while (r.next()) {
            if (n == 0)
                earliest = r.value(0).toString();
            ++n;
        }
        // With a single reservation there is nobody to skip. With two or more, the clerk is asked
        // unless the earliest by lock date and time already has status 3.
        if (n > 1 && earliest != u"3" &&
            !ask(c.waiterCode + QStringLiteral("技师在前面有客人预约,是否跳过?")))
            return refuseShift(13, QString(), "waiter");
    }
    // Items outside the shift rule may go to a technician in any state; all others need 0, 4 or
    // 118. The test is repeated here because the status was read again after the list was loaded.
    if (shiftRule && c.svrStatus != 0 && c.svrStatus != 4 && c.svrStatus != 118)
        return refuseShift(14, QStringLiteral("当前所输技师未处于空闲状态!"), "waiter");
    if (qbText(c.item, "isNeedRoom") == u"y") {
        if (o.room.isEmpty())
            return refuseShift(15, QStringLiteral("请输入房床号!"), "room", true);
        QSqlQuery room = m_db.query(QStringLiteral("SELECT BedNumber, UseBedNumber FROM "
                                                   "SN_RoomDetail WHERE RoomDetailSN = :r AND "
                                                   "isStop = 'n'"),
                                    {{QStringLiteral("r"), o.room}});
        if (!room.next())
            return refuseShift(16, QStringLiteral("当前所输房床号不存在!"), "room");
        // The room must match exactly here. A multi order still needs an existing room but may use
        // a full one, since write does not count a bed for it.
        if (!o.multi && room.value(1).toInt() >= room.value(0).toInt())
            return refuseShift(17, QStringLiteral("当前房间没空闲床位!"), "room");
    }
    // The operands run from left to right, so approve is reached only when the shift kind needs
    // approval, nobody has approved yet and the setting is on. It gets the order by reference,
    // because write later reads the approver from it.
    if (ChoiceJsHlpLogic::needsApproval(o.shift) && o.approverName.isEmpty() &&
        config("isShangZhongAudit") == u"y" && !approve(o))
        return refuseShift(18, QString(), "waiter");
    if (shiftRule && o.shift == u"轮钟") {
        const int n = m_db.scalar(QStringLiteral("SELECT ChoiceWaitorNumber FROM CY_Config "
                                                 "WHERE MokuanID = 'SN'"))
                          .toInt();
        const int order =
            m_db.scalar(QStringLiteral("SELECT SvrOrder FROM SN_WaiterGroupOrder WHERE "
                                       "WaiterGroupID = :g AND WaiterCode = :w"),
                        {{QStringLiteral("g"), c.waiterGroup}, {QStringLiteral("w"), c.waiterCode}})
                .toInt();
        // Rotation is limited to the first n free technicians, counted by who is free and not by
        // position alone. With n = 3 and a free technician at position 5, four free ones up to
        // position 5 refuse him, but three let him through because two ahead of him are busy or
        // reserved.
        if (order > n &&
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SN_WaiterGroupOrder WHERE "
                                       "WaiterGroupID = :g AND SvrStatus = 0 AND SvrOrder <= :o"),
                        {{QStringLiteral("g"), c.waiterGroup}, {QStringLiteral("o"), order}})
                    .toInt() > n)
            return refuseShift(
                19, QStringLiteral("所选技师的排钟顺序大于轮钟供选择的技师数,不能以轮钟方式上钟!"),
                "waiter");
    }
    // Number 0 is the only sign of success; c now holds everything write needs.
    c.number = 0;
    c.message.clear();
    return c;
}

// Returns an empty string on success and otherwise the message to show. Call it only with a check
// result whose number is 0, since the bill, item and technician are taken from it without a
// search. lineKey may be null and is set only after the commit.
QString QuickBuyRoomLogic::write(const QuickOrder& o, const QuickCheck& c, QString* lineKey)
{
    PartyLock lock(m_db, m_clock, o.machine);
    const PartyLockResult taken = lock.lock(c.ktsn, o.hand);
    if (taken == PartyLockResult::InUse)
        return QStringLiteral("锁牌被加锁,请稍侯!");
    if (taken != PartyLockResult::Locked)
        return taken == PartyLockResult::NotFound ? QStringLiteral("锁牌未开牌!")
                                                  : PartyLock::message(taken);
    // Given back on every way out, also when a write below raises.
    const PartyLockGuard release(lock, c.ktsn);

    // Declared after the lock guard and therefore destroyed before it, so the tag stays locked
    // until the transaction has ended. Every return before t.commit() leaves the changes
    // uncommitted, which the refusals after the INSERT depend on.
    Db::Transaction t(m_db);
    // The bill the checks read, still open and held: one settled since (its tag opened
    // again for the next guest, maybe) is not the bill they were about.
    try {
        holdOrderTag(m_db, c.ktsn, o.hand, o.machine);
    } catch (const OrderBillMovedOn& e) {
        return e.message();
    }
    // Searches by bill key as well as tag, so a newer bill on the same tag cannot be picked up by
    // mistake.
    QSqlQuery tag = m_db.query(
        QStringLiteral(
            "SELECT KTSN, YKSN, RoomDetailName, DiningRoomSN, DishCardSn, OpenTime "
            "FROM CY_OpenDisk WHERE KTSN = :k AND RoomDetailSN = :h AND MokuanID = 'SN' AND "
            "isCancel = 'n' AND isCheckout = 'n' AND Status IN ('3', '8') ORDER BY YKSN"),
        {{QStringLiteral("k"), c.ktsn}, {QStringLiteral("h"), o.hand}});
    if (!tag.next())
        return QStringLiteral("锁牌未开牌!");
    const QVariantMap& it = c.item;
    const QDateTime now = m_clock.now();
    const QString nowText = nowTime();
    const QString lmZf = config("isLmZfRule");
    const bool shiftRule = qbText(it, "isShiftRule") == u"y";

    // Each key serves as both column name and parameter name in the INSERT below, so it must be an
    // exact column of CY_BuyDish; adding an entry is enough to write another column.
    QVariantMap l;
    l[QStringLiteral("BuyItemLsh")] = NewGuidKey();
    l[QStringLiteral("KTSN")] = tag.value(0).toString();
    l[QStringLiteral("YKSN")] = tag.value(1).toString();
    l[QStringLiteral("RoomDetailName")] = tag.value(2).toString();
    l[QStringLiteral("DiningRoomSN")] = tag.value(3).toString();
    l[QStringLiteral("DishCardSn")] = tag.value(4).toString();
    const QString openTime = tag.value(5).toString().trimmed();
    tag.finish();
    l[QStringLiteral("RoomDetailSN")] = o.hand;
    l[QStringLiteral("CurPosName")] = o.machine;
    for (const char* f : {"DishSN", "DishName", "DishTypeSN", "DishTypeName", "ReportTypeID",
                          "ProducePartID", "DlProducePartID", "QxkAgioCode", "isJiFen"})
        l[QString::fromLatin1(f)] = qbText(it, f);
    for (const char* f :
         {"isCpPrint", "isDlPrint", "isGifts", "isServerMoney", "isCanCleft", "isTime",
          "isJoinLowerXF", "isShiftRule", "isNeedWaiter", "isNeedRoom", "isSaleTc"})
        l[QString::fromLatin1(f)] = qbFlag(qbText(it, f));
    l[QStringLiteral("IsMarketPrice")] = qbFlag(qbText(it, "isMarketPrice"));
    l[QStringLiteral("ChengBen")] =
        Money::fromVariant(it.value(QStringLiteral("chengben"))).toSqlValue();
    l[QStringLiteral("LowerAgioRate")] =
        Money::fromVariant(it.value(QStringLiteral("loweragiorate"))).toSqlValue();
    l[QStringLiteral("SaleTcMoney")] =
        Money::fromVariant(it.value(QStringLiteral("saletcmoney"))).toSqlValue();
    const int timeMuch = it.value(QStringLiteral("timemuch")).toInt();
    l[QStringLiteral("TimeMuch")] = timeMuch;
    // Some item columns are stored under another name: the item's isGive becomes isCanGive and
    // isPercent becomes isWaiterPay. The line has an isGive of its own, which starts as "n"
    // further down.
    l[QStringLiteral("isCanGive")] = qbFlag(qbText(it, "isGive"));
    l[QStringLiteral("isWaiterPay")] = qbFlag(qbText(it, "isPercent"));
    l[QStringLiteral("ShiftClockNumber")] =
        Money::fromVariant(it.value(QStringLiteral("shiftnumber"))).toSqlValue();
    l[QStringLiteral("DishTypeFlag")] = QStringLiteral("NOR");
    l[QStringLiteral("RiceMarketName")] = o.shiftName;
    l[QStringLiteral("HotelID")] = o.hotelId;
    l[QStringLiteral("MokuanID")] = QStringLiteral("SN");
    // Status 3 goes with the LockWaiter branch near the end and status 1 with an immediate start
    // or an item outside the shift rule; keep the two conditions in step.
    l[QStringLiteral("Status")] =
        lmZf == u"y" && shiftRule ? QStringLiteral("3") : QStringLiteral("1");
    l[QStringLiteral("Number")] = 1;

    // The price: a special of the band, unless the module sells without specials ("c").
    const QString teJia = config("TeJiaFlag");
    std::optional<SpecialPrice> special;
    const SpecialTimeRule rule = specialTimeRule(teJia);
    if (rule != SpecialTimeRule::NoSpecials) {
        // The special is looked up at the order time or at the tag's opening time, depending on
        // the rule. Taking the first and last two characters turns both "0930" and "09:30" into
        // "09:30"; an empty or otherwise unusable time falls back to the order time. The date is
        // that of the order in both cases.
        QString band = rule == SpecialTimeRule::OrderTime
                           ? nowText
                           : openTime.left(2) + u':' + openTime.right(2);
        QTime bandTime = QTime::fromString(band, QStringLiteral("HH:mm"));
        if (!bandTime.isValid())
            bandTime = QTime::fromString(nowText, QStringLiteral("HH:mm"));
        special = findSpecialPrice(m_db, qbText(it, "DishSN"), QStringLiteral("NOR"),
                                   QStringLiteral("SN"), QDateTime(now.date(), bandTime));
    }
    const bool agio = qbText(it, "isAgio") == u"y";
    // A special price brings its own unit and takes no further discount, hence IsAgio "n" and rate
    // 1. Without a special, an item that allows no discount also gets rate 1 and not 0, because
    // balance multiplies by this rate and would count the line as free.
    if (special) {
        l[QStringLiteral("UnitID")] = special->unit;
        l[QStringLiteral("Price")] = special->price.toSqlValue();
        l[QStringLiteral("isTePrice")] = QStringLiteral("y");
        l[QStringLiteral("IsAgio")] = QStringLiteral("n");
        l[QStringLiteral("AgioRate")] = Money::fromInt(1).toSqlValue();
    } else {
        l[QStringLiteral("UnitID")] = qbText(it, "UnitID");
        l[QStringLiteral("Price")] =
            Money::fromVariant(it.value(QStringLiteral("price"))).toSqlValue();
        l[QStringLiteral("isTePrice")] = QStringLiteral("n");
        l[QStringLiteral("IsAgio")] = agio ? QStringLiteral("y") : QStringLiteral("n");
        l[QStringLiteral("AgioRate")] =
            (agio ? Money::fromVariant(it.value(QStringLiteral("agiorate"))) : Money::fromInt(1))
                .toSqlValue();
    }
    // isCancel and isItemOfSet must be "n" for balance to count the new line; with GiveNumber and
    // FeeMoney at 0 below, it counts as price times rate for one piece.
    for (const char* f :
         {"isBackup",    "isTransfer",  "isGive",        "isTeaItem",  "isCpOutBill", "isDlOutBill",
          "isCpPrintEd", "isDlPrintEd", "isToGo",        "isEpiboly",  "isBindItem",  "isAddMemo",
          "IsSnack",     "isItemOfSet", "isCancel",      "isMulPrice", "isCheckOut",  "isMulDemo",
          "isHideBill",  "isInphase",   "isPopAlertFlg", "isZFAudio",  "isZFInform",  "isZFPrint",
          "isShowOnCMP", "isCpbAudit"})
        l[QString::fromLatin1(f)] = QStringLiteral("n");
    for (const char* f :
         {"GiveNumber", "CpPrintNumber", "DlPrintNumber", "DlGiveNumber", "RealChengBen",
          "ItemCheckMoney", "JiCiNumber", "FeeMoney", "AgioMoney", "RealTimeMuch", "DelayTimeMuch"})
        l[QString::fromLatin1(f)] = 0;
    for (const char* f : {"Memo", "WarehouseID", "DishMemo", "ParentBuyItemSN", "KeyAuditMemo",
                          "KeyAuditOperator", "WaiterBanCiID", "VipType"})
        l[QString::fromLatin1(f)] = QString();
    l[QStringLiteral("isWithOut")] = QStringLiteral("2");
    l[QStringLiteral("isReBuyItem")] = QStringLiteral("0");
    l[QStringLiteral("Operator")] = o.operatorName;
    l[QStringLiteral("BuyDishDate")] = now.date().toString(Qt::ISODate);
    l[QStringLiteral("BuyDishTime")] = nowText;
    l[QStringLiteral("BusinessDate")] = o.businessDate;
    l[QStringLiteral("CheckoutDate")] = o.businessDate;

    QString window;
    // An untimed item has no start or end and is marked as begun at once. A timed one begins now
    // only if times are written automatically and isLmZfRule is exactly "n"; otherwise, also when
    // that setting is empty, it gets 00:00 placeholders and the flag "n". window carries the same
    // times to the rotation engine.
    if (qbText(it, "isTime") != u"y") {
        l[QStringLiteral("WaiterPzTime")] = QString();
        l[QStringLiteral("SvrStartTime")] = QString();
        l[QStringLiteral("SvrEndTime")] = QString();
        l[QStringLiteral("WaiterQiZhongFlag")] = QStringLiteral("y");
        window = nowText;
    } else {
        l[QStringLiteral("WaiterPzTime")] = nowText;
        if (config("isAutoWriteShiftTime") == u"y" && lmZf == u"n") {
            const QString end = ChoiceJsHlpLogic::endTime(nowText, timeMuch);
            l[QStringLiteral("SvrStartTime")] = nowText;
            l[QStringLiteral("SvrEndTime")] = end;
            l[QStringLiteral("WaiterQiZhongFlag")] = QStringLiteral("y");
            window = nowText + u'-' + end;
        } else {
            l[QStringLiteral("SvrStartTime")] = QStringLiteral("00:00");
            l[QStringLiteral("SvrEndTime")] = QStringLiteral("00:00");
            l[QStringLiteral("WaiterQiZhongFlag")] = QStringLiteral("n");
            window = QStringLiteral("00:00-00:00");
        }
    }
    l[QStringLiteral("NowShift")] = o.shift;
    // Only 留牌 keeps a detail of the earlier shift. It is taken from the state check read, and both
    // the commission and the start of service below use it, so it has to be set before them.
    l[QStringLiteral("OldShift")] =
        o.shift == u"留牌" ? ChoiceJsHlpLogic::keptCardDetail(c.svrShift) : QString();
    // Without an approver the operator is recorded as the one responsible, so these columns follow
    // the order's own data and not the approval setting.
    const bool approved = !o.approverName.isEmpty();
    l[QStringLiteral("AdminCode")] = approved ? o.approverCode : o.operatorCode;
    l[QStringLiteral("AdminName")] = approved ? o.approverName : o.operatorName;
    l[QStringLiteral("WaiterCode")] = c.waiterCode;
    l[QStringLiteral("WaiterName")] = c.waiterName;
    l[QStringLiteral("WaiterGroupID")] = c.waiterGroup;
    l[QStringLiteral("WaiterPayMoney")] =
        m_engine
            .GetWaiterCommissionRate(QStringLiteral("DX"), o.shift,
                                     l.value(QStringLiteral("OldShift")).toString(),
                                     qbText(it, "DishSN"), c.waiterCode)
            .toSqlValue();
    const bool needRoom = qbText(it, "isNeedRoom") == u"y";
    // A room typed for an item that needs none is dropped here, and the empty RoomID then also
    // keeps the bed count unchanged.
    l[QStringLiteral("RoomID")] = needRoom ? o.room : QString();
    const QString autoSaler =
        MachineSetting(m_db, o.machine, QStringLiteral("SN"), QStringLiteral("isAutoWriteSaler"));
    const bool saler = qbText(it, "isSaleTc") == u"y" && autoSaler == u"y";
    l[QStringLiteral("SalerCode")] = saler ? o.operatorCode : QString();
    l[QStringLiteral("SalerName")] = saler ? o.operatorName : QString();

    QStringList cols, marks;
    Params p;
    // Names and placeholders are collected in one pass and so stay paired; the values themselves
    // are bound, not spliced into the statement.
    for (auto i = l.cbegin(); i != l.cend(); ++i) {
        cols << i.key();
        marks << u':' + i.key();
        p.insert(i.key(), i.value());
    }
    m_db.exec(QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                  .arg(cols.join(u", "), marks.join(u", ")),
              p);

    // The condition and the increment sit in one UPDATE, so two stations cannot take the same last
    // bed. With 2 beds and 1 in use the first station raises the count to 2; the second then
    // matches no row and its line is not kept.
    const QString roomId = l.value(QStringLiteral("RoomID")).toString();
    // The free bed was seen before this transaction: another station may have taken it
    // since, so the line is written only with the bed it takes.
    if (!roomId.isEmpty() && !o.multi &&
        m_db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = UseBedNumber + 1 "
                                 "WHERE RoomDetailSN = :r AND BedNumber > UseBedNumber"),
                  {{QStringLiteral("r"), roomId}}) != 1)
        return QStringLiteral("当前房间没空闲床位!");
    if (shiftRule) {
        // He was free when the checks read him; the questions and the approval took their
        // time, and another station may have sent him to another guest since.
        if (!m_engine.ClaimFreeWaiter(c.waiterGroup, c.waiterCode, c.svrStatus))
            return QStringLiteral("当前所输技师未处于空闲状态!");
        // The claim must come first, since both branches change his state. With isLmZfRule "y" he
        // is only locked for this guest; otherwise his service starts with the window worked out
        // above.
        if (lmZf == u"y")
            m_engine.LockWaiter(o.shift, c.waiterCode, qbText(it, "DishName"), o.hand, roomId,
                                nowText);
        else
            m_engine.StartReservedWaiterService(
                o.businessDate, l.value(QStringLiteral("OldShift")).toString(), o.shift,
                c.waiterCode, c.waiterGroup, window, roomId, o.hand, qbText(it, "DishName"));
    }
    t.commit();
    // The key is handed out only after the commit, so a caller never holds the key of a line that
    // was not kept.
    if (lineKey)
        *lineKey = l.value(QStringLiteral("BuyItemLsh")).toString();
    return {};
}

void QuickBuyRoomLogic::printSlip(TicketPrinter& printer, const QString& machine,
                                  const QString& lineKey, const QString& operatorName)
{
    // Nothing is printed under this rule, whatever the station's own setting says; the second test
    // then asks whether this machine prints slips after an order. Each way out is silent because
    // the order already stands.
    if (config("isLmZfRule") == u"y")
        return;
    const QString wanted =
        MachineSetting(m_db, machine, QStringLiteral("SN"), QStringLiteral("isPrintCGDAfterXd"));
    if (wanted != u"y")
        return;
    // Prints from the stored line and not from the order, so call it after write has succeeded; an
    // unknown key prints nothing.
    const std::optional<OrderLine> line = OrderLine::read(m_db, lineKey);
    if (!line)
        return;
    DispatchSlips slips(m_db, m_clock, printer, machine);
    slips.setOperatorName(operatorName);
    slips.PrintDispatchSlip(machine, *line);
}

} // namespace korvane
