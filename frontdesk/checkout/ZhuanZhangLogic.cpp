/*
 * Finds open tags, holds their bills for this station and moves order lines and payments between
 * them by rewriting the bill and tag columns. Two kinds of hold work together: a station lock
 * taken at lookup keeps others off while the cashier decides, and a second hold inside the
 * transaction confirms the bills just before the rows change. The partial transfer runs lookup,
 * check, question, transfer; the other runs prepare, run, voucher, each step relying on the tags
 * stored by the one before. Moves report back by text: empty means done, anything else is the
 * message to show.
 */
#include "ZhuanZhangLogic.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "services/DataServices.h"
#include "services/OperateLog.h"

#include <QSqlRecord>

namespace korvane {

namespace {

QString zzAmountText(Money m)
{
    return m.toString(2);
}

// Copies the current record, so the query must stand on a row. Names are lowered because the
// readers use lower case keys: BuyItemLsh is found as "buyitemlsh" whatever case the database
// reports.
QVariantMap zzRowOf(const QSqlQuery& q)
{
    QVariantMap row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i).toLower(), q.value(i));
    return row;
}

} // namespace

// Matches the text against the tag number and the hand card code of open bills. One text can fit
// both: if "12" is one tag's number and another tag's card code, the CASE sorts the tag number
// first and LIMIT 1 keeps that row. YKSN settles the order among equals.
TransferTag FindTransferTag(Db& db, const QString& text)
{
    TransferTag t;
    QSqlQuery q = db.query(
        QStringLiteral("SELECT KTSN, YKSN, RoomDetailSN, RoomDetailName, DiningRoomSN, isInphase, "
                       "Linkman, RealDate, OpenTime, IsToGo FROM CY_OpenDisk WHERE isCheckout = "
                       "'n' AND isCancel = 'n' AND MokuanID = 'SN' AND Status IN ('3', '8') AND "
                       "(RoomDetailSN = :t OR HandCardCode = :t) ORDER BY CASE WHEN RoomDetailSN "
                       "= :t THEN 0 ELSE 1 END, YKSN LIMIT 1"),
        {{QStringLiteral("t"), text.trimmed()}});
    // The blank tag answers found() with false, which the callers take as "not open".
    if (!q.next())
        return t;
    t.ktsn = q.value(0).toString();
    t.yksn = q.value(1).toString();
    t.tag = q.value(2).toString();
    t.tagName = q.value(3).toString();
    t.hall = q.value(4).toString();
    t.billKind = q.value(5).toString();
    t.linkman = q.value(6).toString();
    t.entered = q.value(7).toString() + u' ' + q.value(8).toString();
    t.financeLocked = q.value(9).toString() == QLatin1String("y");
    return t;
}

namespace {

// Both tags of a move, taken in key order while open and held by this station: a
// settlement or a desk that took either bill since the window found them has moved it on,
// and then nothing moves.
void holdBothTags(Db& db, const TransferTag& a, const TransferTag& b, const QString& station)
{
    // A fixed order keeps two opposite moves from waiting for each other: from A/5 to B/9 and from
    // B/9 to A/5, both start with A/5. The comparison is by text, so "10" sorts before "9"; that
    // does no harm as long as every station sorts alike. The tag decides when both are on one
    // bill.
    const bool aFirst = std::pair(a.ktsn, a.tag) < std::pair(b.ktsn, b.tag);
    const TransferTag& x = aFirst ? a : b;
    const TransferTag& y = aFirst ? b : a;
    holdOrderTag(db, x.ktsn, x.tag, station);
    holdOrderTag(db, y.ktsn, y.tag, station);
}

} // namespace

// ---- partial transfer ----------------------------------------------------------------

ZhuanZhangDetailLogic::ZhuanZhangDetailLogic(AppContext& ctx)
    : m_ctx(ctx), m_lock(ctx.branch(), ctx.clock(), ctx.machineName())
{
}

