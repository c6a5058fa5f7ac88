#include "DeskStart.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "app/ProgramStart.h"
#include "app/PubDM.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "ui/DBconfig.h"

namespace korvane {

void openDeskRows(AppContext& ctx, const LocalConfigLogic::Defaults& machineDefaults)
{
    TCY_Dm& cy = ctx.cyDm();
    cy.openMokuan();
    QString module = ctx.moduleCode();
    if (cy.qrySys_Config.isOpen() && !cy.qrySys_Config.isEmpty())
        module = cy.qrySys_Config.text(QStringLiteral("MokuanID"));
    LocalConfigLogic(cy.qrySys_LocalConfig)
        .openMachineRow(ctx.machineName(), module, machineDefaults);
}

bool startDeskProgram(AppContext& ctx, const LocalConfigLogic::Defaults& machineDefaults)
{
    ctx.pubDm().askConnectionSettings = [&ctx](const QString&) {
        TFrmPub_UntDBconfig settings(ctx);
        return ctx.dialogs().exec(settings) == QDialog::Accepted;
    };
    if (!startProgram(ctx))
        return false;
    try {
        openDeskRows(ctx, machineDefaults);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("opening this computer's settings row"), e);
        ctx.prompt().error(e.message());
        return false;
    }
    return true;
}

} // namespace korvane
