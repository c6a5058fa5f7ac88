/*
 * Supplies the data of the stock windows and runs the production-department costing. The stock
 * lists share one SQL fragment that limits rows to warehouses whose company code begins with the
 * operator's. Recipe consumption is booked by ItemToGoodsCleft, which both the stock update and
 * the cost run call before anything that depends on it. Failures of these runs come back as text,
 * with an empty string meaning success, so callers must check the result.
 */
#include "StockViewsLogic.h"

#include "StockPosting.h"
#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/ErrorLog.h"
#include "services/TextServices.h"
#include "ui/GoodsPickersLogic.h"

#include <QDate>

namespace korvane::warehouse {

namespace {

// Used both to store SysDate and to parse it back, so a change here would make startDate() reject
// the value already stored.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// The stock rows of the warehouses of the operator's companies.
const QString kOwnStock =
    QStringLiteral(" FROM CK_GoodsStockByWarehouse s"
                   " JOIN CK_Warehouse w ON w.WarehouseID = s.WarehouseID"
                   " JOIN CK_Goods g ON g.GoodsID = s.GoodsID"
                   " WHERE SUBSTR(w.HotelID, 1, :HotelLen) = :HotelID");

} // namespace

// The result is bound together with its length in kOwnStock: code 001 gives length 3 and so
// matches warehouses of company 00102 but not of 002.
QString operatorHotelId(AppContext& ctx)
{
    const Dataset& l = ctx.pubDm().qryLogin;
    return l.isOpen() && l.hasField(QStringLiteral("HotelID"))
               ? EmptyIfNull(l.text(QStringLiteral("HotelID")))
               : QStringLiteral("");
}

StockViewsLogic::StockViewsLogic(AppContext& ctx) : m_ctx(ctx), m_db(ctx.branch()) {}

// Runs one statement twice, with a different condition in place of %1. With HighNumber 100 and
// LowerNumber 20, a total of 120 is in upper and 15 in lower, while exactly 100 or 20 is in
// neither. A null limit never matches. The totals cover all warehouses, not just those of the
// operator's companies.
void StockViewsLogic::openAlerts(Dataset& upper, Dataset& lower)
{
    const QString sql =
        QStringLiteral("SELECT g.*, t.SumRealNumber FROM CK_Goods g"
                       " JOIN (SELECT GoodsID, SUM(RealNumber) AS SumRealNumber"
                       " FROM CK_GoodsStockByWarehouse GROUP BY GoodsID) t ON t.GoodsID = g.GoodsID"
                       " WHERE t.SumRealNumber %1 ORDER BY g.GoodsID");
    upper.setDb(&m_db);
    upper.open(sql.arg(QStringLiteral("> g.HighNumber")));
    lower.setDb(&m_db);
    lower.open(sql.arg(QStringLiteral("< g.LowerNumber")));
}

// The two steps fail in different ways: the recount throws, while the split returns false and
// leaves its text in lastError(). A failed recount ends the update, so no consumption is booked
// after it.
QString StockViewsLogic::bringStockUpToDate(bool recount)
{
    ItemToGoodsCleft cleft(m_db);
    if (recount) {
        try {
            cleft.RecountGoodsStock();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("recounting the goods stock"), e);
            return CaughtErrorText(e);
        }
    }
    if (!cleft.SplitSoldItemsToGoods(m_ctx.clock().today().toString(kDay)))
        return cleft.lastError();
    return {};
}

void StockViewsLogic::openStockByGoods(Dataset& list, const QString& typeCode)
{
    const QString hotel = operatorHotelId(m_ctx);
    list.setDb(&m_db);
    list.open(QStringLiteral("SELECT g.GoodsID, g.GoodsName, g.UnitID, g.NowAvgPrice,"
                             " SUM(s.RealNumber) AS SumRealNumber,"
                             " g.NowAvgPrice * SUM(s.RealNumber) AS SumMoney, g.isGoodsCleft") +
                  kOwnStock +
                  QStringLiteral(" AND g.GoodsTypeID LIKE :Type ESCAPE '!'"
                                 " GROUP BY g.GoodsID, g.GoodsName, g.UnitID, g.NowAvgPrice,"
                                 " g.isGoodsCleft HAVING SUM(s.RealNumber) <> 0 ORDER BY g.GoodsID"),
              {{QStringLiteral("HotelLen"), int(hotel.size())},
               {QStringLiteral("HotelID"), hotel},
               {QStringLiteral("Type"), LikeLiteral(typeCode) + u'%'}});
}

