// A card movement that books money on both databases: the card and its ledger row on the
// head office, the caller's own rows (a cash posting) on the branch. They commit one after
// the other, so the order keeps them agreeing:
//
//   0. branch: a pending row keyed by the ledger key, before any money moves;
//   1. head office, one transaction: MoveCardValue under the key (a retry of the same key
//      finds its ledger row and moves nothing) and the caller's further head-office writes;
//   2. branch, one transaction: the caller's half, which is retry-safe by its own key
//      (`branchDone`), and the pending row deleted (row count checked);
//   3. when the branch fails: the reversing movement under key + "R", then the pending
//      row goes. A reversal that fails leaves the pending row; CompletePendingCardPostings
//      gives the movement back at the station's next posting and at the desk's start.
//
// A key once reversed is spent: post() refuses it (KeySpent) and the caller takes a new one.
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

#include <QString>
#include <functional>

namespace korvane {

class Db;

struct CardPostingRequest {
    CardMovement card; // its key is required: the document's ledger key
    // Head-office writes that belong with the movement (the card's expiry), run in its
    // transaction only when the movement is booked.
    std::function<void(Db& ho, const MoveResult& moved)> headOffice;
    // The branch half: true when it has been written before (its own key is there).
    std::function<bool(Db& branch)> branchDone;
    std::function<void(Db& branch, const MoveResult& moved)> branch;
    QString station; // the pending row's CurPosName: the station completes its own rows
};

enum class PostingStatus {
    Posted,
    Refused,         // the card movement was refused (see `move.status`); nothing written
    KeySpent,        // the key was reversed before; take a new one
    Failed,          // a database error; nothing left booked (see `error`)
    ReversalPending, // the head office is booked, the branch not; the pending row gives it back
    BranchPending,   // a number change: the head office changed, the branch's move waits
};

struct PostingOutcome {
    PostingStatus status = PostingStatus::Failed;
    MoveResult move;
    QString error;
    bool ok() const { return status == PostingStatus::Posted; }
};

struct CardNumberChangeRequest {
    QString kind, oldCode, newCode; // IdCard, JiCiCard ...: the VipType of the payments
    // The head office's half in its transaction; false: refused, nothing is committed.
    std::function<bool(Db& ho)> headOffice;
    QString station;
};

class CardPosting {
public:
    PostingOutcome post(Db& branch, Db& ho, const CardPostingRequest& rq);
    // Posted, Refused (headOffice said no), Failed (nothing changed), BranchPending.
    PostingOutcome changeCardNumber(Db& branch, Db& ho, const CardNumberChangeRequest& rq);

    // Tests only: called before each commit (a throw fails it).
    enum class Stage { HeadOfficeCommit, BranchCommit, ReversalCommit };
    void setStageHook(std::function<void(Stage)> hook) { m_hook = std::move(hook); }

private:
    void stage(Stage s)
    {
        if (m_hook)
            m_hook(s);
    }
    std::function<void(Stage)> m_hook;
};

// The movement of key + "R" that takes a booked movement back; false when the key books
// nothing or is already reversed.
bool ReverseCardMovement(Db& ho, const CardMovement& booked);

// Gives back the movements this station's postings left pending (their branch half never
// landed). Never raises: failures are logged and the rows stay. Returns the rows left.
int CompletePendingCardPostings(Db& branch, Db& ho, const QString& station);
// Pending rows of the station (movements to give back and number moves to finish).
int PendingCardPostings(Db& branch, const QString& station);
// Moves the branch's payments of a card from the old chip number to the new one; the number
// of payment rows moved.
int MoveBranchCardReferences(Db& branch, const QString& kind, const QString& oldCode,
                             const QString& newCode);

} // namespace korvane
