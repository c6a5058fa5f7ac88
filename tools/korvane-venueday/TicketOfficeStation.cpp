#include "ProgramStations.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/ErrorLog.h"
#include "frontdesk/checkout/CheckByCardLogic.h"
#include "ticketdesk/app/Startup.h"
#include "ticketdesk/checkout/CardDiscount.h"
#include "ticketdesk/checkout/CheckoutTotals.h"
#include "ticketdesk/checkout/XdCheckoutLogic.h"
#include "ticketdesk/takeaway/CheckoutPost.h"
#include "ticketdesk/takeaway/TakeawayBill.h"
#include "ticketdesk/takeaway/TakeawayBillLists.h"
#include "ticketdesk/takeaway/TakeawayItems.h"
#include "ticketdesk/takeaway/TakeawayRows.h"
#include "ticketdesk/takeaway/TransferToKFLogic.h"
#include "ticketdesk/tickets/TicketRefund.h"
#include "ticketdesk/tickets/TicketSale.h"

#include <QHash>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <optional>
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

// The ticket-office checkout window (TFrmXD_Checkout) as its commands leave it, through
// the logic they call: the bill opened with its sums and stored payments, the totals, the
// card discount (F12) after the card dialog, the payment-kind buttons with the number
// pad's proposal taken, and the input the settle hands the posting.
class CheckoutDesk {
public:
    CheckoutDesk(StationEnv& env, const QString& ktsn) : m_env(env), m_x(env.ctx())
    {
        m_x.BillKey = ktsn;
        m_coupons = LoadCouponRules(env.db(), env.ctx().moduleCode());
        m_x.LoadPaymentKinds();
        m_rounding = ChangeRoundingMode(
            DefaultRoundingIndex(m_x.moduleSetting(QStringLiteral("IsDefaultLtAgio"))));
        loadBill();
        m_opened = m_x.LoadPayments();
        recalc();
    }
    CheckoutDesk(const CheckoutDesk&) = delete;
    CheckoutDesk& operator=(const CheckoutDesk&) = delete;
    // The window left unsettled: the card's line changes are undone.
    ~CheckoutDesk()
    {
        if (m_settled || m_changes.isEmpty())
            return;
        try {
            UndoCardLineChanges(m_env.db(), m_x.BillKey, m_cardBill, m_changes);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("undoing the card discount of bill ") + m_x.BillKey, e);
        }
    }
    void settled() { m_settled = true; }

    // False when the stored card payments need the head office and it is away.
    bool opened() const { return m_opened; }
    XdCheckoutLogic& logic() { return m_x; }
    const CardChoice& card() const { return m_card; }
    bool cardChangedLines() const { return !m_changes.isEmpty(); }
    bool cardRateAllowed() const { return m_rateAllowed; }
    Money due() const { return m_totals.realMoney; }

    // F12 with the card the dialog handed back; false when the card's rate is refused.
    bool applyCard(const CardChoice& card)
    {
        m_card = card;
        if (card.agioRate < Money() || card.agioRate > Money::fromInt(1))
            return false;
        if (m_x.qryBuyItem.isEmpty())
            return true;
        AppContext& ctx = m_env.ctx();
        const bool rateAllowed = m_rateAllowed = CardRateAllowed(
            ReadIniValue(ctx, QStringLiteral("Member"), QStringLiteral("isNotAgioAtCheck")),
            card.cardKind, card.balance);
        CardTypeBinding binding;
        if (!card.cardTypeId.isEmpty() && card.cardKind != u"YhkCard")
            binding = ReadCardTypeBinding(ctx.headOffice(), card.cardTypeId);
        const bool wholeBillRate = rateAllowed && !(binding.found && binding.bindsRates);
        if (wholeBillRate)
            m_rate = card.agioRate;
        if (binding.found && (binding.bindsRates || binding.bindsItems)) {
            CardRuleRequest rq;
            rq.ktsn = m_x.BillKey;
            rq.moduleCode = ctx.moduleCode();
            rq.cardTypeId = card.cardTypeId;
            rq.cardNo = card.cardNo;
            rq.operatorName = ctx.operatorName();
            rq.binding = binding;
            rq.bill = billAsRead();
            m_cardBill = rq.bill;
            MergeCardLineChanges(m_changes, ApplyCardTypeRules(ctx.branch(), rq));
            loadBill();
            if (wholeBillRate)
                m_rate = card.agioRate;
        }
        recalc();
        return true;
    }

    // A payment-kind button: the number pad proposes what is still due in the kind's
    // currency and the cashier takes it, or types `atMost` when that is less (0: the
    // proposal). Returns the refusal, empty when the amount was recorded.
    QString pay(const QString& kind, Money atMost = Money())
    {
        const int i = m_x.rowOf(kind);
        if (i < 0)
            return QStringLiteral("no button for ") + kind;
        const bool cardKind = kind == u"IdCard" || kind == u"GuaZhang";
        if (cardKind && m_card.cardKind != kind)
            return QStringLiteral("no card read for ") + kind;
        const Money proposal = m_x.unpaidIn(kind, due());
        const Money amount =
            (atMost > Money() && atMost < proposal ? atMost : proposal).roundedTo(2);
        if (cardKind) {
            if (amount < Money())
                return m_x.PaymentTable.at(i).CheckTypeName + QStringLiteral("金额应大于0!");
            if (kind == u"GuaZhang" && m_card.balance + amount > m_card.available)
                return QStringLiteral("本次挂帐金额与原先的挂帐金额之和大于挂帐上限!");
            if (kind == u"IdCard" && m_card.available - m_card.preAuthorised < amount &&
                !m_card.mayOverdraw())
                return QStringLiteral("当前充值卡不允许赊帐消费!");
        }
        m_x.record(i, amount, m_env.ctx().operatorName());
        if (cardKind && !amount.isZero()) {
            PaymentRow& row = m_x.PaymentTable[i];
            row.VipType = kind;
            row.VipID = m_card.cardNo;
            row.VipPriorValue = m_card.balance.toString(2);
            row.AttachVipID = kind == u"IdCard" ? m_card.attachedCard : QString();
        }
        return {};
    }

    // "KFCheck": the room chosen in the transfer chooser, then the pad's proposal.
    QString payByRoom(const RoomTransferChoice& room)
    {
        const int i = m_x.rowOf(QStringLiteral("KFCheck"));
        if (i < 0)
            return QStringLiteral("no button for KFCheck");
        const Money amount = m_x.unpaidIn(QStringLiteral("KFCheck"), due()).roundedTo(2);
        if (amount > room.creditLeft && room.hasAccount != u"y")
            return QStringLiteral("客房代收不能大于客单余额!");
        m_x.recordRoom(i, amount, m_env.ctx().operatorName(), room.roomId, room.gktsn, room.ktsn);
        return {};
    }

    // The received money is what is due: the cash row takes what the other kinds leave.
    void takeCash()
    {
        m_x.RecalcCash(std::max(due(), m_x.receivedMoney()), m_env.ctx().operatorName());
    }

    CheckoutPostInput input() const
    {
        CheckoutPostInput in;
        AppContext& ctx = m_env.ctx();
        in.billKey = m_x.BillKey;
        in.tagNo = m_x.TagNo;
        in.clientKind = m_card.chosen() ? m_card.cardKind : QStringLiteral("NorClient");
        in.cardNo = m_card.cardNo;
        in.cardTypeId = m_card.cardTypeId;
        in.operatorName = ctx.operatorName();
        in.approver = in.operatorName;
        in.machineName = m_env.name();
        in.moduleCode = ctx.moduleCode();
        in.hotelId =
            ctx.branch()
                .scalar(QStringLiteral("SELECT HotelID FROM Sys_System ORDER BY HotelID LIMIT 1"))
                .toString()
                .trimmed();
        in.businessDate = m_env.businessDate;
        in.shiftName = m_env.shiftName;
        in.now = m_env.clock.now();
        in.appendMoney = m_append;
        in.sumMoney = m_totals.sumMoney;
        in.jionAgioMoney = m_totals.rateBase;
        in.cashAgioRate = m_rate;
        in.cashAgioMoney = m_totals.cashAgioMoney;
        in.inGifts = m_inGifts;
        in.inGiftsMore = m_totals.inGiftsMore;
        in.itemGiveMoney = m_x.sums.given;
        in.agioZsMoney = m_totals.agioZsMoney;
        in.deposit = m_x.deposit;
        in.realMoney = m_totals.realMoney;
        in.acceptMoney = m_x.receivedMoney();
        in.returnMoney = in.acceptMoney - in.realMoney;
        in.outGifts = m_totals.outGifts;
        in.roundingAmount = m_totals.roundingAmount;
        in.sums = m_x.sums;
        in.wasSettled = m_x.qryCheck.text(QStringLiteral("isCheckOut")) == u"y";
        in.checkOutTimes = m_x.qryCheck.text(QStringLiteral("CheckOutTimes")).toInt();
        in.storedCksn = m_x.qryCheck.text(QStringLiteral("CKSN"));
        in.payments = m_x.PaymentTable;
        return in;
    }

