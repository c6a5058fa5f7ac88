/*
 * Builds the back-office windows for goods types, the goods list, a single goods record, and
 * warehouses with their units, unit conversions and provider types. Constructors lay out the
 * widgets, tie edit fields to dataset columns through a FieldBinder and connect the buttons, while
 * FormShow loads the rows. A tree node carries a code: picking one moves a dataset to that row or
 * opens the goods of that type, and the bound fields are then refreshed. Business rules sit in the
 * logic objects, which refuse by throwing Refused or by returning a text that the window shows.
 * The goods list hands its dataset to the goods editor, so editing starts on the row that is
 * current in the list.
 */
#include "GoodsWindows.h"

#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"
#include "ui/GridPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

using warehouse::Refused;

namespace {

// The parent owns the returned widget under Qt's rules, so callers keep a plain pointer and do not
// delete it. The same holds for button and tree below.
QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QTreeWidget* tree(QWidget* parent, const QString& name, const QString& header)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setHeaderLabel(header);
    t->setMinimumWidth(240);
    return t;
}

// Gives an empty string when the login query is closed, so callers must accept a hotel code that
// is empty.
QString loginHotel(AppContext& ctx)
{
    Dataset& login = ctx.pubDm().qryLogin;
    return login.isOpen() ? login.text(QStringLiteral("HotelID")) : QString();
}

// Runs a save or delete and tells the operator a refusal, a failure or success.
template <class F> bool tell(AppContext& ctx, const QString& what, const QString& failed, F&& f)
{
    // A refusal carries its own text for the operator. A database error is logged with its detail
    // and shown as the caller's general text instead. Other exceptions pass through to whoever
    // called.
    try {
        f();
        return true;
    } catch (const Refused& e) {
        ctx.prompt().info(e.message());
    } catch (const DbError& e) {
        LogCaughtError(what, e);
        ctx.prompt().info(failed);
    }
    // Reached only after a caught exception. The result says whether the action ran through
    // without throwing, not what it returned, so a caller that needs the action's own result has
    // to capture it in a variable.
    return false;
}

} // namespace

// ---- goods types

TFrmCK_GoodsType::TFrmCK_GoodsType(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCK_GoodsType"));
    setWindowTitle(QStringLiteral("货品类别"));
    pgc->setTabText(0, QStringLiteral("货品类别定义"));
    // A type can be added at the top or below another one, so the inherited single add button
    // gives way to two buttons.
    btnAdd->hide();
    btnAddParent = addToolButton(QStringLiteral("btnAddParent"), QStringLiteral("新增父类"));
    btnAddChild = addToolButton(QStringLiteral("btnAddChild"), QStringLiteral("新增子类"));
    auto* layout = new QHBoxLayout(TabSheet1);
    Tv = tree(TabSheet1, QStringLiteral("Tv"), QStringLiteral("货品类别"));
    layout->addWidget(Tv, 1);
    auto* right = new QWidget(TabSheet1);
    auto* form = new QFormLayout(right);
    EdtGoodsTypeID = edit(right, QStringLiteral("EdtGoodsTypeID"), true);
    EdtGoodsTypeName = edit(right, QStringLiteral("EdtGoodsTypeName"));
    EdtHpHlpCode = edit(right, QStringLiteral("EdtHpHlpCode"));
    EdtTypeFlag = new QCheckBox(QStringLiteral("是否是前台库存类项目类别"), right);
    EdtTypeFlag->setObjectName(QStringLiteral("EdtTypeFlag"));
    form->addRow(QStringLiteral("货品类别编码"), EdtGoodsTypeID);
    form->addRow(QStringLiteral("货品类别名称"), EdtGoodsTypeName);
    form->addRow(QStringLiteral("货品类别助记码"), EdtHpHlpCode);
    form->addRow(QString(), EdtTypeFlag);
    auto* memo = new QLabel(QStringLiteral("说明:\n1. 货品类别最多四级;\n2. 类别编码由系统生成;\n"
                                           "3. 助记码不能重复。"),
                            right);
    memo->setObjectName(QStringLiteral("Memo"));
    form->addRow(memo);
    layout->addWidget(right, 1);

    // The binder is tied to one dataset and shows that dataset's current row. Code that moves or
    // changes qryType has to call refresh afterwards, or the boxes keep showing the earlier row.
    m_binder = new FieldBinder(&qryType, this);
    m_binder->bindText(EdtGoodsTypeID, QStringLiteral("GoodsTypeID"));
    m_binder->bindText(EdtGoodsTypeName, QStringLiteral("GoodsTypeName"), 50);
    m_binder->bindText(EdtHpHlpCode, QStringLiteral("HpHlpCode"), 20);
    // This box passes its own pair of values, YJL and CK. The other check boxes here leave the
    // values to bindCheck's defaults.
    m_binder->bindCheck(EdtTypeFlag, QStringLiteral("TypeFlag"), QStringLiteral("YJL"),
                        QStringLiteral("CK"));

    connect(Tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([&] { TvChange(item); }); });
    connect(btnAddParent, &QToolButton::clicked, this,
            [this] { guard([this] { btnAddParentClick(); }); });
    connect(btnAddChild, &QToolButton::clicked, this,
            [this] { guard([this] { btnAddChildClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
}

// The rows are opened before the tree is filled, because node selection and showFlagBox both read
// qryType.
void TFrmCK_GoodsType::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.openTypes(qryType);
    LoadGoodsTypeTree();
}

void TFrmCK_GoodsType::LoadGoodsTypeTree()
{
    fillGoodsTypeTree(Tv, logic.LoadGoodsTypeTree(true));
    Tv->expandAll();
    showFlagBox();
}

// Shows the flag only when the current row's code begins with 0000: for a code such as 000001 the
// box appears, for 0101 it is hidden. Since it reads the current row, it has to run again after
// each move or append.
void TFrmCK_GoodsType::showFlagBox()
{
    EdtTypeFlag->setVisible(!qryType.isEmpty() &&
                            qryType.text(QStringLiteral("GoodsTypeID")).startsWith(u"0000"));
}

// Qt also reports a change to no item, for instance when the tree is emptied, so a null item is
// ignored. For a real node, unsaved edits are dropped before the dataset moves to the row whose
// code the node carries.
void TFrmCK_GoodsType::TvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (qryType.isEditing())
        qryType.cancel();
    qryType.locate(QStringLiteral("GoodsTypeID"), item->data(0, Qt::UserRole));
    m_binder->refresh();
    showFlagBox();
}

// Starts a new type row under the given parent code; nothing is stored until BtnSaveClick. An edit
// in progress is cancelled first, so there is at most one pending row. If the logic refuses the
// parent, its message is shown and the method ends before the fields are refreshed or focused.
void TFrmCK_GoodsType::addType(const QString& parent)
{
    if (qryType.isEditing())
        qryType.cancel();
    try {
        logic.appendType(qryType, parent);
    } catch (const Refused& e) {
        ctx().prompt().info(e.message());
        return;
    }
    m_binder->refresh();
    showFlagBox();
    EdtGoodsTypeName->setFocus();
}

void TFrmCK_GoodsType::btnAddParentClick()
{
    // An empty code means that the new type has no parent.
    addType(QString());
}

void TFrmCK_GoodsType::btnAddChildClick()
{
    QTreeWidgetItem* item = Tv->currentItem();
    if (!item) {
        ctx().prompt().info(QStringLiteral("请先选择一个货品类别!"));
        return;
    }
    addType(item->data(0, Qt::UserRole).toString());
}

void TFrmCK_GoodsType::BtnSaveClick()
{
    if (qryType.isEmpty())
        return;
    if (tell(ctx(), QStringLiteral("saving a goods type"), QStringLiteral("保存失败!"),
             [this] { logic.saveType(qryType); })) {
        // The code is taken before the tree is rebuilt, since a selection change during the
        // rebuild would move qryType through TvChange. The locate afterwards puts the dataset back
        // on the saved row.
        const QString code = qryType.text(QStringLiteral("GoodsTypeID"));
        LoadGoodsTypeTree();
        qryType.locate(QStringLiteral("GoodsTypeID"), code);
        ctx().prompt().info(QStringLiteral("保存成功!"));
    }
}

void TFrmCK_GoodsType::btnDelClick()
{
    // A row still in the Insert state has not been stored yet, so there is nothing to delete for
    // it.
    if (qryType.isEmpty() || qryType.state() == Dataset::State::Insert)
        return;
    const QString code = qryType.text(QStringLiteral("GoodsTypeID"));
    // The check comes before the question, so the operator is not asked to confirm a delete that
    // would be refused. An empty text means that no objection was found.
    const QString refusal = logic.typeDeleteRefusal(code);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("删除该类别会删除该类别下的货品,您真的要删除吗?"),
                            Prompt::Icon::Question))
        return;
    logic.deleteType(code);
    // The rows are queried again and the tree rebuilt from the logic, so both reflect what the
    // delete left behind, including any effect beyond the one row.
    logic.openTypes(qryType);
    LoadGoodsTypeTree();
}

