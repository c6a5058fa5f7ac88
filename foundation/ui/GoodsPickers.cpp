/*
 * Lets the operator pick a warehouse, a goods item or a goods type, and shows how one item's stock
 * is spread over warehouses. A caller sets the public input fields, runs the dialog and reads the
 * public result fields afterwards. Queries run through the logic object when the form is shown,
 * not in the constructor, because the inputs are set in between. In the goods picker, the type
 * tree and the warehouse decide which rows are loaded, while the three search edits only hide rows
 * of what is loaded. OK copies the current row into the result fields before accepting.
 */
#include "GoodsPickers.h"

#include "DbGrid.h"
#include "TouchParts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Serves as a marker as well as a caption: LoadGoods compares the warehouse edit's text with it to
// decide whether to limit the query to one warehouse.
const QString kAllWarehouses = QStringLiteral("所有仓库");

// Adds the nodes depth first, in list order. A null parent makes them top-level items of the tree;
// each recursive call passes the new item as parent, and an empty child list ends the recursion.
void addGoodsTypeItems(QTreeWidgetItem* parent, QTreeWidget* tree,
                       const QList<GoodsTypeNode>& nodes)
{
    for (const GoodsTypeNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.text);
        // TvTypeChange and TvChange read the code back from this role, so column and role must
        // stay the same in all three places.
        item->setData(0, Qt::UserRole, n.code);
        addGoodsTypeItems(item, tree, n.children);
    }
}

// Each entry pairs a dataset field with its header. GoodsID, GoodsName and pinyinma are also the
// field names the search edits filter on.
QList<GridColumn> goodsColumns()
{
    return {{QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
            {QStringLiteral("GoodsName"), QStringLiteral("货品名称")},
            {QStringLiteral("UnitID"), QStringLiteral("单位")},
            {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money},
            {QStringLiteral("RealNumber"), QStringLiteral("库存"), GridColumn::Money},
            {QStringLiteral("GoodsTypeName"), QStringLiteral("类别")},
            {QStringLiteral("pinyinma"), QStringLiteral("拼音码")}};
}

// Builds a list in which whole rows are selected and cells cannot be edited. The grid belongs to
// the parent widget; the dataset remains the caller's, and may still be closed at this point, as
// the forms open it only in FormShow.
DbGrid* goodsGrid(QWidget* parent, const QString& name, Dataset* ds, QList<GridColumn> columns)
{
    auto* grid = new DbGrid(parent);
    grid->setObjectName(name);
    grid->setDataset(ds, std::move(columns));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(34);
    return grid;
}

} // namespace

// Replaces the whole tree and opens only the last top-level node. Clearing can change the current
// item, so the forms block the tree's signals around this call.
void fillGoodsTypeTree(QTreeWidget* tree, const QList<GoodsTypeNode>& nodes)
{
    tree->clear();
    addGoodsTypeItems(nullptr, tree, nodes);
    if (tree->topLevelItemCount() > 0)
        tree->topLevelItem(tree->topLevelItemCount() - 1)->setExpanded(true);
}

// ---- warehouse picker

TFrmCK_WarehouseChoice::TFrmCK_WarehouseChoice(AppContext& ctx, QWidget* parent)
    : OrgTreePicker(ctx, parent,
                    {QStringLiteral("TFrmCK_WarehouseChoice"), QStringLiteral("选择仓库"),
                     QStringLiteral("★仓库助记码"), QStringLiteral("请选定一个仓库!"),
                     QStringLiteral("没有找到对应的仓库!")}),
      m_logic(ctx.branch())
{
}

QList<OrgNode> TFrmCK_WarehouseChoice::loadTree(const QString& operatorHotelId)
{
    return m_logic.LoadWarehouseTree(operatorHotelId);
}

// On a miss it returns false and leaves the result fields as they were; they are written only once
// a warehouse has been found.
bool TFrmCK_WarehouseChoice::take(const QString& helpCode, const QString& node)
{
    const auto found = m_logic.findWarehouse(helpCode, node);
    if (!found)
        return false;
    HotelID = found->HotelID;
    WarehouseID = found->WarehouseID;
    WarehouseName = found->WarehouseName;
    return true;
}

