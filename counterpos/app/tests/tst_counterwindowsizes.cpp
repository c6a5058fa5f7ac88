/*
 * Opens the windows of both counters over a demo desk, one test row per window, and collects what
 * does not fit the screen. The data function lists the main window and each registered window
 * class of a counter; the test then builds a CounterProgram for that row and hands the window to
 * deskScreenFaults. A row passes when the returned list is empty.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "counterpos/app/Program.h"
#include "counterpos/app/Startup.h"
#include "counterpos/counters/CounterLogic.h"
#include "counterpos/counters/QianTaiNet.h"
#include "frontdesk/checkout/tests/DemoDesk.h"
#include "ui/LogoForm.h"

#include <QTest>

using namespace korvane;

namespace {

// Any name other than "hall" yields the kiosk, so a misspelt counter in the data would run as the
// kiosk without an error.
const CounterVariant& variantOf(const QString& counter)
{
    return counter == u"hall" ? hallCounter() : kioskCounter();
}

} // namespace

// Both counters over the demo venue fit a desk's 1366x768 screen with their commands
// reachable: the main window with a tag's lines on it, and each window its commands open.
class TstCounterWindowSizes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

private Q_SLOTS:
    // Qt Test runs this before each data row, so a tag locked or a line written in one row is not
    // carried into the next.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoDesk(*app, {4, 5, 6, 13, 907});
        openCounterRows(app->ctx());
    }
    void cleanup() { app.reset(); }

    // Qt Test calls this before init(), while app is still null, so the rows are built from a
    // local registry and not from the program.
    void windowFits_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("windowClass"); // empty: the main window
        for (const char* counter : {"hall", "kiosk"}) {
            QTest::addRow("%s main", counter) << QString::fromLatin1(counter) << QString();
            DeskRegistry all;
            registerCounterWindows(all, variantOf(QString::fromLatin1(counter)));
            for (const QString& name : all.windowClasses())
                QTest::addRow("%s %s", counter, qPrintable(name))
                    << QString::fromLatin1(counter) << name;
        }
    }
    void windowFits()
    {
        QFETCH(QString, counter);
        QFETCH(QString, windowClass);
        // Names the picture after the row: hall with an empty windowClass becomes
        // "counter-hall-main".
        const QString picture =
            QStringLiteral("counter-%1-%2")
                .arg(counter, windowClass.isEmpty() ? QStringLiteral("main") : windowClass);
        CounterProgram program(app->ctx(), variantOf(counter));
        QStringList faults;
        if (windowClass.isEmpty()) {
            CounterWindow& main = program.mainWindow();
            main.showAsMainWindow();
            // A guest's tag of the demo, its lines listed as the cashier sees them.
            const QString tag = app->branch()
                                    .scalar(QStringLiteral(
                                        "SELECT RoomDetailSN FROM CY_OpenDisk WHERE MokuanID = "
                                        "'SN' AND isCheckout = 'n' AND isCancel = 'n' AND Status "
                                        "= '3' ORDER BY RoomDetailSN"))
                                    .toString();
            if (!tag.isEmpty()) {
                main.EdtHandCode->setText(tag);
                // setText() sends no Enter key, so the handler is called directly to load the tag.
                main.EdtHandCodeEnter();
            }
            faults = test::deskScreenFaults(&main, picture);
        } else {
            // The registry hands back a factory; the window it makes has no parent, so the
            // unique_ptr owns it and destroys it before program.
            std::unique_ptr<TFrmPub_UntLogoForm> w(
                program.registry().lookup(windowClass)(program.desk(), nullptr));
            QVERIFY(w);
            faults = test::deskScreenFaults(w.get(), picture);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

KORVANE_TEST_CLASS(TstCounterWindowSizes)
#include "tst_counterwindowsizes.moc"
