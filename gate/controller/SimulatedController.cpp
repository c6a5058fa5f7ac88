/*
 * Plays a door controller in memory and serves it over TCP. SimulatorServer gives each connection
 * a ControllerLink, which yields the requests to carry out, and passes them to
 * SimulatedController::answer(). That handles event reads and clock writes itself and hands device
 * operations to call(). Other code can meanwhile present cards, plant failures and inspect counts,
 * so the state is guarded by m_mutex; storeRecord(), download(), cardRecord() and call() expect it
 * to be held already. The simulated clock is an offset from the computer's clock.
 */
#include "SimulatedController.h"

#include "DoorController.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cctype>
#include <memory>

namespace korvane::gate {

namespace {
// Pads to at least that many digits but does not cut: 5 in two digits gives 05, 256 gives 100.
QString hex(qint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}
QString hexAscii(const QString& text)
{
    return QString::fromLatin1(text.toLatin1().toHex().toUpper());
}
// Records of one read that fit a call's text, a row a line.
constexpr int kRecordsPerReply = kMaxCallText / 27;
} // namespace

SimulatedController::SimulatedController() : m_devices{{0, hexAscii(QStringLiteral("SN000001"))}} {}

// A card goes into two separate stores: m_buffer, which ReadEvents empties, and m_records, which
// the record calls read. Both entries carry the simulated clock's time.
void SimulatedController::presentCard(quint64 card, int code, int address, int secondsAgo)
{
    QMutexLocker lock(&m_mutex);
    const QDateTime at =
        QDateTime::currentDateTime().addMSecs(m_clockOffsetMs).addSecs(-secondsAgo);
    CardEvent e{code, address, 1, card, at.time(), at.date()};
    if (m_buffer.size() >= kBufferLimit)
        m_buffer.removeFirst();
    m_buffer.append(e);
    // Code 5 and card 4660 give 05, twelve clock digits with seconds first and year last, 00001234
    // and 0001, 26 characters in all. The record keeps the low 32 bits of the card; the event
    // keeps all 64.
    storeRecord(hex(code & 0xff, 2) + at.toString(u"ssmmHHddMMyy") + hex(card & 0xffffffffu, 8) + hex(1, 4));
}

// m_newFrom is the index of the first unread record. Dropping the oldest shifts the rest down, so
// a mark of 3 becomes 2; a mark of 0 means the dropped record was unread, and it counts as lost.
void SimulatedController::storeRecord(const QString& text)
{
    if (m_records.size() >= kBufferLimit) {
        m_records.removeFirst();
        if (m_newFrom > 0)
            --m_newFrom;
        else
            ++m_lost;
    }
    m_records.append(text);
}

void SimulatedController::addRecord(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    storeRecord(text);
}

QStringList SimulatedController::records() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

int SimulatedController::newRecords() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_records.size()) - m_newFrom;
}

void SimulatedController::setDevices(const QList<Device>& devices)
{
    QMutexLocker lock(&m_mutex);
    m_devices = devices;
    m_reportedAddress = -1;
}

QList<SimulatedController::Device> SimulatedController::devices() const
{
    QMutexLocker lock(&m_mutex);
    return m_devices;
}

void SimulatedController::setReportedAddress(int value)
{
    QMutexLocker lock(&m_mutex);
    m_reportedAddress = value;
}

// The next calls of this operation, as many as times says, get an empty reply with result 0 and
// are not carried out; callCount() still counts them.
void SimulatedController::failNext(DoorOp op, int times)
{
    QMutexLocker lock(&m_mutex);
    m_failNext[int(op)] = times;
}

void SimulatedController::overrideText(DoorOp op, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_overrides[int(op)] = text;
}

int SimulatedController::callCount(DoorOp op) const
{
    QMutexLocker lock(&m_mutex);
    return m_calls.value(int(op));
}

QStringList SimulatedController::downloaded(DoorOp op) const
{
    QMutexLocker lock(&m_mutex);
    return m_downloads.value(int(op));
}

int SimulatedController::bufferedEvents() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_buffer.size());
}

void SimulatedController::setStalled(bool stalled)
{
    QMutexLocker lock(&m_mutex);
    m_stalled = stalled;
}

bool SimulatedController::stalled() const
{
    QMutexLocker lock(&m_mutex);
    return m_stalled;
}

void SimulatedController::setGarbage(bool garbage)
{
    QMutexLocker lock(&m_mutex);
    m_garbage = garbage;
}

bool SimulatedController::garbage() const
{
    QMutexLocker lock(&m_mutex);
    return m_garbage;
}

