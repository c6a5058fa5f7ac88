// The gate in the venue's day: the gate server as its program starts it, over a simulated
// door controller served on loopback, validating the day's ID-card tickets as guests hold
// their cards to the reader, each ticket admitted once (a second read of a used card and
// a card without a ticket are refused), with the controller restarted once in the middle of
// the day. The ID-card tickets it validates are sold at the ticket window beside it
// through the ticket office's sale posting. Once in the day the gate server is killed
// inside an admission's commit, after the controller reported the read, and started again
// by its own start-up; the guest holds the card again and is let in then.
#pragma once

#include <QStringList>
#include <atomic>

namespace korvane::venueday {

struct DayShared;

class GateStation {
public:
    explicit GateStation(DayShared& day) : m_day(day) {}
    // Works along the stations' progress until they are done.
    void run(const std::atomic<bool>& stationsDone);

private:
    DayShared& m_day;
};

// The gate server killed inside an admission (--program-victim gate; values: the gate
// computer's folder, its machine name, the moment of the read): started by its own
// start-up over that folder's settings, it reads the controller's buffered card, admits it
// inside a transaction and stops at that commit.
int runGateVictim(const QStringList& values);

} // namespace korvane::venueday