ZhuanZhangDetailLogic::~ZhuanZhangDetailLogic()
{
    // Covers the case where the window never reached its close handler; after a normal close both
    // tags are blank and this does nothing.
    try {
        releaseLocks();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("releasing the transfer's bills"), e);
    }
}

// Replaces the tag of one field and swaps the lock with it. With tags 12 and 15 both on bill K,
// the lock on K is shared: retyping the first field leaves K held for the second, and a tag found
// on the other field's bill needs no lock of its own.
QString ZhuanZhangDetailLogic::take(TransferTag& side, const TransferTag& other,
                                    const QString& text)
{
    // The bill this field held goes back first, unless the other field holds it too.
    if (side.found() && side.ktsn != other.ktsn)
        m_lock.release(side.ktsn);
    // Blanked before the search, so a refused lookup leaves this side not found and check() stops
    // the transfer until a new lookup succeeds.
    side = {};
    const TransferTag found = FindTransferTag(m_ctx.branch(), text);
    if (!found.found())
        return QStringLiteral("该锁牌未开牌!");
    // The whole party bill is held, in one conditional update: a line moved off a bill
    // that another station is settling would vanish from its total.
    if (found.ktsn != other.ktsn && !m_lock.take(found.ktsn, false))
        return QStringLiteral("该锁牌正在下单或结帐,请稍侯!");
    // Stored only once the bill is held, because releaseLocks() gives back the bill of whatever
    // tag is stored here.
    side = found;
    return {};
}

QString ZhuanZhangDetailLogic::lookupFirst(const QString& text)
{
    // Emptied before the lookup so that a refusal cannot leave lines of the earlier tag to be
    // ticked; loadLines() only appends.
    items.clear();
    payments.clear();
    const QString refused = take(first, second, text);
    // A tag marked as finance locked is still stored and held, but its lists stay empty, so there
    // is nothing to tick and check() stops at a count of 0.
    if (refused.isEmpty() && !first.financeLocked)
        loadLines();
    return refused;
}

QString ZhuanZhangDetailLogic::lookupSecond(const QString& text)
{
    return take(second, first, text);
}

// Reads the lines of the first tag alone, not of the whole bill. Both lists are filled at once, so
// switching between order lines and payments needs no further query.
void ZhuanZhangDetailLogic::loadLines()
{
    Db& db = m_ctx.branch();
    const Params p{{QStringLiteral("k"), first.ktsn}, {QStringLiteral("t"), first.tag}};
    // Leaves out cancelled and settled lines. PlaceName falls back to the bare MokuanID when
    // Sys_BuziType has no row for it. GiveNumber is not shown in the grid but has to be read,
    // since itemAmount() subtracts it.
    QSqlQuery q = db.query(
        QStringLiteral("SELECT BuyItemLsh, RoomDetailSN, MokuanID, COALESCE((SELECT BuziTypeName "
                       "FROM Sys_BuziType WHERE BusinessType = CY_BuyDish.MokuanID), MokuanID) AS "
                       "PlaceName, isGive, DishName, UnitID, "
                       "Number, GiveNumber, Price, AgioRate, FeeMoney, SalerName, Operator, "
                       "BuyDishTime FROM CY_BuyDish WHERE KTSN = :k AND RoomDetailSN = :t AND "
                       "isCancel = 'n' AND isCheckOut = 'n' AND isItemOfSet = 'n' ORDER BY "
                       "RoomDetailSN, ShowOrder, BuyItemLsh"),
        p);
    while (q.next())
        items << zzRowOf(q);
    q = db.query(QStringLiteral("SELECT CheckOutDetailID, RoomDetailSN, MokuanID, "
                                "COALESCE((SELECT BuziTypeName FROM Sys_BuziType WHERE "
                                "BusinessType = CY_CheckOutDetail.MokuanID), MokuanID) AS "
                                "PlaceName, CheckTypeName, "
                                "RealMoney, ToRmbRate, YSDH, Operator, CurPosName, Memo FROM "
                                "CY_CheckOutDetail WHERE KTSN = :k AND RoomDetailSN = :t ORDER BY "
                                "CheckoutTime, CheckOutDetailID"),
                 p);
    while (q.next())
        payments << zzRowOf(q);
}

