/*
 * Enters nine window classes of the desk in the DeskRegistry it is handed, each under a string key
 * that equals its class name.
 */
#include "DeskAuditRegistrations.h"

#include "AuditQueries.h"
#include "BillAudit.h"
#include "ChangeClass.h"
#include "KongHand.h"
#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

// The compiler does not tie a key to the template argument beside it, so renaming a class means
// changing both, along with whatever asks for the window by the old key.
void registerDeskAuditWindows(DeskRegistry& registry)
{
    // Opened by the cashier window.
    registry.registerWindow<TFrmSN_KongHand>(QStringLiteral("TFrmSN_KongHand"));
    registry.registerWindow<TFrmSN_KongPaiDetail>(QStringLiteral("TFrmSN_KongPaiDetail"));
    registry.registerWindow<TFrmOv_CheckBillAudit>(QStringLiteral("TFrmOv_CheckBillAudit"));
    // The report page.
    registry.registerWindow<TFrmOv_ChangeClass>(QStringLiteral("TFrmOv_ChangeClass"));
    registry.registerWindow<TFrmQT_CancelItemDetail>(QStringLiteral("TFrmQT_CancelItemDetail"));
    registry.registerWindow<TFrmQT_GiveItemDetail>(QStringLiteral("TFrmQT_GiveItemDetail"));
    registry.registerWindow<TFrmQT_XiaoFeiXiaDanHeCha>(QStringLiteral("TFrmQT_XiaoFeiXiaDanHeCha"));
    registry.registerWindow<TFrmQT_KeyOperateLog>(QStringLiteral("TFrmQT_KeyOperateLog"));
    registry.registerWindow<TFrmQT_ReCheckBill>(QStringLiteral("TFrmQT_ReCheckBill"));
}

} // namespace korvane
