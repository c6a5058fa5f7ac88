/*
 * Creates five takeaway bills and settles them through the real checkout posting, so the rows that
 * follow from a payment are written by the program's own logic. Each case adds its bill, builds a
 * checkout input for it, appends payment lines that sum to the amount due and posts it. The
 * points-rate bands and the cashier's discount limit are stored first. The last bill gets another
 * dish after its first settlement and is then posted again. A posting that is refused throws and
 * ends the load.
 */
#include "CheckoutPostDemo.h"

#include "DemoDay.h"
#include "TakeawayDemo.h"
#include "app/Clock.h"
#include "db/Db.h"
#include "ticketdesk/takeaway/CheckoutPost.h"

#include <stdexcept>

namespace korvane::dbtool {

namespace {

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// The bill as the checkout window leaves it when the cashier settles it.
CheckoutPostInput settleInput(Db& branch, const QString& root, const DemoDay& day, const QString& ktsn,
                              Money due, const char* time)
{
    // Called again for each settlement, because it reads the bill's present state from the branch
    // database; an input kept from before an earlier posting would carry a stale count and number.
    CheckoutPostInput in;
    in.billKey = ktsn;
    in.operatorName = text("孙售票");
    in.machineName = QStringLiteral("TICKET1");
    in.moduleCode = QStringLiteral("JSF");
    in.hotelId = root;
    in.businessDate = day.businessText();
    // The time is the demo day's, not the wall clock's, and the shift on the next line is looked
    // up from it, so it has to be set first.
    in.now = day.at(QString::fromLatin1(time));
    in.shiftName = day.shift(QStringLiteral("JSF"), in.now);
    // No discount is taken: the sum, the discounted sum, the real and the accepted money are all
    // the amount due. The caller must therefore pass the exact total of the dishes.
    in.sumMoney = in.jionAgioMoney = in.realMoney = in.acceptMoney = due;
    in.sums.itemMoney = due;
    in.sums.pointsBase = due;
    in.approver = in.operatorName;
    const QVariant times = branch.scalar(QStringLiteral("SELECT CheckOutTimes FROM CY_CheckOut WHERE KTSN = :k"),
                                         {{QStringLiteral("k"), ktsn}});
    // A bill with no stored count gives 0 here and so counts as not yet settled. A count above 0
    // marks the posting as a repeat settlement, and the stored CKSN is passed along with it.
    in.checkOutTimes = times.toInt();
    in.wasSettled = in.checkOutTimes > 0;
    in.storedCksn = branch.scalar(QStringLiteral("SELECT CKSN FROM CY_CheckOut WHERE KTSN = :k"),
                                  {{QStringLiteral("k"), ktsn}})
                        .toString();
    return in;
}

// Builds one payment line in local currency, at a rate of 1 and with the amount as text with two
// decimals. Without a card argument the VIP fields stay unset, as for cash; with one, the payment
// kind doubles as the VIP type.
PaymentRow payment(const char* kind, const char* name, Money amount, const char* card = "")
{
    PaymentRow p;
    p.CheckTypeID = QString::fromLatin1(kind);
    p.CheckTypeName = text(name);
    p.Amount = amount.toString(2);
    p.KeyOperator = text("孙售票");
    p.toRmbRate = Money::fromInt(1);
    if (*card) {
        p.VipType = p.CheckTypeID;
        p.VipID = QString::fromLatin1(card);
    }
    return p;
}

// Throws with the bill key and the reason when the posting is refused, so a wrong total or a
// missing card shows up while the demo is being built.
void settle(PostCheckout& posting, const CheckoutPostInput& in)
{
    const CheckoutPostResult r = posting.post(in);
    if (!r.posted)
        throw std::runtime_error(("demo checkout of " + in.billKey + ": " + r.message).toStdString());
}

} // namespace

void addCheckoutPostDemoRows(Db& branch, Db& headOffice, const QString& root, const DemoDay& day)
{
    // A card's discount follows its points: 5% off from 500 points, 10% from 2000.
    const struct {
        // The rate is the share still to be paid, so 0.95 turns 100 into 95. Each band's upper
        // limit is the next one's lower limit, which leaves no gap between them.
        const char *id, *lo, *hi, *rate;
    } bands[] = {{"JF01", "0", "500", "1"}, {"JF02", "500", "2000", "0.95"}, {"JF03", "2000", "1000000", "0.9"}};
    for (const auto& b : bands)
        branch.exec(QStringLiteral("INSERT INTO HY_JiFenAgioRate (AgioRateID, JFDownLimit, JFUpLimit, "
                                   "AgioRate, HotelID) VALUES (:i, :lo, :hi, :r, :h)"),
                    {{QStringLiteral("i"), QString::fromLatin1(b.id)},
                     {QStringLiteral("lo"), QString::fromLatin1(b.lo)},
                     {QStringLiteral("hi"), QString::fromLatin1(b.hi)},
                     {QStringLiteral("r"), QString::fromLatin1(b.rate)},
                     {QStringLiteral("h"), root}});

    // The ticket office's cashier may give up to half off, free items included, without
    // calling an approver.
    branch.exec(QStringLiteral("UPDATE Sys_Account SET AgioRate = 0.5 WHERE EmployeSN = '0006'"));
    // One posting object serves all the bills. The clock is declared before it and so outlives it.
    SystemClock clock;
    PostCheckout posting(branch, headOffice, clock);
    using L = TakeawayDemoLine;
    // 林雅婷 pays her lunch with her member card.
    {
        const QString k = addTakeawayBill(branch, root, day, "0", "C1", "11:40",
                                          {L{"WM004", "水煮牛肉", "NOR", "WM01", "外卖热菜", "份", 1, 38, "n"},
                                           L{"WM006", "牛肉面", "NOR", "WM02", "主食汤品", "碗", 1, 22, "n"}});
        // The amount due is worked out by hand from the dishes, 38 + 22 = 60, and has to be
        // changed along with them.
        CheckoutPostInput in = settleInput(branch, root, day, k, Money::fromInt(60), "11:45");
        in.payments << payment("IdCard", "充值卡", Money::fromInt(60), "8000001");
        settle(posting, in);
    }
    // The trading company's driver signs for most of the bill and pays the rest in cash.
    {
        const QString k = addTakeawayBill(branch, root, day, "0", "C2", "12:10",
                                          {L{"WM001", "宫保鸡丁", "NOR", "WM01", "外卖热菜", "份", 2, 28, "n"},
                                           L{"WM008", "小笼包", "NOR", "WM03", "点心小吃", "笼", 2, 15, "n"}});
        // The dishes come to 2 * 28 + 2 * 15 = 86, split into 6 in cash and 80 on the credit
        // account GZ0001. The two lines must add up to the amount due.
        CheckoutPostInput in = settleInput(branch, root, day, k, Money::fromInt(86), "12:15");
        in.payments << payment("XianJin", "现金", Money::fromInt(6))
                    << payment("GuaZhang", "挂帐", Money::fromInt(80), "GZ0001");
        settle(posting, in);
    }
    // 周美玲 shows her points card and pays cash.
    {
        const QString k = addTakeawayBill(branch, root, day, "0", "C3", "12:30",
                                          {L{"WM005", "扬州炒饭", "NOR", "WM02", "主食汤品", "份", 1, 18, "n"},
                                           L{"WM009", "春卷", "NOR", "WM03", "点心小吃", "份", 1, 12, "n"}});
        CheckoutPostInput in = settleInput(branch, root, day, k, Money::fromInt(30), "12:35");
        // The points card belongs to the bill, not to the payment: it is set on the input as the
        // client, while the cash line below carries no card.
        in.clientKind = QStringLiteral("JiFenCard");
        in.cardNo = QStringLiteral("8100001");
        in.payments << payment("XianJin", "现金", Money::fromInt(30));
        settle(posting, in);
    }
    // 王建国 of room 8801 has his supper charged to his room bill.
    {
        const QString k = addTakeawayBill(branch, root, day, "0", "C5", "18:30",
                                          {L{"WM004", "水煮牛肉", "NOR", "WM01", "外卖热菜", "份", 1, 38, "n"},
                                           L{"WM008", "小笼包", "NOR", "WM03", "点心小吃", "笼", 1, 15, "n"}});
        CheckoutPostInput in = settleInput(branch, root, day, k, Money::fromInt(53), "18:35");
        PaymentRow room = payment("KFCheck", "客房代收", Money::fromInt(53));
        // This kind of payment uses the VIP fields differently, so they are set by hand: VipType
        // holds the room number, not the payment kind, and both ids hold the guest's bill KF0001.
        room.VipType = QStringLiteral("8801");
        room.VipID = room.AttachVipID = QStringLiteral("KF0001");
        in.payments << room;
        settle(posting, in);
    }
    // Settled twice: the card paid 44, the guest came back for a soup and the bill was
    // settled again at 49.
    {
        const QString k = addTakeawayBill(branch, root, day, "0", "C4", "13:00",
                                          {L{"WM002", "鱼香肉丝", "NOR", "WM01", "外卖热菜", "份", 1, 26, "n"},
                                           L{"WM003", "麻婆豆腐", "NOR", "WM01", "外卖热菜", "份", 1, 18, "n"}});
        CheckoutPostInput first = settleInput(branch, root, day, k, Money::fromInt(44), "13:05");
        first.payments << payment("IdCard", "充值卡", Money::fromInt(44), "8000001");
        settle(posting, first);
        // The soup goes directly into the existing bill, since addTakeawayBill would start
        // another. It is marked as not checked out, and the bill key with a T added gives it a
        // line key of its own.
        branch.exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeSN, "
                                   "DishTypeName, DishTypeFlag, UnitID, Number, Price, AgioRate, isCancel, "
                                   "isCheckOut, isItemOfSet, isGive, MokuanID, HotelID, Operator, "
                                   "CurPosName) VALUES (:l, :k, 'WM007', '例汤', 'WM02', "
                                   "'主食汤品', 'NOR', '碗', 1, 5, 1, 'n', 'n', 'n', 'n', 'JSF', :h, "
                                   "'孙售票', 'TICKET1')"),
                    {{QStringLiteral("l"), k + QStringLiteral("T")},
                     {QStringLiteral("k"), k},
                     {QStringLiteral("h"), root}});
        // The input is built afresh so that it picks up the count and the CKSN stored by the first
        // posting. The amount due is the whole new total, 44 + 5 = 49, and the payment line covers
        // all of it, not just the 5 that were added.
        CheckoutPostInput again = settleInput(branch, root, day, k, Money::fromInt(49), "13:20");
        again.payments << payment("IdCard", "充值卡", Money::fromInt(49), "8000001");
        settle(posting, again);
    }
}

} // namespace korvane::dbtool
