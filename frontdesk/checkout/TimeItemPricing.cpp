/*
 * Turns a timed order line and an end moment into billed minutes, hours, money and a price per
 * hour, and stores changed results in CY_BuyDish. The batch call loads rules and bands for the
 * unsettled lines, hands each line to the static price(), which touches no database, then writes
 * all changed lines in one guarded transaction. Inside price() the order is fixed: settled lines
 * leave first, then free minutes, then the minimum and maximum, then the pricing method with its
 * rounding. Configuration faults come back as a charge with a message, while a line changed by
 * someone else meanwhile throws.
 */
#include "TimeItemPricing.h"

#include "db/Db.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace korvane {

namespace {

// Moments are days times this number plus the minute of the day, so dividing by it gives the date
// and the remainder gives the clock time.
constexpr int TimeDayMinutes = 1440;

QString timeText(const char* s)
{
    return QString::fromUtf8(s);
}

// Minutes of a "HH:mm" text: the first two and the last two characters; -1 when not a time.
int timeMinuteOfDay(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 4)
        return -1;
    bool okH = false, okM = false;
    // Hours need two digits: "09:30" gives 570, but "9:30" fails because its first two characters
    // are "9:". Hour 24 is accepted, so "24:00" gives 1440.
    const int h = t.left(2).toInt(&okH);
    const int m = t.right(2).toInt(&okM);
    if (!okH || !okM || h < 0 || h > 24 || m < 0 || m > 59)
        return -1;
    return h * 60 + m;
}

// Absolute minutes of a date and time, or -1.
qint64 timeMoment(const QString& date, const QString& time)
{
    const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    const int m = timeMinuteOfDay(time);
    if (!d.isValid() || m < 0)
        return -1;
    // Counting from the Julian day makes stays across dates a plain subtraction: 23:00 to 01:00
    // the next day is 120. "24:00" lands on 00:00 of the following date.
    return d.toJulianDay() * TimeDayMinutes + m;
}

Money timeHoursOf(qint64 minutes)
{
    // The quotient is a rounded decimal for showing and storing. Money is worked out from the
    // minutes instead, so this rounding doesn't reach the charge.
    return Money::fromInt(minutes).dividedBy(Money::fromInt(60));
}

Money timeMoneyOf(Money pricePerHour, qint64 minutes)
{
    // Multiplying before dividing keeps the rounding to one step. Twenty minutes at 100 an hour is
    // 2000 / 60 = 33.3333, whereas going through 0.3333 hours would give 33.33.
    return pricePerHour.times(Money::fromInt(minutes)).dividedBy(Money::fromInt(60));
}

// The minute rule on whole minutes, so a remainder is compared exactly.
qint64 timeRoundMinutes(const TimeRule& rule, qint64 minutes)
{
    const qint64 whole = minutes / 60 * 60;
    const qint64 r = minutes - whole;
    // Full hours leave before the mode is looked at, so mode "2" bills 120 minutes as 120 and not
    // as 180.
    if (r == 0)
        return minutes;
    if (rule.minuteMode == u"1")
        return whole;
    if (rule.minuteMode == u"2")
        return whole + 60;
    if (rule.minuteMode != u"3")
        return minutes;
    // The thresholds are tried in this order and the first match wins. With minute10 = 10,
    // minute20 = 10, minute21 = 40, minute30 = 40 and all flags on, 70 minutes become 60, 95
    // become 90 and 105 become 120. A remainder that meets no enabled threshold stays as it is.
    if (rule.flag1 && r <= rule.minute10)
        return whole;
    if (rule.flag2 && rule.minute20 < r && r <= rule.minute21)
        return whole + 30;
    if (rule.flag3 && r > rule.minute30)
        return whole + 60;
    return minutes;
}

bool timeHasCrossingBand(const QList<TimeBand>& bands)
{
    return std::any_of(bands.begin(), bands.end(), [](const TimeBand& b) {
        return b.startTime.trimmed() > b.endTime.trimmed();
    });
}

// A band as the walks over several days take it: compared as text (so a band ending at
// "00:00" runs across midnight), measured in minutes of the day.
struct TimeDayBand {
    QString startText, endText;
    int start, end; // minutes of the day, "00:00" is 0
    bool crossing;  // its start after its end
    Money price;
};

