// The counters' start-up up to the login, the same for the hall counter and the kiosk: the
// start every program shares (startProgram, with the connection settings window after
// every failed connect), the active business modules, the venue and module rows, and this
// computer's 'SN' settings row, created with the counters' defaults when missing and used
// as it stands when another program of the module made it first.
#pragma once

#include "frontdesk/shell/LocalConfigLogic.h"

namespace korvane {

class AppContext;

// False when the operator gave up connecting, or the database could not be upgraded or
// its settings rows read or the machine row created (the error has been shown).
bool startCounter(AppContext& ctx);

// The steps after the shared start: business modules and the machine row. Raises DbError.
void openCounterRows(AppContext& ctx);

// The values a new machine row of the counters starts with.
const LocalConfigLogic::Defaults& counterMachineDefaults();

} // namespace korvane
