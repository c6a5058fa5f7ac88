// 佣金支付 (TFrmPub_CheckRakeoff): pays an agent's commission in cash once an approver has
// confirmed it, prints the commission form (ReportFile/YingYe/CwRakeoffMoney.kvr over the
// data source "FrxToSaler", the list's current row: the payment just made) and lists the
// payments of a date range. Logic: CommissionPayments.
#pragma once

#include "CommissionPayments.h"
#include "db/Dataset.h"
#include "foundation/report/ReportEngine.h"
#include "ui/PopWin.h"

#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class CheckoutBillPrinter;
class DbGrid;
namespace report {
class ReportPreview;
}

class TFrmPub_CheckRakeoff : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TFrmPub_CheckRakeoff(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmPub_CheckRakeoff() override;

    Dataset qryRakeoff;
    QDateEdit *DtpStart = nullptr, *DtpEnd = nullptr;
    QLineEdit *EdtOperatorFilter = nullptr, *EdtSalerName = nullptr, *EdtPhone = nullptr,
              *EdtCarCode = nullptr, *EdtYSDH = nullptr, *EdtAmount = nullptr,
              *EdtCheckOperator = nullptr, *EdtMemo = nullptr, *EdtOperator = nullptr,
              *EdtTime = nullptr;
    QPushButton *BtnQuery = nullptr, *BtnDesign = nullptr, *BtnAmount = nullptr,
                *BtnCheckOperator = nullptr;
    DbGrid* RakeoffGrid = nullptr;
    report::ReportPreview* frPreview = nullptr;

    static QString templateFile() { return QStringLiteral("ReportFile/YingYe/CwRakeoffMoney.kvr"); }

    // Where the form goes: this machine's printer (or a PDF in PrintOut/ without one)
    // unless a test puts its own. Not owned.
    void setPrinter(CheckoutBillPrinter* printer) { m_printer = printer; }
    // The commission form of the list's current row.
    report::PreparedReport prepareForm();
    // Where the last form went, as the operator was told.
    QString lastPrinted;

    void BtnSaveClick();
    void BtnQueryClick();
    void BtnDesignClick();
    void BtnAmountClick();
    void BtnCheckOperatorClick();
    void PrintGrid();
    void ExportList();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    report::ReportData formData();
    void printForm(const QString& opLsh);

    CommissionPayments m_logic;
    RakeoffPaymentKind m_kind;
    std::unique_ptr<CheckoutBillPrinter> m_systemPrinter;
    CheckoutBillPrinter* m_printer = nullptr;
};

} // namespace korvane
