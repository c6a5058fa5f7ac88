// The login's lookup, apart from its window (TFrmCardLogo): which active operator a staff
// or card number and a password name.
#pragma once

#include <QString>

namespace korvane {

class Dataset;

class LoginLookup {
public:
    // qryLogin is TPubDM's login dataset: a found operator's row is left open in it for
    // the rest of the run.
    explicit LoginLookup(Dataset& qryLogin) : m_qryLogin(qryLogin) {}

    // Opens qryLogin on the active operators whose staff or card number is the number and
    // stops on the first (by key) whose password matches; true then. False leaves qryLogin
    // closed, so no stranger's row looks like the current operator. An empty number finds
    // nobody (card numbers may be stored empty). Database errors reach the caller.
    bool find(const QString& number, const QString& password);

    // Active operators the last find() saw for its number, whatever the password.
    int candidates() const { return m_candidates; }
    // The last find() failed and one of its candidates has no password set: the operator
    // is told to get one rather than to type again.
    bool noPassword() const { return m_noPassword; }

private:
    Dataset& m_qryLogin;
    int m_candidates = 0;
    bool m_noPassword = false;
};

} // namespace korvane
