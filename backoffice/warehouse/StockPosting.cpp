#include "StockPosting.h"

#include "services/TextServices.h"

#include <QSqlRecord>

namespace korvane::warehouse {

namespace {

Money m(const QVariant& v)
{
    return Money::fromVariant(v);
}
Money one()
{
    return Money::fromInt(1);
}
bool isPurchase(const QString& billType)
{
    return billType == u"CG" || billType == u"ZBD";
}

QString generalNumber(Money value)
{
    // Up to fifteen significant digits, no trailing zeros.
    return QString::number(value.toString(4).toDouble(), 'g', 15);
}

} // namespace

Money lineMoney(Money quantity, Money price, Money agioRate, Money taxRate)
{
    return quantity.times(price).times(agioRate).times(one() + taxRate);
}

StockPosting::StockPosting(Db& db, QString today) : m_db(db), m_today(std::move(today)) {}

void StockPosting::StampBillLines(const QString& billId, const QString& hotelId)
{
    m_db.exec(QStringLiteral("UPDATE CK_GoodsChangeDetail SET HotelID = :h, isTransfer = 'n',"
                             " isBackup = 'n' WHERE BillID = :b"),
              {{QStringLiteral("h"), hotelId}, {QStringLiteral("b"), billId}});
}

QString StockPosting::CheckBillStock(const QString& checkCode, const QString& warehouseId,
                                     const QString& billId)
{
    const QString qty =
        checkCode == u"BaTai" ? QStringLiteral("d.LinkNumber") : QStringLiteral("d.RealNumber");
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT d.GoodsName, s.RealNumber FROM CK_GoodsChangeDetail d"
                       " JOIN CK_GoodsStockByWarehouse s ON s.GoodsID = d.GoodsID"
                       " AND s.WarehouseID = :w WHERE d.BillID = :b AND %1 > s.RealNumber"
                       " ORDER BY d.ShowOrder")
            .arg(qty),
        {{QStringLiteral("w"), warehouseId}, {QStringLiteral("b"), billId}});
    QString message;
    while (q.next())
        message += q.value(0).toString() + QStringLiteral("的实际库存数为:") +
                   generalNumber(m(q.value(1))) + QLatin1Char('\r');
    return message;
}

QList<QVariantMap> StockPosting::billLines(const QString& billId)
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT * FROM CK_GoodsChangeDetail WHERE BillID = :b"
                                            " ORDER BY ShowOrder"),
                             {{QStringLiteral("b"), billId}});
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord rec = q.record();
        for (int c = 0; c < rec.count(); ++c)
            row.insert(rec.fieldName(c).toLower(), q.value(c));
        rows << row;
    }
    return rows;
}

Money StockPosting::SumBillTotals(Dataset& header, Dataset& lines)
{
    if (lines.isEditing())
        lines.post();
    const QString type = header.text(QStringLiteral("BillType"));
    const bool inUnits = type == u"CGDD" || type == u"ZBD" || type == u"CG";
    Money sum, goods, agio, tax;
    for (const QVariantMap& l : billLines(header.text(QStringLiteral("BillID")))) {
        const Money rate = m(l.value("agiorate")), taxRate = m(l.value("taxrate"));
        const Money real = m(l.value("realnumber")), price = m(l.value("price"));
        const Money q = inUnits ? m(l.value("inrealnumber")) : real;
        const Money p = inUnits ? m(l.value("inprice")) : price;
        sum += lineMoney(q, p, rate, taxRate);
        goods += real.times(price);
        agio += (one() - rate).times(real).times(price);
        tax += taxRate.times(rate).times(real).times(price);
    }
    const Money total = sum - header.money(QStringLiteral("CashMoney"));
    header.edit();
    header.setValue(QStringLiteral("SumMoney"), total.toSqlValue());
    header.setValue(QStringLiteral("AgioMoney"), agio.toSqlValue());
    header.setValue(QStringLiteral("TaxMoney"), tax.toSqlValue());
    header.setValue(QStringLiteral("GoodsMoney"), goods.toSqlValue());
    header.setValue(QStringLiteral("SumMoneyStr"), MoneyInWords(total.roundedTo(4)));
    header.post();
    return total;
}

