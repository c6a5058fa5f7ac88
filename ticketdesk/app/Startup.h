// The ticket office's start-up up to the login: the connection settings window after
// every failed connect, the start every program shares (startProgram) under module 'JSF',
// the active business modules and this computer's 'JSF' settings row, created with the
// ticket office's defaults when missing and used unchanged when it exists, then the card
// movements left pending by this computer or by a station of the branch that never came
// back for them (RecoverPendingCardMovements).
#pragma once

#include "ticketdesk/tickets/TicketMachineRow.h"

namespace korvane {

class AppContext;

// The steps after the shared start: business modules and the machine row. Raises DbError.
void openTicketdeskRows(AppContext& ctx);

// False when the operator gave up connecting, or the database could not be upgraded or
// its settings rows read or the machine row created (the error has been shown).
bool startTicketdesk(AppContext& ctx);

} // namespace korvane