// ---- goods list

TFrmCK_GoodsDefine::TFrmCK_GoodsDefine(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryGoods(ctx.ckDm().qryGoods), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCK_GoodsDefine"));
    setWindowTitle(QStringLiteral("货品定义"));
    pgc->setTabText(0, QStringLiteral("货品定义管理"));
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    auto* layout = new QHBoxLayout(TabSheet1);
    Tv = tree(TabSheet1, QStringLiteral("Tv"), QStringLiteral("货品类别"));
    layout->addWidget(Tv, 1);
    auto* right = new QVBoxLayout;
    auto* filters = new QHBoxLayout;
    EdtCode = edit(TabSheet1, QStringLiteral("EdtCode"));
    EdtName = edit(TabSheet1, QStringLiteral("EdtName"));
    filters->addWidget(new QLabel(QStringLiteral("编码"), TabSheet1));
    filters->addWidget(EdtCode);
    filters->addWidget(new QLabel(QStringLiteral("名称"), TabSheet1));
    filters->addWidget(EdtName);
    filters->addStretch();
    right->addLayout(filters);
    // The grid shows qryGoods directly, so opening another type on that dataset changes what the
    // grid lists without setting the columns again.
    GoodsGrid = new DbGrid(TabSheet1);
    GoodsGrid->setObjectName(QStringLiteral("GoodsGrid"));
    GoodsGrid->setDataset(
        &qryGoods,
        {{QStringLiteral("GoodsID"), QStringLiteral("货品编号")},
         {QStringLiteral("GoodsName"), QStringLiteral("品名规格")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("pinyinma"), QStringLiteral("拼音码")},
         {QStringLiteral("Price"), QStringLiteral("参考售价"), GridColumn::Money},
         {QStringLiteral("ChengBen"), QStringLiteral("参考进价"), GridColumn::Money},
         {QStringLiteral("HighPrice"), QStringLiteral("最高采购价"), GridColumn::Money},
         {QStringLiteral("LowerPrice"), QStringLiteral("最低采购价"), GridColumn::Money}});
    right->addWidget(GoodsGrid, 1);
    layout->addLayout(right, 3);

    connect(Tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([&] { TvChange(item); }); });
    // The filter runs on each keystroke. It works on rows already loaded and sends no new query.
    connect(EdtCode, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(EdtName, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnExport, &QToolButton::clicked, this,
            [this] { guard([this] { ExportGrid(GoodsGrid); }); });
    // The constructor parameter named ctx hides the member function of the same name, so the call
    // inside the lambda goes through this.
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        guard([this] { PrintGridWithTitle(this->ctx(), GoodsGrid, QStringLiteral("货品明细表")); });
    });
    connect(GoodsGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { btnEditClick(); }); });
}

