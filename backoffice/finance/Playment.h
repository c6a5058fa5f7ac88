// Payables: the list ("应付款") and the purchase payment of one provider ("采购付款").
// Logic: CsCheckoutLogic.
#pragma once

#include "CsCheckoutLogic.h"
#include "SettleWindows.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace korvane {

class DbGrid;

class TFrmCW_Playment : public finance::DueListWindow {
    Q_OBJECT
public:
    explicit TFrmCW_Playment(AppContext& ctx, QWidget* parent = nullptr);

    finance::PlaymentLogic logic;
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

class TFrmCW_CsCheckout : public finance::SettleWindow {
    Q_OBJECT
public:
    TFrmCW_CsCheckout(AppContext& ctx, QWidget* parent = nullptr);

    QString ProviderID, ProviderName;

    finance::CsCheckoutLogic logic;
    QLineEdit* EdtBillID = nullptr;
    QLineEdit* EdtPayable = nullptr; // 应付金额
    QLineEdit* EdtPaid = nullptr;    // 今支付金额
    DbGrid* BillGrid = nullptr;

    void SumChosenPurchaseBills();
    void BtnSaveClick() override; // 付款确定
    void BtnPrintClick() override;

protected:
    void FormShow() override;
    void sumChosen() override { SumChosenPurchaseBills(); }

private:
    void postChoice();
    void showTotals();
};

} // namespace korvane
