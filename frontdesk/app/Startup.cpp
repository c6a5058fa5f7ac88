#include "Startup.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/shell/DeskStart.h"
#include "services/CardPosting.h"

namespace korvane {

void openFrontdeskRows(AppContext& ctx)
{
    openDeskRows(ctx, {});
}

bool startFrontdesk(AppContext& ctx)
{
    ctx.pubDm().opensCompanion = true; // the desk settles bills
    if (!startDeskProgram(ctx, {}))
        return false;
    // Card charges whose payment this station could not finish (the program was stopped,
    // a database failed) go back to their cards before anyone pays again.
    CompletePendingCardCharges(ctx);
    // Likewise the top-ups whose cash posting never landed.
    CompletePendingCardPostingsAtStart(ctx);
    return true;
}

} // namespace korvane
