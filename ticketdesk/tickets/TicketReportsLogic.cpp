#include "TicketReportsLogic.h"

namespace korvane {

void openVisitorFlow(Dataset& qryFlux, Db& db, const QString& from, const QString& to)
{
    qryFlux.setDb(&db);
    qryFlux.open(QStringLiteral("SELECT CheckoutDate, SUM(PersonNum) AS PersonNum FROM CY_OpenDisk "
                                "WHERE MokuanID = 'JSF' AND isCancel = 'n' "
                                "AND CheckoutDate >= :f AND CheckoutDate <= :t "
                                "GROUP BY CheckoutDate ORDER BY CheckoutDate"),
                 {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}});
}

QString openItemSales(Dataset& RptHead, Db& db, const ItemSalesFilter& f)
{
    const bool byType = f.grouping == ItemSalesFilter::Grouping::ItemType;
    const QString group = byType ? QStringLiteral("b.DishTypeName") : QStringLiteral("k.KeMuName");
    QString sql = QStringLiteral("SELECT ") + group + (byType ? QString() : QStringLiteral(" AS KeMuName")) +
                  QStringLiteral(", b.DishSN, b.DishName, b.UnitID, "
                                 "SUM(b.Number) AS SumNumber, "
                                 "SUM(b.Price * b.Number) AS TotalMoney, "
                                 "SUM(COALESCE(b.GiveNumber, 0) * b.Price) AS GiveMoney, "
                                 "SUM(b.Price * (b.Number - COALESCE(b.GiveNumber, 0)) * "
                                 "(1 - COALESCE(b.AgioRate, 1))) AS AgioMoney, "
                                 "SUM(b.Price * (b.Number - COALESCE(b.GiveNumber, 0)) * "
                                 "COALESCE(b.AgioRate, 1)) AS RealMoney");
    if (!byType)
        sql += QStringLiteral(", SUM(b.ChengBen * b.Number) AS CostMoney");
    sql += QStringLiteral(" FROM CY_BuyDish b");
    if (!byType)
        sql += QStringLiteral(" JOIN CW_CwKm k ON k.KeMuTreeID = b.ReportTypeID");
    sql += QStringLiteral(" WHERE b.isCancel = 'n' AND b.MokuanID = 'JSF' AND b.isCheckOut = 'y' "
                          "AND b.isItemOfSet = 'n' AND b.CheckoutDate >= :f AND b.CheckoutDate <= :t");
    Params p{{QStringLiteral("f"), f.from}, {QStringLiteral("t"), f.to}};
    const QString pos = f.posName.trimmed();
    if (!pos.isEmpty()) {
        sql += QStringLiteral(" AND b.CurPosName = :pos");
        p.insert(QStringLiteral("pos"), pos);
    }
    sql += QStringLiteral(" GROUP BY ") + group +
           QStringLiteral(", b.DishSN, b.DishName, b.UnitID ORDER BY ") + group +
           QStringLiteral(", b.DishSN, b.DishName, b.UnitID");
    RptHead.setDb(&db);
    RptHead.open(sql, p);
    return QStringLiteral("日期:") + f.from + QStringLiteral(" 至 ") + f.to;
}

} // namespace korvane
