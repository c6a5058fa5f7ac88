/*
 * Carries out door-controller operations as blocking request and answer pairs over a TCP socket or
 * a serial port. DV2000_Ini_COM has to succeed first: it opens the device the endpoint names and
 * completes the handshake. After that an operation encodes its payload and passes it to
 * transact(), which sends one request and leaves awaitAnswer() to feed incoming bytes to the
 * ClientLink until the answer or the deadline. Errors come back as a plain failure value with the
 * reason in lastError(); some of them also close the line.
 */
#include "LinkDoorController.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QTcpSocket>
#include <stdexcept>

namespace korvane::gate {

LinkDoorController::LinkDoorController(PortSettings settings)
    : now([] { return QDateTime::currentDateTime(); }), m_settings(std::move(settings))
{
}

LinkDoorController::~LinkDoorController() = default;

// The false result lets callers write "return fail(...), 0": the comma operator drops it and
// returns their own failure value.
bool LinkDoorController::fail(const QString& why)
{
    setLastError(why);
    qCWarning(lcGateLink, "%s", qPrintable(why));
    return false;
}

int LinkDoorController::DV2000_Close_COM()
{
    if (m_device)
        m_device->close();
    m_device.reset();
    // The session nonces and request numbers belong to this connection, so the client goes with
    // the device.
    m_client.reset();
    return 1;
}

bool LinkDoorController::isOpen() const
{
    return m_device && m_device->isOpen() && m_client && m_client->established();
}

void LinkDoorController::lose(const QString& why)
{
    DV2000_Close_COM();
    fail(why);
}

int LinkDoorController::DV2000_Ini_COM(int& port, bool)
{
    DV2000_Close_COM();
    m_link = m_settings(port);
    if (!m_link.key.isValid())
        return fail(QStringLiteral("no link key for the door controllers ([Gate] LinkKey)")), 0;
    const QString endpoint = m_link.endpoint;
    if (endpoint.startsWith(u"tcp:")) {
        // The last colon splits host from port: in tcp:gate1:4001 it is at 9, so the host is the 5
        // characters from 4. Without a port the only colon is at 3, and with an empty host the
        // last is at 4; both are refused below.
        const int colon = int(endpoint.lastIndexOf(u':'));
        bool ok = false;
        const int tcpPort = endpoint.mid(colon + 1).toInt(&ok);
        const QString host = endpoint.mid(4, colon - 4);
        if (colon <= 4 || !ok || tcpPort <= 0 || tcpPort > 65535)
            return fail(QStringLiteral("bad door-controller endpoint %1").arg(endpoint)), 0;
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(host, quint16(tcpPort));
        if (!socket->waitForConnected(m_link.timeoutMs))
            return fail(QStringLiteral("door controller at %1: %2").arg(endpoint, socket->errorString())), 0;
        // Sends small request frames at once instead of holding them back to be merged.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_device = std::move(socket);
    } else if (endpoint.startsWith(u"serial:")) {
        QStringList parts = endpoint.mid(7).split(u':');
        auto serial = std::make_unique<QSerialPort>(parts.value(0));
        bool ok = true;
        const int baud = parts.size() > 1 ? parts[1].toInt(&ok) : 9600;
        if (!ok || baud <= 0)
            return fail(QStringLiteral("bad door-controller endpoint %1").arg(endpoint)), 0;
        serial->setBaudRate(baud);
        if (!serial->open(QIODevice::ReadWrite))
            return fail(QStringLiteral("door controller at %1: %2").arg(endpoint, serial->errorString())), 0;
        m_device = std::move(serial);
    } else {
        return fail(QStringLiteral("port com%1 leads to no door controller ([Gate] com%1)").arg(port)), 0;
    }
    m_client = std::make_unique<ClientLink>(m_link.key);
    if (!handshake()) {
        const QString why = lastError();
        DV2000_Close_COM();
        setLastError(why);
        return 0;
    }
    return 1;
}

bool LinkDoorController::handshake()
{
    try {
        m_device->write(m_client->hello());
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // The welcome is awaited like an answer, and only its arrival matters. lastError() is read for
    // the message before fail() replaces it.
    if (!awaitAnswer())
        return fail(QStringLiteral("door controller at %1 did not complete the handshake: %2")
                        .arg(m_link.endpoint, lastError()));
    return true;
}

std::optional<Frame> LinkDoorController::transact(FrameType type, const QByteArray& payload)
{
    if (!isOpen())
        return fail(QStringLiteral("door-controller port not open")), std::nullopt;
    try {
        m_device->write(m_client->request(type, payload));
    } catch (const std::overflow_error& e) {
        // With no request numbers left the session cannot go on, so the line is closed; a payload
        // too long is refused before anything is sent and leaves it open.
        lose(QString::fromUtf8(e.what()));
        return std::nullopt;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what())), std::nullopt;
    }
    return awaitAnswer();
}

