// Which main-window entries the stopped modules and functions hide, without the window.
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/app/MainMenu.h"
#include "backoffice/app/ModuleVisibility.h"

#include <QTest>

using namespace korvane;
using korvane::test::TestApp;

// Asks ModuleVisibility directly for the names to hide, so a wrong rule shows up here apart from
// any fault in how the main window applies it.
class TstModuleVisibility : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TestApp>();
        m_app->start();
        // Makes every code active, so a row's list is the complete set of stopped codes.
        m_app->branch().exec(QStringLiteral("UPDATE Sys_BuziType SET isStop = 'n'"));
    }
    void cleanup() { m_app.reset(); }

    // Each hidden list is complete: the test compares for equality, so an extra name fails just as
    // a missing one does.
    void hiddenEntries_data()
    {
        QTest::addColumn<QStringList>("stopped");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("all active") << QStringList{} << QStringList{};
        QTest::newRow("warehouse stopped")
            << QStringList{"ACKGL"}
            << QStringList{"mnuCangKu",           "btnYFK",       "grpCkWorkFlow", "grpCwPlayment",
                           "grpCheckCpbChengBen", "grpWaterItem", "grpDishNum"};
        QTest::newRow("attendance and payroll stopped")
            << QStringList{"AKQGL", "AGZGL"} << QStringList{"mnuKaoQin", "mnuGongZi"};
        QTest::newRow("fixed assets stopped") << QStringList{"AZCGL"} << QStringList{"mnuZiChan"};
        QTest::newRow("spa stopped") << QStringList{"SN"} << QStringList{"grpWaiterOrderRule"};
        QTest::newRow("foot massage stopped")
            << QStringList{"MZ"} << QStringList{"grpMzConsumeRule", "grpMzWaiterOrderRule"};
        // Five names: one from SN alone, two from MZ alone, and two more that go only when both
        // are stopped.
        QTest::newRow("spa and foot massage stopped")
            << QStringList{"SN", "MZ"}
            << QStringList{"grpWaiterOrderRule", "grpMzConsumeRule", "grpMzWaiterOrderRule",
                           "RzGroupRule", "grpRoomSet"};
        QTest::newRow("no room module")
            << QStringList{"CY", "HT", "YH", "QP"} << QStringList{"grpDesktop"};
        QTest::newRow("chess rooms alone keep desks")
            << QStringList{"CY", "HT", "YH"} << QStringList{};
        QTest::newRow("other codes change nothing")
            << QStringList{"FDSQ", "FDPD", "KF", "XMB", "JSF", "DT"} << QStringList{};
    }
    void hiddenEntries()
    {
        QFETCH(QStringList, stopped);
        QFETCH(QStringList, hidden);
        for (const QString& code : stopped) {
            m_app->branch().exec(
                QStringLiteral("UPDATE Sys_BuziType SET isStop = 'y' WHERE BusinessType = :c"),
                {{QStringLiteral("c"), code}});
        }
        // A dataset lent to ModuleVisibility for its queries. It must come back closed, ready for
        // its next use.
        Dataset qryTmp(&m_app->branch());
        QStringList found = ModuleVisibility(qryTmp).hiddenEntries();
        QVERIFY(!qryTmp.isOpen());
        // The order of the names carries no meaning, so both lists are sorted before they are
        // compared.
        found.sort();
        hidden.sort();
        QCOMPARE(found, hidden);
    }

    // Every name the rules hide is one the menu table builds.
    void hiddenNamesExistInTheMenuTable()
    {
        // This name is added by hand; the loops below collect the entries and the menus from their
        // tables.
        QStringList known{QStringLiteral("RzGroupRule")};
        for (const MainEntry& e : mainEntries())
            known << QString::fromLatin1(e.objectName);
        for (const NamedPart& m : mainMenus())
            known << QString::fromLatin1(m.objectName);
        // A name in the rules that nothing in the tables carries would hide nothing and go
        // unnoticed. The check runs one way: many entries are hidden by no rule.
        for (const FunctionEntries& f : stoppedFunctionEntries()) {
            for (const QString& name : f.objectNames)
                QVERIFY2(known.contains(name), qPrintable(name));
        }
    }
};

KORVANE_TEST_CLASS(TstModuleVisibility)
#include "tst_modulevisibility.moc"
