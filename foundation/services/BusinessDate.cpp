#include "BusinessDate.h"

#include "app/AppContext.h"

#include <QRegularExpression>

namespace korvane {

QString NormalizedDayStart(const QString& dayStartTime)
{
    QString text = dayStartTime.trimmed();
    // Hand-edited settings often drop the leading zero; "8:30" would otherwise compare
    // as later than "10:00" and shift every morning sale to the day before.
    static const QRegularExpression shortHour(QStringLiteral("^\\d:\\d\\d$"));
    if (shortHour.match(text).hasMatch())
        text.prepend(u'0');
    if (text.size() != 5 || !QTime::fromString(text, QStringLiteral("HH:mm")).isValid())
        return {};
    return text;
}

QDate BusinessDay(const QDateTime& moment, const QString& dayStart)
{
    const QString now = moment.toString(QStringLiteral("HH:mm"));
    return dayStart > now ? moment.date().addDays(-1) : moment.date();
}

bool InitBusinessDate(AppContext& ctx, QString& curBusinessDate, QString& curShiftName)
{
    QDateTime moment = ctx.branch().serverNow();
    if (moment.isValid())
        SetLocalClock(ctx, moment);
    else
        moment = ctx.clock().now();
    curBusinessDate = moment.toString(QStringLiteral("yyyy-MM-dd"));

    QString configured;
    if (ctx.hasDataModules() && !ctx.cyDm().qrySys_Config.isEmpty())
        configured = ctx.cyDm().qrySys_Config.text(QStringLiteral("DayStartTime"));
    const QString dayStart = NormalizedDayStart(configured);
    if (dayStart.isEmpty()) {
        ctx.prompt().warn(QStringLiteral("系统管理的系统设置\"营业日开始时间\"不正确!"));
        return false;
    }
    curBusinessDate = BusinessDay(moment, dayStart).toString(QStringLiteral("yyyy-MM-dd"));
    curShiftName = ReadIniValue(ctx, QStringLiteral("Report"), QStringLiteral("BanCiName"));
    return true;
}

void SetLocalClock(AppContext& ctx, const QDateTime& time)
{
    // The clock keeps an offset to the server when the machine's clock may not be set;
    // a refusal leaves it as it was, silently.
    try {
        ctx.clock().setLocalTime(time);
    } catch (...) {
    }
}

} // namespace korvane
