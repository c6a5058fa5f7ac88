// The posting the two settle commands of the ticket-office checkout hand over to: it
// reads the window's fields, state and payment rows and writes the settled bill. A
// recording stand-in keeps what it was given.
#pragma once

#include "XdCheckoutLogic.h"

#include <QList>

namespace korvane {

class TFrmXD_Checkout;

class XdCheckoutPosting {
public:
    virtual ~XdCheckoutPosting() = default;
    // True when the bill was written; false leaves the window open (the posting has told
    // the cashier why).
    virtual bool Post(TFrmXD_Checkout& window) = 0;
};

class RecordingCheckoutPosting : public XdCheckoutPosting {
public:
    struct Call {
        QString billKey, businessDate, shift, realMoney, acceptMoney;
        QList<PaymentRow> payments;
    };
    bool answer = true;
    QList<Call> calls;
    bool Post(TFrmXD_Checkout& window) override;
};

} // namespace korvane
