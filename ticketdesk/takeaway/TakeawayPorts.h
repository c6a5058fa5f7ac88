// What the takeaway centre asks of the production printing and of the checkout window,
// which the program wires in; without them the centre says they are not available.
#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace korvane {

class AppContext;

// The kitchen and runner tickets of a bill's new, changed and cancelled lines.
class TakeawayProduction {
public:
    virtual ~TakeawayProduction() = default;
    virtual void PrintKitchenTicketsPerLine(AppContext& ctx, const QString& ktsn) = 0;
    virtual void PrintKitchenTicketsPerPart(AppContext& ctx, const QString& ktsn) = 0;
    virtual void PrintRunnerTickets(AppContext& ctx, const QString& ktsn) = 0;
};

// The checkout window on a bill: true when it settled the bill.
class TakeawayCheckout {
public:
    virtual ~TakeawayCheckout() = default;
    virtual bool Checkout(AppContext& ctx, const QString& ktsn, QWidget* parent) = 0;
};

struct TakeawayPorts {
    std::shared_ptr<TakeawayProduction> production;
    std::shared_ptr<TakeawayCheckout> checkout;
};

} // namespace korvane
