// A gate server as the program starts it (its start routine, its window with the timer
// stopped so the test drives every tick) over a simulated controller served in-process on
// loopback from a thread of its own (the window's start waits for the link's handshake),
// with the simulated sound output.
#pragma once

#include "devices/Devices.h"
#include "gate/controller/GateLinkSettings.h"
#include "gate/controller/SimulatedController.h"
#include "gate/server/GateService.h"
#include "gate/server/GateStart.h"
#include "gate/server/YanPiaoServer.h"
#include "testsupport/TestApp.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

namespace korvane::test {

class GateFixture {
public:
    explicit GateFixture(int timeoutMs = 5000)
    {
        gate::writeLinkKey(app.ctx(), QStringLiteral("gate-test-link"));
        server = std::make_unique<gate::SimulatedController>();
        m_simThread.start();
        m_simHost.moveToThread(&m_simThread);
        if (!serve(0))
            throw std::runtime_error("simulator cannot listen");
        app.ctx().ini().writeStrings(QStringLiteral("Gate"),
                                     {{QStringLiteral("com1"), endpoint},
                                      {QStringLiteral("Timeout"), QString::number(timeoutMs)}});
        app.ctx().ini().writeStrings(QStringLiteral("Devices"), {{QStringLiteral("Sound"), QStringLiteral("sim")}});
        if (!startGateserver(app.ctx()))
            throw std::runtime_error("gate start failed: " + app.prompt.last().toStdString());
        setRow({{QStringLiteral("isSkFaileVoice"), QStringLiteral("y")},
                {QStringLiteral("isSkSuccessVoice"), QStringLiteral("y")}});
        app.clock.set(QDateTime(QDate(2026, 12, 16), QTime(14, 30)));
    }

    ~GateFixture()
    {
        m_window.reset();
        stopServing();
        m_simThread.quit();
        m_simThread.wait();
    }

    // Serves `server` on 127.0.0.1 (port 0: a free one); false when it cannot listen.
    bool serve(quint16 port)
    {
        bool ok = false;
        const gate::LinkKey key = linkKey();
        QMetaObject::invokeMethod(
            &m_simHost,
            [&] {
                delete m_sim;
                m_sim = new gate::SimulatorServer(*server, key);
                ok = m_sim->listen(QStringLiteral("127.0.0.1"), port);
                endpoint = m_sim->endpoint();
                this->port = m_sim->port();
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    // The simulator goes away, and with it every connection to it.
    void stopServing()
    {
        QMetaObject::invokeMethod(
            &m_simHost,
            [this] {
                delete m_sim;
                m_sim = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }

    // The window as the program makes it; its own timer is stopped so ticks come from the test.
    TFrmYanPiaoServer& window()
    {
        if (!m_window) {
            m_window = std::make_unique<TFrmYanPiaoServer>(app.ctx());
            m_window->WaiterOnDutyTimer->stop();
        }
        return *m_window;
    }

    // The program ended and started again: a new window (and link) at the next window().
    void restart() { m_window.reset(); }

    // The link key the simulator answers with.
    gate::LinkKey linkKey() { return gate::readGateLink(app.ctx(), 1).key; }

    // One tick of the timer, to its end.
    bool tick()
    {
        QSignalSpy done(&window().service(), &GateService::tickFinished);
        window().WaiterOnDutyTimerTimer();
        return done.count() > 0 || done.wait(30000);
    }

    void setRow(const QList<QPair<QString, QVariant>>& values)
    {
        Dataset& row = app.ctx().cyDm().qrySys_LocalConfig;
        row.edit();
        for (const auto& [field, value] : values)
            row.setValue(field, value);
        row.post();
    }

    void ticket(const QString& key, const QString& code, const QString& day, const QString& time,
                const QString& snack = QStringLiteral("n"), const QString& kind = QStringLiteral("IDMP"))
    {
        app.branch().exec(
            QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, Status, DishCardSn, MokuanID,"
                           " isCancel, isCheckout, IsSnack, RealDate, RealTime) VALUES (:k, :k, :code, '3', :kind,"
                           " 'JSF', 'n', 'y', :snack, :day, :time)"),
            {{QStringLiteral("k"), key}, {QStringLiteral("code"), code}, {QStringLiteral("kind"), kind},
             {QStringLiteral("snack"), snack}, {QStringLiteral("day"), day}, {QStringLiteral("time"), time}});
    }

    QString snack(const QString& key)
    {
        return app.branch()
            .scalar(QStringLiteral("SELECT IsSnack FROM CY_OpenDisk WHERE YKSN = :k"), {{QStringLiteral("k"), key}})
            .toString();
    }

    // "valid" / "invalid" for each prompt played so far.
    QStringList prompts()
    {
        QStringList out;
        SimulatedSound* sound = app.ctx().devices().soundSimulation();
        for (const QString& f : sound ? sound->played : QStringList())
            out << (f.endsWith(QStringLiteral("有效卡.wav")) ? QStringLiteral("valid") : QStringLiteral("invalid"));
        return out;
    }

    TestApp app;
    std::unique_ptr<gate::SimulatedController> server;
    QString endpoint;
    quint16 port = 0;

private:
    std::unique_ptr<TFrmYanPiaoServer> m_window;
    QThread m_simThread;
    QObject m_simHost;
    gate::SimulatorServer* m_sim = nullptr;
};

} // namespace korvane::test
