/*
 * Posts one ticket refund through the ticket desk's own posting class and then inserts a week of
 * commission payments directly with SQL. The refund runs against a clock set to about an hour ago,
 * so it is not stamped with the moment of loading. The commissions come from a fixed table whose
 * days are counted back from the calendar date. The refund comes first, but the commissions do not
 * depend on its outcome.
 */
#include "TicketRefundDemo.h"

#include "app/Clock.h"
#include "db/Db.h"
#include "ticketdesk/tickets/TicketRefund.h"

#include <QDate>

namespace korvane::dbtool {

namespace {

// Holds whatever time it was last given and does not advance by itself. Until setLocalTime is
// called, now() returns an invalid QDateTime, so set it before posting.
class DemoClock : public Clock {
public:
    QDateTime now() const override { return m_now; }
    void setLocalTime(const QDateTime& t) override { m_now = t; }

private:
    QDateTime m_now;
};

// An ordinary function despite its name: u8 is a literal prefix only when the quote follows it
// directly, and here a parenthesis does.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Takes the dates from the system calendar. An overload with a DemoDay parameter writes the same
// refund and commissions by the business day; load one of the two, or the venue gets them twice.
void addTicketRefundDemoRows(Db& db, const QString& root)
{
    const QDate today = QDate::currentDate();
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
    env.businessDate = today.toString(QStringLiteral("yyyy-MM-dd"));
    env.shiftName = u8("白班");
    DemoClock clock;
    // Minutes since midnight less 60, not below 0. At 14:25 this is 865 - 60 = 805, so the stamp
    // is 13:25:12.345. At 00:30 it would be -30, which QTime cannot hold, so the refund moves to
    // 00:00:12.345 and stays on today's date.
    const int at = qMax(0, QTime::currentTime().msecsSinceStartOfDay() / 60000 - 60);
    clock.setLocalTime(QDateTime(today, QTime(at / 60, at % 60, 12, 345)));
    TicketRefundInput in;
    in.ticketText = u8("成人门票");
    in.itemId = QStringLiteral("MP001");
    in.lineKind = QStringLiteral("NOR");
    in.priceText = QStringLiteral("128");
    in.countText = QStringLiteral("2");
    in.payment = {QStringLiteral("XianJin"), u8("现金")};
    // A refusal is only logged, and the commissions below are still written.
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
    // The time text yields several keys. 16:22:45.660 gives KTSN 162245660, while OpLsh puts the
    // date in front. KTSN has no date, so two rows with equal times would share it even on
    // different days. The same time picks the shift: before 16:00 is the day shift, so only this
    // row falls into the evening.
    for (const auto& p : paid) {
        const QDate day = today.addDays(-p.daysAgo);
        const QTime t = QTime::fromString(QString::fromLatin1(p.time), QStringLiteral("HH:mm:ss.zzz"));
        const QDateTime stamp(day, t);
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
                 {QStringLiteral("shift"), t.hour() < 16 ? u8("白班") : u8("晚班")},
                 {QStringLiteral("bd"), day.toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("created"), stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                 {QStringLiteral("memo"), u8(p.memo)}});
    }
}

} // namespace korvane::dbtool
