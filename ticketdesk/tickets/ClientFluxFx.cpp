/*
 * Shows visitors per business day as a grid beside a line chart, both fed from the single dataset
 * qryFlux. A search reopens that dataset for the two dates, which updates the grid, and drawChart
 * then copies the rows into the chart's series; the order matters because the chart holds its own
 * points. Chart printing draws the live chart through renderChart, while list printing and export
 * work from the grid.
 */
#include "ClientFluxFx.h"

#include "TicketReportsLogic.h"
#include "app/AppContext.h"
#include "app/Prompt.h"
#include "frontdesk/deskaudit/DeskAuditParts.h"
#include "ui/DbGrid.h"
#include "ui/TouchParts.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace korvane {

// The base window's toolbar buttons are reused under new captions and object names, so
// BtnPrintChart and btnAdd are the same widget, as are BtnPrint and btnDel, and BtnExport and
// BtnSave. A change to one name's widget shows under the other.
TFrmQT_ClientFluxFx::TFrmQT_ClientFluxFx(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmQT_ClientFluxFx"));
    setWindowTitle(QStringLiteral("客流量分析"));
    btnAdd->setText(QStringLiteral("打印图"));
    btnAdd->setObjectName(QStringLiteral("BtnPrintChart"));
    btnDel->setText(QStringLiteral("打印"));
    btnDel->setObjectName(QStringLiteral("BtnPrint"));
    BtnSave->setText(QStringLiteral("导出"));
    BtnSave->setObjectName(QStringLiteral("BtnExport"));
    BtnExit->setText(QStringLiteral("退出"));
    BtnPrintChart = btnAdd;
    BtnPrint = btnDel;
    BtnExport = BtnSave;

    EdtBeginDate = dateBox(Panel1, QStringLiteral("EdtBeginDate"));
    EdtEndDate = dateBox(Panel1, QStringLiteral("EdtEndDate"));
    btnSearch = new QToolButton(Panel1);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setText(QStringLiteral("查询"));
    // The date fields join the layout that Panel1 already has, which must be a QHBoxLayout for
    // this cast to yield a pointer.
    auto* search = qobject_cast<QHBoxLayout*>(Panel1->layout());
    search->addSpacing(16);
    for (QWidget* w : std::initializer_list<QWidget*>{
             new QLabel(QStringLiteral("营业日"), Panel1), EdtBeginDate,
             new QLabel(QStringLiteral("至"), Panel1), EdtEndDate, btnSearch})
        search->addWidget(w);

    GridFlux = auditGrid(TabSheet1, QStringLiteral("GridFlux"), &qryFlux,
                         {{QStringLiteral("CheckoutDate"), QStringLiteral("营业日")},
                          {QStringLiteral("PersonNum"), QStringLiteral("总人数"), GridColumn::Integer}});

    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral("客流量分析"));
    QFont titleFont = m_chart->titleFont();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_chart->legend()->hide();
    // The view takes ownership of the chart, so m_chart is a plain pointer that lives as long as
    // ChartFlux.
    ChartFlux = new QChartView(m_chart, TabSheet1);
    ChartFlux->setObjectName(QStringLiteral("ChartFlux"));
    ChartFlux->setRenderHint(QPainter::Antialiasing);

    auto* split = new QSplitter(Qt::Horizontal, TabSheet1);
    split->addWidget(GridFlux);
    split->addWidget(ChartFlux);
    // Stretch 1 to 3 matches the starting sizes 320 and 960, so the split keeps its proportions
    // when the window grows.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({320, 960});
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    pgc->tabBar()->hide();

    connect(btnSearch, &QToolButton::clicked, this, [this] { guard([this] { btnSearchClick(); }); });
    connect(BtnPrintChart, &QToolButton::clicked, this,
            [this] { guard([this] { BtnPrintChartClick(); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    connect(BtnExport, &QToolButton::clicked, this, [this] { guard([this] { BtnExportClick(); }); });
    useTouchFont(this);
    touchToolButtons(Panel1);
    resize(1280, 720);
    // qryFlux has not been opened yet, so this call only creates the series and axes and shows an
    // empty chart.
    drawChart();
}

void TFrmQT_ClientFluxFx::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // The first range runs from the first of the current month to today: opened on 17 May it
    // covers 1 to 17 May. The search then runs at once, so the window opens filled.
    const QDate today = ctx().clock().now().date();
    EdtBeginDate->setDate(QDate(today.year(), today.month(), 1));
    EdtEndDate->setDate(today);
    guard([this] { btnSearchClick(); });
}

void TFrmQT_ClientFluxFx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntRightMain::keyPressEvent(event);
}

void TFrmQT_ClientFluxFx::btnSearchClick()
{
    // The dates are passed as yyyy-MM-dd text, the first day before the last.
    openVisitorFlow(qryFlux, ctx().branch(), EdtBeginDate->date().toString(Qt::ISODate),
                    EdtEndDate->date().toString(Qt::ISODate));
    drawChart();
}

// Reads the captions back from the chart's own category axis, so the result is what was drawn
// last, not what qryFlux may hold since. Without such an axis the list is empty.
QStringList TFrmQT_ClientFluxFx::chartDates() const
{
    const auto axes = m_chart->axes(Qt::Horizontal);
    auto* x = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
    return x ? x->categories() : QStringList();
}

void TFrmQT_ClientFluxFx::drawChart()
{
    // One line and its two axes for the window's life; a search gives them new points.
    if (!m_series) {
        // addSeries and addAxis hand these objects to the chart, which deletes them. A set
        // m_series therefore also means that both axes exist, which the code below relies on. The
        // series and the axes must be in the chart before attachAxis can link them.
        m_series = new QLineSeries;
        m_series->setPen(QPen(Qt::red, 2));
        m_series->setPointsVisible(true);
        m_series->setPointLabelsVisible(true);
        m_series->setPointLabelsFormat(QStringLiteral("@yPoint"));
        m_series->setPointLabelsColor(Qt::red);
        m_chart->addSeries(m_series);
        auto* x = new QBarCategoryAxis;
        auto* y = new QValueAxis;
        y->setLabelFormat(QStringLiteral("%.0f"));
        m_chart->addAxis(x, Qt::AlignBottom);
        m_chart->addAxis(y, Qt::AlignLeft);
        m_series->attachAxis(x);
        m_series->attachAxis(y);
    }
    QStringList dates;
    QList<QPointF> points;
    // Starting both at 0 keeps zero on the vertical axis even when each day is busy. The top gets
    // an eighth of the span extra, at least 1: counts up to 80 give 0 to 90, and an empty or
    // all-zero result gives 0 to 1 instead of a range without height.
    int low = 0, high = 0;
    for (int r = 0; qryFlux.isOpen() && r < qryFlux.rowCount(); ++r) {
        const int n = qryFlux.valueAt(r, QStringLiteral("PersonNum")).toInt();
        dates << qryFlux.valueAt(r, QStringLiteral("CheckoutDate")).toString();
        // The x value is the row number, because a category axis places its first caption at 0,
        // the second at 1 and so on.
        points << QPointF(r, n);
        low = qMin(low, n);
        high = qMax(high, n);
    }
    auto* x = qobject_cast<QBarCategoryAxis*>(m_chart->axes(Qt::Horizontal).first());
    auto* y = qobject_cast<QValueAxis*>(m_chart->axes(Qt::Vertical).first());
    x->setCategories(dates);
    // Room above the highest point for its label.
    y->setRange(low, high + qMax(1, (high - low) / 8));
    // Swaps the whole set of points in one step, so points of the previous search do not linger.
    m_series->replace(points);
}

void TFrmQT_ClientFluxFx::BtnPrintChartClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (ctx().dialogs().exec(dialog) != QDialog::Accepted)
        return;
    QPainter painter;
    // begin fails when the printer cannot be opened; nothing has been drawn by then, so the
    // message is enough.
    if (!painter.begin(&printer)) {
        ctx().prompt().error(QStringLiteral("打印机不能使用,请检查打印机!"));
        return;
    }
    renderChart(painter, QRectF(painter.viewport()));
    painter.end();
}

