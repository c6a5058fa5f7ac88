/*
 * Lists the dishes and bar goods a module may sell and turns a chosen one into a CY_BuyDish row of
 * the current bill. AddItem drives an order: one of the two Add methods writes the line and leaves
 * the item in m_last, AddBoundItemLines uses that up to add the bound lines, and the bill is
 * summed after the commit. The bill object is shared, so its lines and current index must keep
 * step with the database. SetLineQuantity therefore changes the stored row first and the copy in
 * memory only once that has succeeded.
 */
#include "TakeawayItems.h"

#include "TakeawayBill.h"
#include "TakeawayRows.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "db/Db.h"
#include "frontdesk/shell/DeskServices.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "services/Guid.h"

#include <QSqlQuery>

#include <optional>

namespace korvane {

namespace {

// The column names go into SQL as text for both dishes and goods, so each must exist in
// CY_DishDetail and in CK_Goods.
const ModuleFlag kModuleFlags[] = {
    {"SN", "isInSN"},   {"MZ", "isInMZ"}, {"CY", "isInCY"}, {"HT", "isInHT"},
    {"YH", "isInYH"},   {"QP", "isInQP"}, {"KF", "isInKF"}, {"MR", "isInMR"},
    {"JSF", "isInJSF"}, {"XMB", "isInXMB"}, {"DT", "isInDT"},
};

// Reduces a flag to exactly "y" or "n": an empty text or another value counts as "n", so lines
// never carry a third state from here.
QString flagOf(const QVariantMap& row, const char* column)
{
    return rowText(row, column) == u"y" ? QStringLiteral("y") : QStringLiteral("n");
}

// Line maps are keyed in lower case, whatever spelling the caller uses. An insert replaces an
// earlier value, which lets a later step override a default set by commonLine.
void setColumn(QVariantMap& l, const char* column, const QVariant& v)
{
    l.insert(QString::fromLatin1(column).toLower(), v);
}

} // namespace

std::span<const ModuleFlag> moduleFlags()
{
    return kModuleFlags;
}

QString moduleFlagColumn(const QString& module)
{
    // The comparison is exact: "CY" gives isInCY, while "cy" gives the empty text and so no module
    // condition.
    for (const ModuleFlag& f : kModuleFlags)
        if (module == QLatin1String(f.module))
            return QString::fromLatin1(f.column);
    return {};
}

TakeawayItemsLogic::TakeawayItemsLogic(AppContext& ctx, TakeawayBillLogic& bill)
    : module(bill.module), flagColumn(moduleFlagColumn(bill.module)), m_ctx(ctx),
      m_db(ctx.branch()), m_bill(bill)
{
    // Read once for this machine and module. LoadTypeGoods and AddTakeawayGoodsLine both match
    // stock rows against it, so listing and ordering work on the same warehouse.
    warehouse = MachineSetting(m_db, bill.machine, module, QStringLiteral("WarehouseID"));
    // With no open login row the right stays empty, which quantityGate does not take for the "n"
    // that calls for approval.
    if (ctx.hasDataModules()) {
        Dataset& op = ctx.pubDm().qryLogin;
        if (op.isOpen() && !op.isEmpty())
            operatorCanChangeNumber = op.text(QStringLiteral("XdhChangeItemNumber")).trimmed();
    }
}

QString TakeawayItemsLogic::flagCondition(const QString& alias) const
{
    // Starts with " AND " because it is appended to a WHERE clause that already has a condition.
    // For module "CY" and alias "A" it gives " AND A.isInCY = 'y'". A column name cannot be bound
    // as a parameter; this one comes from kModuleFlags.
    return flagColumn.isEmpty() ? QString()
                                : QStringLiteral(" AND %1.%2 = 'y'").arg(alias, flagColumn);
}

QList<PagedButtonPanel::Entry> TakeawayItemsLogic::LoadItemTypes()
{
    QList<PagedButtonPanel::Entry> out;
    // The EXISTS drops a type that has no active dish for this module, so its button would not
    // open on nothing but stopped dishes.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT T.DishTypeSN, T.DishTypeName FROM CY_DishType T WHERE T.isStop = "
                       "'n' AND T.isSystem = 'DL' AND EXISTS (SELECT 1 FROM CY_DishDetail A "
                       "WHERE A.DishTypeSN = T.DishTypeSN AND A.isStop = 'n'%1) ORDER BY "
                       "T.ShowOrder, T.DishTypeSN")
            .arg(flagCondition(QStringLiteral("A"))));
    // The suffix lets dish and goods types share one panel: type "01" becomes "01NOR".
    // LoadTypeDishes compares with the bare DishTypeSN, so the suffix has to come off before the
    // code is passed there.
    while (q.next())
        out.append({q.value(0).toString().trimmed() + QStringLiteral("NOR"), q.value(1).toString()});
    // Only type ids longer than four characters are taken: "0101" is left out, "010101" is listed.
    // The EXISTS here asks less than LoadTypeGoods does (no isWater, stock or price row), so a
    // listed type can still open to an empty list.
    QSqlQuery g = m_db.query(
        QStringLiteral("SELECT T.GoodsTypeID, T.GoodsTypeName FROM CK_GoodsType T WHERE "
                       "T.TypeFlag = 'YJL' AND LENGTH(T.GoodsTypeID) > 4 AND T.isStop = 'n' AND "
                       "EXISTS (SELECT 1 FROM CK_Goods A WHERE A.GoodsTypeID = T.GoodsTypeID AND "
                       "A.isStop = 'n'%1) ORDER BY T.ShowOrder, T.GoodsTypeID")
            .arg(flagCondition(QStringLiteral("A"))));
    while (g.next())
        out.append({g.value(0).toString().trimmed() + QStringLiteral("WAT"), g.value(1).toString()});
    out.append(PagedButtonPanel::Entry{});
    out.append(PagedButtonPanel::Entry{});
    return out;
}