// Bands whose times can't be read are dropped, so a caller may get an empty list from a non-empty
// one. A band "18:00" to "00:00" comes out as crossing with end 0, unlike in timeSpans, where it
// ends at 1440 and doesn't cross. The two forms can't be swapped between the walks.
QList<TimeDayBand> timeDayBands(const QList<TimeBand>& bands)
{
    QList<TimeDayBand> out;
    for (const TimeBand& b : bands) {
        const int s = timeMinuteOfDay(b.startTime), e = timeMinuteOfDay(b.endTime);
        if (s < 0 || e < 0)
            continue;
        const QString st = b.startTime.trimmed(), et = b.endTime.trimmed();
        out.append({st, et, s, e, st > et, b.price});
    }
    // Sorting by text matches clock order because the hours have two digits. The stable sort keeps
    // bands with the same start in the order they were read.
    std::stable_sort(out.begin(), out.end(), [](const TimeDayBand& a, const TimeDayBand& b) {
        return a.startText < b.startText;
    });
    return out;
}

// A band in minutes of the day.
struct TimeSpan {
    int start, end; // minutes of the day; an end of "00:00" is 1440
    bool crossing;  // runs across midnight
    Money price;
};

QList<TimeSpan> timeSpans(const QList<TimeBand>& bands)
{
    QList<TimeSpan> spans;
    for (const TimeBand& b : bands) {
        const int s = timeMinuteOfDay(b.startTime), e = timeMinuteOfDay(b.endTime);
        if (s < 0 || e < 0)
            continue;
        // Within one date, midnight as an end must be the largest minute. Left at 0, an evening
        // band "18:00" to "00:00" would look as if it ran on into the morning.
        const int end = e == 0 ? TimeDayMinutes : e;
        spans.append({s, end, s > end, b.price});
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
    return spans;
}

// One date: the band holding the start is charged from the start, then the bands that
// begin at or after its end, each in full while it ends before the end; the band at
// which the walk stops is the last segment, from its start to the end, the only one
// rounded. A gap between bands is not charged. An end inside a gap would make that last
// segment negative: it counts zero minutes. False when no band holds the start.
bool timeWalkOneDate(const QList<TimeBand>& bands, const TimeRule& rule, bool rounded, int from,
                     int to, qint64& counted, Money& money)
{
    // Take 08:00-12:00 at 60 and 12:00-18:00 at 90, with a stay from 10:00 to 14:30. The first
    // band gives 120 minutes and 120 money, and the second is the last segment with 150 minutes
    // and 225 money. Under mode "2" only those 150 minutes grow, to 180, making 300 minutes and
    // 390 money in all.
    const QList<TimeSpan> spans = timeSpans(bands);
    const auto holds = [from](const TimeSpan& b) {
        // A crossing band covers two pieces of the same date, its evening and its morning. For an
        // ordinary band the end counts as inside, so a start exactly at the end of the final band
        // is still found.
        return b.crossing ? (b.end > from || b.start <= from) : (b.start <= from && from <= b.end);
    };
    // A start exactly at a band's start belongs to that band, not to the one ending there.
    auto first = std::find_if(spans.begin(), spans.end(),
                              [&](const TimeSpan& b) { return b.start == from && holds(b); });
    if (first == spans.end())
        first = std::find_if(spans.begin(), spans.end(), holds);
    if (first == spans.end())
        return false;
    const auto last = [&](const TimeSpan& b, int minutes) {
        const qint64 m =
            rounded ? timeRoundMinutes(rule, std::max(minutes, 0)) : std::max(minutes, 0);
        counted += m;
        money += timeMoneyOf(b.price, m);
    };
    // One segment is enough when the band reaches the end of the stay, or when the stay starts in
    // the evening part of a crossing band, which holds until midnight. A start in its morning part
    // must go on, since the band stops at its end and returns in the evening.
    if (first->end >= to || (first->crossing && from >= first->start)) {
        last(*first, to - from);
        return true;
    }
    counted += first->end - from;
    money += timeMoneyOf(first->price, first->end - from);
    // The crossing band can be met again here. With 22:00-06:00 and 06:00-22:00, a stay from 05:00
    // to 23:00 takes 60 minutes of the morning, the day band in full, and then 60 minutes of the
    // same night band as last segment.
    for (const TimeSpan& b : spans) {
        if (b.start < first->end)
            continue;
        // The comparison is strict, so a band ending exactly at the end of the stay goes to the
        // last segment and through the rounding.
        if (!b.crossing && b.end < to) {
            counted += b.end - b.start;
            money += timeMoneyOf(b.price, b.end - b.start);
            continue;
        }
        last(b, to - b.start);
        break;
    }
    return true;
}

// The money is set to the error value as well as ok to false, so callers that only compare money
// also notice the fault. It must not be added to a bill total.
TimeCharge timeFault(const QString& message)
{
    TimeCharge c;
    c.ok = false;
    c.message = message;
    c.money = TimeItemPricing::errorValue();
    return c;
}

// Builds the result from final minutes and money; no rounding of time happens after this point.
// The money stays the full charge for a line given away, and only giveNumber records the gift.
TimeCharge timeFinish(const TimeLine& line, qint64 minutes, Money money)
{
    TimeCharge c;
    c.minutes = int(minutes);
    c.money = money;
    c.number = timeHoursOf(minutes);
    // Band methods have no single hourly price, so an average is stored: 345 over 4.5 hours gives
    // 76.6667. Multiplying back gives 345.00015, which is why the exact money is kept beside it.
    // Zero hours would divide by zero and get a zero price.
    if (line.method == u"m" || line.method == u"t")
        c.price = c.number.isZero() ? Money() : money.dividedBy(c.number).roundedTo(4);
    else
        c.price = line.price;
    c.giveNumber = line.give ? c.number : Money();
    return c;
}

} // namespace

