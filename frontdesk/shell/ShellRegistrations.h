// Registration of the desk shell's windows. Each group of windows of the shell has a
// function of its own here; registerShellWindows calls them all, and the program adds
// the windows of the other desk subsystems (frontdesk/app/Registrations.h).
#pragma once

namespace korvane {

class DeskRegistry;

// Start-up, main window, index pages, machine settings, personal settings.
void registerDeskFrameWindows(DeskRegistry& registry);

// Check-in, tag changes, bar requests, stocktake, stock views and the bill query.
void registerCheckInWindows(DeskRegistry& registry);

// Every window of the shell.
void registerShellWindows(DeskRegistry& registry);

} // namespace korvane
