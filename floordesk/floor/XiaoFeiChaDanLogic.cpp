/*
 * Looks up an open tag, lists the tags of its bill, sums what was consumed and paid, and runs the
 * three line edits. Each edit takes the same path: read the line, refuse on its flags, ask for the
 * approval, take the party lock, then let LineEditsLogic do the work. The approval is handed to
 * that logic through hooks, so the wait for a person falls outside the lock. The dialog callbacks
 * and businessDate have to be set before an edit is called. An approval without a name or a usable
 * reason ends the edit before the bill is touched.
 */
#include "XiaoFeiChaDanLogic.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "frontdesk/rotation/PartyLock.h"
#include "services/DataServices.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvane {

namespace {

QString xfT(const char* s)
{
    return QString::fromUtf8(s);
}

// Stands in as the reason when no rule asks for one. It must stay non-empty and differ from "n",
// or Approval::ok() would turn down those edits.
const QString NoReason = QStringLiteral("没说明原因");

} // namespace

QString ConsumptionSummary::text() const
{
    // The balance is received minus due, so a bill still owing shows a negative number: 100
    // received against 128 due prints -28.
    return xfT(" 消费笔数:") + QString::number(count) + xfT(" 折扣赠送:") + plainNumber(discounts) +
           xfT("     已收:") + plainNumber(received) + xfT(" - 应收:") + plainNumber(due) +
           xfT(" = 余额:") + plainNumber(balance());
}

XiaoFeiChaDanLogic::XiaoFeiChaDanLogic(AppContext& ctx) : m_ctx(ctx) {}

// One typed text is compared with three columns, so several rows can match. The order by tag and
// YKSN makes the pick repeatable: a bill number leads to the first open tag of that bill. Nothing
// open gives nullopt.
std::optional<FoundTag> XiaoFeiChaDanLogic::FindOpenTag(const QString& typed)
{
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT KTSN, RoomDetailSN FROM CY_OpenDisk WHERE isCancel = 'n' AND "
                       "MokuanID = 'SN' AND isCheckout = 'n' AND Status IN ('3', '8') AND "
                       "(RoomDetailSN = :t OR HandCardCode = :t OR KTSN = :t) ORDER BY "
                       "RoomDetailSN, YKSN LIMIT 1"),
        {{QStringLiteral("t"), typed.trimmed()}});
    if (!q.next())
        return std::nullopt;
    return FoundTag{q.value(0).toString(), q.value(1).toString()};
}

// Unlike FindOpenTag this does not filter on isCheckout or Status, so tags of the bill that are
// already settled stay in the tree. An unknown bill gives an empty list.
QList<BillTag> XiaoFeiChaDanLogic::BuildBillTagTree(const QString& ktsn)
{
    QList<BillTag> out;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT RoomDetailSN, RoomDetailName, Status FROM CY_OpenDisk WHERE "
                       "KTSN = :k AND isCancel = 'n' AND MokuanID = 'SN' ORDER BY RoomDetailSN, "
                       "YKSN"),
        {{QStringLiteral("k"), ktsn}});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString().trimmed()});
    return out;
}

