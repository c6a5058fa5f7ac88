/*
 * Builds new order lines, rows of CY_BuyDish, for the tag in the member tag: ordinary items (NOR),
 * timed items (TIM) and stock goods (WAT). A line starts in baseLine with the columns all three
 * share, takes its item's columns, a price and the answers of the dialog hooks, and is written by
 * insert in one transaction. The dialogs run before that transaction, so insert does not hold the
 * tag while an operator decides. A false result means the item cannot be ordered or a dialog was
 * given up; refusals by the database come as exceptions. Preparing an item leaves it in bind,
 * which ApplyItemBindRules uses up, so call that before another item is prepared.
 */
#include "OrderLineBuilder.h"

#include "LineEditsLogic.h"
#include "app/Clock.h"
#include "backoffice/config/PriceLogic.h"
#include "db/Db.h"
#include "frontdesk/shell/RoomChoiceLogic.h"
#include "services/Guid.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace korvane {

namespace {

const QString Y = QStringLiteral("y");
const QString N = QStringLiteral("n");

// The row of a query as a map keyed by column name; the first column of a name wins, so
// the item's own columns listed first shadow those of the module row.
QVariantMap rowOf(const QSqlQuery& q)
{
    QVariantMap row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        // Names are folded to lower case here and again in Item, so a lookup does not depend on
        // how the database spells a column. A.DishSN and B.DishSN meet under "dishsn", and the
        // first one stays.
        const QString name = rec.fieldName(i).toLower();
        if (!row.contains(name))
            row.insert(name, q.value(i));
    }
    return row;
}

// Reads one fetched row by column name in any case. A missing or null column reads as empty text,
// so a misspelled name raises no error.
struct Item {
    QVariantMap row;
    QString t(const char* f) const
    {
        return row.value(QString::fromLatin1(f).toLower()).toString();
    }
    Money m(const char* f) const
    {
        return Money::fromVariant(row.value(QString::fromLatin1(f).toLower()));
    }
};

// Brings a stored flag to one of two values: just "y" stays yes, and null, empty text or a capital
// "Y" becomes "n".
QString flag(const QString& v)
{
    return v == u"y" ? Y : N;
}

} // namespace

// Picks the clock by which special prices are looked up: "y" the moment of ordering, "c" no
// specials at all. Anything else, an empty or missing setting included, means the tag's opening
// time.
SpecialTimeRule specialTimeRule(const QString& teJiaFlag)
{
    if (teJiaFlag == u"y")
        return SpecialTimeRule::OrderTime;
    if (teJiaFlag == u"c")
        return SpecialTimeRule::NoSpecials;
    return SpecialTimeRule::OpenTime;
}

// Adds minutes to a clock time and wraps at midnight, dropping the day: "23:50" plus 30 is 1460
// minutes, 20 after the wrap, so "00:20". Hours are the first two characters and minutes the last
// two, so "2350" reads the same; text that is no number counts as 0.
QString addMinutesMod24(const QString& time, int minutes)
{
    const QString t = time.trimmed();
    const int h = t.left(2).toInt();
    const int m = t.right(2).toInt();
    // The second modulo is for negative minutes, since % keeps the sign in C++: "00:10" less 30
    // gives -20, then 1420, which is "23:40".
    const int total = ((h * 60 + m + minutes) % 1440 + 1440) % 1440;
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

OrderLineBuilder::OrderLineBuilder(Db& db, Clock& clock) : m_db(db), m_clock(clock) {}

// Reads the module's special-price flag and this station's warehouse and salesman setting. The
// three are scalar subqueries, so one row comes back even when a configuration row is missing, and
// the missing value reads as empty text.
OrderLineBuilder::Settings OrderLineBuilder::settings()
{
    // One round trip: every line added reads them.
    Settings s;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT (SELECT TeJiaFlag FROM CY_Config WHERE MokuanID = :m), "
                       "(SELECT WarehouseID FROM CY_LocalConfig WHERE CurPosName = :p AND "
                       "MokuanID = :m), (SELECT isAutoWriteSaler FROM CY_LocalConfig WHERE "
                       "CurPosName = :p AND MokuanID = :m)"),
        {{QStringLiteral("p"), machine}, {QStringLiteral("m"), module}});
    if (q.next()) {
        s.teJiaFlag = q.value(0).toString().trimmed();
        s.warehouseId = q.value(1).toString();
        s.isAutoWriteSaler = q.value(2).toString();
    }
    return s;
}

