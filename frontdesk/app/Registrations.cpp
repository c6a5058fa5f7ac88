#include "Registrations.h"

#include "app/AppContext.h"
#include "frontdesk/rotation/WaiterRotationPort.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/RotationPort.h"
#include "frontdesk/shell/ShellRegistrations.h"

namespace korvane {

void registerFrontdeskWindows(DeskRegistry& registry)
{
    registerShellWindows(registry);
}

std::unique_ptr<RotationPort> makeFrontdeskRotation(AppContext& ctx)
{
    return std::make_unique<WaiterRotationPort>(ctx.branch(), ctx.clock(), ctx.moduleCode());
}

} // namespace korvane
