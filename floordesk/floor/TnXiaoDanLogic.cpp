/*
 * Looks up a hand-tag on its open bill, locks that bill, and then adds, edits and reloads order
 * lines under it until the bill is given back. ktsn, tagNumber and stamp identify the call-up:
 * stamp comes from the clock at load, and the reload selects by it, so lines ordered earlier on
 * the same tag stay out of the list. The same identity is copied into `order`, whose builder
 * writes the new lines. The Add methods do nothing until LoadHandTag has succeeded. Finish
 * unlocks, prints the tickets still due and clears the state; Release unlocks and clears without
 * printing.
 */
#include "TnXiaoDanLogic.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/rotation/WaiterRotation.h"
#include "frontdesk/shell/DeskServices.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "frontdesk/shell/RoomChoiceLogic.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace korvane {

namespace {

// Copies the row, so it can still be read after the query is finished. Keys are lower-cased, so a
// direct lookup must be too, as with "timemuch" in ChangeLineNumber.
QVariantMap rowMap(const QSqlQuery& q)
{
    QVariantMap row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        row.insert(rec.fieldName(i).toLower(), q.value(i));
    return row;
}

} // namespace

// Returns an empty string once the bill is locked, otherwise the refusal to show. bill and tag are
// filled before the lock is tried, so callers must test the return value and not the two outputs.
QString callUpHandTag(Db& db, PartyLock& lock, const QString& typed, QString* bill,
                      QString* tag)
{
    // The typed text may be the tag number or the card code. If several open rows match, the
    // earliest opened one is taken and the rest are not looked at.
    QSqlQuery q = db.query(
        QStringLiteral("SELECT KTSN, RoomDetailSN FROM CY_OpenDisk WHERE isCancel = 'n' AND "
                       "MokuanID = 'SN' AND isCheckout = 'n' AND Status IN ('3', '8') AND "
                       "(RoomDetailSN = :t OR HandCardCode = :t) ORDER BY RealDate, OpenTime, "
                       "RoomDetailSN"),
        {{QStringLiteral("t"), typed.trimmed()}});
    if (!q.next())
        return QStringLiteral("锁牌没开牌,请重输!");
    *bill = q.value(0).toString();
    *tag = q.value(1).toString();
    // Both values are copied out by now; closing the select keeps no cursor open while the lock
    // updates the bill's rows.
    q.finish();
    // One conditional update over the bill's rows: of two stations exactly one gets it.
    const PartyLockResult r = lock.lock(*bill, *tag);
    if (r == PartyLockResult::NotFound)
        return QStringLiteral("锁牌没开牌,请重输!");
    return r == PartyLockResult::Locked ? QString() : PartyLock::message(r);
}

// An empty result means notes may be chosen. The first matching rule gives the text, so a set that
// also needs a technician is refused for the technician, not for being a set.
QString notesRefusal(const QVariantMap& line)
{
    if (lineText(line, "isNeedWaiter") == u"y" || lineText(line, "isNeedRoom") == u"y")
        return QStringLiteral("所选项目需要技师或房间,不能选做法!");
    if (lineText(line, "isAddMemo") == u"y")
        return QStringLiteral("所选项目是做法加收,不能选做法!");
    if (lineText(line, "DishTypeFlag") == u"SET")
        return QStringLiteral("所选项目是套菜,请点击[修改套菜]加做法!");
    return {};
}

QString serviceEnd(const QString& start, Money quantity, int minutesPerUnit)
{
    // units() is the quantity in fixed-point steps, so dividing by Scale restores the fraction:
    // 1.5 units of 45 minutes give 67.5, which qRound makes 68 minutes after the start.
    const double minutes = double(minutesPerUnit) * double(quantity.units()) / Money::Scale;
    return addMinutesMod24(start, int(qRound(minutes)));
}

TnXiaoDanLogic::TnXiaoDanLogic(AppContext& ctx) : order(ctx), m_ctx(ctx)
{
    order.builder.serviceLineStatus = QStringLiteral("1");
    order.builder.timedItemsOwnModule = true;
}

