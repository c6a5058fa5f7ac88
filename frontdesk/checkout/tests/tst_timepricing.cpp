/*
 * Checks what a timed line costs, first as pure calculation and then on a database. The tables
 * describe a rule and its bands in a short text notation, which small parsers turn into the
 * structures the pricing functions take, so those tests need no database. The database tests
 * insert a rule row, two bands and order lines, run the pricing, and read the stored figures back
 * to see what was written. Qt runs a slot once per row of the matching _data slot, so the column
 * names and types in both must agree.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "db/Db.h"
#include "frontdesk/checkout/TimeItemPricing.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include <QTest>

using namespace korvane;

namespace {

// "free=10 low=2 high=5 mode=3 r10=10 r20=10 r21=30 r30=30"; "none" for no rule row.
std::optional<TimeRule> ruleOf(const QString& text)
{
    // "none" gives an empty optional, while an empty text gives a default TimeRule with nothing
    // switched on. The tables rely on the difference: the first is refused as a deleted rule, the
    // second prices the plain clock time.
    if (text == u"none")
        return std::nullopt;
    TimeRule r;
    // A switch in the rule is turned on by its key being present, not by its value, so "low=0"
    // would still enable the minimum. Unknown keys are skipped without a message.
    for (const QString& pair : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        // toInt gives 0 for text that is not a number, so a typo in a row shows up as a zero limit
        // rather than a parse error.
        const int n = value.toInt();
        if (key == u"free")
            r.giveOn = true, r.giveMinutes = n;
        else if (key == u"low")
            r.lowerOn = true, r.lowerHours = n;
        else if (key == u"high")
            r.higherOn = true, r.higherHours = n;
        else if (key == u"mode")
            r.minuteMode = value;
        else if (key == u"r10")
            r.flag1 = true, r.minute10 = n;
        else if (key == u"r20")
            r.flag2 = true, r.minute20 = n;
        else if (key == u"r21")
            r.minute21 = n;
        else if (key == u"r30")
            r.flag3 = true, r.minute30 = n;
    }
    return r;
}

// "08:00-18:00@20 ..." time bands, "0-2@50 ..." hour bands.
QList<TimeBand> timeBandsOf(const QString& text)
{
    // Both band parsers can be given the same text: a colon marks a clock band and its absence an
    // hour band. A piece of the other kind is skipped, which lets the price test pass one bands
    // column to both.
    QList<TimeBand> bands;
    for (const QString& b : text.split(u' ', Qt::SkipEmptyParts))
        if (b.contains(u':'))
            bands.append({b.section(u'@', 0, 0).section(u'-', 0, 0),
                          b.section(u'@', 0, 0).section(u'-', 1),
                          Money::fromString(b.section(u'@', 1))});
    // Comparing the times as text gives clock order because the hours are zero-padded; "8:00"
    // would sort after "18:00". A band across midnight sorts by its start, so 22:00-08:00 comes
    // last in Day.
    std::sort(bands.begin(), bands.end(),
              [](const TimeBand& a, const TimeBand& b) { return a.startTime < b.startTime; });
    return bands;
}
QList<HourBand> hourBandsOf(const QString& text)
{
    // Unlike the clock bands, these keep the order in which the row writes them.
    QList<HourBand> bands;
    for (const QString& b : text.split(u' ', Qt::SkipEmptyParts))
        if (!b.contains(u':'))
            bands.append({Money::fromString(b.section(u'@', 0, 0).section(u'-', 0, 0)),
                          Money::fromString(b.section(u'@', 0, 0).section(u'-', 1)),
                          Money::fromString(b.section(u'@', 1))});
    return bands;
}

// Covers all 24 hours: 10 h at 20, 4 h at 30 and 10 h at 40 make 720, the whole-day figure
// expected further down.
const char* const Day = "08:00-18:00@20 18:00-22:00@30 22:00-08:00@40";
// Leaves 12:00-14:00, the evening and the early morning without a band, and has none that crosses
// midnight.
const char* const Gaps = "08:00-12:00@20 14:00-18:00@30";
// One full day charges 4 h at 20, 4 h at 30 and 10 h at 40, together 600; 12:00-14:00 and
// 18:00-22:00 have no band of their own.
const char* const GapsAndNight = "08:00-12:00@20 14:00-18:00@30 22:00-08:00@40";

} // namespace

// Pricing of timed lines by the clock, its minute rule and its bands.
class TstTimeItemPricing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed in column order. Refused rows carry the fault text and -8888.00 as
    // money; their minutes and price are fillers, since price() returns before comparing them. In
    // priced rows the price is the hourly average, money divided by billed hours, except where the
    // line's own 30 is kept.
    void price_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("bands");
        QTest::addColumn<QString>("start"); // "yyyy-MM-dd HH:mm"
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("fault"); // message, empty when priced
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("price");

        const QString d = QStringLiteral("2024-03-10 ");
        // One price per hour (30) and the minute rule.
        QTest::newRow("s whole hours") << "s"
                                       << ""
                                       << "" << d + "10:00" << d + "12:00"
                                       << "" << 120 << "60.00"
                                       << "30.00";
        // 1 h 40 min is cut to one hour, however close the part is to the next one.
        QTest::newRow("s mode 1 drops the part") << "s"
                                                 << "mode=1"
                                                 << "" << d + "10:00" << d + "11:40"
                                                 << "" << 60 << "30.00"
                                                 << "30.00";
        // Five minutes over are enough for a second full hour.
        QTest::newRow("s mode 2 counts it whole") << "s"
                                                  << "mode=2"
                                                  << "" << d + "10:00" << d + "11:05"
                                                  << "" << 120 << "60.00"
                                                  << "30.00";
        const QString three = QStringLiteral("mode=3 r10=10 r20=10 r21=30 r30=30");
        // 40 minutes lie above r30, so the part becomes a whole hour: 2 h at 30 make 60.
        QTest::newRow("mode 3: 40 over adds an hour")
            << "s" << three << "" << d + "10:00" << d + "11:40"
            << "" << 120 << "60.00"
            << "30.00";
        // 20 minutes lie between r20 and r21, so the part becomes half an hour: 1.5 h at 30 make
        // 45.
        QTest::newRow("mode 3: 20 over adds half")
            << "s" << three << "" << d + "10:00" << d + "11:20"
            << "" << 90 << "45.00"
            << "30.00";
        // The upper limit of the half-hour range belongs to it; a strict comparison would bill 120
        // minutes here.
        QTest::newRow("mode 3: 30 over is still half")
            << "s" << three << "" << d + "10:00" << d + "11:30"
            << "" << 90 << "45.00"
            << "30.00";
        QTest::newRow("mode 3: 5 over dropped") << "s" << three << "" << d + "10:00" << d + "11:05"
                                                << "" << 60 << "30.00"
                                                << "30.00";
        // 10 is both the limit for dropping and the start of the half-hour range. Dropping wins,
        // so the order of those two checks matters.
        QTest::newRow("mode 3: 10 over dropped (border)")
            << "s" << three << "" << d + "10:00" << d + "11:10"
            << "" << 60 << "30.00"
            << "30.00";
        // With no range switched on, mode 3 leaves the time alone: 80 minutes at 30 an hour make
        // 40.
        QTest::newRow("mode 3, flags off: fraction stays") << "s"
                                                           << "mode=3"
                                                           << "" << d + "10:00" << d + "11:20"
                                                           << "" << 80 << "40.00"
                                                           << "30.00";
        // The free minutes come off the start of the stay: 70 minutes less 10 leave one hour.
        QTest::newRow("free minutes first") << "s"
                                            << "free=10"
                                            << "" << d + "10:00" << d + "11:10"
                                            << "" << 60 << "30.00"
                                            << "30.00";
        // A free period longer than the stay must end at 0 minutes, not at minus 10. The line
        // keeps its hourly price of 30, unlike the band method in the last row of this table.
        QTest::newRow("free minutes cover the stay") << "s"
                                                     << "free=30"
                                                     << "" << d + "10:00" << d + "10:20"
                                                     << "" << 0 << "0.00"
                                                     << "30.00";
        // Moving the start by 90 minutes from 23:00 gives 00:30 on the next date, so the date has
        // to move with the time; one hour is left until 01:30.
        QTest::newRow("free minutes into the next day") << "s"
                                                        << "free=90"
                                                        << "" << d + "23:00"
                                                        << "2024-03-11 01:30"
                                                        << "" << 60 << "30.00"
                                                        << "30.00";
        // Half an hour is lifted to the two-hour minimum, which is billed as it stands.
        QTest::newRow("minimum billed exactly") << "s"
                                                << "low=2 mode=2"
                                                << "" << d + "10:00" << d + "10:30"
                                                << "" << 120 << "60.00"
                                                << "30.00";
        // 5 h 10 min would round up to 6 h under mode 2, but the cap of 3 h decides the bill.
        QTest::newRow("maximum caps, no rounding") << "s"
                                                   << "high=3 mode=2"
                                                   << "" << d + "10:00" << d + "15:10"
                                                   << "" << 180 << "90.00"
                                                   << "30.00";
        // The contradictory limits are refused although the stay of one hour is valid in itself.
        QTest::newRow("minimum above maximum")
            << "s"
            << "low=5 high=3"
            << "" << d + "10:00" << d + "11:00"
            << "最低时长大于最高时长,不符逻辑!" << 0 << "-8888.00"
            << "0.00";
        QTest::newRow("rule row deleted") << "s"
                                          << "none"
                                          << "" << d + "10:00" << d + "11:00"
                                          << "计时计价项目中已删除了此项目!" << 0 << "-8888.00"
                                          << "0.00";
        QTest::newRow("end before start refused")
            << "s"
            << ""
            << "" << d + "12:00" << d + "10:00"
            << "计时项目的结束时间早于开始时间,不能计费!" << 0 << "-8888.00"
            << "0.00";
        // The end time 23:00 is later than 10:00, so comparing times alone would accept this; the
        // earlier date has to be what refuses it.
        QTest::newRow("end date before start date refused")
            << "t"
            << "" << Day << d + "10:00"
            << "2024-03-09 23:00"
            << "计时项目的结束时间早于开始时间,不能计费!" << 0 << "-8888.00"
            << "0.00";
        // An unknown method is no fault: the time is still counted and the price stays at 30, but
        // the money is 0.
        QTest::newRow("another method: no money") << "x"
                                                  << ""
                                                  << "" << d + "10:00" << d + "11:30"
                                                  << "" << 90 << "0.00"
                                                  << "30.00";

        // Hour bands: first hour 50, hours one to three 40.
        QTest::newRow("m two bands") << "m"
                                     << ""
                                     << "0-1@50 1-3@40" << d + "10:00" << d + "12:30"
                                     << "" << 150 << "110.00"
                                     << "44.00";
        // Rounding comes before the bands are applied: 1 h 10 min becomes 2 h, then 50 for the
        // first hour and 40 for the second make 90.
        QTest::newRow("m rounded before the walk") << "m"
                                                   << "mode=2"
                                                   << "0-1@50 1-3@40" << d + "10:00" << d + "11:10"
                                                   << "" << 120 << "90.00"
                                                   << "45.00";
        // Four hours run past the last band's end at three. The whole line is refused instead of
        // being charged for the part that the bands cover.
        QTest::newRow("m beyond the last band")
            << "m"
            << ""
            << "0-1@50 1-3@40" << d + "10:00" << d + "14:00"
            << "第二种计价方式的消费小时数大于最大小时数,设置完整!" << 0 << "-8888.00"
            << "0.00";
        QTest::newRow("m band ending before it starts")
            << "m"
            << ""
            << "0-2@50 4-3@40" << d + "10:00" << d + "12:30"
            << "第二种计价方式开始小时数大于结束小时数,设置不符逻辑!" << 0 << "-8888.00"
            << "0.00";

        // Time-of-day bands: day 20, evening 30, night (across midnight) 40.
        QTest::newRow("t inside one band") << "t"
                                           << "" << Day << d + "10:00" << d + "12:00"
                                           << "" << 120 << "40.00"
                                           << "20.00";
        // 8 h at 20 make 160 and 1.5 h at 30 make 45; 205 over 9.5 h gives the average 21.58.
        QTest::newRow("t over two bands") << "t"
                                          << "" << Day << d + "10:00" << d + "19:30"
                                          << "" << 570 << "205.00"
                                          << "21.58";
        QTest::newRow("t 23:00-23:30 in the night band") << "t"
                                                         << "" << Day << d + "23:00" << d + "23:30"
                                                         << "" << 30 << "20.00"
                                                         << "40.00";
        // 02:00 is earlier than the start of every band, so it matches only if the night band is
        // also understood to cover the hours after midnight.
        QTest::newRow("t 02:00-03:00 in the night band") << "t"
                                                         << "" << Day << d + "02:00" << d + "03:00"
                                                         << "" << 60 << "40.00"
                                                         << "40.00";
        QTest::newRow("t start at the night band's start")
            << "t"
            << "" << Day << d + "22:00" << d + "23:00"
            << "" << 60 << "40.00"
            << "40.00";
        // 18:00 ends one band and starts the next. The later one must supply the price: 3 h at 30
        // make 90, where the day price would give 60.
        QTest::newRow("t start at a day band's start") << "t"
                                                       << "" << Day << d + "18:00" << d + "21:00"
                                                       << "" << 180 << "90.00"
                                                       << "30.00";
        // 2 h at 30, 10 h at 40 and 1 h at 20 make 60 + 400 + 20 = 480 over 13 h.
        QTest::newRow("t across midnight") << "t"
                                           << "" << Day << d + "20:00"
                                           << "2024-03-11 09:00"
                                           << "" << 780 << "480.00"
                                           << "36.92";
        // The night band is used at both ends of the stay: 3 h at 40, 10 h at 20, 4 h at 30, then
        // 5 h at 40 again make 120 + 200 + 120 + 200 = 640.
        QTest::newRow("t into the night band's morning") << "t"
                                                         << "" << Day << d + "05:00"
                                                         << "2024-03-11 03:00"
                                                         << "" << 1320 << "640.00"
                                                         << "29.09";
        // The stay from 20:00 to 09:00 costs 480 as above, and the two extra days add 720 each,
        // giving 1920 over 61 h.
        QTest::newRow("t three days later adds two days") << "t"
                                                          << "" << Day << d + "20:00"
                                                          << "2024-03-13 09:00"
                                                          << "" << 3660 << "1920.00"
                                                          << "31.48";
        // The 8 h up to 18:00 stay exact and cost 160; the remaining 1 h 10 min is rounded to 2 h
        // at 30, which adds 60.
        QTest::newRow("t only the last segment rounded")
            << "t"
            << "mode=2" << Day << d + "10:00" << d + "19:10"
            << "" << 600 << "220.00"
            << "22.00";
        // The minimum moves the end to 20:00, so the added time crosses into the evening band: 1 h
        // at 20 and 2 h at 30 make 80.
        QTest::newRow("t minimum priced from the start")
            << "t"
            << "low=3 mode=2" << Day << d + "17:00" << d + "17:30"
            << "" << 180 << "80.00"
            << "26.67";
        // Within one date the walk charges bands, never the gaps between them.
        QTest::newRow("t a gap is not charged")
            << "t"
            << ""
            << "10:00-12:00@60 14:00-18:00@120" << d + "11:00" << d + "15:00"
            << "" << 120 << "180.00"
            << "90.00";
        // 10:00-12:00 costs 40, and the hour after it has no band. The billed time is 120 minutes,
        // not the 180 on the clock.
        QTest::newRow("t end in a gap: zero last segment")
            << "t"
            << "" << Gaps << d + "10:00" << d + "13:00"
            << "" << 120 << "40.00"
            << "20.00";
        // Mode 2 must not turn the empty last segment into an hour: 1 h at 20 and 2 h at 30 stay
        // at 180 minutes and 80.
        QTest::newRow("t end in a later gap")
            << "t"
            << "mode=2"
            << "08:00-12:00@20 14:00-16:00@30 18:00-20:00@40" << d + "11:00" << d + "17:00"
            << "" << 180 << "80.00"
            << "26.67";
        QTest::newRow("t start in a gap refused") << "t"
                                                  << "" << Gaps << d + "13:00" << d + "15:00"
                                                  << "第三种计价方式设置不完整!" << 0 << "-8888.00"
                                                  << "0.00";
        // The start itself is in a band, but 90 free minutes move it to 12:30, where none applies.
        // The check must therefore use the shifted start.
        QTest::newRow("t free minutes into a gap refused")
            << "t"
            << "free=90" << Gaps << d + "11:00" << d + "15:00"
            << "第三种计价方式设置不完整!" << 0 << "-8888.00"
            << "0.00";
        // A start exactly on a band's end counts as inside it and adds nothing there; the charge
        // begins at 14:00 with one hour at 30. One minute later would be in the gap.
        QTest::newRow("t start at a band's end") << "t"
                                                 << "" << Gaps << d + "12:00" << d + "15:00"
                                                 << "" << 60 << "30.00"
                                                 << "30.00";
        // An end of 00:00 has to mean the end of the day, as it would otherwise lie before the
        // band's start. 1 h at 10 and 1.5 h at 20 make 40.
        QTest::newRow("t band ending at midnight")
            << "t"
            << ""
            << "00:00-12:00@10 12:00-00:00@20" << d + "11:00" << d + "13:30"
            << "" << 150 << "40.00"
            << "16.00";
        // The start is in a band, so the line is accepted and charged up to 18:00; compare the
        // later row that starts at 19:00 and is refused.
        QTest::newRow("t after the last band: not charged")
            << "t"
            << "" << Gaps << d + "17:00" << d + "20:00"
            << "" << 60 << "30.00"
            << "30.00";
        // Over several dates the gaps between day bands are not charged; the evening
        // after the start day's last band goes to the band across midnight.
        QTest::newRow("t next day over gaps") << "t"
                                              << "" << GapsAndNight << d + "10:00"
                                              << "2024-03-11 10:00"
                                              << "" << 1320 << "760.00"
                                              << "34.55";
        // The second morning is charged up to 12:00, two hours more than in the row above, so 40
        // and 120 minutes are added.
        QTest::newRow("t next day, end in a gap") << "t"
                                                  << "" << GapsAndNight << d + "10:00"
                                                  << "2024-03-11 13:00"
                                                  << "" << 1440 << "800.00"
                                                  << "33.33";
        // The day in between adds 600 in money, the price of its bands, but the full 1440 minutes:
        // 760 + 600 = 1360 over 46 h.
        QTest::newRow("t two days later over gaps") << "t"
                                                    << "" << GapsAndNight << d + "10:00"
                                                    << "2024-03-12 10:00"
                                                    << "" << 2760 << "1360.00"
                                                    << "29.57";
        // Without a band across midnight there is nothing to carry the first evening into the next
        // date, so the line is refused even though both ends lie in bands.
        QTest::newRow("t several days need a night band")
            << "t"
            << "" << Gaps << d + "10:00"
            << "2024-03-11 10:00"
            << "第三种计价方式设置不完整!" << 0 << "-8888.00"
            << "0.00";
        QTest::newRow("t start after every band") << "t"
                                                  << "" << Gaps << d + "19:00" << d + "20:00"
                                                  << "第三种计价方式设置不完整!" << 0 << "-8888.00"
                                                  << "0.00";
        QTest::newRow("t no bands") << "t"
                                    << ""
                                    << "" << d + "10:00" << d + "11:00"
                                    << "第三种计价方式设置不完整!" << 0 << "-8888.00"
                                    << "0.00";
        // With no billed hours there is no average to form and the price is 0.00, while the plain
        // hourly method keeps its 30.
        QTest::newRow("t free minutes cover: price 0")
            << "t"
            << "free=60" << Day << d + "10:00" << d + "10:30"
            << "" << 0 << "0.00"
            << "0.00";
    }
    // Prices one line straight from the row's texts, without a database.
    void price()
    {
        QFETCH(QString, method);
        QFETCH(QString, rule);
        QFETCH(QString, bands);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, fault);
        QFETCH(int, minutes);
        QFETCH(QString, money);
        QFETCH(QString, price);
        TimeLine line;
        line.method = method;
        // The "s" rows are billed at this 30; the "m" and "t" rows take their prices from the
        // bands.
        line.price = Money::fromInt(30);
        line.number = Money::fromInt(1);
        // The start and end texts are fixed-width: ten characters of date, one blank, then the
        // time.
        line.startDate = start.left(10);
        line.startTime = start.mid(11);
        const TimeCharge c = TimeItemPricing::price(line, ruleOf(rule), hourBandsOf(bands),
                                                    timeBandsOf(bands), end.left(10), end.mid(11));
        // Compared first, so that an unexpected refusal shows its message in the test output
        // rather than just a wrong flag.
        QCOMPARE(c.message, fault);
        QCOMPARE(c.ok, fault.isEmpty());
        QCOMPARE(c.money.toString(2), money);
        if (!c.ok)
            return;
        QCOMPARE(c.minutes, minutes);
        // The number of a timed line is its billed time in hours. The expected value uses the same
        // Money division, so both sides round alike.
        QCOMPARE(c.number, Money::fromInt(minutes).dividedBy(Money::fromInt(60)));
        QCOMPARE(c.price.toString(2), price);
        // Keeps the negative marker for refused lines from turning up in a line reported as
        // priced.
        QVERIFY(c.money >= Money());
    }

    // Hours are given with up to four decimals, so minutes come back slightly off: 1.6667 h is
    // 40.002 minutes over and 1.3333 h is 19.998. Neither deviation may move a value across a
    // limit.
    void roundBilledHours_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("billed");
        const QString three = QStringLiteral("mode=3 r10=10 r20=10 r21=30 r30=30");
        QTest::newRow("whole hours stay") << "mode=2"
                                          << "2"
                                          << "2.0000";
        QTest::newRow("mode 1") << "mode=1"
                                << "2.5"
                                << "2.0000";
        QTest::newRow("mode 2") << "mode=2"
                                << "2.25"
                                << "3.0000";
        QTest::newRow("mode 0 keeps") << "mode=0"
                                      << "2.25"
                                      << "2.2500";
        QTest::newRow("mode 3 whole") << three << "1.6667"
                                      << "2.0000";
        QTest::newRow("mode 3 half") << three << "1.3333"
                                     << "1.5000";
        QTest::newRow("mode 3 dropped") << three << "1.0833"
                                        << "1.0000";
        // 1 h 10 min in four decimals: 10.002 minutes over, still within the 10 dropped.
        QTest::newRow("mode 3 border at 1 h 10 min") << three << "1.1667"
                                                     << "1.0000";
        // 1.5 h converts to exactly 30 minutes over, the inclusive end of the half-hour range.
        QTest::newRow("mode 3 border at 1 h 30 min") << three << "1.5"
                                                     << "1.5000";
    }
    void roundBilledHours()
    {
        QFETCH(QString, rule);
        QFETCH(QString, hours);
        QFETCH(QString, billed);
        // The rule is dereferenced unchecked, so a row in this table must not use "none".
        QCOMPARE(
            TimeItemPricing::RoundBilledHours(*ruleOf(rule), Money::fromString(hours)).toString(4),
            billed);
    }

    // The money for one full day from midnight to midnight, which longer stays add for the days in
    // between.
    void wholeDay_data()
    {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<QString>("money");
        QTest::newRow("day, evening and night") << Day << "720.00";
        // 12 h at 10 and 12 h at 20 make 120 + 240 = 360; the second band must be read as ending
        // at 24:00.
        QTest::newRow("a band ending at midnight") << "00:00-12:00@10 12:00-00:00@20"
                                                   << "360.00";
        // The last four hours have no band and cost nothing: 120 + 8 h at 20 make 280.
        QTest::newRow("no band after 20:00") << "00:00-12:00@10 12:00-20:00@20"
                                             << "280.00";
        // Equal start and end must count as 24 hours, not as an empty band.
        QTest::newRow("one band from midnight to midnight") << "00:00-00:00@10"
                                                            << "240.00";
        QTest::newRow("gaps between bands not charged") << GapsAndNight << "600.00";
        // Nothing covers 00:00-06:00, neither a band from midnight nor one running over from the
        // evening, so the day is refused. A gap later in the day is accepted, as the two rows
        // above with gaps show.
        QTest::newRow("day not covered from midnight") << "06:00-18:00@10"
                                                       << "-8888.00";
    }
    void wholeDay()
    {
        QFETCH(QString, bands);
        QFETCH(QString, money);
        const TimeCharge c = TimeItemPricing::CalcTimeBandsAcrossMidnight(timeBandsOf(bands));
        QCOMPARE(c.money.toString(2), money);
        // The message ends in a full-width exclamation mark, while the same sentence in price_data
        // ends in a plain one. The comparison is exact, so the two texts cannot be swapped.
        if (!c.ok)
            QCOMPARE(c.message, QString::fromUtf8("第三种计价方式设置不完整！"));
    }

    // On the database: a line is written only when its figures changed; a settled line
    // is never touched; a given-away line carries its hours as given.
    void linesOnTheDatabase()
    {
        test::TestApp app;
        app.start();
        Db& db = app.branch();
        // Mode 0 keeps the minutes as they are, which gives the uneven hours checked below.
        db.exec("INSERT INTO Qp_ItemLastTime (DishSN, isCalMinuteMode) VALUES ('ROOM', '0')");
        // The two bands join at 20:00 and 08:00 and so cover the whole day.
        db.exec(
            "INSERT INTO Qp_ItemPriceOfTime (ItemTimeID, DishSN, StartTime, EndTime, Price)"
            " VALUES ('B1', 'ROOM', '08:00', '20:00', 30), ('B2', 'ROOM', '20:00', '08:00', 45)");
        // Lines start at 19:00 with price 7 and number 3, figures that no pricing below produces,
        // so a write can be told from an untouched row.
        const auto add = [&](const QString& key, const QString& settled, const QString& give) {
            db.exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, isMulPrice,"
                    " BuyDishDate, SvrStartTime, Price, Number, isGive, isCheckOut, isCancel)"
                    " VALUES (:k, 'KP1', 'ROOM', 'TIM', 't', '2024-03-10', '19:00', 7, 3, :g, :s,"
                    " 'n')",
                    {{"k", key}, {"s", settled}, {"g", give}});
        };
        add("L1", "n", "n");
        add("L2", "y", "n");
        add("L3", "n", "y");
        TimeItemPricing pricing(db);
        TimeCharge c = pricing.CalcTimeItemMoney("L1", "2024-03-10", "21:20");
        QVERIFY(c.ok);
        QVERIFY(c.written);
        QCOMPARE(c.money, Money::fromInt(90)); // 60 at 30 + 80 at 45
        // Reads the stored figures with four decimals each, so the comparison does not depend on
        // how the database driver returns numbers.
        const auto row = [&](const QString& key) {
            QSqlQuery q =
                db.query("SELECT Number, Price, GiveNumber, ItemCheckMoney FROM CY_BuyDish"
                         " WHERE BuyItemLsh = :k",
                         {{"k", key}});
            q.next();
            return QStringList{Money::fromVariant(q.value(0)).toString(4),
                               Money::fromVariant(q.value(1)).toString(4),
                               Money::fromVariant(q.value(2)).toString(4),
                               Money::fromVariant(q.value(3)).toString(4)};
        };
        // The price is derived from the hours already rounded to four decimals: 90 / 2.3333 =
        // 38.5720, whereas the exact 140 minutes would give 38.5714.
        QCOMPARE(row("L1"), (QStringList{"2.3333", "38.5720", "0.0000", "90.0000"}));
        // The same end gives the same figures, so the second run reports no write; one more minute
        // changes them and the line is written again.
        QVERIFY(!pricing.CalcTimeItemMoney("L1", "2024-03-10", "21:20").written);
        QVERIFY(pricing.CalcTimeItemMoney("L1", "2024-03-10", "21:21").written);

        c = pricing.CalcTimeItemMoney("L2", "2024-03-10", "23:00");
        // A settled line returns 3 times its stored price of 7, regardless of the end time passed
        // in.
        QCOMPARE(c.money, Money::fromInt(21));
        QVERIFY(!c.written);
        QCOMPARE(row("L2"), (QStringList{"3.0000", "7.0000", "0.0000", "0.0000"}));

        c = pricing.CalcTimeItemMoney("L3", "2024-03-10", "20:00");
        // One hour at 30: the given number follows the newly computed number of 1, and the money
        // is still recorded in full.
        QCOMPARE(row("L3"), (QStringList{"1.0000", "30.0000", "1.0000", "30.0000"}));
    }

    // The bill's timed lines read for the checkout, then one of them moved on at another
    // station before the repriced lines are written: nothing of the write stays.
    void linesMovedOnMeanwhile_data()
    {
        // Each row is the SET part of an UPDATE, pasted into the statement in the test below.
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("settled") << "isCheckOut = 'y'";
        QTest::newRow("cancelled") << "isCancel = 'y'";
        // A stopped clock is represented here by an end time together with a date in
        // ParentBuyItemSN.
        QTest::newRow("clock stopped") << "ParentBuyItemSN = '2024-03-10', SvrEndTime = '20:10'";
        QTest::newRow("given away") << "isGive = 'y', GiveNumber = 3";
        // A changed price alone must be noticed, although the line is still open and running.
        QTest::newRow("repriced") << "Price = 9";
    }
    void linesMovedOnMeanwhile()
    {
        QFETCH(QString, elsewhere);
        test::TestApp app;
        app.start();
        Db& db = app.branch();
        db.exec("INSERT INTO Qp_ItemLastTime (DishSN, isCalMinuteMode) VALUES ('ROOM', '0')");
        db.exec(
            "INSERT INTO Qp_ItemPriceOfTime (ItemTimeID, DishSN, StartTime, EndTime, Price)"
            " VALUES ('B1', 'ROOM', '08:00', '20:00', 30), ('B2', 'ROOM', '20:00', '08:00', 45)");
        // Two lines are needed: L2 gets changed, while L1 stays as read and shows whether a write
        // is kept for the rest of the bill.
        for (const char* key : {"L1", "L2"})
            db.exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, isMulPrice,"
                    " BuyDishDate, SvrStartTime, Price, Number, isGive, isCheckOut, isCancel,"
                    " isItemOfSet) VALUES (:k, 'KP1', 'ROOM', 'TIM', 't', '2024-03-10',"
                    " '19:00', 7, 3, 'n', 'n', 'n', 'n')",
                    {{"k", QString::fromLatin1(key)}});
        TimeItemPricing pricing(db);
        // This is the state the later write is checked against, so it has to be read before the
        // UPDATE.
        const QList<TimedBillLine> lines = pricing.readBillLines("KP1");
        QCOMPARE(lines.size(), 2);
        db.exec("UPDATE CY_BuyDish SET " + elsewhere + " WHERE BuyItemLsh = 'L2'");
        // Joins the figures of the bill's lines into one text. The fixed order by line key makes
        // two snapshots comparable.
        const auto figures = [&] {
            QStringList out;
            QSqlQuery q = db.query("SELECT Number, Price, ItemCheckMoney FROM CY_BuyDish WHERE"
                                   " KTSN = 'KP1' ORDER BY BuyItemLsh");
            while (q.next())
                out << Money::fromVariant(q.value(0)).toString(4) + u'/' +
                           Money::fromVariant(q.value(1)).toString(4) + u'/' +
                           Money::fromVariant(q.value(2)).toString(4);
            return out.join(u'|');
        };
        // Taken after the outside change, so that change is part of the expected state; in the
        // "repriced" row L2 already shows 9 here.
        const QString before = figures();
        // The second argument holds one end date and time per line. Both are the same, so the
        // order in which the lines were read does not matter.
        QVERIFY_THROWS_EXCEPTION(
            OrderBillMovedOn,
            pricing.CalcTimeItemsMoney(lines, {{"2024-03-10", "21:20"}, {"2024-03-10", "21:20"}}));
        // Covers L1 as well: had it been priced and kept before L2 was found changed, its figures
        // would differ from the snapshot.
        QCOMPARE(figures(), before);
        // Read again, the lines are priced and written.
        QVERIFY(pricing
                    .CalcTimeItemsMoney(pricing.readBillLines("KP1"),
                                        {{"2024-03-10", "21:20"}, {"2024-03-10", "21:20"}})
                    .value(0)
                    .written);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a source
// file rather than a header.
KORVANE_TEST_CLASS(TstTimeItemPricing)
#include "tst_timepricing.moc"
