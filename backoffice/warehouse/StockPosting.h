// The stock-posting engine of the bill editors: stock check before an out-going bill,
// bill totals, posting a bill in or out with moving-average cost, transfers and
// replenishments between two warehouses, and the stamping of a bill's lines. The caller
// holds the audit transaction; every read-and-write of a stock, goods or log row is one
// atomic statement, so two stations posting the same goods lose no update.
#pragma once

#include "db/Dataset.h"

namespace korvane::warehouse {

// Net money of a line: q x p x AgioRate x (1 + TaxRate).
Money lineMoney(Money quantity, Money price, Money agioRate, Money taxRate);

class StockPosting {
public:
    // `today` is the posting day ("yyyy-MM-dd") the day log rows are kept under.
    StockPosting(Db& db, QString today);

    void StampBillLines(const QString& billId, const QString& hotelId);
    // The list of lines that exceed the warehouse's stock ("<name>的实际库存数为:<n>\r"
    // each); empty when the bill passes. "BaTai" compares LinkNumber, other codes
    // RealNumber.
    QString CheckBillStock(const QString& checkCode, const QString& warehouseId,
                           const QString& billId);
    // Posts a pending line edit, recomputes the header's money columns from the stored
    // lines, posts the header and returns the new SumMoney.
    Money SumBillTotals(Dataset& header, Dataset& lines);
    // Posts every line of the header's bill ("in" or "out"), then marks it audited.
    void PostStockBill(Dataset& header, const QString& direction);
    void PostStockLine(Dataset& header, const QVariantMap& line, const QString& direction);
    void PostTransferBill(Dataset& header);
    void PostTransferLine(Dataset& header, const QVariantMap& line);
    void PostReplenishBill(Dataset& header);
    void PostReplenishLine(Dataset& header, const QVariantMap& line);

    // The bill's lines in insertion order, as plain rows.
    QList<QVariantMap> billLines(const QString& billId);

private:
    void addStock(const QString& goods, const QString& warehouse, Money delta);
    void addLog(const QString& goods, const QString& warehouse, const QString& billType,
                const QString& mark, bool in, Money q, Money m);
    void markAudited(Dataset& header);
    void moveLine(Dataset& header, const QVariantMap& line, Money q);

    Db& m_db;
    QString m_today;
};

} // namespace korvane::warehouse
