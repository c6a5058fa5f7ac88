/*
 * Builds four windows, for items, recipes, special prices and timed-price items, and turns clicks
 * and row changes into calls on the logic object that each window owns. Grids and field binders
 * hold pointers to that object's datasets, so an edit goes through the dataset and not through
 * variables of the window. The constructors create the widgets and connect the signals, FormShow
 * loads the data and FormClose closes datasets again. A choice in a parent list reloads what hangs
 * on it: a class its items, an item its module rows, recipe or pricing rows. In the recipe window
 * a pending row has to be posted before the user may move to another item or class, or leave.
 */
#include "ItemWindows.h"

#include "ItemCatalog.h"
#include "ItemChooser.h"
#include "ItemEditor.h"
#include "ItemEditorParts.h"
#include "RoomsWidgets.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Adding the content to the layout makes the box its parent, whatever parent it was created with,
// so the box then owns and deletes it.
QGroupBox* itemBox(QWidget* parent, const QString& title, QWidget* content)
{
    auto* box = new QGroupBox(title, parent);
    auto* l = new QVBoxLayout(box);
    l->addWidget(content);
    return box;
}

QPushButton* itemButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(90, 44);
    // In a QDialog, Enter presses an auto-default button; switching that off keeps Enter in an
    // edit field from setting off one of these actions.
    b->setAutoDefault(false);
    return b;
}

// Adds one node per class, under root or at the top level when root is null. The node data is the
// code with the suffix appended: code "01" with suffix "NOR" is stored as "01NOR", and with an
// empty suffix as plain "01". The tvChange of each window relies on the form it asked for here.
void fillClassTree(QTreeWidget* tv, QTreeWidgetItem* root, const QList<ItemClass>& classes,
                   const QString& suffix)
{
    for (const ItemClass& c : classes) {
        auto* item = root ? new QTreeWidgetItem(root) : new QTreeWidgetItem(tv);
        item->setText(0, c.name);
        item->setData(0, Qt::UserRole, c.code + suffix);
    }
}

} // namespace

// ---- item list ----

TFrmPub_NorItem::TFrmPub_NorItem(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmPub_NorItem"));
    setWindowTitle(QStringLiteral("普通营业项目设置"));
    setEnterMovesFocus(false);
    pgc->setTabText(0, QStringLiteral("普通营业项目设置"));
    BtnEdit = addToolButton(QStringLiteral("BtnEdit"), QStringLiteral("编辑"));
    // The save button of the base window is reused for printing all barcodes, so BtnSaveClick in
    // this window opens a report and saves nothing.
    BtnSave->setText(QStringLiteral("印全部条码"));
    btnSingleItem =
        addToolButton(QStringLiteral("btnSingleItem"), QStringLiteral("印选定项目条码"));
    btnPrintItem = addToolButton(QStringLiteral("btnPrintItem"), QStringLiteral("印项目明细"));
    // The menu hands over the code of the chosen module, which becomes the argument of the report.
    // FormShow adjusts this same menu to the active modules.
    PrintMenu = items::modulePrintMenu(this, [this](const QString& module) {
        guard([this, module] { PrintModuleList(module); });
    });
    tv = new QTreeWidget(TabSheet1);
    tv->setObjectName(QStringLiteral("tv"));
    tv->header()->hide();
    DBGridWater = venue::grid(TabSheet1, QStringLiteral("DBGridWater"));
    DBGridWater->setDataset(
        &logic.qryItem,
        {{QStringLiteral("DishSN"), QStringLiteral("项目编码")},
         {QStringLiteral("DishName"), QStringLiteral("项目名称")},
         {QStringLiteral("pinyinma"), QStringLiteral("拼音码")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("isStop"), QStringLiteral("停用?"), GridColumn::Check},
         {QStringLiteral("isCanCleft"), QStringLiteral("计算配料?"), GridColumn::Check}});
    // Index 1 is the DishName column of the list above; moving the columns means changing this
    // index too.
    DBGridWater->setColumnWidth(1, 220);
    DBGridMokuan = venue::grid(TabSheet1, QStringLiteral("DBGridMokuan"));
    DBGridMokuan->setDataset(
        &logic.qryMokuanItem,
        {{QStringLiteral("BuziTypeName"), QStringLiteral("营业场所")},
         {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money}});
    auto* right = new QSplitter(Qt::Vertical, TabSheet1);
    // A splitter takes over the widgets added to it, so the two grids stop being direct children
    // of TabSheet1 here.
    right->addWidget(DBGridWater);
    right->addWidget(DBGridMokuan);
    right->setStretchFactor(0, 3);
    auto* split = new QSplitter(TabSheet1);
    split->addWidget(itemBox(TabSheet1, QStringLiteral("普通项目类别"), tv));
    split->addWidget(itemBox(TabSheet1, QStringLiteral("普通项目信息"), right));
    // Index 1 is the right side with the two grids; it takes the extra width when the window
    // grows, while the class tree keeps about its own.
    split->setStretchFactor(1, 4);
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(split);

    connect(btnAdd, &QToolButton::clicked, this,
            [this] { guard([this] { ShowNorItemForm(QStringLiteral("add")); }); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { guard([this] { BtnEditClick(); }); });
    connect(DBGridWater, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnEditClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnSingleItem, &QToolButton::clicked, this,
            [this] { guard([this] { btnSingleItemClick(); }); });
    connect(btnPrintItem, &QToolButton::clicked, this,
            [this] { PrintMenu->popup(QCursor::pos()); });
    // A failed query while choosing a class is logged here and not passed on, because an exception
    // must not leave a slot into Qt's event handling.
    connect(tv, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* i) {
        try {
            tvChange(i);
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("choosing an item class"), e);
        }
    });
    // Opening another class can change the row while the items are still being loaded. m_hold
    // mutes this slot during that time, and the code that set it calls showModuleRows once
    // afterwards.
    connect(&logic.qryItem, &Dataset::rowChanged, this, [this] {
        if (!m_hold)
            guard([this] { logic.showModuleRows(); });
    });
}

