// Every window the front desk's commands open, from each desk subsystem it links, and the
// rotation engine the desk services hand technicians back to.
#pragma once

#include <memory>

namespace korvane {

class AppContext;
class DeskRegistry;
class RotationPort;

void registerFrontdeskWindows(DeskRegistry& registry);

// The rotation engine the desk services hand technicians back to.
std::unique_ptr<RotationPort> makeFrontdeskRotation(AppContext& ctx);

} // namespace korvane
