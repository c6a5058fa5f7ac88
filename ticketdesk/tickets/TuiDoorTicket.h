// 印刷门票退票 (TFrmQT_TuiDoorTicket): the ticket, the unit price (typed, any ticket), the
// count returned, the money paid back and the payment kind; PgDn refunds, Esc closes.
// Logic: TicketRefundPosting.
#pragma once

#include "TicketRefund.h"
#include "db/Dataset.h"
#include "ui/LogoForm.h"

class QLineEdit;
class QPushButton;

namespace korvane {

class TCodeEdMlt;

class TFrmQT_TuiDoorTicket : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmQT_TuiDoorTicket(AppContext& ctx, QWidget* parent = nullptr);

    TCodeEdMlt* EdtTpMpItem = nullptr;
    QLineEdit* EdtTpPrice = nullptr;
    QLineEdit* EdtTpNumber = nullptr;
    QLineEdit* EdtTpGetMoney = nullptr;
    TCodeEdMlt* EdtCheckType = nullptr;
    QPushButton* btnOkMpTp = nullptr;
    QPushButton* btnClose = nullptr;

    Dataset qryDoorTicket, qryCheckType;

    void EdtTpMpItemChange();
    void EdtTpPriceChange();
    void EdtTpNumberChange();
    void EdtTpPriceKeyDown();
    void btnOkMpTpClick();
    void btnCloseClick();

    const TicketRefundOutcome& lastOutcome() const { return m_last; }

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMoney();
    TicketRefundInput input() const;

    TicketRefundOutcome m_last;
};

} // namespace korvane
