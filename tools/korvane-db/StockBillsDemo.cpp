/*
 * Fills the stock tables with open bills of ten types. It first readies the production
 * departments' warehouses and some opening stock, then passes each entry of one table to addBill,
 * which writes a header, its lines and the totals. Two types need more after that loop:
 * replenishment bills get another operator, and the price adjustment gets its line from a
 * statement of its own. The bills stay at isAudit n and change no stock quantity here. Dates come
 * from the system clock.
 */
#include "StockBillsDemo.h"

#include "db/Db.h"
#include "services/SerialNumbers.h"

#include <QDate>
#include <QDateTime>

namespace korvane::dbtool {

namespace {

struct StockLine {
    const char* goods;
    double number;      // RealNumber: the quantity posted (a stock-take's difference)
    double link = 0;    // LinkNumber: approved, requested or book quantity
    double counted = 0; // OldReturnNumber: a stock-take's count
};

// header holds further CK_GoodsChange columns by name and may not repeat one that addBill already
// writes. type and serial are separate because they can differ: XH is numbered from the BS series
// and FDSQ from SQ.
struct StockBill {
    const char *type, *serial, *memo;
    QList<std::pair<const char*, QString>> header;
    QList<StockLine> lines;
    const char* lineMemo = nullptr;
};

// key is the caller's counter, so line keys run on across bills: the first bill's three lines take
// DEMOSB0001 to DEMOSB0003 and the next bill begins at DEMOSB0004.
void addBill(Db& db, const QString& root, const StockBill& b, int& key)
{
    const QDate day = QDate::currentDate();
    const QString today = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString id = nextSerial(db, root + QString::fromLatin1(b.serial), day, 4);
    // columns and values match by position only, so an entry added to one needs its partner at the
    // same place in the other.
    QStringList columns{"BillID", "BillType", "BillMemo", "HotelID", "HotelName", "CreateDate",
                        "CreateTime", "Operator", "isAudit", "LimitDate", "InvoiceType"};
    QStringList values{":b", ":t", ":m", ":h", "'总店'", ":d", "'09:30:00'", "'王仓管'", "'n'",
                       ":d", "''"};
    Params p{{"b", id}, {"t", QString::fromLatin1(b.type)}, {"m", QString::fromUtf8(b.memo)},
             {"h", root}, {"d", today}};
    int n = 0;
    // Column names go into the statement text while values are bound: the first pair of the
    // stock-take becomes the column WarehouseID and the parameter :v0. n rises only after
    // placeholder and parameter have both used it.
    for (const auto& [column, value] : b.header) {
        columns << QString::fromLatin1(column);
        values << QStringLiteral(":v%1").arg(n);
        p.insert(QStringLiteral("v%1").arg(n++), value);
    }
    db.exec(QStringLiteral("INSERT INTO CK_GoodsChange (%1) VALUES (%2)")
                .arg(columns.join(", "), values.join(", ")),
            p);
    const QString lineMemo = QString::fromUtf8(b.lineMemo ? b.lineMemo : b.memo);
    // Name, unit and cost come from CK_Goods, so a goods id missing there writes no line and gives
    // no error. SumMoney is quantity times ChengBen: a stock-take difference of -1 counts
    // negative, and a requested line with number 0 adds nothing.
    for (const StockLine& l : b.lines)
        db.exec(QStringLiteral(
                    "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, GoodsTypeID,"
                    " isGoodsCleft, BillMemo, CreateDate, UnitID, InUnitID, InToKcBL, InRealNumber,"
                    " InPrice, RealNumber, Price, AgioRate, TaxRate, SumMoney, LinkNumber,"
                    " OldReturnNumber, HotelID) SELECT :k, :b, GoodsID, GoodsName, GoodsTypeID,"
                    " isGoodsCleft, :m, :d, UnitID, UnitID, 1, :q, ChengBen, :q, ChengBen, 1, 0,"
                    " :q * ChengBen, :l, :c, :h FROM CK_Goods WHERE GoodsID = :g"),
                {{"k", QStringLiteral("DEMOSB%1").arg(++key, 4, 10, QLatin1Char('0'))},
                 {"b", id}, {"m", lineMemo}, {"d", today}, {"q", l.number}, {"l", l.link},
                 {"c", l.counted}, {"h", root}, {"g", QString::fromLatin1(l.goods)}});
    // COALESCE turns the empty sum of a bill without lines, here the price adjustment, into 0
    // instead of null.
    db.exec(QStringLiteral("UPDATE CK_GoodsChange SET SumMoney = (SELECT COALESCE(SUM(SumMoney),"
                           " 0) FROM CK_GoodsChangeDetail WHERE BillID = :b), GoodsMoney ="
                           " (SELECT COALESCE(SUM(SumMoney), 0) FROM CK_GoodsChangeDetail WHERE"
                           " BillID = :b) WHERE BillID = :b"),
            {{"b", id}});
}

} // namespace

void loadStockBillDemoRows(Db& db, const QString& root)
{
    // The production departments keep their stock as places of their own.
    db.exec(QStringLiteral("INSERT INTO CK_Warehouse (WarehouseID, WarehouseName, HotelID,"
                           " isProducePartCK) SELECT producePartID, producePartName, :h, 'y' FROM"
                           " CY_ProducePart WHERE producePartID NOT IN (SELECT WarehouseID FROM"
                           " CK_Warehouse)"),
            {{"h", root}});
    // The two updates below add the same 30 and 18 to the totals in CK_Goods; changing one side
    // alone would set the warehouse figures and the totals apart.
    db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                           " VALUES ('YL001', 'CP02', 30), ('YL002', 'CP02', 18)"));
    db.exec(QStringLiteral("UPDATE CK_Goods SET RealNumber = RealNumber + 30 WHERE GoodsID = 'YL001'"));
    db.exec(QStringLiteral("UPDATE CK_Goods SET RealNumber = RealNumber + 18 WHERE GoodsID = 'YL002'"));
    // The drinks and cigarettes come from the head office.
    db.exec(QStringLiteral("UPDATE CK_Goods SET isZdControl = 'y' WHERE GoodsID IN ('YL001',"
                           " 'YL002', 'YL003', 'XY001')"));

    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"));
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // In the stock-take, number must be count minus book: 11 - 12 = -1 and 496 - 500 = -4. The
    // request FDSQ moves nothing yet, so number is 0 and the wanted quantity stands in link. The 5
    // used up at CP02 stay within the 30 placed there above.
    const QList<StockBill> bills{
        {"PD", "PD", "盘点单", {{"WarehouseID", "003"}, {"WarehouseName", "水疗耗材仓"}, {"isProduce", "n"}},
         {{"JY001", -1, 12, 11}, {"YC001", -4, 500, 496}, {"YC002", 0, 300, 300}}, "仓库盘点"},
        {"NL", "NL", "领料单",
         {{"WarehouseID", "001001"}, {"WarehouseName", "酒水仓"}, {"DepartmentSN", "003"},
          {"DepartmentName", "餐饮部"}, {"LinkOperator", "周厨师"}, {"isProduce", "HRBM"}},
         {{"YL003", 12}}},
        {"TL", "TL", "退料单",
         {{"WarehouseID", "003"}, {"WarehouseName", "水疗耗材仓"}, {"InWarehouseID", "003"},
          {"InWarehouseName", "水疗耗材仓"}, {"DepartmentSN", "002"}, {"DepartmentName", "水疗部"},
          {"LinkOperator", "张技师"}, {"isProduce", "HRBM"}},
         {{"YC001", 20}}},
        {"DB", "DB", "调拨单",
         {{"WarehouseID", "001001"}, {"WarehouseName", "酒水仓"}, {"InWarehouseID", "002"},
          {"InWarehouseName", "前台吧台"}, {"isProduce", "n"}},
         {{"YL001", 24}, {"YL002", 12}}},
        {"BS", "BS", "报损单",
         {{"WarehouseID", "001001"}, {"WarehouseName", "酒水仓"}, {"LinkOperator", "王仓管"},
          {"isProduce", "CKBM"}, {"memo", "运输破损"}},
         {{"YL003", 2}}},
        {"XH", "BS", "消耗单",
         {{"WarehouseID", "CP02"}, {"WarehouseName", "水吧"}, {"LinkOperator", "周厨师"},
          {"isProduce", "CPBM"}},
         {{"YL001", 5}}},
        {"FDBR", "FDDB", "分店拨入",
         {{"WarehouseID", "001001"}, {"WarehouseName", "酒水仓"}, {"BzOperator", "刘师傅"},
          {"BzDate", tomorrow + " 10:00"}, {"DepartmentName", "西山分店"}, {"isProduce", "CK"}},
         {{"YL001", 48}}},
        {"TJ", "TJ", "调价单", {{"isProduce", "n"}}, {}},
        {"BHSQ", "BHSQ", "补货单",
         {{"InWarehouseID", "002"}, {"InWarehouseName", "前台吧台"}, {"ProviderID", "DESK01"},
          {"ProviderName", "前台收银一号机"}, {"isProduce", "n"}},
         {{"YL001", 24}, {"XY001", 10}}},
        {"FDSQ", "SQ", "申请单",
         {{"ProviderID", "000"}, {"ProviderName", "总公司"}, {"DepartmentSN", root},
          {"DepartmentName", "总店"}, {"BzOperator", "王仓管"}, {"BzDate", tomorrow + " " + now},
          {"BzAddress", "总店仓库处"}, {"isProduce", "n"}},
         {{"YL002", 0, 48}, {"XY001", 0, 20}}, "FDSQ"},
    };
    int key = 0;
    for (const StockBill& b : bills)
        addBill(db, root, b, key);
    // addBill writes one fixed operator, so this has to follow the loop. It reaches every open
    // BHSQ bill in the table, not just the one added here.
    db.exec(QStringLiteral("UPDATE CK_GoodsChange SET Operator = '李收银' WHERE BillType = 'BHSQ'"
                           " AND isAudit = 'n'"));
    // The price adjustment: beer from 4.50 to 4.80 on the stock it holds.
    db.exec(QStringLiteral(
        "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, GoodsTypeID,"
        " BillMemo, CreateDate, UnitID, InUnitID, InToKcBL, InRealNumber, InPrice, RealNumber,"
        " Price, AgioRate, TaxRate, SumMoney, HotelID) SELECT 'DEMOSBTJ01', BillID, g.GoodsID,"
        " g.GoodsName, g.GoodsTypeID, '调价单', CreateDate, g.UnitID, g.UnitID, 1, 1, 0,"
        " g.RealNumber, g.NowAvgPrice, 4.8, 0, (4.8 - g.NowAvgPrice) * g.RealNumber, :h FROM"
        " CK_GoodsChange, CK_Goods g WHERE BillType = 'TJ' AND isAudit = 'n' AND g.GoodsID = 'YL003'"),
        {{"h", root}});
    // addBill totalled this bill at 0 before it had a line, so the sum is taken again. The line
    // inserted above keeps the old price in Price and the new 4.8 in AgioRate; with 100 in stock
    // at 4.50, its SumMoney would be 0.30 * 100 = 30.
    db.exec(QStringLiteral("UPDATE CK_GoodsChange SET SumMoney = (SELECT SUM(SumMoney) FROM"
                           " CK_GoodsChangeDetail d WHERE d.BillID = CK_GoodsChange.BillID),"
                           " GoodsMoney = 0 WHERE BillType = 'TJ' AND isAudit = 'n'"));
}

} // namespace korvane::dbtool