// One row per goods and warehouse, without totals. Stock of 5 and -5 in two warehouses therefore
// gives two rows here, although the list by goods omits those goods.
void StockViewsLogic::openStockByWarehouse(Dataset& list, const QString& warehousePrefix)
{
    const QString hotel = operatorHotelId(m_ctx);
    list.setDb(&m_db);
    list.open(QStringLiteral("SELECT g.GoodsID, g.GoodsName, g.GoodsTypeID, g.GoodsTypeName,"
                             " g.UnitID, g.NowAvgPrice, s.RealNumber,"
                             " g.NowAvgPrice * s.RealNumber AS NowSumMoney, g.isGoodsCleft,"
                             " s.WarehouseID") +
                  kOwnStock +
                  QStringLiteral(" AND s.WarehouseID LIKE :Prefix ESCAPE '!' AND s.RealNumber <> 0"
                                 " ORDER BY g.GoodsID, s.WarehouseID"),
              {{QStringLiteral("HotelLen"), int(hotel.size())},
               {QStringLiteral("HotelID"), hotel},
               {QStringLiteral("Prefix"), LikeLiteral(warehousePrefix) + u'%'}});
}

QList<OrgNode> StockViewsLogic::warehouseTree()
{
    return GoodsPickersLogic(m_db).LoadWarehouseTree(operatorHotelId(m_ctx));
}

// Not limited to the operator's companies. The nodes are marked as no branch, which makes
// addOrgItems store their code, so they can be chosen like other warehouses.
QList<OrgNode> StockViewsLogic::productionWarehouses()
{
    QList<OrgNode> nodes;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT WarehouseID, WarehouseName FROM CK_Warehouse"
                                            " WHERE isProducePartCK = 'y' ORDER BY WarehouseID"));
    while (q.next())
        nodes.append({q.value(1).toString(), q.value(0).toString(), false, {}});
    return nodes;
}

// Both texts must match, ignoring case, and may stand anywhere in the field.
bool StockViewsLogic::passes(const Dataset& list, int row, const QString& code,
                             const QString& name)
{
    return list.valueAt(row, QStringLiteral("GoodsID")).toString().contains(code, Qt::CaseInsensitive) &&
           list.valueAt(row, QStringLiteral("GoodsName")).toString().contains(name, Qt::CaseInsensitive);
}

CostRunLogic::CostRunLogic(AppContext& ctx) : m_ctx(ctx), m_db(ctx.branch()) {}

// The stored end is proposed unchanged, not the day after it. Without a readable date, a run on 31
// March would start at 1 March.
QDate CostRunLogic::startDate()
{
    const QDate stored = QDate::fromString(
        m_db.scalar(QStringLiteral("SELECT SysDate FROM Sys_System WHERE MokuanID = 'CY'")).toString(),
        kDay);
    return stored.isValid() ? stored : m_ctx.clock().today().addDays(-30);
}

// Today itself is allowed. The caller must ask this before run(), which accepts the dates as
// given.
QString CostRunLogic::refusal(const QDate& end) const
{
    return end > m_ctx.clock().today() ? QStringLiteral("结束日期不能大于当前日期!") : QString();
}

QString CostRunLogic::run(const QDate& start, const QDate& end)
{
    ItemToGoodsCleft cleft(m_db);
    // The || stops at the first failure, so costs are never calculated on consumption that could
    // not be booked. The split takes just the end date; the costing takes the whole period.
    if (!cleft.SplitSoldItemsToGoods(end.toString(kDay)) ||
        !cleft.CostSoldItems(start.toString(kDay), end.toString(kDay)))
        return cleft.lastError();
    // SysDate moves last, so a failed run leaves the previous start date in place. An error while
    // storing it is also returned as a failure, although the costing itself has finished by then.
    try {
        m_db.exec(QStringLiteral("UPDATE Sys_System SET SysDate = :d WHERE MokuanID = 'CY'"),
                  {{QStringLiteral("d"), end.toString(kDay)}});
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("storing the end of the cost run"), e);
        return CaughtErrorText(e);
    }
    return {};
}

} // namespace korvane::warehouse