// The datasets belong to the caller and are left open for the grids; lines and payments are walked
// here for the sums and then put back on their first row. A tag without rows gives empty lists and
// zero sums.
ConsumptionSummary XiaoFeiChaDanLogic::LoadTagConsumption(const QString& ktsn, const QString& tag,
                                                          Dataset& lines, Dataset& payments,
                                                          Dataset& rentals, Dataset& words)
{
    const bool whole = tag == WholeBill;
    Params p{{QStringLiteral("k"), ktsn}};
    // The tag is bound only together with the condition that names :t, so the parameters match the
    // placeholders of both statements that use p.
    if (!whole)
        p.insert(QStringLiteral("t"), tag);
    const QString ofTag = whole ? QString() : QStringLiteral(" AND RoomDetailSN = :t");

    lines.close();
    // Components of a set are left out, so a set is listed, counted and priced as the one line
    // that was ordered.
    lines.open(QStringLiteral("SELECT * FROM CY_BuyDish WHERE KTSN = :k AND isItemOfSet = 'n'") +
                   ofTag + QStringLiteral(" ORDER BY ShowOrder, BuyItemLsh"),
               p);
    ConsumptionSummary s;
    // Taken before the loop skips cancelled lines: they are listed and counted but add no money.
    s.count = lines.rowCount();
    const Money one = Money::fromInt(1);
    for (int i = 0; i < lines.rowCount(); ++i) {
        lines.setRow(i);
        if (lines.text(QStringLiteral("isCancel")).trimmed() == u"y")
            continue;
        const Money amount =
            lines.money(QStringLiteral("Price")).times(lines.money(QStringLiteral("Number")));
        const Money rate = lines.money(QStringLiteral("AgioRate"));
        // Whatever is not "n" counts as given, an empty flag included, and the full price goes to
        // the discounts.
        if (lines.text(QStringLiteral("isGive")).trimmed() != u"n") {
            s.discounts += amount;
        } else {
            // The rate is the share still paid. A line of 98 at rate 0.8 adds 19.6 to the
            // discounts and 78.4 to the due; at rate 1 it adds 0 and 98.
            s.discounts += amount.times(one - rate);
            s.due += amount.times(rate);
        }
        // The fee stands outside the gift and the rate: a given line of 98 with a fee of 10 still
        // adds 10 to the due.
        s.due += lines.money(QStringLiteral("FeeMoney"));
    }
    if (lines.rowCount() > 0)
        lines.first();

    payments.close();
    payments.open(QStringLiteral("SELECT * FROM CY_CheckOutDetail WHERE KTSN = :k") + ofTag +
                      QStringLiteral(" ORDER BY CheckoutTime, CheckOutDetailID"),
                  p);
    for (int i = 0; i < payments.rowCount(); ++i) {
        payments.setRow(i);
        // A home-currency kind keeps no rate.
        const Money rate = payments.isNull(QStringLiteral("ToRmbRate"))
                               ? one
                               : payments.money(QStringLiteral("ToRmbRate"));
        // Foreign money is converted before it is summed: 100 at a rate of 0.9 adds 90.
        s.received += payments.money(QStringLiteral("RealMoney")).times(rate);
    }
    if (payments.rowCount() > 0)
        payments.first();

    // A parameter set without the tag, because the two statements below name only :k.
    const Params bill{{QStringLiteral("k"), ktsn}};
    rentals.close();
    rentals.open(
        QStringLiteral("SELECT * FROM KF_FwWpInOut WHERE KTSN = :k ORDER BY OutCreateDate, JcDh"),
        bill);
    words.close();
    words.open(QStringLiteral("SELECT * FROM SN_HandLeaveWordLog WHERE (KTSN = :k OR AimKTSN = :k) "
                              "AND isCancel = 'n' ORDER BY LeaveWordID"),
               bill);
    return s;
}

// The audit rule is tried first, and when it applies the reason rule is not looked at. With the
// audit setting on, an operator whose flag is "n" needs a key operator, while one whose flag is
// "y" falls through to the reason setting. A refusal is not signalled here; it shows as an
// Approval whose ok() is false.
XiaoFeiChaDanLogic::Approval XiaoFeiChaDanLogic::approval(const char* auditSetting,
                                                            const QString& operatorMayFlag,
                                                            const QString& auditKind,
                                                            const char* reasonSetting,
                                                            const std::function<QString()>& reason)
{
    Dataset& op = m_ctx.pubDm().qryLogin;
    const QString name = op.text(QStringLiteral("EmployeName"));
    Db& db = m_ctx.branch();
    Approval a;
    if (orderConfig(db, m_ctx.moduleCode(), auditSetting) == u"y" &&
        op.text(operatorMayFlag).trimmed() == u"n") {
        const KeyAuditResult r = requestKeyAudit ? requestKeyAudit(auditKind) : KeyAuditResult{};
        a.approver = r.approverName;
        a.reason = r.answer;
    } else if (orderConfig(db, m_ctx.moduleCode(), reasonSetting) == u"y") {
        a.reason = reason ? reason() : QString();
        // The operator's name is set only beside a usable reason, so leaving the picker keeps the
        // approver empty as well.
        if (!a.reason.isEmpty() && a.reason != u"n")
            a.approver = name;
    } else {
        a.approver = name;
        a.reason = NoReason;
    }
    return a;
}

XiaoFeiChaDanLogic::Approval XiaoFeiChaDanLogic::cancelApproval()
{
    return approval("isItemCancelAudit", QStringLiteral("isNorAudit"), QStringLiteral("ItemCancel"),
                    "isItemCancel", cancelReason);
}

