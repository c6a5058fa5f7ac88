// Today's reminders of the customer service: birthdays, low balances, clients who stopped
// coming, cards about to expire and cards with many points, read on the head office over
// all branches, with the switches and thresholds of CY_Config.
#pragma once

#include "db/Db.h"
#include "db/Money.h"

#include <QDate>
#include <QString>

namespace korvane {

class Dataset;
class Db;

namespace memberdesk {

struct AwokeSettings {
    bool money = true, lost = true, expiry = true, points = true; // a switch 'n' hides its tab
    Money moneyLimit;
    int lostDays = 0, expiryDays = 0;
    Money pointsLimit;
};

// The statement of each list with its bound values.
struct AwokeQuery {
    QString sql;
    Params params;
};
AwokeQuery BirthdayQuery(const QDate& today);
AwokeQuery LowBalanceQuery(const AwokeSettings& s);
AwokeQuery LostQuery(const QDate& today, const AwokeSettings& s);
AwokeQuery ExpiryQuery(const QDate& today, const AwokeSettings& s);
AwokeQuery PointsQuery(const AwokeSettings& s);

class TodayAwokeLogic {
public:
    // The head office's connection, opened or not yet.
    explicit TodayAwokeLogic(Db& headOffice);

    // The switches and thresholds of a CY_Config row (the program's own).
    static AwokeSettings settings(const Dataset& config);

    // Month of Birthday this month and its day from today on, whatever the card's state.
    // Birthday is read by its text: "yyyy-mm-dd", with or without a time after it.
    void openBirthdays(Dataset& list, const QDate& today);
    void openLowBalances(Dataset& list, const AwokeSettings& s);
    // PrvRealDate before today less the days; a card never used has none and is listed.
    void openLost(Dataset& list, const QDate& today, const AwokeSettings& s);
    // EndDate up to today plus the days, the expired ones included.
    void openExpiring(Dataset& list, const QDate& today, const AwokeSettings& s);
    void openPoints(Dataset& list, const AwokeSettings& s);

private:
    void open(Dataset& list, const AwokeQuery& q);
    Db& m_ho;
};

} // namespace memberdesk
} // namespace korvane
