// A simulated controller served on loopback from a thread of its own: the link blocks
// the calling thread until the answer, so the server must not share it.
#pragma once

#include "gate/controller/SimulatedController.h"

#include <QThread>

namespace korvane::test {

class ServedController {
public:
    explicit ServedController(const gate::LinkKey& key)
    {
        m_thread.start();
        m_host.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_host,
            [this, key] {
                m_server = new gate::SimulatorServer(controller, key);
                m_server->listen(QStringLiteral("127.0.0.1"), 0);
                endpoint = m_server->endpoint();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServedController()
    {
        QMetaObject::invokeMethod(
            &m_host, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    gate::SimulatedController controller;
    QString endpoint;
    int refused() const { return m_server->refused(); }

private:
    QThread m_thread;
    QObject m_host;
    gate::SimulatorServer* m_server = nullptr;
};

} // namespace korvane::test