void TFrmCK_WarehouseChoice::clearResult()
{
    WarehouseID.clear();
    WarehouseName.clear();
}

// ---- goods picker

TFrmCK_GoodsChoice::TFrmCK_GoodsChoice(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryGoods(&ctx.branch()), m_logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsChoice"));
    setWindowTitle(QStringLiteral("选择仓库"));
    setEnterMovesFocus(false);
    useTouchFont(this);

    auto* typeBox = new QGroupBox(QStringLiteral("类别"), this);
    TvType = new QTreeWidget(typeBox);
    TvType->setObjectName(QStringLiteral("TvType"));
    TvType->setHeaderHidden(true);
    (new QVBoxLayout(typeBox))->addWidget(TvType);
    typeBox->setMaximumWidth(240);
    // The slot takes only the new current item and drops the previous one. The item can be null,
    // which TvTypeChange ignores.
    connect(TvType, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([this, item] { TvTypeChange(item); }); });

    auto* search = new QGroupBox(QStringLiteral("物品查找"), this);
    EdtGoodsID = touchField(search, QStringLiteral("EdtGoodsID"));
    EdtGoodsName = touchField(search, QStringLiteral("EdtGoodsName"));
    EdtWarehouse = touchField(search, QStringLiteral("EdtWarehouse"));
    // The operator cannot type here, so the text changes only from code: in FormShow and after a
    // warehouse is picked.
    EdtWarehouse->setReadOnly(true);
    BtnWarehouse =
        touchButton(search, QStringLiteral("BtnWarehouse"), QStringLiteral("..."), 48, 40);
    EdtPinyinma = touchField(search, QStringLiteral("EdtPinyinma"));
    auto* form = new QGridLayout(search);
    form->addWidget(new QLabel(QStringLiteral("货品编码"), search), 0, 0);
    form->addWidget(EdtGoodsID, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("货品名称"), search), 0, 2);
    form->addWidget(EdtGoodsName, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("仓库"), search), 1, 0);
    // The edit and its button share one grid cell, and the edit takes the spare width.
    auto* wh = new QHBoxLayout;
    wh->addWidget(EdtWarehouse, 1);
    wh->addWidget(BtnWarehouse);
    form->addLayout(wh, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("拼音码"), search), 1, 2);
    form->addWidget(EdtPinyinma, 1, 3);
    // The three search edits work alike: every change refilters the loaded rows without a new
    // query. The edits are not combined, so text left in another edit has no effect until that
    // edit changes again.
    connect(EdtGoodsID, &QLineEdit::textChanged, this,
            [this](const QString& t) { applyFilter(QStringLiteral("GoodsID"), t); });
    connect(EdtGoodsName, &QLineEdit::textChanged, this,
            [this](const QString& t) { applyFilter(QStringLiteral("GoodsName"), t); });
    connect(EdtPinyinma, &QLineEdit::textChanged, this,
            [this](const QString& t) { applyFilter(QStringLiteral("pinyinma"), t); });
    // A text set from outside without blocking signals reloads the goods. FormShow and
    // BtnWarehouseClick block this signal and load once themselves.
    connect(EdtWarehouse, &QLineEdit::textChanged, this,
            [this] { guard([this] { LoadGoods(); }); });
    connect(BtnWarehouse, &QPushButton::clicked, this,
            [this] { guard([this] { BtnWarehouseClick(); }); });

    auto* goodsBox = new QGroupBox(QStringLiteral("物品"), this);
    GoodsGrid = goodsGrid(goodsBox, QStringLiteral("GoodsGrid"), &qryGoods, goodsColumns());
    (new QVBoxLayout(goodsBox))->addWidget(GoodsGrid);
    connect(GoodsGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });

    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("+ 确 定"), 130, 52);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 退 出"), 130, 52);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });

    auto* right = new QVBoxLayout;
    right->addWidget(search);
    right->addWidget(goodsBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnExit);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(typeBox);
    layout->addLayout(right, 1);
    resize(1000, 640);
}

