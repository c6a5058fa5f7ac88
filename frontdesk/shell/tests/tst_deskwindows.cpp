/*
 * Drives the front desk's main window, its index pages and the lock screen with clicks, key
 * presses and direct calls, then checks which page is open, what is enabled and what was prompted
 * or shown. init() builds a new TestApp, machine row, DeskRegistry and FrontDesk before each test,
 * and the main window tests then log an operator in and call openMain(). Pages the tests need only
 * as placeholders are FakePage objects put in the registry. Modal dialogs are answered by handlers
 * given to app->dialogs, which also records the class names shown, in order.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/shell/BanCiLogin.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/IndexPages.h"
#include "frontdesk/shell/LocalConfig.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "frontdesk/shell/LockScreen.h"
#include "frontdesk/shell/ShellRegistrations.h"
#include "frontdesk/shell/ZongTaiMain.h"
#include "ui/SupervisorAuth.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace korvane;

namespace {

// Returns the bytes of a JPEG with the text in white in the middle. The font size is an eighth of
// the height, so a 320 x 200 picture gets 25 points.
QByteArray picture(const QSize& size, const QColor& colour, const QString& text)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), size.height() / 8));
    p.drawText(image.rect(), Qt::AlignCenter, text);
    // End the painter here, not at the end of the function, so that nothing is still drawing on
    // the image when it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A page any command can open in the tests, named after the class it stands for.
class FakePage : public TFrmPub_UntLogoForm {
public:
    FakePage(AppContext& ctx, QWidget* parent, const QString& name)
        : TFrmPub_UntLogoForm(ctx, parent)
    {
        // The object name is how the tests tell which page is open.
        setObjectName(name);
    }
};

// Adds a factory that makes a FakePage under the given window name. The tests call it before
// openMain(), so the commands find the window registered. The lambda copies the name because the
// registry runs it long after this call has returned.
void registerFake(DeskRegistry& registry, const QString& name)
{
    registry.registerWindow(name, [name](FrontDesk& desk, QWidget* parent) {
        return static_cast<TFrmPub_UntLogoForm*>(new FakePage(desk.ctx(), parent, name));
    });
}

} // namespace

// The main window's commands, pages and keys, the index pages and the lock screen.
class TstDeskWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Declared after app and before desk, so that even without cleanup() the members would go in
    // the order main, desk, registry, app.
    std::unique_ptr<DeskRegistry> registry;
    std::unique_ptr<FrontDesk> desk;
    std::unique_ptr<TFrmZongTaiMain> main;

    Db& db() { return app->branch(); }
    // Creates an operator with exactly these rights and logs him in; an empty list means an
    // operator without rights. A second operator in the same test needs his own staff number, as
    // 7002 in the F12 test.
    void login(const QList<int>& rights, const QString& name = QStringLiteral("前台甲"),
               const QString& staff = QStringLiteral("7001"))
    {
        app->loginAs(app->addOperator(staff, name, QStringLiteral("pw"), rights));
    }
    TFrmZongTaiMain& openMain()
    {
        main = std::make_unique<TFrmZongTaiMain>(*desk);
        main->show();
        return *main;
    }
    // Looks through all descendants of the main window by type and object name, and gives null
    // when none matches. Call openMain() first.
    QToolButton* tool(const char* name)
    {
        return main->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    QAction* action(const char* name)
    {
        return main->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Rows changed by direct SQL do not reach a dataset that is already open; closing and opening
    // runs its query again.
    void reopenSettings()
    {
        for (Dataset* d : {&app->ctx().cyDm().qrySys_Config, &app->ctx().cyDm().qrySys_System}) {
            d->close();
            d->open();
        }
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The row has to exist before the UPDATE below, which changes only rows already in the
        // table.
        LocalConfigLogic(app->ctx().cyDm().qrySys_LocalConfig)
            .openMachineRow(QStringLiteral("TESTPC"), QStringLiteral("SN"));
        // No head office reminders in these tests.
        db().exec(QStringLiteral("UPDATE CY_LocalConfig SET isClientServiceHint = 'n'"));
        // Brings the value just written by SQL into the open dataset, which was filled before the
        // UPDATE.
        app->ctx().cyDm().qrySys_LocalConfig.refresh();
        registry = std::make_unique<DeskRegistry>();
        registerShellWindows(*registry);
        // The desk gets a plain pointer to the registry, so the registry must live longer. As it
        // is the same object, windows a test registers later are found too.
        desk = std::make_unique<FrontDesk>(app->ctx(), registry.get());
    }
    // Reverse order of creation: the main window uses the desk, and the desk uses the registry and
    // the context owned by app.
    void cleanup()
    {
        main.reset();
        desk.reset();
        registry.reset();
        app.reset();
    }

    // The operator has no rights here, yet btnRptIndex and mnuLocalConfig are enabled. Rights do
    // not decide whether a command is enabled; they are checked when it is clicked, as
    // rightsGuardTheCommands() shows.
    void unbuiltCommandsAreDisabled()
    {
        login({});
        openMain();
        // Holds in both cases: with no window registered the button must be disabled, and with one
        // registered either state passes.
        QVERIFY(!tool("btnOpenHand")->isEnabled() ||
                registry->contains(QStringLiteral("TFrmOv_OpenHand")));
        QVERIFY(tool("btnCsIndex")->isEnabled());
        QVERIFY(tool("btnRptIndex")->isEnabled());
        QVERIFY(tool("btnExit")->isEnabled());
        QVERIFY(!action("mnuCheckDeposit")->isEnabled());
        QVERIFY(action("mnuLocalConfig")->isEnabled());
        QVERIFY(action("mnuLockScreen")->isEnabled());
        QCOMPARE(main->windowTitle(), QStringLiteral("总台服务"));
    }

    // Each row names a command and the number of the right it must ask for, such as 14 for
    // mnuLocalConfig.
    void rightsGuardTheCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("right");
        QTest::newRow("开牌") << "btnOpenHand" << 3;
        QTest::newRow("报表") << "btnRptIndex" << 3;
        QTest::newRow("本机参数") << "mnuLocalConfig" << 14;
    }
    void rightsGuardTheCommands()
    {
        QFETCH(QString, command);
        QFETCH(int, right);
        // With a window registered, a refusal of btnOpenHand can only come from the missing right,
        // not from a missing window.
        registerFake(*registry, QStringLiteral("TFrmOv_OpenHand"));
        login({});
        openMain();
        const DeskCommand* c = TFrmZongTaiMain::command(command);
        QVERIFY(c);
        QCOMPARE(c->right, right);
        // Goes straight to the handler, so tool buttons and menu actions are tested in the same
        // way.
        main->CommandClick(*c);
        QVERIFY(!main->mdiPage());
        // Exactly one prompt, so a refused command asks or reports nothing else.
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("没有权限,请与系统管理员联系!")});
        QCOMPARE(app->prompt.entries.first().icon, Prompt::Icon::Warning);
    }

    void onePageAtATime()
    {
        registerFake(*registry, QStringLiteral("TFrmOv_OpenHand"));
        registerFake(*registry, QStringLiteral("TFrmOv_Proscenim"));
        login({3});
        openMain();
        QTest::mouseClick(tool("btnOpenHand"), Qt::LeftButton);
        // A QPointer turns null when its object is deleted. The check after the second click
        // therefore proves that the first page was destroyed and not just hidden.
        QPointer<TFrmPub_UntLogoForm> first = main->mdiPage();
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("TFrmOv_OpenHand"));
        QTest::mouseClick(tool("btnProscenim"), Qt::LeftButton);
        QVERIFY(!first);
        QCOMPARE(main->mdiPage()->objectName(), QStringLiteral("TFrmOv_Proscenim"));
        QCOMPARE(main->mdiPage()->parentWidget(), main->WorkArea);
    }

    // A second click while a page is being created opens nothing more.
    void secondClickWhileOpening()
    {
        // The factory itself calls ShowMdiPage(), which stands for a click arriving while the page
        // is still being built. The inner call has to return without creating anything, or the
        // factory would call itself without end. The outer call must still finish with its page
        // open, hence the last check.
        int created = 0;
        registry->registerWindow(QStringLiteral("TFrmOv_Proscenim"),
                                 [&](FrontDesk& d, QWidget* parent) {
                                     ++created;
                                     main->ShowMdiPage(QStringLiteral("TFrmOv_Proscenim"));
                                     return static_cast<TFrmPub_UntLogoForm*>(
                                         new FakePage(d.ctx(), parent, QStringLiteral("P")));
                                 });
        login({});
        openMain();
        main->ShowMdiPage(QStringLiteral("TFrmOv_Proscenim"));
        QCOMPARE(created, 1);
        QVERIFY(main->mdiPage());
    }

    void personalSettingsClosesThePage()
    {
        registerFake(*registry, QStringLiteral("TFrmOv_Proscenim"));
        login({});
        openMain();
        main->ShowMdiPage(QStringLiteral("TFrmOv_Proscenim"));
        QVERIFY(main->mdiPage());
        // The dialog has no handler here; its class name is recorded all the same, which is enough
        // to see that it was opened.
        action("mnuModPersonInfo")->trigger();
        QVERIFY(!main->mdiPage());
        QCOMPARE(app->dialogs.shown, QStringList{QStringLiteral("TFrmSys_ModPersonInfo")});
    }

    void escAsksToEnd_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no keeps running") << false;
        QTest::newRow("yes ends") << true;
    }
    // Esc must ask first. With the answer no the window stays visible, with yes it is closed, so
    // visibility is the opposite of the answer.
    void escAsksToEnd()
    {
        QFETCH(bool, yes);
        login({});
        openMain();
        // Set before the key press, because the question is asked and answered inside keyClick().
        app->prompt.answer(yes);
        QTest::keyClick(main.get(), Qt::Key_Escape);
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("关闭系统确认?")});
        QCOMPARE(main->isVisible(), !yes);
    }

    void otherKeysDoNothing()
    {
        login({});
        openMain();
        QTest::keyClick(main.get(), Qt::Key_F1);
        QTest::keyClick(main.get(), Qt::Key_F11);
        QVERIFY(app->dialogs.shown.isEmpty());
        QVERIFY(main->isVisible());
    }

    // F12 locks; the approval of another operator unlocks and makes him the operator.
    void f12LocksAndAnotherOperatorUnlocks()
    {
        login({}, QStringLiteral("前台甲"));
        const QString boss = app->addOperator(QStringLiteral("7002"), QStringLiteral("领班乙"),
                                              QStringLiteral("pw"));
        openMain();
        QCOMPARE(main->LabelOperator->text(), QStringLiteral("前台甲"));
        // This handler takes the place of the lock screen's modal loop and runs inside the F12 key
        // press. It opens the approval with AskUnlock(), whose own handler logs the second
        // operator in and sets AuditResult to y. UnlockTimerTimer() then acts on that answer, and
        // the lock's result goes back to the main window.
        app->dialogs.on(QStringLiteral("TFrmSys_MulAudioPicShow"), [&](QDialog& d) {
            auto& lock = static_cast<TFrmSys_MulAudioPicShow&>(d);
            app->dialogs.on(QStringLiteral("TFrmSys_CardAuditLogin"), [&](QDialog& a) {
                auto& auth = static_cast<TFrmSys_CardAuditLogin&>(a);
                // Answers only an approval asked for with the code ScreenSet; under another code
                // the lock would stay and the operator label would not change.
                if (auth.AuditCode != u"ScreenSet")
                    return int(QDialog::Rejected);
                app->loginAs(boss);
                auth.AuditResult = QStringLiteral("y");
                return int(QDialog::Accepted);
            });
            lock.show();
            lock.AskUnlock();
            // Calls the timer's slot directly instead of waiting for the timer to fire.
            lock.UnlockTimerTimer();
            return lock.result();
        });
        QTest::keyClick(main.get(), Qt::Key_F12);
        // The order matters: the lock screen comes first and the approval is opened from it.
        QCOMPARE(app->dialogs.shown, QStringList({QStringLiteral("TFrmSys_MulAudioPicShow"),
                                                  QStringLiteral("TFrmSys_CardAuditLogin")}));
        QCOMPARE(main->LabelOperator->text(), QStringLiteral("领班乙"));
    }

    // An index page holds one docked window at a time, as the main window holds one page. Docking
    // the sales window must delete the shift window, which the QPointer shows.
    void indexPageDocksOneWindow()
    {
        registerFake(*registry, QStringLiteral("TFrmOv_ChangeClass"));
        registerFake(*registry, QStringLiteral("TFrmPub_KuCunItemSaleFx"));
        registerFake(*registry, QStringLiteral("TFrmQT_CancelItemDetail"));
        login({3});
        openMain();
        QTest::mouseClick(tool("btnRptIndex"), Qt::LeftButton);
        auto* index = qobject_cast<TFrmOv_RptIndex*>(main->mdiPage());
        QVERIFY(index);
        auto* change = index->findChild<QPushButton*>(QStringLiteral("btnChangeClass"));
        auto* sales = index->findChild<QPushButton*>(QStringLiteral("btnKuCunItemSaleFx"));
        QVERIFY(change->isEnabled());
        // No fake is registered for this button in the test, unlike the three above, and it must
        // stay disabled.
        QVERIFY(!index->findChild<QPushButton*>(QStringLiteral("btnReCheckBill"))->isEnabled());
        QTest::mouseClick(change, Qt::LeftButton);
        QPointer<TFrmPub_UntLogoForm> first = index->dockedWindow();
        QCOMPARE(first->objectName(), QStringLiteral("TFrmOv_ChangeClass"));
        QTest::mouseClick(sales, Qt::LeftButton);
        QVERIFY(!first);
        QCOMPARE(index->dockedWindow()->objectName(), QStringLiteral("TFrmPub_KuCunItemSaleFx"));
        QVERIFY(index->mainPanel->isAncestorOf(index->dockedWindow()));
        QTest::mouseClick(index->findChild<QPushButton*>(QStringLiteral("btnCancelItemDetail")),
                          Qt::LeftButton);
        // Although registered like the other two, this window is shown as a dialog and not docked
        // in the panel.
        QCOMPARE(app->dialogs.shown, QStringList{QStringLiteral("TFrmQT_CancelItemDetail")});
        QTest::mouseClick(index->findChild<QPushButton*>(QStringLiteral("btnClose")),
                          Qt::LeftButton);
        // The close button belongs to the page it closes, so the page need not be gone when the
        // click returns; the event loop gets time to finish it.
        QTRY_VERIFY(!main->mdiPage());
    }

    // The index page itself opens without any right. The check comes at its buttons and gives the
    // same message as the main window's commands.
    void memberIndexChecksRights()
    {
        registerFake(*registry, QStringLiteral("TFrmHY_AddMoney"));
        login({});
        openMain();
        QTest::mouseClick(tool("btnCsIndex"), Qt::LeftButton);
        auto* index = qobject_cast<TFrmOv_CsIndex*>(main->mdiPage());
        QVERIFY(index);
        QTest::mouseClick(index->findChild<QPushButton*>(QStringLiteral("btnAddMoney")),
                          Qt::LeftButton);
        QVERIFY(!index->dockedWindow());
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("没有权限,请与系统管理员联系!")});
    }

    // One picture shown again and again; NextTime 0 never starts the slide timer.
    void lockScreenSlides_data()
    {
        // The slide timer is expected only when there is both a NextTime above 0 and at least one
        // picture, so 3 with 1 picture runs, while 0 with 2 and 3 with 0 do not.
        QTest::addColumn<int>("nextTime");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("timerRuns");
        QTest::newRow("one picture") << 3 << 1 << true;
        QTest::newRow("no slide timer") << 0 << 2 << false;
        QTest::newRow("no pictures") << 3 << 0 << false;
    }
    void lockScreenSlides()
    {
        QFETCH(int, nextTime);
        QFETCH(int, pictures);
        QFETCH(bool, timerRuns);
        db().exec(
            QStringLiteral("UPDATE Sys_System SET NextTime = :n, stepTime = 50, delayTime = 10"),
            {{QStringLiteral("n"), nextTime}});
        // Needed before the lock screen is made, so that it sees the values just written.
        reopenSettings();
        const QDir dir(app->programDir());
        dir.mkpath(QStringLiteral("公司广告"));
        for (int i = 0; i < pictures; ++i) {
            QFile f(dir.filePath(QStringLiteral("公司广告/p%1.jpg").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(picture(QSize(320, 200), Qt::darkCyan, QStringLiteral("广告")));
        }
        // A file that is no picture, which must not be counted in pictures().
        QFile(dir.filePath(QStringLiteral("公司广告/readme.txt"))).open(QIODevice::WriteOnly);
        TFrmSys_MulAudioPicShow lock(app->ctx());
        lock.show();
        QCOMPARE(lock.pictures().size(), pictures);
        // Showing the lock screen does not start the timer; it is running only once a transition
        // has ended, as checked below.
        QCOMPARE(lock.SlideTimer->isActive(), false);
        lock.NextTransition();
        QCOMPARE(lock.PicShow->busy(), pictures > 0);
        // Waits for the transition to end, since the timer is checked only after it. Without
        // pictures nothing is busy and this passes at once.
        QTRY_VERIFY_WITH_TIMEOUT(!lock.PicShow->busy(), 2000);
        QCOMPARE(lock.SlideTimer->isActive(), timerRuns);
        // NextTime is in seconds and the timer in milliseconds: 3 gives 3000.
        if (timerRuns)
            QCOMPARE(lock.SlideTimer->interval(), nextTime * 1000);
        // With a single picture the next one is the same again, so the name stays p0.jpg.
        if (pictures == 1) {
            lock.NextTransition();
            QCOMPARE(lock.currentPicture(), QStringLiteral("p0.jpg"));
        }
    }

    // A click on the header and a click on the picture each ask for approval, which makes two
    // dialogs. After both refusals the flag is still n, the window is still shown and UnlockTimer
    // keeps running, so a later approval can still be noticed.
    void refusedApprovalKeepsTheLock()
    {
        app->dialogs.on(QStringLiteral("TFrmSys_CardAuditLogin"),
                        [](QDialog&) { return int(QDialog::Rejected); });
        TFrmSys_MulAudioPicShow lock(app->ctx());
        lock.show();
        QTest::mouseClick(lock.Header, Qt::LeftButton);
        QTest::mouseClick(lock.PicShow, Qt::LeftButton);
        lock.UnlockTimerTimer();
        QCOMPARE(app->dialogs.shown, QStringList(2, QStringLiteral("TFrmSys_CardAuditLogin")));
        QCOMPARE(lock.UnlockFlag(), QStringLiteral("n"));
        QVERIFY(lock.isVisible());
        QVERIFY(lock.UnlockTimer->isActive());
    }

    // Whatever asks the lock screen to close (the window system's close, a reject), it
    // stays until the approval; the approval still ends it.
    void lockScreenLeftOnlyByApproval_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close event") << "close";
        QTest::newRow("reject") << "reject";
    }
    void lockScreenLeftOnlyByApproval()
    {
        QFETCH(QString, how);
        TFrmSys_MulAudioPicShow lock(app->ctx());
        lock.setModal(true);
        lock.show();
        // The event is sent by hand so that the test can see whether it was accepted; reject() is
        // the other way a dialog is usually left.
        if (how == u"close") {
            QCloseEvent close;
            QApplication::sendEvent(&lock, &close);
            QVERIFY(!close.isAccepted());
        } else {
            lock.reject();
        }
        QVERIFY(lock.isVisible());
        // QWidget::close() returns false when the window refuses the close event.
        QVERIFY(!lock.close());
        QVERIFY(lock.isVisible());

        app->dialogs.on(QStringLiteral("TFrmSys_CardAuditLogin"), [](QDialog& a) {
            static_cast<TFrmSys_CardAuditLogin&>(a).AuditResult = QStringLiteral("y");
            return int(QDialog::Accepted);
        });
        // The approval only records the answer; the timer slot is what ends the dialog, with the
        // result Accepted.
        lock.AskUnlock();
        lock.UnlockTimerTimer();
        QVERIFY(!lock.isVisible());
        QCOMPARE(lock.result(), int(QDialog::Accepted));
    }

    // Takes a picture of each main screen and checks that it fits the desk's screen. Logo, cover
    // and hotel name are set in the database first, and NextTime 0 keeps the lock screen's slide
    // timer from starting.
    void screenshots()
    {
        db().exec(
            QStringLiteral(
                "UPDATE CY_Config SET SoftLogoImg = :l, SoftCoverImg = :c WHERE MokuanID = 'SN'"),
            {{QStringLiteral("l"),
              picture(QSize(360, 120), QColor(29, 92, 138), QStringLiteral("Korvane 温泉"))},
             {QStringLiteral("c"),
              picture(QSize(1366, 680), QColor(18, 61, 94), QStringLiteral("总台服务"))}});
        db().exec(
            QStringLiteral("UPDATE Sys_System SET HotelName = 'Korvane 温泉会所', NextTime = 0"));
        // The login and main windows are made after this, so they can use the new images and name.
        reopenSettings();
        const QDir dir(app->programDir());
        dir.mkpath(QStringLiteral("公司广告"));
        QFile f(dir.filePath(QStringLiteral("公司广告/spa.jpg")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(picture(QSize(1280, 720), QColor(92, 42, 76), QStringLiteral("水疗 SPA 会员尊享")));
        f.close();

        {
            // A fixed time keeps the pictures from differing with the hour of the run. The block
            // destroys the login window before the main window opens.
            app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
            TFrmBanCiLogo loginWindow(app->ctx());
            QVERIFY(test::saveScreenshot(&loginWindow, QStringLiteral("frontdesk-login")));
            QVERIFY(test::fitsDeskScreen(&loginWindow));
        }
        // Right 3 is needed for the report index and 14 for the local settings page opened below.
        login({3, 14}, QStringLiteral("李收银"));
        TFrmZongTaiMain& w = openMain();
        w.resize(1366, 768);
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("frontdesk-main")));
        QVERIFY(test::fitsDeskScreen(&w));
        QTest::mouseClick(tool("btnCsIndex"), Qt::LeftButton);
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("frontdesk-csindex")));
        QVERIFY(test::fitsDeskScreen(&w));
        QTest::mouseClick(tool("btnRptIndex"), Qt::LeftButton);
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("frontdesk-rptindex")));
        QVERIFY(test::fitsDeskScreen(&w));
        action("mnuLocalConfig")->trigger();
        QVERIFY(qobject_cast<TFrmOv_LocalConfig*>(w.mdiPage()));
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("frontdesk-localconfig")));

        auto* menu = w.findChild<QMenu*>(QStringLiteral("PopSystem"));
        QVERIFY(menu);
        // popup() returns at once, whereas exec() would wait for a choice and block the test.
        menu->popup(w.mapToGlobal(QPoint(700, 90)));
        QVERIFY(test::saveScreenshot(menu, QStringLiteral("frontdesk-menu-system")));
        QVERIFY(!menu->actions().isEmpty());
        menu->hide();

        TFrmSys_MulAudioPicShow lock(app->ctx());
        // Drops any full screen or maximised state first, so that the resize to 1366 x 768 takes
        // effect.
        lock.setWindowState(Qt::WindowNoState);
        lock.resize(1366, 768);
        lock.show();
        lock.NextTransition();
        // Stopped before the capture, so that no transition is running while the picture is taken.
        lock.PicShow->stop();
        QVERIFY(test::saveScreenshot(&lock, QStringLiteral("frontdesk-lockscreen")));
        QVERIFY(test::fitsDeskScreen(&lock));
    }
};

// The .moc file is included because the Q_OBJECT class is defined in this .cpp file; without it
// the class's meta-object code would be missing at link time.
KORVANE_TEST_CLASS(TstDeskWindows)
#include "tst_deskwindows.moc"
