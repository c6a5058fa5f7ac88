/*
 * Fills a new venue's branch and head office databases with demo rows that agree with each other,
 * and writes the files its simulated devices read. The branch part runs in one transaction and
 * returns the DemoDay it was built on; loadDemoVenue hands that day on, so later rows share the
 * same business date and moment of making. Many steps select rows that earlier ones inserted, such
 * as open tags, operators and member cards, and write nothing when those are absent, so the order
 * of calls matters. Amounts in bills, ledgers and stock are written by hand and must keep adding
 * up.
 */
#include "VenueInit.h"
#include "DemoDay.h"
#include "DemoRows.h"

#include "app/IniFile.h"
#include "AttendanceDemo.h"
#include "GateDemo.h"
#include "KitchenTicketsDemo.h"
#include "TakeawayDemo.h"
#include "TicketReportsDemo.h"
#include "XdCheckoutDemo.h"
#include "CheckoutPostDemo.h"
#include "GuestRoomDemo.h"
#include "TicketSaleDemo.h"
#include "ItemDemo.h"
#include "CardServiceDemo.h"
#include "CardsDemo.h"
#include "MemberRulesDemo.h"
#include "AssetsDemo.h"
#include "PackagesDemo.h"
#include "FinanceDemo.h"
#include "PayrollDemo.h"
#include "StaffDemo.h"
#include "TopUpDemo.h"
#include "ClientDemo.h"
#include "CustomerServiceDemo.h"
#include "TechnicianAnalysisDemo.h"
#include "PointsCreditDemo.h"
#include "VenueDemo.h"
#include "StockBillsDemo.h"
#include "PurchaseDemo.h"
#include "RecipeDemo.h"
#include "ReceivablesDemo.h"
#include "WarehouseDemo.h"
#include "devices/Fingerprint.h"
#include "services/Operators.h"
#include "services/PasswordHash.h"
#include "services/BusinessDate.h"
#include "app/MachineName.h"
#include "services/SerialNumbers.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace korvane::dbtool {

namespace {

// Paints the logo in memory and returns it as JPEG bytes, which loadDemoBranchRows binds as the
// SoftLogoImg of every CY_Config row. No picture file is read.
QByteArray demoLogo()
{
    QImage img(360, 120, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 360, 120);
    g.setColorAt(0, QColor(0x1d, 0x5c, 0x8a));
    g.setColorAt(1, QColor(0x3c, 0xa5, 0xb8));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"), 28, QFont::Bold);
    p.setFont(f);
    // Both texts are centred in a shortened copy of the picture. Cutting 30 pixels off the bottom
    // leaves 90, so the name sits around y = 45; the second text starts its area at 60 and sits
    // around y = 90, clear of the first.
    p.drawText(img.rect().adjusted(0, 0, 0, -30), Qt::AlignCenter, QStringLiteral("Korvane"));
    f.setPointSize(14);
    f.setBold(false);
    p.setFont(f);
    p.drawText(img.rect().adjusted(0, 60, 0, 0), Qt::AlignCenter,
               QStringLiteral("温泉 · 水疗 · 桑拿"));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    return bytes;
}

// The code alone places a branch in the tree: callers pass the root code extended by three digits
// per level, so a code ending in 001001 lies under the one ending in 001.
void addBranch(Db& db, const QString& id, const QString& name)
{
    db.exec(QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES (:id, :n)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
}

// Department numbers nest the same way: 002, then 002001, then 002001001. The staff rows repeat
// number and name as plain text, so a renamed department has to be changed there too.
void addDepartment(Db& db, const QString& hotel, const QString& sn, const QString& name)
{
    db.exec(
        QStringLiteral("INSERT INTO HR_Department (HotelID, DepartmentSN, DepartmentName) "
                       "VALUES (:h, :sn, :n)"),
        {{QStringLiteral("h"), hotel}, {QStringLiteral("sn"), sn}, {QStringLiteral("n"), name}});
}

// Staff, warehouses, goods and the small lists the desk pickers offer.
void addPickerDemoRows(Db& db, const QString& root)
{
    struct Employee {
        const char *sn, *name, *dept, *deptName, *sex, *waiter;
        int order;
    };
    // Codes 2001 to 2003 are named again by the rotation queues, the reservations and the items a
    // technician may serve; renumbering one here would leave those rows pointing at nobody.
    // Department number and name must match a pair added by addDepartment, since both are stored
    // in the staff row.
    const Employee staff[] = {
        {"1001", "李收银", "001001", "收银组", "女", "n", 1},
        {"1002", "陈咨客", "001002", "咨客组", "女", "n", 2},
        {"2001", "张技师", "002001001", "足疗技师", "男", "y", 3},
        {"2002", "刘技师", "002001001", "足疗技师", "女", "y", 4},
        {"2003", "黄技师", "002001", "技师组", "女", "y", 5},
        {"3001", "周厨师", "003", "餐饮部", "男", "n", 6},
        {"5001", "王仓管", "005", "仓库", "男", "n", 7},
    };
    // The shift card's code is the staff number behind a K, so 2001 carries K2001;
    // addBoardDemoRows builds its sixty the same way.
    for (const Employee& e : staff)
        db.exec(QStringLiteral("INSERT INTO HR_Employe (EmployeSN, EmployeName, HotelID,"
                               " DepartmentSN, DepartmentName, Sex, isWaiter, showOrder, WorkDate,"
                               " ShiftCardCode) VALUES (:sn, :n, :h, :d, :dn, :sex, :w, :o,"
                               " '2024-01-02', :card)"),
                {{QStringLiteral("sn"), QString::fromUtf8(e.sn)},
                 {QStringLiteral("n"), QString::fromUtf8(e.name)},
                 {QStringLiteral("h"), root},
                 {QStringLiteral("d"), QString::fromUtf8(e.dept)},
                 {QStringLiteral("dn"), QString::fromUtf8(e.deptName)},
                 {QStringLiteral("sex"), QString::fromUtf8(e.sex)},
                 {QStringLiteral("w"), QString::fromUtf8(e.waiter)},
                 {QStringLiteral("o"), e.order},
                 {QStringLiteral("card"), QStringLiteral("K") + QString::fromUtf8(e.sn)}});

    struct Warehouse {
        const char *id, *name, *help;
    };
    // The first three digits name the parent, so 001001 and 001002 belong to 001. Warehouse 002 is
    // also the one addThisMachineDemoRows ties this computer's desk to, by number and by name, so
    // both places have to change together.
    const Warehouse warehouses[] = {{"001", "总仓", "ZC"},
                                    {"001001", "酒水仓", "JSC"},
                                    {"001002", "食品仓", "SPC"},
                                    {"002", "前台吧台", "BT"},
                                    {"003", "水疗耗材仓", "HCC"}};
    for (const Warehouse& w : warehouses)
        db.exec(QStringLiteral("INSERT INTO CK_Warehouse (WarehouseID, WarehouseName, CkHlpCode,"
                               " HotelID) VALUES (:id, :n, :help, :h)"),
                {{QStringLiteral("id"), QString::fromUtf8(w.id)},
                 {QStringLiteral("n"), QString::fromUtf8(w.name)},
                 {QStringLiteral("help"), QString::fromUtf8(w.help)},
                 {QStringLiteral("h"), root}});

    struct GoodsType {
        const char *id, *name, *flag;
    };
    // Four digits make a top type and eight a type below it: 00010001 lies under 0001. The goods
    // below use the eight-digit types, except the rice, which hangs directly on 0002.
    const GoodsType types[] = {{"0000", "前台库存项目", "YJL"}, {"00000001", "酒水饮料", "YJL"},
                               {"00000002", "香烟", "YJL"},     {"0001", "水疗耗材", "CK"},
                               {"00010001", "精油", "CK"},      {"00010002", "一次性用品", "CK"},
                               {"0002", "厨房原料", "CK"}};
    for (const GoodsType& t : types)
        db.exec(QStringLiteral("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag)"
                               " VALUES (:id, :n, :f)"),
                {{QStringLiteral("id"), QString::fromUtf8(t.id)},
                 {QStringLiteral("n"), QString::fromUtf8(t.name)},
                 {QStringLiteral("f"), QString::fromUtf8(t.flag)}});

    struct Goods {
        const char *id, *name, *type, *typeName, *unit, *pinyin, *water;
        double price, cost, stock;
    };
    // The last column is the total over all warehouses and has to equal the per-warehouse rows
    // further down: YL001 holds 120, which is 100 in 001001 and 20 in 002. CF001 holds nothing and
    // so has no warehouse row.
    const Goods goods[] = {
        {"YL001", "矿泉水550ml", "00000001", "酒水饮料", "瓶", "kqs", "y", 5, 1.2, 120},
        {"YL002", "冰红茶", "00000001", "酒水饮料", "瓶", "bhc", "y", 6, 2.5, 80},
        {"YL003", "青岛啤酒", "00000001", "酒水饮料", "瓶", "qdpj", "y", 15, 4.5, 60},
        {"XY001", "中华(软)", "00000002", "香烟", "包", "zh", "y", 80, 62, 20},
        {"JY001", "薰衣草精油", "00010001", "精油", "瓶", "xycjy", "n", 0, 45, 12},
        {"YC001", "一次性浴巾", "00010002", "一次性用品", "条", "ycxyj", "n", 0, 1.8, 500},
        {"YC002", "一次性拖鞋", "00010002", "一次性用品", "双", "ycxtx", "n", 0, 0.9, 300},
        {"CF001", "大米", "0002", "厨房原料", "公斤", "dm", "n", 0, 5.5, 0},
    };
    // One cost fills both ChengBen and NowAvgPrice, and the stock value is worked out from it, so
    // the three agree at the start: 120 bottles at 1.2 give a SumMoney of 144.
    for (const Goods& g : goods)
        db.exec(
            QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID,"
                           " GoodsTypeName, UnitID, InUnitID, pinyinma, isWater, Price, ChengBen,"
                           " NowAvgPrice, RealNumber, SumMoney) VALUES (:id, :n, :t, :tn, :u, :u,"
                           " :py, :w, :p, :c, :c, :s, :sum)"),
            {{QStringLiteral("id"), QString::fromUtf8(g.id)},
             {QStringLiteral("n"), QString::fromUtf8(g.name)},
             {QStringLiteral("t"), QString::fromUtf8(g.type)},
             {QStringLiteral("tn"), QString::fromUtf8(g.typeName)},
             {QStringLiteral("u"), QString::fromUtf8(g.unit)},
             {QStringLiteral("py"), QString::fromUtf8(g.pinyin)},
             {QStringLiteral("w"), QString::fromUtf8(g.water)},
             {QStringLiteral("p"), g.price},
             {QStringLiteral("c"), g.cost},
             {QStringLiteral("s"), g.stock},
             {QStringLiteral("sum"), g.stock * g.cost}});

    struct Stock {
        const char *goods, *warehouse;
        double number;
    };
    // Each pair of goods and warehouse appears once. Changing a number here means changing the
    // goods' total above, as nothing here recomputes it.
    const Stock stock[] = {
        {"YL001", "001001", 100}, {"YL001", "002", 20},    {"YL002", "001001", 70},
        {"YL002", "002", 10},     {"YL003", "001001", 60}, {"XY001", "002", 20},
        {"JY001", "003", 12},     {"YC001", "003", 500},   {"YC002", "003", 300}};
    for (const Stock& st : stock)
        db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                               " RealNumber) VALUES (:g, :w, :n)"),
                {{QStringLiteral("g"), QString::fromUtf8(st.goods)},
                 {QStringLiteral("w"), QString::fromUtf8(st.warehouse)},
                 {QStringLiteral("n"), st.number}});

    const char* cancelReasons[] = {"客人不要了", "点错项目", "等待太久", "技师未到", "重复下单"};
    int n = 0;
    // The counter is raised inside the bound value, so the reasons get 01, 02 and onwards in the
    // order they are listed; inserting a reason in the middle renumbers those after it.
    for (const char* r : cancelReasons)
        db.exec(
            QStringLiteral("INSERT INTO Sys_CanReason (ReasonID, cancelReason) VALUES (:id, :r)"),
            {{QStringLiteral("id"), QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0'))},
             {QStringLiteral("r"), QString::fromUtf8(r)}});
    const char* giveReasons[] = {"老客户优惠", "生日赠送", "服务补偿", "经理招待"};
    n = 0;
    for (const char* r : giveReasons)
        db.exec(QStringLiteral("INSERT INTO Sys_GiveReason (GiveReasonID, GiveReasonName)"
                               " VALUES (:id, :r)"),
                {{QStringLiteral("id"), QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0'))},
                 {QStringLiteral("r"), QString::fromUtf8(r)}});

    struct Entry {
        const char *type, *name;
    };
    // Each entry names the list it belongs to by its type. One counter runs through all the lists,
    // so a code is unique across them: the first is 080000001 and the last, the twenty-second, is
    // 080000022.
    const Entry entries[] = {
        {"BJX", "张"},    {"BJX", "王"},      {"BJX", "李"},       {"BJX", "赵"},
        {"BJX", "刘"},    {"BJX", "陈"},      {"BJX", "杨"},       {"BJX", "黄"},
        {"BJX", "周"},    {"BJX", "吴"},      {"BJX", "林"},       {"BJX", "郑"},
        {"KRCH", "先生"}, {"KRCH", "女士"},   {"KRCH", "小姐"},    {"KRCH", "老板"},
        {"KLY", "散客"},  {"KLY", "团购"},    {"KLY", "熟客介绍"}, {"KLX", "普通客人"},
        {"KLX", "会员"},  {"KLX", "协议单位"}};
    n = 0;
    for (const Entry& e : entries)
        db.exec(QStringLiteral("INSERT INTO HR_InitData (ItemCode, ItemTypeID, ItemName)"
                               " VALUES (:code, :type, :n)"),
                {{QStringLiteral("code"),
                  QStringLiteral("0800000%1").arg(++n, 2, 10, QLatin1Char('0'))},
                 {QStringLiteral("type"), QString::fromUtf8(e.type)},
                 {QStringLiteral("n"), QString::fromUtf8(e.name)}});
}

// What the printed reports show on the demo venue: the venue's address, a purchase bill
// with its lines, and a settled party bill with its order lines.
void addReportDemoRows(Db& db, const QString& root)
{
    // This and the matching statement in addSettingsDemoRows have no WHERE and write the same
    // columns. That one runs later in the branch load, so its address, post code, phone and
    // footnotes replace these; of the columns set here it leaves only the fax number alone.
    db.exec(
        QStringLiteral("UPDATE Sys_System SET address = :a, phone = :p, postCode = :z, fax = :f,"
                       " footnoteOne = :n1, footnoteTwo = :n2"),
        {{QStringLiteral("a"), QStringLiteral("温泉大道88号")},
         {QStringLiteral("p"), QStringLiteral("0571-88886666")},
         {QStringLiteral("z"), QStringLiteral("310000")},
         {QStringLiteral("f"), QStringLiteral("0571-88886667")},
         {QStringLiteral("n1"), QStringLiteral("谢谢惠顾,欢迎再次光临!")},
         {QStringLiteral("n2"), QStringLiteral("投诉电话: 0571-88886668")}});

    // The bill number starts with the venue's code, so branches with different codes get different
    // bills from the same demo rows.
    const QString bill = root + QStringLiteral("CG2403100001");
    // GoodsMoney and SumMoney are written by hand and must equal the lines below: 240 x 1.2 + 120
    // x 2.5 + 96 x 4.5 + 5 x 62 = 288 + 300 + 432 + 310 = 1330.
    db.exec(QStringLiteral(
                "INSERT INTO CK_GoodsChange (BillID, BillType, BillMemo, HotelID, CreateDate,"
                " CreateTime, Operator, isAudit, Auditor, AuditDate, GoodsMoney, SumMoney,"
                " WarehouseID, WarehouseName, ProviderID, ProviderName, BzOperator, YsBillID,"
                " LinkOperator, memo) VALUES (:id, 'CG', '采购单', :h, '2024-03-10', '10:20:00',"
                " '王仓管', 'y', '王仓管', '2024-03-10', 1330, 1330, '001001', '酒水仓', 'P001',"
                " '华润饮料有限公司', '陈业务', 'HR-0310-01', '王仓管', '三月第一批酒水')"),
            {{QStringLiteral("id"), bill}, {QStringLiteral("h"), root}});
    struct Line {
        const char *goods, *name, *unit;
        double number, price;
    };
    const Line lines[] = {{"YL001", "矿泉水550ml", "瓶", 240, 1.2},
                          {"YL002", "冰红茶", "瓶", 120, 2.5},
                          {"YL003", "青岛啤酒", "瓶", 96, 4.5},
                          {"XY001", "中华(软)", "包", 5, 62}};
    int n = 0;
    for (const Line& l : lines)
        db.exec(
            QStringLiteral(
                "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName,"
                " GoodsTypeID, CreateDate, UnitID, InUnitID, InRealNumber, InPrice, RealNumber,"
                " Price, SumMoney, HotelID) VALUES (:k, :b, :g, :n, '00000001', '2024-03-10',"
                " :u, :u, :q, :p, :q, :p, :sum, :h)"),
            {{QStringLiteral("k"), QStringLiteral("DEMOCG%1").arg(++n, 4, 10, QLatin1Char('0'))},
             {QStringLiteral("b"), bill},
             {QStringLiteral("g"), QString::fromUtf8(l.goods)},
             {QStringLiteral("n"), QString::fromUtf8(l.name)},
             {QStringLiteral("u"), QString::fromUtf8(l.unit)},
             {QStringLiteral("q"), l.number},
             {QStringLiteral("p"), l.price},
             {QStringLiteral("sum"), l.number * l.price},
             {QStringLiteral("h"), root}});

    // The day's first bill and settlement numbers (KP24031000001, SN24031000001), drawn from
    // the counters so a settlement on that business day draws the next, not these again.
    const QDate billDay(2024, 3, 10);
    const QString ktsn = nextSerial(db, QStringLiteral("KP"), billDay, 5);
    const QString cksn = nextSerial(db, QStringLiteral("SN"), billDay, 5);
    // The bill has to agree with the order lines below. They come to 88 + 88 + 128 + 98 + 12 = 414
    // once the cancelled massage is left out and the gift water counts 0. SumMoney 420 is that
    // plus the 6 given away, and the two payments in CheckTypeName, 214 and 200, make up the 414
    // again.
    db.exec(
        QStringLiteral(
            "INSERT INTO CY_CheckOut (CKSN, KTSN, RiceMarketName, DiningRoomSN, RoomDetailSN,"
            " RoomDetailName, OpenDeskTime, OpenRoomer, ItemMoney, ItemGiveMoney, SumMoney,"
            " AgioRate, AgioZsSumMoney, RealMoney, CheckOutTimes, isCheckOut, HotelID, MokuanID,"
            " PersonNumber, XFDateTime, CheckoutDate, CheckoutTime, CurPosName, Operator,"
            " CheckTypeName, Memo) VALUES (:c, :k, '早班', '男宾部;男宾部',"
            " 'A018;A019', 'A018;A019', '2024-03-10 13:05', '李收银', 420, 6, 420, 1, 6, 414,"
            " 1, 'y', :h, 'SN', 2, '2024-03-10', '2024-03-10', '16:42', 'DESK01', '李收银',"
            " '现金:214.00 微信:200.00', 'A018;A019')"),
        {{QStringLiteral("c"), cksn}, {QStringLiteral("k"), ktsn}, {QStringLiteral("h"), root}});
    struct Order {
        const char *tag, *dish, *name, *unit, *kind, *cancel, *ofSet, *memo;
        double number, price, give;
    };
    // The lines cover the cases a printed bill has to tell apart: two tags on one bill, a
    // cancelled line, a gift, bar goods marked WAT, and a set with a part of its own, both priced
    // 0 so that the total is not affected.
    const Order orders[] = {
        {"A018", "SN001", "温泉门票", "位", "NOR", "n", "n", "", 1, 88, 0},
        {"A019", "SN001", "温泉门票", "位", "NOR", "n", "n", "", 1, 88, 0},
        {"A018", "ZL001", "中式足疗", "钟", "NOR", "n", "n", "", 1, 128, 0},
        {"A019", "AM001", "泰式按摩", "钟", "NOR", "n", "n", "", 1, 98, 0},
        {"A019", "AM001", "泰式按摩", "钟", "NOR", "y", "n", "点错项目", 1, 98, 0},
        {"A018", "YL002", "冰红茶", "瓶", "WAT", "n", "n", "", 2, 6, 0},
        {"A018", "YL001", "矿泉水550ml", "瓶", "WAT", "n", "n", "赠送", 1, 6, 1},
        {"A018", "TC001", "果盘套餐", "份", "SET", "n", "n", "", 1, 0, 0},
        {"A018", "TC001A", "西瓜拼盘", "份", "NOR", "n", "y", "", 1, 0, 0}};
    n = 0;
    for (const Order& o : orders) {
        // Given units are free: the water has one ordered and one given, (1 - 1) x 6 = 0, while
        // two teas cost 12. A cancelled line keeps its money, 98 here, and isCancel tells it
        // apart.
        const double money = (o.number - o.give) * o.price;
        db.exec(
            QStringLiteral(
                "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, RoomDetailName,"
                " DiningRoomSN, RiceMarketName, HotelID, MokuanID, CurPosName, Operator,"
                " BuyDishDate, BuyDishTime, CheckoutDate, BusinessDate, DishSN, DishName,"
                " DishTypeFlag, UnitID, Number, GiveNumber, Price, AgioRate, ItemCheckMoney,"
                " isGive, Memo, isCancel, isItemOfSet, isCheckOut, Status) VALUES (:k, :kt,"
                " :tag, :tag, :tag, '男宾部', '早班', :h, 'SN', 'DESK01', '李收银', '2024-03-10',"
                " '13:10', '2024-03-10', '2024-03-10', :d, :n, :f, :u, :q, :g, :p, 1, :m, :give,"
                " :memo, :c, :s, 'y', '1')"),
            {{QStringLiteral("k"), QStringLiteral("DEMOBUY%1").arg(++n, 4, 10, QLatin1Char('0'))},
             {QStringLiteral("kt"), ktsn},
             {QStringLiteral("tag"), QString::fromUtf8(o.tag)},
             {QStringLiteral("h"), root},
             {QStringLiteral("d"), QString::fromUtf8(o.dish)},
             {QStringLiteral("n"), QString::fromUtf8(o.name)},
             {QStringLiteral("f"), QString::fromUtf8(o.kind)},
             {QStringLiteral("u"), QString::fromUtf8(o.unit)},
             {QStringLiteral("q"), o.number},
             {QStringLiteral("g"), o.give},
             {QStringLiteral("p"), o.price},
             {QStringLiteral("m"), money},
             {QStringLiteral("give"), o.give > 0 ? QStringLiteral("y") : QStringLiteral("n")},
             {QStringLiteral("memo"), QString::fromUtf8(o.memo)},
             {QStringLiteral("c"), QString::fromUtf8(o.cancel)},
             {QStringLiteral("s"), QString::fromUtf8(o.ofSet)}});
    }
}

// Member cards of every kind on the head office, with ledger rows that add up to their
// totals, and the contact reader as the venue's IC reader.
void addMemberCardDemoRows(Db& branch, Db& headOffice, const QString& root)
{
    // addSettingsDemoRows has set this column to '2' during the branch load. This runs afterwards,
    // so it leaves '1' in a full demo venue, while a branch loaded by loadDemoBranch does not get
    // this step. The statement goes to the branch and lies outside the head office transaction
    // opened next.
    branch.exec(QStringLiteral("UPDATE Sys_System SET IcCardType = '1'"));
    Db::Transaction tx(headOffice);
    // The same code the branch load gave to the first of its further branches, so cards marked
    // with it belong to a branch that is listed in HR_Corp.
    const QString east = root + QStringLiteral("001");
    struct Member {
        const char *id, *face, *name, *sex, *phone, *hotel;
        const char *sum, *points, *spent, *credited;
    };
    // For each card the first amount is what was credited less what was spent: 2000 - 650 = 1350
    // and 1000 - 120 = 880. The ledger rows further down repeat these movements, so a new amount
    // has to be entered in both places.
    const Member members[] = {
        {"8000001", "A0001", "林雅婷", "女", "13800000001", "", "1350", "180", "650", "2000"},
        {"8000002", "A0002", "陈志强", "男", "13800000002", "", "500", "0", "0", "500"},
        {"-16", "A0003", "黄晓明", "男", "13800000003", "001", "880", "12", "120", "1000"},
    };
    for (const Member& m : members) {
        // The text in the table is only tested for being empty: anything in it means the east
        // branch, whatever it says.
        const QString hotel = QString::fromUtf8(m.hotel).isEmpty() ? root : east;
        headOffice.exec(
            QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, CardTypeID, CardTypeName, "
                           "MokuanID, HotelID, Operator, SumMoney, JiFen, XFSumMoney, QtdXfMoney, "
                           "CreateDate, StartDate, EndDate, MemberName, Sex, Phone, PaperTypeID, "
                           "isAttach) VALUES (:id, :face, 'VIP', '金卡', 'SN', :h, '系统管理员', "
                           ":sum, :pts, :spent, :cred, '2024-01-05', '2024-01-05', '2026-01-05', "
                           ":name, :sex, :phone, '身份证', 'y')"),
            {{QStringLiteral("id"), QString::fromUtf8(m.id)},
             {QStringLiteral("face"), QString::fromUtf8(m.face)},
             {QStringLiteral("h"), hotel},
             {QStringLiteral("sum"), QString::fromUtf8(m.sum)},
             {QStringLiteral("pts"), QString::fromUtf8(m.points)},
             {QStringLiteral("spent"), QString::fromUtf8(m.spent)},
             {QStringLiteral("cred"), QString::fromUtf8(m.credited)},
             {QStringLiteral("name"), QString::fromUtf8(m.name)},
             {QStringLiteral("sex"), QString::fromUtf8(m.sex)},
             {QStringLiteral("phone"), QString::fromUtf8(m.phone)}});
    }
    // The 60 points and 600 spent are exactly the one ledger row of card 8100001.
    // addCheckoutDemoRows later replaces the end date and adds a password.
    headOffice.exec(
        QStringLiteral(
            "INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, CardTypeID, CardTypeName, "
            "ClientName, Sex, JiFen, XFSumMoney, HotelID, CreateDate, EndDate, AgioRate, SNRate) "
            "VALUES ('8100001', 'J0001', 'JF', '积分卡', '周美玲', '女', 60, 600, :h, "
            "'2024-02-01', "
            "'2025-02-01', 0.9, 0.9)"),
        {{QStringLiteral("h"), root}});
    // CanXfTimes counts what is left: the ledger sells 10 visits for 980 and uses 2, leaving 8.
    headOffice.exec(
        QStringLiteral(
            "INSERT INTO HY_JiCiCardDetail (CardCode, CardName, CardTypeID, CardTypeName, "
            "ClientName, "
            "Sex, CanXfTimes, SumMoney, JiFen, HotelID, CreateDate, EndDate) VALUES ('8200001', "
            "'C0001', 'JC', '足疗十次卡', '吴建华', '男', 8, 980, 0, :h, '2024-02-10', "
            "'2025-02-10')"),
        {{QStringLiteral("h"), root}});
    // GuazhangMoney is the debt so far and equals the one charge in the ledger, 1280, within the
    // limit of 20000. The WldwID serves as both card code and face number in that ledger row.
    headOffice.exec(QStringLiteral("INSERT INTO HY_QianYueKF (WldwID, UnitName, Linkman, Phone, "
                                   "LimitMoney, GuazhangMoney, "
                                   "XFSumMoney, JiFen, HotelID, CreateDate) VALUES ('GZ0001', "
                                   "'云泉商贸有限公司', '郑经理', "
                                   "'0571-88880001', 20000, 1280, 1280, 0, :h, '2024-01-15')"),
                    {{QStringLiteral("h"), root}});

    struct Movement {
        const char *time, *kind, *flag, *code, *face, *client, *hotel;
        const char *value, *points, *zs, *old, *now, *memo;
    };
    // Each row's old value plus its movement gives the new one, and a card's next row starts from
    // there: 0 + 2000 = 2000, then 2000 - 650 = 1350. The sign follows the balance, so the charge
    // on account is positive because it raises the debt. The points card is the exception: it
    // records 600 spent and no balance.
    const Movement rows[] = {
        {"240105100000000", "IdCard", "CZ", "8000001", "A0001", "林雅婷", "", "2000", "0", "0", "0",
         "2000", "充值"},
        {"240203193012345", "IdCard", "XF", "8000001", "A0001", "林雅婷", "", "-650", "180", "0",
         "2000", "1350", "结帐"},
        {"240105110000000", "IdCard", "CZ", "8000002", "A0002", "陈志强", "", "500", "0", "0", "0",
         "500", "充值"},
        {"240106090000000", "IdCard", "CZ", "-16", "A0003", "黄晓明", "001", "1000", "0", "0", "0",
         "1000", "充值"},
        {"240120201500000", "IdCard", "XF", "-16", "A0003", "黄晓明", "001", "-120", "12", "0",
         "1000", "880", "结帐"},
        {"240201120000000", "JiFenCard", "XF", "8100001", "J0001", "周美玲", "", "600", "60", "0",
         "0", "0", "结帐"},
        {"240210100000000", "JiCiCard", "CZ", "8200001", "C0001", "吴建华", "", "10", "0", "980",
         "0", "10", "充值"},
        {"240212150000000", "JiCiCard", "XF", "8200001", "C0001", "吴建华", "", "-2", "0", "0",
         "10", "8", "结帐"},
        {"240301183000000", "GuaZhang", "XF", "GZ0001", "GZ0001", "云泉商贸有限公司", "", "1280",
         "0", "0", "0", "1280", "挂帐"},
    };
    for (const Movement& r : rows) {
        const QString hotel = QString::fromUtf8(r.hotel).isEmpty() ? root : east;
        const QString t = QString::fromUtf8(r.time);
        // The fifteen digits hold year, month, day, hour, minute, second and milliseconds:
        // 240203193012345 gives 2024-02-03 and, further down, 19:30. With the hotel code in front
        // they are also the row's key, so two movements of one hotel must not share a time.
        const QString date =
            QStringLiteral("20") + t.mid(0, 2) + u'-' + t.mid(2, 2) + u'-' + t.mid(4, 2);
        // The points fill both the points moved and the points after the movement. That holds only
        // while no card earns points in more than one row, as is the case here; a second earning
        // row would need its own running total.
        headOffice.exec(
            QStringLiteral(
                "INSERT INTO HY_CardValueOpLog (CardOpLsh, HotelID, FkHotelID, MokuanID, "
                "CardTypeID, OpTypeFlag, CardCode, CardFaceID, ClientName, CardValue, "
                "JiFenValue, ZsCardValue, OldCardValue, NowCardValue, NowJiFenValue, "
                "CheckoutDate, CreateDate, CreateTime, Operator, BanCiName, Memo) VALUES "
                "(:k, :h, :h, 'SN', :kind, :flag, :code, :face, :client, :v, :p, :zs, "
                ":old, :now, :p, :d, :d, :tm, '李收银', '早班', :memo)"),
            {{QStringLiteral("k"), hotel + t},
             {QStringLiteral("h"), hotel},
             {QStringLiteral("kind"), QString::fromUtf8(r.kind)},
             {QStringLiteral("flag"), QString::fromUtf8(r.flag)},
             {QStringLiteral("code"), QString::fromUtf8(r.code)},
             {QStringLiteral("face"), QString::fromUtf8(r.face)},
             {QStringLiteral("client"), QString::fromUtf8(r.client)},
             {QStringLiteral("v"), QString::fromUtf8(r.value)},
             {QStringLiteral("p"), QString::fromUtf8(r.points)},
             {QStringLiteral("zs"), QString::fromUtf8(r.zs)},
             {QStringLiteral("old"), QString::fromUtf8(r.old)},
             {QStringLiteral("now"), QString::fromUtf8(r.now)},
             {QStringLiteral("d"), date},
             {QStringLiteral("tm"), t.mid(6, 2) + u':' + t.mid(8, 2)},
             {QStringLiteral("memo"), QString::fromUtf8(r.memo)}});
    }
    tx.commit();
}