void TFrmCK_GoodsDefine::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    LoadGoodsTypeTree();
}

void TFrmCK_GoodsDefine::LoadGoodsTypeTree()
{
    fillGoodsTypeTree(Tv, logic.LoadGoodsTypeTree(false));
    // The list starts on the last node the load added.
    QTreeWidgetItem* last =
        Tv->topLevelItemCount() ? Tv->topLevelItem(Tv->topLevelItemCount() - 1) : nullptr;
    // Walks from the last top-level node down through the last child at each level. With top nodes
    // A and B, where B has children B1 and B2 and B2 has none, it stops on B2. An empty tree
    // leaves the pointer null.
    while (last && last->childCount())
        last = last->child(last->childCount() - 1);
    m_type = last ? last->data(0, Qt::UserRole).toString() : QString();
    // Without a type there is nothing to list, so the dataset is closed. The filter and button
    // code below therefore test isOpen before they read rows.
    if (m_type.isEmpty())
        qryGoods.close();
    else
        logic.openGoods(qryGoods, m_type);
    applyFilter();
}

// Remembers the type in m_type as well as opening its goods, because ShowGoodsInfoFrom needs it to
// open the dataset when it is closed.
void TFrmCK_GoodsDefine::TvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    m_type = item->data(0, Qt::UserRole).toString();
    logic.openGoods(qryGoods, m_type);
    applyFilter();
}

// Returns the row numbers where the code contains the text of EdtCode and the name contains the
// text of EdtName. Both must match, upper and lower case count as different, and an empty box
// matches any row. With 01 as code and nothing as name, goods 1013 stays and 2200 goes.
QList<int> TFrmCK_GoodsDefine::visibleRows() const
{
    QList<int> rows;
    if (!qryGoods.isOpen())
        return rows;
    for (int r = 0; r < qryGoods.rowCount(); ++r)
        if (qryGoods.valueAt(r, QStringLiteral("GoodsID")).toString().contains(EdtCode->text()) &&
            qryGoods.valueAt(r, QStringLiteral("GoodsName")).toString().contains(EdtName->text()))
            rows << r;
    return rows;
}

// Hides rows in the grid only; the dataset keeps them, so code that steps through qryGoods still
// meets the hidden ones. Hiding goes by row number, which is why this must run again after rows
// are loaded, added or removed.
void TFrmCK_GoodsDefine::applyFilter()
{
    const QList<int> shown = visibleRows();
    for (int r = 0; r < (qryGoods.isOpen() ? qryGoods.rowCount() : 0); ++r)
        GoodsGrid->setRowHidden(r, !shown.contains(r));
}

void TFrmCK_GoodsDefine::ShowGoodsInfoFrom(const QString& mode)
{
    // The dataset can be closed when no type was found. The editor reads its state and appends to
    // it, so it is opened first.
    if (!qryGoods.isOpen())
        logic.openGoods(qryGoods, m_type);
    TFrmCK_GoodsDefineDetail editor(ctx(), qryGoods, this);
    // Mode has to be set before the dialog is shown, because the editor's FormShow reads it to
    // decide whether to append a new row. Only the value add does that; with mod the editor stays
    // on the current row.
    editor.Mode = mode;
    ctx().dialogs().exec(editor);
    // The editor can add, rename or delete goods, so which rows match the filter is worked out
    // again.
    applyFilter();
}

void TFrmCK_GoodsDefine::btnAddClick()
{
    ShowGoodsInfoFrom(QStringLiteral("add"));
}

void TFrmCK_GoodsDefine::btnEditClick()
{
    // Double-clicking the grid also ends up here, so an empty or closed list must be harmless.
    if (qryGoods.isOpen() && !qryGoods.isEmpty())
        ShowGoodsInfoFrom(QStringLiteral("mod"));
}

void TFrmCK_GoodsDefine::btnDelClick()
{
    if (!qryGoods.isOpen() || qryGoods.isEmpty())
        return;
    // The code is copied out first, as it is needed after the question and in the delete. The
    // stock figure in RealNumber goes to the logic together with it, so the refusal can depend on
    // what is still in stock.
    const QString code = qryGoods.text(QStringLiteral("GoodsID"));
    const QString refusal =
        logic.goodsDeleteRefusal(code, qryGoods.money(QStringLiteral("RealNumber")), false);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("真的要删除该物品吗?"), Prompt::Icon::Warning))
        return;
    // There are three outcomes. An exception is reported by tell, a false result gets its own
    // message below, and true leads on to removing the row. The flag is captured by reference
    // because tell itself returns only whether the call threw.
    bool deleted = false;
    if (!tell(ctx(), QStringLiteral("deleting a goods"), QStringLiteral("删除失败!"),
              [&] { deleted = logic.deleteGoods(code, true); }))
        return;
    if (!deleted) {
        ctx().prompt().info(QStringLiteral("删除失败!"));
        return;
    }
    // The list is not queried again; the deleted row is dropped from the loaded rows. Later rows
    // may then change their numbers, so the filter has to be applied afresh.
    qryGoods.forgetCurrentRow();
    applyFilter();
    ctx().prompt().info(QStringLiteral("删除成功!"));
}

// ---- goods editor

