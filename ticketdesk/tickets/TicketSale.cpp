/*
 * Sells door tickets: it supplies the choices for a sale, checks what was typed, and posts one
 * complete bill. A sale first passes the checks, which yield price, count and money taken. One
 * database transaction then writes the bill rows, a single item line, the stock issue for goods,
 * the bill head and the payment, tied together by the bill key (KTSN). The bill key must be
 * claimed first because the later rows carry it, and the head comes before the payment because it
 * supplies the checkout number (CKSN). Any failure inside the transaction undoes these rows
 * together, while ticket codes drawn beforehand stay used up.
 */
#include "TicketSale.h"

#include "TicketTexts.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "backoffice/warehouse/StockPosting.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

namespace korvane {

namespace {

// The tables keep their flags as the letters y and n, so these two stand in for true and false in
// the line's parameters.
const QString Y = QStringLiteral("y");
const QString N = QStringLiteral("n");

// The messages and captions are narrow literals holding Chinese text, so they must be decoded as
// UTF-8 explicitly.
QString tsText(const char* s)
{
    return QString::fromUtf8(s);
}

bool isWhole(Money m)
{
    // Money holds a whole number of units, Scale of them to one. A count of 2 leaves no remainder
    // and passes, while 2.5 leaves half of Scale and fails.
    return m.units() % Money::Scale == 0;
}

// Clock keys to the millisecond: yymmdd + HHmmsszzz.
QString clockKey(const QDateTime& t)
{
    // Gives 15 digits of fixed width, so a later time is also the larger number; writeBillRows
    // relies on that for its ordering. A sale at 14:07:09.042 ends its key with 140709042.
    return t.toString(QStringLiteral("yyMMddHHmmsszzz"));
}

// For refusals raised before an amount is worked out: due and change are not set here, so only the
// message and the field to return to are passed on.
TicketSaleOutcome refused(const char* message, SaleFocus focus)
{
    TicketSaleOutcome o;
    o.message = tsText(message);
    o.focus = focus;
    return o;
}

} // namespace

// Blank and unreadable text both give nullopt, which keeps "nothing typed" apart from a typed 0.
// The callers depend on this: a price of 0 can be accepted where a missing price is refused.
std::optional<Money> TypedAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    if (!ok)
        return std::nullopt;
    return m;
}

// The tag is stored on the bill rows, the item line and the head in the columns that otherwise
// name a table or room, so changing one would separate new sales from those already stored.
QString TicketKindTag(TicketSaleKind kind)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added. Printed leaves the switch and takes the final return.
    switch (kind) {
    case TicketSaleKind::Barcode:
        return QStringLiteral("TMMP");
    case TicketSaleKind::IdCard:
        return QStringLiteral("IDMP");
    case TicketSaleKind::Printed:
        break;
    }
    return QStringLiteral("YSMP");
}

// This is the readable counterpart of the tag, written as RoomDetailName on the item line and the
// head. The bill rows carry the ticket's item name in that column instead.
QString TicketKindCaption(TicketSaleKind kind)
{
    switch (kind) {
    case TicketSaleKind::Barcode:
        return tsText("条码门票");
    case TicketSaleKind::IdCard:
        return tsText("ID卡门票");
    case TicketSaleKind::Printed:
        break;
    }
    return tsText("印刷门票");
}

// ---- lists

void TicketSaleLists::openTickets(Dataset& ds, const QString& warehouseId)
{
    // The first half reads dishes and the second reads goods that have a stock row in the given
    // warehouse, so a goods ticket not kept there is left out. Column names come from the first
    // half, and both halves must keep the same column order. ORDER BY counts positions: 9 is Part
    // (dishes before goods), 8 the item type, 1 the item number. Inserting a column would shift
    // these numbers.
    ds.open(
        QStringLiteral(
            "SELECT D.DishSN AS ItemID, D.DishName AS ItemName, M.Price AS Price,"
            " M.isMarketPrice AS IsMarketPrice, M.isPriceByUnit AS isPriceByUnit,"
            " D.Pinyinma AS Pinyinma, 'NOR' AS ItemTypeFlag, D.DishTypeSN AS ItemTypeID,"
            " 0 AS Part"
            " FROM CY_DishDetail D JOIN CY_DishDetailOfMokuanID M ON M.DishSN = D.DishSN"
            " WHERE M.isDoorTicket = 'y' AND M.MokuanID = 'JSF' AND D.isInJSF = 'y'"
            " AND D.isStop = 'n'"
            " UNION"
            " SELECT G.GoodsID, G.GoodsName, P.Price, P.IsMarketPrice, P.isPriceByUnit, G.Pinyinma,"
            " 'WAT', G.GoodsTypeID, 1"
            " FROM CK_Goods G JOIN CK_GoodsStockByWarehouse S ON S.GoodsID = G.GoodsID"
            " AND S.WarehouseID = :w"
            " JOIN CK_WaterPrice P ON P.GoodsID = G.GoodsID AND P.MokuanID = 'JSF'"
            " WHERE P.isDoorTicket = 'y' AND G.isWater = 'y' AND G.isStop = 'n'"
            " AND G.isInJSF = 'y'"
            " ORDER BY 9, 8, 1"),
        {{QStringLiteral("w"), warehouseId}});
}

