#include "Registrations.h"

#include "frontdesk/concierge/CheckDeposit.h"
#include "frontdesk/memberdesk/FindCardInfo.h"
#include "frontdesk/memberdesk/TodayAwoke.h"
#include "frontdesk/ordering/ProducePrn.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/LockScreen.h"
#include "ticketdesk/takeaway/WaiMaiCenter.h"
#include "ticketdesk/tickets/TicketRegistrations.h"
#include "ui/PersonalSettings.h"

namespace korvane {

void registerTicketdeskWindows(DeskRegistry& registry)
{
    registerTicketWindows(registry);
    registerTakeawayWindows(registry);
    registry.registerWindow<TFrmPub_CheckDeposit>(QStringLiteral("TFrmPub_CheckDeposit"));
    registry.registerWindow<TFrmSys_ModPersonInfo>(QStringLiteral("TFrmSys_ModPersonInfo"));
    registry.registerWindow<TFrmCY_ProducePrn>(QStringLiteral("TFrmCY_ProducePrn"));
    registry.registerWindow<TFrmSys_MulAudioPicShow>(QStringLiteral("TFrmSys_MulAudioPicShow"));
    // The desk's card look-up and reminders, as the front desk has them.
    registry.registerWindow<TFrmCs_FindCardInfo>(QStringLiteral("TFrmCs_FindCardInfo"));
    registry.registerWindow<TFrmCs_TodayAwoke>(QStringLiteral("TFrmCs_TodayAwoke"));
}

} // namespace korvane
