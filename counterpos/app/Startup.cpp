#include "Startup.h"

#include "frontdesk/shell/DeskStart.h"
#include "services/CardPosting.h"

namespace korvane {

const LocalConfigLogic::Defaults& counterMachineDefaults()
{
    return sharedDeskMachineDefaults();
}

void openCounterRows(AppContext& ctx)
{
    openDeskRows(ctx, counterMachineDefaults());
}

bool startCounter(AppContext& ctx)
{
    if (!startDeskProgram(ctx, counterMachineDefaults()))
        return false;
    // Card movements a station of the branch left half done and never came back for are
    // completed or given back by whichever program starts next.
    RecoverPendingCardMovements(ctx);
    return true;
}

} // namespace korvane
