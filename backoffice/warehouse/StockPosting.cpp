/*
 * Posts stock bills and restaurant sales into the goods table, the stock per warehouse and the
 * daily change log, and turns sold dishes into goods used and their cost by recipe. A bill's audit
 * is one transaction: the bill is marked, its goods rows locked, the stock checked if a check code
 * is set, the lines computed in memory and their summed writes sent in batches. The line methods
 * share the pending writes and carried figures that the bill methods set up and drop; without
 * these they write at once. Sales bypass bills and go through PostSales, which recipe consumption
 * uses too.
 */
#include "StockPosting.h"

#include "db/ErrorLog.h"
#include "db/HiddenValue.h"
#include "services/DataServices.h"
#include "services/TextServices.h"

#include <QScopeGuard>
#include <QSqlRecord>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace korvane::warehouse {

namespace {

Money m(const QVariant& v)
{
    return Money::fromVariant(v);
}
// The neutral factor, from which 1 + tax rate, 1 - discount rate and 1 - waste rate are formed.
Money one()
{
    return Money::fromInt(1);
}
// A stored figure as a number for a computation that rounds only its result.
double exact(Money v)
{
    // units() counts steps of 1/Scale, so this gives the value itself. Recipe figures are
    // multiplied and divided in this form and rounded once, on their way back through
    // Money::fromDouble.
    return double(v.units()) / Money::Scale;
}
// The bill types for which PostStockLine rewrites the goods' average, lowest, highest and latest
// price. The other types change quantity and stock value and leave the prices alone.
bool isPurchase(const QString& billType)
{
    return billType == u"CG" || billType == u"ZBD";
}

// For the shortage message: 12.5000 reads as 12.5 and 3.0000 as 3.
QString generalNumber(Money value)
{
    // Up to fifteen significant digits, no trailing zeros.
    return QString::number(value.toString(4).toDouble(), 'g', 15);
}

} // namespace

// AgioRate is the share that is paid, so its neutral value is 1, while the neutral tax rate is 0.
// Ten pieces at 2.5 with rate 0.9 and tax 0.06 come to 25, then 22.5, then 23.85. A rate of 0
// makes the whole line worth nothing.
Money lineMoney(Money quantity, Money price, Money agioRate, Money taxRate)
{
    return quantity.times(price).times(agioRate).times(one() + taxRate);
}

// The date goes as given into CreateDate, which is part of the change log's key. It must be
// written in the same form by all callers, or one day's movements would spread over several rows.
StockPosting::StockPosting(Db& db, QString today) : m_db(db), m_today(std::move(today)) {}

// Works on the whole bill in one statement, so lines added since the last stamp are covered too.
// Both flags go back to 'n' even where they had been set.
void StockPosting::StampBillLines(const QString& billId, const QString& hotelId)
{
    m_db.exec(QStringLiteral("UPDATE CK_GoodsChangeDetail SET HotelID = :h, isTransfer = 'n',"
                             " isBackup = 'n' WHERE BillID = :b"),
              {{QStringLiteral("h"), hotelId}, {QStringLiteral("b"), billId}});
}

// Returns one piece of text for each goods that is short and an empty string when none is;
// beginBill takes any text as a refusal. Needing exactly what is there passes, since the
// comparison is strictly greater. Two lines of 6 against a stock of 10 are reported, because 12
// exceeds 10.
QString StockPosting::CheckBillStock(const QString& checkCode, const QString& warehouseId,
                                     const QString& billId)
{
    // Lines of one goods count together: each may fit while their sum does not.
    const QString qty =
        checkCode == u"BaTai" ? QStringLiteral("d.LinkNumber") : QStringLiteral("d.RealNumber");
    // The stock quantity is in the grouping only so that HAVING and the message can use it; a
    // goods has one row per warehouse, so the groups stay one per goods. For the check code BaTai
    // the summed column is LinkNumber, the one PostReplenishLine moves.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT MIN(d.GoodsName), s.RealNumber FROM CK_GoodsChangeDetail d"
                       " JOIN CK_GoodsStockByWarehouse s ON s.GoodsID = d.GoodsID"
                       " AND s.WarehouseID = :w WHERE d.BillID = :b"
                       " GROUP BY d.GoodsID, s.RealNumber HAVING SUM(%1) > s.RealNumber"
                       " ORDER BY MIN(d.ShowOrder)")
            .arg(qty),
        {{QStringLiteral("w"), warehouseId}, {QStringLiteral("b"), billId}});
    QString message;
    while (q.next())
        message += q.value(0).toString() + QStringLiteral("的实际库存数为:") +
                   generalNumber(m(q.value(1))) + QLatin1Char('\r');
    return message;
}

// The result feeds PostStockLine and moveLine, which look the values up by lower-case column name.
// A column they start to read must be added here, or they would get an empty value.
QList<QVariantMap> StockPosting::postingLines(const QString& billId)
{
    // Only what posting reads: a long bill's other columns cost more than its writes.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT GoodsID, RealNumber, Price, AgioRate, TaxRate,"
                                            " LinkNumber FROM CK_GoodsChangeDetail WHERE BillID = :b"
                                            " ORDER BY ShowOrder"),
                             {{QStringLiteral("b"), billId}});
    // These names stand in the order of the SELECT's columns and are paired with them by position.
    // A change to one needs the same change in the other and in the loop's limit of 6.
    static const QString keys[] = {QStringLiteral("goodsid"),  QStringLiteral("realnumber"),
                                   QStringLiteral("price"),    QStringLiteral("agiorate"),
                                   QStringLiteral("taxrate"),  QStringLiteral("linknumber")};
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        for (int c = 0; c < 6; ++c)
            row.insert(keys[c], q.value(c));
        rows << row;
    }
    return rows;
}

// Every column of the lines, keyed in lower case: PostgreSQL folds unquoted names to lower case
// while SQLite returns them as declared, so callers can use one spelling for both, the same as for
// postingLines.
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

// Recomputes the header's money figures from the stored lines, saves the header and returns the
// sum after CashMoney is taken off. A bill without lines gives 0 less CashMoney.
Money StockPosting::SumBillTotals(Dataset& header, Dataset& lines)
{
    // The sums are read from the table, so a line still being edited must be written first or it
    // would be left out.
    if (lines.isEditing())
        lines.post();
    const QString type = header.text(QStringLiteral("BillType"));
    // For these types the amount due comes from InRealNumber and InPrice, while the other three
    // figures always use RealNumber and Price. The pairs can differ by rounding: 1 at 10 against 3
    // at 3.3333 gives a sum of 10 but goods money of 9.9999.
    const bool inUnits = type == u"CGDD" || type == u"ZBD" || type == u"CG";
    Money sum, goods, agio, tax;
    // Only the figures the totals use: a place's stock-take has thousands of lines.
    m_db.eachRow(QStringLiteral("SELECT AgioRate, TaxRate, RealNumber, Price, InRealNumber,"
                                " InPrice FROM CK_GoodsChangeDetail WHERE BillID = :b"),
                 {{QStringLiteral("b"), header.text(QStringLiteral("BillID"))}},
                 [&](const QSqlQuery& l) {
                     // The positions follow the column list of the SELECT above; reordering that
                     // list means changing these indexes.
                     const Money rate = m(l.value(0)), taxRate = m(l.value(1));
                     const Money real = m(l.value(2)), price = m(l.value(3));
                     const Money q = inUnits ? m(l.value(4)) : real;
                     const Money p = inUnits ? m(l.value(5)) : price;
                     // Apart from rounding, and where both pairs agree, sum = goods - agio + tax.
                     // Take 10 pieces at 2, rate 0.9, tax 0.1: goods 20, agio 2, tax 1.8 and sum
                     // 19.8. The tax is taken on the discounted amount.
                     sum += lineMoney(q, p, rate, taxRate);
                     goods += real.times(price);
                     agio += (one() - rate).times(real).times(price);
                     tax += taxRate.times(rate).times(real).times(price);
                 });
    // CashMoney lowers only the sum; the goods, discount and tax figures stay as the lines give
    // them.
    const Money total = sum - header.money(QStringLiteral("CashMoney"));
    header.edit();
    header.setValue(QStringLiteral("SumMoney"), total.toSqlValue());
    header.setValue(QStringLiteral("AgioMoney"), agio.toSqlValue());
    header.setValue(QStringLiteral("TaxMoney"), tax.toSqlValue());
    header.setValue(QStringLiteral("GoodsMoney"), goods.toSqlValue());
    // The words are made from the net total, so they must be set again whenever SumMoney changes.
    header.setValue(QStringLiteral("SumMoneyStr"), MoneyInWords(total.roundedTo(4)));
    header.post();
    return total;
}

