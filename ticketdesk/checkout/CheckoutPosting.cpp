/*
 * Keeps the bill, date, shift, amounts as text and payment rows of each call, then returns the
 * preset answer.
 */
#include "CheckoutPosting.h"

#include "XdCheckout.h"

#include <QLineEdit>

namespace korvane {

bool RecordingCheckoutPosting::Post(TFrmXD_Checkout& w)
{
    calls.append({w.BillKey, w.CurBusinessDate, w.CurShiftName, w.EdtRealMoney->text(),
                  w.EdtAcceptMoney->text(), w.PaymentTable()});
    return answer;
}

} // namespace korvane
