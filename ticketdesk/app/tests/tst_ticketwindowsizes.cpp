/*
 * Measures ticket-office windows against the desk screen, one data row per window class. The name
 * in the row decides how the window is brought up: by the running program, by a dialog handler
 * that measures it while it is open, or by the registry's factory. Each way fills the same list of
 * faults, and the row passes when that list is empty. Registry rows are gathered at run time, so a
 * newly registered window is measured without a change here.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "ticketdesk/app/Program.h"
#include "ticketdesk/app/Registrations.h"
#include "ticketdesk/takeaway/TakeawayPorts.h"
#include "ticketdesk/tickets/JsQianTaiNet.h"
#include "ticketdesk/tickets/tests/DemoTicketOffice.h"
#include "ui/LogoForm.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>

using namespace korvane;

namespace {

// These three names have their own branch in windowFits; other names are looked up in the
// registry.
const QString kMain = QStringLiteral("TFrmJsQianTaiNet");
const QString kCheckout = QStringLiteral("TFrmXD_Checkout");
const QString kLock = QStringLiteral("TFrmSys_MulAudioPicShow");

} // namespace

// Every window the ticket office shows over the demo venue fits a desk's 1366x768 screen
// with its commands reachable: the main window, each registered window, and the checkout
// the takeaway centre hands its bills to, and the lock screen.
class TstTicketWindowSizes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
    }
    void cleanup() { app.reset(); }

    void windowFits_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::newRow(qPrintable(kMain)) << kMain;
        QTest::newRow(qPrintable(kCheckout)) << kCheckout;
        QTest::newRow(qPrintable(kLock)) << kLock;
        // Serves only to list the names; the windows themselves come from the program's registry.
        DeskRegistry all;
        registerTicketdeskWindows(all);
        for (const QString& name : all.windowClasses())
            QTest::newRow(qPrintable(name)) << name;
    }
    void windowFits()
    {
        QFETCH(QString, windowClass);
        const QString picture = QStringLiteral("ticketdesk-size-") + windowClass;
        TicketdeskProgram program(app->ctx());
        QStringList faults;
        if (windowClass == kMain) {
            TFrmJsQianTaiNet& main = program.mainWindow();
            main.showAsMainWindow();
            faults = test::deskScreenFaults(&main, picture);
        } else if (windowClass == kCheckout) {
            // Takes the lowest KTSN among the bills neither settled nor cancelled, so each run
            // measures the same one.
            const QString bill = app->branch()
                                     .scalar(QStringLiteral(
                                         "SELECT KTSN FROM CY_OpenDisk WHERE MokuanID = 'JSF' AND "
                                         "isCheckout = 'n' AND isCancel = 'n' ORDER BY KTSN"))
                                     .toString();
            // The list of faults starts empty, so a checkout that never opened would pass without
            // this flag.
            bool shown = false;
            app->dialogs.on(kCheckout, [&](QDialog& d) {
                shown = true;
                faults = test::deskScreenFaults(&d, picture);
                return int(QDialog::Rejected);
            });
            ticketOfficeCheckout()->Checkout(app->ctx(), bill, nullptr);
            QVERIFY(shown);
        } else if (windowClass == kLock) {
            // The lock screen as the main window's 锁屏 opens it.
            TFrmJsQianTaiNet& main = program.mainWindow();
            main.showAsMainWindow();
            bool shown = false;
            app->dialogs.on(kLock, [&](QDialog& d) {
                shown = true;
                faults = test::deskScreenFaults(&d, picture);
                return int(QDialog::Rejected);
            });
            // Presses the real button; a disabled one ignores click(), which leaves shown false
            // and fails the row.
            auto* lock = main.findChild<QAbstractButton*>(QStringLiteral("btnLock"));
            QVERIFY(lock);
            lock->click();
            QVERIFY(shown);
        } else {
            // The window is declared after the desk it uses and so is destroyed first. It gets no
            // parent, which leaves the unique_ptr as its owner.
            FrontDesk desk(app->ctx(), &program.registry());
            std::unique_ptr<TFrmPub_UntLogoForm> w(
                program.registry().lookup(windowClass)(desk, nullptr));
            QVERIFY(w);
            faults = test::deskScreenFaults(w.get(), picture);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

KORVANE_TEST_CLASS(TstTicketWindowSizes)
#include "tst_ticketwindowsizes.moc"
