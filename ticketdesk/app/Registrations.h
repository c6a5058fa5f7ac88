// Every window the ticket office's entries open, from the subsystems it links.
#pragma once

#include <memory>

namespace korvane {

class DeskRegistry;
class TakeawayCheckout;

void registerTicketdeskWindows(DeskRegistry& registry);
// The checkout the takeaway centre hands its bills to, wired with what it needs.
std::shared_ptr<TakeawayCheckout> ticketOfficeCheckout();

} // namespace korvane
