/*
 * Builds the stock windows and the cost-run dialog, and leaves all queries and calculations to the
 * logic objects they hold. The constructors bind empty datasets to grids by field name; FormShow
 * or a tree choice later opens those same datasets through the logic object. The two stock lists
 * share a base window that owns the tree, the filter boxes and the grid, while each subclass
 * supplies its columns, its tree and its reaction to a chosen node. On opening they first bring
 * the stored stock up to date, and only then read it. The cost dialog checks the end date, runs
 * the calculation and closes on success.
 */
#include "StockViews.h"

#include "ui/DbGrid.h"
#include "ui/GoodsPickers.h"
#include "ui/GoodsPickersLogic.h"
#include "ui/GridPrint.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Creates a grid owned by parent and bound to rows. The dataset may still be closed here, as it is
// for both alert grids, but it must live as long as the grid shows it.
DbGrid* grid(QWidget* parent, const QString& name, Dataset* rows, QList<GridColumn> columns)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(name);
    g->setDataset(rows, std::move(columns));
    return g;
}

// Opens the per-warehouse distribution of the goods in the current row of rows. The open and empty
// checks come first because GoodsID is read from that row, so a click on an empty list does
// nothing. The dialog lives on the stack and is gone when exec returns.
void showDistribution(AppContext& ctx, QWidget* parent, const Dataset& rows)
{
    if (!rows.isOpen() || rows.isEmpty())
        return;
    TFrmCK_GoodsByGoodsID dialog(ctx, parent);
    dialog.GoodsID = rows.text(QStringLiteral("GoodsID"));
    ctx.dialogs().exec(dialog);
}

// Adds nodes and all their descendants depth first, and returns the first item of its own level,
// or null for an empty list. Keys go into Qt::UserRole, where TvChange looks for them.
QTreeWidgetItem* addOrgItems(QTreeWidgetItem* parent, QTreeWidget* tree,
                             const QList<OrgNode>& nodes)
{
    QTreeWidgetItem* first = nullptr;
    for (const OrgNode& n : nodes) {
        // A null parent puts the item at the top level of the tree; the recursive call passes
        // item, so deeper levels never use tree directly.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.name);
        // Company nodes list nothing when chosen: only warehouse nodes carry a code.
        if (!n.isBranch)
            item->setData(0, Qt::UserRole, n.key);
        addOrgItems(item, tree, n.children);
        if (!first)
            first = item;
    }
    return first;
}

} // namespace

// ---- stock alerts

TFrmCK_StockpileAlert::TFrmCK_StockpileAlert(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCK_StockpileAlert"));
    setWindowTitle(QStringLiteral("库存报警"));
    // The base window brings editing buttons; they are hidden because the alerts only display
    // stock.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnDetail = addToolButton(QStringLiteral("btnDetail"), QStringLiteral("分仓库存明细"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    // Both pages have the same columns except the last, which shows the limit that was passed:
    // HighNumber on the first page, LowerNumber on the second. The total in SumRealNumber thus
    // stands beside the limit it broke.
    const auto columns = [](const QString& limitField, const QString& limitCaption) {
        return QList<GridColumn>{
            {QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
            {QStringLiteral("GoodsName"), QStringLiteral("品名规格")},
            {QStringLiteral("GoodsTypeName"), QStringLiteral("货品种类")},
            {QStringLiteral("UnitID"), QStringLiteral("单位")},
            {QStringLiteral("SumRealNumber"), QStringLiteral("实际库存"), GridColumn::Money, true, 2},
            {limitField, limitCaption, GridColumn::Money, true, 2}};
    };
    // The base window's existing page becomes the upper-limit page at index 0. shownGrid relies on
    // this order, so a page inserted before it would make the buttons act on the wrong grid.
    pgc->setTabText(0, QStringLiteral("上限溢出"));
    UpperGrid = grid(TabSheet1, QStringLiteral("UpperGrid"), &qryUpper,
                     columns(QStringLiteral("HighNumber"), QStringLiteral("库存上限")));
    (new QVBoxLayout(TabSheet1))->addWidget(UpperGrid);
    auto* lowerPage = new QWidget(pgc);
    lowerPage->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(lowerPage, QStringLiteral("下限溢出"));
    LowerGrid = grid(lowerPage, QStringLiteral("LowerGrid"), &qryLower,
                     columns(QStringLiteral("LowerNumber"), QStringLiteral("库存下限")));
    (new QVBoxLayout(lowerPage))->addWidget(LowerGrid);

    connect(btnDetail, &QToolButton::clicked, this, [this] { guard([this] { btnDetailClick(); }); });
    for (DbGrid* g : {UpperGrid, LowerGrid})
        connect(g, &QTableView::doubleClicked, this, [this] { guard([this] { btnDetailClick(); }); });
    // shownGrid() is asked at the moment of the click, so the export follows the page that is open
    // then.
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(shownGrid()); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
}

// Fills both pages at once, so switching pages runs no query. Unlike the stock lists, this window
// does not start the consumption run, so the totals are those already stored.
void TFrmCK_StockpileAlert::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.openAlerts(qryUpper, qryLower);
}

