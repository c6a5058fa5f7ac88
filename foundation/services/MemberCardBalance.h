// Recomputes the running totals of the head office's card tables from the card ledger
// and corrects every card whose stored total differs. Cards without ledger rows of their
// kind keep their totals.
#pragma once

namespace korvane {

class AppContext;

// "This branch" is the logged-in operator's. Returns without doing anything when the head
// office cannot be reached. A database error stops the run and reaches the caller; the
// corrections already written stay.
void BalanceMemberCards(AppContext& ctx);

} // namespace korvane
