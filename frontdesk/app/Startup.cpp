#include "Startup.h"

#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/shell/DeskStart.h"
#include "services/CardPosting.h"
#include "services/DataServices.h"

namespace korvane {

void openFrontdeskRows(AppContext& ctx)
{
    openDeskRows(ctx, {});
}

bool startFrontdesk(AppContext& ctx)
{
    if (!startDeskProgram(ctx, {}))
        return false;
    // Card charges whose payment this station could not finish (the program was stopped,
    // a database failed) go back to their cards before anyone pays again.
    CompletePendingCardCharges(ctx);
    // Likewise the top-ups whose cash posting never landed.
    try {
        if (PendingCardPostings(ctx.branch(), ctx.machineName()) > 0 && ctx.pubDm().openHeadOffice())
            CompletePendingCardPostings(ctx.branch(), ctx.headOffice(), ctx.machineName());
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("giving back this station's card postings"), e);
    }
    return true;
}

} // namespace korvane
