// Credit-customer receivables: the list ("应收款"), the settlement of one customer
// ("挂帐客户结算") and the charge by hand ("挂帐客户记帐").
// Logic: GatheringLogic, GuazhangCheckoutLogic.
#pragma once

#include "GatheringLogic.h"
#include "GuazhangCheckoutLogic.h"
#include "SettleWindows.h"
#include "devices/TicketPrinter.h"
#include "ui/PopWin.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace korvane {

class DbGrid;


namespace finance {
FinanceWho CurrentWho(AppContext& ctx);
// A voucher as text lines, two text heights apart: the venue (size 13), the title and a
// rule, then one line per caption and value (size 12).
korvane::TicketJob VoucherJob(const QString& hotelName, const QString& title,
                     const QList<QPair<QString, QString>>& lines);
// A choice list of id and name, set to current when it is there.
void FillChoices(QComboBox* box, const QList<QPair<QString, QString>>& items,
                 const QString& current = {});
QLineEdit* NamedEdit(QWidget* parent, const char* name, bool readOnly);
} // namespace finance

class TFrmCW_Gathering : public finance::DueListWindow {
    Q_OBJECT
public:
    explicit TFrmCW_Gathering(AppContext& ctx, QWidget* parent = nullptr);

    finance::GatheringLogic logic;
    QComboBox* CbClient = nullptr;
    QLabel* LblTitle = nullptr;
    DbGrid* ChargeGrid = nullptr;
    DbGrid* ReceiptGrid = nullptr;
    DbGrid* SettledGrid = nullptr;
    QToolButton* BtnCheckout = nullptr; // 结账
    QToolButton* BtnAddCharge = nullptr; // 记帐
    QToolButton* BtnExport = nullptr;
    QToolButton* BtnPrint = nullptr;
    QString CurrentClient; // WldwID of the chosen customer, empty for the root

    void ShowCharges();
    void ShowReceipts();
    void ChooseClient(const QString& wldwId, const QString& text);
    void BtnCheckoutClick();
    void BtnAddChargeClick();

protected:
    void FormShow() override;
};

class TFrmHY_GuazhangCheckout : public finance::SettleWindow {
    Q_OBJECT
public:
    TFrmHY_GuazhangCheckout(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs, set before showing; the output is Result.
    QString WldwID, ClientName;

    finance::GuazhangCheckoutLogic logic;
    QLineEdit* EdtCKSN = nullptr;
    QLineEdit* EdtReceivable = nullptr; // 应收金额
    QLineEdit* EdtReceived = nullptr;   // 今实收金额
    DbGrid* ChargeGrid = nullptr;

    void SumChosenCreditBills();
    void BtnSaveClick() override; // 收款
    void BtnPrintClick() override;

protected:
    void FormShow() override;
    void sumChosen() override { SumChosenCreditBills(); }

private:
    void postChoice();
    void showTotals();
};

class TFrmCW_GatheringAdd : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmCW_GatheringAdd(AppContext& ctx, QWidget* parent = nullptr);

    // The receivables window's charge list, read again after each charge.
    Dataset* Charges = nullptr;
    QComboBox* CbClient = nullptr; // 挂帐客户
    QLineEdit* EdtAmount = nullptr;
    QLineEdit* EdtOriginalNo = nullptr;
    QLineEdit* EdtMemo = nullptr;

    void BtnSaveClick(); // PgDn 确定

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane
