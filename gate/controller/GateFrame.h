// The line protocol between the gate programs and a door controller. Every frame is
//   'K' 'G' | type (1) | sequence (2) | payload length (2) | payload | tag (16)
// with big-endian numbers; the tag is a keyed BLAKE2b hash (libsodium) of everything before
// it under the installation's link key, so a peer without the key cannot inject events or
// commands. Everything read from the wire is bounded and checked before it is used: a
// frame that fails a check is dropped and logged and never read past its end.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcGateLink)

namespace korvane::gate {

constexpr int kFrameHeaderSize = 7;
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

struct Frame {
    quint8 type = 0;
    quint16 seq = 0;
    QByteArray payload;
};

// Raises std::length_error for a payload above kMaxPayload.
QByteArray encodeFrame(const Frame& frame, const LinkKey& key);

// Collects bytes from the line and hands out whole, authentic frames.
class FrameReader {
public:
    explicit FrameReader(const LinkKey& key) : m_key(key) {}
    void feed(const QByteArray& bytes);
    // The next good frame, skipping (and logging) whatever is not one.
    std::optional<Frame> next();
    int dropped() const { return m_dropped; }
    int buffered() const { return int(m_buffer.size()); }

private:
    void drop(int bytes, const char* why);
    LinkKey m_key;
    QByteArray m_buffer;
    int m_dropped = 0;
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
