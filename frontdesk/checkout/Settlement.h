// Settling a party bill. SettleBill closes the bill in one transaction on the branch
// database: the bill head CY_CheckOut (appended the first time, edited on a re-settlement),
// the checkout number stamped on every payment row, the stock-out of sold bar goods, the
// order lines, the continued tags, the tags themselves and their leave-word notes.
//
// Everything that asks the operator happens before the transaction: the payment dialog
// (when more than the tolerance is due) and the continue-hand dialog are callbacks the
// window supplies. Inside, the settlement goes on only while
//   - this station still holds the party lock of every tag row (PartyLock), and the bill
//     has not been settled meanwhile (a first settlement needs every tag unsettled; a
//     re-settlement needs CheckOutTimes as the snapshot saw it), and
//   - the bill's live lines are exactly those of the snapshot the window priced
//     (SnapshotBill after pricing and totals); a line added, cancelled or changed by
//     another station refuses the settlement with SettleResult::message.
// Any failure rolls the whole transaction back: the bill stays open and untouched.
// The bill's own rows are written first and the venue-wide ones (the serial counter, then
// the goods and stock rows, in key order) last, so other stations wait on them briefly; a
// deadlock or serialization failure still met is settled afresh a few times, not shown.
//
// Use from the checkout window (after timed lines were priced and the panel computed):
//   Settlement settlement(ctx);          // or Settlement(db, SettleEnv{...})
//   SettleRequest rq;  rq.ktsn = ...; rq.tag = ...; rq.businessDate = ...; rq.shiftName = ...;
//   rq.inputs = panelInputs; rq.snapshot = SnapshotBill(db, ktsn);
//   rq.billingEndDate / rq.billingEndTime = the BillingEnd moment;
//   SettleHooks hooks; hooks.takePayment = [&](const PaymentAsk& a) { ...open TFrmSN_Pay...
//                                                                   return "y" or "n"; };
//   hooks.chooseContinuing = LeaveHandBrandChooser(ctx, this);     // LeaveHandBrand.h
//   SettleResult r = settlement.SettleBill(rq, hooks);
//   if (r.settled()) { settlement.OpenCashDrawer(false); print...; }
//   else if (!r.message.isEmpty()) prompt r.message;
// A re-settlement (the audit's re-checkout) is the same call on a bill that has its CY_CheckOut
// row: the station takes the party lock first, the snapshot is taken after the lines are
// in their final state; the CKSN stays and CheckOutTimes grows.
#pragma once

#include "BillTotals.h"
#include "db/Money.h"
#include "services/SerialNumbers.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvane {

class AppContext;
class Db;

// Who settles: this machine, the operator, the venue, the time.
struct SettleEnv {
    QString station;      // CurPosName of this machine; the party lock's holder name
    QString operatorName; // EmployeName of the logged-in operator
    QString moduleCode = QStringLiteral("SN");
    // 'n' never offers the continue-hand dialog (CY_LocalConfig.isLeaveHandBrand).
    QString leaveHandBrand = QStringLiteral("y");
    std::function<QDateTime()> now; // the program's clock
};

// One live order line as the window priced it.
struct BillLineState {
    QString buyItemLsh;
    Money number, price, agioRate, giveNumber, feeMoney, itemCheckMoney;
    bool operator==(const BillLineState&) const = default;
};

// What the window saw of the bill when it priced it and computed the panel.
struct BillSnapshot {
    QString ktsn;
    QList<BillLineState> lines; // every live line (isCancel 'n'), set members included
    int checkOutTimes = -1;     // of the bill's CY_CheckOut row; -1 when it has none
    bool settledBefore() const { return checkOutTimes >= 0; }
};

// Reads the snapshot; call it after pricing and ApplyBillDiscountRate, before SettleBill.
BillSnapshot SnapshotBill(Db& db, const QString& ktsn);

struct SettleRequest {
    QString ktsn;         // the party bill
    QString tag;          // the tag the checkout window was opened for
    QString businessDate; // "yyyy-mm-dd"; an empty date is refused before anything
    QString shiftName;
    BillInputs inputs; // the panel's typed fields
    BillSnapshot snapshot;
    QString billingEndDate, billingEndTime; // stop moment of still-running timed lines
    Money invoiceMoney;                     // typed at checkout
    Money outGiftsMoney;                    // coupons handed out
    int giftsPageNumber = 0, ticketPageNumber = 0;
    QString ticketPageId; // licence plate
    // What the window's panel has left to pay, computed just before: when it is more than
    // the tolerance the payment dialog is asked first, before any transaction takes the
    // bill. Unset: the settlement's own transaction finds out.
    std::optional<Money> dueSeen;
};

// Handed to the payment dialog when more than the tolerance is due.
struct PaymentAsk {
    QString ktsn, tag;
    Money due;
};

// A tag row of the bill as the continue-hand dialog lists it.
struct SettleTag {
    QString yksn, roomDetailSN, status;
    bool leaveHand = false;
};