// Settings a living venue has: its address and footnotes, card hints and kitchen
// printing on every module row, rotation rules of the spa and the foot massage, the
// preparation notes and lounge places, and a manager who approves and configures.
void addSettingsDemoRows(Db& db, const QString& root, const QString& password)
{
    // Sys_System is treated as a table of one row, here and where its HotelID is read, so the
    // statement names no row.
    db.exec(QStringLiteral(
        "UPDATE Sys_System SET phone = '0571-88886666', address = '西湖区云泉路88号',"
        " postCode = '310000', footnoteOne = '欢迎光临，祝您愉快', footnoteTwo = '服务热线 "
        "0571-88886666',"
        " IcCardType = '2', isPrintImg = 'y'"));
    // Written to every module row; the statements after it narrow down to some modules and set
    // other columns, so their order among themselves does not matter.
    db.exec(QStringLiteral(
        "UPDATE CY_Config SET isCardMoneyLimitHint = 'y', CardMoneyLimitHintCash = 50,"
        " isCardEndDateHint = 'y', CardEndDateDays = 30, isPrintToCF = 'y', isOnBill = 'y',"
        " isPrintByCancel = 'y', PdaPrintTime = 10, isCpPrintPrice = 'y', CardFoot1 = "
        "'云泉温泉会员卡',"
        " CardFoot6 = '请妥善保管本卡', isItemCancelAudit = 'y', isGiveReason = 'y', isAgioAudit = "
        "'y',"
        " IsDefaultLtAgio = '3'"));
    db.exec(QStringLiteral("UPDATE CY_Config SET isPrintWithDl = 'y' WHERE MokuanID <> 'CY'"));
    db.exec(QStringLiteral(
        "UPDATE CY_Config SET ChoiceWaitorNumber = 3, isToFirstOrLast = 'y', DianZhongShift = "
        "'WeiPai',"
        " DelayTimeMuch = 5, TouZhongTimeMuch = 5, PaoZhongTimeMuch = 10, isWaiterEndTimeOrder = "
        "'n',"
        " isGuaPaiOrder = 'p', isWaiterSkGlp = 't', isJiaZhongRule = 'LZ', isShangZhongAudit = 'y',"
        " WaiterOrderTime = 30 WHERE MokuanID IN ('SN', 'MZ')"));
    db.exec(QStringLiteral(
        "UPDATE CY_Config SET VipWaiterHpGz = 'WP', VipCardMoney = 100, isVipPrintPGD = 'y',"
        " isCheckWaiterEndTime = 'y' WHERE MokuanID = 'MZ'"));
    // The group must be one of the two types inserted below, and each number repeats its group's
    // last digit in the hundreds place: 100000201 belongs to 100000002.
    const struct {
        const char* group;
        const char* sn;
        const char* memo;
        const char* price;
    } memos[] = {{"100000001", "100000101", "少辣", "0"},
                 {"100000001", "100000102", "不要香菜", "0"},
                 {"100000002", "100000201", "力度轻柔", "0"},
                 {"100000002", "100000202", "加强力度", "10"}};
    db.exec(QStringLiteral("INSERT INTO CY_DishMemoType (DishMemoTypeID, DishMemoTypeName) VALUES "
                           "('100000001', '口味')"));
    db.exec(QStringLiteral("INSERT INTO CY_DishMemoType (DishMemoTypeID, DishMemoTypeName) VALUES "
                           "('100000002', '力度')"));
    for (const auto& m : memos) {
        // isMoney is taken from the price text: "0" gives n and "10" gives y. It is a comparison
        // of text, so a free note has to be written as exactly 0.
        db.exec(QStringLiteral("INSERT INTO CY_DishMemo (DishMemoSN, DishMemo, DishMemoTypeID, "
                               "isPublic, isMoney, Price)"
                               " VALUES (:sn, :memo, :g, 'y', :money, :price)"),
                {{QStringLiteral("sn"), QString::fromLatin1(m.sn)},
                 {QStringLiteral("memo"), QString::fromUtf8(m.memo)},
                 {QStringLiteral("g"), QString::fromLatin1(m.group)},
                 {QStringLiteral("money"),
                  qstrcmp(m.price, "0") == 0 ? QStringLiteral("n") : QStringLiteral("y")},
                 {QStringLiteral("price"), QString::fromLatin1(m.price).toInt()}});
    }
    // Fried rice is made to order: the floor and the hall counter ask how.
    db.exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET isMulDemo = 'y' WHERE DishSN = "
                           "'XC002' AND MokuanID = 'SN'"));
    db.exec(QStringLiteral("INSERT INTO SN_ClientPlaceType (PlaceTypeCode, PlaceTypeName) VALUES "
                           "('110000001', '休息大厅')"));
    db.exec(QStringLiteral("INSERT INTO SN_ClientPlaceType (PlaceTypeCode, PlaceTypeName) VALUES "
                           "('110000002', '自助餐区')"));
    for (const char* place : {"大厅A区", "大厅B区", "影视区"})
        db.exec(
            QStringLiteral(
                "INSERT INTO SN_ClientPlace (PlaceTypeCode, PlaceName) VALUES ('110000001', :n)"),
            {{QStringLiteral("n"), QString::fromUtf8(place)}});
    db.exec(QStringLiteral(
        "INSERT INTO SN_ClientPlace (PlaceTypeCode, PlaceName) VALUES ('110000002', '餐台1号')"));
    // The foot-massage desk keeps shifts of its own beside the spa's seeded ones.
    db.exec(QStringLiteral(
        "INSERT INTO Sys_BanCi (BanCiID, MokuanID, BanCiName, StartTime, EndTime, ShowOrder)"
        " VALUES ('100000000', 'MZ', '白班', '10:00', '18:00', 1)"));
    // This shift runs over midnight, which ShiftCovering reads from the end being earlier than the
    // start: 01:00 falls in it. Between 02:00 and 10:00 neither of the two shifts applies.
    db.exec(QStringLiteral(
        "INSERT INTO Sys_BanCi (BanCiID, MokuanID, BanCiName, StartTime, EndTime, ShowOrder)"
        " VALUES ('180000000', 'MZ', '夜班', '18:00', '02:00', 2)"));
    // The rights list goes in with the operator, while the approval marks are columns of
    // Sys_Account set in a second statement, which finds the row by the key returned here.
    const QString manager =
        createOperator(db, {QStringLiteral("0005"),
                            QStringLiteral("周经理"),
                            QStringLiteral("80000005"),
                            password,
                            root,
                            {2, 3, 4, 5, 21, 25, 70, 71, 72, 518, 676, 991, 992}});
    db.exec(QStringLiteral(
                "UPDATE Sys_Account SET isNorAudit = 'y', isKeyAudit = 'y', isZhongFang = 'y',"
                " isGiveItemAudit = 'y', ReCheckout = 'y', isAgioAudit = 'y', AgioRate = 0.7, "
                "UpLimit = 200"
                " WHERE OpLsh = :k"),
            {{QStringLiteral("k"), manager}});
}

// The front desk: the cover picture behind its work area and the pictures of its lock
// screen.
QByteArray frontDeskPicture(int width, int height, const QColor& from, const QColor& to,
                            const QString& title, const QString& line)
{
    // The module covers and the lock screen share this painter. Everything but the colours and
    // texts is worked out from width and height, so 1366 x 680 and 1280 x 720 come out with the
    // same layout.
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    // Faint rings around a point three quarters across. At 1366 x 680 the radii go 113, 249, 385
    // and so on up to 1337; the outer ones run off the picture and are clipped. The step is a
    // fifth of the height, so the height has to be at least 5 for the loop to advance.
    for (int r = height / 6; r < width; r += height / 5)
        p.drawEllipse(QPoint(width * 3 / 4, height / 2), r, r);
    p.setPen(Qt::white);
    // At 680 pixels high the title is 68 points and the line below it 28.
    QFont f(QStringLiteral("WenQuanYi Micro Hei"), height / 10, QFont::Bold);
    p.setFont(f);
    // Shortening the area by a fifth at the bottom puts the title's centre at y = 272 of 680, and
    // starting the second area a quarter down puts the other line at 425.
    p.drawText(img.rect().adjusted(0, 0, 0, -height / 5), Qt::AlignCenter, title);
    f.setPointSize(height / 24);
    f.setBold(false);
    p.setFont(f);
    p.drawText(img.rect().adjusted(0, height / 4, 0, 0), Qt::AlignCenter, line);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 88);
    return bytes;
}

// Works on the SN row alone, which has to exist already: an update that finds no row changes
// nothing and raises no error.
void addFrontDeskDemoRows(Db& db)
{
    // The shifts come with the static rows; the desk adds its cover picture.
    db.exec(QStringLiteral("UPDATE CY_Config SET SoftCoverImg = :img WHERE MokuanID = 'SN'"),
            {{QStringLiteral("img"),
              frontDeskPicture(1366, 680, QColor(0x12, 0x3d, 0x5e), QColor(0x2f, 0x8f, 0x9d),
                               QStringLiteral("总台服务"),
                               QStringLiteral("开牌 · 收银 · 会员 · 报表"))}});
}

// The ticket office: its cover picture, its shifts and a ticket seller who may sell,
// refund, run the takeaway and read the reports.
void addTicketOfficeDemoRows(Db& db, const QString& root, const QString& password,
                             const DemoDay& day)
{
    db.exec(QStringLiteral("UPDATE CY_Config SET SoftCoverImg = :img WHERE MokuanID = 'JSF'"),
            {{QStringLiteral("img"),
              frontDeskPicture(1366, 680, QColor(0x1e, 0x4d, 0x3a), QColor(0x3f, 0x9a, 0x7a),
                               QStringLiteral("门票销售"),
                               QStringLiteral("售票 · 退票 · 外卖 · 分析"))}});
    // The two shifts meet at both ends and so cover the whole day; the evening one wraps past
    // midnight, so 07:30 is still in it and 08:00 starts the day shift.
    const struct {
        const char *id, *name, *start, *end;
        int order;
    } shifts[] = {{"JSF080000", "白班", "08:00", "16:00", 1},
                  {"JSF160000", "晚班", "16:00", "08:00", 2}};
    for (const auto& s : shifts)
        db.exec(QStringLiteral("INSERT INTO Sys_BanCi (BanCiID, MokuanID, BanCiName, StartTime,"
                               " EndTime, ShowOrder) VALUES (:id, 'JSF', :n, :s, :e, :o)"),
                {{QStringLiteral("id"), QString::fromLatin1(s.id)},
                 {QStringLiteral("n"), QString::fromUtf8(s.name)},
                 {QStringLiteral("s"), QString::fromLatin1(s.start)},
                 {QStringLiteral("e"), QString::fromLatin1(s.end)},
                 {QStringLiteral("o"), s.order}});
    createOperator(db, {QStringLiteral("0006"),
                        QStringLiteral("孙售票"),
                        QStringLiteral("80000006"),
                        password,
                        root,
                        {5, 9, 12, 14, 80, 676, 904}});
    // The shifts have to be stored first: DemoDay::shift reads Sys_BanCi at each call and finds no
    // name for module JSF without them.
    addDoorTicketDemoRows(db, root, day);
    addTicketRefundDemoRows(db, root, day);
}

// The computer the demo is made on is a desk of its own: its bar sells the drinks the desk
// counter holds, so the cashier can order them at once.
void addThisMachineDemoRows(Db& db)
{
    // A computer name that cannot be read costs only this row: the function warns and returns, and
    // the branch load goes on.
    const QString machine = GetMachineName();
    if (machine.isEmpty()) {
        qWarning("the computer's name cannot be read; set up its bar in 本机参数");
        return;
    }
    // A computer that has a row already is moved to warehouse 002 and keeps its other columns, so
    // the demo's drinks can be sold there whatever was set before.
    db.exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID, "
                           "WarehouseName) VALUES (:p, 'SN', '002', '前台吧台') ON CONFLICT "
                           "(CurPosName, MokuanID) DO UPDATE SET WarehouseID = '002', "
                           "WarehouseName = '前台吧台'"),
            {{QStringLiteral("p"), machine}});
}

// Two spa queues of the three technicians, their rest room and one reservation for this
// evening; the roster load of the desk may have placed them already.
void addRotationDemoRows(Db& db, const DemoDay& day)
{
    db.exec(QStringLiteral("INSERT INTO SN_WaiterRoom (WaiterRoomID, WaiterRoomName) VALUES "
                           "('0001', '一楼技师房') ON CONFLICT (WaiterRoomID) DO NOTHING"));
    // A technician may stand in several queues, each with a place of its own: 2002 is second in
    // SNQ01 and first in SNQ02. The key is therefore queue and code together.
    const struct {
        const char *group, *code, *name, *sex, *lastShift;
        int order;
    } rows[] = {{"SNQ01", "2001", "张技师", "男", "轮钟", 1},
                {"SNQ01", "2002", "刘技师", "女", "点钟", 2},
                {"SNQ01", "2003", "黄技师", "女", "", 3},
                {"SNQ02", "2002", "刘技师", "女", "", 1},
                {"SNQ02", "2003", "黄技师", "女", "轮钟加钟", 2}};
    for (const auto& r : rows)
        db.exec(QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, "
                               "WaiterName, Sex, SvrOrder, OldSvrShift) VALUES (:g, :c, :n, :s, "
                               ":o, :os) ON CONFLICT (WaiterGroupID, WaiterCode) DO NOTHING"),
                {{QStringLiteral("g"), QString::fromUtf8(r.group)},
                 {QStringLiteral("c"), QString::fromUtf8(r.code)},
                 {QStringLiteral("n"), QString::fromUtf8(r.name)},
                 {QStringLiteral("s"), QString::fromUtf8(r.sex)},
                 {QStringLiteral("o"), r.order},
                 {QStringLiteral("os"), QString::fromUtf8(r.lastShift)}});
    // A VIP technician who pays a fee per clock from her shift card.
    db.exec(QStringLiteral("UPDATE HR_Employe SET isVipWaiter = 'y', ShiftCardMoney = 300, "
                           "VipWaiterTzFee = 20, VipWaiterJzFee = 10 WHERE EmployeSN = '2003'"));
    // The reservation is dated by the business date, not the calendar date, so a demo made at
    // 01:00 puts it on the day that opened the morning before. The technician is locked from
    // 19:30, half an hour before the guest is due.
    const QString today = day.businessText();
    db.exec(
        QStringLiteral("INSERT INTO SN_WaiterDaoPaiLog (OrderType, OrderTypeName, Status, "
                       "WaiterCode, WaiterName, MulWaiterCode, MulPersonNumber, ClientName, "
                       "Phone, ItemName, OrderDate, OrderTime, LockSvrDate, LockSvrTime, "
                       "CreateDate, Operator, MokuanID) VALUES ('CN', '场内', '0', '2001', "
                       "'2001', '2001', 1, '陈先生', '13800000001', '全身推拿', :od, '20:00', "
                       ":d, '19:30', :od, '李收银', 'SN')"),
        {{QStringLiteral("od"), today + QStringLiteral(" 20:00")}, {QStringLiteral("d"), today}});
}

