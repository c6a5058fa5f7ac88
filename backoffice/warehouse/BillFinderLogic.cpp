/*
 * Turns the chosen conditions into one SELECT over bill headers joined with their lines, and
 * supplies the lists the conditions are picked from. The SQL text is put together from fixed
 * pieces, while every value the user typed or chose goes in as a bound parameter. An empty
 * condition adds nothing to the WHERE clause. The kind names offered for choice are resolved to
 * BillType codes through the table behind billKinds(), so the two sets of names have to agree.
 */
#include "BillFinderLogic.h"

#include "BillKind.h"
#include "services/TextServices.h"

namespace korvane::warehouse {

// Each name has to equal a BillKind name exactly. One that matches no kind gives an empty code
// list, and find would then drop the condition and list every kind.
QStringList BillFinderLogic::kindNames()
{
    return {QString(),
            QStringLiteral("订单"),
            QStringLiteral("采购单"),
            QStringLiteral("直拨单"),
            QStringLiteral("退货单"),
            QStringLiteral("领料单"),
            QStringLiteral("退料单"),
            QStringLiteral("调拨单"),
            QStringLiteral("盘点单"),
            QStringLiteral("报损单"),
            QStringLiteral("消耗单"),
            QStringLiteral("调价单"),
            QStringLiteral("吧台补货"),
            QStringLiteral("总店配送"),
            QStringLiteral("分店调拨")};
}

QStringList BillFinderLogic::billTypesOf(const QString& kindName)
{
    QStringList codes;
    if (kindName.isEmpty())
        return codes;
    // Both directions of a branch transfer share one entry.
    for (const BillKind& k : billKinds())
        if (k.name == kindName)
            codes << k.code;
    return codes;
}

QString BillFinderLogic::reportCodeOf(const QString& billType)
{
    // Both directions print the branch-transfer template, as their editor does.
    return billType == u"FDBR" || billType == u"FDBC" ? QStringLiteral("FDDB") : billType;
}

// One row comes back per bill line, with the header's values repeated on each; a bill without
// lines does not appear because of the inner join. Both ends of the date range are included.
void BillFinderLogic::find(Dataset& lines, const BillFindConditions& c)
{
    QString sql = QStringLiteral(
        "SELECT A.BillID, A.YsBillID, B.GoodsID, B.GoodsName, B.UnitID, B.Price, B.RealNumber,"
        " B.SumMoney, A.CreateDate, A.BillType, A.BillMemo, A.WarehouseName, A.Auditor"
        " FROM CK_GoodsChange A JOIN CK_GoodsChangeDetail B ON B.BillID = A.BillID"
        " WHERE A.CreateDate >= :From AND A.CreateDate <= :To");
    Params p{{QStringLiteral("From"), c.from.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("To"), c.to.toString(QStringLiteral("yyyy-MM-dd"))}};
    // Adds the condition and its value together, so no placeholder is left without a parameter.
    const auto add = [&](const QString& condition, const QString& name, const QVariant& value) {
        sql += QStringLiteral(" AND ") + condition;
        p.insert(name, value);
    };
    // The % is appended after LikeLiteral has handled the typed text, so it stays a wildcard and
    // the match is on the beginning of the code or name.
    const QString goods = c.goods.trimmed();
    if (!goods.isEmpty())
        add(QStringLiteral("(B.GoodsID LIKE :Goods ESCAPE '!' OR B.GoodsName LIKE :Goods"
                           " ESCAPE '!')"),
            QStringLiteral("Goods"), LikeLiteral(goods) + u'%');
    if (!c.goodsType.isEmpty())
        add(QStringLiteral("B.GoodsTypeID = :Type"), QStringLiteral("Type"), c.goodsType);
    if (!c.provider.isEmpty())
        add(QStringLiteral("A.ProviderID = :Provider"), QStringLiteral("Provider"), c.provider);
    // A transfer names two places, so the chosen department may be either the bill's own warehouse
    // or the receiving one.
    if (!c.department.isEmpty())
        add(QStringLiteral("(A.WarehouseID = :Part OR A.InWarehouseID = :Part)"),
            QStringLiteral("Part"), c.department);
    if (!c.auditor.trimmed().isEmpty())
        add(QStringLiteral("A.Auditor = :Auditor"), QStringLiteral("Auditor"), c.auditor.trimmed());
    if (!c.originalBillId.trimmed().isEmpty())
        add(QStringLiteral("A.YsBillID = :YsBillID"), QStringLiteral("YsBillID"),
            c.originalBillId.trimmed());
    if (!c.billId.trimmed().isEmpty())
        add(QStringLiteral("A.BillID = :BillID"), QStringLiteral("BillID"), c.billId.trimmed());
    if (c.status != BillFindConditions::Status::All)
        add(QStringLiteral("A.isAudit = :Audit"), QStringLiteral("Audit"),
            c.status == BillFindConditions::Status::Audited ? QStringLiteral("y")
                                                            : QStringLiteral("n"));
    // An IN list needs one placeholder per code. "分店调拨" gives FDBR and FDBC, hence "IN (:Kind0,
    // :Kind1)"; "采购单" gives only CG and ":Kind0".
    const QStringList types = billTypesOf(c.kind);
    if (!types.isEmpty()) {
        QStringList names;
        for (int i = 0; i < types.size(); ++i) {
            names << QStringLiteral(":Kind%1").arg(i);
            p.insert(QStringLiteral("Kind%1").arg(i), types[i]);
        }
        sql += QStringLiteral(" AND A.BillType IN (%1)").arg(names.join(u", "));
    }
    // Sorting by bill number first keeps the lines of one bill together in the grid.
    sql += QStringLiteral(" ORDER BY A.BillID, B.GoodsID, B.ShowOrder");
    lines.setDb(&m_db);
    lines.open(sql, p);
}

// Reads by position: the query has to select the code first and the name second.
QList<std::pair<QString, QString>> BillFinderLogic::pairs(const QString& sql)
{
    QList<std::pair<QString, QString>> rows;
    QSqlQuery q = m_db.query(sql);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

QList<std::pair<QString, QString>> BillFinderLogic::providers()
{
    return pairs(QStringLiteral("SELECT ProviderID, ProviderName FROM CK_Provider ORDER BY ProviderID"));
}

QList<std::pair<QString, QString>> BillFinderLogic::productionDepartments()
{
    return pairs(QStringLiteral(
        "SELECT ProducePartID, ProducePartName FROM CY_ProducePart ORDER BY ProducePartID"));
}

QList<std::pair<QString, QString>> BillFinderLogic::goodsTypes()
{
    return pairs(
        QStringLiteral("SELECT GoodsTypeID, GoodsTypeName FROM CK_GoodsType ORDER BY GoodsTypeID"));
}

} // namespace korvane::warehouse
