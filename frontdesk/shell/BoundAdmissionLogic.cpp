/*
 * Turns an opened tag's row in CY_OpenDisk into one order line in CY_BuyDish. AddBoundItem chains
 * the two halves: InsertBoundItem looks up the tag row, the bound item and its price and stores
 * the line, then ChooseRoom reopens that line by its key for the room chooser. A Press carries one
 * fixed instant and the items already read, so lines written with the same Press agree on time and
 * price. An empty key coming back means that no line was written.
 */
#include "BoundAdmissionLogic.h"

#include "app/AppContext.h"
#include "backoffice/config/PriceLogic.h"
#include "services/Guid.h"

#include <QSqlRecord>
#include <QTime>

namespace korvane {

// A missing or non-numeric part counts as 0, so an empty time is taken as midnight.
QString addMinutesToTime(const QString& time, int minutes)
{
    const QStringList parts = time.split(u':');
    const int h = parts.value(0).toInt();
    const int m = parts.value(1).toInt();
    // The second modulo is for negative sums, because % keeps the sign in C++. 23:50 plus 30
    // minutes is 1460, which wraps to 20 and gives "00:20"; 00:10 minus 30 is -20, which becomes
    // 1420 and gives "23:40".
    int total = ((h * 60 + m + minutes) % 1440 + 1440) % 1440;
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

// The order of the tests decides: type TIM wins over both flags and leaves the end open, an item
// that is not timed gets no times, and one that needs a waiter gets 00:00 twice in place of real
// times. Otherwise the end is computed: timeMuch 45 and number 2 from 23:00 is 90 minutes, so it
// ends at "00:30".
ServiceTimes boundServiceTimes(const QString& dishTypeSn, const QString& isTime,
                               const QString& isNeedWaiter, int timeMuch, int number,
                               const QString& now)
{
    if (dishTypeSn == u"TIM")
        return {now, QString()};
    if (isTime != u"y")
        return {};
    if (isNeedWaiter == u"y")
        return {QStringLiteral("00:00"), QStringLiteral("00:00")};
    return {now, addMinutesToTime(now, timeMuch * number)};
}

BoundAdmission::BoundAdmission(AppContext& ctx) : m_ctx(ctx) {}

QString BoundAdmission::AddBoundItem(const QString& ktsn, const QString& tag,
                                     const RoomChooser& chooseRoom)
{
    bool needsRoom = false;
    const QString key = InsertBoundItem(ktsn, tag, &needsRoom);
    // Must follow the insert, since ChooseRoom finds the line by its key. When nothing was stored
    // needsRoom is still false, so the chooser is not run for an empty key.
    if (needsRoom)
        ChooseRoom(key, chooseRoom);
    return key;
}

void BoundAdmission::ChooseRoom(const QString& lineKey, const RoomChooser& chooseRoom)
{
    if (!chooseRoom)
        return; // the line was stored without a room
    Dataset line(&m_ctx.branch());
    // Names the table and key column through which changes to this dataset are saved, so the
    // chooser can store the bed on this one line.
    line.setUpdateTarget(QStringLiteral("CY_BuyDish"), {QStringLiteral("BuyItemLsh")});
    line.open(QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k"),
              {{QStringLiteral("k"), lineKey}});
    if (line.isEmpty())
        return;
    // The chooser's result text is not used here.
    chooseRoom(line);
    // The chooser saved the line with the bed it took. Given up, the line keeps what the
    // check-in stored: no room.
    line.cancel();
}

// read takes these columns by position, 0 to 8, so a column added or moved here must be changed
// there too. KTSN is not in the list; the caller already knows it and passes it to read.
QString BoundAdmission::OpenedTag::columns()
{
    return QStringLiteral("YKSN, RoomDetailSN, RoomDetailName, DiningRoomSN, RiceMarketName,"
                          " DishCardSn, CurPosName, OpenDate, BindItemID");
}

BoundAdmission::OpenedTag BoundAdmission::OpenedTag::read(const QString& ktsn, const QSqlQuery& row)
{
    OpenedTag t;
    t.ktsn = ktsn;
    t.yksn = row.value(0).toString();
    t.tag = row.value(1).toString();
    t.tagName = row.value(2).toString();
    t.diningRoom = row.value(3).toString();
    t.shift = row.value(4).toString();
    t.dishCard = row.value(5).toString();
    t.pos = row.value(6).toString();
    t.openDate = row.value(7).toString();
    t.itemId = row.value(8).toString();
    return t;
}

// Finds the tag's row itself: not cancelled, module SN, and the lowest YKSN if several match. The
// Press made here lasts for this one line, so a caller storing several lines shares item reads
// only through the overload that takes a Press.
QString BoundAdmission::InsertBoundItem(const QString& ktsn, const QString& tag, bool* needsRoom)
{
    *needsRoom = false;
    std::optional<OpenedTag> bill;
    m_ctx.branch().eachRow(QStringLiteral("SELECT %1 FROM CY_OpenDisk WHERE KTSN = :k"
                                          " AND RoomDetailSN = :t AND isCancel = 'n'"
                                          " AND MokuanID = 'SN' ORDER BY YKSN LIMIT 1")
                               .arg(OpenedTag::columns()),
                           {{QStringLiteral("k"), ktsn}, {QStringLiteral("t"), tag}},
                           [&](const QSqlQuery& q) { bill = OpenedTag::read(ktsn, q); });
    if (!bill)
        return {};
    Press press(m_ctx.clock().now());
    return InsertBoundItem(*bill, press, needsRoom);
}

// Reads an item at most once per press. The reference points into press.items, and adding another
// item may move the entries, so use it before asking for the next one.
const BoundAdmission::Press::Item& BoundAdmission::item(Press& press, const QString& itemId)
{
    const auto known = press.items.constFind(itemId);
    if (known != press.items.cend())
        return *known;
    // The entry exists before the query runs and starts as not enabled. An item without a matching
    // row therefore stays cached that way, and later lines of the press do not query it again.
    Press::Item& item = press.items[itemId];
    Db& db = m_ctx.branch();
    // The statement is done with before the line is written: on SQLite an open statement
    // keeps its snapshot, and a write from a stale snapshot waits for a lock it can never get.
    db.eachRow(QStringLiteral(
                   "SELECT D.DishSN, D.DishName, D.DishTypeSN, D.DishTypeName, D.UnitID,"
                   " D.Chengben, D.isCanCleft, M.Price, M.isAgio, M.AgioRate, M.LowerAgioRate,"
                   " M.ReportTypeID, M.ProducePartID, M.DlProducePartID, M.isGifts,"
                   " M.isServerMoney, M.isTime, M.isShiftRule, M.isNeedWaiter, M.WaiterGroupID,"
                   " M.isNeedRoom, M.isSaleTc, M.SaleTcMoney, M.isJiFen, M.QxkAgioCode,"
                   " M.isJoinLowerXF, M.isShowOnCMP, M.TimeMuch, M.isGive, M.isPercent,"
                   " M.ShiftNumber FROM CY_DishDetail D"
                   " JOIN CY_DishDetailOfMokuanID M ON M.DishSN = D.DishSN AND M.MokuanID = 'SN'"
                   " WHERE D.DishSN = :d AND D.isInSN = 'y' ORDER BY M.HotelID LIMIT 1"),
               {{QStringLiteral("d"), itemId}}, [&](const QSqlQuery& q) {
                   // The record is a copy of the row's values, so it can still be read after the
                   // statement has ended.
                   item.row = q.record();
                   item.enabled = true;
               });
    // The special price of the band and weekday in force at the press, else the item's own.
    if (item.enabled)
        item.special = findSpecialPrice(db, item.row.value(0).toString(), QStringLiteral("NOR"),
                                        m_ctx.moduleCode(), press.now);
    return item;
}

// Builds the whole line in memory and writes it with a single INSERT. The early returns leave
// *needsRoom false and the table untouched.
QString BoundAdmission::InsertBoundItem(const OpenedTag& bill, Press& press, bool* needsRoom)
{
    *needsRoom = false;
    if (bill.itemId.isEmpty())
        return {};
    const Press::Item& item = this->item(press, bill.itemId);
    if (!item.enabled)
        return {};
    const QSqlRecord& itemRow = item.row;
    Db& db = m_ctx.branch();
    auto it = [&](const char* f) { return itemRow.value(QLatin1String(f)); };

    // The press's instant is used instead of a fresh clock reading, so the times on the line match
    // the moment for which the special price was looked up.
    const QDateTime& now = press.now;
    const QString nowTime = now.time().toString(QStringLiteral("HH:mm"));
    // The new line's columns in the order they are set; a column set again keeps its place.
    QStringList names;
    QVariantList lineValues;
    // Maps the lower-cased column name to its index in names and lineValues, which must stay
    // parallel. Spellings such as isAgio and IsAgio thus count as one column, and setting it again
    // replaces the value instead of naming the column twice in the INSERT.
    QHash<QString, qsizetype> at;
    auto set = [&](const char* f, const QVariant& v) {
        const QString name = QLatin1String(f);
        const QVariant value =
            v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toSqlValue() : v;
        const auto known = at.constFind(name.toLower());
        if (known != at.cend()) {
            lineValues[*known] = value;
        } else {
            at.insert(name.toLower(), names.size());
            names << name;
            lineValues << value;
        }
    };
    // The key is made here and not by the database, so it can be returned without reading the line
    // back.
    const QString key = NewGuidKey();
    set("BuyItemLsh", key);
    set("KTSN", bill.ktsn);
    set("YKSN", bill.yksn);
    set("RoomDetailSN", bill.tag);
    set("RoomDetailName", bill.tagName);
    set("DiningRoomSN", bill.diningRoom);
    set("RiceMarketName", bill.shift);
    set("DishCardSn", bill.dishCard);
    set("CurPosName", bill.pos);
    set("CheckoutDate", bill.openDate);
    set("BusinessDate", bill.openDate);
    for (const char* f :
         {"DishSN",        "DishName",        "DishTypeSN",   "DishTypeName",  "ReportTypeID",
          "ProducePartID", "DlProducePartID", "isGifts",      "isServerMoney", "isCanCleft",
          "isTime",        "isShiftRule",     "isNeedWaiter", "WaiterGroupID", "isNeedRoom",
          "isSaleTc",      "isJiFen",         "QxkAgioCode",  "isJoinLowerXF", "isShowOnCMP"})
        set(f, it(f).isNull() ? QVariant(QString()) : it(f));
    for (const char* f : {"LowerAgioRate", "SaleTcMoney"})
        set(f, Money::fromVariant(it(f)).toSqlValue());
    set("ChengBen", Money::fromVariant(it("Chengben")).toSqlValue());
    set("TimeMuch", it("TimeMuch").toInt());
    set("isCanGive", it("isGive").toString());
    set("isWaiterPay", it("isPercent").toString());
    set("ShiftClockNumber", Money::fromVariant(it("ShiftNumber")).toSqlValue());

    const std::optional<SpecialPrice>& special = item.special;
    // A special price brings its own unit and rules out a further rate: IsAgio is n and the rate
    // 1, whatever the item says.
    if (special) {
        set("UnitID", special->unit);
        set("Price", special->price.toSqlValue());
        set("isTePrice", QStringLiteral("y"));
        set("IsAgio", QStringLiteral("n"));
        set("AgioRate", Money::fromInt(1).toSqlValue());
    } else {
        set("UnitID", it("UnitID").toString());
        set("Price", Money::fromVariant(it("Price")).toSqlValue());
        set("isTePrice", QStringLiteral("n"));
        // The item's rate counts only when its isAgio is y. An item with rate 0.8 and isAgio n is
        // stored with rate 1.
        const bool agio = it("isAgio").toString() == u"y";
        set("IsAgio", agio ? QStringLiteral("y") : QStringLiteral("n"));
        set("AgioRate", agio ? Money::fromVariant(it("AgioRate")).toSqlValue()
                             : Money::fromInt(1).toSqlValue());
    }
    set("DishTypeFlag", QStringLiteral("NOR"));
    Dataset& op = m_ctx.pubDm().qryLogin;
    // Without an open, filled login row the line is still stored, with HotelID and Operator empty.
    const bool logged = op.isOpen() && !op.isEmpty();
    set("HotelID", logged ? op.text(QStringLiteral("HotelID")) : QString());
    set("MokuanID", m_ctx.moduleCode());
    set("Operator", logged ? op.text(QStringLiteral("EmployeName")) : QString());
    set("Number", Money::fromInt(1).toSqlValue());
    set("Status", QStringLiteral("1"));
    set("isWithOut", QStringLiteral("2"));
    set("isReBuyItem", QStringLiteral("0"));
    set("BuyDishDate", now.date().toString(QStringLiteral("yyyy-MM-dd")));
    set("BuyDishTime", nowTime);
    set("WaiterPzTime", nowTime);
    // The 1 matches the Number set above. A timed item of 60 minutes without a waiter, pressed at
    // 14:30, runs until 15:30.
    const ServiceTimes times =
        boundServiceTimes(it("DishTypeSN").toString(), it("isTime").toString(),
                          it("isNeedWaiter").toString(), it("TimeMuch").toInt(), 1, nowTime);
    set("SvrStartTime", times.start);
    set("SvrEndTime", times.end);
    set("RoomID", QString());
    // These are the line's own flags. The isGive set here is not the item's isGive, which went
    // into isCanGive above.
    for (const char* f : {"isBackup",    "isTransfer",        "isGive",
                          "isTeaItem",   "isCpOutBill",       "isDlOutBill",
                          "isCpPrintEd", "isDlPrintEd",       "isToGo",
                          "isEpiboly",   "isCpPrint",         "isDlPrint",
                          "isBindItem",  "isAddMemo",         "IsSnack",
                          "isItemOfSet", "isCancel",          "isMulPrice",
                          "isCheckOut",  "isMulDemo",         "IsMarketPrice",
                          "isInphase",   "WaiterQiZhongFlag", "isZFAudio",
                          "isZFInform",  "isZFPrint",         "isPopAlertFlg",
                          "isHideBill",  "isCpbAudit"})
        set(f, QStringLiteral("n"));
    for (const char* f :
         {"GiveNumber", "CpPrintNumber", "DlPrintNumber", "DlGiveNumber", "RealChengBen",
          "ItemCheckMoney", "JiCiNumber", "FeeMoney", "WaiterPayMoney", "AgioMoney", "RealTimeMuch",
          "DelayTimeMuch", "OldPrice"})
        set(f, 0);
    for (const char* f :
         {"Memo", "WarehouseID", "DishMemo", "ParentBuyItemSN", "KeyAuditMemo", "KeyAuditOperator",
          "NowShift", "OldShift", "WaiterCode", "WaiterName", "WaiterBanCiID", "AdminCode",
          "AdminName", "SalerCode", "SalerName", "VipType", "isAttachFee"})
        set(f, QString());

    *needsRoom = it("isNeedRoom").toString() == u"y";
    // Every column set is one of CY_BuyDish; the database numbers ShowOrder.
    QStringList columns, holders;
    Params values;
    // Column names go into the SQL text, which works because they are all literals of this
    // function; the values are bound.
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A null value drops its column from the statement, leaving it to the table's default.
        // Holders are numbered by the columns kept, so they run p0, p1, p2 without gaps.
        if (lineValues[i].isNull())
            continue;
        const QString holder = QStringLiteral("p%1").arg(columns.size());
        columns << names[i];
        holders << u':' + holder;
        values.insert(holder, lineValues[i]);
    }
    db.exec(QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                .arg(columns.join(u", "), holders.join(u", ")),
            values);
    return key;
}

} // namespace korvane
