// The demo venue's customer service: complaints and follow-up visits, bills paid by the
// member cards and bills that took a points card's, a non-member client's or a business
// card's discount, short messages, an introduced card and today's birthdays, so the client
// centre's views and the reminders all show rows.
#pragma once

class QDate;
class QString;

namespace korvane {

class Db;
namespace dbtool {
class DemoDay;
}

void loadCustomerServiceDemoRows(Db& branch, Db& headOffice, const QString& hotelId,
                                 const dbtool::DemoDay& day);

} // namespace korvane
