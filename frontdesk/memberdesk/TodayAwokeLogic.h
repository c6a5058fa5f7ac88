// Today's reminders of the customer service: birthdays, low balances, clients who stopped
// coming, cards about to expire and cards with many points, read on the head office over
// all branches, with the switches and thresholds of CY_Config.
#pragma once

#include "db/Money.h"

#include <QDate>
#include <QString>

namespace korvane {

class AppContext;
class Dataset;

namespace memberdesk {

struct AwokeSettings {
    bool money = true, lost = true, expiry = true, points = true; // a switch 'n' hides its tab
    Money moneyLimit;
    int lostDays = 0, expiryDays = 0;
    Money pointsLimit;
};

class TodayAwokeLogic {
public:
    explicit TodayAwokeLogic(AppContext& ctx);

    // The program's own CY_Config row.
    AwokeSettings settings() const;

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
    AppContext& m_ctx;
};

} // namespace memberdesk
} // namespace korvane
