/*
 * Runs the real back-office main window on a test application and checks what the operator would
 * find: which entries are shown or enabled, which window opens, which prompts appear. For every
 * test init() builds a fresh application and registry. The test then sets stopped codes, settings,
 * fake windows and an operator, and openWindow() comes after that, because much of what is checked
 * happens while the window is built and shown. Entries are reached by object name through item(),
 * and results are read back from the docked window, the recorded prompts and dialogs, and the
 * count of live fakes.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/app/ZelFiliale.h"
#include "ui/CardLogo.h"
#include "ui/RightMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace korvane;
using korvane::test::TestApp;

namespace {

// The exact refusal text. refusedRight() expects it once while the right is missing and checks
// that it is gone after the right is granted.
const QString kNoRight = QStringLiteral("没有权限,请与系统管理员联系!");

// A list window standing in for one not built yet; counts the live ones.
class FakeModuleWindow : public TFrmPub_UntRightMain {
public:
    FakeModuleWindow(AppContext& ctx, QWidget* parent, const QString& name)
        : TFrmPub_UntRightMain(ctx, parent)
    {
        // The object name is the window class, so dockedName() can be compared directly with the
        // name a factory was registered under.
        setObjectName(name);
        ++alive;
    }
    ~FakeModuleWindow() override { --alive; }
    // Shared by all fakes and across tests, so init() sets it back to 0. It falls only when a
    // window is really destroyed, so a window that is merely hidden still counts.
    static inline int alive = 0;
};

// Registers a factory that builds a fake under the given class name. The name is captured by value
// because the factory runs later, when an entry is triggered, and the caller's string may be gone
// by then.
void registerFake(WindowRegistry& registry, const QString& windowClass)
{
    registry.registerWindow(windowClass, [windowClass](AppContext& ctx, QWidget* parent) {
        return new FakeModuleWindow(ctx, parent, windowClass);
    });
}

// Draws a small picture and encodes it as JPEG in memory, so the logo tests need no image file.
// The font follows the height: 160 x 100 gives a point size of 100 / 5 = 20.
QByteArray jpegBytes(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 150));
    QPainter p(&image);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), size.height() / 5));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("温泉水疗"));
    // Drawing has to be finished before the image is read for saving.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the whole picture once save()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

// Each test works on the three objects held here. The window is built from the application's
// context and the registry, so it is declared last and goes first, both in cleanup() and in plain
// member destruction.
class TstMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<WindowRegistry> m_registry;
    std::unique_ptr<TFrmZelFiliale> m_win;

    AppContext& ctx() { return m_app->ctx(); }
    // The branch database. The head office has its own connection, reached through
    // ctx().headOffice().
    Db& db() { return m_app->branch(); }

    // Shows the window, which runs its show handling.
    TFrmZelFiliale& openWindow()
    {
        // The window is handed the registry that m_registry holds at this moment, so a test that
        // replaces the registry must do so before this call.
        m_win = std::make_unique<TFrmZelFiliale>(ctx(), *m_registry);
        m_win->show();
        return *m_win;
    }

    // Searches the window's children at all depths. A missing name gives a warning and null;
    // isShown() and isEnabled() then answer false and trigger() does nothing, so a check for "not
    // shown" should rest on a name known to exist.
    QObject* item(const QString& name)
    {
        QObject* o = m_win->findChild<QObject*>(name);
        if (!o)
            qWarning("no entry %s", qPrintable(name));
        return o;
    }

    // What the operator can see: a menu's own entry, an action, or a widget on the window.
    bool isShown(const QString& name)
    {
        // The order of the casts matters: a QMenu is also a QWidget, and as a closed popup it
        // would count as invisible although its entry is on display.
        QObject* o = item(name);
        if (auto* menu = qobject_cast<QMenu*>(o))
            return menu->menuAction()->isVisible();
        if (auto* action = qobject_cast<QAction*>(o))
            return action->isVisible();
        // Asks whether the widget would show if the main window did, so the answer depends on the
        // entry's own state and not on the window being on screen.
        if (auto* widget = qobject_cast<QWidget*>(o))
            return widget->isVisibleTo(m_win.get());
        return false;
    }

    // Unlike isShown(), this has no case for menus: a QMenu would answer for its popup widget, not
    // for its entry. The test of disabled menus therefore asks menuAction() itself.
    bool isEnabled(const QString& name)
    {
        QObject* o = item(name);
        if (auto* action = qobject_cast<QAction*>(o))
            return action->isEnabled();
        if (auto* widget = qobject_cast<QWidget*>(o))
            return widget->isEnabled();
        return false;
    }

    // Uses the same route as a click by the operator, so a disabled entry stays silent. The
    // handling runs before this returns, which lets tests check docked() or the prompts on the
    // next line.
    void trigger(const QString& name)
    {
        QObject* o = item(name);
        if (auto* action = qobject_cast<QAction*>(o))
            action->trigger();
        else if (auto* button = qobject_cast<QAbstractButton*>(o))
            button->click();
    }

    // Creates operator 9001 with exactly the given rights and logs in as that operator. An empty
    // list means no rights at all. The name set here is the one logoAndLabels() expects in the
    // window.
    void login(const QList<int>& rights)
    {
        m_app->loginAs(m_app->addOperator(QStringLiteral("9001"), QStringLiteral("李四"),
                                          QStringLiteral("pw"), rights));
    }

    // Adds one right to the operator already logged in, so login() must come first. The row key is
    // built from the right, 800 giving P800, so a right is meant to be granted once per test.
    void grant(int right)
    {
        db().exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, MokuanID, ModuleID) "
                                 "VALUES (:p, :k, 'Bam', :m)"),
                  {{QStringLiteral("p"), QStringLiteral("P%1").arg(right)},
                   {QStringLiteral("k"), ctx().operatorKey()},
                   {QStringLiteral("m"), right}});
    }

    // Stops the listed codes and leaves the others alone. Since init() has set every code to
    // active, the list is then the full set of stopped codes.
    void setStopped(const QStringList& codes)
    {
        for (const QString& code : codes) {
            db().exec("UPDATE Sys_BuziType SET isStop = 'y' WHERE BusinessType = :c",
                      {{"c", code}});
        }
    }

    // These two datasets hold rows read earlier. Closing and opening them runs their queries
    // again, so an UPDATE sent through db() becomes visible to code that reads the settings from
    // them.
    void reopenSettingsRows()
    {
        for (Dataset* row : {&ctx().cyDm().qrySys_System, &ctx().cyDm().qrySys_Config}) {
            row->close();
            row->open();
        }
    }

    TFrmPub_UntLogoForm* docked() { return m_win->dockedWindow(); }

    // An empty string means that nothing is docked, which saves the callers a null check.
    QString dockedName() { return docked() ? docked()->objectName() : QString(); }

    // Counts at all depths below the panel, so a replaced window that was left behind as a child
    // would show up here even if dockedWindow() no longer names it.
    int windowsInMainPanel()
    {
        return int(m_win->MainPanel->findChildren<TFrmPub_UntLogoForm*>().size());
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TestApp>();
        m_app->start();
        // Starts with every module active, whatever the test database holds at first, so the tests
        // name only what they stop.
        db().exec(QStringLiteral("UPDATE Sys_BuziType SET isStop = 'n'"));
        m_registry = std::make_unique<WindowRegistry>();
        // Gives the registry its starting set of windows. With no fake added, mnuXiTong is already
        // usable, as the "settings" row further down expects.
        registerConfigWindows(*m_registry);
        FakeModuleWindow::alive = 0;
    }

    void cleanup()
    {
        // The window goes first, while the registry and the context it was built with are still
        // alive.
        m_win.reset();
        m_registry.reset();
        m_app.reset();
    }

    // Each row names the stopped codes and the entries they hide. The entries that must stay are
    // worked out from the full list, so every row also checks that nothing else disappears.
    void moduleVisibility_data()
    {
        QTest::addColumn<QStringList>("stopped");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        // An entry has to be listed here to be checked as still shown. btnYSK and grpCwGathering
        // are in no row's hidden list, so they must stay in every case, also when the warehouse is
        // stopped.
        const QStringList everything = {"mnuKaoQin",        "mnuGongZi",
                                        "mnuCangKu",        "mnuZiChan",
                                        "btnYFK",           "btnYSK",
                                        "grpCkWorkFlow",    "grpCwPlayment",
                                        "grpCwGathering",   "grpCheckCpbChengBen",
                                        "grpWaterItem",     "grpDishNum",
                                        "RzGroupRule",      "grpWaiterOrderRule",
                                        "grpMzConsumeRule", "grpMzWaiterOrderRule",
                                        "grpRoomSet",       "grpDesktop"};
        // Returns the full list without the hidden names. For the attendance row this removes
        // mnuKaoQin from the 18 names and leaves 17 to be checked as shown.
        auto except = [&](const QStringList& hidden) {
            QStringList rest = everything;
            for (const QString& h : hidden)
                rest.removeAll(h);
            return rest;
        };
        auto row = [&](const char* name, const QStringList& stopped, const QStringList& hidden) {
            QTest::newRow(name) << stopped << hidden << except(hidden);
        };
        row("all active", {}, {});
        row("warehouse stopped", {"ACKGL"},
            {"mnuCangKu", "btnYFK", "grpCkWorkFlow", "grpCwPlayment", "grpCheckCpbChengBen",
             "grpWaterItem", "grpDishNum"});
        row("attendance stopped", {"AKQGL"}, {"mnuKaoQin"});
        row("payroll stopped", {"AGZGL"}, {"mnuGongZi"});
        row("fixed assets stopped", {"AZCGL"}, {"mnuZiChan"});
        row("spa stopped", {"SN"}, {"grpWaiterOrderRule"});
        row("foot massage stopped", {"MZ"}, {"grpMzConsumeRule", "grpMzWaiterOrderRule"});
        // Stopping both hides more than the two single rows together: RzGroupRule and grpRoomSet
        // stay while one of the two is active and go when neither is.
        row("spa and foot massage stopped", {"SN", "MZ"},
            {"RzGroupRule", "grpWaiterOrderRule", "grpMzConsumeRule", "grpMzWaiterOrderRule",
             "grpRoomSet"});
        // grpDesktop goes when all four codes are stopped. The next row leaves QP active, and that
        // alone keeps it.
        row("no room module", {"CY", "HT", "YH", "QP"}, {"grpDesktop"});
        row("chess rooms alone keep desks", {"CY", "HT", "YH"}, {});
        row("other codes change nothing", {"FDSQ", "FDPD", "KF", "XMB", "JSF", "DT"}, {});
    }
    void moduleVisibility()
    {
        QFETCH(QStringList, stopped);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);
        setStopped(stopped);
        // The operator has no rights, yet the entries in the shown list must be visible:
        // visibility follows the stopped modules, while rights are checked when an entry is used.
        login({});
        TFrmZelFiliale& w = openWindow();
        for (const QString& name : hidden)
            QVERIFY2(!isShown(name), qPrintable(name));
        for (const QString& name : shown)
            QVERIFY2(isShown(name), qPrintable(name));
        // The tool bar carries only the visible top menus.
        const QList<QAction*> onBar = w.TopToolBar->actions();
        // Compares in both directions: a visible top menu must be on the bar, and a hidden one
        // must not be.
        for (QAction* top : w.ToolMenu->actions())
            QCOMPARE(onBar.contains(top), top->isVisible());
        QVERIFY(m_app->prompt.entries.isEmpty());
    }

    // The dialog of business modules applies the visibility again, but only ever hides.
    void modulesDialogOnlyHides()
    {
        setStopped({"ACKGL"});
        login({});
        openWindow();
        QVERIFY(!isShown("mnuCangKu"));
        // Stands in for the operator's work in the dialog. It swaps the two flags while the dialog
        // is up, so ACKGL is active again and AKQGL is stopped by the time the main window applies
        // the visibility.
        m_app->dialogs.on("TFrmSys_MokuanVersion", [this](QDialog&) {
            db().exec("UPDATE Sys_BuziType SET isStop = 'n' WHERE BusinessType = 'ACKGL'");
            db().exec("UPDATE Sys_BuziType SET isStop = 'y' WHERE BusinessType = 'AKQGL'");
            return int(QDialog::Accepted);
        });
        trigger("btnVersion");
        QCOMPARE(m_app->dialogs.shown.size(), 1);
        QVERIFY(m_app->prompt.entries.isEmpty());
        // ACKGL is active in the database now, but what was hidden at the start stays hidden.
        QVERIFY(!isShown("mnuCangKu"));
        QVERIFY(!isShown("grpCwPlayment"));
        // AKQGL was stopped in the dialog, so its menu goes at once, from the tool bar too.
        QVERIFY(!isShown("mnuKaoQin"));
        QVERIFY(!m_win->TopToolBar->actions().contains(
            m_win->findChild<QMenu*>("mnuKaoQin")->menuAction()));
        // The dialog's window must not stay behind as a child, nor may it have been docked.
        QVERIFY(m_win->findChildren<TFrmPub_UntLogoForm*>().size() == 0);
    }

    void oneDockedWindowAtATime()
    {
        registerFake(*m_registry, "TFrmHY_Member");
        registerFake(*m_registry, "TFrmHY_AttachCard");
        // 800 is the right for btnCzk and 801 the one for btnFuKa.
        login({800, 801});
        openWindow();

        trigger("btnCzk");
        // A QPointer turns null when its window is destroyed, so the test can tell destroyed from
        // merely hidden without touching freed memory.
        QPointer<TFrmPub_UntLogoForm> first = docked();
        QCOMPARE(dockedName(), QString("TFrmHY_Member"));
        // A docked window is an embedded child, not a top-level window of its own.
        QVERIFY(!first->isWindow());
        QVERIFY(m_win->MainPanel->isAncestorOf(first));
        QVERIFY(first->isVisible());

        trigger("btnFuKa");
        // No event loop runs in between, so the old window must already be destroyed when
        // trigger() returns, not just marked for deletion.
        QVERIFY(first.isNull());
        QCOMPARE(dockedName(), QString("TFrmHY_AttachCard"));
        QCOMPARE(FakeModuleWindow::alive, 1);
        QCOMPARE(windowsInMainPanel(), 1);
        QVERIFY(m_app->prompt.entries.isEmpty());

        // The docked window's own 退出 leaves the panel empty; the next entry still opens.
        QPointer<TFrmPub_UntLogoForm> second = docked();
        QTest::mouseClick(second->findChild<QAbstractButton*>("BtnExit"), Qt::LeftButton);
        // The window closes itself from within its own button's click, so its end is waited for
        // with events running instead of being expected at once.
        QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 2000);
        QVERIFY(docked() == nullptr);
        QCOMPARE(windowsInMainPanel(), 0);
        trigger("btnCzk");
        QCOMPARE(dockedName(), QString("TFrmHY_Member"));
        QCOMPARE(FakeModuleWindow::alive, 1);
    }

    void dockedWindowThatFailsToOpen()
    {
        registerFake(*m_registry, "TFrmHY_Member");
        // The factory throws in place of building a window, as a window would whose table cannot
        // be read.
        m_registry->registerWindow("TFrmHY_AttachCard",
                                   [](AppContext&, QWidget*) -> TFrmPub_UntLogoForm* {
                                       throw DbError("no such table: HY_AttachCard");
                                   });
        login({800, 801});
        openWindow();
        trigger("btnCzk");
        trigger("btnFuKa");
        // The error text reaches the operator unchanged, as a single error prompt.
        QCOMPARE(m_app->prompt.texts(), QStringList{"no such table: HY_AttachCard"});
        QCOMPARE(m_app->prompt.entries.last().icon, Prompt::Icon::Error);
        QVERIFY(docked() == nullptr);
        // The first window is gone although the second failed: it is closed before the new one is
        // built, and a failure does not bring it back.
        QCOMPARE(FakeModuleWindow::alive, 0);
        // The busy flag is ready again.
        trigger("btnCzk");
        QCOMPARE(dockedName(), QString("TFrmHY_Member"));
    }

    // A docked list that handles Enter itself (the bar item list does) keeps it.
    void dockedWindowKeepsItsEnterHandling()
    {
        QLineEdit* first = nullptr;
        QLineEdit* second = nullptr;
        // The factory fills the two local pointers through references. That works because it runs
        // inside trigger() below, while they are still in scope.
        m_registry->registerWindow("TFrmPub_WaterItem", [&](AppContext& c, QWidget* parent) {
            auto* w = new FakeModuleWindow(c, parent, "TFrmPub_WaterItem");
            // This switches off moving the focus with Enter for this window. The main window must
            // respect that, or the Return below would carry the focus to the second field.
            w->setEnterMovesFocus(false);
            first = new QLineEdit(w->TabSheet1);
            second = new QLineEdit(w->TabSheet1);
            auto* layout = new QVBoxLayout(w->TabSheet1);
            layout->addWidget(first);
            layout->addWidget(second);
            return w;
        });
        login({23});
        openWindow();
        // Focus is given only within an active window, so without this the wait for hasFocus()
        // could fail.
        QApplication::setActiveWindow(m_win.get());
        trigger("grpWaterItem");
        QVERIFY(first);
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Return);
        // With two fields in the layout, the focus had somewhere to go, so staying in the first
        // one means something.
        QVERIFY(first->hasFocus());
        QVERIFY(!second->hasFocus());
    }

    // A menu (or sub-menu) none of whose shown entries has its window looks disabled, in
    // the tool bar too; one usable entry, also deep down, enables it.
    void menusWithoutUsableEntriesLookDisabled_data()
    {
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QStringList>("stopped");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none of its windows")
            << QStringList() << QStringList() << "mnuHuiYuan" << false;
        QTest::newRow("settings") << QStringList() << QStringList() << "mnuXiTong" << true;
        QTest::newRow("sub-menu") << QStringList() << QStringList() << "mnuKqKaZhong" << false;
        // The same window is used in two rows: mnuKqKaZhong lies inside mnuKaoQin, so one
        // registered entry has to enable the sub-menu and also the menu above it.
        QTest::newRow("one deep entry: sub-menu")
            << QStringList{"TFrmKQ_ZwjConfig"} << QStringList() << "mnuKqKaZhong" << true;
        QTest::newRow("one deep entry: menu")
            << QStringList{"TFrmKQ_ZwjConfig"} << QStringList() << "mnuKaoQin" << true;
        QTest::newRow("usable entry shown")
            << QStringList{"TFrmCW_Playment"} << QStringList() << "mnuChuNa" << true;
        // The window is registered, but stopping ACKGL hides its entries, so it no longer counts
        // as usable and the menu is disabled.
        QTest::newRow("usable entry hidden by a stopped function")
            << QStringList{"TFrmCW_Playment"} << QStringList{"ACKGL"} << "mnuChuNa" << false;
    }
    void menusWithoutUsableEntriesLookDisabled()
    {
        QFETCH(QStringList, registered);
        QFETCH(QStringList, stopped);
        QFETCH(QString, menu);
        QFETCH(bool, enabled);
        for (const QString& w : registered)
            registerFake(*m_registry, w);
        setStopped(stopped);
        // No rights are given, so "usable" here means shown and registered. A missing right does
        // not make a menu look disabled.
        login({});
        openWindow();
        auto* m = qobject_cast<QMenu*>(item(menu));
        QVERIFY(m);
        QCOMPARE(m->menuAction()->isEnabled(), enabled);
        // A sub-menu has no button of its own on the tool bar. widgetForAction() then gives null
        // and this check is left out.
        if (QWidget* button = m_win->TopToolBar->widgetForAction(m->menuAction()))
            QCOMPARE(button->isEnabled(), enabled);
    }

    // Right and Left in an open menu go to the next and the previous usable menu of the
    // tool bar, round at the ends, as in a menu bar; Right on a sub-menu opens it.
    void arrowKeysMoveBetweenMenus()
    {
        // The three fakes make mnuHuiYuan, mnuTaoPiao and mnuKaoQin usable; mnuXiTong is usable
        // from init(). The walk should stop at these and pass over the disabled menus.
        registerFake(*m_registry, "TFrmHY_Member");
        registerFake(*m_registry, "TFrmTP_TaoPiaoType");
        registerFake(*m_registry, "TFrmKQ_ZwjConfig");
        login({});
        openWindow();
        QApplication::setActiveWindow(m_win.get());
        // Six keys for seven popups: the first menu is opened by the test, and each key should
        // lead to one more.
        QList<int> keys{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                        Qt::Key_Right, Qt::Key_Right, Qt::Key_Left};
        QStringList seen;
        // The popup that last received a key. Ticks that find it still open do nothing, so each
        // popup gets one key.
        QPointer<QWidget> last;
        // Set once the walk has ended: the moment between one menu closing and the next
        // opening shows no popup either, so that alone does not say the walk is over.
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        // The keys come from a timer because an open popup runs its own event loop, and the timer
        // keeps firing inside it.
        QTimer driver;
        driver.setInterval(20);
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            // A broken move must not hang the test; the bound is wide, since on a loaded
            // machine seven menu moves may take long.
            if (clock.elapsed() > 60000) {
                // Sub-menus lie on top of their parent menu, so popups are closed one after
                // another until none is left. The limit is below the 70 seconds the test waits, so
                // the popups are closed before that wait gives up, and the list of seen menus then
                // shows where the walk stopped.
                while (QWidget* p = QApplication::activePopupWidget())
                    p->close();
                done = true;
                return;
            }
            if (!popup || popup == last)
                return;
            // A menu opened by a move gets its first entry chosen by a queued key; a loaded
            // machine may run this tick before it, and Right would then skip the sub-menu.
            const auto* menu = qobject_cast<QMenu*>(popup);
            // The first menu is exempt because it was opened by showMenu() and not by a move, so
            // it may have no chosen entry to wait for.
            if (!seen.isEmpty() && menu && !menu->activeAction())
                return;
            last = popup;
            seen << popup->objectName();
            // The seventh popup gets no key. It is recorded, everything is closed and the walk
            // ends.
            if (keys.isEmpty()) {
                while (QWidget* p = QApplication::activePopupWidget())
                    p->close();
                done = true;
                return;
            }
            // The key is taken off the list and the popup noted before the key is handled, so a
            // tick that runs during the handling cannot send it twice.
            QTest::keyClick(popup, Qt::Key(keys.takeFirst()));
        });
        // Has to start before showMenu(), which does not return until the menu it opened has
        // closed.
        driver.start();
        auto* first = qobject_cast<QToolButton*>(m_win->TopToolBar->widgetForAction(
            qobject_cast<QMenu*>(item("mnuHuiYuan"))->menuAction()));
        QVERIFY(first);
        first->showMenu();
        // Each move opens the next menu once the one before has closed.
        QTRY_VERIFY_WITH_TIMEOUT(done, 70000);
        driver.stop();
        // 会员管理, 套票套券, 考勤管理 (人事管理 has nothing usable), whose chosen entry is the
        // sub-menu 卡钟管理: Right opens it, Right there goes on to 系统管理, round to 会员管理
        // and Left back.
        // Joined, so that a failure shows which move went astray.
        QCOMPARE(seen.join(u' '), QStringLiteral("mnuHuiYuan mnuTaoPiao mnuKaoQin mnuKqKaZhong "
                                                 "mnuXiTong mnuHuiYuan mnuXiTong"));
    }

    void preIssueClosesDockedWindowFirst()
    {
        registerFake(*m_registry, "TFrmHY_Member");
        registerFake(*m_registry, "TFrmHY_TiQianYuFaKa");
        // Both entries need the same right, 800, so neither is refused.
        login({800});
        openWindow();
        trigger("btnCzk");
        QVERIFY(docked());
        // Stays at -1 if the dialog handler never runs, which no real count could be mistaken for.
        int aliveDuringDialog = -1;
        QWidget* dialogParent = nullptr;
        // Runs while the dialog is up, the one moment at which it can be seen whether the docked
        // window has already gone.
        m_app->dialogs.on("TFrmHY_TiQianYuFaKa", [&](QDialog& d) {
            aliveDuringDialog = FakeModuleWindow::alive;
            dialogParent = d.parentWidget();
            return int(QDialog::Accepted);
        });
        trigger("btnYuFaKa");
        QCOMPARE(m_app->dialogs.shown, QStringList{"TFrmHY_TiQianYuFaKa"});
        QCOMPARE(aliveDuringDialog, 1); // the pre-issue window alone
        QCOMPARE(dialogParent, m_win.get());
        QVERIFY(docked() == nullptr);
        QCOMPARE(FakeModuleWindow::alive, 0); // freed after the dialog
    }

    // Each row names an entry, the one right it needs and the class it opens. The test uses the
    // row twice, first without the right and then with it.
    void refusedRight_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("充值卡管理") << "btnCzk" << 800 << "TFrmHY_Member";
        QTest::newRow("充值卡预发卡") << "btnYuFaKa" << 800 << "TFrmHY_TiQianYuFaKa";
        QTest::newRow("考勤制度") << "btnKqConfig" << 781 << "TfrmKQ_Config";
        QTest::newRow("计提折旧") << "btnZcZheJiu" << 305 << "AccrueMonthlyDepreciation";
        QTest::newRow("权限设置") << "btnQuanXian" << 2 << "TFrmZel_Popedom";
        QTest::newRow("应 付 款 menu") << "btnYFK" << 204 << "TFrmCW_Playment";
        QTest::newRow("核算出品成本") << "grpCheckCpbChengBen" << 6888 << "TFrmCK_CheckCpbChengBen";
        QTest::newRow("普通营业项目") << "grpNorItem" << 21 << "TFrmPub_NorItem";
        QTest::newRow("沐足排钟规则") << "grpMzWaiterOrderRule" << 518 << "TFrmMz_WaiterOrderRule";
    }
    void refusedRight()
    {
        QFETCH(QString, entry);
        QFETCH(int, right);
        QFETCH(QString, windowClass);
        // This window is docked first, so that a refusal has something it could wrongly close.
        registerFake(*m_registry, "TFrmHY_AttachCard");
        if (!windowClass.isEmpty())
            registerFake(*m_registry, windowClass);
        // Answers the entries that open as a dialog. For those that dock, the handler is not
        // called.
        m_app->dialogs.on(windowClass, [](QDialog&) { return int(QDialog::Accepted); });
        // 801 opens btnFuKa and is not the right of any row, so the entry under test is refused.
        login({801});
        openWindow();
        trigger("btnFuKa");
        QPointer<TFrmPub_UntLogoForm> before = docked();
        QVERIFY(before);

        trigger(entry);
        QCOMPARE(m_app->prompt.texts(), QStringList{kNoRight});
        QCOMPARE(m_app->prompt.entries.last().icon, Prompt::Icon::Warning);
        // Compares the window itself, not its name: a refused entry must leave the docked window
        // alone, not close it and open another.
        QCOMPARE(docked(), before.data());
        QVERIFY(m_app->dialogs.shown.isEmpty());

        // With exactly this right the entry opens.
        grant(right);
        m_app->prompt.clear();
        trigger(entry);
        // Only the refusal text is ruled out; another message from the opened entry would not fail
        // the test.
        QVERIFY(!m_app->prompt.texts().contains(kNoRight));
        // The table does not say which entries are dialogs, so either result counts: one dialog
        // shown, or the expected class docked.
        const bool opened = m_app->dialogs.shown.size() == 1 || dockedName() == windowClass;
        QVERIFY(opened);
    }

    // These entries must open for an operator without any rights. The modal column says whether
    // the class is expected as a dialog or docked in the main panel.
    void entriesWithoutRightCheck_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<bool>("modal");
        QTest::newRow("个性设置") << "btnPersonInfo"
                                  << "TFrmSys_ModPersonInfo" << true;
        QTest::newRow("清机管理") << "btnClearData"
                                  << "TFrmSys_ClearData" << false;
        QTest::newRow("排班管理") << "btnKqPb"
                                  << "TFrmKQ_PaiBan" << false;
        QTest::newRow("考勤记录") << "btnShuaKaLog"
                                  << "TFrmKQ_HistoryLog" << false;
        QTest::newRow("考勤ID卡向考勤机写卡") << "btnKqKqjData"
                                              << "TFrmKQ_EmployeWriteCard" << false;
        QTest::newRow("仓库流程") << "grpCkWorkFlow"
                                  << "TFrmCK_WorkFlow" << false;
        QTest::newRow("单据审核中心") << "grpBzNotAuitBill"
                                      << "TFrmHC_BzNotAuitBill" << false;
    }
    void entriesWithoutRightCheck()
    {
        QFETCH(QString, entry);
        QFETCH(QString, windowClass);
        QFETCH(bool, modal);
        registerFake(*m_registry, windowClass);
        m_app->dialogs.on(windowClass, [](QDialog&) { return int(QDialog::Accepted); });
        login({});
        openWindow();
        trigger(entry);
        QVERIFY(m_app->prompt.entries.isEmpty());
        if (modal) {
            QCOMPARE(m_app->dialogs.shown, QStringList{windowClass});
            // The window of a dialog is freed once the dialog ends, so no fake is left alive.
            QCOMPARE(FakeModuleWindow::alive, 0);
        } else {
            QCOMPARE(dockedName(), windowClass);
        }
    }

    void exitAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes closes") << true;
        QTest::newRow("no stays") << false;
    }
    void exitAsks()
    {
        QFETCH(bool, yes);
        login({});
        openWindow();
        // The answer is set beforehand because the question is asked and answered inside
        // trigger().
        m_app->prompt.answer(yes);
        trigger("btnExit");
        QCOMPARE(m_app->prompt.entries.size(), 1);
        QCOMPARE(m_app->prompt.entries[0].text, QString("关闭系统确认?"));
        QVERIFY(m_app->prompt.entries[0].question);
        QCOMPARE(m_app->prompt.entries[0].icon, Prompt::Icon::None);
        // Yes closes the window before trigger() returns; no leaves it visible.
        QCOMPARE(m_win->isVisible(), !yes);
    }

    void unregisteredEntriesDisabled()
    {
        WindowRegistry empty;
        registerFake(empty, "TFrmHY_Member");
        // Replaces the registry filled by init(), so the settings windows are missing as well and
        // TFrmHY_Member is the one window left.
        m_registry = std::make_unique<WindowRegistry>(empty);
        login({});
        openWindow();
        QVERIFY(isEnabled("btnCzk"));
        // Leaving the program opens no registered window, so this entry stays enabled.
        QVERIFY(isEnabled("btnExit"));
        for (const char* name : {"btnYuFaKa", "btnVersion", "grpNorItem", "btnKCBJ", "btnZcZheJiu"})
            QVERIFY2(!isEnabled(name), name);

        // A disabled entry does nothing, not even the rights check.
        trigger("grpNorItem");
        // The operator has no rights, so an entry that did run would have left the refusal prompt
        // here.
        QVERIFY(m_app->prompt.entries.isEmpty());

        // Two entries exist with their handling but are never shown.
        for (const char* name : {"btnKqCardCode", "btnGzConfig"}) {
            // isShown() is also false for a name that does not exist, so existence is checked
            // first.
            QVERIFY2(item(name), name);
            QVERIFY2(!isShown(name), name);
        }
        QVERIFY(isShown("btnKqCardNo"));
    }

    void logoAndLabels_data()
    {
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<bool>("shown");
        QTest::newRow("jpeg") << jpegBytes(QSize(160, 100)) << true;
        QTest::newRow("unreadable") << QByteArray("not a picture") << false;
        QTest::newRow("null") << QByteArray() << false;
    }
    void logoAndLabels()
    {
        QFETCH(QByteArray, logo);
        QFETCH(bool, shown);
        // A null array is bound as a typed null variant, so the column is set to NULL. Any other
        // value goes in as it is, also one that is no picture.
        db().exec("UPDATE CY_Config SET SoftLogoImg = :img WHERE MokuanID = 'SN'",
                  {{"img", logo.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : logo}});
        db().exec("UPDATE Sys_System SET HotelName = '云泉汤屋'");
        // Without this the hotel name read earlier would still be in use when the window fills its
        // labels.
        reopenSettingsRows();
        login({});
        TFrmZelFiliale& w = openWindow();
        // A logo that is missing or cannot be read leaves the label without a picture. The last
        // check below shows that the operator is not bothered with a message about it.
        QCOMPARE(!w.SoftLogoImg->pixmap().isNull(), shown);
        QCOMPARE(w.LabelHotelName->text(), QString(" ★ 云泉汤屋 ★ "));
        QCOMPARE(w.LabelOperator->text(), QString("李四"));
        QVERIFY(m_app->prompt.entries.isEmpty());
    }

    // The runs column gives how often the balancing hook must be called: once when the setting is
    // "y" and the head office opens, otherwise not at all. The last row counts one run because the
    // hook is entered before it throws.
    void balanceMemberCards_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("headOffice");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("runs");
        QTest::newRow("on") << "y" << true << false << 1;
        QTest::newRow("off") << "n" << true << false << 0;
        QTest::newRow("missing") << "" << true << false << 0;
        QTest::newRow("head office unreachable") << "y" << false << false << 0;
        QTest::newRow("failure logged, start goes on") << "y" << true << true << 1;
    }
    void balanceMemberCards()
    {
        QFETCH(QString, setting);
        QFETCH(bool, headOffice);
        QFETCH(bool, fails);
        QFETCH(int, runs);
        // An empty setting is not written, so the "missing" row tests an absent key and not an
        // empty value.
        if (!setting.isEmpty())
            ctx().ini().writeString("Member", "isBalanceMemberJiFenValue", setting);
        if (!headOffice) {
            ConnectionSettings unreachable;
            unreachable.driver = DbDriver::Sqlite;
            // SQLite creates a missing file but not a missing folder, so opening this database
            // fails.
            unreachable.database = "/nonexistent/folder/head.db";
            ctx().headOffice().configure(unreachable);
        }
        int calls = 0;
        // Starts as true, so in rows without a run it proves nothing; there the number of calls is
        // what counts.
        bool connectedWhenRun = true;
        // Set before the window opens, since the hook is called during the start. It captures
        // locals by reference, which are still alive then.
        m_registry->balanceMemberCards = [&](AppContext& c) {
            ++calls;
            connectedWhenRun = connectedWhenRun && c.headOffice().isOpen();
            if (fails)
                throw DbError("member totals failed");
        };
        login({});
        // Must be announced before the message comes. It is also a check of its own, because the
        // test fails if the expected warning does not appear.
        if (fails)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("balancing the member cards.*member totals"));
        TFrmZelFiliale& w = openWindow();
        QCOMPARE(calls, runs);
        QVERIFY(connectedWhenRun);
        // A failure in the hook does not close the connection: it depends only on whether the head
        // office could be reached.
        QCOMPARE(ctx().headOffice().isOpen(), headOffice);
        QVERIFY(m_app->prompt.entries.isEmpty());
        QVERIFY(w.isVisible());
    }

    // A head office this release cannot bring up to date is named, and the program ends;
    // one that cannot be reached is logged and the window works without it.
    void headOfficeAtStart_data()
    {
        QTest::addColumn<QString>("headOffice"); // "newer" or "unreachable"
        QTest::newRow("newer schema ends the program") << "newer";
        QTest::newRow("unreachable is logged") << "unreachable";
    }
    void headOfficeAtStart()
    {
        QFETCH(QString, headOffice);
        if (headOffice == u"newer") {
            // A separate connection, limited to this block so that it is closed before the window
            // opens the same database.
            Db db;
            db.open(m_app->databases().headOffice());
            db.exec("INSERT INTO Sys_SchemaVersion (Version, AppliedAt)"
                    " VALUES (99, '2030-01-01 00:00:00')");
        } else {
            ConnectionSettings unreachable;
            unreachable.driver = DbDriver::Sqlite;
            unreachable.database = "/nonexistent/folder/head.db";
            ctx().headOffice().configure(unreachable);
            // Makes the warning a required one: the test fails if the failed connection is not
            // logged.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("opening the head office failed: .+"));
        }
        login({});
        TFrmZelFiliale& w = openWindow();
        if (headOffice == u"newer") {
            QCOMPARE(m_app->prompt.entries.size(), 1);
            QCOMPARE(m_app->prompt.entries.first().icon, Prompt::Icon::Error);
            QVERIFY(m_app->prompt.last().startsWith("总店数据库升级失败"));
            // The close is queued and not done during the start, so it takes a turn of the event
            // loop for the window to disappear.
            QTRY_VERIFY(!w.isVisible());
        } else {
            QVERIFY(m_app->prompt.entries.isEmpty());
            QCoreApplication::processEvents(); // where a queued close would run
            QVERIFY(w.isVisible());
        }
        // In both cases the connection must not stay open, neither to a schema that is too new nor
        // after a failed attempt.
        QVERIFY(!ctx().headOffice().isOpen());
    }

    void deleteCardImages()
    {
        // Opening the main window clears JPG files out of this folder on a worker thread. The test
        // lays out files that should go and others that look similar but should stay.
        const QDir dir(ctx().tempImageDir());
        QVERIFY(dir.mkpath("sub"));
        // A folder whose name ends in .jpg: the clearing is meant for files, so it has to stay.
        QVERIFY(dir.mkpath("folder.jpg"));
        // The extension counts in any mix of upper and lower case.
        const QStringList removed = {"id1.jpg", "PHOTO.JPG", "finger.Jpg"};
        // Near misses: another extension, the longer .jpeg, a name without a dot, and a matching
        // file one folder down.
        const QStringList kept = {"note.txt", "pic.jpeg", "jpg", "sub/inner.jpg"};
        for (const QString& name : removed + kept) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // Lies in the program folder, outside the image folder, so it must not be touched.
        QFile outside(QDir(m_app->programDir()).filePath("beside.jpg"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();

        login({});
        openWindow();
        for (const QString& name : removed)
            QTRY_VERIFY_WITH_TIMEOUT(!dir.exists(name), 60000); // a worker thread, late under load
        // Checked after all the removals have been seen, so the worker had its chance to delete
        // these too.
        for (const QString& name : kept)
            QVERIFY2(dir.exists(name), qPrintable(name));
        QVERIFY(dir.exists("folder.jpg"));
        QVERIFY(outside.exists());
    }

    // The login and the main window as the operator sees them (test::saveScreenshot).
    void screenshots()
    {
        db().exec("UPDATE CY_Config SET SoftLogoImg = :img WHERE MokuanID = 'SN'",
                  {{"img", jpegBytes(QSize(400, 220))}});
        db().exec("UPDATE Sys_System SET HotelName = '云泉温泉度假村'");
        // Rereads the settings so that both pictures are made with the new hotel name.
        reopenSettingsRows();

        TFrmCardLogo loginWindow(ctx());
        QVERIFY(test::saveScreenshot(&loginWindow, "login"));
        QVERIFY(test::fitsDeskScreen(&loginWindow));
        // Hidden before the main window opens, so the two do not overlap on screen.
        loginWindow.hide();

        registerFake(*m_registry, "TFrmHY_Member");
        login({800});
        TFrmZelFiliale& w = openWindow();
        // A fixed size makes the pictures comparable from one run to the next.
        w.resize(1366, 768);
        QVERIFY(test::saveScreenshot(&w, "mainwindow"));

        trigger("btnCzk");
        QVERIFY(test::saveScreenshot(&w, "mainwindow-docked"));
        QVERIFY(test::fitsDeskScreen(&w));

        // A menu dropped down from the tool bar.
        auto* menu = w.findChild<QMenu*>("mnuCangKu");
        // popup() returns at once, unlike exec(), so the open menu can be captured on the next
        // line.
        menu->popup(w.mapToGlobal(QPoint(300, 40)));
        QVERIFY(test::saveScreenshot(menu, "menu-warehouse"));
        QVERIFY(!menu->actions().isEmpty());
        // An open popup would keep grabbing the input, so it is closed before the window is
        // destroyed.
        menu->hide();
    }
};

KORVANE_TEST_CLASS(TstMainWindow)
#include "tst_mainwindow.moc"
