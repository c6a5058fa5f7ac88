#include "Program.h"

#include "Registrations.h"
#include "app/AppContext.h"
#include "frontdesk/shell/BanCiLogin.h"
#include "ticketdesk/tickets/JsQianTaiNet.h"

namespace korvane {

bool loginTicketdesk(AppContext& ctx)
{
    TFrmBanCiLogo login(ctx);
    return ctx.dialogs().exec(login) == QDialog::Accepted;
}

TicketdeskProgram::TicketdeskProgram(AppContext& ctx) : m_desk(ctx, &m_registry)
{
    registerTicketdeskWindows(m_registry);
    m_main = std::make_unique<TFrmJsQianTaiNet>(m_desk);
}

TicketdeskProgram::~TicketdeskProgram()
{
    // The main window and its children reach the registry while they close.
    m_main.reset();
}

} // namespace korvane