TimeItemPricing::TimeItemPricing(Db& db) : m_db(db) {}

// The same rule as timeRoundMinutes, for a length held in decimal hours. price() uses the minute
// version, so a change to the thresholds has to be made in both.
Money TimeItemPricing::RoundBilledHours(const TimeRule& rule, Money hours)
{
    // Integer division of the units cuts off the fraction, leaving whole hours: 1.75 becomes 1.
    const Money whole = Money::fromUnits(hours.units() / Money::Scale * Money::Scale);
    if ((hours - whole).isZero())
        return hours;
    if (rule.minuteMode == u"1")
        return whole;
    if (rule.minuteMode == u"2")
        return whole + Money::fromInt(1);
    if (rule.minuteMode != u"3")
        return hours;
    // Hours carry four decimals (1 h 10 min is 1.1667): the remainder is taken in whole
    // minutes, so 10.002 minutes is 10 and meets a threshold of 10.
    const std::int64_t r =
        (hours - whole).times(Money::fromInt(60)).roundedTo(0).units() / Money::Scale;
    if (rule.flag1 && r <= rule.minute10)
        return whole;
    if (rule.flag2 && rule.minute20 < r && r <= rule.minute21)
        return whole + Money::fromString(QStringLiteral("0.5"));
    if (rule.flag3 && r > rule.minute30)
        return whole + Money::fromInt(1);
    return hours;
}

// With 22:00-06:00 at 30 and 06:00-22:00 at 60, the day is 180 for the morning, 960 for the
// daytime and 60 for the evening: 1200 money over 1440 minutes. price() uses this for the full
// dates between the first and last date of a stay.
TimeCharge TimeItemPricing::CalcTimeBandsAcrossMidnight(const QList<TimeBand>& bands)
{
    const QList<TimeDayBand> day = timeDayBands(bands);
    if (day.isEmpty())
        return timeFault(timeText("第三种计价方式设置不完整！"));
    TimeCharge c;
    qint64 counted = 0;
    QString walkStart = QStringLiteral("00:00");
    const auto crossing =
        std::find_if(day.begin(), day.end(), [](const TimeDayBand& b) { return b.crossing; });
    // The morning part of the night band is charged first, and the walk then resumes at its end.
    // Without a crossing band, the first band itself has to start at midnight.
    if (crossing != day.end()) {
        c.money = timeMoneyOf(crossing->price, crossing->end);
        counted = crossing->end;
        walkStart = crossing->endText;
    } else if (day.first().start != 0) {
        return timeFault(timeText("第三种计价方式设置不完整！"));
    }
    // Each band from there on in full; one that ends at midnight or runs across it up to
    // midnight. A gap between bands is not charged.
    for (const TimeDayBand& b : day) {
        if (b.startText < walkStart)
            continue;
        // An end of 0 or an end text before the start text means the band lasts to midnight. The
        // night band therefore adds only its evening here, as its morning is already counted.
        const int minutes = (b.end != 0 && b.endText >= b.startText) ? b.end - b.start
                                                                     : TimeDayMinutes - b.start;
        c.money += timeMoneyOf(b.price, minutes);
        counted += minutes;
    }
    c.minutes = int(counted);
    c.number = timeHoursOf(counted);
    return c;
}

