#include "Startup.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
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
    // Card charges and top-ups that a station could not finish (the program was stopped, a
    // database failed) go back to their cards before anyone pays again: this station's,
    // and those of any station of the branch that has not come back for them.
    RecoverPendingCardMovements(ctx);
    return true;
}

} // namespace korvane
