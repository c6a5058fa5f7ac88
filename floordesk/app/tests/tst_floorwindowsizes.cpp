#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "floordesk/app/Program.h"
#include "floordesk/app/Registrations.h"
#include "floordesk/app/Startup.h"
#include "floordesk/floor/LouMian.h"
#include "frontdesk/rotation/RoomDialogs.h"
#include "ui/LogoForm.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;

namespace {

const QString kMain = QStringLiteral("TFrmOv_LouMian");

} // namespace

// The floor station over the demo venue, logged in as the demo's cashier (0002), as the
// README walks it.
class TstFloorWindowSizes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    std::unique_ptr<FloordeskProgram> program()
    {
        openFloordeskRows(app->ctx());
        auto p = std::make_unique<FloordeskProgram>(app->ctx());
        p->mainWindow().RefreshDelayMs = 0;
        return p;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(app->branch(), app->ctx().headOffice(), {});
        app->ctx().cyDm().qrySys_Config.refresh();
        app->loginAs(app->branch()
                         .scalar(QStringLiteral(
                             "SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0002'"))
                         .toString());
    }
    void cleanup() { app.reset(); }

    // The main window and every window it opens fit a desk's 1366x768 screen with their
    // commands reachable.
    void windowFits_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::newRow(qPrintable(kMain)) << kMain;
        DeskRegistry all;
        registerFloordeskWindows(all);
        for (const QString& name : all.windowClasses())
            QTest::newRow(qPrintable(name)) << name;
    }
    void windowFits()
    {
        QFETCH(QString, windowClass);
        const QString picture = QStringLiteral("floordesk-size-") + windowClass;
        auto p = program();
        QStringList faults;
        if (windowClass == kMain) {
            TFrmOv_LouMian& main = p->mainWindow();
            main.showAsMainWindow();
            faults = test::deskScreenFaults(&main, picture);
        } else {
            std::unique_ptr<TFrmPub_UntLogoForm> w(
                p->registry().lookup(windowClass)(p->desk(), nullptr));
            QVERIFY(w);
            faults = test::deskScreenFaults(w.get(), picture);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The demo's cashier may click a room and change its state, as the README says.
    void demoCashierWorksTheRooms()
    {
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        w.btnShuXinStatusClick();
        QPushButton* room = w.roomButton(1);
        QVERIFY(room && !room->property("roomKey").toString().isEmpty());
        const QString key = room->property("roomKey").toString();
        const auto status = [&] {
            return app->branch()
                .scalar(QStringLiteral("SELECT Status FROM SN_RoomDetail WHERE RoomDetailSN = :r"),
                        {{QStringLiteral("r"), key}})
                .toString();
        };
        QVERIFY(status() != u"88");
        // The state dialog takes the clicked room and is confirmed, as the cashier does.
        app->dialogs.on(QStringLiteral("TFrmSN_ChangeRoomBedHlp"), [&](QDialog& d) {
            auto& dlg = static_cast<TFrmSN_ChangeRoomBedHlp&>(d);
            d.show();
            dlg.EdtRoom->setText(key);
            dlg.btnOk->click();
            return d.result();
        });
        app->prompt.clear();
        app->prompt.answer(true); // a room that is no massage room is set all the same
        w.ItemPancelChoiceChange(1);
        w.ChangeRoomState(QStringLiteral("ZF"));
        for (const QString& text : app->prompt.texts())
            QVERIFY2(!text.contains(QStringLiteral("没有权限")), qPrintable(text));
        QCOMPARE(status(), QStringLiteral("88"));
    }
};

KORVANE_TEST_CLASS(TstFloorWindowSizes)
#include "tst_floorwindowsizes.moc"