void TFrmPub_NorItem::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    items::showActiveModules(ctx().branch(), PrintMenu);
    // With signals on, clearing and filling the tree could report a new current node and start
    // tvChange in the middle of the rebuild.
    tv->blockSignals(true);
    tv->clear();
    const QList<ItemClass> classes = activeItemClasses(ctx().branch());
    fillClassTree(tv, nullptr, classes, QString());
    tv->blockSignals(false);
    // No node is made current in the tree, so the first class is loaded by hand. Without classes,
    // code and name are null strings and the item query runs with that.
    logic.currentClass = classes.isEmpty() ? QString() : classes.first().code;
    logic.currentClassName = classes.isEmpty() ? QString() : classes.first().name;
    m_hold = true;
    logic.showItems(logic.currentClass);
    m_hold = false;
    logic.showModuleRows();
}

void TFrmPub_NorItem::tvChange(QTreeWidgetItem* item)
{
    // The tree reports a null item when it no longer has a current node; the items shown before
    // then stay.
    if (!item)
        return;
    logic.currentClassName = item->text(0);
    m_hold = true;
    // The node data is the bare class code, since fillClassTree was called with an empty suffix
    // for this window.
    logic.showItems(item->data(0, Qt::UserRole).toString());
    m_hold = false;
    logic.showModuleRows();
}

// The editor works on logic.qryItem itself, not on a copy, so the grid shows its changes. The
// module rows come from a separate query and depend on the ticks of the item, so they are read
// again after the editor returns.
void TFrmPub_NorItem::ShowNorItemForm(const QString& mode)
{
    TFrmPub_NorItemDetail editor(ctx(), logic.qryItem, mode, this);
    ctx().dialogs().exec(editor);
    logic.showModuleRows();
}

// Reached from the button and from a double click in the grid; with an empty list there is no row
// to edit and nothing opens.
void TFrmPub_NorItem::BtnEditClick()
{
    if (!logic.qryItem.isEmpty())
        ShowNorItemForm(QStringLiteral("mod"));
}

void TFrmPub_NorItem::BtnSaveClick()
{
    items::showReport(ctx(), this, QStringLiteral("NorItemBar"), QString());
}

// The report gets the code of the current item, or a null string when no row is current.
void TFrmPub_NorItem::btnSingleItemClick()
{
    items::showReport(ctx(), this, QStringLiteral("OneNorItemBar"),
                      logic.qryItem.row() >= 0 ? logic.qryItem.text(QStringLiteral("DishSN"))
                                               : QString());
}

void TFrmPub_NorItem::PrintModuleList(const QString& module)
{
    items::showReport(ctx(), this, QStringLiteral("Dish"), module);
}

// The base class closes first, then the datasets, which FormShow opens afresh the next time.
void TFrmPub_NorItem::FormClose()
{
    TFrmPub_UntRightMain::FormClose();
    logic.qryItem.close();
    logic.qryMokuanItem.close();
}

// ---- ingredients ----

