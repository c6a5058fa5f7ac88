/*
 * Takes one payment of a bill, with or without charging a card. A plain payment only writes its
 * row on the branch; a card payment becomes a CardCharge, then a CardMovement, and goes to
 * CardPosting, which calls back here to write the row. The payment row's key ties the two
 * databases together: it is also the ledger key, and the same key with R appended marks a
 * reversal. The static charge methods do the head-office half alone, and
 * CompletePendingCardCharges later works off charges whose payment was left unfinished.
 */
#include "CardPayment.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "services/CardKinds.h"
#include "services/CardRules.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/TextServices.h"

#include <QSqlQuery>
#include <optional>

namespace korvane {

namespace {

// A payment's movement of a kind, or nothing for a kind a payment does not charge: stored
// money goes down (-b), spending on a points card and a credit customer's debt go up (+b).
struct PayKind {
    int sign;
};

std::optional<PayKind> payKindFor(const QString& kind)
{
    const int sign = CardPaymentSign(kind);
    if (sign == 0)
        return std::nullopt;
    return PayKind{sign};
}

Money bookedValue(const PayKind& k, const CardCharge& c)
{
    // Only the sign of the kind counts: a payment of 50 books -50 on a stored-value card and +50
    // on a credit customer's debt.
    return k.sign < 0 ? -c.amount : c.amount;
}

CardMovement payMovement(const CardCharge& c, const QString& key, Money value, Money points,
                         const QString& memo)
{
    CardMovement m;
    m.kind = c.cardKind;
    m.cardCode = c.cardCode;
    m.opType = QLatin1String(cardop::Payment);
    m.value = value;
    m.points = points;
    m.key = key;
    m.billNo = c.billNo;
    m.memo = memo;
    m.businessDate = c.businessDate;
    m.shiftName = c.shiftName;
    m.hotelId = c.hotelId;
    m.hotelName = c.hotelName;
    m.mokuanId = c.mokuanId;
    m.operatorName = c.operatorName;
    m.at = c.at;
    // Whether a card may owe is the card row's own flag, not what the station read earlier;
    // of two cashiers charging at once the second finds no money and touches no row.
    m.overdraft = Overdraft::CardFlag;
    return m;
}

// The movement a charge books; the attached card rides in the memo.
CardMovement chargeMovement(const PayKind& k, const CardCharge& c)
{
    // Charging, reversing and checking all build their movement here, because LedgerBooks compares
    // it with the ledger row; a value or points filled in differently by one of them would make a
    // booked charge look like another one.
    return payMovement(c, c.paymentId, bookedValue(k, c), c.points, c.attachedCard);
}

ChargeStatus statusOf(MoveStatus s)
{
    switch (s) {
    case MoveStatus::Done:
        return ChargeStatus::Charged;
    case MoveStatus::AlreadyDone:
        return ChargeStatus::AlreadyCharged;
    case MoveStatus::KeyConflict:
        return ChargeStatus::KeyConflict;
    case MoveStatus::CardNotFound:
        return ChargeStatus::CardNotFound;
    case MoveStatus::OverLimit:
        return ChargeStatus::OverLimit;
    case MoveStatus::Insufficient:
        return ChargeStatus::Insufficient;
    }
    // Reached only by a value outside the enumerators; it answers as a refusal, not as a charge.
    return ChargeStatus::CardNotFound;
}

QString entryText(const LedgerEntry& e)
{
    return QStringLiteral("%1 %2 %3 %4, points %5")
        .arg(e.flag, e.kind, e.code, e.value.toString(2), e.points.toString(2));
}

} // namespace

CardPayment::CardPayment(AppContext& ctx) : m_ctx(ctx) {}

// Looks for the reversal row first, then for the charge itself, and moves money only when neither
// exists. For payment P1, a row P1R means the key is spent, whatever row P1 says. The lookups and
// the movement share one transaction, which the early returns leave uncommitted.
ChargeStatus CardPayment::chargeCard(Db& ho, const CardCharge& c)
{
    const std::optional<PayKind> k = payKindFor(c.cardKind);
    if (!k || c.cardCode.trimmed().isEmpty() || c.paymentId.isEmpty())
        return ChargeStatus::CardNotFound;
    const CardMovement m = chargeMovement(*k, c);
    Db::Transaction tx(ho);
    if (FindLedgerEntry(ho, c.paymentId + u'R').found)
        return ChargeStatus::KeySpent;
    const LedgerEntry earlier = FindLedgerEntry(ho, c.paymentId);
    if (earlier.found) {
        // A retry of the same charge ends here without a second debit; the same key with another
        // card, kind or amount is refused rather than taken as paid.
        if (LedgerBooks(earlier, m))
            return ChargeStatus::AlreadyCharged;
        qCWarning(lcKorvaneError,
                  "card charge %s refused: the ledger holds that key as %s, not %s %s %s",
                  qPrintable(c.paymentId), qPrintable(entryText(earlier)), qPrintable(c.cardKind),
                  qPrintable(c.cardCode), qPrintable(m.value.toString(2)));
        return ChargeStatus::KeyConflict;
    }
    const ChargeStatus s = statusOf(MoveCardValue(ho, m).status);
    tx.commit();
    return s;
}

bool CardPayment::reverseCharge(Db& ho, const CardCharge& c)
{
    const std::optional<PayKind> k = payKindFor(c.cardKind);
    if (!k)
        return false;
    Db::Transaction tx(ho);
    // An existing reversal row already answers yes, so a repeated call does not give the money
    // back twice.
    const bool back = FindLedgerEntry(ho, c.paymentId + u'R').found ||
                      ReverseCardMovement(ho, chargeMovement(*k, c));
    tx.commit();
    return back;
}

bool CardPayment::chargeRecorded(Db& ho, const CardCharge& c)
{
    const std::optional<PayKind> k = payKindFor(c.cardKind);
    return k && LedgerBooks(FindLedgerEntry(ho, c.paymentId), chargeMovement(*k, c));
}

QString CardPayment::messageFor(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::Paid:
        return {};
    case PaymentStatus::CardNotFound:
        return QStringLiteral("会员卡不存在或被挂失或被禁用!");
    case PaymentStatus::Insufficient:
        return QStringLiteral("卡中余额不足,不能结帐!");
    case PaymentStatus::OverLimit:
        return QStringLiteral("已超出挂帐上限,当前客户不能挂帐结帐!");
    // The operator reads the same text for both; only the status tells the caller that a retry
    // needs a new key.
    case PaymentStatus::KeySpent:
    case PaymentStatus::Failed:
        return QStringLiteral("结帐收款失败,请重试!");
    case PaymentStatus::BillMovedOn:
        return OrderBillMovedOn().message();
    case PaymentStatus::HeadOfficeDown:
        return QStringLiteral("网络问题,不能连接总店数据库!");
    case PaymentStatus::ReversalPending:
        return QStringLiteral("结帐收款失败!会员卡已扣款,扣款正在退回卡中,请稍后重试!");
    case PaymentStatus::Unconfirmed:
        return QStringLiteral("结帐收款结果未能确认!会员卡可能已扣款,未收款的扣款将自动退回卡中,"
                              "请稍后查看收款记录!");
    }
    return {};
}

