// The demo venue's card types with their bonus tiers, member-price items and discounts,
// and its points, coupon and commission rules.
#pragma once

class QString;

namespace korvane {

class Db;

void loadMemberRulesDemoRows(Db& branch, Db& headOffice, const QString& hotelId);

} // namespace korvane