// Can run again on the same dialog: it refills the tree, shows the warehouse from the inputs and
// reloads the goods.
void TFrmCK_GoodsChoice::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    const QList<GoodsTypeNode> types = m_logic.LoadGoodsTypeTree(Mode);
    {
        // Without the block, a change of current item during the refill would reach TvTypeChange
        // and load goods before the type and the warehouse are set.
        const QSignalBlocker quiet(TvType);
        fillGoodsTypeTree(TvType, types);
    }
    // The starting type is the first root's code, set directly because the silenced tree reports
    // no choice. With no types it is empty.
    m_type = types.isEmpty() ? QString() : types.first().code;
    {
        // Setting the text would otherwise trigger a load through textChanged, on top of the one
        // below.
        const QSignalBlocker quiet(EdtWarehouse);
        EdtWarehouse->setText(InWarehouseName.isEmpty() ? kAllWarehouses : InWarehouseName);
    }
    LoadGoods();
}

void TFrmCK_GoodsChoice::FormClose()
{
    qryGoods.close();
}

// Queries the goods again for the current type, control flag, warehouse and mode, then puts the
// filter back. The text shown decides about the warehouse: with an empty InWarehouseName the edit
// shows the all-warehouses caption, so an empty code is passed even if InWarehouseID is set.
void TFrmCK_GoodsChoice::LoadGoods()
{
    const bool all = EdtWarehouse->text() == kAllWarehouses;
    m_logic.openGoods(qryGoods, m_type, ControlFlag, all ? QString() : InWarehouseID, Mode);
    // Hidden rows belong to the previous result, so the filter must run again on the new rows. The
    // search edits keep their text across reloads, and this keeps the list in step with them.
    applyFilter(m_filterField, m_filterText);
}

void TFrmCK_GoodsChoice::TvTypeChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    m_type = item->data(0, Qt::UserRole).toString();
    LoadGoods();
}

// A picker closed without a full result leaves the current warehouse and the list unchanged.
void TFrmCK_GoodsChoice::BtnWarehouseClick()
{
    TFrmCK_WarehouseChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.WarehouseID.isEmpty() || picker.WarehouseName.isEmpty())
        return;
    InWarehouseID = picker.WarehouseID;
    InWarehouseName = picker.WarehouseName;
    {
        // The explicit load below replaces the one from textChanged. It also covers a warehouse
        // with the same name as the last one, for which setText would emit nothing.
        const QSignalBlocker quiet(EdtWarehouse);
        EdtWarehouse->setText(InWarehouseName);
    }
    LoadGoods();
}

// Hides the rows that fail the filter and keeps the dataset on a visible row. If rows 2 and 4 of
// five pass and row 0 is current, the dataset moves to row 2; had row 4 been current, it would
// stay there. If no row passes, the current row is not moved, and BtnOkClick refuses to accept.
void TFrmCK_GoodsChoice::applyFilter(const QString& field, const QString& text)
{
    // The edit changed last decides the filter.
    m_filterField = field;
    // Remembered so that LoadGoods can apply the same filter after a reload. It passes these very
    // members, in which case the assignments change nothing.
    m_filterText = text;
    const int rows = qryGoods.rowCount();
    int firstShown = -1;
    for (int r = 0; r < rows; ++r) {
        // An empty field name means no search edit has been used yet, so every row is shown.
        const bool shown =
            field.isEmpty() || GoodsPickersLogic::passesFilter(qryGoods, r, field, text);
        // The loop counts dataset rows while the grid hides view rows, so each number has to be
        // converted first.
        const int view = GoodsGrid->datasetModel()->viewRow(r);
        GoodsGrid->setRowHidden(view, !shown);
        if (shown && firstShown < 0)
            firstShown = r;
    }
    const int current = qryGoods.row();
    if (firstShown >= 0 &&
        (current < 0 || GoodsGrid->isRowHidden(GoodsGrid->datasetModel()->viewRow(current))))
        qryGoods.setRow(firstShown);
}

// Reads the filter's outcome from the grid's hidden flags, the only place it is kept. The numbers
// are dataset rows in ascending order, fit for setRow.
QList<int> TFrmCK_GoodsChoice::visibleRows() const
{
    QList<int> rows;
    for (int r = 0; r < qryGoods.rowCount(); ++r) {
        if (!GoodsGrid->isRowHidden(GoodsGrid->datasetModel()->viewRow(r)))
            rows << r;
    }
    return rows;
}

