// The controller operations of the tester over the link, against the simulated controller
// served on a thread of its own (the link blocks the calling thread until the answer).
#include "Relay.h"
#include "ServedController.h"
#include "gate/controller/LinkDoorController.h"
#include "testsupport/TestMain.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

using namespace korvane::gate;
using korvane::test::ServedController;

namespace {

// The served controller and the link must both use this key. With a different one the handshake
// fails, which the "other key" row below relies on.
LinkKey testKey()
{
    return LinkKey::fromText(QStringLiteral("tester-key"));
}

// A timeout that only a controller that does not answer reaches, even on a loaded machine.
std::unique_ptr<LinkDoorController> linkTo(const QString& endpoint, const LinkKey& key, int timeout = 5000)
{
    // The settings function ignores the port number it is given and holds copies of its values, so
    // it stays usable after linkTo has returned.
    auto c = std::make_unique<LinkDoorController>([=](int) { return GateLinkSettings{endpoint, key, timeout}; });
    int port = 1;
    // Only a result of 1 means the port is open. Otherwise the caller gets a null pointer, so each
    // test checks the link before using it.
    if (c->DV2000_Ini_COM(port, false) != 1)
        return nullptr;
    return c;
}

} // namespace

// Each test that talks to a controller builds its own, so no cards, records or addresses carry
// over from one test to the next. The link is declared after the served controller and is
// therefore destroyed first, while the server still runs.
class TstDoorController : public QObject {
    Q_OBJECT
private slots:
    void eventsAndClock()
    {
        ServedController served(testKey());
        auto c = linkTo(served.endpoint, testKey());
        QVERIFY(c);
        // 4294967295 is 2^32 - 1, the largest 32-bit number. It has to come back as that positive
        // value and not as -1.
        served.controller.presentCard(4294967295ull, 1, 0);
        served.controller.presentCard(6213120, 22, 0);
        QCOMPARE(c->SaveBufferToValues(), 2);
        // The first argument picks the event in the batch, the second its field: 3 is the card, 0
        // the event code and, further down, 5 the date as a yyyymmdd number.
        QCOMPARE(c->GetEventBuffer_Ex(0, 3), qint64(4294967295ll));
        QCOMPARE(c->GetEventBuffer_Ex(1, 0), qint64(22));
        QCOMPARE(c->GetEventBuffer_Ex(2, 0), qint64(0)); // past the batch
        QVERIFY(c->GetEventBuffer_Ex(0, 5) > 20000101);
        // The first call took both events out of the controller, so 0 here means "nothing new"; a
        // failed call gives -1 instead.
        QCOMPARE(c->SaveBufferToValues(), 0);
        // A fixed time makes the written clock predictable. The controller's clock runs on from
        // 03:04:05, so only the minutes are compared, which leaves 55 seconds before the text
        // would differ.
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
        // The total must stay within the simulator's kBufferLimit of 2000. Beyond that the oldest
        // events are lost and the second batch would hold fewer than 7.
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
        QString card = QStringLiteral("FF5ECE00F91008ZZ");
        QVERIFY(c->DV2046_AddSingleCard(a, card) <= 0); // not a card record
        card = QStringLiteral("FF5ECE00F9100880");
        QCOMPARE(c->DV2046_AddSingleCard(a, card), 1);
        // The search takes the card number in decimal while the record holds it in hex: 6213120 is
        // 5ECE00, the digits after the leading FF.
        QString found, which = QStringLiteral("6213120");
        QCOMPARE(c->DV2046_SelectCardPower(a, which, found), 1);
        QCOMPARE(found, card);
        QCOMPARE(c->DV2046_DeleteCardPower(a, which), 1);
        QCOMPARE(c->DV2046_SelectCardPower(a, which, found), 1);
        // Asking for a deleted card still succeeds. The record of sixteen F characters is what
        // tells the caller that the card is not there.
        QCOMPARE(found, QString(16, u'F'));

        // Rows are staged on the computer first and go to the controller with the write. Only row
        // 0 is filled here, so row 55 has to read back as 32 zeros.
        c->SaveAddValueCount_WTPT();
        c->SaveDownValue_WTPT(0, 1, QStringLiteral("08001200") + QString(24, u'0'));
        QCOMPARE(c->DV2046_Write_WTPT_Ex(a), 1);
        QCOMPARE(c->DV2046_Read_WTPT_Ex(a), 1);
        QCOMPARE(c->GetReadValue(0), QStringLiteral("08001200") + QString(24, u'0'));
        QCOMPARE(c->GetReadValue(55), QString(32, u'0'));

        served.controller.presentCard(11);
        // This number needs 33 bits, but a record has eight hex digits for the card, from
        // character 14 on. Only the low 32 bits remain, so the text shows FFFFFFFF.
        served.controller.presentCard(0x1FFFFFFFFull);
        int count = 1, lost = 0;
        bool newOnly = true;
        QCOMPARE(c->DV2000_Read_SysRecord_Ex(a, count, lost, newOnly), 1);
        QCOMPARE(count, 2);
        QCOMPARE(c->GetReadValue(1).size(), 26);
        QCOMPARE(c->GetReadValue(1).mid(14, 8), QStringLiteral("FFFFFFFF"));
        QCOMPARE(c->DV2000_GetRecordCount(a), 0); // none left after a read of new records
        // Reading new records only moves the mark of what is new and deletes nothing, so a read of
        // all records finds the same two again.
        newOnly = false;
        QCOMPARE(c->DV2046_Read_SysRecord_Ex(a, count, lost, newOnly), 1);
        QCOMPARE(count, 2);

        // Addresses: the device given 5 answers there and reports 5 + 256.
        QCOMPARE(c->DV2000_ResetEqupt(0), 1);
        QCOMPARE(c->lngOldEquptAddr, 256);
        int five = 5;
        QCOMPARE(c->DV2000_Write_Addr(five, c->equptKey), 1);
        int six = 6;
        QVERIFY(c->DV2000_OpenDoor(six) <= 0);
        QCOMPARE(c->DV2000_OpenDoor(five), 1);
        QCOMPARE(c->DV2000_ResetEqupt(five), 1);
        QCOMPARE(c->lngOldEquptAddr, 261);
        QString state;
        QCOMPARE(c->DV2000_GetDoorState(five, state), 1);
        // The simulator starts with door state 0x0100, which arrives as eight hex digits.
        QCOMPARE(state, QStringLiteral("00000100"));
        QCOMPARE(c->DV2000_SearchEqupt_Ex(), 0); // every device has an address
        // Clearing the addresses puts the device back to having none, so the search that found
        // nothing a moment ago now finds one.
        QCOMPARE(c->DV2000_Clear_Addr(), 1);
        QCOMPARE(c->DV2000_SearchEqupt_Ex(), 1);
        QCOMPARE(DoorController::AscToStr(c->GetReadValue(0)), QStringLiteral("DV-2046 SN000001"));

        QCOMPARE(DoorController::HexToLong(QStringLiteral("FFFFFFFF")), qint64(4294967295ll));
        // Text that is not a hex number gives 0, so the result alone cannot tell it from a real
        // zero.
        QCOMPARE(DoorController::HexToLong(QStringLiteral("xyz")), qint64(0));
        QCOMPARE(DoorController::AscToStr(65), QStringLiteral("A"));
        QCOMPARE(DoorController::AscToStr(QStringLiteral("41 0A4")), QStringLiteral("A.."));
    }

