/*
 * Derives program time from the system clock plus a signed millisecond offset, which each accepted
 * server time replaces.
 */
#include "Clock.h"

#include <ctime>

namespace korvane {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime().addMSecs(m_offsetMs);
}

void SystemClock::setLocalTime(const QDateTime& serverTime)
{
    if (!serverTime.isValid())
        return;
    if (m_setReal) {
        timespec ts{};
        ts.tv_sec = serverTime.toSecsSinceEpoch();
        // The part below one second, in nanoseconds: 1500 ms gives tv_sec 1 and tv_nsec 500000000.
        ts.tv_nsec = long(serverTime.toMSecsSinceEpoch() % 1000) * 1000000L;
        if (clock_settime(CLOCK_REALTIME, &ts) == 0) {
            m_offsetMs = 0;
            return;
        }
    }
    m_offsetMs = QDateTime::currentDateTime().msecsTo(serverTime);
}

} // namespace korvane