TimeCharge TimeItemPricing::price(const TimeLine& line, const std::optional<TimeRule>& rule,
                                  const QList<HourBand>& hourBands,
                                  const QList<TimeBand>& timeBands, const QString& endDate,
                                  const QString& endTime)
{
    // Settled lines must leave before the rule check: the batch passes no rule for them, and they
    // would otherwise be reported as deleted.
    if (line.checkedOut) {
        TimeCharge c;
        c.money = line.price.times(line.number);
        c.number = line.number;
        c.price = line.price;
        return c;
    }
    if (!rule)
        return timeFault(timeText("计时计价项目中已删除了此项目!"));
    if (rule->lowerOn && rule->higherOn && rule->higherHours < rule->lowerHours)
        return timeFault(timeText("最低时长大于最高时长,不符逻辑!"));

    // The time zone plays no part: both moments are plain clock readings, compared in whole
    // minutes.
    qint64 start = timeMoment(line.startDate, line.startTime);
    qint64 end = timeMoment(endDate, endTime);
    if (start < 0 || end < 0)
        return timeFault(timeText("计时项目的开始或结束时间不正确!"));
    // A clock that ends before it starts is a wrong entry, never a negative bill.
    if (end < start)
        return timeFault(timeText("计时项目的结束时间早于开始时间,不能计费!"));

    // Free minutes move the start instead of shortening the total, so under "t" the stay may begin
    // in a later band. A stay that fits inside them returns zero here, before the minimum length
    // could raise it.
    if (rule->giveOn && rule->giveMinutes > 0) {
        start += rule->giveMinutes;
        if (start >= end)
            return timeFinish(line, 0, Money());
    }

    // The limits are whole hours and override the minute rule, which the flag switches off. With a
    // minimum of 2 hours, 50 minutes become 120. A stay within the maximum can't be rounded past
    // it either: with 3 hours, 170 minutes reach 180 at most.
    qint64 minutes = end - start;
    bool limited = false;
    if (rule->lowerOn && qint64(rule->lowerHours) * 60 > minutes) {
        minutes = qint64(rule->lowerHours) * 60;
        limited = true;
    }
    if (rule->higherOn && minutes > qint64(rule->higherHours) * 60) {
        minutes = qint64(rule->higherHours) * 60;
        limited = true;
    }

    if (line.method == u"s") {
        if (!limited)
            minutes = timeRoundMinutes(*rule, minutes);
        return timeFinish(line, minutes, timeMoneyOf(line.price, minutes));
    }

    if (line.method == u"m") {
        if (!limited)
            minutes = timeRoundMinutes(*rule, minutes);
        // The largest end hour is the longest stay the bands can price. With no bands it is zero,
        // so any billed time ends in the fault below.
        Money maxEnd;
        for (const HourBand& b : hourBands)
            maxEnd = std::max(maxEnd, b.endHour);
        const Money billed = Money::fromInt(minutes);
        if (maxEnd.times(Money::fromInt(60)) < billed)
            return timeFault(timeText("第二种计价方式的消费小时数大于最大小时数,设置完整!"));
        Money remaining = billed, money;
        // Only the widths of the bands are used up, so they are taken as joined from hour 0 and in
        // order of start. With 0-2 at 50 and 2-6 at 40, 150 minutes cost 100 for the first 120 and
        // 20 for the other 30, an average of 48.
        for (const HourBand& b : hourBands) {
            if (b.endHour < b.startHour)
                return timeFault(timeText("第二种计价方式开始小时数大于结束小时数,设置不符逻辑!"));
            const Money width = (b.endHour - b.startHour).times(Money::fromInt(60));
            if (width >= remaining) {
                money += b.price.times(remaining).dividedBy(Money::fromInt(60));
                break;
            }
            money += b.price.times(width).dividedBy(Money::fromInt(60));
            remaining -= width;
        }
        return timeFinish(line, minutes, money);
    }

    if (line.method == u"t") {
        // The bands are walked by clock time, so a limit on the length has to move the end. A
        // capped stay may thereby finish on an earlier date, which is why the date comparison
        // comes after this.
        if (limited)
            end = start + minutes;
        if (timeBands.isEmpty())
            return timeFault(timeText("第三种计价方式设置不完整!"));
        // An end at exactly 00:00 belongs to the next date, so a stay of one evening until
        // midnight takes the path over several dates.
        const bool sameDate = start / TimeDayMinutes == end / TimeDayMinutes;
        qint64 counted = 0;
        Money money;
        if (sameDate) {
            if (!timeWalkOneDate(timeBands, *rule, !limited, int(start % TimeDayMinutes),
                                 int(end % TimeDayMinutes), counted, money))
                return timeFault(timeText("第三种计价方式设置不完整!"));
            return timeFinish(line, counted, money);
        }
        const QList<TimeDayBand> day = timeDayBands(timeBands);
        // A stay over several dates passes midnight, so some band has to carry it across. One that
        // ends at "00:00" qualifies, with an end of minute 0.
        const auto crossing =
            std::find_if(day.begin(), day.end(), [](const TimeDayBand& b) { return b.crossing; });
        if (crossing == day.end())
            return timeFault(timeText("第三种计价方式设置不完整!"));
        const int from = int(start % TimeDayMinutes), to = int(end % TimeDayMinutes);
        const auto charge = [&](const TimeDayBand& b, qint64 m) {
            counted += m;
            money += timeMoneyOf(b.price, m);
        };
        // Only the last segment of the stay is rounded, and an end inside a gap leaves it
        // no minutes.
        const auto lastSegment = [&](const TimeDayBand& b, qint64 m) {
            m = std::max<qint64>(m, 0);
            charge(b, limited ? m : timeRoundMinutes(*rule, m));
        };
        // The start day's bands from the start on; the evening after the last of them
        // belongs to the band across midnight.
        int eveningFrom = from;
        // Ordinary bands of the first date are charged from the start or from their own beginning,
        // whichever is later. When none ends after the start, as at 23:00, eveningFrom stays at
        // the start itself.
        for (const TimeDayBand& b : day) {
            if (b.endText <= b.startText || b.end <= from)
                continue;
            charge(b, b.end - std::max(from, b.start));
            eveningFrom = b.end;
        }
        // The evening is held back and joined with the minutes after midnight, so a night is
        // rounded as one stretch. With 22:00-06:00 and mode "2", a stay from 20:00 to 01:20 has
        // 120 evening minutes plus 80, and these 200 become 240.
        const qint64 evening = TimeDayMinutes - eveningFrom;
        // A start in the morning part of the band across midnight.
        if (crossing->end >= from)
            charge(*crossing, crossing->end - from);
        // The stay outlasts the night band on its final date, so the night is charged in full
        // without rounding and the walk continues from the band's end. Otherwise the stay finishes
        // inside the night, which then is the last segment.
        if (crossing->end < to) {
            charge(*crossing, evening + crossing->end);
            for (const TimeDayBand& b : day) {
                if (b.startText < crossing->endText)
                    continue;
                if (!b.crossing && b.end < to) {
                    charge(b, b.end - b.start);
                    continue;
                }
                lastSegment(b, to - b.start);
                break;
            }
        } else {
            lastSegment(*crossing, evening + to);
        }
        // The first and last dates are already charged above, so only those between them remain: a
        // stay from the 1st to the 4th has a difference of 3 and adds 2 whole days.
        const qint64 days = end / TimeDayMinutes - start / TimeDayMinutes;
        if (days > 1) {
            const TimeCharge whole = CalcTimeBandsAcrossMidnight(timeBands);
            if (!whole.ok)
                return whole;
            counted += (days - 1) * TimeDayMinutes;
            money += whole.money.times(Money::fromInt(days - 1));
        }
        return timeFinish(line, counted, money);
    }

    // A method other than "s", "m" and "t" keeps its time after free minutes and limits,
    // unrounded, with zero money and the line's own price.
    return timeFinish(line, minutes, Money());
}

