/*
 * Sets up door tickets for a demo ticket office and posts sales, a refund and commissions dated
 * around a DemoDay. addDoorTicketDemoRows writes the items, prices, stock and machine settings,
 * and then sells through TicketSalePosting. addTicketRefundDemoRows sends one refund through
 * TicketRefundPosting and inserts the commissions with SQL. Both postings take a clock that is set
 * by hand and a TicketSaleEnv with the seller, machine, warehouse and shift, so each entry gets a
 * chosen time instead of the moment of loading.
 */
#include "TicketSaleDemo.h"

#include "DemoDay.h"
#include "GateDemo.h"
#include "app/Clock.h"
#include "app/MachineName.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "gate/server/GateTickets.h"
#include "ticketdesk/tickets/TicketMachineRow.h"
#include "ticketdesk/tickets/TicketRefund.h"
#include "ticketdesk/tickets/TicketSale.h"

#include <QDate>
#include <QStringList>

namespace korvane::dbtool {

namespace {

// The sales are stamped at given times of today.
class DemoClock : public Clock {
public:
    // Returns the time last set, which stands still between calls; each posting below sets it
    // first.
    QDateTime now() const override { return m_now; }
    void setLocalTime(const QDateTime& t) override { m_now = t; }

private:
    QDateTime m_now;
};

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The order matters: items, prices and stock have to exist before the sales at the end use them.
// The first update only marks MP001 and MP002, so these must have been loaded earlier.
void addDoorTicketDemoRows(Db& db, const QString& root, const DemoDay& day)
{
    // The two tickets of the item list are door tickets; a pass priced per client type and
    // an event ticket priced at the window join them.
    db.exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET isDoorTicket = 'y' WHERE MokuanID ="
                           " 'JSF' AND DishSN IN ('MP001', 'MP002')"));
    // MP003 has price 0 here because isPriceByUnit is y and its real prices follow per client
    // type. MP004 has the price 50 but is marked with isMarketPrice.
    const struct {
        const char *id, *name, *pinyin;
        int price;
        const char *byType, *market;
    } items[] = {{"MP003", "全天通票", "qttp", 0, "y", "n"}, {"MP004", "活动门票", "hdmp", 50, "n", "y"}};
    for (const auto& it : items) {
        db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, pinyinma, DishTypeSN,"
                               " DishTypeName, UnitID, HotelID, isInJSF) VALUES (:id, :n, :py, '01',"
                               " :tn, :u, :h, 'y')"),
                {{QStringLiteral("id"), QString::fromLatin1(it.id)},
                 {QStringLiteral("n"), u8(it.name)},
                 {QStringLiteral("py"), QString::fromLatin1(it.pinyin)},
                 {QStringLiteral("tn"), u8("门票类")},
                 {QStringLiteral("u"), u8("位")},
                 {QStringLiteral("h"), root}});
        db.exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, HotelID, Price,"
                               " isDoorTicket, isPriceByUnit, isMarketPrice) VALUES (:id, 'JSF', :h,"
                               " :p, 'y', :bt, :mk)"),
                {{QStringLiteral("id"), QString::fromLatin1(it.id)},
                 {QStringLiteral("h"), root},
                 {QStringLiteral("p"), it.price},
                 {QStringLiteral("bt"), QString::fromLatin1(it.byType)},
                 {QStringLiteral("mk"), QString::fromLatin1(it.market)}});
    }
    // The unit column holds the client type. The sales below repeat these names and prices by
    // hand, 58 for the student pass and 98 for the adult one, so change both places together.
    for (const auto& [unit, price] :
         {std::pair{"成人", 98}, std::pair{"学生", 58}, std::pair{"长者", 48}})
        db.exec(QStringLiteral("INSERT INTO CY_DishPriceByUnit (DishSN, UnitID, DishTypeFlag, Price,"
                               " ChengBen, HotelID, MokuanID) VALUES ('MP003', :u, 'NOR', :p, 0, :h,"
                               " 'JSF')"),
                {{QStringLiteral("u"), u8(unit)}, {QStringLiteral("p"), price}, {QStringLiteral("h"), root}});

    // A bar goods sold as a ticket: swimming caps from the bar's stock.
    db.exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName,"
                           " UnitID, InUnitID, isWater, isInJSF, ChengBen, NowAvgPrice, Realnumber,"
                           " pinyinma) VALUES ('YL010', :n, '00000001', :tn, :u, :u, 'y', 'y', 6, 6,"
                           " 40, 'ymmp')"),
            {{QStringLiteral("n"), u8("泳帽门票")}, {QStringLiteral("tn"), u8("酒水饮料")},
             {QStringLiteral("u"), u8("顶")}});
    // The stock of 40 is written twice, as the total in CK_Goods and here for warehouse 002. Keep
    // both equal. It is the same warehouse that the machines and the sales name.
    db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                           " VALUES ('YL010', '002', 40)"));
    db.exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, HotelID, Price,"
                           " isDoorTicket) VALUES ('YL010', 'JSF', :h, 15, 'y')"),
            {{QStringLiteral("h"), root}});

    // The ticket office's computers sell from the bar.
    QStringList machines{QStringLiteral("TICKET1")};
    const QString here = GetMachineName();
    // The computer that loads the demo becomes a ticket machine too, so the ticket desk can be
    // tried on it. An empty name is left out, and a computer already called TICKET1 is not listed
    // twice.
    if (!here.isEmpty() && here != machines.first())
        machines << here;
    for (const QString& m : machines) {
        Dataset row(&db);
        // Opening the machine's row comes first, since the update after it can only change a row
        // that is already there.
        openTicketdeskMachineRow(row, m);
        db.exec(QStringLiteral("UPDATE CY_LocalConfig SET WarehouseID = '002', WarehouseName = :n"
                               " WHERE CurPosName = :p AND MokuanID = 'JSF'"),
                {{QStringLiteral("n"), u8("前台吧台")}, {QStringLiteral("p"), m}});
    }

    // The day's sales so far.
    TicketSaleEnv env;
    env.hotelId = db.scalar(QStringLiteral("SELECT HotelID FROM Sys_System ORDER BY MokuanID LIMIT 1"))
                      .toString();
    env.moduleId = QStringLiteral("JSF");
    env.warehouseId = QStringLiteral("002");
    env.machineName = QStringLiteral("TICKET1");
    env.operatorName = u8("孙售票");
    env.operatorHotelId = root;
    env.businessDate = day.businessText();
    DemoClock clock;
    // Oldest first, so the sales are posted in the order of their stamps. Printed and barcode
    // sales carry a count; the IdCard sales leave it empty and list their cards instead, two for
    // the adult tickets and one for the pass. type is filled only for MP003, the item priced per
    // client type.
    const struct {
        int minutesAgo;
        TicketSaleKind kind;
        const char *item, *kindOfLine, *name, *price, *count, *type;
        QList<quint64> cards;
    } sales[] = {
        {200, TicketSaleKind::Printed, "MP001", "NOR", "成人门票", "128", "2", "", {}},
        {150, TicketSaleKind::Barcode, "MP002", "NOR", "儿童门票", "68", "3", "", {}},
        {120, TicketSaleKind::Printed, "MP003", "NOR", "全天通票", "58", "1", "学生", {}},
        {90, TicketSaleKind::Printed, "YL010", "WAT", "泳帽门票", "15", "2", "", {}},
        {40, TicketSaleKind::IdCard, "MP001", "NOR", "成人门票", "128", "", "", {kGateDemoCards[3], 6213121}},
        {15, TicketSaleKind::IdCard, "MP003", "NOR", "全天通票", "98", "", "成人", {7000001}},
    };
    for (const auto& s : sales) {
        const QDateTime at = day.ago(s.minutesAgo);
        // Clock and shift are set before the posting is built, and each sale gets a new posting.
        // That way it sees the right time and shift whether it keeps the environment by value or
        // by reference.
        clock.setLocalTime(at);
        env.shiftName = day.shift(QStringLiteral("JSF"), at);
        TicketSalePosting posting(db, clock, env);
        TicketSaleInput in;
        in.kind = s.kind;
        in.lineKind = QString::fromLatin1(s.kindOfLine);
        in.itemId = QString::fromLatin1(s.item);
        in.itemName = u8(s.name);
        in.priceText = QString::fromLatin1(s.price);
        in.countText = QString::fromLatin1(s.count);
        // A round sum in cash above any of the counted sales, of which the dearest is 2 x 128 =
        // 256.
        in.takenText = QStringLiteral("1000");
        in.paymentText = u8("现金");
        in.payment = {QStringLiteral("XianJin"), u8("现金")};
        in.clientType = u8(s.type);
        in.clientSource = u8("散客");
        // Must agree with isPriceByUnit in the item rows above, where only MP003 has y. Another
        // item priced per client type needs adding here too.
        in.pricedByClientType = in.itemId == u"MP003";
        in.clientTypePricesShown = in.pricedByClientType;
        // The table holds plain numbers, and gateCardCode turns each into the form the sale input
        // takes. One card comes from kGateDemoCards, index 3, so that list needs at least four
        // entries.
        for (quint64 card : s.cards)
            in.cards << gateCardCode(card);
        // A refused sale is logged with its item id and the loop goes on, so the demo can end up
        // with fewer sales but keeps the rest.
        const TicketSaleOutcome out = posting.sell(in);
        if (!out.sold)
            qWarning("demo ticket sale of %s not made: %s", s.item, qPrintable(out.message));
    }
}