int SimulatedController::clockWrites() const
{
    QMutexLocker lock(&m_mutex);
    return m_clockWrites;
}

int SimulatedController::clockRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_clockRequests;
}

void SimulatedController::setClockRefused(bool refused)
{
    QMutexLocker lock(&m_mutex);
    m_clockRefused = refused;
}

QDateTime SimulatedController::clock() const
{
    QMutexLocker lock(&m_mutex);
    return QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
}

Frame SimulatedController::answer(const Frame& request)
{
    // Returning a frame of type 0 instead of this reply tells serve() to send nothing.
    Frame reply{quint8(request.type | quint8(FrameType::Response)), request.seq, {}};
    switch (FrameType(request.type)) {
    case FrameType::ReadEvents: {
        QMutexLocker lock(&m_mutex);
        const int n = int(qMin<qsizetype>(m_buffer.size(), kMaxEventsPerBatch));
        reply.payload = encodeEventBatch(
            {QDateTime::currentDateTime().addMSecs(m_clockOffsetMs), m_buffer.mid(0, n)});
        m_buffer.remove(0, n);
        return reply;
    }
    case FrameType::WriteClock: {
        const std::optional<QDateTime> at = decodeClock(request.payload);
        QMutexLocker lock(&m_mutex);
        ++m_clockRequests;
        const bool taken = at && !m_clockRefused;
        if (taken) {
            // Keeping the difference lets the clock run on: set to 10:00 when the computer reads
            // 9:58, the offset is 120000 ms, and a minute later clock() gives 10:01.
            m_clockOffsetMs = QDateTime::currentDateTime().msecsTo(*at);
            ++m_clockWrites;
        }
        reply.payload = encodeResult(taken ? 1 : 0);
        return reply;
    }
    case FrameType::Call: {
        const std::optional<CallRequest> q = decodeCallRequest(request.payload);
        if (!q)
            return {};
        QMutexLocker lock(&m_mutex);
        CallReply r = call(*q);
        // The override replaces only the text of a successful reply; the operation has already
        // been carried out.
        if (r.result > 0 && m_overrides.contains(q->op))
            r.text = m_overrides.value(q->op);
        reply.payload = encodeCallReply(r);
        return reply;
    }
    default:
        return {};
    }
}

// q.a is the total number of rows and q.b / 16 the number already sent. Five rows in chunks of 3
// and 2 come with b 0 and 48; 48 / 16 is 3, the rows held, so the second chunk is accepted.
// Repeating it fails, as 5 rows are then held. A chunk at 0 clears the list, so a download can
// start again.
CallReply SimulatedController::download(const CallRequest& q)
{
    // split() on an empty text would give one empty row, so that case is made no rows.
    const QStringList rows = q.text.isEmpty() ? QStringList() : q.text.split(u'\n');
    QStringList& list = m_downloads[q.op];
    if (q.b / 16 == 0)
        list.clear();
    if (list.size() != q.b / 16 || list.size() + rows.size() > q.a)
        return {}; // a chunk out of order
    list.append(rows);
    return {1, 0, {}};
}

// The stored single card of that decimal number as the controller returns it, or the
// text of only "F" the controller gives for a card it does not hold.
QString SimulatedController::cardRecord(const QString& card) const
{
    bool ok = false;
    const quint64 wanted = card.toULongLong(&ok);
    for (const QString& t : m_singleCards) {
        if (!ok)
            break;
        if (t.size() == 32 && quint64(DoorController::HexToLong(t.mid(8, 8))) == wanted)
            return t;
        // This form has the number in the eight characters from position 2: in 0100001234F91080
        // they are 00001234.
        if (t.size() >= 16 && t.endsWith(u"F91080") && quint64(DoorController::HexToLong(t.mid(2, 8))) == wanted)
            return t;
        // Here the number lies between the first two and the last eight characters, six of them in
        // a 16-character text.
        if (t.size() >= 16 && quint64(DoorController::HexToLong(t.mid(2, t.size() - 10))) == wanted)
            return t;
    }
    return QString(m_cardRecordLength, u'F');
}

