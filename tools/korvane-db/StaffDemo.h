// The demo venue's staff file: types and lists, forty employees of whom twenty are the
// rotation's technicians, their base-salary rows, a month of leave and awards (some paid
// from the cash account), a transfer and a dimission.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {

class Db;

void loadStaffDemoRows(Db& db, const QString& root, const QDate& today);

} // namespace korvane
