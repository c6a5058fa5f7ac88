// A card movement that books money on both databases: the card and its ledger row on the
// head office, the caller's own rows (a payment row, a cash posting) on the branch. They
// commit one after the other, so the order keeps them agreeing:
//
//   0. branch: a pending row keyed by the ledger key, before any money moves; what this
//      station left pending earlier goes back first, and while a movement of the same card
//      waits to go back the card is not moved again;
//   1. head office, one transaction: MoveCardValue under the key (a retry of the same key
//      finds its ledger row and moves nothing) and the caller's further head-office writes;
//      it commits only while no recovery has claimed the pending row;
//   2. branch, one transaction: the pending row deleted first, only while unclaimed (row
//      count checked: whoever deletes it owns the movement), then the caller's half, which
//      is retry-safe by its own key (`branchDone`);
//   3. when the branch fails: the reversing movement under key + "R", then the pending
//      row goes. A reversal that fails leaves the pending row; CompletePendingCardPostings
//      gives the movement back at the station's next posting, RecoverPendingCardMovements
//      at every program's start and sweep (another station's once it is stale: a station
//      may never start again).
//
// A COMMIT that raises may still have committed: the outcome is read back by key (the
// ledger row, the branch half) and never assumed. A key once reversed is spent: post()
// refuses it (KeySpent) and the caller takes a new one.
//
// A card whose chip number changes on the head office (a replacement) takes its branch
// references along the same way, forward rather than back: a pending move row on the branch
// (old and new number, kind), the head office's transaction, then the branch's move of the
// payments (CY_CheckOutDetail.VipID) with the pending row deleted. The move is by number and
// kind, so it may run again: when the branch fails, the pending row stays and
// CompletePendingCardPostings finishes the move later (the head office's new card tells it
// that the change landed; without one the row is dropped).
// Nothing here asks anything of the operator, so no prompt runs inside a transaction.
#pragma once

#include "services/CardRules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace korvane {

class AppContext;
class Db;

// A movement waiting on the branch: its key and card.
struct PendingPosting {
    QString key, kind, cardCode;
};

// A station that was killed, or replaced by a PC of another name, never starts again, so
// its half-done movements are completed or given back by whichever program of its branch
// finds them once they are older than this: a posting runs in seconds, and until it
// commits its pending row is its own (the posting checks, before its head office commits,
// that no recovery has claimed the row).
constexpr int PendingCardSafeAgeSecs = 15 * 60;

// Who completes pending rows: a station's own rows at any age; with `othersToo`, also the
// rows of any other station of the same branch (HotelID) older than the safe age. Only a
// program of that branch reaches both of the row's databases.
struct PendingRecovery {
    QString station;
    QString hotelId;
    QDateTime now; // invalid: the clock's
    bool othersToo = false;
};

// Where the branch keeps a movement from before it is booked until its branch half lands.
// This base keeps them in HY_CardPostingPending; the card payments' store keeps them in
// HY_CardChargePending. A recovery claims a row by a conditional update (ClaimToken) before
// it gives anything back, so two programs never complete one row twice, and a posting
// deletes its row only while no recovery has claimed it.
class CardPostingStore {
public:
    CardPostingStore() : CardPostingStore("HY_CardPostingPending", "CardOpLsh") {}
    virtual ~CardPostingStore() = default;
    // A row of the key left by an earlier attempt must be this very movement, else raises.
    virtual void record(Db& branch, const CardMovement& m, const QString& station);
    // The posting's own delete: 0 when the row is gone or a recovery has claimed it.
    int forget(Db& branch, const QString& key);
    // False when another station's row holds the key (none: true).
    bool heldBy(Db& branch, const QString& key, const QString& station);
    // The row is there and no recovery has claimed it: the posting may still book.
    bool unclaimed(Db& branch, const QString& key);
    void noteError(Db& branch, const QString& key, const QString& error);
    // The rows the recovery may complete, in key order.
    QList<PendingPosting> waiting(Db& branch, const PendingRecovery& who);
    // Claims the row for one completion under `token`; false when it is gone, not the
    // recovery's to complete, or claimed by another completion that is not yet stale.
    bool claim(Db& branch, const QString& key, const PendingRecovery& who, const QString& token);
    // The completion's delete, or (done = false) its claim given up after a failure.
    int release(Db& branch, const QString& key, const QString& token, bool done);
    // The movement the row of the key books; nothing when it is gone.
    virtual std::optional<CardMovement> take(Db& branch, const QString& key);
    // The branch half of the key is there, so the movement stays booked.
    virtual bool landed(Db&, const QString&) { return false; }

protected:
    CardPostingStore(const char* table, const char* key) : m_table(table), m_key(key) {}
    QString sql(const char* text) const;

private:
    QLatin1String m_table, m_key;
};

// The card payments' pending rows (HY_CardChargePending, keyed by the payment row): the
// charge in base currency as the payment made it; a row has landed when its payment row
// (CY_CheckOutDetail) is there.
class CardChargePendingStore : public CardPostingStore {
public:
    CardChargePendingStore() : CardPostingStore("HY_CardChargePending", "PaymentID") {}
    void record(Db& branch, const CardMovement& m, const QString& station) override;
    std::optional<CardMovement> take(Db& branch, const QString& key) override;
    bool landed(Db& branch, const QString& key) override;
};

// How a payment (XF) of a card kind books its amount on the card: -1 lowers a stored-value
// card, +1 raises a points card's spending or a credit customer's debt, 0 for a kind a
// payment does not charge.
int CardPaymentSign(const QString& kind);

