// Temporary cash take-out (TFrmPub_CheckDeposit, 临时取款): records cash taken out of the
// till, lists the take-outs of a date range and prints the take-out voucher
// (ReportFile/CW/CwTakeLsMoney.kvr over the data source "qryOpenXFK"). Logic: CashTakeOut.
#pragma once

#include "CashTakeOutLogic.h"
#include "foundation/report/ReportEngine.h"
#include "ui/PopWin.h"

#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;
namespace report {
class ReportPreview;
}

class TFrmPub_CheckDeposit : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TFrmPub_CheckDeposit(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryOpenXFK;
    QDateEdit *DtpStart = nullptr, *DtpEnd = nullptr;
    QLineEdit *EdtOperatorFilter = nullptr, *EdtHandCode = nullptr, *EdtMoney = nullptr,
              *EdtTime = nullptr, *EdtOperator = nullptr, *EdtMemo = nullptr;
    QPushButton *BtnQuery = nullptr, *BtnTakeOut = nullptr, *BtnDesign = nullptr,
                *BtnHandCode = nullptr, *BtnMoney = nullptr;
    DbGrid* TakeOutGrid = nullptr;
    report::ReportPreview* frPreview = nullptr;

    // The printer of the voucher; empty when there is none. The system's default printer
    // unless a test puts its own.
    std::function<QString()> printerName;
    int vouchersPrinted = 0;

    static QString templateFile() { return QStringLiteral("ReportFile/CW/CwTakeLsMoney.kvr"); }
    // The voucher of the listed take-outs.
    report::PreparedReport prepareVoucher();

    void BtnQueryClick();
    void BtnTakeOutClick();
    void BtnDesignClick();
    void BtnHandCodeClick();
    void BtnMoneyClick();
    void PrintGrid();
    void ExportList();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    report::ReportData voucherData();
    CashTakeOut m_logic;
};

} // namespace korvane
