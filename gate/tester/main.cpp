// The door-controller tester: a service tool over one door controller line, no database.
// Its settings are program.Ini and Cards.Ini beside the program.
#include "DoorTester.h"
#include "app/ProgramStart.h"
#include "ui/MessageBoxPrompt.h"

#include <QApplication>

using namespace korvane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-doortester"));
    installQtTranslations();

    MessageBoxPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(QCoreApplication::applicationDirPath(), prompt, dialogs, clock);
    TFrmTest window(ctx);
    window.show();
    return app.exec();
}
