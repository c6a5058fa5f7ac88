/*
 * Sets up the demo warehouse, from units and goods to suppliers, then makes one purchase from each
 * supplier and runs it through the posting engine. Order matters: conversions look units up by
 * name, and price lists and purchase lines are copied from goods rows, so each must exist before
 * it is used. For a supplier the path is its own row, the price list, the bill head, the lines,
 * their sum, the posting and at last the supplier's totals. Dates come from the system clock, and
 * serials are drawn under root plus a prefix.
 */
#include "WarehouseDemo.h"

#include "backoffice/warehouse/StockPosting.h"
#include "db/Dataset.h"
#include "services/SerialNumbers.h"

#include <QDate>

namespace korvane::dbtool {

namespace {

// Goods are counted in unit and bought in inUnit, with ratio units to one inUnit; price is per
// unit. JY002 costs 58 a bottle and comes 12 to a case, so a case is 696. Where both units are the
// same, the ratio is 1.
struct Goods {
    const char *id, *name, *type, *typeName, *unit, *inUnit;
    int ratio;
    double price;
};

// Goods of the warehouse beside the few the pickers' demo already holds: forty in all.
const Goods kGoods[] = {
    {"JY002", "玫瑰精油", "00010001", "精油", "瓶", "箱", 12, 58},
    {"JY003", "茶树精油", "00010001", "精油", "瓶", "箱", 12, 52},
    {"JY004", "按摩基础油", "00010001", "精油", "桶", "桶", 1, 120},
    {"YC003", "一次性内裤", "00010002", "一次性用品", "条", "包", 50, 0.6},
    {"YC004", "一次性牙刷", "00010002", "一次性用品", "个", "盒", 100, 0.35},
    {"YC005", "一次性梳子", "00010002", "一次性用品", "个", "盒", 100, 0.2},
    {"YC006", "一次性浴帽", "00010002", "一次性用品", "个", "盒", 100, 0.15},
    {"YC007", "足疗泡脚袋", "00010002", "一次性用品", "个", "包", 100, 0.3},
    {"QJ001", "沐浴露", "0003", "清洁用品", "桶", "箱", 4, 65},
    {"QJ002", "洗发水", "0003", "清洁用品", "桶", "箱", 4, 70},
    {"QJ003", "消毒液", "0003", "清洁用品", "桶", "箱", 4, 28},
    {"QJ004", "洗衣粉", "0003", "清洁用品", "袋", "箱", 10, 18},
    {"QJ005", "垃圾袋", "0003", "清洁用品", "包", "箱", 20, 4.5},
    {"QJ006", "抹布", "0003", "清洁用品", "条", "包", 10, 2},
    {"BG001", "A4打印纸", "0004", "办公用品", "包", "箱", 5, 22},
    {"BG002", "收银纸卷", "0004", "办公用品", "个", "箱", 50, 1.6},
    {"BG003", "签字笔", "0004", "办公用品", "个", "盒", 12, 1.5},
    {"CF002", "面粉", "00020001", "粮油", "公斤", "袋", 25, 4.2},
    {"CF003", "花生油", "00020001", "粮油", "桶", "箱", 4, 95},
    {"CF004", "食盐", "00020002", "调味品", "袋", "箱", 40, 1.5},
    {"CF005", "白糖", "00020002", "调味品", "公斤", "袋", 25, 6.5},
    {"CF006", "酱油", "00020002", "调味品", "瓶", "箱", 12, 8.5},
    {"CF007", "香醋", "00020002", "调味品", "瓶", "箱", 12, 7},
    {"CF008", "鸡精", "00020002", "调味品", "袋", "箱", 20, 12},
    {"CF009", "西瓜", "0002", "厨房原料", "公斤", "公斤", 1, 3.2},
    {"CF010", "哈密瓜", "0002", "厨房原料", "公斤", "公斤", 1, 6.8},
    {"CF011", "圣女果", "0002", "厨房原料", "公斤", "公斤", 1, 9},
    {"CF012", "鸡蛋", "0002", "厨房原料", "公斤", "箱", 15, 11},
    {"CF013", "牛奶", "0002", "厨房原料", "盒", "箱", 24, 3.5},
    {"CF014", "茶叶(龙井)", "0002", "厨房原料", "克", "公斤", 1000, 0.6},
    {"CF015", "咖啡豆", "0002", "厨房原料", "克", "公斤", 1000, 0.18},
    {"CF016", "柠檬", "0002", "厨房原料", "个", "箱", 60, 1.2},
};

} // namespace

void loadWarehouseDemoRows(Db& db, const QString& root)
{
    const auto run = [&](const char* sql, const Params& p) { db.exec(QString::fromUtf8(sql), p); };
    // UnitID is a fresh serial, not the name, so a unit whose name is already in the table is
    // added again under a new id.
    for (const char* unit : {"瓶", "箱", "包", "条", "公斤", "克", "毫升", "双", "盒", "袋", "桶", "个"})
        run("INSERT INTO Sys_Unit (UnitID, UnitName, MokuanID) VALUES (:id, :n, 'CK')",
            {{"id", nextSerial(db, root + QStringLiteral("DW"), QDate::currentDate(), 4)},
             {"n", QString::fromUtf8(unit)}});
    // One large unit holds number small ones.
    struct Conversion {
        const char *large, *small;
        int number;
    };
    // The ids are looked up by name, so the units must be in first; a name not found would leave a
    // null id. MIN picks a single row where a name occurs more than once, without which the
    // subselect could fail.
    for (const Conversion& c : {Conversion{"瓶", "毫升", 500}, Conversion{"公斤", "克", 1000},
                                Conversion{"桶", "毫升", 5000}, Conversion{"盒", "个", 10}})
        run("INSERT INTO Sys_UnitTransform (KeyID, LargeUnitID, LargeUnitName, SmallUnitID,"
            " SmallUnitName, TransformNumber) VALUES (:k, (SELECT MIN(UnitID) FROM Sys_Unit WHERE"
            " UnitName = :l AND MokuanID = 'CK'), :l, (SELECT MIN(UnitID) FROM Sys_Unit WHERE"
            " UnitName = :s AND MokuanID = 'CK'), :s, :n)",
            {{"k", nextSerial(db, root + QStringLiteral("DW"), QDate::currentDate(), 4)},
             {"l", QString::fromUtf8(c.large)},
             {"s", QString::fromUtf8(c.small)},
             {"n", c.number}});

    // Adds four types. The goods above also use 0002, 00010001 and 00010002, which are not made
    // here.
    for (const auto& [id, name] :
         {std::pair{"0003", "清洁用品"}, {"0004", "办公用品"}, {"00020001", "粮油"},
          {"00020002", "调味品"}})
        run("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag) VALUES (:id, :n, 'CK')",
            {{"id", QString::fromUtf8(id)}, {"n", QString::fromUtf8(name)}});
    for (const Goods& g : kGoods)
        run("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName, UnitID, InUnitID,"
            " InToKcBL, ChengBen, isWater) VALUES (:id, :n, :t, :tn, :u, :iu, :r, :c, 'n')",
            {{"id", QString::fromUtf8(g.id)},
             {"n", QString::fromUtf8(g.name)},
             {"t", QString::fromUtf8(g.type)},
             {"tn", QString::fromUtf8(g.typeName)},
             {"u", QString::fromUtf8(g.unit)},
             {"iu", QString::fromUtf8(g.inUnit)},
             {"r", g.ratio},
             {"c", g.price}});
    // Gives goods without a search code their own id in small letters, JY002 becoming jy002. It
    // runs over the whole table, so goods from earlier loads are filled too, while codes already
    // set stay.
    db.exec(QStringLiteral("UPDATE CK_Goods SET pinyinma = LOWER(GoodsID) WHERE COALESCE(pinyinma, '') = ''"));

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const char* type : {"日用品供应商", "食品供应商", "酒水供应商"})
        run("INSERT INTO CK_ProviderType (ProviderTypeID, ProviderTypeName) VALUES (:id, :n)",
            {{"id", nextSerial(db, root + QStringLiteral("Sys"), QDate::currentDate(), 4)},
             {"n", QString::fromUtf8(type)}});
    // The loop below visits all six goods places, so a supplier needs six codes; a shorter list
    // would leave null pointers at the end.
    struct Provider {
        const char *name, *type, *man, *phone, *address;
        const char* goods[6];
    };
    const Provider providers[] = {
        {"洁雅日化有限公司", "日用品供应商", "周经理", "13905710001", "杭州市余杭区工业路12号",
         {"QJ001", "QJ002", "QJ003", "YC003", "YC004", "JY002"}},
        {"鲜达食品配送中心", "食品供应商", "吴主管", "13905710002", "杭州市江干区农贸大道5号",
         {"CF002", "CF003", "CF009", "CF012", "CF013", "CF016"}},
        {"华润饮料有限公司", "酒水供应商", "陈业务", "13905710003", "杭州市西湖区文三路88号",
         {"YL001", "YL002", "YL003", "CF014", "CF015", "BG002"}},
    };
    const QDate day = QDate::currentDate();
    // Counts across the suppliers, not within one, because it makes the line keys: three suppliers
    // with six goods give DEMOCK0001 to DEMOCK0018. Restarting it for each supplier would repeat
    // keys.
    int line = 0;
    for (const Provider& pr : providers) {
        const QString pid = nextSerial(db, root + QStringLiteral("P"), day, 4);
        run("INSERT INTO CK_Provider (ProviderID, HotelID, ProviderName, ProviderTypeName, linkMan,"
            " Handset, Address, createDate) VALUES (:id, :h, :n, :t, :m, :ph, :a, :d)",
            {{"id", pid}, {"h", root}, {"n", QString::fromUtf8(pr.name)},
             {"t", QString::fromUtf8(pr.type)}, {"m", QString::fromUtf8(pr.man)},
             {"ph", QString::fromUtf8(pr.phone)}, {"a", QString::fromUtf8(pr.address)},
             {"d", day.addDays(-200).toString(QStringLiteral("yyyy-MM-dd"))}});
        // The price list has its own serial, apart from the purchase bill's, and runs from today
        // for 30 days.
        const QString list = nextSerial(db, root + QStringLiteral("GYS"), day, 4);
        run("INSERT INTO CK_ProviderPrice (BillID, HotelID, ProviderID, ProviderName, StartDate,"
            " EndDate, CreateDate, CreateTime, Operator, BzOperator, isStop) VALUES (:b, :h, :p, :n,"
            " :s, :e, :s, '09:00:00', '王仓管', '陈业务', 'n')",
            {{"b", list}, {"h", root}, {"p", pid}, {"n", QString::fromUtf8(pr.name)},
             {"s", today}, {"e", day.addDays(30).toString(QStringLiteral("yyyy-MM-dd"))}});
        // A purchase of each listed goods, audited today: three purchase units each.
        const QString bill = nextSerial(db, root + QStringLiteral("CG"), day, 4);
        // The head goes in with isAudit 'n' and without money; the sums can be set only once the
        // lines exist, and the posting further down works on this row.
        run("INSERT INTO CK_GoodsChange (BillID, BillType, BillMemo, HotelID, CreateDate, CreateTime,"
            " Operator, isAudit, Auditor, AuditDate, WarehouseID, WarehouseName, ProviderID,"
            " ProviderName, InvoiceType, LimitDate) VALUES (:b, 'CG', '采购单', :h, :d, '10:00:00',"
            " '王仓管', 'n', '王仓管', :d, '001', '总仓', :p, :n, '收据', :d)",
            {{"b", bill}, {"h", root}, {"d", today}, {"p", pid}, {"n", QString::fromUtf8(pr.name)}});
        for (const char* g : pr.goods) {
            const QString goods = QString::fromUtf8(g);
            // The list price is per purchase unit: QJ001 at 65 a barrel and 4 to a case is listed
            // at 260. A code missing from CK_Goods selects nothing, so it adds no line and raises
            // no error.
            run("INSERT INTO CK_ProviderPriceDetail (BillID, GoodsID, GoodsName, GoodsTypeID, InUnitID,"
                " InPrice) SELECT :b, GoodsID, GoodsName, GoodsTypeID, InUnitID,"
                " ChengBen * InToKcBL FROM CK_Goods WHERE GoodsID = :g",
                {{"b", list}, {"g", goods}});
            // The line holds the quantity both ways: for QJ001, 3 cases at 260 and 12 barrels at
            // 65, either way 780. Discount rate 1 and tax rate 0 leave the sum as it is.
            run("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, GoodsTypeID,"
                " BillMemo, CreateDate, UnitID, InUnitID, InToKcBL, InRealNumber, InPrice, RealNumber,"
                " Price, AgioRate, TaxRate, SumMoney) SELECT :k, :b, GoodsID, GoodsName, GoodsTypeID,"
                " '采购单', :d, UnitID, InUnitID, InToKcBL, 3, ChengBen * InToKcBL, 3 * InToKcBL,"
                " ChengBen, 1, 0, 3 * ChengBen * InToKcBL FROM CK_Goods WHERE GoodsID = :g",
                {{"k", QStringLiteral("DEMOCK%1").arg(++line, 4, 10, QLatin1Char('0'))},
                 {"b", bill}, {"d", today}, {"g", goods}});
        }
        // Opened only after the bill's row is in the database. The update target names the table
        // and the key by which edits find their row.
        Dataset head(&db);
        head.setUpdateTarget(QStringLiteral("CK_GoodsChange"), {QStringLiteral("BillID")});
        head.open(QStringLiteral("SELECT * FROM CK_GoodsChange WHERE BillID = :b"), {{"b", bill}});
        warehouse::StockPosting engine(db, today);
        // Summed from the lines as the engine reads them, so the head can't differ from its
        // details. The first supplier comes to 780 + 840 + 336 + 90 + 105 + 2088 = 4239.
        Money sum;
        for (const QVariantMap& l : engine.billLines(bill))
            sum += Money::fromVariant(l.value("summoney"));
        // Editing must start before values are set. Nothing is saved here; the edited head itself
        // is passed on to PostStockBill, so the sums have to be in place before that call.
        head.edit();
        head.setValue(QStringLiteral("GoodsMoney"), sum.toSqlValue());
        head.setValue(QStringLiteral("SumMoney"), sum.toSqlValue());
        head.setValue(QStringLiteral("isTransfer"), QStringLiteral("y"));
        engine.PostStockBill(head, QStringLiteral("in"));
        // Comes after the posting and covers the bill's lines, where the call before it was given
        // the head.
        engine.StampBillLines(bill, root);
        // Sets the totals instead of adding to them, which is right only because the supplier was
        // created above and has this one bill. The whole sum goes into both NowMoney and BuyMoney.
        run("UPDATE CK_Provider SET NowMoney = :s, BuyMoney = :s, BuyTimes = 1 WHERE ProviderID = :p",
            {{"s", sum.toSqlValue()}, {"p", pid}});
    }
}

} // namespace korvane::dbtool