// Works by the business day of DemoDay, where the overload without that parameter uses the
// calendar date. It opens its own environment and clock, so nothing carries over from the sales
// function.
void addTicketRefundDemoRows(Db& db, const QString& root, const DemoDay& day)
{
    const QDate today = day.business();
    const QString hotel =
        db.scalar(QStringLiteral("SELECT HotelID FROM Sys_System ORDER BY MokuanID LIMIT 1")).toString();

    // Two adult tickets brought back an hour ago, paid back in cash.
    TicketSaleEnv env;
    env.hotelId = hotel;
    env.moduleId = QStringLiteral("JSF");
    env.warehouseId = QStringLiteral("002");
    env.machineName = QStringLiteral("TICKET1");
    env.operatorName = u8("孙售票");
    env.operatorHotelId = root;
    env.businessDate = day.businessText();
    DemoClock clock;
    // An hour back plus 12.345 seconds, so 13:25:00 becomes 13:25:12.345 and the stamp has seconds
    // and milliseconds like a real one. The shift is looked up from this same moment, so both must
    // change together.
    const QDateTime refunded = day.ago(60).addMSecs(12345);
    env.shiftName = day.shift(QStringLiteral("JSF"), refunded);
    clock.setLocalTime(refunded);
    // Item, price and count are those of the oldest demo sale, 2 x 128 = 256, made 200 minutes ago
    // and so before this refund. The input names no bill number.
    TicketRefundInput in;
    in.ticketText = u8("成人门票");
    in.itemId = QStringLiteral("MP001");
    in.lineKind = QStringLiteral("NOR");
    in.priceText = QStringLiteral("128");
    in.countText = QStringLiteral("2");
    in.payment = {QStringLiteral("XianJin"), u8("现金")};
    const TicketRefundOutcome out = TicketRefundPosting(db, clock, env).refund(in);
    if (!out.refunded)
        qWarning("demo ticket refund not made: %s", qPrintable(out.message));

    // A week of commissions, approved by the manager.
    const struct {
        int daysAgo;
        const char *time, *agent, *phone, *car, *voucher;
        int amount;
        const char* memo;
    } paid[] = {
        {6, "10:15:03.120", "刘师傅", "13800138001", "粤A·D1234", "DY0101", 60, "带客6位"},
        {5, "14:40:11.305", "陈导游", "13900139002", "", "TG0517", 150, "旅行团15人"},
        {4, "11:05:27.018", "刘师傅", "13800138001", "粤A·D1234", "DY0102", 40, "带客4位"},
        {3, "16:22:45.660", "黄师傅", "13600136003", "粤B·T5678", "DY0103", 80, ""},
        {2, "09:58:30.004", "陈导游", "13900139002", "", "TG0522", 200, "旅行团20人"},
        {1, "13:12:08.777", "黄师傅", "13600136003", "粤B·T5678", "DY0104", 50, "带客5位"},
        {0, "10:30:19.250", "刘师傅", "13800138001", "粤A·D1234", "DY0105", 70, "带客7位"},
    };
    // OpLsh and KTSN are built from the stamp down to the millisecond: 09:58:30.004 gives KTSN
    // 095830004, and OpLsh has the date in front. Since KTSN lacks the date, keep the times in the
    // table different from each other.
    for (const auto& p : paid) {
        const QDate on = today.addDays(-p.daysAgo);
        // The row of the current day gets its moment from DemoDay, as the bills and sales do,
        // while earlier days simply join date and time. BusinessDate is taken from on and not from
        // the stamp, so it follows the business day in both cases.
        const QDateTime stamp =
            p.daysAgo == 0 ? day.at(QString::fromLatin1(p.time))
                           : QDateTime(on, QTime::fromString(QString::fromLatin1(p.time),
                                                             QStringLiteral("HH:mm:ss.zzz")));
        db.exec(QStringLiteral(
                    "INSERT INTO KF_OpenRakeOff (OpLsh, HotelID, KTSN, SalerName, CarCode, Phone,"
                    " CheckTypeID, CheckTypeEnID, CheckTypeName, CheckGroupID, CheckGroupName,"
                    " Amount, YSDH, CheckOperator, Operator, MokuanID, BanCiName, BusinessDate,"
                    " CreateDateTime, isAudit, CurPosName, Memo, isTransfer, isBackup) VALUES"
                    " (:lsh, :hotel, :k, :agent, :car, :phone, 'XianJin', '', :cash, '01', :group,"
                    " :amount, :ysdh, :approver, :op, 'JSF', :shift, :bd, :created, 'n', 'TICKET1',"
                    " :memo, 'n', 'n')"),
                {{QStringLiteral("lsh"), stamp.toString(QStringLiteral("yyyyMMddHHmmsszzz"))},
                 {QStringLiteral("hotel"), root},
                 {QStringLiteral("k"), stamp.toString(QStringLiteral("HHmmsszzz"))},
                 {QStringLiteral("agent"), u8(p.agent)},
                 {QStringLiteral("car"), u8(p.car)},
                 {QStringLiteral("phone"), QString::fromLatin1(p.phone)},
                 {QStringLiteral("cash"), u8("现金")},
                 {QStringLiteral("group"), u8("现金类")},
                 {QStringLiteral("amount"), p.amount},
                 {QStringLiteral("ysdh"), QString::fromLatin1(p.voucher)},
                 {QStringLiteral("approver"), u8("周经理")},
                 {QStringLiteral("op"), u8("孙售票")},
                 {QStringLiteral("shift"), day.shift(QStringLiteral("JSF"), stamp)},
                 {QStringLiteral("bd"), on.toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("created"), stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                 {QStringLiteral("memo"), u8(p.memo)}});
    }
}

} // namespace korvane::dbtool
