/*
 * Runs the gate's card checks across two threads. A tick that goes through posts one job to the
 * link thread, which reopens the link if asked, writes the clock when due, reads the events and
 * posts the outcome back as a Batch. onBatch then settles the link state first, places the reads
 * in time and checks them one by one against the tickets. openPort has to run before tick can
 * reach the controller, and m_busy stays "n" until finish, so at most one job is under way.
 */
#include "GateService.h"

#include "app/AppContext.h"
#include "db/Dataset.h"
#include "devices/Devices.h"
#include "gate/controller/GateLinkSettings.h"
#include "gate/controller/LinkDoorController.h"
#include "services/DataServices.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

Q_LOGGING_CATEGORY(lcGate, "korvane.gate")

namespace korvane {

GateService::GateService(AppContext& ctx, Dataset& machineRow, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_row(machineRow)
{
    m_thread.setObjectName(QStringLiteral("door-controller"));
    // The host has no parent because Qt does not move an object that has one to another thread. It
    // serves as an address: what is invoked on it runs in m_thread's event loop, where the
    // controller has to be used.
    m_linkHost = new QObject;
    m_linkHost->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_linkHost, &QObject::deleteLater);
    m_thread.start();
}

GateService::~GateService()
{
    // Closes and destroys the controller on the thread that uses it, while that thread still has a
    // running loop. The call waits its turn behind a read already queued there, so destruction can
    // take as long as that read.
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
    // The wait is needed because Qt aborts the program when a QThread object is destroyed while
    // its thread still runs.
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
    QString error;
    // Blocks until the attempt is over, which is what lets the lambda write result and error
    // through references to this method's locals.
    QMetaObject::invokeMethod(
        m_linkHost,
        [this, link, port = s.port, &result, &error]() mutable {
            auto controller =
                std::make_unique<gate::LinkDoorController>([link](int) { return link; });
            controller->DV2000_Close_COM();
            result = controller->DV2000_Ini_COM(port, false);
            error = controller->lastError();
            m_controller = std::move(controller);
        },
        Qt::BlockingQueuedConnection);
    // Set even when the opening failed: from here on a controller exists, and tick may go on to
    // the reopening tries. Those use m_port, so a port changed in the row later has no effect
    // until openPort runs again.
    m_portOpened = true;
    m_port = s.port;
    if (result == 1) {
        setLinkState(LinkState::Up, {});
    } else {
        qCWarning(lcGateLink, "door-controller link not opened: %s", qPrintable(error));
        setLinkState(LinkState::Down, error);
        waitBeforeReopening();
    }
    return result;
}

void GateService::setLinkState(LinkState state, const QString& error)
{
    // Stored before the states are compared, so a new error under an unchanged state still reaches
    // linkError, though without a signal.
    m_linkError = error;
    if (state == m_linkState)
        return;
    m_linkState = state;
    emit linkStateChanged();
}

void GateService::waitBeforeReopening()
{
    // Starting from 0, repeated failures give waits of 1, 2, 4, 8, 16 and 30: the lower bound
    // lifts the first 0 to 1, the upper one cuts 32 to 30.
    m_reopenBackoff = qBound(1, m_reopenBackoff * 2, kMaxReopenWait);
    m_reopenWait = m_reopenBackoff;
}

void GateService::tick()
{
    if (readGateSettings(m_row).remoteId != true || m_busy != u"y") {
        emit tickFinished();
        return;
    }
    // Every way out below has to end in finish, or later ticks would all turn back at the test
    // above.
    m_busy = QStringLiteral("n");
    if (!m_portOpened) {
        // The setting was switched on after the start: the port opens at the next start.
        finish();
        return;
    }
    // The counter starts again whatever the controller answers: a refused write is tried
    // again in 1202 ticks, and never keeps a tick from reading the cards.
    bool writeClock = false;
    // With kClockTicks at 1200 the counter climbs from 0 to 1201 in 1201 ticks, and the tick after
    // those asks for the write.
    if (m_clockCounter <= kClockTicks) {
        ++m_clockCounter;
    } else {
        writeClock = true;
        m_clockCounter = 0;
    }
    bool reopen = false;
    // A wait of N lets N ticks pass without touching the controller; the tick that finds 0 tries.
    // A link still counted as Up is reopened as well once enough reads have failed in a row.
    if (m_linkState != LinkState::Up) {
        if (m_reopenWait > 0) {
            --m_reopenWait;
            finish();
            return;
        }
        reopen = true;
    } else if (m_failedReads >= kReopenAfterFailedReads) {
        reopen = true;
    }
    QPointer<GateService> self(this);
    // The job gets the port and both flags by value, as those members belong to the service's
    // thread. Its answer returns there as a queued call, so onBatch can change members without a
    // lock.
    QMetaObject::invokeMethod(m_linkHost, [this, self, writeClock, reopen, port = m_port] {
        Batch b;
        if (m_controller) {
            if (reopen) {
                b.reopenTried = true;
                m_controller->DV2000_Close_COM();
                int p = port;
                b.opened = m_controller->DV2000_Ini_COM(p, false) == 1;
                if (!b.opened)
                    b.error = m_controller->lastError();
            }
            if (m_controller->isOpen()) {
                if (writeClock) {
                    b.clockTried = true;
                    b.clockWritten = m_controller->DV2000_Write_SysTime(0) > 0;
                    if (!b.clockWritten)
                        b.clockError = m_controller->lastError();
                }
                const int n = m_controller->SaveBufferToValues();
                // Zero events is still a good read; only a negative result counts as a failure.
                b.ok = n >= 0;
                if (b.ok) {
                    b.events = m_controller->events();
                    b.controllerClock = m_controller->eventsClock();
                } else {
                    b.error = m_controller->lastError();
                }
            }
            // Asked last, so that it tells how the link stands after the clock write and the read,
            // not before them.
            b.linkOpen = m_controller->isOpen();
        }
        QMetaObject::invokeMethod(self, [this, self, b] {
            if (self)
                onBatch(b);
        });
    });
}

void GateService::onLink(const Batch& b)
{
    if (b.clockTried && !b.clockWritten)
        qCWarning(lcGateLink, "the door controller did not take the clock: %s",
                  qPrintable(b.clockError));
    if (b.reopenTried && !b.opened) {
        waitBeforeReopening();
        qCWarning(lcGateLink, "door-controller link still closed: %s; next try in %d s",
                  qPrintable(b.error), m_reopenWait);
        setLinkState(LinkState::Down, b.error);
        return;
    }
    if (b.reopenTried) {
        m_reopenBackoff = 0;
        m_failedReads = 0;
        qCInfo(lcGateLink, "door-controller link open again");
    }
    if (!b.linkOpen) {
        // Lost during this tick: the next tick tries at once.
        m_reopenBackoff = 0;
        m_reopenWait = 0;
        qCWarning(lcGateLink, "door-controller link lost: %s; opening it again",
                  qPrintable(b.error));
        setLinkState(LinkState::Down, b.error);
        return;
    }
    // One good read clears the count, so scattered failures do not add up. At the limit the state
    // stays Up, and the next tick does the reopening.
    m_failedReads = b.ok ? 0 : m_failedReads + 1;
    if (m_failedReads >= kReopenAfterFailedReads)
        qCWarning(lcGateLink,
                  "%d door-controller reads failed in a row (%s); opening the link again",
                  m_failedReads, qPrintable(b.error));
    setLinkState(LinkState::Up, b.ok ? QString() : b.error);
}

void GateService::onBatch(const Batch& batch)
{
    onLink(batch);
    const QDateTime now = m_ctx.clock().now();
    // Reads kept from a database failure go first, judged at the moment they were read.
    QList<Pending> work = std::exchange(m_pending, {});
    if (batch.ok) {
        // The controller stamps reads by its own clock; the batch says what that clock
        // showed when it was sent, which places each read on ours.
        const qint64 shift = batch.controllerClock.secsTo(now);
        for (const gate::CardEvent& e : batch.events) {
            const QDateTime at = QDateTime(e.date, e.time).addSecs(shift);
            // Door-state events skip this test, and check passes over them. Kept reads do not come
            // through here again, so a long database failure does not make them too old.
            if (e.code < kFirstDoorStateEvent &&
                (at < now.addSecs(-kEventWindowSecs) || at > now.addSecs(kEventSlackSecs))) {
                qCWarning(lcGateLink,
                          "gate: card read %s of %s refused: outside the %d minutes before %s",
                          qPrintable(gateCardCode(e.card)),
                          qPrintable(at.toString(u"yyyy-MM-dd HH:mm:ss")), kEventWindowSecs / 60,
                          qPrintable(now.toString(u"yyyy-MM-dd HH:mm:ss")));
                continue;
            }
            work.append({e, at});
        }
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
    // The window counts back from the moment of the read, not from now, so a read kept for later
    // is not refused for the time it spent waiting.
    const TicketWindow window = ticketWindow(p.seenAt, s.dayMode, s.hours);
    GateTickets tickets(m_ctx.branch());
    QString ticket;
    try {
        ticket = tickets.admitTicket(code, window);
    } catch (const DbError& err) {
        LogCaughtError(QStringLiteral("looking up the ticket of card %1").arg(code), err);
        keep(p);
        // While the connection still stands this is true, and onBatch goes on to the next read
        // even though this one was kept.
        return m_ctx.branch().isOpen();
    }
    const bool admitted = !ticket.isEmpty();
    const QString read = QStringLiteral("card %1 (event %2, reader %3, read %4)")
                             .arg(code)
                             .arg(e.code)
                             .arg(e.readerAddress)
                             .arg(p.seenAt.toString(u"yyyy-MM-dd HH:mm:ss"));
    const bool voice = admitted ? s.successVoice : s.failVoice;
    const QString prompt = voice ? QStringLiteral("prompt ") +
                                       QFileInfo(admitted ? validWave() : invalidWave()).fileName()
                                 : QStringLiteral("no prompt");
    if (admitted) {
        qCInfo(lcGate, "gate: %s admitted on ticket %s; %s", qPrintable(read), qPrintable(ticket),
               qPrintable(prompt));
    } else {
        QString reason;
        try {
            reason = tickets.refusalReason(code, window);
        } catch (const DbError& err) {
            LogCaughtError(QStringLiteral("finding why card %1 was refused").arg(code), err);
            // The refusal is already decided here, so a failed query costs the log its reason and
            // nothing else; the read is not kept for another try.
            reason = QStringLiteral("no ticket to admit");
        }
        qCInfo(lcGate, "gate: %s refused: %s; %s", qPrintable(read), qPrintable(reason),
               qPrintable(prompt));
    }
    if (voice)
        m_ctx.devices().sound().play(admitted ? validWave() : invalidWave());
    return true;
}

void GateService::finish()
{
    // Freed before the signal, so that a slot calling tick directly from tickFinished is not
    // turned away.
    m_busy = QStringLiteral("y");
    emit tickFinished();
}

} // namespace korvane