// Reads the same query as openTickets into a plain list, so the result outlives the local dataset.
// No matching rows give an empty list.
QList<DoorTicket> TicketSaleLists::tickets(Db& db, const QString& warehouseId)
{
    Dataset ds(&db);
    openTickets(ds, warehouseId);
    QList<DoorTicket> out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        ds.setRow(r);
        // The values are matched to DoorTicket by position, not by name, so their order here must
        // follow that type's order. The Part column serves only the sorting and is not copied.
        out.append({ds.text(QStringLiteral("ItemID")), ds.text(QStringLiteral("ItemName")),
                    ds.money(QStringLiteral("Price")), ds.text(QStringLiteral("IsMarketPrice")),
                    ds.text(QStringLiteral("isPriceByUnit")), ds.text(QStringLiteral("Pinyinma")),
                    ds.text(QStringLiteral("ItemTypeFlag")), ds.text(QStringLiteral("ItemTypeID"))});
    }
    return out;
}

void TicketSaleLists::openPaymentKinds(Dataset& ds)
{
    // COALESCE turns a missing MokuanID into blank text. Without it the comparison with 'KF' would
    // yield NULL for such a row and the WHERE clause would drop a payment kind that belongs to no
    // module.
    ds.open(QStringLiteral(
        "SELECT CheckTypeID, CheckTypeName FROM CW_CheckoutType WHERE isStop = 'n'"
        " AND COALESCE(MokuanID, '') <> 'KF' AND isSystem IN ('n', 'y')"
        " AND CheckTypeID NOT IN ('JiCiCard', 'GuaZhang', 'KFCheck', 'IdCard')"
        " ORDER BY ShowOrder, CheckTypeID"));
}

void TicketSaleLists::openClientSources(Dataset& ds)
{
    ds.open(QStringLiteral(
        "SELECT ItemCode, ItemName FROM HR_InitData WHERE ItemTypeID = 'KLY' ORDER BY ItemCode"));
}

void TicketSaleLists::openClientTypePrices(Dataset& ds, const QString& dishSn)
{
    // Returns a row per unit for one dish. In these rows UnitID plays the part of the client type,
    // which is why addLine can later store the client type as the line's unit.
    ds.open(QStringLiteral("SELECT UnitID, Price FROM CY_DishPriceByUnit WHERE DishTypeFlag = 'NOR'"
                           " AND MokuanID = 'JSF' AND DishSN = :d ORDER BY UnitID"),
            {{QStringLiteral("d"), dishSn}});
}

// Turns a typed card number into the stored form: "12345" becomes "0000012345", two fixed zeros
// followed by the number padded to eight digits. Leading zeros in the input make no difference,
// since the text goes through a number first. Blank text, signs, letters and more than 20 digits
// give nullopt.
std::optional<QString> IdCardTicketNumber(const QString& typed)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    const QString t = typed.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong n = t.toULongLong(&ok);
    // The pattern admits 20 digits, which can exceed 64 bits; toULongLong then clears ok. The
    // second test keeps the number within 32 bits. Eight is only a minimum width, so 4294967295
    // keeps all ten digits and comes out as "004294967295".
    if (!ok || n > 4294967295ULL)
        return std::nullopt;
    return QStringLiteral("00") + QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

// ---- posting

TicketSalePosting::TicketSalePosting(Db& db, Clock& clock, TicketSaleEnv env)
    : m_db(db), m_clock(clock), m_env(std::move(env))
{
}

// Collects once what every row of a sale is stamped with. The business date and shift are taken as
// given and not checked here; sell refuses a sale when either is blank.
TicketSaleEnv TicketSalePosting::envOf(AppContext& ctx, const QString& businessDate,
                                       const QString& shiftName)
{
    TicketSaleEnv e;
    e.moduleId = ctx.moduleCode();
    // The module's own venue row, else the first.
    e.hotelId = ctx.branch()
                    .scalar(QStringLiteral("SELECT HotelID FROM Sys_System ORDER BY CASE WHEN"
                                           " MokuanID = :m THEN 0 ELSE 1 END, MokuanID LIMIT 1"),
                            {{QStringLiteral("m"), e.moduleId}})
                    .toString();
    e.machineName = ctx.machineName();
    // Goods tickets are looked up and issued from this warehouse, which is configured per machine
    // and module. It matters only for goods lines, as addLine binds it for no other kind.
    e.warehouseId =
        MachineSetting(ctx.branch(), ctx.machineName(), ctx.moduleCode(), QStringLiteral("WarehouseID"));
    Dataset& login = ctx.pubDm().qryLogin;
    // With no login row the operator's name and venue keep their initial values instead of being
    // read from a dataset without a current record.
    if (login.isOpen() && !login.isEmpty()) {
        e.operatorName = login.text(QStringLiteral("EmployeName"));
        e.operatorHotelId = login.text(QStringLiteral("HotelID"));
    }
    e.businessDate = businessDate;
    e.shiftName = shiftName;
    return e;
}

