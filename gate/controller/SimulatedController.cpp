#include "SimulatedController.h"

#include "DoorController.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace korvane::gate {

SimulatedController::SimulatedController() = default;

void SimulatedController::presentCard(quint64 card, int code, int address)
{
    QMutexLocker lock(&m_mutex);
    const QDateTime at = QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
    CardEvent e{code, address, 1, card, at.time(), at.date()};
    if (m_buffer.size() >= kBufferLimit)
        m_buffer.removeFirst();
    m_buffer.append(e);
    if (m_records.size() >= kBufferLimit)
        m_records.removeFirst();
    m_records.append(QStringLiteral("%1,%2,%3,%4").arg(code).arg(card).arg(at.toString(u"yyyyMMdd"), at.toString(u"HHmmss")));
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

QDateTime SimulatedController::clock() const
{
    QMutexLocker lock(&m_mutex);
    return QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
}

Frame SimulatedController::answer(const Frame& request)
{
    Frame reply{quint8(request.type | quint8(FrameType::Response)), request.seq, {}};
    switch (FrameType(request.type)) {
    case FrameType::ReadEvents: {
        QMutexLocker lock(&m_mutex);
        const int n = int(qMin<qsizetype>(m_buffer.size(), kMaxEventsPerBatch));
        reply.payload = encodeEvents(m_buffer.mid(0, n));
        m_buffer.remove(0, n);
        return reply;
    }
    case FrameType::WriteClock: {
        const std::optional<QDateTime> at = decodeClock(request.payload);
        QMutexLocker lock(&m_mutex);
        if (at) {
            m_clockOffsetMs = QDateTime::currentDateTime().msecsTo(*at);
            ++m_clockWrites;
        }
        reply.payload = encodeResult(at ? 1 : 0);
        return reply;
    }
    case FrameType::Call: {
        const std::optional<CallRequest> q = decodeCallRequest(request.payload);
        if (!q)
            return {};
        QMutexLocker lock(&m_mutex);
        reply.payload = encodeCallReply(call(*q));
        return reply;
    }
    default:
        return {};
    }
}

CallReply SimulatedController::call(const CallRequest& q)
{
    const bool known = q.address < 0 || m_addresses.contains(q.address);
    if (!known)
        return {};
    const QDateTime clock = QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
    auto rows = [&q] { return q.text.isEmpty() ? QStringList() : q.text.split(u'\n'); };
    switch (DoorOp(q.op)) {
    case DoorOp::ResetEqupt:
    case DoorOp::CloseFireBuzzer:
    case DoorOp::IniSmst:
    case DoorOp::StartTimeAlarm2046:
    case DoorOp::StartDoorAlarm2046:
        return {1, 0, {}};
    case DoorOp::ClearAddr:
        m_addresses = {0};
        return {1, 0, {}};
    case DoorOp::SearchEquptEx:
        return {int(m_addresses.size()), 0, {}};
    case DoorOp::WriteAddr: {
        bool ok = false;
        const int next = q.text.toInt(&ok);
        if (!ok || next < 0 || next > kMaxDeviceAddress)
            return {};
        m_addresses.removeAll(q.address);
        if (!m_addresses.contains(next))
            m_addresses.append(next);
        return {1, 0, {}};
    }
    case DoorOp::FormatEqupt1:
    case DoorOp::Format2046:
        m_cards.clear();
        m_records.clear();
        m_timeGroups.clear();
        return {1, 0, {}};
    case DoorOp::SetOverTime:
        m_overTime = q.a;
        return {1, 0, {}};
    case DoorOp::ReadSysTime:
        return {1, 0, clock.toString(u"yyyy-MM-dd HH:mm:ss")};
    case DoorOp::GetDoorState:
        return {1, 0, m_doorOpen ? QStringLiteral("open") : QStringLiteral("closed")};
    case DoorOp::OpenDoor:
    case DoorOp::OpenLockDoor:
        m_doorOpen = true;
        return {1, 0, {}};
    case DoorOp::StartWatch:
    case DoorOp::CloseWatch:
        m_watching = DoorOp(q.op) == DoorOp::StartWatch;
        return {1, 0, {}};
    case DoorOp::ReadSysRecordEx:
    case DoorOp::Read2046SysRecordEx: {
        const int want = q.a > 0 ? q.a : int(m_records.size());
        QStringList out = m_records.mid(0, want);
        if (q.b)
            m_records.remove(0, out.size());
        return {1, 0, out.join(u'\n')};
    }
    case DoorOp::GetRecordCount:
    case DoorOp::Get2046RecordCount:
        return {int(m_records.size()) + 1, 0, {}}; // above 0 also when empty
    case DoorOp::ReadNewRecord2046: {
        if (m_records.isEmpty())
            return {1, 0, {}};
        const QString r = m_records.takeFirst();
        return {1, int(m_records.size()), r};
    }
    case DoorOp::GetFileProperty2046:
        return {1, 0, QStringLiteral("%1,%2").arg(q.a).arg(m_cards.size())};
    case DoorOp::GetIndexData2046:
        return {1, q.b + 1, m_cards.value(q.b)};
    case DoorOp::WriteLockPortEx:
    case DoorOp::Write2046LockPortEx:
    case DoorOp::WriteHolidayEx:
    case DoorOp::Write2046HolidayEx:
    case DoorOp::WriteSmstEx:
    case DoorOp::Write2046SmstEx:
        m_staged[q.op] = q.text;
        return {1, 0, {}};
    case DoorOp::WriteWtptEx:
    case DoorOp::Write2046WtptEx:
        for (const QString& row : rows()) {
            const int comma = int(row.indexOf(u',', row.indexOf(u',') + 1));
            if (comma > 0)
                m_timeGroups[row.left(comma)] = row.mid(comma + 1);
        }
        return {1, 0, {}};
    case DoorOp::Read2046WtptEx: {
        QStringList out;
        for (auto it = m_timeGroups.cbegin(); it != m_timeGroups.cend(); ++it)
            out.append(it.key() + u',' + it.value());
        return {1, 0, out.join(u'\n')};
    }
    case DoorOp::WriteUserCardEx:
    case DoorOp::Write2046UserCardEx:
        m_cards = rows();
        return {1, 0, {}};
    case DoorOp::AddSingleCard2046:
        if (q.text.isEmpty())
            return {};
        if (!m_cards.contains(q.text))
            m_cards.append(q.text);
        return {1, 0, q.text};
    case DoorOp::DeleteCardPower2046:
        return {m_cards.removeAll(q.text) > 0 ? 1 : 0, 0, q.text};
    case DoorOp::SelectCardPower2046:
        return m_cards.contains(q.text) ? CallReply{1, 0, q.text} : CallReply{};
    case DoorOp::WriteEquptSysInfo2046:
        m_staged[q.op] = q.text;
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
    auto reader = std::make_shared<FrameReader>(m_key);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, reader] {
        reader->feed(socket->readAll());
        while (std::optional<Frame> f = reader->next()) {
            if (m_controller.stalled())
                continue;
            if (m_controller.garbage()) {
                QByteArray junk(64, Qt::Uninitialized);
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(junk.data()), 16);
                socket->write(junk);
                continue;
            }
            const Frame reply = m_controller.answer(*f);
            if (reply.type != 0)
                socket->write(encodeFrame(reply, m_key));
        }
    });
}

} // namespace korvane::gate
