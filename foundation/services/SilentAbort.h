// Thrown to end the calling handler without a message, as when the operator answers No
// to a confirmation. The window's guard catches it and does nothing.
#pragma once

namespace korvane {

struct SilentAbort {};

} // namespace korvane
