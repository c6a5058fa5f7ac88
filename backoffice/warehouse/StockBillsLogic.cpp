/*
 * Rules behind the stock bills: what a new header and line start with, how a line's amount follows
 * from its fields, what stops a save, and how some kinds reach the stock. StockBillLogic holds the
 * common behaviour and each kind overrides it where its arithmetic or required fields differ. They
 * all work on the same two datasets, header() and lines(), so a value set by one step is what the
 * next one reads. Stock-take loading and price posting also run their own SQL, which makes the
 * order of posting, writing and reloading matter there. A refusal method returns the message for
 * the user, and an empty string lets the action go on.
 */
#include "StockBillsLogic.h"

#include "app/AppContext.h"
#include "services/Guid.h"
#include "services/TextServices.h"

namespace korvane::warehouse {

namespace {

// Constants go through Money like the computed amounts, so a field gets the same SQL form
// whichever way it is filled.
QVariant sqlOne()
{
    return Money::fromInt(1).toSqlValue();
}

QVariant sqlZero()
{
    return Money().toSqlValue();
}

} // namespace

// ---- shared rules

QString StockBillLogic::headerText(const char* field) const
{
    // The const_cast lets the const refusal checks reach header(); nothing is changed through it.
    // Because of the trim, a field holding only blanks counts as not filled in.
    return const_cast<StockBillLogic*>(this)->header().text(QString::fromLatin1(field)).trimmed();
}

// The prefix selects the pair of fields: an empty one writes WarehouseID and WarehouseName, "In"
// writes InWarehouseID and InWarehouseName, which a transfer checks as its receiving place. With
// an empty code the header stays untouched.
bool StockBillLogic::setPlace(const QString& prefix, const QString& code, const QString& name)
{
    if (code.isEmpty())
        return false;
    setHeader({{prefix + QStringLiteral("WarehouseID"), code},
               {prefix + QStringLiteral("WarehouseName"), name}});
    return true;
}

// Opens the edit only when none is running, so it can be called in the middle of other header
// changes. The header is left in edit; posting is up to the caller.
void StockBillLogic::setHeader(const QList<QPair<QString, QVariant>>& values)
{
    if (!header().isEditing())
        header().edit();
    for (const auto& [field, value] : values)
        header().setValue(field, value);
}

QString StockBillLogic::warehouseCompany(const QString& code)
{
    return ctx()
        .branch()
        .scalar(QStringLiteral("SELECT HotelID FROM CK_Warehouse WHERE WarehouseID = :w"),
                {{QStringLiteral("w"), code}})
        .toString();
}

void StockBillLogic::fillNewHeader()
{
    // Keyed by the kind's code; a kind not listed gets "n". LossLogic::saveRefusal later compares
    // this field with the selected kind of place, so a new BS bill starts out matching "CPBM".
    static const QHash<QString, QString> produce{{QStringLiteral("NL"), QStringLiteral("HRBM")},
                                                 {QStringLiteral("TL"), QStringLiteral("HRBM")},
                                                 {QStringLiteral("BS"), QStringLiteral("CPBM")},
                                                 {QStringLiteral("XH"), QStringLiteral("CPBM")},
                                                 {QStringLiteral("FDBR"), QStringLiteral("CK")}};
    header().setValue(QStringLiteral("InvoiceType"), QString(QStringLiteral("")));
    header().setValue(QStringLiteral("isProduce"),
                      produce.value(kind().code, QStringLiteral("n")));
}

// A new line is one unit at cost, so the amount equals the price: a chengben of 12.5 gives Price,
// InPrice and SumMoney 12.5 with both quantities 1.
void StockBillLogic::fillNewLine(const QVariantMap& goods)
{
    const QVariant cost = Money::fromVariant(goods.value("chengben")).toSqlValue();
    lines().setValue(QStringLiteral("UnitID"), goods.value("unitid"));
    lines().setValue(QStringLiteral("InUnitID"), goods.value("unitid"));
    lines().setValue(QStringLiteral("InToKcBL"), sqlOne());
    lines().setValue(QStringLiteral("InRealNumber"), sqlOne());
    lines().setValue(QStringLiteral("RealNumber"), sqlOne());
    lines().setValue(QStringLiteral("Price"), cost);
    lines().setValue(QStringLiteral("InPrice"), cost);
    lines().setValue(QStringLiteral("SumMoney"), cost);
    lines().setValue(QStringLiteral("TaxRate"), newLineTaxRate().toSqlValue());
}

// The In fields are kept as a copy of the unit, price and quantity at a ratio of 1, so an edit of
// either side's source must pass through here. The amount is price times quantity times AgioRate:
// 12.5 x 4 x 0.9 = 45. TaxRate has no part in it.
void StockBillLogic::applyLineRules()
{
    Dataset& l = lines();
    const Money price = l.money(QStringLiteral("Price"));
    const Money qty = l.money(QStringLiteral("RealNumber"));
    l.setValue(QStringLiteral("InUnitID"), l.value(QStringLiteral("UnitID")));
    l.setValue(QStringLiteral("InToKcBL"), sqlOne());
    l.setValue(QStringLiteral("InPrice"), price.toSqlValue());
    l.setValue(QStringLiteral("InRealNumber"), qty.toSqlValue());
    l.setValue(QStringLiteral("SumMoney"),
               price.times(qty).times(l.money(QStringLiteral("AgioRate"))).toSqlValue());
}

// ---- stock-take

bool StockTakeLogic::choosePlace(const QString& code, const QString& name, const QString& hotelId)
{
    // Picking the place the bill already has changes nothing, so counts already entered are kept.
    // Any other place replaces the lines.
    if (code.isEmpty() || code == header().text(QStringLiteral("WarehouseID")))
        return false;
    Db& db = ctx().branch();
    // Delete, header change and load belong together, as the lines must match the place in the
    // header. LoadPlaceStockLines calls writeBill again inside this one, so writeBill has to allow
    // nesting.
    writeBill([&] {
        // An open line belongs to the old place and is dropped here; otherwise loadPlaceStock
        // would reach postLine with it still open, after its bill's rows were deleted.
        if (lines().isEditing())
            lines().cancel();
        if (hasLines())
            db.exec(QStringLiteral("DELETE FROM CK_GoodsChangeDetail WHERE BillID = :b"),
                    {{QStringLiteral("b"), header().text(QStringLiteral("BillID"))}});
        // The code is known to be non-empty here, so this always leaves the header in edit, and
        // HotelID can be set directly after it.
        setPlace(QString(), code, name);
        if (!hotelId.isEmpty())
            header().setValue(QStringLiteral("HotelID"), hotelId);
        LoadPlaceStockLines(code);
    });
    return true;
}

void StockTakeLogic::LoadPlaceStockLines(const QString& place)
{
    // One transaction and one total for the whole place: a place holds thousands of rows.
    writeBill([&] { loadPlaceStock(place); });
}

// Adds the place's stock to whatever lines the bill has; removing the old ones is done in
// choosePlace. A line still in edit is posted first, because the reload at the end reads the lines
// afresh.
void StockTakeLogic::loadPlaceStock(const QString& place)
{
    postLine();
    Db& db = ctx().branch();
    struct Row {
        QVariant goods, name, type, unit, cleft, cost, book;
    };
    // All rows are read into memory and the query goes out of scope before the first insert, so no
    // result set stays open while the lines are written.
    QList<Row> rows;
    {
        // The inner join leaves out stock rows whose goods have no CK_Goods record. Rows with a
        // stock of zero are included, so they can be counted too.
        QSqlQuery q = db.query(
            QStringLiteral("SELECT g.GoodsID, g.GoodsName, g.GoodsTypeID, g.UnitID, g.isGoodsCleft,"
                           " g.ChengBen, s.RealNumber FROM CK_GoodsStockByWarehouse s"
                           " JOIN CK_Goods g ON g.GoodsID = s.GoodsID WHERE s.WarehouseID = :w"
                           " ORDER BY s.GoodsID"),
            {{QStringLiteral("w"), place}});
        while (q.next())
            rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                         Money::fromVariant(q.value(5)).toSqlValue(), Money::fromVariant(q.value(6)).toSqlValue()});
    }
    const QString billId = header().text(QStringLiteral("BillID"));
    const QString day = header().text(QStringLiteral("CreateDate"));
    // The header goes first, so the new place is posted before lines are inserted for it.
    if (header().isEditing())
        header().post();
    // The book quantity goes into both LinkNumber and OldReturnNumber, so an untouched line means
    // counted as booked: with 8 in stock both hold 8, and RealNumber and SumMoney start at 0.
    const QString insert = QStringLiteral(
        "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, GoodsTypeID,"
        " isGoodsCleft, BillMemo, CreateDate, UnitID, InUnitID, InToKcBL, InRealNumber, InPrice,"
        " RealNumber, Price, AgioRate, TaxRate, SumMoney, LinkBillID, LinkNumber,"
        " OldReturnNumber, memo, isTransfer) VALUES (:k, :b, :g, :n, :t, :c, '仓库盘点', :d,"
        " :u, :u, 1, 0, CAST(:p AS NUMERIC(18,4)), 0, CAST(:p AS NUMERIC(18,4)), 1, 0, 0, '',"
        " CAST(:q AS NUMERIC(18,4)), CAST(:q AS NUMERIC(18,4)), '', 'n')");
    for (const Row& r : rows)
        db.exec(insert, {{QStringLiteral("k"), NewGuidKey()},
                         {QStringLiteral("b"), billId},
                         {QStringLiteral("g"), r.goods},
                         {QStringLiteral("n"), r.name},
                         {QStringLiteral("t"), r.type},
                         {QStringLiteral("c"), r.cleft},
                         {QStringLiteral("d"), day},
                         {QStringLiteral("u"), r.unit},
                         {QStringLiteral("p"), r.cost},
                         {QStringLiteral("q"), r.book}});
    // The inserts went past the lines dataset, so it is reloaded before the total is taken.
    ReloadBillLines();
    recomputeTotals();
}

