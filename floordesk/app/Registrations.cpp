/*
 * Fills the station's registry from two sources, so that a command can open its window by class
 * name. Four windows are taken as ready factories from a temporary front desk registry, which
 * keeps the wiring they were registered with there; the rest are registered directly by type.
 */
#include "Registrations.h"

#include "floordesk/floor/MzConfig.h"
#include "floordesk/floor/TnXiaoDan.h"
#include "floordesk/floor/WaiterAppraise.h"
#include "floordesk/floor/XiaoFeiChaDan.h"
#include "frontdesk/app/Registrations.h"
#include "frontdesk/checkout/HandLock.h"
#include "frontdesk/checkout/LeaveWord.h"
#include "frontdesk/deskaudit/AuditQueries.h"
#include "frontdesk/ordering/ProducePrn.h"
#include "frontdesk/rotation/RoomDialogs.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "ui/PersonalSettings.h"

namespace korvane {

void registerFloordeskWindows(DeskRegistry& registry)
{
    // The desk's windows come with the desk's own wiring (the reservation list dispatches
    // through the quick dispatch, the rotation board, the status look-up).
    DeskRegistry desk;
    registerFrontdeskWindows(desk);
    for (const char* shared : {"TFrmSN_WaiterStatus", "TFrmOv_WaiterDaoPai",
                               "TFrmOv_QuickStatusFind", "TFrmOv_QuickBuyRoom"}) {
        // Names that the front desk does not register are skipped without a message, so a renamed
        // window would show up only when its command is used or its registration tested. Each
        // factory is moved into the station's registry because the temporary one ends with this
        // function.
        const QString name = QString::fromLatin1(shared);
        if (DeskWindowFactory f = desk.lookup(name))
            registry.registerWindow(name, std::move(f));
    }
    registry.registerWindow<TFrmSN_LeaveHandLog>(QStringLiteral("TFrmSN_LeaveHandLog"));
    registry.registerWindow<TFrmQT_KeyOperateLog>(QStringLiteral("TFrmQT_KeyOperateLog"));
    registry.registerWindow<TFrmSN_ExceptUnLockHand>(QStringLiteral("TFrmSN_ExceptUnLockHand"));
    registry.registerWindow<TFrmSN_ChangeBedNumber>(QStringLiteral("TFrmSN_ChangeBedNumber"));
    registry.registerWindow<TFrmSys_ModPersonInfo>(QStringLiteral("TFrmSys_ModPersonInfo"));
    registry.registerWindow<TFrmCY_ProducePrn>(QStringLiteral("TFrmCY_ProducePrn"));
    registry.registerWindow<TFrmOv_MzConfig>(QStringLiteral("TFrmOv_MzConfig"));
    registry.registerWindow<TFrmOv_XiaoFeiChaDan>(QStringLiteral("TFrmOv_XiaoFeiChaDan"));
    registry.registerWindow<TFrmOv_TnXiaoDan>(QStringLiteral("TFrmOv_TnXiaoDan"));
    registry.registerWindow<TFrmSN_WaiterAppraise>(QStringLiteral("TFrmSN_WaiterAppraise"));
}

} // namespace korvane
