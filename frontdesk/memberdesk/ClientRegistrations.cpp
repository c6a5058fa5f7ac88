#include "ChoiceClient.h"
#include "ClientRegistrations.h"
#include "ClientInfo.h"
#include "ClientWindows.h"
#include "FindCardInfo.h"
#include "JiFenExchange.h"
#include "PlaintVisiter.h"
#include "TodayAwoke.h"
#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerClientWindows(DeskRegistry& registry)
{
    registry.registerWindow<TFrmHY_ClientService>(QStringLiteral("TFrmHY_ClientService"));
    registry.registerWindow<TFrmHY_CallingCard>(QStringLiteral("TFrmHY_CallingCard"));
    registry.registerWindow<TFrmCs_JiFenProductLog>(QStringLiteral("TFrmCs_JiFenProductLog"));
    registry.registerWindow<TFrmCs_PlaintVisiterLog>(QStringLiteral("TFrmCs_PlaintVisiterLog"));
    registry.registerWindow<TFrmCs_ClientInfoCenter>(QStringLiteral("TFrmCs_ClientInfoCenter"));
    registry.registerWindow<TFrmCs_FindCardInfo>(QStringLiteral("TFrmCs_FindCardInfo"));
    // The main window opens it at start and from "客服提醒".
    registry.registerWindow<TFrmCs_TodayAwoke>(QStringLiteral("TFrmCs_TodayAwoke"));
    // Check-in and tag modification pick a client by this name.
    registry.registerWindow<TFrmCs_ChoiceClient>(QStringLiteral("TFrmCs_ChoiceClient"));
}

} // namespace korvane
