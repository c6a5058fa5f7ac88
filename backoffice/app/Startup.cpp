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
    // Receipts, finance documents, card services and card payments that a station could
    // not finish (this one, or one of the branch that never came back) are completed or
    // given back before anyone moves card money again.
    RecoverPendingCardMovements(ctx);
    return true;
}

} // namespace korvane
