// The bill audit TFrmOv_CheckBillAudit (结帐单据), its query dialog TFrmSN_QryCheckBill and
// the fee dialog TFrmPub_ChangeFeeMoney. Logic: BillAuditLogic, ReCheckoutLogic.
#pragma once

#include "BillAuditLogic.h"
#include "ui/LogoForm.h"
#include "ui/QryWin.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace korvane {

class DbGrid;

class TFrmSN_QryCheckBill : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    explicit TFrmSN_QryCheckBill(AppContext& ctx, QWidget* parent = nullptr);

    // Set before showing; "BillAudit" shows the bill page.
    QString Mode = QStringLiteral("BillAudit");
    // After "确定": the selection; nullopt after "取消".
    std::optional<BuiltSelection> Selection;

    QDateEdit* EdtDate = nullptr;
    QLineEdit *EdtStartTime = nullptr, *EdtEndTime = nullptr, *EdtOperator = nullptr,
              *EdtPosName = nullptr, *EdtCksn = nullptr, *EdtHand = nullptr;
    QComboBox* CbxBanCi = nullptr;
    QRadioButton *RbCksn = nullptr, *RbDishCard = nullptr, *RbHand = nullptr;

    void BtnSaveClick();

protected:
    void FormShow() override;
};

class TFrmPub_ChangeFeeMoney : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_ChangeFeeMoney(AppContext& ctx, QWidget* parent = nullptr);

    // Set before showing.
    QString CKSN;
    // "y" after the amounts were saved.
    QString Result;

    QLineEdit *EdtFeeMoney = nullptr, *EdtInvoiceMoney = nullptr, *EdtGiftsMoney = nullptr;
    QPushButton *BtnOk = nullptr, *BtnClose = nullptr;

    void BtnOkClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FeeMoneyLogic m_logic;
    FeeAmounts m_shown; // as FormShow read them
};

class TFrmOv_CheckBillAudit : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_CheckBillAudit(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryCheckOut;
    Dataset qryBuyDish;
    Dataset qryCheckOutDetail;

    DbGrid* GridCheckOut = nullptr;
    DbGrid* GridBuyDish = nullptr;
    DbGrid* GridCheckOutDetail = nullptr;
    QTabWidget* pgcDetail = nullptr;
    QPushButton *BtnQuery = nullptr, *BtnRePrint = nullptr, *BtnFee = nullptr,
                *BtnReCheckout = nullptr, *BtnExit = nullptr;

    BillAuditLogic& logic() { return m_logic; }

    void BtnQueryClick();
    void BtnRePrintClick();
    void BtnFeeClick();
    void BtnReCheckoutClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reloadDetails();
    // Reads the bills with the details held back, then the current bill's details.
    void loadBills(const std::function<void()>& read);
    BillAuditLogic m_logic;
    bool m_loading = false;
};

} // namespace korvane