// What a bill's lines write, summed per row they change: a stock row or a change-log row
// adds up what every line would have added, and a goods row ends with the figures of its
// bill's last line of it.
struct StockPosting::PendingWrites {
    // One flag for the whole bill, since the type stands in the header. It tells writePending
    // which columns the goods rows carry, so the entries of one bill must all hold the same set of
    // figures.
    bool purchase = false;
    // Holds final figures, not differences. A later line of the same goods replaces the entry,
    // which is right because that line was computed from the figures the earlier one left behind.
    QMap<QString, Params> goods;
    // Signed quantities to add, keyed by goods and warehouse.
    QMap<std::pair<QString, QString>, Money> stock;
    // The change log's conflict key without its date, which is the same for the whole posting.
    // Summing by this key is necessary as well as quicker: PostgreSQL refuses an INSERT with ON
    // CONFLICT DO UPDATE that meets the same row twice.
    struct LogKey {
        QString goods, warehouse, billType, mark;
        bool operator<(const LogKey& o) const
        {
            return std::tie(goods, warehouse, billType, mark) <
                   std::tie(o.goods, o.warehouse, o.billType, o.mark);
        }
    };
    // Incoming and outgoing are kept apart because the log stores both; their difference is worked
    // out when the rows are written.
    struct LogSums {
        Money inQ, inM, outQ, outM;
    };
    std::map<LogKey, LogSums> log;
};

namespace {
// Rows per statement, well under either driver's limit on bound values. SQLite finds each
// named value of a statement by a scan of the names before it, so a statement's prepare
// grows with the square of its values: 500 rows of the day log take it 100 ms there,
// where PostgreSQL pays a round trip per statement instead.
int pendingBatch(const Db& db)
{
    // A log row binds ten values of its own besides the shared date, so a full batch carries 5001
    // values on PostgreSQL and 1001 on SQLite. Adding a bound column to a row raises these numbers
    // by the batch size.
    return db.driver() == DbDriver::Postgres ? 500 : 100;
}
} // namespace

// Sends the collected writes in three passes: goods, stock, then log. It commits nothing itself,
// so it must run before the caller's commit.
void StockPosting::writePending()
{
    // Taking the collection out of the member ends collecting: a second call finds nothing to do,
    // and a line posted afterwards writes straight to the database.
    const std::shared_ptr<PendingWrites> w = std::exchange(m_pending, nullptr);
    if (!w)
        return;
    const int batch = pendingBatch(m_db);
    // A value bound inside a VALUES list has no column to take its type from, so the cast states
    // that it is a number with four decimals.
    const auto n4 = [](const QString& name) {
        return QStringLiteral("CAST(:%1 AS NUMERIC(18,4))").arg(name);
    };
    // The goods rows are held already (lockBillGoods); one statement per batch.
    const QStringList goodsColumns =
        w->purchase ? QStringList{QStringLiteral("r"),  QStringLiteral("s"),  QStringLiteral("lo"),
                                  QStringLiteral("hi"), QStringLiteral("bp"), QStringLiteral("av"),
                                  QStringLiteral("cb")}
                    : QStringList{QStringLiteral("r"), QStringLiteral("s")};
    // Both databases name the columns of a bare VALUES list column1, column2 and so on. Column1 is
    // the GoodsID and the rest follow the order of goodsColumns, so the two lists must be changed
    // together.
    const QString goodsSets =
        w->purchase ? QStringLiteral("RealNumber = v.column2, SumMoney = v.column3,"
                                     " LowerPrice = v.column4, HighPrice = v.column5,"
                                     " NowBuyPrice = v.column6, NowAvgPrice = v.column7,"
                                     " ChengBen = v.column8")
                    : QStringLiteral("RealNumber = v.column2, SumMoney = v.column3");
    // The inner loop moves the same iterator on, so each round starts where the last one stopped:
    // 250 goods on SQLite go out as 100, 100 and 50. With no entries no statement is sent.
    for (auto it = w->goods.cbegin(); it != w->goods.cend();) {
        Params p;
        QStringList rows;
        for (; it != w->goods.cend() && rows.size() < batch; ++it) {
            // The row's place in its batch makes its parameter names unique and starts again at 0
            // for the next batch.
            const QString n = QString::number(rows.size());
            QStringList values{QStringLiteral(":g") + n};
            p.insert(u'g' + n, it.key());
            for (const QString& c : goodsColumns) {
                p.insert(c + n, it.value().value(c));
                values << n4(c + n);
            }
            rows << u'(' + values.join(u", ") + u')';
        }
        // The figures are set outright rather than added, which holds only because the rows have
        // been locked since before they were read. A plain UPDATE is enough: PostStockLine
        // collects goods figures only for goods it found in the table.
        m_db.exec(QStringLiteral("UPDATE CK_Goods SET %1 FROM (VALUES %2) AS v"
                                 " WHERE CK_Goods.GoodsID = v.column1")
                      .arg(goodsSets, rows.join(u", ")),
                  p);
    }
    // Here the sums are added to whatever the row holds when the statement runs. A goods new to
    // the warehouse gets a row that starts with the sum itself.
    for (auto it = w->stock.cbegin(); it != w->stock.cend();) {
        Params p;
        QStringList rows;
        for (; it != w->stock.cend() && rows.size() < batch; ++it) {
            const QString n = QString::number(rows.size());
            p.insert(u'g' + n, it.key().first);
            p.insert(u'w' + n, it.key().second);
            p.insert(u'q' + n, it.value().toSqlValue());
            rows << QStringLiteral("(:g%1, :w%1, %2)").arg(n, n4(u'q' + n));
        }
        m_db.exec(
            QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                           " RealNumber) VALUES %1 ON CONFLICT (GoodsID, WarehouseID) DO UPDATE"
                           " SET RealNumber = CK_GoodsStockByWarehouse.RealNumber +"
                           " EXCLUDED.RealNumber")
                .arg(rows.join(u", ")),
            p);
    }
    for (auto it = w->log.cbegin(); it != w->log.cend();) {
        // The date is bound once and shared by all rows of the batch.
        Params p{{QStringLiteral("d"), m_today}};
        QStringList rows;
        for (; it != w->log.cend() && rows.size() < batch; ++it) {
            const QString n = QString::number(rows.size());
            const PendingWrites::LogSums& v = it->second;
            p.insert(u'g' + n, it->first.goods);
            p.insert(u'w' + n, it->first.warehouse);
            p.insert(u't' + n, it->first.billType);
            p.insert(u'k' + n, it->first.mark);
            p.insert(QStringLiteral("iq") + n, v.inQ.toSqlValue());
            p.insert(QStringLiteral("im") + n, v.inM.toSqlValue());
            p.insert(QStringLiteral("oq") + n, v.outQ.toSqlValue());
            p.insert(QStringLiteral("om") + n, v.outM.toSqlValue());
            // The net figures carry the sign: 5 in and 8 out are stored as -3.
            p.insert(QStringLiteral("rq") + n, (v.inQ - v.outQ).toSqlValue());
            p.insert(QStringLiteral("rm") + n, (v.inM - v.outM).toSqlValue());
            rows << QStringLiteral("(:g%1, :w%1, :t%1, :d, :k%1, %2, %3, %4, %5, %6, %7, 'n', 'n')")
                        .arg(n, n4(QStringLiteral("iq") + n), n4(QStringLiteral("im") + n),
                             n4(QStringLiteral("oq") + n), n4(QStringLiteral("om") + n),
                             n4(QStringLiteral("rq") + n), n4(QStringLiteral("rm") + n));
        }
        // The same upsert as addLog's, one statement per batch.
        m_db.exec(QStringLiteral(
                      "INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
                      " isDbOrNlDbOrPd, InNumber, InMoney, OutNumber, OutMoney, RealNumber,"
                      " RealMoney, isTransfer, isBackup) VALUES %1"
                      " ON CONFLICT (GoodsID, WarehouseID, BillType, CreateDate, isDbOrNlDbOrPd)"
                      " DO UPDATE SET InNumber = CK_GoodsChangeLog.InNumber + EXCLUDED.InNumber,"
                      " InMoney = CK_GoodsChangeLog.InMoney + EXCLUDED.InMoney,"
                      " OutNumber = CK_GoodsChangeLog.OutNumber + EXCLUDED.OutNumber,"
                      " OutMoney = CK_GoodsChangeLog.OutMoney + EXCLUDED.OutMoney,"
                      " RealNumber = CK_GoodsChangeLog.RealNumber + EXCLUDED.RealNumber,"
                      " RealMoney = CK_GoodsChangeLog.RealMoney + EXCLUDED.RealMoney,"
                      " isTransfer = 'n', isBackup = 'n'")
                      .arg(rows.join(u", ")),
                  p);
    }
}

