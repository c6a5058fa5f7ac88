/*
 * Finds the operator for a login by trying the password on each matching active account in OpLsh
 * order, leaving the dataset on the first that fits.
 */
#include "LoginLookup.h"

#include "db/Dataset.h"
#include "services/OperatorPassword.h"

namespace korvane {

bool LoginLookup::find(const QString& number, const QString& password)
{
    Dataset& op = m_qryLogin;
    // The previous operator's row and both findings are dropped first, even for an empty number.
    op.close();
    m_candidates = 0;
    m_noPassword = false;
    if (number.isEmpty())
        return false;
    op.open(QStringLiteral("SELECT A.*, B.HotelName, B.HotelHpCode FROM Sys_Account A"
                           " LEFT JOIN HR_Corp B ON B.HotelID = A.HotelID"
                           " WHERE (A.EmployeSN = :no OR A.AuditKaHao = :no) AND A.isStop = 'n'"
                           " ORDER BY A.OpLsh"),
            {{QStringLiteral("no"), number}});
    m_candidates = op.rowCount();
    for (int r = 0; r < op.rowCount(); ++r) {
        op.setRow(r);
        if (CheckOperatorPassword(*op.db(), op, password))
            return true;
    }
    // Reached only when no password matched; one account without a password is enough to end the
    // search.
    for (int r = 0; r < op.rowCount() && !m_noPassword; ++r) {
        op.setRow(r);
        m_noPassword = OperatorHasNoPassword(op);
    }
    op.close();
    return false;
}

} // namespace korvane
