#include "Startup.h"

#include "app/AppContext.h"
#include "app/ProgramStart.h"
#include "ticketdesk/tickets/TicketMachineRow.h"
#include "services/DataServices.h"
#include "ui/DBconfig.h"

namespace korvane {

void openTicketdeskRows(AppContext& ctx)
{
    TCY_Dm& cy = ctx.cyDm();
    cy.openMokuan();
    openTicketdeskMachineRow(cy.qrySys_LocalConfig, ctx.machineName());
}

bool startTicketdesk(AppContext& ctx)
{
    ctx.setModuleCode(QLatin1String(TicketdeskModule));
    ctx.pubDm().askConnectionSettings = [&ctx](const QString&) {
        TFrmPub_UntDBconfig settings(ctx);
        return ctx.dialogs().exec(settings) == QDialog::Accepted;
    };
    if (!startProgram(ctx))
        return false;
    try {
        openTicketdeskRows(ctx);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("opening this computer's settings row"), e);
        ctx.prompt().error(e.message());
        return false;
    }
    return true;
}

} // namespace korvane
