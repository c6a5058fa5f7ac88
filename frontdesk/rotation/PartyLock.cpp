#include "PartyLock.h"

#include "app/Clock.h"
#include "db/Db.h"

namespace korvane {

PartyLock::PartyLock(Db& db, Clock& clock, QString station)
    : m_db(db), m_clock(clock), m_station(std::move(station))
{
}

PartyLockResult PartyLock::lock(const QString& ktsn, const QString& tag)
{
    const int financeLocked =
        tag.isEmpty()
            ? m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k "
                                         "AND IsToGo = 'y'"),
                          {{QStringLiteral("k"), ktsn}})
                  .toInt()
            : m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k "
                                         "AND RoomDetailSN = :t AND IsToGo = 'y'"),
                          {{QStringLiteral("k"), ktsn}, {QStringLiteral("t"), tag}})
                  .toInt();
    if (financeLocked > 0)
        return PartyLockResult::FinanceLocked;

    Db::Transaction tx(m_db);
    // The write comes first: SQLite takes its write lock before reading, and on PostgreSQL a
    // second station waits on the rows and then finds them locked.
    const int taken = m_db.exec(
        QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = :st, LockDateTime = :dt "
                       "WHERE KTSN = :k AND COALESCE(isLock, 'n') <> 'y'"),
        {{QStringLiteral("st"), m_station},
         {QStringLiteral("dt"), m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
         {QStringLiteral("k"), ktsn}});
    const int rows = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k"),
                                 {{QStringLiteral("k"), ktsn}})
                         .toInt();
    if (rows == 0)
        return PartyLockResult::NotFound;
    if (taken != rows)
        return PartyLockResult::InUse; // rolled back: some row was held already
    tx.commit();
    return PartyLockResult::Locked;
}

bool PartyLock::release(const QString& ktsn)
{
    return m_db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = '', "
                                    "LockDateTime = '' WHERE KTSN = :k AND isLock = 'y' "
                                    "AND LockPosName = :st"),
                     {{QStringLiteral("k"), ktsn}, {QStringLiteral("st"), m_station}}) > 0;
}

int PartyLock::unlockAll(const QString& ktsn)
{
    return m_db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = '', "
                                    "LockDateTime = '' WHERE KTSN = :k"),
                     {{QStringLiteral("k"), ktsn}});
}

QString PartyLock::holder(const QString& ktsn)
{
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
    default:
        return {};
    }
}

} // namespace korvane