    // A download larger than one call goes in chunks and arrives whole and in order.
    void largeDownloadsArriveWhole()
    {
        ServedController served(testKey());
        auto c = linkTo(served.endpoint, testKey());
        QVERIFY(c);
        int a = 0;
        const int n = DoorController::kMaxStagedRows;
        c->SaveAddValueCount(n);
        // Each row carries its own index as eight hex digits, for example 0000000a for row 10, so
        // a lost or misplaced last row shows in the comparison below.
        for (int i = 0; i < n; ++i)
            c->SaveDownValue(i, QStringLiteral("FFFFFFFF%1250105110123456").arg(i, 8, 16, QLatin1Char('0')));
        QCOMPARE(c->DV2046_Write_UserCard_Ex(a, 3), 1);
        const QStringList got = served.controller.downloaded(DoorOp::Write2046UserCardEx);
        QCOMPARE(got.size(), n);
        QCOMPARE(got.last(), QStringLiteral("FFFFFFFF%1250105110123456").arg(n - 1, 8, 16, QLatin1Char('0')));
        QVERIFY(served.controller.callCount(DoorOp::Write2046UserCardEx) > 1);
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
        if (how == u"key") {
            // Another key fails the handshake: the port does not open.
            LinkDoorController c([&](int) {
                return GateLinkSettings{served.endpoint, LinkKey::fromText("wrong"), 200};
            });
            int port = 1;
            QCOMPARE(c.DV2000_Ini_COM(port, false), 0);
            QVERIFY(!c.lastError().isEmpty());
            QVERIFY(!c.isOpen());
            QCOMPARE(c.SaveBufferToValues(), -1);
            return;
        }
        // The stalled row has to wait out a whole timeout, so it is shorter here than the default
        // of 5000 ms.
        auto c = linkTo(served.endpoint, testKey(), 500);
        QVERIFY(c);
        // The fault is switched on only after the link is open, so it is a call on a working link
        // that fails and not the opening.
        served.controller.setStalled(how == u"stall");
        served.controller.setGarbage(how == u"garbage");
        served.controller.presentCard(1);
        QElapsedTimer t;
        t.start();
        QCOMPARE(c->SaveBufferToValues(), -1);
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(!c->lastError().isEmpty());
        int a = 0;
        QString text;
        QCOMPARE(c->DV2000_Read_SysTime(a, text), 0);
        // A stalled controller that wakes up answers the next call, not the late one.
        if (how == u"stall") {
            served.controller.setStalled(false);
            served.controller.presentCard(2);
            // The card presented during the stall was never handed over, so it is still buffered
            // and comes together with the second one.
            QCOMPARE(c->SaveBufferToValues(), 2);
        }
    }

