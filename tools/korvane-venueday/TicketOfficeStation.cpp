#include "ProgramStations.h"

#include "db/ErrorLog.h"
#include "ticketdesk/app/Startup.h"
#include "ticketdesk/checkout/XdCheckoutLogic.h"
#include "ticketdesk/takeaway/CheckoutPost.h"
#include "ticketdesk/takeaway/TakeawayBill.h"
#include "ticketdesk/takeaway/TakeawayItems.h"
#include "ticketdesk/tickets/TicketRefund.h"
#include "ticketdesk/tickets/TicketSale.h"

#include <QThread>
#include <cstdio>
#include <utility>

namespace korvane::venueday {

namespace {

// A takeaway bill of a few dishes, ordered at the takeaway centre and stored for the
// checkout; the centre keeps holding it while `bill` lives. Empty when nothing could be
// ordered.
QString orderTakeaway(TakeawayBillLogic& bill, AppContext& ctx, StationEnv& env, int i)
{
    bill.businessDate = env.businessDate;
    bill.shiftName = env.shiftName;
    bill.StartNewBill();
    TakeawayItemsLogic items(ctx, bill);
    int added = 0;
    for (const auto& type : items.LoadItemTypes()) {
        // A dish type's button carries its code and "NOR"; goods types are left out.
        if (!type.key.endsWith(u"NOR"))
            continue;
        const auto dishes = items.LoadTypeDishes(type.key.chopped(3));
        for (int k = 0; k < dishes.size() && added < 2 + i % 2; ++k)
            added +=
                items.AddItem(QStringLiteral("NOR"), dishes[(i + k) % dishes.size()].key) ? 1 : 0;
        if (added >= 2)
            break;
    }
    if (added == 0)
        return {};
    bill.StoreForCheckout(QString());
    return bill.ktsn;
}

// The checkout window's input for the bill as XdCheckoutLogic loads it; the cashier
// takes exactly what is due.
CheckoutPostInput checkoutInput(StationEnv& env, XdCheckoutLogic& x, const QString& ktsn)
{
    x.BillKey = ktsn;
    x.LoadPaymentKinds();
    x.LoadBill();
    x.LoadPayments();
    CheckoutPostInput in;
    in.billKey = ktsn;
    in.tagNo = x.TagNo;
    in.operatorName = env.ctx().operatorName();
    in.approver = in.operatorName;
    in.machineName = env.name();
    in.moduleCode = env.ctx().moduleCode();
    in.hotelId = env.ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
    in.businessDate = env.businessDate;
    in.shiftName = env.shiftName;
    in.now = env.clock.now();
    in.sums = x.sums;
    const Money due = x.sums.itemMoney;
    in.sumMoney = in.jionAgioMoney = in.realMoney = in.acceptMoney = due;
    in.wasSettled = x.qryCheck.text(QStringLiteral("isCheckOut")) == u"y";
    in.checkOutTimes = x.qryCheck.text(QStringLiteral("CheckOutTimes")).toInt();
    in.storedCksn = x.qryCheck.text(QStringLiteral("CKSN"));
    return in;
}

PaymentRow paymentRow(const XdCheckoutLogic& x, const QString& kind, const QString& name,
                      Money amount, const QString& card, const QString& op)
{
    PaymentRow p;
    const int at = x.rowOf(kind);
    if (at >= 0)
        p = x.PaymentTable[at];
    p.CheckTypeID = kind;
    if (p.CheckTypeName.isEmpty())
        p.CheckTypeName = name;
    p.Amount = amount.toString(2);
    p.KeyOperator = op;
    if (!card.isEmpty()) {
        p.VipType = kind;
        p.VipID = card;
    }
    return p;
}

// Settles the bill: `card` pays up to `cardPart` of it from its stored value, cash the rest.
CheckoutPostResult settleTakeaway(StationEnv& env, const QString& ktsn, const QString& card,
                                  Money cardPart, const std::function<void()>& atCommit = {})
{
    XdCheckoutLogic x(env.ctx());
    CheckoutPostInput in = checkoutInput(env, x, ktsn);
    const Money due = in.realMoney;
    const Money onCard = std::min(cardPart, due);
    if (!card.isEmpty() && onCard > Money())
        in.payments << paymentRow(x, QStringLiteral("IdCard"), QStringLiteral("充值卡"), onCard,
                                  card, in.operatorName);
    if (due - onCard > Money() || in.payments.isEmpty())
        in.payments << paymentRow(x, QStringLiteral("XianJin"), QStringLiteral("现金"),
                                  due - (in.payments.isEmpty() ? Money() : onCard), QString(),
                                  in.operatorName);
    const QString refusal = CheckoutRefusal(in);
    if (!refusal.isEmpty()) {
        CheckoutPostResult r;
        r.message = refusal;
        return r;
    }
    PostCheckout posting(env.ctx().branch(), env.ctx().headOffice(), env.clock);
    if (atCommit)
        posting.setStageHook([&](PostCheckout::Stage s) {
            if (s == PostCheckout::Stage::BranchCommit)
                atCommit();
        });
    return posting.post(in);
}

class TicketOffice {
public:
    TicketOffice(DayShared& day, int program) : m_day(day), m_program(program) {}

