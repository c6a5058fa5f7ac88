// The editors of the bills that buy from a provider or send goods back to one, each a
// TFrmCK_BillDetail of its kind, and the order picker of the order import.
// Logic: PurchaseBillsLogic.
#pragma once

#include "BillEditor.h"
#include "PurchaseBillsLogic.h"

class QComboBox;
class QGroupBox;
class QTableWidget;

namespace korvane {

// What the purchase kinds share: the provider button, the price history and, on the
// kinds that pay, the "现付" group of payment kind, invoice, account and amount paid.
class TFrmCK_PurchaseBillBase : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    QComboBox* CbCheckOutTypeName = nullptr;
    QComboBox* CbInvoiceType = nullptr;
    QComboBox* CbCwAccountName = nullptr;
    QLineEdit* EdtCheckOutMoney = nullptr;
    QGroupBox* GrpPayment = nullptr;
    QPushButton* BtnPriceTrack = nullptr; // "F9 价格跟踪", click only

    void BtnProviderClick() override;
    void BtnPriceTrackClick();

protected:
    TFrmCK_PurchaseBillBase(AppContext& ctx, const QString& kind, const LogicFactory& make,
                            QWidget* parent);
    void FormShow() override;
    void refreshKindState(bool open) override;
    // The "现付" group above the goods grid; `refund` labels it for money coming back.
    void addPaymentGroup(bool refund);
    // A drop-down bound to a header field in the header area.
    QComboBox* addPaymentCombo(const QString& label, const QString& field, const QString& name);
    void addPriceTrack();
    // The payment kinds the drop-down offers.
    bool PaymentWithForeignCard = true;

private:
    QWidget* m_paymentRow = nullptr;
};

// Purchase order ("采购订单").
class TFrmCK_GoodsOrderDetail : public TFrmCK_PurchaseBillBase {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsOrderDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::PurchaseOrderLogic& own();

    void BtnSaveBillClick() override;
};

// The order import shared by the purchase bill and the direct purchase.
class TFrmCK_PurchaseImportBase : public TFrmCK_PurchaseBillBase {
    Q_OBJECT
public:
    warehouse::PurchaseLogic& own();
    QPushButton* BtnImport = nullptr; // F11

    void BtnImportClick();

protected:
    using TFrmCK_PurchaseBillBase::TFrmCK_PurchaseBillBase;
    void addImport(const QString& caption);
    // 付款方式, 发票类型 and 付款帐户, and 已付金额, in the payment group.
    void addPaidOnTheBill();
};

// Purchase bill ("采购入库单").
class TFrmCK_GoodsCgDetail : public TFrmCK_PurchaseImportBase {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsCgDetail(AppContext& ctx, QWidget* parent = nullptr);
};

// Direct purchase to a production department ("直拨入库单").
class TFrmCK_GoodsZbdDetail : public TFrmCK_PurchaseImportBase {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsZbdDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::DirectPurchaseLogic& direct();

    QLineEdit* EdtLinkOperator = nullptr;
    QPushButton* BtnDepartment = nullptr;
    QPushButton* BtnReceiver = nullptr;

    void BtnDepartmentClick();
    void BtnReceiverClick();

protected:
    void FormClose() override;
};

// Purchase return ("采购退货单").
class TFrmCK_GoodsCtDetail : public TFrmCK_PurchaseBillBase {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsCtDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::PurchaseReturnLogic& own();

    QComboBox* CbCwTuiKuanMode = nullptr;
    QLineEdit* EdtCwBillID = nullptr;

    void refundModeChanged();

protected:
    void refreshKindState(bool open) override;
};

// The order picker ("选择采购订单"): the open purchase orders of every branch.
class TFrmCK_ChoiceCGOrder : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCK_ChoiceCGOrder(AppContext& ctx, QWidget* parent = nullptr);

    // Result: the chosen order's number, empty without a choice.
    QString BillID;
    QTableWidget* OrderGrid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnClose = nullptr;

    void BtnOkClick();
    void BtnCloseClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<warehouse::OpenOrder> m_orders;
};

} // namespace korvane
