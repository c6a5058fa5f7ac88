// The rights check every menu entry and guarded action runs first.
#pragma once

namespace korvane {

class AppContext;

// True when the logged-in operator holds the right of the module id (Sys_popedom).
// Database errors reach the caller, with the rights query closed.
bool HasRight(AppContext& ctx, int moduleId);

} // namespace korvane
