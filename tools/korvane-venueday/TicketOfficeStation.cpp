#include "ProgramStations.h"

#include "db/ErrorLog.h"
#include "ticketdesk/app/Startup.h"
#include "ticketdesk/tickets/TicketRefund.h"
#include "ticketdesk/tickets/TicketSale.h"

namespace korvane::venueday {

namespace {

class TicketOffice {
public:
    TicketOffice(DayShared& day, int program) : m_day(day), m_program(program) {}

    void run()
    {
        m_env = std::make_unique<StationEnv>(
            m_day.dbs, m_day.venue.programStations[m_program],
            stationOperator(m_day.venue.programOperators[m_program]), m_day.venue.operatorPassword,
            dayMoment(m_day.venue.day, 0), startTicketdesk);
        const TicketSaleEnv env =
            TicketSalePosting::envOf(m_env->ctx(), m_env->businessDate, m_env->shiftName);
        for (const DoorTicket& t : TicketSaleLists::tickets(m_env->db(), env.warehouseId))
            if (t.lineKind == u"NOR" && t.price > Money() && t.isPriceByUnit != u"y")
                m_tickets << t;
        if (m_tickets.isEmpty()) {
            m_day.violation(QStringLiteral("the ticket office finds no door ticket to sell"));
            return;
        }
        constexpr int kOperations = 30;
        for (int i = 0; i < kOperations; ++i) {
            const int minute = waitForDayShare(m_day, double(i + 1) / (kOperations + 1));
            m_env->clock.set(dayMoment(m_day.venue.day, minute));
            m_env->followShift();
            try {
                operation(i);
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the ticket office, operation %1").arg(i), e);
                m_day.count(QStringLiteral("ticket office: operation raised"));
            }
        }
    }

private:
    TicketSaleEnv saleEnv()
    {
        return TicketSalePosting::envOf(m_env->ctx(), m_env->businessDate, m_env->shiftName);
    }

    static TicketPaymentKind payment(int i)
    {
        return i % 3 == 2 ? TicketPaymentKind{QStringLiteral("ShuaKa"), QStringLiteral("刷卡")}
                          : TicketPaymentKind{QStringLiteral("XianJin"), QStringLiteral("现金")};
    }

    void operation(int i)
    {
        const DoorTicket& t = m_tickets[i % m_tickets.size()];
        if (i % 5 == 4 && !m_refundable.isEmpty()) {
            refund(m_refundable.takeFirst(), i);
            return;
        }
        TicketSaleInput in;
        in.kind = i % 5 == 1   ? TicketSaleKind::Barcode
                  : i % 5 == 3 ? TicketSaleKind::IdCard
                               : TicketSaleKind::Printed;
        in.lineKind = t.lineKind;
        in.itemId = t.itemId;
        in.itemName = t.itemName;
        in.priceText = t.price.toString(2);
        const int count = in.kind == TicketSaleKind::IdCard ? 1 : 1 + i % 3;
        in.countText = QString::number(count);
        in.takenText = t.price.times(Money::fromInt(count)).toString(2);
        in.payment = payment(i);
        in.paymentText = in.payment.checkTypeName;
        if (in.kind == TicketSaleKind::IdCard)
            in.cards << IdCardTicketNumber(QString::number(3100000 + i)).value_or(QString());
        TicketSalePosting sale(m_env->db(), m_env->clock, saleEnv());
        const char* what = in.kind == TicketSaleKind::Barcode  ? "barcode ticket sale"
                           : in.kind == TicketSaleKind::IdCard ? "ID-card ticket sale"
                                                               : "printed ticket sale";
        const TicketSaleOutcome out = [&] {
            Latency::Scope s(m_day.latency,
                             QStringLiteral("ticket office: ") + QLatin1String(what));
            return sale.sell(in);
        }();
        m_day.count(
            out.sold
                ? QStringLiteral("ticket office: ") + QLatin1String(what)
                : QStringLiteral("ticket office: %1: %2").arg(QLatin1String(what), out.message));
        if (out.sold && in.kind == TicketSaleKind::Printed)
            m_refundable << std::make_pair(t, in.payment);
    }

    void refund(const std::pair<DoorTicket, TicketPaymentKind>& sold, int)
    {
        const DoorTicket& t = sold.first;
        TicketRefundInput in;
        in.ticketText = t.itemName;
        in.lineKind = t.lineKind;
        in.itemId = t.itemId;
        in.priceText = t.price.toString(2);
        in.countText = QStringLiteral("1");
        in.payment = sold.second;
        TicketRefundPosting refund(m_env->db(), m_env->clock, saleEnv());
        const TicketRefundOutcome out = [&] {
            Latency::Scope s(m_day.latency, QStringLiteral("ticket office: refund"));
            return refund.refund(in);
        }();
        m_day.count(out.refunded ? QStringLiteral("ticket office: refunds")
                                 : QStringLiteral("ticket office: refund: ") + out.message);
    }

    DayShared& m_day;
    int m_program;
    std::unique_ptr<StationEnv> m_env;
    QList<DoorTicket> m_tickets;
    QList<std::pair<DoorTicket, TicketPaymentKind>> m_refundable;
};

} // namespace

void runTicketOffice(DayShared& day, int program)
{
    TicketOffice(day, program).run();
}

} // namespace korvane::venueday
