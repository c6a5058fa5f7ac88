#include "Startup.h"

#include "frontdesk/shell/DeskStart.h"
#include "services/CardPosting.h"

namespace korvane {

const LocalConfigLogic::Defaults& floordeskMachineDefaults()
{
    return sharedDeskMachineDefaults();
}

void openFloordeskRows(AppContext& ctx)
{
    openDeskRows(ctx, floordeskMachineDefaults());
}

bool startFloordesk(AppContext& ctx)
{
    if (!startDeskProgram(ctx, floordeskMachineDefaults()))
        return false;
    // Card movements a station of the branch left half done and never came back for are
    // completed or given back by whichever program starts next.
    RecoverPendingCardMovements(ctx);
    return true;
}

} // namespace korvane