// Also used on the columns returned by the update in transfer(), so a field added to this formula
// must be added to both statements.
Money ZhuanZhangDetailLogic::itemAmount(const QVariantMap& l)
{
    const Money number =
        Money::fromVariant(l.value("number")) - Money::fromVariant(l.value("givenumber"));
    // The given part is free, and the fee is added after rounding, undiscounted. For number 3,
    // givenumber 1, price 10.50, agiorate 0.85 and feemoney 5: 2 x 10.50 x 0.85 = 17.85, plus 5
    // gives 22.85. A line given away entirely still costs its fee.
    return Money::fromVariant(l.value("price"))
               .times(number)
               .times(Money::fromVariant(l.value("agiorate")))
               .roundedTo(2) +
           Money::fromVariant(l.value("feemoney"));
}

// Converts the amount paid with the stored rate and rounds each payment by itself, before any
// summing: 200 at 0.9215 gives 184.30.
Money ZhuanZhangDetailLogic::paymentAmount(const QVariantMap& l)
{
    return Money::fromVariant(l.value("realmoney"))
        .times(Money::fromVariant(l.value("tormbrate")))
        .roundedTo(2);
}

// Walks the list and not the set, so a key that is missing from the list adds nothing and an empty
// choice gives zero.
Money ZhuanZhangDetailLogic::total(bool deposits, const QSet<QString>& chosen) const
{
    Money sum;
    for (const QVariantMap& l : deposits ? payments : items) {
        const QString key =
            (deposits ? l.value("checkoutdetailid") : l.value("buyitemlsh")).toString();
        if (chosen.contains(key))
            sum += deposits ? paymentAmount(l) : itemAmount(l);
    }
    return sum;
}

// Returns the first objection, or an empty text when the transfer may go ahead. It works on memory
// only; whether the bills are still free is tested in transfer().
QString ZhuanZhangDetailLogic::check(const QString& firstField, const QString& secondField,
                                     int count) const
{
    if (count == 0)
        return QStringLiteral("请选择转帐记录!");
    // The field must still hold the tag that was found. Text changed without a new Enter no longer
    // equals first.tag, and the lists would belong to another tag than the one on screen.
    if (firstField.trimmed().isEmpty() || !first.found() || first.tag != firstField.trimmed())
        return QStringLiteral("请在第一个锁牌号输入框输入并回车!");
    if (secondField.trimmed().isEmpty() || !second.found() || second.tag != secondField.trimmed())
        return QStringLiteral("请在第二个锁牌号输入框输入并回车!");
    // Both fields equal their found tags by now, so this compares the tags themselves. Two
    // different tags on the same bill pass, and lines can move between them.
    if (firstField.trimmed() == secondField.trimmed())
        return QStringLiteral("两个锁牌号相同,请重输!");
    return {};
}

QString ZhuanZhangDetailLogic::question(int count, Money total) const
{
    return QStringLiteral("确认将") + first.tag + QStringLiteral("的\n") + QString::number(count) +
           QStringLiteral("笔记录,金额") + zzAmountText(total) + QStringLiteral("\n转帐到:") +
           second.tag + QStringLiteral("吗?");
}