private:
    // The bill as this desk read it, which the card's line writes and their undo rely on.
    CardBillState billAsRead() const
    {
        return CardBillAsRead(m_x.qryCheck, m_env.ctx().machineName());
    }
    void loadBill()
    {
        m_x.LoadBill();
        m_rate = Money::fromInt(1);
        m_append = m_x.qryCheck.money(QStringLiteral("AppendMoney"));
        m_inGifts = m_x.qryCheck.money(QStringLiteral("InGiftsMoney"));
        m_outGifts = m_x.qryCheck.money(QStringLiteral("OutGiftsMoney"));
    }

    void recalc()
    {
        CheckoutInputs in;
        in.itemMoney = m_x.sums.itemMoney + m_x.sums.goodsMoney;
        in.appendMoney = m_append;
        in.giveMoney = m_x.sums.given;
        in.rate = m_rate;
        in.inGifts = m_inGifts;
        in.itemGifts = m_x.sums.couponBase;
        in.deposit = m_x.deposit;
        in.rateBase = m_x.qryCheck.money(QStringLiteral("ItemJionAgioMoney"));
        in.roundingMode = m_rounding;
        in.outGifts = m_outGifts;
        in.clientKind = m_card.chosen() ? m_card.cardKind : QStringLiteral("NorClient");
        m_totals = RecalcTotals(in, m_coupons);
    }

    StationEnv& m_env;
    XdCheckoutLogic m_x;
    CouponRules m_coupons;
    CheckoutTotals m_totals;
    CardChoice m_card;
    QList<CardLineChange> m_changes;
    CardBillState m_cardBill;
    QString m_rounding;
    Money m_rate = Money::fromInt(1), m_append, m_inGifts, m_outGifts;
    bool m_opened = false;
    bool m_settled = false;
    bool m_rateAllowed = false;
};

