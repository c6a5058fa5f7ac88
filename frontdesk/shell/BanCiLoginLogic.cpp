/*
 * Finds the shift that holds at a given time and the operator a number names, with no window
 * involved. openShifts fills the window's shift query and hands the same rows on as plain times,
 * which preselectShift runs through shiftHoldsAt. Both operator lookups work on the shared login
 * row: success leaves it open on the operator.
 */
#include "BanCiLoginLogic.h"

#include "db/Dataset.h"
#include "services/OperatorPassword.h"
#include "services/TextServices.h"
#include "ui/LoginLookup.h"

namespace korvane {

bool shiftHoldsAt(const QString& start, const QString& end, const QString& now)
{
    const auto s = normalizeTimeOfDay(start);
    const auto e = normalizeTimeOfDay(end);
    const auto n = normalizeTimeOfDay(now);
    if (!s || !e || !n)
        return false;
    // The end is exclusive, so with 08:00-16:00 followed by 16:00-23:00 a login at 16:00 falls in
    // the second shift alone.
    if (*s < *e)
        return *s <= *n && *n < *e;
    // Over midnight either side is enough: for 22:00-06:00, 23:30 passes the first test, 05:59 the
    // second, and 06:00 neither.
    if (*s > *e)
        return *n >= *s || *n < *e;
    return false;
}

QString preselectShift(const QList<ShiftTimes>& shifts, const QString& now)
{
    QString chosen;
    // The loop runs to the end without a break, so where shifts overlap a later one replaces an
    // earlier choice.
    for (const ShiftTimes& s : shifts) {
        if (shiftHoldsAt(s.start, s.end, now))
            chosen = s.name;
    }
    return chosen;
}

QList<ShiftTimes> BanCiLoginLogic::openShifts(const QString& moduleId)
{
    m_qryBanCi.close();
    m_qryBanCi.open(QStringLiteral("SELECT BanCiName, BanCiID, StartTime, EndTime, HotelID,"
                                   " MokuanID, ShowOrder, isTransfer, isBackup FROM Sys_BanCi"
                                   " WHERE MokuanID = :m ORDER BY ShowOrder, BanCiID"),
                    {{QStringLiteral("m"), moduleId}});
    QList<ShiftTimes> shifts;
    for (int r = 0; r < m_qryBanCi.rowCount(); ++r) {
        shifts << ShiftTimes{m_qryBanCi.valueAt(r, QStringLiteral("BanCiName")).toString(),
                             m_qryBanCi.valueAt(r, QStringLiteral("StartTime")).toString(),
                             m_qryBanCi.valueAt(r, QStringLiteral("EndTime")).toString()};
    }
    if (!m_qryBanCi.isEmpty())
        m_qryBanCi.first();
    return shifts;
}

BanCiLoginLogic::Lookup BanCiLoginLogic::lookUpByCard(const QString& number,
                                                      const QString& password)
{
    Dataset& op = m_qryLogin;
    op.close();
    if (number.trimmed().isEmpty())
        return Lookup::NoNumber;
    op.open(QStringLiteral("SELECT A.*, B.HotelName, B.HotelHpCode FROM Sys_Account A"
                           " LEFT JOIN HR_Corp B ON B.HotelID = A.HotelID"
                           " WHERE (A.EmployeSN = :no OR A.AuditKaHao = :no) AND A.isStop = 'n'"
                           " ORDER BY A.OpLsh"),
            {{QStringLiteral("no"), number}});
    if (op.isEmpty()) {
        op.close();
        return Lookup::NoOperator;
    }
    op.first();
    // A match on the card number itself returns before the password is looked at; a staff number
    // goes on to the check below.
    if (op.text(QStringLiteral("AuditKaHao")) == number)
        return Lookup::LoggedIn;
    if (CheckOperatorPassword(*op.db(), op, password))
        return Lookup::LoggedIn;
    // No stranger's row may look like the current operator.
    op.close();
    return password.isEmpty() ? Lookup::NeedPassword : Lookup::WrongPassword;
}

BanCiLoginLogic::Lookup BanCiLoginLogic::lookUpByPassword(const QString& number,
                                                          const QString& password)
{
    if (number.trimmed().isEmpty()) {
        m_qryLogin.close();
        return Lookup::NoNumber;
    }
    LoginLookup lookup(m_qryLogin);
    if (lookup.find(number, password))
        return Lookup::LoggedIn;
    // The count of candidates tells an unknown number from a known one whose password did not
    // match.
    return lookup.candidates() == 0 ? Lookup::NoOperator : Lookup::WrongPassword;
}

} // namespace korvane
