// The demo venue's ticket packages and coupons: a type of every mode with bound items,
// 200 registered tickets of which some are sold, coupon batches registered and sold, and
// a few package payments at checkout for the analysis.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {

class Db;
namespace dbtool {
class DemoDay;
}

void loadPackagesDemoRows(Db& db, const QString& root, const dbtool::DemoDay& day);

} // namespace korvane