struct CardPostingRequest {
    CardMovement card; // its key is required: the document's ledger key
    // Head-office writes the movement needs before it (the card it credits), in its
    // transaction; a throw books nothing.
    std::function<void(Db& ho)> headOfficeFirst;
    // Head-office writes that belong with the movement (the card's expiry), run in its
    // transaction only when the movement is booked.
    std::function<void(Db& ho, const MoveResult& moved)> headOffice;
    // The branch half: true when it has been written before (its own key is there).
    std::function<bool(Db& branch)> branchDone;
    std::function<void(Db& branch, const MoveResult& moved)> branch;
    QString station; // the pending row's CurPosName: the station completes its own rows
    CardPostingStore* pending = nullptr; // nullptr: HY_CardPostingPending
};

enum class PostingStatus {
    Posted,
    Refused,         // the card movement was refused (see `move.status`); nothing written
    KeySpent,        // the key was reversed before, or another station posts under it; take a new one
    Failed,          // a database error; nothing left booked (see `error`)
    // The head office may be booked and the branch is not; the pending row gives it back.
    // Also: another movement of the card waits at this station to go back.
    ReversalPending,
    // A commit raised and its outcome could not be read back: the pending row decides.
    Unconfirmed,
    BranchPending,   // a number change: the head office changed, the branch's move waits
};

struct PostingOutcome {
    PostingStatus status = PostingStatus::Failed;
    MoveResult move; // AlreadyDone carries the values the ledger row recorded
    QString error;
    bool ok() const { return status == PostingStatus::Posted; }
    bool reversalPending() const
    {
        return status == PostingStatus::ReversalPending || status == PostingStatus::Unconfirmed;
    }
};

struct CardNumberChangeRequest {
    QString kind, oldCode, newCode; // IdCard, JiCiCard ...: the VipType of the payments
    // The head office's half in its transaction; false: refused, nothing is committed.
    std::function<bool(Db& ho)> headOffice;
    QString station;
    QString hotelId; // the branch of the payments that move
};

class CardPosting {
public:
    PostingOutcome post(Db& branch, Db& ho, const CardPostingRequest& rq);
    // Posted, Refused (headOffice said no), Failed (nothing changed), BranchPending.
    PostingOutcome changeCardNumber(Db& branch, Db& ho, const CardNumberChangeRequest& rq);

    // Tests only: called before each commit (a throw fails it) and right after it (a throw
    // stands for a commit that went through but whose answer was lost).
    enum class Stage {
        HeadOfficeCommit,
        BranchCommit,
        ReversalCommit,
        HeadOfficeCommitted,
        BranchCommitted,
        ReversalCommitted
    };
    void setStageHook(std::function<void(Stage)> hook) { m_hook = std::move(hook); }

private:
    void stage(Stage s)
    {
        if (m_hook)
            m_hook(s);
    }
    PostingOutcome giveBack(Db& branch, Db& ho, const CardPostingRequest& rq,
                            CardPostingStore& store, PostingOutcome out);
    std::function<void(Stage)> m_hook;
};

// The ledger's row of the key books this very movement (kind, card, flag, value, points).
bool LedgerBooks(const LedgerEntry& e, const CardMovement& m);

// The movement of key + "R" that takes a booked movement back; false when the key books
// nothing or is already reversed. Raises when the ledger's row of the key books another
// movement: only what was booked goes back. A credit receipt also gives back what its
// HY_CardGzCheckLog rows say it settled.
bool ReverseCardMovement(Db& ho, const CardMovement& booked);

// Gives back the movements this station's postings left pending (their branch half never
// landed) and finishes its card-number moves. Never raises: failures are logged and the
// rows stay. Returns the rows left, -1 when they could not be read. `now` stamps the
// reversals (invalid: the clock's).
int CompletePendingCardPostings(Db& branch, Db& ho, const QString& station,
                                CardPostingStore* store = nullptr, const QDateTime& now = {});
// The same for what `who` may complete (with othersToo: the stale rows of every station of
// its branch too), in one store, and the number moves `who` may finish. A number move may
// run twice (it moves by number), so it needs no claim.
int RecoverPendingCardPostings(Db& branch, Db& ho, const PendingRecovery& who,
                               CardPostingStore* store = nullptr);
// Pending rows of the station (movements to give back and number moves to finish).
int PendingCardPostings(Db& branch, const QString& station);
// The branch a program works for: its operator's HotelID once one has logged in, before
// that the venue's (Sys_System).
QString ProgramBranchId(AppContext& ctx);
// The recovery of this program, in both stores (the card movements and the card payments'
// charges): this computer's rows and the stale rows of every station of its branch. Run
// at every program's start, before anyone moves card money again, and by the sweep of the
// programs that run all day; the head office is opened only when rows wait. Never raises
// (logged). Returns the rows left, -1 when they could not be read or the head office not
// reached.
int RecoverPendingCardMovements(AppContext& ctx);

// The periodic recovery of a program that runs all day (the front desk, the back office):
// a station that never comes back leaves nothing half done for longer than the safe age
// and a sweep.
class PendingCardSweep {
public:
    static constexpr int IntervalMs = 5 * 60 * 1000;
    explicit PendingCardSweep(AppContext& ctx);
    QTimer& timer() { return m_timer; }
    // The timer's slot: RecoverPendingCardMovements.
    int sweep();

private:
    AppContext& m_ctx;
    QTimer m_timer;
};

// Moves the branch's payments of a card from the old chip number to the new one; the number
// of payment rows moved.
int MoveBranchCardReferences(Db& branch, const QString& kind, const QString& oldCode,
                             const QString& newCode);

} // namespace korvane
