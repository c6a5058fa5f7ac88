// The start the desk programs share (front desk, floor station, ticket office, counters):
// the connection window after a failed connect, the common start, then the active modules
// and this computer's settings row of the program's module.
#pragma once

#include "LocalConfigLogic.h"

namespace korvane {

class AppContext;

// The active modules, and this computer's row of the module (the CY_Config row's, else
// the program's), created with the program's defaults when missing. Raises DbError.
void openDeskRows(AppContext& ctx, const LocalConfigLogic::Defaults& machineDefaults);

// The values a new machine row of the floor station and the counters starts with: the
// two share the 'SN' module's row and its defaults.
const LocalConfigLogic::Defaults& sharedDeskMachineDefaults();

// startProgram with the connection window, then openDeskRows; a database error is logged
// and shown. False when the program must end.
bool startDeskProgram(AppContext& ctx, const LocalConfigLogic::Defaults& machineDefaults);

} // namespace korvane
