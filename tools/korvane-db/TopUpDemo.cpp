/*
 * Books a month of card money for the demo venue through the posting services instead of inserting
 * finished balances. Count cards are inserted at the head office with nothing on them, then topped
 * up through book, which ties the card movement and the branch's account movement together under
 * one serial. Transfers come last and go to the head office, once the cards involved have had
 * their top-ups. Times are counted back from the given day, and a refused posting throws and ends
 * the load.
 */
#include "TopUpDemo.h"

#include "DemoDay.h"

#include "backoffice/finance/AccountPosting.h"
#include "backoffice/members/CardTypeRules.h"
#include "db/Db.h"
#include "services/CardPosting.h"
#include "services/CardValueOpLog.h"
#include "services/SerialNumbers.h"

#include <QDate>
#include <QDateTime>
#include <stdexcept>

namespace korvane {

namespace {

// One top-up to be booked. For a stored-value card, credited is money, the amount received plus
// any bonus; for a count card it is the number of uses bought, so 980 received stands beside 10
// credited. Payment defaults to cash at rate 1, which lets the plain bookings stop after the time.
struct Booking {
    QString kind, card, holder;
    Money received, credited; // received: in yuan
    QDateTime at;
    // The payment kind; a foreign one keeps its rate on the row.
    QString checkTypeId = QStringLiteral("XianJin"), checkTypeName = QStringLiteral("现金");
    Money rate = Money::fromInt(1);
};

// Turns one Booking into a CardPostingRequest and posts it against both databases. Serial, shift,
// business date and journal date come from the booking's own time, so a row for three weeks ago
// carries that day throughout. The two lambdas capture locals by reference, so they may run only
// before this function returns.
void book(Db& branch, Db& ho, const QString& hotel, const Booking& b)
{
    const bool count = b.kind == QLatin1String(cardkind::JiCiCard);
    const QString cksn = nextSerial(branch, hotel, b.at.date(), 4);
    const QString date = b.at.date().toString(QStringLiteral("yyyy-MM-dd"));
    CardPostingRequest rq;
    CardMovement& m = rq.card;
    m.kind = b.kind;
    m.cardCode = b.card;
    m.opType = QLatin1String(cardop::Credit);
    m.value = b.credited;
    // On a count card the value is in uses, so bonus carries the money instead: value 10, bonus
    // 980. On a stored-value card it is the gift alone, credited less received, and zero where
    // nothing extra was credited.
    m.bonus = count ? b.received : b.credited - b.received;
    m.key = CardOpLshFor(hotel, b.at);
    m.billNo = cksn;
    m.memo = QStringLiteral("充值");
    m.businessDate = date;
    m.shiftName = dbtool::ShiftCovering(branch, QStringLiteral("SN"), b.at);
    m.hotelId = hotel;
    m.hotelName = QStringLiteral("云泉会所");
    m.mokuanId = QStringLiteral("SN");
    m.operatorName = QStringLiteral("王前台");
    m.at = b.at;
    m.ledger = {{QStringLiteral("CheckTypeID"), b.checkTypeId},
                {QStringLiteral("CheckTypeName"), b.checkTypeName},
                {QStringLiteral("ToRmbRate"), b.rate.toSqlValue()},
                {QStringLiteral("KeMuID"), count ? QStringLiteral("00010012") : QStringLiteral("00010008")},
                {QStringLiteral("KeMuName"), count ? QStringLiteral("计次卡充值") : QStringLiteral("充值卡充值")}};
    rq.station = QStringLiteral("DEMO");
    // The serial marks a finished branch half: the branch step below writes its journal line under
    // cksn, and this test looks for that line. If the two used different numbers, the test could
    // not see work already done.
    rq.branchDone = [&](Db& db) { return JournalLineExists(db, cksn); };
    rq.branch = [&](Db& db, const MoveResult&) {
        // The account is ensured first because the movement after it names it by the same id, the
        // card kind.
        EnsureSystemAccount(db, {b.kind, count ? QStringLiteral("计次卡") : QStringLiteral("充值卡"),
                                 QStringLiteral("充值卡充值消费"), hotel, QStringLiteral("王前台"), b.at.date()});
        AccountMovement a;
        a.accountId = b.kind;
        // What was received, not what was credited, so a bonus never shows up as takings.
        a.amount = b.received;
        a.typeId = b.kind;
        a.typeName = count ? QStringLiteral("计次卡充值") : QStringLiteral("充值卡");
        a.opLog = (count ? QStringLiteral("计次卡号:") : QStringLiteral("充值卡号:")) + b.card +
                  QStringLiteral("  持卡人:") + b.holder;
        a.linkBillId = cksn;
        a.journalId = cksn;
        a.journalDate = date;
        a.hotelId = hotel;
        a.hotelName = QStringLiteral("云泉会所");
        a.operatorName = QStringLiteral("王前台");
        a.when = b.at;
        PostAccountMovement(db, a);
    };
    CardPosting posting;
    const PostingOutcome out = posting.post(branch, ho, rq);
    if (!out.ok())
        throw std::runtime_error("demo top-up refused: " + b.card.toStdString());
}

} // namespace

void loadTopUpDemoRows(Db& branch, Db& ho, const QString& hotel, const QDate& today)
{
    // Five count cards, bought with their first ten uses below.
    const char* const counts[][3] = {{"8200002", "C0002", "郑丽华"}, {"8200003", "C0003", "孙建国"},
                                     {"8200004", "C0004", "何晓燕"}, {"8200005", "C0005", "马文杰"},
                                     {"8200006", "C0006", "罗佳怡"}};
    // CanXfTimes and SumMoney start at zero because the uses arrive through book; filling them in
    // here would count the first ten twice. The card is dated 30 days back, one day before the
    // earliest top-up, and ends 335 days ahead, 365 days in all.
    for (const auto& c : counts)
        ho.exec(QStringLiteral(
                    "INSERT INTO HY_JiCiCardDetail (CardCode, CardName, CardTypeID, CardTypeName, "
                    "ClientName, CanXfTimes, SumMoney, JiFen, HotelID, CreateDate, EndDate, isBlankOut) "
                    "VALUES (:c, :f, 'JC', '足疗十次卡', :n, 0, 0, 0, :h, :d, :e, 'n')"),
                {{QStringLiteral("c"), QString::fromUtf8(c[0])},
                 {QStringLiteral("f"), QString::fromUtf8(c[1])},
                 {QStringLiteral("n"), QString::fromUtf8(c[2])},
                 {QStringLiteral("h"), hotel},
                 {QStringLiteral("d"), today.addDays(-30).toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("e"), today.addDays(335).toString(QStringLiteral("yyyy-MM-dd"))}});

    const char* const members[][2] = {{"8000001", "林雅婷"}, {"8000002", "陈志强"}, {"-16", "黄晓明"}};
    // The loop runs fifteen rounds, from 29 days back to yesterday. With three members and five
    // amounts, each member meets each amount once, 4600 yuan apiece.
    const int amounts[] = {500, 1000, 300, 2000, 800};
    int n = 0;
    // None today: the day's shift handover shows the cashier's own takings.
    for (int back = 29; back >= 1; back -= 2, ++n) {
        // Spreads the times without randomness, so a reload gives the same ones: n = 8 falls 13
        // days back at 18:56:08. The hour stays between 10 and 18.
        const QDateTime at(today.addDays(-back), QTime(10 + n % 9, (n * 7) % 60, n % 60));
        const auto& m = members[n % 3];
        const Money received = Money::fromInt(amounts[n % 5]);
        book(branch, ho, hotel,
             {QLatin1String(cardkind::IdCard), QString::fromUtf8(m[0]), QString::fromUtf8(m[1]), received,
              members::CreditedForTopUp(branch, QStringLiteral("VIP"), received), at});
        // The first five rounds also top up one count card each, ten minutes after the member, so
        // this bound must match the number of rows in counts.
        if (n < 5) {
            const auto& c = counts[n];
            book(branch, ho, hotel,
                 {QLatin1String(cardkind::JiCiCard), QString::fromUtf8(c[0]), QString::fromUtf8(c[2]),
                  Money::fromInt(980), Money::fromInt(10), at.addSecs(600)});
        }
    }

    // A guest paid 100 dollars: 650 yuan at the demo's rate, credited with the tier's bonus.
    {
        const Money rate = Money::fromString(QStringLiteral("6.5"));
        const Money yuan = Money::fromInt(100).times(rate);
        Booking b{QLatin1String(cardkind::IdCard), QStringLiteral("8000002"), QStringLiteral("陈志强"), yuan,
                  members::CreditedForTopUp(branch, QStringLiteral("VIP"), yuan),
                  QDateTime(today.addDays(-4), QTime(15, 20))};
        // The amounts in the booking are already yuan; the dollars show only in the payment kind
        // and the rate, and 650 divided by 6.5 gives back the 100.
        b.checkTypeId = QStringLiteral("MeiYuan");
        b.checkTypeName = QStringLiteral("美元");
        b.rate = rate;
        book(branch, ho, hotel, b);
    }

    // Money moved between members' cards.
    const char* const transfers[][3] = {{"8000001", "8000002", "200"}, {"8000002", "-16", "150"},
                                        {"-16", "8000001", "100"}};
    int t = 0;
    for (const auto& x : transfers) {
        CardMovement m;
        m.kind = QLatin1String(cardkind::IdCard);
        m.cardCode = QString::fromUtf8(x[0]);
        m.opType = QLatin1String(cardop::Credit);
        m.value = Money::fromString(QString::fromUtf8(x[2]));
        // t = 0, 1, 2 puts the transfers 9, 5 and 1 days back. A fourth row would land three days
        // in the future, so the formula has to change if the list grows.
        const QDateTime at(today.addDays(-(9 - 4 * t)), QTime(16, 30 + t));
        m.billNo = nextSerial(branch, hotel, at.date(), 4);
        m.memo = QStringLiteral("转卡");
        m.shiftName = dbtool::ShiftCovering(branch, QStringLiteral("SN"), at);
        m.businessDate = at.date().toString(QStringLiteral("yyyy-MM-dd"));
        m.hotelId = hotel;
        m.hotelName = QStringLiteral("云泉会所");
        m.mokuanId = QStringLiteral("SN");
        m.operatorName = QStringLiteral("王前台");
        m.at = at;
        m.ledger = {{QStringLiteral("CheckTypeID"), QStringLiteral("XianJin")},
                    {QStringLiteral("CheckTypeName"), QStringLiteral("现金")},
                    {QStringLiteral("KeMuID"), QStringLiteral("00010008")},
                    {QStringLiteral("KeMuName"), QStringLiteral("充值卡充值")}};
        // One card travels in the movement and the other beside it. No account movement is posted
        // for a transfer; the branch supplies only the serial and the shift.
        if (!TransferCardValue(ho, m, QString::fromUtf8(x[1])).ok())
            throw std::runtime_error("demo transfer refused");
        ++t;
    }
}

} // namespace korvane
