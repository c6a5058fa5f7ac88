// Payables: the list ("应付款") and the purchase payment of one provider ("采购付款").
// Logic: CsCheckoutLogic.
#pragma once

#include "CsCheckoutLogic.h"
#include "devices/TicketPrinter.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace korvane {

class DbGrid;

class TFrmCW_Playment : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCW_Playment(AppContext& ctx, QWidget* parent = nullptr);

    finance::PlaymentLogic logic;
    QTreeWidget* Tv = nullptr; // 应付款类型
    QDateEdit* DtBegin = nullptr;
    QDateEdit* DtEnd = nullptr;
    DbGrid* BillGrid = nullptr; // 帐单列表
    QToolButton* BtnPay = nullptr;    // 采购付款
    QToolButton* BtnDetail = nullptr; // 单据明细
    QToolButton* BtnPrint = nullptr;
    QToolButton* BtnExport = nullptr;
    // The node shown: "overdue", "all" or a ProviderID.
    QString CurrentNode = QStringLiteral("overdue");

    void ShowBills();
    void BtnPayClick();
    void BtnDetailClick();

protected:
    void FormShow() override;
};

class TFrmCW_CsCheckout : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmCW_CsCheckout(AppContext& ctx, QWidget* parent = nullptr);

    QString ProviderID, ProviderName;
    QString Result = QStringLiteral("n");

    finance::CsCheckoutLogic logic;
    TicketPrinter* Printer = nullptr;
    QLineEdit* EdtBillID = nullptr;
    QLineEdit* EdtCreateDate = nullptr;
    QComboBox* CbCheckType = nullptr;
    QComboBox* CbKeMu = nullptr;
    QComboBox* CbZhaiYao = nullptr;
    QLineEdit* EdtSingle = nullptr;     // 单付金额
    QLineEdit* EdtPrepayment = nullptr; // 预付款＋退货转余额款
    QLineEdit* EdtPayable = nullptr;    // 应付金额
    QLineEdit* EdtPaid = nullptr;       // 今支付金额
    DbGrid* BillGrid = nullptr;
    QPushButton* BtnSum = nullptr;
    QPushButton* BtnPrint = nullptr;

    void SumChosenPurchaseBills();
    void BtnSaveClick(); // 付款确定
    void BtnPrintClick();

protected:
    void FormShow() override;

private:
    void postChoice();
    void showTotals();
    std::unique_ptr<TicketPrinter> m_systemPrinter;
};

} // namespace korvane