// Gives the "HH:mm" by which the special price is looked up. For the opening time it joins the
// first two and last two characters, so "0930" and "09:30" both give "09:30", while "9:30" becomes
// "9::30", fails the check and falls back to now.
QString OrderLineBuilder::bandTime(SpecialTimeRule rule) const
{
    const QString now = m_clock.now().time().toString(QStringLiteral("HH:mm"));
    if (rule == SpecialTimeRule::OrderTime)
        return now;
    const QString open = tag.OpenTime.trimmed();
    // A tag without a readable opening time is priced by the moment of ordering.
    if (!QTime::fromString(open.left(2) + u':' + open.right(2), QStringLiteral("HH:mm")).isValid())
        return now;
    return open.left(2) + u':' + open.right(2);
}

// Fills unit, price and discount columns together, from the special price where one applies and
// from the list price otherwise. The unit must come from the same source as the price, because a
// special may be set for another unit.
void OrderLineBuilder::applyPrice(QVariantMap& l, const QString& itemId, const QString& kind,
                                  const QString& module, const QString& teJiaFlag,
                                  const ListPrice& list)
{
    std::optional<SpecialPrice> special;
    const SpecialTimeRule rule = specialTimeRule(teJiaFlag);
    if (rule != SpecialTimeRule::NoSpecials) {
        const QTime band = QTime::fromString(bandTime(rule), QStringLiteral("HH:mm"));
        // The date is the clock's today under both rules; the rule changes just the time of day.
        special = findSpecialPrice(m_db, itemId, kind, module, QDateTime(m_clock.today(), band));
    }
    if (special) {
        l[QStringLiteral("UnitID")] = special->unit;
        l[QStringLiteral("Price")] = special->price.toSqlValue();
        l[QStringLiteral("isTePrice")] = Y;
        // A special price takes no further discount: the flag is off and the rate is 1, whatever
        // the item's own discount says.
        l[QStringLiteral("IsAgio")] = N;
        l[QStringLiteral("AgioRate")] = Money::fromInt(1).toSqlValue();
    } else {
        l[QStringLiteral("UnitID")] = list.unit;
        l[QStringLiteral("Price")] = list.price.toSqlValue();
        l[QStringLiteral("isTePrice")] = N;
        l[QStringLiteral("IsAgio")] = list.agio ? Y : N;
        // An item without discount gets rate 1 rather than the rate stored with it, so the rate
        // column agrees with IsAgio.
        l[QStringLiteral("AgioRate")] = (list.agio ? list.agioRate : Money::fromInt(1)).toSqlValue();
    }
}

// Makes the part of a line that does not depend on the item: a new key, the tag, station, operator
// and dates, and neutral values for the rest. The add methods then overwrite what their item
// knows. The map's keys are case-sensitive, so a column must be spelled there exactly as here;
// "isSnack" beside "IsSnack" would name one column twice in the INSERT.
QVariantMap OrderLineBuilder::baseLine(const QString& give, Money quantity)
{
    // Read once, so that date and time belong together when a line is ordered around midnight.
    const QDateTime now = m_clock.now();
    const bool given = give == u"y";
    QVariantMap l;
    l[QStringLiteral("BuyItemLsh")] = NewGuidKey();
    l[QStringLiteral("KTSN")] = tag.KTSN;
    l[QStringLiteral("YKSN")] = tag.YKSN;
    l[QStringLiteral("RoomDetailSN")] = tag.RoomDetailSN;
    l[QStringLiteral("RoomDetailName")] = tag.RoomDetailName;
    l[QStringLiteral("DiningRoomSN")] = tag.DiningRoomSN;
    l[QStringLiteral("DishCardSn")] = tag.DishCardSn;
    l[QStringLiteral("RiceMarketName")] = shiftName;
    l[QStringLiteral("HotelID")] = hotelId;
    l[QStringLiteral("MokuanID")] = QStringLiteral("SN");
    l[QStringLiteral("CurPosName")] = machine;
    l[QStringLiteral("Operator")] = operatorName;
    l[QStringLiteral("BuyDishDate")] = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    l[QStringLiteral("BuyDishTime")] = now.time().toString(QStringLiteral("HH:mm"));
    // The business date is the caller's and can differ from the calendar date in BuyDishDate, for
    // instance after midnight.
    l[QStringLiteral("CheckoutDate")] = businessDate;
    l[QStringLiteral("BusinessDate")] = businessDate;
    l[QStringLiteral("isGive")] = given ? Y : N;
    // A line is given whole or not at all here: a give-away of 2 has Number 2 and GiveNumber 2, a
    // sale of 2 has GiveNumber 0.
    l[QStringLiteral("GiveNumber")] = (given ? quantity : Money()).toSqlValue();
    l[QStringLiteral("Memo")] = given ? QStringLiteral("赠送") : QString();
    l[QStringLiteral("Number")] = quantity.toSqlValue();
    for (const char* f :
         {"isTeaItem",   "isToGo",      "isBindItem",        "isAddMemo",     "IsSnack",
          "isItemOfSet", "isCancel",    "isCheckOut",        "isCpPrintEd",   "isDlPrintEd",
          "isCpOutBill", "isDlOutBill", "WaiterQiZhongFlag", "isPopAlertFlg", "isHideBill",
          "isInphase",   "isCpbAudit",  "isTransfer",        "isBackup",      "isShiftRule"})
        l[QString::fromLatin1(f)] = N;
    for (const char* f : {"CpPrintNumber", "DlPrintNumber", "DlGiveNumber", "JiCiNumber",
                          "FeeMoney", "WaiterPayMoney", "AgioMoney", "ItemCheckMoney",
                          "RealChengBen", "RealTimeMuch", "DelayTimeMuch"})
        l[QString::fromLatin1(f)] = 0;
    for (const char* f : {"ParentBuyItemSN", "KeyAuditMemo", "VipType", "NowShift", "OldShift",
                          "AdminCode", "AdminName", "WaiterCode", "WaiterName", "WaiterBanCiID",
                          "RoomID", "SalerCode", "SalerName", "DishMemo", "WarehouseID"})
        l[QString::fromLatin1(f)] = QString();
    l[QStringLiteral("isWithOut")] = QStringLiteral("2");
    l[QStringLiteral("isReBuyItem")] = QStringLiteral("0");
    return l;
}

