/*
 * Registers the checkout folder's windows with the desk registry, each class under a text name;
 * the includes supply the complete window types that the template calls are given.
 */
#include "CheckoutRegistrations.h"

#include "LeaveWord.h"
#include "Checkout.h"
#include "HandLock.h"
#include "JoinBill.h"
#include "Proscenim.h"
#include "ZhuanZhang.h"
#include "CheckByCard.h"
#include "CheckDetail.h"
#include "GetYaJin.h"
#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerCheckoutWindows(DeskRegistry& registry)
{
    (void)registry;
    // Each text repeats its class name exactly. The compiler does not compare the two, so renaming
    // a class means changing its text here as well, and a new window needs both its header above
    // and a line in this list.
    registry.registerWindow<TFrmSN_LeaveHandLog>(QStringLiteral("TFrmSN_LeaveHandLog"));
    registry.registerWindow<TFrmOv_Proscenim>(QStringLiteral("TFrmOv_Proscenim"));
    registry.registerWindow<TFrmOv_Checkout>(QStringLiteral("TFrmOv_Checkout"));
    registry.registerWindow<TFrmSN_ExceptUnLockHand>(QStringLiteral("TFrmSN_ExceptUnLockHand"));
    registry.registerWindow<TFrmOv_CwLockHand>(QStringLiteral("TFrmOv_CwLockHand"));
    registry.registerWindow<TFrmOv_HandJoinBill>(QStringLiteral("TFrmOv_HandJoinBill"));
    registry.registerWindow<TFrmOv_HandSpiltBill>(QStringLiteral("TFrmOv_HandSpiltBill"));
    registry.registerWindow<TFrmOv_ZhuanZhangDetail>(QStringLiteral("TFrmOv_ZhuanZhangDetail"));
    registry.registerWindow<TFrmOv_ZhuanZhangNullHand>(QStringLiteral("TFrmOv_ZhuanZhangNullHand"));
    registry.registerWindow<TFrmOv_GetYaJin>(QStringLiteral("TFrmOv_GetYaJin"));
    registry.registerWindow<TFrmCY_CheckByCard>(QStringLiteral("TFrmCY_CheckByCard"));
    registry.registerWindow<TFrmOv_CheckDetail>(QStringLiteral("TFrmOv_CheckDetail"));
}

} // namespace korvane