// Expects check() to have passed. All chosen lines move or none does: each way out before commit()
// leaves the transaction uncommitted.
QString ZhuanZhangDetailLogic::transfer(bool deposits, const QSet<QString>& chosen)
{
    Db& db = m_ctx.branch();
    const QString op = m_ctx.operatorName();
    // Written on every moved line to show where it came from, for example "12(K7)转消费" for tag 12
    // of bill K7.
    const QString memo = first.tag + u'(' + first.ktsn + u')' +
                         (deposits ? QStringLiteral("转押金") : QStringLiteral("转消费"));
    const Params from{{QStringLiteral("k1"), first.ktsn}, {QStringLiteral("t1"), first.tag}};
    try {
        Db::Transaction tx(db);
        // Comes before the first update, so a bill that has moved on is noticed while no line has
        // been touched.
        holdBothTags(db, first, second, m_ctx.machineName());
        // The log and its amount come from the rows as each update moved them: a line
        // another station changed since the list was read is logged as it went.
        QString moved;
        Money sum;
        int count = 0;
        for (const QVariantMap& l : deposits ? payments : items) {
            const QString key =
                (deposits ? l.value("checkoutdetailid") : l.value("buyitemlsh")).toString();
            if (!chosen.contains(key))
                continue;
            Params p = from;
            p.insert(QStringLiteral("key"), key);
            p.insert(QStringLiteral("k2"), second.ktsn);
            p.insert(QStringLiteral("t2"), second.tag);
            p.insert(QStringLiteral("memo"), memo);
            QSqlQuery q;
            // An order line carries its hall and tag name as well, so these are replaced along
            // with bill and tag; a payment row gets only the new bill and tag here.
            if (!deposits) {
                p.insert(QStringLiteral("h2"), second.hall);
                p.insert(QStringLiteral("n2"), second.tagName);
                p.insert(QStringLiteral("op"), op);
                // The WHERE clause repeats the old bill, tag and open state. A line moved,
                // cancelled or settled since the list was read matches nothing and returns no row,
                // which is detected below.
                q = db.query(
                    QStringLiteral(
                        "UPDATE CY_BuyDish SET KTSN = :k2, DiningRoomSN = :h2, RoomDetailSN = "
                        ":t2, RoomDetailName = :n2, KeyAuditOperator = :op, KeyAuditMemo = "
                        ":memo, Memo = :memo WHERE BuyItemLsh = :key AND KTSN = :k1 AND "
                        "RoomDetailSN = :t1 AND isCancel = 'n' AND isCheckOut = 'n' RETURNING "
                        "DishName, UnitID, Number, GiveNumber, Price, AgioRate, FeeMoney"),
                    p);
            } else {
                // CKSN follows only when it named the old bill; a row whose CKSN holds another
                // number keeps it.
                q = db.query(QStringLiteral(
                                 "UPDATE CY_CheckOutDetail SET KTSN = :k2, CKSN = CASE WHEN CKSN "
                                 "= :k1 THEN :k2 ELSE CKSN END, RoomDetailSN = :t2, Memo = :memo "
                                 "WHERE CheckOutDetailID = :key AND KTSN = :k1 AND RoomDetailSN = "
                                 ":t1 RETURNING CheckTypeName, RealMoney, ToRmbRate"),
                             p);
            }
            // A chosen line that could not be updated aborts the whole transfer. Skipping it would
            // move fewer lines than the cashier confirmed.
            if (!q.next())
                throw DbError(QStringLiteral("transfer: %1 left tag %2 meanwhile")
                                  .arg(key, first.tag));
            const QVariantMap row = zzRowOf(q);
            // The returned row is copied, so the statement can be closed before the next update
            // and the commit.
            q.finish();
            ++count;
            if (!deposits) {
                // Uses the same formula as the list, but on the returned row: if another station
                // changed the quantity from 2 to 3, the log records 3 and its amount even though
                // the question showed 2.
                sum += itemAmount(row);
                moved += row.value("dishname").toString() + u' ' +
                         Money::fromVariant(row.value("number")).toString(2) +
                         row.value("unitid").toString() + u';';
            } else {
                sum += paymentAmount(row);
                moved += row.value("checktypename").toString() + u'=' +
                         Money::fromVariant(row.value("realmoney")).toString(2) + u';';
            }
        }
        const QString log = QStringLiteral("转消费:客单") + first.ktsn + QStringLiteral(",锁牌") +
                            first.tag + QStringLiteral("的") + QString::number(count) +
                            QStringLiteral("笔记录,金额") + zzAmountText(sum) +
                            QStringLiteral("转帐到客单") + second.ktsn + QStringLiteral(",锁牌") +
                            second.tag + QStringLiteral("-->") + moved;
        // Written before the commit, so an exception while logging also keeps the lines where they
        // were.
        WriteOperateLog(m_ctx, QStringLiteral("ZZ"), log, QString());
        tx.commit();
    } catch (const OrderBillMovedOn& e) {
        // A bill that moved on explains itself in its own message. Other errors are logged in
        // detail below, and the cashier sees a fixed text.
        return e.message();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("transferring lines between tags"), e);
        return QStringLiteral("转帐失败!");
    }
    return {};
}

