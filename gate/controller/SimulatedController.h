// A door controller in software, answering the same framed link as a real one: it keeps
// cards, records, a clock, time groups and addresses, buffers card events, and can be
// told to stall (answer nothing) or to send garbage. The simulator program serves it on
// TCP; tests serve it in-process on loopback. Thread-safe: a test presents cards from its
// own thread while the server answers.
#pragma once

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
    // a card read), stamped with the controller's clock.
    void presentCard(quint64 card, int code = 1, int address = 0);
    int bufferedEvents() const;

    void setStalled(bool stalled);
    bool stalled() const;
    void setGarbage(bool garbage);
    bool garbage() const;

    // How often the clock was set, and the clock now.
    int clockWrites() const;
    QDateTime clock() const;

    // The answer to one request frame; empty when the request is not understood.
    Frame answer(const Frame& request);

    // Most events the buffer keeps; older ones are lost as on the device.
    static constexpr int kBufferLimit = 2000;

private:
    CallReply call(const CallRequest& q);
    mutable QMutex m_mutex;
    QList<CardEvent> m_buffer;
    QStringList m_records;
    QStringList m_cards;
    QMap<QString, QString> m_timeGroups;
    QMap<int, QString> m_staged;
    QList<int> m_addresses{0};
    qint64 m_clockOffsetMs = 0;
    int m_clockWrites = 0;
    int m_overTime = 0;
    bool m_doorOpen = false;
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

private:
    void serve(QTcpSocket* socket);
    SimulatedController& m_controller;
    LinkKey m_key;
    QTcpServer* m_server;
};

} // namespace korvane::gate
