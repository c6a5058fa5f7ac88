// The one way money moves on a cashier account: the balance changes and the cash journal
// gets a line with the balance after it, inside the caller's transaction.
#pragma once

#include "db/Money.h"

#include <QDate>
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
    // The journal line's key when the document gives one (its card movement's key); empty:
    // drawn from journalCode. A given key already in the journal raises, so a retried
    // document never posts twice.
    QString journalId;
    // The journal's CreateDate when it is not the day of `when` (the business date).
    QString journalDate;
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

// A journal line of this key exists: the document it belongs to has been posted.
bool JournalLineExists(Db& db, const QString& journalId);

// The fixed accounts that postings create on first use.
struct SystemAccount {
    QString accountId, accountName, shuiMing;
    QString hotelId, operatorName;
    QDate today;
    // False: Status, EndDate and MokuanID stay empty, so the account list leaves it out.
    bool listed = true;
};
// Inserts the account with its creation values unless a row of the id exists; two
// stations creating it at once leave one row. Call it in the posting's transaction.
void EnsureSystemAccount(Db& db, const SystemAccount& account);
// PostAccountMovement on a system account, which the first posting creates.
PostedMovement PostSystemAccountMovement(Db& db, const SystemAccount& account,
                                         const AccountMovement& movement);

} // namespace korvane
