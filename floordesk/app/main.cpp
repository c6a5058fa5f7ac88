// The floor station: connect, open the settings rows, log in with a shift, run the main
// window until it closes.
#include "Program.h"
#include "Startup.h"
#include "app/AppContext.h"
#include "app/ProgramStart.h"
#include "floordesk/floor/LouMian.h"
#include "services/DataServices.h"
#include "ui/MessageBoxPrompt.h"

#include <QApplication>

using namespace korvane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-floordesk"));
    QApplication::setApplicationDisplayName(QStringLiteral("楼面派工"));
    installQtTranslations();

    // These three are declared before ctx, which is built over them, so they are destroyed after
    // it.
    MessageBoxPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(QCoreApplication::applicationDirPath(), prompt, dialogs, clock);
    ctx.setModuleCode(QStringLiteral("SN"));
    // Decided before start-up; only a lower-case "y" in the ini allows the clock to be changed.
    clock.setMayChangeSystemClock(
        ReadIniValue(ctx, QStringLiteral("Report"), QStringLiteral("SetSystemClock")) == u"y");
    // Giving up the connection or the login ends the process with code 0, like a normal close.
    if (!startFloordesk(ctx))
        return 0;
    if (!loginFloordesk(ctx))
        return 0;

    FloordeskProgram program(ctx);
    TFrmOv_LouMian& mainWindow = program.mainWindow();
    // The main window is a dialog, so its finished signal is what ends the event loop.
    QObject::connect(&mainWindow, &QDialog::finished, &app, &QCoreApplication::quit);
    mainWindow.showAsMainWindow();
    return app.exec();
}
