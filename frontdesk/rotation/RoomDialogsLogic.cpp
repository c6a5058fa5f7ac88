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

bool RoomDialogsLogic::kindHasMemo(const QString& kind)
{
    return kind == u"GYF" || kind == u"GCF";
}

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

RoomDialogsLogic::Check RoomDialogsLogic::checkRoomState(const QString& rawRoom)
{
    const QString room = rawRoom.trimmed();
    if (room.isEmpty())
        return Check::Empty;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT isSNRoomBed FROM SN_RoomDetail WHERE "
                                            "RoomDetailSN = :r"),
                             {{QStringLiteral("r"), room}});
    if (!q.next())
        return Check::NoRoom;
    if (q.value(0).toString() == u"n")
        return Check::NotMassageRoom;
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

bool RoomDialogsLogic::writeRoomState(const QString& kind, const QString& rawRoom,
                                      const QString& memo)
{
    const Params p{{QStringLiteral("r"), rawRoom.trimmed()}, {QStringLiteral("m"), memo}};
    if (kind == u"ZF")
        m_db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0, Status = '88' "
                                 "WHERE RoomDetailSN = :r"),
                  p);
    else if (kind == u"QF")
        m_db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0, Status = '0' "
                                 "WHERE RoomDetailSN = :r"),
                  p);
    else if (kind == u"GYF")
        m_db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0, Status = '99', "
                                 "Memo = :m WHERE RoomDetailSN = :r"),
                  p);
    else if (kind == u"GCF")
        m_db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0, Status = '66', "
                                 "Memo = :m WHERE RoomDetailSN = :r"),
                  p);
    else
        return false;
    return true;
}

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
    const int used = usedText.trimmed().toInt(&ok);
    if (!ok)
        return rdT("占用床位数必须是整数!");
    if (used < 0 || used > b.beds)
        return rdT("占用床位数必须在0到%1之间!").arg(b.beds);
    m_db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = :u WHERE RoomDetailSN = :r "
                             "AND MokuanID = :m"),
              {{QStringLiteral("u"), used},
               {QStringLiteral("r"), room.trimmed()},
               {QStringLiteral("m"), module}});
    return {};
}

} // namespace korvane