// The delta is positive for goods coming in and negative for goods going out. While a bill is
// being posted it is only collected; otherwise it is written at once.
void StockPosting::addStock(const QString& goods, const QString& warehouse, Money delta)
{
    if (m_pending) {
        // A key met for the first time starts from a zero amount, so no separate insert is needed.
        m_pending->stock[{goods, warehouse}] += delta;
        return;
    }
    // One upsert: two stations making the first movement of a goods in a warehouse would
    // both find no row and both insert.
    m_db.exec(
        QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                       " VALUES (:g, :w, CAST(:q AS NUMERIC(18,4)))"
                       " ON CONFLICT (GoodsID, WarehouseID) DO UPDATE SET RealNumber ="
                       " CK_GoodsStockByWarehouse.RealNumber + EXCLUDED.RealNumber"),
        {{QStringLiteral("g"), goods},
         {QStringLiteral("w"), warehouse},
         {QStringLiteral("q"), delta.toSqlValue()}});
}

// The amounts are given unsigned and `in` picks the side they are booked on; the net columns then
// get the sign. The mark is part of the row's key, so movements with different marks never share a
// row.
void StockPosting::addLog(const QString& goods, const QString& warehouse, const QString& billType,
                          const QString& mark, bool in, Money q, Money money, bool clearIn)
{
    const Money zero;
    const Money inQ = in ? q : zero, inM = in ? money : zero;
    const Money outQ = in ? zero : q, outM = in ? zero : money;
    // A booking that resets the incoming figures cannot be expressed as a sum, so it goes to the
    // database directly even while others are being collected.
    if (m_pending && !clearIn) {
        PendingWrites::LogSums& sums = m_pending->log[{goods, warehouse, billType, mark}];
        sums.inQ += inQ;
        sums.inM += inM;
        sums.outQ += outQ;
        sums.outM += outM;
        return;
    }
    // Built once: a long bill runs it for every line.
    static const auto upsert = [](const QString& inSums) {
        // The text differs between its two uses only in what happens to the incoming columns of an
        // existing row; the outgoing and net columns always accumulate.
        return QStringLiteral(
                   "INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
                   " isDbOrNlDbOrPd, InNumber, InMoney, OutNumber, OutMoney, RealNumber,"
                   " RealMoney, isTransfer, isBackup) VALUES (:g, :w, :t, :d, :k,"
                   " CAST(:iq AS NUMERIC(18,4)), CAST(:im AS NUMERIC(18,4)),"
                   " CAST(:oq AS NUMERIC(18,4)), CAST(:om AS NUMERIC(18,4)),"
                   " CAST(:rq AS NUMERIC(18,4)), CAST(:rm AS NUMERIC(18,4)), 'n', 'n')"
                   " ON CONFLICT (GoodsID, WarehouseID, BillType, CreateDate, isDbOrNlDbOrPd)"
                   " DO UPDATE SET%1"
                   " OutNumber = CK_GoodsChangeLog.OutNumber + EXCLUDED.OutNumber,"
                   " OutMoney = CK_GoodsChangeLog.OutMoney + EXCLUDED.OutMoney,"
                   " RealNumber = CK_GoodsChangeLog.RealNumber + EXCLUDED.RealNumber,"
                   " RealMoney = CK_GoodsChangeLog.RealMoney + EXCLUDED.RealMoney,"
                   " isTransfer = 'n', isBackup = 'n'")
            .arg(inSums);
    };
    static const QString adding =
        upsert(QStringLiteral(" InNumber = CK_GoodsChangeLog.InNumber + EXCLUDED.InNumber,"
                              " InMoney = CK_GoodsChangeLog.InMoney + EXCLUDED.InMoney,"));
    // Sets the incoming figures of an existing row to 0 on every booking. A newly inserted row
    // takes the bound values, which are 0 as well for an outgoing movement.
    static const QString clearing = upsert(QStringLiteral(" InNumber = 0, InMoney = 0,"));
    m_db.exec(
        clearIn ? clearing : adding,
        {{QStringLiteral("g"), goods},
         {QStringLiteral("w"), warehouse},
         {QStringLiteral("t"), billType},
         {QStringLiteral("d"), m_today},
         {QStringLiteral("k"), mark},
         {QStringLiteral("iq"), inQ.toSqlValue()},
         {QStringLiteral("im"), inM.toSqlValue()},
         {QStringLiteral("oq"), outQ.toSqlValue()},
         {QStringLiteral("om"), outM.toSqlValue()},
         {QStringLiteral("rq"), (inQ - outQ).toSqlValue()},
         {QStringLiteral("rm"), (inM - outM).toSqlValue()}});
}

// Must run inside the bill's transaction, since row locks last only until it ends.
// RecountGoodsStock and PostSales also take goods rows in key order, and a new posting path has to
// do the same.
void StockPosting::lockBillGoods(const QString& billId)
{
    // Every line takes its goods row before it reads the stock; taking them all first, in
    // key order, keeps two bills with the same goods in another order from deadlocking.
    m_db.lockRows(QStringLiteral("SELECT GoodsID FROM CK_Goods WHERE GoodsID IN"
                                 " (SELECT GoodsID FROM CK_GoodsChangeDetail WHERE BillID = :b)"
                                 " ORDER BY GoodsID"),
                  {{QStringLiteral("b"), billId}});
}