QList<PagedButtonPanel::Entry> TakeawayItemsLogic::LoadTypeDishes(const QString& typeCode)
{
    QList<PagedButtonPanel::Entry> out;
    // EXISTS instead of a join keeps a dish with several module rows to one button. For a module
    // with a flag column, the dish must also have a row of that very module, because
    // AddTakeawayItemLine takes the price from it.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT A.DishSN, A.DishName FROM CY_DishDetail A WHERE A.DishTypeSN = :t "
                       "AND A.isStop = 'n'%1 AND EXISTS (SELECT 1 FROM CY_DishDetailOfMokuanID B "
                       "WHERE B.DishSN = A.DishSN%2) ORDER BY A.DishSN")
            .arg(flagCondition(QStringLiteral("A")),
                 flagColumn.isEmpty() ? QString() : QStringLiteral(" AND B.MokuanID = :m")),
        {{QStringLiteral("t"), typeCode}, {QStringLiteral("m"), module}});
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toString()});
    return out;
}

QList<PagedButtonPanel::Entry> TakeawayItemsLogic::LoadTypeGoods(const QString& typeCode)
{
    QList<PagedButtonPanel::Entry> out;
    // A good is listed when it is marked isWater, has a stock row in this warehouse and has a
    // price row. Only the presence of the stock row counts, not the amount in it.
    // AddTakeawayGoodsLine joins on the same conditions, so what is listed here can also be
    // ordered.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT A.GoodsID, A.GoodsName FROM CK_Goods A WHERE A.GoodsTypeID = :t "
                       "AND A.isWater = 'y' AND A.isStop = 'n'%1 AND EXISTS (SELECT 1 FROM "
                       "CK_GoodsStockByWarehouse S WHERE S.GoodsID = A.GoodsID AND S.WarehouseID "
                       "= :w) AND EXISTS (SELECT 1 FROM CK_WaterPrice P WHERE P.GoodsID = "
                       "A.GoodsID%2) ORDER BY A.GoodsID")
            .arg(flagCondition(QStringLiteral("A")),
                 flagColumn.isEmpty() ? QString() : QStringLiteral(" AND P.MokuanID = :m")),
        {{QStringLiteral("t"), typeCode},
         {QStringLiteral("w"), warehouse},
         {QStringLiteral("m"), module}});
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toString()});
    return out;
}

QList<FoundItem> TakeawayItemsLogic::SearchItems(const QString& typed)
{
    // The search is given the same warehouse, flag column and module that the button lists filter
    // by.
    return searchOrderItems(m_db, typed, warehouse, ItemOffer{flagColumn, module});
}

