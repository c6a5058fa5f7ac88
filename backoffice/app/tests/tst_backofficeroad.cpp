#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/app/MainMenu.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/Startup.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/app/ZelFiliale.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/CardLogo.h"
#include "ui/FieldBinder.h"
#include "ui/RightMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace korvane;

namespace {

// Every row of a table as text, to see whether a save reached it.
QStringList tableRows(Db& db, const QString& table)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM ") + table);
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(u'|');
    }
    rows.sort();
    return rows;
}

// The first choice the operator can change on the window's shown page: a radio group
// whose other button is not yet checked.
QRadioButton* firstOtherChoice(QWidget* window)
{
    for (RadioGroup* g : window->findChildren<RadioGroup*>()) {
        if (!g->isVisibleTo(window) || !g->isEnabled())
            continue;
        for (QRadioButton* b : g->buttons())
            if (!b->isChecked() && b->isEnabled() && b->isVisibleTo(window))
                return b;
    }
    return nullptr;
}

} // namespace

// The back office as a person walks it over the demo venue: its own start-up and login,
// every usable entry of the main window opened, and a change saved in the settings windows.
class TstBackofficeRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<WindowRegistry> registry;
    std::unique_ptr<TFrmZelFiliale> main;

    Db& db() { return app->branch(); }

    QObject* entryItem(const MainEntry& e)
    {
        return main->findChild<QObject*>(QString::fromLatin1(e.objectName));
    }
    bool usable(const MainEntry& e)
    {
        QObject* o = entryItem(e);
        if (auto* a = qobject_cast<QAction*>(o))
            return a->isVisible() && a->isEnabled();
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->isVisibleTo(main.get()) && w->isEnabled();
        return false;
    }
    void trigger(const MainEntry& e)
    {
        QObject* o = entryItem(e);
        if (auto* a = qobject_cast<QAction*>(o))
            a->trigger();
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            QTest::mouseClick(b, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The demo venue, then the program's own start and login.
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        // The name `korvane-db init` gives the venue before it loads the demo.
        db().exec(QStringLiteral("UPDATE Sys_System SET HotelName = :n"),
                  {{QStringLiteral("n"), dbtool::VenueInitOptions().venueName}});
        QList<int> rights;
        for (const MainEntry& e : mainEntries())
            if (e.right != MainEntry::NoRight)
                rights << e.right;
        app->addOperator(QStringLiteral("9100"), QStringLiteral("后台主管"), QStringLiteral("bo"),
                         rights);
        app->ctx().pubDm().qryLogin.close();
        QVERIFY(startBackoffice(app->ctx()));
        TFrmCardLogo login(app->ctx());
        login.show();
        QTest::keyClicks(login.EdtCardNo, QStringLiteral("9100"));
        QTest::keyClicks(login.EdtPassWord, QStringLiteral("bo"));
        QTest::keyClick(login.EdtPassWord, Qt::Key_Return);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(app->ctx().operatorName(), QStringLiteral("后台主管"));

        registry = std::make_unique<WindowRegistry>();
        registerBackofficeWindows(*registry);
        main = std::make_unique<TFrmZelFiliale>(app->ctx(), *registry);
        main->resize(1366, 768);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QVERIFY(test::saveScreenshot(main.get(), QStringLiteral("backoffice-road-main")));
        app->prompt.clear();
    }
    void cleanupTestCase()
    {
        main.reset();
        registry.reset();
        app.reset();
    }

    // Each usable entry opens its window, docked or as a dialog, without a message.
    void everyUsableEntryOpens_data()
    {
        QTest::addColumn<int>("index");
        WindowRegistry program;
        registerBackofficeWindows(program);
        int i = 0;
        for (const MainEntry& e : mainEntries()) {
            if (e.windowClass && program.contains(QString::fromLatin1(e.windowClass)))
                QTest::newRow(e.objectName) << i;
            ++i;
        }
    }
    void everyUsableEntryOpens()
    {
        QFETCH(int, index);
        const MainEntry& e = mainEntries()[index];
        QVERIFY(usable(e));
        const QString windowClass = QString::fromLatin1(e.windowClass);
        app->prompt.clear();
        QString shownDialog;
        app->dialogs.on(windowClass, [&](QDialog& d) {
            d.show();
            QCoreApplication::processEvents();
            shownDialog = d.objectName();
            test::saveScreenshot(&d, QStringLiteral("backoffice-road-") + windowClass);
            d.reject();
            return int(QDialog::Rejected);
        });
        trigger(e);
        QCoreApplication::processEvents();
        if (e.opens == MainEntry::Opens::Docked) {
            QVERIFY(main->dockedWindow());
            QCOMPARE(main->dockedWindow()->objectName(), windowClass);
            QVERIFY(
                test::saveScreenshot(main.get(), QStringLiteral("backoffice-road-") + windowClass));
        } else {
            QCOMPARE(shownDialog, windowClass);
        }
        QVERIFY2(app->prompt.entries.isEmpty(), qPrintable(app->prompt.texts().join(" | ")));
    }

    // A settings window takes a change, a choice or a typed value, and its save button
    // stores it.
    void settingsWindowSavesAChange_data()
    {
        QTest::addColumn<QString>("entry");
        // Empty: the first choice that can change; "page|field" for a field on another page.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("table");
        QTest::newRow("系统设置") << "btnSysConfig"
                                  << ""
                                  << ""
                                  << "Sys_System";
        QTest::newRow("权限设置") << "btnQuanXian"
                                  << ""
                                  << ""
                                  << "Sys_Account";
        QTest::newRow("温泉排钟规则") << "grpWaiterOrderRule"
                                      << ""
                                      << ""
                                      << "CY_Config";
        QTest::newRow("沐足排钟规则") << "grpMzWaiterOrderRule"
                                      << ""
                                      << ""
                                      << "CY_Config";
        QTest::newRow("沐足消费规则") << "grpMzConsumeRule"
                                      << "EdtRuleGiveTeJiaMoney"
                                      << "50"
                                      << "CY_Config";
        QTest::newRow("计时计价项目") << "grpQpItemDetail"
                                      << "EdtPrice"
                                      << "66"
                                      << "CY_DishDetailOfMokuanID";
        QTest::newRow("营业基础资料") << "grpCyOther"
                                      << "2：库存项目类型|EdtGoodsTypeName"
                                      << "洋酒"
                                      << "CK_GoodsType";
    }
    void settingsWindowSavesAChange()
    {
        QFETCH(QString, entry);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, table);
        const MainEntry* e = nullptr;
        for (const MainEntry& m : mainEntries())
            if (entry == QLatin1String(m.objectName))
                e = &m;
        QVERIFY(e && usable(*e));
        trigger(*e);
        auto* w = qobject_cast<TFrmPub_UntRightMain*>(main->dockedWindow());
        QVERIFY(w);
        const QStringList before = tableRows(db(), table);
        app->prompt.clear();
        if (field.isEmpty()) {
            QRadioButton* choice = firstOtherChoice(w);
            QVERIFY2(choice, "no choice to change");
            choice->click();
        } else {
            if (field.contains(u'|')) {
                const QString page = field.section(u'|', 0, 0);
                field = field.section(u'|', 1);
                for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
                    for (int t = 0; t < tabs->count(); ++t)
                        if (tabs->tabText(t) == page)
                            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                              tabs->tabBar()->tabRect(t).center());
            }
            auto* edit = w->findChild<QLineEdit*>(field);
            QVERIFY2(edit && edit->isVisibleTo(w) && edit->isEnabled() && !edit->isReadOnly(),
                     qPrintable(field));
            edit->setFocus();
            edit->selectAll();
            // Typed as the input method hands text over, Chinese included.
            QInputMethodEvent typed;
            typed.setCommitString(value);
            QCoreApplication::sendEvent(edit, &typed);
            QTest::keyClick(edit, Qt::Key_Tab);
            QCOMPARE(edit->text().remove(QStringLiteral(".00")), value);
        }
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("保存成功!")});
        QVERIFY(tableRows(db(), table) != before);
    }
};

KORVANE_TEST_CLASS(TstBackofficeRoad)
#include "tst_backofficeroad.moc"
