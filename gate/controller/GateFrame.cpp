/*
 * Packs door-controller messages into authenticated frames and finds them again in a stream of
 * bytes. A frame is "KG", type, number, payload length, payload and a keyed tag over all of that
 * and the session. FrameReader collects bytes and yields frames whose tag matches; ClientLink and
 * ControllerLink sit on top of it, agree on a session by exchanging nonces, and then pair answers
 * with requests by number. Hello has to come first, since later frames are tagged under both
 * nonces. The encode and decode pairs at the end define the payloads, and each pair must keep the
 * same field order and sizes.
 */
#include "GateFrame.h"

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <sodium.h>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcGateLink, "korvane.gate.link")

namespace korvane::gate {

namespace {

const char kMagic0 = 'K';
const char kMagic1 = 'G';

// Reads big-endian numbers from a payload and remembers when one would run past its end,
// so a decoder checks once at the end instead of at every field.
class WireReader {
public:
    explicit WireReader(const QByteArray& bytes) : m_bytes(bytes) {}
    // At most 8 bytes fit the result. After one failure every later read returns 0, so values mean
    // nothing until ok() or atEnd() has been checked.
    quint64 number(int size)
    {
        // Compared with what is left rather than as m_pos + size, so a large size cannot overflow
        // the sum.
        if (m_failed || size > m_bytes.size() - m_pos) {
            m_failed = true;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < size; ++i)
            v = (v << 8) | quint8(m_bytes[m_pos + i]);
        m_pos += size;
        return v;
    }
    QByteArray bytes(int size)
    {
        if (m_failed || size < 0 || size > m_bytes.size() - m_pos) {
            m_failed = true;
            return {};
        }
        QByteArray out = m_bytes.mid(m_pos, size);
        m_pos += size;
        return out;
    }
    bool ok() const { return !m_failed; }
    // Stricter than ok(): bytes left over after the last field also count as an error.
    bool atEnd() const { return !m_failed && m_pos == m_bytes.size(); }

private:
    // Only a reference is held, so the payload must outlive the reader.
    const QByteArray& m_bytes;
    int m_pos = 0;
    bool m_failed = false;
};

// Writes the low bytes of v, highest first: 300 in 2 bytes is 01 2C. Higher bits are dropped
// silently, so callers check ranges beforehand.
void put(QByteArray& out, quint64 v, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// Keyed BLAKE2b over the session and then the data. The session has a fixed length, so the border
// between the two is unambiguous.
void tagOf(const char* data, int size, const LinkKey& key, const LinkSession& session,
           unsigned char* tag)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, key.data(), 32, kFrameTagSize);
    crypto_generichash_update(&state, session.data(), session.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(data), size_t(size));
    crypto_generichash_final(&state, tag, kFrameTagSize);
}

constexpr quint8 kWelcome = quint8(FrameType::Hello) | quint8(FrameType::Response);

void freshNonce(unsigned char* into)
{
    // sodium_init returns 1 when the library is already running, so only a negative value is a
    // failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    randombytes_buf(into, kNonceSize);
}

// 20240310 splits into 2024, 3 and 10. A 0, which wireDate writes for an invalid date, comes back
// as an invalid QDate and is refused by the decoders.
QDate dateOf(quint32 yyyymmdd) { return QDate(int(yyyymmdd / 10000), int(yyyymmdd / 100 % 100), int(yyyymmdd % 100)); }
QTime timeOf(quint32 hhmmss)
{
    // QTime accepts 0..23/59/59 only; anything else comes out invalid.
    return QTime(int(hhmmss / 10000), int(hhmmss / 100 % 100), int(hhmmss % 100));
}
quint32 wireDate(const QDate& d) { return d.isValid() ? quint32(d.year() * 10000 + d.month() * 100 + d.day()) : 0; }
quint32 wireTime(const QTime& t) { return t.isValid() ? quint32(t.hour() * 10000 + t.minute() * 100 + t.second()) : 0; }

QByteArray textBytes(const QString& text)
{
    QByteArray b = text.toUtf8();
    // The limit is on UTF-8 bytes, not characters. It also keeps the length within what readText
    // accepts.
    if (b.size() > kMaxCallText)
        throw std::length_error("door-controller text too long");
    return b;
}

// Reads a two-byte length and then that many bytes. An empty text is a valid result; nullopt means
// a length past the limit or past the payload.
std::optional<QString> readText(WireReader& r)
{
    const int size = int(r.number(2));
    if (!r.ok() || size > kMaxCallText)
        return std::nullopt;
    const QByteArray b = r.bytes(size);
    if (!r.ok())
        return std::nullopt;
    return QString::fromUtf8(b);
}

} // namespace

