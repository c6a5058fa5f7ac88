// The monthly depreciation run and the month's results. Plain code over the branch
// database; the back office's "计提折旧" entry and the results window call it.
#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

class AppContext;
class Dataset;
class Db;

// The month's amount of one card, from its values before the run. Nothing when the card
// is not accrued this month: no method, or its expected months are used up (basis "0")
// or none are left (any other basis).
struct CardValues {
    QString zjType, zjMode;
    double cost = 0, net = 0, residualRate = 0, monthlyRate = 0;
    int expectedMonths = 0, usedMonths = 0;
};
bool MonthlyDepreciationAmount(const CardValues& card, double* amount);

// Accrues the month of `now` ("yyyy-mm") on every card with a method and writes one log
// row per card, all in one transaction; false, changing nothing, when the month had been
// accrued before (also by another station running at the same moment).
bool AccrueMonthlyDepreciation(Db& db, const QDateTime& now, const QString& operatorName);
// The same for a program: its branch database, clock and logged-in operator.
bool AccrueMonthlyDepreciation(AppContext& ctx);
// The back office's "计提折旧": the run and its message.
bool RunMonthlyDepreciation(AppContext& ctx);

// The month's log rows by asset number, and the same summed by department and subject.
void OpenDepreciationLog(Dataset& rows, Db& db, const QString& month);
void OpenDepreciationSums(Dataset& rows, Db& db, const QString& month);

} // namespace korvane
