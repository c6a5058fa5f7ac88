// What must hold of every bill settled on the day, whichever station wrote to it after the
// cashier: its lines sum as its settlement summed them (their money, their gives and
// discounts), so no line was added, cancelled, given, discounted or changed in quantity
// after the settlement, whatever time the station's clock wrote on it.
#pragma once

#include "Invariants.h"

namespace korvane::venueday {

InvariantResult checkSettledBillLines(Db& branch, const QDate& day);

// A takeaway bill settled with a card read by F12 carries what the card gives at the ticket
// office: the card's own rate on the bill (when the desk's rule lets it and its type does not
// discount by category), its type's category rate on every discountable line, and its type's
// member price on the items it names.
InvariantResult checkCardBills(Db& branch, Db& headOffice, const QDate& day,
                               const QList<CardBill>& bills);

} // namespace korvane::venueday
