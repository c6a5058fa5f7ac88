/*
 * Opens a member card by its chip number, which is the MemberID, and tells from its state whether
 * it can still be handed out.
 */
#include "PreIssuedCardLookup.h"

#include "db/Dataset.h"
#include "services/CardRules.h"

namespace korvane::memberdesk {

PreIssuedCard OpenPreIssuedCard(Dataset& qryMember, const QString& chipNo)
{
    qryMember.close();
    qryMember.setUpdateTarget(QStringLiteral("HY_Member"), {QStringLiteral("MemberID")});
    qryMember.open(QStringLiteral("SELECT * FROM HY_Member WHERE MemberID = :c ORDER BY MemberID"),
                   {{QStringLiteral("c"), chipNo}});
    if (qryMember.isEmpty())
        return PreIssuedCard::Missing;
    // Any state other than pre-issued counts as issued; the Dataset stays open on the row in
    // either case.
    if (qryMember.text(QStringLiteral("isBlankOut")) != QString(QChar(cardstate::PreIssued)))
        return PreIssuedCard::AlreadyIssued;
    return PreIssuedCard::Waiting;
}

} // namespace korvane::memberdesk
