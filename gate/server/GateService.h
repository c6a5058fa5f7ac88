// The work of the gate server's one-second timer, without its window: the controller link
// on a thread of its own (a hung port ends the tick after its timeout and never holds the
// window up), the clock write every 1202 working ticks, and the check of each card event
// against the tickets. A read whose lookup failed on the database is kept for the next
// tick (up to kMaxPending, the oldest dropped first) and does not end the batch; once the
// connection is gone the rest of the batch is kept without trying.
//
// A link the controller's side closed (a converter restarted), or one that failed
// kReopenAfterFailedReads reads in a row, is opened again on the following ticks, waiting
// 1, 2, 4 ... up to kMaxReopenWait ticks between tries; the state is logged when it
// changes and shown by the window. Each card read is judged at the moment it was made,
// placed on this computer's clock through the controller's clock sent with the batch; a
// read older than kEventWindowSecs (or ahead of the clock) is refused and logged.
#pragma once

#include "gate/controller/GateFrame.h"
#include "GateTickets.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QObject>
#include <QThread>

// Each card decision: the read, the ticket admitted or why none was, the prompt.
Q_DECLARE_LOGGING_CATEGORY(lcGate)

namespace korvane {

class AppContext;
class Dataset;
namespace gate {
class LinkDoorController;
}

class GateService : public QObject {
    Q_OBJECT
public:
    GateService(AppContext& ctx, Dataset& machineRow, QObject* parent = nullptr);
    ~GateService() override;

    // Opens the port of the row's isRemoteID setting when it is on; the controller's
    // result (1 when open), or 1 when validation through the controller is off.
    int openPort();
    // One tick of the timer: ends at once while another is running or when validation
    // through the controller is off; otherwise reads the controller's events, off this
    // thread, and checks them when they arrive. tickFinished follows either way.
    void tick();

    bool isBusy() const { return m_busy != u"y"; }
    int clockCounter() const { return m_clockCounter; }
    int pendingEvents() const { return int(m_pending.size()); }
    static constexpr int kClockTicks = 1200;
    static constexpr int kMaxPending = 500;

    QString validWave() const;
    QString invalidWave() const;

    enum class LinkState {
        Off, // no port opened at start (validation through the controller was off)
        Up,
        Down, // being opened again
    };
    LinkState linkState() const { return m_linkState; }
    // The driver's words for the last failure of the link.
    QString linkError() const { return m_linkError; }
    // Ticks left before the next try to open the link again.
    int reopenWait() const { return m_reopenWait; }
    static constexpr int kMaxReopenWait = 30;
    static constexpr int kReopenAfterFailedReads = 5;
    static constexpr int kEventWindowSecs = 600;
    // Whole-second stamps on two clocks: a read may seem this much ahead of ours.
    static constexpr int kEventSlackSecs = 5;

Q_SIGNALS:
    void tickFinished();
    void linkStateChanged();

private:
    struct Pending {
        gate::CardEvent event;
        QDateTime seenAt;
    };
    struct Batch {
        bool reopenTried = false;
        bool opened = false;
        bool linkOpen = false;
        bool ok = false;
        bool clockTried = false;
        bool clockWritten = false;
        QString error;
        QString clockError;
        QDateTime controllerClock;
        QList<gate::CardEvent> events;
    };
    void onBatch(const Batch& batch);
    void onLink(const Batch& batch);
    void setLinkState(LinkState state, const QString& error);
    void waitBeforeReopening();
    // Looks the read up and plays its prompt; a database failure keeps the read, and
    // gives false when the connection is gone.
    bool check(const Pending& p);
    void keep(const Pending& p);
    void finish();

    AppContext& m_ctx;
    Dataset& m_row;
    QThread m_thread;
    QObject* m_linkHost = nullptr;                          // lives on m_thread
    std::unique_ptr<gate::LinkDoorController> m_controller; // used on m_thread only
    bool m_portOpened = false;
    int m_port = 1;
    LinkState m_linkState = LinkState::Off;
    QString m_linkError;
    int m_reopenWait = 0;
    int m_reopenBackoff = 0;
    int m_failedReads = 0;
    QString m_busy = QStringLiteral("y");
    qint16 m_clockCounter = 0;
    QList<Pending> m_pending;
};

} // namespace korvane