// Returns nothing when the item has no rule row, which price() reports as a deleted item. Values
// are read by position, so the column list and the indexes must change together.
// CalcTimeItemsMoney reads the same columns shifted by one, with DishSN in front.
std::optional<TimeRule> TimeItemPricing::readRule(const QString& dishSn)
{
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT isLowerHourByTime, LowerHourByTime, isHighHourByTime,"
                                  " HighHourByTime, GiveMinuteFlg, GiveMinute, isCalMinuteMode,"
                                  " CalMinuteFlg_1, CalMinute_10, CalMinuteFlg_2, CalMinute_20,"
                                  " CalMinute_21, CalMinuteFlg_3, CalMinute_30 FROM Qp_ItemLastTime"
                                  " WHERE DishSN = :d"),
                   {{QStringLiteral("d"), dishSn}});
    if (!q.next())
        return std::nullopt;
    const auto y = [&](int c) { return q.value(c).toString() == u"y"; };
    TimeRule r;
    r.lowerOn = y(0);
    r.lowerHours = q.value(1).toInt();
    r.higherOn = y(2);
    r.higherHours = q.value(3).toInt();
    r.giveOn = y(4);
    r.giveMinutes = q.value(5).toInt();
    r.minuteMode = q.value(6).toString().trimmed();
    r.flag1 = y(7);
    r.minute10 = q.value(8).toInt();
    r.flag2 = y(9);
    r.minute20 = q.value(10).toInt();
    r.minute21 = q.value(11).toInt();
    r.flag3 = y(12);
    r.minute30 = q.value(13).toInt();
    return r;
}