// Can be called repeatedly: the tags are blanked at the end, so a second call releases nothing.
void ZhuanZhangDetailLogic::releaseLocks()
{
    if (first.found())
        m_lock.release(first.ktsn);
    // Two tags on one bill share a single lock, which the line above has already given back.
    if (second.found() && second.ktsn != first.ktsn)
        m_lock.release(second.ktsn);
    first = {};
    second = {};
}

// ---- merge-and-empty and transfer of all ---------------------------------------------

ZhuanZhangNullHandLogic::ZhuanZhangNullHandLogic(AppContext& ctx)
    : m_ctx(ctx), m_lock(ctx.branch(), ctx.clock(), ctx.machineName())
{
}

// Checks both fields and takes both bills, leaving the tags in first and second for run(). A
// refusal can come after the first bill was taken; it then stays in m_held until releaseLocks() is
// called.
QString ZhuanZhangNullHandLogic::prepare(Kind kind, const QString& firstField,
                                         const QString& secondField)
{
    // Gives back what an earlier attempt may still hold, so a second try is not refused because of
    // its own locks.
    releaseLocks();
    const QString a = firstField.trimmed(), b = secondField.trimmed();
    if (a.isEmpty())
        return QStringLiteral("原锁牌不能为空!");
    if (b.isEmpty())
        return QStringLiteral("目标锁牌不能为空!");
    if (a == b)
        return QStringLiteral("原锁牌与目标锁牌不能相同!");
    Db& db = m_ctx.branch();
    first = FindTransferTag(db, a);
    if (!first.found())
        return QStringLiteral("原锁牌未处于开牌状态,不能操作!");
    // Both bills are held while the move is asked for and made: the lock test is the
    // taking itself, so no other station can start on either bill in between.
    if (!m_lock.take(first.ktsn, false))
        return QStringLiteral("原锁牌正在下单或结帐,请稍候!");
    // Noted only after the lock was obtained, so releaseLocks() never gives back a bill that
    // another station holds.
    m_held << first.ktsn;
    second = FindTransferTag(db, b);
    if (!second.found())
        return kind == Kind::MergeAndEmpty
                   ? QStringLiteral("目标锁牌未处于开牌或印单状态,不能操作!")
                   : QStringLiteral("目标锁牌未开牌,不能操作!");
    // With both tags on one bill the lock is already ours, and m_held lists that bill once.
    if (second.ktsn != first.ktsn) {
        if (!m_lock.take(second.ktsn, false))
            return QStringLiteral("目标锁牌正在下单或结帐,请稍候!");
        m_held << second.ktsn;
    }
    return {};
}

