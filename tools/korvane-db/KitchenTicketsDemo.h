// The takeaway centre's kitchen and runner printing in the demo venue: the module prints
// to the kitchen and the runners, the ticket office's computers have a printer for each
// part, and the bills sent today have their ticket logs and kitchen numbers.
#pragma once

#include <QDate>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

void addKitchenTicketDemoRows(Db& db, const QDate& day);

} // namespace korvane::dbtool