QString StockTakeLogic::addGoodsRefusal(bool picker) const
{
    // Only adding through the picker is held back here; saveRefusal makes the same demand of every
    // bill at saving.
    if (picker && headerText("WarehouseName").isEmpty())
        return QStringLiteral("请先选择盘点仓!");
    return {};
}

QString StockTakeLogic::saveRefusal()
{
    if (headerText("WarehouseName").isEmpty())
        return QStringLiteral("请选择盘点仓!");
    return {};
}

// The base fill leaves RealNumber at 1, which already equals counted minus book for this line, 1 -
// 0.
void StockTakeLogic::fillNewLine(const QVariantMap& goods)
{
    StockBillLogic::fillNewLine(goods);
    // Found in the count without a stock row: book 0, counted 1.
    lines().setValue(QStringLiteral("LinkNumber"), sqlZero());
    lines().setValue(QStringLiteral("OldReturnNumber"), sqlOne());
    // Same as the lines loaded from stock, which also carry 0 here.
    lines().setValue(QStringLiteral("InRealNumber"), sqlZero());
}

// RealNumber is the signed difference, not the count: 5 counted against 8 booked gives -3, and the
// amount is worked out from that -3. The base rule is not called, so the In fields keep the values
// they were filled with.
void StockTakeLogic::applyLineRules()
{
    Dataset& l = lines();
    const Money diff =
        l.money(QStringLiteral("OldReturnNumber")) - l.money(QStringLiteral("LinkNumber"));
    l.setValue(QStringLiteral("RealNumber"), diff.toSqlValue());
    l.setValue(QStringLiteral("SumMoney"),
               lineMoney(diff, l.money(QStringLiteral("Price")), l.money(QStringLiteral("AgioRate")),
                         l.money(QStringLiteral("TaxRate")))
                   .toSqlValue());
}

