// The attendance terminals (fingerprint time clocks with card readers): one object per
// window connection, linked over a serial port or the network, with the clock, clear,
// restart, counter, log-reading and user-writing commands the terminal windows use. Every
// command names the machine it addresses and answers true or false; a link that breaks
// in the middle of reading raises AttendanceTerminalError.
//
// No maker's protocol is built in. The backend is chosen in [Devices] of Korvane.ini:
//
//   [Devices]
//   AttendanceTerminal=sim          ; sim: the simulated terminals; none (default): none answers
//   AttendanceSimFile=SimTerminals.json   ; the simulated terminals, beside the program
//   AttendanceTerminalCom1=/dev/ttyS0     ; the device behind serial port 1 (any number;
//                                         ; default /dev/ttyS<n-1>)
//
// The simulation file holds the terminals by link ("serial:/dev/ttyS0" with its machine
// number, or "tcp:192.168.1.201:4370"), each with its users, punch records (the time text
// as the terminal gives it, bad ones too), counters, a clock offset and a failure switch
// ("link": nothing answers; "read": reading breaks after the first record; "clear":
// clearing fails). The file is read at every command and written after every change, so
// a demo can edit it by hand and several windows see one terminal.
#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>
#include <stdexcept>

namespace korvane {

class AppContext;

class AttendanceTerminalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ReadDeviceStatus indexes.
enum class TerminalCounter : int {
    Users = 2,
    Fingerprints = 3,
    Records = 6,
    FingerprintCapacity = 7,
    UserCapacity = 8,
    RecordCapacity = 9,
};

class AttendanceTerminal {
public:
    virtual ~AttendanceTerminal() = default;

    // The serial port number that OpenSerialLink opens.
    int CommPort = 0;

    virtual bool OpenSerialLink(int port, int machine, int baudRate) = 0;
    virtual bool OpenTcpLink(const QString& address, int tcpPort) = 0;
    virtual bool SyncDeviceTime(int machine) = 0;
    virtual bool ClearDeviceLogs(int machine) = 0;
    virtual bool ClearDeviceData(int machine) = 0;
    virtual bool RestartDevice(int machine) = 0;
    virtual bool ReadDeviceStatus(int machine, int index, int& value) = 0;
    virtual bool ReadProductModel(int machine, QString& text) = 0;
    virtual bool ReadFirmwareVersion(int machine, QString& text) = 0;
    virtual bool ReadSerialNumber(int machine, QString& text) = 0;
    // Loads every punch record; false when there is nothing to read.
    virtual bool LoadDeviceLogs(int machine) = 0;
    // The next loaded record; false after the last.
    virtual bool NextDeviceLog(int machine, qint64& enrollNumber, QString& timeText,
                               int& verifyMode, int& inOutMode) = 0;
    // The card that the next user written takes.
    virtual bool SetCardForNextUser(int index, qint64 cardNumber) = 0;
    virtual bool WriteDeviceUser(int machine, qint64 enrollNumber, const QString& name,
                                 const QString& password, int privilege, bool enabled) = 0;
};

// A new terminal object for one window, of the configured backend.
std::unique_ptr<AttendanceTerminal> createAttendanceTerminal(AppContext& ctx);
// The whole number of a stored serial port ("COM12" -> 12); 0 for anything else.
int SerialPortNumber(const QString& comNumber);
// The device path behind a serial port number, from [Devices].
QString SerialPortDevice(AppContext& ctx, int port);

// The simulated terminals of one file.
class SimulatedTerminals {
public:
    explicit SimulatedTerminals(QString file);

    QString file() const { return m_file; }
    // Link keys as the file holds them.
    static QString serialLink(const QString& device) { return QStringLiteral("serial:") + device; }
    static QString tcpLink(const QString& address, int port);

    // The terminal of a link (with its machine number for a serial one); empty when none.
    QJsonObject terminal(const QString& link) const;
    // Adds or replaces the terminal of the object's "link" (and "machine").
    void putTerminal(const QJsonObject& terminal);
    // A new terminal with factory counters and no users or records.
    static QJsonObject newTerminal(const QString& link, int machine, const QString& serial);
    static void addUser(QJsonObject& terminal, qint64 enroll, const QString& name, qint64 card);
    static void addRecord(QJsonObject& terminal, qint64 enroll, const QString& timeText);

    QJsonObject read() const;
    void write(const QJsonObject& all) const;

private:
    QString m_file;
};

std::unique_ptr<AttendanceTerminal> createSimulatedTerminal(AppContext& ctx, const QString& file);
std::unique_ptr<AttendanceTerminal> createNoTerminal();

} // namespace korvane
