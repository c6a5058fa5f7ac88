// The card log report TFrmHY_CardLogAnalyse ("会员充值消费明细"): the ledger rows the card
// analysis dialog selects, as a grid ("格式二") and as the report CardOpLogDetail with the
// four summaries of the cards this branch issued ("格式一"). Logic: CardLogReportLogic.
#pragma once

#include "CardLogReportLogic.h"
#include "backoffice/members/CardQuery.h"
#include "db/Dataset.h"
#include "report/ReportEngine.h"
#include "ui/RightMain.h"

class QToolButton;

namespace korvane {

class DbGrid;

namespace report {
class ReportPreview;
}

class TFrmHY_CardLogAnalyse : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmHY_CardLogAnalyse(AppContext& ctx, QWidget* parent = nullptr);

    // The report rows, shown in the grid and handed to the report as "RptHead".
    Dataset RptHead;
    DbGrid* DBGrid = nullptr;
    report::ReportPreview* frPrv = nullptr;
    QWidget *tbFormat1 = nullptr, *tbFormat2 = nullptr;
    QToolButton *btnQuery = nullptr, *btnPrint = nullptr, *btnDesign = nullptr, *btnExport = nullptr;
    QString RptRightStr;
    memberdesk::CardLogSummary FootMemo;

    void btnQueryClick();
    void btnPrintClick();
    void btnDesignClick();
    void btnExportClick();
    // Runs the statement into RptHead and lays the report out; with summaries from the
    // period's ledger rows of this branch's cards.
    void BuildCardLogReport(bool withSummaries, const members::BuiltQuery& statement, const QString& start = {},
                            const QString& end = {});
    QString templatePath() const;
    const report::ReportData& reportData() const { return m_data; }

protected:
    void FormShow() override;

private:
    void prepare();
    report::ReportData m_data;
};

} // namespace korvane
