// What must hold of every bill settled on the day, whichever station wrote to it after the
// cashier: its lines sum as its settlement summed them (their money, their gives and
// discounts), so no line was added, cancelled, given, discounted or changed in quantity
// after the settlement, whatever time the station's clock wrote on it.
#pragma once

#include "Invariants.h"

namespace korvane::venueday {

InvariantResult checkSettledBillLines(Db& branch, const QDate& day);

} // namespace korvane::venueday
