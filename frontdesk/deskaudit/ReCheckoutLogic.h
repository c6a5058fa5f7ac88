// Re-checkout of a bill settled at this desk: after the approval "ReCheckout" the bill is
// opened again (its tags, its lines and its CY_CheckOut row), so the cashier can correct it
// and settle it once more through the checkout window; the settlement keeps the checkout
// number and raises CheckOutTimes. One CY_ReCheckOutLog row records each re-checkout.
#pragma once

#include <QString>

namespace korvane {

class AppContext;

class ReCheckoutLogic {
public:
    explicit ReCheckoutLogic(AppContext& ctx);

    // The refusal before the approval is asked for; empty when the bill may be reopened.
    QString check(const QString& cksn);
    // Reopens the bill and writes the log row in one transaction; the refusal comes back
    // (nothing written) when the bill is no longer settled or one of its tags was opened
    // again by a new guest. Raises DbError.
    QString reopen(const QString& cksn, const QString& approverName, const QString& shiftName);

    // The text of the log row written by the last reopen.
    QString lastLogText() const { return m_lastLog; }

private:
    AppContext& m_ctx;
    QString m_lastLog;
};

} // namespace korvane
