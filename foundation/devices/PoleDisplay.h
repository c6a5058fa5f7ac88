// The customer pole display on a serial port: the checkout shows the amount due on it.
// One display model is driven ("DIYPOSPDLED8"); for any other model every operation
// reports success and sends nothing. The port itself is a backend behind
// PoleDisplayDriver, chosen in [Devices] of Korvane.ini:
//
//   [Devices]
//   PoleDisplay=serial      ; serial (default): Qt SerialPort; sim: records the bytes; none
//   PoleDisplayCom1=/dev/ttyS0     ; the device behind port 1 (…Com4); default /dev/ttyS<n-1>
//   PoleDisplayTimeoutMs=300       ; the longest a send may hold the checkout
//
// A display that is unplugged or stalls never holds the checkout: every write is bounded
// by the timeout and fails then; failures are logged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace korvane {

class PoleDisplayDriver {
public:
    virtual ~PoleDisplayDriver() = default;
    // Port 1..4 at the baud rate; true when the port was opened.
    virtual bool init(int port, int baud) = 0;
    virtual bool reset() = 0;
    // True when every byte left within the timeout.
    virtual bool send(const QByteArray& bytes) = 0;
};

// The one model the display operations drive.
inline constexpr const char* PoleDisplayModel = "DIYPOSPDLED8";
inline constexpr int PoleDisplayBaud = 2400;

// "com1".."com4" -> 1..4, as stored (lower case); anything else, "COM2" included, 1.
int PoleDisplayPortNumber(const QString& port);

// The operations of the checkout. None raises: a driver fault is logged and reported as
// failure.
bool PoleDisplayOpen(PoleDisplayDriver& driver, const QString& port, const QString& model);
bool PoleDisplayClear(PoleDisplayDriver& driver, const QString& model);
bool PoleDisplayShow(PoleDisplayDriver& driver, const QString& model, const QString& lamp,
                     const QString& text);
// ESC 's' lamp, then ESC 'Q' 'A' text CR, one send each; the second send's result.
bool PoleDisplaySend(PoleDisplayDriver& driver, const QString& lamp, const QString& text);

// Qt SerialPort, 8N1 without flow control. devices[i] is the device of port i+1.
class SerialPoleDisplay : public PoleDisplayDriver {
public:
    SerialPoleDisplay(QList<QString> devices, int timeoutMs);
    ~SerialPoleDisplay() override;
    bool init(int port, int baud) override;
    bool reset() override;
    bool send(const QByteArray& bytes) override;

private:
    struct Port;
    QList<QString> m_devices;
    int m_timeoutMs;
    std::unique_ptr<Port> m_port;
};

// Records what the program asked of the display.
class SimulatedPoleDisplay : public PoleDisplayDriver {
public:
    bool connected = true;
    int openedPort = 0, openedBaud = 0, resets = 0;
    QList<QByteArray> sent;
    bool init(int port, int baud) override;
    bool reset() override;
    bool send(const QByteArray& bytes) override;
};

std::unique_ptr<PoleDisplayDriver> createNoPoleDisplay();

} // namespace korvane
