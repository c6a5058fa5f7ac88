// The floor station as main() runs it after the start-up: the shift login, then the
// windows' registry, the desk context with its rotation engine and the main window over
// them. Tests drive the same objects.
#pragma once

#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"

#include <memory>

namespace korvane {

class AppContext;
class RotationPort;
class TFrmOv_LouMian;

// The shift login (TFrmBanCiLogo) through the dialog runner; false when it was left.
bool loginFloordesk(AppContext& ctx);

class FloordeskProgram {
public:
    explicit FloordeskProgram(AppContext& ctx);
    ~FloordeskProgram();
    FloordeskProgram(const FloordeskProgram&) = delete;
    FloordeskProgram& operator=(const FloordeskProgram&) = delete;

    FrontDesk& desk() { return m_desk; }
    const DeskRegistry& registry() const { return m_registry; }
    TFrmOv_LouMian& mainWindow() { return *m_main; }

private:
    DeskRegistry m_registry;
    FrontDesk m_desk;
    std::unique_ptr<RotationPort> m_rotation;
    std::unique_ptr<TFrmOv_LouMian> m_main;
};

} // namespace korvane
