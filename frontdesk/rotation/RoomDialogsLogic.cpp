/*
 * Checks and writes the state and the beds in use of a room-bed on SN_RoomDetail. A state change
 * runs the same check twice: checkRoomState reads without holding the row, for an early answer,
 * and setRoomState repeats it inside its transaction with the row taken. The bed count uses no
 * transaction but puts its limit in the UPDATE itself. Refusals come back as a Check value or a
 * ready warning text, so the caller does the talking to the operator.
 */
#include "RoomDialogsLogic.h"

#include "app/Clock.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {
QString rdT(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

RoomDialogsLogic::RoomDialogsLogic(Db& db, Clock& clock) : m_db(db), m_clock(clock) {}

QString RoomDialogsLogic::titleOfKind(const QString& kind)
{
    if (kind == u"ZF")
        return rdT("设置脏房");
    if (kind == u"QF")
        return rdT("设置清房");
    if (kind == u"GYF")
        return rdT("设置过夜房");
    if (kind == u"GCF")
        return rdT("设置工程房");
    return {};
}

// Must agree with setRoomState, where the statements of these two kinds are the ones that write
// Memo.
bool RoomDialogsLogic::kindHasMemo(const QString& kind)
{
    return kind == u"GYF" || kind == u"GCF";
}

// Ok has no message and gives an empty text.
QString RoomDialogsLogic::checkMessage(Check c)
{
    switch (c) {
    case Check::Empty:
        return rdT("请输入房床号!");
    case Check::NoRoom:
        return rdT("房床不存在!");
    case Check::ServiceRunning:
        return rdT("房床有技师在上钟,不能操作!");
    case Check::NotMassageRoom:
        return rdT("不是按摩沐足房床,是否继续?");
    case Check::Ok:
        break;
    }
    return {};
}

RoomDialogsLogic::Check RoomDialogsLogic::checkRoomState(const QString& room)
{
    return check(room, false);
}

// Tests run from cheap to costly and the first refusal wins. With take set, the row is read for
// update, so the caller must already have a transaction open, as setRoomState does.
RoomDialogsLogic::Check RoomDialogsLogic::check(const QString& rawRoom, bool take)
{
    const QString room = rawRoom.trimmed();
    if (room.isEmpty())
        return Check::Empty;
    const QString sql = QStringLiteral("SELECT isSNRoomBed FROM SN_RoomDetail WHERE "
                                       "RoomDetailSN = :r ORDER BY RoomDetailSN");
    const Params p{{QStringLiteral("r"), room}};
    QSqlQuery q = take ? m_db.selectForUpdate(sql, p) : m_db.query(sql, p);
    if (!q.next())
        return Check::NoRoom;
    // Returned before the count below, so running services are looked for only in rooms not marked
    // 'n'.
    if (q.value(0).toString() == u"n")
        return Check::NotMassageRoom;
    // Ends the room read before the next statement is sent.
    q.finish();
    // Counts items in status 1 that need both a technician and a room, dated yesterday or later,
    // so one begun before midnight still blocks the change.
    const int running =
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE isNeedWaiter = 'y' AND "
                                   "isShiftRule = 'y' AND isNeedRoom = 'y' AND isCheckOut = 'n' "
                                   "AND isCancel = 'n' AND Status = '1' AND RoomID = :r AND "
                                   "BuyDishDate >= :y"),
                    {{QStringLiteral("r"), room},
                     {QStringLiteral("y"),
                      m_clock.now().date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))}})
            .toInt();
    return running > 0 ? Check::ServiceRunning : Check::Ok;
}

// All four kinds reset the beds in use to 0 and differ in Status and Memo. QF writes 0, which the
// board shows as free, and leaves the old memo in place.
RoomDialogsLogic::Check RoomDialogsLogic::setRoomState(const QString& kind, const QString& rawRoom,
                                                       const QString& memo, bool otherRoomConfirmed)
{
    QString sql;
    if (kind == u"ZF")
        sql = QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0, Status = '88' "
                             "WHERE RoomDetailSN = :r");
    else if (kind == u"QF")
        sql = QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0, Status = '0' "
                             "WHERE RoomDetailSN = :r");
    else if (kind == u"GYF")
        sql = QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0, Status = '99', "
                             "Memo = :m WHERE RoomDetailSN = :r");
    else if (kind == u"GCF")
        sql = QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0, Status = '66', "
                             "Memo = :m WHERE RoomDetailSN = :r");
    // The room-bed is taken before the checks run again: a technician dispatched into it
    // at another station since the dialog's checks is seen, and none can start until the
    // write commits.
    Db::Transaction tx(m_db);
    Check c = check(rawRoom, true);
    // The confirmation overrules this one result; a missing room or a running service still
    // refuses.
    if (c == Check::NotMassageRoom && otherRoomConfirmed)
        c = Check::Ok;
    if (c != Check::Ok || sql.isEmpty())
        return c;
    const Params p{{QStringLiteral("r"), rawRoom.trimmed()}, {QStringLiteral("m"), memo}};
    // Anything but exactly one updated row is reported as NoRoom, and commit is not reached.
    if (m_db.exec(sql, p) != 1)
        return Check::NoRoom;
    tx.commit();
    return Check::Ok;
}

// A room missing from the module gives found = false with both counts 0, so test found before
// using them.
RoomDialogsLogic::Beds RoomDialogsLogic::readBeds(const QString& room, const QString& module)
{
    Beds b;
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT BedNumber, UseBedNumber FROM SN_RoomDetail "
                                  "WHERE RoomDetailSN = :r AND MokuanID = :m"),
                   {{QStringLiteral("r"), room.trimmed()}, {QStringLiteral("m"), module}});
    if (q.next()) {
        b.found = true;
        b.beds = q.value(0).toInt();
        b.used = q.value(1).toInt();
    }
    return b;
}

// Blank fields are refused before any read, then the room, the number format and the range are
// tested in turn.
QString RoomDialogsLogic::saveBedCount(const QString& room, const QString& usedText,
                                       const QString& module)
{
    if (room.trimmed().isEmpty())
        return rdT("请输入房床号!");
    if (usedText.trimmed().isEmpty())
        return rdT("请输入占用床位数!");
    const Beds b = readBeds(room, module);
    if (!b.found)
        return rdT("房床不存在,请重输!");
    bool ok = false;
    // toInt clears ok for text such as "2.5" or "abc" and for numbers too large for an int.
    const int used = usedText.trimmed().toInt(&ok);
    if (!ok)
        return rdT("占用床位数必须是整数!");
    // Both ends are allowed: a room with 4 beds takes 0 to 4, and 5 is refused with the 4 in the
    // message.
    if (used < 0 || used > b.beds)
        return rdT("占用床位数必须在0到%1之间!").arg(b.beds);
    // Written only while the room still has that many beds: a bed count changed at another
    // station since it was read refuses with the count it has now.
    if (m_db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = :u WHERE RoomDetailSN "
                                 "= :r AND MokuanID = :m AND BedNumber >= :u"),
                  {{QStringLiteral("u"), used},
                   {QStringLiteral("r"), room.trimmed()},
                   {QStringLiteral("m"), module}}) == 1)
        return {};
    // No row was updated, so the room is read again to find out why. If 4 was typed while the room
    // had 4 beds and it now has 3, the message says 0 to 3.
    const Beds now = readBeds(room, module);
    if (!now.found)
        return rdT("房床不存在,请重输!");
    return rdT("占用床位数必须在0到%1之间!").arg(now.beds);
}

} // namespace korvane