// How a takeaway bill is paid: the card read by F12 (empty: none) and the kinds the
// cashier presses, each taking the pad's proposal; cash takes the rest.
struct TakeawayPayment {
    QString cardKind, card; // IdCard, JiFenCard, GuaZhang
    QString kind;           // the kind pressed: IdCard, GuaZhang, MeiYuan, KFCheck or empty
    Money part;             // at most this much in the kind (0: all that is due)
};

// The card dialog's answer for the card: what it checks before it hands the card back.
std::optional<CardChoice> readCard(StationEnv& env, const QString& kind, const QString& number)
{
    CheckByCardLogic dialog(env.ctx());
    if (kind == u"GuaZhang") {
        for (const CreditCustomer& c : dialog.creditCustomers()) {
            if (c.wldwId != number)
                continue;
            CardChoice choice;
            choice.cardNo = c.wldwId;
            choice.cardKind = kind;
            choice.balance = c.guazhangMoney;
            choice.available = c.limitMoney;
            choice.agioRate = c.agioRate;
            choice.clientName = choice.faceName = c.unitName;
            choice.summary = CheckByCardLogic::creditSummary(c);
            return choice;
        }
        return std::nullopt;
    }
    const CardLookup found = dialog.lookUp(kind, number);
    if (!found.found || !dialog.verifyPassword(found, QString()))
        return std::nullopt;
    return found.choice;
}

