// The frame parser and the payload decoders against what a hostile or broken peer sends.
#include "gate/controller/GateFrame.h"
#include "testsupport/TestMain.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace korvane::gate;

namespace {

// Made once, at first use, and shared by the frame builders and readers below, so a frame fails
// its tag check only where a test damages it or picks another key.
const LinkKey& key()
{
    static const LinkKey k = LinkKey::fromText(QStringLiteral("frame-test-key"));
    return k;
}

// The remainders keep the values in the range the decoder accepts: codes 0 to 23 and device
// addresses 0 to 254. Event 24, for example, has code 0 again. Card numbers count up from 6213120,
// so an event's place shows in its card.
QList<CardEvent> someEvents(int n)
{
    QList<CardEvent> out;
    for (int i = 0; i < n; ++i)
        out.append(
            {i % 24, i % 255, 1, 6213120ull + quint64(i), QTime(23, 59, 58), QDate(2026, 12, 16)});
    return out;
}

QByteArray eventsFrame(int n, quint32 seq = 7)
{
    // The 0x80 bit turns the request type into the type of its answer. The caller picks the
    // number, which lets a test tell several frames apart.
    return encodeFrame({quint8(FrameType::ReadEvents) | 0x80, seq, encodeEvents(someEvents(n))},
                       key());
}

// A frame whose header and tag are right but whose payload says what we like.
QByteArray rawFrame(const QByteArray& payload, quint8 type = 0x81)
{
    return encodeFrame({type, 1, payload}, key());
}

// Writes the low `size` bytes of a number, highest byte first: be(258, 2) gives the bytes 01 02.
// Higher bits are dropped.
QByteArray be(quint64 v, int size)
{
    QByteArray out;
    for (int i = size - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
    return out;
}

// Builds the 19 bytes of one event by hand (1 + 1 + 1 + 8 + 4 + 4), so values that no QTime or
// QDate can hold can be sent too. Time and date are decimal digits in one number: 23:59:59 is
// 235959.
QByteArray wireEvent(int code, int device, int reader, quint64 card, quint32 hhmmss, quint32 yyyymmdd)
{
    return be(code, 1) + be(device, 1) + be(reader, 1) + be(card, 8) + be(hhmmss, 4) + be(yyyymmdd, 4);
}

// Two ends of one connection after their handshake.
struct Connected {
    ClientLink client{key()};
    ControllerLink controller{key()};
    // Both handshake messages are kept so that tests can send them again on another connection.
    QByteArray recordedHello;
    QByteArray recordedWelcome;
    Connected()
    {
        // The order is fixed: the client's hello goes to the controller, whose next() leaves the
        // welcome in its argument, and the client takes that in through answer(). Only then is the
        // client established and able to send requests the controller accepts.
        recordedHello = client.hello();
        controller.feed(recordedHello);
        controller.next(recordedWelcome);
        client.feed(recordedWelcome);
        client.answer();
    }
    // A request carried to the controller: the frame, and whether it was carried out.
    bool send(const QByteArray& wire)
    {
        controller.feed(wire);
        QByteArray out;
        // next() returns a frame only for a request that is to be carried out. Bytes to send back,
        // such as a welcome, come through the argument, so an empty result does not mean that
        // there is nothing to send.
        return bool(controller.next(out));
    }
};

} // namespace

// No sockets are involved: each test carries the bytes from one end to the other itself, so it
// decides what arrives, in what pieces and how often.
class TstGateFrames : public QObject {
    Q_OBJECT
private slots:
    void roundTrip()
    {
        FrameReader r(key());
        // Split at every byte: a frame that arrives in pieces is still one frame.
        const QByteArray wire = eventsFrame(3) + eventsFrame(0, 8);
        for (char c : wire)
            r.feed(QByteArray(1, c));
        // Neither frame is taken until all bytes are in, so the reader has to keep both and return
        // them in the order they came.
        std::optional<Frame> a = r.next();
        std::optional<Frame> b = r.next();
        QVERIFY(a && b);
        QCOMPARE(a->seq, quint32(7));
        QCOMPARE(b->seq, quint32(8));
        const auto events = decodeEvents(a->payload);
        QVERIFY(events);
        QCOMPARE(events->size(), 3);
        // The third event has card 6213120 + 2.
        QCOMPARE(events->at(2).card, 6213122ull);
        QCOMPARE(events->at(2).date, QDate(2026, 12, 16));
        QVERIFY(!r.next());
        QCOMPARE(r.dropped(), 0);
    }

