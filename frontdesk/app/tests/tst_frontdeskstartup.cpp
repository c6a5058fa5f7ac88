#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/app/Registrations.h"
#include "frontdesk/app/Startup.h"
#include "frontdesk/shell/DeskCommands.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/RotationPort.h"

#include <QTest>

using namespace korvane;

// The front desk's start-up after the connect step: the business modules and this
// computer's row, and the program's wiring.
class TstFrontdeskStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    int machineRows(const QString& module)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_LocalConfig WHERE CurPosName = "
                                   "'TESTPC' AND MokuanID = :m"),
                    {{QStringLiteral("m"), module}})
            .toInt();
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
    }
    void cleanup() { app.reset(); }

    void firstAndSecondStart()
    {
        app->branch().exec(
            QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, ReportFormat)"
                           " VALUES ('TESTPC', 'JSF', '58')"));
        openFrontdeskRows(app->ctx());
        TCY_Dm& cy = app->ctx().cyDm();
        QVERIFY(cy.qryMokuan.isOpen());
        QCOMPARE(cy.qrySys_LocalConfig.text(QStringLiteral("MokuanID")), QStringLiteral("SN"));
        QCOMPARE(cy.qrySys_LocalConfig.text(QStringLiteral("ReportFormat")), QStringLiteral("75"));
        QCOMPARE(machineRows(QStringLiteral("SN")), 1);

        app->branch().exec(
            QStringLiteral("UPDATE CY_LocalConfig SET ReportFormat = '82', isCashbox = 'y'"
                           " WHERE MokuanID = 'SN'"));
        openFrontdeskRows(app->ctx());
        QCOMPARE(cy.qrySys_LocalConfig.text(QStringLiteral("ReportFormat")), QStringLiteral("82"));
        QCOMPARE(cy.qrySys_LocalConfig.text(QStringLiteral("isCashbox")), QStringLiteral("y"));
        QCOMPARE(machineRows(QStringLiteral("SN")), 1);
        QCOMPARE(machineRows(QStringLiteral("JSF")), 1);
    }

    // Giving up in the connection settings window ends the start before anything else.
    void givingUpConnectingEnds()
    {
        test::TestApp fresh;
        fresh.ctx().ini().writeStrings(QStringLiteral("Korvane"),
                                       {{QStringLiteral("dbdriver"), QStringLiteral("postgres")},
                                        {QStringLiteral("dbserver"), QStringLiteral("127.0.0.1:1")},
                                        {QStringLiteral("dbname"), QStringLiteral("nowhere")}});
        QVERIFY(!startFrontdesk(fresh.ctx()));
        QCOMPARE(fresh.dialogs.shown, QStringList{QStringLiteral("TFrmPub_UntDBconfig")});
        QVERIFY(!fresh.ctx().hasDataModules());
    }

    // The program's own windows are registered and the rotation engine is wired in.
    void registeredWindowsHaveCommands()
    {
        DeskRegistry registry;
        registerFrontdeskWindows(registry);
        QVERIFY(registry.contains(QStringLiteral("TFrmOv_LocalConfig")));
        QVERIFY(registry.contains(QStringLiteral("TFrmOv_CsIndex")));
        QVERIFY(registry.contains(QStringLiteral("TFrmOv_RptIndex")));
        QVERIFY(registry.contains(QStringLiteral("TFrmSys_MulAudioPicShow")));
        QVERIFY(makeFrontdeskRotation(app->ctx()) != nullptr);
        // Object names find the commands, so none may repeat.
        QSet<QString> names;
        int count = 0;
        for (auto table : {mainCommands(), csIndexEntries(), rptIndexEntries()})
            for (const DeskCommand& c : table) {
                names << QString::fromLatin1(c.objectName);
                ++count;
            }
        QCOMPARE(names.size(), count);
    }
};

KORVANE_TEST_CLASS(TstFrontdeskStartup)
#include "tst_frontdeskstartup.moc"
