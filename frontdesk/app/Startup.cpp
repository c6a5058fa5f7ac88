#include "Startup.h"

#include "app/ProgramStart.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "services/CardPosting.h"
#include "services/DataServices.h"
#include "ui/DBconfig.h"

namespace korvane {

void openFrontdeskRows(AppContext& ctx)
{
    TCY_Dm& cy = ctx.cyDm();
    cy.openMokuan();
    QString module = ctx.moduleCode();
    if (cy.qrySys_Config.isOpen() && !cy.qrySys_Config.isEmpty())
        module = cy.qrySys_Config.text(QStringLiteral("MokuanID"));
    LocalConfigLogic(cy.qrySys_LocalConfig).openMachineRow(ctx.machineName(), module);
}

bool startFrontdesk(AppContext& ctx)
{
    ctx.pubDm().askConnectionSettings = [&ctx](const QString&) {
        TFrmPub_UntDBconfig settings(ctx);
        return ctx.dialogs().exec(settings) == QDialog::Accepted;
    };
    if (!startProgram(ctx))
        return false;
    try {
        openFrontdeskRows(ctx);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("opening this computer's settings row"), e);
        ctx.prompt().error(e.message());
        return false;
    }
    // Card charges whose payment this station could not finish (the program was stopped,
    // a database failed) go back to their cards before anyone pays again.
    CompletePendingCardCharges(ctx);
    // Likewise the top-ups whose cash posting never landed.
    try {
        if (PendingCardPostings(ctx.branch(), ctx.machineName()) > 0 && ctx.pubDm().openHeadOffice())
            CompletePendingCardPostings(ctx.branch(), ctx.headOffice(), ctx.machineName());
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("giving back this station's card postings"), e);
    }
    return true;
}

} // namespace korvane
