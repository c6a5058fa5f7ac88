/*
 * Turns one CY_Config row into RotationSettings and one CY_BuyDish row into an OrderLine, both
 * plain values that need no database once they are read. The Columns list feeds the select in load
 * as well as the expression built by stampSql, so the rules and the stamp that marks them cover
 * the same columns. Texts pass through a helper that trims them and replaces NULL, which lets
 * later code compare them directly.
 */
#include "RotationSettings.h"

#include "db/Db.h"

#include <QStringList>
#include <iterator>

namespace korvane {

namespace {

// NULL gives the fallback, while an empty or blank text counts as a value and comes back empty. A
// name the result does not hold yields an invalid QVariant, which also counts as null, so a
// misspelt column shows up as the fallback and not as an error.
QString text(const QSqlQuery& q, const char* name, const QString& fallback = {})
{
    const QVariant v = q.value(QLatin1String(name));
    return v.isNull() ? fallback : v.toString().trimmed();
}

// The list drives the select, the stamp and, by its length, the stamp's position in the result. A
// new rule column goes in here and also needs its own line in load. Reordering the list changes
// the stamp text of an unchanged row.
const char* const Columns[] = {"isWaiterEndTimeOrder",
                               "DianZhongShift",
                               "CallZhongShift",
                               "LiuPaiShift",
                               "CwLiuPaiShift",
                               "isJiaZhongRule",
                               "isChangeWaiterAddClock",
                               "OtherWaiterGroupOrder",
                               "isToFirstOrLast",
                               "isNoShiftComeback",
                               "isItemCancelShift",
                               "isItemCancelNoShift",
                               "isHandEndtimeNullRoombed",
                               "isLmZfRule",
                               "isWaiterLevelTc",
                               "isVipPrintPFD",
                               "DayStartTime",
                               "VipCardMoney",
                               "WaiterOrderTime"};

} // namespace

QString RotationSettings::stampSql()
{
    // '=' before a value keeps an empty text apart from NULL, which the rules read apart.
    static const QString sql = [] {
        QStringList parts;
        // A row whose first three columns are n, NULL and an empty text gives a stamp beginning
        // =n||=| because NULL leaves nothing between the bars.
        for (const char* c : Columns)
            parts
                << QStringLiteral("COALESCE('=' || CAST(%1 AS VARCHAR), '')").arg(QLatin1String(c));
        // Without a row the inner select is NULL and the outer COALESCE turns it into '-'. A real
        // row cannot give that text, since its 19 parts are joined by 18 bars.
        return QStringLiteral("COALESCE((SELECT ") + parts.join(QStringLiteral(" || '|' || ")) +
               QStringLiteral(" FROM CY_Config WHERE MokuanID = :m), '-')");
    }();
    return sql;
}

RotationSettings RotationSettings::load(Db& db, const QString& moduleCode)
{
    RotationSettings s;
    s.moduleCode = moduleCode;
    QStringList columns;
    for (const char* c : Columns)
        columns << QLatin1String(c);
    // The stamp comes with the values it stands for, from the same snapshot.
    QSqlQuery q = db.query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(", ") + stampSql() +
                               QStringLiteral(" FROM CY_Config WHERE MokuanID = :m"),
                           {{QStringLiteral("m"), moduleCode}});
    if (!q.next()) {
        // Matches what stampSql gives for a missing row, so comparing the two later finds no
        // change. Rules not set in this branch keep the struct's own initial values.
        s.stamp = QStringLiteral("-");
        s.DianZhongShift = s.CallZhongShift = s.LiuPaiShift = s.CwLiuPaiShift =
            QStringLiteral("YuanPai");
        s.isJiaZhongRule = s.isChangeWaiterAddClock = QStringLiteral("TZ");
        s.OtherWaiterGroupOrder = QStringLiteral("YP");
        s.DayStartTime = QStringLiteral("06:00");
        return s;
    }
    // A NULL here falls back to n; in the text columns below it becomes an empty text, not the
    // value used above for a missing row.
    s.isWaiterEndTimeOrder = text(q, "isWaiterEndTimeOrder", QStringLiteral("n"));
    s.DianZhongShift = text(q, "DianZhongShift");
    s.CallZhongShift = text(q, "CallZhongShift");
    s.LiuPaiShift = text(q, "LiuPaiShift");
    s.CwLiuPaiShift = text(q, "CwLiuPaiShift");
    s.isJiaZhongRule = text(q, "isJiaZhongRule");
    s.isChangeWaiterAddClock = text(q, "isChangeWaiterAddClock");
    s.OtherWaiterGroupOrder = text(q, "OtherWaiterGroupOrder");
    s.isToFirstOrLast = text(q, "isToFirstOrLast");
    s.isNoShiftComeback = text(q, "isNoShiftComeback");
    s.isItemCancelShift = text(q, "isItemCancelShift");
    s.isItemCancelNoShift = text(q, "isItemCancelNoShift");
    s.isHandEndtimeNullRoombed = text(q, "isHandEndtimeNullRoombed");
    s.isLmZfRule = text(q, "isLmZfRule");
    s.isWaiterLevelTc = text(q, "isWaiterLevelTc");
    s.isVipPrintPFD = text(q, "isVipPrintPFD");
    s.DayStartTime = text(q, "DayStartTime");
    s.VipCardMoney = Money::fromVariant(q.value(QStringLiteral("VipCardMoney")));
    s.WaiterOrderTime = q.value(QStringLiteral("WaiterOrderTime")).toInt();
    // The columns fill indexes 0 to 18, so the stamp selected after them is at 19. It is read by
    // position because the expression has no alias.
    s.stamp = q.value(int(std::size(Columns))).toString();
    return s;
}