CardCharge CardPayment::chargeFor(const PaymentRequest& rq) const
{
    CardCharge c;
    c.paymentId = rq.row.id;
    c.cardKind = rq.card.cardKind;
    c.cardCode = rq.card.cardNo;
    c.attachedCard = rq.card.attachedCard;
    c.amount = rq.row.baseMoney();
    c.points = rq.points;
    c.mayOverdraw = rq.card.mayOverdraw();
    c.billNo = rq.row.ktsn;
    c.businessDate = rq.row.checkDate;
    c.shiftName = rq.row.riceMarketName;
    c.hotelId = rq.row.hotelId;
    // Without an open, non-empty login dataset the hotel name stays empty, and the charge goes
    // ahead without it.
    const Dataset& login = m_ctx.pubDm().qryLogin;
    if (login.isOpen() && !login.isEmpty())
        c.hotelName = login.text(QStringLiteral("HotelName"));
    c.mokuanId = rq.row.mokuanId;
    c.operatorName = rq.row.operatorName;
    c.at = m_ctx.clock().now();
    c.station = m_ctx.machineName();
    return c;
}

// Runs the plain path or the card path and reports either through one PaymentOutcome. The request
// is taken by value because its row is completed on the way with the key and the card balances.
PaymentOutcome CardPayment::pay(PaymentRequest rq)
{
    PaymentOutcome out;
    // A caller repeating a payment must pass the same id again, which every outcome returns in
    // paymentId; an empty id gets a new key and counts as another payment.
    if (rq.row.id.isEmpty())
        rq.row.id = NewGuidKey();
    out.paymentId = rq.row.id;
    auto fail = [&out](PaymentStatus s, const QString& error = {}) {
        out.status = s;
        out.message = CardPayment::messageFor(s);
        out.error = error;
        out.reversalPending = s == PaymentStatus::ReversalPending || s == PaymentStatus::Unconfirmed;
        return out;
    };
    Db& branch = m_ctx.branch();
    const QString station = m_ctx.machineName();
    // The payment row, once: a retry of the same payment finds it. It lands only on a bill
    // still open and locked by this station: the lock may have been freed and the bill
    // settled at another desk while the dialog stood open.
    bool movedOn = false;
    auto writeRow = [&rq, &station, &movedOn](Db& b) {
        CheckoutRecords records(b);
        // Checked before the bill is held, so a retry whose row has landed succeeds even if the
        // bill has since been settled.
        if (records.hasDetail(rq.row.id))
            return;
        try {
            holdOrderBill(b, rq.row.ktsn, station);
        } catch (const OrderBillMovedOn&) {
            // The card path sees CardPosting's status, not this exception, so the flag carries the
            // reason to the Failed case below; the rethrow still stops the row from being written.
            movedOn = true;
            throw;
        }
        records.appendDetail(rq.row);
    };
    auto refuseMovedOn = [&out] {
        out.status = PaymentStatus::BillMovedOn;
        out.message = CardPayment::messageFor(PaymentStatus::BillMovedOn);
        return out;
    };

    if (!rq.card.charged()) {
        try {
            Db::Transaction tx(branch);
            writeRow(branch);
            stage(Stage::BranchCommit);
            tx.commit();
            stage(Stage::BranchCommitted);
        } catch (const OrderBillMovedOn&) {
            return refuseMovedOn();
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("writing payment %1 of bill %2").arg(rq.row.id, rq.row.ktsn),
                           e);
            // The COMMIT may have gone through before it raised: the payment row decides.
            bool landed = false;
            try {
                landed = CheckoutRecords(branch).hasDetail(rq.row.id);
            } catch (const DbError& r) {
                LogCaughtError(QStringLiteral("reading back payment %1").arg(rq.row.id), r);
            }
            if (!landed)
                return fail(PaymentStatus::Failed, e.message());
        }
        out.status = PaymentStatus::Paid;
        return out;
    }

    if (!m_ctx.headOffice().isOpen() && !m_ctx.pubDm().openHeadOffice())
        return fail(PaymentStatus::HeadOfficeDown);
    Db& ho = m_ctx.headOffice();
    // A connection opened earlier may outlive the head office: one that does not answer
    // now has charged nothing, so the payment says so and writes nothing.
    try {
        ho.scalar(QStringLiteral("SELECT 1"));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("reaching the head office to charge a card"), e);
        return fail(PaymentStatus::HeadOfficeDown, e.message());
    }
    const CardCharge charge = chargeFor(rq);
    CardChargePendingStore store;
    CardPostingRequest prq;
    // The optional is dereferenced without a test, so each kind that CardChoice::charged() accepts
    // must have a non-zero CardPaymentSign. Adding a kind to one means checking the other.
    prq.card = chargeMovement(*payKindFor(charge.cardKind), charge);
    prq.station = charge.station;
    prq.pending = &store;
    prq.branchDone = [&rq](Db& b) { return CheckoutRecords(b).hasDetail(rq.row.id); };
    // rq is captured by reference, so the balances set here are in the row that writeRow appends;
    // they must be set before that call. A row already present keeps the balances it was written
    // with.
    prq.branch = [&](Db& b, const MoveResult& moved) {
        // The card's value before and after the charge, as the charge booked it; the
        // printed bill shows the balance.
        rq.row.vipPriorValue = moved.oldValue;
        rq.row.vipNextValue = moved.nowValue;
        writeRow(b);
    };
    CardPosting posting;
    posting.setStageHook(m_hook);
    const PostingOutcome posted = posting.post(branch, ho, prq);
    // A refusal is split further by what the card movement answered; a movement status without its
    // own text for the cashier becomes Failed with the posting's error.
    switch (posted.status) {
    case PostingStatus::Posted:
        out.status = PaymentStatus::Paid;
        return out;
    case PostingStatus::Refused:
        switch (posted.move.status) {
        case MoveStatus::CardNotFound:
            return fail(PaymentStatus::CardNotFound);
        case MoveStatus::Insufficient:
            return fail(PaymentStatus::Insufficient);
        case MoveStatus::OverLimit:
            return fail(PaymentStatus::OverLimit);
        default:
            return fail(PaymentStatus::Failed, posted.error);
        }
    case PostingStatus::KeySpent:
        return fail(PaymentStatus::KeySpent);
    case PostingStatus::Failed:
        // The charge went back: the bill had moved on under the dialog.
        if (movedOn)
            return refuseMovedOn();
        return fail(PaymentStatus::Failed, posted.error);
    // fail() sets reversalPending for this status and the next, telling the caller that the card
    // may still be debited.
    case PostingStatus::ReversalPending:
        return fail(PaymentStatus::ReversalPending, posted.error);
    case PostingStatus::Unconfirmed:
        return fail(PaymentStatus::Unconfirmed, posted.error);
    case PostingStatus::BranchPending: // a card-number change's answer, never a payment's
        break;
    }
    return fail(PaymentStatus::Failed, posted.error);
}

// Counts the waiting rows first, so the head office is contacted only when there is something to
// give back. The result is 0 when nothing waits, -1 when the branch could not be read, and the
// full count when the head office cannot be reached; otherwise it is what the recovery returns.
int CompletePendingCardCharges(AppContext& ctx)
{
    CardChargePendingStore store;
    PendingRecovery who;
    who.station = ctx.machineName();
    who.now = ctx.clock().now();
    // Rows of other stations are included, since a replaced station may never come back for its
    // own.
    who.othersToo = true;
    int waiting = 0;
    try {
        who.hotelId = ProgramBranchId(ctx);
        waiting = int(store.waiting(ctx.branch(), who).size());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("reading the branch's pending card charges"), e);
        return -1;
    }
    if (waiting == 0)
        return 0;
    if (!ctx.headOffice().isOpen() && !ctx.pubDm().openHeadOffice()) {
        qCWarning(lcKorvaneError, "%d card charges wait to be given back: the head office "
                                  "cannot be reached (%s)",
                  waiting, qPrintable(ctx.pubDm().lastConnectError()));
        return waiting;
    }
    return RecoverPendingCardPostings(ctx.branch(), ctx.headOffice(), who, &store);
}

} // namespace korvane