// Works out the goods' new total, value and, for purchase types, prices, then books the line on
// its warehouse and in the log. Any direction other than "in" takes goods out. Called within
// PostStockBill it uses the carried figures and collects its writes; called alone it reads, holds
// and writes the rows itself.
void StockPosting::PostStockLine(Dataset& header, const QVariantMap& line, const QString& direction)
{
    const bool in = direction == u"in";
    const QString goods = line.value("goodsid").toString();
    const QString type = header.text(QStringLiteral("BillType"));
    const QString warehouse = header.text(QStringLiteral("WarehouseID"));
    const Money q = m(line.value("realnumber")), price = m(line.value("price"));
    const Money rate = m(line.value("agiorate")), taxRate = m(line.value("taxrate"));
    std::optional<GoodsFigures> held;
    // Carried figures are used first. If they were loaded for the bill and this goods is not among
    // them, it has no goods row and a second look is pointless; only a line posted outside a bill
    // has to fetch its own.
    if (auto it = m_figures.constFind(goods); it != m_figures.cend())
        held = it.value();
    else if (!m_billFigures)
        held = holdGoods(goods);
    // A goods without a row in CK_Goods skips this whole part, yet its warehouse stock and its log
    // entry are still booked below.
    if (held) {
        const Money avg = held->avg, lower = held->lower, high = held->high;
        Money cost = held->cost;
        const Money total = held->total;
        // The starting total is the sum over all warehouses, not the quantity stored on the goods
        // row, so each posting also brings that stored quantity back in line with the warehouses.
        const Money real = in ? total + q : total - q;
        // A purchase adds its own money to the value held at the old average; every other movement
        // is valued at the average and leaves it unchanged. With 10 held at 2, buying 5 at 3.5
        // without discount or tax gives 20 + 17.5 = 37.5 for 15 pieces.
        Money sum;
        if (in && isPurchase(type))
            sum = total.times(avg) + lineMoney(q, price, rate, taxRate);
        else
            sum = avg.times(real);
        // Serves both as the bound values of the direct UPDATE and as the pending entry, so its
        // short keys must match the names listed in writePending's goodsColumns.
        Params u{{QStringLiteral("g"), goods},
                 {QStringLiteral("r"), real.toSqlValue()},
                 {QStringLiteral("s"), sum.toSqlValue()}};
        if (isPurchase(type)) {
            // A lowest price of 0 or less counts as not set yet; without that test the first
            // purchase could never replace it.
            const Money newLower = (lower > price || lower <= Money()) ? price : lower;
            const Money newHigh = high < price ? price : high;
            Money newAvg = price;
            // With nothing left in total there is nothing to divide by, and the purchase price
            // itself becomes the average. Otherwise 37.5 over 15 gives 2.5. A negative result is
            // turned positive: -10 held at 2 and 4 bought at 10 make 20 over -6, stored as about
            // 3.33.
            if (real != Money()) {
                newAvg = sum.dividedBy(real);
                if (newAvg < Money())
                    newAvg = -newAvg;
            }
            // The setting is read at the first purchase line and kept for the life of this object,
            // so a long bill does not query it for every line and treats all its lines alike.
            if (!m_avgToCost)
                m_avgToCost =
                    m_db.scalar(QStringLiteral("SELECT IsAvgPriceWriteToChengBen FROM Sys_System"))
                        .toString() == u"y";
            // With the setting off, the cost price is written back as it was read.
            if (*m_avgToCost)
                cost = newAvg;
            u.insert(QStringLiteral("lo"), newLower.toSqlValue());
            u.insert(QStringLiteral("hi"), newHigh.toSqlValue());
            u.insert(QStringLiteral("bp"), price.toSqlValue());
            u.insert(QStringLiteral("av"), newAvg.toSqlValue());
            u.insert(QStringLiteral("cb"), cost.toSqlValue());
            if (m_pending) {
                // Set by a purchase line, so that writePending also sends the price columns this
                // entry holds.
                m_pending->purchase = true;
                m_pending->goods[goods] = u;
            } else {
                m_db.exec(QStringLiteral("UPDATE CK_Goods SET RealNumber = :r, SumMoney = :s,"
                                         " LowerPrice = :lo, HighPrice = :hi, NowBuyPrice = :bp,"
                                         " NowAvgPrice = :av, ChengBen = :cb WHERE GoodsID = :g"),
                          u);
            }
        } else if (m_pending) {
            m_pending->goods[goods] = u;
        } else {
            m_db.exec(QStringLiteral("UPDATE CK_Goods SET RealNumber = :r, SumMoney = :s"
                                     " WHERE GoodsID = :g"),
                      u);
        }
        // Only while a bill is being posted. Without this step a second line of the same goods
        // would start from the old total, and its final figures would wipe out the first line's.
        if (m_billFigures) {
            // The next line of this goods starts from what this one wrote.
            GoodsFigures& f = m_figures[goods];
            f.total = real;
            if (isPurchase(type)) {
                // Taken back from the bound values, so the next line continues from the figures in
                // the form in which they are to be stored.
                f.avg = Money::fromVariant(u.value(QStringLiteral("av")));
                f.lower = Money::fromVariant(u.value(QStringLiteral("lo")));
                f.high = Money::fromVariant(u.value(QStringLiteral("hi")));
                f.cost = cost;
            }
        }
    }
    // The quantity on the warehouse row changes by the line alone, whether or not the goods row
    // was found.
    addStock(goods, warehouse, in ? q : -q);
    // Only requisitions and returns whose header names CPBM get the mark 'y'. They then have log
    // rows of their own, which usageFactor leaves out because it reads rows marked 'n'.
    const bool production =
        (type == u"NL" || type == u"TL") && header.text(QStringLiteral("isProduce")) == u"CPBM";
    // The log takes the line's own money with discount and tax, not its value at the average
    // price.
    addLog(goods, warehouse, type, production ? QStringLiteral("y") : QStringLiteral("n"), in, q,
           lineMoney(q, price, rate, taxRate));
}

// Gives one goods' figures for a line posted outside a bill, or nothing when the goods does not
// exist. The hold lasts only as long as the transaction the caller has open.
std::optional<StockPosting::GoodsFigures> StockPosting::holdGoods(const QString& goods)
{
    // Holding the goods row first keeps another station's posting of the same goods
    // waiting until this audit commits; its figures are read as held.
    const Params g{{QStringLiteral("g"), goods}};
    // Setting the column to itself changes no data but locks the row, and the number of rows
    // touched tells whether the goods exists.
    if (m_db.exec(QStringLiteral("UPDATE CK_Goods SET isTransfer = isTransfer WHERE GoodsID = :g"),
                  g) == 0)
        return std::nullopt;
    QSqlQuery r = m_db.query(
        QStringLiteral("SELECT NowAvgPrice, LowerPrice, HighPrice, ChengBen, (SELECT"
                       " COALESCE(SUM(s.RealNumber), 0) FROM CK_GoodsStockByWarehouse s WHERE"
                       " s.GoodsID = CK_Goods.GoodsID) FROM CK_Goods WHERE GoodsID = :g"),
        g);
    if (!r.next())
        return std::nullopt;
    // The warehouse sum comes first, then average, lowest, highest and cost. The sum is rounded to
    // four places because SQLite may add the quantities as floating-point numbers and leave a
    // tail.
    return GoodsFigures{m(r.value(4)).roundedTo(4), m(r.value(0)), m(r.value(1)), m(r.value(2)),
                        m(r.value(3))};
}

// Must follow lockBillGoods, since figures read before the lock could be out of date by the time
// they are written back.
void StockPosting::holdBillGoods(const QString& billId)
{
    // The bill's goods rows are held (lockBillGoods, or SQLite's write lock): their figures
    // are read once, in one statement, and carried from line to line.
    m_figures.clear();
    // A goods that has no row in CK_Goods simply gets no entry here.
    QSqlQuery r = m_db.query(
        QStringLiteral("SELECT g.GoodsID, g.NowAvgPrice, g.LowerPrice, g.HighPrice, g.ChengBen,"
                       " (SELECT COALESCE(SUM(s.RealNumber), 0) FROM CK_GoodsStockByWarehouse s"
                       " WHERE s.GoodsID = g.GoodsID) FROM CK_Goods g WHERE g.GoodsID IN"
                       " (SELECT d.GoodsID FROM CK_GoodsChangeDetail d WHERE d.BillID = :b)"
                       " ORDER BY g.GoodsID"),
        {{QStringLiteral("b"), billId}});
    while (r.next())
        m_figures.insert(r.value(0).toString(),
                         {m(r.value(5)).roundedTo(4), m(r.value(1)), m(r.value(2)),
                          m(r.value(3)), m(r.value(4))});
    // Set even when no goods was found, because it is what lets PostStockLine read a missing entry
    // as "no such goods" instead of "not loaded yet".
    m_billFigures = true;
}

// Throws when the bill is already marked, which ends the whole posting. It belongs inside the
// bill's transaction: if a later step fails, the mark is not committed either.
void StockPosting::markAudited(Dataset& header)
{
    // Read already audited, the post below would change nothing and check nothing.
    if (header.text(QStringLiteral("isAudit")).trimmed() == u"y")
        throw DbError(QStringLiteral("bill %1 is audited already")
                          .arg(header.text(QStringLiteral("BillID"))));
    // Conditional on the row as read: a second station's audit of the same bill fails.
    header.edit();
    header.setValue(QStringLiteral("isAudit"), QStringLiteral("y"));
    header.post();
}

// The common start of the three bill postings. The caller must already have a transaction open,
// because the mark and the locks made here have to last until the lines are written.
void StockPosting::beginBill(Dataset& header)
{
    // The audit mark goes first: a station whose list still shows the bill open fails
    // here, before it waits on or changes any goods row.
    markAudited(header);
    const QString billId = header.text(QStringLiteral("BillID"));
    lockBillGoods(billId);
    // An empty check code means no check. The check comes after the locks, so another audit of the
    // same goods cannot take the stock between the check and the posting.
    if (!m_checkCode.isEmpty()) {
        const QString shortage =
            CheckBillStock(m_checkCode, header.text(QStringLiteral("WarehouseID")), billId);
        // The exception carries the finished message and leaves through the caller's open
        // transaction, so neither the mark nor any movement is committed.
        if (!shortage.isEmpty())
            throw StockShortage(shortage);
    }
}

// Posts bills that move goods in one direction for the header's warehouse. The order is fixed:
// mark and lock, read the figures, compute the lines in their shown order, write the sums, commit.
void StockPosting::PostStockBill(Dataset& header, const QString& direction)
{
    Db::Transaction tx(m_db);
    beginBill(header);
    const QString billId = header.text(QStringLiteral("BillID"));
    holdBillGoods(billId);
    // Runs on every way out, including a thrown error. Figures left behind would be taken as
    // current by the next line posted through this object, although the rows are no longer held.
    const auto forget = qScopeGuard([this] {
        m_figures.clear();
        m_billFigures = false;
    });
    // From here on addStock, addLog and PostStockLine collect instead of writing.
    m_pending = std::make_shared<PendingWrites>();
    // After a normal run writePending has already emptied the member. The guard is for a line that
    // throws: its half-collected bill must not slip into a later posting.
    const auto drop = qScopeGuard([this] { m_pending.reset(); });
    for (const QVariantMap& line : postingLines(billId))
        PostStockLine(header, line, direction);
    writePending();
    tx.commit();
}

