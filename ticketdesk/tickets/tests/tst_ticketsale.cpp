/*
 * Checks how the ticket office posts a sale: its refusals, the rows it writes, the numbers it
 * draws and what happens when a write fails or stations sell at once. init starts a fresh TestApp
 * with a fixed clock, a machine name, seeded items and an operator logged in, and most tests then
 * build an input with saleOf and pass it to sell. The results are read straight from the branch
 * database. The expected keys contain the clock's time, so the time set in init and the texts in
 * the tests belong together.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "TicketFixture.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "gate/server/GateTickets.h"
#include "ticketdesk/tickets/TicketSale.h"

#include <QSet>
#include <QTest>

using namespace korvane;

namespace {

// The calendar day of the clock and, through saleEnv, the business day of the sales. Expected
// texts such as 261216 and 2026-12-16 are written out in the tests and have to be changed along
// with it.
const QDate kDay{2026, 12, 16};
// Used both for the configuration row and for the running program, which is how a sale comes to
// warehouse W1.
const QString kMachine = QStringLiteral("TICKET1");

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The ticket office's items and goods: T01 at 20 (its own discount 0.8 must not reach the
// line), T02 priced per client type without prices, T03 with two, T04 free; G01 a goods
// ticket with stock here, G02 stocked only elsewhere, G03 without a ticket-office price,
// G04 not marked for the ticket office.
void seedTickets(Db& db)
{
    // Links this machine to warehouse W1. Goods sales take their stock from there, so G02, which
    // is stocked in W2, cannot be sold here.
    db.exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID,"
                           " WarehouseName) VALUES (:p, 'JSF', 'W1', 'ticket bar')"),
            {{QStringLiteral("p"), kMachine}});
    const struct {
        const char *id, *name;
        int price;
        const char* byType;
    } items[] = {{"T01", "成人票", 20, "n"},
                 {"T02", "家庭票", 0, "y"},
                 {"T03", "团体票", 0, "y"},
                 {"T04", "免费票", 0, "n"}};
    // Each ticket item needs two rows: the item itself, and its price and flags for the module.
    // The discount of 0.8 is in the second, and printedRows expects a rate of 1 on the line in
    // spite of it.
    for (const auto& it : items) {
        db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN,"
                               " DishTypeName, UnitID, isInJSF, isStop, Chengben) VALUES (:id, :n,"
                               " 'MP', 'ticket', 'pcs', 'y', 'n', 3)"),
                {{QStringLiteral("id"), QString::fromLatin1(it.id)},
                 {QStringLiteral("n"), u8(it.name)}});
        db.exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price,"
                               " isDoorTicket, isAgio, AgioRate, isPriceByUnit, isMarketPrice,"
                               " ReportTypeID) VALUES (:id, 'JSF', :p, 'y', 'y', 0.8, :bt, 'n',"
                               " 'R1')"),
                {{QStringLiteral("id"), QString::fromLatin1(it.id)},
                 {QStringLiteral("p"), it.price},
                 {QStringLiteral("bt"), QString::fromLatin1(it.byType)}});
    }
    // The unit of such a price is the name of the client type, which is why clientTypeNamesTheUnit
    // finds that name in the line's UnitID.
    for (const auto& [unit, price] : {std::pair{"成人", 50}, std::pair{"学生", 30}})
        db.exec(QStringLiteral("INSERT INTO CY_DishPriceByUnit (DishSN, UnitID, DishTypeFlag,"
                               " Price, MokuanID) VALUES ('T03', :u, 'NOR', :p, 'JSF')"),
                {{QStringLiteral("u"), u8(unit)}, {QStringLiteral("p"), price}});
    const struct {
        const char *id, *inJsf, *warehouse, *priceModule;
    } goods[] = {{"G01", "y", "W1", "JSF"},
                 {"G02", "y", "W2", "JSF"},
                 {"G03", "y", "W1", "SN"},
                 {"G04", "n", "W1", "JSF"}};
    // G02, G03 and G04 each differ from G01 in exactly one column, so a refusal points to the one
    // condition that is broken.
    for (const auto& g : goods) {
        const QString id = QString::fromLatin1(g.id);
        db.exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID,"
                               " GoodsTypeName, UnitID, isWater, isInJSF, Realnumber, NowAvgPrice)"
                               " VALUES (:id, :n, 'GT', 'goods', 'pcs', 'y', :j, 10, 4)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("n"), u8("泳帽") + id},
                 {QStringLiteral("j"), QString::fromLatin1(g.inJsf)}});
        // Ten pieces of each, enough for the two that a test sells; after the sale of G01 eight
        // are left.
        db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                               " RealNumber) VALUES (:id, :w, 10)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("w"), QString::fromLatin1(g.warehouse)}});
        db.exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, Price, isDoorTicket)"
                               " VALUES (:id, :m, 15, 'y')"),
                {{QStringLiteral("id"), id}, {QStringLiteral("m"), QString::fromLatin1(g.priceModule)}});
    }
}

// Builds a complete input as the window would hand it over, with price, count and money still as
// typed text. Tests change single fields afterwards. An ID card sale also needs its cards, which
// are not set here.
TicketSaleInput saleOf(TicketSaleKind kind, const QString& item, const QString& price,
                       const QString& count, const QString& taken)
{
    TicketSaleInput in;
    in.kind = kind;
    // Goods ids start with G in the seed data, so the first letter decides between a goods line
    // and a ticket line.
    in.lineKind = item.startsWith(u'G') ? QStringLiteral("WAT") : QStringLiteral("NOR");
    in.itemId = item;
    // The same name whatever the item is, so rows are told apart by their id and not by their
    // name.
    in.itemName = u8("成人票");
    in.priceText = price;
    in.countText = count;
    in.takenText = taken;
    in.paymentText = u8("现金");
    in.payment = {QStringLiteral("XianJin"), u8("现金")};
    in.clientType = u8("成人");
    in.clientSource = u8("散客");
    return in;
}

} // namespace

class TstTicketSale : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    QString opLsh;

    TicketSaleEnv saleEnv()
    {
        // The business day and the shift are fixed here and do not follow the clock. A test that
        // moves the clock to the next day still posts to the sixteenth.
        return TicketSalePosting::envOf(app->ctx(), kDay.toString(u"yyyy-MM-dd"), u8("白班"));
    }
    TicketSaleOutcome sell(const TicketSaleInput& in)
    {
        // Makes a new posting for each sale, so nothing is carried from one to the next except
        // what the database holds.
        return TicketSalePosting(app->branch(), app->clock, saleEnv()).sell(in);
    }
    // Adds up the rows of the five tables a sale can write to. Comparing this one number before
    // and after shows whether a refused or failed sale left anything behind in them.
    int written()
    {
        Db& db = app->branch();
        return test::rowsOf(db, QStringLiteral("CY_OpenDisk")) + test::rowsOf(db, QStringLiteral("CY_BuyDish")) +
               test::rowsOf(db, QStringLiteral("CY_CheckOut")) +
               test::rowsOf(db, QStringLiteral("CY_CheckOutDetail")) +
               test::rowsOf(db, QStringLiteral("CK_GoodsChangeLog"));
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->ctx().setModuleCode(QStringLiteral("JSF"));
        app->start();
        // Must be the name seedTickets writes into CY_LocalConfig, or the goods tests find no
        // warehouse.
        app->ctx().setMachineName(kMachine);
        // Set to the millisecond, because the bill's key contains it: 14:05:07.123 becomes the
        // 140507123 at its end.
        app->clock.set(QDateTime(kDay, QTime(14, 5, 7, 123)));
        seedTickets(app->branch());
        opLsh = app->addOperator(QStringLiteral("0006"), u8("孙售票"), QStringLiteral("pw"), {5});
        // The rows of a sale carry the operator's name, so somebody has to be logged in before the
        // first one.
        app->loginAs(opLsh);
    }
    void cleanup() { app.reset(); }

    // The window's checks in their order: the first that fails answers, nothing is written.
    void checks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // Short names for the enum values, cast to int because the data columns hold plain
        // integers.
        const int P = int(TicketSaleKind::Printed), B = int(TicketSaleKind::Barcode),
                  I = int(TicketSaleKind::IdCard);
        const int count = int(SaleFocus::Count), money = int(SaleFocus::Money),
                  card = int(SaleFocus::CardCode), price = int(SaleFocus::Price);
        QTest::newRow("no ticket") << P << "" << "20" << "1" << "20" << "请先选择门票!" << 0;
        // The first three price rows have a count, or for the ID card money, that would pass, so
        // the price alone causes the answer. An ID card sale sends the focus to the card field
        // instead of the count.
        QTest::newRow("price -1") << P << "T01" << "-1" << "1" << "20" << "请设置健身游乐园门票单价!" << count;
        QTest::newRow("price empty") << B << "T01" << "" << "1" << "20" << "请设置健身游乐园门票单价!" << count;
        QTest::newRow("id price -1") << I << "T01" << "-1" << "" << "20" << "请设置健身游乐园门票单价!" << card;
        QTest::newRow("count 0") << P << "T01" << "20" << "0" << "20" << "请输入销售门票张数!" << count;
        // The 100 taken would cover 2.5 × 20 = 50, so it is the broken count and not the money
        // that is refused.
        QTest::newRow("count 2.5") << P << "T01" << "20" << "2.5" << "100" << "请输入销售门票张数!" << count;
        QTest::newRow("barcode count 0") << B << "T01" << "20" << "0" << "20" << "请输入门票张数!" << count;
        QTest::newRow("barcode count 2.5") << B << "T01" << "20" << "2.5" << "100" << "请输入门票张数!" << count;
        // A count scanned from a barcode: whole, yet its money beyond what the books hold.
        QTest::newRow("count × price beyond range")
            << P << "T01" << "20" << "5000000000000" << "99999999999999" << MoneyOutOfRange::text() << count;
        // A printed sale answers 0 taken with a message of its own, before it compares the money
        // with the 20 due.
        QTest::newRow("taken 0") << P << "T01" << "20" << "1" << "0" << "请输入实收金额!" << count;
        // Three at 20 are 60, one more than the 59 taken. The focus goes to the money, since the
        // count was right.
        QTest::newRow("money below due") << P << "T01" << "20" << "3" << "59" << "实收应大于等于应收!" << money;
        QTest::newRow("barcode money empty") << B << "T01" << "20" << "1" << "" << "实收应大于等于应收!" << money;
        QTest::newRow("no card") << I << "T01" << "20" << "" << "20" << "请感应ID卡门票!" << card;
        // Same price 0 as the free ticket in the next row, but this item is priced per client
        // type, where 0 means that no price was found.
        QTest::newRow("client type without price") << P << "T02" << "0" << "1" << "1" << "请在项目管理中设置门票单价!" << price;
        QTest::newRow("price 0 passes") << P << "T04" << "0" << "1" << "1" << "" << count;
        // A barcode sale accepts 0 taken when nothing is due, unlike the printed sale above that
        // was refused for it.
        QTest::newRow("barcode free, taken 0") << B << "T04" << "0" << "2" << "0" << "" << count;
    }
    // Runs one input through the sale and compares message, focus and outcome. The order of the
    // checks shows where two would fail: 20 × 5000000000000 is 100000000000000, one more than the
    // money taken, yet the answer is that the amount is out of range. An empty expected message
    // means that the sale goes through.
    void checks()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(QString, price);
        QFETCH(QString, count);
        QFETCH(QString, taken);
        QFETCH(QString, message);
        QFETCH(int, focus);
        TicketSaleInput in = saleOf(TicketSaleKind(kind), item, price, count, taken);
        // Only T02 is marked, which is what separates its price 0 from that of the free T04.
        in.pricedByClientType = item == u"T02";
        // The number of counters is taken first, because written does not look at Sys_Maxlsh. A
        // refusal must not create a counter there either.
        const int counters = test::rowsOf(app->branch(), QStringLiteral("Sys_Maxlsh"));
        const TicketSaleOutcome out = sell(in);
        QCOMPARE(out.message, message);
        QCOMPARE(int(out.focus), focus);
        QCOMPARE(out.sold, message.isEmpty());
        if (!out.sold) {
            QCOMPARE(written(), 0);
            QCOMPARE(test::rowsOf(app->branch(), QStringLiteral("Sys_Maxlsh")), counters);
        }
    }

    void emptyListsComeFirst()
    {
        // Ticket, price, count and money are all empty and both lists are marked empty, so several
        // checks would fail; the one for the ticket list has to answer.
        TicketSaleInput in = saleOf(TicketSaleKind::Printed, QString(), QString(), QString(), QString());
        in.ticketListEmpty = true;
        in.paymentListEmpty = true;
        QCOMPARE(sell(in).message, u8("请在项目管理中设置门票!"));
        in = saleOf(TicketSaleKind::Printed, QStringLiteral("T01"), QStringLiteral("20"),
                    QStringLiteral("1"), QStringLiteral("20"));
        // A text of blanks counts as no payment chosen, even though in.payment still holds cash
        // from saleOf.
        in.paymentText = QStringLiteral("  ");
        QCOMPARE(sell(in).message, u8("请选择付款方式!"));
        QCOMPARE(written(), 0);
    }

    // A sale of a station whose business day or shift is unknown takes no money.
    void refusedWithoutDayOrShift_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("shift");
        QTest::newRow("no shift") << "2026-12-16"
                                  << "";
        QTest::newRow("no business date") << "" << u8("白班");
        QTest::newRow("blank shift") << "2026-12-16"
                                     << "  ";
    }
    void refusedWithoutDayOrShift()
    {
        QFETCH(QString, day);
        QFETCH(QString, shift);
        // Builds the posting by hand, since sell always takes the day and the shift from saleEnv.
        const TicketSaleOutcome out =
            TicketSalePosting(app->branch(), app->clock,
                              TicketSalePosting::envOf(app->ctx(), day, shift))
                .sell(saleOf(TicketSaleKind::Barcode, QStringLiteral("T01"), QStringLiteral("20"),
                             QStringLiteral("2"), QStringLiteral("40")));
        QVERIFY(!out.sold);
        QCOMPARE(out.message, u8("收款记录缺少营业日期或班次,不能保存!"));
        QCOMPARE(written(), 0);
        // No codes were drawn, so the refusal comes before the numbering and leaves no gap in it.
        QVERIFY(out.codes.isEmpty());
    }

    // 3 tickets at 20 with 100 taken.
    void printedRows()
    {
        const TicketSaleOutcome out = sell(saleOf(TicketSaleKind::Printed, QStringLiteral("T01"),
                                                  QStringLiteral("20"), QStringLiteral("3"),
                                                  QStringLiteral("100")));
        QVERIFY2(out.sold, qPrintable(out.message));
        // 3 × 20 = 60 is due, so 100 taken gives 40 back.
        QCOMPARE(*out.change, Money::fromInt(40));
        // JS, then the date 261216 and the time 140507123. The checkout number below has the same
        // date but a running number of five digits.
        QCOMPARE(out.ktsn, QStringLiteral("JS261216140507123"));
        QCOMPARE(out.cksn, QStringLiteral("JS26121600001"));
        Db& db = app->branch();
        const QString hotel = db.scalar(QStringLiteral("SELECT HotelID FROM Sys_System")).toString();
        // A printed sale writes a single ticket row for all three persons, with the price of one
        // ticket in DepositaMoney and the bill's key with a K in front as its YKSN. Only the
        // columns named in the map are compared; ShowOrder, for instance, is not among them.
        COMPARE_COLUMNS(
            test::oneRow(db, QStringLiteral("SELECT * FROM CY_OpenDisk")),
            (QVariantMap{{"HotelID", hotel}, {"MokuanID", "JSF"}, {"KTSN", "JS261216140507123"},
                         {"YKSN", "KJS261216140507123"}, {"Status", "3"}, {"DishCardSn", "YSMP"},
                         {"RoomDetailSN", "YSMP"}, {"DiningRoomSN", "YSMP"},
                         {"RoomDetailName", u8("成人票")}, {"OpenDate", "2026-12-16"},
                         {"CheckoutDate", "2026-12-16"}, {"OpenTime", "14:05"},
                         {"OrderTime", "14:05"}, {"LastEatTime", "14:05"},
                         {"OrderDay", "2026-12-16"}, {"RealDate", "2026-12-16"},
                         {"RealTime", "14:05"}, {"Operator", u8("孙售票")},
                         {"OpenRoomer", u8("孙售票")}, {"PersonNum", 3}, {"DepositaMoney", 20},
                         {"RoomMoney", 0}, {"CardValue", 0}, {"IsSnack", "n"}, {"isCancel", "n"},
                         {"isLock", "n"}, {"isShengxiao", "y"}, {"isMulKTSN", "y"},
                         {"isCheckout", "y"}, {"CurPosName", kMachine}, {"BindItemID", "XianJin"},
                         {"BindItemName", u8("现金")}, {"RiceMarketName", u8("白班")},
                         {"CardGroupID", "IdCard"}, {"CardTypeID", u8("散客")},
                         {"CardTypeName", u8("成人")}, {"PrvRealDate", ""}}));
        // One line for the whole sale, with the number 3 and the price of one. AgioRate is 1
        // although the item has 0.8 of its own, and ChengBen is the item's cost of 3 for one
        // piece.
        COMPARE_COLUMNS(
            test::oneRow(db, QStringLiteral("SELECT * FROM CY_BuyDish")),
            (QVariantMap{{"KTSN", "JS261216140507123"}, {"YKSN", "KJS261216140507123"},
                         {"RoomDetailSN", "YSMP"}, {"RoomDetailName", u8("印刷门票")},
                         {"DishSN", "T01"}, {"DishName", u8("成人票")}, {"DishTypeSN", "MP"},
                         {"ReportTypeID", "R1"}, {"DishTypeFlag", "NOR"}, {"MokuanID", "JSF"},
                         {"Status", "0"}, {"isGive", "n"}, {"GiveNumber", 0}, {"Number", 3},
                         {"Price", 20}, {"IsAgio", "y"}, {"AgioRate", 1}, {"UnitID", "pcs"},
                         {"isMulPrice", "n"}, {"WarehouseID", ""}, {"isBindItem", "n"},
                         {"ParentBuyItemSN", ""}, {"WaiterBanCiID", u8("散客")},
                         {"WaiterGroupID", u8("成人")}, {"ChengBen", 3},
                         {"BuyDishDate", "2026-12-16"}, {"BuyDishTime", "14:05"},
                         {"BusinessDate", "2026-12-16"}, {"isCheckOut", "y"}, {"isReBuyItem", "0"},
                         {"isCancel", "n"}}));
        // The line's key is only checked for its length, as its value is not known beforehand.
        QCOMPARE(db.scalar(QStringLiteral("SELECT BuyItemLsh FROM CY_BuyDish")).toString().size(), 32);
        // The books get the 60 due and not the 100 handed over; the change appears in the outcome
        // only.
        COMPARE_COLUMNS(
            test::oneRow(db, QStringLiteral("SELECT * FROM CY_CheckOut")),
            (QVariantMap{{"CKSN", "JS26121600001"}, {"KTSN", "JS261216140507123"},
                         {"HotelID", hotel}, {"DishCardSn", "YSMP"}, {"RoomDetailName", u8("印刷门票")},
                         {"OpenDeskTime", "2026-12-16 14:05"}, {"ItemMoney", 60}, {"SumMoney", 60},
                         {"RealMoney", 60}, {"AgioRate", 1}, {"PersonNumber", 3},
                         {"XFDateTime", "2026-12-16"}, {"CheckoutDate", "2026-12-16"},
                         {"CheckoutTime", "14:05"}, {"CheckTypeName", u8("现金:60.00")},
                         {"isCheckOut", "y"}, {"IsSnack", "n"}, {"DepositaMoney", 0}}));
        COMPARE_COLUMNS(
            test::oneRow(db, QStringLiteral("SELECT * FROM CY_CheckOutDetail")),
            (QVariantMap{{"KTSN", "JS261216140507123"}, {"CKSN", "JS26121600001"},
                         {"CheckTypeID", "XianJin"}, {"RealMoney", 60}, {"CheckDate", "2026-12-16"},
                         {"CheckoutTime", "2026-12-16 14:05"}, {"MokuanID", "JSF"},
                         {"KeyOperator", u8("孙售票")}, {"isGzCheck", "n"}}));
    }

    // Barcode and ID-card sales: one ticket row per code or card, one line, one head.
    void rowsPerTicket_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rooms");
        // Date and a running number of six digits, starting at 1 because each test has a fresh
        // database.
        QTest::newRow("barcode")
            << int(TicketSaleKind::Barcode)
            << QStringList{"261216000001", "261216000002", "261216000003"};
        // The cards are already in the stored form, the last one being the largest number that
        // idCardNumber_data accepts.
        QTest::newRow("id card")
            << int(TicketSaleKind::IdCard)
            << QStringList{"0006213120", "0000000007", "004294967295"};
    }
    void rowsPerTicket()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, rooms);
        const auto k = TicketSaleKind(kind);
        TicketSaleInput in = saleOf(k, QStringLiteral("T01"), QStringLiteral("20"),
                                    QStringLiteral("3"), QStringLiteral("60"));
        // Here the cards themselves are the tickets and end up in RoomDetailSN. In a barcode sale
        // the codes are drawn by the sale and come back in the outcome.
        if (k == TicketSaleKind::IdCard) {
            in.cards = rooms;
            in.countText = QStringLiteral("3");
        }
        const TicketSaleOutcome out = sell(in);
        QVERIFY2(out.sold, qPrintable(out.message));
        Db& db = app->branch();
        // The kind's tag appears twice: as DishCardSn on each ticket row and as RoomDetailSN on
        // the line.
        const QString tag = TicketKindTag(k);
        Dataset ds(&db);
        // Sorted by ShowOrder, so the comparison with rooms also proves that the rows follow the
        // order of the cards or codes.
        ds.open(QStringLiteral("SELECT * FROM CY_OpenDisk ORDER BY ShowOrder"));
        QCOMPARE(ds.rowCount(), 3);
        // Starts at 0 and must grow with each row, so the order numbers are positive and no two
        // are equal.
        qlonglong lastOrder = 0;
        for (int i = 0; i < 3; ++i) {
            ds.setRow(i);
            QCOMPARE(ds.text(QStringLiteral("KTSN")), out.ktsn);
            QCOMPARE(ds.text(QStringLiteral("RoomDetailSN")), rooms[i]);
            QCOMPARE(ds.text(QStringLiteral("DishCardSn")), tag);
            QCOMPARE(ds.integer(QStringLiteral("PersonNum")), 1);
            QCOMPARE(ds.money(QStringLiteral("DepositaMoney")), Money::fromInt(20));
            QCOMPARE(ds.text(QStringLiteral("RealTime")), QStringLiteral("14:05"));
            QVERIFY(ds.value(QStringLiteral("ShowOrder")).toLongLong() > lastOrder);
            lastOrder = ds.value(QStringLiteral("ShowOrder")).toLongLong();
        }
        // The three ticket rows share one line with the number 3, and below it one head for three
        // persons and one payment of 60.
        COMPARE_COLUMNS(test::oneRow(db, QStringLiteral("SELECT * FROM CY_BuyDish")),
                        (QVariantMap{{"KTSN", out.ktsn}, {"Number", 3}, {"RoomDetailSN", tag},
                                     {"ParentBuyItemSN",
                                      k == TicketSaleKind::Barcode ? "600001" : ""}}));
        COMPARE_COLUMNS(test::oneRow(db, QStringLiteral("SELECT * FROM CY_CheckOut")),
                        (QVariantMap{{"KTSN", out.ktsn}, {"PersonNumber", 3}, {"RealMoney", 60}}));
        QCOMPARE(test::rowsOf(db, QStringLiteral("CY_CheckOutDetail")), 1);
        if (k == TicketSaleKind::Barcode)
            QCOMPARE(out.codes, rooms);
    }

    // A later sale lists above an earlier one.
    void newestSaleFirst()
    {
        QVERIFY(sell(saleOf(TicketSaleKind::Barcode, QStringLiteral("T01"), QStringLiteral("20"),
                            QStringLiteral("2"), QStringLiteral("40")))
                    .sold);
        // The second sale is a minute later and of another kind, so the tag alone tells which of
        // the two comes out on top.
        app->clock.set(QDateTime(kDay, QTime(14, 6)));
        QVERIFY(sell(saleOf(TicketSaleKind::Printed, QStringLiteral("T01"), QStringLiteral("20"),
                            QStringLiteral("1"), QStringLiteral("20")))
                    .sold);
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT DishCardSn FROM CY_OpenDisk ORDER BY ShowOrder"
                                            " DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("YSMP"));
    }

    void clientTypeNamesTheUnit()
    {
        // T03 has no price of its own; the 30 is what the seed data give for the student type. The
        // line must then name that type as its unit instead of the item's own pcs.
        TicketSaleInput in = saleOf(TicketSaleKind::Printed, QStringLiteral("T03"),
                                    QStringLiteral("30"), QStringLiteral("1"), QStringLiteral("30"));
        in.clientType = u8("学生");
        in.pricedByClientType = true;
        in.clientTypePricesShown = true;
        QVERIFY(sell(in).sold);
        COMPARE_COLUMNS(test::oneRow(app->branch(), QStringLiteral("SELECT * FROM CY_BuyDish")),
                        (QVariantMap{{"UnitID", u8("学生")}, {"WaiterGroupID", u8("学生")},
                                     {"isMulPrice", "y"}}));
    }

    void goodsTickets_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("sells");
        QTest::newRow("stock here") << "G01" << true;
        QTest::newRow("stock only elsewhere") << "G02" << false;
        QTest::newRow("no ticket-office price") << "G03" << false;
        QTest::newRow("not marked for the office") << "G04" << false;
    }
    void goodsTickets()
    {
        QFETCH(QString, goods);
        QFETCH(bool, sells);
        Db& db = app->branch();
        QStringList listed;
        // The list offered to the cashier and the sale itself must agree: goods that are not
        // listed are also refused when their id is sold directly, as happens below.
        for (const DoorTicket& t : TicketSaleLists::tickets(db, QStringLiteral("W1")))
            listed << t.itemId;
        QCOMPARE(listed.contains(goods), sells);
        const TicketSaleOutcome out = sell(saleOf(TicketSaleKind::Printed, goods,
                                                  QStringLiteral("15"), QStringLiteral("2"),
                                                  QStringLiteral("30")));
        QCOMPARE(out.sold, sells);
        // Nothing is wrong with price, count or money here, so the answer is the general failure
        // message and none of the window's checks.
        if (!sells) {
            QCOMPARE(out.message, u8("销票失败!"));
            QCOMPARE(written(), 0);
            return;
        }
        COMPARE_COLUMNS(test::oneRow(db, QStringLiteral("SELECT * FROM CY_BuyDish")),
                        (QVariantMap{{"DishSN", goods}, {"DishTypeFlag", "WAT"}, {"WarehouseID", "W1"},
                                     {"isWithOut", "2"}, {"isMulPrice", "n"}, {"Number", 2},
                                     {"AgioRate", 1}}));
        // Ten in stock less the two sold.
        QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral(
                     "SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'G01' AND"
                     " WarehouseID = 'W1'"))),
                 Money::fromInt(8));
        // The stock log takes the sales value, 2 × 15 = 30, and the number of pieces that left the
        // warehouse.
        COMPARE_COLUMNS(test::oneRow(db, QStringLiteral("SELECT * FROM CK_GoodsChangeLog")),
                        (QVariantMap{{"GoodsID", "G01"}, {"WarehouseID", "W1"}, {"BillType", "BTXS"},
                                     {"OutNumber", 2}, {"OutMoney", 30}, {"CreateDate", "2026-12-16"}}));
    }

    // A sale that fails at any write leaves nothing, and its checkout number is drawn again.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("item");
        // Occupies the first code of the day for a barcode ticket, so the sale's first ticket row
        // collides with it.
        QTest::newRow("ticket row") << "INSERT INTO CY_OpenDisk (YKSN, KTSN, RoomDetailSN,"
                                       " DishCardSn) VALUES ('X1', 'X1', '261216000001', 'TMMP')"
                                    << "T01";
        // The item is stopped, so no line can be made for it.
        QTest::newRow("line") << "UPDATE CY_DishDetail SET isStop = 'y' WHERE DishSN = 'T01'" << "T01";
        // Takes the checkout number that the sale is about to use. The item is G01, so the stock
        // that goes out with the line has to come back as well.
        QTest::newRow("head") << "INSERT INTO CY_CheckOut (CKSN, KTSN) VALUES ('JS26121600001', 'X1')"
                              << "G01";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, item);
        Db& db = app->branch();
        db.exec(blocker);
        // Counted after the blocker has run, since two of the blockers add a row of their own.
        const int before = written();
        // Read as text before the sale and compared as text after it. For the ticket cases it must
        // not move either.
        const QString stock = db.scalar(QStringLiteral("SELECT RealNumber FROM CK_GoodsStockByWarehouse"
                                                       " WHERE GoodsID = 'G01' AND WarehouseID = 'W1'"))
                                  .toString();
        const TicketSaleOutcome out = sell(saleOf(TicketSaleKind::Barcode, item,
                                                  QStringLiteral("15"), QStringLiteral("2"),
                                                  QStringLiteral("30")));
        QVERIFY(!out.sold);
        QCOMPARE(out.message, u8("销票失败!"));
        QCOMPARE(written(), before);
        QCOMPARE(db.scalar(QStringLiteral("SELECT RealNumber FROM CK_GoodsStockByWarehouse"
                                          " WHERE GoodsID = 'G01' AND WarehouseID = 'W1'"))
                     .toString(),
                 stock);
        // The codes were drawn before the sale and stay used.
        QCOMPARE(out.codes.size(), 2);
        // Undoes all three blockers without asking which one was used. The next sale on the same
        // database must then go through.
        db.exec(QStringLiteral("DELETE FROM CY_CheckOut WHERE KTSN = 'X1'"));
        db.exec(QStringLiteral("DELETE FROM CY_OpenDisk WHERE KTSN = 'X1'"));
        db.exec(QStringLiteral("UPDATE CY_DishDetail SET isStop = 'n'"));
        const TicketSaleOutcome next = sell(saleOf(TicketSaleKind::Barcode, QStringLiteral("T01"),
                                                   QStringLiteral("15"), QStringLiteral("1"),
                                                   QStringLiteral("15")));
        QVERIFY2(next.sold, qPrintable(next.message));
        // The checkout number was given back with the failed sale, so the next sale is again the
        // first. The codes 1 and 2 are spent, so its code is the third.
        QCOMPARE(next.cksn, QStringLiteral("JS26121600001"));
        QCOMPARE(next.codes, QStringList{QStringLiteral("261216000003")});
    }

    void codesRestartEachDay()
    {
        // The same input is sold on both days, so nothing but the clock differs.
        const auto sale = saleOf(TicketSaleKind::Barcode, QStringLiteral("T01"), QStringLiteral("20"),
                                 QStringLiteral("2"), QStringLiteral("40"));
        QCOMPARE(sell(sale).codes, (QStringList{"261216000001", "261216000002"}));
        // The posting still has the sixteenth as its business day, because saleEnv is fixed to
        // kDay. The date in the codes therefore comes from the clock.
        app->clock.set(QDateTime(kDay.addDays(1), QTime(9, 0)));
        QCOMPARE(sell(sale).codes, (QStringList{"261217000001", "261217000002"}));
    }

    // The reader's text in the form the gate looks the card up by.
    void idCardNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Seven digits are filled up to ten with zeros in front.
        QTest::newRow("short") << "6213120" << "0006213120";
        QTest::newRow("already padded") << "0006213120" << "0006213120";
        QTest::newRow("blanks") << " 7 " << "0000000007";
        QTest::newRow("zero") << "0" << "0000000000";
        // The stored form is not always ten digits long: this number already has ten and still
        // gets two zeros in front. It is 2 to the power of 32 less 1, and one more is refused.
        QTest::newRow("largest") << "4294967295" << "004294967295";
        QTest::newRow("too large") << "4294967296" << "";
        QTest::newRow("letters") << "12AB" << "";
        QTest::newRow("sign") << "-5" << "";
        QTest::newRow("empty") << "" << "";
    }
    void idCardNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // A text that is no card number gives no value, which value_or turns into the empty text
        // the data rows expect.
        QCOMPARE(IdCardTicketNumber(typed).value_or(QString()), stored);
    }

    // What the gate reads: the card sold at 14:05 admits once within its hours, as the gate
    // server's own look-up finds it.
    void gateAdmitsTheSoldCard()
    {
        // The count stays empty: for ID cards the number of cards counts, here one card for the 20
        // taken.
        TicketSaleInput in = saleOf(TicketSaleKind::IdCard, QStringLiteral("T01"),
                                    QStringLiteral("20"), QString(), QStringLiteral("20"));
        in.cards = {*IdCardTicketNumber(QStringLiteral("6213120"))};
        QVERIFY(sell(in).sold);
        GateTickets gate(app->branch());
        const QDateTime later(kDay, QTime(15, 0));
        // The look-up at 17:00 comes first, while the card is still unused, so its refusal can
        // only be due to the hours. At 15:00 the card is let in once, and the same call again is
        // refused because that entry has been used.
        QVERIFY(!gate.admit(QStringLiteral("0006213120"), ticketWindow(later.addSecs(3600 * 2), false, 1)));
        QVERIFY(gate.admit(QStringLiteral("0006213120"), ticketWindow(later, false, 1)));
        QVERIFY(!gate.admit(QStringLiteral("0006213120"), ticketWindow(later, false, 1)));
    }

    // Two stations in one millisecond of the clock get two bills.
    void sameMillisecond()
    {
        // Made once before the race starts and only read by the stations.
        const TicketSaleEnv env = saleEnv();
        const QList<QStringList> results =
            test::Race(app->databases().branch(), 2).run(5, [&](Db& db, int, int) {
                // The clock stands still, so both stations start from the same key and one has to
                // move on to another. Each works on the db it is handed. A failure is returned as
                // text, because the checks follow after the race.
                const TicketSaleOutcome out =
                    TicketSalePosting(db, app->clock, env).sell(saleOf(TicketSaleKind::Printed, QStringLiteral("T01"),
                                                      QStringLiteral("20"), QStringLiteral("1"),
                                                      QStringLiteral("20")));
                return out.sold ? out.ktsn : QStringLiteral("error: ") + out.message;
            });
        QSet<QString> keys;
        for (const QStringList& round : results)
            for (const QString& k : round) {
                // Leaves the last digit of the seconds and the milliseconds open, as a station
                // that finds its key taken may end up on a later one.
                QVERIFY2(k.startsWith(u"JS26121614050"), qPrintable(k));
                keys.insert(k);
            }
        // Two stations in five rounds make ten sales. Fewer keys in the set would mean that two
        // sales shared a bill.
        QCOMPARE(keys.size(), 10);
        QCOMPARE(test::rowsOf(app->branch(), QStringLiteral("CY_CheckOut")), 10);
    }

    void fourStations()
    {
        // A thousand sales of two tickets each, enough for the stations to meet again and again at
        // the bill keys, the checkout numbers and the codes.
        constexpr int stations = 4, rounds = 250;
        const TicketSaleEnv env = saleEnv();
        const QList<QStringList> results =
            test::Race(app->databases().branch(), stations).run(rounds, [&](Db& db, int, int) {
                const TicketSaleOutcome out = TicketSalePosting(db, app->clock, env).sell(
                    saleOf(TicketSaleKind::Barcode, QStringLiteral("T01"), QStringLiteral("20"),
                           QStringLiteral("2"), QStringLiteral("40")));
                // Key, checkout number and the two codes joined by blanks, none of which contains
                // one, so the text can be split again below.
                return out.sold ? out.ktsn + u' ' + out.cksn + u' ' + out.codes.join(u' ')
                                : QStringLiteral("error: ") + out.message;
            });
        QSet<QString> keys, cksns, codes;
        for (const QStringList& round : results)
            for (const QString& r : round) {
                // Must come before the split: an error text does not have the four parts that are
                // read by index.
                QVERIFY2(!r.startsWith(u"error"), qPrintable(r));
                const QStringList parts = r.split(u' ');
                keys.insert(parts[0]);
                cksns.insert(parts[1]);
                codes.insert(parts[2]);
                codes.insert(parts[3]);
            }
        // A set drops duplicates, so its size equals the number of sales only if no number was
        // given out twice. The 2000 ticket rows counted at the end show that each code also
        // reached the table.
        QCOMPARE(keys.size(), stations * rounds);
        QCOMPARE(cksns.size(), stations * rounds);
        QCOMPARE(codes.size(), 2 * stations * rounds);
        QCOMPARE(test::rowsOf(app->branch(), QStringLiteral("CY_OpenDisk")), 2 * stations * rounds);
    }
};

// The moc output is included after the class for the Q_OBJECT it carries; the slots that run as
// tests are found through it.
KORVANE_TEST_CLASS(TstTicketSale)
#include "tst_ticketsale.moc"
