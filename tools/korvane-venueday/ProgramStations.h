// The other programs' stations of the day, each a thread beside the front desk's: the
// member desk's card services and the ticket office. Each works through the logic its
// windows call, started by its own program's start-up, and spreads its operations over the
// front desk's day so that they meet its faults.
#pragma once

#include "Station.h"

namespace korvane::venueday {

// Waits until the front desk has done `share` of its steps (or has ended) and returns the
// minute of the day that stands for.
int waitForDayShare(DayShared& day, double share);

// The member desk: stored-value top-ups in cash and in foreign cash, count-card top-ups,
// card-to-card transfers and points exchanged for card value.
void runMemberDesk(DayShared& day, int program);
// The ticket office: door tickets sold printed, by barcode and by ID card, and refunds.
void runTicketOffice(DayShared& day, int program);

} // namespace korvane::venueday