// The boards' venue: two more spa queues, sixty technicians in the four queues (15 each,
// rostered for the morning shift, some in service with their running lines, locked,
// circled or reserved) and forty spa room-beds, some dirty, overnight, reserved or under
// repair.
void addBoardDemoRows(Db& db, const DemoDay& day)
{
    // Only SNQ03 and SNQ04 are added, though the loop below fills four queues; SNQ01 and SNQ02 are
    // taken as present.
    db.exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName, MokuanID, "
                           "GroupOrder) VALUES ('SNQ03', '足浴技师', 'SN', 3), ('SNQ04', "
                           "'SPA技师', 'SN', 4) ON CONFLICT (WaiterGroupID) DO NOTHING"));
    db.exec(QStringLiteral("INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName, ShowOrder, "
                           "MokuanID) VALUES ('R3', '二楼足浴厅', 13, 'SN') ON CONFLICT "
                           "(DiningRoomSN) DO NOTHING"));
    QList<QVariantList> rooms;
    // Rooms 201 to 236. Every third has three beds and the others two, and the last three, 234 to
    // 236, are marked n for isSNRoomBed.
    for (int i = 1; i <= 36; ++i)
        rooms << QVariantList{QString::number(200 + i), QStringLiteral("%1房").arg(200 + i),
                              QStringLiteral("R3"),     QStringLiteral("二楼足浴厅"),
                              QStringLiteral("SN"),     i % 3 == 0 ? 3 : 2,
                              i > 33 ? QStringLiteral("n") : QStringLiteral("y")};
    dbtool::insertRows(db, QStringLiteral("SN_RoomDetail"),
                       {QStringLiteral("RoomDetailSN"), QStringLiteral("RoomDetailName"),
                        QStringLiteral("DiningRoomSN"), QStringLiteral("DiningRoomName"),
                        QStringLiteral("MokuanID"), QStringLiteral("BedNumber"),
                        QStringLiteral("isSNRoomBed")},
                       rooms, QStringLiteral("ON CONFLICT (RoomDetailSN) DO NOTHING"));
    // Rooms 229 to 233 get fixed states. The technicians in service take rooms from 201 upwards,
    // four for each of the four queues and so up to 216, which keeps them out of these.
    const struct {
        const char *room, *status, *memo;
    } kept[] = {{"230", "88", ""},
                {"231", "88", ""},
                {"232", "99", "陈先生过夜"},
                {"233", "66", "空调维修"},
                {"229", "YD", "19:00 林女士"}};
    for (const auto& k : kept)
        db.exec(QStringLiteral("UPDATE SN_RoomDetail SET Status = :s, Memo = :m WHERE "
                               "RoomDetailSN = :r"),
                {{QStringLiteral("s"), QString::fromLatin1(k.status)},
                 {QStringLiteral("m"), QString::fromUtf8(k.memo)},
                 {QStringLiteral("r"), QString::fromLatin1(k.room)}});

    const char* surnames = "王李张刘陈杨赵黄周吴徐孙胡朱高林何郭马罗梁宋郑谢韩唐冯于董萧程曹袁邓许"
                           "傅沈曾彭吕苏卢蒋蔡贾丁魏薛叶阎余潘杜戴夏钟汪田任姜范方石";
    // As a QString the list is indexed by character, while in the UTF-8 text each of these takes
    // three bytes. The modulo in the loop starts the list again should it be shorter than the
    // sixty technicians.
    const QString names = QString::fromUtf8(surnames);
    const QTime now = day.made().time();
    const QString groups[] = {QStringLiteral("SNQ01"), QStringLiteral("SNQ02"),
                              QStringLiteral("SNQ03"), QStringLiteral("SNQ04")};
    // Counts the rooms handed out across all queues, so no two technicians with a room share one.
    int room = 0;
    // A table at a time, each in the order its rows were made.
    QList<QVariantList> staff, shifts, rotation, lines;
    // The index yields everything else: i = 16 is code 3017, in the second queue SNQ02 at place 2.
    // Each pass adds one row to the staff, shift and rotation lists, and one to the service lines
    // if the technician has a room.
    for (int i = 0; i < 60; ++i) {
        const QString code = QString::number(3001 + i);
        const QString group = groups[i / 15];
        const int place = i % 15 + 1;
        const QString sex = i % 3 == 0 ? QStringLiteral("男") : QStringLiteral("女");
        staff << QVariantList{code, names.mid(i % names.size(), 1) + QStringLiteral("技师"), sex,
                              QStringLiteral("y"), QStringLiteral("K") + code,
                              QStringLiteral("2024-01-02")};
        // The queue tables get the code in WaiterName as well, here and in the rotation rows.
        shifts << QVariantList{group, code, QStringLiteral("060000000"), code, sex, place,
                               QStringLiteral("n"), QStringLiteral("")};
        // Every fifth in service, and one of each other state per queue.
        int status = 0;
        QString shift = QStringLiteral("空闲"), time, svrRoom, hand, memo;
        // Turns place 15 into 0. The states below are picked by this number, so the fifteenth of
        // each queue matches none of them and stays idle.
        const int k = place % 15;
        // Places 2, 7 and 12. Place 7 gets a status of its own, 3, and each of the three gets a
        // different kind of turn, so every queue shows them all.
        if (k % 5 == 2) {
            status = k == 7 ? 3 : 1;
            shift = k == 7    ? QStringLiteral("点钟")
                    : k == 12 ? QStringLiteral("轮钟加钟")
                              : QStringLiteral("轮钟");
            // Starts are staggered by the index: i = 16 began 26 minutes before the demo was made
            // and, with an hour to run, has 34 left. When the day has only just begun, ago()
            // squeezes the starts together. Only the time of day is kept, and QTime wraps, so a
            // start at 23:30 ends at 00:30.
            const QTime start =
                day.ago(10 + i).time();
            // A fixed layout, as the service line below cuts it up again: five characters of
            // start, a dash, five of end.
            time = start.toString(QStringLiteral("HH:mm")) + u'-' +
                   start.addSecs(3600).toString(QStringLiteral("HH:mm"));
            svrRoom = QString::number(201 + room++);
            // Tag numbers are three digits made from the index, so i = 16 serves tag 026.
            hand = QStringLiteral("%1").arg(10 + i, 3, 10, QLatin1Char('0'));
            memo = QStringLiteral("足底按摩");
        } else if (k == 4) {
            // Place 4 has a room and a tag but takes the present time as its only time, so nothing
            // is left for the end time cut from it later.
            status = 55;
            shift = QStringLiteral("点钟");
            time = now.toString(QStringLiteral("HH:mm"));
            svrRoom = QString::number(201 + room++);
            hand = QStringLiteral("%1").arg(10 + i, 3, 10, QLatin1Char('0'));
            memo = QStringLiteral("全身推拿");
        } else if (k == 9) {
            // No room is set, so no service line is made for this place; the same holds for places
            // 11 and 14.
            status = 77;
            shift = QStringLiteral("圈牌");
            time = DemoDay::time(day.ago(30));
        } else if (k == 11) {
            // This time lies ahead: half an hour after the demo was made.
            status = 4;
            shift = QStringLiteral("场内倒牌");
            time = now.addSecs(1800).toString(QStringLiteral("HH:mm"));
        } else if (k == 14 && i / 15 == 3) {
            // Only the last queue has this state, so it falls on one technician, code 3059.
            status = 66;
            shift = QStringLiteral("停牌");
        }
        // The place fills both the present and the former order. The values must follow the column
        // list of the insert below; insertRows checks how many there are, not their order.
        rotation << QVariantList{group, code,  code, sex,     place, place, status,
                                 shift, time,  svrRoom, hand, memo,  QStringLiteral("早班")};
        // Places 2, 4, 7 and 12 of each queue have a room, which makes sixteen lines for sixty
        // technicians.
        if (svrRoom.isEmpty())
            continue;
        // The running service line that keeps him in service.
        const QString y = QStringLiteral("y"), n = QStringLiteral("n");
        // The key is built from the technician's code, such as DEMOBOARD3002. All the lines share
        // the party number DEMOBOARD, for which no tag is opened here. Start and end are cut from
        // the board's text, the first five characters and the five after the dash.
        lines << QVariantList{QStringLiteral("DEMOBOARD%1").arg(code),
                              QStringLiteral("DEMOBOARD"),
                              hand,
                              hand,
                              QStringLiteral("SN"),
                              DemoDay::date(day.made()),
                              time.left(5),
                              memo,
                              QStringLiteral("NOR"),
                              QStringLiteral("1"),
                              n,
                              n,
                              y,
                              y,
                              y,
                              svrRoom,
                              code,
                              shift,
                              time.left(5),
                              time.mid(6, 5)};
    }
    dbtool::insertRows(db, QStringLiteral("HR_Employe"),
                       {QStringLiteral("EmployeSN"), QStringLiteral("EmployeName"),
                        QStringLiteral("Sex"), QStringLiteral("isWaiter"),
                        QStringLiteral("ShiftCardCode"), QStringLiteral("WorkDate")},
                       staff, QStringLiteral("ON CONFLICT (EmployeSN) DO NOTHING"));
    dbtool::insertRows(db, QStringLiteral("SN_WaiterGroupBanCi"),
                       {QStringLiteral("WaiterGroupID"), QStringLiteral("WaiterCode"),
                        QStringLiteral("WaiterBanCiID"), QStringLiteral("WaiterName"),
                        QStringLiteral("Sex"), QStringLiteral("SvrOrder"),
                        QStringLiteral("isLuoPai"), QStringLiteral("WaiterMemo")},
                       shifts,
                       QStringLiteral("ON CONFLICT (WaiterGroupID, WaiterBanCiID, WaiterCode) "
                                      "DO NOTHING"));
    dbtool::insertRows(
        db, QStringLiteral("SN_WaiterGroupOrder"),
        {QStringLiteral("WaiterGroupID"), QStringLiteral("WaiterCode"), QStringLiteral("WaiterName"),
         QStringLiteral("Sex"), QStringLiteral("SvrOrder"), QStringLiteral("OldSvrOrder"),
         QStringLiteral("SvrStatus"), QStringLiteral("SvrShift"), QStringLiteral("SvrTime"),
         QStringLiteral("SvrRoomID"), QStringLiteral("SvrHandID"), QStringLiteral("Memo"),
         QStringLiteral("WaiterMemo")},
        rotation, QStringLiteral("ON CONFLICT (WaiterGroupID, WaiterCode) DO NOTHING"));
    dbtool::insertRows(
        db, QStringLiteral("CY_BuyDish"),
        {QStringLiteral("BuyItemLsh"), QStringLiteral("KTSN"), QStringLiteral("RoomDetailSN"),
         QStringLiteral("RoomDetailName"), QStringLiteral("MokuanID"),
         QStringLiteral("BuyDishDate"), QStringLiteral("BuyDishTime"), QStringLiteral("DishName"),
         QStringLiteral("DishTypeFlag"), QStringLiteral("Status"), QStringLiteral("isCancel"),
         QStringLiteral("isCheckOut"), QStringLiteral("isShiftRule"),
         QStringLiteral("isNeedWaiter"), QStringLiteral("isNeedRoom"), QStringLiteral("RoomID"),
         QStringLiteral("WaiterCode"), QStringLiteral("NowShift"), QStringLiteral("SvrStartTime"),
         QStringLiteral("SvrEndTime")},
        lines);
    // Two technicians on leave. The beds in use stay 0 here: the desk's check-in tests count
    // on a venue whose beds are all free.
    db.exec(
        QStringLiteral("UPDATE SN_WaiterGroupBanCi SET SvrStatus = 2 WHERE WaiterCode = '3015'"));
    // Codes 3015 and 3030 both hold place 15 of their queue, which the loop leaves idle, so nobody
    // with a running service is sent on leave. They are marked in the shift table only; their
    // rotation rows are written with status 0.
    db.exec(
        QStringLiteral("UPDATE SN_WaiterGroupBanCi SET SvrStatus = 5 WHERE WaiterCode = '3030'"));
}

// The admission ticket bound to every tag, two parties checked in this morning with
// their admission lines; the check-in page is left empty for the next guests.
void addCheckInDemoRows(Db& db, const DemoDay& day)
{
    // Applies to every tag, and has to come before the inserts below: they copy the bound item
    // from the tag into the opened row and then find the ticket's price through it.
    db.exec(QStringLiteral("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'MP001',"
                           " BindItemName = '成人门票', BindItemTypeFlag = 'NOR'"));
    // Numbers drawn from the shared counters, so the desk's next check-in of the day follows.
    const QString party1 = nextSerial(db, QStringLiteral("KP"), day.made().date(), 5);
    // One number per party, drawn before the loop, so that all its tags share it. The calendar
    // date of making is used, as the check-ins themselves lie on that date even after midnight.
    const QString party2 = nextSerial(db, QStringLiteral("KP"), day.made().date(), 5);
    // Party 1 holds three tags and party 2 two, opened 150 and 95 minutes before the making. Other
    // loaders place their rows after these times, for example a timed room at 120 minutes, so
    // shortening them would put orders before the check-in.
    const struct {
        const char *tag, *party, *status;
        int minutesAgo;
        const char *guest, *kind;
    } tags[] = {
        {"001", "1", "3", 150, "陈先生", "SK"}, {"002", "1", "3", 150, "陈太太", "SK"},
        {"003", "1", "3", 150, "", "SK"},       {"121", "2", "3", 95, "林女士", "TT"},
        {"122", "2", "3", 95, "", "TT"}};
    int n = 0;
    for (const auto& t : tags) {
        const bool open = qstrcmp(t.status, "3") == 0;
        const QDateTime opened = day.ago(t.minutesAgo);
        // Eight letters and a number padded to 24 digits give 32 characters, just the width the
        // cast in the order insert allows; a longer prefix would not fit.
        const QString yksn = open ? QStringLiteral("DEMOOPEN%1").arg(++n, 24, 10, QLatin1Char('0'))
                                  : nextSerial(db, QStringLiteral("LS"), day.made().date(), 4);
        const QString ktsn = !open ? yksn : qstrcmp(t.party, "1") == 0 ? party1 : party2;
        // Two dates are kept apart: d is the calendar date of the check-in and bd the business
        // date it counts towards. With a day that starts at 06:00 and a demo made at 01:00, bd is
        // the day before.
        const Params p{{QStringLiteral("k"), ktsn},
                       {QStringLiteral("y"), yksn},
                       {QStringLiteral("t"), QString::fromLatin1(t.tag)},
                       {QStringLiteral("s"), QString::fromLatin1(t.status)},
                       {QStringLiteral("d"), DemoDay::date(opened)},
                       {QStringLiteral("bd"), day.businessText()},
                       {QStringLiteral("tm"), DemoDay::time(opened)},
                       {QStringLiteral("sh"), day.shift(QStringLiteral("SN"), opened)},
                       {QStringLiteral("g"), QString::fromUtf8(t.guest)},
                       {QStringLiteral("kind"), QString::fromLatin1(t.kind)}};
        // The row is built from the tag's own record, so its name, card code and bound item come
        // along. A tag number that is not in SN_handBrand inserts nothing and raises no error.
        db.exec(
            QStringLiteral(
                "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, HandCardCode,"
                " DiningRoomSN, HandSex, Status, OpenDate, OpenTime, OrderDay, OrderTime, RealDate,"
                " CheckoutDate, RiceMarketName, Operator, OpenRoomer, Linkman, isInphase, "
                "isBindItem,"
                " BindItemID, BindItemName, BindItemTypeFlag, HotelID, CurPosName)"
                " SELECT :k, :y, handBrandSN, handBrandName, HandCardCode, HandTypeID, HandSex, :s,"
                " :d, :tm, :d, :tm, :d, :bd, :sh, '李收银', '李收银', :g, :kind, isBindItem,"
                " BindItemID, BindItemName, BindItemTypeFlag, '', 'DESK1' FROM SN_handBrand"
                " WHERE handBrandSN = :t"),
            p);
        if (!open)
            continue;
        // Reads back the row just inserted, so party, shift and times are the same in both. The
        // joins need the bound item to exist and to have a price for module SN; otherwise the tag
        // stays open without an admission line. The opened row's number doubles as the line's key,
        // which works because each tag gets a single line here.
        db.exec(
            QStringLiteral(
                "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, RoomDetailName,"
                " DiningRoomSN, RiceMarketName, CurPosName, CheckoutDate, BusinessDate, DishSN,"
                " DishName, DishTypeSN, DishTypeName, UnitID, Price, AgioRate, Number, "
                "DishTypeFlag,"
                " MokuanID, Operator, Status, BuyDishDate, BuyDishTime, WaiterPzTime, SvrStartTime,"
                " SvrEndTime)"
                " SELECT CAST(:y AS VARCHAR(32)), O.KTSN, O.YKSN, O.RoomDetailSN, "
                "O.RoomDetailName, O.DiningRoomSN,"
                " O.RiceMarketName, O.CurPosName, O.CheckoutDate, O.CheckoutDate, D.DishSN, D.DishName,"
                " D.DishTypeSN, D.DishTypeName, D.UnitID, M.Price, 1, 1, 'NOR', 'SN', '李收银', "
                "'1',"
                " O.OpenDate, O.OpenTime, O.OpenTime, '', '' FROM CY_OpenDisk O"
                " JOIN CY_DishDetail D ON D.DishSN = O.BindItemID"
                " JOIN CY_DishDetailOfMokuanID M ON M.DishSN = D.DishSN AND M.MokuanID = 'SN'"
                " WHERE O.YKSN = :y"),
            {{QStringLiteral("y"), yksn}});
    }
}

// The rights are attached by looking the cashier's account up by staff number 0002, so the
// operator has to be created first; without it these statements insert nothing. The deposit at the
// end needs tag 121 open, so addCheckInDemoRows has to run before this. Its party number fills the
// settlement number CKSN as well.
void addCashierDemoRows(Db& db)
{
    // The cashier works the whole desk page: joins and splits, transfers, empty tags, leave
    // words, the abnormal unlock, tips and prices.
    for (int right : {27, 29, 37, 270, 519, 706, 907})
        db.exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) SELECT"
                               " CAST(:sn AS VARCHAR(32)), OpLsh, CAST(:m AS INTEGER)"
                               " FROM Sys_Account WHERE EmployeSN = '0002'"),
                {{QStringLiteral("sn"), QStringLiteral("DEMOCASHIER%1").arg(right)},
                 {QStringLiteral("m"), right}});
    // The group of tag 121 paid a deposit at check-in, so the transfer dialogs have one to move.
    db.exec(QStringLiteral(
        "INSERT INTO CY_CheckOutDetail (CheckOutDetailID, MokuanID, RoomDetailSN, KTSN, CKSN,"
        " Operator, CheckTypeID, CheckTypeName, ToRmbRate, RealMoney, YSDH, CheckDate,"
        " CheckoutTime, RiceMarketName, CurPosName, Memo) SELECT 'DEMODEPOSIT121', 'SN',"
        " RoomDetailSN, KTSN, KTSN, '李收银', 'XianJin', '现金', 1, 300, 'YS0001', CheckoutDate,"
        " RealDate || ' ' || OpenTime, RiceMarketName, 'DESK1', '押金' FROM CY_OpenDisk"
        " WHERE RoomDetailSN = '121' AND Status = '3'"));
}

