// The front desk's own state beside the shared AppContext: the registry of the windows its
// commands open and the port to the technician rotation, both wired in by the program
// (tests put their own in).
#pragma once

#include "RotationPort.h"

#include <QString>

namespace korvane {

class AppContext;
class DeskRegistry;

class FrontDesk {
public:
    explicit FrontDesk(AppContext& ctx, const DeskRegistry* registry = nullptr)
        : m_ctx(ctx), m_registry(registry)
    {
    }

    AppContext& ctx() const { return m_ctx; }

    // The windows the desk's commands open; null opens nothing.
    const DeskRegistry* registry() const { return m_registry; }
    void setRegistry(const DeskRegistry* registry) { m_registry = registry; }

    // The rotation engine; null until the program sets one.
    RotationPort* rotation() const { return m_rotation; }
    void setRotation(RotationPort* port) { m_rotation = port; }

private:
    AppContext& m_ctx;
    const DeskRegistry* m_registry = nullptr;
    RotationPort* m_rotation = nullptr;
};

} // namespace korvane
