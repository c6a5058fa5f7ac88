/*
 * Joins one party bill into another by moving whole tags, and holds the tag helpers this is built
 * on. A lookup turns typed text or a bill number into a bill, locks it unless the opener holds it,
 * and lists its tags in a BillSide. The two move methods only shift tag numbers between the lists
 * in memory; confirm() then runs MoveTagToBill() for the added tags in one transaction. Both sides
 * must be looked up before confirm().
 */
#include "JoinBillLogic.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "services/DataServices.h"

namespace korvane {

namespace {

// Callers append further AND conditions, so the trailing space is needed. With :open = 'n' the
// status test holds for any row; with 'y' only statuses 3, 6 and 8 pass.
const QString kJoinTagRow = QStringLiteral(
    "SELECT KTSN, RoomDetailSN FROM CY_OpenDisk WHERE isCancel = 'n' AND MokuanID = 'SN' AND "
    "isCheckout = 'n' AND (:open = 'n' OR Status IN ('3', '6', '8')) ");

// The first kJoinTagRow row of the query, or the refusal when there is none.
BillLookup takeTagBill(QSqlQuery& q)
{
    BillLookup found;
    if (!q.next()) {
        found.message = QStringLiteral("该锁牌没开牌,请重输!");
        return found;
    }
    found.ktsn = q.value(0).toString();
    found.tag = q.value(1).toString();
    return found;
}

} // namespace

void MoveTagToBill(Db& db, const QString& tag, const QString& from, const QString& to,
                   const QString& station, const QString& operatorName, const QString& memo)
{
    Params p{{QStringLiteral("t"), tag},
             {QStringLiteral("o"), from},
             {QStringLiteral("n"), to},
             {QStringLiteral("op"), operatorName},
             {QStringLiteral("memo"), memo}};
    // The tag goes over only as this station holds it: one settled, cancelled or taken by
    // another station since the lookup stays where it is.
    p.insert(QStringLiteral("st"), station);
    // This update runs first because its row count is the guard: zero rows raises before order
    // lines or payment rows are touched. It also clears the lock on the moved row.
    if (db.exec(QStringLiteral("UPDATE CY_OpenDisk SET KTSN = :n, isLock = 'n', LockPosName = '', "
                               "LockDateTime = '', KeyAuditOperator = :op, KeyAuditMemo = :memo "
                               "WHERE RoomDetailSN = :t AND MokuanID = 'SN' AND KTSN = :o AND "
                               "isCancel = 'n' AND isCheckout = 'n' AND isLock = 'y' AND "
                               "LockPosName = :st"),
                p) == 0)
        throw OrderBillMovedOn();
    p.remove(QStringLiteral("st"));
    db.exec(QStringLiteral("UPDATE CY_BuyDish SET KTSN = :n WHERE RoomDetailSN = :t AND "
                           "MokuanID = 'SN' AND KTSN = :o"),
            p);
    // CKSN changes only where it equals the old bill: in a move from A to B, a row with CKSN A
    // gets B, while one with CKSN C keeps C.
    db.exec(QStringLiteral("UPDATE CY_CheckOutDetail SET KTSN = :n, CKSN = CASE WHEN CKSN = :o "
                           "THEN :n ELSE CKSN END WHERE RoomDetailSN = :t AND MokuanID = 'SN' "
                           "AND KTSN = :o"),
            p);
}

bool AnyTagNotEmptied(Db& db, const QString& ktsn, const QStringList& tags)
{
    for (const QString& tag : tags) {
        const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE "
                                               "RoomDetailSN = :t AND MokuanID = 'SN' AND KTSN = "
                                               ":k AND Status <> '6'"),
                                {{QStringLiteral("t"), tag}, {QStringLiteral("k"), ktsn}})
                          .toInt();
        if (n > 0)
            return true;
    }
    return false;
}

QStringList BillTagNumbers(Db& db, const QString& ktsn)
{
    QStringList tags;
    QSqlQuery q = db.query(QStringLiteral("SELECT RoomDetailSN FROM CY_OpenDisk WHERE KTSN = :k "
                                          "AND isCancel = 'n' AND MokuanID = 'SN' AND isCheckout "
                                          "= 'n' ORDER BY RealDate, OpenTime, RoomDetailSN, YKSN"),
                           {{QStringLiteral("k"), ktsn}});
    while (q.next())
        if (!tags.contains(q.value(0).toString()))
            tags << q.value(0).toString();
    return tags;
}

BillLookup FindTagBill(Db& db, const QString& text, bool openOnly)
{
    // One text can match a tag number on one row and a card code on another; the CASE ranks the
    // number match first, so LIMIT 1 drops the card match.
    QSqlQuery q = db.query(
        kJoinTagRow + QStringLiteral("AND (RoomDetailSN = :t OR HandCardCode = :t) "
                                     "ORDER BY CASE WHEN RoomDetailSN = :t THEN 0 "
                                     "ELSE 1 END, YKSN LIMIT 1"),
        {{QStringLiteral("t"), text.trimmed()}, {QStringLiteral("open"), openOnly ? "y" : "n"}});
    return takeTagBill(q);
}

