// The pre-issue of stored-value cards (TFrmHY_TiQianYuFaKa): the card value a received
// amount buys, the chip number checked free before a medium is written, and the card with
// its first ledger row on the head office and the cash posting on the branch, through the
// two-database card posting.
#pragma once

#include "StoredCardLogic.h"
#include "services/CardPosting.h"

namespace korvane::members {

// What a pre-issue of `received` credits to a card of the type: the top-up bonus rule.
Money CalcPreIssueCredit(Db& branch, const QString& cardTypeId, Money received);

// A stored-value card of this chip number exists.
bool ChipNumberTaken(Db& ho, const QString& chipNo);

struct PreIssueRequest {
    QString chipNo, cardTypeId, cardTypeName;
    Money received, credited;
    QString cksn;    // the ledger row's bill number
    QString station; // the posting's station
    SaveStamp stamp;
};

enum class PreIssueOutcome {
    Issued,
    ChipTaken,       // another card holds the chip number
    Failed,          // nothing is left booked
    ReversalPending, // the head office is booked, the cash posting not; it is given back later
};

class PreIssueLogic {
public:
    PreIssueLogic(Db& branch, Db& ho);

    // The card in state 'd' holding the credited value. A value other than 0 gets its
    // ledger row (the part above the amount received as bonus); an amount received above
    // 0 is posted to the cash account "IdCard".
    PreIssueOutcome Issue(const PreIssueRequest& rq);

    CardPosting& posting() { return m_posting; }

private:
    void insertCard(Db& ho, const PreIssueRequest& rq);
    QString freeKey(const QString& hotelId, QDateTime at);

    Db& m_branch;
    Db& m_ho;
    CardPosting m_posting;
};

} // namespace korvane::members
