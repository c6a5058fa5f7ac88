#include "DeskAuditRegistrations.h"

#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerDeskAuditWindows(DeskRegistry& registry)
{
    (void)registry;
}

} // namespace korvane
