#include "Startup.h"

#include "frontdesk/shell/DeskStart.h"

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
    return startDeskProgram(ctx, counterMachineDefaults());
}

} // namespace korvane
