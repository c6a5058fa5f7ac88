/*
 * Fills the takeaway side of a demo ticket office with plain SQL inserts. addTakeawayDemoRows
 * writes dish types, dishes with prices, drink prices and the bindings of one dish, then has
 * addTakeawayBill write two bills. That function draws serial numbers, inserts the opening row,
 * then a row per line while adding up the money, and last a checkout row with the totals. The
 * values built for the opening row are reused for the checkout row, so both agree on number, seat,
 * shift and date.
 */
#include "TakeawayDemo.h"

#include "DemoDay.h"

#include "db/Db.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"

namespace korvane::dbtool {

namespace {

// The Chinese names need UTF-8 decoding, since fromLatin1 would turn every byte into a character
// of its own. ASCII codes such as ids and times go through fromLatin1 instead.
QString takeawayText(const char* s)
{
    return QString::fromUtf8(s);
}

using Line = TakeawayDemoLine;

} // namespace

// The caller gives the lines in full: CY_ItemBindDetail is not consulted, so a bound drink or soup
// has to be listed as its own line. The rows in CY_OpenDisk, CY_BuyDish and CY_CheckOut are tied
// together by KTSN.
QString addTakeawayBill(Db& db, const QString& root, const DemoDay& day, const char* status,
                        const char* seat, const char* time, std::initializer_list<TakeawayDemoLine> lines)
{
    const QString ktsn = nextSerial(db, QStringLiteral("KJSF"), day.business(), 5);
    const bool settled = QLatin1String(status) == u"1";
    // Only a settled bill draws a second serial for CKSN. A held bill repeats its opening number
    // there, so it uses up no checkout number.
    const QString cksn = settled ? nextSerial(db, QStringLiteral("JSF"), day.business(), 5) : ktsn;
    const QString date = day.businessText();
    const QDateTime opened = day.at(QString::fromLatin1(time));
    // The first insert does not name c; it is carried for the checkout row, which starts from a
    // copy of these values.
    const Params bill{{"k", ktsn},        {"c", cksn},           {"s", QString::fromLatin1(status)},
                      {"seat", takeawayText(seat)}, {"d", date},           {"t", DemoDay::time(opened)},
                      {"sh", day.shift(QStringLiteral("JSF"), opened)},
                      {"h", root},        {"x", settled ? "y" : "n"}};
    db.exec(QStringLiteral(
                "INSERT INTO CY_OpenDisk (KTSN, YKSN, Status, DishCardSn, RiceMarketName, OpenDate,"
                " OpenTime, Operator, OpenRoomer, IsSnack, isCheckout, RoomDetailSN, RoomDetailName,"
                " DiningRoomSN, HotelID, MokuanID, CurPosName, RealDate, CheckoutDate, CardGroupID,"
                " isShengxiao, isInphase, PersonNum) VALUES (:k, :k, :s, :seat, :sh, :d, :t,"
                " '孙售票', '孙售票', 'y', :x, 'JSF', 'JSF', 'JSF', :h, 'JSF', 'TICKET1', :d, :d,"
                " 'IdCard', 'y', 'n', 1)"),
            bill);
    int item = 0, goods = 0, gift = 0;
    for (const Line& l : lines) {
        // A given line still counts at full price in item or goods and is added to gift as well,
        // so the gross sum keeps it and due takes it off again. In the second demo bill item is 2
        // x 18 + 5 = 41, goods 3 and gift 3, so the sum is 44 and due 41.
        const bool given = QLatin1String(l.given) == u"y";
        (QLatin1String(l.kind) == u"WAT" ? goods : item) += l.number * l.price;
        if (given)
            gift += l.number * l.price;
        // A given line keeps its price and puts its whole number in GiveNumber, so a line is
        // either free in full or charged in full. Lines of kind WAT name warehouse 002; the others
        // get none.
        db.exec(QStringLiteral(
                    "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, RoomDetailName,"
                    " DiningRoomSN, DishCardSn, RiceMarketName, HotelID, MokuanID, CurPosName,"
                    " Operator, BuyDishDate, BuyDishTime, CheckoutDate, BusinessDate, DishSN,"
                    " DishName, DishTypeSN, DishTypeName, DishTypeFlag, UnitID, Number, GiveNumber,"
                    " Price, AgioRate, IsAgio, isGive, Memo, Status, isCancel, isCheckOut,"
                    " isItemOfSet, isCpPrint, isCpOutBill, isCpPrintEd, WarehouseID) VALUES (:l,"
                    " :k, '', 'JSF', 'JSF', 'JSF', 'JSF', :sh, :h, 'JSF', 'TICKET1', '孙售票',"
                    " :d, :t, :d, :d, :id, :n, :ty, :tn, :kind, :u, :num, :g, :p, 1, 'n', :given,"
                    " :memo, '0', 'n', :x, 'n', 'y', 'y', 'y', :w)"),
                {{"l", NewGuidKey()},
                 {"k", ktsn},
                 {"h", root},
                 {"d", date},
                 {"t", DemoDay::time(opened)},
                 {"sh", day.shift(QStringLiteral("JSF"), opened)},
                 {"id", QString::fromLatin1(l.id)},
                 {"n", takeawayText(l.name)},
                 {"ty", QString::fromLatin1(l.type)},
                 {"tn", takeawayText(l.typeName)},
                 {"kind", QString::fromLatin1(l.kind)},
                 {"u", takeawayText(l.unit)},
                 {"num", l.number},
                 {"g", given ? l.number : 0},
                 {"p", l.price},
                 {"given", given ? "y" : "n"},
                 {"memo", given ? takeawayText("赠送") : QString()},
                 {"x", settled ? "y" : "n"},
                 {"w", QLatin1String(l.kind) == u"WAT" ? QStringLiteral("002") : QString()}});
    }
    const int due = item + goods - gift;
    Params head = bill;
    head.insert("i", item);
    head.insert("wm", goods);
    head.insert("sum", item + goods);
    head.insert("gift", gift);
    // A held bill gets a checkout row too, with its sums filled in but due and checkout count at 0
    // and no payment name. The first demo bill is settled and stores 28 + 2 x 22 + 2 x 5 = 82; the
    // second stores 0 although 41 was worked out.
    head.insert("due", settled ? due : 0);
    head.insert("times", settled ? 1 : 0);
    head.insert("pay", settled ? takeawayText("现金") : QString());
    db.exec(QStringLiteral(
                "INSERT INTO CY_CheckOut (CKSN, KTSN, DishCardSn, RiceMarketName, OpenDeskTime,"
                " CheckoutTime, XFDateTime, CheckoutDate, IsSnack, isCheckOut, PersonNumber,"
                " AgioRate, ItemMoney, WaterMoney, SumMoney, ItemGiveMoney, RealMoney, FrmKFMoney,"
                " CheckOutTimes, CheckTypeName, HotelID, MokuanID, CurPosName, Operator) VALUES"
                " (:c, :k, :seat, :sh, :t, :t, :d, :d, 'y', :x, 1, 1, :i, :wm, :sum, :gift,"
                " :due, :due, :times, :pay, :h, 'JSF', 'TICKET1', '孙售票')"),
            head);
    return ktsn;
}

// Meant for one run per database, as the ids are fixed and the inserts have no conflict clause.
// The bills at the end repeat names and prices by hand, so a change in the dish table has to be
// made there too.
void addTakeawayDemoRows(Db& db, const QString& root, const DemoDay& day)
{
    db.exec(QStringLiteral("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, ShowOrder, isStop,"
                           " isSystem, MokuanID) VALUES ('WM01', '外卖热菜', 11, 'n', 'DL', 'JSF'),"
                           " ('WM02', '主食汤品', 12, 'n', 'DL', 'JSF'), ('WM03', '点心小吃', 13,"
                           " 'n', 'DL', 'JSF')"));
    // binds goes to isBindItem and is y just for WM005, the dish that has rows in
    // CY_ItemBindDetail below. Keep the two in step.
    const struct {
        const char *id, *name, *pinyin, *type, *typeName, *unit;
        int price;
        const char* binds;
    } dishes[] = {{"WM001", "宫保鸡丁", "gbjd", "WM01", "外卖热菜", "份", 28, "n"},
                  {"WM002", "鱼香肉丝", "yxrs", "WM01", "外卖热菜", "份", 26, "n"},
                  {"WM003", "麻婆豆腐", "mpdf", "WM01", "外卖热菜", "份", 18, "n"},
                  {"WM004", "水煮牛肉", "szny", "WM01", "外卖热菜", "份", 38, "n"},
                  {"WM005", "扬州炒饭", "yzcf", "WM02", "主食汤品", "份", 18, "y"},
                  {"WM006", "牛肉面", "nrm", "WM02", "主食汤品", "碗", 22, "n"},
                  {"WM007", "例汤", "lt", "WM02", "主食汤品", "碗", 5, "n"},
                  {"WM008", "小笼包", "xlb", "WM03", "点心小吃", "笼", 15, "n"},
                  {"WM009", "春卷", "cj", "WM03", "点心小吃", "份", 12, "n"}};
    for (const auto& d : dishes) {
        // One set of values serves both inserts, the dish and its price in JSF. The cost is 40
        // percent of the price, so 28 gives 11.2.
        const Params p{{"id", QString::fromLatin1(d.id)}, {"n", takeawayText(d.name)},
                       {"py", QString::fromLatin1(d.pinyin)}, {"t", QString::fromLatin1(d.type)},
                       {"tn", takeawayText(d.typeName)}, {"u", takeawayText(d.unit)}, {"h", root},
                       {"p", d.price}, {"c", QString::number(d.price * 0.4)},
                       {"b", QString::fromLatin1(d.binds)}};
        db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, pinyinma, DishTypeSN,"
                               " DishTypeName, UnitID, Chengben, HotelID, isInJSF) VALUES (:id, :n,"
                               " :py, :t, :tn, :u, :c, :h, 'y')"),
                p);
        db.exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, HotelID,"
                               " Price, isGive, isCpPrint, ProducePartID, isBindItem, isAgio,"
                               " AgioRate) VALUES (:id, 'JSF', :h, :p, 'y', 'y', 'CP01', :b, 'n', 1)"),
                p);
    }
    // The drinks of the bar at the ticket office.
    for (const auto& [goods, price] : {std::pair{"YL001", 3}, std::pair{"YL002", 5}})
        db.exec(QStringLiteral("UPDATE CK_WaterPrice SET Price = :p, isGive = 'y' WHERE GoodsID"
                               " = :g AND MokuanID = 'JSF'"),
                {{"g", QString::fromLatin1(goods)}, {"p", price}});
    // Like the price updates before it, this changes existing rows only, so the two goods and
    // their JSF prices must be loaded earlier.
    db.exec(QStringLiteral("UPDATE CK_Goods SET isInJSF = 'y' WHERE GoodsID IN ('YL001', 'YL002')"));
    // Fried rice comes with a free water and a soup.
    db.exec(QStringLiteral("INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, ItemTypeFlag,"
                           " BindItemID, BindItemName, BindItemTypeFlag, UnitID, BindNumber,"
                           " BindOpFlag, MokuanID, HotelID) VALUES ('DEMOWMBIND1', 'WM005', 'NOR',"
                           " 'YL001', '矿泉水550ml', 'WAT', '瓶', 1, 'Give', 'JSF', :h),"
                           " ('DEMOWMBIND2', 'WM005', 'NOR', 'WM007', '例汤', 'NOR', '碗', 1,"
                           " 'Sale', 'JSF', :h)"),
            {{"h", root}});

    addTakeawayBill(db, root, day, "1", "A3", "11:20",
            {{"WM001", "宫保鸡丁", "NOR", "WM01", "外卖热菜", "份", 1, 28, "n"},
             {"WM006", "牛肉面", "NOR", "WM02", "主食汤品", "碗", 2, 22, "n"},
             {"YL002", "冰红茶", "WAT", "00000001", "酒水饮料", "瓶", 2, 5, "n"}});
    addTakeawayBill(db, root, day, "3", "B6", "12:05",
            {{"WM005", "扬州炒饭", "NOR", "WM02", "主食汤品", "份", 2, 18, "n"},
             {"YL001", "矿泉水550ml", "WAT", "00000001", "酒水饮料", "瓶", 1, 3, "y"},
             {"WM007", "例汤", "NOR", "WM02", "主食汤品", "碗", 1, 5, "n"}});
}

} // namespace korvane::dbtool