// Writes a prepared line with its room's bed in one transaction. It returns true or throws:
// OrderBillMovedOn when the tag is no longer open and locked by this station, DbError when the
// room has filled up. The map's keys go into the SQL text as column names, so they must be the
// program's own names; values are bound as p0, p1 and so on.
bool OrderLineBuilder::insert(QVariantMap& line)
{
    QStringList names, holders;
    Params values;
    for (auto it = line.cbegin(); it != line.cend(); ++it) {
        const QString holder = QStringLiteral("p%1").arg(names.size());
        names << it.key();
        holders << u':' + holder;
        values.insert(holder, it.value());
    }
    Db::Transaction tx(m_db);
    // Comes before any write, so that a tag settled or taken elsewhere while the dialogs were open
    // refuses the line.
    holdOrderTag(m_db, tag.KTSN, tag.RoomDetailSN, machine);
    if (beforeInsert)
        beforeInsert(line);
    m_db.exec(QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                  .arg(names.join(u", "), holders.join(u", ")),
              values);
    // The bill, then the line, then the room, as a settlement or a cancel takes them: the
    // chosen room's bed goes with the line, and a room filled meanwhile refuses it.
    const QString room = line.value(QStringLiteral("RoomID")).toString().trimmed();
    // A bed is taken just where a room picker is set, the item needs a room and one was chosen. A
    // timed line is marked as needing a room but is built with an empty RoomID, so it passes here
    // without one.
    if (chooseRoom && line.value(QStringLiteral("isNeedRoom")).toString() == u"y" &&
        !room.isEmpty() && !RoomChoiceLogic::takeBed(m_db, room, module))
        throw DbError(QStringLiteral("此房间没有空闲床位!"));
    // Runs inside the transaction, so an exception from the hook keeps the line from being
    // committed.
    if (afterInsert)
        afterInsert(line);
    tx.commit();
    // Set after the commit, so a refused line leaves the key of the one before it.
    lastLineKey = line.value(QStringLiteral("BuyItemLsh")).toString();
    return true;
}

bool OrderLineBuilder::AddDishLine(const QString& code, Money quantity, const QString& give)
{
    QVariantMap l;
    return prepareDishLine(code, quantity, give, l) && insert(l);
}

