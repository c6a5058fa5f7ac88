// The desk shell's rotation port, served by the rotation engine.
#pragma once

#include "WaiterRotation.h"
#include "frontdesk/shell/RotationPort.h"

namespace korvane {

// Adapts a rotation engine that it owns to the shell's port interface, so a caller holding the
// port can start services and decide end placement without knowing the engine; both overrides only
// forward their arguments.
class WaiterRotationPort : public RotationPort {
public:
    WaiterRotationPort(Db& db, Clock& clock, const QString& moduleCode = QStringLiteral("SN"))
        : m_engine(db, clock, moduleCode)
    {
    }
    // Refers to the port's own engine, so the reference is valid only while the port lives.
    WaiterRotation& engine() { return m_engine; }

    void DecideEndPlacement(const QString& ktsn, const QString& changedFlag,
                            const QString& waiterGroupId, const QString& waiterCode,
                            const QString& nowShift, const QString& oldShift,
                            const QString& roomDetailSn) override
    {
        m_engine.DecideEndPlacement(ktsn, changedFlag, waiterGroupId, waiterCode, nowShift,
                                    oldShift, roomDetailSn);
    }
    void StartWaiterService(const QString& mode, const QString& oldShift, const QString& nowShift,
                            const QString& waiterCode, const QString& waiterGroupId,
                            const QString& serviceWindow, const QString& roomId,
                            const QString& roomDetailSn, const QString& itemName) override
    {
        // The old shift comes before the new one here but after it in DecideEndPlacement; both are
        // strings, so a swap would still compile.
        m_engine.StartWaiterService(mode, oldShift, nowShift, waiterCode, waiterGroupId,
                                    serviceWindow, roomId, roomDetailSn, itemName);
    }

private:
    WaiterRotation m_engine;
};

} // namespace korvane