// Builds the part of a line that does not depend on the item. The Add methods lay the item's
// columns over it, so some values are only defaults: WarehouseID stays empty for a dish and is
// replaced for a bar good.
QVariantMap TakeawayItemsLogic::commonLine(Money quantity, const QString& give) const
{
    // The clock is read once, so the date and time below belong to the same moment even around
    // midnight.
    const QDateTime now = m_ctx.clock().now();
    const bool gift = give == u"y";
    QVariantMap l;
    // Later edits address the row by this key alone, and dependent lines point to it through
    // ParentBuyItemSN, so each line needs a fresh one.
    setColumn(l, "BuyItemLsh", NewGuidKey());
    setColumn(l, "KTSN", m_bill.ktsn);
    for (const char* c : {"YKSN", "ReportTypeID", "WarehouseID"})
        setColumn(l, c, QString());
    for (const char* c : {"RoomDetailSN", "RoomDetailName", "DiningRoomSN", "DishCardSn",
                          "MokuanID"})
        setColumn(l, c, module);
    setColumn(l, "RiceMarketName", m_bill.shiftName);
    setColumn(l, "HotelID", m_bill.hotelId);
    setColumn(l, "Status", QStringLiteral("0"));
    setColumn(l, "isGive", gift ? QStringLiteral("y") : QStringLiteral("n"));
    // A gift of 3 has Number 3 and GiveNumber 3, a sale of 3 has GiveNumber 0. SetLineQuantity
    // keeps the two equal when a given line changes.
    setColumn(l, "GiveNumber", (gift ? quantity : Money()).toSqlValue());
    setColumn(l, "Memo", gift ? QStringLiteral("赠送") : QString());
    setColumn(l, "Number", quantity.toSqlValue());
    setColumn(l, "isWithOut", QStringLiteral("2"));
    setColumn(l, "isReBuyItem", QStringLiteral("0"));
    setColumn(l, "CurPosName", m_bill.machine);
    setColumn(l, "Operator", m_bill.operatorName);
    // The order moment comes from the clock, while CheckoutDate and BusinessDate below come from
    // the bill, so the dates may differ. quantityGate measures the line's age from the clock pair.
    setColumn(l, "BuyDishDate", now.toString(QStringLiteral("yyyy-MM-dd")));
    setColumn(l, "BuyDishTime", now.toString(QStringLiteral("HH:mm")));
    setColumn(l, "CheckoutDate", m_bill.businessDate);
    setColumn(l, "BusinessDate", m_bill.businessDate);
    setColumn(l, "isNeedRoom", QStringLiteral("y"));
    // These must be written as 'n', not left empty: the edits look for isCancel = 'n', which a
    // NULL would not match. With both PrintEd flags at 'n' the line also counts as never printed,
    // so SetLineQuantity leaves its Status alone.
    for (const char* c : {"isTransfer", "isBackup", "isTeaItem", "isCpOutBill", "isDlOutBill",
                          "isCpPrintEd", "isDlPrintEd", "isToGo", "isAddMemo", "IsSnack",
                          "isItemOfSet", "isCancel", "isTePrice", "isCheckOut", "isMulDemo",
                          "isBindItem", "isHideBill", "WaiterQiZhongFlag", "isTime", "isZFAudio",
                          "isZFInform", "isZFPrint", "isPopAlertFlg", "isWaiterPay",
                          "isShiftRule", "isNeedWaiter", "isInphase", "isShowOnCMP", "isCpbAudit"})
        setColumn(l, c, QStringLiteral("n"));
    for (const char* c : {"CpPrintNumber", "DlPrintNumber", "DlGiveNumber", "RealChengBen",
                          "ShiftClockNumber", "OldPrice", "RealTimeMuch", "DelayTimeMuch",
                          "JiCiNumber", "FeeMoney", "WaiterPayMoney", "AgioMoney",
                          "ItemCheckMoney"})
        setColumn(l, c, Money().toSqlValue());
    setColumn(l, "TimeMuch", 0);
    for (const char* c : {"DishMemo", "ParentBuyItemSN", "KeyAuditMemo", "KeyAuditOperator",
                          "SalerCode", "SalerName", "WaiterPzTime", "SvrStartTime", "SvrEndTime",
                          "NowShift", "OldShift", "AdminCode", "AdminName", "WaiterCode",
                          "WaiterName", "WaiterBanCiID", "WaiterGroupID", "RoomID", "VipType"})
        setColumn(l, c, QString());
    return l;
}

