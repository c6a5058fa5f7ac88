#include "TicketRegistrations.h"

#include "DoorTicketSale.h"
#include "XdLocalConfig.h"
#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerTicketWindows(DeskRegistry& registry)
{
    registry.registerWindow<TFrmXD_LocalConfig>(QStringLiteral("TFrmXD_LocalConfig"));
    registry.registerWindow<TFrmQT_SaleDoorTicket>(QStringLiteral("TFrmQT_SaleDoorTicket"));
    registry.registerWindow<TFrmQT_TMDoorMpXs>(QStringLiteral("TFrmQT_TMDoorMpXs"));
    registry.registerWindow<TFrmQT_IdDoorMpXs>(QStringLiteral("TFrmQT_IdDoorMpXs"));
}

} // namespace korvane
