/*
 * Opens the head-office connection only when it is closed, with a warning on failure unless tell
 * is false, and formats dates.
 */
#include "HeadOfficeReady.h"

#include "app/AppContext.h"

#include <QDate>

namespace korvane {

bool HeadOfficeReady(AppContext& ctx, bool tell)
{
    if (ctx.headOffice().isOpen() || ctx.pubDm().openHeadOffice())
        return true;
    if (tell)
        ctx.prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
    return false;
}

QString DateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace korvane
