#include "Startup.h"

#include "app/ProgramStart.h"
#include "services/CardPosting.h"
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
    if (!startProgram(ctx))
        return false;
    // Receipts, finance documents and card services this station could not finish are
    // completed or given back before anyone moves card money again.
    CompletePendingCardPostingsAtStart(ctx);
    return true;
}

} // namespace korvane
