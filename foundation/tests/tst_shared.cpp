// The small routines every program shares, and the program clock that follows the server.
#include "TestMain.h"
#include "app/Clock.h"
#include "app/MachineName.h"

#include <QElapsedTimer>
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
        QElapsedTimer since;
        since.start();
        const QDateTime server = QDateTime::currentDateTime().addSecs(-3 * 3600);
        clock.setLocalTime(server);
        // The clock runs on from the server's moment: a loaded machine may take seconds
        // between these lines.
        const auto onServerTime = [&] {
            const qint64 ahead = server.msecsTo(clock.now());
            return ahead >= -1000 && ahead <= since.elapsed() + 1000;
        };
        QVERIFY(onServerTime());
        clock.setLocalTime(QDateTime());
        QVERIFY(onServerTime());
    }
};

KORVANE_TEST_CLASS(TstShared)
#include "tst_shared.moc"