// Index 0 is the upper-limit page; any other index counts as the lower-limit page. Detail, export
// and print all choose their grid here.
DbGrid* TFrmCK_StockpileAlert::shownGrid() const
{
    return pgc->currentIndex() == 0 ? UpperGrid : LowerGrid;
}

// Each alert grid has its own dataset, so the current row is taken from the one behind the visible
// page.
void TFrmCK_StockpileAlert::btnDetailClick()
{
    showDistribution(ctx(), this, *shownGrid()->dataset());
}

// The title must follow the same page as the grid, otherwise a shortage list would be printed as
// an overflow list.
void TFrmCK_StockpileAlert::btnPrintClick()
{
    PrintGridWithTitle(ctx(), shownGrid(),
                       shownGrid() == UpperGrid ? QStringLiteral("货品库存上溢报警报表")
                                                : QStringLiteral("货品库存下溢报警报表"));
}

// ---- the two stock lists

StockListWindow::StockListWindow(AppContext& ctx, const QString& page, const QString& treeTitle,
                                 QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx)
{
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    pgc->setTabText(0, page);
    btnDetail = addToolButton(QStringLiteral("btnDetail"), QStringLiteral("物品库存明细"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    auto* layout = new QHBoxLayout(TabSheet1);
    Tv = new QTreeWidget(TabSheet1);
    Tv->setObjectName(QStringLiteral("Tv"));
    Tv->setHeaderLabel(treeTitle);
    Tv->setMinimumWidth(240);
    layout->addWidget(Tv, 1);
    auto* right = new QVBoxLayout;
    auto* filters = new QHBoxLayout;
    EdtCode = new QLineEdit(TabSheet1);
    EdtCode->setObjectName(QStringLiteral("EdtCode"));
    EdtName = new QLineEdit(TabSheet1);
    EdtName->setObjectName(QStringLiteral("EdtName"));
    filters->addWidget(new QLabel(QStringLiteral("编码"), TabSheet1));
    filters->addWidget(EdtCode);
    filters->addWidget(new QLabel(QStringLiteral("名称"), TabSheet1));
    filters->addWidget(EdtName);
    filters->addStretch();
    right->addLayout(filters);
    StockGrid = new DbGrid(TabSheet1);
    StockGrid->setObjectName(QStringLiteral("StockGrid"));
    right->addWidget(StockGrid, 1);
    layout->addLayout(right, 3);

    // TvChange is pure virtual in this class, so nothing may select a tree item before the
    // subclass is constructed. The trees are therefore filled in FormShow. The item can be null,
    // for instance when the tree is cleared, and both overrides check for that.
    connect(Tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([&] { TvChange(item); }); });
    // Each keystroke filters the rows already loaded; no query is run.
    connect(EdtCode, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(EdtName, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(btnDetail, &QToolButton::clicked, this, [this] { guard([this] { btnDetailClick(); }); });
    connect(StockGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { btnDetailClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(StockGrid); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        guard([this] {
            // this->ctx() calls the method, since plain ctx here would name the constructor's
            // parameter. NodeName is read when the button is clicked, so the title names the node
            // whose stock was last listed.
            PrintGridWithTitle(this->ctx(), StockGrid, NodeName + QStringLiteral("的货品库存表"));
        });
    });
}

// Hides the rows that fail the filters and shows again those that pass. Hiding goes by row
// position, so it must be repeated after every reopening of qryStock; otherwise new rows would
// inherit the state of the old ones. The filter boxes can be typed in before a list has been
// opened, hence the check.
void StockListWindow::applyFilter()
{
    if (!qryStock.isOpen())
        return;
    for (int r = 0; r < qryStock.rowCount(); ++r)
        StockGrid->setRowHidden(
            r, !warehouse::StockViewsLogic::passes(qryStock, r, EdtCode->text(), EdtName->text()));
}

void StockListWindow::btnDetailClick()
{
    showDistribution(ctx(), this, qryStock);
}

// A failure is reported but does not stop the caller: the window goes on to show the stock as it
// is stored.
void StockListWindow::bringStockUpToDate(bool recount)
{
    const QString failure = logic.bringStockUpToDate(recount);
    if (!failure.isEmpty())
        ctx().prompt().show(QStringLiteral("核算失败!\n") + failure, Prompt::Icon::Error);
}

TFrmCK_Stockpile::TFrmCK_Stockpile(AppContext& ctx, QWidget* parent)
    : StockListWindow(ctx, QStringLiteral("货品库存"), QStringLiteral("货品类别"), parent)
{
    setObjectName(QStringLiteral("TFrmCK_Stockpile"));
    setWindowTitle(QStringLiteral("货品库存"));
    StockGrid->setDataset(
        &qryStock,
        {{QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
         {QStringLiteral("GoodsName"), QStringLiteral("品名规格")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("SumRealNumber"), QStringLiteral("帐面库存"), GridColumn::Money, true, 2},
         {QStringLiteral("NowAvgPrice"), QStringLiteral("移动加权价"), GridColumn::Money},
         {QStringLiteral("SumMoney"), QStringLiteral("金额"), GridColumn::Money}});
    // The caption sits in the price column, directly left of the money column, so that it reads as
    // the label of the sum beside it.
    StockGrid->setFooter(QStringLiteral("NowAvgPrice"), {GridFooter::Caption, QStringLiteral("金额合计")});
    StockGrid->setFooter(QStringLiteral("SumMoney"), {GridFooter::Sum, {}});
}

// The order matters: recount and consumption change the figures, so they run before the list is
// read. Choosing the first node then emits currentItemChanged, and TvChange opens the list.
// Without a goods type no node is chosen and no stock query is run here.
void TFrmCK_Stockpile::FormShow()
{
    StockListWindow::FormShow();
    bringStockUpToDate(true);
    fillGoodsTypeTree(Tv, GoodsPickersLogic(ctx().branch()).LoadGoodsTypeTree(QString()));
    if (Tv->topLevelItemCount() > 0)
        Tv->setCurrentItem(Tv->topLevelItem(0));
}

// Lists the chosen type together with its subtypes, since the code is used as a prefix. The
// filters are applied again because the boxes keep their text from one node to the next.
void TFrmCK_Stockpile::TvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    NodeName = item->text(0);
    logic.openStockByGoods(qryStock, item->data(0, Qt::UserRole).toString());
    applyFilter();
}

TFrmCK_StockpileByWarehouse::TFrmCK_StockpileByWarehouse(AppContext& ctx, QWidget* parent)
    : StockListWindow(ctx, QStringLiteral("分仓库存"), QStringLiteral("仓库分类"), parent)
{
    setObjectName(QStringLiteral("TFrmCK_StockpileByWarehouse"));
    setWindowTitle(QStringLiteral("分仓库存"));
    StockGrid->setDataset(
        &qryStock,
        {{QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
         {QStringLiteral("GoodsName"), QStringLiteral("品名规格")},
         {QStringLiteral("GoodsTypeName"), QStringLiteral("货品种类")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("RealNumber"), QStringLiteral("帐面库存"), GridColumn::Money, true, 2},
         {QStringLiteral("NowAvgPrice"), QStringLiteral("移动加权价"), GridColumn::Money},
         {QStringLiteral("NowSumMoney"), QStringLiteral("金额"), GridColumn::Money}});
    StockGrid->setFooter(QStringLiteral("NowAvgPrice"), {GridFooter::Caption, QStringLiteral("金额合计")});
    StockGrid->setFooter(QStringLiteral("NowSumMoney"), {GridFooter::Sum, {}});
}

// Brings the consumption up to today without the recount that the goods list asks for, then builds
// the tree from the company's warehouses and a separate branch for the production departments.
void TFrmCK_StockpileByWarehouse::FormShow()
{
    StockListWindow::FormShow();
    bringStockUpToDate(false);
    // Clearing and filling the tree can change its current item. Without the blocker this would
    // call TvChange and run queries on a half-built tree.
    const QSignalBlocker quiet(Tv);
    Tv->clear();
    addOrgItems(nullptr, Tv, logic.warehouseTree());
    auto* produce = new QTreeWidgetItem(Tv);
    produce->setText(0, QStringLiteral("出品部库存"));
    produce->setData(0, Qt::UserRole + 1, true);
    addOrgItems(produce, Tv, logic.productionWarehouses());
    Tv->expandAll();
    NodeName.clear();
    // The blocker is still active here, so the first list is opened directly. The empty prefix
    // selects all warehouses of the operator's companies.
    logic.openStockByWarehouse(qryStock, QString());
    applyFilter();
}

// Nodes without a key, such as companies and the production heading, leave the grid and NodeName
// untouched, so the print title still matches the rows shown. A key acts as a prefix: 01 also
// lists warehouse 0101.
void TFrmCK_StockpileByWarehouse::TvChange(QTreeWidgetItem* item)
{
    if (!item || item->data(0, Qt::UserRole).toString().isEmpty())
        return;
    NodeName = item->text(0);
    logic.openStockByWarehouse(qryStock, item->data(0, Qt::UserRole).toString());
    applyFilter();
}

// ---- cost run

TFrmCK_CheckCpbChengBen::TFrmCK_CheckCpbChengBen(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCK_CheckCpbChengBen"));
    setWindowTitle(QStringLiteral("出品部成本核算"));
    auto* layout = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    dtpStart = new QDateEdit(this);
    dtpStart->setObjectName(QStringLiteral("dtpStart"));
    dtpEnd = new QDateEdit(this);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit* d : {dtpStart, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    dates->addWidget(new QLabel(QStringLiteral(" 对营业日从"), this));
    dates->addWidget(dtpStart);
    dates->addWidget(new QLabel(QStringLiteral("-"), this));
    dates->addWidget(dtpEnd);
    dates->addWidget(new QLabel(QStringLiteral("之间的出品项目进行理论成本和实际成本核算"), this));
    layout->addLayout(dates);
    // This text is only displayed; editing it changes nothing in the calculation, which
    // CostRunLogic::run starts.
    auto* notes = new QLabel(
        QStringLiteral("1、理论成本＝出品项目的配料数量×库存价/(1－配料的损耗率)\n"
                       "2、实际成本＝（出品项目的配料数量/(1-配料的损耗率)+消耗数量\n"
                       "+报损数量-盈亏数量)*库存价\n"
                       "3、核算完毕后，经理查询的项目销售报表就有了理论毛利率和实际毛利率"),
        this);
    notes->setObjectName(QStringLiteral("LblNotes"));
    layout->addWidget(notes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = new QPushButton(QStringLiteral("+ 确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnExit = new QPushButton(QStringLiteral("Esc 退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {BtnOk, BtnExit}) {
        b->setMinimumSize(120, 48);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Proposes the period from the stored end of the last run up to today; both dates can still be
// changed.
void TFrmCK_CheckCpbChengBen::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    dtpStart->setDate(logic.startDate());
    dtpEnd->setDate(ctx().clock().today());
}

// The end date is checked before anything is calculated, because run() does not check it. A
// refusal or a failure leaves the dialog open with its dates for another try; only a successful
// run accepts it.
void TFrmCK_CheckCpbChengBen::BtnOkClick()
{
    const QString refusal = logic.refusal(dtpEnd->date());
    if (!refusal.isEmpty()) {
        ctx().prompt().show(refusal, Prompt::Icon::Warning);
        return;
    }
    const QString failure = logic.run(dtpStart->date(), dtpEnd->date());
    if (!failure.isEmpty()) {
        ctx().prompt().show(QStringLiteral("核算失败!\n") + failure, Prompt::Icon::Error);
        return;
    }
    ctx().prompt().show(QStringLiteral("核算成功!"), Prompt::Icon::Information);
    accept();
}

} // namespace korvane