std::optional<Frame> LinkDoorController::awaitAnswer()
{
    // One deadline covers sending and receiving: with 1000 ms, a write that takes 300 leaves 700
    // for the answer, and bytes that are no answer do not extend it.
    QDeadlineTimer deadline(m_link.timeoutMs);
    auto* socket = qobject_cast<QTcpSocket*>(m_device.get());
    auto lineLost = [&] {
        // lose() destroys the device, so after a true result socket dangles and the caller has to
        // return at once.
        if (socket && socket->state() != QAbstractSocket::ConnectedState)
            return lose(QStringLiteral("door controller closed the line")), true;
        if (auto* serial = qobject_cast<QSerialPort*>(m_device.get());
            serial && serial->error() == QSerialPort::ResourceError)
            return lose(QStringLiteral("door-controller line failed: %1")
                            .arg(serial->errorString())),
                   true;
        return false;
    };
    while (m_device->bytesToWrite() > 0) {
        if (deadline.hasExpired() ||
            !m_device->waitForBytesWritten(int(deadline.remainingTime()))) {
            if (lineLost())
                return std::nullopt;
            return fail(QStringLiteral("door controller takes no data")), std::nullopt;
        }
    }
    for (;;) {
        if (std::optional<Frame> f = m_client->answer())
            return f;
        if (deadline.hasExpired())
            return fail(QStringLiteral("door controller did not answer within %1 ms")
                            .arg(m_link.timeoutMs)),
                   std::nullopt;
        // waitForReadyRead() waits for new data, so bytes already buffered are read first rather
        // than left until the timeout.
        if (m_device->bytesAvailable() == 0 &&
            !m_device->waitForReadyRead(int(deadline.remainingTime()))) {
            if (lineLost())
                return std::nullopt;
            continue;
        }
        m_client->feed(m_device->read(kMaxFrameSize));
    }
}

int LinkDoorController::SaveBufferToValues()
{
    // Cleared first, so a failed read (-1) leaves no events of an earlier one; an empty batch
    // gives 0.
    setEvents({});
    const std::optional<Frame> f = transact(FrameType::ReadEvents, {});
    if (!f)
        return -1;
    QString why;
    std::optional<EventBatch> batch = decodeEventBatch(f->payload, &why);
    if (!batch)
        return fail(QStringLiteral("dropped a bad event batch from the door controller: ") + why),
               -1;
    const int n = int(batch->events.size());
    setEvents(std::move(batch->events), batch->clock);
    return n;
}

int LinkDoorController::DV2000_Write_SysTime(int)
{
    const std::optional<Frame> f = transact(FrameType::WriteClock, encodeClock(now()));
    if (!f)
        return 0;
    const std::optional<qint32> r = decodeResult(f->payload);
    if (!r)
        return fail(QStringLiteral("dropped a bad clock answer from the door controller")), 0;
    return *r;
}

// A failure at any step returns a default CallReply, whose result is 0, with the reason in
// lastError().
CallReply LinkDoorController::call(const CallRequest& request)
{
    QByteArray payload;
    try {
        payload = encodeCallRequest(request);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return {};
    }
    const std::optional<Frame> f = transact(FrameType::Call, payload);
    if (!f)
        return {};
    std::optional<CallReply> r = decodeCallReply(f->payload);
    if (!r) {
        fail(QStringLiteral("dropped a bad answer from the door controller"));
        return {};
    }
    return *r;
}

} // namespace korvane::gate
