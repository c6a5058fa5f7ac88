/*
 * Ties the class name of a window, as text, to the type the registry builds for it. The text is
 * the lookup key, so it must match the name that commands and runDeskModal use;
 * registerShellWindows runs the frame group first, then the check-in group.
 */
#include "ShellRegistrations.h"

#include "DeskRegistry.h"
#include "IndexPages.h"
#include "LocalConfig.h"
#include "LockScreen.h"
#include "ui/PersonalSettings.h"

namespace korvane {

void registerDeskFrameWindows(DeskRegistry& registry)
{
    registry.registerWindow<TFrmOv_CsIndex>(QStringLiteral("TFrmOv_CsIndex"));
    registry.registerWindow<TFrmOv_RptIndex>(QStringLiteral("TFrmOv_RptIndex"));
    registry.registerWindow<TFrmOv_LocalConfig>(QStringLiteral("TFrmOv_LocalConfig"));
    registry.registerWindow<TFrmSys_MulAudioPicShow>(QStringLiteral("TFrmSys_MulAudioPicShow"));
    registry.registerWindow<TFrmSys_ModPersonInfo>(QStringLiteral("TFrmSys_ModPersonInfo"));
}

void registerShellWindows(DeskRegistry& registry)
{
    registerDeskFrameWindows(registry);
    registerCheckInWindows(registry);
}

} // namespace korvane