// Takes the quantity out of WarehouseID and puts the same quantity and money into InWarehouseID.
// The total over all warehouses stays the same, so the goods row and its prices are not touched.
// Both log entries carry the mark 'y', which keeps them out of usageFactor.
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

// A transfer moves the line's RealNumber.
void StockPosting::PostTransferLine(Dataset& header, const QVariantMap& line)
{
    moveLine(header, line, m(line.value("realnumber")));
}

// A replenishment moves LinkNumber instead, the quantity that CheckBillStock adds up for the check
// code BaTai.
void StockPosting::PostReplenishLine(Dataset& header, const QVariantMap& line)
{
    moveLine(header, line, m(line.value("linknumber")));
}

// Needs no holdBillGoods, since moving goods between two places reads no price or total from the
// goods row. The rows are still locked by beginBill, so the stock check holds until the commit.
void StockPosting::PostTransferBill(Dataset& header)
{
    Db::Transaction tx(m_db);
    beginBill(header);
    m_pending = std::make_shared<PendingWrites>();
    const auto drop = qScopeGuard([this] { m_pending.reset(); });
    for (const QVariantMap& line : postingLines(header.text(QStringLiteral("BillID"))))
        PostTransferLine(header, line);
    writePending();
    tx.commit();
}

// The same course as PostTransferBill, with the lines' LinkNumber as the quantity moved.
void StockPosting::PostReplenishBill(Dataset& header)
{
    Db::Transaction tx(m_db);
    beginBill(header);
    m_pending = std::make_shared<PendingWrites>();
    const auto drop = qScopeGuard([this] { m_pending.reset(); });
    for (const QVariantMap& line : postingLines(header.text(QStringLiteral("BillID"))))
        PostReplenishLine(header, line);
    writePending();
    tx.commit();
}

// Books goods out with no bill behind them, so nothing is marked and no stock is checked. It
// issues three statements and opens no transaction; the caller's transaction is what makes them
// stand or fall together.
void StockPosting::PostOutWithoutBill(const QString& goods, const QString& warehouse,
                                      const QString& billType, Money q, Money money)
{
    // An UPDATE's right-hand sides see the row as it was, which is why the quantity is subtracted
    // again for the value: 10 held at average 2 less 3 gives 7 and 14.
    m_db.exec(
        QStringLiteral("UPDATE CK_Goods SET RealNumber = RealNumber - CAST(:q AS NUMERIC(18,4)),"
                       " SumMoney = (RealNumber - CAST(:q AS NUMERIC(18,4))) * NowAvgPrice"
                       " WHERE GoodsID = :g"),
        {{QStringLiteral("g"), goods}, {QStringLiteral("q"), q.toSqlValue()}});
    // Adds the negative quantity, so a missing warehouse row starts below zero.
    addStock(goods, warehouse, -q);
    // Recipe consumption keeps its rows free of incoming figures.
    addLog(goods, warehouse, billType, QStringLiteral("n"), false, q, money, billType == u"CPBHS");
}

// Selects the bill's own active lines and, with OwnLine 0, the members of its open sets that stand
// under another bill number or none. COALESCE matters there: comparing a null KTSN would give null
// and drop the member. Members on the bill itself come from the first half alone, so no line
// appears twice.
QString StockPosting::saleLinesSql(const Db& db, const QString& front)
{
    const QString k = hiddenValue(db, QStringLiteral("k"));
    // The caller's `front` columns come first and the result is ordered by the first of them.
    // saleLineAt reads everything after them by position, so a column added here shifts its
    // indexes.
    const QString columns = front + QStringLiteral(
                                        ", L.BuyItemLsh, L.DishTypeFlag, L.DishSN, L.WarehouseID,"
                                        " L.ParentBuyItemSN, L.Number, L.Price, L.AgioRate,"
                                        " L.ShowOrder, L.isCheckOut, L.isItemOfSet, L.isAddMemo");
    // Both planners' statistics count every line outside a set (no parent) as one value,
    // so they would rather walk the whole history of lines for the members: the bill's set
    // rows lead there, each finding its members through an index of set members alone.
    // PostgreSQL would fold a plain join back into its own order; OFFSET 0 keeps the
    // members' subquery apart.
    const QString members =
        db.driver() == DbDriver::Postgres
            ? QStringLiteral("CY_BuyDish s CROSS JOIN LATERAL (SELECT * FROM CY_BuyDish m"
                             " WHERE m.ParentBuyItemSN = s.BuyItemLsh AND m.isItemOfSet = 'y'"
                             " OFFSET 0) L")
            : QStringLiteral("CY_BuyDish s CROSS JOIN CY_BuyDish L INDEXED BY CY_BuyDish_Parent"
                             " ON L.ParentBuyItemSN = s.BuyItemLsh");
    // The three texts are put in by one arg() call, so a percent sign in an inserted text is not
    // taken for a placeholder. On SQLite the named index must exist: INDEXED BY makes the
    // statement fail rather than choose another plan.
    return QStringLiteral("SELECT %1, 1 AS OwnLine FROM CY_BuyDish L"
                          " WHERE L.KTSN = %2 AND L.isCancel = 'n'"
                          " UNION ALL SELECT %1, 0 FROM %3 WHERE s.KTSN = %2"
                          " AND s.DishTypeFlag = 'SET' AND s.isCancel = 'n' AND s.isCheckOut = 'n'"
                          " AND L.isCancel = 'n' AND L.isItemOfSet = 'y'"
                          " AND COALESCE(L.KTSN, '') <> %2"
                          " ORDER BY 1")
        .arg(columns, k, members);
}

// `at` is the number of front columns before the line's own. From there it reads thirteen values:
// the twelve of saleLinesSql and OwnLine.
StockPosting::SaleLine StockPosting::saleLineAt(const QSqlQuery& q, int at)
{
    SaleLine l;
    l.key = q.value(at).toString();
    l.kind = q.value(at + 1).toString();
    l.goods = q.value(at + 2).toString();
    l.warehouse = q.value(at + 3).toString();
    l.parent = q.value(at + 4).toString();
    l.number = m(q.value(at + 5));
    l.price = m(q.value(at + 6));
    l.rate = m(q.value(at + 7));
    // Kept as a variant so that a missing order can still be told from an order of 0 when sorting.
    l.showOrder = q.value(at + 8);
    // Anything but 'n' counts as settled, an empty value included, and a settled line is neither
    // spread nor sold again.
    l.settled = q.value(at + 9).toString() != u"n";
    l.ofSet = q.value(at + 10).toString() == u"y";
    l.addMemo = q.value(at + 11).toString() == u"y";
    l.own = q.value(at + 12).toInt() == 1;
    return l;
}

// More than a read: it also rewrites the set members' quantity, price and rate. It should run
// inside the settlement's transaction, so that these changes vanish if a later step fails.
QList<StockPosting::GoodsSale> StockPosting::SpreadSetsAndReadSales(const QString& ktsn)
{
    // The lines alone: saleLinesSql's first column is its own front.
    QList<SaleLine> lines;
    // Every settle reads them, and the text is long: on the cached statement.
    m_db.eachRow(saleLinesSql(m_db, QStringLiteral("L.BuyItemLsh AS LineKey")),
                 {{QStringLiteral("k"), ktsn}},
                 [&](const QSqlQuery& q) { lines.append(saleLineAt(q, 1)); });
    return SpreadSetsAndSales(lines);
}

