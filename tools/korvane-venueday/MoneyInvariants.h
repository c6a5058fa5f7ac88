// The day's money, checked at closing: every money row on its business day and shift,
// each desk's shift sheet, the ticket office's shift takings and each counter's shift
// report against the rows of its shift (kind by kind, converted once),
// the settled bills' lines and the door tickets. One query each, as the other invariants.
#pragma once

#include "Invariants.h"

namespace korvane::venueday {

QList<InvariantResult> checkMoneyInvariants(Db& branch, Db& headOffice, const InvariantInputs& in);

} // namespace korvane::venueday
