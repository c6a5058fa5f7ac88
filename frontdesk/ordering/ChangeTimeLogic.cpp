/*
 * Corrects the start or the end clock of an order line after comparing it with the line's other
 * clock. Both entry points load the line and refuse bad input before any transaction is opened;
 * writeClock then holds the bill, logs the change and updates the two columns. The start keeps its
 * date in BuyDishDate, the end in ParentBuyItemSN. Only an end change touches the room power.
 */
#include "ChangeTimeLogic.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "frontdesk/shell/RoomPower.h"
#include "services/OperateLog.h"

#include <QDateTime>

namespace korvane {

namespace {

// The moment of a date "yyyy-MM-dd" and a time "HH:mm"; invalid when either is unreadable.
QDateTime timeMoment(const QString& date, const QString& time)
{
    return QDateTime(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")),
                     QTime::fromString(time, QStringLiteral("HH:mm")));
}

// Logs and writes a corrected clock of line `l`: `what` is "改起钟" or "改落钟", the
// columns are where that clock keeps its date and time.
void writeClock(AppContext& ctx, const QVariantMap& l, const QString& key, const QString& what,
                const char* dateColumn, const char* timeColumn, const QString& date,
                const QString& time)
{
    // The bill first: a bill the desk freed and settled meanwhile keeps its clock and log.
    holdOrderTag(ctx.branch(), lineText(l, "KTSN"), lineText(l, "RoomDetailSN"), ctx.machineName());
    // The left side of the arrow comes from l, the row as loaded, and the right side from the new
    // values, as in 14:00-->14:20 with the dates in front.
    WriteOperateLog(ctx, QStringLiteral("SJ"),
                    lineText(l, "RoomDetailName") + QStringLiteral(" 的 ") +
                        lineText(l, "DishName") + u' ' + what + QStringLiteral(": ") +
                        lineText(l, dateColumn) + u' ' + lineText(l, timeColumn) +
                        QStringLiteral("-->") + date + u' ' + time,
                    what);
    updateOrderLine(
        ctx.branch(), key,
        {{QString::fromLatin1(dateColumn), date}, {QString::fromLatin1(timeColumn), time}}, l,
        ctx.machineName());
}

} // namespace

ChangeTimeLogic::ChangeTimeLogic(AppContext& ctx) : m_ctx(ctx) {}

EditOutcome ChangeTimeLogic::changeStart(const QString& key, const QDate& date,
                                         const QString& typedTime)
{
    const QString time = typedTime.trimmed();
    if (!isClockTime(time))
        return EditOutcome::say(QStringLiteral("开始时间设置格式不正确!"));
    LineEditsLogic lines(m_ctx);
    const auto l = lines.line(key);
    if (!l)
        return EditOutcome::halt();
    const QString newDate = date.toString(QStringLiteral("yyyy-MM-dd"));
    // A stopped clock keeps its end after its start.
    const QDateTime end = timeMoment(lineText(*l, "ParentBuyItemSN"), lineText(*l, "SvrEndTime"));
    // Only Status 88 with a readable end is tested; other lines take any start. Equal moments
    // pass: with an end of 15:00, a start of 15:00 is accepted and 15:01 on the same date is
    // refused.
    if (lineText(*l, "Status") == u"88" && end.isValid() && timeMoment(newDate, time) > end)
        return EditOutcome::say(QStringLiteral("开始时间不能晚于结束时间!"));
    return lineDialogWrite([&] {
        Db::Transaction tx(m_ctx.branch());
        writeClock(m_ctx, *l, key, QStringLiteral("改起钟"), "BuyDishDate", "SvrStartTime", newDate,
                   time);
        tx.commit();
        return EditOutcome::done();
    });
}

EditOutcome ChangeTimeLogic::changeEnd(const QString& key, const QDate& date,
                                       const QString& typedTime)
{
    const QString time = typedTime.trimmed();
    if (!isClockTime(time))
        return EditOutcome::say(QStringLiteral("结束时间设置格式不正确!"));
    LineEditsLogic lines(m_ctx);
    const auto l = lines.line(key);
    if (!l)
        return EditOutcome::halt();
    const QString newDate = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QDateTime start = timeMoment(lineText(*l, "BuyDishDate"), lineText(*l, "SvrStartTime"));
    // Dates take part in the comparison, so 00:30 on the day after a 23:50 start is accepted.
    // Unlike changeStart this does not look at Status, and an unreadable start skips the test.
    if (start.isValid() && timeMoment(newDate, time) < start)
        return EditOutcome::say(QStringLiteral("结束时间不能早于开始时间!"));
    return lineDialogWrite([&] {
        Db::Transaction tx(m_ctx.branch());
        writeClock(m_ctx, *l, key, QStringLiteral("改落钟"), "ParentBuyItemSN", "SvrEndTime",
                   newDate, time);
        // Takes the time before the date, the reverse of writeClock. It runs before the commit, so
        // an exception here leaves the commit undone.
        ScheduleRoomPower(m_ctx, lineText(*l, "RoomID"), QStringLiteral("JieZhang"), time, newDate,
                          QStringLiteral("CLOSE"));
        tx.commit();
        return EditOutcome::done();
    });
}

} // namespace korvane