void StockPosting::addStock(const QString& goods, const QString& warehouse, Money delta)
{
    const Params p{{QStringLiteral("g"), goods},
                   {QStringLiteral("w"), warehouse},
                   {QStringLiteral("q"), delta.toSqlValue()}};
    if (m_db.exec(QStringLiteral("UPDATE CK_GoodsStockByWarehouse SET RealNumber ="
                                 " RealNumber + CAST(:q AS NUMERIC(18,4))"
                                 " WHERE GoodsID = :g AND WarehouseID = :w"),
                  p) == 0)
        m_db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                                 " RealNumber) VALUES (:g, :w, CAST(:q AS NUMERIC(18,4)))"),
                  p);
}

void StockPosting::addLog(const QString& goods, const QString& warehouse, const QString& billType,
                          const QString& mark, bool in, Money q, Money money)
{
    const Money zero;
    const Money inQ = in ? q : zero, inM = in ? money : zero;
    const Money outQ = in ? zero : q, outM = in ? zero : money;
    const Params p{{QStringLiteral("g"), goods},
                   {QStringLiteral("w"), warehouse},
                   {QStringLiteral("t"), billType},
                   {QStringLiteral("d"), m_today},
                   {QStringLiteral("k"), mark},
                   {QStringLiteral("iq"), inQ.toSqlValue()},
                   {QStringLiteral("im"), inM.toSqlValue()},
                   {QStringLiteral("oq"), outQ.toSqlValue()},
                   {QStringLiteral("om"), outM.toSqlValue()},
                   {QStringLiteral("rq"), (inQ - outQ).toSqlValue()},
                   {QStringLiteral("rm"), (inM - outM).toSqlValue()}};
    const QString key = QStringLiteral(" WHERE GoodsID = :g AND WarehouseID = :w AND BillType = :t"
                                       " AND CreateDate = :d AND isDbOrNlDbOrPd = :k");
    if (m_db.exec(QStringLiteral("UPDATE CK_GoodsChangeLog SET"
                                 " InNumber = InNumber + CAST(:iq AS NUMERIC(18,4)),"
                                 " InMoney = InMoney + CAST(:im AS NUMERIC(18,4)),"
                                 " OutNumber = OutNumber + CAST(:oq AS NUMERIC(18,4)),"
                                 " OutMoney = OutMoney + CAST(:om AS NUMERIC(18,4)),"
                                 " RealNumber = RealNumber + CAST(:rq AS NUMERIC(18,4)),"
                                 " RealMoney = RealMoney + CAST(:rm AS NUMERIC(18,4)),"
                                 " isTransfer = 'n', isBackup = 'n'") +
                      key,
                  p) == 0)
        m_db.exec(QStringLiteral("INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType,"
                                 " CreateDate, isDbOrNlDbOrPd, InNumber, InMoney, OutNumber,"
                                 " OutMoney, RealNumber, RealMoney, isTransfer, isBackup) VALUES"
                                 " (:g, :w, :t, :d, :k, CAST(:iq AS NUMERIC(18,4)),"
                                 " CAST(:im AS NUMERIC(18,4)), CAST(:oq AS NUMERIC(18,4)),"
                                 " CAST(:om AS NUMERIC(18,4)), CAST(:rq AS NUMERIC(18,4)),"
                                 " CAST(:rm AS NUMERIC(18,4)), 'n', 'n')"),
                  p);
}

