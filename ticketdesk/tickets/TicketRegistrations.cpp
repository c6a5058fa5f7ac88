#include "TicketRegistrations.h"

#include "XdLocalConfig.h"
#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerTicketWindows(DeskRegistry& registry)
{
    registry.registerWindow<TFrmXD_LocalConfig>(QStringLiteral("TFrmXD_LocalConfig"));
}

} // namespace korvane
