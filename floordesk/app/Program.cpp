/*
 * Runs the shift login as a modal dialog, then builds the station in dependency order: registry
 * filled, rotation engine handed to the desk, main window last.
 */
#include "Program.h"

#include "Registrations.h"
#include "app/AppContext.h"
#include "floordesk/floor/LouMian.h"
#include "frontdesk/app/Registrations.h"
#include "frontdesk/shell/BanCiLogin.h"
#include "frontdesk/shell/RotationPort.h"

namespace korvane {

bool loginFloordesk(AppContext& ctx)
{
    TFrmBanCiLogo login(ctx);
    return ctx.dialogs().exec(login) == QDialog::Accepted;
}

FloordeskProgram::FloordeskProgram(AppContext& ctx) : m_desk(ctx, &m_registry)
{
    registerFloordeskWindows(m_registry);
    m_rotation = makeFrontdeskRotation(ctx);
    // The desk gets a bare pointer; m_rotation keeps ownership.
    m_desk.setRotation(m_rotation.get());
    m_main = std::make_unique<TFrmOv_LouMian>(m_desk);
}

FloordeskProgram::~FloordeskProgram()
{
    m_main.reset();
}

} // namespace korvane
