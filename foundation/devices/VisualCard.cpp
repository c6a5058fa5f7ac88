#include "VisualCard.h"

#include "DeviceErrors.h"
#include "Devices.h"
#include "app/AppContext.h"
#include "app/IniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace korvane {

namespace {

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
        if (WaitVisualCard(device)) {
            device.command(34, QString());
            if (WaitVisualCard(device))
                number = device.rxString().trimmed();
            device.command(71, QStringLiteral("1"));
            WaitVisualCard(device);
        }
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
    load();
    m_open = connected && port >= 1 && port <= 4;
    return m_open;
}

void SimulatedVisualCard::command(int code, const QString& text)
{
    if (!m_open)
        return;
    m_commands << code;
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
    if (m_busy > 0) {
        --m_busy;
        return VisualCardBusy;
    }
    return 0;
}

} // namespace korvane
