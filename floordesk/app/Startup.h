// The floor station's start-up up to the login: the start every program shares
// (startProgram, with the connection settings window after every failed connect), the
// active business modules, the venue and module rows, and this computer's settings row
// for the module, created with the floor station's defaults when missing.
#pragma once

#include "frontdesk/shell/LocalConfigLogic.h"

namespace korvane {

class AppContext;

// False when the operator gave up connecting, or the database could not be upgraded or
// its settings rows read or the machine row created (the error has been shown).
bool startFloordesk(AppContext& ctx);

// The steps after the shared start: business modules and the machine row. Raises DbError.
void openFloordeskRows(AppContext& ctx);

// The values a new machine row of the floor station starts with.
const LocalConfigLogic::Defaults& floordeskMachineDefaults();

} // namespace korvane
