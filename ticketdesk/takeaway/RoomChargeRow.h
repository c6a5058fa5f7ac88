// The charge row of a takeaway bill paid by room ("KFCheck"): one KF_OpenItem row of the
// hotel room module, which bills it to the guest. Its statuses and codes are that
// module's and are written exactly.
#pragma once

#include "db/Money.h"

#include <QDateTime>
#include <QString>

namespace korvane {

class Db;

struct RoomChargeInput {
    // From the payment row: GKTSN (VipID), the guest bill (AttachVipID) and the room
    // number (VipType); a group bill has only GKTSN.
    QString gktsn, ktsn, roomId;
    Money amount;
    QString billKtsn;       // the takeaway bill (YSDH)
    QString checkoutNumber; // ZzKTSN
    QString hotelId, operatorName, shiftName, businessDate, machineName;
};

// Appends the charge inside the caller's open branch transaction and answers its
// ItemLsh. The key keeps its form ("yyyymmdd" + "HHmmsszzz" of now); a millisecond
// another station took moves it on to the next free one.
QString WriteRoomChargeRow(Db& branch, const RoomChargeInput& in, const QDateTime& now);
// The same charge with the amount negated, for a re-checkout of the bill.
QString ReverseRoomChargeRow(Db& branch, const RoomChargeInput& in, const QDateTime& now);

} // namespace korvane
