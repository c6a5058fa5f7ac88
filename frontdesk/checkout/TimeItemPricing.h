// Pricing of timed order lines (rooms, beds, hourly services) by the clock: free minutes,
// minimum and maximum length, the item's rounding of the last part of an hour, and three
// pricing methods — one price per hour ("s"), hour bands ("m", Qp_ItemPriceOfHour) and
// time-of-day bands ("t", Qp_ItemPriceOfTime, a band whose start is later than its end
// runs across midnight). Stays are counted in whole minutes; money is exact Money.
//
// Time-of-day bands within one date: the stay starts in the band that holds its start (a
// start exactly at a band's start belongs to that band; a start in no band is refused)
// and walks the later bands; time in a gap between bands is not charged. Over several
// dates each minute belongs to the band that contains it, a minute in a gap to the next
// band of the day, as the evening before a band across midnight does. An end of "00:00"
// is midnight. Only the last segment of a stay is rounded by the item's minute rule.
#pragma once

#include "db/Money.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvane {

class Db;

// The rule row Qp_ItemLastTime of an item.
struct TimeRule {
    bool lowerOn = false;
    int lowerHours = 0;
    bool higherOn = false;
    int higherHours = 0;
    bool giveOn = false;
    int giveMinutes = 0;
    QString minuteMode; // "1" drop the part of an hour, "2" count it whole, "3" thresholds
    bool flag1 = false;
    int minute10 = 0;
    bool flag2 = false;
    int minute20 = 0, minute21 = 0;
    bool flag3 = false;
    int minute30 = 0;
};

struct HourBand { // Qp_ItemPriceOfHour, walked in StartHour order
    Money startHour, endHour, price;
};
struct TimeBand { // Qp_ItemPriceOfTime, "HH:mm"
    QString startTime, endTime;
    Money price;
};

// The order-line columns the pricing reads.
struct TimeLine {
    bool checkedOut = false;      // isCheckOut 'y'
    QString startDate, startTime; // BuyDishDate, SvrStartTime
    QString method;               // isMulPrice
    Money price, number;
    bool give = false; // isGive 'y'
};

struct TimeCharge {
    bool ok = true;
    QString message; // the configuration fault (ok false), for a "提示" box
    Money money;
    Money number;         // billed hours
    Money price;          // written back under "m" and "t": the average per hour, rounded
    Money giveNumber;     // billed hours when the line is given away, else 0
    int minutes = 0;      // billed minutes
    bool written = false; // CalcTimeItemMoney wrote the line
};

// A timed line as its bill's pricing reads it.
struct TimedBillLine {
    QString buyItemLsh, dishSn;
    QString stopDate, stopTime; // ParentBuyItemSN, SvrEndTime: where its clock stopped
    TimeLine line;
    Money oldGive, oldMoney; // GiveNumber, ItemCheckMoney as read
};

class TimeItemPricing {
public:
    // The component's error value, kept for callers that compare money against it.
    static Money errorValue() { return Money::fromInt(-8888); }

    explicit TimeItemPricing(Db& db);

    // Prices the line (CY_BuyDish by BuyItemLsh) up to the end moment and writes Number,
    // Price, GiveNumber and its exact money ItemCheckMoney back when any of them changed.
    // A settled line is priced as Price × Number and not touched. On a fault nothing is
    // written and the result carries the message.
    TimeCharge CalcTimeItemMoney(const QString& buyItemLsh, const QString& endDate,
                                 const QString& endTime);

    // The bill's timed lines (not cancelled, no set members), in the checkout's order.
    QList<TimedBillLine> readBillLines(const QString& ktsn);
    // CalcTimeItemMoney for many lines, each up to its end ("yyyy-MM-dd", "HH:mm"): their
    // rules and bands read once for all, the changed lines written in one statement.
    // Charges in the order of the lines.
    QList<TimeCharge> CalcTimeItemsMoney(const QList<TimedBillLine>& lines,
                                         const QList<std::pair<QString, QString>>& ends);

    // The pricing itself, over rows already read.
    static TimeCharge price(const TimeLine& line, const std::optional<TimeRule>& rule,
                            const QList<HourBand>& hourBands, const QList<TimeBand>& timeBands,
                            const QString& endDate, const QString& endTime);

    // The item's minute rule applied to a length in hours.
    static Money RoundBilledHours(const TimeRule& rule, Money hours);
    // The money of one whole day under time-of-day bands; ok false with
    // "第三种计价方式设置不完整！" when the day is not covered from midnight.
    static TimeCharge CalcTimeBandsAcrossMidnight(const QList<TimeBand>& bands);

    std::optional<TimeRule> readRule(const QString& dishSn);
    QList<HourBand> readHourBands(const QString& dishSn);
    QList<TimeBand> readTimeBands(const QString& dishSn);

private:
    Db& m_db;
};

} // namespace korvane
