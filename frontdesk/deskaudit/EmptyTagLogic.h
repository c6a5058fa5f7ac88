// Emptying a hand-tag whose guest left before the party, and taking that back, for
// TFrmSN_KongHand; and the four watch lists of the business monitor TFrmSN_KongPaiDetail.
#pragma once

#include "db/Dataset.h"
#include "db/Money.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace korvane {

class AppContext;

class EmptyTagLogic {
public:
    explicit EmptyTagLogic(AppContext& ctx);

    // The refusal of emptying the tag (number or card code); empty when it may be asked.
    QString checkEmpty(const QString& tag);
    // Empties the tag and writes the log row in one transaction. The row changes only while
    // the party is unlocked and another tag of it stays open at that moment; otherwise the
    // refusal comes back and nothing is written. Raises DbError.
    QString empty(const QString& tag);

    QString checkTakeBack(const QString& tag);
    QString takeBack(const QString& tag);

private:
    struct Found {
        QString yksn, ktsn, tagNo;
    };
    std::optional<Found> openRow(const QString& tag);
    std::optional<Found> emptiedRow(const QString& tag);
    QString lockRefusal(const QString& ktsn);
    QString note(const QString& word) const;

    AppContext& m_ctx;
};

// One bill whose consumption reached the configured amount.
struct OverspentBill {
    QString ktsn;
    Money total;
    QString tags; // the bill's open tag numbers joined by ","
};

// One running timed service with its computed minutes (empty when not computable).
struct RunningService {
    QString dishCardSn, waiterCode, tagNo, roomId, dispatchTime, startTime, endTime, shift,
        dishName, orderOperator, memo;
    std::optional<int> minutesLeft, waiterDelay;
};

// The inputs of the minutes of one running line and the present moment of the PC.
struct ServiceClock {
    QString dispatchTime, waiterCode, startTime, endTime, buyDishDate, qiZhongFlag;
    int timeMuch = 0;
    Money number;
};
struct ServiceMinutes {
    std::optional<int> left, delay;
};
ServiceMinutes ComputeServiceMinutes(const ServiceClock& line, const QDateTime& now);

class BusinessMonitorLogic {
public:
    // The datasets are the window's lists of emptied tags and of tags without a service.
    BusinessMonitorLogic(AppContext& ctx, Dataset& qryKongPai, Dataset& qryNoService);

    void openEmptied();
    void openWithoutService();
    // Every open bill whose counted lines reach OverXiaoFeiMoneyXz, with its tags, read in
    // one statement.
    QList<OverspentBill> overspent();
    QList<RunningService> runningServices();

private:
    AppContext& m_ctx;
    Dataset& m_emptied;
    Dataset& m_noService;
};

} // namespace korvane
