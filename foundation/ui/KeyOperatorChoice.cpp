/*
 * Lists the accounts that may approve a kind, checks the current one's confirmation and maps the
 * kind to a form of answer. openApprovers must run first, because confirms tests the row on which
 * the shared dataset stands.
 */
#include "KeyOperatorChoice.h"

#include "SupervisorAuthLogic.h"
#include "db/Dataset.h"
#include "services/OperatorPassword.h"

namespace korvane {

void KeyOperatorChoice::openApprovers(const QString& kind)
{
    // The same rights decide as for the supervisor login.
    QString condition;
    // "NorAudit" is handled here directly; a kind that authorityCondition does not know gets a
    // condition no row meets, so the list stays empty.
    if (kind == u"NorAudit")
        condition = QStringLiteral("A.isNorAudit = 'y'");
    else if (!SupervisorAuthLogic::authorityCondition(kind, &condition))
        condition = QStringLiteral("1 = 0");
    SupervisorAuthLogic::openAccounts(m_qry, condition, QStringLiteral("A.EmployeSN, A.OpLsh"));
}

bool KeyOperatorChoice::confirms(const QString& typed)
{
    if (!m_qry.isOpen() || m_qry.isEmpty())
        return false;
    // An account without a card number skips this test; otherwise empty input would match it.
    const QString card = m_qry.text(QStringLiteral("AuditKaHao")).trimmed();
    if (!card.isEmpty() && card.compare(typed.trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    return CheckOperatorPassword(*m_qry.db(), m_qry, typed);
}

KeyOperatorChoice::Answer KeyOperatorChoice::answerOf(const QString& kind, bool isGiveReason,
                                                      bool isItemCancelAudit, bool isAllCancelAudit)
{
    if (kind == u"GiveItem")
        return isGiveReason ? Answer::GiveReason : Answer::NoReason;
    if (kind == u"ItemCancel")
        return isItemCancelAudit ? Answer::CancelReason : Answer::NoReason;
    if (kind == u"BillCancel")
        return isAllCancelAudit ? Answer::CancelReason : Answer::NoReason;
    // These kinds answer with the approver's name, whatever the reason settings are.
    if (kind == u"NorAudit" || kind == u"AgioRate")
        return Answer::ApproverName;
    return Answer::Yes;
}

} // namespace korvane
