// The demo venue's cashier: summary phrases, a few subjects, document types and payment
// kinds of its own, and a month of income and expense documents (drafts and executed
// ones, with a provider and a customer as counterparts) and two staff loans.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {

class Db;

// After the staff rows (cash accounts, employees) and the warehouse's providers.
void loadFinanceDemoRows(Db& db, const QString& root, const QDate& today);

} // namespace korvane