// Builds an ordinary item's line with its dialogs but writes nothing; cancelRule uses it too, for
// the rest of a split line. The dialogs run in the order technician, room, salesman, notes. out is
// filled just before true is returned, so after false it is as the caller passed it.
bool OrderLineBuilder::prepareDishLine(const QString& code, Money quantity, const QString& give,
                                       QVariantMap& out)
{
    // The settings and whether the item has any special at all come with the item: one
    // round trip, and none for the specials of an item that has none. On the connection's
    // prepared statement: every line added reads it, and preparing its long column list
    // anew cost more than running it.
    std::optional<Item> found;
    m_db.eachRow(
        QStringLiteral("SELECT A.DishSN, A.DishName, A.DishTypeSN, A.DishTypeName, A.UnitID,"
                       " A.Chengben, A.isCanCleft, B.*,"
                       " (SELECT TeJiaFlag FROM CY_Config WHERE MokuanID = :m) AS KvTeJiaFlag,"
                       " (SELECT WarehouseID FROM CY_LocalConfig WHERE CurPosName = :p AND"
                       " MokuanID = :m) AS KvWarehouseID,"
                       " (SELECT isAutoWriteSaler FROM CY_LocalConfig WHERE CurPosName = :p AND"
                       " MokuanID = :m) AS KvAutoWriteSaler,"
                       " (SELECT COUNT(*) FROM CY_PushItem P WHERE P.ItemCode = A.DishSN AND"
                       " P.ItemTypeFlg = 'NOR' AND P.isUse = 'y') AS KvSpecials"
                       " FROM CY_DishDetail A"
                       " JOIN CY_DishDetailOfMokuanID B ON B.DishSN = A.DishSN"
                       " WHERE A.DishSN = :c AND A.isInSN = 'y' AND B.MokuanID = 'SN'"
                       " AND A.isStop = 'n' ORDER BY B.HotelID LIMIT 1"),
        {{QStringLiteral("c"), code}, {QStringLiteral("m"), module}, {QStringLiteral("p"), machine}},
        [&](const QSqlQuery& q) {
            if (!found)
                found = Item{rowOf(q)};
        });
    if (!found)
        return false;
    const Item& it = *found;
    // Set before the dialogs, so it names this item even when one of them is given up. A code that
    // is not found leaves bind as it was.
    bind = {QStringLiteral("NOR"), it.t("DishSN"), flag(it.t("isBindItem"))};
    Settings s;
    s.teJiaFlag = it.t("KvTeJiaFlag").trimmed();
    s.warehouseId = it.t("KvWarehouseID");
    s.isAutoWriteSaler = it.t("KvAutoWriteSaler");

    QVariantMap l = baseLine(give, quantity);
    const bool needWaiter = it.t("isNeedWaiter") == u"y";
    for (const char* f : {"DishSN", "DishName", "DishTypeSN", "DishTypeName", "ReportTypeID",
                          "ProducePartID", "DlProducePartID", "QxkAgioCode", "WaiterGroupID"})
        l[QString::fromLatin1(f)] = it.t(f);
    for (const char* f : {"isCpPrint", "isDlPrint", "isGifts", "isServerMoney", "isJoinLowerXF",
                          "isShowOnCMP", "isEpiboly", "isCanCleft", "isMulDemo", "isSaleTc",
                          "isNeedWaiter", "isTime", "isNeedRoom"})
        l[QString::fromLatin1(f)] = flag(it.t(f));
    l[QStringLiteral("isJiFen")] = it.t("isJiFen");
    l[QStringLiteral("DishTypeFlag")] = QStringLiteral("NOR");
    // A line that needs a technician starts with the status the owner of the builder has set;
    // other ordinary lines start at "0".
    l[QStringLiteral("Status")] = needWaiter ? serviceLineStatus : QStringLiteral("0");
    l[QStringLiteral("LowerAgioRate")] = it.m("LowerAgioRate").toSqlValue();
    // The item's isGive says whether it may be given away, so it goes to isCanGive; the line's own
    // isGive, set in baseLine, says whether this one is.
    l[QStringLiteral("isCanGive")] = flag(it.t("isGive"));
    l[QStringLiteral("ChengBen")] = it.m("Chengben").toSqlValue();
    l[QStringLiteral("isMulPrice")] = it.t("isPriceByUnit");
    l[QStringLiteral("IsMarketPrice")] = flag(it.t("isMarketPrice"));
    l[QStringLiteral("KeyAuditOperator")] = lastChosenName;
    l[QStringLiteral("SaleTcMoney")] = it.m("SaleTcMoney").toSqlValue();
    l[QStringLiteral("isWaiterPay")] = flag(it.t("isPercent"));
    for (const char* f : {"isZFAudio", "isZFInform", "isZFPrint"})
        l[QString::fromLatin1(f)] = Y;
    l[QStringLiteral("ShiftClockNumber")] = it.m("ShiftNumber").toSqlValue();
    const int timeMuch = it.row.value(QStringLiteral("timemuch")).toInt();
    l[QStringLiteral("TimeMuch")] = timeMuch;

    // An item with no active row in CY_PushItem is priced with flag "c", which makes applyPrice
    // skip the lookup of specials.
    applyPrice(l, it.t("DishSN"), QStringLiteral("NOR"), module,
               it.m("KvSpecials") > Money() ? s.teJiaFlag : QStringLiteral("c"),
               {it.t("UnitID"), it.m("Price"), it.t("isAgio") == u"y", it.m("AgioRate")});

    // A needed technician is compulsory: with no picker set the result is empty and counts as
    // given up. itemCancelled is told before the line is dropped.
    if (needWaiter) {
        const QString result = chooseWaiter ? chooseWaiter(l) : QString();
        if (result.isEmpty() || result == u"n") {
            if (itemCancelled)
                itemCancelled(l);
            return false;
        }
    }
    // Unlike the technician, the room is passed over when no picker is set, and the line goes on
    // without one. A picker that was given up does end it.
    if (it.t("isNeedRoom") == u"y" && chooseRoom) {
        const QString result = chooseRoom(l);
        if (result.isEmpty() || result == u"n") {
            if (itemCancelled)
                itemCancelled(l);
            return false;
        }
    }

    // Service times: a service without a technician waits at "00:00"; one that needs no
    // technician runs from now.
    l[QStringLiteral("WaiterPzTime")] = QString();
    // The zero times are written first and the running times over them. An item that needs no
    // technician therefore keeps "00:00" in WaiterPzTime but gets a real start and end. With a
    // technician chosen, the start and end are left alone here.
    if (it.t("isTime") == u"y") {
        if (l.value(QStringLiteral("WaiterCode")).toString().isEmpty())
            for (const char* f : {"WaiterPzTime", "SvrStartTime", "SvrEndTime"})
                l[QString::fromLatin1(f)] = QStringLiteral("00:00");
        if (!needWaiter) {
            const QString now = m_clock.now().time().toString(QStringLiteral("HH:mm"));
            // The duration grows with the quantity: 60 minutes at quantity 1.5 is 90, so a service
            // started at 23:10 ends at "00:40". units() counts in steps of 1/Scale, hence the
            // division.
            const double minutes = double(timeMuch) * double(quantity.units()) / Money::Scale;
            l[QStringLiteral("SvrStartTime")] = now;
            l[QStringLiteral("SvrEndTime")] = addMinutesMod24(now, int(qRound(minutes)));
        }
    }

    // Salesman.
    if (it.t("isSaleTc") == u"y" && s.isAutoWriteSaler == u"y") {
        l[QStringLiteral("SalerCode")] = operatorCode;
        l[QStringLiteral("SalerName")] = operatorName;
    } else if (it.t("isChoiceSaler") == u"y" && chooseSaler) {
        const auto [sn, name] = chooseSaler();
        l[QStringLiteral("SalerCode")] = sn;
        l[QStringLiteral("SalerName")] = name;
    }
    // Giving up the notes drops the line as well, but itemCancelled is not called for it.
    if (it.t("isMulDemo") == u"y" && chooseNotes) {
        const QString result = chooseNotes(l);
        if (result.isEmpty() || result == u"n")
            return false;
    }
    out = l;
    return true;
}

