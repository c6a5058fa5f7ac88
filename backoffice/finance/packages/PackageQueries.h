// The ticket and coupon look-ups: the conditions of the query dialog, which replace the
// registration grids' statements, and the three analyses of package and coupon use and
// sales. Windows: TFrmTP_QryTiaoPiaoInfo, TFrmTP_TaoPiaoChaXun.
#pragma once

#include "db/Db.h"

#include <QString>

namespace korvane {

class Dataset;

namespace packages {

// A statement with its bound values; empty sql: no query chosen.
struct Query {
    QString sql;
    Params params;
    bool isEmpty() const { return sql.isEmpty(); }
};

struct TicketFilter {
    QString validFrom, validTo; // always applied
    QString numberFrom, numberTo, typeId;
    QString mode;   // "P1".."P3" or empty
    QString status; // "0".."3" or empty
};
Query ticketQuery(const TicketFilter& f);

struct BatchFilter {
    QString validFrom, validTo;
    QString typeId;
    QString mode;   // "Q1".."Q3" or empty
    QString opMode; // DJ, JZ, BF, XS or empty
};
Query batchQuery(const BatchFilter& f);

// Range of business dates and an optional type (empty: every type of the tab).
struct AnalysisFilter {
    QString from, to, typeId, operatorName;
};
// Payments with package or coupon kinds at checkout.
void openUse(Dataset& ds, const AnalysisFilter& f);
// The sale documents of packages and coupons.
void openSales(Dataset& ds, const AnalysisFilter& f);
// The package tickets taken at checkout, one row each.
void openTicketUse(Dataset& ds, const AnalysisFilter& f);

} // namespace packages
} // namespace korvane
