// The settle of a takeaway bill at the ticket-office checkout, over both databases:
//
//   1. checks of the amounts, before anything is written (CheckoutRefusal);
//   2. branch: a pending row (HY_CardPostingPending) for every card movement about to be
//      made, so a movement whose bill never lands is always found and given back;
//   3. head office, one transaction: on a re-checkout the previous settlement's card
//      movements taken back by their keys, then one conditional movement per card or
//      credit payment row (keyed by the payment row's CheckOutDetailID) and the points
//      card's movement: a card that may not owe never goes below zero and a credit
//      customer never past LimitMoney, whatever another station does;
//   4. branch, one transaction: the bill claimed (this station holds its lock and it is
//      still in the state the window read, so it is never settled twice), the checkout
//      number, the re-checkout log, the stock-out, the lines, the guest-room charges, the
//      payment rows, the checkout row and the bill row, and the pending rows deleted;
//   5. when the branch fails, every movement of step 3 goes back in one head-office
//      transaction (a failed give-back stays pending for the station's next posting).
//
// A key once taken back is spent, so each movement's ledger keys form a chain: key,
// key+"R" (taken back), key+"RR" (charged again when a re-checkout that took it back
// failed), and so on; the last key of the chain says whether the card holds the charge.
// A re-checkout whose branch commit fails thus gives the card back its previous charges
// under the next key of each chain, and the stored payment rows keep their keys.
//
// Nothing here asks the operator anything: the window runs its approvals before.
#pragma once

#include "services/CardPosting.h"
#include "ticketdesk/checkout/XdCheckoutLogic.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace korvane {

class Clock;
class Db;

// What the checkout window holds when a settle command runs.
struct CheckoutPostInput {
    QString billKey, tagNo;
    QString clientKind = QStringLiteral("NorClient"), cardNo, cardTypeId, approver;
    QString operatorName, machineName, moduleCode, hotelId, businessDate, shiftName;
    QDateTime now;
    // The amount editors.
    Money appendMoney, sumMoney, jionAgioMoney, cashAgioRate = Money::fromInt(1), cashAgioMoney,
        inGifts, inGiftsMore, itemGiveMoney, agioZsMoney, deposit, realMoney, acceptMoney,
        returnMoney, feeMoney, outGifts, invoice, roundingAmount;
    XdBillSums sums; // the bill load's item sums and the points base
    // The checkout row as the window read it.
    bool wasSettled = false;
    int checkOutTimes = 0;
    QString storedCksn;
    QList<PaymentRow> payments;
};

struct CheckoutPostResult {
    bool posted = false;
    // Failure: why (empty after a silent stop). Success: a notice for the cashier.
    QString message;
    QString cksn, usedKindNames, cardValueText, cardPrintText;
    Money billJiFen;
};

// Steps that refuse before anything is written, in the order the cashier meets them;
// empty when the amounts may be posted.
QString CheckoutRefusal(const CheckoutPostInput& in);
// The bill's effective discount rate: what is paid over the total.
Money EffectiveAgioRate(const CheckoutPostInput& in);

// Whether the whole-bill discount needs an approver: the operator's own rights
// (Sys_Account.isAgioAudit and AgioRate), and for a card bill the module's isAgioAudit.
bool DiscountNeedsApproval(const CheckoutPostInput& in, const QString& opIsAgioAudit,
                           Money opAgioRate, const QString& moduleIsAgioAudit);

// Card kinds whose rows move money on the head office.
bool IsChargedCardKind(const QString& vipType);
// The card kind a payment row moves (its card kind, else its payment kind's), or empty.
QString CardKindOf(const PaymentRow& row);

class PostCheckout {
public:
    // headOffice may be closed: a bill without card rows is then settled on the branch
    // alone (a points card earns nothing and the result says so).
    PostCheckout(Db& branch, Db& headOffice, Clock& clock);

    CheckoutPostResult post(const CheckoutPostInput& in);

    // Tests only: before and after each commit (see CardPosting::Stage).
    using Stage = CardPosting::Stage;
    void setStageHook(std::function<void(Stage)> hook) { m_hook = std::move(hook); }

    // The points movement of a bill's n-th settlement: one key per bill, branch and count.
    static QString pointsKey(const QString& hotelId, const QString& moduleCode,
                             const QString& billKey, int times);
    // The last key of a movement's chain on the ledger, and whether it holds the charge.
    static QString chainTip(Db& ho, const QString& key);
    static bool chainCharged(const QString& key, const QString& tip);

    struct Run;

private:
    void stage(Stage s)
    {
        if (m_hook)
            m_hook(s);
    }
    // Head office: the previous settlement's movements.
    bool ReverseCardPayments(Run& run);
    // Head office: the card and credit payment rows.
    bool PostCardPayments(Run& run);
    bool PostPointsCard(Run& run);
    // Branch: the rows of the bill.
    void WriteReCheckoutLog(Run& run, const QString& cksn);
    // The payments the checkout number holds, "充值卡:20.00 现金:46.00".
    QString paymentsText(const QString& cksn);
    void PostBarStockOut(Run& run);
    void WriteRoomCharges(Run& run);
    void writeBranch(Run& run);
    void writePayments(Run& run);
    void buildCardTexts(Run& run);
    bool giveBack(Run& run);
    Money billPoints(Run& run, Money base, QString* message);

    Db& m_branch;
    Db& m_ho;
    Clock& m_clock;
    std::function<void(Stage)> m_hook;
};

} // namespace korvane