namespace {

// The sale columns a line copies from its item row, as they are named there.
void copySaleColumns(QVariantMap& l, const QVariantMap& it)
{
    for (const char* c : {"isEpiboly", "isCpPrint", "isDlPrint", "isGifts", "isServerMoney",
                          "isCanCleft", "isJoinLowerXF", "isSaleTc", "isAttachFee"})
        setColumn(l, c, flagOf(it, c));
    setColumn(l, "IsMarketPrice", flagOf(it, "IsMarketPrice"));
    // Copied as it stands, unlike the flags above, so a value other than "y" or "n" survives.
    setColumn(l, "isJiFen", rowText(it, "isJiFen"));
    setColumn(l, "ProducePartID", rowText(it, "ProducePartID"));
    setColumn(l, "DlProducePartID", rowText(it, "DlProducePartID"));
    setColumn(l, "LowerAgioRate", rowMoney(it, "LowerAgioRate").toSqlValue());
    setColumn(l, "ChengBen", rowMoney(it, "ChengBen").toSqlValue());
    setColumn(l, "UnitID", rowText(it, "UnitID"));
    setColumn(l, "Price", rowMoney(it, "Price").toSqlValue());
    setColumn(l, "SaleTcMoney", rowMoney(it, "SaleTcMoney").toSqlValue());
    setColumn(l, "QxkAgioCode", rowText(it, "QxkAgioCode"));
    // The item row's isGive says whether the item may be given, the line's isGive whether it has
    // been given. Copying it under its own name would overwrite the gift flag commonLine has set.
    setColumn(l, "isCanGive", flagOf(it, "isGive"));
    const bool agio = flagOf(it, "IsAgio") == u"y";
    setColumn(l, "IsAgio", agio ? QStringLiteral("y") : QStringLiteral("n"));
    // The rate counts only when a discount is allowed: a row with AgioRate 0.8 and IsAgio 'n'
    // gives a line with rate 1.
    setColumn(l, "AgioRate", (agio ? rowMoney(it, "AgioRate") : Money::fromInt(1)).toSqlValue());
}

} // namespace

// The insert comes first, so if it throws, the list in memory is untouched. The current index then
// points to the new line: with 3 lines before, it becomes 3.
void TakeawayItemsLogic::appendLine(const QVariantMap& line)
{
    insertRow(m_db, QStringLiteral("CY_BuyDish"), line, {});
    m_bill.lines.append(line);
    m_bill.current = int(m_bill.lines.size()) - 1;
}

bool TakeawayItemsLogic::AddTakeawayItemLine(const QString& code, Money quantity,
                                             const QString& give)
{
    // The price is the module row's: the catalogue row's own Price is the recipe report's
    // and would bill every item at 0.
    // On the connection's prepared statement: an item's row is read for every line ordered.
    std::optional<QVariantMap> found;
    // With a flag column the join is held to this module's row. Without one a dish may match
    // several module rows, and the order with LIMIT 1 picks the one with the lowest MokuanID.
    m_db.eachRow(
        QStringLiteral("SELECT A.DishSN, A.DishName, A.DishTypeSN, A.DishTypeName, A.UnitID, "
                       "A.Chengben AS ChengBen, A.isCanCleft, B.Price, B.isGive, B.isCpPrint, "
                       "B.isDlPrint, B.ProducePartID, B.DlProducePartID, B.isGifts, B.isEpiboly, "
                       "B.isServerMoney, B.LowerAgioRate, B.isJoinLowerXF, B.isAgio AS IsAgio, "
                       "B.AgioRate, B.isPriceByUnit, B.isMarketPrice AS IsMarketPrice, "
                       "B.isSaleTc, B.SaleTcMoney, B.QxkAgioCode, B.isAttachFee, B.isJiFen, "
                       "B.isBindItem FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON "
                       "B.DishSN = A.DishSN%1 WHERE A.DishSN = :c AND A.isStop = 'n'%2 ORDER BY "
                       "B.MokuanID LIMIT 1")
            .arg(flagColumn.isEmpty() ? QString() : QStringLiteral(" AND B.MokuanID = :m"),
                 flagCondition(QStringLiteral("A"))),
        {{QStringLiteral("c"), code}, {QStringLiteral("m"), module}},
        [&](const QSqlQuery& q) { found = rowOf(q); });
    // Leaves before m_last or the bill is touched, so a stopped or unknown item has no effect.
    if (!found)
        return false;
    const QVariantMap it = *found;
    // Remembered for AddBoundItemLines, which needs the code, the kind and whether bound items
    // exist. Each added line overwrites it, so only the latest item counts.
    m_last = {code, QStringLiteral("NOR"), flagOf(it, "isBindItem")};
    QVariantMap l = commonLine(quantity, give);
    setColumn(l, "DishSN", rowText(it, "DishSN"));
    setColumn(l, "DishName", rowText(it, "DishName"));
    setColumn(l, "DishTypeSN", rowText(it, "DishTypeSN"));
    setColumn(l, "DishTypeName", rowText(it, "DishTypeName"));
    setColumn(l, "DishTypeFlag", QStringLiteral("NOR"));
    copySaleColumns(l, it);
    setColumn(l, "isMulPrice", flagOf(it, "isPriceByUnit"));
    appendLine(l);
    return true;
}

