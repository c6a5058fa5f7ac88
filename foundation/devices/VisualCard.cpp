/*
 * Drives the visual-card device in short sessions: open the configured port, issue numbered
 * commands, wait out the busy state after each, close. Reading collects the text the device
 * received; the two write functions hand a command list to one shared runner, which stops at the
 * first command that stays busy. Both paths catch driver exceptions, log them and close the port,
 * so callers see only an empty number or false. The simulated driver at the end answers the same
 * calls from memory and the card file.
 */
#include "VisualCard.h"

#include "DeviceErrors.h"
#include "Devices.h"
#include "app/AppContext.h"
#include "app/IniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <stdexcept>

namespace korvane {

namespace {

// open() refuses, so both the read and the write sessions end before any command is sent.
class NoVisualCard : public VisualCardDriver {
public:
    bool open(int) override { return false; }
    void command(int, const QString&) override {}
    int state() override { return 0; }
    QString rxString() override { return {}; }
    void close() override {}
};

} // namespace

std::unique_ptr<VisualCardDriver> createNoVisualCard()
{
    return std::make_unique<NoVisualCard>();
}

int VisualCardPort(const QString& visualCardCom)
{
    const QString v = visualCardCom.trimmed().toLower();
    for (int port = 1; port <= 4; ++port) {
        if (v == QStringLiteral("com%1").arg(port))
            return port;
    }
    return 1;
}

bool WaitVisualCard(VisualCardDriver& driver, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // An idle device returns at once without handling events. While it is busy, event handlers of
    // the program run inside this loop, so other code may act before the caller goes on.
    while (driver.state() == VisualCardBusy) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

QString ReadVisualCardNumber(AppContext& ctx)
{
    QString com;
    if (ctx.hasDataModules()) {
        const Dataset& config = ctx.cyDm().qrySys_Config;
        if (config.isOpen() && !config.isEmpty())
            com = config.text(QStringLiteral("VisualCardCom"));
    }
    VisualCardDriver& device = ctx.devices().visualCard();
    QString number;
    bool opened = false;
    try {
        opened = device.open(VisualCardPort(com));
        if (!opened)
            return {};
        device.command(95, QString());
        // Without a finished reset neither the read nor the eject is sent. A read that times out
        // leaves the number empty but still tries to eject the card.
        if (WaitVisualCard(device)) {
            device.command(34, QString());
            if (WaitVisualCard(device))
                number = device.rxString().trimmed();
            device.command(71, QStringLiteral("1"));
            // The result is ignored: the number is already held, and a slow eject does not discard
            // it.
            WaitVisualCard(device);
        }
        // Cleared before the call, so that an exception from close() itself does not make the
        // handler close the port a second time.
        opened = false;
        device.close();
    } catch (...) {
        // No number; the window looks up nothing. The port does not stay open for the
        // next read.
        LogDeviceFailure(QStringLiteral("reading the visual card on %1").arg(com));
        if (opened) {
            try {
                device.close();
            } catch (...) {
                LogDeviceFailure(QStringLiteral("closing the visual card port"));
            }
        }
        return {};
    }
    return number;
}

QString VisualCardText(const QStringList& header, const QStringList& body,
                       const QStringList& footer)
{
    // The device wants line feed, then carriage return.
    const QString eol = QStringLiteral("\n\r");
    QString text;
    for (const QString& line : header) {
        if (!line.isEmpty())
            text += line + eol;
    }
    text += eol;
    // Empty body lines are kept, unlike those of header and footer. Header "A", body "B" and no
    // footer give "A\n\r\n\rB\n\r\n\r".
    for (const QString& line : body)
        text += line + eol;
    text += eol;
    QStringList shown;
    for (const QString& line : footer) {
        if (!line.isEmpty())
            shown << line;
    }
    if (!shown.isEmpty()) {
        text += QString(22, u'*') + eol;
        for (const QString& line : shown)
            text += line + eol;
    }
    return text;
}

namespace {

// The row stays owned by the data module; null stands for no modules, a closed query or an empty
// one, and callers then go on with defaults.
const Dataset* ownConfig(AppContext& ctx)
{
    if (!ctx.hasDataModules())
        return nullptr;
    const Dataset& config = ctx.cyDm().qrySys_Config;
    return config.isOpen() && !config.isEmpty() ? &config : nullptr;
}

// One command as the device takes it, then its wait; false when it stayed busy.
bool send(VisualCardDriver& device, int code, const QString& text, int timeoutMs)
{
    device.command(code, text);
    const bool answered = WaitVisualCard(device, timeoutMs);
    // The wait handles events only while the device is busy; this call lets the window repaint
    // after a command that finished at once.
    QCoreApplication::processEvents();
    return answered;
}

// Runs the commands in order within one open port. Each of the three failures gives false and a
// log entry, but only a device that stays busy also warns the user, and that after the port is
// closed, so the message does not hold it open.
bool runVisualCard(AppContext& ctx, const QList<QPair<int, QString>>& commands,
                   const QString& doing, int timeoutMs)
{
    const Dataset* config = ownConfig(ctx);
    const QString com = config ? config->text(QStringLiteral("VisualCardCom")) : QString();
    VisualCardDriver& device = ctx.devices().visualCard();
    bool opened = false;
    bool answered = true;
    try {
        opened = device.open(VisualCardPort(com));
        if (!opened) {
            qCWarning(lcDeviceError, "%s failed: port %s could not be opened", qPrintable(doing),
                      qPrintable(com));
            return false;
        }
        for (const auto& [code, text] : commands) {
            answered = send(device, code, text, timeoutMs);
            // Later commands depend on earlier ones: if the chip number stays busy, the text is
            // not sent. Leaving the loop still reaches close() below.
            if (!answered)
                break;
        }
        opened = false;
        device.close();
    } catch (...) {
        LogDeviceFailure(doing);
        if (opened) {
            try {
                device.close();
            } catch (...) {
                LogDeviceFailure(QStringLiteral("closing the visual card port"));
            }
        }
        return false;
    }
    if (!answered) {
        qCWarning(lcDeviceError, "%s failed: the printer stayed busy", qPrintable(doing));
        ctx.prompt().warn(QStringLiteral("可视卡打印机无响应,请检查后重试!"));
        return false;
    }
    return true;
}

} // namespace

QString VisualCardText(AppContext& ctx, const QStringList& body)
{
    QStringList header, footer;
    if (const Dataset* config = ownConfig(ctx)) {
        for (int i = 1; i <= 10; ++i)
            (i <= 5 ? header : footer) << config->text(QStringLiteral("CardFoot%1").arg(i));
    }
    return VisualCardText(header, body, footer);
}

bool VisualCardInUse(AppContext& ctx)
{
    const Dataset* config = ownConfig(ctx);
    // The comparison is exact, so a capital "Y" counts as not in use.
    return config && config->text(QStringLiteral("isVisualCard")) == u"y";
}

bool PrintVisualCard(AppContext& ctx, const QString& chipNumber, const QString& text,
                     int busyTimeoutMs)
{
    // The timeout applies to each command, not to the whole write: with 10000 ms, five slow
    // commands may hold the caller for up to about 50 seconds.
    return runVisualCard(ctx,
                         {{95, QString()},
                          {57, chipNumber.trimmed()},
                          {49, QStringLiteral("2")},
                          {65, text},
                          {70, QStringLiteral("1")}},
                         QStringLiteral("writing visual card %1").arg(chipNumber.trimmed()),
                         busyTimeoutMs);
}

bool WriteVisualCard(AppContext& ctx, const QString& text, int busyTimeoutMs)
{
    return runVisualCard(ctx, {{95, QString()}, {65, text}, {70, QStringLiteral("1")}},
                         QStringLiteral("printing on the visual card"), busyTimeoutMs);
}

SimulatedVisualCard::SimulatedVisualCard(QString cardFile) : m_file(std::move(cardFile)) {}

void SimulatedVisualCard::putCard(const QString& cardCode)
{
    m_present = true;
    m_cardCode = cardCode;
}

void SimulatedVisualCard::removeCard()
{
    m_present = false;
    m_cardCode.clear();
}

// Without a file or a Present key, the card set by putCard() or removeCard() stays; otherwise the
// file replaces it.
void SimulatedVisualCard::load()
{
    if (m_file.isEmpty() || !QFileInfo::exists(m_file))
        return;
    IniFile ini(m_file);
    if (!ini.hasKey(QStringLiteral("VisualCard"), QStringLiteral("Present")))
        return;
    m_present = ini.readString(QStringLiteral("VisualCard"), QStringLiteral("Present"))
                    .trimmed()
                    .compare(QLatin1String("y"), Qt::CaseInsensitive) == 0;
    m_cardCode = ini.readString(QStringLiteral("VisualCard"), QStringLiteral("CardCode")).trimmed();
}

bool SimulatedVisualCard::open(int port)
{
    // Loaded on each open, so a card changed by hand in the file is seen by the next session, not
    // during a running one.
    load();
    m_open = connected && port >= 1 && port <= 4;
    return m_open;
}

void SimulatedVisualCard::command(int code, const QString& text)
{
    if (!m_open)
        return;
    // The failing command is not recorded, so the count stands still and each later one fails too.
    // With failAfter = 2, 95 and 34 pass and the third command raises.
    if (failAfter >= 0 && m_commands.size() >= failAfter)
        throw std::runtime_error("visual card printer: ribbon jammed");
    m_commands << code;
    m_sent << QString::number(code) + u':' + text;
    // With busyPolls = 2, state() answers 3, 3 and then 0.
    m_busy = busyPolls;
    switch (code) {
    case 95:
        m_rx.clear();
        break;
    case 34:
        m_rx = m_present ? m_cardCode : QString();
        break;
    case 65:
        m_printed = text;
        if (!m_file.isEmpty() && QFileInfo::exists(m_file))
            IniFile(m_file).writeString(QStringLiteral("VisualCard"), QStringLiteral("Printed"),
                                        text);
        break;
    default:
        break;
    }
}

int SimulatedVisualCard::state()
{
    if (busyPolls < 0)
        return VisualCardBusy;
    if (m_busy > 0) {
        --m_busy;
        return VisualCardBusy;
    }
    return 0;
}

} // namespace korvane