// Both statements select open tags of the first party, so they have to run after
// addCheckInDemoRows, and before addDeskAuditDemoRows, which takes tag 003 out of status 3. The
// first joins tags 002 and 001 through their shared party number: with different parties the join
// is empty and no leave word is written.
void addSettlementDemoRows(Db& db, const DemoDay& day)
{
    // Party one: tag 002 leaves words that tag 001 pays, and tag 003 sits in the tea room
    // with its clock running, so the checkout bills time and shows the note.
    db.exec(QStringLiteral(
        "INSERT INTO SN_HandLeaveWordLog (LeaveWordID, HandBrandSN, AimHandBrandSN, KTSN, AimKTSN,"
        " YKSN, AimYKSN, LeaveWordLog, ClientName, Operator, CreateDate, CreateTime, CheckOperator,"
        " isCheckout, isCancel, MokuanID, isBackup, isTransfer) SELECT 'DEMOLEAVEWORD1', L.RoomDetailSN,"
        " A.RoomDetailSN, L.KTSN, '', L.YKSN, A.YKSN, '002留给001买单(李收银 ' || SUBSTR(L.RealDate, 6, 5)"
        " || ' ' || CAST(:t AS VARCHAR(5)) || ')', L.Linkman, '李收银', L.RealDate, :t, '', 'n', 'n',"
        " 'SN', 'n', 'n' FROM CY_OpenDisk L JOIN CY_OpenDisk A ON A.KTSN = L.KTSN AND"
        " A.RoomDetailSN = '001' WHERE L.RoomDetailSN = '002' AND L.Status = '3'"),
        {{QStringLiteral("t"), DemoDay::time(day.ago(110))}});
    // Room time priced at 60 an hour, started 120 minutes before the making and so after the tag's
    // check-in at 150. The end time is left empty, which marks the clock as still running.
    db.exec(QStringLiteral(
        "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, RoomDetailName, DiningRoomSN,"
        " RiceMarketName, CurPosName, CheckoutDate, BusinessDate, DishSN, DishName, DishTypeSN,"
        " DishTypeName, UnitID, Price, AgioRate, Number, DishTypeFlag, isMulPrice, MokuanID, Operator,"
        " Status, BuyDishDate, BuyDishTime, SvrStartTime, SvrEndTime, ParentBuyItemSN, isTime)"
        " SELECT 'DEMOTIMEDLINE003', O.KTSN, O.YKSN, O.RoomDetailSN, O.RoomDetailName, O.DiningRoomSN,"
        " O.RiceMarketName, O.CurPosName, O.OpenDate, O.OpenDate, 'QP001', '雅致茶室', 'TIM',"
        " '计时计价类', '小时', 60, 1, 1, 'TIM', 't', 'SN', '李收银', '77', O.OpenDate, :t,"
        " :t, '', '', 'y' FROM CY_OpenDisk O WHERE O.RoomDetailSN = '003' AND O.Status = '3'"),
        {{QStringLiteral("t"), DemoDay::time(day.ago(120))}});
}

// A loan is inserted by selecting its tag's open row, so this has to follow addCheckInDemoRows.
// The luggage rows name their tags as plain text and do not need them open.
void addConciergeDemoRows(Db& db, const DemoDay& day)
{
    // The cashier keeps the concierge's registers too.
    for (int right : {31, 41, 42})
        db.exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) SELECT"
                               " CAST(:sn AS VARCHAR(32)), OpLsh, CAST(:m AS INTEGER)"
                               " FROM Sys_Account WHERE EmployeSN = '0002'"),
                {{QStringLiteral("sn"), QStringLiteral("DEMOCONCIERGE%1").arg(right)},
                 {QStringLiteral("m"), right}});
    // Ticket numbers and stored moments join this date with a time from ago(), which falls on the
    // date of making, so date and time fit together after midnight too.
    const QDate made = day.made().date();
    const QString d = DemoDay::date(day.made());
    const QString yymmdd = made.toString(QStringLiteral("yyMMdd"));
    const QString ymd = made.toString(QStringLiteral("yyyyMMdd"));
    const struct {
        const char *seconds, *status, *label, *tag, *guest, *place;
        int inAgo, outAgo; // minutes before the demo was made; out 0: still kept
        int bags, parcels;
    } tickets[] = {{"05", "JC", "A01", "001", "陈先生", "行李柜1号", 148, 0, 1, 0},
                   {"30", "JC", "A02", "121", "林女士", "行李柜2号", 92, 0, 0, 2},
                   {"00", "QH", "A03", "018", "周先生", "行李柜3号", 175, 105, 1, 1}};
    // The ticket number is the day and the time it was written.
    auto number = [](const QString& hhmm, const char* ss) {
        // Drops the colon and appends fixed digits: 10:42 with 05 gives 104205, and behind the
        // date 240310 the ticket number 240310104205. The appended digits differ from row to row
        // within each register, so numbers stay apart even when a demo made early in the day
        // squeezes the times into one minute.
        return QString(hhmm).remove(u':') + QString::fromLatin1(ss);
    };
    for (const auto& t : tickets) {
        const QString in = DemoDay::time(day.ago(t.inAgo));
        // An outAgo of 0 means the luggage is still here, and the collection columns then get
        // empty text.
        const bool out = t.outAgo > 0;
        db.exec(QStringLiteral(
                    "INSERT INTO KF_WpJiCun (JcDhID, Status, JcLabel, RoomID, GKTSN, ClientName,"
                    " CunFangWz, PxJs, BgJs, ZdJs, InOperator, InCreater, InDateTime, OutOperator,"
                    " OutCreater, OutDateTime) VALUES (:no, :s, :l, :tag, 'Bam', :g, :p, :b, :pc,"
                    " :z, '李收银', '李收银', :in, :oo, :oc, :out)"),
                {{QStringLiteral("no"), yymmdd + number(in, t.seconds)},
                 {QStringLiteral("s"), QString::fromLatin1(t.status)},
                 {QStringLiteral("l"), QString::fromLatin1(t.label)},
                 {QStringLiteral("tag"), QString::fromLatin1(t.tag)},
                 {QStringLiteral("g"), QString::fromUtf8(t.guest)},
                 {QStringLiteral("p"), QString::fromUtf8(t.place)},
                 {QStringLiteral("b"), t.bags},
                 {QStringLiteral("pc"), t.parcels},
                 {QStringLiteral("z"), t.bags + t.parcels},
                 {QStringLiteral("in"), d + u' ' + in},
                 {QStringLiteral("oo"), out ? QStringLiteral("李收银") : QStringLiteral("")},
                 {QStringLiteral("oc"), out ? QStringLiteral("李收银") : QStringLiteral("")},
                 {QStringLiteral("out"), out ? d + u' ' + DemoDay::time(day.ago(t.outAgo)) : QStringLiteral("")}});
    }
    // Each loan starts at least five minutes after its tag's check-in: 145 and 140 against 150,
    // and 90 against 95. The five-digit endings make a 17-digit number with the eight-digit date
    // and the four digits of the time.
    const struct {
        const char *seconds, *status, *label, *tag, *goods, *fee;
        int ago;
    } loans[] = {{"00000", "OUT", "Y01", "001", "泳衣", "10", 145},
                 {"00001", "OUT", "C01", "002", "手机充电器", "5", 140},
                 {"00002", "IN", "Y02", "121", "泳衣", "10", 90}};
    for (const auto& l : loans) {
        const QString at = DemoDay::time(day.ago(l.ago));
        // The party number comes from the open tag, so a loan to a closed tag is not written.
        // Bound values in the select list are cast to give them a definite type there; the moment
        // needs just the 16 characters of yyyy-MM-dd HH:mm.
        db.exec(QStringLiteral(
                    "INSERT INTO KF_FwWpInOut (JcDh, Status, BiaoQianLabel, RoomID, KTSN, GKTSN,"
                    " GoodsName, WpJiaZhi, ZhuJieFY, OutAuditor, OutOperator, OutCreateDate)"
                    " SELECT CAST(:no AS VARCHAR(32)), CAST(:s AS VARCHAR(3)), CAST(:l AS VARCHAR(50)),"
                    " RoomDetailSN, KTSN, 'Bam', CAST(:g AS VARCHAR(100)), 100,"
                    " CAST(:fee AS NUMERIC(18,4)), '李收银', '李收银', CAST(:t AS VARCHAR(16))"
                    " FROM CY_OpenDisk WHERE RoomDetailSN = :tag AND Status = '3'"),
                {{QStringLiteral("no"), ymd + number(at, l.seconds)},
                 {QStringLiteral("s"), QString::fromLatin1(l.status)},
                 {QStringLiteral("l"), QString::fromLatin1(l.label)},
                 {QStringLiteral("tag"), QString::fromLatin1(l.tag)},
                 {QStringLiteral("g"), QString::fromUtf8(l.goods)},
                 {QStringLiteral("fee"), QString::fromLatin1(l.fee)},
                 {QStringLiteral("t"), d + u' ' + at}});
    }
    // These belong to the script of the day rather than to the open floor, so they come from at():
    // in a demo made late in the evening they stand at 08:35 and 10:30, and in an earlier one they
    // are drawn towards the day's start.
    const QDateTime found = day.at(QStringLiteral("08:35"));
    const QDateTime lost = day.at(QStringLiteral("10:30"));
    // The 01 and 02 at the end of the patterns are no format letters and pass into the number as
    // they stand: 08:35 on 2024-03-10 gives Bam240310083501. One statement writes a found and a
    // lost article; columns that do not apply to one of them get empty text.
    db.exec(QStringLiteral(
                "INSERT INTO KF_FwLostProperty (SWDH, SwLxID, Status, SwTitle, SwMemo, SwAdress,"
                " SwGuJia, SwOperator, LxPhone, JdDateTime, JdOperator, BaoGuanQx, CreateDate,"
                " Operator) VALUES (:a, 'JD', 'DJ', '黑色钱包', '内有会员卡两张', '二楼休息大厅', 200,"
                " '', '', :jd, '保洁王阿姨', :keep, :jd2, '李收银'), (:b, 'SW', 'DJ', '金项链',"
                " '细链带心形吊坠', '女宾淋浴区', 3000, '林女士', '13800001234', '', '', '', :cd,"
                " '李收银')"),
            // Their seconds tell them apart: made just after the day began, both fall in its
            // first minute.
            {{QStringLiteral("a"), QStringLiteral("Bam") + found.toString(QStringLiteral("yyMMddHHmm01"))},
             {QStringLiteral("b"), QStringLiteral("Bam") + lost.toString(QStringLiteral("yyMMddHHmm02"))},
             {QStringLiteral("jd"), found.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
             {QStringLiteral("jd2"), found.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
             {QStringLiteral("cd"), lost.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
             {QStringLiteral("keep"), day.business().addDays(30).toString(QStringLiteral("yyyy-MM-dd"))}});
    // Calendar date, time and shift all come from this one moment, while CheckoutDate takes the
    // business date.
    const QDateTime takeOut = day.at(QStringLiteral("11:00"));
    db.exec(QStringLiteral(
                "INSERT INTO CY_OpenXFK (OpLsh, KTSN, HandCode, MokuanID, HandTypeID, DepositMoney,"
                " CheckTypeID, CheckTypeName, ToRmbRate, Operator, CreateDate, CreateTime,"
                " OpenDate, CheckoutDate, BanCiName, CurPosName, Memo) VALUES ('DEMOTAKEOUT1',"
                " '110000000', '张经理', 'SN', 'QTKD', 500, 'XianJin', '现金', 1, '李收银', :d,"
                " :t, :d2, :d3, :sh, 'DESK1', '备用金上交')"),
            {{QStringLiteral("d"), DemoDay::date(takeOut)},
             {QStringLiteral("t"), DemoDay::time(takeOut)},
             {QStringLiteral("d2"), DemoDay::date(takeOut)},
             {QStringLiteral("d3"), day.businessText()},
             {QStringLiteral("sh"), day.shift(QStringLiteral("SN"), takeOut)}});
}

void writeLockScreenPictures(const QString& dir)
{
    const QString folder = QDir(dir).filePath(QStringLiteral("公司广告"));
    QDir().mkpath(folder);
    const struct {
        const char* file;
        QColor from, to;
        const char* title;
        const char* line;
    } pictures[] = {
        {"spring.jpg", QColor(0x0f, 0x4c, 0x5c), QColor(0x5f, 0xb4, 0x9c), "温泉养生",
         "四季恒温 · 天然矿泉"},
        {"spa.jpg", QColor(0x5c, 0x2a, 0x4c), QColor(0xd4, 0x8a, 0x6a), "水疗 SPA",
         "会员尊享 八折优惠"},
        {"tea.jpg", QColor(0x3a, 0x2f, 0x12), QColor(0xb8, 0x96, 0x3c), "茶艺休闲",
         "品茗 · 棋牌 · 自助餐"},
    };
    for (const auto& pic : pictures) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(pic.file)));
        // The test for an existing file comes first, because opening for writing would empty it.
        // Pictures already there under these names therefore survive a second run, and one that
        // cannot be opened is passed over without a message.
        if (f.exists() || !f.open(QIODevice::WriteOnly))
            continue;
        f.write(frontDeskPicture(1280, 720, pic.from, pic.to, QString::fromUtf8(pic.title),
                                 QString::fromUtf8(pic.line)));
    }
}

} // namespace

