/*
 * Splits one party bill in two by moving some of its tags to a freshly numbered bill. A lookup
 * loads the bill's tags, and the move methods then shift them between two in-memory lists,
 * bill.tags for the old bill and newTags for the new one. The database sees none of this until
 * confirm writes the split in one transaction. bill.heldHere records that this object took the
 * party lock, and it decides whether releaseLocks gives it back.
 */
#include "SplitBillLogic.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "services/DataServices.h"
#include "services/SerialNumbers.h"

namespace korvane {

SplitBillLogic::SplitBillLogic(AppContext& ctx)
    : m_ctx(ctx), m_lock(ctx.branch(), ctx.clock(), ctx.machineName())
{
}

SplitBillLogic::~SplitBillLogic()
{
    // An exception leaving a destructor would end the program, so a failed release is only logged.
    try {
        releaseLocks();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("releasing the split's bill"), e);
    }
}

QString SplitBillLogic::lookup(const QString& text)
{
    // Must run before bill is reset, because the release needs the old ktsn and heldHere.
    releaseLocks();
    bill = {};
    newTags.clear();
    const BillLookup found = FindTagBill(m_ctx.branch(), text, false);
    if (!found.message.isEmpty())
        return found.message;
    if (!m_lock.take(found.ktsn, false))
        return QStringLiteral("该锁牌正在下单或结帐,请稍侯!");
    bill.heldHere = true;
    bill.ktsn = found.ktsn;
    bill.tags = BillTagNumbers(m_ctx.branch(), found.ktsn);
    return {};
}

QString SplitBillLogic::lookupBill(const QString& ktsn)
{
    const BillLookup found = FindBillByNumber(m_ctx.branch(), ktsn, false);
    if (!found.message.isEmpty())
        return found.message;
    // In checkMode no lock is taken here and heldHere is left as it was, so this lookup gives
    // releaseLocks nothing new to free.
    if (!checkMode) {
        if (!m_lock.take(found.ktsn, false))
            return QStringLiteral("该锁牌正在下单或结帐,请稍侯!");
        bill.heldHere = true;
    }
    bill.ktsn = found.ktsn;
    bill.tags = BillTagNumbers(m_ctx.branch(), found.ktsn);
    newTags.clear();
    return {};
}

void SplitBillLogic::moveToNew(const QString& tag)
{
    // The count check keeps a tag that is not on the old bill from being added to the new one.
    // With tags A, B, C, moving B leaves A, C and appends B to newTags.
    if (bill.tags.removeAll(tag) > 0)
        newTags << tag;
}

void SplitBillLogic::moveToOld(const QString& tag)
{
    if (newTags.removeAll(tag) > 0)
        bill.tags << tag;
}

void SplitBillLogic::moveAllToNew()
{
    newTags << bill.tags;
    bill.tags.clear();
}

void SplitBillLogic::moveAllToOld()
{
    bill.tags << newTags;
    newTags.clear();
}

QString SplitBillLogic::confirm()
{
    if (newTags.isEmpty())
        return QStringLiteral("现单锁牌为空!");
    if (bill.tags.isEmpty())
        return QStringLiteral("原单锁牌为空!");
    Db& db = m_ctx.branch();
    // Each side must keep at least one tag that is not emptied, otherwise the split is refused
    // before a number is drawn.
    if (!AnyTagNotEmptied(db, bill.ktsn, newTags))
        return QStringLiteral("现单锁牌全部被空牌,不能拆单!");
    if (!AnyTagNotEmptied(db, bill.ktsn, bill.tags))
        return QStringLiteral("原单锁牌全部被空牌,不能拆单!");
    const QString op = m_ctx.operatorName();
    QString n;
    try {
        n = NextSerialForDate(m_ctx, QStringLiteral("KP"), businessDate);
        Db::Transaction tx(db);
        for (const QString& tag : newTags)
            MoveTagToBill(db, tag, bill.ktsn, n, m_ctx.machineName(), op,
                          op + QStringLiteral("拆单:") + bill.ktsn);
        db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = '', "
                               "LockDateTime = '' WHERE KTSN = :o"),
                {{QStringLiteral("o"), bill.ktsn}});
        if (checkMode) {
            // The checkout goes on with the new bill: it holds it from the same commit on.
            if (!m_lock.take(n))
                throw DbError(QStringLiteral("the new bill is held by another station"));
        } else {
            db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = '', "
                                   "LockDateTime = '' WHERE KTSN = :n"),
                    {{QStringLiteral("n"), n}});
        }
        tx.commit();
    } catch (const OrderBillMovedOn& e) {
        return e.message();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("splitting a bill"), e);
        return QStringLiteral("操作失败!");
    }
    // The committed update already cleared the old bill's lock, so the destructor must not release
    // it again. After a failure heldHere stays set and the bill is still released later.
    bill.heldHere = false;
    newKtsn = n;
    return {};
}

void SplitBillLogic::releaseLocks()
{
    if (bill.heldHere && !bill.ktsn.isEmpty())
        m_lock.release(bill.ktsn);
    bill.heldHere = false;
}

} // namespace korvane
