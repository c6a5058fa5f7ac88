// The front desk as main() runs it after the start-up: the shift login, then the windows'
// registry, the desk with its rotation engine and the main window over them. Tests drive
// the same objects.
#pragma once

#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "services/CardPosting.h"

#include <memory>

namespace korvane {

class AppContext;
class RotationPort;
class TFrmZongTaiMain;

// The shift login (TFrmBanCiLogo) through the dialog runner; false when it was left.
bool loginFrontdesk(AppContext& ctx);

class FrontdeskProgram {
public:
    explicit FrontdeskProgram(AppContext& ctx);
    ~FrontdeskProgram();
    FrontdeskProgram(const FrontdeskProgram&) = delete;
    FrontdeskProgram& operator=(const FrontdeskProgram&) = delete;

    FrontDesk& desk() { return m_desk; }
    TFrmZongTaiMain& mainWindow() { return *m_main; }
    // The recovery of half-done card movements every few minutes while the desk runs.
    PendingCardSweep& cardSweep() { return m_cardSweep; }

private:
    DeskRegistry m_registry;
    FrontDesk m_desk;
    std::unique_ptr<RotationPort> m_rotation;
    std::unique_ptr<TFrmZongTaiMain> m_main;
    PendingCardSweep m_cardSweep;
};

} // namespace korvane