LinkKey LinkKey::fromText(const QString& text)
{
    LinkKey key;
    const QByteArray bytes = text.toUtf8();
    // An empty text gives a key that is not valid, and a FrameReader with such a key drops every
    // complete frame.
    if (bytes.isEmpty() || sodium_init() < 0)
        return key;
    // Hashing brings a text of whatever length to the key size. The text is not trimmed, so a
    // trailing space gives a different key at one end.
    crypto_generichash(key.m_key.data(), key.m_key.size(),
                       reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                       nullptr, 0);
    key.m_valid = true;
    return key;
}

QByteArray encodeFrame(const Frame& frame, const LinkKey& key, const LinkSession& session)
{
    if (frame.payload.size() > kMaxPayload)
        throw std::length_error("door-controller frame too long");
    QByteArray out;
    out.reserve(kFrameHeaderSize + int(frame.payload.size()) + kFrameTagSize);
    out.append(kMagic0);
    out.append(kMagic1);
    put(out, frame.type, 1);
    put(out, frame.seq, 4);
    put(out, quint64(frame.payload.size()), 2);
    out.append(frame.payload);
    unsigned char tag[kFrameTagSize];
    // The tag covers the header as well, so a changed type, number or length is detected. A Hello
    // is tagged under a blank session because the receiver has none in common yet.
    tagOf(out.constData(), int(out.size()), key,
          frame.type == quint8(FrameType::Hello) ? LinkSession{} : session, tag);
    out.append(reinterpret_cast<const char*>(tag), kFrameTagSize);
    return out;
}

void FrameReader::feed(const QByteArray& bytes)
{
    m_buffer.append(bytes);
    if (m_buffer.size() > kMaxBuffered) {
        // No frame is this long: what is held is a flood, not a frame being received.
        drop(int(m_buffer.size()), "more bytes than any frame");
    }
}

FrameReader::~FrameReader()
{
    logDrops();
}

void FrameReader::drop(int bytes, const char* why)
{
    // The reason is kept as a pointer until it is logged, so pass string literals.
    m_buffer.remove(0, bytes);
    ++m_dropped;
    m_unloggedBytes += bytes;
    ++m_unloggedRuns;
    m_lastWhy = why;
    // A peer without the key makes every byte a drop: a line each would flood the log.
    if (!m_dropLogClock.isValid() || m_dropLogClock.elapsed() >= kDropLogIntervalMs)
        logDrops();
}

// Writes one line for all drops since the last one and restarts the interval. With nothing to
// report it leaves the clock alone, so the next drop is not delayed further.
void FrameReader::logDrops()
{
    if (m_unloggedBytes == 0)
        return;
    qCWarning(lcGateLink, "dropped %lld bytes in %d runs from the door-controller line (last: %s)",
              m_unloggedBytes, m_unloggedRuns, m_lastWhy);
    m_unloggedBytes = 0;
    m_unloggedRuns = 0;
    m_dropLogClock.start();
}

