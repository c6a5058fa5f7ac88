// What must hold of every bill settled on the day, whichever station wrote to it after the
// cashier: each of its lines settled with it, and its lines as the settlement summed them
// (their money, their gives and discounts), so no line was added, cancelled, given or
// changed after the settlement.
#pragma once

#include "Invariants.h"

namespace korvane::venueday {

QList<InvariantResult> checkSettledBills(Db& branch, const QDate& day);

} // namespace korvane::venueday
