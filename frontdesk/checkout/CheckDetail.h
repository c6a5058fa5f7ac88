// TFrmOv_CheckDetail ("结帐收款"): takes the payments of a party bill one kind and amount
// at a time, each saved at once (CardPayment: the payment row and, with a held card, the
// card charge and ledger on the head office). Stays open after a part payment and closes
// once the amount due is covered. Logic: CheckDetailLogic, CardPayment.
//
//   TFrmOv_CheckDetail dlg(ctx, this);
//   dlg.RoomID = tag;  dlg.KTSN = ktsn;  dlg.RecMoney = due;  dlg.HeldCard = cardOfF6;
//   ctx.dialogs().exec(dlg);
//   dlg.Result == "y" once a payment was saved; dlg.PaymentIds are the rows written
//   (CheckoutRecords reads them); dlg.RecMoney is what is still due.
#pragma once

#include "CardPayment.h"
#include "CheckDetailLogic.h"
#include "ui/LogoForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmOv_CheckDetail : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_CheckDetail(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs
    QString RoomID, KTSN;
    Money RecMoney;
    CardChoice HeldCard;
    // Outputs
    QString Result = QStringLiteral("n");
    QStringList PaymentIds;
    // "找零" of the payment that covered the amount due, in base currency.
    Money ChangeGiven;

    QLineEdit *EdtRoomID = nullptr, *EdtRecMoney = nullptr, *EdtAllMoney = nullptr,
              *EdtToRmbRate = nullptr, *EdtReturnMoney = nullptr, *EdtCardCode = nullptr,
              *EdtSJDH = nullptr, *EdtShouQuanDH = nullptr, *EdtMemo = nullptr;
    QComboBox* EdtCheckType = nullptr;
    QLabel* LblCardInfo = nullptr;
    QPushButton *BtnOk = nullptr, *BtnExit = nullptr, *BtnCard = nullptr;

    CheckDetailLogic& logic() { return m_logic; }
    CardPayment& payment() { return m_payment; }
    const QList<PaymentKind>& kinds() const { return m_kinds; }

    void SelectPaymentKind(const QString& checkTypeId);
    void ChooseKind(int index);
    void ReadPaymentCard(const QString& kind);
    void BtnOkClick();
    void AllMoneyChanged();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const PaymentKind* currentKind() const;
    void setFieldsEditable(bool bankCard);
    void showCard();
    CheckDetailLogic m_logic;
    CardPayment m_payment;
    QList<PaymentKind> m_kinds;
};

} // namespace korvane