BillLookup FindBillByNumber(Db& db, const QString& ktsn, bool openOnly)
{
    QSqlQuery q =
        db.query(kJoinTagRow + QStringLiteral("AND KTSN = :k ORDER BY RealDate, OpenTime, "
                                              "YKSN LIMIT 1"),
                 {{QStringLiteral("k"), ktsn}, {QStringLiteral("open"), openOnly ? "y" : "n"}});
    return takeTagBill(q);
}

JoinBillLogic::JoinBillLogic(AppContext& ctx)
    : m_ctx(ctx), m_lock(ctx.branch(), ctx.clock(), ctx.machineName())
{
}

JoinBillLogic::~JoinBillLogic()
{
    // An exception leaving a destructor would end the program, so a failed release is only logged.
    try {
        releaseLocks();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("releasing the join's bills"), e);
    }
}

// Fills the side only once the refusals are past, so a failed lookup or lock leaves it as it was.
// With openerHolds no lock is taken and heldHere is not set, so releaseLocks() leaves the opener's
// lock alone.
QString JoinBillLogic::takeSide(BillSide& side, const BillLookup& found, bool openerHolds)
{
    if (!found.message.isEmpty())
        return found.message;
    if (!openerHolds) {
        // One conditional update: a bill some station holds (this one included) is refused.
        if (!m_lock.take(found.ktsn, false))
            return QStringLiteral("该锁牌正在下单或结帐,请稍侯!");
        side.heldHere = true;
    }
    side.ktsn = found.ktsn;
    side.tags = BillTagNumbers(m_ctx.branch(), found.ktsn);
    return {};
}

QString JoinBillLogic::lookupCurrent(const QString& text)
{
    // The previous bill is let go first: take() refuses a bill this station already holds, so
    // entering a tag of the same bill again would fail.
    if (current.heldHere) {
        m_lock.release(current.ktsn);
        current = {};
    }
    const QString refused = takeSide(current, FindTagBill(m_ctx.branch(), text, true), false);
    // Recorded before tags are moved over: confirm() treats tags outside this list as the ones to
    // bring across.
    m_ownTags = current.tags;
    return refused;
}

QString JoinBillLogic::lookupCurrentBill(const QString& ktsn)
{
    const QString refused =
        takeSide(current, FindBillByNumber(m_ctx.branch(), ktsn, true), checkMode);
    m_ownTags = current.tags;
    return refused;
}

QString JoinBillLogic::lookupOld(const QString& text)
{
    return takeSide(old, FindTagBill(m_ctx.branch(), text, true), false);
}

void JoinBillLogic::moveToCurrent(const QString& tag)
{
    if (old.tags.removeAll(tag) > 0)
        current.tags << tag;
}

void JoinBillLogic::moveAllToCurrent()
{
    current.tags << old.tags;
    old.tags.clear();
}

QString JoinBillLogic::confirm()
{
    if (current.tags.isEmpty() || current.ktsn.isEmpty())
        return QStringLiteral("请输入现单锁牌号回车!");
    if (old.ktsn.isEmpty())
        return QStringLiteral("请输入原单锁牌号回车!");
    Db& db = m_ctx.branch();
    // What stays behind must include a tag that is not emptied. With 205 (status 6) and 206
    // (status 3) on the old bill, moving only 206 is refused; moving both leaves no list to test
    // and passes.
    if (!old.tags.isEmpty() && !AnyTagNotEmptied(db, old.ktsn, old.tags))
        return QStringLiteral("原单锁牌全部被空牌,须保留原单锁牌有一个未空牌!");
    const QString op = m_ctx.operatorName();
    try {
        Db::Transaction tx(db);
        // The list mixes own and added tags. With own tags 101 and 102 and 205 added, only 205 is
        // moved; one failure leaves the whole join uncommitted.
        for (const QString& tag : current.tags)
            if (!m_ownTags.contains(tag))
                MoveTagToBill(db, tag, old.ktsn, current.ktsn, m_ctx.machineName(), op,
                              op + QStringLiteral("并单:") + old.ktsn);
        // The checkout goes on with the grown bill: it holds every tag of it, the joined
        // ones too, from the same commit on.
        if (checkMode && !m_lock.take(current.ktsn))
            throw DbError(QStringLiteral("the joined bill is held by another station"));
        tx.commit();
    } catch (const OrderBillMovedOn& e) {
        return e.message();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("joining bills"), e);
        return QStringLiteral("操作失败!");
    }
    return {};
}

void JoinBillLogic::releaseLocks()
{
    // Each flag drops only after its release has returned, so a throw leaves it up for the
    // destructor to try again.
    if (old.heldHere && !old.ktsn.isEmpty())
        m_lock.release(old.ktsn);
    old.heldHere = false;
    if (current.heldHere && !current.ktsn.isEmpty())
        m_lock.release(current.ktsn);
    current.heldHere = false;
}

} // namespace korvane
