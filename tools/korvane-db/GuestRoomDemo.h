// The hotel's guest rooms in the demo venue, as the room module leaves them: occupied
// rooms with credit and guest pictures, a tour group of three rooms with its group bill,
// a room billed to a receivable account, and the payment kind that charges a takeaway
// bill to a room.
#pragma once

#include <QDate>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

void addGuestRoomDemoRows(Db& branch, const QDate& today);

} // namespace korvane::dbtool
