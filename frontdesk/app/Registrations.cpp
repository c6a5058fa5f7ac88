/*
 * Ties window names to the code that creates them and fills in the hooks through which the
 * check-in page reaches the cashier's dialogs. registerFrontdeskWindows sets the hooks, then lets
 * each subsystem add its windows to the registry and adds the remaining ones itself, some with
 * fields preset for use at the desk. Nothing is opened here: factories and hooks run later with
 * the desk and parent they are given. makeFrontdeskRotation separately builds the rotation engine.
 */
#include "Registrations.h"

#include "app/AppContext.h"
#include "backoffice/members/AttachCard.h"
#include "backoffice/members/CardAssistant.h"
#include "backoffice/members/MemberDetail.h"
#include "backoffice/members/PointsCard.h"
#include "frontdesk/checkout/CheckoutRegistrations.h"
#include "frontdesk/checkout/GetYaJin.h"
#include "frontdesk/checkout/JoinBill.h"
#include "frontdesk/concierge/ConciergeRegistrations.h"
#include "frontdesk/deskaudit/DeskAuditRegistrations.h"
#include "frontdesk/memberdesk/ClientRegistrations.h"
#include "frontdesk/memberdesk/CardLogAnalyse.h"
#include "frontdesk/memberdesk/DeskIssue.h"
#include "frontdesk/memberdesk/MemberAnalyses.h"
#include "frontdesk/memberdesk/MemberDeskWindows.h"
#include "frontdesk/ordering/BuyItem.h"
#include "frontdesk/ordering/QuickBuyRoom.h"
#include "frontdesk/rotation/QuickStatus.h"
#include "frontdesk/rotation/RoomBoard.h"
#include "frontdesk/rotation/StatusBoard.h"
#include "frontdesk/rotation/WaiterReservation.h"
#include "frontdesk/rotation/WaiterRotationPort.h"
#include "frontdesk/shell/CheckIn.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "frontdesk/shell/RotationPort.h"
#include "frontdesk/shell/ShellRegistrations.h"

