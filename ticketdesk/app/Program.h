// The ticket office as main() runs it after the start-up: the shift login, then the
// windows' registry and the main window over it. Tests drive the same objects.
#pragma once

#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"

#include <memory>

namespace korvane {

class AppContext;
class TFrmJsQianTaiNet;

// The shift login (TFrmBanCiLogo) over the 'JSF' shifts; false when it was left.
bool loginTicketdesk(AppContext& ctx);

class TicketdeskProgram {
public:
    explicit TicketdeskProgram(AppContext& ctx);
    ~TicketdeskProgram();
    TicketdeskProgram(const TicketdeskProgram&) = delete;
    TicketdeskProgram& operator=(const TicketdeskProgram&) = delete;

    const DeskRegistry& registry() const { return m_registry; }
    TFrmJsQianTaiNet& mainWindow() { return *m_main; }

private:
    DeskRegistry m_registry;
    FrontDesk m_desk;
    std::unique_ptr<TFrmJsQianTaiNet> m_main;
};

} // namespace korvane