TFrmCY_DishNum::TFrmCY_DishNum(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCY_DishNum"));
    setWindowTitle(QStringLiteral("项目配料设置"));
    resize(1024, 700);
    btnAdd = itemButton(this, QStringLiteral("btnAdd"), QStringLiteral("项目配料报表"));
    BtnExit = itemButton(this, QStringLiteral("BtnExit"), QStringLiteral("退出"));
    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->header()->hide();
    ItemGrid = venue::grid(this, QStringLiteral("ItemGrid"));
    ItemGrid->setDataset(&logic.qryItemDetail,
                         {{QStringLiteral("DishSN"), QStringLiteral("项目编码")},
                          {QStringLiteral("DishName"), QStringLiteral("项目名称")},
                          {QStringLiteral("pinyinma"), QStringLiteral("拼音码")},
                          {QStringLiteral("UnitID"), QStringLiteral("单位")},
                          {QStringLiteral("Chengben"), QStringLiteral("成本(配料成本＋营业成本)"),
                           GridColumn::Money, true, 4}});
    DatumGrid = venue::grid(this, QStringLiteral("DatumGrid"));
    DatumGrid->setDataset(
        &logic.qryDishDatum,
        {{QStringLiteral("GoodsID"), QStringLiteral("配料编码")},
         {QStringLiteral("GoodsName"), QStringLiteral("配料名称")},
         {QStringLiteral("MatchNum"), QStringLiteral("配置数量"), GridColumn::Money, true, 4},
         {QStringLiteral("KeyUnitName"), QStringLiteral("配料单位")}});
    ItemFrame = itemBox(this, QString(), ItemGrid);
    DatumFrame = itemBox(this, QString(), DatumGrid);
    // Moving off a recipe row posts it as "保存" does; a refused row keeps the grid on it.
    DatumGrid->setErrorHandler([this](const QString& m) { this->ctx().prompt().info(m); });
    // The poster can report a refusal only by throwing, whereas postPending returns it as text, so
    // the text is wrapped in a DbError. Without the throw the grid would take the row as posted
    // and move on.
    DatumGrid->setRowPoster([this] {
        if (const QString refused = logic.postPending(); !refused.isEmpty())
            throw DbError(refused);
    });

    m_binder = new FieldBinder(&logic.qryDishDatum, this);
    EdtGoodsName = new QLineEdit(this);
    EdtGoodsName->setObjectName(QStringLiteral("EdtGoodsName"));
    m_binder->bindText(EdtGoodsName, QStringLiteral("GoodsName"), 100);
    // The combo is filled and bound only in FormShow, because its entries come from the unit
    // conversions, which are not loaded yet at this point.
    cbUnit = new QComboBox(this);
    cbUnit->setObjectName(QStringLiteral("cbUnit"));
    EdtMatchNum = new QLineEdit(this);
    EdtMatchNum->setObjectName(QStringLiteral("EdtMatchNum"));
    // Four decimals, the same as the MatchNum column of the grid, so that both show the same
    // quantity.
    m_binder->bindMoney(EdtMatchNum, QStringLiteral("MatchNum"), 4);
    SpeedButton1 = itemButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("增加"));
    SpeedButton2 = itemButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("删除"));
    SpeedButton3 = itemButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("保存"));
    auto* side = new QFormLayout;
    side->addRow(QStringLiteral("配料名称"), EdtGoodsName);
    side->addRow(QStringLiteral("配料单位"), cbUnit);
    side->addRow(QStringLiteral("配料数量"), EdtMatchNum);
    side->addRow(SpeedButton1);
    side->addRow(SpeedButton2);
    side->addRow(SpeedButton3);

    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton3Click(); }); });
    connect(tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* i, QTreeWidgetItem* previous) {
                // Another class shows other items: a pending recipe row is posted first,
                // and a refused one keeps the class where it was.
                if (!postRecipeRow()) {
                    // Putting the old node back changes the current item again. With signals on,
                    // this slot would run a second time while the row is still pending, and the
                    // user would see the same refusal twice.
                    const QSignalBlocker quiet(tv);
                    tv->setCurrentItem(previous);
                    return;
                }
                // Only reached when nothing is pending any more, so tvChange may replace the items
                // and the recipe.
                try {
                    tvChange(i);
                } catch (const DbError& e) {
                    LogCaughtError(QStringLiteral("choosing an item class"), e);
                }
            });
    // m_itemRow holds the last row that was accepted. Say it is 2 and the user clicks row 5 with
    // an incomplete recipe row: the post is refused and setRow(2) goes back. That call changes the
    // row again, and m_returning makes the slot ignore it instead of posting and prompting once
    // more.
    connect(&logic.qryItemDetail, &Dataset::rowChanged, this, [this](int row) {
        if (m_returning)
            return;
        // Another item shows another recipe: the pending row of this one is posted first;
        // refused, the items grid goes back to its item.
        if (!postRecipeRow()) {
            m_returning = true;
            logic.qryItemDetail.setRow(m_itemRow);
            m_returning = false;
            return;
        }
        // Set only after the post went through, so a later refusal goes back to an item whose
        // recipe row was in order.
        m_itemRow = row;
        guard([this] {
            // The recipe is read before the caption, and both use the current row of the items,
            // which has already moved when this slot runs.
            logic.loadRecipe();
            captionRecipe();
        });
    });

    auto* bar = new QHBoxLayout;
    bar->addWidget(btnAdd);
    bar->addWidget(BtnExit);
    bar->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DatumFrame, 1);
    bottom->addLayout(side);
    auto* rightCol = new QVBoxLayout;
    rightCol->addWidget(ItemFrame, 1);
    rightCol->addLayout(bottom, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(itemBox(this, QStringLiteral("项目类别"), tv));
    body->addLayout(rightCol, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);
    layout->addWidget(new QLabel(
        QStringLiteral(
            ">> 前台销售结帐后自动减少出品部的配料库存，出品项目理论毛利＝配料数量×库存价/"
            "（1－配料的损耗率)"),
        this));
}