// ---- requisition and return

QString RequisitionLogic::addGoodsRefusal(bool picker) const
{
    if (picker && headerText("WarehouseName").isEmpty())
        return isReturn() ? QStringLiteral("请先选择退料仓!") : QStringLiteral("请先选择领料仓!");
    return {};
}

// The first missing field decides the message, in the order place, department, person; isReturn()
// only changes the wording.
QString RequisitionLogic::saveRefusal()
{
    const bool back = isReturn();
    if (headerText("WarehouseName").isEmpty())
        return back ? QStringLiteral("请选择退料仓!") : QStringLiteral("请选择领料仓!");
    if (headerText("DepartmentName").isEmpty())
        return back ? QStringLiteral("请选择退料部门!") : QStringLiteral("请选择领料部门!");
    if (headerText("LinkOperator").isEmpty())
        return back ? QStringLiteral("请选择退料人!") : QStringLiteral("请选择领料人!");
    return {};
}

// ---- transfer

QString TransferLogic::addGoodsRefusal(bool picker) const
{
    // The picker needs both places, the sending one asked for first. Their being different is
    // checked at saving.
    if (!picker)
        return {};
    if (headerText("WarehouseName").isEmpty())
        return QStringLiteral("请先选择调出仓!");
    if (headerText("InWarehouseName").isEmpty())
        return QStringLiteral("请先选择调入仓!");
    return {};
}

