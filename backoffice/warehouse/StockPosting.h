// The stock-posting engine of the bill editors: stock check before an out-going bill,
// bill totals, posting a bill in or out with moving-average cost, transfers and
// replenishments between two warehouses, and the stamping of a bill's lines. A bill posts
// in one transaction (joining the caller's audit transaction) and takes the goods rows of
// its lines first, in key order, before it reads a stock figure or an average price;
// every other change of a stock, goods or log row is one atomic statement (an upsert
// where the row may be new), so two stations posting the same goods lose no update.
#pragma once

#include "db/Dataset.h"

#include <QHash>
#include <memory>
#include <optional>

namespace korvane::warehouse {

// Net money of a line: q x p x AgioRate x (1 + TaxRate).
Money lineMoney(Money quantity, Money price, Money agioRate, Money taxRate);

class StockPosting {
public:
    // `today` is the posting day ("yyyy-MM-dd") the day log rows are kept under.
    StockPosting(Db& db, QString today);

    void StampBillLines(const QString& billId, const QString& hotelId);
    // The goods whose lines together exceed the warehouse's stock ("<name>的实际库存数为:<n>\r"
    // each); empty when the bill passes. "BaTai" compares LinkNumber, other codes
    // RealNumber. A goods without a stock row in the warehouse passes.
    QString CheckBillStock(const QString& checkCode, const QString& warehouseId,
                           const QString& billId);
    // Makes the next bill postings check their stock with that code once the goods rows
    // are held, and raise StockShortage instead of posting; empty checks nothing.
    void requireStock(const QString& checkCode) { m_checkCode = checkCode; }
    // Posts a pending line edit, recomputes the header's money columns from the stored
    // lines, posts the header and returns the new SumMoney.
    Money SumBillTotals(Dataset& header, Dataset& lines);
    // Marks the header's bill audited (with the header's pending edits) and then posts every
    // line ("in" or "out"). A bill another station audited meanwhile raises before any
    // goods row is taken.
    void PostStockBill(Dataset& header, const QString& direction);
    void PostStockLine(Dataset& header, const QVariantMap& line, const QString& direction);
    void PostTransferBill(Dataset& header);
    void PostTransferLine(Dataset& header, const QVariantMap& line);
    void PostReplenishBill(Dataset& header);
    void PostReplenishLine(Dataset& header, const QVariantMap& line);

    // The bill's lines in insertion order, as plain rows.
    QList<QVariantMap> billLines(const QString& billId);

    // One goods leaving a warehouse without a bill (BTXS a bar-goods sale, CPBHS recipe
    // consumption): the goods' total stock and value, the warehouse stock (a missing row
    // starts at the negative quantity) and the day's movement row, each in one upsert
    // statement so stations selling the same goods at once lose nothing.
    void PostOutWithoutBill(const QString& goods, const QString& warehouse, const QString& billType,
                            Money q, Money money);
    // The stock-out of a party bill being settled, inside the settlement's transaction:
    // the price of each unsettled set meal spread over its members in proportion to their
    // list prices, then every unsettled bar-goods line taken out of its warehouse under
    // BTXS with the line's net money. The day is the constructor's (the business date).
    void PostBillStockOut(const QString& ktsn);

