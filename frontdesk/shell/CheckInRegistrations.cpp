/*
 * Makes eight windows creatable by class name, so that commands naming them, such as
 * TFrmOv_OpenHand, can run.
 */
#include "BarRequest.h"
#include "BarStock.h"
#include "BarStocktake.h"
#include "BillQuery.h"
#include "ChangeHand.h"
#include "CheckIn.h"
#include "DeskRegistry.h"
#include "ShellRegistrations.h"

namespace korvane {

void registerCheckInWindows(DeskRegistry& registry)
{
    // The text is the lookup key and must equal DeskCommand::windowClass letter for letter; a
    // typing slip still compiles and only leaves the command unavailable.
    registry.registerWindow<TFrmOv_OpenHand>(QStringLiteral("TFrmOv_OpenHand"));
    registry.registerWindow<TFrmSN_ChangeHand>(QStringLiteral("TFrmSN_ChangeHand"));
    registry.registerWindow<TFrmOv_ModOpenHand>(QStringLiteral("TFrmOv_ModOpenHand"));
    registry.registerWindow<TFrmCK_WaterGoodsRq>(QStringLiteral("TFrmCK_WaterGoodsRq"));
    registry.registerWindow<TFrmCK_WaterPdDetail>(QStringLiteral("TFrmCK_WaterPdDetail"));
    registry.registerWindow<TFrmCK_StockpileByWater>(QStringLiteral("TFrmCK_StockpileByWater"));
    registry.registerWindow<TFrmPub_KuCunItemSaleFx>(QStringLiteral("TFrmPub_KuCunItemSaleFx"));
    registry.registerWindow<TFrmCK_QryFrm>(QStringLiteral("TFrmCK_QryFrm"));
}

} // namespace korvane