TFrmCK_GoodsDefineDetail::TFrmCK_GoodsDefineDetail(AppContext& ctx, Dataset& goods, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryGoods(goods), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCK_GoodsDefineDetail"));
    setWindowTitle(QStringLiteral("货品信息"));
    pgc->setTabText(0, QStringLiteral("基本信息"));
    auto* grid = new QGridLayout(TabSheet1);
    EdtGoodsID = edit(TabSheet1, QStringLiteral("EdtGoodsID"));
    EdtGoodsName = edit(TabSheet1, QStringLiteral("EdtGoodsName"));
    EdtGoodsTypeName = edit(TabSheet1, QStringLiteral("EdtGoodsTypeName"), true);
    BtnGoodsType = button(TabSheet1, QStringLiteral("BtnGoodsType"), QStringLiteral("..."));
    EdtInUnitID = new QComboBox(TabSheet1);
    EdtInUnitID->setObjectName(QStringLiteral("EdtInUnitID"));
    EdtUnitID = new QComboBox(TabSheet1);
    EdtUnitID->setObjectName(QStringLiteral("EdtUnitID"));
    EdtInToKcBL = edit(TabSheet1, QStringLiteral("EdtInToKcBL"));
    Edtpinyinma = edit(TabSheet1, QStringLiteral("Edtpinyinma"));
    BtnPinyin = button(TabSheet1, QStringLiteral("BtnPinyin"), QStringLiteral("生成拼音码"));
    EdtPrice = edit(TabSheet1, QStringLiteral("EdtPrice"));
    EdtChengBen = edit(TabSheet1, QStringLiteral("EdtChengBen"));
    EdtLowerNumber = edit(TabSheet1, QStringLiteral("EdtLowerNumber"));
    EdtHighNumber = edit(TabSheet1, QStringLiteral("EdtHighNumber"));
    EdtUsefulLife = edit(TabSheet1, QStringLiteral("EdtUsefulLife"));
    EdtWasteRate = edit(TabSheet1, QStringLiteral("EdtWasteRate"));
    EdtNowAvgPrice = edit(TabSheet1, QStringLiteral("EdtNowAvgPrice"), true);
    EdtNowBuyPrice = edit(TabSheet1, QStringLiteral("EdtNowBuyPrice"), true);
    EdtHighPrice = edit(TabSheet1, QStringLiteral("EdtHighPrice"), true);
    EdtLowerPrice = edit(TabSheet1, QStringLiteral("EdtLowerPrice"), true);
    EdtNowSalePrice = edit(TabSheet1, QStringLiteral("EdtNowSalePrice"), true);
    EdtisStop = new RadioGroup(
        QStringLiteral("是否停用"),
        {{QStringLiteral("是"), QStringLiteral("y")}, {QStringLiteral("否"), QStringLiteral("n")}},
        TabSheet1, 2);
    EdtisStop->setObjectName(QStringLiteral("EdtisStop"));
    EdtisZdControl = new QCheckBox(QStringLiteral("是否上传给总店"), TabSheet1);
    EdtisZdControl->setObjectName(QStringLiteral("EdtisZdControl"));
    EdtMemo = edit(TabSheet1, QStringLiteral("EdtMemo"));

    int row = 0;
    // Places one labelled field at the current row. Each logical column takes three grid columns
    // for label, field and hint, so col 0 uses 0 to 2 and col 1 uses 3 to 5. An extra button
    // shares the field's cell. The caller raises row itself, which lets two calls fill the same
    // line.
    const auto put = [&](const QString& label, QWidget* w, int col, QWidget* extra = nullptr,
                         const QString& hint = {}) {
        grid->addWidget(new QLabel(label, TabSheet1), row, col * 3);
        if (extra) {
            auto* box = new QHBoxLayout;
            box->addWidget(w, 1);
            box->addWidget(extra);
            grid->addLayout(box, row, col * 3 + 1);
        } else {
            grid->addWidget(w, row, col * 3 + 1);
        }
        if (!hint.isEmpty()) {
            auto* h = new QLabel(hint, TabSheet1);
            h->setStyleSheet(QStringLiteral("color: #a04000;"));
            grid->addWidget(h, row, col * 3 + 2);
        }
    };
    put(QStringLiteral("货品编码"), EdtGoodsID, 0, nullptr, QStringLiteral("*编号要唯一"));
    put(QStringLiteral("品名规格"), EdtGoodsName, 1);
    ++row;
    put(QStringLiteral("货品类别"), EdtGoodsTypeName, 0, BtnGoodsType);
    put(QStringLiteral("拼音码"), Edtpinyinma, 1, BtnPinyin);
    ++row;
    put(QStringLiteral("进货单位"), EdtInUnitID, 0);
    put(QStringLiteral("库存单位"), EdtUnitID, 1);
    ++row;
    put(QStringLiteral("换算比例 1:"), EdtInToKcBL, 0, nullptr, QStringLiteral("(要大于0)"));
    put(QStringLiteral("移动加权价"), EdtNowAvgPrice, 1);
    ++row;
    put(QStringLiteral("参考售价或\n分店调拨价"), EdtPrice, 0);
    put(QStringLiteral("参考进价"), EdtChengBen, 1);
    ++row;
    put(QStringLiteral("最近进价"), EdtNowBuyPrice, 0);
    put(QStringLiteral("最近售价"), EdtNowSalePrice, 1);
    ++row;
    put(QStringLiteral("最高采购进价"), EdtHighPrice, 0);
    put(QStringLiteral("最低采购进价"), EdtLowerPrice, 1);
    ++row;
    put(QStringLiteral("最低库存"), EdtLowerNumber, 0);
    put(QStringLiteral("最高库存"), EdtHighNumber, 1);
    ++row;
    put(QStringLiteral("保质期"), EdtUsefulLife, 0, nullptr,
        QStringLiteral("天(为0表示永远不过期)"));
    put(QStringLiteral("损耗率"), EdtWasteRate, 1, nullptr, QStringLiteral("(要大于等于0并小于1)"));
    ++row;
    // These two controls carry their own captions, so they bypass put. Each spans the label and
    // field columns of its half, starting at grid column 0 and 3.
    grid->addWidget(EdtisStop, row, 0, 1, 2);
    grid->addWidget(EdtisZdControl, row, 3, 1, 2);
    ++row;
    put(QStringLiteral("备注"), EdtMemo, 0);
    // The empty row below the last field takes the spare height, which keeps the fields together
    // at the top when the window grows.
    grid->setRowStretch(row + 1, 1);

    auto* page2 = new QWidget(pgc);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(page2, QStringLiteral("货品图片"));
    auto* pic = new QVBoxLayout(page2);
    ImgGoods = new QLabel(page2);
    ImgGoods->setObjectName(QStringLiteral("ImgGoods"));
    ImgGoods->setMinimumSize(320, 240);
    ImgGoods->setAlignment(Qt::AlignCenter);
    ImgGoods->setFrameShape(QFrame::Box);
    BtnLoadImg = button(page2, QStringLiteral("BtnLoadImg"), QStringLiteral("装入货品照片"));
    pic->addWidget(ImgGoods, 1);
    pic->addWidget(BtnLoadImg, 0, Qt::AlignLeft);

    btnAdd = button(Panel1, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    BtnPrior = button(Panel1, QStringLiteral("BtnPrior"), QStringLiteral("上一条"));
    BtnNext = button(Panel1, QStringLiteral("BtnNext"), QStringLiteral("下一条"));
    // Each button is inserted at position 0 and pushes the earlier ones to the right, so the list
    // runs backwards. From left to right the result is add, previous, next, followed by what the
    // bar already held.
    if (auto* bar = qobject_cast<QBoxLayout*>(Panel1->layout()))
        for (QPushButton* b : {BtnNext, BtnPrior, btnAdd})
            bar->insertWidget(0, b);

    m_binder = new FieldBinder(&qryGoods, this);
    m_binder->bindText(EdtGoodsID, QStringLiteral("GoodsID"), 32);
    m_binder->bindText(EdtGoodsName, QStringLiteral("GoodsName"), 100);
    // Only the type's name is bound, in a read-only box. Its code, GoodsTypeID, has no field on
    // this form and is set by BtnGoodsTypeClick.
    m_binder->bindText(EdtGoodsTypeName, QStringLiteral("GoodsTypeName"));
    m_binder->bindText(Edtpinyinma, QStringLiteral("pinyinma"), 50);
    m_binder->bindMoney(EdtInToKcBL, QStringLiteral("InToKcBL"), 4);
    m_binder->bindMoney(EdtPrice, QStringLiteral("Price"), 4);
    m_binder->bindMoney(EdtChengBen, QStringLiteral("ChengBen"), 4);
    m_binder->bindMoney(EdtLowerNumber, QStringLiteral("LowerNumber"), 4);
    m_binder->bindMoney(EdtHighNumber, QStringLiteral("HighNumber"), 4);
    m_binder->bindInteger(EdtUsefulLife, QStringLiteral("UsefulLife"));
    m_binder->bindMoney(EdtWasteRate, QStringLiteral("WasteRate"), 4);
    m_binder->bindMoney(EdtNowAvgPrice, QStringLiteral("NowAvgPrice"), 4);
    m_binder->bindMoney(EdtNowBuyPrice, QStringLiteral("NowBuyPrice"), 4);
    m_binder->bindMoney(EdtHighPrice, QStringLiteral("HighPrice"), 4);
    m_binder->bindMoney(EdtLowerPrice, QStringLiteral("LowerPrice"), 4);
    m_binder->bindMoney(EdtNowSalePrice, QStringLiteral("NowSalePrice"), 4);
    m_binder->bindRadio(EdtisStop, QStringLiteral("isStop"));
    m_binder->bindCheck(EdtisZdControl, QStringLiteral("isZdControl"));
    m_binder->bindText(EdtMemo, QStringLiteral("Memo"), 200);

    connect(BtnGoodsType, &QPushButton::clicked, this,
            [this] { guard([this] { BtnGoodsTypeClick(); }); });
    connect(BtnPinyin, &QPushButton::clicked, this,
            [this] { guard([this] { BtnPinyinClick(); }); });
    connect(BtnLoadImg, &QPushButton::clicked, this, [this] {
        guard([this] {
            const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("装入货品照片"), {},
                                                           QStringLiteral("JPEG (*.jpg *.jpeg)"));
            if (!f.isEmpty() && !loadPicture(f))
                this->ctx().prompt().info(QStringLiteral("不是JPEG图片!"));
        });
    });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { guard([this] { BtnPriorClick(); }); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { guard([this] { BtnNextClick(); }); });
}