// Settles the bill as the checkout window does for `how`. `atCommit` reaches the branch
// commit (the station killed there).
// `discount` names what the card gave the bill, if anything; `shown` the card F12 read.
CheckoutPostResult settleTakeaway(StationEnv& env, const QString& ktsn, const TakeawayPayment& how,
                                  const std::function<void()>& atCommit = {},
                                  const std::optional<RoomTransferChoice>& room = {},
                                  QString* discount = nullptr,
                                  std::optional<CardBill>* shown = nullptr)
{
    CheckoutPostResult r;
    CheckoutDesk desk(env, ktsn);
    if (!desk.opened()) {
        r.message = QStringLiteral("网络问题,不能连接总店数据库!");
        return r;
    }
    if (!how.cardKind.isEmpty()) {
        const std::optional<CardChoice> card = readCard(env, how.cardKind, how.card);
        if (!card) {
            r.message = QStringLiteral("card %1 %2 not read").arg(how.cardKind, how.card);
            return r;
        }
        if (!desk.applyCard(*card)) {
            r.message = QStringLiteral("折扣率不能小于0或大于1!");
            return r;
        }
    }
    if (!how.kind.isEmpty()) {
        const QString refused =
            how.kind == u"KFCheck"
                ? (room ? desk.payByRoom(*room) : QStringLiteral("no guest room to charge"))
                : desk.pay(how.kind, how.part);
        if (!refused.isEmpty()) {
            r.message = refused;
            return r;
        }
    }
    desk.takeCash();
    const CheckoutPostInput in = desk.input();
    if (const QString refusal = CheckoutRefusal(in); !refusal.isEmpty()) {
        r.message = refusal;
        return r;
    }
    // The discount approval the settle asks for: no approver stands by at the day's
    // ticket office, so a discount beyond the cashier's rights is not settled.
    const Dataset& login = env.ctx().pubDm().qryLogin;
    if (DiscountNeedsApproval(in, login.text(QStringLiteral("isAgioAudit")),
                              Money::fromString(login.text(QStringLiteral("AgioRate"))),
                              desk.logic().moduleSetting(QStringLiteral("isAgioAudit")))) {
        r.message = QStringLiteral("审核人的折扣权限不够!");
        return r;
    }
    if (discount)
        *discount = in.cashAgioRate < Money::fromInt(1) ? QStringLiteral("the card's bill rate")
                    : desk.cardChangedLines() ? QStringLiteral("the card type's item rules")
                                              : QString();
    if (shown && !how.cardKind.isEmpty())
        *shown = CardBill{ktsn, desk.card().cardKind, desk.card().cardNo, desk.cardRateAllowed()};
    PostCheckout posting(env.ctx().branch(), env.ctx().headOffice(), env.clock);
    if (atCommit)
        posting.setStageHook([&](PostCheckout::Stage s) {
            if (s == PostCheckout::Stage::BranchCommit)
                atCommit();
        });
    r = posting.post(in);
    if (r.posted)
        desk.settled();
    return r;
}

class TicketOffice : public ProgramStation {
public:
    TicketOffice(DayShared& day, int program)
        : ProgramStation(day, program, QStringLiteral("ticketoffice"), startTicketdesk)
    {
    }

