// The one way money moves on a cashier account: the balance changes and the cash journal
// gets a line with the balance after it, inside the caller's transaction.
#pragma once

#include "db/Money.h"

#include <QDateTime>
#include <QString>

namespace korvane {

class Db;

struct AccountMovement {
    QString accountId;
    bool moneyIn = true;
    Money amount;
    QString typeId, typeName;
    QString opLog, linkBillId;
    // The journal line's serial code ("RJZ", or HotelID + "RJZ").
    QString journalCode;
    QString hotelId, hotelName, operatorName;
    QDateTime when;
};

struct PostedMovement {
    QString accountName;
    Money balance;
    QString journalId;
};

// Raises DbError when the account does not exist or a write fails; call it inside a
// Db::Transaction so the caller's rollback undoes it all.
PostedMovement PostAccountMovement(Db& db, const AccountMovement& movement);

} // namespace korvane
