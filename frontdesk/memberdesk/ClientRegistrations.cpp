#include "ChoiceClient.h"
#include "ClientRegistrations.h"
#include "ClientWindows.h"
#include "JiFenExchange.h"
#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerClientWindows(DeskRegistry& registry)
{
    registry.registerWindow<TFrmHY_ClientService>(QStringLiteral("TFrmHY_ClientService"));
    registry.registerWindow<TFrmHY_CallingCard>(QStringLiteral("TFrmHY_CallingCard"));
    registry.registerWindow<TFrmCs_JiFenProductLog>(QStringLiteral("TFrmCs_JiFenProductLog"));
    // Check-in and tag modification pick a client by this name.
    registry.registerWindow<TFrmCs_ChoiceClient>(QStringLiteral("TFrmCs_ChoiceClient"));
}

} // namespace korvane
