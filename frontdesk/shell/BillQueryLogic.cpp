/*
 * Turns a mode and a set of filters into SQL text with named parameters. The mode picks a page,
 * and the page picks the builder: a plain bill list, a purchase or sales analysis, the goods drawn
 * by departments or persons, or the stock movements. Builders gather their optional conditions in
 * a Where, whose text goes behind the fixed conditions and whose parameters travel with it. The
 * stock analysis also leaves an opening statement, a stocktake statement and a caption in the
 * object, to be read before the next build(). Only partnerNames runs a query itself.
 */
#include "BillQueryLogic.h"

namespace korvane {

namespace {

// text is a run of fragments that each begin with AND, so it has to follow a WHERE that already
// has a condition.
struct Where {
    QString text;
    Params params;
    // A blank value means no filter and adds neither text nor parameter. Otherwise the trimmed
    // value is bound under name, which must be the placeholder in fragment without its colon:
    // :bill in the text, bill as the key.
    void add(const QString& fragment, const QString& name, const QString& value)
    {
        if (value.trimmed().isEmpty())
            return;
        text += QStringLiteral(" AND ") + fragment;
        params.insert(name, value.trimmed());
    }
    // Goods types grow by a fixed number of characters per level: a prefix is the subtree.
    void addTypePrefix(const QString& column, const QString& typeId)
    {
        if (typeId.trimmed().isEmpty())
            return;
        // Type 0102 takes in 0102 itself and 010203, whose first four characters are 0102, but not
        // 0103. One parameter serves both places of :gt.
        text += QStringLiteral(" AND SUBSTR(%1, 1, LENGTH(:gt)) = :gt").arg(column);
        params.insert(QStringLiteral("gt"), typeId.trimmed());
    }
};

// Money figures of a line B (goods, discount, tax, bill), signed by `sign`.
QString moneyColumns(const QString& sign)
{
    // AgioRate is the part that is paid, not the part taken off. Price 10, number 5, AgioRate 0.9
    // and TaxRate 0.1 give goods 50, discount 5, tax 4.5 and bill 49.5, which is goods less
    // discount plus tax. A sign of -1 turns all four negative; arg() fills each %1.
    return QStringLiteral(
               "SUM(%1 * B.Price * B.RealNumber * (1 - B.AgioRate)) AS AgioMoney,"
               " SUM(%1 * B.Price * B.RealNumber * B.AgioRate * B.TaxRate) AS TaxMoney,"
               " SUM(%1 * B.Price * B.RealNumber) AS GoodsMoney,"
               " SUM(%1 * B.Price * B.RealNumber * B.AgioRate * (1 + B.TaxRate)) AS BillMoney")
        .arg(sign);
}

// For the line-by-line lists: no SUM and no sign, so a returned line shows positive money and is
// told apart by its BillType column.
const char* const kLineMoney =
    "B.Price * B.RealNumber AS GoodsMoney,"
    " B.Price * B.RealNumber * B.AgioRate * (1 + B.TaxRate) AS BillMoney";

} // namespace

// Both the window and build() go by this table, so a new mode needs a row here first; an unlisted
// mode gives an empty page name.
QString billQueryPage(const QString& mode)
{
    static const QHash<QString, QString> pages{
        {QStringLiteral("CG"), QStringLiteral("tsPurchase")},
        {QStringLiteral("CT"), QStringLiteral("tsPurchase")},
        {QStringLiteral("ZBD"), QStringLiteral("tsPurchase")},
        {QStringLiteral("TL"), QStringLiteral("tsWarehouse")},
        {QStringLiteral("JY"), QStringLiteral("tsWarehouse")},
        {QStringLiteral("GH"), QStringLiteral("tsWarehouse")},
        {QStringLiteral("PD"), QStringLiteral("tsWarehouse")},
        {QStringLiteral("BS"), QStringLiteral("tsWarehouse")},
        {QStringLiteral("XH"), QStringLiteral("tsWarehouse")},
        {QStringLiteral("XKXS"), QStringLiteral("tsSale")},
        {QStringLiteral("SZXS"), QStringLiteral("tsSale")},
        {QStringLiteral("XSTH"), QStringLiteral("tsSale")},
        {QStringLiteral("DB"), QStringLiteral("tsTransfer")},
        {QStringLiteral("BHSQ"), QStringLiteral("tsTransfer")},
        {QStringLiteral("THSQ"), QStringLiteral("tsTransfer")},
        {QStringLiteral("GoodsByProvider"), QStringLiteral("tsProvide")},
        {QStringLiteral("GoodsByGoods"), QStringLiteral("tsProvide")},
        {QStringLiteral("GoodsDetailByProvider"), QStringLiteral("tsProvide")},
        {QStringLiteral("GoodsDetailByGoods"), QStringLiteral("tsProvide")},
        {QStringLiteral("GoodsByClient"), QStringLiteral("tsSaleFx")},
        {QStringLiteral("GoodsDetailByClient"), QStringLiteral("tsSaleFx")},
        {QStringLiteral("DrawByDeptment"), QStringLiteral("tsDept")},
        {QStringLiteral("DrawByPerson"), QStringLiteral("tsPerson")},
        {QStringLiteral("GoodsByStockpile"), QStringLiteral("tsStock")},
    };
    return pages.value(mode);
}

QString billQueryTransferCaption(const QString& mode)
{
    if (mode == u"BHSQ")
        return QStringLiteral("吧台补货");
    if (mode == u"THSQ")
        return QStringLiteral("吧台退货");
    return QStringLiteral("仓库调拨");
}

BuiltQuery BillQueryLogic::build(const QString& mode, const BillQueryFilters& f)
{
    // Cleared first, so that a search of another kind does not leave the statements and caption of
    // an earlier stock analysis behind.
    openingQuery = {};
    stocktakeQuery = {};
    warehouseCaption.clear();
    const QString page = billQueryPage(mode);
    if (page.isEmpty())
        return {};
    if (page == u"tsProvide" || page == u"tsSaleFx")
        return analysis(mode, f);
    if (page == u"tsDept" || page == u"tsPerson")
        return requisitions(mode, f);
    if (page == u"tsStock")
        return stock(f);
    // What is left are the purchase, warehouse, sale and transfer pages, whose modes are bill
    // types themselves.
    return billSearch(mode, page, f);
}

BuiltQuery BillQueryLogic::billSearch(const QString& mode, const QString& page,
                                      const BillQueryFilters& f)
{
    Where w;
    w.params = {{QStringLiteral("mode"), mode},
                {QStringLiteral("d1"), f.startDate},
                {QStringLiteral("d2"), f.endDate}};
    w.add(QStringLiteral("WarehouseID = :w"), QStringLiteral("w"), f.warehouseId);
    if (page == u"tsPurchase" || page == u"tsSale") {
        w.add(QStringLiteral("InvoiceType = :inv"), QStringLiteral("inv"), f.invoiceType);
        w.add(QStringLiteral("BzOperator = :bz"), QStringLiteral("bz"), f.bzOperator);
        w.add(QStringLiteral("ProviderName = :pv"), QStringLiteral("pv"), f.provider);
    }
    if (page == u"tsTransfer")
        w.add(QStringLiteral("InWarehouseID = :iw"), QStringLiteral("iw"), f.inWarehouseId);
    w.add(QStringLiteral("Operator = :op"), QStringLiteral("op"), f.handler);
    w.add(QStringLiteral("BillID = :bill"), QStringLiteral("bill"), f.billId);
    w.add(QStringLiteral("YsBillID = :ys"), QStringLiteral("ys"), f.ysBillId);
    // The states are the texts of the window's box. The text for all bills, or an empty one,
    // matches neither, so drafts and audited bills both come.
    if (page == u"tsPurchase" || page == u"tsWarehouse") {
        if (f.auditState == u"草稿单据")
            w.text += QStringLiteral(" AND isAudit = 'n'");
        else if (f.auditState == u"生效单据")
            w.text += QStringLiteral(" AND isAudit = 'y'");
    }
    return {
        QStringLiteral("SELECT * FROM CK_GoodsChange WHERE BillType = :mode AND CreateDate >= :d1"
                       " AND CreateDate <= :d2") +
            w.text + QStringLiteral(" ORDER BY BillID"),
        w.params};
}

BuiltQuery BillQueryLogic::analysis(const QString& mode, const BillQueryFilters& f)
{
    const bool sales = billQueryPage(mode) == u"tsSaleFx";
    // Kinds that add and the kind that takes away.
    QStringList plus = sales ? QStringList{QStringLiteral("XKXS"), QStringLiteral("SZXS")}
                             : QStringList{QStringLiteral("CG"), QStringLiteral("ZBD")};
    const QString minus = sales ? QStringLiteral("XSTH") : QStringLiteral("CT");
    static const QHash<QString, QString> kinds{
        {QStringLiteral("采购入库"), QStringLiteral("CG")},
        {QStringLiteral("直拨入库"), QStringLiteral("ZBD")},
        {QStringLiteral("采购退货"), QStringLiteral("CT")},
        {QStringLiteral("现款销售"), QStringLiteral("XKXS")},
        {QStringLiteral("赊帐销售"), QStringLiteral("SZXS")},
        {QStringLiteral("销售退货"), QStringLiteral("XSTH")}};
    QStringList all = plus;
    all << minus;
    const QString chosen = kinds.value(f.kindChoice);
    // A chosen kind narrows the list to one type; an empty choice, or a kind from the other side
    // such as a sale in a purchase analysis, keeps all three.
    if (!chosen.isEmpty() && all.contains(chosen))
        all = {chosen};
    Where w;
    w.params = {{QStringLiteral("d1"), f.startDate}, {QStringLiteral("d2"), f.endDate}};
    QStringList holders;
    // One placeholder for each type: three types give :k0, :k1, :k2 for the IN list, a chosen one
    // gives :k0 alone.
    for (int i = 0; i < all.size(); ++i) {
        holders << QStringLiteral(":k%1").arg(i);
        w.params.insert(QStringLiteral("k%1").arg(i), all[i]);
    }
    w.params.insert(QStringLiteral("minus"), minus);
    w.addTypePrefix(QStringLiteral("B.GoodsTypeID"), f.goodsTypeId);
    w.add(QStringLiteral("A.ProviderName = :pv"), QStringLiteral("pv"), f.provider);
    w.add(QStringLiteral("B.GoodsName = :gn"), QStringLiteral("gn"), f.goodsName);
    w.add(QStringLiteral("A.BzOperator = :bz"), QStringLiteral("bz"), f.bzOperator);
    w.add(QStringLiteral("A.Operator = :op"), QStringLiteral("op"), f.handler);
    w.add(QStringLiteral("A.BillID = :bill"), QStringLiteral("bill"), f.billId);
    w.add(QStringLiteral("A.YsBillID = :ys"), QStringLiteral("ys"), f.ysBillId);
    // Only audited bills count. The list is filled in by arg() before w.text is joined on, so the
    // filters are not searched for place markers.
    const QString from =
        QStringLiteral(" FROM CK_GoodsChangeDetail B JOIN CK_GoodsChange A ON A.BillID = B.BillID"
                       " WHERE A.isAudit = 'y' AND A.CreateDate >= :d1 AND A.CreateDate <= :d2"
                       " AND A.BillType IN (%1)")
            .arg(holders.join(QStringLiteral(", "))) +
        w.text;
    // Returns count against the rest: 10 sold and 3 brought back on an XSTH bill sum to 7. With
    // the return type chosen alone, the sums come out negative.
    const QString sign = QStringLiteral("(CASE WHEN A.BillType = :minus THEN -1 ELSE 1 END)");
    const QString sums =
        QStringLiteral("SUM(%1 * B.RealNumber) AS RealNumber, ").arg(sign) + moneyColumns(sign);
    QString sql;
    if (mode == u"GoodsByGoods") {
        // Name and unit come from the bill line and are grouped too, so goods billed under two
        // names make two rows.
        sql = QStringLiteral("SELECT B.GoodsID, B.GoodsName, B.UnitID, ") + sums + from +
              QStringLiteral(" GROUP BY B.GoodsID, B.GoodsName, B.UnitID ORDER BY B.GoodsID, "
                             "B.GoodsName, B.UnitID");
    } else if (mode == u"GoodsByProvider" || mode == u"GoodsByClient") {
        sql = QStringLiteral(
                  "SELECT A.ProviderID, A.ProviderName, B.GoodsID, B.GoodsName, B.UnitID, ") +
              sums + from +
              QStringLiteral(
                  " GROUP BY A.ProviderID, A.ProviderName, B.GoodsID, B.GoodsName, B.UnitID"
                  " ORDER BY A.ProviderID, A.ProviderName, B.GoodsID, B.GoodsName, B.UnitID");
    } else if (mode == u"GoodsDetailByGoods") {
        sql =
            QStringLiteral(
                "SELECT B.GoodsID, A.CreateDate, A.BillID, A.BillType, A.ProviderName, B.GoodsName,"
                " B.UnitID, B.Price, B.AgioRate, B.TaxRate, B.RealNumber, ") +
            QLatin1String(kLineMoney) + from +
            QStringLiteral(" ORDER BY A.CreateDate, A.BillID, B.ShowOrder");
    } else {
        sql =
            QStringLiteral(
                "SELECT A.ProviderName, A.CreateDate, A.BillID, A.BillType, A.BillMemo, B.GoodsID,"
                " B.GoodsName, B.UnitID, B.Price, B.AgioRate, B.TaxRate, B.RealNumber, ") +
            QLatin1String(kLineMoney) + from +
            QStringLiteral(" ORDER BY A.CreateDate, A.BillID, B.ShowOrder");
    }
    return {sql, w.params};
}

BuiltQuery BillQueryLogic::requisitions(const QString& mode, const BillQueryFilters& f)
{
    Where w;
    w.params = {{QStringLiteral("d1"), f.startDate}, {QStringLiteral("d2"), f.endDate}};
    w.addTypePrefix(QStringLiteral("B.GoodsTypeID"), f.goodsTypeId);
    w.add(QStringLiteral("B.GoodsName = :gn"), QStringLiteral("gn"), f.goodsName);
    const bool byDept = mode == u"DrawByDeptment";
    if (byDept)
        w.add(QStringLiteral("A.DepartmentSN = :dep"), QStringLiteral("dep"), f.departmentId);
    else
        w.add(QStringLiteral("A.LinkOperator = :lk"), QStringLiteral("lk"), f.linkOperator);
    w.add(QStringLiteral("A.Operator = :op"), QStringLiteral("op"), f.handler);
    w.add(QStringLiteral("A.BillID = :bill"), QStringLiteral("bill"), f.billId);
    w.add(QStringLiteral("A.YsBillID = :ys"), QStringLiteral("ys"), f.ysBillId);
    // TL bills are taken off: 10 on an NL bill and 4 on a TL bill make 6.
    const QString sign = QStringLiteral("(CASE WHEN A.BillType = 'TL' THEN -1 ELSE 1 END)");
    // Filled into SELECT, GROUP BY and ORDER BY alike, as a column selected without SUM has to be
    // grouped.
    const QString who = byDept ? QStringLiteral("A.DepartmentSN, A.DepartmentName")
                               : QStringLiteral("A.LinkOperator");
    const QString sql =
        QStringLiteral(
            "SELECT %1, B.GoodsID, B.GoodsName, B.UnitID, SUM(%2 * B.RealNumber) AS RealNumber,"
            " SUM(%2 * B.Price * B.RealNumber * B.AgioRate * (1 + B.TaxRate)) AS BillMoney"
            " FROM CK_GoodsChangeDetail B JOIN CK_GoodsChange A ON A.BillID = B.BillID"
            " WHERE A.isAudit = 'y' AND A.isProduce = 'HRBM' AND A.CreateDate >= :d1"
            " AND A.CreateDate <= :d2 AND A.BillType IN ('NL', 'ZBD', 'TL')")
            .arg(who, sign) +
        w.text +
        QStringLiteral(" GROUP BY %1, B.GoodsID, B.GoodsName, B.UnitID ORDER BY %1, B.GoodsID, "
                       "B.GoodsName, B.UnitID")
            .arg(who);
    return {sql, w.params};
}

// Three statements over the same log: movements in the period are returned, the sums before it go
// to openingQuery and the PD rows of the period to stocktakeQuery. They share head and tail, so
// their rows can be matched by goods id, name and unit.
BuiltQuery BillQueryLogic::stock(const BillQueryFilters& f)
{
    const QString head = QStringLiteral("SELECT A.GoodsID, A.GoodsName, A.UnitID, ");
    // 1 = 1 gives the AND fragments something to follow. The inner joins drop log rows whose goods
    // or warehouse is not in its table.
    const QString from =
        QStringLiteral(" FROM CK_GoodsChangeLog B JOIN CK_Goods A ON A.GoodsID = B.GoodsID"
                       " JOIN CK_Warehouse C ON C.WarehouseID = B.WarehouseID WHERE 1 = 1");
    const QString tail = QStringLiteral(
        " GROUP BY A.GoodsID, A.GoodsName, A.UnitID ORDER BY A.GoodsID, A.GoodsName, A.UnitID");
    const bool oneWarehouse = !f.warehouseId.trimmed().isEmpty();
    warehouseCaption = oneWarehouse ? f.warehouseName : QStringLiteral("所有仓库");

    auto where = [&](const QString& dates, bool warehouse) {
        Where w;
        w.text = dates;
        w.params = {{QStringLiteral("d1"), f.startDate}, {QStringLiteral("d2"), f.endDate}};
        if (warehouse)
            w.add(QStringLiteral("B.WarehouseID = :w"), QStringLiteral("w"), f.warehouseId);
        w.addTypePrefix(QStringLiteral("A.GoodsTypeID"), f.goodsTypeId);
        // Each statement carries just the dates its text names: the opening one has :d1 and no
        // :d2, so d2 is taken out.
        if (!dates.contains(u":d1"))
            w.params.remove(QStringLiteral("d1"));
        if (!dates.contains(u":d2"))
            w.params.remove(QStringLiteral("d2"));
        return w;
    };
    const QString period = QStringLiteral(" AND B.CreateDate >= :d1 AND B.CreateDate <= :d2");
    // For one warehouse the PD rows are left out, as stocktakeQuery sums them; across all
    // warehouses the flag column decides instead, and rows not marked 'n' drop out.
    Where moves = where(period + (oneWarehouse ? QStringLiteral(" AND B.BillType <> 'PD'")
                                               : QStringLiteral(" AND B.isDbOrNlDbOrPd = 'n'")),
                        true);
    // Strictly before the first day, so a movement on that day counts in the period and not twice.
    // No bill type is left out here.
    Where opening = where(QStringLiteral(" AND B.CreateDate < :d1"), true);
    // The stocktake results of the warehouse analysed, like the other two statements.
    Where counted = where(period + QStringLiteral(" AND B.BillType = 'PD'"), true);
    openingQuery = {
        head + QStringLiteral("SUM(B.RealNumber) AS RealNumber, SUM(B.RealMoney) AS RealMoney") +
            from + opening.text + tail,
        opening.params};
    stocktakeQuery = {
        head + QStringLiteral("SUM(B.RealNumber) AS RealNumber, SUM(B.RealMoney) AS RealMoney") +
            from + counted.text + tail,
        counted.params};
    return {head +
                QStringLiteral("SUM(B.InNumber) AS InNumber, SUM(B.InMoney) AS InMoney, "
                               "SUM(B.OutNumber) AS OutNumber,"
                               " SUM(B.OutMoney) AS OutMoney, SUM(B.RealNumber) AS RealNumber,"
                               " SUM(B.RealMoney) AS RealMoney") +
                from + moves.text + tail,
            moves.params};
}

// Names come as stored, blanks and doubles included; the window puts its own empty entry before
// them.
QStringList BillQueryLogic::partnerNames(Db& db, bool clients)
{
    QStringList names;
    QSqlQuery q = db.query(
        clients ? QStringLiteral("SELECT ClientName FROM CK_Client ORDER BY ClientName")
                : QStringLiteral("SELECT ProviderName FROM CK_Provider ORDER BY ProviderName"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace korvane