// A bill still held when the object goes away is unlocked here, without printing its tickets.
TnXiaoDanLogic::~TnXiaoDanLogic()
{
    // An exception leaving a destructor would end the program, so a failed unlock is only logged.
    try {
        Release();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("释放锁牌"), e);
    }
}

// The pointer goes into `lines` and is dead after the next reload or clear. It is null when
// current is -1 or outside the list.
const QVariantMap* TnXiaoDanLogic::currentLine() const
{
    return current >= 0 && current < lines.size() ? &lines[current] : nullptr;
}

QString TnXiaoDanLogic::currentKey() const
{
    const QVariantMap* l = currentLine();
    return l ? lineText(*l, "BuyItemLsh") : QString();
}

QString TnXiaoDanLogic::config(const char* column)
{
    return orderConfig(m_ctx.branch(), m_ctx.moduleCode(), column);
}

// Forgets the call-up in memory only; the bill's lock is untouched, so the caller has to release
// it or leave that to a guard.
void TnXiaoDanLogic::clear()
{
    ktsn.clear();
    tagNumber.clear();
    tagName.clear();
    hall.clear();
    stamp.clear();
    openInfo.clear();
    lines.clear();
    current = -1;
    order.heldKtsn.clear();
    order.tags.clear();
    order.currentTag = -1;
}

void TnXiaoDanLogic::Release()
{
    // The unlock needs ktsn, so it comes before clear(). A second call finds ktsn empty and
    // unlocks nothing.
    if (!ktsn.isEmpty())
        order.lock.release(ktsn);
    clear();
}

QString TnXiaoDanLogic::LoadHandTag(const QString& typed, TicketPrinter& printer)
{
    // A tag still loaded is finished, tickets included, before the new one is looked up. A refused
    // call-up therefore leaves no tag loaded, not the previous one.
    QStringList ignored;
    if (loaded())
        ignored = Finish(printer);
    Db& db = m_ctx.branch();
    QString bill, tag;
    const QString refused = callUpHandTag(db, order.lock, typed, &bill, &tag);
    if (!refused.isEmpty())
        return refused;
    // From here each early return or exception unlocks the bill again, until keep() is reached.
    PartyLockGuard taken(order.lock, bill);

    QSqlQuery t = db.query(
        QStringLiteral("SELECT KTSN, RoomDetailSN, RoomDetailName, DiningRoomSN, DishCardSn, "
                       "RealDate, OpenTime FROM CY_OpenDisk WHERE RoomDetailSN = :t AND "
                       "MokuanID = 'SN' AND KTSN = :k"),
        {{QStringLiteral("t"), tag}, {QStringLiteral("k"), bill}});
    if (!t.next())
        return QStringLiteral("锁牌没开牌,请重输!");
    ktsn = bill;
    tagNumber = tag;
    tagName = t.value(2).toString();
    hall = t.value(3).toString();
    // Taken to the millisecond, this separates the call-up's lines from those of other call-ups of
    // the tag: 14:05:09.037 ends the stamp with 140509037.
    stamp = m_ctx.clock().now().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    openInfo = tagNumber + QStringLiteral(" 入场时间:") + t.value(5).toString() + u' ' +
               t.value(6).toString();
    OrderTag ot{ktsn, stamp, tagNumber, tagName, hall, t.value(4).toString(),
                t.value(6).toString()};
    t.finish();
    // The tag list holds exactly this one entry, which is why currentTag is 0 and the Add methods
    // can take tags.first().
    order.heldKtsn = ktsn;
    order.tags = {BuyItemLogic::TagRow{ot, QStringLiteral("3")}};
    order.currentTag = 0;
    order.builder.tag = ot;
    // If the lines can't be read, the state is wiped before the exception goes on. Otherwise the
    // window would look loaded while the guard gives the bill back.
    try {
        ReloadCallUpLines();
    } catch (...) {
        clear();
        throw;
    }
    taken.keep();
    return {};
}