// Takes the current row if the filter shows it, otherwise the first visible one, so a hidden item
// is never returned. With nothing visible the dialog stays open.
void TFrmCK_GoodsChoice::BtnOkClick()
{
    const QList<int> shown = visibleRows();
    if (shown.isEmpty())
        return;
    if (!shown.contains(qryGoods.row()))
        qryGoods.setRow(shown.first());
    // The values are copied into the form's own strings, so they remain after FormClose closes the
    // dataset.
    GoodsID = qryGoods.text(QStringLiteral("GoodsID"));
    GoodsName = qryGoods.text(QStringLiteral("GoodsName"));
    UnitID = qryGoods.text(QStringLiteral("UnitID"));
    accept();
}

// Clears the result so that a choice from an earlier run of the same dialog cannot pass for a new
// one.
void TFrmCK_GoodsChoice::BtnExitClick()
{
    GoodsID.clear();
    GoodsName.clear();
    UnitID.clear();
    reject();
}

void TFrmCK_GoodsChoice::keyPressEvent(QKeyEvent* event)
{
    // Esc takes the same path as the exit button, so the result is cleared too; it does not reach
    // the base class.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        BtnExitClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Makes "+" act as OK wherever the focus is in this window, and swallows the key so that it never
// lands in a search edit. Comparing the text rather than the key code covers both the main
// keyboard and the keypad.
bool TFrmCK_GoodsChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // isAncestorOf holds only for widgets in the same window, so a "+" typed in the warehouse
        // picker opened from here is left alone.
        if (w && isAncestorOf(w) && static_cast<QKeyEvent*>(event)->text() == u"+") {
            guard([this] { BtnOkClick(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// ---- goods picker by typed text

TFrmCK_GoodsChoiceByPinYingMa::TFrmCK_GoodsChoiceByPinYingMa(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryGoods(&ctx.branch()), m_logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsChoiceByPinYingMa"));
    setWindowTitle(QStringLiteral("选择货品"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    GoodsGrid =
        goodsGrid(this, QStringLiteral("GoodsGrid"), &qryGoods,
                  {{QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
                   {QStringLiteral("GoodsName"), QStringLiteral("货品名称")},
                   {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money},
                   {QStringLiteral("GoodsTypeID"), QStringLiteral("类别编码")},
                   {QStringLiteral("GoodsTypeName"), QStringLiteral("类别")},
                   {QStringLiteral("RealNumber"), QStringLiteral("库存"), GridColumn::Money},
                   {QStringLiteral("UnitID"), QStringLiteral("单位")},
                   {QStringLiteral("pinyinma"), QStringLiteral("拼音码")}});
    connect(GoodsGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("确定"), 110, 52);
    BtnCancel = touchButton(this, QStringLiteral("BtnCancel"), QStringLiteral("取消"), 110, 52);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GoodsGrid, 1);
    layout->addLayout(buttons);
    resize(900, 520);
}

// GoodsID is the search text at this point; it becomes a result only when BtnOkClick overwrites it
// with the chosen row's code.
void TFrmCK_GoodsChoiceByPinYingMa::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    m_logic.openGoodsByText(qryGoods, GoodsID, ControlFlag);
    // With the focus in the list, the arrow keys work at once, without a click first.
    GoodsGrid->setFocus();
}

void TFrmCK_GoodsChoiceByPinYingMa::FormClose()
{
    qryGoods.close();
}

// With no matching goods, OK does nothing: the dialog stays open and GoodsID still holds the typed
// text.
void TFrmCK_GoodsChoiceByPinYingMa::BtnOkClick()
{
    if (qryGoods.isEmpty())
        return;
    GoodsID = qryGoods.text(QStringLiteral("GoodsID"));
    accept();
}

// Differs from Esc: with "abc" typed by the caller, this button returns an empty code, while Esc
// returns "abc".
void TFrmCK_GoodsChoiceByPinYingMa::BtnCancelClick()
{
    GoodsID.clear();
    reject();
}

void TFrmCK_GoodsChoiceByPinYingMa::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // the typed text stays the result; the caller takes it as a goods code
        event->accept();
        reject();
        return;
    }
    // Return and keypad Enter both confirm the current row, as a double click does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        guard([this] { BtnOkClick(); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// ---- goods-type picker

TFrmCK_GoodsTypeChoice::TFrmCK_GoodsTypeChoice(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsTypeChoice"));
    setWindowTitle(QStringLiteral("选择货品类别"));
    useTouchFont(this);
    Tv = new QTreeWidget(this);
    Tv->setObjectName(QStringLiteral("Tv"));
    Tv->setHeaderHidden(true);
    connect(Tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TvChange(item); });
    // The click that starts a double click has already made the node current, so TvChange has
    // stored its code before OK runs.
    connect(Tv, &QTreeWidget::itemDoubleClicked, this, [this] { guard([this] { BtnOkClick(); }); });
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("确定"), 110, 52);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("退出"), 110, 52);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tv, 1);
    layout->addLayout(buttons);
    resize(420, 560);
}

void TFrmCK_GoodsTypeChoice::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Lasts to the end of the method, so TvChange cannot run while the tree is refilled and the
    // results are cleared.
    const QSignalBlocker quiet(Tv);
    fillGoodsTypeTree(Tv, m_logic.LoadTypeChoiceTree(Mode));
    // Nothing is chosen until the operator picks a node.
    GoodsTypeID.clear();
    GoodsTypeName.clear();
}

