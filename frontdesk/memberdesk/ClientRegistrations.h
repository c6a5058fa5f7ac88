// The desk's client windows in the desk registry: the non-member clients, the business
// cards, the points exchange log and the client picker.
#pragma once

namespace korvane {

class DeskRegistry;

void registerClientWindows(DeskRegistry& registry);

} // namespace korvane