    void run()
    {
        startProgram();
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
            m_minute = waitForDayShare(m_day, double(i + 1) / (kOperations + 1));
            m_env->clock.set(dayMoment(m_day.venue.day, m_minute));
            m_env->followShift();
            try {
                settleLeftBills();
                operation(i);
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the ticket office, operation %1").arg(i), e);
                m_day.count(QStringLiteral("ticket office: operation raised"));
            }
        }
        // Closing: what is left open is settled before the cashier goes home.
        for (int tries = 0; tries < 20 && !m_unsettled.isEmpty(); ++tries) {
            try {
                settleLeftBills();
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the ticket office, closing its bills"), e);
            }
            if (!m_unsettled.isEmpty())
                QThread::msleep(100);
        }
        if (!m_unsettled.isEmpty())
            m_day.violation(QStringLiteral("ticket office: bills %1 could not be settled")
                                .arg(m_unsettled.join(u' ')));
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
        if (i % 5 == 2) {
            takeaway(i);
            return;
        }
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

    // A takeaway bill ordered and settled, part of it by a member's stored-value card;
    // once in the day the station dies inside the settlement's branch commit and the
    // program starts again, its start giving the card movement back, and the bill is
    // settled after the restart.
    void takeaway(int i)
    {
        const QString card = m_day.venue.cards.storedValue.value(i % 30);
        QString ktsn;
        bool killedNow = false;
        {
            TakeawayBillLogic bill(m_env->ctx());
            ktsn = orderTakeaway(bill, m_env->ctx(), *m_env, i);
            if (ktsn.isEmpty()) {
                m_day.count(QStringLiteral("ticket office: takeaway with nothing to order"));
                return;
            }
            // A failure before the settlement leaves the bill to be taken up again later.
            m_unsettled << ktsn;
            if (!m_killed && i >= 10 && !m_day.headOfficeDown.load() &&
                !m_day.victimProgram.isEmpty()) {
                bill.Release();
                killedNow = m_killed = killedTakeaway(ktsn, card);
                if (!killedNow && bill.TakeBill(ktsn) != TakeawayBillLogic::Take::Taken)
                    return;
            }
            if (!killedNow) {
                m_unsettled.removeAll(ktsn);
                settle(ktsn, card);
                return;
            }
        }
        // The program starts again and the cashier takes the bill up anew.
        startProgram();
        m_day.count(QStringLiteral("ticket office: restarted after the kill"));
        settleLeftBills();
    }

    // Bills whose settlement failed (a connection ended under it): taken up again later.
    void settleLeftBills()
    {
        m_unsettled.removeDuplicates();
        const QStringList left = std::exchange(m_unsettled, {});
        for (const QString& ktsn : left) {
            try {
                TakeawayBillLogic bill(m_env->ctx());
                if (bill.TakeBill(ktsn) == TakeawayBillLogic::Take::Taken)
                    settle(ktsn, QString());
                else
                    m_unsettled << ktsn;
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the ticket office taking up %1").arg(ktsn), e);
                m_unsettled << ktsn;
            }
        }
    }

    bool settle(const QString& ktsn, const QString& card)
    {
        const bool hqDown = m_day.headOfficeDown.load();
        CheckoutPostResult r;
        try {
            r = [&] {
                Latency::Scope s(m_day.latency, QStringLiteral("ticket office: takeaway settle"));
                return settleTakeaway(*m_env, ktsn, hqDown ? QString() : card, Money::fromInt(20));
            }();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("the ticket office settling %1").arg(ktsn), e);
            r.message = QString::fromUtf8(e.what());
        }
        m_day.count(r.posted ? QStringLiteral("ticket office: takeaway bills settled")
                             : QStringLiteral("ticket office: takeaway: ") + r.message);
        if (!r.posted)
            m_unsettled << ktsn;
        return r.posted;
    }

    bool killedTakeaway(const QString& ktsn, const QString& card)
    {
        ProgramVictim v;
        v.program = QStringLiteral("ticketoffice");
        v.dbs = m_day.dbs;
        v.station = m_day.venue.programStations[m_program];
        v.operatorNo = stationOperator(m_day.venue.programOperators[m_program]);
        v.password = m_day.venue.operatorPassword;
        v.businessDate = m_env->businessDate;
        v.shiftName = m_env->shiftName;
        v.minute = m_minute;
        v.day = m_day.venue.day;
        v.values = {ktsn, card, QStringLiteral("20")};
        return killProgramVictim(m_day, v, QStringLiteral("takeaway bill ") + ktsn);
    }

    void startProgram()
    {
        m_env.reset();
        m_env = startStation(m_day, m_program, m_minute, startTicketdesk);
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
    QStringList m_unsettled;
    bool m_killed = false;
    int m_minute = 0;
};

} // namespace

int runTicketOfficeVictim(StationEnv& env, const QStringList& values,
                          const std::function<void()>& atCommit)
{
    const QString ktsn = values.value(0), card = values.value(1);
    TakeawayBillLogic bill(env.ctx());
    if (bill.TakeBill(ktsn) != TakeawayBillLogic::Take::Taken) {
        std::printf("outcome bill %s not taken\n", qPrintable(ktsn));
        return 0;
    }
    const CheckoutPostResult r =
        settleTakeaway(env, ktsn, card, Money::fromString(values.value(2)), atCommit);
    std::printf("outcome %s %s\n", r.posted ? "posted" : "not posted",
                qPrintable(r.message.simplified()));
    return 0;
}

void runTicketOffice(DayShared& day, int program)
{
    TicketOffice(day, program).run();
}

} // namespace korvane::venueday