// The order by start hour is needed, because price() uses up the bands in the order it gets them.
QList<HourBand> TimeItemPricing::readHourBands(const QString& dishSn)
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT StartHour, EndHour, Price FROM"
                                            " Qp_ItemPriceOfHour WHERE DishSN = :d"
                                            " ORDER BY StartHour, ItemTimeID"),
                             {{QStringLiteral("d"), dishSn}});
    QList<HourBand> bands;
    while (q.next())
        bands.append({Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)),
                      Money::fromVariant(q.value(2))});
    return bands;
}

QList<TimeBand> TimeItemPricing::readTimeBands(const QString& dishSn)
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT StartTime, EndTime, Price FROM"
                                            " Qp_ItemPriceOfTime WHERE DishSN = :d"
                                            " ORDER BY StartTime, ItemTimeID"),
                             {{QStringLiteral("d"), dishSn}});
    QList<TimeBand> bands;
    while (q.next())
        bands.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                      Money::fromVariant(q.value(2))});
    return bands;
}

namespace {

// Two queries share this list and timedLine reads it by position, so a new column belongs at the
// end or all later indexes move.
const QString TimedLineColumns = QStringLiteral(
    "BuyItemLsh, DishSN, ParentBuyItemSN, SvrEndTime, isCheckOut, BuyDishDate, SvrStartTime,"
    " isMulPrice, Price, Number, isGive, GiveNumber, ItemCheckMoney");

TimedBillLine timedLine(const QSqlQuery& q)
{
    TimedBillLine t;
    t.buyItemLsh = q.value(0).toString();
    t.dishSn = q.value(1).toString();
    // Stop date and time are trimmed because the guarded update compares them with the trimmed
    // columns; padding left here would make an unchanged line look changed.
    t.stopDate = q.value(2).toString().trimmed();
    t.stopTime = q.value(3).toString().trimmed();
    t.line.checkedOut = q.value(4).toString() == u"y";
    t.line.startDate = q.value(5).toString();
    t.line.startTime = q.value(6).toString();
    t.line.method = q.value(7).toString().trimmed();
    t.line.price = Money::fromVariant(q.value(8));
    t.line.number = Money::fromVariant(q.value(9));
    t.line.give = q.value(10).toString() == u"y";
    t.oldGive = Money::fromVariant(q.value(11));
    t.oldMoney = Money::fromVariant(q.value(12));
    return t;
}

// ":d0, :d1, ..." for the values, added to `p`.
QString inList(const QStringList& values, Params& p)
{
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        p.insert(QStringLiteral("d%1").arg(i), values[i]);
        names << QStringLiteral(":d%1").arg(i);
    }
    return names.join(u", ");
}

} // namespace

// The ends passed to CalcTimeItemsMoney are matched by index, so they must be built in the order
// returned here.
QList<TimedBillLine> TimeItemPricing::readBillLines(const QString& ktsn)
{
    QList<TimedBillLine> lines;
    m_db.eachRow(QStringLiteral("SELECT %1 FROM CY_BuyDish WHERE KTSN = :k AND isCancel = 'n'"
                                " AND isItemOfSet = 'n' AND DishTypeFlag = 'TIM'"
                                " ORDER BY RoomDetailSN, ShowOrder, BuyItemLsh")
                     .arg(TimedLineColumns),
                 {{QStringLiteral("k"), ktsn}}, [&](const QSqlQuery& q) { lines << timedLine(q); });
    return lines;
}

