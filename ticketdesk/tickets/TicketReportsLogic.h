// What the ticket office's analyses read: the visitors per business day (客流量分析) and
// the items sold over a range of days by item type or by accounting category (销售分析表).
#pragma once

#include "db/Dataset.h"

namespace korvane {

// The ticket office's visitors per business day from..to (both included, "yyyy-mm-dd"),
// ascending: CheckoutDate and PersonNum. Refunds carry negative counts and take their
// visitors off. Raises DbError.
void openVisitorFlow(Dataset& qryFlux, Db& db, const QString& from, const QString& to);

struct ItemSalesFilter {
    enum class Grouping { ItemType, AccountingCategory };
    Grouping grouping = Grouping::ItemType;
    QString from, to; // "yyyy-mm-dd", both included
    QString posName;  // CurPosName, blank for every sales point; compared trimmed
};

// The settled, uncancelled lines of the ticket office that are no member of a set, one row
// per item type (DishTypeName) or accounting category (KeMuName) and item: SumNumber,
// TotalMoney, GiveMoney, AgioMoney, RealMoney and, by category, CostMoney. Given-away
// quantities count in the quantity and the gifts, the discount only on the sold part, so
// gifts, discount and takings add up to the total. Returns RptLeftStr. Raises DbError.
QString openItemSales(Dataset& RptHead, Db& db, const ItemSalesFilter& filter);

} // namespace korvane
