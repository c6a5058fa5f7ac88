// The desk's client windows in the desk registry: the non-member clients, the business
// cards, the points exchange log, the client picker, complaints, the client centre, the
// card look-up and today's reminders.
#pragma once

namespace korvane {

class DeskRegistry;

void registerClientWindows(DeskRegistry& registry);

} // namespace korvane