// Returns one frame per call, or nullopt when the buffer holds no complete one; a partial frame
// stays for the next feed. Every pass that continues has dropped at least one byte, so the loop
// ends.
std::optional<Frame> FrameReader::next()
{
    while (!m_buffer.isEmpty()) {
        const int start = int(m_buffer.indexOf(kMagic0));
        if (start < 0) {
            drop(int(m_buffer.size()), "no frame start");
            return std::nullopt;
        }
        if (start > 0)
            drop(start, "bytes before a frame start");
        if (m_buffer.size() < kFrameHeaderSize)
            return std::nullopt;
        const auto* b = reinterpret_cast<const unsigned char*>(m_buffer.constData());
        if (b[1] != quint8(kMagic1)) {
            drop(1, "bad frame start");
            continue;
        }
        // Bytes 01 04 mean 256 + 4 = 260.
        const int length = (b[7] << 8) | b[8];
        if (length > kMaxPayload) {
            // The length cannot be trusted, so look for the next start right after this one.
            drop(1, "payload length past the limit");
            continue;
        }
        const int total = kFrameHeaderSize + length + kFrameTagSize;
        // The length was checked before this wait; otherwise a damaged one could hold up the
        // frames behind it until far more bytes came in.
        if (m_buffer.size() < total)
            return std::nullopt;
        if (!m_key.isValid()) {
            drop(total, "no link key");
            continue;
        }
        unsigned char tag[kFrameTagSize];
        // A Hello opens a session, so it cannot be tagged under one.
        tagOf(m_buffer.constData(), kFrameHeaderSize + length, m_key,
              b[2] == quint8(FrameType::Hello) ? LinkSession{} : m_session, tag);
        // Compares in constant time, so timing does not tell how many tag bytes were right.
        if (sodium_memcmp(tag, b + kFrameHeaderSize + length, kFrameTagSize) != 0) {
            // A forged or damaged frame; its length may be damaged too, so resynchronise.
            drop(1, "authentication tag does not match");
            continue;
        }
        // Everything is copied out before the buffer is cut, because b points into it.
        Frame f;
        f.type = b[2];
        f.seq =
            (quint32(b[3]) << 24) | (quint32(b[4]) << 16) | (quint32(b[5]) << 8) | quint32(b[6]);
        f.payload = m_buffer.mid(kFrameHeaderSize, length);
        m_buffer.remove(0, total);
        // Reports drops still held back by the interval as soon as a good frame follows them.
        logDrops();
        return f;
    }
    return std::nullopt;
}

ClientLink::ClientLink(const LinkKey& key) : m_key(key), m_reader(key) {}

// Starts a new session whose first half is our nonce; the second half stays blank until the
// welcome brings the controller's. Numbers start again, and answer() accepts nothing but the
// welcome until then.
QByteArray ClientLink::hello()
{
    m_session = {};
    freshNonce(m_session.data());
    m_established = false;
    m_seq = 0;
    m_waitingFor = kWelcome;
    // The welcome is tagged under our nonce alone: a welcome recorded earlier does not pass.
    m_reader.setSession(m_session);
    return encodeFrame({quint8(FrameType::Hello), 0,
                        QByteArray(reinterpret_cast<const char*>(m_session.data()), kNonceSize)},
                       m_key);
}

QByteArray ClientLink::request(FrameType type, const QByteArray& payload)
{
    // Wrapping round to 0 would make the number lower than the controller's last one, and it would
    // refuse every further request.
    if (m_seq == std::numeric_limits<quint32>::max())
        throw std::overflow_error(
            "door-controller request numbers used up; the link must be opened again");
    // Encoded before the counter moves: if the payload is too long and this throws, the number is
    // not used and the pending wait is unchanged.
    QByteArray wire = encodeFrame({quint8(type), m_seq + 1, payload}, m_key, m_session);
    ++m_seq;
    m_waitingFor = quint8(type) | quint8(FrameType::Response);
    return wire;
}

// Looks only at bytes already fed and does not wait; nullopt means more are needed. Only the
// latest request can be answered, so a second request gives up on the first.
std::optional<Frame> ClientLink::answer()
{
    while (std::optional<Frame> f = m_reader.next()) {
        if (!m_established) {
            if (f->type == kWelcome && f->seq == 0 && f->payload.size() == kNonceSize) {
                std::copy(f->payload.cbegin(), f->payload.cend(), m_session.begin() + kNonceSize);
                // The reader needs the full session before it looks at another frame, since the
                // controller tags everything after the welcome under both nonces.
                m_reader.setSession(m_session);
                m_established = true;
                m_waitingFor = 0;
                return f;
            }
        } else if (m_waitingFor != 0 && f->seq == m_seq && f->type == m_waitingFor) {
            // Cleared so that a repeat of the same answer is dropped.
            m_waitingFor = 0;
            return f;
        }
        // A late answer to an earlier, timed-out call is not this call's answer.
        qCWarning(lcGateLink, "dropped a door-controller frame of type %d numbered %u",
                  int(f->type), f->seq);
    }
    return std::nullopt;
}

