// The controller operations of the tester over the link, against the simulated controller
// served on a thread of its own (the link blocks the calling thread until the answer).
#include "gate/controller/LinkDoorController.h"
#include "gate/controller/SimulatedController.h"
#include "testsupport/TestMain.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using namespace korvane::gate;

namespace {

class ServedController {
public:
    explicit ServedController(const LinkKey& key)
    {
        m_thread.start();
        m_host.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_host,
            [this, key] {
                m_server = new SimulatorServer(controller, key);
                m_server->listen(QStringLiteral("127.0.0.1"), 0);
                endpoint = m_server->endpoint();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServedController()
    {
        QMetaObject::invokeMethod(&m_host, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    SimulatedController controller;
    QString endpoint;

private:
    QThread m_thread;
    QObject m_host;
    SimulatorServer* m_server = nullptr;
};

LinkKey testKey()
{
    return LinkKey::fromText(QStringLiteral("tester-key"));
}

std::unique_ptr<LinkDoorController> linkTo(const QString& endpoint, const LinkKey& key, int timeout = 300)
{
    auto c = std::make_unique<LinkDoorController>([=](int) { return GateLinkSettings{endpoint, key, timeout}; });
    int port = 1;
    if (c->DV2000_Ini_COM(port, false) != 1)
        return nullptr;
    return c;
}

} // namespace

class TstDoorController : public QObject {
    Q_OBJECT
private slots:
    void eventsAndClock()
    {
        ServedController served(testKey());
        auto c = linkTo(served.endpoint, testKey());
        QVERIFY(c);
        served.controller.presentCard(4294967295ull, 1, 0);
        served.controller.presentCard(6213120, 22, 0);
        QCOMPARE(c->SaveBufferToValues(), 2);
        QCOMPARE(c->GetEventBuffer_Ex(0, 3), qint64(4294967295ll));
        QCOMPARE(c->GetEventBuffer_Ex(1, 0), qint64(22));
        QCOMPARE(c->GetEventBuffer_Ex(2, 0), qint64(0)); // past the batch
        QVERIFY(c->GetEventBuffer_Ex(0, 5) > 20000101);
        QCOMPARE(c->SaveBufferToValues(), 0);
        c->now = [] { return QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)); };
        QCOMPARE(c->DV2000_Write_SysTime(0), 1);
        int a = 0;
        QString text;
        QCOMPARE(c->DV2000_Read_SysTime(a, text), 1);
        QVERIFY2(text.startsWith(QStringLiteral("2030-01-02 03:04")), qPrintable(text));
    }

    void batchesAreBounded()
    {
        ServedController served(testKey());
        auto c = linkTo(served.endpoint, testKey());
        QVERIFY(c);
        for (int i = 0; i < kMaxEventsPerBatch + 7; ++i)
            served.controller.presentCard(quint64(i));
        QCOMPARE(c->SaveBufferToValues(), kMaxEventsPerBatch);
        QCOMPARE(c->SaveBufferToValues(), 7);
    }

    void cardsRecordsAndGroups()
    {
        ServedController served(testKey());
        auto c = linkTo(served.endpoint, testKey());
        QVERIFY(c);
        int a = 0;
        c->SaveAddValueCount(2);
        c->SaveDownValue(0, QStringLiteral("00000001"));
        c->SaveDownValue(1, QStringLiteral("00000002"));
        c->SaveDownValue(5, QStringLiteral("ignored"));
        QCOMPARE(c->DV2046_Write_UserCard_Ex(a, 0), 1);
        QString card = QStringLiteral("00000003");
        QCOMPARE(c->DV2046_AddSingleCard(a, card), 1);
        QString found, which = QStringLiteral("00000002");
        QCOMPARE(c->DV2046_SelectCardPower(a, which, found), 1);
        QCOMPARE(c->DV2046_DeleteCardPower(a, which), 1);
        QVERIFY(c->DV2046_SelectCardPower(a, which, found) <= 0);

        c->SaveAddValueCount_WTPT();
        c->SaveDownValue_WTPT(1, 0, QStringLiteral("08:00-12:00"));
        c->SaveDownValue_WTPT(1, 1, QStringLiteral("13:00-18:00"));
        QCOMPARE(c->DV2046_Write_WTPT_Ex(a), 1);
        QCOMPARE(c->DV2046_Read_WTPT_Ex(a), 1);
        QCOMPARE(c->GetReadValue(1), QStringLiteral("1,1,13:00-18:00"));

        served.controller.presentCard(11);
        served.controller.presentCard(12);
        int count = 0, lost = 0;
        bool newOnly = true;
        QCOMPARE(c->DV2000_Read_SysRecord_Ex(a, count, lost, newOnly), 1);
        QCOMPARE(count, 2);
        QVERIFY(c->GetReadValue(1).startsWith(QStringLiteral("1,12,")));
        QCOMPARE(c->DV2000_GetRecordCount(a), 1); // none left after a read of new records

        // Addresses: a device moved to 5 answers there and no longer at 0.
        c->lngOldEquptAddr = 0;
        QCOMPARE(c->DV2000_Write_Addr(a, QStringLiteral("5")), 1);
        QVERIFY(c->DV2000_OpenDoor(a) <= 0);
        int five = 5;
        QCOMPARE(c->DV2000_OpenDoor(five), 1);
        QString state;
        QCOMPARE(c->DV2000_GetDoorState(five, state), 1);
        QCOMPARE(state, QStringLiteral("open"));
        QCOMPARE(c->DV2000_SearchEqupt_Ex(), 1);
        QCOMPARE(c->DV2000_Clear_Addr(), 1);

        QCOMPARE(DoorController::HexToLong(QStringLiteral("FFFFFFFF")), qint64(4294967295ll));
        QCOMPARE(DoorController::HexToLong(QStringLiteral("xyz")), qint64(0));
        QCOMPARE(DoorController::AscToStr(65), QStringLiteral("A"));
    }

    void failuresEndTheCall_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stalled") << "stall";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("other key") << "key";
    }