// Adds an item charged by time. It opens no dialogs, so building and writing are one method. With
// timedItemsOwnModule set, an item without an 'SN' row is refused; otherwise the row of another
// module serves.
bool OrderLineBuilder::AddTimedItemLine(const QString& code, Money quantity, const QString& give)
{
    // The front desk's own module row first when the item has several.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT A.DishSN, A.DishName, A.UnitID, A.Chengben, B.* FROM CY_DishDetail A"
                       " JOIN CY_DishDetailOfMokuanID B ON B.DishSN = A.DishSN"
                       " WHERE A.DishSN = :c AND A.isStop = 'n'"
                       " AND (:own = 0 OR B.MokuanID = 'SN')"
                       " ORDER BY CASE WHEN B.MokuanID = 'SN' THEN 0 ELSE 1 END, B.MokuanID,"
                       " B.HotelID LIMIT 1"),
        {{QStringLiteral("c"), code}, {QStringLiteral("own"), timedItemsOwnModule ? 1 : 0}});
    if (!q.next())
        return false;
    const Item it{rowOf(q)};
    // The row has been copied into it, so the query can be closed before insert starts its
    // transaction.
    q.finish();
    bind = {QStringLiteral("NOR"), it.t("DishSN"), flag(it.t("isBindItem"))};

    QVariantMap l = baseLine(give, quantity);
    l[QStringLiteral("DishSN")] = it.t("DishSN");
    l[QStringLiteral("DishName")] = it.t("DishName");
    l[QStringLiteral("DishTypeSN")] = QStringLiteral("TIM");
    l[QStringLiteral("DishTypeName")] = QStringLiteral("计时计价类");
    l[QStringLiteral("DishTypeFlag")] = QStringLiteral("TIM");
    l[QStringLiteral("Status")] = QStringLiteral("1");
    l[QStringLiteral("ReportTypeID")] = it.t("ReportTypeID");
    l[QStringLiteral("LowerAgioRate")] = it.m("LowerAgioRate").toSqlValue();
    l[QStringLiteral("isCanGive")] = flag(it.t("isGive"));
    l[QStringLiteral("isCpPrint")] = N;
    l[QStringLiteral("isDlPrint")] = N;
    l[QStringLiteral("ProducePartID")] = QStringLiteral("TIM");
    l[QStringLiteral("DlProducePartID")] = QStringLiteral("TIM");
    for (const char* f : {"isGifts", "isServerMoney", "isJoinLowerXF", "isShowOnCMP"})
        l[QString::fromLatin1(f)] = flag(it.t(f));
    l[QStringLiteral("QxkAgioCode")] = it.t("QxkAgioCode");
    l[QStringLiteral("isJiFen")] = it.t("isJiFen");
    for (const char* f : {"isEpiboly", "isCanCleft", "isMulDemo", "IsMarketPrice", "isSaleTc",
                          "isWaiterPay", "isZFAudio", "isZFInform", "isZFPrint", "isNeedWaiter"})
        l[QString::fromLatin1(f)] = N;
    l[QStringLiteral("ChengBen")] = 0;
    l[QStringLiteral("SaleTcMoney")] = 0;
    l[QStringLiteral("KeyAuditOperator")] = lastChosenName;
    l[QStringLiteral("WaiterGroupID")] = QString();
    l[QStringLiteral("ShiftClockNumber")] = 1;
    l[QStringLiteral("isTime")] = Y;
    l[QStringLiteral("TimeMuch")] = 0;
    l[QStringLiteral("isNeedRoom")] = Y;
    l[QStringLiteral("WaiterPzTime")] = QString();
    // The clock has not started yet: the start waits at "00:00" and the end is empty.
    l[QStringLiteral("SvrStartTime")] = QStringLiteral("00:00");
    l[QStringLiteral("SvrEndTime")] = QString();

    // Timed items take no specials; by-hour and by-band prices are reckoned at checkout.
    const QString mode = it.t("isPriceByUnit");
    // Mode "s" has one hourly price, which the line keeps. Modes "m" and "t" have no single price,
    // so the line carries 0 and a note saying why; any other mode keeps the item's price with an
    // empty note.
    Money price = it.m("Price");
    QString note;
    if (mode == u"s") {
        note = QStringLiteral("每小时价格相同");
    } else if (mode == u"m") {
        note = QStringLiteral("每小时价格不同");
        price = Money();
    } else if (mode == u"t") {
        note = QStringLiteral("每个时段的价格不同");
        price = Money();
    }
    l[QStringLiteral("isMulPrice")] = mode;
    l[QStringLiteral("DishMemo")] = note;
    l[QStringLiteral("UnitID")] = it.t("UnitID");
    l[QStringLiteral("Price")] = price.toSqlValue();
    l[QStringLiteral("isTePrice")] = N;
    const bool agio = it.t("isAgio") == u"y";
    l[QStringLiteral("IsAgio")] = agio ? Y : N;
    l[QStringLiteral("AgioRate")] = (agio ? it.m("AgioRate") : Money::fromInt(1)).toSqlValue();
    return insert(l);
}