// The order matters. The unit boxes get their items before they are bound and refreshed, so a
// stored unit can be found among them. A new row is appended before remember runs, since remember
// looks at the Insert state to tell a new record from a loaded one.
void TFrmCK_GoodsDefineDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    const QStringList units = logic.unitNames();
    for (QComboBox* c : {EdtInUnitID, EdtUnitID}) {
        c->clear();
        for (const QString& u : units)
            c->addItem(u, u);
    }
    m_binder->bindCombo(EdtInUnitID, QStringLiteral("InUnitID"));
    m_binder->bindCombo(EdtUnitID, QStringLiteral("UnitID"));
    if (Mode == u"add")
        logic.appendGoods(qryGoods);
    remember();
    m_binder->refresh();
    showPicture();
}

// Keeps the code and name as they were before editing, because saveGoods needs them beside the
// edited row. If A01 is loaded and the operator types A02, the dataset holds A02 while m_code
// still says A01. For a new record both are empty. It must run after each move, append or save,
// and not in the middle of an edit.
void TFrmCK_GoodsDefineDetail::remember()
{
    const bool fresh = qryGoods.state() == Dataset::State::Insert;
    m_code = fresh ? QString() : qryGoods.text(QStringLiteral("GoodsID")).trimmed();
    m_name = fresh ? QString() : qryGoods.text(QStringLiteral("GoodsName")).trimmed();
    // A picture picked for one record must not be carried over to the next.
    m_picture.clear();
}