QString TransferLogic::saveRefusal()
{
    if (headerText("WarehouseName").isEmpty())
        return QStringLiteral("请选择调出仓!");
    if (headerText("InWarehouseName").isEmpty())
        return QStringLiteral("请选择调入仓!");
    // By code: two places may share a name, one place never moves goods to itself.
    if (headerText("WarehouseID") == headerText("InWarehouseID"))
        return QStringLiteral("调出仓和调入仓不能相同!");
    return {};
}

// Read for each new line, which stores it in its TaxRate; a later change of the setting leaves
// existing lines alone.
Money TransferLogic::newLineTaxRate()
{
    return Money::fromVariant(ctx().branch().scalar(QStringLiteral("SELECT CkDbTaxRate FROM Sys_System")));
}

// ---- loss and consumption

QString LossLogic::saveRefusal()
{
    // A consumption bill needs only a department and a person, and returns before the comparison
    // of place kinds below.
    if (isConsumption()) {
        if (headerText("WarehouseName").isEmpty())
            return QStringLiteral("请选择出品部门!");
        if (headerText("LinkOperator").isEmpty())
            return QStringLiteral("请选择报单人!");
        return {};
    }
    if (headerText("WarehouseName").isEmpty())
        return QStringLiteral("请选择报损部门!");
    if (headerText("LinkOperator").isEmpty())
        return QStringLiteral("请选择报损人!");
    // The radio group was switched after the place was chosen: choose it again.
    const QString stored = headerText("isProduce");
    // placeKind is the current selection, isProduce what the header holds. With "CPBM" selected
    // and "CKBM" stored the save is refused; any selection other than "CPBM" counts as a warehouse
    // place and needs "CKBM".
    if (placeKind == u"CPBM" && stored != u"CPBM")
        return QStringLiteral("请选择出品部门!");
    if (placeKind != u"CPBM" && stored != u"CKBM")
        return QStringLiteral("请选择仓库库位!");
    return {};
}

// ---- branch transfer

bool BranchTransferLogic::isIncoming() const
{
    // Anything but "FDBC", an empty type included, counts as outgoing.
    return headerText("BillType") == u"FDBC";
}

void BranchTransferLogic::setIncoming(bool incoming)
{
    // Setting the direction the bill already has must not put the header into edit.
    if (isIncoming() == incoming)
        return;
    setHeader({{QStringLiteral("BillType"), incoming ? QStringLiteral("FDBC") : QStringLiteral("FDBR")}});
}

QString BranchTransferLogic::saveRefusal()
{
    if (headerText("WarehouseName").isEmpty())
        return QStringLiteral("请选择仓库");
    return {};
}

QString BranchTransferLogic::stockCheckCode() const
{
    // Goods arriving from another branch need nothing in the warehouse.
    return isIncoming() ? QString() : QStringLiteral("DB");
}

void BranchTransferLogic::postStock(StockPosting& engine)
{
    // The direction comes from the header's BillType at posting time, the same field that decides
    // the stock check.
    engine.PostStockBill(header(), isIncoming() ? QStringLiteral("in") : QStringLiteral("out"));
}

// ---- price adjustment

