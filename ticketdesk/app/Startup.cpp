#include "Startup.h"

#include "app/AppContext.h"
#include "frontdesk/shell/DeskStart.h"
#include "ticketdesk/tickets/TicketMachineRow.h"

namespace korvane {

void openTicketdeskRows(AppContext& ctx)
{
    openDeskRows(ctx, ticketdeskMachineDefaults());
}

bool startTicketdesk(AppContext& ctx)
{
    ctx.setModuleCode(QLatin1String(TicketdeskModule));
    return startDeskProgram(ctx, ticketdeskMachineDefaults());
}

} // namespace korvane
