// The door controller at the end of a byte stream: a serial line or a network converter.
// Calls block until the answer or the timeout, so the gate server keeps the object on a
// thread of its own, creates it there and uses it only there. The door tester calls it
// from its window on purpose: each command runs to its end with the buttons disabled.
#pragma once

#include "DoorController.h"
#include "GateLinkSettings.h"

#include <functional>
#include <memory>

class QIODevice;

namespace korvane::gate {

class LinkDoorController : public DoorController {
public:
    // Gives the settings of a port number; the program reads Korvane.ini through it.
    using PortSettings = std::function<GateLinkSettings(int port)>;
    explicit LinkDoorController(PortSettings settings);
    ~LinkDoorController() override;

    int DV2000_Close_COM() override;
    int DV2000_Ini_COM(int& port, bool flag) override;
    int SaveBufferToValues() override;
    int DV2000_Write_SysTime(int address) override;
    // True while the line is open and its handshake done; a line the other end closed,
    // or one that failed, reads false, and only DV2000_Ini_COM opens it again.
    bool isOpen() const;

    // What the clock write sends; the computer's clock unless a test fixes it.
    std::function<QDateTime()> now;

protected:
    CallReply call(const CallRequest& request) override;

private:
    std::optional<Frame> transact(FrameType type, const QByteArray& payload);
    // Waits for the answer to what was just sent; the line is closed when it is lost.
    std::optional<Frame> awaitAnswer();
    bool handshake();
    bool fail(const QString& why);
    void lose(const QString& why);

    PortSettings m_settings;
    GateLinkSettings m_link;
    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<ClientLink> m_client;
};

} // namespace korvane::gate
