/*
 * Fills, checks, saves and posts requests for goods. The three classes extend StockBillLogic,
 * whose values for a new header or line are filled in first and then overwritten where a request
 * differs. A bar's request is stamped when shown and checked before saving; a head-office request
 * is created and saved by one class, while another stamps it when shown, takes its receiving place
 * and posts it to stock. The refusal methods return the text to show, or an empty string to let
 * the action go on.
 */
#include "RequestBillsLogic.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "db/ErrorLog.h"

namespace korvane::warehouse {

namespace {

// Turns a whole quantity into Money's SQL value, the form in which the line quantities below are
// set.
QVariant sqlQuantity(int n)
{
    return Money::fromInt(n).toSqlValue();
}

} // namespace

// ---- bar replenishment

void ReplenishAuditLogic::stampShownBill()
{
    // Each showing of an open request overwrites the stamp, so it names the last operator to open
    // it. At five past two in the afternoon BzAddress becomes 14:05.
    if (!hasBill() || isAudited())
        return;
    setHeader({{QStringLiteral("LinkOperator"), operatorValue(QStringLiteral("EmployeName"))},
               {QStringLiteral("BzDate"), today()},
               {QStringLiteral("BzAddress"),
                ctx().clock().now().toString(QStringLiteral("HH:mm"))}});
}

// One missing item is reported at a time, the warehouse before the approver.
QString ReplenishAuditLogic::saveRefusal()
{
    if (headerText("WarehouseName").isEmpty())
        return QStringLiteral("请选择调出仓库!");
    if (headerText("Auditor").isEmpty())
        return QStringLiteral("请输入批准人!");
    return {};
}

// The zero is set after the base has filled the line, so it stands whatever the base put there.
void ReplenishAuditLogic::fillNewLine(const QVariantMap& goods)
{
    StockBillLogic::fillNewLine(goods);
    // Nothing moves until the keeper enters an approved quantity.
    lines().setValue(QStringLiteral("LinkNumber"), sqlQuantity(0));
}

// ---- head-office request

void GoodsRequestLogic::fillNewHeader()
{
    StockBillLogic::fillNewHeader();
    const QString hotel = operatorValue(QStringLiteral("HotelID"));
    const QString hotelName = operatorValue(QStringLiteral("HotelName"));
    // The clock is read once, so delivery and request times come from the same moment. A request
    // made at 09:15 on the last day of a month asks for delivery at 09:15 on the first of the
    // next, as addDays carries over the month's end.
    const QDateTime now = ctx().clock().now();
    const QString empty = QStringLiteral("");
    setHeader({{QStringLiteral("BzOperator"), operatorValue(QStringLiteral("EmployeName"))},
               {QStringLiteral("ProviderID"), QStringLiteral("000")},
               {QStringLiteral("ProviderName"), QStringLiteral("总公司")},
               {QStringLiteral("DepartmentSN"), hotel},
               {QStringLiteral("DepartmentName"), hotelName},
               {QStringLiteral("BzDate"),
                now.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                    now.toString(QStringLiteral("HH:mm"))},
               {QStringLiteral("BzAddress"), hotelName + QStringLiteral("仓库处")},
               {QStringLiteral("BzPhone"), empty},
               {QStringLiteral("LimitDate"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
               {QStringLiteral("Auditor"), empty},
               {QStringLiteral("AuditDate"), empty}});
}

// One unit is asked for until the user changes it, and nothing counts as received yet.
void GoodsRequestLogic::fillNewLine(const QVariantMap& goods)
{
    StockBillLogic::fillNewLine(goods);
    lines().setValue(QStringLiteral("BillMemo"), QStringLiteral("FDSQ"));
    lines().setValue(QStringLiteral("RealNumber"), sqlQuantity(0));
    lines().setValue(QStringLiteral("LinkNumber"), sqlQuantity(1));
}

bool GoodsRequestLogic::saveRequest()
{
    try {
        // Pending edits are posted before the lines are stamped, so a line just typed gets its
        // stamp too.
        writeBill([this] {
            postPending();
            engine().StampBillLines(header().text(QStringLiteral("BillID")),
                                    header().text(QStringLiteral("HotelID")));
        });
        return true;
    } catch (const BillAudited&) {
        // Handlers are tried in order, so this one must stay ahead of DbError: a request received
        // meanwhile has to reach the caller and not pass for an ordinary failed save.
        throw;
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving goods request %1")
                           .arg(header().text(QStringLiteral("BillID"))),
                       e);
        return false;
    }
}

// ---- head-office receipt

void GoodsReceiptLogic::stampShownBill()
{
    if (!hasBill() || isAudited())
        return;
    setHeader({{QStringLiteral("Auditor"), operatorValue(QStringLiteral("EmployeName"))},
               {QStringLiteral("AuditDate"), today()}});
}

// If setPlace refuses, the old mark stays with the old place, so the two cannot drift apart.
bool GoodsReceiptLogic::setReceivingPlace(const QString& code, const QString& name,
                                          bool production)
{
    if (!setPlace(QString(), code, name))
        return false;
    // The mark follows the place last chosen.
    header().setValue(QStringLiteral("isProduce"),
                      production ? QStringLiteral("CPBM") : QStringLiteral("n"));
    return true;
}

// Only the goods picker has to wait for provider and warehouse; goods added any other way pass at
// once.
QString GoodsReceiptLogic::addGoodsRefusal(bool picker) const
{
    if (!picker)
        return {};
    if (headerText("ProviderName").isEmpty())
        return QStringLiteral("请选择供应商!");
    if (headerText("WarehouseName").isEmpty())
        return QStringLiteral("请选择进货仓!");
    return {};
}

QString GoodsReceiptLogic::saveRefusal()
{
    if (headerText("WarehouseName").isEmpty())
        return QStringLiteral("请选择进货仓!");
    return {};
}

// A line added at the receipt was not part of the request, so its asked quantity is 0.
void GoodsReceiptLogic::fillNewLine(const QVariantMap& goods)
{
    StockBillLogic::fillNewLine(goods);
    lines().setValue(QStringLiteral("BillMemo"), QStringLiteral("FDSQ"));
    lines().setValue(QStringLiteral("LinkNumber"), sqlQuantity(0));
}

void GoodsReceiptLogic::postStock(StockPosting& engine)
{
    // The receipt's own flags go with the audit mark in one conditional write, so a
    // second station auditing the same receipt fails before anything is posted.
    setHeader({{QStringLiteral("isTransfer"), QStringLiteral("n")}});
    // Posted with direction "in": the goods enter the place held in the header.
    engine.PostStockBill(header(), QStringLiteral("in"));
}

} // namespace korvane::warehouse
