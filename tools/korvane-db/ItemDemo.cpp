/*
 * Builds the item catalogue from the bottom up: classes, units, departments and queues, then the
 * items, then one row per item and module, and last the extras that refine those rows. Each entry
 * of the demo table becomes one CY_DishDetail row with a yes/no column per module code, while its
 * module rows collect in a list that is inserted in one go. The later UPDATE statements can only
 * change rows that exist, so they must stay behind that insert. The tea room is written separately
 * at the end because it has its own prices by time of day.
 */
#include "ItemDemo.h"

#include "DemoRows.h"
#include "backoffice/config/ItemCatalog.h"
#include "db/Db.h"

namespace korvane {

namespace {

struct DemoItem {
    const char* code;
    const char* name;
    const char* pinyin;
    const char* type;
    const char* unit;
    // Codes are separated by single blanks and compared whole, so each must be spelled as
    // items::moduleCodes() returns it.
    const char* modules; // modules it is sold in
    int price;
    // Zero marks an item that needs no technician; anything above it switches on the technician
    // columns in the SN and MZ rows.
    int minutes;       // timed services: length of the first clock
    // Used as it stands only in the module whose code it begins with; the other module falls back
    // to its own first queue.
    const char* queue; // technician queue of the service
};

} // namespace

void loadItemDemoRows(Db& db, const QString& hotelId)
{
    const QString h = hotelId;
    // The statements contain Chinese literals, so the SQL text has to be read as UTF-8.
    auto run = [&db](const char* sql, const Params& p) { db.exec(QString::fromUtf8(sql), p); };
    // DemoItem::type refers to these codes, and the item loop copies the class name from here.
    const char* classes[][2] = {{"01", "门票"},     {"02", "足疗"}, {"03", "按摩推拿"},
                                {"04", "桑拿汗蒸"}, {"05", "茶饮"}, {"06", "小吃"}};
    int order = 1;
    for (const auto& c : classes)
        run("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, ShowOrder, isSystem, MokuanID)"
            " VALUES (:c, :n, :o, 'DL', 'CY')",
            {{"c", c[0]}, {"n", QString::fromUtf8(c[1])}, {"o", order++}});
    // 99 keeps clear of the ShowOrder values 1 to 6 handed out above. Only the tea room uses this
    // class.
    run("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, ShowOrder, isSystem, MokuanID)"
        " VALUES ('TIM', '计时计价类', 99, 'DL', 'QP')",
        {});
    // Raised before use and padded to three digits, so the first unit is DW001 and the seventh
    // DW007. The item rows below store the unit's name, not this ID, in their UnitID column.
    int u = 0;
    for (const char* unit : {"位", "钟", "次", "壶", "份", "杯", "小时"})
        run("INSERT INTO Sys_Unit (UnitID, UnitName, MokuanID) VALUES (:id, :n, 'SN')",
            {{"id", QStringLiteral("DW%1").arg(++u, 3, 10, QLatin1Char('0'))},
             {"n", QString::fromUtf8(unit)}});
    // CP01 and CP02 are assigned by class further down: class 06 goes to the kitchen, class 05 to
    // the water bar, and other classes get an empty part.
    run("INSERT INTO CY_ProducePart (producePartID, producePartName, HotelID, MokuanID) VALUES "
        "('CP01', '厨房', :h, 'SN')",
        {{"h", h}});
    run("INSERT INTO CY_ProducePart (producePartID, producePartName, HotelID, MokuanID) VALUES "
        "('CP02', '水吧', :h, 'SN')",
        {{"h", h}});
    // The takeaway printing rows in addKitchenTicketDemoRows refer to CC01.
    run("INSERT INTO CY_DlProducePart (DlProducePartID, DlProducePartName) VALUES ('CC01', "
        "'传菜部')",
        {});
    // Each ID starts with its module code and each module has a Q01. The fallback in the module
    // rows builds its queue name from exactly that pattern.
    const char* queues[][4] = {{"SNQ01", "男宾技师", "SN", "1"},
                               {"SNQ02", "女宾技师", "SN", "2"},
                               {"MZQ01", "足疗技师", "MZ", "1"},
                               {"MZQ02", "推拿技师", "MZ", "2"}};
    for (const auto& q : queues)
        run("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName, MokuanID, GroupOrder) "
            "VALUES (:id, :n, :m, :o)",
            {{"id", q[0]},
             {"n", QString::fromUtf8(q[1])},
             {"m", q[2]},
             {"o", QString(q[3]).toInt()}});

    const DemoItem demo[] = {
        {"MP001", "成人门票", "crmp", "01", "位", "SN MZ JSF", 128, 0, ""},
        {"MP002", "儿童门票", "etmp", "01", "位", "SN MZ JSF", 68, 0, ""},
        {"ZL001", "中药足浴", "zyzy", "02", "钟", "SN MZ", 98, 60, "MZQ01"},
        {"ZL002", "泰式足疗", "tszl", "02", "钟", "SN MZ", 138, 70, "MZQ01"},
        {"AM001", "全身推拿", "qstn", "03", "钟", "SN MZ", 168, 60, "SNQ01"},
        {"AM002", "精油开背", "jykb", "03", "钟", "SN MZ", 198, 60, "SNQ02"},
        {"SN001", "干蒸房", "gzf", "04", "次", "SN", 38, 0, ""},
        {"SN002", "岩盘浴", "ypy", "04", "次", "SN", 58, 0, ""},
        {"CY001", "铁观音", "tgy", "05", "壶", "SN MZ CY HT QP", 48, 0, ""},
        {"CY002", "鲜榨橙汁", "xzcz", "05", "杯", "SN MZ CY HT", 28, 0, ""},
        {"XC001", "水果拼盘", "sgpp", "06", "份", "SN MZ CY HT QP", 58, 0, ""},
        {"XC002", "蛋炒饭", "dcf", "06", "份", "SN MZ CY", 22, 0, ""},
    };
    // Each item's row per module, written together once every item is in.
    QList<QVariantList> moduleRows;
    for (const DemoItem& d : demo) {
        // Splitting gives whole codes, so contains() below tests for an exact code and not for a
        // piece of the text.
        const QStringList in = QString::fromLatin1(d.modules).split(u' ');
        QString className;
        for (const auto& c : classes)
            if (qstrcmp(c[0], d.type) == 0)
                className = QString::fromUtf8(c[1]);
        // The class name is stored beside its code, so renaming a class means changing both
        // tables. A type missing from classes would leave the name empty.
        Params p{
            {"sn", d.code},    {"n", QString::fromUtf8(d.name)}, {"py", d.pinyin}, {"t", d.type},
            {"tn", className}, {"u", QString::fromUtf8(d.unit)}, {"h", h}};
        // Column names cannot be bound as parameters, so they go into the SQL text. Both lists
        // grow in the same loop, which keeps each flag under its own column: CY002 gets 'y' for
        // SN, MZ, CY and HT and 'n' for the rest.
        QStringList cols, holders;
        for (const QString& m : items::moduleCodes()) {
            cols << items::moduleColumn(m);
            holders << (in.contains(m) ? QStringLiteral("'y'") : QStringLiteral("'n'"));
        }
        db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, pinyinma, DishTypeSN, "
                               "DishTypeName, UnitID, HotelID, %1) VALUES (:sn, :n, :py, :t, :tn, "
                               ":u, :h, %2)")
                    .arg(cols.join(u", "), holders.join(u", ")),
                p);
        // Every module gets a row, also one the item is not sold in, where the price is 0. ZL001
        // costs 98 in its SN and MZ rows and 0 in its CY row.
        for (const QString& m : items::moduleCodes()) {
            // A technician's service is taken from the queue's rotation.
            const bool technician = d.minutes > 0 && (m == u"SN" || m == u"MZ");
            // Depends on the module alone, so even a ticket has 'y' in its SN and MZ rows.
            const QString choose =
                m == u"SN" || m == u"MZ" ? QStringLiteral("y") : QStringLiteral("n");
            // One flag fills four columns: isNeedWaiter, isShiftRule, isTime and isNeedRoom.
            const QString w = technician ? QStringLiteral("y") : QStringLiteral("n");
            const int minutes = technician ? d.minutes : 0;
            // The sixteen values are matched by position to the column list given to insertRows,
            // so both must change together. For AM002 the queue SNQ02 is kept in the SN row; in
            // the MZ row it does not start with MZ, so MZQ01 is used. Both rows carry price 198
            // and 60 minutes.
            moduleRows << QVariantList{QString::fromLatin1(d.code),
                                       m,
                                       h,
                                       in.contains(m) ? d.price : 0,
                                       technician ? d.price : 0,
                                       w,
                                       w,
                                       w,
                                       minutes,
                                       minutes,
                                       technician ? 1 : 0,
                                       technician ? (QString::fromLatin1(d.queue).startsWith(m)
                                                         ? QString::fromLatin1(d.queue)
                                                         : m + QStringLiteral("Q01"))
                                                  : QString(),
                                       w,
                                       choose,
                                       choose,
                                       QString::fromLatin1(qstrcmp(d.type, "06") == 0   ? "CP01"
                                                           : qstrcmp(d.type, "05") == 0 ? "CP02"
                                                                                        : "")};
        }
    }
    dbtool::insertRows(db, QStringLiteral("CY_DishDetailOfMokuanID"),
                       {QStringLiteral("DishSN"), QStringLiteral("MokuanID"),
                        QStringLiteral("HotelID"), QStringLiteral("Price"),
                        QStringLiteral("JzPrice"), QStringLiteral("isNeedWaiter"),
                        QStringLiteral("isShiftRule"), QStringLiteral("isTime"),
                        QStringLiteral("TimeMuch"), QStringLiteral("AddClockMinute"),
                        QStringLiteral("ShiftNumber"), QStringLiteral("WaiterGroupID"),
                        QStringLiteral("isNeedRoom"), QStringLiteral("isChoiceWaiter"),
                        QStringLiteral("isChoiceRoomBed"), QStringLiteral("ProducePartID")},
                       moduleRows);
    // The fruit platter can be sold by the half and by the whole.
    for (const auto& [unit, price] : {std::pair{"半份", 32}, std::pair{"份", 58}})
        run("INSERT INTO CY_DishPriceByUnit (DishSN, UnitID, DishTypeFlag, Price, ChengBen, "
            "HotelID, MokuanID) VALUES ('XC001', :u, 'NOR', :p, 0, :h, 'CY')",
            {{"u", QString::fromUtf8(unit)}, {"p", price}, {"h", h}});
    // Only the CY row switches to the two unit prices; the platter keeps its single price of 58 in
    // the other modules that sell it.
    run("UPDATE CY_DishDetailOfMokuanID SET isPriceByUnit = 'y' WHERE DishSN = 'XC001' AND "
        "MokuanID = 'CY'",
        {});
    // A foot bath comes with a pot of tea.
    run("INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, ItemTypeFlag, BindItemID, "
        "BindItemName, BindItemTypeFlag, UnitID, BindNumber, BindOpFlag, MokuanID, HotelID) "
        "VALUES ('DEMOBIND0001', 'ZL002', 'NOR', 'CY001', '铁观音', 'NOR', '壶', 1, 'Give', "
        "'MZ', :h)",
        {{"h", h}});
    // Flags the same item and module as the binding just inserted, so the tea belongs to ZL002 in
    // MZ and not in SN.
    run("UPDATE CY_DishDetailOfMokuanID SET isBindItem = 'y' WHERE DishSN = 'ZL002' AND "
        "MokuanID = 'MZ'",
        {});
    // Weekday afternoons the foot bath is cheaper.
    run("INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemName, ItemTypeFlg, UnitID, MokuanID, "
        "HotelID, Price, JzPrice, StartTime, EndTime, Xq1, Xq2, Xq3, Xq4, Xq5, Xq6, Xq7, isUse) "
        "VALUES ('TePrice0000000001', 'ZL001', '中药足浴', 'NOR', '钟', 'ALL', :h, 78, 78, "
        "'13:00', '17:00', 'n', 'y', 'y', 'y', 'y', 'y', 'n', 'y')",
        {{"h", h}});
    // Fried rice takes its rice out of the kitchen's stock when it is settled.
    run("INSERT INTO Sys_UnitTransform (KeyID, LargeUnitID, LargeUnitName, SmallUnitID, "
        "SmallUnitName, TransformNumber) VALUES ('UT0001', '公斤', '公斤', '公斤', '公斤', 1), "
        "('UT0002', '袋', '袋', '公斤', '公斤', 25)",
        {});
    // Sets the flag on the item itself, while the recipe below is written for module CY.
    run("UPDATE CY_DishDetail SET isCanCleft = 'y' WHERE DishSN = 'XC002'", {});
    // A portion takes 0.2 公斤 of rice, so five portions take one. KeyID names the conversion UT0001
    // inserted above, whose factor of 1 leaves the amount as it is; through UT0002 one 袋 would
    // count as 25.
    run("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID, GoodsName, MatchNum, "
        "KeyID, KeyUnitName, ChengBen, PeiLiaoTypeID, isAutoDelKc, MokuanID, HotelID, isBackup, "
        "isTransfer) VALUES ('DEMODATUM0001', 'XC002', 'NOR', 'CF001', '大米', 0.2, 'UT0001', "
        "'公斤', 0, 'JH', 'n', 'CY', :h, 'n', 'n')",
        {{"h", h}});

    // A tea room billed by the time of day.
    QStringList cols, holders;
    // Same pairing of columns and flags as for the table items, with 'y' for QP alone.
    for (const QString& m : items::moduleCodes()) {
        cols << items::moduleColumn(m);
        holders << (m == u"QP" ? QStringLiteral("'y'") : QStringLiteral("'n'"));
    }
    db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, pinyinma, DishTypeSN, "
                           "DishTypeName, UnitID, HotelID, %1) VALUES ('QP001', '雅致茶室', "
                           "'yzcs', 'TIM', '计时计价类', '小时', :h, %2)")
                .arg(cols.join(u", "), holders.join(u", ")),
            {{"h", h}});
    // Unlike the table items, the tea room gets a module row for QP only. Its isPriceByUnit holds
    // 't' instead of 'y', and its price of 60 equals that of the middle band below.
    run("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, HotelID, Price, isPriceByUnit, "
        "isTime, isNeedRoom, isServerMoney, isGifts) VALUES ('QP001', 'QP', :h, 60, 't', 'y', "
        "'y', 'n', 'n')",
        {{"h", h}});
    // The bands cover the whole day without gap or overlap: 40 until noon, 60 until 18:00 and 80
    // until midnight. The last one ends at "00:00", which sorts before its own start, so its end
    // has to be read as the close of the day.
    const char* bands[][4] = {{"RF0000000001", "00:00", "12:00", "40"},
                              {"RF0000000002", "12:00", "18:00", "60"},
                              {"RF0000000003", "18:00", "00:00", "80"}};
    for (const auto& b : bands)
        run("INSERT INTO Qp_ItemPriceOfTime (ItemTimeID, DishSN, StartTime, EndTime, Price) "
            "VALUES (:id, 'QP001', :s, :e, :p)",
            {{"id", b[0]}, {"s", b[1]}, {"e", b[2]}, {"p", QString(b[3]).toInt()}});
    run("INSERT INTO Qp_ItemLastTime (DishSN, isLowerHourByTime, LowerHourByTime, GiveMinuteFlg, "
        "GiveMinute, isCalMinuteMode) VALUES ('QP001', 'y', 2, 'y', 10, '2')",
        {});
}

} // namespace korvane