bool TakeawayItemsLogic::AddTakeawayGoodsLine(const QString& code, Money quantity,
                                              const QString& give)
{
    std::optional<QVariantMap> found;
    // Both joins must match: a good without a stock row in this warehouse or without a price row
    // is not found, also when it is ordered as a bound item. The price row is picked as for
    // dishes, the lowest MokuanID when no module condition applies.
    m_db.eachRow(
        QStringLiteral("SELECT A.GoodsID, A.GoodsName, A.GoodsTypeID, A.GoodsTypeName, A.UnitID, "
                       "A.ChengBen, A.isCanCleft, P.Price, P.isGive, P.isCpPrint, P.isDlPrint, "
                       "P.ProducePartID, P.DlProducePartID, P.isGifts, P.isEpiboly, "
                       "P.isServerMoney, P.LowerAgioRate, P.isJoinLowerXF, P.IsAgio, P.AgioRate, "
                       "P.IsMarketPrice, P.isSaleTc, P.SaleTcMoney, P.QxkAgioCode, "
                       "P.isAttachFee, P.isJiFen, P.isBindItem FROM CK_Goods A JOIN "
                       "CK_GoodsStockByWarehouse S ON S.GoodsID = A.GoodsID AND S.WarehouseID = "
                       ":w JOIN CK_WaterPrice P ON P.GoodsID = A.GoodsID%1 WHERE A.GoodsID = :c "
                       "AND A.isWater = 'y' AND A.isStop = 'n'%2 ORDER BY P.MokuanID LIMIT 1")
            .arg(flagColumn.isEmpty() ? QString() : QStringLiteral(" AND P.MokuanID = :m"),
                 flagCondition(QStringLiteral("A"))),
        {{QStringLiteral("c"), code}, {QStringLiteral("w"), warehouse}, {QStringLiteral("m"), module}},
        [&](const QSqlQuery& q) { found = rowOf(q); });
    if (!found)
        return false;
    const QVariantMap it = *found;
    m_last = {code, QStringLiteral("WAT"), flagOf(it, "isBindItem")};
    QVariantMap l = commonLine(quantity, give);
    // Goods share the Dish columns of the line table. DishTypeFlag "WAT" is what tells a GoodsID
    // from a DishSN there, and the "NOR" of dishes is its counterpart.
    setColumn(l, "DishSN", rowText(it, "GoodsID"));
    setColumn(l, "DishName", rowText(it, "GoodsName"));
    setColumn(l, "DishTypeSN", rowText(it, "GoodsTypeID"));
    setColumn(l, "DishTypeName", rowText(it, "GoodsTypeName"));
    setColumn(l, "DishTypeFlag", QStringLiteral("WAT"));
    copySaleColumns(l, it);
    // Replaces the empty value from commonLine and has to come after it.
    setColumn(l, "WarehouseID", warehouse);
    setColumn(l, "isMulPrice", QStringLiteral("n"));
    appendLine(l);
    return true;
}

