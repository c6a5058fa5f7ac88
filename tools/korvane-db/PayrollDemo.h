// The demo venue's payroll: three pay items (basic pay, sales commission, a deduction) as
// columns, the staff's base salaries and this month's payroll generated from them.
#pragma once

#include <QDate>

namespace korvane {

class Db;

void loadPayrollDemoRows(Db& db, const QDate& today);

} // namespace korvane