QList<TimeCharge>
TimeItemPricing::CalcTimeItemsMoney(const QList<TimedBillLine>& lines,
                                    const QList<std::pair<QString, QString>>& ends)
{
    // Settled lines ask for no rules or bands, since their stored figures are final.
    QStringList dishes, hourDishes, timeDishes;
    for (const TimedBillLine& t : lines) {
        if (t.line.checkedOut)
            continue;
        dishes << t.dishSn;
        if (t.line.method == u"m")
            hourDishes << t.dishSn;
        else if (t.line.method == u"t")
            timeDishes << t.dishSn;
    }
    for (QStringList* l : {&dishes, &hourDishes, &timeDishes}) {
        l->removeDuplicates();
        l->sort();
    }
    QHash<QString, TimeRule> rules;
    QHash<QString, QList<HourBand>> hourBands;
    QHash<QString, QList<TimeBand>> timeBands;
    if (!dishes.isEmpty()) {
        Params p;
        const QString in = inList(dishes, p);
        m_db.eachRow(
            QStringLiteral("SELECT DishSN, isLowerHourByTime, LowerHourByTime, isHighHourByTime,"
                           " HighHourByTime, GiveMinuteFlg, GiveMinute, isCalMinuteMode,"
                           " CalMinuteFlg_1, CalMinute_10, CalMinuteFlg_2, CalMinute_20,"
                           " CalMinute_21, CalMinuteFlg_3, CalMinute_30 FROM Qp_ItemLastTime"
                           " WHERE DishSN IN (%1) ORDER BY DishSN")
                .arg(in),
            p, [&](const QSqlQuery& q) {
                const QString dish = q.value(0).toString();
                // The first rule row of an item counts and later duplicates are ignored.
                if (rules.contains(dish))
                    return;
                const auto y = [&](int c) { return q.value(c).toString() == u"y"; };
                TimeRule r;
                r.lowerOn = y(1);
                r.lowerHours = q.value(2).toInt();
                r.higherOn = y(3);
                r.higherHours = q.value(4).toInt();
                r.giveOn = y(5);
                r.giveMinutes = q.value(6).toInt();
                r.minuteMode = q.value(7).toString().trimmed();
                r.flag1 = y(8);
                r.minute10 = q.value(9).toInt();
                r.flag2 = y(10);
                r.minute20 = q.value(11).toInt();
                r.minute21 = q.value(12).toInt();
                r.flag3 = y(13);
                r.minute30 = q.value(14).toInt();
                rules.insert(dish, r);
            });
    }
    if (!hourDishes.isEmpty()) {
        Params p;
        const QString in = inList(hourDishes, p);
        m_db.eachRow(QStringLiteral("SELECT DishSN, StartHour, EndHour, Price FROM"
                                    " Qp_ItemPriceOfHour WHERE DishSN IN (%1)"
                                    " ORDER BY DishSN, StartHour, ItemTimeID")
                         .arg(in),
                     p, [&](const QSqlQuery& q) {
                         hourBands[q.value(0).toString()].append({Money::fromVariant(q.value(1)),
                                                                  Money::fromVariant(q.value(2)),
                                                                  Money::fromVariant(q.value(3))});
                     });
    }
    if (!timeDishes.isEmpty()) {
        Params p;
        const QString in = inList(timeDishes, p);
        m_db.eachRow(QStringLiteral("SELECT DishSN, StartTime, EndTime, Price FROM"
                                    " Qp_ItemPriceOfTime WHERE DishSN IN (%1)"
                                    " ORDER BY DishSN, StartTime, ItemTimeID")
                         .arg(in),
                     p, [&](const QSqlQuery& q) {
                         timeBands[q.value(0).toString()].append({q.value(1).toString().trimmed(),
                                                                  q.value(2).toString().trimmed(),
                                                                  Money::fromVariant(q.value(3))});
                     });
    }

    QList<TimeCharge> charges;
    Params u;
    QStringList rows;
    for (int i = 0; i < lines.size(); ++i) {
        const TimedBillLine& t = lines[i];
        // Asking for an index past the end of the list gives empty texts, so an open line without
        // an end gets the time fault and is not written.
        const QString endDate = ends.value(i).first, endTime = ends.value(i).second;
        if (t.line.checkedOut) {
            TimeCharge c = price(t.line, std::nullopt, {}, {}, endDate, endTime);
            // Price times number can miss the exact total after averaging, so the money stored for
            // the line takes precedence unless it is zero.
            if (!t.oldMoney.isZero() &&
                (t.line.method == u"m" || t.line.method == u"t" || t.line.method == u"s"))
                c.money = t.oldMoney;
            charges << c;
            continue;
        }
        const auto rule = rules.constFind(t.dishSn);
        TimeCharge c = price(
            t.line, rule == rules.cend() ? std::nullopt : std::optional<TimeRule>(rule.value()),
            hourBands.value(t.dishSn), timeBands.value(t.dishSn), endDate, endTime);
        // A faulty line keeps its message in the result and is left out of the write, while the
        // other lines are still saved.
        if (c.ok) {
            // Each load of the checkout reprices every timed line; only a changed one is
            // written.
            c.written = c.number != t.line.number || c.price != t.line.price ||
                        c.giveNumber != t.oldGive || c.money != t.oldMoney;
            if (c.written) {
                // The row count before appending serves as suffix, giving each row its own set of
                // parameter names.
                const QString n = QString::number(rows.size());
                u.insert(u'l' + n, t.buyItemLsh);
                u.insert(u'n' + n, c.number.toSqlValue());
                u.insert(u'p' + n, c.price.toSqlValue());
                u.insert(u'g' + n, c.giveNumber.toSqlValue());
                u.insert(u'm' + n, c.money.toSqlValue());
                // The figures as read go along with the new ones, so the update can check that the
                // stored line still matches them.
                u.insert(QStringLiteral("on") + n, t.line.number.toSqlValue());
                u.insert(QStringLiteral("op") + n, t.line.price.toSqlValue());
                u.insert(QStringLiteral("og") + n, t.oldGive.toSqlValue());
                u.insert(QStringLiteral("om") + n, t.oldMoney.toSqlValue());
                u.insert(QStringLiteral("ov") + n,
                         t.line.give ? QStringLiteral("y") : QStringLiteral("n"));
                u.insert(QStringLiteral("od") + n, t.stopDate);
                u.insert(QStringLiteral("ot") + n, t.stopTime);
                // The update refers to these values by position as column1 to column12, so both
                // orders must agree. The casts fix the types for the number and text comparisons.
                rows << QStringLiteral(
                            "(:l%1, CAST(:n%1 AS NUMERIC(18,4)),"
                            " CAST(:p%1 AS NUMERIC(18,4)), CAST(:g%1 AS NUMERIC(18,4)),"
                            " CAST(:m%1 AS NUMERIC(18,4)), CAST(:on%1 AS NUMERIC(18,4)),"
                            " CAST(:op%1 AS NUMERIC(18,4)), CAST(:og%1 AS NUMERIC(18,4)),"
                            " CAST(:om%1 AS NUMERIC(18,4)), CAST(:ov%1 AS VARCHAR(1)),"
                            " CAST(:od%1 AS VARCHAR(32)), CAST(:ot%1 AS VARCHAR(32)))")
                            .arg(n);
            }
        }
        charges << c;
    }
    if (!rows.isEmpty()) {
        // Each line only as it was priced from: open, not settled, its figures, gift and
        // stop as read. A line another station settled, cancelled, stopped or changed
        // meanwhile refuses the whole write.
        Db::Transaction tx(m_db);
        // Figures are equal when they differ by less than half a unit in the fourth decimal, the
        // precision they are cast to. NULL counts as zero or as empty text on the stored side.
        const int written = m_db.exec(
            QStringLiteral(
                "UPDATE CY_BuyDish SET Number = v.column2, Price = v.column3,"
                " GiveNumber = v.column4, ItemCheckMoney = v.column5"
                " FROM (VALUES %1) AS v WHERE CY_BuyDish.BuyItemLsh = v.column1"
                " AND CY_BuyDish.isCancel = 'n'"
                " AND COALESCE(CY_BuyDish.isCheckOut, 'n') <> 'y'"
                " AND ABS(COALESCE(CY_BuyDish.Number, 0) - v.column6) < 0.00005"
                " AND ABS(COALESCE(CY_BuyDish.Price, 0) - v.column7) < 0.00005"
                " AND ABS(COALESCE(CY_BuyDish.GiveNumber, 0) - v.column8) < 0.00005"
                " AND ABS(COALESCE(CY_BuyDish.ItemCheckMoney, 0) - v.column9) < 0.00005"
                " AND CASE WHEN CY_BuyDish.isGive = 'y' THEN 'y' ELSE 'n' END = v.column10"
                " AND TRIM(COALESCE(CY_BuyDish.ParentBuyItemSN, '')) = COALESCE(v.column11, '')"
                " AND TRIM(COALESCE(CY_BuyDish.SvrEndTime, '')) = COALESCE(v.column12, '')")
                .arg(rows.join(u", ")),
            u);
        // The count must match exactly, and the exception leaves before the commit. Callers should
        // therefore pass each line once, as a row updated from two entries counts once.
        if (written != rows.size())
            throw OrderBillMovedOn();
        tx.commit();
    }
    return charges;
}

TimeCharge TimeItemPricing::CalcTimeItemMoney(const QString& buyItemLsh, const QString& endDate,
                                              const QString& endTime)
{
    QList<TimedBillLine> lines;
    m_db.eachRow(
        QStringLiteral("SELECT %1 FROM CY_BuyDish WHERE BuyItemLsh = :l").arg(TimedLineColumns),
        {{QStringLiteral("l"), buyItemLsh}}, [&](const QSqlQuery& q) { lines << timedLine(q); });
    // A line that can't be found gives the same fault as an item without a rule. Pricing goes
    // through the batch with a single entry, so the guarded write and its exception apply here
    // too.
    if (lines.isEmpty())
        return timeFault(timeText("计时计价项目中已删除了此项目!"));
    return CalcTimeItemsMoney(lines, {{endDate, endTime}}).value(0);
}

} // namespace korvane
