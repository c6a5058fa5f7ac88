#include "GateService.h"

#include "app/AppContext.h"
#include "db/Dataset.h"
#include "devices/Devices.h"
#include "gate/controller/GateLinkSettings.h"
#include "gate/controller/LinkDoorController.h"
#include "services/DataServices.h"

#include <QDir>
#include <QPointer>

namespace korvane {

GateService::GateService(AppContext& ctx, Dataset& machineRow, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_row(machineRow)
{
    m_thread.setObjectName(QStringLiteral("door-controller"));
    m_linkHost = new QObject;
    m_linkHost->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_linkHost, &QObject::deleteLater);
    m_thread.start();
}

GateService::~GateService()
{
    QMetaObject::invokeMethod(
        m_linkHost,
        [this] {
            if (m_controller) {
                m_controller->DV2000_Close_COM();
                m_controller->setIUnloadClass(true);
                m_controller.reset();
            }
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString GateService::validWave() const
{
    return QDir(m_ctx.programDir()).filePath(QStringLiteral("刷卡提示/有效卡.wav"));
}

QString GateService::invalidWave() const
{
    return QDir(m_ctx.programDir()).filePath(QStringLiteral("刷卡提示/无效卡.wav"));
}

int GateService::openPort()
{
    const GateSettings s = readGateSettings(m_row);
    if (!s.remoteId)
        return 1;
    const gate::GateLinkSettings link = gate::readGateLink(m_ctx, s.port);
    int result = 0;
    QMetaObject::invokeMethod(
        m_linkHost,
        [this, link, port = s.port, &result]() mutable {
            auto controller = std::make_unique<gate::LinkDoorController>(
                [link](int) { return link; });
            controller->DV2000_Close_COM();
            result = controller->DV2000_Ini_COM(port, false);
            m_controller = std::move(controller);
        },
        Qt::BlockingQueuedConnection);
    m_portOpened = true;
    return result;
}

void GateService::tick()
{
    if (readGateSettings(m_row).remoteId != true || m_busy != u"y") {
        emit tickFinished();
        return;
    }
    m_busy = QStringLiteral("n");
    if (!m_portOpened) {
        // The setting was switched on after the start: the port opens at the next start.
        finish();
        return;
    }
    bool writeClock = false;
    if (m_clockCounter <= kClockTicks)
        ++m_clockCounter;
    else
        writeClock = true;
    QPointer<GateService> self(this);
    QMetaObject::invokeMethod(m_linkHost, [this, self, writeClock] {
        Batch b;
        if (m_controller) {
            bool clockOk = true;
            if (writeClock) {
                clockOk = m_controller->DV2000_Write_SysTime(0) > 0;
                b.clockWritten = clockOk;
            }
            const int n = clockOk ? m_controller->SaveBufferToValues() : -1;
            b.ok = n >= 0;
            if (b.ok)
                b.events = m_controller->events();
        }
        QMetaObject::invokeMethod(self, [this, self, b, writeClock] {
            if (self)
                onBatch(b, writeClock);
        });
    });
}

void GateService::onBatch(const Batch& batch, bool clockWanted)
{
    if (clockWanted && batch.clockWritten)
        m_clockCounter = 0;
    const QDateTime now = m_ctx.clock().now();
    // Reads kept from a database failure go first, judged at the moment they were read.
    QList<Pending> work = std::exchange(m_pending, {});
    if (batch.ok) {
        for (const gate::CardEvent& e : batch.events)
            work.append({e, now});
    }
    bool databaseDown = false;
    for (const Pending& p : std::as_const(work)) {
        // With the connection gone every lookup would wait for it again: keep the rest.
        if (databaseDown)
            keep(p);
        else
            databaseDown = !check(p);
    }
    finish();
}

void GateService::keep(const Pending& p)
{
    if (m_pending.size() >= kMaxPending) {
        qCWarning(lcKorvaneError, "gate: card read %s dropped, %d reads already wait for the database",
                  qPrintable(gateCardCode(m_pending.first().event.card)), kMaxPending);
        m_pending.removeFirst();
    }
    m_pending.append(p);
}

bool GateService::check(const Pending& p)
{
    const gate::CardEvent& e = p.event;
    if (e.code >= kFirstDoorStateEvent)
        return true;
    const GateSettings s = readGateSettings(m_row);
    const QString code = gateCardCode(e.card);
    bool admitted = false;
    try {
        admitted = GateTickets(m_ctx.branch()).admit(code, ticketWindow(p.seenAt, s.dayMode, s.hours));
    } catch (const DbError& err) {
        LogCaughtError(QStringLiteral("looking up the ticket of card %1").arg(code), err);
        keep(p);
        return m_ctx.branch().isOpen();
    }
    if (admitted && s.successVoice)
        m_ctx.devices().sound().play(validWave());
    else if (!admitted && s.failVoice)
        m_ctx.devices().sound().play(invalidWave());
    return true;
}

void GateService::finish()
{
    m_busy = QStringLiteral("y");
    emit tickFinished();
}

} // namespace korvane
