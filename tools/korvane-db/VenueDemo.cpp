/*
 * Fills the branch database with what the demo venue sells and where: rooms, desks, hand-tags, bar
 * goods with a price per module, two set meals and technician commissions. Types go in before the
 * rows that use them, and names are copied beside ids, so a name changed in one list must be
 * changed in the rows that repeat it. Inserts that may meet existing rows carry ON CONFLICT DO
 * NOTHING and keep what is there; the others expect to come first. Commissions are built from
 * service items read back from the database, so those must be loaded beforehand.
 */
#include "VenueDemo.h"

#include "DemoRows.h"
#include "backoffice/config/BarItemsLogic.h"
#include "backoffice/config/WaiterLevelLogic.h"
#include "db/Db.h"

namespace korvane {

void loadVenueDemoRows(Db& db, const QString& hotelId)
{
    // The SQL goes through fromUtf8 because several statements hold Chinese names as literals.
    auto run = [&db](const char* sql, const Params& p = {}) { db.exec(QString::fromUtf8(sql), p); };

    // Room, desk and tag types (the base lists may already hold them).
    const char* roomTypes[][3] = {{"R1", "足疗大厅", "MZ"},
                                  {"R2", "推拿包间", "SN"},
                                  {"D1", "茶座区", "CY"},
                                  {"D2", "中餐包厢", "CY"}};
    // Counts on for each type even when its insert is skipped by the conflict clause, so R1 to D2
    // ask for places 11 to 14 whatever the table already holds.
    int order = 11;
    for (const auto& t : roomTypes)
        run("INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName, ShowOrder, MokuanID) VALUES"
            " (:c, :n, :o, :m) ON CONFLICT (DiningRoomSN) DO NOTHING",
            {{"c", t[0]}, {"n", QString::fromUtf8(t[1])}, {"o", order++}, {"m", t[2]}});
    // Rooms 101 to 104 are foot-care beds in R1, one bed each; 105 to 108 are massage rooms in R2
    // with two beds. Only 107 and 108 have a phone, 807 and 808. The type name and module repeat
    // those in roomTypes and must stay in step with them.
    for (int i = 1; i <= 8; ++i)
        run("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, DiningRoomSN, DiningRoomName,"
            " MokuanID, BedNumber, isPhone, Phone) VALUES (:sn, :n, :t, :tn, :m, :b, :p, :ph)",
            {{"sn", QStringLiteral("%1").arg(100 + i)},
             {"n", QStringLiteral("%1号%2").arg(i).arg(i <= 4 ? QStringLiteral("足疗床")
                                                              : QStringLiteral("推拿房"))},
             {"t", i <= 4 ? "R1" : "R2"},
             {"tn", QString::fromUtf8(i <= 4 ? "足疗大厅" : "推拿包间")},
             {"m", i <= 4 ? "MZ" : "SN"},
             {"b", i <= 4 ? 1 : 2},
             {"p", i > 6 ? "y" : "n"},
             {"ph", i > 6 ? QStringLiteral("80%1").arg(i) : QString()}});
    // The last column is the LowerMoney amount, kept as text so that the table can be one array of
    // strings; toInt turns "300" into 300 at the insert.
    const char* desks[][5] = {{"A01", "茶座1号", "D1", "茶座区", "0"},
                              {"A02", "茶座2号", "D1", "茶座区", "0"},
                              {"B01", "牡丹厅", "D2", "中餐包厢", "300"},
                              {"B02", "芙蓉厅", "D2", "中餐包厢", "500"}};
    for (const auto& d : desks)
        run("INSERT INTO CY_RoomDetail (RoomDetailSN, RoomDetailName, DiningRoomSN, DiningRoomName,"
            " MokuanID, LowerMoney, ServerAgioRate) VALUES (:sn, :n, :t, :tn, 'CY', :low, 0.1)",
            {{"sn", d[0]},
             {"n", QString::fromUtf8(d[1])},
             {"t", d[2]},
             {"tn", QString::fromUtf8(d[3])},
             {"low", QString::fromLatin1(d[4]).toInt()}});

    run("INSERT INTO SN_HandType (HandTypeID, HandTypeName) VALUES ('HT01', '男宾手牌')"
        " ON CONFLICT (HandTypeID) DO NOTHING");
    run("INSERT INTO SN_HandType (HandTypeID, HandTypeName) VALUES ('HT02', '女宾手牌')"
        " ON CONFLICT (HandTypeID) DO NOTHING");
    // The rows are gathered first and handed to insertRows in one call. Numbers are padded to
    // three digits, so they sort as text in counting order: 001 to 120 are men's tags and 121 to
    // 200 women's. Tag 121 gets type HT02 and card code C900121.
    QList<QVariantList> tags;
    for (int i = 1; i <= 200; ++i) {
        const bool men = i <= 120;
        tags << QVariantList{QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                             QStringLiteral("%1号牌").arg(i, 3, 10, QLatin1Char('0')),
                             men ? "HT01" : "HT02",
                             QString::fromUtf8(men ? "男宾手牌" : "女宾手牌"),
                             QString::fromUtf8(men ? "男宾" : "女宾"),
                             QStringLiteral("C%1").arg(900000 + i)};
    }
    // Values are matched to these columns by position, so a column added or moved here needs the
    // same change in the list built above.
    dbtool::insertRows(db, QStringLiteral("SN_handBrand"),
                       {QStringLiteral("handBrandSN"), QStringLiteral("handBrandName"),
                        QStringLiteral("HandTypeID"), QStringLiteral("HandTypeName"),
                        QStringLiteral("HandSex"), QStringLiteral("HandCardCode")},
                       tags);

    // The bar goods and their types (the warehouse demo may have made them already).
    const char* goodsTypes[][2] = {
        {"0000", "前台库存项目"}, {"00000001", "酒水饮料"}, {"00000002", "香烟"}};
    for (const auto& t : goodsTypes)
        run("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag) VALUES (:id, :n, "
            "'YJL')"
            " ON CONFLICT (GoodsTypeID) DO NOTHING",
            {{"id", t[0]}, {"n", QString::fromUtf8(t[1])}});
    const char* goods[][6] = {{"YL001", "矿泉水550ml", "00000001", "酒水饮料", "瓶", "1.2"},
                              {"YL002", "冰红茶", "00000001", "酒水饮料", "瓶", "2.5"},
                              {"YL003", "青岛啤酒", "00000001", "酒水饮料", "瓶", "4.5"},
                              {"XY001", "中华(软)", "00000002", "香烟", "包", "62"}};
    // One cost fills both ChengBen and NowAvgPrice, and one unit serves for stock and purchase. A
    // goods row that exists already keeps its own figures.
    for (const auto& g : goods)
        run("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName, UnitID, "
            "InUnitID,"
            " isWater, isZdControl, isChainShop, ChengBen, NowAvgPrice) VALUES (:id, :n, :t, :tn, "
            ":u,"
            " :u, 'y', 'n', 'n', :c, :c) ON CONFLICT (GoodsID) DO NOTHING",
            {{"id", g[0]},
             {"n", QString::fromUtf8(g[1])},
             {"t", g[2]},
             {"tn", QString::fromUtf8(g[3])},
             {"u", QString::fromUtf8(g[4])},
             {"c", QString::fromLatin1(g[5])}});
    const char* stock[][3] = {
        {"YL001", "002", "20"}, {"YL002", "001001", "70"}, {"YL002", "002", "10"}};
    // The conflict is on goods and warehouse together, so YL002 can hold 70 in one warehouse and
    // 10 in another, while a quantity already recorded for a pair is left alone.
    for (const auto& st : stock)
        run("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES (:g, "
            ":w, :n)"
            " ON CONFLICT (GoodsID, WarehouseID) DO NOTHING",
            {{"g", st[0]}, {"w", st[1]}, {"n", QString::fromLatin1(st[2])}});

    // Module prices of the bar goods.
    struct Price {
        // The modules that sell the goods, as codes parted by single spaces, and the one price
        // they share.
        const char *goods, *modules;
        int price;
    };
    const Price prices[] = {{"YL001", "SN MZ CY HT", 8},
                            {"YL002", "SN MZ CY", 10},
                            {"YL003", "SN CY HT", 18},
                            {"XY001", "SN MZ XMB", 90}};
    for (const Price& p : prices) {
        const QStringList in = QString::fromLatin1(p.modules).split(u' ');
        // Each module gets a price row, also those that don't sell the goods: YL002 is 10 in SN,
        // MZ and CY and 0 elsewhere. A code in prices that bar::modules() doesn't list has no
        // effect, since the loop walks that list and not the string.
        for (const QString& m : bar::modules()) {
            QVariantMap v = bar::priceDefaults(m, hotelId);
            // GoodsID and Price are set after the defaults so that they replace any value the
            // defaults hold under those keys.
            v.insert("GoodsID", QString::fromLatin1(p.goods));
            v.insert("Price", in.contains(m) ? p.price : 0);
            QStringList cols, holders;
            Params params;
            int n = 0;
            // Columns, placeholders and values are built in one pass over the map, so the nth
            // column meets :vn. The keys become column names in the SQL, which means each key from
            // priceDefaults must be a real column of CK_WaterPrice.
            for (auto it = v.cbegin(); it != v.cend(); ++it, ++n) {
                cols << it.key();
                holders << QStringLiteral(":v%1").arg(n);
                params.insert(QStringLiteral("v%1").arg(n), it.value());
            }
            db.exec(QStringLiteral("INSERT INTO CK_WaterPrice (%1) VALUES (%2)")
                        .arg(cols.join(u", "), holders.join(u", ")),
                    params);
            // A column name can't be a bound value, so it is put into the text. Only flags of
            // selling modules are raised; the others are not reset, and this update also reaches
            // goods rows that were there before.
            if (in.contains(m))
                db.exec(QStringLiteral("UPDATE CK_Goods SET %1 = 'y' WHERE GoodsID = :g")
                            .arg(bar::flagColumn(m)),
                        {{QStringLiteral("g"), QString::fromLatin1(p.goods)}});
        }
    }

    // A food and a leisure set meal.
    run("INSERT INTO CY_TaoCai (TaoCaiID, TaoCaiName, MokuanID, HotelID, Price, UnitID, Pinyinma)"
        " VALUES ('801', '下午茶套餐', 'CY', :h, 68, '份', 'xwctc')",
        {{"h", hotelId}});
    // The head asks for 2, and exactly two detail rows below carry its id 801G1. Adding or
    // removing a dish means changing this number as well.
    run("INSERT INTO CY_TaoCaiHead (TaoCaiTypeID, TaoCaiID, TaoCaiTypeName, ChoiceMode, Number)"
        " VALUES ('801G1', '801', '必选项目', 'BX', 2)");
    run("INSERT INTO CY_TaoCaiDetail (TaoCaiID, TaoCaiTypeID, MokuanID, ItemID, ItemName,"
        " ItemTypeFlg, UnitID, Number) VALUES ('801', '801G1', 'CY', 'CY001', '铁观音', 'NOR', "
        "'壶', 1)");
    run("INSERT INTO CY_TaoCaiDetail (TaoCaiID, TaoCaiTypeID, MokuanID, ItemID, ItemName,"
        " ItemTypeFlg, UnitID, Number) VALUES ('801', '801G1', 'CY', 'XC001', '水果拼盘', 'NOR', "
        "'份', 1)");
    // Pinyinma is the first letter of each syllable of the name, here z-l-t-n-t-c. Unlike meal
    // 801, this one has no head row, and its details name no group.
    run("INSERT INTO CY_TaoCai (TaoCaiID, TaoCaiName, MokuanID, HotelID, Price, UnitID, Pinyinma)"
        " VALUES ('802', '足疗推拿套餐', 'SN', :h, 238, '位', 'zltntc')",
        {{"h", hotelId}});
    run("INSERT INTO CY_TaoCaiDetail (TaoCaiID, ItemID, ItemName, ItemTypeFlg, UnitID, Number,"
        " Percentage, DzPercentage) VALUES ('802', 'ZL001', '中药足浴', 'NOR', '钟', 1, 30, 40)");
    run("INSERT INTO CY_TaoCaiDetail (TaoCaiID, ItemID, ItemName, ItemTypeFlg, UnitID, Number,"
        " Percentage, DzPercentage) VALUES ('802', 'AM001', '全身推拿', 'NOR', '钟', 1, 35, 45)");

    // Technician levels with their commission rows for every service item.
    const char* levels[][2] = {
        {"090000", "初级技师"}, {"090001", "中级技师"}, {"090002", "高级技师"}};
    // Gives the commission per level: 0, 5 and 10 for the three levels in order. It must go up
    // once per level, after that level's rows are built.
    int step = 0;
    for (const auto& l : levels) {
        run("INSERT INTO SN_WaiterLevel (WaiterLevelID, WaiterLevelName) VALUES (:id, :n)",
            {{"id", l[0]}, {"n", QString::fromUtf8(l[1])}});
        // DISTINCT matters because the join yields an item once per module; one offered in both MZ
        // and SN would otherwise get its commission rows twice. If no service items are loaded
        // yet, codes stays empty and no commissions are built.
        QSqlQuery items = db.query(QStringLiteral(
            "SELECT DISTINCT d.DishSN FROM CY_DishDetail d JOIN CY_DishDetailOfMokuanID m ON"
            " m.DishSN = d.DishSN WHERE m.isNeedWaiter = 'y' AND m.MokuanID IN ('MZ', 'SN')"
            " ORDER BY d.DishSN"));
        QStringList codes;
        while (items.next())
            codes << items.value(0).toString();
        QList<QVariantList> commissions;
        // One row for each pair of item and booking kind, so 10 items and 3 kinds would make 30
        // rows for a level. The amount depends on the level alone.
        for (const QString& item : codes)
            for (const auto& [id, name] : WaiterLevelLogic::bookingKinds())
                commissions << QVariantList{l[0], item, QStringLiteral("NOR"), id, name, step * 5};
        dbtool::insertRows(db, QStringLiteral("SN_WaiterLevelTcDetail"),
                           {QStringLiteral("WaiterLevelID"), QStringLiteral("ItemCode"),
                            QStringLiteral("ItemTypeFlg"), QStringLiteral("SvrShiftID"),
                            QStringLiteral("SvrShiftName"), QStringLiteral("LevelMoney")},
                           commissions);
        ++step;
    }
    // One pot of CY001 at price 0 in module MZ. The item code and name repeat those used in set
    // meal 801.
    run("INSERT INTO CY_ConsumeRule (RuleTypeID, MokuanID, ItemCode, ItemName, ItemTypeFlag, "
        "UnitID,"
        " Number, Price, OpFlag, HandTypeID) VALUES ('GiveTeJiaItem', 'MZ', 'CY001', '铁观音', "
        "'NOR',"
        " '壶', 1, 0, 'ZS', 'all')");
}

} // namespace korvane