// Returns nullopt when the sale may go on, otherwise the refusal to show. The order decides which
// message the cashier sees first. Price and count may already be filled in when a later check
// refuses, so the three results count only after nullopt.
std::optional<TicketSaleOutcome> TicketSalePosting::checks(const TicketSaleInput& in, Money* price,
                                                           Money* count, Money* taken) const
{
    if (in.ticketListEmpty)
        return refused("请在项目管理中设置门票!", SaleFocus::None);
    if (in.lineKind.trimmed().isEmpty() || in.itemId.trimmed().isEmpty())
        return refused("请先选择门票!", SaleFocus::None);
    if (in.paymentText.trimmed().isEmpty() || in.paymentListEmpty)
        return refused("请选择付款方式!", SaleFocus::None);
    const bool idCard = in.kind == TicketSaleKind::IdCard;
    // An ID card sale has no typed count, so problems that would send the cursor to the count
    // field send it to the card field instead.
    const SaleFocus countFocus = idCard ? SaleFocus::CardCode : SaleFocus::Count;
    const std::optional<Money> p = TypedAmount(in.priceText);
    // Only a missing or negative price is refused here. A price of 0 passes, unless the next check
    // finds that it merely stands for a missing client type price.
    if (!p || *p < Money())
        return refused("请设置健身游乐园门票单价!", countFocus);
    // Priced per client type without a price row: the 0 shown is no price.
    if (in.lineKind == u"NOR" && in.pricedByClientType && !in.clientTypePricesShown)
        return refused("请在项目管理中设置门票单价!", SaleFocus::Price);
    *price = *p;

    // For cards the count is the number of cards read, and the count text is ignored. This keeps
    // the quantity billed equal to the number of bill rows, one per card.
    if (idCard) {
        if (in.cards.isEmpty())
            return refused("请感应ID卡门票!", SaleFocus::CardCode);
        *count = Money::fromInt(in.cards.size());
    } else {
        const char* countMessage = in.kind == TicketSaleKind::Barcode ? "请输入门票张数!"
                                                                    : "请输入销售门票张数!";
        const std::optional<Money> c = TypedAmount(in.countText);
        // A fraction of a ticket is no count: the codes and the bill would disagree.
        if (!c || *c <= Money() || !isWhole(*c))
            return refused(countMessage, SaleFocus::Count);
        *count = *c;
    }
    const std::optional<Money> t = TypedAmount(in.takenText);
    // Printed tickets need a positive amount taken, even at a price of 0. For the other kinds a
    // typed 0 is enough when nothing is due, and an empty field is caught by the comparison
    // further down.
    if (in.kind == TicketSaleKind::Printed && (!t || *t <= Money()))
        return refused("请输入实收金额!", SaleFocus::Count);
    // Must come before the multiplication below, so that price times count is worked out only for
    // values the range check has accepted.
    if (const QString range = MoneyRangeRefusal(*count, *price); !range.isEmpty()) {
        TicketSaleOutcome o;
        o.message = range;
        o.focus = countFocus;
        return o;
    }
    const Money due = price->times(*count);
    // The amounts are filled in before the refusal so the screen can show them with the message.
    // At price 30, count 2 and 50 taken, due is 60 and change is -10, and the sale is refused.
    // With the field empty the change shows as -60.
    TicketSaleOutcome shown;
    shown.due = due;
    shown.change = t.value_or(Money()) - due;
    // An empty money field counts as less than the amount due.
    if (!t || *shown.change < Money()) {
        shown.message = tsText("实收应大于等于应收!");
        shown.focus = SaleFocus::Money;
        return shown;
    }
    *taken = *t;
    return std::nullopt;
}

