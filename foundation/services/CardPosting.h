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
// Nothing here asks anything of the operator, so no prompt runs inside a transaction.
#pragma once

#include "services/CardRules.h"

#include <QString>
#include <functional>

namespace korvane {

class Db;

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
};

enum class PostingStatus {
    Posted,
    Refused,         // the card movement was refused (see `move.status`); nothing written
    KeySpent,        // the key was reversed before, or another station posts under it; take a new one
    Failed,          // a database error; nothing left booked (see `error`)
    ReversalPending, // the head office is booked, the branch not; the pending row gives it back
};

struct PostingOutcome {
    PostingStatus status = PostingStatus::Failed;
    MoveResult move;
    QString error;
    bool ok() const { return status == PostingStatus::Posted; }
};

class CardPosting {
public:
    PostingOutcome post(Db& branch, Db& ho, const CardPostingRequest& rq);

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
// Pending rows of the station.
int PendingCardPostings(Db& branch, const QString& station);

} // namespace korvane
