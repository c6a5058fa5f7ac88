#include "Registrations.h"

#include "frontdesk/concierge/CheckDeposit.h"
#include "frontdesk/memberdesk/FindCardInfo.h"
#include "frontdesk/memberdesk/TodayAwoke.h"
#include "frontdesk/ordering/ProducePrn.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/LockScreen.h"
#include "ticketdesk/checkout/XdCheckout.h"
#include "ticketdesk/takeaway/CheckoutPostWindow.h"
#include "ticketdesk/takeaway/WaiMaiCenter.h"
#include "ticketdesk/tickets/TicketRegistrations.h"
#include "ui/PersonalSettings.h"

namespace korvane {

namespace {

// The takeaway centre's "+" opens the ticket-office checkout on its bill, which settles
// through the two-database posting.
class XdTakeawayCheckout : public TakeawayCheckout {
public:
    bool Checkout(AppContext& ctx, const QString& ktsn, QWidget* parent) override
    {
        TFrmXD_Checkout window(ctx, parent);
        XdCheckoutPost posting(ctx);
        window.setPosting(&posting);
        window.BillKey = ktsn;
        ctx.dialogs().exec(window);
        return window.Result == u"y";
    }
};

} // namespace

void registerTicketdeskWindows(DeskRegistry& registry)
{
    registerTicketWindows(registry);
    TakeawayPorts ports;
    ports.checkout = std::make_shared<XdTakeawayCheckout>();
    registerTakeawayWindows(registry, ports);
    registry.registerWindow<TFrmPub_CheckDeposit>(QStringLiteral("TFrmPub_CheckDeposit"));
    registry.registerWindow<TFrmSys_ModPersonInfo>(QStringLiteral("TFrmSys_ModPersonInfo"));
    registry.registerWindow<TFrmCY_ProducePrn>(QStringLiteral("TFrmCY_ProducePrn"));
    registry.registerWindow<TFrmSys_MulAudioPicShow>(QStringLiteral("TFrmSys_MulAudioPicShow"));
    // The desk's card look-up and reminders, as the front desk has them.
    registry.registerWindow<TFrmCs_FindCardInfo>(QStringLiteral("TFrmCs_FindCardInfo"));
    registry.registerWindow<TFrmCs_TodayAwoke>(QStringLiteral("TFrmCs_TodayAwoke"));
}

} // namespace korvane
