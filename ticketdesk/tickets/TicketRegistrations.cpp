/*
 * Ties the names of the ticket office's windows to their classes in the registry. The names are
 * the same texts as windowClass in the TicketCommands table, which is how a menu entry and its
 * window meet.
 */
#include "TicketRegistrations.h"

#include "CheckRakeoff.h"
#include "ClientFluxFx.h"
#include "DoorTicketSale.h"
#include "ItemSaleFxReport.h"
#include "JsChangeClass.h"
#include "NotYanPiaoDetail.h"
#include "TuiDoorTicket.h"
#include "XdLocalConfig.h"
#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerTicketWindows(DeskRegistry& registry)
{
    // The compiler does not compare the text with the class, so renaming a window means changing
    // the type, this text and its table entry together.
    registry.registerWindow<TFrmXD_LocalConfig>(QStringLiteral("TFrmXD_LocalConfig"));
    registry.registerWindow<TFrmQT_SaleDoorTicket>(QStringLiteral("TFrmQT_SaleDoorTicket"));
    registry.registerWindow<TFrmQT_TMDoorMpXs>(QStringLiteral("TFrmQT_TMDoorMpXs"));
    registry.registerWindow<TFrmQT_IdDoorMpXs>(QStringLiteral("TFrmQT_IdDoorMpXs"));
    registry.registerWindow<TFrmQT_TuiDoorTicket>(QStringLiteral("TFrmQT_TuiDoorTicket"));
    registry.registerWindow<TFrmJs_NotYanPiaoDetail>(QStringLiteral("TFrmJs_NotYanPiaoDetail"));
    registry.registerWindow<TFrmPub_CheckRakeoff>(QStringLiteral("TFrmPub_CheckRakeoff"));
    registry.registerWindow<TFrmJs_ChangeClass>(QStringLiteral("TFrmJs_ChangeClass"));
    registry.registerWindow<TFrmQT_ClientFluxFx>(QStringLiteral("TFrmQT_ClientFluxFx"));
    registry.registerWindow<TFrmQT_ItemSaleFxReport>(QStringLiteral("TFrmQT_ItemSaleFxReport"));
}

} // namespace korvane