std::optional<OrderLine> OrderLine::read(Db& db, const QString& buyItemLsh)
{
    QSqlQuery q =
        db.query(QStringLiteral(
                     "SELECT BuyItemLsh, KTSN, RoomDetailSN, RoomDetailName, DishName, CurPosName, "
                     "WaiterCode, WaiterGroupID, NowShift, OldShift, isTeaItem, isNeedWaiter, "
                     "isShiftRule, isNeedRoom, RoomID, WaiterQiZhongFlag, Status, ParentBuyItemSN, "
                     "SvrStartTime, SvrEndTime, isReBuyItem, ShowOrder FROM CY_BuyDish "
                     "WHERE BuyItemLsh = :k"),
                 {{QStringLiteral("k"), buyItemLsh}});
    // No such line is reported as nullopt, whereas NULL columns of a found line become empty texts
    // and a NULL ShowOrder becomes 0.
    if (!q.next())
        return std::nullopt;
    OrderLine l;
    l.BuyItemLsh = text(q, "BuyItemLsh");
    l.KTSN = text(q, "KTSN");
    l.RoomDetailSN = text(q, "RoomDetailSN");
    l.RoomDetailName = text(q, "RoomDetailName");
    l.DishName = text(q, "DishName");
    l.CurPosName = text(q, "CurPosName");
    l.WaiterCode = text(q, "WaiterCode");
    l.WaiterGroupID = text(q, "WaiterGroupID");
    l.NowShift = text(q, "NowShift");
    l.OldShift = text(q, "OldShift");
    l.isTeaItem = text(q, "isTeaItem");
    l.isNeedWaiter = text(q, "isNeedWaiter");
    l.isShiftRule = text(q, "isShiftRule");
    l.isNeedRoom = text(q, "isNeedRoom");
    l.RoomID = text(q, "RoomID");
    l.WaiterQiZhongFlag = text(q, "WaiterQiZhongFlag");
    l.Status = text(q, "Status");
    l.ParentBuyItemSN = text(q, "ParentBuyItemSN");
    l.SvrStartTime = text(q, "SvrStartTime");
    l.SvrEndTime = text(q, "SvrEndTime");
    l.isReBuyItem = text(q, "isReBuyItem");
    l.ShowOrder = q.value(QStringLiteral("ShowOrder")).toLongLong();
    return l;
}

// With WaiterCode 105, an isTeaItem of 108 gives y; an empty text, n or 105 itself gives n. The
// comparison is exact, which works for lines from read because both values were trimmed there.
QString OrderLine::changedWaiterFlag() const
{
    const bool changed =
        !isTeaItem.isEmpty() && isTeaItem != QLatin1String("n") && isTeaItem != WaiterCode;
    return changed ? QStringLiteral("y") : QStringLiteral("n");
}

} // namespace korvane