void TakeawayItemsLogic::AddBoundItemLines()
{
    // Taken as a copy and cleared at once, because the Add calls below write m_last themselves. It
    // also means that a second call without a new item adds nothing.
    const Last last = m_last;
    m_last = {};
    if (last.bindFlag != u"y")
        return;
    struct Bound {
        QString id, kind, op;
        Money number;
    };
    // The bound rows are collected before any line is added. Adding them inside the callback would
    // run further selects and inserts while this result is still being read.
    QList<Bound> rows;
    m_db.eachRow(
        QStringLiteral("SELECT BindItemID, BindItemTypeFlag, BindNumber, BindOpFlag FROM "
                       "CY_ItemBindDetail WHERE ItemCode = :c AND ItemTypeFlag = :k AND "
                       "MokuanID = :m ORDER BY BindLsh"),
        {{QStringLiteral("c"), last.code}, {QStringLiteral("k"), last.kind}, {QStringLiteral("m"), module}},
        [&](const QSqlQuery& q) {
            rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                         q.value(3).toString().trimmed(), Money::fromVariant(q.value(2))});
        });
    // BindNumber is used as it stands: a "Give" row of kind "NOR" with number 2 becomes a dish
    // line with Number 2 and GiveNumber 2. Rows with another operation or kind are passed over. A
    // bound item that cannot be found is skipped as well, since the results of the Add calls are
    // not looked at, and the main line stays.
    for (const Bound& b : rows) {
        if (b.op != u"Give" && b.op != u"Sale")
            continue;
        const QString give = b.op == u"Give" ? QStringLiteral("y") : QStringLiteral("n");
        if (b.kind == u"NOR")
            AddTakeawayItemLine(b.id, b.number, give);
        else if (b.kind == u"WAT")
            AddTakeawayGoodsLine(b.id, b.number, give);
    }
    // One level only: what the bound lines remembered is dropped.
    m_last = {};
}

// Only "WAT" leads to the goods; any other kind is looked up as a dish.
bool TakeawayItemsLogic::AddItem(const QString& kind, const QString& code)
{
    if (code.isEmpty())
        return false;
    // The transaction covers the database only, so the state in memory is noted here for the catch
    // block. Lines are only ever appended during the add, so cutting the list back is enough: with
    // 3 lines before and 2 appended when an insert throws, it returns to 3.
    const qsizetype before = m_bill.lines.size();
    const int currentWas = m_bill.current;
    try {
        Db::Transaction tx(m_db);
        const bool added = kind == u"WAT" ? AddTakeawayGoodsLine(code, Money::fromInt(1), QStringLiteral("n"))
                                          : AddTakeawayItemLine(code, Money::fromInt(1), QStringLiteral("n"));
        // Returns without a commit; no line has been written or appended by then.
        if (!added)
            return false;
        AddBoundItemLines();
        tx.commit();
    } catch (...) {
        m_bill.lines.resize(before);
        m_bill.current = currentWas;
        m_last = {};
        throw;
    }
    // Summed after the commit and outside the try, so an error here does not remove lines from
    // memory that are already stored.
    m_bill.SumTakeawayBill();
    return true;
}

QuantityGate TakeawayItemsLogic::quantityGate(const QVariantMap& line) const
{
    // Despite its name, true means that the change calls for authority, not that it has been
    // granted. Either cause is enough: the line was printed while subNumberAuditOfPrint is on, or
    // it is older than numberMinutes. An unprinted line still goes through the age test; with a
    // limit of 5, an age of 5 is free and 6 is not.
    bool authorised = false;
    if (m_bill.settings.subNumberAuditOfPrint &&
        (rowText(line, "isCpPrintEd") == u"y" || rowText(line, "isDlPrintEd") == u"y"))
        authorised = true;
    else if (MinutesSince(rowText(line, "BuyDishDate"), rowText(line, "BuyDishTime"),
                          m_ctx.clock().now()) > m_bill.settings.numberMinutes)
        authorised = true;
    if (!authorised)
        return QuantityGate::Free;
    // Only an explicit "n" in the login row asks for another person's approval.
    return operatorCanChangeNumber == u"n" ? QuantityGate::NeedsApproval : QuantityGate::Authorised;
}

