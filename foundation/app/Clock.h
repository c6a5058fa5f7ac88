// The time every station stamps rows with. Desk programs may not set the system clock,
// so the program keeps the offset to the database server and reads time through it.
#pragma once

#include <QDateTime>

namespace korvane {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Follow the server: from now on now() reads this time plus the time passed since.
    virtual void setLocalTime(const QDateTime& serverTime) = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock {
public:
    // mayChangeSystemClock: also set the machine's real clock when the process is allowed
    // to; a refusal is ignored and the offset still applies.
    explicit SystemClock(bool mayChangeSystemClock = false) : m_setReal(mayChangeSystemClock) {}
    QDateTime now() const override;
    void setLocalTime(const QDateTime& serverTime) override;
    qint64 offsetMs() const { return m_offsetMs; }
    void setMayChangeSystemClock(bool on) { m_setReal = on; }

private:
    bool m_setReal;
    qint64 m_offsetMs = 0;
};

} // namespace korvane
