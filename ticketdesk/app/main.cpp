// The ticket-office program: connect, open the 'JSF' settings rows, log in with a shift,
// run the main window until it closes.
#include "Program.h"
#include "Startup.h"
#include "app/ProgramStart.h"
#include "ticketdesk/tickets/JsQianTaiNet.h"
#include "ui/MessageBoxPrompt.h"

#include <QApplication>

using namespace korvane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-ticketdesk"));
    QApplication::setApplicationDisplayName(QStringLiteral("门票销售"));
    installQtTranslations();

    MessageBoxPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(QCoreApplication::applicationDirPath(), prompt, dialogs, clock);
    clock.setMayChangeSystemClock(
        ReadIniValue(ctx, QStringLiteral("Report"), QStringLiteral("SetSystemClock")) == u"y");
    if (!startTicketdesk(ctx))
        return 0;

    // A cancelled login ends the program; the machine row it created stays.
    if (!loginTicketdesk(ctx))
        return 0;

    TicketdeskProgram program(ctx);
    TFrmJsQianTaiNet& mainWindow = program.mainWindow();
    // The main window is a dialog underneath; its closing ends the program either way.
    QObject::connect(&mainWindow, &QDialog::finished, &app, &QCoreApplication::quit);
    mainWindow.showAsMainWindow();
    return app.exec();
}