bool OrderLineBuilder::AddGoodsLine(const QString& goodsCode, Money quantity, const QString& give)
{
    QVariantMap l;
    return prepareGoodsLine(goodsCode, quantity, give, l) && insert(l);
}

// Builds a line for stock goods without writing it. Of the dialogs just the salesman picker
// applies, since goods need no technician, room or notes here.
bool OrderLineBuilder::prepareGoodsLine(const QString& goodsCode, Money quantity,
                                        const QString& give, QVariantMap& out)
{
    const Settings s = settings();
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT A.GoodsID, A.isCanCleft, A.GoodsName, A.GoodsTypeID,"
                                  " A.GoodsTypeName, A.ChengBen, A.UnitID, C.* FROM CK_Goods A"
                                  " JOIN CK_GoodsStockByWarehouse B ON B.GoodsID = A.GoodsID"
                                  " JOIN CK_WaterPrice C ON C.GoodsID = A.GoodsID"
                                  " WHERE A.GoodsID = :c AND A.isWater = 'y' AND A.isStop = 'n'"
                                  " AND A.isInSN = 'y' AND C.MokuanID = 'SN' AND B.WarehouseID = :w"
                                  " ORDER BY C.HotelID LIMIT 1"),
                   {{QStringLiteral("c"), goodsCode}, {QStringLiteral("w"), s.warehouseId}});
    // Goods are sold from this station's warehouse, so a station without one can order none. The
    // goods must also have a stock row in that warehouse, though the quantity left in it is not
    // looked at.
    if (s.warehouseId.isEmpty() || !q.next())
        return false;
    const Item it{rowOf(q)};
    q.finish();
    bind = {QStringLiteral("WAT"), it.t("GoodsID"), flag(it.t("isBindItem"))};

    QVariantMap l = baseLine(give, quantity);
    l[QStringLiteral("DishSN")] = it.t("GoodsID");
    l[QStringLiteral("DishName")] = it.t("GoodsName");
    l[QStringLiteral("DishTypeSN")] = it.t("GoodsTypeID");
    l[QStringLiteral("DishTypeName")] = it.t("GoodsTypeName");
    l[QStringLiteral("DishTypeFlag")] = QStringLiteral("WAT");
    l[QStringLiteral("Status")] = QStringLiteral("0");
    l[QStringLiteral("ReportTypeID")] = it.t("ReportTypeID");
    l[QStringLiteral("LowerAgioRate")] = it.m("LowerAgioRate").toSqlValue();
    l[QStringLiteral("isCanGive")] = flag(it.t("isGive"));
    for (const char* f : {"isCpPrint", "isDlPrint", "isGifts", "isServerMoney", "isJoinLowerXF",
                          "isShowOnCMP", "isCanCleft", "IsMarketPrice", "isSaleTc"})
        l[QString::fromLatin1(f)] = flag(it.t(f));
    for (const char* f : {"ProducePartID", "DlProducePartID", "QxkAgioCode"})
        l[QString::fromLatin1(f)] = it.t(f);
    l[QStringLiteral("isJiFen")] = it.t("isJiFen");
    for (const char* f : {"isEpiboly", "isMulPrice", "isMulDemo", "isWaiterPay", "isZFAudio",
                          "isZFInform", "isZFPrint", "isNeedWaiter", "isTime", "isNeedRoom"})
        l[QString::fromLatin1(f)] = N;
    l[QStringLiteral("ChengBen")] = it.m("ChengBen").toSqlValue();
    l[QStringLiteral("WarehouseID")] = s.warehouseId;
    l[QStringLiteral("KeyAuditOperator")] = QString();
    l[QStringLiteral("SaleTcMoney")] = it.m("SaleTcMoney").toSqlValue();
    l[QStringLiteral("WaiterGroupID")] = QString();
    l[QStringLiteral("ShiftClockNumber")] = 1;
    l[QStringLiteral("TimeMuch")] = 0;
    l[QStringLiteral("WaiterPzTime")] = QString();
    l[QStringLiteral("SvrStartTime")] = QString();
    l[QStringLiteral("SvrEndTime")] = QString();

    // Goods pass the module's flag as it is, so their specials are looked up on each add unless
    // the flag is "c".
    applyPrice(l, it.t("GoodsID"), QStringLiteral("WAT"), module, s.teJiaFlag,
               {it.t("UnitID"), it.m("Price"), it.t("IsAgio") == u"y", it.m("AgioRate")});

    if (it.t("isSaleTc") == u"y" && s.isAutoWriteSaler == u"y") {
        l[QStringLiteral("SalerCode")] = operatorCode;
        l[QStringLiteral("SalerName")] = operatorName;
    } else if (it.t("isChoiceSaler") == u"y" && chooseSaler) {
        const auto [sn, name] = chooseSaler();
        l[QStringLiteral("SalerCode")] = sn;
        l[QStringLiteral("SalerName")] = name;
    }
    out = l;
    return true;
}

