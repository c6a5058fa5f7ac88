// 收银交班 of the counters (TFrmYJ_ChangeClass): one business day's takings of module SN by
// payment kind, narrowed to a shift, a cashier and a computer when chosen, as a handover
// ticket and as the list of payment rows. Logic: ShiftTakingsLogic.
#pragma once

#include "ticketdesk/tickets/ReportSheet.h"
#include "ticketdesk/tickets/ShiftTakingsLogic.h"
#include "ui/RightMain.h"

class QDateEdit;
class QLineEdit;
class QToolButton;

namespace korvane {

class DbGrid;
class TCodeEdMlt;
namespace report {
class ReportPreview;
}

class TFrmYJ_ChangeClass : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmYJ_ChangeClass(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryBanCi;
    Dataset qryOperator;
    Dataset qryCheckOutDetail;
    Dataset DbDetail;
    Dataset frVariables;

    QToolButton *BtnDesign = nullptr, *BtnPrint = nullptr;
    QDateEdit* EdtCheckDate = nullptr;
    TCodeEdMlt* EdtBanCiName = nullptr;
    TCodeEdMlt* EdtChecker = nullptr;
    QLineEdit* EdtPosName = nullptr;
    QToolButton* btnSearch = nullptr;
    report::ReportPreview* frxPrv = nullptr;
    DbGrid* GridCheckOutDetail = nullptr;

    const ShiftTakings& takings() const { return m_takings; }
    const report::PreparedReport& prepared() const { return m_sheet.prepared(); }
    QString templatePath() const { return m_sheet.path(); }

    void btnSearchClick();
    void BtnPrintClick();
    void BtnDesignClick();

protected:
    void FormShow() override;

private:
    ShiftTakingsLogic m_logic;
    ReportSheet m_sheet;
    ShiftTakings m_takings;
};

} // namespace korvane
