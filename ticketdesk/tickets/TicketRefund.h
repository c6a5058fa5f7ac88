// Refund of printed tickets: written as a printed-ticket sale with the count, the line
// quantity and the money made negative, through the sale's own building blocks, in one
// branch transaction. A bar-goods ticket puts its goods back into this machine's
// warehouse by lowering the day's sales stock-out. A refund looks up no sale.
#pragma once

#include "TicketSale.h"

namespace korvane {

struct TicketRefundInput {
    bool ticketListEmpty = false;
    QString ticketText; // the "门票类型" field
    QString lineKind;   // "NOR" or "WAT" of the ticket list's current row
    QString itemId;
    QString priceText;
    QString countText;
    TicketPaymentKind payment; // the payment-kind list's current row
};

enum class RefundFocus { None, Price, Count, Money };

struct TicketRefundOutcome {
    bool refunded = false;
    QString message; // shown in a box titled "提示"; empty when refunded
    RefundFocus focus = RefundFocus::None;
    // The money paid back as "退金额" shows it, once the checks reached it.
    std::optional<Money> money;
    QString ktsn;
    QString cksn;
};

class TicketRefundPosting {
public:
    TicketRefundPosting(Db& db, Clock& clock, TicketSaleEnv env);

    // The checks in their order, then the posting. A failure writes nothing ("退票失败!",
    // logged with its driver text). Never raises.
    TicketRefundOutcome refund(const TicketRefundInput& in);

    // unit price × count as "退金额" shows it; nothing while either field does not read.
    static std::optional<Money> refundMoney(const QString& priceText, const QString& countText);

private:
    Db& m_db;
    TicketSalePosting m_sale;
    Clock& m_clock;
};

} // namespace korvane
