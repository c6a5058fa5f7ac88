// The front-desk program: connect, open the settings rows, log in with a shift, run the
// main window until it closes.
#include "Program.h"
#include "Startup.h"
#include "app/ProgramStart.h"
#include "frontdesk/shell/ZongTaiMain.h"
#include "ui/MessageBoxPrompt.h"

#include <QApplication>

using namespace korvane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-frontdesk"));
    QApplication::setApplicationDisplayName(QStringLiteral("总台服务"));
    installQtTranslations();

    MessageBoxPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(QCoreApplication::applicationDirPath(), prompt, dialogs, clock);
    ctx.setModuleCode(QStringLiteral("SN"));
    clock.setMayChangeSystemClock(
        ReadIniValue(ctx, QStringLiteral("Report"), QStringLiteral("SetSystemClock")) == u"y");
    if (!startFrontdesk(ctx))
        return 0;

    if (!loginFrontdesk(ctx))
        return 0;

    FrontdeskProgram program(ctx);
    TFrmZongTaiMain& mainWindow = program.mainWindow();
    // The main window is a dialog underneath; its closing ends the program either way.
    QObject::connect(&mainWindow, &QDialog::finished, &app, &QCoreApplication::quit);
    mainWindow.showAsMainWindow();
    return app.exec();
}