// Runs the whole sale and reports problems in the outcome: exceptions derived from std::exception,
// once posting has begun, become a message. Callers must look at sold, because due, change and
// even codes can be filled in for a sale that failed.
TicketSaleOutcome TicketSalePosting::sell(const TicketSaleInput& in)
{
    Money price, count, taken;
    if (std::optional<TicketSaleOutcome> refusal = checks(in, &price, &count, &taken))
        return *refusal;
    // Tested before any code is drawn, so a sale that could not be stamped with a business date
    // and shift uses up no ticket codes.
    if (const QString unstamped = unstampedRefusal(); !unstamped.isEmpty()) {
        TicketSaleOutcome out;
        out.message = unstamped;
        return out;
    }
    const Money due = price.times(count);
    TicketSaleOutcome out;
    out.due = due;
    out.change = taken - due;
    out.focus = in.kind == TicketSaleKind::IdCard ? SaleFocus::CardCode : SaleFocus::Count;
    // Read once and handed on, so the bill rows, the head and the payment of one sale agree on
    // date and time even if midnight passes meanwhile.
    const QDateTime now = m_clock.now();
    const QString tag = TicketKindTag(in.kind);
    try {
        // One row per ticket: the sale itself, each barcode code, each card.
        QStringList rooms;
        // Barcode and card sales get one row per ticket with one person each, while a printed sale
        // gets a single row carrying all its persons. Three tickets therefore make three rows of 1
        // or one row of 3, and PersonNum sums to 3 either way.
        int persons = 1;
        if (in.kind == TicketSaleKind::Barcode) {
            // Drawn before the sale, all in one statement: a failed sale leaves its codes
            // unused.
            rooms = NextTicketCodes(m_db, QStringLiteral("MP"), now.date(),
                                    int(count.units() / Money::Scale));
            out.codes = rooms;
        } else if (in.kind == TicketSaleKind::IdCard) {
            rooms = in.cards;
        } else {
            rooms << tag;
            persons = int(count.units() / Money::Scale);
        }
        Db::Transaction tx(m_db);
        // Taking the first room is valid because the checks refuse a count below one and an empty
        // card list, and a printed sale puts its tag there. The first row claims the bill key; the
        // other tickets can be written only once that key is known.
        const QString ktsn = claimBillKey(in, rooms.first(), price, persons, now);
        const QStringList more = rooms.mid(1);
        // The remaining tickets are numbered from place 2. Fewer rows written than asked for means
        // one of their keys was taken, and the throw undoes the whole bill. With a single ticket
        // the list is empty and 0 equals 0.
        if (writeBillRows(in, ktsn, 2, more, price, persons, now) != more.size())
            throw DbError(QStringLiteral("a ticket row of bill %1 exists").arg(ktsn));

        // The second key repeats the one writeBillRows gives to place 1. The bill's only item line
        // thus hangs on the first row, with the full quantity, however many ticket rows follow.
        LineContext c{in.kind, ktsn, QStringLiteral("K") + ktsn, price, in.clientType,
                      in.clientSource, in.clientTypePricesShown, QString()};
        // The sale number ends up in the line's ParentBuyItemSN: the last six characters of a
        // daily serial for barcodes, the text of the card field for cards, and blank for printed
        // tickets.
        if (in.kind == TicketSaleKind::Barcode)
            c.saleNumber = nextSerial(m_db, QStringLiteral("TMMP"), now.date(), 5).right(6);
        else if (in.kind == TicketSaleKind::IdCard)
            c.saleNumber = in.cardFieldText.trimmed();
        // Stays false for a line kind that is neither NOR nor WAT, so an unknown kind ends as a
        // failed sale and not as a bill without an item.
        bool lineWritten = false;
        if (in.lineKind == u"NOR") {
            lineWritten = AddTicketItemLine(c, in.itemId, N, count);
        } else if (in.lineKind == u"WAT") {
            // Stock is issued only after the line has been written. A goods item that has since
            // been stopped, or has no stock row in this warehouse, gives no line and so no stock
            // movement.
            lineWritten = AddTicketGoodsLine(c, in.itemId, N, count);
            if (lineWritten)
                StockOutTicketGoods(in.itemId, price, count);
        }
        if (!lineWritten) {
            out.message = tsText("销票失败!");
            return out; // the transaction rolls back
        }
        const QString cksn = writeHead(in, ktsn, due, count, now);
        writePayment(in, ktsn, cksn, due, now);
        tx.commit();
        // Set only after the commit, so neither sold nor the two bill numbers can describe a bill
        // that was rolled back.
        out.sold = true;
        out.ktsn = ktsn;
        out.cksn = cksn;
        return out;
    } catch (const std::exception& e) {
        // The transaction object lives inside the try block and is destroyed before this handler
        // runs, so the error is logged outside the transaction and not undone with the sale.
        LogCaughtError(QStringLiteral("selling a door ticket"), e);
        out.message = tsText("销票失败!");
        return out;
    }
}

// Writes the bill's first row as the way of reserving its key, and returns the key that was free.
// It must run inside the caller's transaction, otherwise a later failure would leave this row
// behind.
QString TicketSalePosting::claimBillKey(const TicketSaleInput& in, const QString& roomNumber,
                                        Money price, int persons, const QDateTime& now)
{
    // The clock gives the key; one another station took in the same millisecond is never
    // shared: the first row's second key is made of the bill key, so its insert finds the
    // key taken and the next millisecond is tried.
    QDateTime at = now;
    // Only the key moves forward; the row's date and time columns keep the original moment. If the
    // keys ending in 042 and 043 are taken, the bill gets 044, and its key runs two milliseconds
    // ahead of the clock.
    for (int attempt = 0; attempt < 1000; ++attempt, at = at.addMSecs(1)) {
        const QString ktsn = QStringLiteral("JS") + clockKey(at);
        if (writeBillRows(in, ktsn, 1, {roomNumber}, price, persons, now) == 1)
            return ktsn;
    }
    throw DbError(QStringLiteral("no free ticket bill key in 1000 milliseconds"));
}