ControllerLink::ControllerLink(const LinkKey& key) : m_key(key), m_reader(key) {}

// Returns the next request to carry out. A Hello is handled here and its welcome appended to out,
// so the caller must send out even when nullopt comes back.
std::optional<Frame> ControllerLink::next(QByteArray& out)
{
    while (std::optional<Frame> f = m_reader.next()) {
        if (f->type == quint8(FrameType::Hello)) {
            if (f->payload.size() != kNonceSize) {
                ++m_refused;
                continue;
            }
            LinkSession pending{};
            std::copy(f->payload.cbegin(), f->payload.cend(), pending.begin());
            LinkSession session = pending;
            freshNonce(session.data() + kNonceSize);
            // Tagged under pending, which holds the client's nonce alone, because the client
            // learns the other half from this very frame.
            out +=
                encodeFrame({kWelcome, 0,
                             QByteArray(reinterpret_cast<const char*>(session.data() + kNonceSize),
                                        kNonceSize)},
                            m_key, pending);
            // Switched only after the welcome has been built, so an exception above leaves the old
            // session working.
            m_session = session;
            m_reader.setSession(m_session);
            m_established = true;
            m_lastSeq = 0;
            continue;
        }
        // Numbers must rise but may skip: after 5, another 5 is refused and 7 is taken. Frames
        // with the Response bit are answers, not requests.
        if (!m_established || f->seq <= m_lastSeq || (f->type & quint8(FrameType::Response)) != 0) {
            ++m_refused;
            qCWarning(lcGateLink,
                      "refused a door-controller request of type %d numbered %u (last %u)",
                      int(f->type), f->seq, m_lastSeq);
            continue;
        }
        m_lastSeq = f->seq;
        return f;
    }
    return std::nullopt;
}

// The caller must put the request's number and its type with the Response bit into the answer, or
// ClientLink::answer drops it.
QByteArray ControllerLink::reply(const Frame& answer) const
{
    return encodeFrame(answer, m_key, m_session);
}

// Two bytes of count, then 19 bytes per event (1 + 1 + 1 + 8 + 4 + 4), so three events take 59. A
// changed field must be matched in decodeEvents and kEventWireSize.
QByteArray encodeEvents(const QList<CardEvent>& events)
{
    if (events.size() > kMaxEventsPerBatch)
        throw std::length_error("too many door-controller events in one batch");
    QByteArray out;
    put(out, quint64(events.size()), 2);
    for (const CardEvent& e : events) {
        put(out, quint8(e.code), 1);
        put(out, quint8(e.deviceAddress), 1);
        put(out, quint8(e.readerAddress), 1);
        put(out, e.card, 8);
        put(out, wireTime(e.time), 4);
        put(out, wireDate(e.date), 4);
    }
    return out;
}

// One bad event refuses the whole batch, and why, which may be null, receives the reason.
std::optional<QList<CardEvent>> decodeEvents(const QByteArray& payload, QString* why)
{
    auto fail = [why](const QString& text) -> std::optional<QList<CardEvent>> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    WireReader r(payload);
    const int count = int(r.number(2));
    if (!r.ok())
        return fail(QStringLiteral("no event count"));
    if (count > kMaxEventsPerBatch)
        return fail(QStringLiteral("%1 events in one batch").arg(count));
    // The exact size is settled before the loop, so the reads below cannot run out and need no
    // check of their own.
    if (payload.size() != 2 + qsizetype(count) * kEventWireSize)
        return fail(QStringLiteral("batch of %1 events in %2 bytes").arg(count).arg(payload.size()));
    QList<CardEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        CardEvent e;
        e.code = int(r.number(1));
        e.deviceAddress = int(r.number(1));
        e.readerAddress = int(r.number(1));
        e.card = r.number(8);
        e.time = timeOf(quint32(r.number(4)));
        e.date = dateOf(quint32(r.number(4)));
        if (e.code > kMaxEventCode)
            return fail(QStringLiteral("event code %1").arg(e.code));
        if (e.deviceAddress > kMaxDeviceAddress || e.readerAddress > kMaxReaderAddress)
            return fail(QStringLiteral("address %1/%2").arg(e.deviceAddress).arg(e.readerAddress));
        if (!e.time.isValid() || !e.date.isValid())
            return fail(QStringLiteral("bad event date or time"));
        events.append(e);
    }
    return events;
}

