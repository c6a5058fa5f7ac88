#include "Startup.h"

#include "app/AppContext.h"
#include "frontdesk/shell/DeskStart.h"
#include "services/CardPosting.h"
#include "ticketdesk/tickets/TicketMachineRow.h"

namespace korvane {

void openTicketdeskRows(AppContext& ctx)
{
    openDeskRows(ctx, ticketdeskMachineDefaults());
}

bool startTicketdesk(AppContext& ctx)
{
    ctx.setModuleCode(QLatin1String(TicketdeskModule));
    if (!startDeskProgram(ctx, ticketdeskMachineDefaults()))
        return false;
    // Card movements of a checkout this station could not finish (the program was
    // stopped, a database failed) are completed or given back before anyone pays again.
    RecoverPendingCardMovements(ctx);
    return true;
}

} // namespace korvane
