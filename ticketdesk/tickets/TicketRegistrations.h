// The ticket office's own windows that the main window's entries open.
#pragma once

namespace korvane {

class DeskRegistry;

void registerTicketWindows(DeskRegistry& registry);

} // namespace korvane