void TFrmQT_ClientFluxFx::renderChart(QPainter& painter, const QRectF& target)
{
    // An empty target has no shape to copy, and a zero width would divide by zero below.
    if (target.isEmpty())
        return;
    // Laid out at a screen's size of the target's shape and scaled into it, so the texts
    // keep their size against the lines on paper of any resolution.
    const QSizeF shown = m_chart->size();
    // The layout is 1600 wide with the target's proportions: a target of 3000 x 2000 gives about
    // 1600 x 1067. With equal proportions the scaling is even and fills the target.
    const QSizeF laid(1600, 1600 * target.height() / target.width());
    m_chart->resize(laid);
    // A graphics layout normally settles later, through the event loop. Activating it now makes
    // the scene take the new size before it is rendered.
    m_chart->layout()->activate();
    ChartFlux->scene()->render(&painter, target, QRectF(m_chart->pos(), laid));
    // The chart on screen is the same object, so its former size has to come back after rendering,
    // or the window would keep showing the paper layout.
    m_chart->resize(shown);
    m_chart->layout()->activate();
}

void TFrmQT_ClientFluxFx::BtnPrintClick()
{
    printList(ctx(), this, GridFlux, {QStringLiteral("客流量日对比表"), QString()});
}

void TFrmQT_ClientFluxFx::BtnExportClick()
{
    ExportGrid(GridFlux);
}

} // namespace korvane