QStringList TnXiaoDanLogic::Finish(TicketPrinter& printer)
{
    QStringList messages;
    if (!loaded())
        return messages;
    // The bill is freed before any printing, so a slow or failing printer doesn't keep it locked.
    order.lock.release(ktsn);
    // Tickets are judged on the rows as stored now, including edits and print marks written since
    // the last reload.
    ReloadCallUpLines();
    const bool kitchen = config("isPrintToCF") == u"y";
    const bool bar = config("isPrintToDL") == u"y";
    // A ticket needs three things: the branch switch, the line's own flag and a ticket still due.
    // One line can owe both a kitchen and a bar ticket.
    for (const QVariantMap& l : std::as_const(lines)) {
        if (kitchen && lineText(l, "isCpPrint") == u"y" && ticketDue(l, TicketKind::Kitchen))
            messages << PrintProduceTicket(l, TicketKind::Kitchen, printer);
        if (bar && lineText(l, "isDlPrint") == u"y" && ticketDue(l, TicketKind::Bar))
            messages << PrintProduceTicket(l, TicketKind::Bar, printer);
    }
    // Several lines failing for the same reason would repeat one message; the user sees it once.
    messages.removeDuplicates();
    clear();
    return messages;
}

// Returns an empty list when the ticket was printed and marked, otherwise one message. Failures
// don't throw from the printing step, so Finish goes on with the remaining lines.
QStringList TnXiaoDanLogic::PrintProduceTicket(const QVariantMap& line, TicketKind kind,
                                               TicketPrinter& printer)
{
    Db& db = m_ctx.branch();
    const QString part = kind == TicketKind::Kitchen ? lineText(line, "ProducePartID")
                                                     : lineText(line, "DlProducePartID");
    const ProducePrinterChoice choice =
        chooseProducePrinter(db, m_ctx.machineName(), kind, part, printer);
    if (!choice.configured)
        return {QStringLiteral("请到本机打印机设置中设置打印机!")};
    try {
        printer.print(produceTicket(line, choice, m_ctx.clock().now()));
    } catch (const std::exception& e) {
        // Left unmarked, the ticket is printed at the next finish.
        LogCaughtError(QStringLiteral("打印出品单"), e);
        return {QStringLiteral("出品单打印失败:") + CaughtErrorText(e)};
    }
    // Marked only after print() has returned; marking first would lose the ticket if the printer
    // failed.
    markTicketPrinted(db, lineText(line, "BuyItemLsh"), kind);
    return {};
}

void TnXiaoDanLogic::ReloadCallUpLines(const QString& keepKey)
{
    // Read before the list is emptied, because currentKey() looks the key up in `lines`.
    const QString keep = keepKey.isEmpty() ? currentKey() : keepKey;
    lines.clear();
    current = -1;
    if (!loaded())
        return;
    // On the connection's prepared statement: it runs after every line the window adds.
    m_ctx.branch().eachRow(
        QStringLiteral("SELECT * FROM CY_BuyDish WHERE KTSN = :k AND YKSN = :y AND isCancel = "
                       "'n' AND MokuanID = 'SN' AND isItemOfSet = 'n' AND RoomDetailSN = :t "
                       "ORDER BY ShowOrder, BuyDishTime, BuyItemLsh"),
        {{QStringLiteral("k"), ktsn}, {QStringLiteral("y"), stamp},
         {QStringLiteral("t"), tagNumber}},
        [&](const QSqlQuery& q) {
            lines.append(rowMap(q));
            if (lineText(lines.last(), "BuyItemLsh") == keep)
                current = int(lines.size()) - 1;
        });
    // If the kept line is gone, for example cancelled, the last line becomes current. current
    // stays -1 only for an empty list.
    if (current < 0 && !lines.isEmpty())
        current = int(lines.size()) - 1;
}