// The order matters: conversions are loaded first, then the combo is filled and bound, and the
// recipe rows that the combo follows are opened last.
void TFrmCY_DishNum::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    logic.openUnits();
    // The blank first entry has an empty KeyID and stands for a row without a conversion, which is
    // what addIngredient creates.
    CodeItems units{{QString(), QString()}};
    // A conversion from "box" to "bottle" with the number 12 is listed as "box 12.00 bottle" and
    // carries its KeyID as data. The three parts go into a single arg call, so a percent sign in a
    // unit name is not taken for a placeholder.
    for (int r = 0; r < logic.qryUnitTransform.rowCount(); ++r)
        units << CodeItem{
            QStringLiteral("%1 %2 %3")
                .arg(logic.qryUnitTransform.valueAt(r, QStringLiteral("LargeUnitName")).toString(),
                     Money::fromVariant(
                         logic.qryUnitTransform.valueAt(r, QStringLiteral("TransformNumber")))
                         .toString(2),
                     logic.qryUnitTransform.valueAt(r, QStringLiteral("SmallUnitName")).toString()),
            logic.qryUnitTransform.valueAt(r, QStringLiteral("KeyID")).toString()};
    fillCodeCombo(cbUnit, units);
    m_binder->bindCombo(cbUnit, QStringLiteral("KeyID"));
    tv->blockSignals(true);
    tv->clear();
    auto* root = new QTreeWidgetItem(tv);
    root->setText(0, QStringLiteral("普通消费项目"));
    // The root carries the bare "NOR" without a class code, by which tvChange knows that it has no
    // items of its own to load.
    root->setData(0, Qt::UserRole, QStringLiteral("NOR"));
    const QList<ItemClass> classes = activeItemClasses(ctx().branch());
    // The children carry code plus "NOR", which tvChange splits again; the suffix and that split
    // have to change together.
    fillClassTree(tv, root, classes, QStringLiteral("NOR"));
    tv->expandAll();
    tv->blockSignals(false);
    const QString first = classes.isEmpty() ? QString() : classes.first().code;
    ItemFrame->setTitle((classes.isEmpty() ? QString() : classes.first().name.trimmed()) +
                        QStringLiteral("下的消费项目清单"));
    // This also loads the recipe of the first item, so only the remembered row and the caption are
    // left to bring up to date.
    logic.showClassItems(first);
    // Read after the items are opened, since the signal slot goes back to this row when a recipe
    // row is refused.
    m_itemRow = logic.qryItemDetail.row();
    captionRecipe();
}

// True means that nothing is pending any more, whether a row was posted or there was none. On
// false the user has already seen the reason, so callers just stop and show nothing more.
bool TFrmCY_DishNum::postRecipeRow()
{
    const QString refused = logic.postPending();
    if (refused.isEmpty())
        return true;
    ctx().prompt().info(refused);
    return false;
}

// Without a current item the title is only the fixed text, because there is no row to read a name
// from.
void TFrmCY_DishNum::captionRecipe()
{
    DatumFrame->setTitle((logic.qryItemDetail.row() >= 0
                              ? logic.qryItemDetail.text(QStringLiteral("DishName")).trimmed()
                              : QString()) +
                         QStringLiteral("对应的配料清单"));
}

void TFrmCY_DishNum::tvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Set before the node is examined, so the root also changes the title although the item list
    // stays as it is.
    ItemFrame->setTitle(item->text(0).trimmed() + QStringLiteral("的项目清单"));
    const QString data = item->data(0, Qt::UserRole).toString();
    // Bare kinds are not classes and load nothing. The length test also protects the split below,
    // since chopped(3) requires at least three characters.
    if (data == u"NOR" || data == u"WAT" || data.size() < 3)
        return;
    // "01NOR" ends in "NOR", so the kind is "NOR" and chopped(3) leaves the class code "01". Data
    // with another ending changes nothing beyond the title.
    if (data.right(3) == u"NOR") {
        logic.currentKind = QStringLiteral("NOR");
        logic.showClassItems(data.chopped(3));
        // The row number belongs to the newly opened list; the one from the class before would
        // send a refused move to the wrong item.
        m_itemRow = logic.qryItemDetail.row();
        captionRecipe();
    }
}

void TFrmCY_DishNum::btnAddClick()
{
    items::showReport(ctx(), this, QStringLiteral("DishNum"), QString());
}

void TFrmCY_DishNum::SpeedButton1Click()
{
    // The new recipe row takes its ItemID from the current item, so without items there is nothing
    // it could belong to.
    if (logic.qryItemDetail.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先选中项目!"));
        return;
    }
    // The row added before is posted as "保存" would post it, or nothing is added.
    if (!postRecipeRow())
        return;
    // The pending row has been dealt with before the picker opens, so nobody chooses a good only
    // to be refused afterwards.
    TFrmCK_GoodsChoice picker(ctx(), this);
    picker.Mode = QStringLiteral("PL");
    ctx().dialogs().exec(picker);
    // An empty GoodsID means that no good was chosen, and the recipe stays as it is.
    if (picker.GoodsID.isEmpty())
        return;
    // addIngredient checks for a pending row itself as well; after the post above it normally
    // finds none, and the check matters for callers that did not post first.
    if (const QString refused = logic.addIngredient(picker.GoodsID); !refused.isEmpty())
        ctx().prompt().info(refused);
}

void TFrmCY_DishNum::SpeedButton2Click()
{
    ConfirmDelete(logic.qryDishDatum);
}

// Takes the conversion from the combo, not from the row as postPending does. A refusal comes back
// as two messages, the reason and the failure, and each gets its own prompt.
void TFrmCY_DishNum::SpeedButton3Click()
{
    for (const QString& m : logic.saveIngredient(cbUnit->currentData().toString()))
        ctx().prompt().info(m);
}