// Payment kinds a living venue takes (bank card, a foreign currency, kinds a deposit never
// takes), their groups, the discount cards and points brackets of the desk, passwords,
// a fingerprint and an attached card on the member cards, a guest-room pre-authorisation.
void addCheckoutDemoRows(Db& branch, Db& headOffice, const QString& root)
{
    {
        // The inner block ends the branch transaction before the head office one begins. The two
        // databases are committed separately, so a failure in the second half leaves the branch's
        // payment kinds in place.
        Db::Transaction tx(branch);
        // Numbers start again at 01 for each type, so a row is identified by type and number
        // together. The payment kinds below refer to the JZLX numbers 01 to 04.
        const char* const groups[][3] = {{"JZLX", "01", "现金类"}, {"JZLX", "02", "银行卡类"},
                                         {"JZLX", "03", "外币类"}, {"JZLX", "04", "内部结算"},
                                         {"ZJLB", "01", "身份证"}, {"ZJLB", "02", "护照"},
                                         {"ZJLB", "03", "驾驶证"}};
        for (const auto& g : groups)
            branch.exec(QStringLiteral("INSERT INTO KF_OtherDetail (ItemTypeID, ItemID, ItemName) "
                                       "VALUES (:t, :i, :n)"),
                        {{QStringLiteral("t"), QString::fromLatin1(g[0])},
                         {QStringLiteral("i"), QString::fromLatin1(g[1])},
                         {QStringLiteral("n"), QString::fromUtf8(g[2])}});
        // Kinds that are in the table already are only put into their groups; a name that is not
        // there is passed over. The new kinds below bring their group with them.
        branch.exec(QStringLiteral("UPDATE CW_CheckoutType SET CheckGroupID = '01' WHERE "
                                   "CheckTypeID IN ('XianJin', 'IdCard', 'JiCiCard')"));
        branch.exec(QStringLiteral("UPDATE CW_CheckoutType SET CheckGroupID = '02' WHERE "
                                   "CheckTypeID IN ('ShuaKa', 'WaiBiShuaKa')"));
        branch.exec(QStringLiteral("UPDATE CW_CheckoutType SET CheckGroupID = '04' WHERE "
                                   "CheckTypeID IN ('GuaZhang', 'QianDan', 'PaoDan', 'JinLiCan')"));
        // The rate turns an amount in the kind's currency into the venue's: 100 at 6.5 are 650, as
        // the dollar bill of addDeskAuditDemoRows has it. That bill writes kind, name and rate out
        // again, so a new rate has to be entered there too.
        const struct {
            const char *id, *name, *group, *system;
            int order;
            const char *rate, *bank, *deposit, *waibi;
        } kinds[] = {
            {"YinLian", "银联卡", "02", "n", 10, "1", "y", "y", "n"},
            {"MeiYuan", "美元", "03", "n", 11, "6.5", "n", "y", "y"},
            {"GangBi", "港币", "03", "n", 12, "0.9", "n", "y", "y"},
            {"EmployeXF", "员工消费", "04", "y", 13, "1", "n", "y", "n"},
            {"TP0001", "温泉套票", "01", "P1", 14, "1", "n", "y", "n"},
        };
        for (const auto& k : kinds)
            branch.exec(QStringLiteral("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, "
                                       "CheckGroupID, IsSystem, ShowOrder, ToRmbRate, isBankCard, "
                                       "isDeposit, isWaiBi, MokuanID) VALUES (:id, :n, :g, :s, "
                                       ":o, :r, :b, :d, :w, 'Bam')"),
                        {{QStringLiteral("id"), QString::fromLatin1(k.id)},
                         {QStringLiteral("n"), QString::fromUtf8(k.name)},
                         {QStringLiteral("g"), QString::fromLatin1(k.group)},
                         {QStringLiteral("s"), QString::fromLatin1(k.system)},
                         {QStringLiteral("o"), k.order},
                         {QStringLiteral("r"), QString::fromLatin1(k.rate)},
                         {QStringLiteral("b"), QString::fromLatin1(k.bank)},
                         {QStringLiteral("d"), QString::fromLatin1(k.deposit)},
                         {QStringLiteral("w"), QString::fromLatin1(k.waibi)}});
        branch.exec(QStringLiteral("INSERT INTO HY_YHK (YHKID, YHKName, AgioRate, MokuanID, HotelID) "
                                   "VALUES ('SYS0001', '传单优惠卡', 0.88, 'SN', :h)"),
                    {{QStringLiteral("h"), root}});
        branch.exec(QStringLiteral("INSERT INTO HY_YHK (YHKID, YHKName, AgioRate, MokuanID, HotelID) "
                                   "VALUES ('SYS0002', '合作单位优惠卡', 0.8, 'SN', :h)"),
                    {{QStringLiteral("h"), root}});
        // Each band starts where the one before ends, at 180 and then at 360, so no gap lies
        // between them; the last reaches 100000.
        const char* const bands[][4] = {{"SYS0001", "0", "180", "1"},
                                        {"SYS0002", "180", "360", "3"},
                                        {"SYS0003", "360", "100000", "6"}};
        for (const auto& b : bands)
            branch.exec(QStringLiteral("INSERT INTO HY_JiFen (JiFenID, XfDownLimit, XfUpLimit, "
                                       "JiFen, HotelID) VALUES (:i, :lo, :hi, :p, :h)"),
                        {{QStringLiteral("i"), QString::fromLatin1(b[0])},
                         {QStringLiteral("lo"), QString::fromLatin1(b[1])},
                         {QStringLiteral("hi"), QString::fromLatin1(b[2])},
                         {QStringLiteral("p"), QString::fromLatin1(b[3])},
                         {QStringLiteral("h"), root}});
        // The hold names member card 8000001, which addMemberCardDemoRows stores in the head
        // office; nothing but this number links the row here to the card there.
        branch.exec(QStringLiteral("INSERT INTO KF_OpenAccredit (AccreditID, YuShouQuan, "
                                   "CheckModeID, BankCardCode, Amount) VALUES "
                                   "('DEMOACCREDIT0001', 'y', 'HY', '8000001', 200)"));
        tx.commit();
    }
    Db::Transaction tx(headOffice);
    // Card password 123456 on the demo cards; the first member also pays by fingerprint.
    const QString pw = passwords::hash(QStringLiteral("123456"));
    // Without a WHERE, every member card stored by now gets the password and the later end date,
    // whichever loader added it. Cards added after this step are not reached. One hash is computed
    // and shared by the cards of all the tables below.
    headOffice.exec(QStringLiteral("UPDATE HY_Member SET MemberPassword = :p, EndDate = "
                                   "'2030-12-31', isQianZhangXiaoFei = '否'"),
                    {{QStringLiteral("p"), pw}});
    // The template is made from the text F001, the same name writeDemoDeviceFiles puts on the
    // simulated fingerprint reader, so that finger belongs to this card.
    headOffice.exec(QStringLiteral("UPDATE HY_Member SET ZkZhiWenOne = :f WHERE MemberID = '8000001'"),
                    {{QStringLiteral("f"), SimulatedFingerprint::templateOf(QStringLiteral("F001"))}});
    headOffice.exec(QStringLiteral("UPDATE HY_JFAgioCardDetail SET CardPassword = :p, EndDate = "
                                   "'2030-12-31'"),
                    {{QStringLiteral("p"), pw}});
    headOffice.exec(QStringLiteral("UPDATE HY_JiCiCardDetail SET CardPassword = :p, EndDate = "
                                   "'2030-12-31'"),
                    {{QStringLiteral("p"), pw}});
    headOffice.exec(QStringLiteral("UPDATE HY_Member SET SNRate = 0.85 WHERE MemberID = '8000001'"));
    // The attached card hangs on 8000001 through SupCardCode and gets the same password as its
    // main card.
    headOffice.exec(
        QStringLiteral("INSERT INTO HY_AttachCard (CardCode, CardName, ClientName, Password, "
                       "CardTypeID, SupCardCode, CardMode, isBlankOut, CreateDate, EndDate, "
                       "HotelID) VALUES ('8010001', 'A0001-1', '林小雅', :p, 'VIP', '8000001', "
                       "'IdCard', 'n', '2024-03-01', '2030-12-31', :h)"),
        {{QStringLiteral("p"), pw}, {QStringLiteral("h"), root}});
    tx.commit();
}

// The desk's audit: bills settled on the business day in two shifts and two currencies
// (one of them settled twice); an emptied tag of the first party; a party of its own with a
// given-away, a cancelled and a running timed line; a cancelled tag, key operations and
// card top-ups.
void addDeskAuditDemoRows(Db& branch, Db& headOffice, const QString& root, const DemoDay& demo)
{
    // Two dates run through this function. The settled bills use the business date, also for their
    // serial numbers, while the open party further down uses the calendar date of making; the two
    // differ for a demo made after midnight and before the day's start.
    const QDate business = demo.business();
    const QString day = demo.businessText();
    {
        Db::Transaction tx(branch);
        // Within a bill, real is sum less agio, 398 - 39.8 = 358.2, and paid is in the currency of
        // the payment: 100 at a rate of 6.5 settle 650. The second bill is marked as settled
        // twice, which also brings the log entry at the end of the loop.
        const struct {
            const char *tag, *time, *cashier;
            int times;
            const char *sum, *agio, *real, *fee, *invoice, *kind, *kindName, *rate, *paid;
        } bills[] = {
            {"061", "10:20", "李收银", 1, "268", "0", "268", "0", "268", "XianJin", "现金", "1", "268"},
            {"062", "11:45", "李收银", 2, "398", "39.8", "358.2", "20", "0", "YinLian", "银联卡", "1", "358.2"},
            {"063", "15:10", "李收银", 1, "650", "0", "650", "0", "0", "MeiYuan", "美元", "6.5", "100"},
        };
        for (const auto& b : bills) {
            const QString ktsn = nextSerial(branch, QStringLiteral("KP"), business, 5);
            const QString cksn = nextSerial(branch, QStringLiteral("SN"), business, 5);
            const QString tag = QString::fromLatin1(b.tag);
            const QDateTime paid = demo.at(QString::fromLatin1(b.time));
            // One set of values serves all the inserts of a bill, and each statement names the
            // ones it needs. The value y, such as DEMOAUDIT061, is the key in several tables at
            // once: the opened tag, the order line, the payment and the log. The entry at 09:30
            // lies before the first payment at 10:20, and the log's 11:40 just before the second
            // bill's 11:45.
            const Params p{{QStringLiteral("k"), ktsn},
                           {QStringLiteral("c"), cksn},
                           {QStringLiteral("t"), tag},
                           {QStringLiteral("y"), QStringLiteral("DEMOAUDIT") + tag},
                           {QStringLiteral("d"), day},
                           {QStringLiteral("s"), demo.shift(QStringLiteral("SN"), paid)},
                           {QStringLiteral("tm"), DemoDay::time(paid)},
                           {QStringLiteral("in"), DemoDay::time(demo.at(QStringLiteral("09:30")))},
                           {QStringLiteral("re"), DemoDay::time(demo.at(QStringLiteral("11:40")))},
                           {QStringLiteral("op"), QString::fromUtf8(b.cashier)},
                           {QStringLiteral("n"), b.times},
                           {QStringLiteral("sum"), QString::fromLatin1(b.sum)},
                           {QStringLiteral("agio"), QString::fromLatin1(b.agio)},
                           {QStringLiteral("real"), QString::fromLatin1(b.real)},
                           {QStringLiteral("fee"), QString::fromLatin1(b.fee)},
                           {QStringLiteral("inv"), QString::fromLatin1(b.invoice)},
                           {QStringLiteral("kind"), QString::fromLatin1(b.kind)},
                           {QStringLiteral("kn"), QString::fromUtf8(b.kindName)},
                           {QStringLiteral("rate"), QString::fromLatin1(b.rate)},
                           {QStringLiteral("paid"), QString::fromLatin1(b.paid)},
                           {QStringLiteral("h"), root}};
            branch.exec(QStringLiteral(
                            "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, "
                            "Status, OpenDate, OpenTime, RealDate, CheckoutDate, RiceMarketName, "
                            "Operator, isCheckout, MokuanID, CurPosName, HotelID) VALUES (:k, :y, "
                            ":t, :t, '4', :d, :in, :d, :d, :s, :op, 'y', 'SN', 'DESK1', :h)"),
                        p);
            // A single admission line carries the whole sum at quantity 1 and rate 1, so the line
            // total equals the bill's sum before the discount.
            branch.exec(QStringLiteral(
                            "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                            "RoomDetailName, DishSN, DishName, UnitID, Number, Price, AgioRate, "
                            "DishTypeFlag, MokuanID, Operator, Status, BuyDishDate, BuyDishTime, "
                            "CheckoutDate, RiceMarketName, isCheckOut, CurPosName, HotelID) VALUES "
                            "(:y, :k, :y, :t, :t, 'MP001', '成人门票', '位', 1, :sum, 1, 'NOR', "
                            "'SN', :op, '1', :d, :in, :d, :s, 'y', 'DESK1', :h)"),
                        p);
            branch.exec(QStringLiteral(
                            "INSERT INTO CY_CheckOut (CKSN, KTSN, RiceMarketName, RoomDetailSN, "
                            "RoomDetailName, DishCardSn, OpenDeskTime, ItemMoney, SumMoney, "
                            "AgioZsSumMoney, RealMoney, FeeMoney, InvoiceMoney, CheckOutTimes, "
                            "isCheckOut, CheckTypeName, MokuanID, HotelID, PersonNumber, "
                            "XFDateTime, CheckoutDate, CheckoutTime, CurPosName, Operator) VALUES "
                            "(:c, :k, :s, :t, :t, :t, CAST(:d AS VARCHAR(10)) || ' ' || CAST(:in AS VARCHAR(5)), :sum, :sum, :agio, :real, "
                            ":fee, :inv, :n, 'y', :kn, 'SN', :h, 1, :d, :d, :tm, 'DESK1', :op)"),
                        p);
            // The payment keeps the amount as it was paid, with its rate: for the third bill 100
            // and 6.5, against a RealMoney of 650 in CY_CheckOut. The bill's number fills YSDH
            // too.
            branch.exec(QStringLiteral(
                            "INSERT INTO CY_CheckOutDetail (CheckOutDetailID, HotelID, MokuanID, "
                            "RoomDetailSN, KTSN, CKSN, Operator, CheckTypeID, CheckTypeName, "
                            "ToRmbRate, RealMoney, YSDH, CheckDate, CheckoutTime, RiceMarketName, "
                            "CurPosName) VALUES (:y, :h, 'SN', :t, :k, :c, :op, :kind, :kn, :rate, "
                            ":paid, :c, :d, CAST(:d AS VARCHAR(10)) || ' ' || CAST(:tm AS VARCHAR(5)), :s, 'DESK1')"),
                        p);
            // Only bill 062 passes. The log text states the amounts before the second settlement,
            // 398.00 in total and due, paid in cash, which is why it differs from the stored 358.2
            // by bank card.
            if (b.times > 1)
                branch.exec(QStringLiteral(
                                "INSERT INTO CY_ReCheckOutLog (OpLsh, CKSN, Operator, OpLog, "
                                "CreateDateTime, BanCiName, HotelID, isTransfer, CurPosName, "
                                "MokuanID) VALUES (:y, :c, :op, '重结帐(已结1次),审核人:王仓管；"
                                "原总金额：398.00；原应收金额：398.00；原结算：现金:398；', "
                                "CAST(:d AS VARCHAR(10)) || ' ' || CAST(:re AS VARCHAR(5)), :s, :h, 'n', 'DESK1', 'SN')"),
                            p);
        }
        // The third tag of the first party left early. A party of two of its own: one
        // line given away, one cancelled, and a sauna room running until later.
        const QString today = DemoDay::date(demo.made());
        const QString party = nextSerial(branch, QStringLiteral("KP"), demo.made().date(), 5);
        const QDateTime partyOpened = demo.ago(60);
        // Both tags get the same party number and moment, an hour before the making. The key built
        // here for 088 is written out in full in the order lines below, so the prefix must not
        // change on its own.
        for (const char* tag : {"088", "089"})
            branch.exec(QStringLiteral(
                            "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, "
                            "Status, OpenDate, OpenTime, RealDate, RiceMarketName, Operator, "
                            "Linkman, MokuanID, CurPosName, HotelID) VALUES (:k, :y, :t, :t, '3', "
                            ":d, :tm, :d, :sh, '李收银', '黄先生', 'SN', 'DESK1', :h)"),
                        {{QStringLiteral("k"), party},
                         {QStringLiteral("tm"), DemoDay::time(partyOpened)},
                         {QStringLiteral("sh"), demo.shift(QStringLiteral("SN"), partyOpened)},
                         {QStringLiteral("y"), QStringLiteral("DEMOAUDITOPEN") + QLatin1String(tag)},
                         {QStringLiteral("t"), QString::fromLatin1(tag)},
                         {QStringLiteral("d"), today},
                         {QStringLiteral("h"), root}});
        // Tag 003 was opened by the branch load and still has to be in status 3 here.
        // addSettlementDemoRows, which selects it as open for its room time, has run by then;
        // afterwards it would find nothing.
        branch.exec(QStringLiteral(
                        "UPDATE CY_OpenDisk SET Status = '6', isHideBill = 'KP', "
                        "KeyAuditOperator = '李收银', KeyAuditMemo = :m, LeaveDateTime = :at "
                        "WHERE RoomDetailSN = '003' AND Status = '3'"),
                    {{QStringLiteral("m"), today + u' ' + DemoDay::time(demo.ago(40)) + QStringLiteral(" 李收银空牌")},
                     {QStringLiteral("at"), today + u' ' + DemoDay::time(demo.ago(40))}});
        // One line of each kind: given, cancelled, ordinary. The two exceptions carry an approver
        // and a reason, and the ordinary line leaves both empty.
        const struct {
            const char *key, *dish, *name, *price, *give, *cancel, *approver, *reason;
        } lines[] = {{"DEMOAUDITGIVE01", "YL001", "鲜榨橙汁", "38", "y", "n", "王仓管", "老客户赠送"},
                     {"DEMOAUDITCANC01", "XM002", "泰式按摩", "268", "n", "y", "王仓管", "客人不做了"},
                     {"DEMOAUDITLINE01", "MP001", "成人门票", "128", "n", "n", "", ""}};
        // All three hang on tag 088 and were ordered ten minutes after it opened, 50 against 60.
        for (const auto& l : lines)
            branch.exec(QStringLiteral(
                            "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                            "RoomDetailName, DishSN, DishName, UnitID, Number, Price, AgioRate, "
                            "DishTypeFlag, MokuanID, Operator, Status, BuyDishDate, BuyDishTime, "
                            "isGive, isCancel, KeyAuditOperator, KeyAuditMemo, CurPosName) VALUES "
                            "(:key, :k, 'DEMOAUDITOPEN088', '088', '088', :dish, :name, '份', 1, "
                            ":price, 1, 'NOR', 'SN', '李收银', '1', :d, :tm, :g, :c, :a, :r, "
                            "'DESK1')"),
                        {{QStringLiteral("key"), QString::fromLatin1(l.key)},
                         {QStringLiteral("k"), party},
                         {QStringLiteral("dish"), QString::fromLatin1(l.dish)},
                         {QStringLiteral("name"), QString::fromUtf8(l.name)},
                         {QStringLiteral("price"), QString::fromLatin1(l.price)},
                         {QStringLiteral("d"), today},
                         {QStringLiteral("tm"), DemoDay::time(demo.ago(50))},
                         {QStringLiteral("g"), QString::fromLatin1(l.give)},
                         {QStringLiteral("c"), QString::fromLatin1(l.cancel)},
                         {QStringLiteral("a"), QString::fromUtf8(l.approver)},
                         {QStringLiteral("r"), QString::fromUtf8(l.reason)}});
        branch.exec(QStringLiteral(
                        "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, Status, "
                        "OpenDate, OpenTime, RealDate, RiceMarketName, Operator, Linkman, "
                        "isCancel, KeyAuditOperator, KeyAuditMemo, MokuanID, CurPosName) VALUES "
                        "('DEMOAUDITCANCEL', 'DEMOAUDITCANCEL', '099', '099', '7', :d, :tm, :d, "
                        ":sh, '李收银', '周先生', 'y', '王仓管', '开错锁牌', 'SN', 'DESK1')"),
                    {{QStringLiteral("d"), today},
                     {QStringLiteral("tm"), DemoDay::time(demo.ago(45))},
                     {QStringLiteral("sh"), demo.shift(QStringLiteral("SN"), demo.ago(45))}});
        // The service lasts 90 minutes and began 15 ago, so it ends 75 minutes after the making:
        // made at 14:00, it runs from 13:45 to 15:15.
        const QTime now = demo.made().time();
        // The line belongs to the open party and is written 20 minutes and started 15 minutes
        // before the making. After it room 205 counts one bed more in use, provided one is free:
        // the condition keeps the used beds from rising above the room's number.
        branch.exec(QStringLiteral(
                        "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomDetailSN, RoomDetailName, "
                        "DishSN, DishName, UnitID, Number, Price, DishTypeFlag, MokuanID, "
                        "Operator, Status, BuyDishDate, BuyDishTime, isTime, TimeMuch, "
                        "isNeedWaiter, WaiterQiZhongFlag, WaiterCode, WaiterPzTime, SvrStartTime, "
                        "SvrEndTime, RoomID, NowShift, CurPosName) VALUES ('DEMOAUDITTIME01', "
                        ":k, '088', '088', 'XM003', '精油开背', '钟', 1, 198, 'NOR', 'SN', '李收银', "
                        "'1', :d, :pz, 'y', 90, 'y', 'y', '3009', :pz, :st, :et, '205', '轮钟', "
                        "'DESK1')"),
                    {{QStringLiteral("k"), party},
                     {QStringLiteral("d"), today},
                     {QStringLiteral("pz"), DemoDay::time(demo.ago(20))},
                     {QStringLiteral("st"), DemoDay::time(demo.ago(15))},
                     {QStringLiteral("et"), now.addSecs(75 * 60).toString(QStringLiteral("HH:mm"))}});
        // Its guest lies on a bed of room 205 like any running service.
        branch.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = UseBedNumber + 1 "
                                   "WHERE RoomDetailSN = '205' AND BedNumber > UseBedNumber"));
        const char* const ops[][3] = {{"KP", "锁牌003空牌", "空牌"},
                                      {"XF", "结帐单小费:0.00-->20.00；", "小费/发票/赠劵"},
                                      {"HF", "锁牌001 足浴 换为 泰式按摩", "换服务项目"}};
        for (const auto& o : ops)
            branch.exec(QStringLiteral("INSERT INTO Sys_OperateLog (OpTypeID, CreateDate, OpMemo, "
                                       "OpReason, MokuanID, Operator, CurPosName) VALUES (:t, :d, "
                                       ":m, :r, 'SN', '李收银', 'DESK1')"),
                        {{QStringLiteral("t"), QString::fromLatin1(o[0])},
                         {QStringLiteral("d"), demo.at(QStringLiteral("11:05")).toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                         {QStringLiteral("m"), QString::fromUtf8(o[1])},
                         {QStringLiteral("r"), QString::fromUtf8(o[2])}});
        tx.commit();
    }
    Db::Transaction tx(headOffice);
    // The ledger rows carry fixed keys and no card code, only the face number. Both start from 0,
    // and one value fills the movement and the balance after it; the bonus stands in its own
    // column and is not part of that balance.
    const struct {
        const char *key, *type, *op, *face, *client, *value, *bonus, *kind;
    } ledger[] = {
        {"DEMOAUDITCZ01", "IdCard", "CZ", "A0001", "林小雅", "600", "100", "现金"},
        {"DEMOAUDITGZ01", "GuaZhang", "XF", "GZ001", "东湖旅行社", "358", "0", ""},
    };
    const QDateTime booked = demo.at(QStringLiteral("11:20"));
    for (const auto& l : ledger)
        headOffice.exec(QStringLiteral(
                            "INSERT INTO HY_CardValueOpLog (CardOpLsh, HotelID, MokuanID, "
                            "CardTypeID, OpTypeFlag, CardFaceID, ClientName, OldCardValue, "
                            "CardValue, NowCardValue, ZsCardValue, CheckTypeName, CheckoutDate, "
                            "BanCiName, CreateDate, CreateTime, Operator) VALUES (:key, :h, 'SN', "
                            ":type, :op, :face, :client, 0, :v, :v, :b, :kind, :d, :shift, :d, "
                            ":tm, '李收银')"),
                        {{QStringLiteral("key"), QString::fromLatin1(l.key)},
                         {QStringLiteral("h"), root},
                         {QStringLiteral("type"), QString::fromLatin1(l.type)},
                         {QStringLiteral("op"), QString::fromLatin1(l.op)},
                         {QStringLiteral("face"), QString::fromLatin1(l.face)},
                         {QStringLiteral("client"), QString::fromUtf8(l.client)},
                         {QStringLiteral("v"), QString::fromLatin1(l.value)},
                         {QStringLiteral("b"), QString::fromLatin1(l.bonus)},
                         {QStringLiteral("kind"), QString::fromUtf8(l.kind)},
                         {QStringLiteral("d"), day},
                         {QStringLiteral("tm"), DemoDay::time(booked)},
                         {QStringLiteral("shift"), demo.shift(QStringLiteral("SN"), booked)}});
    tx.commit();
}

