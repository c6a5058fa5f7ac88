// The demo venue at the ticket office TICKET1, for the tests that look at the real
// windows over it: module 'JSF', the demo's ticket seller 孙售票 (0006) logged in on the
// day shift 白班, as the shift login leaves it.
#pragma once

#include "TestApp.h"
#include "ticketdesk/tickets/TicketMachineRow.h"
#include "tools/korvane-db/VenueInit.h"

namespace korvane::test {

// Made at a given moment, the program's clock stays there instead of following the
// database server's.
inline void openDemoTicketOffice(TestApp& app, const QDateTime& madeAt = {})
{
    app.ctx().setModuleCode(QStringLiteral("JSF"));
    app.start();
    dbtool::VenueInitOptions demo;
    if (madeAt.isValid()) {
        demo.demoMadeAt = madeAt;
        app.clock.set(madeAt);
        app.clock.followsServer = false;
    }
    dbtool::loadDemoVenue(app.branch(), app.ctx().headOffice(), demo);
    app.branch().exec(QStringLiteral("UPDATE Sys_System SET HotelName = 'Korvane 温泉会所'"));
    app.ctx().cyDm().qrySys_Config.refresh();
    app.ctx().cyDm().qrySys_System.refresh();
    app.ctx().setMachineName(QStringLiteral("TICKET1"));
    openTicketdeskMachineRow(app.ctx().cyDm().qrySys_LocalConfig, QStringLiteral("TICKET1"));
    app.ctx().ini().writeString(QStringLiteral("Report"), QStringLiteral("BanCiName"),
                                QStringLiteral("白班"));
    app.loginAs(app.branch()
                    .scalar(QStringLiteral("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0006'"))
                    .toString());
}

} // namespace korvane::test
