/*
 * Enters the four concierge windows in the desk registry, each under a string equal to its class
 * name; a renamed class needs its string changed by hand too.
 */
#include "ConciergeRegistrations.h"

#include "CheckDeposit.h"
#include "DepositBook.h"
#include "ItemRental.h"
#include "LostFound.h"
#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerConciergeWindows(DeskRegistry& registry)
{
    registry.registerWindow<TFrmOv_JiCunBu>(QStringLiteral("TFrmOv_JiCunBu"));
    registry.registerWindow<TFrmOv_WpInOutGL>(QStringLiteral("TFrmOv_WpInOutGL"));
    registry.registerWindow<TFrmOv_LostWpGL>(QStringLiteral("TFrmOv_LostWpGL"));
    registry.registerWindow<TFrmPub_CheckDeposit>(QStringLiteral("TFrmPub_CheckDeposit"));
}

} // namespace korvane
