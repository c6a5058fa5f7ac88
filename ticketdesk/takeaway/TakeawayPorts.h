// What the takeaway centre asks of the checkout window, which the program wires in;
// without it the centre says it is not available.
#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace korvane {

class AppContext;

// The checkout window on a bill: true when it settled the bill.
class TakeawayCheckout {
public:
    virtual ~TakeawayCheckout() = default;
    virtual bool Checkout(AppContext& ctx, const QString& ktsn, QWidget* parent) = 0;
};

struct TakeawayPorts {
    std::shared_ptr<TakeawayCheckout> checkout;
};

} // namespace korvane