    void failuresEndTheCall()
    {
        QFETCH(QString, how);
        ServedController served(testKey());
        served.controller.setStalled(how == u"stall");
        served.controller.setGarbage(how == u"garbage");
        auto c = linkTo(served.endpoint, how == u"key" ? LinkKey::fromText(QStringLiteral("wrong")) : testKey(), 200);
        QVERIFY(c);
        served.controller.presentCard(1);
        QElapsedTimer t;
        t.start();
        QCOMPARE(c->SaveBufferToValues(), -1);
        QVERIFY(t.elapsed() < 2000);
        QVERIFY(!c->lastError().isEmpty());
        int a = 0;
        QString text;
        QCOMPARE(c->DV2000_Read_SysTime(a, text), 0);
        // A stalled controller that wakes up answers the next call, not the late one.
        if (how == u"stall") {
            served.controller.setStalled(false);
            served.controller.presentCard(2);
            QCOMPARE(c->SaveBufferToValues(), 2);
        }
    }

    void portsWithoutController()
    {
        for (const QString& endpoint : {QString(), QStringLiteral("tcp:127.0.0.1:1"), QStringLiteral("tcp:nohost"),
                                        QStringLiteral("serial:/dev/nonexistent-tty"), QStringLiteral("com1")}) {
            LinkDoorController c([=](int) { return GateLinkSettings{endpoint, testKey(), 200}; });
            int port = 1;
            QVERIFY2(c.DV2000_Ini_COM(port, false) != 1, qPrintable(endpoint));
            QCOMPARE(c.SaveBufferToValues(), -1);
        }
        LinkDoorController noKey([](int) { return GateLinkSettings{QStringLiteral("tcp:127.0.0.1:9"), {}, 200}; });
        int port = 1;
        QCOMPARE(noKey.DV2000_Ini_COM(port, false), 0);
    }
};

KORVANE_TEST_CLASS(TstDoorController)
#include "tst_doorcontroller.moc"
