// TFrmOv_GetYaJin ("缴纳押金"): takes a deposit for an open hand-tag as one payment row of
// the tag's party bill (kinds allowed for deposits only) and prints the deposit voucher
// when the module asks for it. Logic: CheckDetailLogic.
//
//   TFrmOv_GetYaJin dlg(ctx, this);
//   dlg.RoomDetailSN = tag; dlg.KTSN = ktsn; dlg.YaJinMoney = proposed;  // all may be empty
//   ctx.dialogs().exec(dlg);   dlg.Result == "y" when a deposit was written
#pragma once

#include "CheckDetailLogic.h"
#include "devices/TicketPrinter.h"
#include "ui/LogoForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmOv_GetYaJin : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_GetYaJin(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs
    QString RoomDetailSN, KTSN;
    Money YaJinMoney;
    // Output
    QString Result = QStringLiteral("n");
    QString DepositId; // the row written
    // Where the voucher goes; the machine's print system when not set.
    TicketPrinter* Printer = nullptr;

    QLineEdit *EdtRoomID = nullptr, *EdtMoney = nullptr, *EdtRate = nullptr, *EdtCardCode = nullptr,
              *EdtLsh = nullptr, *EdtSJDH = nullptr, *EdtMemo = nullptr;
    QComboBox* CmbCheckType = nullptr;
    QPushButton *LabRoomID = nullptr, *BtnOk = nullptr, *BtnExit = nullptr;

    CheckDetailLogic& logic() { return m_logic; }
    const QList<PaymentKind>& kinds() const { return m_kinds; }

    void RoomIDEnter();
    void LabRoomIDClick();
    void ChooseKind(int index);
    void BtnOkClick();

    // The voucher of a deposit row.
    static TicketJob Voucher(const QString& hotelName, const CheckoutDetailRow& row,
                             const QString& amountShown);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CheckDetailLogic m_logic;
    QList<PaymentKind> m_kinds;
    CheckDetailLogic::OpenTag m_tag;
    SystemTicketPrinter m_systemPrinter;
};

} // namespace korvane