// Inserts one row per room number and returns how many really went in; rows whose YKSN already
// exists are skipped, not raised. The caller must compare the result with the number it asked for.
// The parameter first is the place of the first row within the bill: 1 when claiming the key, 2
// for the rest.
int TicketSalePosting::writeBillRows(const TicketSaleInput& in, const QString& ktsn, int first,
                                     const QStringList& roomNumbers, Money price, int persons,
                                     const QDateTime& now)
{
    const QString tag = TicketKindTag(in.kind);
    const QString date = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.time().toString(QStringLiteral("HH:mm"));
    // Values that are the same for each row of the bill are bound once and referred to by name
    // from each row. This leaves three values of its own per row: key, room and order.
    const Params shared{
        {QStringLiteral("hotel"), m_env.hotelId},
        {QStringLiteral("m"), m_env.moduleId},
        {QStringLiteral("k"), ktsn},
        {QStringLiteral("tag"), tag},
        {QStringLiteral("name"), in.itemName},
        {QStringLiteral("bd"), m_env.businessDate},
        {QStringLiteral("t"), time},
        {QStringLiteral("d"), date},
        {QStringLiteral("op"), m_env.operatorName},
        {QStringLiteral("persons"), in.kind == TicketSaleKind::Printed ? persons : 1},
        {QStringLiteral("price"), price.toSqlValue()},
        {QStringLiteral("pos"), m_env.machineName},
        {QStringLiteral("cid"), in.payment.checkTypeId},
        {QStringLiteral("cname"), in.payment.checkTypeName},
        {QStringLiteral("shift"), m_env.shiftName},
        {QStringLiteral("source"), in.clientSource},
        {QStringLiteral("ctype"), in.clientType}};
    // Newest highest in the pending list: the bill key's clock digits, then the row's place.
    const qint64 keyOrder = ktsn.mid(2).toLongLong() * 1000;
    // A batch keeps a statement's values well under either driver's limit.
    constexpr int Batch = 100;
    // Adds up the inserted rows over all batches. A full batch binds 17 shared values plus 3 for
    // each of 100 rows, 317 in total. An empty list skips the loop and returns 0.
    int written = 0;
    for (int from = 0; from < roomNumbers.size(); from += Batch) {
        Params p = shared;
        QStringList rows;
        for (int i = from; i < std::min<int>(from + Batch, int(roomNumbers.size())); ++i) {
            // The place counts through the whole list while n starts again at 0 in each batch. Row
            // 100 of a list starting at place 2 therefore has place 102 but binds its values as
            // y0, room0 and so0.
            const int place = first + i;
            const QString n = QString::number(i - from);
            p.insert(u'y' + n, place == 1 ? QStringLiteral("K") + ktsn
                                          : QStringLiteral("K%1-%2").arg(ktsn).arg(place));
            p.insert(QStringLiteral("room") + n, roomNumbers[i]);
            // The factor of 1000 leaves room for the place below the clock digits: place 2 of a
            // key ending in 042 gives an order ending in 042002, still below the next
            // millisecond's 043001. The 18 digits fit in 64 bits.
            p.insert(QStringLiteral("so") + n, keyOrder + place);
            rows << QStringLiteral(
                        "(:hotel, :m, :k, :y%1, '3', :tag, :room%1, :tag, :name, :bd, :bd, :t,"
                        " :t, :t, :d, :d, :d, :op, :op, :persons, :price, 0, 0, 0, 0, 0, 'n',"
                        " 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'y', 'y', 'y', :pos,"
                        " :cid, :cname, :shift, 'IdCard', :source, :ctype, '', '', '', '', '',"
                        " '', '', '', '', '', '', '', '', '', '', '', :t, :so%1)")
                        .arg(n);
        }
        // The conflict clause names only YKSN, so a clash of that key shows as a lower count,
        // while other database errors still raise.
        written += m_db.exec(
            QStringLiteral(
                "INSERT INTO CY_OpenDisk (HotelID, MokuanID, KTSN, YKSN, Status, DishCardSn,"
                " RoomDetailSN, DiningRoomSN, RoomDetailName, OpenDate, CheckoutDate, OpenTime,"
                " OrderTime, LastEatTime, OrderDay, RealDate, LastEatDate, Operator, OpenRoomer,"
                " PersonNum, DepositaMoney, RoomMoney, ServerAgioRate, LowerMoney, CardValue,"
                " CardJiFen, IsSnack, IsToGo, isLock, isAddDisk, isBindItem, isHideBill,"
                " isLeaveHand, isInphase, isCancel, isBackup, isTransfer, isShengxiao, isMulKTSN,"
                " isCheckout, CurPosName, BindItemID, BindItemName, RiceMarketName, CardGroupID,"
                " CardTypeID, CardTypeName, KeyAuditMemo, KeyAuditOperator, Linkman, Phone,"
                " Memo, Deliver, DeliverTime, HandSex, BindItemTypeFlag, LeaveDateTime,"
                " HandCardCode, MemberCode, CardFaceID, CardCreateDate, CardLimitDate,"
                " PrvRealDate, RealTime, ShowOrder) VALUES %1 ON CONFLICT (YKSN) DO NOTHING")
                .arg(rows.join(u", ")),
            p);
    }
    return written;
}

// False means that no sellable dish with this number was found and nothing was written. With give
// set to y, the quantity is also entered as given away.
bool TicketSalePosting::AddTicketItemLine(const LineContext& c, const QString& itemId,
                                          const QString& give, Money quantity)
{
    return addLine(c, QStringLiteral("NOR"), itemId, give, quantity);
}

// Works like the item variant, but looks the number up among the goods with a price for the
// current module and stock in the configured warehouse.
bool TicketSalePosting::AddTicketGoodsLine(const LineContext& c, const QString& goodsId,
                                           const QString& give, Money quantity)
{
    return addLine(c, QStringLiteral("WAT"), goodsId, give, quantity);
}