XiaoFeiChaDanLogic::Approval XiaoFeiChaDanLogic::giveApproval()
{
    return approval("isGiveAudit", QStringLiteral("isGiveItemAudit"), QStringLiteral("GiveItem"),
                    "isGiveReason", giveReason);
}

// An unlocked snapshot of the line, used for the early refusals and for its bill number. Column
// names are stored in lower case so that the map does not depend on the case the database reports.
// An empty key or a vanished line gives nullopt, which the edits turn into an empty outcome.
std::optional<QVariantMap> XiaoFeiChaDanLogic::readLine(const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k"), {{QStringLiteral("k"), key}});
    if (!q.next())
        return std::nullopt;
    QVariantMap row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        row.insert(rec.fieldName(i).toLower(), q.value(i));
    return row;
}

// Here nullopt means go on and a value is the refusal to show. The release flag is true only when
// this call took the lock itself; when another window of the station holds it, the flag stays
// false so that window keeps its lock after the edit.
std::optional<EditOutcome> XiaoFeiChaDanLogic::takeBill(const QString& ktsn, bool& release)
{
    release = false;
    PartyLock lock(m_ctx.branch(), m_ctx.clock(), m_ctx.machineName());
    const PartyLockResult r = lock.lock(ktsn);
    if (r == PartyLockResult::Locked) {
        release = true;
        return std::nullopt;
    }
    // A window of this station that holds the bill already (the in-room order) edits in it.
    if (r == PartyLockResult::InUse && lock.holder(ktsn) == m_ctx.machineName())
        return std::nullopt;
    if (r == PartyLockResult::NotFound)
        return EditOutcome::say(xfT("锁牌未开牌!"));
    return EditOutcome::say(PartyLock::message(r));
}

void XiaoFeiChaDanLogic::releaseBill(const QString& ktsn, bool release)
{
    if (!release)
        return;
    // This runs from the destructor of BillHeld, where an escaping exception would end the
    // program. A failed release is therefore logged and the result of the edit stands.
    try {
        PartyLock(m_ctx.branch(), m_ctx.clock(), m_ctx.machineName()).release(ktsn);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("releasing the bill ") + ktsn, e);
    }
}

// The hooks capture the approval by value, so they do not depend on the caller's object, and they
// give the same answer whatever kind they are asked for.
LineEditsLogic XiaoFeiChaDanLogic::edits(const Approval& a)
{
    LineEditsLogic e(m_ctx);
    e.businessDate = businessDate;
    // The approval was asked before the bill was taken; the edits take it as given.
    e.hooks.approve = [a](const QString&) {
        KeyAuditResult r;
        r.answer = a.reason;
        r.approverName = a.approver;
        return r;
    };
    e.hooks.cancelReason = [a] { return a.reason; };
    e.hooks.giveReason = [a] { return a.reason; };
    return e;
}

namespace {

// Frees the party lock however the edit ends.
struct BillHeld {
    std::function<void()> release;
    ~BillHeld()
    {
        if (release)
            release();
    }
};

} // namespace

EditOutcome XiaoFeiChaDanLogic::approvedOnBill(const QString& ktsn, const Approval& a,
                                               const std::function<EditOutcome()>& edit)
{
    if (!a.ok())
        return {};
    bool release = false;
    if (auto refused = takeBill(ktsn, release))
        return *refused;
    // The guard outlives the call of edit(), so a transaction opened inside it is committed or
    // dropped before the lock is freed, also when the edit throws.
    BillHeld held{[this, ktsn, release] { releaseBill(ktsn, release); }};
    return edit();
}

