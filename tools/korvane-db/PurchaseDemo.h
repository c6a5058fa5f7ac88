// The demo venue's purchasing: an open order, audited purchases partly paid from the
// cash accounts, a direct purchase to the kitchen, and a return settled each way.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

// Stock bills carry the computer's date, not the business date: today is the calendar
// date the demo is made on.
void loadPurchaseDemoRows(Db& db, const QString& root, const QDate& today);

} // namespace korvane::dbtool
