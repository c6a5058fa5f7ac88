/*
 * Writes fixed demo rows straight through Db: recipe lines for three dishes, then six settled
 * order lines that sell those dishes and XC002. Recipe and order rows meet only in the dish code,
 * ItemID on one side and DishSN on the other, so a code changed in one table has to change in the
 * other. Dates are counted back from the caller's today, not from the clock.
 */
#include "RecipeDemo.h"

#include "db/Db.h"

namespace korvane::dbtool {

void loadRecipeDemoRows(Db& db, const QString& root, const QDate& today)
{
    // Tea by the gram, melons and sugar by the kilogram (UT0001).
    db.exec(QStringLiteral(
        "INSERT INTO Sys_UnitTransform (KeyID, LargeUnitID, LargeUnitName, SmallUnitID,"
        " SmallUnitName, TransformNumber) VALUES ('UT0103', '克', '克', '克', '克', 1)"));
    struct Row {
        const char *key, *item, *goods, *name, *unit, *keyUnit;
        double match;
    };
    // match counts in keyUnit, and unit names the transform row for it: tea is 8 of 克 under
    // UT0103, inserted above, while melon is 0.4 of 公斤 under UT0001, which this function does not
    // insert. A change of unit needs a new match as well.
    const Row rows[] = {
        {"DEMODATUM0101", "XC001", "CF009", "西瓜", "UT0001", "公斤", 0.4},
        {"DEMODATUM0102", "XC001", "CF010", "哈密瓜", "UT0001", "公斤", 0.3},
        {"DEMODATUM0103", "CY001", "CF014", "茶叶(龙井)", "UT0103", "克", 8},
        {"DEMODATUM0104", "CY002", "CF005", "白糖", "UT0001", "公斤", 0.02},
    };
    for (const Row& r : rows)
        db.exec(QStringLiteral("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID,"
                               " GoodsName, MatchNum, KeyID, KeyUnitName, ChengBen, PeiLiaoTypeID,"
                               " isAutoDelKc, MokuanID, HotelID, isBackup, isTransfer) VALUES (:k,"
                               " :i, 'NOR', :g, :n, :m, :u, :un, 0, 'JH', 'n', 'CY', :h, 'n', 'n')"),
                {{"k", QString::fromLatin1(r.key)},
                 {"i", QString::fromLatin1(r.item)},
                 {"g", QString::fromLatin1(r.goods)},
                 {"n", QString::fromUtf8(r.name)},
                 {"m", r.match},
                 {"u", QString::fromLatin1(r.unit)},
                 {"un", QString::fromUtf8(r.keyUnit)},
                 {"h", root}});
    // XC002 is not in this list although it is sold below, so its flag stays as it was.
    db.exec(QStringLiteral("UPDATE CY_DishDetail SET isCanCleft = 'y' WHERE DishSN IN ('CY001',"
                           " 'CY002', 'XC001')"));
    // Yesterday's and today's settled orders (the fried rice uses the item demo's recipe), made by the kitchen (CP01) and the tea bar (CP02).
    struct Sold {
        const char *item, *name, *unit, *department;
        int number, daysAgo;
        double price;
    };
    const Sold sold[] = {
        {"XC002", "蛋炒饭", "份", "CP01", 3, 1, 22}, {"XC002", "蛋炒饭", "份", "CP01", 2, 0, 22},
        {"CY001", "铁观音", "壶", "CP02", 4, 1, 48}, {"CY001", "铁观音", "壶", "CP02", 2, 0, 48},
        {"CY002", "鲜榨橙汁", "杯", "CP02", 5, 0, 28}, {"XC001", "水果拼盘", "份", "CP01", 2, 0, 58},
    };
    int n = 0;
    for (const Sold& s : sold) {
        // With today at 2 March, daysAgo 1 gives 1 March. The one string fills the order, checkout
        // and business dates, so they cannot differ within a line.
        const QString day = today.addDays(-s.daysAgo).toString(QStringLiteral("yyyy-MM-dd"));
        // Raised before use, so the keys run from DEMOCPB0001 to DEMOCPB0006. KTSN takes daysAgo
        // instead, which puts the lines of one day under one number, such as KDEMOCPB1 for
        // yesterday's two.
        ++n;
        db.exec(QStringLiteral(
                    "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomDetailSN, RoomDetailName,"
                    " MokuanID, HotelID, DishSN, DishName, DishTypeFlag, UnitID, Number, Price,"
                    " AgioRate, ProducePartID, isCheckOut, isCancel, isCanCleft, isCpbAudit,"
                    " BuyDishDate, BuyDishTime, CheckoutDate, BusinessDate, Operator, Status)"
                    " VALUES (:l, :k, '088', '088', 'CY', :h, :i, :n, 'NOR', :u, :q, :p, 1, :d,"
                    " 'y', 'n', 'y', 'n', :day, '12:30', :day, :day, '李收银', '3')"),
                {{"l", QStringLiteral("DEMOCPB%1").arg(n, 4, 10, QLatin1Char('0'))},
                 {"k", QStringLiteral("KDEMOCPB%1").arg(s.daysAgo)},
                 {"h", root},
                 {"i", QString::fromLatin1(s.item)},
                 {"n", QString::fromUtf8(s.name)},
                 {"u", QString::fromUtf8(s.unit)},
                 {"q", s.number},
                 {"p", s.price},
                 {"d", QString::fromLatin1(s.department)},
                 {"day", day}});
    }
}

} // namespace korvane::dbtool