namespace korvane {

namespace {

// The check-in page lives below the cashier's folder, so the program hands it the
// cashier's dialogs: the deposit after a confirmation, the group join and split.
void wireCheckInDialogs()
{
    // A reference to an object shared with the check-in page, so the assignments below take effect
    // there. The hooks capture nothing and get the desk with each call; wiring them again just
    // sets the same hooks.
    CheckInDialogs& dialogs = checkInDialogs();
    dialogs.deposit = [](FrontDesk& desk, QWidget* parent, Money amount, const QString& tag,
                         const QString& ktsn) {
        TFrmOv_GetYaJin dlg(desk.ctx(), parent);
        // Taken in the business day and shift the tags were opened in.
        if (auto* page = qobject_cast<TFrmPub_UntLogoForm*>(parent)) {
            // The cast gives null for a missing parent or another kind of window, and the dialog
            // then keeps its own date and shift.
            dlg.CurBusinessDate = page->CurBusinessDate;
            dlg.CurShiftName = page->CurShiftName;
        }
        dlg.RoomDetailSN = tag;
        dlg.KTSN = ktsn;
        dlg.YaJinMoney = amount;
        // The outcome is not passed back, so the caller cannot tell from this hook whether a
        // deposit was taken.
        desk.ctx().dialogs().exec(dlg);
    };
    dialogs.joinBills = [](FrontDesk& desk, QWidget* parent) {
        TFrmOv_HandJoinBill dlg(desk.ctx(), parent);
        desk.ctx().dialogs().exec(dlg);
    };
    dialogs.splitBill = [](FrontDesk& desk, QWidget* parent) {
        TFrmOv_HandSpiltBill dlg(desk.ctx(), parent);
        desk.ctx().dialogs().exec(dlg);
    };
}

} // namespace

void registerFrontdeskWindows(DeskRegistry& registry)
{
    wireCheckInDialogs();
    registerShellWindows(registry);
    registerOrderingWindows(registry);
    registerCheckoutWindows(registry);
    registerConciergeWindows(registry);
    registerDeskAuditWindows(registry);
    registerMemberDeskWindows(registry);
    registerClientWindows(registry);
    // The short form needs only the type; a window whose fields must be preset gets a factory
    // function instead.
    registry.registerWindow<TFrmSN_WaiterStatus>(QStringLiteral("TFrmSN_WaiterStatus"));
    registry.registerWindow<TFrmOv_QuickStatusFind>(QStringLiteral("TFrmOv_QuickStatusFind"));
    // The main window's room board edits rooms.
    registry.registerWindow(QStringLiteral("TFrmSN_RoomStatus"), [](FrontDesk& desk, QWidget* parent) {
        // Created with new under the parent, which owns the window; without a parent that falls to
        // whoever receives the pointer.
        auto* w = new TFrmSN_RoomStatus(desk.ctx(), parent);
        // Set after the constructor has run, so the constructor still sees the default Mode, but
        // before the caller gets the window and can show it.
        w->Mode = QStringLiteral("Edit");
        return static_cast<TFrmPub_UntLogoForm*>(w);
    });
    registry.registerWindow<TFrmOv_QuickBuyRoom>(QStringLiteral("TFrmOv_QuickBuyRoom"));
    // The member page issues cards through the back office's editors.
    registry.registerWindow(QStringLiteral("TFrmHy_MemberDetail"), [](FrontDesk& desk, QWidget* parent) {
        auto* w = new TFrmHy_MemberDetail(desk.ctx(), parent);
        // Both fields are set before the window is handed out, so it is already in "add" mode when
        // first shown. The attached card and points card windows below get the same two values.
        w->OpenedFrom = QStringLiteral("Pre");
        w->EditMode = QStringLiteral("add");
        return static_cast<TFrmPub_UntLogoForm*>(w);
    });
    // The member page's card service (right 806).
    registry.registerWindow<TFrmHY_CardAssistant>(QStringLiteral("TFrmHY_CardAssistant"));
    registry.registerWindow<TFrmHY_EndDateAnalyse>(QStringLiteral("TFrmHY_EndDateAnalyse"));
    registry.registerWindow<TFrmHY_BirthDayAnalyse>(QStringLiteral("TFrmHY_BirthDayAnalyse"));
    registry.registerWindow<TFrmHY_XiaoFeiAnalyse>(QStringLiteral("TFrmHY_XiaoFeiAnalyse"));
    registry.registerWindow<TFrmHY_CardLogAnalyse>(QStringLiteral("TFrmHY_CardLogAnalyse"));
    registry.registerWindow(QStringLiteral("TFrmHY_AttachCardDetail"), [](FrontDesk& desk, QWidget* parent) {
        auto* w = new TFrmHY_AttachCardDetail(desk.ctx(), parent);
        w->OpenedFrom = QStringLiteral("Pre");
        w->EditMode = QStringLiteral("add");
        return static_cast<TFrmPub_UntLogoForm*>(w);
    });
    registry.registerWindow(QStringLiteral("TFrmHY_JFAgioCardDetail"), [](FrontDesk& desk, QWidget* parent) {
        auto* w = new TFrmHY_JFAgioCardDetail(desk.ctx(), parent);
        w->OpenedFrom = QStringLiteral("Pre");
        w->EditMode = QStringLiteral("add");
        return static_cast<TFrmPub_UntLogoForm*>(w);
    });
    registry.registerWindow(QStringLiteral("TFrmHY_QianTaiDkFk"), [](FrontDesk& desk, QWidget* parent) {
        // No field is preset here; the factory passes on just the context and the parent.
        return static_cast<TFrmPub_UntLogoForm*>(new TFrmHY_QianTaiDkFk(desk.ctx(), parent));
    });
    // The reservation list dispatches a reservation through the quick dispatch.
    registry.registerWindow(QStringLiteral("TFrmOv_WaiterDaoPai"), [](FrontDesk& desk, QWidget* parent) {
        auto* w = new TFrmOv_WaiterDaoPai(desk.ctx(), parent);
        // The hook below outlives this call, so it keeps a pointer to the context and not the desk
        // parameter. The context must live longer than the window.
        AppContext* ctx = &desk.ctx();
        // Stored in the window it captures, so w is valid whenever the window calls it.
        w->QuickDispatch = [ctx, w](const QString& kind, const QString& hand, const QString& waiter) {
            // Lives only for this call, as a child of the reservation window. The order kind, hand
            // and technician must be filled in before exec, and Result is read after it, while the
            // dialog still exists.
            TFrmOv_QuickBuyRoom dispatch(*ctx, w);
            dispatch.OrderKind = kind;
            dispatch.RoomBed = hand;
            dispatch.WaiterCode = waiter;
            ctx->dialogs().exec(dispatch);
            return dispatch.Result;
        };
        return static_cast<TFrmPub_UntLogoForm*>(w);
    });
}

std::unique_ptr<RotationPort> makeFrontdeskRotation(AppContext& ctx)
{
    // The module code is read at this point, so it must be set beforehand; main() sets it right
    // after creating the context. The caller owns the engine and must keep it alive as long as the
    // desk holds the plain pointer given to setRotation.
    return std::make_unique<WaiterRotationPort>(ctx.branch(), ctx.clock(), ctx.moduleCode());
}

} // namespace korvane
