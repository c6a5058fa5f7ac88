/*
 * Pays back printed tickets by posting a sale with negative figures. refund() first checks the
 * typed fields, then writes the bill, its line, the head and the payment through TicketSalePosting
 * inside one transaction. The keys tie the steps together: the bill key goes into each later row,
 * and the head's key into the payment, so the order is fixed.
 */
#include "TicketRefund.h"

#include "app/Clock.h"
#include "db/Db.h"
#include "db/ErrorLog.h"

namespace korvane {

namespace {

TicketRefundOutcome refused(const char* message, RefundFocus focus)
{
    TicketRefundOutcome o;
    o.message = QString::fromUtf8(message);
    o.focus = focus;
    return o;
}

} // namespace

TicketRefundPosting::TicketRefundPosting(Db& db, Clock& clock, TicketSaleEnv env)
    : m_db(db), m_sale(db, clock, std::move(env)), m_clock(clock)
{
}

std::optional<Money> TicketRefundPosting::refundMoney(const QString& priceText,
                                                      const QString& countText)
{
    const std::optional<Money> p = TypedAmount(priceText), n = TypedAmount(countText);
    // Both fields must have been read before they are dereferenced for the range test. The sign
    // and whole-number checks are left to refund().
    if (!p || !n || !MoneyRangeRefusal(*n, *p).isEmpty())
        return std::nullopt;
    return p->times(*n);
}

TicketRefundOutcome TicketRefundPosting::refund(const TicketRefundInput& in)
{
    if (in.ticketListEmpty)
        return refused("请设置健身游乐园门票!", RefundFocus::None);
    if (in.ticketText.trimmed().isEmpty() || in.itemId.trimmed().isEmpty())
        return refused("请选择门票类型!", RefundFocus::None);
    const std::optional<Money> price = TypedAmount(in.priceText);
    if (!price || *price < Money())
        return refused("请输入门票单价!", RefundFocus::Price);
    // units() counts in parts of Money::Scale to the whole, so a remainder means a fraction: 3
    // passes, while 2.5, 0 and -1 are refused.
    const std::optional<Money> count = TypedAmount(in.countText);
    // A fraction of a ticket is no count: the visitor figures would not add up.
    if (!count || *count <= Money() || count->units() % Money::Scale != 0)
        return refused("请输入退票张数!", RefundFocus::Count);
    if (const QString range = MoneyRangeRefusal(*count, *price); !range.isEmpty()) {
        TicketRefundOutcome o;
        o.message = range;
        o.focus = RefundFocus::Count;
        return o;
    }
    // A price of 0 passes the price check above and is stopped here, since 3 tickets at 0 pay
    // nothing back.
    const Money money = price->times(*count);
    if (money <= Money())
        return refused("请输入退现金!", RefundFocus::Money);

    // From here on the amount is returned even when the refund fails, and the focus goes to the
    // count on success and failure alike.
    TicketRefundOutcome out;
    out.money = money;
    out.focus = RefundFocus::Count;
    if (const QString unstamped = m_sale.unstampedRefusal(); !unstamped.isEmpty()) {
        out.message = unstamped;
        return out;
    }
    // The check above makes the division exact. For 3 tickets at 50, minusCount and persons are
    // -3, while money stays 150 and is negated where the head and payment are written.
    const Money minusCount = -*count;
    const int persons = int(minusCount.units() / Money::Scale);
    const QDateTime now = m_clock.now();
    // The bill row names no ticket, price, payment kind or client; the head and the
    // payment row carry the chosen kind.
    TicketSaleInput bill;
    bill.kind = TicketSaleKind::Printed;
    bill.itemName = TicketKindCaption(TicketSaleKind::Printed);
    TicketSaleInput paid = bill;
    paid.payment = in.payment;
    try {
        Db::Transaction tx(m_db);
        const QString tag = TicketKindTag(TicketSaleKind::Printed);
        // This comes first because the line, the head and the payment all need the key it returns.
        const QString ktsn = m_sale.claimBillKey(bill, tag, Money(), persons, now);
        const TicketSalePosting::LineContext line{TicketSaleKind::Printed, ktsn,
                                                  QStringLiteral("K") + ktsn, *price, {}, {},
                                                  false, {}};
        // Stays false for any lineKind other than the two below, so an unknown kind ends as a
        // failed refund instead of a bill without a line.
        bool lineWritten = false;
        if (in.lineKind == u"NOR") {
            lineWritten = m_sale.AddTicketItemLine(line, in.itemId, QStringLiteral("n"), minusCount);
        } else if (in.lineKind == u"WAT") {
            // Stock moves only after the line is written. The negative count turns the stock-out
            // into a return.
            lineWritten = m_sale.AddTicketGoodsLine(line, in.itemId, QStringLiteral("n"), minusCount);
            if (lineWritten)
                m_sale.StockOutTicketGoods(in.itemId, *price, minusCount);
        }
        if (!lineWritten) {
            out.message = QString::fromUtf8("退票失败!");
            return out; // the transaction rolls back
        }
        // The head's summary reads as cash whatever kind paid; the payment row keeps the kind.
        TicketSaleInput head = paid;
        head.payment.checkTypeName = QStringLiteral("现金");
        const QString cksn = m_sale.writeHead(head, ktsn, -money, minusCount, now);
        m_sale.writePayment(paid, ktsn, cksn, -money, now);
        tx.commit();
        // Set only after the commit, so an exception from the commit still reports no refund and
        // leaves both keys empty.
        out.refunded = true;
        out.ktsn = ktsn;
        out.cksn = cksn;
        return out;
    } catch (const std::exception& e) {
        // The transaction object is already destroyed uncommitted when this runs, so logging takes
        // place after the rollback.
        LogCaughtError(QStringLiteral("refunding printed tickets"), e);
        out.message = QString::fromUtf8("退票失败!");
        return out;
    }
}

} // namespace korvane
