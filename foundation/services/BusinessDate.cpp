#include "BusinessDate.h"

#include "DataServices.h"
#include "TextServices.h"
#include "app/AppContext.h"

namespace korvane {

QDate BusinessDay(const QDateTime& moment, const QString& dayStart)
{
    const QString now = moment.toString(QStringLiteral("HH:mm"));
    return dayStart > now ? moment.date().addDays(-1) : moment.date();
}

bool InitBusinessDate(AppContext& ctx, QString& curBusinessDate, QString& curShiftName)
{
    const QDateTime server = ctx.branch().serverNow();
    if (server.isValid())
        SetLocalClock(ctx, server);
    // The day is the program clock's, which now follows the server: every row the window
    // stamps afterwards reads the same clock, so date and moment never disagree.
    const QDateTime moment = ctx.clock().now();
    curBusinessDate = moment.toString(QStringLiteral("yyyy-MM-dd"));

    QString configured;
    if (ctx.hasDataModules() && !ctx.cyDm().qrySys_Config.isEmpty())
        configured = ctx.cyDm().qrySys_Config.text(QStringLiteral("DayStartTime"));
    // Hand-edited settings often drop the leading zero; "8:30" compared as text would be
    // later than "10:00" and shift every morning sale to the day before.
    const auto dayStart = normalizeTimeOfDay(configured);
    if (!dayStart) {
        ctx.prompt().warn(QStringLiteral("系统管理的系统设置\"营业日开始时间\"不正确!"));
        return false;
    }
    curBusinessDate = BusinessDay(moment, *dayStart).toString(QStringLiteral("yyyy-MM-dd"));
    curShiftName = ReadIniValue(ctx, QStringLiteral("Report"), QStringLiteral("BanCiName"));
    return true;
}

void SetLocalClock(AppContext& ctx, const QDateTime& time)
{
    // The clock keeps an offset to the server when the machine's clock may not be set;
    // a refusal leaves it as it was.
    try {
        ctx.clock().setLocalTime(time);
    } catch (const std::exception& e) {
        LogCaughtError("setting the program clock", e);
    }
}

} // namespace korvane
