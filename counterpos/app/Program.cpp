/*
 * Runs a counter program from start to exit: it builds the Qt application and the shared context,
 * goes through the startup step and the shift login, then shows one of two main windows until it
 * finishes. The variant's window class picks both the main window and the set of windows entered
 * in the registry, which the desk holds by pointer.
 */
#include "Program.h"

#include "Startup.h"
#include "app/AppContext.h"
#include "app/ProgramStart.h"
#include "counterpos/counters/CounterLocalConfig.h"
#include "counterpos/counters/QianTaiNet.h"
#include "counterpos/counters/YjChangeClass.h"
#include "floordesk/floor/XiaoFeiChaDan.h"
#include "frontdesk/checkout/HandLock.h"
#include "frontdesk/ordering/ProducePrn.h"
#include "frontdesk/shell/BanCiLogin.h"
#include "frontdesk/shell/BarRequest.h"
#include "frontdesk/shell/BarStock.h"
#include "services/DataServices.h"
#include "ui/MessageBoxPrompt.h"
#include "ui/PersonalSettings.h"

#include <QApplication>

namespace korvane {

bool loginCounter(AppContext& ctx)
{
    TFrmBanCiLogo login(ctx);
    return ctx.dialogs().exec(login) == QDialog::Accepted;
}

void registerCounterWindows(DeskRegistry& registry, const CounterVariant& variant)
{
    // The constructor tests the same string, so the two must change together; any other class name
    // gets the Xmb set and main window.
    const bool hall = variant.windowClass == u"TFrmDTQianTaiNet";
    registry.registerWindow<TFrmSN_ExceptUnLockHand>(QStringLiteral("TFrmSN_ExceptUnLockHand"));
    registry.registerWindow<TFrmCK_StockpileByWater>(QStringLiteral("TFrmCK_StockpileByWater"));
    registry.registerWindow<TFrmCK_WaterGoodsRq>(QStringLiteral("TFrmCK_WaterGoodsRq"));
    registry.registerWindow<TFrmSys_ModPersonInfo>(QStringLiteral("TFrmSys_ModPersonInfo"));
    registry.registerWindow<TFrmOv_XiaoFeiChaDan>(QStringLiteral("TFrmOv_XiaoFeiChaDan"));
    registry.registerWindow<TFrmYJ_ChangeClass>(QStringLiteral("TFrmYJ_ChangeClass"));
    if (hall) {
        registry.registerWindow<TFrmDT_LocalConfig>(QStringLiteral("TFrmDT_LocalConfig"));
        registry.registerWindow<TFrmCY_ProducePrn>(QStringLiteral("TFrmCY_ProducePrn"));
    } else {
        registry.registerWindow<TFrmXmb_LocalConfig>(QStringLiteral("TFrmXmb_LocalConfig"));
    }
}

CounterProgram::CounterProgram(AppContext& ctx, const CounterVariant& variant)
    : m_desk(ctx, &m_registry)
{
    // Fills the registry before the main window is built on the desk that points to it.
    registerCounterWindows(m_registry, variant);
    if (variant.windowClass == u"TFrmDTQianTaiNet")
        m_main = std::make_unique<TFrmDTQianTaiNet>(m_desk);
    else
        m_main = std::make_unique<TFrmXmbQianTaiNet>(m_desk);
}

CounterProgram::~CounterProgram()
{
    // The window goes first, while the desk and registry it was built on still exist; members are
    // destroyed only after this body.
    m_main.reset();
}

int runCounterProgram(int argc, char** argv, const char* programName,
                      const CounterVariant& variant)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(programName));
    QApplication::setApplicationDisplayName(QStringLiteral("消费下单"));
    installQtTranslations();

    MessageBoxPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(QCoreApplication::applicationDirPath(), prompt, dialogs, clock);
    ctx.setModuleCode(QStringLiteral("SN"));
    // Needs the context to read the setting, so it follows it; only an exact lower-case "y" allows
    // the change, and "Y" or a missing value does not.
    clock.setMayChangeSystemClock(
        ReadIniValue(ctx, QStringLiteral("Report"), QStringLiteral("SetSystemClock")) == u"y");
    if (!startCounter(ctx))
        return 0;
    // A cancelled login ends the program with exit code 0, as a failed startup does.
    if (!loginCounter(ctx))
        return 0;

    CounterProgram program(ctx, variant);
    CounterWindow& mainWindow = program.mainWindow();
    // Closing the dialog emits finished, which ends app.exec(); the locals then go in reverse
    // order, the program before the context it uses.
    QObject::connect(&mainWindow, &QDialog::finished, &app, &QCoreApplication::quit);
    mainWindow.showAsMainWindow();
    return app.exec();
}

} // namespace korvane
