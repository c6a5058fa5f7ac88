// One registration function per subsystem: each adds the windows (and window-less
// routines) it builds to the back office's registry. The program calls
// registerBackofficeWindows; tests may register a single subsystem or fakes.
#pragma once

namespace korvane {

class WindowRegistry;

void registerConfigWindows(WindowRegistry& registry);

// Every subsystem linked into the back office.
// The attendance windows: parameters, shifts, schedules, manual punches and overtime.
void registerAttendanceWindows(WindowRegistry& registry);
void registerBackofficeWindows(WindowRegistry& registry);

} // namespace korvane
