/*
 * Works out when a private room's power should switch and queues the switches as QP_DkxControl
 * rows. ScheduleRoomPower turns an event into a base moment plus a configured delay, then appends
 * one to three rows. The moment is only ever moved forward from the previous row, so the order of
 * the steps decides the times written.
 */
#include "RoomPower.h"

#include "app/AppContext.h"
#include "services/TextServices.h"

namespace korvane {

namespace {

// A config that is closed, empty or lacks the field gives 0, which callers read as no delay.
int powerConfigMinutes(AppContext& ctx, const QString& field)
{
    Dataset& config = ctx.cyDm().qrySys_Config;
    if (!config.isOpen() || config.isEmpty() || !config.hasField(field))
        return 0;
    return config.integer(field);
}

QString powerConfigFlag(AppContext& ctx, const QString& field)
{
    Dataset& config = ctx.cyDm().qrySys_Config;
    if (!config.isOpen() || config.isEmpty() || !config.hasField(field))
        return {};
    return config.text(field);
}

} // namespace

PowerMoment PowerMoment::plusMinutes(int minutes) const
{
    // A time that cannot be read counts as 00:00. Example: 2024-03-10 23:50 plus 20 is 1430 + 20 =
    // 1450, one day is taken off, and the result is 2024-03-11 00:10.
    const auto t = normalizeTimeOfDay(time);
    int total = (t ? TimeToMinutes(*t) : 0) + minutes;
    QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    while (total >= 1440) {
        total -= 1440;
        d = d.addDays(1);
    }
    while (total < 0) {
        total += 1440;
        d = d.addDays(-1);
    }
    return {d.toString(QStringLiteral("yyyy-MM-dd")),
            QStringLiteral("%1:%2")
                .arg(total / 60, 2, 10, QLatin1Char('0'))
                .arg(total % 60, 2, 10, QLatin1Char('0'))};
}

void ScheduleRoomPower(AppContext& ctx, const QString& roomCode, const QString& event,
                       const QString& time, const QString& date, const QString& switchFlag)
{
    PowerMoment at{date, time};
    // If either part is blank both are replaced, so a given date is never paired with the current
    // time.
    if (time.trimmed().isEmpty() || date.trimmed().isEmpty()) {
        const QDateTime now = ctx.clock().now();
        at = {now.toString(QStringLiteral("yyyy-MM-dd")), now.toString(QStringLiteral("HH:mm"))};
    }
    const QString e = event.trimmed().toLower();
    int delay = 0;
    if (e == u"jiezhang")
        delay = powerConfigMinutes(ctx, QStringLiteral("JzOpenMinute"));
    else if (e == u"qingfang")
        delay = powerConfigMinutes(ctx, QStringLiteral("QfOpenMinute"));
    else if (e == u"zhuanfang")
        delay = powerConfigMinutes(ctx, QStringLiteral("ZfOpenMinute"));
    else if (e == u"bingfang")
        delay = powerConfigMinutes(ctx, QStringLiteral("BfOpenMinute"));
    at = at.plusMinutes(delay);

    Db& db = ctx.branch();
    // Captures the moment by reference, so a row carries whatever the moment is when append is
    // called.
    const auto append = [&](const QString& flag) {
        db.exec(QStringLiteral("INSERT INTO QP_DkxControl (RoomCode, SwitchFlag, OpRealDate,"
                               " OpRealTime, ChuLiFlag, isTransfer)"
                               " VALUES (:r, :f, :d, :t, 'n', 'n')"),
                {{QStringLiteral("r"), roomCode},
                 {QStringLiteral("f"), flag},
                 {QStringLiteral("d"), at.date},
                 {QStringLiteral("t"), at.time}});
    };
    append(switchFlag);

    // Settling at 12:00 with JzOpenMinute 5, ZdQfOpenMinute 15 and QfOpenMinute 10 writes the
    // caller's flag for 12:05, OPEN for 12:20 and CLOSE for 12:30.
    const bool autoClean =
        e == u"jiezhang" && powerConfigFlag(ctx, QStringLiteral("isAutoToQF")) == u"y";
    if (autoClean) {
        const int wait = powerConfigMinutes(ctx, QStringLiteral("ZdQfOpenMinute"));
        if (wait != 0)
            at = at.plusMinutes(wait);
        append(QStringLiteral("OPEN"));
    }
    const int cleaning = powerConfigMinutes(ctx, QStringLiteral("QfOpenMinute"));
    if ((e == u"qingfang" || autoClean) && cleaning != 0) {
        at = at.plusMinutes(cleaning);
        append(QStringLiteral("CLOSE"));
    }
}

} // namespace korvane
