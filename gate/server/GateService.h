// The work of the gate server's one-second timer, without its window: the controller link
// on a thread of its own (a hung port ends the tick after its timeout and never holds the
// window up), the clock write every 1202 working ticks, and the check of each card event
// against the tickets. A read whose lookup failed on the database is kept for the next
// tick (up to kMaxPending, the oldest dropped first) and does not end the batch; once the
// connection is gone the rest of the batch is kept without trying.
#pragma once

#include "gate/controller/GateFrame.h"
#include "GateTickets.h"

#include <QDateTime>
#include <QObject>
#include <QThread>

namespace korvane {

class AppContext;
class Dataset;
namespace gate {
class DoorController;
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

Q_SIGNALS:
    void tickFinished();

private:
    struct Pending {
        gate::CardEvent event;
        QDateTime seenAt;
    };
    struct Batch {
        bool ok = false;
        bool clockWritten = false;
        QList<gate::CardEvent> events;
    };
    void onBatch(const Batch& batch, bool clockWanted);
    // Looks the read up and plays its prompt; a database failure keeps the read, and
    // gives false when the connection is gone.
    bool check(const Pending& p);
    void keep(const Pending& p);
    void finish();

    AppContext& m_ctx;
    Dataset& m_row;
    QThread m_thread;
    QObject* m_linkHost = nullptr; // lives on m_thread
    std::unique_ptr<gate::DoorController> m_controller; // used on m_thread only
    bool m_portOpened = false;
    QString m_busy = QStringLiteral("y");
    qint16 m_clockCounter = 0;
    QList<Pending> m_pending;
};

} // namespace korvane
