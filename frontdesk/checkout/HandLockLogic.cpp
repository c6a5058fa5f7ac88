/*
 * Finds open hand-tags and changes the two kinds of lock on them. The abnormal unlock goes from
 * findForUnlock through needsQuestion and question to unlock, with UnlockTarget carrying the lock
 * as it was found. The finance lock is edited in the window's own dataset: loadFinanceBill opens
 * it, setFinanceLock changes a row and post writes it.
 */
#include "HandLockLogic.h"

#include "app/AppContext.h"
#include "services/OperateLog.h"

namespace korvane {

// The dataset is kept by reference, so it must outlive this object and be constructed before it.
HandLockLogic::HandLockLogic(AppContext& ctx, Dataset& qryHand)
    : m_ctx(ctx), m_list(qryHand), m_lock(ctx.branch(), ctx.clock(), ctx.machineName())
{
    m_list.setDb(&ctx.branch());
}

// A tag number wins over a card code. If "105" is the tag of one row and the card code of another,
// the CASE gives them 0 and 1 and the tag's row is returned; YKSN decides between equals.
std::optional<UnlockTarget> HandLockLogic::findForUnlock(const QString& text)
{
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT KTSN, RoomDetailSN FROM CY_OpenDisk WHERE (RoomDetailSN = :t OR "
                       "HandCardCode = :t) AND Status IN ('3', '6', '8') AND isCancel = 'n' AND "
                       "MokuanID = 'SN' AND isCheckout = 'n' ORDER BY CASE WHEN RoomDetailSN = :t "
                       "THEN 0 ELSE 1 END, YKSN LIMIT 1"),
        {{QStringLiteral("t"), text.trimmed()}});
    if (!q.next())
        return std::nullopt;
    UnlockTarget t;
    t.ktsn = q.value(0).toString();
    t.tag = q.value(1).toString();
    t.holder = m_lock.holder(t.ktsn);
    t.since = m_lock.heldSince(t.ktsn);
    return t;
}

bool HandLockLogic::needsQuestion(const UnlockTarget& target) const
{
    // This station cannot be working on a bill while its own unlock dialog is open; a lock
    // of another station may belong to a cashier still at work.
    return target.locked() && target.holder != m_ctx.machineName();
}

// A lock may have a time but no holder, or the reverse, so each missing part gets its own
// "unknown" text.
QString HandLockLogic::question(const UnlockTarget& t)
{
    return QStringLiteral("锁牌") + t.tag + QStringLiteral("由收银机") +
           (t.holder.isEmpty() ? QStringLiteral("(未知)") : t.holder) + QStringLiteral("于") +
           (t.since.isEmpty() ? QStringLiteral("(未知时间)") : t.since) +
           QStringLiteral("加锁,该收银机可能仍在下单或结帐,确定要解锁吗?");
}

// The log row names the holder and time from the target, read before the lock was released. Both
// writes precede the commit, so a bill is not freed without its log row. For a bill that was not
// locked, the row is written with those parts empty.
int HandLockLogic::unlock(const UnlockTarget& t)
{
    Db::Transaction tx(m_ctx.branch());
    const int rows = m_lock.unlockAll(t.ktsn);
    WriteOperateLog(m_ctx, QStringLiteral("QP"),
                    QStringLiteral("异常解锁:锁牌") + t.tag + QStringLiteral(";单号:") + t.ktsn +
                        QStringLiteral(";加锁收银机:") + t.holder + QStringLiteral(";加锁时间:") +
                        t.since,
                    QStringLiteral("异常解锁"));
    tx.commit();
    return rows;
}

// Works in two steps: the tag gives the bill's KTSN, then every open row of that KTSN is listed,
// so one tag brings up its whole party. Card codes and status 6 are not matched here, unlike in
// findForUnlock.
bool HandLockLogic::loadFinanceBill(const QString& tag)
{
    Db& db = m_ctx.branch();
    const QVariant ktsn = db.scalar(
        QStringLiteral("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = :t AND Status IN ('3', "
                       "'8') AND isCancel = 'n' AND MokuanID = 'SN' AND isCheckout = 'n' ORDER BY "
                       "YKSN LIMIT 1"),
        {{QStringLiteral("t"), tag.trimmed()}});
    if (!ktsn.isValid())
        return false;
    // A pending tick belongs to the list about to be replaced, so it is written before the dataset
    // is opened again.
    post();
    // Posts go back to CY_OpenDisk by YKSN, so YKSN must stay in the SELECT although the grid does
    // not show it.
    m_list.setUpdateTarget(QStringLiteral("CY_OpenDisk"), {QStringLiteral("YKSN")});
    m_list.open(QStringLiteral("SELECT YKSN, isInphase, IsToGo, RoomDetailSN, KTSN, Linkman, "
                               "CardTypeID, CardTypeName, RealDate, OpenTime, Deliver, Operator, "
                               "KeyAuditMemo FROM CY_OpenDisk WHERE KTSN = :k AND Status IN ('3', "
                               "'8') AND isCancel = 'n' AND MokuanID = 'SN' AND isCheckout = 'n' "
                               "ORDER BY RoomDetailSN, YKSN"),
                {{QStringLiteral("k"), ktsn}});
    return true;
}

void HandLockLogic::setFinanceLock(int row, bool on)
{
    // Rows run from 0 to rowCount() - 1; any other row, or a list not yet loaded, is ignored.
    if (!m_list.isOpen() || row < 0 || row >= m_list.rowCount())
        return;
    m_list.setRow(row);
    // A second tick on a row already being edited joins the same pending edit.
    if (!m_list.isEditing())
        m_list.edit();
    m_list.setValue(QStringLiteral("IsToGo"), on ? QStringLiteral("y") : QStringLiteral("n"));
}

// Does nothing without a pending edit, so callers may call it at any time.
void HandLockLogic::post()
{
    if (m_list.isOpen() && m_list.isEditing())
        m_list.post();
}

} // namespace korvane