// Runs with m_mutex held by answer(). The call is counted before a planted failure or an unknown
// address can end it, and a planted failure is used up before the address is checked.
CallReply SimulatedController::call(const CallRequest& q)
{
    ++m_calls[q.op];
    if (m_failNext.value(q.op) > 0) {
        --m_failNext[q.op];
        return {};
    }
    // Address 0 reaches the one device on the line; -1 every device.
    auto device = [this](int address) -> Device* {
        for (Device& d : m_devices)
            if (d.address == address || (address == 0 && &d == &m_devices.first()))
                return &d;
        return nullptr;
    };
    if (q.address >= 0 && !device(q.address))
        return {};
    const QDateTime clock = QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
    switch (DoorOp(q.op)) {
    case DoorOp::ResetEqupt: {
        const Device* d = device(qMax(0, q.address));
        if (!d)
            return {};
        return {1, m_reportedAddress >= 0 ? m_reportedAddress : d->address + 256, d->key};
    }
    case DoorOp::CloseFireBuzzer:
    case DoorOp::IniSmst:
    case DoorOp::StartTimeAlarm2046:
    case DoorOp::StartDoorAlarm2046:
        return {1, 0, {}};
    case DoorOp::ClearAddr:
        for (Device& d : m_devices)
            d.address = 0;
        return {1, 0, {}};
    // Only devices at address 0 are listed, so one given an address by WriteAddr drops out of the
    // next search and ClearAddr brings it back.
    case DoorOp::SearchEquptEx: {
        QStringList rows;
        for (const Device& d : m_devices)
            if (d.address == 0)
                rows.append(hexAscii(QStringLiteral("DV-2046 ")) + d.key);
        return {int(rows.size()), 0, rows.join(u'\n')};
    }
    case DoorOp::WriteAddr:
        if (q.a < 1 || q.a > 64999)
            return {};
        for (Device& d : m_devices) {
            if (d.key == q.text) {
                d.address = q.a;
                m_reportedAddress = -1;
                return {1, 0, {}};
            }
        }
        return {};
    case DoorOp::FormatEqupt1:
    case DoorOp::Format2046:
        m_singleCards.clear();
        m_records.clear();
        // The mark indexes m_records and has to go back with it. m_buffer is kept, so ReadEvents
        // still delivers waiting events.
        m_newFrom = 0;
        m_downloads.clear();
        return {1, 0, {}};
    case DoorOp::SetOverTime:
        m_overTime = q.a;
        return {1, 0, {}};
    case DoorOp::ReadSysTime:
        return {1, 0, clock.toString(u"yyyy-MM-dd HH:mm:ss")};
    case DoorOp::GetDoorState:
        return {1, 0, hex(m_doorState, 8)};
    case DoorOp::OpenDoor:
        m_doorState |= 0x0100;
        return {1, 0, {}};
    case DoorOp::OpenLockDoor:
        if (q.a < 1 || q.a > 5)
            return {};
        // Lock 1 sets 0x0100, the same bit as OpenDoor, and lock 3 sets 0x0400; from a state of 0,
        // both together make GetDoorState give 00000500.
        m_doorState |= 0x0100u << (q.a - 1);
        return {1, 0, {}};
    case DoorOp::StartWatch:
    case DoorOp::CloseWatch:
        m_watching = DoorOp(q.op) == DoorOp::StartWatch;
        return {1, 0, {}};
    case DoorOp::ReadSysRecordEx:
    case DoorOp::Read2046SysRecordEx: {
        const int from = q.b ? m_newFrom : 0;
        // A record from presentCard() takes 26 characters and a line break, so 4032 / 27 allows
        // 149 rows in one reply.
        const QStringList out = m_records.mid(from, kRecordsPerReply);
        // A read from the oldest record (b of 0) must not move the mark back and make read records
        // new again.
        m_newFrom = qMax(m_newFrom, from + int(out.size()));
        const int lost = m_lost;
        m_lost = 0;
        return {1, lost, out.join(u'\n')};
    }
    case DoorOp::GetRecordCount:
    case DoorOp::Get2046RecordCount:
        return {int(m_records.size()) - m_newFrom, 0, {}};
    case DoorOp::ReadNewRecord2046: {
        if (m_newFrom >= m_records.size())
            return {1, -1, {}};
        const QString r = m_records.at(m_newFrom++);
        // The number is what remains after this record: three unread give 2, 1 and 0, then -1 with
        // an empty text once none is left.
        return {1, int(m_records.size()) - m_newFrom, r};
    }
    case DoorOp::GetFileProperty2046: {
        const int total = int(m_records.size());
        return {1, 0,
                hex(q.a, 2) + hex(kBufferLimit, 6) + clock.toString(u"yyMMddHHmmss") + hex(total, 6) +
                    hex(total - m_newFrom, 6) + hex(m_newFrom, 6) + hex(total, 6)};
    }
    case DoorOp::GetIndexData2046:
        // b counts from 1, and reading by index leaves the unread mark alone.
        if (q.b < 1 || q.b > m_records.size())
            return {};
        return {1, q.b, m_records.at(q.b - 1)};
    case DoorOp::WriteLockPortEx:
    case DoorOp::Write2046LockPortEx:
    case DoorOp::WriteHolidayEx:
    case DoorOp::Write2046HolidayEx:
    case DoorOp::WriteSmstEx:
    case DoorOp::Write2046SmstEx:
    case DoorOp::WriteWtptEx:
    case DoorOp::Write2046WtptEx:
    case DoorOp::WriteUserCardEx:
    case DoorOp::Write2046UserCardEx:
        return download(q);
    case DoorOp::Read2046WtptEx: {
        QMap<QString, QString> texts;
        for (QStringList rows : {m_downloads.value(int(DoorOp::WriteWtptEx)), m_downloads.value(int(DoorOp::Write2046WtptEx))})
            for (const QString& row : rows) {
                // The second comma ends the key: 2,3,ABCD is stored as ABCD under 2,3. Rows with
                // fewer than two commas are skipped, and a later row replaces an earlier one with
                // the same key.
                const int comma = int(row.indexOf(u',', row.indexOf(u',') + 1));
                if (comma > 0)
                    texts[row.left(comma)] = row.mid(comma + 1);
            }
        QStringList out;
        for (int g = 0; g < 8; ++g)
            for (int t = 1; t < 8; ++t)
                out.append(texts.value(QStringLiteral("%1,%2").arg(g).arg(t), QString(32, u'0')));
        return {1, 0, out.join(u'\n')};
    }
    case DoorOp::AddSingleCard2046:
        if (q.text.size() < 16 || q.text.size() > 32 ||
            !std::all_of(q.text.cbegin(), q.text.cend(), [](QChar c) { return isxdigit(c.unicode()) && c.unicode() < 128; }))
            return {};
        m_cardRecordLength = q.text.size() == 32 ? 32 : 16;
        if (!m_singleCards.contains(q.text))
            m_singleCards.append(q.text);
        return {1, 0, q.text};
    case DoorOp::DeleteCardPower2046: {
        const QString r = cardRecord(q.text);
        return {m_singleCards.removeAll(r) > 0 ? 1 : 0, 0, q.text};
    }
    case DoorOp::SelectCardPower2046:
        // The result is 1 even for a card not held; the text of F tells the difference.
        return {1, 0, cardRecord(q.text)};
    case DoorOp::WriteEquptSysInfo2046:
        m_downloads[q.op] = {QStringLiteral("%1,%2").arg(q.a).arg(q.text)};
        return {1, 0, {}};
    }
    return {};
}

