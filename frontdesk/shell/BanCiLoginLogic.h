// The shift login's lookups, apart from its window (TFrmBanCiLogo): the shift the clock
// preselects and the operator a staff or card number names.
#pragma once

#include <QList>
#include <QString>

namespace korvane {

class Dataset;

struct ShiftTimes {
    QString name;
    QString start; // "HH:mm"
    QString end;
};

// True when the shift holds at now ("HH:mm"): start <= now < end, or, over midnight
// (start after end), now >= start or now < end. Equal times, or a time that is not a
// time of day, never hold.
bool shiftHoldsAt(const QString& start, const QString& end, const QString& now);

// The name of the last shift in the given order that holds at now; empty when none does.
QString preselectShift(const QList<ShiftTimes>& shifts, const QString& now);

class BanCiLoginLogic {
public:
    // qryBanCi is the window's shift query; qryLogin TPubDM's login row, which a found
    // operator's row is left open in for the rest of the run.
    BanCiLoginLogic(Dataset& qryBanCi, Dataset& qryLogin)
        : m_qryBanCi(qryBanCi), m_qryLogin(qryLogin)
    {
    }

    // Opens the module's shifts in ShowOrder and returns them in that order.
    QList<ShiftTimes> openShifts(const QString& moduleId);

    enum class Lookup {
        LoggedIn,
        NoOperator,    // no active operator has the number
        WrongPassword, // a non-empty password that does not match
        NeedPassword,  // the number names an operator, and the password field is empty
        NoNumber,      // nothing typed
    };

    // Enter in the number field. The first operator found logs in by the card alone when
    // the number is his card number; otherwise his password must match.
    Lookup lookUpByCard(const QString& number, const QString& password);
    // 确定: the first operator found for the number whose password matches.
    Lookup lookUpByPassword(const QString& number, const QString& password);

private:
    Dataset& m_qryBanCi;
    Dataset& m_qryLogin;
};

} // namespace korvane
