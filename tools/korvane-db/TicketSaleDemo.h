// The ticket office's door tickets for the demo venue: the tickets of the three sale
// windows and a day of sales made through the posting, ID-card tickets among them.
#pragma once

#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

class DemoDay;

void addDoorTicketDemoRows(Db& db, const QString& root, const DemoDay& day);
// A refund of printed tickets this morning and a week of commissions paid to drivers
// and guides.
void addTicketRefundDemoRows(Db& db, const QString& root, const DemoDay& day);

} // namespace korvane::dbtool
