// The demo venue's rooms and beds, desks, hand-tags, bar-goods prices, set meals and
// technician levels with their commission rows.
#pragma once

class QString;

namespace korvane {

class Db;

void loadVenueDemoRows(Db& db, const QString& hotelId);

} // namespace korvane
