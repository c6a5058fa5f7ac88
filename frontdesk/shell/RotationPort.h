// What the desk shell asks of the technician rotation. The shell sits below the rotation
// engine, so it calls the engine through this port; the program wires the engine in, and
// tests put a recording stand-in in its place.
#pragma once

#include <QString>

namespace korvane {

class RotationPort {
public:
    virtual ~RotationPort() = default;

    // A technician whose service has ended goes back into his queue by the end rules.
    // Runs inside the caller's transaction when one is open; raises DbError.
    virtual void DecideEndPlacement(const QString& ktsn, const QString& changedFlag,
                                    const QString& waiterGroupId, const QString& waiterCode,
                                    const QString& nowShift, const QString& oldShift,
                                    const QString& roomDetailSn) = 0;

    // A technician starts (or refreshes) a service in his queue and then in his other
    // queues. mode "y" marks the start of the clock itself.
    virtual void StartWaiterService(const QString& mode, const QString& oldShift,
                                    const QString& nowShift, const QString& waiterCode,
                                    const QString& waiterGroupId, const QString& serviceWindow,
                                    const QString& roomId, const QString& roomDetailSn,
                                    const QString& itemName) = 0;
};

} // namespace korvane