    void handshakeAndRequests()
    {
        Connected c;
        QVERIFY(c.client.established());
        // Requests are numbered from 1 after the handshake, and each reply carries the number of
        // its request; the client accepts it only then.
        for (int i = 1; i <= 3; ++i) {
            c.controller.feed(
                c.client.request(FrameType::Call, encodeCallRequest({11, 0, 0, 0, {}})));
            QByteArray out;
            std::optional<Frame> q = c.controller.next(out);
            QVERIFY(q);
            QCOMPARE(q->seq, quint32(i));
            c.client.feed(c.controller.reply({quint8(0x83), q->seq, encodeCallReply({1, 0, {}})}));
            QVERIFY(c.client.answer());
        }
        QCOMPARE(c.controller.refused(), 0);
    }

    // A request recorded on the line (an OpenDoor, say) and sent again.
    void controllerRefusesReplayedRequests_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("again on the same connection") << "same";
        QTest::newRow("on a new connection, hello replayed too") << "new";
        QTest::newRow("before any hello") << "nohello";
    }

    void controllerRefusesReplayedRequests()
    {
        QFETCH(QString, how);
        Connected c;
        const QByteArray openDoor =
            c.client.request(FrameType::Call, encodeCallRequest({11, 0, 0, 0, {}}));
        // The request goes through once, so a later refusal is due to the repetition and not to a
        // malformed request.
        QVERIFY(c.send(openDoor));
        if (how == u"same") {
            QVERIFY(!c.send(openDoor));
        } else {
            // A controller end with no session yet. In the "new" row it gets the old hello first,
            // but its welcome differs from the recorded one, so the recorded request does not
            // belong to this session. In the "nohello" row the request is the first thing it sees.
            ControllerLink fresh(key());
            QByteArray welcome;
            if (how == u"new") {
                fresh.feed(c.recordedHello);
                QVERIFY(!fresh.next(welcome));
                QVERIFY(!welcome.isEmpty()); // the controller answers any hello, with a new nonce
            }
            fresh.feed(openDoor);
            QVERIFY(!fresh.next(welcome));
        }
    }

