// 客流量分析 (TFrmQT_ClientFluxFx): the ticket office's visitors per business day over a
// range of days, as a list and a line chart. Logic: openVisitorFlow (TicketReportsLogic).
#pragma once

#include "db/Dataset.h"
#include "ui/RightMain.h"

class QChart;
class QChartView;
class QDateEdit;
class QLineSeries;
class QPainter;
class QRectF;
class QToolButton;

namespace korvane {

class DbGrid;

class TFrmQT_ClientFluxFx : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmQT_ClientFluxFx(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryFlux;

    QToolButton *BtnPrintChart = nullptr, *BtnPrint = nullptr, *BtnExport = nullptr;
    QDateEdit* EdtBeginDate = nullptr;
    QDateEdit* EdtEndDate = nullptr;
    QToolButton* btnSearch = nullptr;
    DbGrid* GridFlux = nullptr;
    QChartView* ChartFlux = nullptr;

    // The chart's line: one point per listed day.
    QLineSeries* series() const { return m_series; }
    // The x axis' captions, the business dates in order.
    QStringList chartDates() const;

    // The chart as it is drawn, into the rectangle (printing, pictures).
    void renderChart(QPainter& painter, const QRectF& target);

    void btnSearchClick();
    void BtnPrintChartClick();
    void BtnPrintClick();
    void BtnExportClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawChart();
    QChart* m_chart = nullptr;
    QLineSeries* m_series = nullptr;
};

} // namespace korvane
