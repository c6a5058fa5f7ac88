// The front-desk program: connect, open the settings rows, log in with a shift, run the
// main window until it closes.
#include "Registrations.h"
#include "Startup.h"
#include "app/ProgramStart.h"
#include "frontdesk/shell/BanCiLogin.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "frontdesk/shell/RotationPort.h"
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

    {
        TFrmBanCiLogo login(ctx);
        if (ctx.dialogs().exec(login) != QDialog::Accepted)
            return 0;
    }

    DeskRegistry registry;
    registerFrontdeskWindows(registry);
    FrontDesk desk(ctx, &registry);
    const std::unique_ptr<RotationPort> rotation = makeFrontdeskRotation(ctx);
    desk.setRotation(rotation.get());
    TFrmZongTaiMain mainWindow(desk);
    // The main window is a dialog underneath; its closing ends the program either way.
    QObject::connect(&mainWindow, &QDialog::finished, &app, &QCoreApplication::quit);
    mainWindow.showAsMainWindow();
    return app.exec();
}
