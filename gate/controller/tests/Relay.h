// Someone on the network between the gate programs and a controller, on loopback and on a
// thread of its own (the link blocks the thread that calls it): a Relay passes the bytes of
// each connection both ways and records them; a Replayer, without the link key, answers
// every chunk a peer sends with bytes recorded earlier.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace korvane::test {

class LoopbackPeer {
public:
    LoopbackPeer() { m_thread.start(); }
    virtual ~LoopbackPeer() { stop(); }
    QString endpoint;

protected:
    // Listens on a free port of 127.0.0.1 and hands each new connection to serve().
    void listen()
    {
        m_host.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_host,
            [this] {
                m_server = new QTcpServer;
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                    while (QTcpSocket* s = m_server->nextPendingConnection())
                        serve(s);
                });
                if (m_server->listen(QHostAddress::LocalHost, 0))
                    endpoint = QStringLiteral("tcp:127.0.0.1:%1").arg(m_server->serverPort());
            },
            Qt::BlockingQueuedConnection);
    }
    virtual void serve(QTcpSocket* socket) = 0;
    // Closes every connection; a derived peer calls it first thing in its destructor, so no
    // connection outlives what it writes to.
    void stop()
    {
        if (!m_thread.isRunning())
            return;
        QMetaObject::invokeMethod(
            &m_host,
            [this] {
                delete m_server;
                m_server = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    mutable QMutex m_mutex;

private:
    QThread m_thread;
    QObject m_host;
    QTcpServer* m_server = nullptr;
};

class Relay : public LoopbackPeer {
public:
    // target: "tcp:127.0.0.1:port"
    explicit Relay(const QString& target) : m_port(quint16(target.section(u':', 2).toUInt()))
    {
        listen();
    }
    ~Relay() override { stop(); }
    QByteArray toController() const
    {
        QMutexLocker lock(&m_mutex);
        return m_up;
    }
    QByteArray fromController() const
    {
        QMutexLocker lock(&m_mutex);
        return m_down;
    }

private:
    void serve(QTcpSocket* client) override
    {
        auto* upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, m_port);
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, upstream] {
            const QByteArray b = client->readAll();
            QMutexLocker lock(&m_mutex);
            m_up += b;
            upstream->write(b);
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
            const QByteArray b = upstream->readAll();
            QMutexLocker lock(&m_mutex);
            m_down += b;
            client->write(b);
        });
        QObject::connect(upstream, &QTcpSocket::disconnected, client,
                         &QTcpSocket::disconnectFromHost);
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
    quint16 m_port;
    QByteArray m_up;
    QByteArray m_down;
};

class Replayer : public LoopbackPeer {
public:
    explicit Replayer(const QByteArray& recorded) : m_recorded(recorded) { listen(); }
    ~Replayer() override { stop(); }
    int chunksAnswered() const
    {
        QMutexLocker lock(&m_mutex);
        return m_answered;
    }

private:
    void serve(QTcpSocket* peer) override
    {
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer] {
            peer->readAll();
            peer->write(m_recorded);
            QMutexLocker lock(&m_mutex);
            ++m_answered;
        });
        QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
    }
    QByteArray m_recorded;
    int m_answered = 0;
};

} // namespace korvane::test
