// The module's rotation rules (its CY_Config row) and the order-line values the engine
// reads, as plain values.
#pragma once

#include "db/Money.h"

#include <QString>
#include <optional>

namespace korvane {

class Db;

struct RotationSettings {
    QString moduleCode = QStringLiteral("SN");
    QString isWaiterEndTimeOrder = QStringLiteral("n");
    QString DianZhongShift, CallZhongShift, LiuPaiShift, CwLiuPaiShift;
    QString isJiaZhongRule, isChangeWaiterAddClock, OtherWaiterGroupOrder;
    QString isToFirstOrLast, isNoShiftComeback, isItemCancelShift, isItemCancelNoShift;
    QString isHandEndtimeNullRoombed, isLmZfRule, isWaiterLevelTc, isVipPrintPFD;
    QString DayStartTime;
    Money VipCardMoney;
    int WaiterOrderTime = 0;
    // The row's values as one text ("-" without a row): two reads with the same stamp read
    // the same rules, so a copy kept by a station stays good while the stamp does.
    QString stamp;

    // The row of the module; defaults of a new venue when it is missing.
    static RotationSettings load(Db& db, const QString& moduleCode);
    // A scalar sub-select giving the stamp of the module's row (parameter :m).
    static QString stampSql();
};

// The columns of a CY_BuyDish row that the rotation, its events and the slips read.
struct OrderLine {
    QString BuyItemLsh, KTSN, RoomDetailSN, RoomDetailName, DishName, CurPosName;
    QString WaiterCode, WaiterGroupID, NowShift, OldShift, isTeaItem;
    QString isNeedWaiter, isShiftRule, isNeedRoom, RoomID, WaiterQiZhongFlag, Status;
    QString ParentBuyItemSN, SvrStartTime, SvrEndTime, isReBuyItem;
    qint64 ShowOrder = 0;

    static std::optional<OrderLine> read(Db& db, const QString& buyItemLsh);
    // "y" when the line's technician was changed: isTeaItem names someone else.
    QString changedWaiterFlag() const;
    QString serviceWindow() const { return SvrStartTime + u'-' + SvrEndTime; }
};

} // namespace korvane
