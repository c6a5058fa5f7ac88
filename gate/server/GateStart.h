// The gate server's start: the branch connection alone (its own connection window shows
// the branch section only), no login, no business date, no module settings; then this
// machine's 'JSF' settings row, created with the gate's defaults when missing.
#pragma once

#include "frontdesk/shell/LocalConfigLogic.h"

#include <QString>

namespace korvane {

class AppContext;

// The values a new gate machine row gets where they differ from nothing.
LocalConfigLogic::Defaults gateMachineDefaults();

// The lock file that keeps a second gate server on this machine from starting.
QString gateInstanceLockPath();

// Connects and opens the machine row into TCY_Dm.qrySys_LocalConfig; false when the
// operator gave up connecting or the row could not be read (the error was shown).
bool startGateserver(AppContext& ctx);

} // namespace korvane