// Copies the item's current settings into the line with a single INSERT ... SELECT, so looking up
// and writing are one statement. If the item was stopped or removed since the list was opened, the
// SELECT finds no row, nothing is inserted and the result is false.
bool TicketSalePosting::addLine(const LineContext& c, const QString& lineKind,
                                const QString& itemId, const QString& give, Money quantity)
{
    const bool goods = lineKind == u"WAT";
    // Columns as the item row (or for goods the price row and the goods row) holds them.
    const QString source =
        goods ? QStringLiteral(
                    "G.GoodsID, G.GoodsName, G.GoodsTypeID, G.GoodsTypeName, P.ReportTypeID,"
                    " P.isGive, P.ProducePartID, P.DlProducePartID, P.isEpiboly, P.isCpPrint,"
                    " P.isDlPrint, P.isGifts, P.isServerMoney, G.isCanCleft, P.isJoinLowerXF,"
                    " P.LowerAgioRate, G.ChengBen, P.isJiFen, P.isAttachFee, P.QxkAgioCode,"
                    " P.isSaleTc, P.SaleTcMoney, P.IsAgio, G.UnitID, 'n', 'n', 'n', '2', :w")
              : QStringLiteral(
                    "D.DishSN, D.DishName, D.DishTypeSN, D.DishTypeName, M.ReportTypeID,"
                    " M.isGive, M.ProducePartID, M.DlProducePartID, M.isEpiboly, M.isCpPrint,"
                    " M.isDlPrint, M.isGifts, M.isServerMoney, D.isCanCleft, M.isJoinLowerXF,"
                    " M.LowerAgioRate, D.Chengben, M.isJiFen, M.isAttachFee, M.QxkAgioCode,"
                    " M.isSaleTc, M.SaleTcMoney, M.isAgio, D.UnitID, M.isPriceByUnit,"
                    " M.isMarketPrice, M.isMulDemo, M.isWithOut, ''");
    // Repeats the conditions for being on sale instead of trusting the list shown earlier. Goods
    // prices are read for the running module (:m), dish settings for the fixed module 'JSF'.
    const QString from =
        goods ? QStringLiteral(
                    " FROM CK_Goods G JOIN CK_GoodsStockByWarehouse S ON S.GoodsID = G.GoodsID"
                    " AND S.WarehouseID = :w"
                    " JOIN CK_WaterPrice P ON P.GoodsID = G.GoodsID AND P.MokuanID = :m"
                    " WHERE G.GoodsID = :id AND G.isWater = 'y' AND G.isStop = 'n'"
                    " AND G.isInJSF = 'y'")
              : QStringLiteral(
                    " FROM CY_DishDetail D JOIN CY_DishDetailOfMokuanID M ON M.DishSN = D.DishSN"
                    " WHERE D.DishSN = :id AND D.isStop = 'n' AND D.isInJSF = 'y'"
                    " AND M.MokuanID = 'JSF'");
    const QDateTime now = m_clock.now();
    // The item's discount flag travels; its rate does not, since the line's money is price
    // times count and item sales must agree with the takings.
    const QString sql = QStringLiteral(
        "INSERT INTO CY_BuyDish (DishSN, DishName, DishTypeSN, DishTypeName, ReportTypeID,"
        " isCanGive, ProducePartID, DlProducePartID, isEpiboly, isCpPrint, isDlPrint, isGifts,"
        " isServerMoney, isCanCleft, isJoinLowerXF, LowerAgioRate, ChengBen, isJiFen,"
        " isAttachFee, QxkAgioCode, isSaleTc, SaleTcMoney, IsAgio, UnitID, isMulPrice,"
        " IsMarketPrice, isMulDemo, isWithOut, WarehouseID,"
        " BuyItemLsh, KTSN, YKSN, RoomDetailSN, DiningRoomSN, DishCardSn, RoomDetailName,"
        " RiceMarketName, DishTypeFlag, HotelID, MokuanID, Status, isGive, GiveNumber, Memo,"
        " Number, Price, AgioRate, ParentBuyItemSN, WaiterBanCiID, WaiterGroupID, CurPosName,"
        " Operator, BuyDishDate, BuyDishTime, CheckoutDate, BusinessDate, isTime, isCheckOut,"
        " isShowOnCMP, isReBuyItem, TimeMuch, CpPrintNumber, DlPrintNumber, DlGiveNumber,"
        " ItemCheckMoney, RealChengBen, JiCiNumber, FeeMoney, WaiterPayMoney, ShiftClockNumber,"
        " AgioMoney, RealTimeMuch, DelayTimeMuch, isTransfer, isBackup, isTeaItem, isCpOutBill,"
        " isDlOutBill, isCpPrintEd, isDlPrintEd, isToGo, isAddMemo, IsSnack, isItemOfSet,"
        " isCancel, isTePrice, isHideBill, isInphase, isCpbAudit, WaiterQiZhongFlag, isZFAudio,"
        " isZFInform, isZFPrint, isPopAlertFlg, isWaiterPay, isShiftRule, isNeedWaiter,"
        " isNeedRoom, DishMemo, KeyAuditMemo, KeyAuditOperator, SalerCode, SalerName,"
        " SvrStartTime, SvrEndTime, WaiterPzTime, NowShift, OldShift, AdminCode, AdminName,"
        " WaiterCode, WaiterName, RoomID, VipType%1)"
        " SELECT %2, :lsh, :k, :y, :tag, :tag, :tag, :caption, :shift, :kind, :hotel, :m, '0',"
        " :give, :giveN, :giveMemo, :n, :price, 1, :sale, :source, :ctype, :pos, :op, :d, :t,"
        " :bd, :bd, 'y', 'y', 'y', '0', 0,"                       // isTime .. TimeMuch
        " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"                     // CpPrintNumber .. DelayTimeMuch
        " 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n',"
        " 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n',"           // isTransfer .. isNeedRoom
        " '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''%3" // DishMemo .. VipType
        "%4 LIMIT 1");
    // Each line gets a fresh GUID as BuyItemLsh. The give parameter is reduced to y or n: for 3
    // tickets given away, Number and GiveNumber are both 3; for a normal sale GiveNumber is 0 and
    // the gift note is blank.
    Params p{{QStringLiteral("id"), itemId},
             {QStringLiteral("lsh"), NewGuidKey()},
             {QStringLiteral("k"), c.ktsn},
             {QStringLiteral("y"), c.yksn},
             {QStringLiteral("tag"), TicketKindTag(c.kind)},
             {QStringLiteral("caption"), TicketKindCaption(c.kind)},
             {QStringLiteral("shift"), m_env.shiftName},
             {QStringLiteral("kind"), lineKind},
             {QStringLiteral("hotel"), m_env.operatorHotelId},
             {QStringLiteral("m"), m_env.moduleId},
             {QStringLiteral("n"), quantity.toSqlValue()},
             {QStringLiteral("give"), give == Y ? Y : N},
             {QStringLiteral("giveN"), (give == Y ? quantity : Money()).toSqlValue()},
             {QStringLiteral("giveMemo"), give == Y ? tsText("赠送") : QString()},
             {QStringLiteral("price"), c.price.toSqlValue()},
             {QStringLiteral("sale"), c.saleNumber},
             {QStringLiteral("source"), c.clientSource},
             {QStringLiteral("ctype"), c.clientType},
             {QStringLiteral("pos"), m_env.machineName},
             {QStringLiteral("op"), m_env.operatorName},
             {QStringLiteral("d"), now.date().toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("t"), now.time().toString(QStringLiteral("HH:mm"))},
             {QStringLiteral("bd"), m_env.businessDate}};
    // The warehouse placeholder occurs only in the goods version of the statement, so the value is
    // bound only there.
    if (goods)
        p.insert(QStringLiteral("w"), m_env.warehouseId);
    // Works on a copy of the column list. The unit column is swapped for a bound parameter, not
    // for the client type's text, so that text never becomes part of the SQL. Its position must
    // stay the same, because the INSERT matches columns by order.
    QString unit = source;
    if (c.clientTypePricesShown) {
        // The client type the guest pays as names the line's unit.
        unit.replace(goods ? QStringLiteral("G.UnitID") : QStringLiteral("D.UnitID"),
                     QStringLiteral(":ctype"));
    }
    // isBindItem stays unwritten on a goods line.
    return m_db.exec(sql.arg(goods ? QString() : QStringLiteral(", isBindItem"), unit,
                             goods ? QString() : QStringLiteral(", 'n'"), from),
                     p)
           == 1;
}

