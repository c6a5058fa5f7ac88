// The ticket office's refunds and commissions for the demo venue: a refund of printed
// tickets this morning and a week of commissions paid to drivers and guides.
#pragma once

#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

void addTicketRefundDemoRows(Db& db, const QString& root);

} // namespace korvane::dbtool