    // Someone who recorded the tester opening the door sends the same bytes again.
    void replayedOpenDoorIsRefused()
    {
        ServedController served(testKey());
        korvane::test::Relay relay(served.endpoint);
        QVERIFY(!relay.endpoint.isEmpty());
        auto c = linkTo(relay.endpoint, testKey());
        QVERIFY(c);
        int a = 0;
        QCOMPARE(c->DV2000_OpenDoor(a), 1);
        QCOMPARE(served.controller.callCount(DoorOp::OpenDoor), 1);
        // The recording holds everything the tester sent on its connection, from the handshake to
        // the request that opened the door.
        const QByteArray recorded = relay.toController();
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost,
                           quint16(served.endpoint.section(u':', 2).toUInt()));
        QVERIFY(peer.waitForConnected(5000));
        peer.write(recorded);
        QVERIFY(peer.waitForBytesWritten(5000));
        // The server works on its own thread, so the test waits for the refusal first. An
        // unchanged call count checked earlier could just mean that the bytes had not arrived yet.
        QTRY_VERIFY_WITH_TIMEOUT(served.refused() > 0, 10000);
        QCOMPARE(served.controller.callCount(DoorOp::OpenDoor), 1);
        // The tester's own link goes on.
        QCOMPARE(c->DV2000_OpenDoor(a), 1);
        QCOMPARE(served.controller.callCount(DoorOp::OpenDoor), 2);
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
        // Here the settings carry a default-made key, and opening the port has to end in 0.
        LinkDoorController noKey([](int) { return GateLinkSettings{QStringLiteral("tcp:127.0.0.1:9"), {}, 200}; });
        int port = 1;
        QCOMPARE(noKey.DV2000_Ini_COM(port, false), 0);
    }
};

KORVANE_TEST_CLASS(TstDoorController)
#include "tst_doorcontroller.moc"
