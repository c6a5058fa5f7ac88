#include "Startup.h"

#include "app/ProgramStart.h"
#include "ui/DBconfig.h"

namespace korvane {

void useConnectionSettingsWindow(AppContext& ctx)
{
    ctx.pubDm().askConnectionSettings = [&ctx](const QString&) {
        TFrmPub_UntDBconfig settings(ctx);
        return ctx.dialogs().exec(settings) == QDialog::Accepted;
    };
}

bool startBackoffice(AppContext& ctx)
{
    useConnectionSettingsWindow(ctx);
    return startProgram(ctx);
}

} // namespace korvane
