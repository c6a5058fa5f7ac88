/*
 * Drives a customer display over a serial port through an exchangeable driver. Opening, clearing
 * and showing first check the model and then call the driver inside guarded(), which turns an
 * exception into a logged false. PoleDisplaySend builds the escape sequences and makes no model
 * check. The serial backend needs a successful init before it can send, and reset gives the port
 * up, so another init has to follow it.
 */
#include "PoleDisplay.h"

#include "DeviceErrors.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QStringEncoder>

namespace korvane {

namespace {

bool drivenModel(const QString& model)
{
    return model == QLatin1String(PoleDisplayModel);
}

// The display takes the text in the desks' code page.
QByteArray displayBytes(const QString& text)
{
    // The conversion runs when the result becomes a QByteArray, so hasError() can only be asked
    // afterwards. On an error the text goes out as Latin-1 instead.
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? text.toLatin1() : bytes;
}

class NoPoleDisplay : public PoleDisplayDriver {
public:
    bool init(int, int) override { return false; }
    bool reset() override { return false; }
    bool send(const QByteArray&) override { return false; }
};

// Only exceptions are logged here; a plain false from the driver is passed through without a
// message.
template <typename F>
bool guarded(const char* doing, F&& f)
{
    try {
        return f();
    } catch (...) {
        LogDeviceFailure(QString::fromLatin1(doing));
        return false;
    }
}

} // namespace

int PoleDisplayPortNumber(const QString& port)
{
    for (int n = 1; n <= 4; ++n) {
        if (port == QStringLiteral("com%1").arg(n))
            return n;
    }
    return 1;
}

bool PoleDisplayOpen(PoleDisplayDriver& driver, const QString& port, const QString& model)
{
    if (!drivenModel(model))
        return true;
    return guarded("opening the pole display",
                   [&] { return driver.init(PoleDisplayPortNumber(port), PoleDisplayBaud); });
}

bool PoleDisplayClear(PoleDisplayDriver& driver, const QString& model)
{
    if (!drivenModel(model))
        return true;
    return guarded("resetting the pole display", [&] { return driver.reset(); });
}

bool PoleDisplayShow(PoleDisplayDriver& driver, const QString& model, const QString& lamp,
                     const QString& text)
{
    // The model is checked here and not in PoleDisplaySend, so a direct call of that function
    // reaches the driver whatever the model.
    if (!drivenModel(model))
        return true;
    return PoleDisplaySend(driver, lamp, text);
}

bool PoleDisplaySend(PoleDisplayDriver& driver, const QString& lamp, const QString& text)
{
    return guarded("sending to the pole display", [&] {
        // The text is sent even if the lamp failed. Each send has its own time limit, so with 300
        // ms the two can take about 600 ms together. The \x1b escape ends before s and Q because
        // they are not hex digits; a letter from a to f in that place would be read as part of the
        // number.
        driver.send(QByteArray("\x1bs") + displayBytes(lamp));
        return driver.send(QByteArray("\x1bQA") + displayBytes(text) + '\r');
    });
}

struct SerialPoleDisplay::Port {
    QSerialPort serial;
};

SerialPoleDisplay::SerialPoleDisplay(QList<QString> devices, int timeoutMs)
    : m_devices(std::move(devices)), m_timeoutMs(timeoutMs)
{
}

// Defined here because deleting the unique_ptr needs the complete Port, which the header only
// declares.
SerialPoleDisplay::~SerialPoleDisplay() = default;

bool SerialPoleDisplay::init(int port, int baud)
{
    // The old port is closed first, so the same device can be opened again; if init then fails, no
    // port is left and send returns false.
    m_port.reset();
    if (port < 1 || port > m_devices.size())
        return false;
    auto p = std::make_unique<Port>();
    p->serial.setPortName(m_devices.at(port - 1));
    if (!p->serial.open(QIODevice::ReadWrite)) {
        qCWarning(lcDeviceError, "pole display port %s: %s", qPrintable(m_devices.at(port - 1)),
                  qPrintable(p->serial.errorString()));
        return false;
    }
    p->serial.setBaudRate(baud);
    p->serial.setDataBits(QSerialPort::Data8);
    p->serial.setParity(QSerialPort::NoParity);
    p->serial.setStopBits(QSerialPort::OneStop);
    p->serial.setFlowControl(QSerialPort::NoFlowControl);
    // Handed over only after the settings are made, so send never sees a half-prepared port.
    m_port = std::move(p);
    return true;
}

bool SerialPoleDisplay::reset()
{
    if (!m_port)
        return false;
    // ESC @ initialises the display; the port is given up with it.
    const bool sent = send(QByteArray("\x1b@"));
    // Given up even when the send failed.
    m_port.reset();
    return sent;
}

bool SerialPoleDisplay::send(const QByteArray& bytes)
{
    if (!m_port)
        return false;
    QSerialPort& s = m_port->serial;
    // write() only queues the bytes; the loop below waits until they have left.
    if (s.write(bytes) != bytes.size()) {
        qCWarning(lcDeviceError, "pole display write: %s", qPrintable(s.errorString()));
        s.clear(QSerialPort::Output);
        return false;
    }
    // One deadline covers the whole loop. If a first wait used 120 of 300 ms, the next gets at
    // most 180, so a display that takes bytes slowly cannot stretch the total.
    const QDeadlineTimer deadline(m_timeoutMs);
    while (s.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !s.waitForBytesWritten(int(deadline.remainingTime()))) {
            // Whatever is still queued is dropped: the next amount replaces it anyway.
            qCWarning(lcDeviceError, "pole display did not take %lld bytes within %d ms: %s",
                      qlonglong(s.bytesToWrite()), m_timeoutMs, qPrintable(s.errorString()));
            s.clear(QSerialPort::Output);
            return false;
        }
    }
    return true;
}

// The request is noted even while connected is false, whereas send notes bytes only while it is
// true.
bool SimulatedPoleDisplay::init(int port, int baud)
{
    openedPort = port;
    openedBaud = baud;
    return connected;
}

bool SimulatedPoleDisplay::reset()
{
    ++resets;
    return connected;
}

bool SimulatedPoleDisplay::send(const QByteArray& bytes)
{
    if (!connected)
        return false;
    sent.append(bytes);
    return true;
}

std::unique_ptr<PoleDisplayDriver> createNoPoleDisplay()
{
    return std::make_unique<NoPoleDisplay>();
}

} // namespace korvane
