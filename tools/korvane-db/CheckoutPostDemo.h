// Takeaway bills of the ticket office settled through the checkout posting: paid by a
// member card, by a credit customer with cash, with the points card, charged to a guest
// room, and one settled twice; and the points-rate bands of the member rules.
#pragma once

#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

class DemoDay;

void addCheckoutPostDemoRows(Db& branch, Db& headOffice, const QString& root, const DemoDay& day);

} // namespace korvane::dbtool
