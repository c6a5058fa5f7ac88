// The shift handover window TFrmOv_ChangeClass (收银交班表) of the report page: the sheet in a
// preview, the payments, the card operations and the credit charges of the chosen day,
// shift and cashier. Logic: ChangeClassLogic.
#pragma once

#include "ChangeClassLogic.h"
#include "report/ReportEngine.h"
#include "ui/RightMain.h"

class QComboBox;
class QDateEdit;
class QToolButton;

namespace korvane {

class DbGrid;
namespace report {
class ReportPreview;
}

// The sheet's layout when ReportFile/CW/BamChangeClass.kvr is missing or cannot be read.
QString BuiltInHandoverTemplate();

class TFrmOv_ChangeClass : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmOv_ChangeClass(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryCheckOutDetail;
    Dataset qryCardLog;
    Dataset qryGuaZhangLog;
    Dataset DbHead;
    Dataset DbDetail;
    Dataset frVariables;

    QDateEdit* EdtCheckDate = nullptr;
    QComboBox* CbxBanCi = nullptr;
    QComboBox* CbxOperator = nullptr;
    QToolButton *BtnFind = nullptr, *BtnPrint = nullptr, *BtnDesign = nullptr;
    report::ReportPreview* frPrv = nullptr;
    DbGrid *GridCheckOutDetail = nullptr, *GridCardLog = nullptr, *GridGuaZhang = nullptr;

    const HandoverSheet& sheet() const { return m_sheet; }
    const report::PreparedReport& prepared() const { return m_prepared; }
    QString templatePath() const;

    void BtnFindClick();
    void BtnPrintClick();
    void BtnDesignClick();

protected:
    void FormShow() override;

private:
    void prepare();
    ChangeClassLogic m_logic;
    HandoverSheet m_sheet;
    report::ReportData m_data;
    report::ReportTemplate m_template;
    report::PreparedReport m_prepared;
};

} // namespace korvane
