// Who may approve a sensitive desk operation, apart from its window
// (TFrmSys_CardAuditLogin): the candidates per operation code and the approver that a
// staff or card number and a password name.
#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

class Dataset;

class SupervisorAuthLogic {
public:
    // qryLogin is the window's own candidate query on the branch connection.
    explicit SupervisorAuthLogic(Dataset& qryLogin) : m_qry(qryLogin) {}

    // Every operation code the dialog knows, in the order of the authority table.
    static QStringList operationCodes();
    // The Sys_Account condition an approver of the code must meet ("" = any active
    // operator); an unknown code has none, and then nobody may approve.
    static bool authorityCondition(const QString& code, QString* condition);
    // Codes whose approval asks for a reason rather than returning "y".
    static bool isReasonCode(const QString& code);

    // Opens the active operators that hold the authority of the code, with their branch.
    void openCandidates(const QString& code);
    // Opens qry on the active accounts meeting the condition (this program's fixed text,
    // never input; "" = every account), with their branch, in the given order.
    static void openAccounts(Dataset& qry, const QString& condition, const QString& orderBy);

    enum class Match { Approved, NotFound, NeedPassword, NoPassword };
    // Number and password as the dialog hands them (already trimmed where it trims). A
    // non-empty password: the first card holder, else the first staff number, whose
    // password matches. An empty password never approves: NeedPassword for the first card
    // holder, else staff number. NoPassword when the candidate the number names has no
    // password set. Approved leaves qryLogin on the approver.
    Match findApprover(const QString& number, const QString& password);
    // The first candidate (card number first) for the number, or -1; leaves the row there.
    int locateByNumber(const QString& number);

    // Re-opens the program's login dataset with the login's lookup for the number and
    // leaves it on the approver's row, so the approver is the logged-in operator.
    static void TakeOverLogin(Dataset& qryLogin, const QString& number, const QString& password,
                              const QString& approverKey);

private:
    Dataset& m_qry;
};

} // namespace korvane