// Rights are added to the cashier, 0002, and approval marks to the warehouse keeper, 0003, so both
// accounts have to exist. The order at the end also needs tag 001 open, from addCheckInDemoRows.
void addLineEditDemoRows(Db& db, const DemoDay& day)
{
    // The cashier writes hand-written bills, sets this desk's printers and changes
    // technicians; the warehouse keeper approves quantity, item and clock changes.
    for (int right : {6, 12, 701})
        db.exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) SELECT"
                               " CAST(:sn AS VARCHAR(32)), OpLsh, CAST(:m AS INTEGER)"
                               " FROM Sys_Account WHERE EmployeSN = '0002'"),
                {{QStringLiteral("sn"), QStringLiteral("DEMOLINEEDIT%1").arg(right)},
                 {QStringLiteral("m"), right}});
    db.exec(QStringLiteral("UPDATE Sys_Account SET XdhChangeItemNumber = 'y', isZhongFang = 'y',"
                           " isChangeTime = 'y' WHERE EmployeSN = '0003'"));
    // The printers are set for DESK1, the desk name that the demo's opened tags carry. CP02 is
    // also the part named by the hand-written line below, so that line has a printer on this desk.
    db.exec(QStringLiteral(
        "INSERT INTO CY_ProducePartPrn (CurMachine, ProducePartID, PrnName, BkPrnName, PaperSize)"
        " VALUES ('DESK1', 'CP01', '厨房打印机', '', '0'), ('DESK1', 'CP02', '水吧打印机', '', '1')"));
    db.exec(QStringLiteral(
        "INSERT INTO CY_DlProducePartPrn (CurMachine, DlProducePartID, PrnName, BkPrnName,"
        " PaperSize) VALUES ('DESK1', 'CC01', '传菜打印机', '', '0')"));
    // A bottle the guest of tag 001 brought along, billed by hand.
    const QDateTime ordered = day.ago(100);
    // Everything about the guest is copied from the open row of tag 001, while name, unit and
    // price are written here instead of being read from the item list. The shift is worked out
    // anew for the moment of the order, 100 minutes ago, because the guest may have come in an
    // earlier one.
    db.exec(QStringLiteral(
        "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, RoomDetailName,"
        " DiningRoomSN, DishCardSn, RiceMarketName, HotelID, Operator, MokuanID, DishSN, DishName,"
        " DishTypeSN, DishTypeName, DishTypeFlag, ReportTypeID, ProducePartID, Number, AgioRate,"
        " UnitID, Price, BuyDishDate, BuyDishTime, CheckoutDate, BusinessDate, CurPosName, Status,"
        " IsMarketPrice, isCanGive, isCpPrint) SELECT 'DEMOHANDWRITE001', KTSN, YKSN,"
        " RoomDetailSN, RoomDetailName, DiningRoomSN, DishCardSn, CAST(:sh AS VARCHAR(20)), HotelID, '李收银', 'SN',"
        " '手写单', '自带红酒开瓶费', 'HandWrite', '手写单类', 'NOR', 'HandWrite', 'CP02', 1, 1,"
        " '瓶', 50, RealDate, CAST(:t AS VARCHAR(5)), CheckoutDate, CheckoutDate, 'DESK1', '0', 'y', 'y', 'y'"
        " FROM CY_OpenDisk WHERE RoomDetailSN = '001' AND Status = '3'"),
        {{QStringLiteral("t"), DemoDay::time(ordered)},
         {QStringLiteral("sh"), day.shift(QStringLiteral("SN"), ordered)}});
}

// The cashier works the floor station as well: its rooms, room states, orders and bookings.
void addFloorDemoRows(Db& db)
{
    // Right 4 is already in the list the cashier was created with, so NOT EXISTS passes over what
    // the account holds. Plain inserts as in addCashierDemoRows would add such a right a second
    // time.
    for (int right : {4, 15, 19, 702, 703})
        db.exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) SELECT"
                               " CAST(:sn AS VARCHAR(32)), OpLsh, CAST(:m AS INTEGER)"
                               " FROM Sys_Account WHERE EmployeSN = '0002' AND NOT EXISTS (SELECT"
                               " 1 FROM Sys_popedom P WHERE P.OpLsh = Sys_Account.OpLsh AND"
                               " P.ModuleID = :m)"),
                {{QStringLiteral("sn"), QStringLiteral("DEMOFLOOR%1").arg(right)},
                 {QStringLiteral("m"), right}});
}

// The counters: the cashier orders, reprices and unlocks at the hall counter and the kiosk,
// the hall counter prices its bar goods from their 'DT' rows and prints on this machine's
// kitchen and runner printers, and tag 001 has paid a deposit its orders draw on.
void addCounterDemoRows(Db& db)
{
    // Right 270 was granted by addCashierDemoRows, which runs first in the branch load; the NOT
    // EXISTS leaves it at that one row.
    for (int right : {116, 162, 270})
        db.exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) SELECT"
                               " CAST(:sn AS VARCHAR(32)), OpLsh, CAST(:m AS INTEGER)"
                               " FROM Sys_Account WHERE EmployeSN = '0002' AND NOT EXISTS (SELECT"
                               " 1 FROM Sys_popedom P WHERE P.OpLsh = Sys_Account.OpLsh AND"
                               " P.ModuleID = :m)"),
                {{QStringLiteral("sn"), QStringLiteral("DEMOCOUNTER%1").arg(right)},
                 {QStringLiteral("m"), right}});
    // The price is looked up per article from its SN row. An article without one would get NULL as
    // its price, so the three named here need a price row for SN as well as for DT.
    db.exec(QStringLiteral("UPDATE CK_WaterPrice SET Price = (SELECT S.Price FROM CK_WaterPrice S"
                           " WHERE S.GoodsID = CK_WaterPrice.GoodsID AND S.MokuanID = 'SN'),"
                           " isGive = 'y' WHERE MokuanID = 'DT' AND GoodsID IN ('YL001', 'YL002',"
                           " 'YL003')"));
    // Without a computer name the printers are left out, and the deposit below is still written.
    const QString machine = GetMachineName();
    if (!machine.isEmpty()) {
        // A printer already set for this computer is kept. That also covers a computer whose name
        // is DESK1, for which addLineEditDemoRows has stored the same parts before.
        db.exec(QStringLiteral("INSERT INTO CY_ProducePartPrn (CurMachine, ProducePartID, PrnName,"
                               " BkPrnName, PaperSize) VALUES (:m, 'CP01', '厨房打印机', '', '0'),"
                               " (:m, 'CP02', '水吧打印机', '', '1') ON CONFLICT DO NOTHING"),
                {{QStringLiteral("m"), machine}});
        db.exec(QStringLiteral("INSERT INTO CY_DlProducePartPrn (CurMachine, DlProducePartID,"
                               " PrnName, BkPrnName, PaperSize) VALUES (:m, 'CC01', '传菜打印机',"
                               " '', '0') ON CONFLICT DO NOTHING"),
                {{QStringLiteral("m"), machine}});
    }
    // Written only if tag 001 is open. The receipt number follows YS0001, used for the deposit of
    // tag 121, and the party number fills both KTSN and CKSN.
    db.exec(QStringLiteral(
        "INSERT INTO CY_CheckOutDetail (CheckOutDetailID, MokuanID, RoomDetailSN, KTSN, CKSN,"
        " Operator, CheckTypeID, CheckTypeName, ToRmbRate, RealMoney, YSDH, CheckDate,"
        " CheckoutTime, RiceMarketName, CurPosName, Memo) SELECT 'DEMODEPOSIT001', 'SN',"
        " RoomDetailSN, KTSN, KTSN, '李收银', 'XianJin', '现金', 1, 500, 'YS0002', CheckoutDate,"
        " RealDate || ' ' || OpenTime, RiceMarketName, 'DESK1', '押金' FROM CY_OpenDisk"
        " WHERE RoomDetailSN = '001' AND Status = '3'"));
}

// A second reservation of two technicians with the notices it sent to their rest room,
// the reservation callers in the head office's client register, a supervisor who
// approves requested clocks, and the technicians who may serve the first spa item.
void addReservationDemoRows(Db& branch, Db& headOffice, const QString& root,
                            const DemoDay& day)
{
    // The reservation is for the business date, while the moment it was made goes through at(), so
    // in a demo made in the morning it is not dated later than the making.
    const QString today = day.businessText();
    const QString created = day.at(QStringLiteral("10:15")).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    Db::Transaction tx(branch);
    // One reservation makes two rows: each technician has one, and both name the pair 2002+2003
    // and a count of 2. The item is written in the first row only.
    for (const char* code : {"2002", "2003"}) {
        branch.exec(
            QStringLiteral("INSERT INTO SN_WaiterDaoPaiLog (OrderType, OrderTypeName, Status, "
                           "HandBrandStatus, WaiterCode, WaiterName, MulWaiterCode, "
                           "MulPersonNumber, ClientName, Phone, ItemName, DutyCode, OrderDate, "
                           "OrderTime, LockSvrDate, LockSvrTime, CreateDate, Operator, MokuanID) "
                           "VALUES ('CW', '场外', '0', '-1', :c, :c, '2002+2003', 2, '林女士', "
                           "'13900000002', :item, '李收银', :od, '21:00', :d, '20:30', :cd, "
                           "'李收银', 'SN')"),
            {{QStringLiteral("c"), QString::fromLatin1(code)},
             {QStringLiteral("item"), QString::fromLatin1(code) == u"2002" ? QStringLiteral("足疗")
                                                                          : QString()},
             {QStringLiteral("od"), today + QStringLiteral(" 21:00")},
             {QStringLiteral("d"), today},
             {QStringLiteral("cd"), created}});
        // One sentence fills all four text columns of the notice. The hour in it is fixed wording
        // and has to follow the 21:00 of the reservation.
        const QString text = QString::fromLatin1(code) + QStringLiteral("在21点0被预约");
        branch.exec(QStringLiteral("INSERT INTO Sys_InformInfo (CreateDate, CreateTime, "
                                   "InformInfo, VoiceInfo, PrintInfo, LedFormInfo, GOpenDateTime, "
                                   "isPrinted, WaiterRoomID, WaiterCode) VALUES (:d, '10:15', :t, "
                                   ":t, :t, :t, :d, 'y', '0001', :c)"),
                    {{QStringLiteral("d"), today},
                     {QStringLiteral("t"), text},
                     {QStringLiteral("c"), QString::fromLatin1(code)}});
    }
    branch.exec(QStringLiteral("UPDATE Sys_Account SET isZhongFang = 'y' WHERE EmployeSN = '0003'"));
    // Takes the lowest item number that needs a technician in module SN, so the result depends on
    // the items loaded before. If there is none, the technicians get no item and the rest goes on.
    QSqlQuery item = branch.query(QStringLiteral(
        "SELECT DishSN FROM CY_DishDetailOfMokuanID WHERE MokuanID = 'SN' AND isNeedWaiter = 'y' "
        "ORDER BY DishSN LIMIT 1"));
    if (item.next()) {
        // The number is copied out before finish() ends the query, as the row cannot be read
        // afterwards. Ending it leaves no read open on the connection during the inserts.
        const QString dish = item.value(0).toString();
        item.finish();
        for (const char* code : {"2001", "2002", "2003"})
            branch.exec(QStringLiteral("INSERT INTO SN_WaiterItem (WaiterCode, ItemID) VALUES (:c, "
                                       ":i) ON CONFLICT (ItemID, WaiterCode) DO NOTHING"),
                        {{QStringLiteral("c"), QString::fromLatin1(code)}, {QStringLiteral("i"), dish}});
    }
    tx.commit();

    Db::Transaction ho(headOffice);
    // The client type Order has to be there before the clients below name it. It may be stored
    // already, and then stays as it is.
    headOffice.exec(QStringLiteral("INSERT INTO HY_InitInfo (InfoTypeID, InfoCode, InfoName, "
                                   "HotelID) VALUES ('FHY', 'Order', '预约客户', :h) ON CONFLICT "
                                   "(InfoTypeID, InfoCode) DO NOTHING"),
                    {{QStringLiteral("h"), root}});
    // The phones repeat those of the two reservations, the one in addRotationDemoRows and the one
    // above, so each caller can be found in the register by number.
    const struct {
        const char *key, *name, *phone;
    } clients[] = {{"5D3C1E0A9B7F4C2DA1E6B8F0C3D2A101", "陈先生", "13800000001"},
                   {"5D3C1E0A9B7F4C2DA1E6B8F0C3D2A102", "林女士", "13900000002"}};
    // One phone fills mobile, phone and fax, and the business date is both the day of entry and
    // the birthday. The fixed keys make a second load pass over clients it finds.
    for (const auto& c : clients)
        headOffice.exec(QStringLiteral("INSERT INTO HY_ClientService (ClientServiceID, "
                                       "CreateDateTime, Sex, ClientName, ClientServiceType, "
                                       "ClientLevel, Mobile, Phone, Fax, Birthday, HotelID, "
                                       "ClientTypeID) VALUES (:k, :d, '男', :n, '其它', '普通', :p, "
                                       ":p, :p, :d, :h, 'Order') ON CONFLICT (ClientServiceID) DO "
                                       "NOTHING"),
                        {{QStringLiteral("k"), QString::fromLatin1(c.key)},
                         {QStringLiteral("d"), today},
                         {QStringLiteral("n"), QString::fromUtf8(c.name)},
                         {QStringLiteral("p"), QString::fromLatin1(c.phone)},
                         {QStringLiteral("h"), root}});
    ho.commit();
}