// Posting here first means that closeEvent, which close() triggers, finds nothing pending. After a
// refusal close() is not called, so the reason is shown once.
void TFrmCY_DishNum::BtnExitClick()
{
    if (postRecipeRow())
        close();
}

// Covers closing by the window frame, which does not pass through BtnExitClick. Ignoring the event
// keeps the window open with the refused row still in edit.
void TFrmCY_DishNum::closeEvent(QCloseEvent* event)
{
    if (!postRecipeRow()) {
        event->ignore();
        return;
    }
    TFrmPub_UntLogoForm::closeEvent(event);
}

void TFrmCY_DishNum::FormClose()
{
    logic.qryItemDetail.close();
    logic.qryDishDatum.close();
    TFrmPub_UntLogoForm::FormClose();
}

// ---- special prices ----

TFrmPub_PushItem::TFrmPub_PushItem(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmPub_PushItem"));
    setWindowTitle(QStringLiteral("特价项目"));
    resize(1200, 600);
    pgc->setTabText(0, QStringLiteral("特价出品"));
    DataGrid = venue::grid(TabSheet1, QStringLiteral("DataGrid"));
    DataGrid->setErrorHandler([this](const QString& m) { this->ctx().prompt().error(m); });
    // MokuanID has to stay the first column, because FormShow puts the module names into column 0
    // by index.
    QList<GridColumn> cols{
        {QStringLiteral("MokuanID"), QStringLiteral("营业场所"), GridColumn::Pick},
        {QStringLiteral("isUse"), QStringLiteral("启用"), GridColumn::Check, false},
        {QStringLiteral("ItemCode"), QStringLiteral("项目编码")},
        {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
        {QStringLiteral("UnitID"), QStringLiteral("单位")},
        {QStringLiteral("Price"), QStringLiteral("特价"), GridColumn::Money, false},
        {QStringLiteral("JzPrice"), QStringLiteral("加钟特价"), GridColumn::Money, false},
        {QStringLiteral("StartTime"), QStringLiteral("开始时间"), GridColumn::Text, false},
        {QStringLiteral("EndTime"), QStringLiteral("结束时间"), GridColumn::Text, false},
    };
    const char* days[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // The fields count from Sunday as 1 while the captions start on Monday: i = 0 gives Xq2 for
    // Monday, i = 5 gives Xq7 for Saturday and i = 6 gives Xq1 for Sunday.
    for (int i = 0; i < 7; ++i)
        cols << GridColumn{QStringLiteral("Xq%1").arg(i < 6 ? i + 2 : 1),
                           QString::fromUtf8(days[i]), GridColumn::Check, false};
    DataGrid->setDataset(&logic.qryPushItem, cols);
    // Leaving a row in the grid posts it through logic.post, the same call that the save button
    // and FormClose use.
    DataGrid->setRowPoster([this] { logic.post(); });
    auto* banner = new QLabel(
        QStringLiteral(
            "提醒:开始和结束时间的格式为HH:mm(时间采用24小时制),一个项目的开始和结束时间不能交叉"),
        TabSheet1);
    banner->setStyleSheet(QStringLiteral("color: #b00000; font-size: 15px;"));
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(banner);
    layout->addWidget(DataGrid, 1);
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

void TFrmPub_PushItem::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // The module column shows the module's name for its code.
    QList<GridColumn> cols = DataGrid->datasetModel()->columns();
    // cols is a copy, so the names only reach the grid through setColumns below. The rows are
    // opened after that and find the names in place.
    cols[0].items = logic.moduleNames();
    DataGrid->datasetModel()->setColumns(cols);
    logic.open();
}

void TFrmPub_PushItem::btnAddClick()
{
    const items::ChosenItem item = items::chooseItem(ctx(), this, QStringLiteral("Public"));
    // An empty id means that the chooser returned no item; nothing is added then.
    if (item.id.isEmpty())
        return;
    logic.add(item.module, item.id, item.name, item.typeFlag, item.unit);
}

void TFrmPub_PushItem::btnDelClick()
{
    ConfirmDelete(logic.qryPushItem);
}

void TFrmPub_PushItem::BtnSaveClick()
{
    // With no edit in progress there is nothing to post, and the button stays silent instead of
    // reporting a save.
    if (!logic.qryPushItem.isEditing())
        return;
    try {
        logic.post();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a special price"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmPub_PushItem::FormClose()
{
    TFrmPub_UntRightMain::FormClose();
    // An edit still open is posted while the window closes. A failure is logged and shown but does
    // not stop the closing; catching it here also makes sure that the dataset is closed below.
    try {
        logic.post();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a special price on close"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
    }
    logic.qryPushItem.close();
}

// ---- timed-price items ----

TFrmQp_ItemDetail::TFrmQp_ItemDetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmQp_ItemDetail"));
    setWindowTitle(QStringLiteral("计时计价项目设置"));
    pgc->setTabText(0, QStringLiteral("计时计价项目设置"));
    DBGridEh3 = venue::grid(TabSheet1, QStringLiteral("DBGridEh3"));
    DBGridEh3->setDataset(&logic.qryItem,
                          {{QStringLiteral("DishSN"), QStringLiteral("项目编码")},
                           {QStringLiteral("DishName"), QStringLiteral("项目名称")}});
    // One binder per dataset: m_item for the item itself, m_qp for how it is charged, m_last for
    // the minimum, maximum and remainder rules. A field has to be bound through the binder whose
    // dataset has the column.
    m_item = new FieldBinder(&logic.qryItem, this);
    m_qp = new FieldBinder(&logic.qryInQP, this);
    m_last = new FieldBinder(&logic.qryItemLastTime, this);

    auto* itemFrame = new QGroupBox(QStringLiteral("项目信息"), TabSheet1);
    auto* f = new QFormLayout(itemFrame);
    EdtDishSN = new QLineEdit(itemFrame);
    EdtDishSN->setObjectName(QStringLiteral("EdtDishSN"));
    m_item->bindText(EdtDishSN, QStringLiteral("DishSN"), 16);
    EdtDishName = new QLineEdit(itemFrame);
    EdtDishName->setObjectName(QStringLiteral("EdtDishName"));
    m_item->bindText(EdtDishName, QStringLiteral("DishName"), 100);
    auto* stop = new QCheckBox(QStringLiteral("是否被停用"), itemFrame);
    stop->setObjectName(QStringLiteral("dbisStop"));
    m_item->bindCheck(stop, QStringLiteral("isStop"));
    f->addRow(QStringLiteral("项目编码"), EdtDishSN);
    f->addRow(QStringLiteral("项目名称"), EdtDishName);
    f->addRow(stop);
    rgMode = new RadioGroup(
        QStringLiteral("计费方式"),
        {{QStringLiteral("按小时计费，但每个小时的单价是固定的"), QStringLiteral("s")},
         {QStringLiteral("按小时计费，但每个小时的单价是不固定的"), QStringLiteral("m")},
         {QStringLiteral("按时间段计费，但每个时间段的单价是不固定的"), QStringLiteral("t")}},
        itemFrame);
    rgMode->setObjectName(QStringLiteral("rgMode"));
    // The radio group stores s, m or t in isPriceByUnit. In that order the values match the boxes
    // numbered 1 to 3 on the right: fixed hourly price, hour bands and time bands.
    m_qp->bindRadio(rgMode, QStringLiteral("isPriceByUnit"));
    f->addRow(rgMode);
    struct Box {
        const char* name;
        const char* field;
        const char* caption;
    };
    // Name, field and caption of each flag stand in one entry, so another flag on the qryInQP row
    // needs just one more entry here.
    for (const Box& b :
         {Box{"dbisServerMoney", "isServerMoney", "结帐时是否按服务费率收取服务费"},
          Box{"dbisGifts", "isGifts", "结帐时是否参与赠劵折扣"},
          Box{"dbisJoinLowerXF", "isJoinLowerXF", "是否参与房间的最低消费"},
          Box{"dbisJiFen", "isJiFen", "是否参与积分"}, Box{"dbIsAgio", "IsAgio", "是否折扣"}}) {
        auto* c = new QCheckBox(QString::fromUtf8(b.caption), itemFrame);
        c->setObjectName(QString::fromLatin1(b.name));
        m_qp->bindCheck(c, QString::fromLatin1(b.field));
        f->addRow(c);
    }
    auto* rate = new QLineEdit(itemFrame);
    rate->setObjectName(QStringLiteral("EdtAgioRate"));
    // The rates are fractions of 1, not percentages: 0.85 means 85 percent. Four decimals leave
    // room for values such as 0.8575.
    m_qp->bindMoney(rate, QStringLiteral("AgioRate"), 4);
    auto* low = new QLineEdit(itemFrame);
    low->setObjectName(QStringLiteral("EdtLowerAgioRate"));
    m_qp->bindMoney(low, QStringLiteral("LowerAgioRate"), 4);
    f->addRow(QStringLiteral("缺省折扣率(<=1)"), rate);
    f->addRow(QStringLiteral("最低折扣率(<=1)"), low);
    auto* subject = new QLineEdit(itemFrame);
    subject->setObjectName(QStringLiteral("EdtReportTypeName"));
    // Read-only because the name belongs to a ReportTypeID that is not shown; btnHtKeMuClick
    // changes both together, while typing would change the name alone.
    subject->setReadOnly(true);
    m_qp->bindText(subject, QStringLiteral("ReportTypeName"));
    btnHtKeMu = itemButton(itemFrame, QStringLiteral("btnHtKeMu"), QStringLiteral("..."));
    auto* subjRow = new QHBoxLayout;
    subjRow->addWidget(subject);
    subjRow->addWidget(btnHtKeMu);
    f->addRow(QStringLiteral("记帐科目"), subjRow);

    auto* priceFrame = new QWidget(TabSheet1);
    auto* pl = new QVBoxLayout(priceFrame);
    auto* g1 = new QGroupBox(QStringLiteral("1：按小时计费，但每个小时的单价是固定的"), priceFrame);
    auto* g1l = new QHBoxLayout(g1);
    auto* hourly = new QLineEdit(g1);
    hourly->setObjectName(QStringLiteral("EdtPrice"));
    m_qp->bindMoney(hourly, QStringLiteral("Price"));
    g1l->addWidget(new QLabel(QStringLiteral("每小时"), g1));
    g1l->addWidget(hourly);
    g1l->addWidget(new QLabel(QStringLiteral("元"), g1));
    g1l->addStretch();
    pl->addWidget(g1);
    // Builds one box with a band grid and its add, save and delete buttons, and stores the grid in
    // the member passed by reference. The buttons are numbered from firstButton on, so 4 gives
    // fcShapeBtn4 to fcShapeBtn6, and fcShapeBtnClick derives the table and the action from that
    // number.
    auto bandBox = [this, priceFrame](const QString& title, DbGrid*& grid, const QString& gridName,
                                      Dataset* ds, QList<GridColumn> cols, int firstButton,
                                      const QString& note) {
        auto* g = new QGroupBox(title, priceFrame);
        grid = venue::grid(g, gridName);
        grid->setErrorHandler([this](const QString& m) { this->ctx().prompt().error(m); });
        grid->setDataset(ds, cols);
        grid->setMinimumHeight(120);
        auto* buttons = new QVBoxLayout;
        const char* captions[] = {"新增", "保存", "删除"};
        for (int i = 0; i < 3; ++i) {
            auto* b = itemButton(g, QStringLiteral("fcShapeBtn%1").arg(firstButton + i),
                                 QString::fromUtf8(captions[i]));
            // Each button needs its own number, captured by value, since the loop variable no
            // longer exists when the click arrives.
            const int n = firstButton + i;
            connect(b, &QPushButton::clicked, this,
                    [this, n] { guard([this, n] { fcShapeBtnClick(n); }); });
            buttons->addWidget(b);
        }
        auto* gl = new QGridLayout(g);
        gl->addWidget(grid, 0, 0);
        gl->addLayout(buttons, 0, 1);
        auto* label = new QLabel(note, g);
        label->setWordWrap(true);
        gl->addWidget(label, 1, 0, 1, 2);
        return g;
    };
    // The hour bands use the numbers 4 to 6 although they stand above the time bands, which have 1
    // to 3; fcShapeBtnClick depends on this split.
    pl->addWidget(bandBox(
        QStringLiteral("2：按小时计费，但每个小时的单价是不固定的"), HourGrid,
        QStringLiteral("HourGrid"), &logic.qryPriceOfHour,
        {{QStringLiteral("StartHour"), QStringLiteral("开始小时数"), GridColumn::Integer, false},
         {QStringLiteral("EndHour"), QStringLiteral("结束小时数"), GridColumn::Integer, false},
         {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money, false}},
        4,
        QStringLiteral(
            "开始小时数从0开始，第2、3、4、5、。。。条记录的开始小数数是上一条记录的结束小时数")));
    pl->addWidget(
        bandBox(QStringLiteral("3：按时间段计费，但每个时间段的单价是不固定的"), TimeGrid,
                QStringLiteral("TimeGrid"), &logic.qryPriceOfTime,
                {{QStringLiteral("StartTime"), QStringLiteral("开始时间"), GridColumn::Text, false},
                 {QStringLiteral("EndTime"), QStringLiteral("结束时间"), GridColumn::Text, false},
                 {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money, false}},
                1,
                QStringLiteral("a: 时间格式HH:mm ，采用24小时制\nb: 开始时间从0开始，第2、3、4、5 "
                               "。。。条记录的开始时间是上一条记录的结束时间")));
    auto* g4 = new QGroupBox(QStringLiteral("4：最低时长、最高时长和余时处理"), priceFrame);
    auto* g4l = new QGridLayout(g4);
    int row = 0;
    // Lays out one line with check box, number field and closing text, then moves row on. The
    // object names come from the columns: "GiveMinuteFlg" and "GiveMinute" give "dbGiveMinuteFlg"
    // and "EdtGiveMinute". Capturing by reference is fine because the lambda is only called inside
    // this constructor.
    auto flagRow = [&](const char* flag, const char* flagCaption, const char* num,
                       const char* after) {
        auto* c = new QCheckBox(QString::fromUtf8(flagCaption), g4);
        c->setObjectName(QStringLiteral("db") + QString::fromLatin1(flag));
        m_last->bindCheck(c, QString::fromLatin1(flag));
        auto* e = new QLineEdit(g4);
        e->setObjectName(QStringLiteral("Edt") + QString::fromLatin1(num));
        m_last->bindInteger(e, QString::fromLatin1(num));
        g4l->addWidget(c, row, 0);
        g4l->addWidget(e, row, 1);
        g4l->addWidget(new QLabel(QString::fromUtf8(after), g4), row++, 2);
    };
    flagRow("isLowerHourByTime", "项目计时消费，最低消费时间数", "LowerHourByTime",
            "小时,计时小于它时，按此值计算");
    flagRow("isHighHourByTime", "项目计时消费，最高消费时间数", "HighHourByTime",
            "小时,计时大于它时，按此值计算");
    flagRow("GiveMinuteFlg", "计时开始时间向后推迟", "GiveMinute",
            "分钟后开始计时计价,相当于赠送给客人的分钟数");
    auto* rest =
        new RadioGroup(QStringLiteral("余时部分的计算方式"),
                       {{QStringLiteral("按实际时间计算（精确到分钟）"), QStringLiteral("0")},
                        {QStringLiteral("不足1小时部分增送给客人"), QStringLiteral("1")},
                        {QStringLiteral("不足1小时部分计作1小时"), QStringLiteral("2")},
                        {QStringLiteral("按以下选项计算余时部分"), QStringLiteral("3")}},
                       g4, 2);
    rest->setObjectName(QStringLiteral("rgCalMinuteMode"));
    // Value 3 refers to the options in the lines below it; the other three values describe a
    // complete rule by themselves.
    m_last->bindRadio(rest, QStringLiteral("isCalMinuteMode"));
    g4l->addWidget(rest, row++, 0, 1, 3);
    // As the captions put it, with CalMinute_10 = 10, CalMinute_20 = 10, CalMinute_21 = 30 and
    // CalMinute_30 = 30, a rest of 10 minutes is dropped, 11 to 30 count as half an hour and 31 or
    // more as a full hour.
    flagRow("CalMinuteFlg_1", "不足1小时但小于等于", "CalMinute_10", "分钟的余时部分舍去");
    flagRow("CalMinuteFlg_2", "不足1小时但超过", "CalMinute_20", "分钟而小于等于");
    // The upper limit of the half-hour rule has no check box of its own, so flagRow does not fit.
    // The field goes by hand into column 1, right below the lower limit, and row is moved on in
    // the same way.
    auto* e21 = new QLineEdit(g4);
    e21->setObjectName(QStringLiteral("EdtCalMinute_21"));
    m_last->bindInteger(e21, QStringLiteral("CalMinute_21"));
    g4l->addWidget(e21, row, 1);
    g4l->addWidget(new QLabel(QStringLiteral("分钟的余时部分计作半小时"), g4), row++, 2);
    flagRow("CalMinuteFlg_3", "不足1小时但超过", "CalMinute_30", "分钟的余时部分计作1小时");
    pl->addWidget(g4);

    auto* split = new QSplitter(TabSheet1);
    split->addWidget(DBGridEh3);
    split->addWidget(itemFrame);
    split->addWidget(priceFrame);
    // Index 2 is the price side, the widest of the three parts, which gets the extra width.
    split->setStretchFactor(2, 2);
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(split);

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnHtKeMu, &QPushButton::clicked, this,
            [this] { guard([this] { btnHtKeMuClick(); }); });
    // A row in the Insert state is skipped, so the dependent rows are loaded only when the current
    // item is not a new one still being entered.
    connect(&logic.qryItem, &Dataset::rowChanged, this, [this] {
        if (logic.qryItem.state() != Dataset::State::Insert)
            guard([this] { logic.LoadTimedItemRows(); });
    });
}

void TFrmQp_ItemDetail::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.open();
}

void TFrmQp_ItemDetail::btnAddClick()
{
    logic.addItem();
}

// Asks before deleting and shows whatever message deleteItem returns, so the logic decides the
// text for success and failure alike.
void TFrmQp_ItemDetail::btnDelClick()
{
    if (logic.qryItem.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    ctx().prompt().info(logic.deleteItem());
}

// Hands over the code and name as they stand in the edit fields; the message shown is the result
// that save returns.
void TFrmQp_ItemDetail::BtnSaveClick()
{
    ctx().prompt().info(logic.save(EdtDishSN->text(), EdtDishName->text()));
}

// The number holds both table and action: 1 to 3 are add, save and delete for time bands, 4 to 6
// the same for hour bands. Button 5, for example, is above 3, so it picks the hour bands and posts
// them.
void TFrmQp_ItemDetail::fcShapeBtnClick(int n)
{
    Dataset& bands = n <= 3 ? logic.qryPriceOfTime : logic.qryPriceOfHour;
    switch (n) {
    case 1:
        logic.addTimeBand();
        break;
    case 4:
        logic.addHourBand();
        break;
    case 2:
    case 5:
        // Without an edit in progress there is nothing to post, and no message appears.
        if (!bands.isEditing())
            break;
        try {
            bands.post();
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("saving a price band"), e);
            ctx().prompt().info(QStringLiteral("先点击新增按钮,再输入!"));
            break;
        }
        ctx().prompt().info(QStringLiteral("保存成功!"));
        break;
    // Buttons 3 and 6 end up here and remove the current band of the table chosen above; an empty
    // table is left alone.
    default:
        if (!bands.isEmpty())
            bands.remove();
    }
}

// Both id and name must come back and there must be a charging row to write to; otherwise the
// subject stays as it was. The row is only put into edit here, and posting it is left to a later
// step.
void TFrmQp_ItemDetail::btnHtKeMuClick()
{
    const auto [id, name] = items::chooseReportSubject(ctx(), this);
    if (id.isEmpty() || name.isEmpty() || logic.qryInQP.row() < 0)
        return;
    logic.qryInQP.edit();
    logic.qryInQP.setValue(QStringLiteral("ReportTypeID"), id);
    logic.qryInQP.setValue(QStringLiteral("ReportTypeName"), name);
}

void TFrmQp_ItemDetail::FormClose()
{
    TFrmPub_UntRightMain::FormClose();
    for (Dataset* ds :
         {&logic.qryItem, &logic.qryPriceOfHour, &logic.qryPriceOfTime, &logic.qryItemLastTime})
        ds->close();
}

} // namespace korvane
