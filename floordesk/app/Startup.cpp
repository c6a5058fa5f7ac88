#include "Startup.h"

#include "frontdesk/shell/DeskStart.h"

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
    return startDeskProgram(ctx, floordeskMachineDefaults());
}

} // namespace korvane
