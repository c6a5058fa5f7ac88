// The back office's start-up up to the login: the connection settings window after every
// failed connect, then the start every program shares (startProgram), then the card
// movements left pending by this computer or by a station of the branch that never came
// back for them (RecoverPendingCardMovements).
#pragma once

namespace korvane {

class AppContext;

// False when the operator gave up connecting (nothing but TPubDM exists then), or the
// database could not be upgraded or its settings rows read (the error has been shown).
bool startBackoffice(AppContext& ctx);

// Makes the connect step show TFrmPub_UntDBconfig through the context's dialog runner.
void useConnectionSettingsWindow(AppContext& ctx);

} // namespace korvane