// Called while the sale's transaction is open and after the line is in. Three pieces sold at 5
// leave stock with a value of 15.
void TicketSalePosting::StockOutTicketGoods(const QString& goodsId, Money price, Money quantity)
{
    // Valued at the sale's price, not the goods' average cost.
    warehouse::StockPosting(m_db, m_env.businessDate)
        .PostOutWithoutBill(goodsId, m_env.warehouseId, QStringLiteral("BTXS"), quantity,
                            price.times(quantity));
}

// Writes the bill's single head row and returns its checkout number, which the payment must carry.
// The amount due fills the item, sum and takings columns alike, with a discount rate of 1, so the
// three agree.
QString TicketSalePosting::writeHead(const TicketSaleInput& in, const QString& ktsn, Money due,
                                     Money count, const QDateTime& now)
{
    const QDate day = QDate::fromString(m_env.businessDate, QStringLiteral("yyyy-MM-dd"));
    // A business date can be filled in and still not be a date, which the earlier blank test lets
    // through. The serial below is drawn for this day, so an unreadable date has to stop the sale;
    // the throw rolls back the rows already written.
    if (!day.isValid())
        throw DbError(QStringLiteral("no business date"));
    // The serial follows the business day, not the calendar day. A sale after midnight that still
    // belongs to the previous business day continues that day's numbering.
    const QString cksn = nextSerial(m_db, QStringLiteral("JS"), day, 5);
    const QString tag = TicketKindTag(in.kind);
    const QString date = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.time().toString(QStringLiteral("HH:mm"));
    // Two dates are kept side by side: XFDateTime takes the calendar date of the sale and
    // CheckoutDate the business date. CheckTypeName joins the payment's name and the amount due
    // with a colon, and PersonNumber is the ticket count for each kind.
    m_db.exec(
        QStringLiteral(
            "INSERT INTO CY_CheckOut (CKSN, KTSN, HotelID, MokuanID, DishCardSn, DiningRoomSN,"
            " RoomDetailSN, RoomDetailName, RiceMarketName, OpenDeskTime, ItemMoney, SumMoney,"
            " RealMoney, AgioRate, CheckOutTimes, PersonNumber, XFDateTime, CheckoutDate,"
            " CheckoutTime, Operator, AgioAuditor, OpenRoomer, CurPosName, CheckTypeName,"
            " isCheckOut, IsSnack, isToGO, isAudit, isTransfer, isHideBill, isBackup,"
            " ItemJionAgioMoney, ItemGiveMoney, ItemServerMoney, ItemGiftsMoney, WaterMoney,"
            " SumChengben, ProfitMoney, ServerMoney, WaiterFeeMoney, RoomMoney, AppendMoney,"
            " LowerMoney, SleepMoney, JionAgioMoney, AgioMoney, CashAgioMoney, LtGiveMoney,"
            " AgioZsSumMoney, FillLowerMoney, DepositaMoney, ItemCheckMoney, RealMoreMoney,"
            " OutGiftsMoney, InGiftsMoney, InGiftsMoreMoney, FrmKFMoney, ReturnMoney,"
            " InvoiceMoney, FeeMoney, BillLowerMoney, BillJiFen, GiftsPageNumber,"
            " TicketPageNumber, YDPrintTimes, QianDanMoney, PaoDanMoney, JinLiCanMoney,"
            " GiveCardMoney, ItemAgioMoney, ItemAttachMoney, AgioVipType, AgioVipID, Credence,"
            " Memo, VipValueStr, AgioKaTypeID, CheckLsh, TicketPageID)"
            " VALUES (:cksn, :k, :hotel, :m, :tag, :tag, :tag, :caption, :shift, :stamp, :due,"
            " :due, :due, 1, 1, :persons, :d, :bd, :t, :op, :op, :op, :pos, :ctn, 'y', 'n', 'n',"
            " 'n', 'n', 'n', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
            " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '', '', '', '', '',"
            " '', '')"),
        {{QStringLiteral("cksn"), cksn},
         {QStringLiteral("k"), ktsn},
         {QStringLiteral("hotel"), m_env.hotelId},
         {QStringLiteral("m"), m_env.moduleId},
         {QStringLiteral("tag"), tag},
         {QStringLiteral("caption"), TicketKindCaption(in.kind)},
         {QStringLiteral("shift"), m_env.shiftName},
         {QStringLiteral("stamp"), date + u' ' + time},
         {QStringLiteral("due"), due.toSqlValue()},
         {QStringLiteral("persons"), int(count.units() / Money::Scale)},
         {QStringLiteral("d"), date},
         {QStringLiteral("bd"), m_env.businessDate},
         {QStringLiteral("t"), time},
         {QStringLiteral("op"), m_env.operatorName},
         {QStringLiteral("pos"), m_env.machineName},
         {QStringLiteral("ctn"), in.payment.checkTypeName + u':' + due.toString(2)}});
    return cksn;
}