// Eight bytes in whole seconds, without milliseconds or time zone. A null time is written with
// date 0, which decodeClock turns into nullopt.
QByteArray encodeClock(const QDateTime& at)
{
    QByteArray out;
    put(out, wireDate(at.date()), 4);
    put(out, wireTime(at.time()), 4);
    return out;
}

std::optional<QDateTime> decodeClock(const QByteArray& payload)
{
    WireReader r(payload);
    const QDate d = dateOf(quint32(r.number(4)));
    const QTime t = timeOf(quint32(r.number(4)));
    if (!r.atEnd() || !d.isValid() || !t.isValid())
        return std::nullopt;
    // Built as local time, so both ends must mean the same zone.
    return QDateTime(d, t);
}

QByteArray encodeEventBatch(const EventBatch& batch)
{
    return encodeClock(batch.clock) + encodeEvents(batch.events);
}

std::optional<EventBatch> decodeEventBatch(const QByteArray& payload, QString* why)
{
    // A payload shorter than 8 bytes fails here, because left() then returns only what there is.
    const std::optional<QDateTime> clock = decodeClock(payload.left(8));
    if (!clock) {
        if (why)
            *why = QStringLiteral("no controller clock");
        return std::nullopt;
    }
    std::optional<QList<CardEvent>> events = decodeEvents(payload.mid(8), why);
    if (!events)
        return std::nullopt;
    return EventBatch{*clock, std::move(*events)};
}

QByteArray encodeCallRequest(const CallRequest& request)
{
    const QByteArray text = textBytes(request.text);
    QByteArray out;
    put(out, quint8(request.op), 1);
    // Signed numbers travel as their 32-bit pattern: -1 is written FF FF FF FF and cast back to -1
    // by the decoder.
    put(out, quint32(request.address), 4);
    put(out, quint32(request.a), 4);
    put(out, quint32(request.b), 4);
    put(out, quint64(text.size()), 2);
    out.append(text);
    return out;
}

std::optional<CallRequest> decodeCallRequest(const QByteArray& payload)
{
    WireReader r(payload);
    CallRequest q;
    q.op = int(r.number(1));
    q.address = qint32(quint32(r.number(4)));
    q.a = qint32(quint32(r.number(4)));
    q.b = qint32(quint32(r.number(4)));
    const std::optional<QString> text = readText(r);
    // Address -1 is allowed, as the calls not aimed at one device use it. The op is handed on as
    // read, without comparing it with DoorOp.
    if (!text || !r.atEnd() || q.address < -1 || q.address > kMaxCallAddress)
        return std::nullopt;
    q.text = *text;
    return q;
}

QByteArray encodeCallReply(const CallReply& reply)
{
    const QByteArray text = textBytes(reply.text);
    QByteArray out;
    put(out, quint32(reply.result), 4);
    put(out, quint32(reply.out), 4);
    put(out, quint64(text.size()), 2);
    out.append(text);
    return out;
}

std::optional<CallReply> decodeCallReply(const QByteArray& payload)
{
    WireReader r(payload);
    CallReply p;
    p.result = qint32(quint32(r.number(4)));
    p.out = qint32(quint32(r.number(4)));
    const std::optional<QString> text = readText(r);
    // The result is not checked for range, so negative ones pass through to the caller.
    if (!text || !r.atEnd())
        return std::nullopt;
    p.text = *text;
    return p;
}

QByteArray encodeResult(qint32 result)
{
    QByteArray out;
    put(out, quint32(result), 4);
    return out;
}

std::optional<qint32> decodeResult(const QByteArray& payload)
{
    WireReader r(payload);
    const qint32 v = qint32(quint32(r.number(4)));
    // A short payload reads as 0, so without this check it would look like a real result of 0.
    if (!r.atEnd())
        return std::nullopt;
    return v;
}

} // namespace korvane::gate
