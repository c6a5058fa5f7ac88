// The small routines every program shares, and the program clock that follows the server.
#include "TestMain.h"
#include "app/Clock.h"
#include "app/MachineName.h"

#include <QTest>

using namespace korvane;

class TstShared : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void machineNameKeysPerMachineRows()
    {
        const QString name = GetMachineName();
        QCOMPARE(name, name.toUpper());
        QVERIFY(name.size() <= 15);
        QVERIFY(!name.contains(u'.'));
    }

    void skinFilePath()
    {
        QCOMPARE(SkinFilePath("/opt/korvane/bin", "Blue.qss"),
                 QString("/opt/korvane/bin/SkinEngine/Blue.qss"));
    }

    // Without the right to set the machine's clock the program reads server time anyway.
    void clockFollowsTheServerByOffset()
    {
        SystemClock clock;
        const QDateTime server = QDateTime::currentDateTime().addSecs(-3 * 3600);
        clock.setLocalTime(server);
        QVERIFY(qAbs(clock.now().secsTo(server)) <= 1);
        clock.setLocalTime(QDateTime());
        QVERIFY(qAbs(clock.now().secsTo(server)) <= 1);
    }
};

KORVANE_TEST_CLASS(TstShared)
#include "tst_shared.moc"