struct SettleHooks {
    // Opens the payment dialog; "n" or empty means the operator left it.
    std::function<QString(const PaymentAsk&)> takePayment;
    // The continue-hand dialog: returns the YKSN of the tags whose guests stay. Not set:
    // no tag continues.
    std::function<QStringList(const QList<SettleTag>&)> chooseContinuing;
    // The change handed back with the payments just taken, for the head's ReturnMoney;
    // not set: none.
    std::function<Money()> changeGiven;
};

enum class SettleOutcome {
    Settled,
    NoBusinessDate, // refused before anything was written
    PaymentLeft,    // the payment dialog was closed without payment
    StillDue,       // more than the tolerance is still due after the payment dialog
    NotLockHolder,  // this station does not hold the party lock
    AlreadySettled, // another settlement of the bill committed since the snapshot
    LinesChanged,   // the lines are not those the window priced
    Failed          // a database error; rolled back, driver text in `error`
};

struct SettleResult {
    SettleOutcome outcome = SettleOutcome::Failed;
    QString cksn;           // the checkout number (Settled)
    bool resettled = false; // the bill had been settled before
    BillTotals totals;      // the totals the bill was settled with
    QString message;        // for the operator (empty for Settled and PaymentLeft/StillDue)
    QString error;          // driver text of a failure
    bool settled() const { return outcome == SettleOutcome::Settled; }
};

// The steps of the transaction, in order; a test hook may fail any of them.
enum class SettleStep {
    Claim,
    Lines,
    ContinueHand,
    Tags,
    LeaveWords,
    OrderLines,
    Head,
    Payments,
    StockOut,
    Commit
};

class Settlement {
public:
    // An amount due between −5.00 and 5.00 inclusive counts as settled (kept as the venue
    // has always worked: small remainders are written off).
    static Money tolerance() { return Money::fromInt(5); }

    explicit Settlement(AppContext& ctx);
    Settlement(Db& db, SettleEnv env);

    SettleResult SettleBill(const SettleRequest& request, const SettleHooks& hooks = {});

    // Tests only: called before each step inside the transaction; throw to fail it.
    void setStepHook(std::function<void(SettleStep)> hook) { m_stepHook = std::move(hook); }

    // The cash drawer after a settlement (ask false) or from the menu (ask true). Returns
    // false exactly when *message was filled for the operator.
    bool OpenCashDrawer(bool ask, QString* message = nullptr);

    static QString linesChangedMessage();
    static QString noBusinessDateMessage();
    static QString notLockHolderMessage();
    static QString alreadySettledMessage();

    // Tests: the drawer program's launcher (CashDrawer::Launcher).
    void setDrawerLauncher(std::function<bool(const QString&)> launcher)
    {
        m_drawerLauncher = std::move(launcher);
    }

private:
    // What was settled before the transaction: the dialogs' answers.
    struct SettlePlan {
        QDate businessDay;
        bool offerContinue = false;
        QStringList continuing; // YKSN of the tags whose guests stay
        bool paymentAsked = false;
        Money change; // handed back with the payments taken, for the head's ReturnMoney
    };
    // One attempt in one transaction. *paymentDue: more than the tolerance is due and the
    // payment dialog was not asked yet; nothing was written.
    SettleResult settleOnce(const SettleRequest& rq, const SettlePlan& plan, bool* paymentDue);
    std::optional<SettleResult> askContinuing(const SettleRequest& rq, const SettleHooks& hooks,
                                              SettlePlan& plan);
    // The attempt's steps, in the order they run; a bool step returns false when the
    // attempt ends there, its result in the run.
    struct SettleRun;
    bool claimBill(SettleRun& run);
    bool priceLines(SettleRun& run, bool* paymentDue);
    void describeBill(SettleRun& run);
    void continueHand(SettleRun& run);
    void closeTags(SettleRun& run);
    void closeLeaveWords(SettleRun& run);
    void settleLines(SettleRun& run);
    void freeServices(SettleRun& run);
    bool writeHead(SettleRun& run);
    QString checkoutNumber(const QDate& businessDay);
    void releaseCheckoutNumber();
    void step(SettleStep s);
    BillTotals totalsOf(const SettleRequest& rq, const QString& roundingMode);
    // The bill's tags; *held counts those this station holds, *anySettled any settled.
    QList<SettleTag> loadTags(const QString& ktsn, int* held, bool* anySettled);

    AppContext* m_ctx = nullptr;
    Db& m_db;
    SettleEnv m_env;
    std::function<void(SettleStep)> m_stepHook;
    std::function<bool(const QString&)> m_drawerLauncher;
    // The checkout number drawn apart for the settlement under way, kept across its
    // attempts; commitSent once a commit that may have used it was sent.
    struct DrawnNumber {
        DrawnSerial drawn;
        QDate day;
        bool commitSent = false;
    };
    std::optional<DrawnNumber> m_number;
};

} // namespace korvane
