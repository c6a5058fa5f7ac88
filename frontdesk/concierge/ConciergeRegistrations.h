#pragma once

namespace korvane {

class DeskRegistry;

// Makes the windows of this folder known to the front desk's main window.
void registerConciergeWindows(DeskRegistry& registry);

} // namespace korvane
