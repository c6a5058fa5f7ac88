// The technician appraisal TFrmSN_WaiterAppraise ("技师评估"): the day's complaints (added,
// edited and deleted through the desk's complaint editor), rebounds and services, and the
// clock ranking report, each re-queried through TFrmJs_QryWaiterInfo. Logic:
// WaiterAppraiseLogic.
#pragma once

#include "WaiterAppraiseLogic.h"
#include "db/Dataset.h"
#include "report/ReportEngine.h"
#include "ui/LogoForm.h"

class QPushButton;
class QTabWidget;

namespace korvane {

class DbGrid;

namespace report {
class ReportPreview;
}

class TFrmSN_WaiterAppraise : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_WaiterAppraise(AppContext& ctx, QWidget* parent = nullptr);

    // "NoQp" places the window a little lower and shorter.
    QString Placement;

    Dataset qryTouShu, qryFanTan, qryYeJi, qryRanking;
    DbGrid *TuShuGrid = nullptr, *FanTanGrid = nullptr, *YeJiGrid = nullptr;
    report::ReportPreview* frPrv = nullptr;
    QTabWidget* pgc = nullptr;
    QPushButton *btnTouShu = nullptr, *btnFanTan = nullptr, *btnYeJi = nullptr, *btnShiftOrder = nullptr,
                *btnFind = nullptr, *btnAddTouShu = nullptr, *btnEdit = nullptr, *btnDelTouShu = nullptr,
                *btnPrint = nullptr, *btnExport = nullptr, *btnExit = nullptr;
    QString RptLeftStr, RptRightStr;

    void btnTouShuClick();
    void btnFanTanClick();
    void btnYeJiClick();
    void btnShiftOrderClick();
    void btnFindClick();
    void btnAddTouShuClick();
    void btnEditClick();
    void btnDelTouShuClick();
    void btnPrintClick();
    void btnExportClick();
    void ShowShiftRanking(const QString& kind, const floor::WaiterStatement& statement);

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showComplaintButtons(bool on);
    void openEditor(const QString& mode);
    floor::WaiterAppraiseLogic m_logic;
    report::ReportData m_reportData;
};

} // namespace korvane