// Refusals that need no database come first, then the new state is worked out on a copy, and only
// then is it written under the lock. Rights are not checked here; quantityGate answers that for
// the caller beforehand.
QString TakeawayItemsLogic::SetLineQuantity(Money q)
{
    // No current line gives the empty text, the same answer as a change that was made.
    const QVariantMap* current = m_bill.currentLine();
    if (!current)
        return {};
    if (q < Money())
        return QStringLiteral("数量不能为负数,请重输!");
    // A copy, so a refusal or a failed write leaves the bill's own line as it was.
    QVariantMap line = *current;
    const Money was = rowMoney(line, "Number");
    // An unchanged quantity ends before the settled check, so it is not refused even on a settled
    // line.
    if (q == was)
        return {};
    if (rowText(line, "isCheckOut") == u"y")
        return QStringLiteral("所选项目已结帐,请下单此项目冲红!");
    const QString range = MoneyRangeRefusal(q, rowMoney(line, "Price"));
    if (!range.isEmpty())
        return range;
    const QString key = rowText(line, "BuyItemLsh");
    setColumn(line, "Number", q.toSqlValue());
    setColumn(line, "Operator", m_bill.operatorName);
    if (rowText(line, "isGive") == u"y")
        setColumn(line, "GiveNumber", q.toSqlValue());
    const QString cpEd = rowText(line, "isCpPrintEd"), dlEd = rowText(line, "isDlPrintEd");
    // A line never printed keeps its status whatever its quantity.
    if ((!cpEd.isEmpty() && cpEd != u"n") || (!dlEd.isEmpty() && dlEd != u"n")) {
        // Only a side that has printed gets its OutBill flag reset; the other keeps its value.
        if (cpEd == u"y")
            setColumn(line, "isCpOutBill", QStringLiteral("n"));
        if (dlEd == u"y")
            setColumn(line, "isDlOutBill", QStringLiteral("n"));
        // From 3 to 5 the status becomes "8", from 3 to 1 it becomes "9". Zero is also a decrease,
        // so "9" is set first and then replaced by "2", the status CancelLine writes too.
        setColumn(line, "Status", q > was ? QStringLiteral("8") : QStringLiteral("9"));
        if (q.isZero())
            setColumn(line, "Status", QStringLiteral("2"));
    }
    // Carries the result out of the block, so that the transaction has ended before the bill is
    // reloaded below.
    bool changed = false;
    {
        Db::Transaction tx(m_db);
        // Under the bill's lock, as every other line edit of the bill.
        m_bill.HoldForWrite();
        // The members are marked before the conditional update of the line itself. Both belong to
        // one transaction, so if the line turns out to be changed, the marks are not committed
        // either. The members' own Number is not touched.
        if (rowText(line, "DishTypeFlag") == u"SET")
            m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET isCpOutBill = 'n', isDlOutBill = 'n', "
                                     "Status = '12' WHERE KTSN = :t AND ParentBuyItemSN = :k AND "
                                     "isItemOfSet = 'y'"),
                      {{QStringLiteral("t"), m_bill.ktsn}, {QStringLiteral("k"), key}});
        // Changed only as it was read: a station that changed it first wins.
        const int n = m_db.exec(
            QStringLiteral("UPDATE CY_BuyDish SET Number = :q, Operator = :o, GiveNumber = :g, "
                           "isCpOutBill = :cp, isDlOutBill = :dl, Status = :s WHERE BuyItemLsh = "
                           ":k AND Number = :was AND isCancel = 'n' AND COALESCE(isCheckOut, 'n') "
                           "<> 'y'"),
            {{QStringLiteral("q"), q.toSqlValue()},
             {QStringLiteral("o"), m_bill.operatorName},
             {QStringLiteral("g"), rowMoney(line, "GiveNumber").toSqlValue()},
             {QStringLiteral("cp"), rowText(line, "isCpOutBill")},
             {QStringLiteral("dl"), rowText(line, "isDlOutBill")},
             {QStringLiteral("s"), rowText(line, "Status")},
             {QStringLiteral("k"), key},
             {QStringLiteral("was"), was.toSqlValue()}});
        // Zero rows means the quantity read is out of date, or the line was cancelled or settled
        // meanwhile; the block then ends without a commit.
        if (n == 1) {
            tx.commit();
            changed = true;
        }
    }
    // The lines in memory no longer match the table, so they are read again and summed before the
    // refusal is returned.
    if (!changed) {
        m_bill.LoadBillLines();
        m_bill.SumTakeawayBill();
        return QStringLiteral("该项目已被修改,请重新选择!");
    }
    // Reached only after the commit, so the copy in memory shows what is stored.
    m_bill.lines[m_bill.current] = line;
    m_bill.SumTakeawayBill();
    return {};
}

} // namespace korvane