// Stores the choice as soon as a node becomes current, so BtnOkClick only has to check it. A null
// item keeps the last choice.
void TFrmCK_GoodsTypeChoice::TvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    GoodsTypeID = item->data(0, Qt::UserRole).toString();
    GoodsTypeName = item->text(0);
}

void TFrmCK_GoodsTypeChoice::BtnOkClick()
{
    // A node whose own code is empty counts as no choice as well, so the dialog is never accepted
    // with an empty code.
    if (GoodsTypeID.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先选择一个类别!"));
        return;
    }
    accept();
}

void TFrmCK_GoodsTypeChoice::BtnExitClick()
{
    GoodsTypeID.clear();
    GoodsTypeName.clear();
    reject();
}

void TFrmCK_GoodsTypeChoice::keyPressEvent(QKeyEvent* event)
{
    // Esc must go through BtnExitClick, because TvChange may already have stored a code that the
    // caller would read as a choice.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        BtnExitClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// ---- stock by warehouse

TFrmCK_GoodsByGoodsID::TFrmCK_GoodsByGoodsID(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryStock(&ctx.branch()), m_logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsByGoodsID"));
    setWindowTitle(QStringLiteral("货品在仓库的分布情况"));
    // This window only displays stock, so the base window's delete and save buttons are hidden.
    btnDel->hide();
    BtnSave->hide();
    pgc->setTabText(0, QStringLiteral("某个货品在分仓的库存明细表"));
    StockGrid =
        goodsGrid(TabSheet1, QStringLiteral("StockGrid"), &qryStock,
                  {{QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
                   {QStringLiteral("GoodsName"), QStringLiteral("货品名称")},
                   {QStringLiteral("GoodsTypeID"), QStringLiteral("类别编码")},
                   {QStringLiteral("GoodsTypeName"), QStringLiteral("类别")},
                   {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money},
                   {QStringLiteral("UnitID"), QStringLiteral("单位")},
                   {QStringLiteral("RealNumber"), QStringLiteral("库存"), GridColumn::Money},
                   {QStringLiteral("WarehouseName"), QStringLiteral("仓库")}});
    (new QVBoxLayout(TabSheet1))->addWidget(StockGrid);
    resize(860, 440);
}

// GoodsID must be set before the window is shown, since the query runs here once per showing, with
// the login hotel as its other argument.
void TFrmCK_GoodsByGoodsID::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    m_logic.openStockByWarehouse(qryStock, GoodsID, pickerLoginHotel(ctx()));
}

// The stock dataset is closed before the base class does its own closing work.
void TFrmCK_GoodsByGoodsID::FormClose()
{
    qryStock.close();
    TFrmPub_UntPopWin::FormClose();
}

} // namespace korvane
