#include "TestMain.h"
#include "devices/PoleDisplay.h"

#include <QElapsedTimer>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using namespace korvane;

// The customer display: the two messages byte for byte, the port numbers, the one model,
// and a real serial port (a pseudo-terminal) that takes the bytes or stalls.
class TstPoleDisplay : public QObject {
    Q_OBJECT

    // A pseudo-terminal: the display end is the slave the program opens, the master is
    // the display itself.
    struct Pty {
        int master = -1;
        QString slave;
        Pty()
        {
            master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
                slave = QString::fromLocal8Bit(ptsname(master));
        }
        ~Pty()
        {
            if (master >= 0)
                ::close(master);
        }
        QByteArray read(int atLeast)
        {
            QByteArray got;
            while (got.size() < atLeast) {
                pollfd p{master, POLLIN, 0};
                if (poll(&p, 1, 2000) <= 0)
                    break;
                char buf[256];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0)
                    break;
                got.append(buf, n);
            }
            return got;
        }
    };

private slots:
    void ports_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("port");
        QTest::newRow("com1") << "com1" << 1;
        QTest::newRow("com3") << "com3" << 3;
        QTest::newRow("com4") << "com4" << 4;
        QTest::newRow("upper case COM2 is not a port") << "COM2" << 1;
        QTest::newRow("com5") << "com5" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void ports()
    {
        QFETCH(QString, setting);
        QFETCH(int, port);
        SimulatedPoleDisplay d;
        QVERIFY(PoleDisplayOpen(d, setting, QLatin1String(PoleDisplayModel)));
        QCOMPARE(d.openedPort, port);
        QCOMPARE(d.openedBaud, 2400);
    }

    void messages()
    {
        SimulatedPoleDisplay d;
        QVERIFY(PoleDisplayShow(d, QLatin1String(PoleDisplayModel), QStringLiteral("2"),
                                QStringLiteral("123.45")));
        QCOMPARE(d.sent, (QList<QByteArray>{QByteArray("\x1bs2"), QByteArray("\x1bQA123.45\r")}));
        QVERIFY(PoleDisplayClear(d, QLatin1String(PoleDisplayModel)));
        QCOMPARE(d.resets, 1);
        d.connected = false;
        QVERIFY(!PoleDisplaySend(d, QStringLiteral("2"), QStringLiteral("1.00")));
    }

    void otherModelsSendNothing_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("empty") << "";
        QTest::newRow("another model") << "ZKPOS10";
        QTest::newRow("lower case") << "diypospdled8";
    }
    void otherModelsSendNothing()
    {
        QFETCH(QString, model);
        SimulatedPoleDisplay d;
        d.connected = false; // a call that reached it would fail
        QVERIFY(PoleDisplayOpen(d, QStringLiteral("com2"), model));
        QVERIFY(PoleDisplayShow(d, model, QStringLiteral("2"), QStringLiteral("9.00")));
        QVERIFY(PoleDisplayClear(d, model));
        QCOMPARE(d.openedPort, 0);
        QVERIFY(d.sent.isEmpty());
        QCOMPARE(d.resets, 0);
    }

    void serialPortCarriesTheBytes()
    {
        Pty pty;
        if (pty.slave.isEmpty())
            QSKIP("no pseudo-terminal on this machine");
        SerialPoleDisplay d({pty.slave}, 1000);
        QVERIFY(PoleDisplayOpen(d, QStringLiteral("com1"), QLatin1String(PoleDisplayModel)));
        QVERIFY(PoleDisplayShow(d, QLatin1String(PoleDisplayModel), QStringLiteral("2"),
                                QStringLiteral("88.50")));
        const QByteArray expected("\x1bs2\x1bQA88.50\r");
        QCOMPARE(pty.read(int(expected.size())), expected);
    }

    void missingPortFails()
    {
        SerialPoleDisplay d({QStringLiteral("/dev/korvane-no-such-port")}, 100);
        QVERIFY(!PoleDisplayOpen(d, QStringLiteral("com1"), QLatin1String(PoleDisplayModel)));
        QVERIFY(!PoleDisplayShow(d, QLatin1String(PoleDisplayModel), QStringLiteral("2"),
                                 QStringLiteral("1.00")));
        // Port 2 has no device configured.
        QVERIFY(!PoleDisplayOpen(d, QStringLiteral("com2"), QLatin1String(PoleDisplayModel)));
    }

    // A display that takes nothing: the send gives up at the timeout, the checkout goes on.
    // The flood is many times what a pseudo-terminal holds; the bound leaves a loaded
    // machine room to encode it, while a send that waited for the display would never end.
    void stalledPortDoesNotBlock()
    {
        Pty pty;
        if (pty.slave.isEmpty())
            QSKIP("no pseudo-terminal on this machine");
        SerialPoleDisplay d({pty.slave}, 200);
        QVERIFY(PoleDisplayOpen(d, QStringLiteral("com1"), QLatin1String(PoleDisplayModel)));
        const QString flood(1024 * 1024, u'8');
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!PoleDisplaySend(d, QStringLiteral("2"), flood));
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    }
};

KORVANE_TEST_CLASS(TstPoleDisplay)
#include "tst_poledisplay.moc"