// Spreads each open set's money over its members, stores the members' new figures, and returns the
// goods lines to be taken from stock. The lines may be in any order, since they are sorted here.
QList<StockPosting::GoodsSale> StockPosting::SpreadSetsAndSales(const QList<SaleLine>& lines)
{
    // In the order the lines are shown (a set's last member takes the rounding remainder).
    const auto shown = [](const SaleLine* a, const SaleLine* b) {
        // Lines without an order come first. Equal orders are settled by the line key, so the same
        // member is last on every run and takes the remainder.
        const bool an = a->showOrder.isNull(), bn = b->showOrder.isNull();
        if (an != bn)
            return an;
        const double ao = a->showOrder.toDouble(), bo = b->showOrder.toDouble();
        return ao != bo ? ao < bo : a->key < b->key;
    };
    // Pointers into `lines`, which therefore must stay unchanged until the function ends.
    QList<const SaleLine*> sets, goods;
    QHash<QString, QList<const SaleLine*>> members;
    for (const SaleLine& l : lines) {
        // Only the bill's own open sets are spread; a set row that belongs elsewhere is left
        // alone.
        if (l.own && !l.settled && l.kind == u"SET")
            sets << &l;
        // Members are collected whether or not they stand on this bill, because a set's price is
        // shared among all of them.
        if (l.ofSet && !l.parent.isEmpty())
            members[l.parent] << &l;
        // A member read only through its set is not own: it gets its new figures but is not sold
        // from stock here.
        if (l.own && !l.settled && l.kind == u"WAT" && !l.addMemo)
            goods << &l;
    }
    std::stable_sort(sets.begin(), sets.end(), shown);
    std::stable_sort(goods.begin(), goods.end(), shown);
    // Every member's new figures in one write.
    struct Spread {
        Money number, price, rate;
    };
    QHash<QString, Spread> spread;
    Params u;
    QStringList rows;
    for (const SaleLine* set : std::as_const(sets)) {
        // A set without members gives an empty list and is passed over.
        QList<const SaleLine*> own = members.value(set->key);
        std::stable_sort(own.begin(), own.end(), shown);
        // The sum of the members' listed prices as they stand, without their quantities; each
        // member's share of the set is its price over this sum.
        Money setListed;
        for (const SaleLine* mb : std::as_const(own))
            setListed += mb->price;
        // The members together carry the set's money exactly: the last one takes the
        // rounding remainder of the others.
        const Money setMoney = set->price.times(set->number);
        Money spent;
        for (int i = 0; i < own.size(); ++i) {
            const SaleLine& mb = *own[i];
            // A member without a quantity counts as one per set, which also keeps the division
            // below away from zero.
            const Money n = mb.number.isZero() ? one() : mb.number;
            // The quantity for all sets sold: 2 per set and 3 sets make 6.
            const Money number = set->number.times(n);
            Money price = mb.price;
            // When no member has a listed price there is no basis for shares, and the prices stay
            // as they are.
            if (!setListed.isZero()) {
                // A set at 100 with three members listed at 10 each gives the first two a rounded
                // third, and the last one whatever is left of 100. A quantity of 0 cannot be
                // divided by, so that member goes the ordinary way.
                if (i == own.size() - 1 && !number.isZero())
                    price = (setMoney - spent).dividedBy(number);
                else
                    price = set->price.times(mb.price).dividedBy(setListed.times(n));
                // Adds the rounded price times the quantity, so the rounding error of the earlier
                // members is part of what the last one takes over.
                spent += price.times(number);
            }
            // Kept for the sales below, so that a goods member is booked at its new figures
            // without being read again. The rate is the set's, not the member's own.
            spread.insert(mb.key, {number, price, set->rate});
            const QString r = QString::number(rows.size());
            u.insert(u'l' + r, mb.key);
            u.insert(u'n' + r, number.toSqlValue());
            u.insert(u'p' + r, price.toSqlValue());
            u.insert(u'r' + r, set->rate.toSqlValue());
            u.insert(QStringLiteral("s") + r, set->key);
            // The quantity and price as read are sent along to be compared with the stored ones.
            // The tolerance of 0.00005 is half a step of the fourth decimal: a floating-point tail
            // still matches, a real change of 0.0001 does not.
            u.insert(QStringLiteral("on") + r, mb.number.toSqlValue());
            u.insert(QStringLiteral("op") + r, mb.price.toSqlValue());
            rows << QStringLiteral(
                        "(:l%1, CAST(:n%1 AS NUMERIC(18,4)), CAST(:p%1 AS NUMERIC(18,4)),"
                        " CAST(:r%1 AS NUMERIC(18,4)), CAST(:s%1 AS VARCHAR(32)),"
                        " CAST(:on%1 AS NUMERIC(18,4)), CAST(:op%1 AS NUMERIC(18,4)))")
                        .arg(r);
        }
    }
    // Each member only as it was read: still active under its set, its quantity and price
    // unchanged. A member moved meanwhile refuses the settlement (the caller rolls back).
    if (!rows.isEmpty() &&
        m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET Number = v.column2, Price = v.column3,"
                                 " AgioRate = v.column4 FROM (VALUES %1) AS v"
                                 " WHERE CY_BuyDish.BuyItemLsh = v.column1"
                                 " AND CY_BuyDish.isCancel = 'n' AND CY_BuyDish.isItemOfSet = 'y'"
                                 " AND CY_BuyDish.ParentBuyItemSN = v.column5"
                                 " AND ABS(COALESCE(CY_BuyDish.Number, 0) - v.column6) < 0.00005"
                                 " AND ABS(COALESCE(CY_BuyDish.Price, 0) - v.column7) < 0.00005")
                      .arg(rows.join(u", ")),
                  u) != rows.size())
        throw DbError(QStringLiteral("该单据已被其他站点审核,请刷新!"));

    // A charged preparation note on a goods line (isAddMemo) is money, not goods; a goods
    // member sells at the figures just spread onto it.
    QList<GoodsSale> sales;
    for (const SaleLine* l : std::as_const(goods)) {
        const auto s = spread.constFind(l->key);
        // A line that belongs to no spread set keeps the figures it was read with.
        const Money qty = s == spread.cend() ? l->number : s->number;
        const Money price = s == spread.cend() ? l->price : s->price;
        const Money rate = s == spread.cend() ? l->rate : s->rate;
        // The money is after discount and has no tax part, unlike lineMoney.
        sales.append({l->goods, l->warehouse, qty, qty.times(price).times(rate)});
    }
    return sales;
}

// The members' figures are stored before PostSales opens its own transaction, so the two parts
// hold together only within one opened by the caller.
void StockPosting::PostBillStockOut(const QString& ktsn)
{
    PostSales(SpreadSetsAndReadSales(ktsn), QStringLiteral("BTXS"));
}

