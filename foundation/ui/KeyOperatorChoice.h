// What the approving-operator choice (TFrmSys_ChoiceKeyOperator) reads, apart from its
// window: the accounts that may approve a kind and the approver's confirmation.
#pragma once

#include <QString>

namespace korvane {

class Dataset;

class KeyOperatorChoice {
public:
    // qryAuditor: the window's list on the branch connection.
    explicit KeyOperatorChoice(Dataset& qryAuditor) : m_qry(qryAuditor) {}

    // The active accounts holding the kind's right (EmployeSN, EmployeName, AgioRate,
    // HotelName, ...), in staff-number order; nobody for a kind no right belongs to.
    void openApprovers(const QString& kind);
    // True when the typed text is the current account's password, or the number of its
    // approval card (a card holder's swipe). Raises DbError when a plain password left
    // by an earlier installation cannot be replaced by its hash.
    bool confirms(const QString& typed);

    enum class Answer { Yes, GiveReason, CancelReason, NoReason, ApproverName };
    // How the kind is answered once the approver confirmed; the settings switch the
    // reason pickers (isGiveReason, isItemCancelAudit, isAllCancelAudit: "y" or not).
    static Answer answerOf(const QString& kind, bool isGiveReason, bool isItemCancelAudit,
                           bool isAllCancelAudit);

private:
    Dataset& m_qry;
};

} // namespace korvane
