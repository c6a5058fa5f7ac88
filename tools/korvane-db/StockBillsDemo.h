// The demo venue's open stock bills: one of each kind the warehouse keeper audits, a bar's
// pending replenishment request and the branch's request to the head office.
#pragma once

#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

void loadStockBillDemoRows(Db& db, const QString& root);

} // namespace korvane::dbtool
