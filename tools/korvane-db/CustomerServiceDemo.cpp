/*
 * Loads what the customer service screens work on: complaints and follow-up calls, birthdays and
 * expiry dates on existing cards, settled bills, and text messages. The first transaction writes
 * to the head office, the second to the branch. Cards, clients, business cards and payment types
 * are referred to by key and are expected to be loaded beforehand. The first client and first
 * business card are looked up once at the start and used in both parts. Dates are counted from the
 * demo's business day, so the rows look current whenever the demo is built.
 */
#include "CustomerServiceDemo.h"

#include "DemoDay.h"

#include "db/Db.h"

#include <QDate>
#include <QString>

namespace korvane {

namespace {

// Returns the first value of the query as text, and an empty string when that value is null.
// Callers use the empty result to mean that there is no such row.
QString firstKey(Db& ho, const QString& sql)
{
    return ho.scalar(sql).toString();
}

} // namespace

void loadCustomerServiceDemoRows(Db& branch, Db& ho, const QString& hotelId,
                                 const dbtool::DemoDay& day)
{
    const QDate today = day.business();
    // The main dish of each bill is booked at 19:00 and the bill is paid at 20:15, so that service
    // comes before payment.
    const QDateTime served = day.at(QStringLiteral("19:00"));
    const QDateTime paid = day.at(QStringLiteral("20:15"));
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // This query and the next use the same order and limit, so the key and the name come from the
    // same client.
    const QString client = firstKey(ho, QStringLiteral("SELECT ClientServiceID FROM HY_ClientService ORDER BY "
                                                       "ClientServiceID LIMIT 1"));
    const QString clientName = firstKey(ho, QStringLiteral("SELECT ClientName FROM HY_ClientService ORDER BY "
                                                           "ClientServiceID LIMIT 1"));
    const QString businessCard =
        firstKey(ho, QStringLiteral("SELECT CardCode FROM HY_CallingCard ORDER BY CardCode LIMIT 1"));

    {
        // The inner block ends the head-office transaction before the branch one, which has the
        // same name, is opened.
        Db::Transaction tx(ho);
        struct Matter {
            const char *key, *type, *code, *face, *name, *group, *phone, *waiter, *title, *content, *audit,
                *auditor;
            // True dates the matter yesterday instead of today; the key is still built from
            // today's date.
            bool old;
        };
        // One matter for each of three card kinds: stored value, points and counted visits. The
        // first is still waiting for its audit, the other two have been audited.
        const Matter matters[] = {
            {"01", "投诉", "8000001", "A0001", "林雅婷", "IdCard", "13800000001", "小张", "泡池水温偏低",
             "客人反映二楼温泉池水温不够,已通知工程部检查加热设备。", "n", "", false},
            {"02", "回访", "8100001", "J0001", "周美玲", "JiFenCard", "13900000009", "陈经理", "新会员回访",
             "电话回访,客人对足疗服务满意,建议增加周末套餐。", "y", "陈经理", true},
            {"03", "投诉", "8200001", "C0001", "吴建华", "JiCiCard", "", "08号技师", "技师迟到十分钟",
             "已向客人致歉并赠送果盘一份。", "y", "王前台", false},
        };
        // The key is the venue, the date as yyMMdd, the two-digit matter number and seven zeros.
        // Matter 02 is dated yesterday but audited today, so its create date and audit date
        // differ; the one not audited gets an empty audit date.
        for (const Matter& m : matters)
            ho.exec(QStringLiteral(
                        "INSERT INTO Cs_ClientPlaintVisiter (OpLsh, CreateDate, Operator, CpTypeID, CardCode, "
                        "CardFaceID, ClientName, CardGroupID, Phone, WaiterName, Title, Content, isAudit, Auditor, "
                        "AuditDate, Memo, HotelID) VALUES (:k, :d, '王前台', :t, :c, :f, :n, :g, :p, :w, :title, "
                        ":content, :a, :auditor, :ad, '', :h)"),
                    {{QStringLiteral("k"), hotelId + today.toString(QStringLiteral("yyMMdd")) + QLatin1String(m.key) +
                                               QStringLiteral("0000000")},
                     {QStringLiteral("d"), m.old ? yesterday : date},
                     {QStringLiteral("t"), QString::fromUtf8(m.type)},
                     {QStringLiteral("c"), QString::fromUtf8(m.code)},
                     {QStringLiteral("f"), QString::fromUtf8(m.face)},
                     {QStringLiteral("n"), QString::fromUtf8(m.name)},
                     {QStringLiteral("g"), QString::fromUtf8(m.group)},
                     {QStringLiteral("p"), QString::fromUtf8(m.phone)},
                     {QStringLiteral("w"), QString::fromUtf8(m.waiter)},
                     {QStringLiteral("title"), QString::fromUtf8(m.title)},
                     {QStringLiteral("content"), QString::fromUtf8(m.content)},
                     {QStringLiteral("a"), QString::fromUtf8(m.audit)},
                     {QStringLiteral("auditor"), QString::fromUtf8(m.auditor)},
                     {QStringLiteral("ad"), QLatin1String(m.audit) == u"y" ? date : QString()},
                     {QStringLiteral("h"), hotelId}});
        // The fourth matter concerns a client without a card, so the client's key stands in both
        // the card code and the face number. Its key ends in 040000000, which continues the
        // numbering 01 to 03 above. Without any client loaded, the matter is left out.
        if (!client.isEmpty())
            ho.exec(QStringLiteral(
                        "INSERT INTO Cs_ClientPlaintVisiter (OpLsh, CreateDate, Operator, CpTypeID, CardCode, "
                        "CardFaceID, ClientName, CardGroupID, Title, Content, isAudit, HotelID) VALUES (:k, :d, "
                        "'王前台', '回访', :c, :c, :n, 'NorClient', '预约客户回访', '客人希望下次预约 18 号技师。', 'n', :h)"),
                    {{QStringLiteral("k"), hotelId + today.toString(QStringLiteral("yyMMdd")) + QStringLiteral("040000000")},
                     {QStringLiteral("d"), date},
                     {QStringLiteral("c"), client},
                     {QStringLiteral("n"), clientName},
                     {QStringLiteral("h"), hotelId}});
        // An introduced card, today's birthdays, a lapsed client and a card about to expire.
        ho.exec(QStringLiteral("UPDATE HY_Member SET GdCardNo = '8000001' WHERE MemberID = '8000002'"));
        // Only the month and day come from today; the year is fixed. 1988 is a leap year, as is
        // 1992 below, so the birthday is still a real date when the demo is built on 29 February.
        ho.exec(QStringLiteral("UPDATE HY_Member SET Birthday = :b, PrvRealDate = :d, AdviserName = '陈经理' "
                               "WHERE MemberID = '8000001'"),
                {{QStringLiteral("b"), QStringLiteral("1988-") + today.toString(QStringLiteral("MM-dd"))},
                 {QStringLiteral("d"), date}});
        ho.exec(QStringLiteral("UPDATE HY_JFAgioCardDetail SET Birthday = :b WHERE CardCode = '8100001'"),
                {{QStringLiteral("b"), QStringLiteral("1992-") + today.toString(QStringLiteral("MM-dd"))}});
        // Card 8000002 is the lapsed client: its PrvRealDate is emptied, while card 8000001 above
        // gets today's date.
        ho.exec(QStringLiteral("UPDATE HY_Member SET PrvRealDate = '' WHERE MemberID = '8000002'"));
        // Five days ahead is near enough for the card to count as about to expire, yet it is still
        // valid today. As with the updates above, nothing changes if the card is not there.
        ho.exec(QStringLiteral("UPDATE HY_JiCiCardDetail SET EndDate = :e WHERE CardCode = '8200001'"),
                {{QStringLiteral("e"), today.addDays(5).toString(QStringLiteral("yyyy-MM-dd"))}});
        tx.commit();
    }

    // From here on the rows go to the branch database. The head-office part is already committed,
    // so a failure below does not take it back.
    Db::Transaction tx(branch);
    // Settled bills: three paid by a card, three that took a client's discount.
    struct Bill {
        // Each bill fills one of two pairs: the kind and number of the card that paid, or the kind
        // and number of the client whose discount was taken. The latter number is a QString
        // because two of its values are only known at run time.
        const char *cksn, *paidKind, *paidBy, *agioKind;
        QString agioBy;
        const char *money, *item, *price;
    };
    // The money is what was paid and the price is what the item is listed at. In CS04 the two show
    // the discount: 190 less 10 percent is 171.
    const Bill bills[] = {
        {"CS01", "IdCard", "8000001", "", QString(), "268", "养生足疗", "168"},
        {"CS02", "JiCiCard", "8200001", "", QString(), "198", "足疗十次卡消费", "198"},
        {"CS03", "GuaZhang", "GZ0001", "", QString(), "560", "商务套餐", "560"},
        {"CS04", "", "", "JiFenCard", QStringLiteral("8100001"), "171", "精油推拿", "190"},
        {"CS05", "", "", "NorClient", client, "128", "中式按摩", "128"},
        {"CS06", "", "", "CallCard", businessCard, "388", "温泉套票", "388"},
    };
    for (const Bill& b : bills) {
        // Both keys share the date and the bill's short code and differ in the prefix: on 5 March
        // 2024 the first bill would be SN240305CS01 and KP240305CS01. The detail and dish rows
        // below are tied to the bill through them.
        const QString cksn = QStringLiteral("SN") + today.toString(QStringLiteral("yyMMdd")) + QLatin1String(b.cksn);
        const QString ktsn = QStringLiteral("KP") + today.toString(QStringLiteral("yyMMdd")) + QLatin1String(b.cksn);
        branch.exec(QStringLiteral("INSERT INTO CY_CheckOut (CKSN, KTSN, RealMoney, SumMoney, isCheckOut, AgioVipType, "
                                   "AgioVipID, HotelID, MokuanID, CheckoutDate, CheckoutTime, Operator) VALUES (:c, :k, "
                                   ":m, :m, 'y', :at, :ai, :h, 'SN', :d, :tm, '李收银')"),
                    {{QStringLiteral("c"), cksn},
                     {QStringLiteral("k"), ktsn},
                     {QStringLiteral("m"), QLatin1String(b.money)},
                     {QStringLiteral("at"), QLatin1String(b.agioKind)},
                     {QStringLiteral("ai"), b.agioBy},
                     {QStringLiteral("h"), hotelId},
                     {QStringLiteral("tm"), dbtool::DemoDay::time(paid)},
                     {QStringLiteral("d"), date}});
        // A bill without a paying card is booked as cash. This covers the three discount bills,
        // whose card or client only lowered the price and did not pay.
        const bool byCard = QLatin1String(b.paidKind).size() > 0;
        // There is one payment line per bill and it carries the full amount, so the lines add up
        // to the bill. Its CheckoutTime holds date and time together, unlike the bill row above,
        // which keeps the date in a column of its own.
        branch.exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, CKSN, KTSN, RoomDetailSN, MokuanID, "
                                   "CheckTypeID, CheckTypeName, RealMoney, VipType, VipID, KeyOperator, CheckDate, "
                                   "CheckoutTime, Operator, HotelID, RiceMarketName) VALUES (:id, :c, :k, '101', 'SN', :t, "
                                   ":tn, :m, :vt, :vi, '李收银', :d, :at, '李收银', :h, :sh)"),
                    {{QStringLiteral("id"), cksn + QStringLiteral("P1")},
                     {QStringLiteral("c"), cksn},
                     {QStringLiteral("k"), ktsn},
                     {QStringLiteral("t"), byCard ? QLatin1String(b.paidKind) : QStringLiteral("XianJin")},
                     // Each card line by its own kind's name, as the handover sheet lists them.
                     {QStringLiteral("tn"),
                      byCard ? branch
                                   .scalar(QStringLiteral("SELECT CheckTypeName FROM CW_CheckoutType "
                                                          "WHERE CheckTypeID = :t"),
                                           {{QStringLiteral("t"), QLatin1String(b.paidKind)}})
                                   .toString()
                             : QStringLiteral("现金")},
                     {QStringLiteral("m"), QLatin1String(b.money)},
                     {QStringLiteral("vt"), QLatin1String(b.paidKind)},
                     {QStringLiteral("vi"), QLatin1String(b.paidBy)},
                     {QStringLiteral("at"), paid.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                     {QStringLiteral("sh"), day.shift(QStringLiteral("SN"), paid)},
                     {QStringLiteral("d"), date},
                     {QStringLiteral("h"), hotelId}});
        // The paid item, already marked as checked out. Price and FeeMoney share one value because
        // the number is 1. It names a waiter and a room, which the free drink below does not.
        branch.exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomDetailSN, MokuanID, DishSN, DishName, "
                                   "UnitID, Number, Price, FeeMoney, isCheckout, isCancel, isItemOfSet, isGive, Operator, "
                                   "WaiterCode, RoomID, BuyDishDate, BuyDishTime, CheckoutDate) VALUES (:l, :k, '101', 'SN', "
                                   "'D01', :n, '位', 1, :p, :p, 'y', 'n', 'n', 'n', '李收银', '08', 'V201', :d, :st, :d)"),
                    {{QStringLiteral("l"), ktsn + QStringLiteral("L1")},
                     {QStringLiteral("k"), ktsn},
                     {QStringLiteral("n"), QString::fromUtf8(b.item)},
                     {QStringLiteral("p"), QLatin1String(b.price)},
                     {QStringLiteral("st"), dbtool::DemoDay::time(served)},
                     {QStringLiteral("d"), date}});
        // Every bill also gets a lemon tea marked as given, with price and fee 0, so it adds a
        // gift to the bill without changing the total. The suffix L2 keeps its key apart from the
        // paid item's L1.
        branch.exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomDetailSN, MokuanID, DishSN, DishName, "
                                   "UnitID, Number, Price, FeeMoney, isCheckout, isCancel, isItemOfSet, isGive, Operator, "
                                   "BuyDishDate, BuyDishTime, CheckoutDate) VALUES (:l, :k, '101', 'SN', 'W01', '柠檬茶', "
                                   "'杯', 1, 0, 0, 'y', 'n', 'n', 'y', '李收银', :d, :st, :d)"),
                    {{QStringLiteral("l"), ktsn + QStringLiteral("L2")},
                     {QStringLiteral("k"), ktsn},
                     {QStringLiteral("st"), dbtool::DemoDay::time(day.at(QStringLiteral("19:05")))},
                     {QStringLiteral("d"), date}});
    }
    // Messages the outside messaging service has logged.
    const struct {
        // The keys are fixed and hold no date, unlike those of the bills; only the sending time
        // follows the business day.
        const char *key, *code, *group, *text;
    } sms[] = {{"S1", "8000001", "IdCard", "尊敬的林女士,本周六温泉池开放夜场,欢迎光临。"},
               {"S2", "8100001", "JiFenCard", "您的积分已满 60 分,可到前台兑换精美礼品。"}};
    for (const auto& s : sms)
        branch.exec(QStringLiteral("INSERT INTO Sms_SendLog (OpLsh, CardCode, CardGroupID, ShortMsg, SendDateTime, "
                                   "SendOperator) VALUES (:k, :c, :g, :t, :dt, '王前台')"),
                    {{QStringLiteral("k"), QLatin1String(s.key)},
                     {QStringLiteral("c"), QLatin1String(s.code)},
                     {QStringLiteral("g"), QLatin1String(s.group)},
                     {QStringLiteral("t"), QString::fromUtf8(s.text)},
                     {QStringLiteral("dt"), date + QStringLiteral(" 09:30:00")}});
    // The reply comes from card 8000001 at 10:02, after the message sent to it at 09:30, so the
    // two read as a conversation. One value fills both the sent and the created time.
    branch.exec(QStringLiteral("INSERT INTO Sms_ReceiveLog (OpLsh, CardCode, CardGroupID, ShortMsg, SendDateTime, "
                               "CreateDateTime, Operator) VALUES ('R1', '8000001', 'IdCard', '收到,周六带朋友过去。', :s, "
                               ":s, '短信平台')"),
                {{QStringLiteral("s"), date + QStringLiteral(" 10:02:00")}});
    // Bills, payment lines, dishes and messages are committed together, so no bill is stored
    // without its lines.
    tx.commit();
}

} // namespace korvane
