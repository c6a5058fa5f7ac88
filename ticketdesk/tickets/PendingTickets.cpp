/*
 * Lists a module's coded tickets that still await validation and marks chosen ones as validated.
 * Both functions put the same kPending condition into their SQL, so the list and the update agree
 * on what is pending. The keys given to admit() may be older than the rows, so it tests each
 * ticket again.
 */
#include "PendingTickets.h"

#include "db/Dataset.h"
#include "db/Db.h"

namespace korvane {

namespace {

// What makes a row a pending coded ticket of the module.
const char* const kPending = "MokuanID = :m AND isCancel = 'n' AND IsSnack = 'n'"
                             " AND DishCardSn IN ('IDMP', 'TMMP')";

} // namespace

void PendingTickets::open(Dataset& ds, const QString& moduleId)
{
    ds.open(QStringLiteral("SELECT YKSN, KTSN, DishCardSn, RoomDetailSN, RoomDetailName,"
                           " DepositaMoney, BindItemName, CardTypeID, CardTypeName, Operator,"
                           " RiceMarketName, RealDate, OpenTime, CurPosName FROM CY_OpenDisk"
                           " WHERE %1 ORDER BY ShowOrder DESC, YKSN DESC")
                .arg(QLatin1String(kPending)),
            {{QStringLiteral("m"), moduleId}});
}

PendingTickets::Admitted PendingTickets::admit(Db& db, const QString& moduleId, QStringList keys)
{
    // Key order, so two stations admitting overlapping tickets never wait on each other.
    keys.sort();
    // A repeated key would find its row already validated and count as skipped: A, A, B must give
    // 2 admitted and 0 skipped.
    keys.removeDuplicates();
    Admitted out;
    Db::Transaction tx(db);
    for (const QString& key : keys) {
        // Testing and setting in one statement means a ticket validated since the list was read
        // matches no row, giving n = 0.
        const int n = db.exec(QStringLiteral("UPDATE CY_OpenDisk SET IsSnack = 'y' WHERE YKSN = :k"
                                             " AND %1")
                                  .arg(QLatin1String(kPending)),
                              {{QStringLiteral("k"), key}, {QStringLiteral("m"), moduleId}});
        if (n == 1)
            ++out.admitted;
        else
            ++out.skipped;
    }
    // Skipped keys do not hold back the commit; the others are still validated.
    tx.commit();
    return out;
}

} // namespace korvane
