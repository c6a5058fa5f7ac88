#include "Startup.h"

#include "DBconfig.h"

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
    if (!ctx.pubDm().connect())
        return false;
    ctx.createDataModules();
    try {
        TCY_Dm& cy = ctx.cyDm();
        cy.qrySys_System.close();
        // Several rows may exist; the first by key is the current one on every database.
        cy.qrySys_System.open(QStringLiteral("SELECT * FROM Sys_System ORDER BY MokuanID"));
        cy.qrySys_Config.close();
        cy.qrySys_Config.open(QStringLiteral("SELECT * FROM CY_Config WHERE MokuanID = :MokuanID"),
                              {{QStringLiteral("MokuanID"), ctx.moduleCode()}});
    } catch (const DbError& e) {
        // A database without the venue's tables: nothing can work, so say why and stop.
        ctx.prompt().error(e.message());
        return false;
    }
    return true;
}

} // namespace korvane
