// Every window the ticket office's entries open, from the subsystems it links.
#pragma once

namespace korvane {

class DeskRegistry;

void registerTicketdeskWindows(DeskRegistry& registry);

} // namespace korvane
