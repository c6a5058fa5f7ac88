#include "ProgramStart.h"

#include "AppContext.h"
#include "db/ErrorLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace korvane {

bool installQtTranslations()
{
    // Every text of the programs is Chinese; the machine's locale may well be English.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
        qCWarning(lcKorvaneError, "Qt's Chinese texts (qtbase_zh_CN.qm) not found in %s",
                  qPrintable(dir));
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool startProgram(AppContext& ctx)
{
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
        LogCaughtError(QStringLiteral("reading the settings rows"), e);
        ctx.prompt().error(e.message());
        return false;
    }
    return true;
}

} // namespace korvane
