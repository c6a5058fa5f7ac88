/*
 * Loads points cards and credit customers into the head office database in one transaction, then
 * pre-issues five stored-value cards through PreIssueLogic, which works with both databases. Card
 * rows are inserted with zero points, and the points follow as card movements. The branch database
 * supplies the shift for each movement and is passed to the credit calculation for the pre-issued
 * cards.
 */
#include "PointsCreditDemo.h"

#include "DemoDay.h"

#include "backoffice/members/PreIssueLogic.h"
#include "db/Db.h"
#include "services/CardRules.h"

#include <QDate>
#include <QDateTime>

namespace korvane {

void loadPointsCreditDemoRows(Db& branch, Db& headOffice, const QString& hotelId, const QDate& today)
{
    {
        // The enclosing block ends this transaction before the pre-issue step starts on the same
        // database.
        Db::Transaction tx(headOffice);
        // An existing JF type is left as it is, so its name and order are not overwritten.
        headOffice.exec(QStringLiteral("INSERT INTO HY_CardType (CardTypeID, CardTypeName, ShowOrder, HotelID) "
                                       "VALUES ('JF', '积分卡', 5, :h) ON CONFLICT (CardTypeID) DO NOTHING"),
                        {{QStringLiteral("h"), hotelId}});
        // The rate is kept as text so that a value such as 0.95 is bound exactly as written, with
        // no floating-point rounding on the way.
        struct Card {
            const char *name, *sex, *phone;
            int points;
            const char* rate;
        };
        const Card cards[] = {
            {"刘佳怡", "女", "13900000101", 120, "0.95"}, {"张伟", "男", "13900000102", 0, "1"},
            {"王芳", "女", "13900000103", 45, "0.9"},     {"李娜", "女", "13900000104", 300, "0.85"},
            {"赵磊", "男", "13900000105", 12, "1"},       {"孙丽", "女", "13900000106", 0, "0.95"},
            {"周杰", "男", "13900000107", 88, "0.9"},     {"吴敏", "女", "13900000108", 230, "0.88"},
            {"郑浩", "男", "13900000109", 0, "1"},        {"冯雪", "女", "13900000110", 64, "0.95"},
            {"陈刚", "男", "13900000111", 150, "0.9"},    {"褚婷", "女", "13900000112", 5, "1"},
            {"卫东", "男", "13900000113", 0, "0.95"},     {"蒋静", "女", "13900000114", 410, "0.8"},
            {"沈涛", "男", "13900000115", 33, "1"},       {"韩梅", "女", "13900000116", 77, "0.9"},
            {"杨帆", "男", "13900000117", 0, "0.95"},     {"朱琳", "女", "13900000118", 190, "0.88"},
            {"秦勇", "男", "13900000119", 20, "1"}};
        // This counter drives the card code, card number, birthday, creation date and movement
        // time. It runs from 2 to 20 for the nineteen cards, giving codes 8100002 to 8100020.
        int n = 2;
        for (const Card& c : cards) {
            const QString code = QStringLiteral("81%1").arg(n, 5, 10, QLatin1Char('0'));
            // Each card is a week older than the one before: card 2 was created 14 days ago and
            // card 20 was created 140 days ago. With 365 days of validity, even the oldest has 225
            // days left.
            const QDate created = today.addDays(-7 * n);
            // JiFen starts at 0 because the movement below brings the points; writing them here
            // too would count them twice. The card's rate goes to both SNRate and MZRate, while
            // AgioRate and CYRate stay 1. The birthday is also built from n: card 2 gets
            // 1977-03-03, and the day never passes 21, so the date is valid in any month.
            headOffice.exec(
                QStringLiteral("INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, CardTypeID, CardTypeName, "
                               "ClientName, Sex, Phone, Birthday, JiFen, HotelID, HotelName, Operator, MokuanID, "
                               "CreateDate, EndDate, AgioRate, SNRate, MZRate, CYRate, isAttach) VALUES (:c, :f, 'JF', "
                               "'积分卡', :n, :s, :p, :b, 0, :h, '总店', '系统管理员', 'SN', :d, :e, 1, :r, :r, 1, 'y')"),
                {{QStringLiteral("c"), code},
                 {QStringLiteral("f"), QStringLiteral("J%1").arg(n, 4, 10, QLatin1Char('0'))},
                 {QStringLiteral("n"), QString::fromUtf8(c.name)},
                 {QStringLiteral("s"), QString::fromUtf8(c.sex)},
                 {QStringLiteral("p"), QString::fromUtf8(c.phone)},
                 {QStringLiteral("b"), QDate(1975 + n, 1 + n % 12, 1 + n).toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("h"), hotelId},
                 {QStringLiteral("d"), created.toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("e"), created.addDays(365).toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("r"), QString::fromLatin1(c.rate)}});
            // Cards with no points get no movement, which keeps empty entries out of the ledger.
            if (c.points > 0) {
                // The points come as the checkout books them, so the ledger explains them.
                CardMovement m;
                m.kind = QString::fromLatin1(cardkind::JiFenCard);
                m.cardCode = code;
                m.opType = QString::fromLatin1(cardop::Points);
                m.points = Money::fromInt(c.points);
                m.memo = QStringLiteral("结帐积分");
                // Points are booked three days after the card was created. Card 2 is the newest,
                // and its booking still falls 11 days before today, so none lies in the future.
                m.businessDate = created.addDays(3).toString(QStringLiteral("yyyy-MM-dd"));
                // The shift is looked up for the same moment that is stored in m.at, so change
                // both together. Using n as the minute works because it stays below 60.
                m.shiftName = dbtool::ShiftCovering(branch, QStringLiteral("SN"), QDateTime(created.addDays(3), QTime(15, n)));
                m.hotelId = hotelId;
                m.hotelName = QStringLiteral("总店");
                m.mokuanId = QStringLiteral("SN");
                m.operatorName = QStringLiteral("李收银");
                m.at = QDateTime(created.addDays(3), QTime(15, n));
                // The card row has to exist by now, as the movement refers to it only by its code.
                MoveCardValue(headOffice, m);
            }
            ++n;
        }
        struct Customer {
            const char *id, *name, *linkman, *phone;
            const char *limit, *owed, *prepaid, *rate;
        };
        // A customer who paid in advance has the sum in both columns, negative in GuazhangMoney
        // and positive in YFKMoney, as GZ0002 does with -2000 and 2000.
        const Customer customers[] = {
            {"GZ0002", "华南旅行社", "孙经理", "020-66660002", "50000", "-2000", "2000", "0.9"},
            {"GZ0003", "江城建设集团", "周主任", "027-88880003", "30000", "0", "0", "0.85"},
            {"GZ0004", "何振华", "何振华", "13700000004", "5000", "0", "0", "0.95"},
            {"GZ0005", "星河科技有限公司", "钱秘书", "0755-26660005", "20000", "0", "0", "1"}};
        // Birthday shares the :d value with CreateDate, so both hold the date two months before
        // today.
        for (const Customer& c : customers)
            headOffice.exec(QStringLiteral("INSERT INTO HY_QianYueKF (WldwID, UnitName, Linkman, Phone, LimitMoney, "
                                           "GuazhangMoney, YFKMoney, AgioRate, HotelID, Operator, CreateDate, Birthday) "
                                           "VALUES (:i, :n, :l, :p, :lim, :o, :y, :r, :h, '系统管理员', :d, :d)"),
                            {{QStringLiteral("i"), QString::fromLatin1(c.id)},
                             {QStringLiteral("n"), QString::fromUtf8(c.name)},
                             {QStringLiteral("l"), QString::fromUtf8(c.linkman)},
                             {QStringLiteral("p"), QString::fromLatin1(c.phone)},
                             {QStringLiteral("lim"), QString::fromLatin1(c.limit)},
                             {QStringLiteral("o"), QString::fromLatin1(c.owed)},
                             {QStringLiteral("y"), QString::fromLatin1(c.prepaid)},
                             {QStringLiteral("r"), QString::fromLatin1(c.rate)},
                             {QStringLiteral("h"), hotelId},
                             {QStringLiteral("d"), today.addMonths(-2).toString(QStringLiteral("yyyy-MM-dd"))}});
        tx.commit();
    }
    // Five cards waiting at the desk, pre-issued as the back office does it.
    members::PreIssueLogic preIssue(branch, headOffice);
    // One amount per card; the loop bound of 5 and the special case for index 4 both depend on
    // this list.
    const char* const received[] = {"500", "1000", "1000", "2000", "0"};
    for (int i = 0; i < 5; ++i) {
        members::PreIssueRequest rq;
        rq.chipNo = QStringLiteral("900000%1").arg(i + 1);
        rq.cardTypeId = QStringLiteral("VIP");
        rq.cardTypeName = QStringLiteral("金卡");
        rq.received = Money::fromString(QString::fromLatin1(received[i]));
        // The first four cards get the credit calculated for their type and the amount received.
        // The last card takes no money and is credited a fixed 50, an example of value given
        // without payment.
        rq.credited = i == 4 ? Money::fromInt(50) : members::CalcPreIssueCredit(branch, rq.cardTypeId, rq.received);
        rq.cksn = hotelId + QStringLiteral("YF%1").arg(i + 1);
        rq.station = QStringLiteral("BACKOFFICE");
        rq.stamp.operatorName = QStringLiteral("系统管理员");
        rq.stamp.hotelId = hotelId;
        rq.stamp.hotelName = QStringLiteral("总店");
        rq.stamp.mokuanId = QStringLiteral("SN");
        rq.stamp.businessDate = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        // The cards are issued yesterday at ten-minute steps from 10:00 to 10:40. A seventh card
        // would need minute 60, which is not a valid QTime.
        rq.stamp.at = QDateTime(today.addDays(-1), QTime(10, 10 * i));
        preIssue.Issue(rq);
    }
}

} // namespace korvane
