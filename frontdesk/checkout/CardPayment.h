// One payment of a party bill: the CY_CheckOutDetail row on the branch and, when a member
// card or credit customer is held, the charge of the card and its ledger row on the head
// office, booked through the shared two-database posting (services/CardPosting.h) in its
// order:
//
//   0. branch: a pending row (HY_CardChargePending) keyed by the payment, before any money
//      moves: from here on a charge without its payment row is always found again;
//   1. head office, one transaction: the card row changes by ONE conditional UPDATE
//      (MoveCardValue, services/CardRules.h: a stored-value card never below zero unless
//      the card may owe, isQianZhangXiaoFei "是"; a credit customer never past
//      LimitMoney) whose row count is checked, and the
//      ledger row "XF" is keyed by the payment row's key (CardOpLsh = CheckOutDetailID),
//      so a retried charge of the same payment finds its ledger row and charges nothing;
//   2. branch, one transaction: the pending row deleted (its row count checked: whoever
//      deletes it owns the charge) and the payment row;
//   3. when the branch fails, the head office gets the reversing change and a ledger row
//      keyed CheckOutDetailID + "R"; a key once reversed is spent and never charges again.
//      A reversal that fails leaves the pending row; the station's next card payment, every
//      program's start and the all-day programs' sweep (RecoverPendingCardMovements) give
//      the charge back by its key: another station's once it is older than the safe age,
//      since a station killed or replaced may never start again.
//
// A COMMIT that raises may still have committed: the outcome is read back by key on the
// reopened connection (the ledger row, the payment row) and never assumed.
//
// So a card is never charged for an unpaid bill and a bill is never paid by an uncharged
// card; two cashiers charging one card at once cannot overdraw it (the second UPDATE finds
// no money left and touches no row).
//
//   CardPayment payment(ctx);
//   PaymentRequest rq;
//   rq.row = CheckoutRecords::newRow(ctx, ktsn, tag, businessDate, shift);
//   rq.row.checkTypeId = ...; rq.row.realMoney = a; rq.row.toRmbRate = rate;
//   rq.card = heldCard;  rq.points = p;   // none: a plain payment
//   PaymentOutcome out = payment.pay(rq);
//   if (!out.ok()) prompt(out.message);   // nothing paid; a charge is being given back
#pragma once

#include "CheckoutRecords.h"
#include "db/Money.h"
#include "services/CardPosting.h"

#include <QString>
#include <functional>

namespace korvane {

class AppContext;
class Db;

// The card or customer chosen in the member-card dialog (TFrmCY_CheckByCard) and handed
// to the checkout window (its rate) and the payment dialog (the card to charge).
struct CardChoice {
    QString cardNo;   // MemberID, CardCode, WldwID, or the typed discount-card number
    QString cardKind; // IdCard, JiFenCard, JiCiCard, GuaZhang, YhkCard; empty: none
    QString mayOwe = QStringLiteral("否"); // the stored-value card's isQianZhangXiaoFei
    Money balance;                         // SumMoney, CanXfTimes or GuazhangMoney
    Money available;                       // SumMoney or LimitMoney
    Money agioRate = Money::fromInt(1);
    QString cardTypeId;
    QString attachedCard; // the attached card used to reach a stored-value card
    QString clientName, faceName;
    QString summary;     // the text the payment dialog shows; "n" after Esc
    Money points;        // the card's points as read
    Money preAuthorised; // guest-room pre-authorisations held on the card