// Totals cover the whole tag on this bill, not just this call-up. Price 200, number 3 with 1
// given, rate 0.8 and fee 10 consume 330; payments of 100 at rate 1 and 50 at rate 7 make 450
// received; with a reserve of 50 the balance is 70.
HandTotals TnXiaoDanLogic::RefreshHandTotals()
{
    HandTotals t;
    if (!loaded())
        return t;
    // One round trip: the window refreshes after every line it adds. The tag's payments
    // come as rows of their own after the sums, each converted at its rate here, as the
    // consumption check counts a deposit in a foreign kind.
    QString reserveText, inphase;
    const Money one = Money::fromInt(1);
    m_ctx.branch().eachRow(
        QStringLiteral(
            "SELECT 0 AS RowKind, (SELECT SUM(Price * (Number - GiveNumber) * AgioRate + "
            "FeeMoney) FROM CY_BuyDish WHERE KTSN = :k AND RoomDetailSN = :t AND isCancel = 'n' "
            "AND isItemOfSet = 'n') AS Consumed, (SELECT OverXiaoFeiMoneyXz FROM CY_Config WHERE "
            "MokuanID = :m) AS Reserve, (SELECT MAX(isInphase) FROM CY_OpenDisk WHERE KTSN = :k "
            "AND RoomDetailSN = :t AND MokuanID = 'SN') AS Inphase, NULL AS RealMoney, NULL AS "
            "ToRmbRate UNION ALL SELECT 1, NULL, NULL, NULL, RealMoney, ToRmbRate FROM "
            "CY_CheckOutDetail WHERE KTSN = :k AND RoomDetailSN = :t"),
        {{QStringLiteral("k"), ktsn},
         {QStringLiteral("t"), tagNumber},
         {QStringLiteral("m"), m_ctx.moduleCode()}},
        [&](const QSqlQuery& q) {
            // RowKind 0 is the single row of sums; the other rows are one payment each.
            if (q.value(0).toInt() == 0) {
                t.consumed = Money::fromVariant(q.value(1));
                reserveText = q.value(2).toString().trimmed();
                inphase = q.value(3).toString().trimmed();
                return;
            }
            // A payment without a rate counts at its face amount.
            const Money rate = q.value(5).isNull() ? one : Money::fromVariant(q.value(5));
            t.received += Money::fromVariant(q.value(4)).times(rate);
        });
    t.reserve = Money::fromVariant(reserveText);
    // A reserve of 0 or less (-1 is "none") holds nothing back.
    t.balance = t.received - t.consumed - (t.reserve > Money() ? t.reserve : Money());
    // The reserve is shown as configured, so a -1 appears in the text although the balance
    // subtracts nothing for it.
    t.text = QStringLiteral("☆ 已收:") + t.received.toString() + QStringLiteral(" - 消费:") +
             t.consumed.toString() + QStringLiteral(" - 保底:") + reserveText +
             QStringLiteral(" = 余额:") + t.balance.toString();
    // The balance already has the reserve taken off, so the warning can come while money is left:
    // 300 received, 280 consumed and a reserve of 50 give -30.
    if (t.balance < Money() && t.reserve > Money() && (inphase == u"SK" || inphase == u"TS"))
        t.warning = QStringLiteral("锁牌余额:") + t.balance.toString() +
                    QStringLiteral("不够消费,请先充值!");
    return t;
}