    // The two halves of PostBillStockOut, so a settlement can write the bill's own rows
    // first and the venue-wide stock rows just before its commit. The first spreads the
    // set meals and returns the bar-goods sales; the second takes them out of stock.
    struct GoodsSale {
        QString goods, warehouse;
        Money q, money;
    };
    QList<GoodsSale> SpreadSetsAndReadSales(const QString& ktsn);
    // A bill line as the spread and the sales need it: the bill's live lines (isCancel
    // 'n') and the members of its open sets that lie on another bill (own false).
    struct SaleLine {
        QString key, kind, goods, warehouse, parent;
        Money number, price, rate;
        QVariant showOrder;
        bool own = true, settled = false, ofSet = false, addMemo = false;
    };
    // "SELECT <front>, <the SaleLine columns> FROM CY_BuyDish L ..." reading those lines of
    // bill :k in BuyItemLsh order, so a caller reads its own columns of the lines with them
    // in one statement; saleLineAt(q, at) takes the SaleLine from column `at`, where
    // <front> ends. The bill's key is hidden from PostgreSQL's planner (hiddenValue),
    // so the statement keeps one plan for every bill.
    static QString saleLinesSql(const Db& db, const QString& front);
    static SaleLine saleLineAt(const QSqlQuery& q, int at);
    // SpreadSetsAndReadSales over lines already read with saleLinesSql.
    QList<GoodsSale> SpreadSetsAndSales(const QList<SaleLine>& lines);
    // Goods rows first, in key order, then one statement per table for all the sales, so
    // two bills selling the same goods in any order neither deadlock nor hold the rows
    // longer than these few statements.
    void PostSales(const QList<GoodsSale>& sales, const QString& billType);

private:
    void addStock(const QString& goods, const QString& warehouse, Money delta);
    // clearIn empties the row's incoming figures instead of adding to them.
    void addLog(const QString& goods, const QString& warehouse, const QString& billType,
                const QString& mark, bool in, Money q, Money m, bool clearIn = false);
    // Marks the bill audited, takes its goods rows and runs the required stock check.
    void beginBill(Dataset& header);
    void lockBillGoods(const QString& billId);
    QList<QVariantMap> postingLines(const QString& billId);
    // A goods row's stock total over the warehouses and its prices.
    struct GoodsFigures {
        Money total, avg, lower, high, cost;
    };
    // Holds one goods row and reads its figures; nothing for a goods without a row.
    std::optional<GoodsFigures> holdGoods(const QString& goods);
    // The figures of every goods of a bill whose rows are held.
    void holdBillGoods(const QString& billId);
    void markAudited(Dataset& header);
    void moveLine(Dataset& header, const QVariantMap& line, Money q);

    Db& m_db;
    QString m_today;
    QString m_checkCode;
    QHash<QString, GoodsFigures> m_figures;
    bool m_billFigures = false;
    // The venue's setting, read once per posting.
    std::optional<bool> m_avgToCost;
    // A bill's writes, gathered line by line and written per table at its end (while set).
    struct PendingWrites;
    std::shared_ptr<PendingWrites> m_pending;
    void writePending();
};

// A bill whose lines exceed the stock; what() is the list CheckBillStock gives.
class StockShortage : public DbError {
public:
    using DbError::DbError;
};

// Recipe consumption of sold items: settled lines of items with a recipe take their goods
// out of the production department's stock (CPBHS) and get their theoretical and actual
// unit cost. Each run is one transaction; a failure rolls the run back, is logged and
// answers false with lastError() set. Two stations may run it at once: the lines are held
// first and each is consumed once. A recipe row that divides by zero (waste rate 1,
// conversion 0) is skipped and logged; a line whose recipe holds one is left unconsumed
// until the recipe is mended.
class ItemToGoodsCleft {
public:
    explicit ItemToGoodsCleft(Db& db);

    // Every goods' total stock from its warehouse rows (0 without one), in one transaction
    // that takes the goods rows first.
    void RecountGoodsStock();
    // Consumes every unconsumed settled line with CheckoutDate up to the date; the CPBHS
    // rows are found and created under that date.
    bool SplitSoldItemsToGoods(const QString& date);
    // Theoretical and actual unit cost of the consumed lines settled in the period.
    bool CostSoldItems(const QString& from, const QString& to);
    // 1 + (loss − stock-take gain) / consumption of the goods in the period; 1 without
    // consumption.
    Money RealUsageFactor(const QString& goods, const QString& from, const QString& to);

    // Quotients are kept unrounded until a figure is stored (rounded once, to four
    // decimals): a rounded part of a recipe, multiplied or summed, would drift.
    struct RecipeGoods {
        QString goods;
        double quantity = 0; // stock units for one sold unit
        double cost = 0;     // their cost at the moving-average price
    };
    // The recipe of an item grouped by goods, without the rows that divide by zero;
    // `faulty` (when given) tells whether there were any.
    QList<RecipeGoods> recipe(const QString& item, const QString& kind, bool* faulty = nullptr);

    // The driver text of the last failed run; empty after a run that succeeded.
    QString lastError() const { return m_lastError; }

private:
    double usageFactor(const QString& goods, const QString& from, const QString& to);
    struct Recipe {
        QList<RecipeGoods> goods;
        bool faulty = false;
    };
    // Read once per run: a run walks many lines of few items.
    const Recipe& cachedRecipe(const QString& item, const QString& kind);

    Db& m_db;
    QString m_lastError;
    QHash<QString, Recipe> m_recipes;
};

} // namespace korvane::warehouse
