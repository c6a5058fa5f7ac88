/*
 * Reads the occupied rooms, the open group bills and the code lists through one Db, and turns a
 * picked row into a RoomTransferChoice. A row from loadRooms or loadGroups comes back later to
 * chooseRoom or chooseGroup, which take the ids, the account flag and the credit from it. Only a
 * room whose GKTSN belongs to a group causes another query at that moment; its other values are as
 * old as the loaded list.
 */
#include "TransferToKFLogic.h"

#include "TakeawayRows.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// Trims both columns, so the key matches a trimmed id: a row " 01 ", "Cash " gives "01" -> "01
// Cash". Ids that are equal once trimmed fall together, and the later row wins.
QMap<QString, QString> idNames(QSqlQuery q)
{
    QMap<QString, QString> out;
    while (q.next()) {
        const QString id = q.value(0).toString().trimmed();
        out.insert(id, id + u' ' + q.value(1).toString().trimmed());
    }
    return out;
}

} // namespace

TransferToKFLogic::TransferToKFLogic(Db& branch) : m_db(branch) {}

QList<QVariantMap> TransferToKFLogic::loadRooms()
{
    return rowsOf(m_db.query(QStringLiteral(
        "SELECT RoomID, RoomTypeID, Price, KTSN, GKTSN, StartDateTime, EndDateTime, ClientName, "
        "Sex, XingYongEd, YuEShu, CheckTypeID, BankName, BankCardCode, BankEndDate, "
        "BankDanBaoFs, AcceptID, CardFaceID, WLDWID FROM KF_OpenRoom WHERE Status = 'IN' AND "
        "isJzGFZ = 'n' ORDER BY RoomID")));
}

QList<QVariantMap> TransferToKFLogic::loadGroups()
{
    return rowsOf(m_db.query(QStringLiteral(
        "SELECT GKTSN, TuanDuiID, TuanDuiTypeID, TuanDuiName, StartDateTime, EndDateTime, "
        "ClientName, Phone, YuEShu, Operator, Memo, XingYongEd, AcceptID, WLDWID FROM "
        "KF_OpenOrder WHERE Status = 'IN' AND isJzGFZ = 'n' ORDER BY TuanDuiID, GKTSN")));
}

QMap<QString, QString> TransferToKFLogic::loadDetailList(const QString& type)
{
    return idNames(m_db.query(QStringLiteral("SELECT ItemID, ItemName FROM KF_OtherDetail WHERE "
                                             "ItemTypeID = :t ORDER BY ItemID"),
                              {{QStringLiteral("t"), type}}));
}

QMap<QString, QString> TransferToKFLogic::loadBanks()
{
    return loadDetailList(QStringLiteral("KFXH"));
}

QMap<QString, QString> TransferToKFLogic::loadGuarantees()
{
    return loadDetailList(QStringLiteral("TSXQ"));
}

QMap<QString, QString> TransferToKFLogic::loadPaymentKinds()
{
    QMap<QString, QString> out;
    // idNames does not fit here, since the label is built from the second and third columns and
    // leaves the key out. The COALESCE keeps rows whose IsSystem is null; a bare NOT IN would drop
    // them.
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT CheckTypeID, CheckTypeEnID, CheckTypeName FROM CW_CheckoutType WHERE isStop = "
        "'n' AND COALESCE(IsSystem, '') NOT IN ('P1', 'P2', 'P3', 'Q1', 'Q2', 'Q3') AND "
        "CheckTypeID NOT IN ('JiCiCard', 'EmployeXF', 'KFCheck', 'JinLiCan', 'ShuaKa') ORDER "
        "BY ShowOrder"));
    while (q.next())
        out.insert(q.value(0).toString().trimmed(),
                   q.value(1).toString().trimmed() + u' ' + q.value(2).toString().trimmed());
    return out;
}

QByteArray TransferToKFLogic::guestPicture(const QString& ktsn)
{
    return m_db.scalar(QStringLiteral("SELECT CardImage FROM KF_OpenImage WHERE KTSN = :k AND "
                                      "ImageTypeID = 'SK'"),
                       {{QStringLiteral("k"), ktsn}})
        .toByteArray();
}

// Gives positions in the list passed in, so they hold only while that list is unchanged. "8" finds
// rooms 801 and 812 but not 108; blank input finds every room.
QList<int> TransferToKFLogic::roomsStartingWith(const QList<QVariantMap>& rooms, const QString& typed)
{
    const QString prefix = typed.trimmed();
    QList<int> out;
    for (int i = 0; i < rooms.size(); ++i)
        if (prefix.isEmpty() || rowText(rooms[i], "RoomID").startsWith(prefix))
            out << i;
    return out;
}

QString TransferToKFLogic::hasAccount(const QVariantMap& row)
{
    return !rowText(row, "AcceptID").isEmpty() || !rowText(row, "WLDWID").isEmpty()
               ? QStringLiteral("y")
               : QStringLiteral("n");
}

Money TransferToKFLogic::roomCreditLeft(const QVariantMap& room)
{
    const QString gktsn = rowText(room, "GKTSN");
    // A room outside a group needs no query: a limit of 1000 with 250 used leaves 750.
    if (!gktsn.startsWith(u'G') && !gktsn.startsWith(u'L'))
        return rowMoney(room, "XingYongEd") - rowMoney(room, "YuEShu");
    // Adds up the rooms of the group, so one over its limit reduces the rest: 500 - 200 and 300 -
    // 350 leave 250. Each column has its own COALESCE, because a null in one would make the
    // difference null and leave the whole room out of the sum.
    return Money::fromVariant(m_db.scalar(
        QStringLiteral("SELECT SUM(COALESCE(XingYongEd, 0) - COALESCE(YuEShu, 0)) FROM "
                       "KF_OpenRoom WHERE GKTSN = :g AND Status IN ('RE', 'IN', 'OK', 'QG')"),
        {{QStringLiteral("g"), gktsn}}));
}

// Works from the group's own limit and use, without looking at its rooms.
Money TransferToKFLogic::groupCreditLeft(const QVariantMap& group)
{
    return rowMoney(group, "XingYongEd") - rowMoney(group, "YuEShu");
}

RoomTransferChoice TransferToKFLogic::chooseRoom(const QVariantMap& room)
{
    RoomTransferChoice c;
    c.result = QStringLiteral("y");
    c.gktsn = rowText(room, "GKTSN");
    c.ktsn = rowText(room, "KTSN");
    c.roomId = rowText(room, "RoomID");
    c.hasAccount = hasAccount(room);
    c.creditLeft = roomCreditLeft(room);
    return c;
}

RoomTransferChoice TransferToKFLogic::chooseGroup(const QVariantMap& group)
{
    RoomTransferChoice c;
    c.result = QStringLiteral("y");
    c.gktsn = rowText(group, "GKTSN");
    c.hasAccount = hasAccount(group);
    c.creditLeft = groupCreditLeft(group);
    return c;
}

} // namespace korvane