// Takes sold or consumed goods out of stock: the goods rows first, then the warehouse rows and the
// log. Goods totals are lowered in place, so no figures need to be read beforehand.
void StockPosting::PostSales(const QList<GoodsSale>& sales, const QString& billType)
{
    // Without this the lists below would be empty and the statements built from them would not be
    // valid SQL.
    if (sales.isEmpty())
        return;
    // Summed per goods and per goods and warehouse, in key order: a row changes once.
    QMap<QString, Money> perGoods;
    // One entry per warehouse row, holding quantity and money. Two sales of the same goods from
    // one warehouse must be merged here, as one upsert statement may not meet a row twice.
    QMap<std::pair<QString, QString>, std::pair<Money, Money>> perStock;
    for (const GoodsSale& s : sales) {
        perGoods[s.goods] += s.q;
        auto& [q, money] = perStock[{s.goods, s.warehouse}];
        q += s.q;
        money += s.money;
    }
    // When SplitSoldItemsToGoods calls, it already has a transaction open and this one is nested
    // in it.
    Db::Transaction tx(m_db);
    Params goods;
    QStringList keys, cases;
    for (auto it = perGoods.cbegin(); it != perGoods.cend(); ++it) {
        const QString n = QString::number(keys.size());
        goods.insert(u'g' + n, it.key());
        goods.insert(u'q' + n, it.value().toSqlValue());
        keys << QStringLiteral(":g") + n;
        // One CASE branch per goods lets a single UPDATE subtract a different quantity from each
        // row. The WHERE list has the same keys; a row outside the CASE would get null as its
        // quantity.
        cases << QStringLiteral(" WHEN :g%1 THEN CAST(:q%1 AS NUMERIC(18,4))").arg(n);
    }
    // The goods rows are taken in key order by the statement that changes them.
    const QString taken = m_db.takingRows(
        QStringLiteral("SELECT GoodsID FROM CK_Goods WHERE GoodsID IN (%1) ORDER BY GoodsID")
            .arg(keys.join(u", ")));
    const QString sold = QStringLiteral("CASE GoodsID%1 END").arg(cases.join(QString()));
    // As the right-hand sides see the old row, the sold quantity is subtracted in both: 10 at
    // average 2 less 3 leaves 7 worth 14.
    m_db.exec(QStringLiteral("UPDATE CK_Goods SET RealNumber = RealNumber - %1,"
                             " SumMoney = (RealNumber - %1) * NowAvgPrice WHERE GoodsID IN %2")
                  .arg(sold, taken),
              goods);

    // The type, the date and the zero for the incoming columns are bound once and shared by every
    // log row.
    Params stock, log{{QStringLiteral("t"), billType},
                      {QStringLiteral("d"), m_today},
                      {QStringLiteral("z"), Money().toSqlValue()}};
    QStringList stockRows, logRows;
    for (auto it = perStock.cbegin(); it != perStock.cend(); ++it) {
        const QString n = QString::number(stockRows.size());
        const auto& [q, money] = it.value();
        for (Params* p : {&stock, &log}) {
            p->insert(u'g' + n, it.key().first);
            p->insert(u'w' + n, it.key().second);
            p->insert(u'q' + n, q.toSqlValue());
            p->insert(QStringLiteral("nq") + n, (-q).toSqlValue());
        }
        log.insert(u'm' + n, money.toSqlValue());
        log.insert(QStringLiteral("nm") + n, (-money).toSqlValue());
        stockRows << QStringLiteral("(:g%1, :w%1, CAST(:nq%1 AS NUMERIC(18,4)))").arg(n);
        // A sale of 3 for 30 is logged as 0 and 0 in, 3 and 30 out, and -3 and -30 net.
        logRows << QStringLiteral("(:g%1, :w%1, :t, :d, 'n', CAST(:z AS NUMERIC(18,4)),"
                                  " CAST(:z AS NUMERIC(18,4)), CAST(:q%1 AS NUMERIC(18,4)),"
                                  " CAST(:m%1 AS NUMERIC(18,4)), CAST(:nq%1 AS NUMERIC(18,4)),"
                                  " CAST(:nm%1 AS NUMERIC(18,4)), 'n', 'n')")
                       .arg(n);
    }
    // The same upserts as addStock and addLog, one statement for all rows.
    m_db.exec(
        QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                       " VALUES %1 ON CONFLICT (GoodsID, WarehouseID) DO UPDATE SET RealNumber ="
                       " CK_GoodsStockByWarehouse.RealNumber + EXCLUDED.RealNumber")
            .arg(stockRows.join(u", ")),
        stock);
    // Recipe consumption keeps its rows free of incoming figures.
    const QString inSums =
        billType == u"CPBHS"
            ? QStringLiteral(" InNumber = 0, InMoney = 0,")
            : QStringLiteral(" InNumber = CK_GoodsChangeLog.InNumber + EXCLUDED.InNumber,"
                             " InMoney = CK_GoodsChangeLog.InMoney + EXCLUDED.InMoney,");
    // Repeated sales of a day in one warehouse add to the same row, because the type, the date and
    // the mark 'n' are equal for them.
    m_db.exec(
        QStringLiteral("INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
                       " isDbOrNlDbOrPd, InNumber, InMoney, OutNumber, OutMoney, RealNumber,"
                       " RealMoney, isTransfer, isBackup) VALUES %1"
                       " ON CONFLICT (GoodsID, WarehouseID, BillType, CreateDate, isDbOrNlDbOrPd)"
                       " DO UPDATE SET%2"
                       " OutNumber = CK_GoodsChangeLog.OutNumber + EXCLUDED.OutNumber,"
                       " OutMoney = CK_GoodsChangeLog.OutMoney + EXCLUDED.OutMoney,"
                       " RealNumber = CK_GoodsChangeLog.RealNumber + EXCLUDED.RealNumber,"
                       " RealMoney = CK_GoodsChangeLog.RealMoney + EXCLUDED.RealMoney,"
                       " isTransfer = 'n', isBackup = 'n'")
            .arg(logRows.join(u", "), inSums),
        log);
    tx.commit();
}

ItemToGoodsCleft::ItemToGoodsCleft(Db& db) : m_db(db) {}

// Sets each goods' total to the sum over its warehouses, or to 0 if it has no warehouse row. The
// stock value and the prices are not recomputed.
void ItemToGoodsCleft::RecountGoodsStock()
{
    // A sale committing while the recount waits on its goods row would be missing from
    // the sum the recount then writes: the goods rows are taken first, so the sums are
    // read after every posting that holds them.
    Db::Transaction tx(m_db);
    // Taken in key order like the postings' locks, so that a recount and an audit wait for each
    // other instead of deadlocking.
    m_db.lockRows(QStringLiteral("SELECT GoodsID FROM CK_Goods ORDER BY GoodsID"));
    m_db.exec(
        QStringLiteral("UPDATE CK_Goods SET RealNumber = COALESCE((SELECT SUM(s.RealNumber)"
                       " FROM CK_GoodsStockByWarehouse s WHERE s.GoodsID = CK_Goods.GoodsID), 0)"));
    tx.commit();
}

// Returns what one sold unit of the item uses of each goods, and what that costs at the goods'
// average price. Quantities stay unrounded because they are often tiny and are multiplied by the
// number sold later. `faulty` is optional and reports that at least one row was left out.
QList<ItemToGoodsCleft::RecipeGoods> ItemToGoodsCleft::recipe(const QString& item,
                                                              const QString& kind, bool* faulty)
{
    if (faulty)
        *faulty = false;
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT d.GoodsID, d.MatchNum, g.WasteRate, t.TransformNumber,"
                                  " g.NowAvgPrice, d.OpLsh FROM CY_DishDatum d"
                                  " JOIN Sys_UnitTransform t ON t.KeyID = d.KeyID"
                                  " JOIN CK_Goods g ON g.GoodsID = d.GoodsID"
                                  " WHERE d.ItemID = :i AND d.ItemTypeFlag = :f"
                                  " ORDER BY d.GoodsID, d.OpLsh"),
                   {{QStringLiteral("i"), item}, {QStringLiteral("f"), kind}});
    QList<RecipeGoods> goods;
    while (q.next()) {
        // The usable share of the goods after waste: a waste rate of 0.1 leaves 0.9.
        const Money keep = one() - m(q.value(2)), transform = m(q.value(3));
        if (keep.isZero() || transform.isZero()) {
            // One bad row must not hold back the consumption of every other line.
            qCWarning(lcKorvaneError).noquote()
                << QStringLiteral("recipe row %1 of %2 %3 skipped: goods %4 has waste rate 1 or"
                                  " its conversion is 0")
                       .arg(q.value(5).toString(), kind, item, q.value(0).toString());
            // The callers treat this differently: SplitSoldItemsToGoods holds the sold line back,
            // while CostSoldItems goes on with the rows that could be computed.
            if (faulty)
                *faulty = true;
            continue;
        }
        // The waste raises the need and the conversion turns the recipe's unit into the stock
        // unit: 90 with waste 0.1 and conversion 1000 gives 90 / (0.9 x 1000) = 0.1. At an average
        // price of 20 that costs 2.
        const double quantity = exact(m(q.value(1))) / (exact(keep) * exact(transform));
        const double cost = exact(m(q.value(4))) * quantity;
        // Comparing with the last entry is enough to merge repeated goods, because the rows come
        // ordered by GoodsID.
        if (!goods.isEmpty() && goods.last().goods == q.value(0).toString()) {
            goods.last().quantity += quantity;
            goods.last().cost += cost;
        } else {
            goods.append({q.value(0).toString(), quantity, cost});
        }
    }
    return goods;
}

// Reads each recipe once per run; the runs empty the cache when they start. Callers finish with
// the returned reference before asking for another recipe, since an insertion may move the stored
// entries.
const ItemToGoodsCleft::Recipe& ItemToGoodsCleft::cachedRecipe(const QString& item,
                                                               const QString& kind)
{
    // The separator keeps pairs apart that would otherwise join to the same text, such as A with
    // BC and AB with C.
    const QString key = kind + u'\x1f' + item;
    auto it = m_recipes.constFind(key);
    if (it == m_recipes.constEnd()) {
        Recipe r;
        r.goods = recipe(item, kind, &r.faulty);
        it = m_recipes.insert(key, r);
    }
    return it.value();
}