EditOutcome XiaoFeiChaDanLogic::CancelLine(const QString& key)
{
    const auto l = readLine(key);
    if (!l)
        return {};
    if (lineText(*l, "isCheckout") == u"y")
        return EditOutcome::say(xfT("所选项目已结帐!"));
    if (lineText(*l, "isCancel") == u"y")
        return EditOutcome::say(xfT("所选项目已取消!"));
    // The approver is asked before the bill is taken: other stations keep the tag
    // meanwhile, and the edit under the lock checks the line again.
    const Approval a = cancelApproval();
    const QString ktsn = lineText(*l, "KTSN");
    return approvedOnBill(ktsn, a, [&]() -> EditOutcome {
        Db& db = m_ctx.branch();
        // The line, its add-on lines and a set's components change together or not at all.
        Db::Transaction tx(db);
        const EditOutcome out = edits(a).CancelLine(key);
        // Leaving without a commit: the transaction ends with nothing of this block kept.
        if (!out.changed)
            return out;
        const Params p{{QStringLiteral("k"), key},
                       {QStringLiteral("t"), ktsn},
                       {QStringLiteral("m"), a.reason},
                       {QStringLiteral("o"), a.approver}};
        db.exec(QStringLiteral("UPDATE CY_BuyDish SET isReBuyItem = '0' WHERE BuyItemLsh = :k"),
                {{QStringLiteral("k"), key}});
        // Add-on lines hang on the cancelled line through ParentBuyItemSN and are cancelled with
        // it, under the same reason and approver.
        db.exec(
            QStringLiteral("UPDATE CY_BuyDish SET Status = '2', isCancel = 'y', KeyAuditMemo = :m, "
                           "KeyAuditOperator = :o WHERE KTSN = :t AND ParentBuyItemSN = :k AND "
                           "isItemOfSet = 'n' AND isAddMemo = 'y'"),
            p);
        // For a set, this statement writes just the reason and approver onto the components; it
        // does not touch their cancel flag.
        if (lineText(*l, "DishTypeFlag") == u"SET")
            db.exec(
                QStringLiteral("UPDATE CY_BuyDish SET KeyAuditMemo = :m, KeyAuditOperator = :o "
                               "WHERE KTSN = :t AND ParentBuyItemSN = :k AND isItemOfSet = 'y'"),
                p);
        tx.commit();
        return out;
    });
}

// The order of the checks decides the message: a line both cancelled and settled is reported as
// cancelled. Only an isCanGive of "n" forbids the gift, so an empty value passes.
EditOutcome XiaoFeiChaDanLogic::GiveLine(const QString& key)
{
    const auto l = readLine(key);
    if (!l)
        return {};
    if (lineText(*l, "isCancel") == u"y")
        return EditOutcome::say(xfT("所选项目已取消!"));
    if (lineText(*l, "isCanGive") == u"n")
        return EditOutcome::say(xfT("所选项目不能赠送!"));
    if (lineText(*l, "isGive") == u"y")
        return EditOutcome::say(xfT("所选项目已赠送!"));
    if (lineText(*l, "isCheckout") == u"y")
        return EditOutcome::say(xfT("所选项目已结帐!"));
    // The approver is asked before the bill is taken: other stations keep the tag
    // meanwhile, and the edit under the lock checks the line again.
    const Approval a = giveApproval();
    return approvedOnBill(lineText(*l, "KTSN"), a, [&] { return edits(a).GiveItem(key); });
}

EditOutcome XiaoFeiChaDanLogic::UnGiveLine(const QString& key)
{
    const auto l = readLine(key);
    if (!l)
        return {};
    if (lineText(*l, "isGive") != u"y")
        return EditOutcome::say(xfT("所选项目未赠送!"));
    if (lineText(*l, "isCheckout") == u"y")
        return EditOutcome::say(xfT("所选项目已结帐!"));
    if (lineText(*l, "isCancel") == u"y")
        return EditOutcome::say(xfT("所选项目已取消!"));
    // The approver is asked before the bill is taken: other stations keep the tag
    // meanwhile, and the edit under the lock checks the line again.
    const Approval a = cancelApproval();
    const QString ktsn = lineText(*l, "KTSN");
    return approvedOnBill(ktsn, a, [&]() -> EditOutcome {
        Db& db = m_ctx.branch();
        Db::Transaction tx(db);
        const EditOutcome out = edits(a).UndoGive(key);
        if (!out.changed)
            return out;
        // Written after UndoGive and in the same transaction, so the line cannot lose its gift
        // without also recording who approved that and why.
        db.exec(QStringLiteral("UPDATE CY_BuyDish SET Status = '0', KeyAuditMemo = :m, "
                               "KeyAuditOperator = :o WHERE BuyItemLsh = :k"),
                {{QStringLiteral("k"), key},
                 {QStringLiteral("m"), a.reason},
                 {QStringLiteral("o"), a.approver}});
        tx.commit();
        return out;
    });
}

} // namespace korvane