// Carries out the rules tied to the item added last: further items given or sold with it, or lines
// already ordered turned into give-aways. Each rule writes in its own transaction, and an item
// that cannot be added is passed over while the next rule goes on.
void OrderLineBuilder::ApplyItemBindRules()
{
    const BindState state = bind;
    // Taken and cleared at once, so a second call does not apply the same rules again.
    bind = BindState{};
    if (state.isBindItem != u"y")
        return;
    struct Rule {
        QString op, kind, code;
        Money number;
    };
    QList<Rule> rules;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT BindOpFlag, BindItemTypeFlag, BindItemID, BindNumber FROM "
                       "CY_ItemBindDetail WHERE ItemCode = :c AND ItemTypeFlag = :k AND "
                       "MokuanID = :m ORDER BY BindLsh"),
        {{QStringLiteral("c"), state.code},
         {QStringLiteral("k"), state.kind},
         {QStringLiteral("m"), module}});
    // The rules are read to the end before the first is applied, because the adds run their own
    // statements on the same connection.
    while (q.next())
        rules.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      Money::fromVariant(q.value(3))});

    for (const Rule& r : rules) {
        if (r.kind != u"NOR" && r.kind != u"WAT")
            continue;
        if (r.op == u"Give" || r.op == u"Sale") {
            const QString give = r.op == u"Give" ? Y : N;
            if (r.kind == u"NOR")
                AddDishLine(r.code, r.number, give);
            else
                AddGoodsLine(r.code, r.number, give);
        } else if (r.op == u"Cancel") {
            // "Cancel" cancels no line: cancelRule keeps the lines and makes them give-aways, up
            // to the rule's number.
            cancelRule(r.kind, r.code, r.number);
        }
    }
    // The adds above have set bind to the items they added. Clearing it keeps rules from chaining:
    // a bound item does not bring in its own bound items.
    bind = BindState{};
}