// Takes the goods used by dishes sold up to `date` out of their production departments. It is all
// or nothing: an exception leaves every line unmarked, and the caller sees false with the reason
// in m_lastError.
bool ItemToGoodsCleft::SplitSoldItemsToGoods(const QString& date)
{
    m_lastError.clear();
    // Recipes may have been changed since the last run, and a line held back for a faulty one
    // should get its chance now.
    m_recipes.clear();
    try {
        Db::Transaction tx(m_db);
        struct Line {
            QString key, item, kind, department;
            Money number;
        };
        QList<Line> lines;
        {
            // Held in key order, so a second station waits here and then no longer finds
            // the lines this one consumes.
            QSqlQuery q = m_db.selectForUpdate(
                QStringLiteral("SELECT BuyItemLsh, DishSN, DishTypeFlag, ProducePartID, Number"
                               " FROM CY_BuyDish WHERE isCanCleft = 'y' AND isCancel = 'n'"
                               " AND isCheckOut = 'y' AND isCpbAudit = 'n' AND CheckoutDate <= :d"
                               " ORDER BY BuyItemLsh"),
                {{QStringLiteral("d"), date}});
            while (q.next())
                lines.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), m(q.value(4))});
        }
        // A line is marked consumed only with all it takes out: one whose recipe has a row
        // that cannot be computed waits, unmarked, until the recipe is mended.
        lines.removeIf([this](const Line& l) { return cachedRecipe(l.item, l.kind).faulty; });
        // Each line is marked only while it is still unconsumed; a line another run took
        // meanwhile fails the whole run rather than leaving its stock taken twice.
        constexpr int chunk = 400;
        // Goes through the lines in pieces to keep the IN list short: 900 lines are marked as 400,
        // 400 and 100.
        for (int from = 0; from < lines.size(); from += chunk) {
            const int n = int(std::min<qsizetype>(chunk, lines.size() - from));
            Params keys;
            QStringList names;
            for (int i = 0; i < n; ++i) {
                const QString name = u'k' + QString::number(i);
                keys.insert(name, lines[from + i].key);
                names << u':' + name;
            }
            const int marked = m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET isCpbAudit = 'y'"
                                                        " WHERE isCpbAudit = 'n' AND BuyItemLsh"
                                                        " IN (%1)")
                                             .arg(names.join(u", ")),
                                         keys);
            // Fewer rows changed than asked for means some were no longer unmarked. The exception
            // undoes the pieces marked before as well.
            if (marked != n)
                throw DbError(QStringLiteral("%1 of %2 sold lines were consumed by another run")
                                  .arg(n - marked)
                                  .arg(n));
        }
        QList<StockPosting::GoodsSale> uses;
        // Multiplies the unit's use by the number sold and rounds only here: 3 dishes at 0.1 use
        // 0.3, and a unit cost of 2 makes 6. The producing department stands in the place of the
        // warehouse.
        for (const Line& l : lines)
            for (const RecipeGoods& g : cachedRecipe(l.item, l.kind).goods)
                uses.append({g.goods, l.department, Money::fromDouble(exact(l.number) * g.quantity),
                             Money::fromDouble(exact(l.number) * g.cost)});
        // `date` is passed as the posting day, so the consumption is logged under it, even when
        // the run takes place later or includes lines checked out earlier.
        StockPosting(m_db, date).PostSales(uses, QStringLiteral("CPBHS"));
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        // The transaction has left its scope uncommitted by the time this runs.
        m_lastError = CaughtErrorText(e);
        LogCaughtError(QStringLiteral("recipe consumption"), e);
        return false;
    }
}

// The rounded form of the factor; CostSoldItems uses usageFactor directly so that rounding comes
// last.
Money ItemToGoodsCleft::RealUsageFactor(const QString& goods, const QString& from,
                                        const QString& to)
{
    return Money::fromDouble(usageFactor(goods, from, to));
}

// Tells how much more of a goods was really used than the recipes account for, counting both end
// dates. With losses of 5 and consumption of 3, a stock-take difference of -2 and a recipe use of
// 100, the factor is 1 + 10 / 100 = 1.1.
double ItemToGoodsCleft::usageFactor(const QString& goods, const QString& from, const QString& to)
{
    // Only rows marked 'n' count, so transfers, and requisitions booked for production, do not
    // pass for losses.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT BillType, SUM(InNumber), SUM(OutNumber) FROM"
                       " CK_GoodsChangeLog WHERE GoodsID = :g AND CreateDate >= :f"
                       " AND CreateDate <= :t AND isDbOrNlDbOrPd = 'n'"
                       " AND BillType IN ('BS', 'XH', 'PD', 'CPBHS')"
                       " GROUP BY BillType ORDER BY BillType"),
        {{QStringLiteral("g"), goods}, {QStringLiteral("f"), from}, {QStringLiteral("t"), to}});
    Money loss, used;
    while (q.next()) {
        const QString type = q.value(0).toString();
        const Money in = m(q.value(1)).roundedTo(4), out = m(q.value(2)).roundedTo(4);
        // Loss and consumption bills book outgoing goods. A stock-take books its difference as
        // incoming, so a shortage is negative there and subtracting it raises the loss, while a
        // surplus lowers it.
        if (type == u"BS" || type == u"XH")
            loss += out;
        else if (type == u"PD")
            loss -= in;
        else
            used = out;
    }
    // Without recipe use there is nothing to spread the losses over, and the factor stays neutral
    // instead of dividing by zero.
    return used.isZero() ? 1.0 : 1.0 + exact(loss) / exact(used);
}

// Stores on each consumed line of the period its unit cost by recipe in ChengBen, and that cost
// raised or lowered by the usage factors in RealChengBen. It relies on SplitSoldItemsToGoods
// having marked the lines; unmarked ones are not costed. Running it again replaces the costs.
bool ItemToGoodsCleft::CostSoldItems(const QString& from, const QString& to)
{
    m_lastError.clear();
    m_recipes.clear();
    try {
        Db::Transaction tx(m_db);
        // A unit's costs depend on its item and the period alone, so each item's lines
        // take them in one statement.
        static const QString costed = QStringLiteral(
            " isCanCleft = 'y' AND isCancel = 'n' AND isCheckOut = 'y' AND isCpbAudit = 'y'"
            " AND CheckoutDate >= :f AND CheckoutDate <= :t");
        QList<std::pair<QString, QString>> items;
        {
            // The same condition ends the UPDATE below, so the items listed here are those whose
            // lines get written.
            QSqlQuery q = m_db.query(QStringLiteral("SELECT DishSN, DishTypeFlag FROM CY_BuyDish"
                                                    " WHERE") +
                                         costed +
                                         QStringLiteral(" GROUP BY DishSN, DishTypeFlag"
                                                        " ORDER BY DishSN, DishTypeFlag"),
                                     {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}});
            while (q.next())
                items.append({q.value(0).toString(), q.value(1).toString()});
        }
        struct Costs {
            QString item, kind;
            Money theoretical, actual;
        };
        QList<Costs> costs;
        // A goods can occur in many recipes, and its factor needs a query over the log, so each
        // one is kept for the rest of the run.
        QHash<QString, double> factors;
        for (const auto& [item, kind] : items) {
            double theoretical = 0, actual = 0;
            for (const RecipeGoods& g : cachedRecipe(item, kind).goods) {
                if (!factors.contains(g.goods))
                    factors.insert(g.goods, usageFactor(g.goods, from, to));
                // Two goods costing 2 and 3 with factors 1.1 and 1 give 5 by recipe and 5.2 in
                // fact.
                theoretical += g.cost;
                actual += g.cost * factors.value(g.goods);
            }
            // The sums are rounded once here, not goods by goods.
            Costs c{item, kind, Money::fromDouble(theoretical), Money::fromDouble(actual)};
            // A line whose recipe costs nothing keeps its former costs.
            if (!c.theoretical.isZero())
                costs.append(c);
        }
        // One pass over the period's lines for a batch of items.
        constexpr int batch = 200;
        // Each item binds four values besides the two dates, so a full batch of 200 sends 802.
        for (int first = 0; first < costs.size(); first += batch) {
            Params p{{QStringLiteral("f"), from}, {QStringLiteral("t"), to}};
            QStringList cost, real, keys;
            for (int i = first; i < std::min<qsizetype>(first + batch, costs.size()); ++i) {
                const QString n = QString::number(i - first);
                p.insert(u'i' + n, costs[i].item);
                p.insert(u'k' + n, costs[i].kind);
                p.insert(u'c' + n, costs[i].theoretical.toSqlValue());
                p.insert(u'r' + n, costs[i].actual.toSqlValue());
                // An item is identified by number and type flag together, so both are tested here,
                // while the WHERE list holds numbers only.
                const QString when = QStringLiteral(" WHEN DishSN = :i%1 AND DishTypeFlag = :k%1 THEN").arg(n);
                cost << when + QStringLiteral(" CAST(:c%1 AS NUMERIC(18,4))").arg(n);
                real << when + QStringLiteral(" CAST(:r%1 AS NUMERIC(18,4))").arg(n);
                keys << u':' + (u'i' + n);
            }
            // A line with a listed number but another type flag passes the WHERE and matches no
            // branch; ELSE then keeps its costs, where a CASE without it would set them to null.
            m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET ChengBen = CASE%1 ELSE ChengBen END,"
                                     " RealChengBen = CASE%2 ELSE RealChengBen END"
                                     " WHERE DishSN IN (%3) AND")
                              .arg(cost.join(QString()), real.join(QString()), keys.join(u", ")) +
                          costed,
                      p);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        m_lastError = CaughtErrorText(e);
        LogCaughtError(QStringLiteral("cost of sold items"), e);
        return false;
    }
}

} // namespace korvane::warehouse
