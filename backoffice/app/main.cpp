// The back-office program: connect, log in, run the main window until it closes.
#include "Registrations.h"
#include "Startup.h"
#include "WindowRegistry.h"
#include "ZelFiliale.h"
#include "app/ProgramStart.h"
#include "ui/CardLogo.h"
#include "ui/MessageBoxPrompt.h"

#include <QApplication>

using namespace korvane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-backoffice"));
    QApplication::setApplicationDisplayName(QStringLiteral("后台管理"));
    installQtTranslations();

    MessageBoxPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(QCoreApplication::applicationDirPath(), prompt, dialogs, clock);
    // A machine whose clock this program may set (it needs the privilege) can ask for it;
    // otherwise the program keeps the offset to the server's clock.
    clock.setMayChangeSystemClock(
        ReadIniValue(ctx, QStringLiteral("Report"), QStringLiteral("SetSystemClock")) == u"y");
    if (!startBackoffice(ctx))
        return 0;

    {
        TFrmCardLogo login(ctx);
        if (ctx.dialogs().exec(login) != QDialog::Accepted)
            return 0;
    }

    WindowRegistry registry;
    registerBackofficeWindows(registry);
    TFrmZelFiliale mainWindow(ctx, registry);
    // The main window is a dialog underneath; its closing ends the program either way.
    QObject::connect(&mainWindow, &QDialog::finished, &app, &QCoreApplication::quit);
    mainWindow.showAsMainWindow();
    return app.exec();
}
