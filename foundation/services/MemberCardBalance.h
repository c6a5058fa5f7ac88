// Recomputes the running totals of the head office's card tables from the card ledger
// and corrects every card whose stored total differs. Cards without ledger rows of their
// kind keep their totals.
#pragma once

#include <QString>

namespace korvane {

class AppContext;
class Db;

// Returns without doing anything when the head office cannot be reached. A database error
// stops the run and reaches the caller; the corrections already written stay.
void BalanceMemberCards(AppContext& ctx);

// The same on one head-office connection. The totals are the head office's, shared by
// every branch, so they are summed over every branch's rows and a start at any branch
// leaves the same totals; `branch` is the caller's and decides nothing. A credit
// customer's GuazhangMoney is the sum of its open charges; its advance lives in YFKMoney,
// which balancing leaves alone. Each card is written only while it still holds the totals
// read with the ledger's sums; a card that a payment or top-up changed in between is read
// again and corrected from the new sums, so a movement committed during the run is never
// undone.
void BalanceMemberCards(Db& ho, const QString& branch);

} // namespace korvane
