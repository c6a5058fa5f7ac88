// The floor station of the day: in-room orders onto tags open at the front desk through the
// order window's logic, the consumption check of a tag with one of its lines given away or
// cancelled, and once in the day the station killed inside a line's commit and started
// again by the floor's own start-up.
#pragma once

#include "ProgramStations.h"

namespace korvane::venueday {

void runFloorStation(DayShared& day, int program);

// The victim's write: one dish ordered into the room of a tag free just now (values: dish,
// the operation's number that picks the tag).
int runFloorVictim(StationEnv& env, const QStringList& values,
                   const std::function<void()>& atCommit);

// The call-up stamp the order window gives the lines of a call-up made at `moment`: the
// lines a killed call-up would have left carry it.
QString floorCallUpStamp(const QDateTime& moment);

// A tag open at the front desk and free just now, as the guest in the room names it; the
// operation's number picks among them. Empty when none is.
QString freeFloorTag(Db& db, const QString& businessDate, int operation);

// A tag open at the front desk and free just now, as the guest in the room names it; the
// operation's number picks among them. Empty when none is.
QString freeFloorTag(Db& db, const QString& businessDate, int operation);

} // namespace korvane::venueday
