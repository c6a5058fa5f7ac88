/*
 * Locks a whole bill for one station by marking its rows in CY_OpenDisk with the station name and
 * time. Taking is all or nothing: a conditional update claims the free rows, the claimed count is
 * compared with the bill's row count, and the transaction commits only when they agree. lock()
 * also respects the finance lock and explains a refusal, while take() ignores that lock and
 * answers yes or no. The guard gives the bill back through release() when it goes out of scope.
 */
#include "PartyLock.h"

#include "app/Clock.h"
#include "db/Db.h"
#include "db/ErrorLog.h"

namespace korvane {

PartyLock::PartyLock(Db& db, Clock& clock, QString station)
    : m_db(db), m_clock(clock), m_station(std::move(station))
{
}

PartyLockResult PartyLock::lock(const QString& ktsn, const QString& tag)
{
    Db::Transaction tx(m_db);
    // One conditional write over the bill's rows, the finance lock part of its condition:
    // a row held elsewhere, or a finance lock the cashier set before this write (on the
    // tag, or on any tag for the whole bill), stays untaken. On PostgreSQL a tick still
    // in flight is waited for and then seen.
    // Bound as text even when empty: a NULL would make the tag test unknown.
    const Params kt{{QStringLiteral("k"), ktsn},
                    {QStringLiteral("t"), tag.isEmpty() ? QStringLiteral("") : tag}};
    // Copied because kt is used again below for a query without station and time.
    Params p = kt;
    p.insert(QStringLiteral("st"), m_station);
    p.insert(QStringLiteral("dt"), m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // A NULL isLock counts as free. A row this station already holds counts as taken, so locking
    // twice from one station is refused.
    const int taken = m_db.exec(
        QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = :st, LockDateTime = :dt "
                       "WHERE KTSN = :k AND COALESCE(isLock, 'n') <> 'y' AND NOT (COALESCE("
                       "IsToGo, 'n') = 'y' AND (:t = '' OR RoomDetailSN = :t))"),
        p);
    const int rows = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k"),
                                 {{QStringLiteral("k"), ktsn}})
                         .toInt();
    if (rows == 0)
        return PartyLockResult::NotFound;
    // Example: a bill of three rows with one held elsewhere gives taken 2 against rows 3, and
    // returning without commit undoes the two. If both causes apply, the finance lock is the one
    // reported.
    if (taken != rows) { // rolled back
        const int financeLocked =
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND "
                                       "IsToGo = 'y' AND (:t = '' OR RoomDetailSN = :t)"),
                        kt)
                .toInt();
        return financeLocked > 0 ? PartyLockResult::FinanceLocked : PartyLockResult::InUse;
    }
    tx.commit();
    return PartyLockResult::Locked;
}

bool PartyLock::release(const QString& ktsn)
{
    // Matches only rows locked under this station's name, so another station's lock survives.
    // False means this station held nothing on the bill.
    return m_db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = '', "
                                    "LockDateTime = '' WHERE KTSN = :k AND isLock = 'y' "
                                    "AND LockPosName = :st"),
                     {{QStringLiteral("k"), ktsn}, {QStringLiteral("st"), m_station}}) > 0;
}

int PartyLock::unlockAll(const QString& ktsn)
{
    // Clears the lock whichever station holds it, unlike release().
    return m_db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = '', "
                                    "LockDateTime = '' WHERE KTSN = :k"),
                     {{QStringLiteral("k"), ktsn}});
}

QString PartyLock::holder(const QString& ktsn)
{
    // Empty when no row is locked. heldSince() uses the same order, so both answers describe the
    // same row as long as the lock has not changed between the calls.
    return m_db
        .scalar(QStringLiteral("SELECT LockPosName FROM CY_OpenDisk WHERE KTSN = :k AND "
                               "isLock = 'y' ORDER BY YKSN LIMIT 1"),
                {{QStringLiteral("k"), ktsn}})
        .toString();
}

QString PartyLock::heldSince(const QString& ktsn)
{
    return m_db
        .scalar(QStringLiteral("SELECT LockDateTime FROM CY_OpenDisk WHERE KTSN = :k AND "
                               "isLock = 'y' ORDER BY YKSN LIMIT 1"),
                {{QStringLiteral("k"), ktsn}})
        .toString();
}

bool PartyLock::take(const QString& ktsn, bool acceptOwn)
{
    Db::Transaction tx(m_db);
    // Write first, as lock() does, so two stations queue on the rows.
    const int taken = m_db.exec(
        QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = :st, LockDateTime = :dt "
                       "WHERE KTSN = :k AND (COALESCE(isLock, 'n') <> 'y' OR "
                       "(:own = 'y' AND LockPosName = :st))"),
        {{QStringLiteral("st"), m_station},
         {QStringLiteral("dt"), m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
         {QStringLiteral("own"), acceptOwn ? QStringLiteral("y") : QStringLiteral("n")},
         {QStringLiteral("k"), ktsn}});
    const int rows = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k"),
                                 {{QStringLiteral("k"), ktsn}})
                         .toInt();
    // An unknown bill and a bill held elsewhere give the same false; in the second case the
    // partial update is rolled back.
    if (rows == 0 || taken != rows)
        return false;
    tx.commit();
    return true;
}

QString PartyLock::message(PartyLockResult result)
{
    switch (result) {
    case PartyLockResult::FinanceLocked:
        return QString::fromUtf8("锁牌被加锁,请到总台解锁!");
    case PartyLockResult::InUse:
        return QString::fromUtf8("锁牌正在下单或结帐,请稍侯!");
    // Results such as Locked and NotFound have no text here, so a caller must handle a missing
    // bill itself.
    default:
        return {};
    }
}

PartyLockGuard::~PartyLockGuard()
{
    // An empty bill number means there is no lock to give back.
    if (m_ktsn.isEmpty())
        return;
    // An exception leaving a destructor would terminate the program, so a failed release is
    // logged; the rows then stay locked until something else clears them.
    try {
        m_lock.release(m_ktsn);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("giving back the bill ") + m_ktsn, e);
    }
}

} // namespace korvane