    // Answers recorded from a controller, sent to a computer that has opened a new session.
    void clientRefusesReplayedAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("recorded welcome") << "welcome";
        QTest::newRow("recorded answer after a fresh handshake") << "answer";
        QTest::newRow("answer to an earlier request") << "earlier";
    }

    void clientRefusesReplayedAnswers()
    {
        QFETCH(QString, how);
        Connected c;
        QByteArray out;
        c.controller.feed(c.client.request(FrameType::ReadEvents, {}));
        const std::optional<Frame> q = c.controller.next(out);
        QVERIFY(q);
        // This answer is valid in its own session and carries number 1. It is not given to the
        // client here, so the rows below decide when and where it turns up.
        const QByteArray recorded = c.controller.reply(
            {0x81, q->seq, encodeEventBatch({QDateTime::currentDateTime(), someEvents(1)})});
        if (how == u"welcome") {
            // A restarted client has sent a hello of its own, which the recorded welcome does not
            // answer. Without a session, the recorded answer after it counts for nothing either.
            ClientLink restarted(key());
            restarted.hello();
            restarted.feed(c.recordedWelcome + recorded);
            QVERIFY(!restarted.answer());
            QVERIFY(!restarted.established());
        } else if (how == u"answer") {
            // The waiting request and the recorded answer are both numbered 1, so the number
            // cannot give the answer away; only the different session can.
            Connected again;
            again.client.request(FrameType::ReadEvents, {}); // numbered 1 as well
            again.client.feed(recorded);
            QVERIFY(!again.client.answer());
        } else {
            // Same session, but the client now waits for the answer to request 2, and an answer
            // numbered 1 must not pass for it.
            c.client.request(FrameType::ReadEvents, {});
            c.client.feed(recorded);
            QVERIFY(!c.client.answer());
        }
    }

    void hostileFrames_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("frameComes");
        const QByteArray good = eventsFrame(2);
        QByteArray wrongTag = good;
        wrongTag[wrongTag.size() - 1] = char(wrongTag.at(wrongTag.size() - 1) ^ 0x01);
        QByteArray flipped = good;
        // The change lies inside the payload, so header and length stay right and only the tag can
        // reveal it.
        flipped[kFrameHeaderSize + 5] = char(flipped.at(kFrameHeaderSize + 5) ^ 0x40);
        QByteArray oversized = good.left(kFrameHeaderSize);
        // Raises the length in the header past kMaxPayload. The reader has to reject such a header
        // at once: if it waited for the announced bytes, it would swallow the good frame that
        // follows in the last row.
        oversized[7] = char(0xff);
        oversized[8] = char(0xff);
        QTest::newRow("truncated") << good.left(good.size() - 1) << false;
        QTest::newRow("header only") << good.left(kFrameHeaderSize) << false;
        QTest::newRow("wrong tag") << wrongTag << false;
        QTest::newRow("payload changed") << flipped << false;
        QTest::newRow("tagged by another key")
            << encodeFrame({0x81, 7, encodeEvents(someEvents(2))}, LinkKey::fromText(QStringLiteral("other")))
            << false;
        QTest::newRow("length past the limit") << oversized + QByteArray(kMaxPayload, 'x') << false;
        // The size 9 is given because the bytes start with a zero, which would otherwise end the
        // string before its first character.
        QTest::newRow("garbage before a good frame") << QByteArray("\x00KKG\xffjunk", 9) + good << true;
        QTest::newRow("oversized header then a good frame") << oversized + good << true;
    }

    void hostileFrames()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, frameComes);
        FrameReader r(key());
        r.feed(wire);
        std::optional<Frame> f = r.next();
        QCOMPARE(bool(f), frameComes);
        if (f)
            QVERIFY(decodeEvents(f->payload));
        // No row holds more than one good frame, so nothing may be left after the first call,
        // whatever it returned.
        QVERIFY(!r.next());
    }

    void floodIsNotKept()
    {
        FrameReader r(key());
        // A header announcing a full frame that never completes, then endless junk.
        for (int i = 0; i < 100; ++i)
            r.feed(QByteArray(1000, 'K'));
        QVERIFY(!r.next());
        // 100000 bytes have gone in by now, yet what the reader holds must stay within its limit.
        QVERIFY(r.buffered() <= kMaxBuffered);
        r.feed(eventsFrame(1));
        std::optional<Frame> f;
        // One call may return nothing while leftover junk is still ahead of the good frame, so the
        // test asks up to ten times.
        for (int i = 0; i < 10 && !f; ++i)
            f = r.next();
        QVERIFY(f);
    }

    // A peer without the link key: every byte it sends is dropped, and the log says so
    // with a count instead of a line per byte.
    void forgedStreamIsLoggedAsCounts()
    {
        // A message handler is a plain function pointer, so the lambda cannot capture anything. A
        // static list is the one local it can reach.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    warnings << text;
            });
        const LinkKey guessed = LinkKey::fromText(QStringLiteral("guessed"));
        QByteArray wire;
        for (int i = 0; i < 200; ++i)
            wire += encodeFrame({quint8(FrameType::ReadEvents) | 0x80, quint32(i + 1),
                                 encodeEvents(someEvents(3))},
                                guessed);
        qint64 waiting = 0;
        {
            // The reader lives in a block of its own so that it is destroyed while the test's
            // message handler is still installed, and a count it logs at its end is included.
            FrameReader r(key());
            // Seven bytes at a time split headers, payloads and tags at changing places.
            for (qsizetype at = 0; at < wire.size(); at += 7) {
                r.feed(wire.mid(at, 7));
                QVERIFY(!r.next());
            }
            waiting = r.buffered(); // the start of what could still be a frame
        }
        qInstallMessageHandler(previous);
        QVERIFY2(warnings.size() <= 3, qPrintable(QString::number(warnings.size())));
        qint64 logged = 0;
        // This pattern is tied to the wording of the reader's warning; changing that text means
        // changing it here.
        static const QRegularExpression count(QStringLiteral("^dropped (\\d+) bytes in \\d+ runs"));
        for (const QString& w : std::as_const(warnings)) {
            const QRegularExpressionMatch m = count.match(w);
            QVERIFY2(m.hasMatch(), qPrintable(w));
            logged += m.captured(1).toLongLong();
        }
        // Each byte is accounted for once, either in a logged count or among those still held when
        // the reader ended.
        QCOMPARE(logged + waiting, qint64(wire.size()));
    }

    void badBatches_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // A valid event. The rows below break one thing at a time, so each shows that its own
        // check works.
        const QByteArray ok = wireEvent(1, 0, 1, 6213120, 235959, 20261216);
        QTest::newRow("empty") << QByteArray();
        // The count matches the events that follow, which leaves the limit as the only reason to
        // refuse.
        QTest::newRow("count past the limit")
            << be(kMaxEventsPerBatch + 1, 2) + ok.repeated(kMaxEventsPerBatch + 1);
        // 65535 events would take 1245165 bytes and 19 follow, so the count must be checked
        // against what is there before it is relied on.
        QTest::newRow("count 65535, few bytes") << be(65535, 2) + ok;
        QTest::newRow("count above the events") << be(2, 2) + ok;
        QTest::newRow("bytes after the events") << be(1, 2) + ok + QByteArray(1, 'x');
        // Code 24, device 255 and, two rows on, reader 9 are outside the accepted ranges; the
        // first two are just one past the highest value someEvents() produces.
        QTest::newRow("event code") << be(1, 2) + wireEvent(24, 0, 1, 1, 120000, 20261216);
        QTest::newRow("device address") << be(1, 2) + wireEvent(1, 255, 1, 1, 120000, 20261216);
        QTest::newRow("reader address") << be(1, 2) + wireEvent(1, 0, 9, 1, 120000, 20261216);
        QTest::newRow("hour 24") << be(1, 2) + wireEvent(1, 0, 1, 1, 240000, 20261216);
        QTest::newRow("minute 60") << be(1, 2) + wireEvent(1, 0, 1, 1, 126000, 20261216);
        QTest::newRow("30 February") << be(1, 2) + wireEvent(1, 0, 1, 1, 120000, 20260230);
        QTest::newRow("month 13") << be(1, 2) + wireEvent(1, 0, 1, 1, 120000, 20261316);
        QTest::newRow("date 0") << be(1, 2) + wireEvent(1, 0, 1, 1, 120000, 0);
    }

    void badBatches()
    {
        QFETCH(QByteArray, payload);
        QString why;
        // Through the parser as well, so a tagged frame with a bad payload is shown to fail
        // in the decoder and nowhere earlier.
        FrameReader r(key());
        r.feed(rawFrame(payload));
        std::optional<Frame> f = r.next();
        QVERIFY(f);
        QVERIFY(!decodeEvents(f->payload, &why));
        // A refusal must also come with a reason in the caller's string.
        QVERIFY(!why.isEmpty());
    }

    void limitsHold()
    {
        const QByteArray full = encodeEvents(someEvents(kMaxEventsPerBatch));
        // Ties two constants together: raising kMaxEventsPerBatch must not make a full batch
        // outgrow kMaxPayload.
        QVERIFY(full.size() <= kMaxPayload);
        QVERIFY(decodeEvents(full));
        // The encoders throw when given too much instead of cutting it short, so a caller never
        // sends part of its data unnoticed.
        QVERIFY_THROWS_EXCEPTION(std::length_error, encodeEvents(someEvents(kMaxEventsPerBatch + 1)));
        QVERIFY_THROWS_EXCEPTION(std::length_error, encodeFrame({1, 1, QByteArray(kMaxPayload + 1, 'x')}, key()));
        QVERIFY_THROWS_EXCEPTION(std::length_error, encodeCallRequest({1, 0, 0, 0, QString(kMaxCallText + 1, u'x')}));
    }

    void badCalls_data()
    {
        QTest::addColumn<QByteArray>("request");
        // The fixed start of a request is 13 bytes: the operation, then three numbers of four
        // bytes, the first being the address. A two-byte text length and the text follow.
        const QByteArray head = be(9, 1) + be(0, 4) + be(0, 4) + be(0, 4);
        QTest::newRow("short") << head.left(5);
        // Announces ten bytes of text and sends three.
        QTest::newRow("text longer than sent") << head + be(10, 2) + QByteArray("abc");
        QTest::newRow("text past the limit") << head + be(kMaxCallText + 1, 2) + QByteArray(kMaxCallText + 1, 'a');
        QTest::newRow("trailing bytes") << head + be(0, 2) + QByteArray("z");
        QTest::newRow("address 65536") << be(9, 1) + be(65536, 4) + be(0, 4) + be(0, 4) + be(0, 2);
        // 0xfffffffe is -2 as a signed 32-bit number.
        QTest::newRow("address -2") << be(9, 1) + be(0xfffffffe, 4) + be(0, 4) + be(0, 4) + be(0, 2);
    }

    void badCalls()
    {
        QFETCH(QByteArray, request);
        QVERIFY(!decodeCallRequest(request));
        QVERIFY(!decodeCallReply(request.left(3)));
        QVERIFY(!decodeClock(request));
        QVERIFY(!decodeResult(request));
    }

    // Random damage to valid frames, byte by byte: the parser must never read past what it
    // holds (the sanitizers watch), never hand out a frame that was changed, and still find
    // the good frame that follows.
    void mutatedFrames()
    {
        // A fixed seed makes each run damage the same bytes, so a failing round can be repeated.
        QRandomGenerator rng(20261216);
        const QList<QByteArray> seeds{eventsFrame(0), eventsFrame(5), eventsFrame(kMaxEventsPerBatch),
                                      rawFrame(encodeCallReply({1, 2, QStringLiteral("门已开")}), 0x83),
                                      rawFrame(encodeClock(QDateTime(QDate(2026, 1, 1), QTime(0, 0))), 0x02)};
        // Number 4242 occurs in none of the seeds, which is how the loop below recognises this
        // frame.
        const QByteArray follower = eventsFrame(1, 4242);
        for (int round = 0; round < 3000; ++round) {
            QByteArray wire = seeds[rng.bounded(int(seeds.size()))];
            const int edits = 1 + rng.bounded(4);
            for (int e = 0; e < edits; ++e) {
                const int at = rng.bounded(int(wire.size()));
                switch (rng.bounded(4)) {
                // This may write back the byte that was already there, so a wire can come through
                // undamaged. That is why the test accepts an unchanged seed instead of expecting
                // no frame.
                case 0: wire[at] = char(rng.bounded(256)); break;
                case 1: wire.truncate(at); break;
                case 2: wire.insert(at, char(rng.bounded(256))); break;
                default: wire.remove(at, 1 + rng.bounded(8)); break;
                }
                // Cutting at 0 or removing bytes can leave nothing, and the next edit needs at
                // least one position to choose from.
                if (wire.isEmpty())
                    wire = "K";
            }
            FrameReader r(key());
            // The cut can fall anywhere from 0 to the full size, so one of the two pieces may be
            // empty.
            const int cut = rng.bounded(int(wire.size()) + 1);
            r.feed(wire.left(cut));
            r.feed(wire.mid(cut));
            r.feed(follower);
            // A damaged length makes the parser wait for that many bytes; the line goes on.
            r.feed(QByteArray(kMaxFrameSize, '\0'));
            bool sawFollower = false;
            // A bound on the calls, so a reader that kept returning frames would fail the test and
            // not hang it.
            for (int i = 0; i < 64; ++i) {
                std::optional<Frame> f = r.next();
                if (!f)
                    break;
                if (f->seq == 4242) {
                    sawFollower = true;
                    continue;
                }
                // Whatever passed the tag is one of the seeds, unchanged; decoding it is safe.
                QVERIFY2(seeds.contains(encodeFrame(*f, key())), qPrintable(QString::number(round)));
                decodeEvents(f->payload);
                decodeCallReply(f->payload);
            }
            QVERIFY2(sawFollower, qPrintable(QStringLiteral("round %1 lost the next good frame").arg(round)));
            // The decoders take any bytes at all, too.
            decodeEvents(wire);
            decodeCallRequest(wire);
            decodeCallReply(wire);
            decodeClock(wire);
            decodeResult(wire);
        }
    }
};

KORVANE_TEST_CLASS(TstGateFrames)
#include "tst_gateframes.moc"
