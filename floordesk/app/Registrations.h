// The windows the floor station's commands open, registered by class name.
#pragma once

namespace korvane {

class DeskRegistry;

void registerFloordeskWindows(DeskRegistry& registry);

} // namespace korvane
