// The gate validation server: one per machine, the branch connection only, no login; it
// lives in the tray and checks the ID-card tickets at the door controller.
#include "GateStart.h"
#include "YanPiaoServer.h"
#include "app/ProgramStart.h"
#include "ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QLockFile>
#include <QSystemTrayIcon>

using namespace korvane;

int main(int argc, char** argv)
{
    QLockFile instance(gateInstanceLockPath());
    instance.setStaleLockTime(0);
    if (!instance.tryLock(0))
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-gateserver"));
    QApplication::setApplicationDisplayName(QStringLiteral("远程验票"));
    QApplication::setQuitOnLastWindowClosed(false);
    installQtTranslations();

    MessageBoxPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(QCoreApplication::applicationDirPath(), prompt, dialogs, clock);
    if (!startGateserver(ctx))
        return 0;

    TFrmYanPiaoServer server(ctx);
    QObject::connect(&server, &TFrmYanPiaoServer::stopRequested, &app, &QCoreApplication::quit);
    QObject::connect(&server, &QDialog::finished, &app, &QCoreApplication::quit);
    if (!server.hasTray())
        server.show();
    return app.exec();
}