void PriceAdjustLogic::fillNewLine(const QVariantMap& goods)
{
    // On this bill Price holds the old average and AgioRate the new one, not a discount. Both
    // start equal, so a fresh line makes no difference in value. RealNumber is the stock quantity
    // taken from the goods.
    const QVariant avg = Money::fromVariant(goods.value("nowavgprice")).toSqlValue();
    lines().setValue(QStringLiteral("UnitID"), goods.value("unitid"));
    lines().setValue(QStringLiteral("InUnitID"), goods.value("unitid"));
    lines().setValue(QStringLiteral("RealNumber"), Money::fromVariant(goods.value("realnumber")).toSqlValue());
    lines().setValue(QStringLiteral("Price"), avg);
    lines().setValue(QStringLiteral("AgioRate"), avg);
    lines().setValue(QStringLiteral("InRealNumber"), sqlOne());
    lines().setValue(QStringLiteral("InPrice"), sqlZero());
    lines().setValue(QStringLiteral("InToKcBL"), sqlOne());
    lines().setValue(QStringLiteral("TaxRate"), sqlZero());
}

// The change in stock value: raising the average from 10 to 12 with 5 in stock gives 10, and
// lowering it gives a negative amount.
void PriceAdjustLogic::applyLineRules()
{
    Dataset& l = lines();
    l.setValue(QStringLiteral("SumMoney"),
               (l.money(QStringLiteral("AgioRate")) - l.money(QStringLiteral("Price")))
                   .times(l.money(QStringLiteral("RealNumber")))
                   .toSqlValue());
}

Money PriceAdjustLogic::recomputeTotals()
{
    // An open line is calculated and posted first, so that the bill's lines read below include it.
    if (lines().isEditing()) {
        applyLineRules();
        lines().post();
    }
    Money total;
    // Works from the three fields rather than the stored SumMoney, with the formula of
    // applyLineRules; the two must change together.
    for (const QVariantMap& l : engine().billLines(header().text(QStringLiteral("BillID"))))
        total += (Money::fromVariant(l.value("agiorate")) - Money::fromVariant(l.value("price"))).times(Money::fromVariant(l.value("realnumber")));
    setHeader({{QStringLiteral("SumMoney"), total.toSqlValue()},
               {QStringLiteral("SumMoneyStr"), MoneyInWords(total.roundedTo(4))}});
    // setHeader leaves the header in edit, so the totals are posted here.
    header().post();
    return total;
}

void PriceAdjustLogic::postStock(StockPosting& engine)
{
    // The audit mark first, conditional on the bill as read: a second station fails here.
    StockBillLogic::postStock(engine);
    Db& db = ctx().branch();
    const Params bill{{QStringLiteral("b"), header().text(QStringLiteral("BillID"))}};
    // The goods rows are locked in GoodsID order, so two postings that share goods take them in
    // the same sequence and do not deadlock on each other.
    db.lockRows(QStringLiteral("SELECT GoodsID FROM CK_Goods WHERE GoodsID IN"
                               " (SELECT GoodsID FROM CK_GoodsChangeDetail WHERE BillID = :b)"
                               " ORDER BY GoodsID"),
                bill);
    // With the setting at "y" the new average also becomes the goods' ChengBen; otherwise the cost
    // stays as it is.
    const bool toCost =
        db.scalar(QStringLiteral("SELECT IsAvgPriceWriteToChengBen FROM Sys_System")).toString() ==
        u"y";
    // One statement a line: the stock value comes from the stock the row holds as it is
    // written, not from a figure read earlier.
    const QString update =
        QStringLiteral("UPDATE CK_Goods SET NowAvgPrice = CAST(:p AS NUMERIC(18,4)),%1"
                       " SumMoney = RealNumber * CAST(:p AS NUMERIC(18,4)) WHERE GoodsID = :g")
            .arg(toCost ? QStringLiteral(" ChengBen = CAST(:p AS NUMERIC(18,4)),") : QString());
    // Read in ShowOrder, so if a goods item stands on two lines, the later line's price is the one
    // that remains.
    QList<QPair<QVariant, QVariant>> prices;
    {
        QSqlQuery q = db.query(QStringLiteral("SELECT GoodsID, AgioRate FROM CK_GoodsChangeDetail"
                                              " WHERE BillID = :b ORDER BY ShowOrder"),
                               bill);
        while (q.next())
            prices.append({q.value(0), Money::fromVariant(q.value(1)).toSqlValue()});
    }
    // AgioRate is written as the new average: a price of 12 on goods with 5 in stock sets their
    // SumMoney to 60.
    for (const auto& [goods, price] : prices)
        db.exec(update, {{QStringLiteral("g"), goods}, {QStringLiteral("p"), price}});
}

} // namespace korvane::warehouse
