/*
 * Gives the ticket office's dishes and goods an accounting category and adds a week of past
 * visitor counts. The categories are inserted first, then assigned to rows that have none yet. The
 * visitor rows are independent of them and end the day before the given business date.
 */
#include "TicketReportsDemo.h"

#include "db/Db.h"

#include <QDate>

namespace korvane::dbtool {

void addTicketReportDemoRows(Db& db, const QDate& business)
{
    db.exec(QStringLiteral(
        "INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode) VALUES"
        " ('00010101', '00010101', '门票收入', 'in', 'y'),"
        " ('00010102', '00010102', '餐饮收入', 'in', 'y'),"
        " ('00010103', '00010103', '商品收入', 'in', 'y') ON CONFLICT (KeMuTreeID) DO NOTHING"));
    // Reaches only rows already loaded, so the dishes must come first. Ids starting with MP count
    // as tickets, the others as catering; a category already set is kept.
    db.exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET ReportTypeID = CASE WHEN"
                           " DishSN LIKE 'MP%' THEN '00010101' ELSE '00010102' END"
                           " WHERE MokuanID = 'JSF' AND COALESCE(ReportTypeID, '') = ''"));
    // Here n counts as unset too, just like null and empty text.
    db.exec(QStringLiteral("UPDATE CK_WaterPrice SET ReportTypeID = '00010103'"
                           " WHERE MokuanID = 'JSF' AND COALESCE(ReportTypeID, '') IN ('', 'n')"));
    // Visitors of the past week at the door, so the visitor flow has a line to draw.
    const QDate today = business;
    // The count is computed, not random, so each load draws the same line: d = 7 gives 20 + 259 %
    // 45 = 54 visitors, d = 1 gives 57. It always lies between 20 and 64.
    for (int d = 7; d >= 1; --d) {
        const QString day = today.addDays(-d).toString(Qt::ISODate);
        db.exec(QStringLiteral(
                    "INSERT INTO CY_OpenDisk (KTSN, YKSN, Status, DishCardSn, RoomDetailSN,"
                    " RoomDetailName, MokuanID, isCancel, isCheckout, isSnack, PersonNum, RealDate,"
                    " OpenDate, OpenTime, CheckoutDate, RiceMarketName, Operator) VALUES (:k, :k,"
                    " '3', 'YSMP', :k, '成人门票', 'JSF', 'n', 'y', 'y', :n, :d, :d, '10:00', :d,"
                    " '白班', '李收银')"),
                {{QStringLiteral("k"), QStringLiteral("DEMOFLUX") + QString::number(d)},
                 {QStringLiteral("n"), 20 + (d * 37) % 45},
                 {QStringLiteral("d"), day}});
    }
}

} // namespace korvane::dbtool
