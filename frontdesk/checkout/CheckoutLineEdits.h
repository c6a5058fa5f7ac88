// The checkout window's edits of one order line: the item discount (F5), the price change
// ("改  单  价", logged "JG") and the technician's tip (F4, a change logged "XF"). The
// refusals come back as the operator's messages; the window asks for the value.
#pragma once

#include "db/Money.h"

#include <QString>

namespace korvane {

class AppContext;

class CheckoutLineEdits {
public:
    explicit CheckoutLineEdits(AppContext& ctx);

    // The refusal before a value is asked for; empty when the line may be edited.
    QString canChangeAgio(const QString& buyItemLsh);
    QString canChangePrice(const QString& buyItemLsh);
    QString canChangeFee(const QString& buyItemLsh);

    // Writes the value; the refusal of a value out of range, empty when written. A line
    // cancelled, settled or no longer editing so at another station raises
    // LineChangedError, nothing written.
    QString setAgio(const QString& buyItemLsh, Money rate);
    QString setPrice(const QString& buyItemLsh, Money price);
    QString setFee(const QString& buyItemLsh, Money fee);

private:
    QString text(const QString& buyItemLsh, const char* column);

    AppContext& m_ctx;
};

} // namespace korvane
