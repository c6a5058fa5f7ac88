// A door controller in software, answering the same framed link as a real one: it keeps
// cards, records, a clock, time groups and addresses, buffers card events, and can be
// told to stall (answer nothing) or to send garbage. The simulator program serves it on
// TCP; tests serve it in-process on loopback. Thread-safe: a test presents cards from its
// own thread while the server answers.
#pragma once

#include "DoorController.h"
#include "GateFrame.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace korvane::gate {

class SimulatedController {
public:
    SimulatedController();

    // A card held to reader 1 of the controller at `address` (an event of `code`, 1 being
    // a card read), stamped with the controller's clock (less secondsAgo, for a read the
    // controller has kept a while); it is also stored as a record.
    void presentCard(quint64 card, int code = 1, int address = 0, int secondsAgo = 0);
    int bufferedEvents() const;

    void setStalled(bool stalled);
    bool stalled() const;
    void setGarbage(bool garbage);
    bool garbage() const;

    // How often the clock was set, how often setting it was asked for, and the clock now.
    int clockWrites() const;
    int clockRequests() const;
    // Clock writes are answered with a refusal, as a controller busy with its own work does.
    void setClockRefused(bool refused);
    QDateTime clock() const;

    // The devices on the line, by address (0: not yet given one) and key; one at first,
    // address 0, key "534E303030303031" ("SN000001").
    struct Device {
        int address = 0;
        QString key;
    };
    void setDevices(const QList<Device>& devices);
    QList<Device> devices() const;
    // The address the first device reports on a reset, as the object's lngOldEquptAddr
    // reads it (normally its address + 256).
    void setReportedAddress(int value);

    // The next `times` calls of this operation fail (result 0).
    void failNext(DoorOp op, int times = 1);
    // Successful answers of this operation carry this text instead of their own, as a
    // faulty controller might send.
    void overrideText(DoorOp op, const QString& text);
    // How often an operation was called, and the rows its last download left.
    int callCount(DoorOp op) const;
    QStringList downloaded(DoorOp op) const;
    // The records as 26-character texts, and how many are still new.
    QStringList records() const;
    int newRecords() const;
    void addRecord(const QString& text);

    // The answer to one request frame; empty when the request is not understood.
    Frame answer(const Frame& request);

    // Most events the buffer keeps; older ones are lost as on the device.
    static constexpr int kBufferLimit = 2000;

private:
    CallReply call(const CallRequest& q);
    CallReply download(const CallRequest& q);
    QString cardRecord(const QString& card) const;
    void storeRecord(const QString& text);
    mutable QMutex m_mutex;
    QList<CardEvent> m_buffer;
    QStringList m_records;
    int m_newFrom = 0;
    int m_lost = 0;
    QStringList m_singleCards;
    QMap<int, QStringList> m_downloads;
    QMap<int, int> m_failNext;
    QMap<int, QString> m_overrides;
    QMap<int, int> m_calls;
    QList<Device> m_devices;
    int m_reportedAddress = -1;
    int m_cardRecordLength = 16;
    qint64 m_clockOffsetMs = 0;
    int m_clockWrites = 0;
    int m_clockRequests = 0;
    bool m_clockRefused = false;
    int m_overTime = 0;
    quint32 m_doorState = 0x0100;
    bool m_watching = false;
    bool m_stalled = false;
    bool m_garbage = false;
};

// Serves a simulated controller on a TCP address, in the thread that creates it.
class SimulatorServer : public QObject {
    Q_OBJECT
public:
    SimulatorServer(SimulatedController& controller, const LinkKey& key, QObject* parent = nullptr);
    // Port 0 picks a free one; false when it cannot listen.
    bool listen(const QString& host, quint16 port);
    quint16 port() const;
    QString endpoint() const;
    // Frames refused on all connections so far: replayed, out of order or before a hello.
    int refused() const { return m_refused.loadRelaxed(); }

private:
    void serve(QTcpSocket* socket);
    SimulatedController& m_controller;
    LinkKey m_key;
    QTcpServer* m_server;
    QAtomicInt m_refused;
};

} // namespace korvane::gate
