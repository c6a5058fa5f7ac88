// The back office's start-up up to the login: the connect step (with the connection
// settings window after every failure), the domain data modules, and the two settings
// rows every window reads.
#pragma once

namespace korvane {

class AppContext;

// False when the operator gave up connecting (nothing but TPubDM exists then) or the
// settings rows could not be read (the error has been shown).
bool startBackoffice(AppContext& ctx);

// Makes the connect step show TFrmPub_UntDBconfig through the context's dialog runner.
void useConnectionSettingsWindow(AppContext& ctx);

} // namespace korvane