    bool chosen() const { return !cardKind.isEmpty() && cardKind != u"n"; }
    // Kinds whose card row a payment changes.
    bool charged() const
    {
        return cardKind == u"IdCard" || cardKind == u"JiFenCard" || cardKind == u"GuaZhang";
    }
    bool mayOverdraw() const { return mayOwe.trimmed() == u"是" || mayOwe.trimmed() == u"y"; }
    void clear() { *this = CardChoice(); }
};

struct PaymentRequest {
    CheckoutDetailRow row; // the payment row; its key is given by pay() when empty
    CardChoice card;       // the held card; none for a plain payment
    Money points;          // points the payment earns (only with a charged card)
};

enum class PaymentStatus {
    Paid,
    CardNotFound,   // no such card in use (blank-out, removed)
    Insufficient,   // a stored-value card without enough money that may not owe
    OverLimit,      // a credit customer past the credit limit
    KeySpent,       // the payment key was reversed before; take a new key
    HeadOfficeDown, // the head office cannot be reached; nothing written
    Failed,         // a database error; nothing left charged or written (see `error`)
    // The bill was settled, or its lock freed or taken, at another station since the
    // dialog opened: nothing written, a card charge given back.
    BillMovedOn,
    // The card was charged and the payment row not written; the charge could not be
    // given back yet and waits in its pending row (and blocks this card at this station).
    ReversalPending,
    // A commit raised and its outcome could not be read back (the database is gone):
    // the pending row decides later whether a charge goes back.
    Unconfirmed
};

struct PaymentOutcome {
    PaymentStatus status = PaymentStatus::Failed;
    QString paymentId; // the CY_CheckOutDetail key (Paid)
    QString message;   // for the operator; empty for Paid
    QString error;     // driver text of a failure
    // The card may stay charged for now: its pending row on the branch gives the charge
    // back by paymentId (ReversalPending, Unconfirmed).
    bool reversalPending = false;
    bool ok() const { return status == PaymentStatus::Paid; }
};

// The head-office half, usable on any connection (tests run two at once).
struct CardCharge {
    QString paymentId;
    QString cardKind, cardCode, attachedCard;
    Money amount; // base currency: lowers a stored-value card, raises spending and debt
    Money points;
    bool mayOverdraw = false;
    QString billNo, businessDate, shiftName;
    // Ledger stamp: who, where, when.
    QString hotelId, hotelName, mokuanId, operatorName;
    QDateTime at;
    QString station; // CurPosName of the pending row
};

enum class ChargeStatus {
    Charged,
    AlreadyCharged,
    CardNotFound,
    Insufficient,
    OverLimit,
    KeySpent,
    // The ledger holds the key for another card, kind or amount: refused (logged).
    KeyConflict
};

class CardPayment {
public:
    explicit CardPayment(AppContext& ctx);

    PaymentOutcome pay(PaymentRequest request);

    // The card change and its ledger row, in one transaction on ho. Idempotent by
    // paymentId. Database errors reach the caller (rolled back).
    static ChargeStatus chargeCard(Db& ho, const CardCharge& charge);
    // Takes a charge back (ledger row paymentId + "R"); false when there was no charge.
    // Raises when the ledger's row of the key books another charge.
    static bool reverseCharge(Db& ho, const CardCharge& charge);
    // The ledger holds this very charge: its key, card, kind, amount and points.
    static bool chargeRecorded(Db& ho, const CardCharge& charge);

    static QString messageFor(PaymentStatus status);

    // Tests only: called before each commit (a throw fails that commit) and right after it
    // (a throw stands for a commit that went through but whose answer was lost).
    using Stage = CardPosting::Stage;
    void setStageHook(std::function<void(Stage)> hook) { m_hook = std::move(hook); }

private:
    void stage(Stage s)
    {
        if (m_hook)
            m_hook(s);
    }
    CardCharge chargeFor(const PaymentRequest& rq) const;

    AppContext& m_ctx;
    std::function<void(Stage)> m_hook;
};

// Gives back the charges left in HY_CardChargePending by this station's payments and, once
// they are older than the safe age, by any other station of this program's branch (a
// payment row that did land only drops its pending row). Never raises (failures are
// logged and the rows stay). Returns how many of those rows are left.
int CompletePendingCardCharges(AppContext& ctx);

} // namespace korvane
