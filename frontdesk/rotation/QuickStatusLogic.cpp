/*
 * Turns rows of the room, tag, bill and service tables into display lines for the quick lookup.
 * The three questions are independent, keep no state between calls and only read. Input is trimmed
 * and bound as a query parameter, and empty strings in the returned lists become blank lines once
 * the caller joins them. Where nothing matches, the room and free-bed questions answer with a
 * message, while the tag question can return an empty list.
 */
#include "QuickStatusLogic.h"

#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {
QString qsT(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

// Gives the bed counts first and then exactly one kind of state: a special status, free, abnormal,
// or the services running in the room.
QStringList QuickStatusLogic::RoomBedStatusText(const QString& rawRoom)
{
    const QString room = rawRoom.trimmed();
    QSqlQuery q = m_db.query(QStringLiteral("SELECT RoomDetailName, BedNumber, UseBedNumber, "
                                            "Status FROM SN_RoomDetail WHERE RoomDetailSN = :r "
                                            "AND MokuanID = 'SN'"),
                             {{QStringLiteral("r"), room}});
    if (!q.next())
        return {qsT(" 该房床不存在!")};
    const int beds = q.value(1).toInt();
    const int used = q.value(2).toInt();
    const QString status = q.value(3).toString();
    QStringList out{qsT(" 房床名称:") + q.value(0).toString(),       QString(),
                    qsT(" 床位总数:") + QString::number(beds),       QString(),
                    qsT(" 已用床位:") + QString::number(used),       QString(),
                    qsT(" 空闲床位:") + QString::number(beds - used)};
    // The two special statuses are tested before the bed counts, so a room marked 88 or 99 shows
    // that state even while beds are counted as used.
    if (status == u"88")
        return out << QString() << qsT(" 状态:脏房,请清房");
    if (status == u"99")
        return out << QString() << qsT(" 状态:过夜房");
    if (used == 0)
        return out << QString() << qsT(" 状态:空闲");
    // Catches counts that cannot be right. With 4 beds and 5 used, the lines above already show -1
    // free beds, and this line asks for the used count to be changed. Below here, used lies
    // between 1 and beds.
    if (used > beds || used < 0)
        return out << QString() << qsT(" 状态:异常,请更改已用床位数");
    // Lists the services of this room that are not cancelled, need both a technician and a room,
    // and have status 1 or 3, in their display order.
    QSqlQuery l = m_db.query(
        QStringLiteral("SELECT DishName, WaiterCode, NowShift, SvrStartTime, SvrEndTime, "
                       "RoomDetailName FROM CY_BuyDish WHERE RoomID = :r AND Status IN ('1', "
                       "'3') AND isReBuyItem IN ('0', '2', '3', '4') AND isNeedWaiter = 'y' AND "
                       "isNeedRoom = 'y' AND MokuanID = 'SN' AND isCancel = 'n' ORDER BY "
                       "ShowOrder"),
        {{QStringLiteral("r"), room}});
    bool any = false;
    while (l.next()) {
        any = true;
        out << QString() << qsT(" 项目:") + l.value(0).toString() << QString()
            << qsT(" 技师:") + l.value(1).toString() << QString()
            << qsT(" 类型:") + l.value(2).toString() << QString()
            << qsT(" 时间:") + l.value(3).toString() + u'-' + l.value(4).toString() << QString()
            << qsT(" 锁牌:") + l.value(5).toString() << QString();
    }
    // Beds are counted as used but no service row matches, so the room is reported as occupied by
    // guests who have not left.
    if (!any)
        out << qsT(" 状态:占用,客人未走");
    return out;
}

// Reports the tag's own state, then whether it is on an open bill, then one service of that bill.
// A known tag that is neither stopped nor on an open bill adds no line at all.
QStringList QuickStatusLogic::HandTagStatusText(const QString& rawTag)
{
    const QString tag = rawTag.trimmed();
    QStringList out;
    QSqlQuery h = m_db.query(QStringLiteral("SELECT isStop FROM SN_handBrand WHERE handBrandSN = "
                                            ":t"),
                             {{QStringLiteral("t"), tag}});
    // Neither message ends the lookup: a stopped tag that is still on an open bill gets both the
    // stopped line and the opened line.
    if (!h.next())
        out << qsT("该锁牌不存在");
    else if (h.value(0).toString() == u"y")
        out << qsT("该锁牌已被停用");
    // Only the first row is used, so if several open bills carry the tag, the one with the lowest
    // KTSN is reported.
    QSqlQuery b = m_db.query(QStringLiteral("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = :t "
                                            "AND MokuanID = 'SN' AND isCancel = 'n' AND "
                                            "isCheckout = 'n' AND Status IN ('3', '8') ORDER BY "
                                            "KTSN"),
                             {{QStringLiteral("t"), tag}});
    if (!b.next())
        return out;
    out << qsT("已被开牌");
    QSqlQuery l = m_db.query(
        QStringLiteral("SELECT DishName, WaiterCode, NowShift, SvrStartTime, SvrEndTime, RoomID "
                       "FROM CY_BuyDish WHERE RoomDetailSN = :t AND KTSN = :k AND isNeedWaiter "
                       "= 'y' AND MokuanID = 'SN' AND Status IN ('1', '3') AND isCancel = 'n' "
                       "AND isReBuyItem IN ('0', '2', '3', '4') ORDER BY ShowOrder"),
        {{QStringLiteral("t"), tag}, {QStringLiteral("k"), b.value(0).toString()}});
    // One service is shown, the first by ShowOrder, unlike the room question, which lists every
    // matching row. A bill without such a service ends after the opened line.
    if (l.next())
        out << QString() << qsT("    项目:") + l.value(0).toString() << QString()
            << qsT("    技师:") + l.value(1).toString() << QString()
            << qsT("    类型:") + l.value(2).toString() << QString()
            << qsT("    时间:") + l.value(3).toString() + u'-' + l.value(4).toString() << QString()
            << qsT("    位置:") + l.value(5).toString();
    return out;
}

QStringList QuickStatusLogic::FindRoomsByFreeBeds(const QString& freeBeds)
{
    if (freeBeds.trimmed().isEmpty())
        return {};
    // Matches the exact difference, not a minimum: "2" finds a room with 6 beds and 4 used, but
    // not one with 3 free. toInt yields 0 for text that is not a number, which asks for rooms with
    // no free bed.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT RoomDetailName, BedNumber, UseBedNumber FROM "
                                            "SN_RoomDetail WHERE MokuanID = 'SN' AND BedNumber - "
                                            "UseBedNumber = :n ORDER BY RoomDetailSN"),
                             {{QStringLiteral("n"), freeBeds.trimmed().toInt()}});
    QStringList out;
    while (q.next())
        out << QStringLiteral("  ") + q.value(0).toString() + qsT("  床位数:") +
                   q.value(1).toString() + qsT("  其占用:") + q.value(2).toString()
            << QString();
    if (out.isEmpty())
        out << qsT(" 没有此空闲床位数的房间!");
    return out;
}

} // namespace korvane
