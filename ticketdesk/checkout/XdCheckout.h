// The ticket-office checkout window TFrmXD_Checkout (结帐界面): the amounts page with the
// payment-kind buttons and the bill preview page; totals, rounding and coupons in
// CheckoutTotals, the card discount in CardDiscount, the bill's state in XdCheckoutLogic,
// the settle through XdCheckoutPosting. Opened modally with BillKey; Result "y" after a
// settle.
#pragma once

#include "CardDiscount.h"
#include "CheckoutPosting.h"
#include "CheckoutTotals.h"
#include "RoomChooser.h"
#include "XdCheckoutLogic.h"
#include "frontdesk/checkout/CheckoutBillPrinter.h"
#include "ui/LogoForm.h"

#include <QHash>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace korvane {

namespace report {
class ReportPreview;
}

class TFrmXD_Checkout : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmXD_Checkout(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmXD_Checkout() override;

    QString BillKey;
    // The answer to the caller: "y" after a settle.
    QString Result;

    // Window state the posting reads.
    QString ResultFlag;
    Money EnteredAmount, RoundingAmount;
    QString Approver, MachineName, CardPrintText, CardValueText;
    QString CardNo, ClientKind, CardCreditFlag, AttachCardNo, CardTypeId;
    Money CardLimit, CardBalance, CardRate, CardPreAuth;
    bool Showing = false;

    XdCheckoutLogic& logic() { return m_logic; }
    QList<PaymentRow>& PaymentTable() { return m_logic.PaymentTable; }
    CheckoutTotals totals() const { return m_totals; }

    void setPosting(XdCheckoutPosting* posting) { m_posting = posting; }
    void setPrinter(CheckoutBillPrinter* printer) { m_printer = printer; }
    void setRoomChooser(RoomChooser* rooms) { m_rooms = rooms; }
    // The line changes the card made, undone when the window is left unsettled.
    const QList<CardLineChange>& cardChanges() const { return m_cardChanges; }

    // The amounts page.
    QLineEdit *dbItemMoney = nullptr, *dbAppendMoney = nullptr, *dbSumMoney = nullptr,
              *dbJionAgioMoney = nullptr, *EdtCashAgioRate = nullptr, *dbCashAgioMoney = nullptr,
              *dbItemGiftsMoney = nullptr, *DbInGiftsMoney = nullptr, *DbInGiftsMoreMoney = nullptr,
              *dbItemGiveMoney = nullptr, *dbAgioZsMoney = nullptr, *EdtItemCheckMoney = nullptr,
              *EdtRealMoney = nullptr, *EdtAcceptMoney = nullptr, *EdtReturnMoney = nullptr,
              *dbFeeMoney = nullptr, *DbOutGiveGifts = nullptr, *dbInvoice = nullptr;
    QComboBox* CbxLtMoney = nullptr;
    QLabel* LblTitle = nullptr;
    QStackedWidget* pgc = nullptr;
    QWidget *tbFirst = nullptr, *tbPreview = nullptr;
    report::ReportPreview* frPreview = nullptr;
    QPushButton *btnPrintCheckBill = nullptr, *btnNoPrintCheckBill = nullptr, *btnExit = nullptr,
                *btnPkAgio = nullptr, *btnChangeBanCi = nullptr, *btnBillFormat = nullptr,
                *btnOpenBox = nullptr, *btnClear = nullptr, *btnDesBill = nullptr,
                *btnReturn = nullptr;
    QList<QPushButton*> btnGcheck;

    void LoadBill();
    bool LoadPayments();
    bool RecalcTotals();
    void RecalcCash();
    Money PaidInOtherKinds(const QString& kind) const { return m_logic.PaidInOtherKinds(kind); }
    void AskAmount(const QString& kind);
    void RequestApproval(const QString& kind);
    void ShowBill(const QString& mode = {});
    // The printed bill's title, the PDF's name without a printer: the bill and its settlement.
    QString billTitle() const;
    // The bill last prepared for the preview or the printer.
    const report::PreparedReport& preparedBill() const { return m_bill; }
    bool OpenCashDrawer(const QString& mode);
    void PrintVisualCardText();

    // The commands.
    void btnGcheckClick(int row);
    void btnClearClick();
    void btnBillFormatClick();
    void btnDesBillClick();
    void btnReturnClick();
    bool Settle(bool print);
    void btnChangeBanCiClick();
    void btnPkAgioClick();
    // Enter in a typed field: commit, recompute and move on.
    void FieldEntered(QLineEdit* field);

protected:
    void FormShow() override;
    void FormClose() override;
    // Esc, a settle and the close box all end here.
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTitle(QWidget* parent);
    void buildAmounts(QGridLayout* grid);
    void buildKindButtons();
    void paintKindButton(int row);
    bool kindAvailable(const QString& kind) const;
    void payByRoom(int row);
    void showPaymentTotals(const QString& kind);
    Money fieldMoney(QLineEdit* field) const;
    void setMoney(QLineEdit* field, Money value);
    void writeTitle();
    void focusReceived();
    bool poleOn();
    void writePreviewRow();
    void undoCardChanges();
    // The bill's checkout row as this window read it, for the card's line writes.
    CardBillState billAsRead() const;

    XdCheckoutLogic m_logic;
    CouponRules m_coupons;
    CheckoutTotals m_totals;
    XdCheckoutPosting* m_posting = nullptr;
    RoomChooser* m_rooms = nullptr;
    std::unique_ptr<CheckoutBillPrinter> m_systemPrinter;
    CheckoutBillPrinter* m_printer = nullptr;
    report::PreparedReport m_bill;
    QList<CardLineChange> m_cardChanges;
    CardBillState m_cardBill;
    QWidget* m_kindPanel = nullptr;
    QGridLayout* m_kindGrid = nullptr;
    bool m_settled = false;
    bool m_left = false;
    void leave();
};

} // namespace korvane
