/*
 * Opens the data behind two ticket office reports: visitors per day and sales per item. Each
 * function builds one grouped query, binds the period as parameters and leaves the rows in the
 * caller's data set. Both cover module JSF only, leave out cancelled rows and include the first
 * and the last day.
 */
#include "TicketReportsLogic.h"

namespace korvane {

void openVisitorFlow(Dataset& qryFlux, Db& db, const QString& from, const QString& to)
{
    qryFlux.setDb(&db);
    // A day without matching rows gives no row at all, not a row with zero.
    qryFlux.open(QStringLiteral("SELECT CheckoutDate, SUM(PersonNum) AS PersonNum FROM CY_OpenDisk "
                                "WHERE MokuanID = 'JSF' AND isCancel = 'n' "
                                "AND CheckoutDate >= :f AND CheckoutDate <= :t "
                                "GROUP BY CheckoutDate ORDER BY CheckoutDate"),
                 {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}});
}

QString openItemSales(Dataset& RptHead, Db& db, const ItemSalesFilter& f)
{
    const bool byType = f.grouping == ItemSalesFilter::Grouping::ItemType;
    QString where = QStringLiteral(
        " WHERE b.isCancel = 'n' AND b.MokuanID = 'JSF' AND b.isCheckOut = 'y' "
        "AND b.isItemOfSet = 'n' AND b.CheckoutDate >= :f AND b.CheckoutDate <= :t");
    // The parameters grow along with the conditions: :pos is bound only when its condition is
    // added.
    Params p{{QStringLiteral("f"), f.from}, {QStringLiteral("t"), f.to}};
    const QString pos = f.posName.trimmed();
    if (!pos.isEmpty()) {
        where += QStringLiteral(" AND b.CurPosName = :pos");
        p.insert(QStringLiteral("pos"), pos);
    }
    // Both groupings share these sums. With price 10, number 5, 1 given away and a rate of 0.8,
    // TotalMoney is 50, GiveMoney 10, AgioMoney 10 × 4 × 0.2 = 8 and RealMoney 32, so the last
    // three add up to the first. A NULL gift count is taken as 0 and a NULL rate as 1, that is, no
    // discount.
    const QString sums = QStringLiteral(
        "SUM(b.Number) AS SumNumber, "
        "SUM(b.Price * b.Number) AS TotalMoney, "
        "SUM(COALESCE(b.GiveNumber, 0) * b.Price) AS GiveMoney, "
        "SUM(b.Price * (b.Number - COALESCE(b.GiveNumber, 0)) * "
        "(1 - COALESCE(b.AgioRate, 1))) AS AgioMoney, "
        "SUM(b.Price * (b.Number - COALESCE(b.GiveNumber, 0)) * "
        "COALESCE(b.AgioRate, 1)) AS RealMoney");
    QString sql;
    if (byType) {
        // The type name stands on the line itself, so no join is needed. This form has no
        // CostMoney column, unlike the one by category.
        sql = QStringLiteral("SELECT b.DishTypeName, b.DishSN, b.DishName, b.UnitID, ") + sums +
              QStringLiteral(" FROM CY_BuyDish b") + where +
              QStringLiteral(" GROUP BY b.DishTypeName, b.DishSN, b.DishName, b.UnitID "
                             "ORDER BY b.DishTypeName, b.DishSN, b.DishName, b.UnitID");
    } else {
        // The lines are summed per category key in one scan and only those few sums meet
        // the category names: joined first, the planner carried every line through the
        // join and sorted them all by name. Two keys of one name still add up as one row.
        sql = QStringLiteral(
                  "SELECT k.KeMuName AS KeMuName, a.DishSN, a.DishName, a.UnitID, "
                  "SUM(a.SumNumber) AS SumNumber, SUM(a.TotalMoney) AS TotalMoney, "
                  "SUM(a.GiveMoney) AS GiveMoney, SUM(a.AgioMoney) AS AgioMoney, "
                  "SUM(a.RealMoney) AS RealMoney, SUM(a.CostMoney) AS CostMoney FROM "
                  "(SELECT b.ReportTypeID, b.DishSN, b.DishName, b.UnitID, ") +
              sums + QStringLiteral(", SUM(b.ChengBen * b.Number) AS CostMoney FROM CY_BuyDish b") +
              where +
              QStringLiteral(" GROUP BY b.ReportTypeID, b.DishSN, b.DishName, b.UnitID) a "
                             "JOIN CW_CwKm k ON k.KeMuTreeID = a.ReportTypeID "
                             "GROUP BY k.KeMuName, a.DishSN, a.DishName, a.UnitID "
                             "ORDER BY k.KeMuName, a.DishSN, a.DishName, a.UnitID");
    }
    RptHead.setDb(&db);
    RptHead.open(sql, p);
    // The caption repeats the dates just as they were passed in; the rows themselves are in
    // RptHead.
    return QStringLiteral("日期:") + f.from + QStringLiteral(" 至 ") + f.to;
}

} // namespace korvane
