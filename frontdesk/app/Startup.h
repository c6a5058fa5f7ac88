// The front desk's start-up up to the login: the connection settings window after every
// failed connect, the start every program shares (startProgram), the active business
// modules and this computer's settings row, created with its defaults when missing, and
// the card charges and postings left to give back by this computer or by a station of the
// branch that never came back for them (RecoverPendingCardMovements).
#pragma once

namespace korvane {

class AppContext;

// False when the operator gave up connecting, or the database could not be upgraded or
// its settings rows read or the machine row created (the error has been shown).
bool startFrontdesk(AppContext& ctx);

// The steps after the shared start: business modules and the machine row. Raises DbError.
void openFrontdeskRows(AppContext& ctx);

} // namespace korvane
