/*
 * Fills the database with sample fixed assets, using plain SQL for the lookup rows and the
 * AssetCards and AssetBills logic for cards and bills. The order matters: categories, modes and
 * account subjects come first, then the cards, then last month's depreciation over those cards,
 * and last a cost change and a scrapping that name cards already saved. Each logic object works on
 * a Dataset given to it; an append starts a record, setValue fills it and a save call ends it.
 */
#include "AssetsDemo.h"

#include "backoffice/finance/assets/AssetsLogic.h"
#include "backoffice/finance/assets/Depreciation.h"
#include "db/Dataset.h"
#include "services/SerialNumbers.h"

namespace korvane {

void loadAssetsDemoRows(Db& db, const QString& root, const QDate& today)
{
    // The SQL and names are UTF-8 literals with Chinese text, hence fromUtf8 here and for the
    // names below.
    const auto run = [&db](const char* sql, const Params& p = {}) {
        db.exec(QString::fromUtf8(sql), p);
    };
    // A child's code starts with its parent's, as 002001 does under 002. Spelling out the first
    // std::pair fixes the element type, which the bare braces after it then convert to.
    for (const auto& [code, name] :
         {std::pair{"001", "房屋建筑"}, {"002", "机器设备"}, {"002001", "水疗设备"},
          {"002002", "厨房设备"}, {"003", "电子设备"}, {"003001", "电脑及收银设备"},
          {"004", "家具用具"}})
        run("INSERT INTO ZC_ZcType (ZcTypeCode, ZcTypename, isStop) VALUES (:c, :n, 'n')",
            {{"c", code}, {"n", QString::fromUtf8(name)}});
    // The three lookup tables have the same shape and differ only in table and column names, so
    // one loop fills them all.
    const struct {
        const char* table;
        const char *codeField, *nameField;
        QStringList names;
    } lists[] = {
        {"ZC_AddMode", "addModeCode", "addModeName", {"购入", "自建", "捐赠", "调入"}},
        {"ZC_ReduceMode", "ReduceModeCode", "ReduceModeName", {"报废", "出售", "调出", "盘亏"}},
        {"ZC_UseStatus", "UseStatusCode", "UseStatusName", {"在用", "闲置", "维修中", "已报废"}},
    };
    // All twelve rows draw their codes from the one series root + "Sys", so the codes run on from
    // one list to the next.
    for (const auto& l : lists)
        for (const QString& n : l.names)
            db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:c, :n)")
                        .arg(QLatin1String(l.table), QLatin1String(l.codeField),
                             QLatin1String(l.nameField)),
                    {{"c", nextSerial(db, root + QStringLiteral("Sys"), today, 4)}, {"n", n}});
    // 0011 is the parent and not a last node; the cards post to its two leaves, 00110001 for cost
    // and 00110002 for depreciation. Subjects already present are kept.
    run("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode) VALUES"
        " ('0011', '0011', '资产类', 'out', 'n'), ('00110001', '00110001', '固定资产', 'out', 'y'),"
        " ('00110002', '00110002', '累计折旧', 'out', 'y') ON CONFLICT (KeMuTreeID) DO NOTHING");
    // The cards carry the name of the first provider by id, so providers have to be loaded before
    // this runs.
    const QString provider =
        db.scalar(QStringLiteral("SELECT ProviderName FROM CK_Provider ORDER BY ProviderID LIMIT 1"))
            .toString();

    struct Card {
        const char *code, *name, *type, *typeName, *specs, *place, *dept, *deptName;
        const char* mode;
        double cost, rate;
        // In all ten cards used is two less than agoMonths, such as 22 and 24 for ZC001. The
        // accrual after the loop covers last month, so keep the two numbers in step when adding a
        // card.
        int months, used, agoMonths;
    };
    // Cards entered some months ago, accrued up to two months ago; basis "1" on net value.
    const Card cards[] = {
        {"ZC001", "主楼装修工程", "001", "房屋建筑", "三层整体装修", "主楼", "001", "前厅部", "0",
         1200000, 0.05, 120, 22, 24},
        {"ZC002", "冲浪按摩浴缸", "002001", "水疗设备", "KF-2000", "水疗区A厅", "002", "水疗部", "0",
         86000, 0.05, 60, 10, 12},
        {"ZC003", "桑拿房加热器", "002001", "水疗设备", "9kW", "桑拿房", "002", "水疗部", "1",
         24000, 0.05, 60, 10, 12},
        {"ZC004", "足疗沙发(12张)", "004", "家具用具", "电动款", "足疗厅", "002001", "技师组", "0",
         36000, 0.04, 48, 6, 8},
        {"ZC005", "商用洗碗机", "002002", "厨房设备", "HT-500", "中餐厨房", "003", "餐饮部", "1",
         18000, 0.05, 60, 4, 6},
        {"ZC006", "燃气炒灶", "002002", "厨房设备", "双头", "中餐厨房", "003", "餐饮部", "0",
         9600, 0.05, 60, 4, 6},
        {"ZC007", "收银一体机", "003001", "电脑及收银设备", "POS-15寸", "前台收银", "001001",
         "收银组", "0", 6800, 0.05, 36, 2, 4},
        {"ZC008", "财务电脑", "003001", "电脑及收银设备", "i5/16G", "财务室", "004", "财务部", "1",
         5200, 0.05, 36, 2, 4},
        {"ZC009", "监控录像系统", "003", "电子设备", "16路", "监控室", "005", "仓库", "0", 12800,
         0.05, 60, 1, 3},
        {"ZC010", "冷藏展示柜", "002002", "厨房设备", "双门", "酒水吧", "003", "餐饮部", "1", 7500,
         0.05, 60, 1, 3},
    };
    // One dataset serves all the cards: append() starts a new record in it and save() must come
    // before the next append().
    Dataset ds;
    AssetCards logic(db, ds);
    for (const Card& c : cards) {
        logic.append(root, QStringLiteral("王会计"), today.addMonths(-c.agoMonths));
        const auto set = [&ds](const char* f, const QVariant& v) { ds.setValue(QString::fromLatin1(f), v); };
        // Straight-line share per month after the residual rate. ZC001 gives 0.95 / 120 * 1200000
        // = 9500.
        const double monthly = (1 - c.rate) / c.months * c.cost;
        // Depreciation so far: ZC001 in mode 0 has 9500 * 22 = 209000. Mode 1 takes 98 percent of
        // the same product, so ZC003 has 380 * 10 * 0.98 = 3724.
        const double lj = c.mode[0] == '0' ? monthly * c.used : monthly * c.used * 0.98;
        set("ZcCode", QString::fromLatin1(c.code));
        set("ZcName", QString::fromUtf8(c.name));
        set("ZcTypeCode", QString::fromLatin1(c.type));
        set("ZcTypename", QString::fromUtf8(c.typeName));
        set("Specs", QString::fromUtf8(c.specs));
        set("SetupPlace", QString::fromUtf8(c.place));
        set("Maker", QStringLiteral("国产"));
        set("ProviderName", provider);
        set("Accountdate", today.addMonths(-c.agoMonths).toString(QStringLiteral("yyyy-MM-dd")));
        set("addModeName", QStringLiteral("购入"));
        set("UseStatusName", QStringLiteral("在用"));
        set("KeMuID", QStringLiteral("00110001"));
        set("KeMuName", QStringLiteral("固定资产"));
        set("ZJKeMuID", QStringLiteral("00110002"));
        set("ZJKeMuName", QStringLiteral("累计折旧"));
        set("DepartmentSN", QString::fromLatin1(c.dept));
        set("DepartmentName", QString::fromUtf8(c.deptName));
        set("HotelID", root);
        set("ZcZjType", QStringLiteral("平均年限法"));
        set("ZcZjMode", QString::fromLatin1(c.mode));
        set("ZcRzYz", Money::fromDouble(c.cost).toSqlValue());
        set("ZcLjZj", Money::fromDouble(lj).toSqlValue());
        set("YjJcz", Money::fromDouble(c.cost * c.rate).toSqlValue());
        set("YjJczRate", c.rate);
        set("YjUseMonth", c.months);
        set("UseMonth", c.used);
        logic.save();
    }
    // Last month is accrued; this month waits for 计提折旧 or the results window.
    AccrueMonthlyDepreciation(db, QDateTime(today.addMonths(-1), QTime(9, 0)), QStringLiteral("王会计"));

    // Both kinds of bill share this dataset, so the change has to be saved before openReductions()
    // turns it to the other kind.
    Dataset bill;
    AssetBills bills(db, bill);
    bills.openChanges();
    bills.appendChange(root, QStringLiteral("王会计"), today);
    // The amounts match the card of ZC002: cost 86000 and a residual of 5 percent, 4300. The new
    // pair below, 92000 and 4600, keeps that rate.
    bills.pickAsset(QStringLiteral("ZC002"), QStringLiteral("冲浪按摩浴缸"), Money::fromInt(86000),
                    Money::fromInt(4300));
    bill.setValue(QStringLiteral("ChangeType"), QStringLiteral("原值变动"));
    bill.setValue(QStringLiteral("NowZcYz"), Money::fromInt(92000).toSqlValue());
    bill.setValue(QStringLiteral("NowJcz"), Money::fromInt(4600).toSqlValue());
    bill.setValue(QStringLiteral("Handler"), QStringLiteral("李工程"));
    bill.setValue(QStringLiteral("Memo"), QStringLiteral("加装恒温循环系统"));
    bills.saveChange();

    bills.openReductions();
    bills.appendReduction(root, QStringLiteral("王会计"), today);
    bills.pickAsset(QStringLiteral("ZC006"), QStringLiteral("燃气炒灶"), Money(), Money());
    bill.setValue(QStringLiteral("ReduceMode"), QStringLiteral("报废"));
    bill.setValue(QStringLiteral("ClearInMoney"), Money::fromInt(300).toSqlValue());
    bill.setValue(QStringLiteral("ClearOutMoney"), Money::fromInt(80).toSqlValue());
    bill.setValue(QStringLiteral("Handler"), QStringLiteral("李工程"));
    bill.setValue(QStringLiteral("Memo"), QStringLiteral("炉头老化漏气,按安全规定报废"));
    bills.saveReduction();
    // The card's usage state is set by its own statement, using the same text as the fourth entry
    // of the ZC_UseStatus list.
    db.exec(QStringLiteral("UPDATE ZC_CardDetail SET UseStatusName = '已报废' WHERE ZcCode = 'ZC006'"));
}

} // namespace korvane
