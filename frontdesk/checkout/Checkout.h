// The checkout window TFrmOv_Checkout (结帐): the bill's tags, lines, payments and rentals,
// the money panel, join and split, the card discount, the provisional bill and the
// settlement with or without a printed bill. Logic: CheckoutLogic; the settlement is
// Settlement's, the payment dialog TFrmOv_CheckDetail's.
#pragma once

#include "CardPayment.h"
#include "CheckoutBillPrinter.h"
#include "CheckoutLogic.h"
#include "Settlement.h"
#include "ui/LogoForm.h"

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace korvane {

class FrontDesk;

namespace report {
class ReportPreview;
}

class TFrmOv_Checkout : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_Checkout(FrontDesk& desk, QWidget* parent = nullptr);
    ~TFrmOv_Checkout() override;

    // Inputs: the tag and its party bill. Opened from the order window without them, the
    // window takes the order window's bill.
    QString HandCode, KTSN;
    // 'y' after a settlement.
    QString Result = QStringLiteral("n");
    // The re-settlement flag of the settlement.
    QString ReCheckFlag;

    Dataset qryHand, qryBuyItem, qryCheckDetail, qryRent, qryCheck;
    CheckoutLogic& logic() { return m_logic; }

    // The payment dialog the settlement opens when money is due; the window's own opens
    // TFrmOv_CheckDetail. Tests put theirs in.
    std::function<QString(const PaymentAsk&)> takePayment;
    void setPrinter(CheckoutBillPrinter* printer) { m_printer = printer; }
    // The card chosen with F6, handed to the payment dialog.
    CardChoice card;
    QString lastPrinted; // where the last bill went

    QTableWidget *DbGridHand = nullptr, *GrdBuyItem = nullptr, *GrdCheckDetail = nullptr,
                 *GrdRent = nullptr;
    QLineEdit* EdtHand = nullptr;
    QTabWidget* PgDetail = nullptr;
    report::ReportPreview* frPreview = nullptr;
    QLabel* LblStatus = nullptr;
    // The money panel.
    QLineEdit *EdtItemMoney = nullptr, *EdtItemZsMoney = nullptr, *EdtWaiterFeeMoney = nullptr,
              *EdtCheckMoeny = nullptr, *EdtAgioRate = nullptr, *EdtCashAgioMoney = nullptr,
              *EdtServerRate = nullptr, *EdtServerMoney = nullptr, *EdtAppendMoney = nullptr,
              *EdtInGiftsMoney = nullptr, *EdtSumMoney = nullptr, *EdtAgioZsMoney = nullptr,
              *EdtRealMoney = nullptr, *EdtInvoiceMoney = nullptr, *EdtTicketPageID = nullptr,
              *EdtTicketPageNumber = nullptr, *EdtOutGiveGiftsZs = nullptr,
              *EdtOutGiveGifts = nullptr;
    QPushButton *BtnOther = nullptr, *BtnJoin = nullptr, *BtnSplit = nullptr, *BtnFee = nullptr,
                *BtnItemAgio = nullptr, *BtnCardAgio = nullptr, *BtnPreBill = nullptr,
                *BtnPrintSettle = nullptr, *BtnSettle = nullptr, *BtnExit = nullptr;
    QMenu* MnuOther = nullptr;

    // The commands.
    bool SettleClick(bool print);
    void PreBillClick();
    void JoinClick();
    void SplitClick();
    void CardAgioClick();
    void AgioRateChanged();
    void InputsChanged();
    void CashBoxClick();
    // The line edits on the current line of ">> 消费明细".
    void FeeClick();
    void ItemAgioClick();
    void ChangePriceClick();
    void DesignClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QVBoxLayout* root);
    void buildOtherMenu();
    void wireToolbar();
    void buildStatusLine(QVBoxLayout* root);
    void buildBillColumn(QHBoxLayout* body);
    void buildPages(QHBoxLayout* body);
    void buildMoneyPanel(QHBoxLayout* body);

    bool refusedWhileReCheck();
    void reloadAll();
    void showAll();
    void showPanel();
    void readInputs();
    void prepareBill();
    void printBill(int copies, const QString& title);
    void releaseBill();
    QString currentLine() const;
    void editLine(const std::function<QString(const QString&)>& can, int right,
                  const std::function<QString(const QString&, Money)>& set);

    FrontDesk& m_desk;
    CheckoutLogic m_logic;
    std::unique_ptr<CheckoutBillPrinter> m_systemPrinter;
    CheckoutBillPrinter* m_printer = nullptr;
    report::PreparedReport m_bill;
    bool m_released = false;
};

} // namespace korvane
