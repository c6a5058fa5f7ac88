/*
 * Drives the ticket office's main window through its commands and checks which right each one asks
 * for, what it opens, how child windows replace one another and how the window ends. init starts
 * the program's services on a fresh TestApp; openMain then logs an operator in and stacks
 * registry, desk and window on top, each layer holding a pointer or reference to the one below.
 * Commands go in through click or key events, and results are read from the app's recorded prompts
 * and dialogs and from the window's own child list. Teardown has to run in the reverse order of
 * building.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "ticketdesk/app/Program.h"
#include "ticketdesk/app/Registrations.h"
#include "ticketdesk/app/Startup.h"
#include "ticketdesk/tickets/JsQianTaiNet.h"
#include "ticketdesk/tickets/tests/DemoTicketOffice.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace korvane;

namespace {

// Stands in for a report window a later part of the ticket office brings: a window with
// a field that keeps the focus.
class StandInChild : public TFrmPub_UntLogoForm {
public:
    StandInChild(AppContext& ctx, QWidget* parent, const QString& name)
        : TFrmPub_UntLogoForm(ctx, parent)
    {
        setObjectName(name);
        field = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(field);
    }
    // Public so that a test can give it the focus and send keys to it; the parent window owns it.
    QLineEdit* field;
};

} // namespace

// The main window over the program's own registrations.
class TstTicketMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Declared from the bottom layer up, so implicit destruction also takes the window before the
    // desk and the desk before the registry.
    std::unique_ptr<DeskRegistry> registry;
    std::unique_ptr<FrontDesk> desk;
    std::unique_ptr<TFrmJsQianTaiNet> w;

    // Builds the window for an operator holding just the given rights; an empty list means none.
    // Meant to run once per test after init: a second call would replace the registry while the
    // earlier desk still points to it.
    void openMain(const QList<int>& rights, bool withReports = false)
    {
        app->loginAs(app->addOperator(QStringLiteral("0301"), QStringLiteral("钱售票"),
                                      QStringLiteral("pw"), rights));
        registry = std::make_unique<DeskRegistry>();
        registerTicketdeskWindows(*registry);
        // The factory keeps the name as a pointer after the loop has ended, which holds because
        // the names are string literals.
        if (withReports)
            for (const char* name : {"TFrmJs_ChangeClass", "TFrmQT_ClientFluxFx"})
                registry->registerWindow(QLatin1String(name), [name](FrontDesk& d, QWidget* p) {
                    // The cast makes the lambda return the base class pointer instead of a
                    // StandInChild pointer.
                    return static_cast<TFrmPub_UntLogoForm*>(
                        new StandInChild(d.ctx(), p, QLatin1String(name)));
                });
        // The desk gets a bare pointer, so the registry member has to outlive it.
        desk = std::make_unique<FrontDesk>(app->ctx(), registry.get());
        w = std::make_unique<TFrmJsQianTaiNet>(*desk);
    }
    // Calls the window's command handler directly instead of pressing the widget, so the handler
    // is reached even where the button or menu action is disabled. An unknown name fails the test,
    // but the check returns from this helper only and the caller carries on.
    void click(const char* objectName)
    {
        const TicketCommand* c = ticketCommand(objectName);
        QVERIFY2(c, objectName);
        w->CommandClick(*c);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no operator,
    // prompt or dialog record carries over from one row to the next.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        QVERIFY(startTicketdesk(app->ctx()));
    }
    void cleanup()
    {
        // The window goes first and the app last, because each object still refers to those reset
        // after it. Resetting an empty pointer does nothing, so this also works for tests that
        // never called openMain.
        w.reset();
        desk.reset();
        registry.reset();
        app.reset();
    }

    // Each entry's right, what opens with it, and whether it is offered yet (its window
    // registered).
    void entries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("right"); // -1: no check
        QTest::addColumn<QString>("opens"); // the window shown, "" when none is registered
        QTest::newRow("佣金管理") << "btnRongJinGL" << 5 << "TFrmPub_CheckRakeoff";
        QTest::newRow("临时取钞") << "btnLsQc" << 5 << "TFrmPub_CheckDeposit";
        QTest::newRow("客服提醒") << "btnClientServer" << -1 << "TFrmCs_TodayAwoke";
        QTest::newRow("会员查卡") << "btnFindCard" << -1 << "TFrmCs_FindCardInfo";
        QTest::newRow("本机参数") << "btnLocalconfig" << 14 << "TFrmXD_LocalConfig";
        QTest::newRow("个性设置") << "btnPersonInfo" << -1 << "TFrmSys_ModPersonInfo";
        QTest::newRow("本机打印机") << "btnLocalPrint" << 12 << "TFrmCY_ProducePrn";
        QTest::newRow("印刷门票销售") << "btnXiaoDan" << 5 << "TFrmQT_SaleDoorTicket";
        QTest::newRow("条码门票打印销售") << "btnDmMp" << 5 << "TFrmQT_TMDoorMpXs";
        QTest::newRow("ID卡门票感应销售") << "btnIdMp" << 5 << "TFrmQT_IdDoorMpXs";
        QTest::newRow("退票") << "ToolButton1" << 9 << "TFrmQT_TuiDoorTicket";
        QTest::newRow("外卖") << "btnMaiWai" << 904 << "TFrmWm_WaiMaiCenter";
        QTest::newRow("收银交班表") << "btnChangeClass" << 676 << "TFrmJs_ChangeClass";
        QTest::newRow("客流量分析") << "btnClientFx" << -1 << "TFrmQT_ClientFluxFx";
        QTest::newRow("销售分析表") << "btnItemSaleFx" << 80 << "TFrmQT_ItemSaleFxReport";
        QTest::newRow("待验票明细") << "btnNoYanPiao" << -1 << "TFrmJs_NotYanPiaoDetail";
        QTest::newRow("锁屏") << "btnLock" << -1 << "TFrmSys_MulAudioPicShow";
    }
    // Runs a row in two passes. First an operator without rights tries the entry; then, if the row
    // names a right, a second operator holding just that right does. For btnMaiWai the first gets
    // the refusal prompt, and the second, given 904, must see TFrmWm_WaiMaiCenter open without a
    // prompt.
    void entries()
    {
        QFETCH(QString, entry);
        QFETCH(int, right);
        QFETCH(QString, opens);
        const QByteArray name = entry.toLatin1();
        const TicketCommand* c = ticketCommand(name.constData());
        QVERIFY(c);
        // Compares the command table itself with the row, so a changed right shows up here before
        // any window is built.
        QCOMPARE(c->right, right);

        // An operator without rights: refused where the entry checks one.
        openMain({});
        w->show();
        // An entry is either a button on the tool bar or an action in one of the menus. Their
        // common base is QObject, which is why the enabled state is read as a property below.
        QObject* control = w->findChild<QToolButton*>(entry);
        if (!control)
            control = w->findChild<QAction*>(entry);
        QVERIFY(control);
        // Enabled does not depend on rights: this operator has none, and the refusal comes when
        // the command runs.
        QCOMPARE(control->property("enabled").toBool(), !opens.isEmpty());
        click(name.constData());
        // A window can turn up in three places: among the child windows, in the record of dialogs
        // shown, or as the separate local settings window. The lambda captures w by reference, so
        // in the second pass it looks at the new window.
        const auto opened = [&] {
            for (const TFrmPub_UntLogoForm* child : w->childWindows())
                if (child->objectName() == opens)
                    return true;
            return app->dialogs.shown.contains(opens) ||
                   (w->localConfigWindow() && w->localConfigWindow()->objectName() == opens);
        };
        // A refusal means exactly one warning and nothing opened.
        if (right >= 0) {
            QCOMPARE(app->prompt.texts(),
                     QStringList{QStringLiteral("没有权限,请与系统管理员联系!")});
            QCOMPARE(app->prompt.entries.first().icon, Prompt::Icon::Warning);
            QVERIFY(app->dialogs.shown.isEmpty());
            QVERIFY(!w->localConfigWindow());
        } else {
            QVERIFY(app->prompt.texts().isEmpty());
            if (!opens.isEmpty())
                QVERIFY2(opened(), qPrintable(app->dialogs.shown.join(u',')));
        }
        if (right < 0)
            return;

        // The operator holding the right.
        w.reset();
        // The refusal and any dialog of the first pass are still on record; without clearing them
        // the checks below would read the wrong operator's results.
        app->prompt.entries.clear();
        app->dialogs.shown.clear();
        app->loginAs(app->addOperator(QStringLiteral("0302"), QStringLiteral("赵售票"),
                                      QStringLiteral("pw"), {right}));
        // Only the window is built anew; the desk and registry from openMain serve both passes.
        w = std::make_unique<TFrmJsQianTaiNet>(*desk);
        w->show();
        click(name.constData());
        QVERIFY2(app->prompt.texts().isEmpty(), qPrintable(app->prompt.texts().join(u',')));
        if (!opens.isEmpty())
            QVERIFY2(opened(), qPrintable(app->dialogs.shown.join(u',')));
    }

    void toolBarAndNames()
    {
        openMain({});
        // Children can be placed only once the frame has been shown, so the readiness has to
        // change with show().
        QVERIFY(!w->ChildWindowReady());
        w->show();
        QVERIFY(w->ChildWindowReady());
        QStringList buttons;
        for (QToolButton* b : w->TopToolBar->findChildren<QToolButton*>())
            buttons << b->text();
        // Comparing whole lists fixes the order as well as the texts, including the leading space
        // in the last one.
        QCOMPARE(buttons, (QStringList{"系统", "售票", "退票", "外卖", "分析", "锁屏", " 退出"}));
        QStringList system;
        for (QAction* a : w->SysPopMenu->actions())
            system << a->text();
        QCOMPARE(system, (QStringList{"佣金管理", "临时取钞", "客服提醒", "会员查卡", "本机参数",
                                      "个性设置", "本机打印机"}));
        QCOMPARE(w->PopLcMenu->actions().size(), 3);
        QCOMPARE(w->RptPopMenu->actions().size(), 4);
        // Read from the database instead of written out here, so the check follows whatever name
        // the test data carries.
        const QString hotel = app->ctx().cyDm().qrySys_System.text(QStringLiteral("HotelName"));
        QCOMPARE(w->LabelHotelName->text(), QStringLiteral(" ★ ") + hotel + QStringLiteral(" ★ "));
        QCOMPARE(w->LabelOperator->text(), QStringLiteral("钱售票"));
        QCOMPARE(w->windowTitle(), QStringLiteral("门票销售"));
    }

    // One child at a time; the local settings are a window of their own that children
    // leave open, and a second opening shows the same one.
    void childWindows()
    {
        // 676 is the right btnChangeClass asks for and 14 the one for btnLocalconfig, so neither
        // click below is refused.
        openMain({676, 14}, true);
        w->show();
        // A QPointer turns null when its object is deleted, which is how this test sees that a
        // child was really closed and not just hidden.
        QPointer<TFrmPub_UntLogoForm> report = w->OpenChildWindow(QStringLiteral("TFrmJs_ChangeClass"));
        QVERIFY(report);
        QCOMPARE(w->childWindows(), QList<TFrmPub_UntLogoForm*>{report.data()});
        QVERIFY(w->ClientArea->isAncestorOf(report));
        QVERIFY(w->ChildWindowReady());

        click("btnLocalconfig");
        QPointer<TFrmPub_UntLogoForm> settings = w->localConfigWindow();
        QVERIFY(settings);
        QVERIFY(settings->isWindow() && settings->isVisible());
        // Opening the settings has already deleted the report, with no event loop run in between.
        QVERIFY(!report);

        QPointer<TFrmPub_UntLogoForm> flux = w->OpenChildWindow(QStringLiteral("TFrmQT_ClientFluxFx"));
        QVERIFY(flux);
        click("btnChangeClass");
        QVERIFY(!flux);
        QCOMPARE(w->childWindows().size(), 1);
        QCOMPARE(w->childWindows().first()->objectName(), QStringLiteral("TFrmJs_ChangeClass"));
        QVERIFY(settings && settings->isVisible());
        click("btnLocalconfig");
        QCOMPARE(w->localConfigWindow(), settings.data());
        // The pointer comparison alone would miss a second settings window created beside the
        // first, so the children are counted too.
        QCOMPARE(w->findChildren<TFrmPub_UntLogoForm*>(QStringLiteral("TFrmXD_LocalConfig")).size(), 1);

        // Its own exit closes it.
        settings->close();
        // The deletion may need the event loop, so this waits for it instead of checking once.
        QTRY_VERIFY(!settings);
        QVERIFY(!w->localConfigWindow());
    }

    // The lock screen closes the child window and shows who unlocked it.
    void lockScreenRelabels()
    {
        openMain({}, true);
        w->show();
        QPointer<TFrmPub_UntLogoForm> flux = w->OpenChildWindow(QStringLiteral("TFrmQT_ClientFluxFx"));
        const QString other = app->addOperator(QStringLiteral("0303"), QStringLiteral("吴领班"),
                                               QStringLiteral("pw"));
        // Stands in for the person at the lock screen: while the dialog is open another operator
        // logs in, and Accepted reports it as unlocked. It has to be set before the click, which
        // runs the dialog.
        app->dialogs.on(QStringLiteral("TFrmSys_MulAudioPicShow"), [&](QDialog&) {
            app->loginAs(other);
            return int(QDialog::Accepted);
        });
        click("btnLock");
        QCOMPARE(app->dialogs.shown, QStringList{QStringLiteral("TFrmSys_MulAudioPicShow")});
        QVERIFY(!flux);
        QCOMPARE(w->LabelOperator->text(), QStringLiteral("吴领班"));
    }

    // Esc on the frame asks before it ends the program ("否" keeps it running); Esc in a
    // child's field belongs to the child.
    void escapeAsksThenEnds()
    {
        openMain({}, true);
        w->show();
        // Focus and key events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QSignalSpy finished(w.get(), &QDialog::finished);
        auto* flux = static_cast<StandInChild*>(w->OpenChildWindow(QStringLiteral("TFrmQT_ClientFluxFx")));
        QVERIFY(flux);
        flux->field->setFocus();
        QTest::keyClick(flux->field, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QCOMPARE(finished.count(), 0);

        // Besides staying open, the frame must not even have asked.
        QVERIFY(app->prompt.texts().isEmpty());

        flux->field->clearFocus();
        // The answer is laid down before the key press, because the question is asked while the
        // key is being handled.
        app->prompt.answer(false);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("关闭系统确认?")});
        QVERIFY(w->isVisible());
        // Answering no leaves the child window open as well.
        QCOMPARE(w->childWindows().size(), 1);
        app->prompt.answer(true);
        click("btnExit");
        QVERIFY(!w->isVisible());
        QCOMPARE(finished.count(), 1);
        QVERIFY(w->childWindows().isEmpty());
        // One question came from Esc and one from btnExit, so both ways out ask.
        QCOMPARE(app->prompt.texts().size(), 2);
    }

    // A logo that is not a picture is left out and logged; the cover still shows.
    void undecodablePictureLeftOut()
    {
        // The logo gets bytes that are no picture and the cover gets NULL, so both labels end
        // without a pixmap but just the logo causes a warning.
        app->branch().exec(QStringLiteral("UPDATE CY_Config SET SoftLogoImg = :a, SoftCoverImg = :b"
                                          " WHERE MokuanID = 'JSF'"),
                           {{QStringLiteral("a"), QByteArray("not a jpeg")},
                            {QStringLiteral("b"), QVariant()}});
        // The dataset holds rows read earlier; without the refresh the window would not see the
        // update.
        app->ctx().cyDm().qrySys_Config.refresh();
        openMain({});
        // Set up before show(), which loads the pictures. Qt Test fails the test if the expected
        // message never comes, so this also proves that the warning is logged.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("SoftLogoImg of module JSF is no JPEG")));
        w->show();
        QVERIFY(w->SoftLogoImg->pixmap().isNull());
        QVERIFY(w->SoftCoverImg->pixmap().isNull());
    }

    void screenshot()
    {
        // init has already built a plain app. It is dropped for one with the demo office, and the
        // program object below brings its own registry, desk and window.
        cleanup();
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
        TicketdeskProgram program(app->ctx());
        // The window belongs to program, a local that is gone before cleanup resets the app.
        TFrmJsQianTaiNet& main = program.mainWindow();
        // A layout that needs more room would push the window past this size, which the check
        // after show() catches.
        main.resize(1366, 768);
        main.show();
        // The desk's touch screen.
        QVERIFY2(main.width() <= 1366 && main.height() <= 768,
                 qPrintable(QStringLiteral("%1x%2").arg(main.width()).arg(main.height())));
        QVERIFY(!main.SoftLogoImg->pixmap().isNull());
        QVERIFY(!main.SoftCoverImg->pixmap().isNull());
        QCOMPARE(main.LabelOperator->text(), QStringLiteral("孙售票"));
        QVERIFY(test::saveScreenshot(&main, QStringLiteral("ticketdesk_main")));
        main.CommandClick(*ticketCommand("btnLocalconfig"));
        QVERIFY(main.localConfigWindow());
        // A maximised window would not keep the size set next, so the state is cleared first.
        main.localConfigWindow()->setWindowState(Qt::WindowNoState);
        main.localConfigWindow()->resize(1366, 768);
        QVERIFY(test::saveScreenshot(main.localConfigWindow(), QStringLiteral("ticketdesk_main_localconfig")));
        QVERIFY(test::fitsDeskScreen(main.localConfigWindow()));
    }
};

KORVANE_TEST_CLASS(TstTicketMainWindow)
#include "tst_ticketmainwindow.moc"