// Returns blank text when both stamps are present, otherwise the message to show. Text made only
// of spaces counts as missing.
QString TicketSalePosting::unstampedRefusal() const
{
    return m_env.businessDate.trimmed().isEmpty() || m_env.shiftName.trimmed().isEmpty()
               ? tsText("收款记录缺少营业日期或班次,不能保存!")
               : QString();
}

void TicketSalePosting::writePayment(const TicketSaleInput& in, const QString& ktsn,
                                     const QString& cksn, Money due, const QDateTime& now)
{
    // Repeats the test made at the start of sell, so this method keeps its own rule whoever calls
    // it. A throw here, before the commit, also takes back the head and the lines.
    if (const QString refusal = unstampedRefusal(); !refusal.isEmpty())
        throw DbError(refusal);
    // Records the amount due, not the money handed over: for 60 due and 100 taken the payment is
    // 60, and the 40 of change is only shown, not stored. CheckDate is the business date, while
    // CheckoutTime holds the real date and time.
    m_db.exec(
        QStringLiteral(
            "INSERT INTO CY_CheckOutDetail (CheckOutDetailID, HotelID, KTSN, CKSN, Operator, KeyOperator,"
            " CheckTypeID, CheckTypeName, RealMoney, CheckDate, RiceMarketName, CheckoutTime,"
            " MokuanID, CurPosName, isGzCheck, isHideBill, isBackup, isTransfer, VipPriorValue,"
            " VipNextValue, BillJiFen, GzCheckMoney, VipType, VipID, AttachVipID, GzCheckDate,"
            " GzCheckOperator, RoomDetailSN, YSDH, BankLsh, Memo)"
            " VALUES (:id, :hotel, :k, :cksn, :op, :op, :cid, :cname, :due, :bd, :shift, :stamp, :m,"
            " :pos, 'n', 'n', 'n', 'n', 0, 0, 0, 0, '', '', '', '', '', '', '', '', '')"),
        {{QStringLiteral("id"), NewGuidKey()},
         {QStringLiteral("hotel"), m_env.hotelId},
         {QStringLiteral("k"), ktsn},
         {QStringLiteral("cksn"), cksn},
         {QStringLiteral("op"), m_env.operatorName},
         {QStringLiteral("cid"), in.payment.checkTypeId},
         {QStringLiteral("cname"), in.payment.checkTypeName},
         {QStringLiteral("due"), due.toSqlValue()},
         {QStringLiteral("bd"), m_env.businessDate},
         {QStringLiteral("shift"), m_env.shiftName},
         {QStringLiteral("stamp"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
         {QStringLiteral("m"), m_env.moduleId},
         {QStringLiteral("pos"), m_env.machineName}});
}

} // namespace korvane
