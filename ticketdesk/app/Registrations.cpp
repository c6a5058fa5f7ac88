/*
 * Wires the ticket office's windows into the desk registry and joins the takeaway centre to the
 * ticket-office checkout. The registry gets the ticket windows, the takeaway windows with their
 * checkout port, and some shared desk windows. When a takeaway bill is checked out, the checkout
 * window runs as a dialog on that bill, and its room button goes through an adapter that opens the
 * room chooser and copies the choice back.
 */
#include "Registrations.h"

#include "frontdesk/concierge/CheckDeposit.h"
#include "frontdesk/memberdesk/FindCardInfo.h"
#include "frontdesk/memberdesk/TodayAwoke.h"
#include "frontdesk/ordering/ProducePrn.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/LockScreen.h"
#include "ticketdesk/checkout/XdCheckout.h"
#include "ticketdesk/takeaway/CheckoutPostWindow.h"
#include "ticketdesk/takeaway/TransferToKF.h"
#include "ticketdesk/takeaway/WaiMaiCenter.h"
#include "ticketdesk/tickets/TicketRegistrations.h"
#include "ui/PersonalSettings.h"

namespace korvane {

namespace {

// The checkout's "KFCheck" button charges a room chosen in the takeaway centre's chooser.
class TransferToKFChooser : public RoomChooser {
public:
    bool Choose(AppContext& ctx, QWidget* parent, RoomChoice& choice) override
    {
        TFrmPub_TransferToKF chooser(ctx, parent);
        ctx.dialogs().exec(chooser);
        const RoomTransferChoice& c = chooser.Choice;
        // The dialog's return code is not used: a result other than "y" counts as no choice, and
        // the caller's choice is left untouched.
        if (c.result != u"y")
            return false;
        choice.gktsn = c.gktsn;
        choice.ktsn = c.ktsn;
        choice.roomId = c.roomId;
        // The text flag becomes a bool; an empty one gives false.
        choice.hasAccount = c.hasAccount == u"y";
        choice.creditLeft = c.creditLeft;
        return true;
    }
};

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
        // The window gets a plain pointer, so the chooser is a member, which outlives the local
        // window.
        window.setRoomChooser(&m_rooms);
        ctx.dialogs().exec(window);
        return window.Result == u"y";
    }

private:
    TransferToKFChooser m_rooms;
};

} // namespace

std::shared_ptr<TakeawayCheckout> ticketOfficeCheckout()
{
    return std::make_shared<XdTakeawayCheckout>();
}

void registerTicketdeskWindows(DeskRegistry& registry)
{
    registerTicketWindows(registry);
    TakeawayPorts ports;
    // The port is filled before the takeaway windows are registered with it.
    ports.checkout = ticketOfficeCheckout();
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
