// Barcode and ID-card tickets of the ticket office not yet validated, and their admission
// by hand: validation is isSnack 'n' to 'y' on the ticket's row and nothing else.
#pragma once

#include <QStringList>

namespace korvane {

class Dataset;
class Db;

namespace PendingTickets {

// qryNotYanPiao: YKSN (the row's key), KTSN, DishCardSn, RoomDetailSN, RoomDetailName,
// DepositaMoney, BindItemName, CardTypeID, CardTypeName, Operator, RiceMarketName,
// RealDate, OpenTime, CurPosName of the module's pending tickets, newest first.
void open(Dataset& ds, const QString& moduleId);

struct Admitted {
    int admitted = 0; // rows this call validated
    int skipped = 0;  // already validated (a gate) or no longer a pending ticket
};

// Validates the tickets of the keys in one transaction, each by one update that only
// takes a still pending ticket of the module. Raises DbError; nothing then changes.
Admitted admit(Db& db, const QString& moduleId, QStringList keys);

} // namespace PendingTickets

} // namespace korvane