    void run()
    {
        start();
        const TicketSaleEnv env = saleEnv();
        for (const DoorTicket& t : TicketSaleLists::tickets(m_env->db(), env.warehouseId))
            if (t.lineKind == u"NOR" && t.price > Money() && t.isPriceByUnit != u"y")
                m_tickets << t;
        if (m_tickets.isEmpty()) {
            m_day.violation(QStringLiteral("the ticket office finds no door ticket to sell"));
            return;
        }
        constexpr int kOperations = 30;
        for (int i = 0; i < kOperations; ++i) {
            advance(double(i + 1) / (kOperations + 1));
            try {
                settleLeftBills();
                operation(i);
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the ticket office, operation %1").arg(i), e);
                m_day.count(QStringLiteral("ticket office: operation raised"));
            }
        }
        // Each way of paying a takeaway comes once in the day: one that a fault of the day
        // ate (the connection ended before its bill was made, the head office away) is
        // tried again, as the cashier would once the program answers.
        for (int k = 0; k < kTakeawayWays; ++k) {
            if (m_takeawayWaysDone.contains(k))
                continue;
            try {
                settleLeftBills();
                takeaway(5 * k + 2);
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the ticket office, takeaway way %1 again").arg(k),
                               e);
                m_day.count(QStringLiteral("ticket office: operation raised"));
            }
        }
        try {
            settleLeftBills();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("the ticket office, its bills left"), e);
        }
        // Closing: what is left open is settled before the cashier goes home.
        for (int tries = 0; tries < 20 && !m_unsettled.isEmpty(); ++tries) {
            try {
                settleLeftBills(true);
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
        if (i == 20) {
            settleAgainFromLookup();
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

    // The takeaway bills of the day, one way of paying each: a points card read by F12
    // earning points, foreign cash, a stored-value card read by F12 paying part, a credit
    // customer, a guest room. Once in the day the station dies inside the settlement's branch
    // commit and the program starts again, its start giving the card movement back, and the bill is
    // settled after the restart.
    void takeaway(int i)
    {
        const int k = i / 5;
        bool downgraded = false;
        TakeawayPayment how;
        const char* paid = "takeaway paid in cash";
        switch (k % kTakeawayWays) {
        case 0:
            how = {QStringLiteral("JiFenCard"), m_day.venue.cards.points.value(k), QString(), {}};
            paid = "takeaway earning points";
            break;
        case 1:
            how = {QString(), QString(), QStringLiteral("MeiYuan"), Money::fromInt(5)};
            paid = "takeaway in part in foreign cash";
            break;
        case 2:
        case 4: {
            // A card whose own rate discounts the bill, or one whose type discounts by
            // category and gives member prices.
            const QStringList& cards = k % 6 == 2 ? m_day.venue.cards.rated
                                                  : m_day.venue.cards.typed;
            how = {QStringLiteral("IdCard"), cards.value(k % cards.size()),
                   QStringLiteral("IdCard"), Money::fromInt(20)};
            paid = "takeaway paid in part by card";
            break;
        }
        case 3:
            how = {QStringLiteral("GuaZhang"),
                   m_day.venue.cards.credit.value(k),
                   QStringLiteral("GuaZhang"),
                   {}};
            paid = "takeaway on credit";
            break;
        case 5:
            how = {QString(), QString(), QStringLiteral("KFCheck"), {}};
            paid = "takeaway charged to a guest room";
            break;
        }
        // With the head office away no card is read: the guest pays in cash.
        if (m_day.headOfficeDown.load() && !how.cardKind.isEmpty()) {
            how = {};
            paid = "takeaway paid in cash";
            downgraded = true;
        }
        QString ktsn;
        bool killedNow = false;
        {
            TakeawayBillLogic bill(m_env->ctx());
            try {
                ktsn = orderTakeaway(bill, m_env->ctx(), *m_env, i);
            } catch (...) {
                // The window is still open with what the bill got: the cashier stores it
                // (the checkout command) once the program answers again, and takes it up
                // with the bills left over.
                if (bill.hasLines()) {
                    m_takeaways << bill.ktsn;
                    m_unsettled << bill.ktsn;
                    m_ways.insert(bill.ktsn, {how, paid});
                    try {
                        bill.StoreForCheckout(QString());
                    } catch (const std::exception& e) {
                        LogCaughtError(QStringLiteral("the ticket office storing %1").arg(bill.ktsn),
                                       e);
                    }
                }
                throw;
            }
            if (ktsn.isEmpty()) {
                m_day.count(QStringLiteral("ticket office: takeaway with nothing to order"));
                return;
            }
            m_takeaways << ktsn;
            if (!downgraded)
                m_takeawayWaysDone.insert(k % kTakeawayWays);
            // A failure before the settlement leaves the bill to be taken up again later,
            // paid the same way.
            m_unsettled << ktsn;
            m_ways.insert(ktsn, {how, paid});
            if (!m_killed && (k % 6 == 2 || k % 6 == 4) && !m_day.headOfficeDown.load() &&
                !m_day.victimProgram.isEmpty()) {
                bill.Release();
                killedNow = m_killed = killedAndRestarted({ktsn, how.card, how.part.toString(2)},
                                                          QStringLiteral("takeaway bill ") + ktsn);
                if (!killedNow && bill.TakeBill(ktsn) != TakeawayBillLogic::Take::Taken)
                    return;
            }
            if (!killedNow) {
                m_unsettled.removeAll(ktsn);
                settle(ktsn, how, paid);
                return;
            }
        }
        // The cashier takes the bill up anew after the restart.
        m_day.count(QStringLiteral("ticket office: restarted after the kill"));
        settleLeftBills();
    }

    // 查单: this cashier's latest settled takeaway bill of the day taken up again and
    // settled anew in cash, its card movements taken back by the posting. The lookup lists
    // takeaway bills only, never a door-ticket sale.
    void settleAgainFromLookup()
    {
        SettledBillLookup lookup(m_env->db(), m_env->ctx().moduleCode(),
                                 m_env->ctx().operatorName(), m_env->businessDate);
        QString chosen;
        for (const QVariantMap& b : lookup.loadDay()) {
            const QString ktsn = rowText(b, "KTSN");
            if (!m_takeaways.contains(ktsn))
                m_day.violation(
                    QStringLiteral("ticket office: the settled-bill lookup lists %1 (checkout %2), "
                                   "no takeaway bill of the day")
                        .arg(ktsn, rowText(b, "CKSN")));
            else if (!lookup.needsApproval(b))
                chosen = ktsn; // the latest: a bill on credit or by card, taken back
        }
        if (chosen.isEmpty()) {
            m_day.count(QStringLiteral("ticket office: lookup found no bill to settle again"));
            return;
        }
        TakeawayBillLogic bill(m_env->ctx());
        if (bill.TakeBill(chosen, true) != TakeawayBillLogic::Take::Taken) {
            m_day.count(QStringLiteral("ticket office: settled bill held elsewhere"));
            return;
        }
        bill.StoreForCheckout(QString());
        // A settlement a fault of the day ends is taken up again with the bills left over.
        m_ways.insert(chosen, {TakeawayPayment{}, "takeaway settled again from the lookup"});
        settle(chosen, {}, "takeaway settled again from the lookup");
    }

    // Bills whose settlement failed (a connection ended under it, the station died): taken
    // up again later and paid as the guest meant to, or in cash at closing.
    void settleLeftBills(bool inCash = false)
    {
        m_unsettled.removeDuplicates();
        const QStringList left = std::exchange(m_unsettled, {});
        for (const QString& ktsn : left) {
            try {
                TakeawayBillLogic bill(m_env->ctx());
                auto way = m_ways.value(ktsn, {TakeawayPayment{}, "takeaway paid in cash"});
                if (inCash || m_day.headOfficeDown.load())
                    way = {TakeawayPayment{}, "takeaway paid in cash"};
                if (bill.TakeBill(ktsn) == TakeawayBillLogic::Take::Taken) {
                    // The checkout command again: a bill whose ordering a fault ended was
                    // never stored for its checkout.
                    bill.StoreForCheckout(QString());
                    settle(ktsn, way.first, way.second);
                } else {
                    m_unsettled << ktsn;
                }
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the ticket office taking up %1").arg(ktsn), e);
                m_unsettled << ktsn;
            }
        }
    }

    bool settle(const QString& ktsn, const TakeawayPayment& how, const char* paid)
    {
        CheckoutPostResult r;
        QString discount;
        std::optional<CardBill> shown;
        try {
            std::optional<RoomTransferChoice> room;
            if (how.kind == u"KFCheck")
                room = guestRoom();
            r = [&] {
                Latency::Scope s(m_day.latency, QStringLiteral("ticket office: takeaway settle"));
                return settleTakeaway(*m_env, ktsn, how, {}, room, &discount, &shown);
            }();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("the ticket office settling %1").arg(ktsn), e);
            r.message = QString::fromUtf8(e.what());
        }
        m_day.count(r.posted ? QStringLiteral("ticket office: takeaway bills settled")
                             : QStringLiteral("ticket office: takeaway: ") + r.message);
        if (r.posted) {
            m_day.cardBill(ktsn, shown);
            m_day.count(QStringLiteral("ticket office: ") + QLatin1String(paid));
            if (!discount.isEmpty())
                m_day.count(QStringLiteral("ticket office: F12 gave ") + discount);
            m_ways.remove(ktsn);
        } else {
            m_unsettled << ktsn;
        }
        return r.posted;
    }

    // The transfer chooser's first in-house room or group bill that may take a charge.
    std::optional<RoomTransferChoice> guestRoom()
    {
        TransferToKFLogic rooms(m_env->db());
        for (const QVariantMap& room : rooms.loadRooms()) {
            const RoomTransferChoice c = rooms.chooseRoom(room);
            if (c.result == u"y" && (c.hasAccount == u"y" || c.creditLeft > Money::fromInt(200)))
                return c;
        }
        return std::nullopt;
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

    QList<DoorTicket> m_tickets;
    QList<std::pair<DoorTicket, TicketPaymentKind>> m_refundable;
    QStringList m_unsettled, m_takeaways;
    QHash<QString, std::pair<TakeawayPayment, const char*>> m_ways;
    static constexpr int kTakeawayWays = 6;
    QSet<int> m_takeawayWaysDone;
    bool m_killed = false;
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
        settleTakeaway(env, ktsn,
                       {QStringLiteral("IdCard"), card, QStringLiteral("IdCard"),
                        Money::fromString(values.value(2))},
                       atCommit);
    std::printf("outcome %s %s\n", r.posted ? "posted" : "not posted",
                qPrintable(r.message.simplified()));
    return 0;
}

void runTicketOffice(DayShared& day, int program)
{
    TicketOffice(day, program).run();
}

} // namespace korvane::venueday
