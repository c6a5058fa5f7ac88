#include "ConciergeRegistrations.h"

#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerConciergeWindows(DeskRegistry& registry)
{
    (void)registry;
}

} // namespace korvane
