/*
 * Inserts one KF_OpenItem row for a room charge, or its negated twin for a reversal, and answers
 * the row's key. Both public functions go through one helper and differ only in the sign of the
 * amount. The helper opens no transaction itself, so the row stands or falls with the one the
 * caller has open.
 */
#include "RoomChargeRow.h"

#include "db/Db.h"
#include "db/DbError.h"

namespace korvane {

namespace {

QString writeCharge(Db& branch, const RoomChargeInput& in, Money amount, const QDateTime& now)
{
    // The amount goes into both Price and XiaoFeiE with a Number of 1, so unit price and line
    // total agree. A taken key makes the statement insert nothing rather than fail, which the loop
    // below reads from the row count.
    static const QString sql = QStringLiteral(
        "INSERT INTO KF_OpenItem (ItemLsh, GKTSN, KTSN, RoomID, UnitID, isCheck, Price, Number, "
        "XiaoFeiE, YiJieE, HotelID, KeMuTreeID, KeMuTreeName, KeMuID, KeMuName, ItemCode, "
        "ItemName, ItemTypeID, ItemTypeName, ItemTypeFlag, LaiYuan, YSDH, ZzKTSN, ZzDateTime, "
        "ZzOperator, ZzTimes, isKdPrint, isNoKd, Operator, CreateDateTime, BanCiName, "
        "BusinessDate, CheckDateTime, CurPosName, isCpPrint, isCpPrintEd, isDlPrint, "
        "isDlPrintEd, ProducePartID, DlProducePartID, WarehouseID, isItemOfSet, ParentItemLsh, "
        "SalerCode, SalerName, Auditor, AuditDate, Memo, KeyOperator, KeyOperateMemo, "
        "isChoiced, isAudit, isCancel, isTransfer, isBackup) VALUES (:lsh, :gktsn, :ktsn, "
        ":room, 'KV', 'n', :amount, 1, :amount, 0, :hotel, '00000001', :treeName, 'CY', "
        ":itemName, 'CY', :itemName, '', '', 'SET', :source, :bill, :cksn, '', '', 0, 'y', "
        "'n', :operator, :created, :shift, :bday, '', :machine, 'n', 'n', 'n', 'MX', '', '', "
        "'ZZ', 'n', '', '', '', '', '', '', '', '', 'n', 'n', 'n', 'n', 'n') "
        "ON CONFLICT DO NOTHING");
    Params p{{QStringLiteral("gktsn"), in.gktsn},
                 {QStringLiteral("ktsn"), in.ktsn},
                 {QStringLiteral("room"), in.roomId},
                 {QStringLiteral("amount"), amount.toSqlValue()},
                 {QStringLiteral("hotel"), in.hotelId},
                 {QStringLiteral("treeName"), QStringLiteral("餐饮")},
                 {QStringLiteral("itemName"), QStringLiteral("餐饮 Bite Sup")},
                 {QStringLiteral("source"), QStringLiteral("餐饮")},
                 {QStringLiteral("bill"), in.billKtsn},
                 {QStringLiteral("cksn"), in.checkoutNumber},
                 {QStringLiteral("operator"), in.operatorName},
                 {QStringLiteral("created"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                 {QStringLiteral("shift"), in.shiftName},
                 {QStringLiteral("bday"), in.businessDate},
                 {QStringLiteral("machine"), in.machineName}};
    // Two stations charging in one millisecond: the second takes the next free one.
    for (int i = 0; i < 10000; ++i) {
        // The whole timestamp moves on, so a carry reaches the date too: a taken 130405999 is
        // followed by 130406000, and 235959999 by 000000000 of the next day. CreateDateTime keeps
        // the original now.
        const QDateTime at = now.addMSecs(i);
        const QString lsh = at.toString(QStringLiteral("yyyyMMdd")) + at.toString(QStringLiteral("HHmmsszzz"));
        p.insert(QStringLiteral("lsh"), lsh);
        if (branch.exec(sql, p) == 1)
            return lsh;
    }
    // Reached after 10000 taken keys, about ten seconds past now; the throw keeps the caller from
    // going on without a charge row.
    throw DbError(QStringLiteral("no free room charge key for %1").arg(in.billKtsn));
}

} // namespace

QString WriteRoomChargeRow(Db& branch, const RoomChargeInput& in, const QDateTime& now)
{
    return writeCharge(branch, in, in.amount, now);
}

QString ReverseRoomChargeRow(Db& branch, const RoomChargeInput& in, const QDateTime& now)
{
    // The first charge is left untouched; with the same amount passed in, the two rows add up to
    // zero.
    return writeCharge(branch, in, -in.amount, now);
}

} // namespace korvane
