// The line protocol between the gate programs and a door controller. Every frame is
//   'K' 'G' | type (1) | sequence (4) | payload length (2) | payload | tag (16)
// with big-endian numbers; the tag is a keyed BLAKE2b hash (libsodium), under the
// installation's link key, of the connection's session value followed by everything before
// the tag, so a peer without the key cannot inject events or commands.
//
// A connection opens with a handshake: the computer sends Hello with a fresh nonce, the
// controller answers with a fresh nonce of its own, and the two nonces are the session
// value of every later frame. The computer numbers its requests 1, 2, ... within the
// session; the controller carries out a request only when its number is above the last
// one it carried out, and the computer takes an answer only for the request it is waiting
// for. So a frame recorded on one connection means nothing on another, and a frame
// repeated within one connection is refused.
//
// Everything read from the wire is bounded and checked before it is used: a frame that
// fails a check is dropped and logged and never read past its end.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcGateLink)

namespace korvane::gate {

constexpr int kFrameHeaderSize = 9;
constexpr int kNonceSize = 16;
constexpr int kFrameTagSize = 16;
constexpr int kMaxPayload = 4096;
constexpr int kMaxFrameSize = kFrameHeaderSize + kMaxPayload + kFrameTagSize;
// Bytes kept while waiting for the rest of a frame; more means a peer is flooding the line.
constexpr int kMaxBuffered = 4 * kMaxFrameSize;
constexpr int kMaxEventsPerBatch = 100;
constexpr int kMaxEventCode = 23;
constexpr int kMaxDeviceAddress = 254;
constexpr int kMaxReaderAddress = 4;
// A call's text fills at most one frame; longer downloads go in several calls.
constexpr int kMaxCallText = kMaxPayload - 64;
// Device addresses a call may name (-1: every device on the line).
constexpr int kMaxCallAddress = 65535;

enum class FrameType : quint8 {
    ReadEvents = 0x01,
    WriteClock = 0x02,
    Call = 0x03,
    Hello = 0x10,    // answered by Hello | Response, the controller's welcome
    Response = 0x80, // or-ed with the request's type
};

// The 32-byte key both ends derive from the link key text of Korvane.ini.
class LinkKey {
public:
    LinkKey() = default;
    static LinkKey fromText(const QString& text);
    bool isValid() const { return m_valid; }
    const unsigned char* data() const { return m_key.data(); }

private:
    std::array<unsigned char, 32> m_key{};
    bool m_valid = false;
};

// The computer's nonce and the controller's; all zero before a handshake, and for Hello.
using LinkSession = std::array<unsigned char, 2 * kNonceSize>;

struct Frame {
    quint8 type = 0;
    quint32 seq = 0;
    QByteArray payload;
};

// Raises std::length_error for a payload above kMaxPayload.
QByteArray encodeFrame(const Frame& frame, const LinkKey& key, const LinkSession& session = {});

// Collects bytes from the line and hands out whole, authentic frames: tagged under the
// session set here, or, for Hello, under the empty session.
// Dropped bytes are logged as a count, not one line per byte: at the first drop, then at
// most once every kDropLogIntervalMs, at the next good frame and when the reader goes.
class FrameReader {
public:
    explicit FrameReader(const LinkKey& key) : m_key(key) {}
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;
    void setSession(const LinkSession& session) { m_session = session; }
    void feed(const QByteArray& bytes);
    // The next good frame, skipping (and logging) whatever is not one.
    std::optional<Frame> next();
    int dropped() const { return m_dropped; }
    int buffered() const { return int(m_buffer.size()); }
    static constexpr int kDropLogIntervalMs = 1000;

private:
    void drop(int bytes, const char* why);
    void logDrops();
    LinkKey m_key;
    LinkSession m_session{};
    QByteArray m_buffer;
    int m_dropped = 0;
    qint64 m_unloggedBytes = 0;
    int m_unloggedRuns = 0;
    const char* m_lastWhy = "";
    QElapsedTimer m_dropLogClock;
};

// The computer's end of a connection.
class ClientLink {
public:
    explicit ClientLink(const LinkKey& key);
    // Starts a new session: the Hello frame to send. Until its welcome arrives nothing
    // else is taken from the line.
    QByteArray hello();
    bool established() const { return m_established; }
    void feed(const QByteArray& bytes) { m_reader.feed(bytes); }
    // The next request frame, numbered above every earlier one of the session; raises
    // std::length_error for a payload too long and std::overflow_error when the numbers
    // are used up (a new hello starts them again).
    QByteArray request(FrameType type, const QByteArray& payload);
    // The answer to the last request, once it is among the bytes fed; the welcome is
    // taken on the way, and every other frame is dropped and logged.
    std::optional<Frame> answer();

private:
    LinkKey m_key;
    FrameReader m_reader;
    LinkSession m_session{};
    bool m_established = false;
    quint32 m_seq = 0;
    quint8 m_waitingFor = 0;
};

// A controller's end of a connection.
class ControllerLink {
public:
    explicit ControllerLink(const LinkKey& key);
    void feed(const QByteArray& bytes) { m_reader.feed(bytes); }
    // The next request to carry out. A hello is answered on the way (its welcome is
    // appended to `out`) and opens a new session; a request before any hello, or one not
    // numbered above the last one carried out, is dropped and logged.
    std::optional<Frame> next(QByteArray& out);
    // The tagged answer to a request taken from next().
    QByteArray reply(const Frame& answer) const;
    // Authentic frames refused, and runs of bytes dropped as no frame of this session.
    int refused() const { return m_refused + m_reader.dropped(); }

private:
    LinkKey m_key;
    FrameReader m_reader;
    LinkSession m_session{};
    bool m_established = false;
    quint32 m_lastSeq = 0;
    int m_refused = 0;
};

// One buffered controller event, as the gate server reads it.
struct CardEvent {
    int code = 0;
    int deviceAddress = 0;
    int readerAddress = 0;
    quint64 card = 0;
    QTime time;
    QDate date;
};
constexpr int kEventWireSize = 19;

QByteArray encodeEvents(const QList<CardEvent>& events);
// Null when the payload is not a well-formed batch within the limits.
std::optional<QList<CardEvent>> decodeEvents(const QByteArray& payload, QString* why = nullptr);

QByteArray encodeClock(const QDateTime& at);
std::optional<QDateTime> decodeClock(const QByteArray& payload);

// The answer to ReadEvents: the controller's clock when it answered (so the computer can
// place each event on its own clock), then the batch.
struct EventBatch {
    QDateTime clock;
    QList<CardEvent> events;
};
QByteArray encodeEventBatch(const EventBatch& batch);
std::optional<EventBatch> decodeEventBatch(const QByteArray& payload, QString* why = nullptr);

// A device operation other than the gate server's own: its number, the device address,
// two numbers and a text; answered by a result, a number and a text.
struct CallRequest {
    int op = 0;
    int address = 0;
    qint32 a = 0;
    qint32 b = 0;
    QString text;
};
struct CallReply {
    qint32 result = 0;
    qint32 out = 0;
    QString text;
};
// Texts above kMaxCallText bytes raise std::length_error.
QByteArray encodeCallRequest(const CallRequest& request);
std::optional<CallRequest> decodeCallRequest(const QByteArray& payload);
QByteArray encodeCallReply(const CallReply& reply);
std::optional<CallReply> decodeCallReply(const QByteArray& payload);

QByteArray encodeResult(qint32 result);
std::optional<qint32> decodeResult(const QByteArray& payload);

} // namespace korvane::gate