// A newly picked picture in m_picture takes precedence over the stored GoodsImg. Missing bytes and
// bytes that do not decode as JPEG both end in the no-picture text. The picture is shrunk or
// enlarged to fit with its proportions kept: 1600 by 900 in a label of 320 by 240 becomes 320 by
// 180.
void TFrmCK_GoodsDefineDetail::showPicture()
{
    QPixmap p;
    const QByteArray bytes = m_picture.isEmpty() && qryGoods.isOpen() && !qryGoods.isEmpty()
                                 ? qryGoods.value(QStringLiteral("GoodsImg")).toByteArray()
                                 : m_picture;
    if (!bytes.isEmpty() && p.loadFromData(bytes, "JPG"))
        ImgGoods->setPixmap(
            p.scaled(ImgGoods->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        ImgGoods->setText(QStringLiteral("无照片"));
}

bool TFrmCK_GoodsDefineDetail::loadPicture(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QPixmap p;
    // The file is decoded before anything is changed, so a file that is not a JPEG leaves the
    // earlier picture and the dataset's state as they were.
    if (!p.loadFromData(bytes, "JPG"))
        return false;
    // The bytes are kept exactly as read and later passed to saveGoods. The scaled pixmap serves
    // for display only.
    m_picture = bytes;
    // Switching to edit state marks the record as having unsaved work, so the previous, next and
    // add buttons refuse to leave it until it is saved.
    if (!qryGoods.isEditing())
        qryGoods.edit();
    showPicture();
    return true;
}

void TFrmCK_GoodsDefineDetail::BtnGoodsTypeClick()
{
    TFrmCK_GoodsTypeChoice picker(ctx(), this);
    picker.Mode = QStringLiteral("CK");
    ctx().dialogs().exec(picker);
    // An empty code means that no type was chosen, and the record is left untouched.
    if (picker.GoodsTypeID.isEmpty())
        return;
    if (!qryGoods.isEditing())
        qryGoods.edit();
    qryGoods.setValue(QStringLiteral("GoodsTypeID"), picker.GoodsTypeID);
    qryGoods.setValue(QStringLiteral("GoodsTypeName"), picker.GoodsTypeName);
    m_binder->refresh();
}

// Builds the code from the name as it stands in the edit box and replaces what pinyinma held
// before. The result stays in the pending edit until the record is saved.
void TFrmCK_GoodsDefineDetail::BtnPinyinClick()
{
    if (!qryGoods.isEditing())
        qryGoods.edit();
    qryGoods.setValue(QStringLiteral("pinyinma"), logic.pinyinOf(EdtGoodsName->text().trimmed()));
    m_binder->refresh();
}

// Checks the row, stores it, then takes the stored values as the new starting point. If the check
// or the save fails, the dataset is not cancelled here, so the operator can correct the entry and
// try again.
void TFrmCK_GoodsDefineDetail::BtnSaveClick()
{
    if (!qryGoods.isEditing())
        qryGoods.edit();
    const QString refusal = warehouse::GoodsCatalogLogic::goodsSaveRefusal(qryGoods);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    if (!tell(ctx(), QStringLiteral("saving a goods"), QStringLiteral("货品编码重复,保存失败!"),
              [this] { logic.saveGoods(qryGoods, m_code, m_name, m_picture); }))
        return;
    // After a save the new code becomes the old one for the next save. If A01 was changed to A02,
    // a second save passes A02 as the earlier code. The picked picture is cleared too, so it is
    // not handed over again.
    remember();
    m_binder->refresh();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmCK_GoodsDefineDetail::btnDelClick()
{
    if (qryGoods.isEmpty() || qryGoods.state() == Dataset::State::Insert)
        return;
    const QString code = qryGoods.text(QStringLiteral("GoodsID"));
    const QString refusal = logic.goodsDeleteRefusal(
        code, Money::fromVariant(qryGoods.value(QStringLiteral("RealNumber"))), true);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("真的要删除该物品吗?"), Prompt::Icon::Warning))
        return;
    bool deleted = false;
    if (!tell(ctx(), QStringLiteral("deleting a goods"), QStringLiteral("删除失败!"),
              [&] { deleted = logic.deleteGoods(code, false); }))
        return;
    if (!deleted) {
        ctx().prompt().info(QStringLiteral("删除失败!"));
        return;
    }
    // A pending edit is ended before its row is dropped from the loaded rows. The window then
    // closes, as the record it showed is gone.
    if (qryGoods.isEditing())
        qryGoods.cancel();
    qryGoods.forgetCurrentRow();
    ctx().prompt().info(QStringLiteral("删除成功!"));
    close();
}

void TFrmCK_GoodsDefineDetail::btnAddClick()
{
    // An edit in progress is not discarded here, unlike in the goods type window: the operator has
    // to save before another record can be started. BtnPriorClick and BtnNextClick keep the same
    // rule.
    if (qryGoods.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存,再新增!"));
        return;
    }
    logic.appendGoods(qryGoods);
    remember();
    m_binder->refresh();
    showPicture();
}

void TFrmCK_GoodsDefineDetail::BtnPriorClick()
{
    if (qryGoods.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再操作!"));
        return;
    }
    qryGoods.prior();
    // The remembered code, name and picture belong to the row just left. Without this call a later
    // save would pass the previous goods' code as the old one.
    remember();
    m_binder->refresh();
    showPicture();
}

void TFrmCK_GoodsDefineDetail::BtnNextClick()
{
    if (qryGoods.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再操作!"));
        return;
    }
    qryGoods.next();
    remember();
    m_binder->refresh();
    showPicture();
}

void TFrmCK_GoodsDefineDetail::FormClose()
{
    // Closing drops unsaved work, including a new row that was never saved. The dataset came from
    // the goods list, so it must not be left in edit or insert state when the list takes over
    // again.
    if (qryGoods.isEditing())
        qryGoods.cancel();
    TFrmPub_UntPopWin::FormClose();
}

// ---- warehouses, units, conversions, provider types

TFrmCK_Other::TFrmCK_Other(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCK_Other"));
    setWindowTitle(QStringLiteral("仓库等设置"));
    pgc->setTabText(0, QStringLiteral("仓库定义"));
    auto* layout = new QHBoxLayout(TabSheet1);
    TvWarehouse = tree(TabSheet1, QStringLiteral("TvWarehouse"), QStringLiteral("仓库结构树"));
    layout->addWidget(TvWarehouse, 1);
    auto* right = new QWidget(TabSheet1);
    auto* form = new QFormLayout(right);
    EdtWarehouseID = edit(right, QStringLiteral("EdtWarehouseID"));
    EdtWarehouseName = edit(right, QStringLiteral("EdtWarehouseName"));
    EdtPlace = edit(right, QStringLiteral("EdtPlace"));
    EdtCkHlpCode = edit(right, QStringLiteral("EdtCkHlpCode"));
    EdtisStop = new QCheckBox(QStringLiteral("是否停用"), right);
    EdtisStop->setObjectName(QStringLiteral("EdtisStop"));
    form->addRow(QStringLiteral("仓库代号"), EdtWarehouseID);
    form->addRow(QStringLiteral("仓库名称"), EdtWarehouseName);
    form->addRow(QStringLiteral("仓库说明"), EdtPlace);
    form->addRow(QStringLiteral("仓库助记码"), EdtCkHlpCode);
    form->addRow(QString(), EdtisStop);
    form->addRow(new QLabel(QStringLiteral("说明: 一个店内的仓库最多支持三级"), right));
    layout->addWidget(right, 1);

    // Adds a tab with one grid filling it and returns the grid; the page comes back through
    // pageOut so that more controls can be placed on it. The order of the calls fixes the tab
    // numbers: 1 for units, 2 for conversions, 3 for provider types, after 0 for warehouses. The
    // switches on currentIndex below depend on that order.
    const auto gridPage = [&](const QString& caption, const QString& name, Dataset* ds,
                              QList<GridColumn> columns, QWidget** pageOut) {
        auto* page = new QWidget(pgc);
        page->setObjectName(name + QStringLiteral("Page"));
        pgc->addTab(page, caption);
        auto* g = new DbGrid(page);
        g->setObjectName(name);
        g->setDataset(ds, std::move(columns));
        auto* v = new QVBoxLayout(page);
        v->addWidget(g, 1);
        *pageOut = page;
        return g;
    };
    QWidget* unitPage = nullptr;
    QWidget* transformPage = nullptr;
    QWidget* typePage = nullptr;
    UnitGrid = gridPage(
        QStringLiteral("货品单位"), QStringLiteral("UnitGrid"), &qryUnit,
        {{QStringLiteral("UnitName"), QStringLiteral("单位名称"), GridColumn::Text, false}},
        &unitPage);
    TransformGrid =
        gridPage(QStringLiteral("配料单位转换"), QStringLiteral("TransformGrid"), &qryTransform,
                 {{QStringLiteral("LargeUnitName"), QStringLiteral("货品单位")},
                  {QStringLiteral("TransformNumber"), QStringLiteral("转换数量"), GridColumn::Money,
                   false, 4},
                  {QStringLiteral("SmallUnitName"), QStringLiteral("配料单位")}},
                 &transformPage);
    auto* units = new QHBoxLayout;
    EdtLargeUnit = new QComboBox(transformPage);
    EdtLargeUnit->setObjectName(QStringLiteral("EdtLargeUnit"));
    EdtSmallUnit = new QComboBox(transformPage);
    EdtSmallUnit->setObjectName(QStringLiteral("EdtSmallUnit"));
    units->addWidget(new QLabel(QStringLiteral("货品单位"), transformPage));
    units->addWidget(EdtLargeUnit);
    units->addWidget(new QLabel(QStringLiteral("配料单位"), transformPage));
    units->addWidget(EdtSmallUnit);
    units->addStretch();
    // The cast relies on gridPage giving each page a QVBoxLayout. Position 0 puts the two unit
    // boxes above the grid.
    static_cast<QVBoxLayout*>(transformPage->layout())->insertLayout(0, units);
    ProviderTypeGrid =
        gridPage(QStringLiteral("供应商类别"), QStringLiteral("ProviderTypeGrid"), &qryProviderType,
                 {{QStringLiteral("ProviderTypeName"), QStringLiteral("供应商类别名称"),
                   GridColumn::Text, false}},
                 &typePage);

    m_binder = new FieldBinder(&qryWarehouse, this);
    m_binder->bindText(EdtWarehouseID, QStringLiteral("WarehouseID"), 9);
    m_binder->bindText(EdtWarehouseName, QStringLiteral("WarehouseName"), 50);
    m_binder->bindText(EdtPlace, QStringLiteral("Place"), 200);
    m_binder->bindText(EdtCkHlpCode, QStringLiteral("CkHlpCode"), 20);
    m_binder->bindCheck(EdtisStop, QStringLiteral("isStop"));
    // A binder follows a single dataset, so the two unit boxes of the conversion page need their
    // own. They are bound in FormShow, once the unit names are loaded.
    m_unitsBinder = new FieldBinder(&qryTransform, this);

    connect(TvWarehouse, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([&] { TvWarehouseChange(item); }); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

void TFrmCK_Other::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.openWarehouses(qryWarehouse);
    logic.openUnits(qryUnit);
    logic.openConversions(qryTransform);
    logic.openProviderTypes(qryProviderType);
    const QStringList names = logic.unitNames();
    for (QComboBox* c : {EdtLargeUnit, EdtSmallUnit}) {
        c->clear();
        for (const QString& u : names)
            c->addItem(u, u);
    }
    m_unitsBinder->bindCombo(EdtLargeUnit, QStringLiteral("LargeUnitName"));
    m_unitsBinder->bindCombo(EdtSmallUnit, QStringLiteral("SmallUnitName"));
    LoadWarehouseTree();
}

// The selection is reset after the tree is filled, so nothing chosen earlier survives a reload.
// Until a node is picked, a new warehouse goes to the login hotel with no parent warehouse.
void TFrmCK_Other::LoadWarehouseTree()
{
    fillOrgTree(TvWarehouse, logic.LoadWarehouseTree());
    m_hotel = loginHotel(ctx());
    m_warehouse.clear();
}

void TFrmCK_Other::TvWarehouseChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (qryWarehouse.isEditing())
        qryWarehouse.cancel();
    const QString key = item->data(0, Qt::UserRole).toString();
    // Nodes of two kinds share the tree. A key ending in Corp stands for a hotel and the rest of
    // it is the hotel code, so 0101Corp gives 0101 and clears the warehouse. Other keys are
    // warehouse codes, and their hotel is read from the row just located.
    if (key.endsWith(u"Corp")) {
        m_hotel = key.chopped(4);
        m_warehouse.clear();
    } else {
        m_warehouse = key;
        qryWarehouse.locate(QStringLiteral("WarehouseID"), key);
        m_hotel = qryWarehouse.text(QStringLiteral("HotelID"));
    }
    m_binder->refresh();
}

void TFrmCK_Other::btnAddClick()
{
    // Adds a row on the page that is in front. For warehouses, m_warehouse and m_hotel tell the
    // logic where the new one belongs; an empty m_warehouse means that a hotel, or nothing, is
    // selected in the tree.
    switch (pgc->currentIndex()) {
    case 0:
        if (qryWarehouse.isEditing())
            qryWarehouse.cancel();
        try {
            logic.appendWarehouse(qryWarehouse, m_warehouse, m_hotel);
        } catch (const Refused& e) {
            ctx().prompt().info(e.message());
            return;
        }
        m_binder->refresh();
        EdtWarehouseName->setFocus();
        break;
    case 1:
        logic.appendUnit(qryUnit);
        break;
    case 2:
        logic.appendConversion(qryTransform);
        m_unitsBinder->refresh();
        break;
    case 3:
        logic.appendProviderType(qryProviderType);
        break;
    }
}

void TFrmCK_Other::saveWarehouse()
{
    if (tell(ctx(), QStringLiteral("saving a warehouse"), QStringLiteral("保存失败!"),
             [this] { logic.saveWarehouse(qryWarehouse); })) {
        // The reload also clears m_warehouse, so the operator has to pick a node again before
        // deleting or before adding below another warehouse.
        LoadWarehouseTree();
        ctx().prompt().info(QStringLiteral("保存成功!"));
    }
}

void TFrmCK_Other::BtnSaveClick()
{
    switch (pgc->currentIndex()) {
    case 0:
        if (!qryWarehouse.isEmpty())
            saveWarehouse();
        break;
    case 1:
    case 3: {
        // The unit and provider type lists are saved in the same way, so both cases share this
        // code and differ only in the dataset. Just the current row is written.
        Dataset& rows = pgc->currentIndex() == 1 ? qryUnit : qryProviderType;
        if (rows.isEmpty())
            return;
        if (tell(ctx(), QStringLiteral("saving a list row"), QStringLiteral("保存失败!"), [&] {
                // This runs inside tell, so a database error from posting is shown as a failed
                // save. The row is put into edit state if needed, since isTransfer may have to be
                // set back to n even when the operator changed nothing else.
                if (!rows.isEditing())
                    rows.edit();
                if (rows.text(QStringLiteral("isTransfer")) != u"n")
                    rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
                rows.post();
            }))
            ctx().prompt().info(QStringLiteral("保存成功!"));
        break;
    }
    case 2:
        if (!qryTransform.isEmpty() &&
            tell(ctx(), QStringLiteral("saving a unit conversion"), QStringLiteral("保存失败!"),
                 [this] { logic.saveConversion(qryTransform); }))
            ctx().prompt().info(QStringLiteral("保存成功!"));
        break;
    }
}

void TFrmCK_Other::btnDelClick()
{
    switch (pgc->currentIndex()) {
    case 0: {
        // Adding a warehouse leaves m_warehouse on the node selected before, which is the parent
        // of the new row. Without the Insert test, a delete at that moment would hit the parent.
        // An empty code means that a hotel or nothing is selected.
        if (m_warehouse.isEmpty() || qryWarehouse.state() == Dataset::State::Insert)
            return;
        const QString refusal = logic.warehouseDeleteRefusal(m_warehouse);
        if (!refusal.isEmpty()) {
            ctx().prompt().info(refusal);
            return;
        }
        // The warehouses below go with it.
        if (!ctx().prompt().ask(QStringLiteral("删除该仓库会同时删除其下级仓库,您真的要删除吗?"),
                                Prompt::Icon::Warning))
            return;
        bool deleted = false;
        if (!tell(ctx(), QStringLiteral("deleting a warehouse"), QStringLiteral("删除失败!"),
                  [&] { deleted = logic.deleteWarehouse(m_warehouse); }))
            return;
        // A false result means that the logic declined without throwing. The rows and the tree are
        // reloaded in this case too, so the window shows the stored state either way; after an
        // exception the method has already returned.
        if (!deleted)
            ctx().prompt().info(
                QStringLiteral("该仓库下有货品,不能删除,请先将该仓库下的所有物品库存置为0!"));
        logic.openWarehouses(qryWarehouse);
        LoadWarehouseTree();
        break;
    }
    case 1:
        ConfirmDelete(qryUnit);
        break;
    case 2:
        ConfirmDelete(qryTransform);
        break;
    case 3:
        ConfirmDelete(qryProviderType);
        break;
    }
}

} // namespace korvane