// Needs a successful prepare() with the same fields: the rows are chosen by the stored tags, while
// the field texts only go into memos and the log.
QString ZhuanZhangNullHandLogic::run(Kind kind, const QString& firstField,
                                     const QString& secondField)
{
    Db& db = m_ctx.branch();
    const QString op = m_ctx.operatorName();
    // Kept in a member because voucher() prints it too, so the slip and the emptied tag's leave
    // time show the same minute.
    stamp = m_ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString s = first.ktsn, t = second.ktsn;
    const QString a = firstField.trimmed(), b = secondField.trimmed();
    try {
        Db::Transaction tx(db);
        // The merge moves every row of the first bill, the transfer one tag's lines; the
        // target tag is written on either way.
        if (kind == Kind::MergeAndEmpty) {
            // The lower bill number is held first, for the reason holdBothTags() sorts: a merge of
            // A into B and one of B into A then start on the same bill.
            if (s < t) {
                holdOrderBill(db, s, m_ctx.machineName());
                holdOrderTag(db, t, second.tag, m_ctx.machineName());
            } else {
                holdOrderTag(db, t, second.tag, m_ctx.machineName());
                holdOrderBill(db, s, m_ctx.machineName());
            }
        } else {
            holdBothTags(db, first, second, m_ctx.machineName());
        }
        if (kind == Kind::MergeAndEmpty) {
            // The emptied tag's own row goes to the target bill with status 6. FindTransferTag()
            // accepts only 3 and 8, so the tag can no longer be looked up for a transfer.
            db.exec(QStringLiteral("UPDATE CY_OpenDisk SET KTSN = :t, Status = '6', "
                                   "KeyAuditOperator = :op, KeyAuditMemo = :memo, LeaveDateTime = "
                                   ":st WHERE KTSN = :s AND MokuanID = 'SN' AND RoomDetailSN = "
                                   ":tag"),
                    {{QStringLiteral("t"), t},
                     {QStringLiteral("op"), op},
                     {QStringLiteral("memo"), stamp + u' ' + op + QStringLiteral("空牌")},
                     {QStringLiteral("st"), stamp},
                     {QStringLiteral("s"), s},
                     {QStringLiteral("tag"), first.tag}});
            // The remaining tags of the bill follow with their status unchanged. The condition on
            // the tag keeps this statement off the emptied row, whose memo was just written.
            db.exec(QStringLiteral("UPDATE CY_OpenDisk SET KTSN = :t, KeyAuditOperator = :op, "
                                   "KeyAuditMemo = :memo WHERE KTSN = :s AND RoomDetailSN <> :tag"),
                    {{QStringLiteral("t"), t},
                     {QStringLiteral("op"), op},
                     {QStringLiteral("memo"), stamp + u' ' + op + QStringLiteral("并单")},
                     {QStringLiteral("s"), s},
                     {QStringLiteral("tag"), first.tag}});
            const Params p{{QStringLiteral("t"), t}, {QStringLiteral("s"), s}};
            // Only the bill number changes, so on the target bill each line still shows the tag
            // that ordered it.
            db.exec(QStringLiteral("UPDATE CY_BuyDish SET KTSN = :t WHERE KTSN = :s AND MokuanID "
                                   "= 'SN'"),
                    p);
            // What was already paid goes with the charges, so it counts on the bill that settles
            // them; as in the partial transfer, CKSN changes only where it named the old bill.
            db.exec(QStringLiteral("UPDATE CY_CheckOutDetail SET KTSN = :t, CKSN = CASE WHEN "
                                   "CKSN = :s THEN :t ELSE CKSN END WHERE KTSN = :s AND MokuanID "
                                   "= 'SN'"),
                    p);
            WriteOperateLog(m_ctx, QStringLiteral("KP"),
                            QStringLiteral("锁牌:") + a + QStringLiteral(";单号:") + s +
                                QStringLiteral("并单空牌留给锁牌") + b + QStringLiteral(";单号:") +
                                t + QStringLiteral("买单"),
                            QStringLiteral("转帐"));
        } else {
            // Here the lines take over the target's tag, name and hall, and only those of the one
            // tag move. Its payments and its CY_OpenDisk row are untouched, so the original tag
            // stays open.
            db.exec(QStringLiteral("UPDATE CY_BuyDish SET KTSN = :t, RoomDetailSN = :t2, "
                                   "RoomDetailName = :n2, DiningRoomSN = :h2, Memo = :memo WHERE "
                                   "KTSN = :s AND MokuanID = 'SN' AND RoomDetailSN = :tag"),
                    {{QStringLiteral("t"), t},
                     {QStringLiteral("t2"), second.tag},
                     {QStringLiteral("n2"), second.tagName},
                     {QStringLiteral("h2"), second.hall},
                     {QStringLiteral("memo"), a + QStringLiteral("转单")},
                     {QStringLiteral("s"), s},
                     {QStringLiteral("tag"), first.tag}});
            WriteOperateLog(m_ctx, QStringLiteral("ZD"),
                            QStringLiteral("锁牌:") + a + QStringLiteral(";单号:") + s +
                                QStringLiteral("全部转单给锁牌") + second.tag +
                                QStringLiteral(";单号:") + t + QStringLiteral("买单"),
                            QStringLiteral("转帐"));
        }
        tx.commit();
    } catch (const OrderBillMovedOn& e) {
        return e.message();
    } catch (const std::exception& e) {
        // Without the commit none of the statements above takes effect, so the cashier can repeat
        // the action after this message.
        LogCaughtError(QStringLiteral("merging or transferring a tag"), e);
        return kind == Kind::MergeAndEmpty ? QStringLiteral("并单空牌失败!")
                                           : QStringLiteral("转单失败!");
    }
    return {};
}

