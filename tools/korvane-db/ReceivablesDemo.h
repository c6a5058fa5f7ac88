// The demo venue's receivables and payables: three credit customers with open charges,
// one of them having paid part by a receipt, and the open purchase bills given due dates,
// one of them overdue.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

void loadReceivablesDemoRows(Db& branch, Db& headOffice, const QString& root, const QDate& today);

} // namespace korvane::dbtool