// Returns the refusal to show, or an empty string. Empty also covers a line that no longer exists
// and an unchanged quantity; in both cases nothing is written.
QString TnXiaoDanLogic::ChangeLineNumber(const QString& key, Money quantity,
                                         const QString& businessDate)
{
    if (quantity < Money())
        return QStringLiteral("数量不能小于0!");
    Db& db = m_ctx.branch();
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k"),
                           {{QStringLiteral("k"), key}});
    if (!q.next())
        return {};
    const QVariantMap l = rowMap(q);
    q.finish();
    if (lineText(l, "DishTypeFlag") == u"TIM")
        return QStringLiteral("所选项目是计时计价项目,不能改数量!");
    if (lineText(l, "isCheckOut") == u"y" || lineText(l, "isCancel") == u"y")
        return QStringLiteral("该项目已结帐或取消,不能改数量!");
    const QString range = MoneyRangeRefusal(quantity, lineMoney(l, "Price"));
    if (!range.isEmpty())
        return range;
    const Money old = lineMoney(l, "Number");
    const Money delta = quantity - old;
    if (delta == Money())
        return {};
    // On a given line only an increase is held against the daily limit, and only for the added
    // part: price 30 going from 2 to 5 checks 90.
    const bool given = lineText(l, "isGive") == u"y";
    if (given && delta > Money()) {
        const Money added = lineMoney(l, "Price").times(delta);
        if (IsOverGiveLimit(m_ctx, businessDate, lineText(l, "KeyAuditOperator"), added))
            return QStringLiteral("大于日赠送额度,不能操作!");
    }
    Dataset& op = m_ctx.pubDm().qryLogin;
    QVariantMap values{{QStringLiteral("Number"), quantity.toSqlValue()},
                       {QStringLiteral("Operator"), op.isOpen() && !op.isEmpty()
                                                        ? op.text(QStringLiteral("EmployeName"))
                                                        : QString()}};
    // GiveNumber follows Number, so Price * (Number - GiveNumber) in the totals stays zero for a
    // given line.
    if (given)
        values.insert(QStringLiteral("GiveNumber"), quantity.toSqlValue());
    const bool needWaiter = lineText(l, "isNeedWaiter") == u"y";
    const bool cpPrinted = lineText(l, "isCpPrintEd") == u"y";
    const bool dlPrinted = lineText(l, "isDlPrintEd") == u"y";
    // Only a line whose ticket is already out gets a change status: 3 to 5 gives 8, 3 to 1 gives
    // 9, 3 to 0 gives 2. An unprinted line keeps its status, as its first ticket will carry the
    // new number.
    if (!needWaiter && (cpPrinted || dlPrinted)) {
        if (cpPrinted)
            values.insert(QStringLiteral("isCpOutBill"), QStringLiteral("n"));
        if (dlPrinted)
            values.insert(QStringLiteral("isDlOutBill"), QStringLiteral("n"));
        values.insert(QStringLiteral("Status"),
                      quantity == Money() ? QStringLiteral("2")
                      : delta > Money()   ? QStringLiteral("8")
                                          : QStringLiteral("9"));
    }
    // A timed service that has started gets a new end time, computed from its stored start.
    // Without a valid start, `end` stays empty and the rotation is left alone below.
    const bool timedService = lineText(l, "isTime") == u"y" && needWaiter;
    QString end;
    if (timedService && isClockTime(lineText(l, "SvrStartTime"))) {
        end = serviceEnd(lineText(l, "SvrStartTime"), quantity,
                         l.value(QStringLiteral("timemuch")).toInt());
        values.insert(QStringLiteral("SvrEndTime"), end);
    }
    // The line, the parts of a set and the rotation change together; a failure before commit must
    // leave none of them half done.
    Db::Transaction tx(db);
    holdOrderTag(db, lineText(l, "KTSN"), lineText(l, "RoomDetailSN"), m_ctx.machineName());
    updateOrderLine(db, key, values, l);
    // The parts of a set are rows of their own, so their out-bill flags and status are reset
    // separately, within the same bill.
    if (!needWaiter && lineText(l, "DishTypeFlag") == u"SET")
        db.exec(QStringLiteral("UPDATE CY_BuyDish SET isCpOutBill = 'n', isDlOutBill = 'n', "
                               "Status = '12' WHERE ParentBuyItemSN = :k AND isItemOfSet = 'y' "
                               "AND KTSN = :b"),
                {{QStringLiteral("k"), key}, {QStringLiteral("b"), lineText(l, "KTSN")}});
    // This is the status read before the update. It still holds where it is used, since `end` is
    // set only for technician lines and their Status is not rewritten above.
    const QString status = lineText(l, "Status");
    if (!end.isEmpty() && (status == u"1" || status == u"3") &&
        !lineText(l, "WaiterCode").isEmpty()) {
        WaiterRotation rotation(db, m_ctx.clock(), m_ctx.moduleCode());
        rotation.StartWaiterService(QStringLiteral("y"), lineText(l, "OldShift"),
                                    lineText(l, "NowShift"), lineText(l, "WaiterCode"),
                                    lineText(l, "WaiterGroupID"),
                                    lineText(l, "SvrStartTime") + u'-' + end,
                                    lineText(l, "RoomID"), lineText(l, "RoomDetailSN"),
                                    lineText(l, "DishName"));
    }
    tx.commit();
    return {};
}

