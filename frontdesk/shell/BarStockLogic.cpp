/*
 * Builds and runs the bar's stock and sales statements on the branch database. Both classes are
 * handed the window's datasets by reference, point them at the branch in the constructor and
 * reopen them on each request, so a grid bound to one shows the latest result. Lists for trees and
 * choices come back as plain values instead. The datasets and the context must outlive the logic
 * object, which keeps references to them.
 */
#include "BarStockLogic.h"

#include "app/AppContext.h"

namespace korvane {

void BarStockLogic::openBars(Dataset& bars)
{
    bars.open(QStringLiteral("SELECT WarehouseID, WarehouseName FROM CK_Warehouse WHERE "
                             "isProducePartCK = 'n' ORDER BY WarehouseID"));
}

BarStockLogic::BarStockLogic(AppContext& ctx, Dataset& qryStock) : m_ctx(ctx), m_stock(qryStock)
{
    m_stock.setDb(&ctx.branch());
}

QList<BarStockLogic::TypeNode> BarStockLogic::goodsTypes()
{
    QList<TypeNode> out;
    QSqlQuery q = m_ctx.branch().query(QStringLiteral(
        "SELECT GoodsTypeID, GoodsTypeName FROM CK_GoodsType WHERE TypeFlag = 'YJL'"
        " AND LENGTH(GoodsTypeID) > 4 AND isStop = 'n' ORDER BY ShowOrder, GoodsTypeID"));
    while (q.next()) {
        const QString name = q.value(1).toString();
        // A name of nothing but spaces would give a tree node without a readable caption, so such
        // a type is left out; a kept name is passed on untrimmed.
        if (!name.trimmed().isEmpty())
            out.append({q.value(0).toString(), name});
    }
    return out;
}

// RealNumber <> 0 keeps negative stock in the list: -2 pieces at a price of 5 give a NowSumMoney
// of -10. The inner join drops stock rows whose goods is not in CK_Goods.
void BarStockLogic::listType(const QString& warehouseId, const QString& typeId)
{
    m_stock.open(
        QStringLiteral("SELECT G.GoodsID, G.GoodsName, G.UnitID, S.RealNumber, G.Price,"
                       " G.Price * S.RealNumber AS NowSumMoney, G.GoodsTypeName"
                       " FROM CK_GoodsStockByWarehouse S JOIN CK_Goods G ON G.GoodsID = S.GoodsID"
                       " WHERE G.isWater = 'y' AND S.WarehouseID = :w AND S.RealNumber <> 0"
                       " AND G.GoodsTypeID = :t ORDER BY G.GoodsID"),
        {{QStringLiteral("w"), warehouseId}, {QStringLiteral("t"), typeId}});
}

BarSalesLogic::BarSalesLogic(AppContext& ctx, Dataset& qrySum, Dataset& qryDetail)
    : m_ctx(ctx), m_sum(qrySum), m_detail(qryDetail)
{
    m_sum.setDb(&ctx.branch());
    m_detail.setDb(&ctx.branch());
}

QList<BarSalesLogic::Bar> BarSalesLogic::bars()
{
    QList<Bar> out;
    QSqlQuery q =
        m_ctx.branch().query(QStringLiteral("SELECT WarehouseID, WarehouseName FROM CK_Warehouse"
                                            " WHERE isProducePartCK = 'n' ORDER BY WarehouseID"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

void BarSalesLogic::query(const Filter& f)
{
    // Conditions from fixed fragments; every value is bound.
    QString where =
        QStringLiteral(" WHERE isCancel = 'n' AND DishTypeFlag = 'WAT' AND CheckoutDate >= :d1"
                       " AND CheckoutDate <= :d2 AND MokuanID = :m");
    // One condition text and one parameter set serve both statements below, so the sums and the
    // lines cover the same rows.
    Params p{{QStringLiteral("d1"), f.fromDate},
             {QStringLiteral("d2"), f.toDate},
             {QStringLiteral("m"), m_ctx.moduleCode()}};
    if (!f.warehouseId.isEmpty()) {
        where += QStringLiteral(" AND WarehouseID = :w");
        p.insert(QStringLiteral("w"), f.warehouseId);
    }
    if (!f.operatorName.trimmed().isEmpty()) {
        where += QStringLiteral(" AND Operator = :op");
        p.insert(QStringLiteral("op"), f.operatorName.trimmed());
    }
    // Settled::All adds no condition, so open and settled lines are both counted.
    if (f.settled == Settled::Yes)
        where += QStringLiteral(" AND isCheckOut = 'y'");
    else if (f.settled == Settled::No)
        where += QStringLiteral(" AND isCheckOut = 'n'");
    // Name and unit are part of the group: 3 bottles and 2 boxes of one DishSN make two rows, not
    // a sum of 5.
    m_sum.open(
        QStringLiteral(
            "SELECT DishSN, DishName, UnitID, SUM(Number) AS SaleNumber FROM CY_BuyDish") +
            where +
            QStringLiteral(" GROUP BY DishSN, DishName, UnitID ORDER BY DishSN, DishName, UnitID"),
        p);
    m_detail.open(
        QStringLiteral("SELECT isCheckOut, isGive, DishSN, DishName, UnitID, Number, Price,"
                       " SalerName, RoomDetailSN, DishCardSn, Operator, BuyDishDate, BuyDishTime,"
                       " CurPosName, Memo FROM CY_BuyDish") +
            where + QStringLiteral(" ORDER BY DishSN, ShowOrder"),
        p);
}

} // namespace korvane
