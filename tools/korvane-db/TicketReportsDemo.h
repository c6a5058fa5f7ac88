// The demo venue's accounting categories of the ticket office's sales, so its item-sales
// report by category has rows.
#pragma once

class QDate;

namespace korvane {
class Db;
}

namespace korvane::dbtool {

// Before the ticket office's sales: its door tickets, items and goods get a category.
void addTicketReportDemoRows(Db& db, const QDate& business);

} // namespace korvane::dbtool