SimulatorServer::SimulatorServer(SimulatedController& controller, const LinkKey& key, QObject* parent)
    : QObject(parent), m_controller(controller), m_key(key), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server->nextPendingConnection())
            serve(s);
    });
}

bool SimulatorServer::listen(const QString& host, quint16 port)
{
    // Port 0 lets the system choose a free port, which port() then reports.
    return m_server->listen(QHostAddress(host), port);
}

quint16 SimulatorServer::port() const
{
    return m_server->serverPort();
}

QString SimulatorServer::endpoint() const
{
    return QStringLiteral("tcp:%1:%2").arg(m_server->serverAddress().toString()).arg(port());
}

void SimulatorServer::serve(QTcpSocket* socket)
{
    // Each connection has its own session: what was said on another one is refused here.
    auto link = std::make_shared<ControllerLink>(m_key);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, link] {
        // One read may bring part of a frame or several; the loop ends when next() has no more
        // requests, and an unfinished frame waits in the link.
        link->feed(socket->readAll());
        for (;;) {
            QByteArray welcome;
            const int refusedBefore = link->refused();
            std::optional<Frame> f = link->next(welcome);
            m_refused.fetchAndAddRelaxed(link->refused() - refusedBefore);
            // A stalled controller withholds the welcome too, so a new connection fails its
            // handshake by timeout.
            if (!welcome.isEmpty() && !m_controller.stalled())
                socket->write(welcome);
            if (!f)
                break;
            // Requests that arrive during a stall are taken and discarded, so they are not carried
            // out when it ends.
            if (m_controller.stalled())
                continue;
            if (m_controller.garbage()) {
                QByteArray junk(64, Qt::Uninitialized);
                // 16 numbers of 4 bytes fill the 64 bytes exactly. The request is not carried out,
                // so events it asked for stay buffered.
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(junk.data()), 16);
                socket->write(junk);
                continue;
            }
            const Frame reply = m_controller.answer(*f);
            if (reply.type != 0)
                socket->write(link->reply(reply));
        }
    });
}

} // namespace korvane::gate