namespace {

// The demo rows of the branch database alone, under the branch's code `root`, in one
// transaction: a branch that joins the demo's head office gets them as the first does.
DemoDay loadDemoBranchRows(Db& branch, const VenueInitOptions& options, const QString& root)
{
    // Built before the transaction and before any demo row, from the day start stored in the
    // venue's settings. A moment given in the options fixes the times of the demo; otherwise the
    // clock decides.
    const DemoDay day(branch, options.demoMadeAt.isValid() ? options.demoMadeAt
                                                           : QDateTime::currentDateTime());
    // Everything up to the commit belongs to one transaction on the branch; the loaders called in
    // between write through the same Db and so fall inside it.
    Db::Transaction tx(branch);
    branch.exec(QStringLiteral("UPDATE CY_Config SET SoftLogoImg = :img"),
                {{QStringLiteral("img"), demoLogo()}});

    // The codes extend the root, so a branch loaded under another root gets its own three.
    // addMemberCardDemoRows relies on the one ending in 001.
    addBranch(branch, root + QStringLiteral("001"), QStringLiteral("东湖分店"));
    addBranch(branch, root + QStringLiteral("002"), QStringLiteral("西山分店"));
    addBranch(branch, root + QStringLiteral("001001"), QStringLiteral("东湖分店·温泉馆"));

    addDepartment(branch, root, QStringLiteral("001"), QStringLiteral("前厅部"));
    addDepartment(branch, root, QStringLiteral("001001"), QStringLiteral("收银组"));
    addDepartment(branch, root, QStringLiteral("001002"), QStringLiteral("咨客组"));
    addDepartment(branch, root, QStringLiteral("002"), QStringLiteral("水疗部"));
    addDepartment(branch, root, QStringLiteral("002001"), QStringLiteral("技师组"));
    addDepartment(branch, root, QStringLiteral("002001001"), QStringLiteral("足疗技师"));
    addDepartment(branch, root, QStringLiteral("003"), QStringLiteral("餐饮部"));
    addDepartment(branch, root, QStringLiteral("004"), QStringLiteral("财务部"));
    addDepartment(branch, root, QStringLiteral("005"), QStringLiteral("仓库"));
    addDepartment(branch, root + QStringLiteral("001"), QStringLiteral("006"),
                  QStringLiteral("东湖前厅"));

    const QString pw = options.password;
    // The operators come before the loaders below, several of which find them by staff number,
    // 0002 or 0003, to add rights. The names are also written as plain text into the Operator
    // column of many rows, so a new name here has to be changed there.
    createOperator(branch, {QStringLiteral("0002"),
                            QStringLiteral("李收银"),
                            QStringLiteral("80000002"),
                            pw,
                            root,
                            {3, 4, 5, 13, 14, 28, 676}});
    createOperator(branch, {QStringLiteral("0003"),
                            QStringLiteral("王仓管"),
                            QStringLiteral("80000003"),
                            pw,
                            root,
                            {103, 105, 111, 112, 113, 115, 116, 118, 119, 160, 161}});
    createOperator(branch, {QStringLiteral("0004"),
                            QStringLiteral("赵人事"),
                            QString(),
                            pw,
                            root,
                            {401, 402, 403, 404, 406, 407, 787, 789, 781, 782, 784, 786, 788}});
    addPickerDemoRows(branch, root);
    loadItemDemoRows(branch, root);
    loadVenueDemoRows(branch, root);
    addReportDemoRows(branch, root);
    loadWarehouseDemoRows(branch, root);
    loadStockBillDemoRows(branch, root);
    addFrontDeskDemoRows(branch);
    addThisMachineDemoRows(branch);
    addRotationDemoRows(branch, day);
    addBoardDemoRows(branch, day);
    // Opens the tags that the next steps build on: the concierge's loans, the two deposits, the
    // leave word, the timed room and the hand-written order all select a tag in status 3 and would
    // write nothing, without an error, if called earlier.
    addCheckInDemoRows(branch, day);
    addConciergeDemoRows(branch, day);
    addCashierDemoRows(branch);
    addSettlementDemoRows(branch, day);
    addLineEditDemoRows(branch, day);
    // After addCashierDemoRows, because this and the floor rights below skip what is granted
    // already, while that one inserts without looking.
    addCounterDemoRows(branch);
    addFloorDemoRows(branch);
    addGateDemoRows(branch, day);
    loadStaffDemoRows(branch, root, day.business());
    loadPayrollDemoRows(branch, day.business());
    loadAssetsDemoRows(branch, root, day.business());
    // After the staff rows, which open the cash accounts the purchases pay from.
    loadPurchaseDemoRows(branch, root, day.made().date());
    // After the cash accounts, which the package and coupon sales pay into.
    loadPackagesDemoRows(branch, root, day);
    loadFinanceDemoRows(branch, root, day.business());
    loadRecipeDemoRows(branch, root, day.business());
    loadAttendanceDemoRows(branch, root, day.business());
    // The technicians in service fill their beds, and one guest stays in a room without a
    // running service, so the room board shows a working floor.
    branch.exec(QStringLiteral(
        "UPDATE SN_RoomDetail SET UseBedNumber = (SELECT COUNT(*) FROM SN_WaiterGroupOrder O "
        "WHERE O.SvrRoomID = SN_RoomDetail.RoomDetailSN AND O.SvrStatus IN (1, 3, 6, 55, 99))"));
    // Has to follow the recount above, which sets every room from the queue rows and would
    // overwrite this. addBoardDemoRows gives its technicians no room past 216, so none of them is
    // in 228.
    branch.exec(
        QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 1 WHERE RoomDetailSN = '228'"));
    addSettingsDemoRows(branch, root, pw);
    addTicketReportDemoRows(branch, day.business());
    // Adds the shifts of module JSF, so anything that asks for a shift of that module has to come
    // after it.
    addTicketOfficeDemoRows(branch, root, pw, day);
    addTakeawayDemoRows(branch, root, day);
    addKitchenTicketDemoRows(branch, day.business());
    // The warehouse keeper approves cancellations, give-aways and typed card numbers at the
    // desks.
    branch.exec(QStringLiteral("UPDATE Sys_Account SET isNorAudit = 'y', isGiveItemAudit = 'y',"
                               " isAgioAudit = 'y', AgioRate = 0.8, isCardTimesAuit = 'y'"
                               " WHERE EmployeSN = '0003'"));
    tx.commit();
    // The day goes back to the caller so that the rows still to come use the same moments. It
    // keeps a pointer to the branch, which has to live as long as the day is used.
    return day;
}

} // namespace

void loadDemoBranch(Db& branch, const VenueInitOptions& options)
{
    // The branch's own code is read from its settings instead of taking the root code, so the rows
    // fit a branch that joins an existing head office. No head office database is passed in, and
    // the member cards and all that builds on them are left out.
    loadDemoBranchRows(branch, options,
                       branch.scalar(QStringLiteral("SELECT HotelID FROM Sys_System")).toString());
}

void loadDemoVenue(Db& branch, Db& headOffice, const VenueInitOptions& options)
{
    // The first venue is loaded under the root code. The branch rows are committed when the call
    // below returns, so a failure in a later step leaves them in place.
    const QString root = rootHotelId();
    const DemoDay day = loadDemoBranchRows(branch, options, root);
    // The member cards come before the steps that need them: addCheckoutDemoRows gives 8000001 a
    // fingerprint and an attached card, and its pre-authorisation names the same card.
    addMemberCardDemoRows(branch, headOffice, root);
    loadMemberRulesDemoRows(branch, headOffice, root);
    addXdCheckoutDemoRows(branch);
    addGuestRoomDemoRows(branch, day.business());
    loadStoredCardDemoRows(headOffice, root);
    // Its updates reach every card stored so far in the three card tables, so a card loader moved
    // from above this line to below it would leave its cards without the password and the later
    // end date.
    addCheckoutDemoRows(branch, headOffice, root);
    // Pays with two of the kinds addCheckoutDemoRows has just added, the bank card and the dollar,
    // and empties tag 003 of the branch load.
    addDeskAuditDemoRows(branch, headOffice, root, day);
    addReservationDemoRows(branch, headOffice, root, day);
    loadTopUpDemoRows(branch, headOffice, root, day.business());
    loadClientDemoRows(branch, headOffice, root, day);
    loadCardServiceDemoRows(branch, headOffice, root, day);
    loadPointsCreditDemoRows(branch, headOffice, root, day.business());
    loadCustomerServiceDemoRows(branch, headOffice, root, day);
    addCheckoutPostDemoRows(branch, headOffice, root, day);
    loadReceivablesDemoRows(branch, headOffice, root, day.business());
    loadTechnicianAnalysisDemoRows(branch, day);
}

// Needs no database. The files refer to each other by name and to the demo's cards by number, so
// they fit a venue filled by loadDemoVenue.
void writeDemoDeviceFiles(const QString& dir, const QDate& today)
{
    writeLockScreenPictures(dir);
    writeGateDemoFiles(dir);
    IniFile ini(QDir(dir).filePath(QStringLiteral("Korvane.ini")));
    // SimFile and CameraPicture are bare file names, the same ones written further down into this
    // folder, so a new name has to be entered in both places.
    ini.writeStrings(QStringLiteral("Devices"),
                     {{QStringLiteral("CardReader"), QStringLiteral("sim")},
                      {QStringLiteral("IdCardReader"), QStringLiteral("sim")},
                      {QStringLiteral("Camera"), QStringLiteral("auto")},
                      {QStringLiteral("CameraPicture"), QStringLiteral("camera.jpg")},
                      {QStringLiteral("SimFile"), QStringLiteral("SimDevices.ini")},
                      {QStringLiteral("Sle4442DefaultCode"), QStringLiteral("FFFFFF")},
                      {QStringLiteral("MifareTransportKey"), QStringLiteral("FFFFFFFFFFFF")},
                      {QStringLiteral("VisualCard"), QStringLiteral("sim")},
                      {QStringLiteral("Fingerprint"), QStringLiteral("sim")},
                      {QStringLiteral("PoleDisplay"), QStringLiteral("sim")},
                      {QStringLiteral("AttendanceTerminal"), QStringLiteral("sim")},
                      {QStringLiteral("AttendanceSimFile"), QStringLiteral("SimTerminals.json")}});
    writeAttendanceTerminalFiles(dir, today);
    ini.writeStrings(QStringLiteral("Member"),
                     {{QStringLiteral("isBalanceMemberJiFenValue"), QStringLiteral("y")}});

    // The cards lying on the simulated readers; edit the file to swap them.
    IniFile cards(QDir(dir).filePath(QStringLiteral("SimDevices.ini")));
    cards.writeStrings(QStringLiteral("Readers"),
                       {{QStringLiteral("Mag"), QStringLiteral("y")},
                        {QStringLiteral("Ic"), QStringLiteral("y")},
                        {QStringLiteral("Rf"), QStringLiteral("y")},
                        {QStringLiteral("IdCard"), QStringLiteral("y")}});
    // Card 8000002, so the magnetic reader and the contact reader below offer two different
    // members.
    cards.writeStrings(QStringLiteral("MagCard"),
                       {{QStringLiteral("Present"), QStringLiteral("y")},
                        {QStringLiteral("Track1"), QStringLiteral("8000002")}});
    // Card 8000001, the one with the fingerprint and the attached card. Its security code equals
    // the default code given in Korvane.ini, so the two have to be changed together.
    cards.writeStrings(QStringLiteral("IcCard"),
                       {{QStringLiteral("Present"), QStringLiteral("y")},
                        {QStringLiteral("Kind"), QStringLiteral("21")},
                        {QStringLiteral("SecurityCode"), QStringLiteral("FFFFFF")},
                        {QStringLiteral("CardCode"), QStringLiteral("8000001")}});
    // The key equals the transport key in Korvane.ini. No card code is given, only a serial
    // number.
    cards.writeStrings(QStringLiteral("RfCard"),
                       {{QStringLiteral("Present"), QStringLiteral("y")},
                        {QStringLiteral("Serial"), QStringLiteral("FFFFFFF0")},
                        {QStringLiteral("Key"), QStringLiteral("FFFFFFFFFFFF")}});
    // The points card of addMemberCardDemoRows, so a third kind of card can be tried without
    // editing the file.
    cards.writeStrings(QStringLiteral("VisualCard"),
                       {{QStringLiteral("Present"), QStringLiteral("y")},
                        {QStringLiteral("CardCode"), QStringLiteral("8100001")}});
    // F001 is the text the template of card 8000001 was made from, so this finger is the one that
    // belongs to it.
    cards.writeStrings(QStringLiteral("Fingerprint"),
                       {{QStringLiteral("Connected"), QStringLiteral("y")},
                        {QStringLiteral("Finger"), QStringLiteral("F001")}});
    // The name is that of the holder of member card 8000001. Digits 7 to 14 of the number repeat
    // the date of birth, so the two have to be changed together.
    cards.writeStrings(QStringLiteral("IdCard"),
                       {{QStringLiteral("Present"), QStringLiteral("y")},
                        {QStringLiteral("Name"), QStringLiteral("林雅婷")},
                        {QStringLiteral("Sex"), QStringLiteral("2")},
                        {QStringLiteral("Nation"), QStringLiteral("汉")},
                        {QStringLiteral("Birth"), QStringLiteral("19900415")},
                        {QStringLiteral("Address"), QStringLiteral("浙江省杭州市西湖区曙光路88号")},
                        {QStringLiteral("Number"), QStringLiteral("330106199004150024")},
                        {QStringLiteral("Authority"), QStringLiteral("杭州市公安局西湖分局")},
                        {QStringLiteral("ValidFrom"), QStringLiteral("20150601")},
                        {QStringLiteral("ValidUntil"), QStringLiteral("20350601")}});

    // The simulated camera's frame.
    QImage frame(640, 480, QImage::Format_RGB32);
    QPainter p(&frame);
    QLinearGradient g(0, 0, 0, 480);
    g.setColorAt(0, QColor(0xd8, 0xe6, 0xf0));
    g.setColorAt(1, QColor(0x9a, 0xb4, 0xc8));
    p.fillRect(frame.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x5e, 0x78));
    // A head and shoulders: the ellipse reaches from y = 90 to 310, and the rounded shape starts
    // at 330 and, 240 high, runs past the lower edge at 480, where it is cut off.
    p.drawEllipse(QPoint(320, 200), 90, 110);
    p.drawRoundedRect(QRect(170, 330, 300, 240), 120, 120);
    p.end();
    // The file name has to match CameraPicture in Korvane.ini. Unlike the lock screen pictures, an
    // existing file is written over.
    frame.save(QDir(dir).filePath(QStringLiteral("camera.jpg")), "JPG", 90);
}

} // namespace korvane::dbtool