// Opens the line as an editable dataset, keyed by BuyItemLsh for writing back. False means the
// line is missing or cancelled.
bool TnXiaoDanLogic::OpenLineForRoom(const QString& key, Dataset& line)
{
    line.setDb(&m_ctx.branch());
    line.setUpdateTarget(QStringLiteral("CY_BuyDish"), {QStringLiteral("BuyItemLsh")});
    line.open(QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k AND isCancel = 'n'"),
              {{QStringLiteral("k"), key}});
    return !line.isEmpty();
}

// A line already in the database is saved by the room choice itself; for a line still being added,
// the bed is handled with the insert.
void TnXiaoDanLogic::PrepareRoomChoice(RoomChoiceLogic& choice, bool storedLine)
{
    if (storedLine)
        choice.setSavesLine(true, m_ctx.machineName());
    else
        choice.setBedWithInsert(true);
}

bool TnXiaoDanLogic::AddNorItem(const QString& code, Money quantity, const QString& give)
{
    if (!loaded())
        return false;
    // The builder's tag is set again before each line, so the line goes to the loaded tag whatever
    // the builder held before. tags.first() relies on the loaded() check above.
    order.builder.tag = order.tags.first().tag;
    return order.builder.AddDishLine(code, quantity, give);
}

bool TnXiaoDanLogic::AddTimItem(const QString& code, Money quantity, const QString& give)
{
    if (!loaded())
        return false;
    order.builder.tag = order.tags.first().tag;
    return order.builder.AddTimedItemLine(code, quantity, give);
}

bool TnXiaoDanLogic::AddWatGoods(const QString& code, Money quantity, const QString& give)
{
    if (!loaded())
        return false;
    order.builder.tag = order.tags.first().tag;
    return order.builder.AddGoodsLine(code, quantity, give);
}

void TnXiaoDanLogic::ApplyBoundItems()
{
    if (loaded())
        order.builder.ApplyItemBindRules();
}

// Picks the Add method by type: NOR with TIM is timed, other NOR is a normal item, WAT is goods.
// Any other type adds nothing and returns false. Quantity is 1 and not given.
bool TnXiaoDanLogic::addFound(const FoundItem& item)
{
    if (!loaded())
        return false;
    const Money one = Money::fromInt(1);
    const QString n = QStringLiteral("n");
    bool added = false;
    if (item.ItemTypeFlag == u"NOR" && item.ItemTypeID == u"TIM")
        added = AddTimItem(item.ItemID, one, n);
    else if (item.ItemTypeFlag == u"NOR")
        added = AddNorItem(item.ItemID, one, n);
    else if (item.ItemTypeFlag == u"WAT")
        added = AddWatGoods(item.ItemID, one, n);
    if (added) {
        // Saved before the bind rules run, because they may change or empty the builder's last
        // key; this one is then the fallback for the selection.
        const QString key = order.builder.lastLineKey;
        ApplyBoundItems();
        // The rules may have touched a later line; the builder's last key names it.
        ReloadCallUpLines(order.builder.lastLineKey.isEmpty() ? key
                                                              : order.builder.lastLineKey);
    }
    return added;
}

// A button supplies only the code, so the type comes from the kind page in `order`. Kind TIM is
// turned into NOR with type TIM, the pair addFound expects; other kinds pass through with the
// current group. The two empty fields are not read by addFound.
bool TnXiaoDanLogic::AddItemFromButton(const QString& code)
{
    if (!loaded() || code.trimmed().isEmpty())
        return false;
    const QString kind = order.kind;
    return addFound({code, QString(), QString(), kind == u"TIM" ? QStringLiteral("NOR") : kind,
                     kind == u"TIM" ? QStringLiteral("TIM") : order.groupCode});
}

} // namespace korvane
