// The ticket office's checkout in the demo venue: the customer display on the ticket
// office's computers, the 75 mm bill, rounding to the yuan, coupons of one in ten for a
// plain guest, and the 金卡's takeaway items (fried rice at a member price, a free soup).
#pragma once

#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

void addXdCheckoutDemoRows(Db& branch);

} // namespace korvane::dbtool
