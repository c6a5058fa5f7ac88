// The rewritable visual-card device on a serial port, as the member-card windows drive
// it: open the port, issue numbered commands, wait while the device reports itself busy
// (State 3), read what it received (RxString), close. The windows' calling orders are the
// functions at the end; the device itself is a backend behind VisualCardDriver (the
// simulated one below; [Devices] VisualCard=sim, anything else: no device answers).
//
// Simulated card, in the simulation's card file (SimDevices.ini):
//   [VisualCard]  Present=y  CardCode=80001234  Printed=<last text printed>
#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>

namespace korvane {

class AppContext;

class VisualCardDriver {
public:
    virtual ~VisualCardDriver() = default;
    // Port 1..4; false when the port cannot be opened.
    virtual bool open(int port) = 0;
    // Starts a command: 95 reset, 34 read the card number, 71 eject ("1"), 65 print text.
    virtual void command(int code, const QString& text) = 0;
    // 3 while the device works on the last command.
    virtual int state() = 0;
    virtual QString rxString() = 0;
    virtual void close() = 0;
};

constexpr int VisualCardBusy = 3;

// "com1".."com4" (any case) -> 1..4; anything else 1.
int VisualCardPort(const QString& visualCardCom);

// Waits while the device is busy, letting the window repaint; gives up after timeoutMs so
// a device that never answers cannot hang the desk. False when it gave up.
bool WaitVisualCard(VisualCardDriver& driver, int timeoutMs = 10000);

// Reads the card number on the port of CY_Config.VisualCardCom: 95, 34, the received text,
// then 71 "1" to hand the card back, and close. Empty on failure; a driver fault is
// logged (korvane.error) and the port closed.
QString ReadVisualCardNumber(AppContext& ctx);

// The card text: the header lines (CardFoot1..5), an empty line, the window's body
// lines, an empty line, and when a footer line is set 22 stars and the footer lines
// (CardFoot6..10); empty lines of the settings are left out. Every line ends "\n\r".
QString VisualCardText(const QStringList& header, const QStringList& body,
                       const QStringList& footer);
// The same with the header and footer of the program's CY_Config row.
QString VisualCardText(AppContext& ctx, const QStringList& body);
// CY_Config.isVisualCard is "y".
bool VisualCardInUse(AppContext& ctx);

// A card editor's write: the chip number (57) and the text (65), between the reset (95),
// 49 "2" and 70 "1". True when the card was written, which sets the editor's card-written
// flag; false leaves it 'n'. A device failure is logged with the device's text; a printer
// that stays busy ends the write with "可视卡打印机无响应,请检查后重试!".
bool PrintVisualCard(AppContext& ctx, const QString& chipNumber, const QString& text,
                     int busyTimeoutMs = 10000);
// The top-up's print: 95, 65 with the text, 70 "1"; no number is written.
bool WriteVisualCard(AppContext& ctx, const QString& text, int busyTimeoutMs = 10000);

class SimulatedVisualCard : public VisualCardDriver {
public:
    // cardFile: the simulation's watched file (empty: only what a test puts in).
    explicit SimulatedVisualCard(QString cardFile = {});

    bool connected = true;
    // Polls of state() that report busy after each command; -1: busy for ever.
    int busyPolls = 2;
    // Raises on every command after this many (-1: never), as a device fault would.
    int failAfter = -1;

    void putCard(const QString& cardCode);
    void removeCard();
    bool cardPresent() const { return m_present; }
    QString printed() const { return m_printed; }
    QList<int> commands() const { return m_commands; }
    // Each command with its text, "57:80001234".
    QStringList sent() const { return m_sent; }

    bool open(int port) override;
    void command(int code, const QString& text) override;
    int state() override;
    QString rxString() override { return m_rx; }
    void close() override { m_open = false; }

private:
    void load();
    QString m_file;
    bool m_open = false;
    bool m_present = false;
    QString m_cardCode, m_rx, m_printed;
    int m_busy = 0;
    QList<int> m_commands;
    QStringList m_sent;
};

std::unique_ptr<VisualCardDriver> createNoVisualCard();

} // namespace korvane
