#include "Registrations.h"

#include "WindowRegistry.h"
#include "backoffice/config/MokuanVersion.h"

namespace korvane {

void registerConfigWindows(WindowRegistry& registry)
{
    registry.registerWindow<TFrmSys_MokuanVersion>(QStringLiteral("TFrmSys_MokuanVersion"));
}

void registerBackofficeWindows(WindowRegistry& registry)
{
    registerConfigWindows(registry);
}

} // namespace korvane