// Gives away up to quantity of an item already ordered on this tag, oldest display order first.
// Set components, cancelled lines and lines already given are left out. When fewer are ordered
// than the rule gives, all of them are given and the surplus lapses.
void OrderLineBuilder::cancelRule(const QString& kind, const QString& code, Money quantity)
{
    struct Line {
        QString key;
        Money number;
    };
    QList<Line> lines;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT BuyItemLsh, Number FROM CY_BuyDish WHERE KTSN = :k AND "
                       "RoomDetailSN = :t AND isCancel = 'n' AND MokuanID = 'SN' AND "
                       "isItemOfSet = 'n' AND DishTypeFlag = :f AND DishSN = :c AND isGive = 'n' "
                       "ORDER BY ShowOrder, BuyItemLsh"),
        {{QStringLiteral("k"), tag.KTSN},
         {QStringLiteral("t"), tag.RoomDetailSN},
         {QStringLiteral("f"), kind},
         {QStringLiteral("c"), code}});
    while (q.next())
        lines.append({q.value(0).toString(), Money::fromVariant(q.value(1))});

    // What the rule gives: whole lines in order, and of the line it ends in only a part,
    // whose rest becomes a line of its own. That rest is built, with its dialogs, before
    // the transaction; a rest that cannot be ordered any more leaves its line as it was.
    struct Give {
        QString key;
        Money number, was;
    };
    QList<Give> gives;
    std::optional<QVariantMap> rest;
    // What is still to be given. With 3 to give and lines of 2 and 2, the first goes whole and
    // leaves 1; the second is cut to 1 given, and its other 1 becomes the rest, so the total stays
    // 4.
    Money left = quantity;
    for (const Line& line : lines) {
        if (left <= Money())
            break;
        if (line.number <= left) {
            gives.append({line.key, line.number, line.number});
            left -= line.number;
            continue;
        }
        QVariantMap r;
        const Money remainder = line.number - left;
        // The rest is made as a new sale, not copied from the line it comes from, so it takes the
        // price that applies now. With N it is not itself a give-away.
        const bool built = kind == u"NOR" ? prepareDishLine(code, remainder, N, r)
                                          : prepareGoodsLine(code, remainder, N, r);
        if (built) {
            rest = r;
            gives.append({line.key, left, line.number});
        }
        // The line that is larger than what is left is the last one looked at, whether or not its
        // rest could be built; whole lines gathered before it are still given.
        break;
    }
    if (gives.isEmpty())
        return;
    Db::Transaction tx(m_db);
    holdOrderTag(m_db, tag.KTSN, tag.RoomDetailSN, machine);
    // insert opens its own transaction inside this one and runs the insert hooks for the rest as
    // for any new line. The rest and the shortened line belong together: one without the other
    // would change the quantity ordered.
    if (rest)
        insert(*rest);
    // Each line only while it holds what was read of it.
    const QString giveAll = QStringLiteral(
        "UPDATE CY_BuyDish SET Number = :n, GiveNumber = :n, isGive = 'y', isCanGive = 'y', "
        "KeyAuditOperator = :b, KeyAuditMemo = :b, Memo = :b WHERE BuyItemLsh = :key AND "
        "isCancel = 'n' AND COALESCE(isCheckOut, 'n') = 'n' AND isGive = 'n' AND "
        "ABS(Number - :was) < 0.00005");
    // Number is set to the given part, which shortens a split line, and is compared with the
    // quantity read earlier. The tolerance is half of the smallest step of four decimals, so equal
    // amounts match and a difference of 0.0001 does not. A count other than 1 means the line moved
    // on, and the exception leaves this transaction uncommitted, the rest included.
    for (const Give& g : std::as_const(gives))
        if (m_db.exec(giveAll, {{QStringLiteral("n"), g.number.toSqlValue()},
                                {QStringLiteral("b"), QStringLiteral("绑送")},
                                {QStringLiteral("key"), g.key},
                                {QStringLiteral("was"), g.was.toSqlValue()}}) != 1)
            throw LineChangedError();
    tx.commit();
}

} // namespace korvane