void StockPosting::PostStockLine(Dataset& header, const QVariantMap& line, const QString& direction)
{
    const bool in = direction == u"in";
    const QString goods = line.value("goodsid").toString();
    const QString type = header.text(QStringLiteral("BillType"));
    const QString warehouse = header.text(QStringLiteral("WarehouseID"));
    const Money q = m(line.value("realnumber")), price = m(line.value("price"));
    const Money rate = m(line.value("agiorate")), taxRate = m(line.value("taxrate"));
    const Params g{{QStringLiteral("g"), goods}};

    // Holding the goods row first keeps another station's posting of the same goods
    // waiting until this audit commits.
    if (m_db.exec(QStringLiteral("UPDATE CK_Goods SET isTransfer = isTransfer WHERE GoodsID = :g"),
                  g) > 0) {
        const Money total =
            m(m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(RealNumber), 0) FROM"
                                         " CK_GoodsStockByWarehouse WHERE GoodsID = :g"),
                          g))
                .roundedTo(4);
        QSqlQuery r = m_db.query(QStringLiteral("SELECT NowAvgPrice, LowerPrice, HighPrice,"
                                                " ChengBen FROM CK_Goods WHERE GoodsID = :g"),
                                 g);
        r.next();
        const Money avg = m(r.value(0)), lower = m(r.value(1)), high = m(r.value(2));
        Money cost = m(r.value(3));
        const Money real = in ? total + q : total - q;
        Money sum;
        if (in && isPurchase(type))
            sum = total.times(avg) + lineMoney(q, price, rate, taxRate);
        else
            sum = avg.times(real);
        Params u{{QStringLiteral("g"), goods},
                 {QStringLiteral("r"), real.toSqlValue()},
                 {QStringLiteral("s"), sum.toSqlValue()}};
        if (isPurchase(type)) {
            const Money newLower = (lower > price || lower <= Money()) ? price : lower;
            const Money newHigh = high < price ? price : high;
            Money newAvg = price;
            if (real != Money()) {
                newAvg = sum.dividedBy(real);
                if (newAvg < Money())
                    newAvg = -newAvg;
            }
            const bool toCost =
                m_db.scalar(QStringLiteral("SELECT IsAvgPriceWriteToChengBen FROM Sys_System"))
                    .toString() == u"y";
            if (toCost)
                cost = newAvg;
            u.insert(QStringLiteral("lo"), newLower.toSqlValue());
            u.insert(QStringLiteral("hi"), newHigh.toSqlValue());
            u.insert(QStringLiteral("bp"), price.toSqlValue());
            u.insert(QStringLiteral("av"), newAvg.toSqlValue());
            u.insert(QStringLiteral("cb"), cost.toSqlValue());
            m_db.exec(QStringLiteral("UPDATE CK_Goods SET RealNumber = :r, SumMoney = :s,"
                                     " LowerPrice = :lo, HighPrice = :hi, NowBuyPrice = :bp,"
                                     " NowAvgPrice = :av, ChengBen = :cb WHERE GoodsID = :g"),
                      u);
        } else {
            m_db.exec(QStringLiteral("UPDATE CK_Goods SET RealNumber = :r, SumMoney = :s"
                                     " WHERE GoodsID = :g"),
                      u);
        }
    }
    addStock(goods, warehouse, in ? q : -q);
    const bool production =
        (type == u"NL" || type == u"TL") && header.text(QStringLiteral("isProduce")) == u"CPBM";
    addLog(goods, warehouse, type, production ? QStringLiteral("y") : QStringLiteral("n"), in, q,
           lineMoney(q, price, rate, taxRate));
}

void StockPosting::markAudited(Dataset& header)
{
    header.edit();
    header.setValue(QStringLiteral("isAudit"), QStringLiteral("y"));
    header.post();
}

void StockPosting::PostStockBill(Dataset& header, const QString& direction)
{
    for (const QVariantMap& line : billLines(header.text(QStringLiteral("BillID"))))
        PostStockLine(header, line, direction);
    markAudited(header);
}

void StockPosting::moveLine(Dataset& header, const QVariantMap& line, Money q)
{
    const QString goods = line.value("goodsid").toString();
    const QString type = header.text(QStringLiteral("BillType"));
    const Money money =
        lineMoney(q, m(line.value("price")), m(line.value("agiorate")), m(line.value("taxrate")));
    const QString from = header.text(QStringLiteral("WarehouseID"));
    const QString to = header.text(QStringLiteral("InWarehouseID"));
    addStock(goods, from, -q);
    addLog(goods, from, type, QStringLiteral("y"), false, q, money);
    addStock(goods, to, q);
    addLog(goods, to, type, QStringLiteral("y"), true, q, money);
}

void StockPosting::PostTransferLine(Dataset& header, const QVariantMap& line)
{
    moveLine(header, line, m(line.value("realnumber")));
}

void StockPosting::PostReplenishLine(Dataset& header, const QVariantMap& line)
{
    moveLine(header, line, m(line.value("linknumber")));
}

void StockPosting::PostTransferBill(Dataset& header)
{
    for (const QVariantMap& line : billLines(header.text(QStringLiteral("BillID"))))
        PostTransferLine(header, line);
    markAudited(header);
}

void StockPosting::PostReplenishBill(Dataset& header)
{
    for (const QVariantMap& line : billLines(header.text(QStringLiteral("BillID"))))
        PostReplenishLine(header, line);
    markAudited(header);
}

} // namespace korvane::warehouse