void ZhuanZhangNullHandLogic::releaseLocks()
{
    for (const QString& k : m_held)
        m_lock.release(k);
    // Cleared so that a later call does not release bills that another station may have taken
    // since.
    m_held.clear();
}

// Reads this machine's settings for the voucher. The printer name is filled in even when the
// answer is false because the setting is not "y"; it stays as passed when the setting does not
// exist.
bool ZhuanZhangNullHandLogic::voucherWanted(QString* printerName)
{
    const QString wanted = QStringLiteral("isPrintHandZhuanZhang");
    const QString printer = QStringLiteral("HandZhuanZhangPrintName");
    const QVariantMap local = MachineSettings(m_ctx.branch(), m_ctx.machineName(),
                                              m_ctx.moduleCode(), {wanted, printer});
    if (!local.value(wanted).isValid())
        return false;
    if (printerName)
        *printerName = local.value(printer).toString().trimmed();
    return local.value(wanted).toString() == QLatin1String("y");
}

// Builds the slip from the field texts and the time stored by run(), so it belongs after a
// successful run; before that the time line would be blank or show an earlier move.
TicketJob ZhuanZhangNullHandLogic::voucher(Kind kind, const QString& firstField,
                                           const QString& secondField) const
{
    const QString a = firstField.trimmed(), b = secondField.trimmed();
    const bool merge = kind == Kind::MergeAndEmpty;
    TicketJob job;
    job.title = QStringLiteral("锁牌转帐单");
    job.bold = true;
    job.bodyPointSize = 13;
    // Both kinds share one layout. The heading and the remark differ: one says the original tag is
    // emptied, the other that it is not. The last two lines leave a signature for the customer of
    // each tag.
    job.lines = {
        {0, 17,
         QString(8, u' ') + (merge ? QStringLiteral("并单空牌") : QStringLiteral("锁牌转单"))},
        {2, 13, QStringLiteral("原锁牌号:") + a},
        {4, 13, QStringLiteral("目标锁牌:") + b},
        {6, 13, QStringLiteral("  操作员:") + m_ctx.operatorName()},
        {8, 13,
         QStringLiteral("    备注:") + a +
             (merge ? QStringLiteral(" 留给 ") + b + QStringLiteral(" 买单,并空牌")
                    : QStringLiteral(" 消费转给 ") + b + QStringLiteral(" 买单,不空牌"))},
        {10, 13, QStringLiteral("    时间:") + stamp},
        {12, 13, QString(4, u' ') + a + QStringLiteral(" 客户签名:")},
        {14, 13, QString(4, u' ') + b + QStringLiteral(" 客户签名:")},
    };
    return job;
}

} // namespace korvane
