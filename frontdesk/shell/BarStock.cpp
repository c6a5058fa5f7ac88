/*
 * Provides two read-only windows for the bar, one showing its warehouse stock by goods type and
 * one analysing sales, plus the HTML table that both print from. In each window the logic object
 * and the grids share the same datasets, so a click only runs a query through the logic and reads
 * rows back from those datasets. FormShow does the first load: it sets the warehouse or the filter
 * values before anything that triggers a query. Printing works from the grid's model instead of
 * querying again, so paper matches what was last loaded.
 */
#include "BarStock.h"

#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"
#include "ui/GoodsPickers.h"
#include "ui/TouchParts.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

// Builds the page from the grid's model, not its view, so every model column is printed, even one
// the view hides, in model order. Cells use the display text, which keeps the model's own
// formatting. Headings, titles and cells are all HTML-escaped, so a goods name such as "A<B"
// prints literally instead of breaking the table. A grid without rows still gives its heading row.
QString gridPrintHtml(QTableView* grid, const QStringList& titleLines)
{
    QString html = QStringLiteral("<html><body>");
    // An empty title line still yields a paragraph; callers pass one last to leave a gap above the
    // table.
    for (const QString& line : titleLines)
        html += QStringLiteral("<p align=\"center\">%1</p>").arg(line.toHtmlEscaped());
    html += QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    QAbstractItemModel* m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        html += QStringLiteral("<th>%1</th>")
                    .arg(m->headerData(c, Qt::Horizontal).toString().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < m->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < m->columnCount(); ++c)
            html +=
                QStringLiteral("<td>%1</td>").arg(m->index(r, c).data().toString().toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

namespace {

void printGrid(AppContext& ctx, QWidget* parent, QTableView* grid, const QStringList& title)
{
    QPrinter printer;
    // The dialog stores the user's choices in this same printer object, so it has to run before
    // the document is printed to it. Cancelling prints nothing.
    QPrintDialog dlg(&printer, parent);
    if (ctx.dialogs().exec(dlg) != QDialog::Accepted)
        return;
    // No page size is set on the document, so QTextDocument fits it to the printer's page and
    // breaks a long table across sheets.
    QTextDocument doc;
    doc.setHtml(gridPrintHtml(grid, title));
    doc.print(&printer);
}

} // namespace

TFrmCK_StockpileByWater::TFrmCK_StockpileByWater(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), m_logic(ctx, qryStock)
{
    setObjectName(QStringLiteral("TFrmCK_StockpileByWater"));
    setWindowTitle(QStringLiteral("食品库存"));
    pgc->setTabText(0, QStringLiteral("食品库存"));
    // Add, delete and save come from the base window; they are hidden because nothing here edits
    // stock.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    BtnExit->setText(QStringLiteral("关闭"));
    BtnGoodsStock = addToolButton(QStringLiteral("BtnGoodsStock"), QStringLiteral("商品库存明细"));
    BtnExport = addToolButton(QStringLiteral("BtnExport"), QStringLiteral("导出"));
    BtnPrint = addToolButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
    LabHeader = new QLabel(TabSheet1);
    LabHeader->setObjectName(QStringLiteral("LabHeader"));
    tvType = new QTreeWidget(TabSheet1);
    tvType->setObjectName(QStringLiteral("tvType"));
    tvType->setHeaderLabel(QStringLiteral("库存项目类别"));
    tvType->setMaximumWidth(240);
    StockGrid = new DbGrid(TabSheet1);
    StockGrid->setObjectName(QStringLiteral("StockGrid"));
    // The grid shows the dataset that m_logic was built on, so listing another type refills it
    // without further wiring.
    StockGrid->setDataset(
        &qryStock, {{QStringLiteral("GoodsID"), QStringLiteral("项目编码")},
                    {QStringLiteral("GoodsName"), QStringLiteral("品名规格")},
                    {QStringLiteral("UnitID"), QStringLiteral("库存单位")},
                    {QStringLiteral("RealNumber"), QStringLiteral("实际库存"), GridColumn::Money},
                    {QStringLiteral("Price"), QStringLiteral("售价"), GridColumn::Money},
                    {QStringLiteral("NowSumMoney"), QStringLiteral("金额"), GridColumn::Money},
                    {QStringLiteral("GoodsTypeName"), QStringLiteral("类型")}});
    auto* body = new QHBoxLayout;
    body->addWidget(tvType);
    body->addWidget(StockGrid, 1);
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(LabHeader);
    layout->addLayout(body, 1);
    // The signal also passes the previous item, which is dropped here. The current item can be
    // null, for example when the tree is cleared, and tvChange ignores that.
    connect(tvType, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([&] { tvChange(item); }); });
    connect(BtnGoodsStock, &QToolButton::clicked, this,
            [this] { guard([this] { BtnGoodsStockClick(); }); });
    connect(StockGrid, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnGoodsStockClick(); }); });
    connect(BtnExport, &QToolButton::clicked, this,
            [this] { guard([this] { ExportGrid(StockGrid); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    useTouchFont(this);
    resize(1000, 640);
}

void TFrmCK_StockpileByWater::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    guard([this] {
        // Must be read before the tree is filled, because selecting a type lists the stock of
        // m_bar's warehouse.
        m_bar = machineBar(ctx());
        if (m_bar.warehouseId.isEmpty()) {
            ctx().prompt().info(QStringLiteral("本机未绑定吧台仓,本机参数设置中配置吧台仓!"));
            // The close is queued for the next pass of the event loop, so FormShow returns before
            // the dialog is rejected. The return below leaves the tree and the grid unloaded.
            QTimer::singleShot(0, this, &QDialog::reject);
            return;
        }
        LabHeader->setText(QStringLiteral(">>吧台仓:") + m_bar.warehouseName + u' ');
        tvType->clear();
        for (const BarStockLogic::TypeNode& t : m_logic.goodsTypes()) {
            auto* node = new QTreeWidgetItem(tvType, {t.name});
            // The node shows the type's name, while its id travels in UserRole for tvChange to
            // query with.
            node->setData(0, Qt::UserRole, t.typeId);
        }
        // Selecting the first type fires currentItemChanged, and tvChange then loads its stock; no
        // separate first query is needed. Without types nothing is selected and no stock is
        // listed.
        if (tvType->topLevelItemCount() > 0)
            tvType->setCurrentItem(tvType->topLevelItem(0));
    });
}

void TFrmCK_StockpileByWater::tvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    // Kept for printTitle, so the printed heading names the type whose stock is in the grid.
    CurrentTypeName = item->text(0);
    m_logic.listType(m_bar.warehouseId, item->data(0, Qt::UserRole).toString());
}

void TFrmCK_StockpileByWater::BtnGoodsStockClick()
{
    // The goods comes from the dataset's current row, which an empty dataset does not have. The
    // toolbar button and a double click on the grid both end up here.
    if (qryStock.isEmpty())
        return;
    TFrmCK_GoodsByGoodsID dlg(ctx(), this);
    dlg.GoodsID = qryStock.text(QStringLiteral("GoodsID"));
    ctx().dialogs().exec(dlg);
}

QStringList TFrmCK_StockpileByWater::printTitle() const
{
    // The clock is read once, so date and time cannot fall on different sides of midnight. The
    // type name follows the time without a space: at 09:30:00 with type 酒水 the line ends in
    // "09:30:00酒水的实时库存明细表".
    const QDateTime now = ctx().clock().now();
    return {now.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                now.toString(QStringLiteral("HH:mm:ss")) + CurrentTypeName +
                QStringLiteral("的实时库存明细表"),
            QString()};
}

void TFrmCK_StockpileByWater::BtnPrintClick()
{
    printGrid(ctx(), this, StockGrid, printTitle());
}

TFrmPub_KuCunItemSaleFx::TFrmPub_KuCunItemSaleFx(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryBar(&ctx.branch()), m_logic(ctx, qrySum, qryDetail)
{
    setObjectName(QStringLiteral("TFrmPub_KuCunItemSaleFx"));
    setWindowTitle(QStringLiteral("库存销售明细"));
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    BtnQuery = addToolButton(QStringLiteral("BtnQuery"), QStringLiteral("查询"));
    BtnPrint = addToolButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
    BtnExport = addToolButton(QStringLiteral("BtnExport"), QStringLiteral("导出"));
    pgc->setTabText(0, QStringLiteral("* 出品汇总"));
    auto* detailPage = new QWidget(pgc);
    pgc->addTab(detailPage, QStringLiteral("* 出品明细"));

    DtpStart = new QDateEdit(TabSheet1);
    DtpStart->setObjectName(QStringLiteral("DtpStart"));
    DtpEnd = new QDateEdit(TabSheet1);
    DtpEnd->setObjectName(QStringLiteral("DtpEnd"));
    for (QDateEdit* d : {DtpStart, DtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    EdtOperator = new QLineEdit(this);
    EdtOperator->setObjectName(QStringLiteral("EdtOperator"));
    EdtRoomType = new TCodeEdMlt(ctx.prompt(), this);
    EdtRoomType->setObjectName(QStringLiteral("EdtRoomType"));
    // The editor is tied to qryBar here, but the bars are opened only in FormShow. It returns the
    // warehouse name, which BtnQueryClick turns back into an id.
    EdtRoomType->setCodeQuery(&qryBar);
    EdtRoomType->setReturnFieldName(QStringLiteral("WarehouseName"));
    rgCheckout = new QButtonGroup(this);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("营业日"), this));
    filters->addWidget(DtpStart);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(DtpEnd);
    filters->addWidget(new QLabel(QStringLiteral("下单员"), this));
    filters->addWidget(EdtOperator);
    filters->addWidget(new QLabel(QStringLiteral("吧台"), this));
    filters->addWidget(EdtRoomType);
    int id = 0;
    // Button ids run 0, 1, 2 in caption order and are cast straight to BarSalesLogic::Settled, so
    // the captions must keep the order of that enum.
    for (const char* caption : {"全部", "结帐", "未结"}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), this);
        r->setObjectName(QStringLiteral("rgCheckout%1").arg(id));
        rgCheckout->addButton(r, id++);
        filters->addWidget(r);
    }
    filters->addStretch();

    SumGrid = new DbGrid(TabSheet1);
    SumGrid->setObjectName(QStringLiteral("SumGrid"));
    SumGrid->setDataset(
        &qrySum, {{QStringLiteral("DishSN"), QStringLiteral("项目编码")},
                  {QStringLiteral("DishName"), QStringLiteral("项目名称")},
                  {QStringLiteral("UnitID"), QStringLiteral("单位")},
                  {QStringLiteral("SaleNumber"), QStringLiteral("数量"), GridColumn::Money}});
    DetailGrid = new DbGrid(detailPage);
    DetailGrid->setObjectName(QStringLiteral("DetailGrid"));
    DetailGrid->setDataset(
        &qryDetail, {{QStringLiteral("isCheckOut"), QStringLiteral("结帐?"), GridColumn::Check},
                     {QStringLiteral("isGive"), QStringLiteral("赠送?"), GridColumn::Check},
                     {QStringLiteral("DishSN"), QStringLiteral("项目编码")},
                     {QStringLiteral("DishName"), QStringLiteral("项目名称")},
                     {QStringLiteral("UnitID"), QStringLiteral("单位")},
                     {QStringLiteral("Number"), QStringLiteral("数量"), GridColumn::Money},
                     {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money},
                     {QStringLiteral("SalerName"), QStringLiteral("推销员")},
                     {QStringLiteral("RoomDetailSN"), QStringLiteral("锁牌号")},
                     {QStringLiteral("DishCardSn"), QStringLiteral("卡单号")},
                     {QStringLiteral("Operator"), QStringLiteral("下单员")},
                     {QStringLiteral("BuyDishDate"), QStringLiteral("日期")},
                     {QStringLiteral("BuyDishTime"), QStringLiteral("时间")},
                     {QStringLiteral("CurPosName"), QStringLiteral("下单机")},
                     {QStringLiteral("Memo"), QStringLiteral("备注")}});
    auto* sumLayout = new QVBoxLayout(TabSheet1);
    sumLayout->addWidget(SumGrid);
    auto* detailLayout = new QVBoxLayout(detailPage);
    detailLayout->addWidget(DetailGrid);
    // The filters apply to both tabs, so they go into the dialog's own layout rather than a page.
    // Inserting the row also makes the date editors, created on TabSheet1, children of the dialog.
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->insertLayout(1, filters);
    connect(BtnQuery, &QToolButton::clicked, this, [this] { guard([this] { BtnQueryClick(); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    connect(BtnExport, &QToolButton::clicked, this,
            [this] { guard([this] { BtnExportClick(); }); });
    resize(1100, 660);
}

void TFrmPub_KuCunItemSaleFx::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    guard([this] {
        // Only the exact value "y" locks both date editors, which then stay on today as set below;
        // with any other value the user can pick a range.
        const bool fixed = ReadIniValue(QStringLiteral("Report"),
                                        QStringLiteral("isHideQueryDateToCheckor")) == u"y";
        DtpStart->setEnabled(!fixed);
        DtpEnd->setEnabled(!fixed);
        rgCheckout->button(0)->setChecked(true);
        DtpStart->setDate(ctx().clock().today());
        DtpEnd->setDate(ctx().clock().today());
        // The bars are opened before the first query because BtnQueryClick looks the typed name up
        // in qryBar.
        BarStockLogic::openBars(qryBar);
        BtnQueryClick();
    });
}

void TFrmPub_KuCunItemSaleFx::BtnQueryClick()
{
    BarSalesLogic::Filter f;
    f.fromDate = DtpStart->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.toDate = DtpEnd->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.operatorName = EdtOperator->text().trimmed();
    // The checks run left to right, and a successful locate leaves qryBar on the matching row,
    // from which the id is read. A blank or unknown name leaves warehouseId at its default,
    // without a message.
    if (!EdtRoomType->text().trimmed().isEmpty() && !qryBar.isEmpty() &&
        qryBar.locate(QStringLiteral("WarehouseName"), EdtRoomType->text().trimmed()))
        f.warehouseId = qryBar.text(QStringLiteral("WarehouseID"));
    // checkedId() is -1 when no button is checked; qMax turns that into 0, the id of 全部.
    f.settled = BarSalesLogic::Settled(qMax(0, rgCheckout->checkedId()));
    m_logic.query(f);
}

void TFrmPub_KuCunItemSaleFx::BtnPrintClick()
{
    // The visible tab decides what is printed: index 0 is the summary, otherwise the detail lines.
    // BtnExportClick chooses the same way.
    printGrid(ctx(), this, pgc->currentIndex() == 0 ? SumGrid : DetailGrid,
              {QStringLiteral("库存项目销售分析表"), QString()});
}

void TFrmPub_KuCunItemSaleFx::BtnExportClick()
{
    ExportGrid(pgc->currentIndex() == 0 ? SumGrid : DetailGrid);
}

} // namespace korvane
