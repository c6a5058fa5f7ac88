#include "Program.h"

#include "Registrations.h"
#include "app/AppContext.h"
#include "frontdesk/shell/BanCiLogin.h"
#include "frontdesk/shell/RotationPort.h"
#include "frontdesk/shell/ZongTaiMain.h"

namespace korvane {

bool loginFrontdesk(AppContext& ctx)
{
    TFrmBanCiLogo login(ctx);
    return ctx.dialogs().exec(login) == QDialog::Accepted;
}

FrontdeskProgram::FrontdeskProgram(AppContext& ctx)
    : m_desk(ctx, &m_registry), m_cardSweep(ctx)
{
    registerFrontdeskWindows(m_registry);
    m_rotation = makeFrontdeskRotation(ctx);
    m_desk.setRotation(m_rotation.get());
    m_main = std::make_unique<TFrmZongTaiMain>(m_desk);
}

FrontdeskProgram::~FrontdeskProgram()
{
    // The main window and its pages reach the desk and the rotation while they close.
    m_main.reset();
}

} // namespace korvane
