/*
 * Shows the list of set meals and opens one of two editors on it, one for food meals and one for
 * leisure meals. Both editors share a base that builds the form, binds it to the meal row, loads
 * or starts a meal when shown and drops unsaved edits when closed. The food editor adds a grid of
 * groups whose current row decides which lines are shown; the leisure editor has one flat list of
 * lines with technician commissions. The windows handle layout, questions and messages, while the
 * logic objects do the data work and return texts to display.
 */
#include "SetMeals.h"

#include "ItemChooser.h"
#include "RoomsWidgets.h"
#include "ui/KuZhaiYaoChoice.h"
#include "services/DataServices.h"
#include "ui/FieldBinder.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

// ---- list ----

TFrmPub_TaoCaiItem::TFrmPub_TaoCaiItem(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmPub_TaoCaiItem"));
    setWindowTitle(QStringLiteral("套菜套餐"));
    pgc->setTabText(0, QStringLiteral("套菜设置"));
    // The kind of a new meal is settled by which button is pressed: the stock add button is
    // relabelled for food, and a second one is added for leisure.
    btnAdd->setText(QStringLiteral("饮食类套餐：新增"));
    btnYlAdd = addToolButton(QStringLiteral("btnYlAdd"), QStringLiteral("娱乐类套餐：新增"));
    BtnEdit = addToolButton(QStringLiteral("BtnEdit"), QStringLiteral("编辑"));
    // The list itself is never saved from here, so the stock save button is hidden; its handler
    // still serves as the edit action.
    BtnSave->hide();
    btnDel->hide();
    DbGridTaoCai = venue::grid(TabSheet1, QStringLiteral("DbGridTaoCai"));
    DbGridTaoCai->setDataset(
        &logic.qryTaoCai,
        {{QStringLiteral("BuziTypeName"), QStringLiteral("营业场所")},
         {QStringLiteral("TaoCaiID"), QStringLiteral("套餐编码")},
         {QStringLiteral("TaoCaiName"), QStringLiteral("套餐名称")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("AgioRate"), QStringLiteral("折扣率"), GridColumn::Money},
         {QStringLiteral("LowerAgioRate"), QStringLiteral("最低折扣率"), GridColumn::Money},
         {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money},
         {QStringLiteral("Pinyinma"), QStringLiteral("拼音码")},
         {QStringLiteral("isStop"), QStringLiteral("停用？"), GridColumn::Check},
         {QStringLiteral("isGive"), QStringLiteral("赠送？"), GridColumn::Check}});
    DbGridTaoCai->setFooter(QStringLiteral("TaoCaiName"),
                            {GridFooter::Count, QStringLiteral("套餐数:")});
    (new QVBoxLayout(TabSheet1))->addWidget(DbGridTaoCai);
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnYlAdd, &QToolButton::clicked, this, [this] { guard([this] { btnYlAddClick(); }); });
    // Despite its name, BtnSaveClick opens the editor on the current meal. The edit button and a
    // double click on the grid share it, so both follow the same checks.
    connect(BtnEdit, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(DbGridTaoCai, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnSaveClick(); }); });
}

void TFrmPub_TaoCaiItem::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.open();
}

void TFrmPub_TaoCaiItem::FormClose()
{
    logic.qryTaoCai.close();
    TFrmPub_UntRightMain::FormClose();
}

void TFrmPub_TaoCaiItem::btnAddClick()
{
    OpenSetMealEditor(false, QStringLiteral("add"));
}

void TFrmPub_TaoCaiItem::btnYlAddClick()
{
    OpenSetMealEditor(true, QStringLiteral("add"));
}

// An empty list has no row to edit, hence the early return. The editor is picked from the MokuanID
// stored in the current row, so a meal reopens in the editor that fits its place of business.
void TFrmPub_TaoCaiItem::BtnSaveClick()
{
    if (logic.qryTaoCai.isEmpty())
        return;
    OpenSetMealEditor(SetMealListLogic::isLeisure(logic.qryTaoCai.text(QStringLiteral("MokuanID"))),
                      QStringLiteral("mod"));
}

// The editor lives on the stack and is destroyed as soon as exec returns, so nothing may keep a
// pointer to it. It is handed the list's own dataset rather than a copy, which is why an abandoned
// edit has to be cancelled before control comes back to the list.
void TFrmPub_TaoCaiItem::OpenSetMealEditor(bool leisure, const QString& mode)
{
    if (leisure) {
        TFrmPub_TaoCaiItemYlDetail editor(ctx(), logic.qryTaoCai, mode, this);
        ctx().dialogs().exec(editor);
    } else {
        TFrmPub_TaoCaiItemYsDetail editor(ctx(), logic.qryTaoCai, mode, this);
        ctx().dialogs().exec(editor);
    }
}

// ---- editors ----

TFrmPub_TaoCaiItemDetail::TFrmPub_TaoCaiItemDetail(AppContext& ctx, Dataset& meal,
                                                   const QString& mode, bool food, QWidget* parent)
    : TFrmPub_UntDoubleTable(ctx, parent), Mode(mode), m_logic(ctx, meal, food)
{
    resize(1000, 700);
    setStyleSheet(QStringLiteral("QWidget { font-size: 15px; }"));
    btnAdd = addPanelTool(QStringLiteral("btnAdd"), QStringLiteral("新增"));
    // Controls are bound to the meal row by field name, so handlers that change the row through
    // the logic call refresh afterwards to bring the screen up to date.
    binder = new FieldBinder(&m_logic.meal(), this);
    auto* page = new QVBoxLayout(TabSheet1);
    auto* grid = new QGridLayout;
    page->addLayout(grid);
    // The helpers below capture this row counter by reference and place their controls on whatever
    // row it holds at the call. They do not advance it; the code between the calls does.
    int r = 0;
    // Puts the label in column c and the box in c + 1, so two fields share a row by using columns
    // 0 and 2. The box is returned for callers that need to adjust it, as the subject field does.
    auto text = [&](const char* name, const char* label, const char* field, int c) {
        QLineEdit* e = venue::edit(TabSheet1, QString::fromLatin1(name));
        binder->bindText(e, QString::fromLatin1(field));
        grid->addWidget(new QLabel(QString::fromUtf8(label), TabSheet1), r, c);
        grid->addWidget(e, r, c + 1);
        return e;
    };
    auto money = [&](const char* name, const char* label, const char* field, int c) {
        QLineEdit* e = venue::edit(TabSheet1, QString::fromLatin1(name));
        binder->bindMoney(e, QString::fromLatin1(field));
        grid->addWidget(new QLabel(QString::fromUtf8(label), TabSheet1), r, c);
        grid->addWidget(e, r, c + 1);
    };
    // The box carries its own caption, so it spans the two columns that a label and an edit would
    // take.
    auto check = [&](const char* name, const char* caption, const char* field, int c) {
        QCheckBox* b =
            venue::check(TabSheet1, QString::fromLatin1(name), QString::fromUtf8(caption));
        binder->bindCheck(b, QString::fromLatin1(field));
        grid->addWidget(b, r, c, 1, 2);
    };
    text("EdtTaoCaiID", "套餐编号", "TaoCaiID", 0);
    text("EdtTaoCaiName", "套餐名称", "TaoCaiName", 2);
    ++r;
    cbMokuan = venue::combo(TabSheet1, QStringLiteral("cbMokuan"));
    grid->addWidget(new QLabel(QStringLiteral("营业场所"), TabSheet1), r, 0);
    grid->addWidget(cbMokuan, r, 1);
    cbUnit = venue::combo(TabSheet1, QStringLiteral("cbUnit"));
    grid->addWidget(new QLabel(QStringLiteral("单位"), TabSheet1), r, 2);
    // The increment takes effect after this placement: the unit combo still lands on row 1 beside
    // the place of business, and the price starts row 2.
    grid->addWidget(cbUnit, r++, 3);
    money("EdtPrice", "套餐单价", "Price", 0);
    text("EdtPinyinma", "拼音码", "Pinyinma", 2);
    btnPinyinma = venue::button(TabSheet1, QStringLiteral("btnPinyinma"), QStringLiteral("拼音码"));
    grid->addWidget(btnPinyinma, r++, 4);
    money("EdtAgioRate", "折扣率", "AgioRate", 0);
    money("EdtLowerAgioRate", "最低折扣率", "LowerAgioRate", 2);
    ++r;
    check("EdtIsAgio", "是否允许折扣", "IsAgio", 0);
    check("EdtisGive", "是否可以赠送", "isGive", 2);
    ++r;
    check("EdtisSaleTc", "推销是否提成", "isSaleTc", 0);
    money("EdtSaleTcMoney", "提成现金(元)", "SaleTcMoney", 2);
    ++r;
    check("EdtisStop", "是否被停用", "isStop", 0);
    check("EdtisJiFen", "是否参与积分", "isJiFen", 2);
    ++r;
    // Typing is blocked because the subject has a code as well as a name; btnKeMuClick sets the
    // two together from the picker.
    QLineEdit* subject = text("EdtReportTypeName", "记帐科目", "ReportTypeName", 0);
    subject->setReadOnly(true);
    btnKeMu = venue::button(TabSheet1, QStringLiteral("btnKeMu"), QStringLiteral("记帐科目"));
    grid->addWidget(btnKeMu, r++, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("*套餐编号要唯一，编号为数字，不能是中文\n"
                                  "折扣率和最低折扣率要小于1，折扣率要大于最低折扣率，缺省为1"),
                   TabSheet1),
        r++, 0, 1, 4);
    // These three are created and connected here but not placed. A derived constructor gives the
    // grid its columns and then puts them on the page through linesBox.
    btnAddItem = venue::button(TabSheet1, QStringLiteral("btnAddItem"), QStringLiteral("加项"));
    btnDelItem = venue::button(TabSheet1, QStringLiteral("btnDelItem"), QStringLiteral("删项"));
    DetailGrid = venue::grid(TabSheet1, QStringLiteral("DetailGrid"));

    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnPinyinma, &QPushButton::clicked, this,
            [this] { guard([this] { btnPinyinmaClick(); }); });
    connect(btnKeMu, &QPushButton::clicked, this, [this] { guard([this] { btnKeMuClick(); }); });
    connect(btnAddItem, &QPushButton::clicked, this,
            [this] { guard([this] { btnAddItemClick(); }); });
    connect(btnDelItem, &QPushButton::clicked, this,
            [this] { guard([this] { btnDelItemClick(); }); });
}

// The dataset belongs to the list window and outlives the editor, so an edit left open here would
// stay open on the list's row. After a normal close closeEvent has already cancelled it and this
// finds nothing to do; it covers an end without a close event.
TFrmPub_TaoCaiItemDetail::~TFrmPub_TaoCaiItemDetail()
{
    if (m_logic.meal().isEditing())
        m_logic.meal().cancel();
}

// Adding the buttons and the grid to the box's layout makes the box their parent, so this is meant
// to be called once per editor. Both callers set the grid's dataset first, and both column lists
// contain ItemName, the column the count footer stands under.
QWidget* TFrmPub_TaoCaiItemDetail::linesBox()
{
    auto* box = new QGroupBox(QStringLiteral("套餐明细"), TabSheet1);
    auto* l = new QVBoxLayout(box);
    auto* tools = new QHBoxLayout;
    tools->addWidget(btnAddItem);
    tools->addWidget(btnDelItem);
    tools->addStretch();
    l->addLayout(tools);
    l->addWidget(DetailGrid);
    DetailGrid->setFooter(QStringLiteral("ItemName"),
                          {GridFooter::Count, QStringLiteral("明细数:")});
    return box;
}

// The order matters: lookups are opened, the combos are filled from them and then bound, and only
// then is the meal started or loaded. Any mode other than "add" loads the lines of the current
// meal.
void TFrmPub_TaoCaiItemDetail::FormShow()
{
    TFrmPub_UntDoubleTable::FormShow();
    m_logic.openLookups();
    // The operator sees BuziTypeName while BusinessType is the stored code. The blank first entry
    // stands for a meal with no place chosen yet.
    fillCodeCombo(cbMokuan, venue::lookupItems(m_logic.qryMokuan, QStringLiteral("BusinessType"),
                                               QStringLiteral("BuziTypeName"), true));
    // A unit has no separate code here: its name is both the text shown and the value, so UnitID
    // holds the unit's name.
    fillCodeCombo(cbUnit, venue::lookupItems(m_logic.qryUnit, QStringLiteral("UnitName"),
                                             QStringLiteral("UnitName"), true));
    // Bound here and not in the constructor, because a combo can show a stored code only once its
    // list contains it.
    binder->bindCombo(cbMokuan, QStringLiteral("MokuanID"));
    binder->bindCombo(cbUnit, QStringLiteral("UnitID"));
    if (Mode == u"add")
        m_logic.NewSetMeal();
    else
        m_logic.LoadSetMealLines();
    // Placed after both branches, so what is remembered is the meal as it was started or loaded,
    // before the operator touches it.
    m_logic.rememberLoaded();
    binder->refresh();
}

// Closing gives up unsaved changes of the meal and of the current group. A database error during
// the cancel is logged and goes no further, so the base handler still runs and the window can
// close.
void TFrmPub_TaoCaiItemDetail::closeEvent(QCloseEvent* event)
{
    try {
        if (m_logic.meal().isEditing())
            m_logic.meal().cancel();
        if (m_logic.qryTaoCaiHead.isEditing())
            m_logic.qryTaoCaiHead.cancel();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("closing a set-meal editor"), e);
    }
    TFrmPub_UntDoubleTable::closeEvent(event);
}

// Starting another meal while something is pending would put the unsaved input at risk, so the
// operator is told to save first. Afterwards the first tab is brought forward, ready for typing.
void TFrmPub_TaoCaiItemDetail::btnAddClick()
{
    if (m_logic.anyPending()) {
        ctx().prompt().info(QStringLiteral("请先保存,再新增!"));
        return;
    }
    m_logic.NewSetMeal();
    PageControl1->setCurrentIndex(0);
    binder->refresh();
}

// Success and refusal come back the same way, as the text to show, so there is no branch here. The
// refresh comes before the message so that values changed during the save are already visible
// behind it.
void TFrmPub_TaoCaiItemDetail::BtnSaveClick()
{
    const QString message = m_logic.save();
    binder->refresh();
    ctx().prompt().info(message);
}

void TFrmPub_TaoCaiItemDetail::btnPinyinmaClick()
{
    m_logic.makePinyin();
    binder->refresh();
}

// The mode must be set before exec, since the picker runs inside that call. Code and name are
// passed on in one step so that the stored pair stays matched.
void TFrmPub_TaoCaiItemDetail::btnKeMuClick()
{
    TFrmCW_KuZhaiYaoChoice picker(ctx(), this);
    picker.Mode = QStringLiteral("km");
    ctx().dialogs().exec(picker);
    m_logic.setSubject(picker.ResultID, picker.ResultName);
    binder->refresh();
}

// The logic may refuse before the chooser opens, which spares the operator a choice that could not
// be added; an empty text means go on. The chooser is given the meal's place of business, and the
// picked item's code, name, kind and unit go to addLine.
void TFrmPub_TaoCaiItemDetail::btnAddItemClick()
{
    if (const QString refusal = m_logic.prepareAddLine(); !refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    TFrmCY_DishChoice chooser(ctx(), this);
    chooser.Purpose = QStringLiteral("DishSet");
    chooser.MokuanID = m_logic.meal().text(QStringLiteral("MokuanID"));
    ctx().dialogs().exec(chooser);
    m_logic.addLine(chooser.ItemID, chooser.ItemName, chooser.ItemTypeFlg, chooser.UnitID);
}

// A line goes without a question, unlike a group or a whole meal, which are confirmed first.
void TFrmPub_TaoCaiItemDetail::btnDelItemClick()
{
    m_logic.deleteLine();
}

TFrmPub_TaoCaiItemYsDetail::TFrmPub_TaoCaiItemYsDetail(AppContext& ctx, Dataset& meal,
                                                       const QString& mode, QWidget* parent)
    : TFrmPub_TaoCaiItemDetail(ctx, meal, mode, true, parent)
{
    setObjectName(QStringLiteral("TFrmPub_TaoCaiItemYsDetail"));
    setWindowTitle(QStringLiteral("饮食类套餐套菜项目"));
    // Deleting a whole meal is not offered in the food editor: the button is disabled and, unlike
    // in the leisure editor, gets no handler.
    btnDel->setEnabled(false);
    auto* groups = new QGroupBox(QStringLiteral("套餐类别"), TabSheet1);
    auto* gl = new QVBoxLayout(groups);
    auto* tools = new QHBoxLayout;
    btnAddType = venue::button(groups, QStringLiteral("btnAddType"), QStringLiteral("加项"));
    btnDelType = venue::button(groups, QStringLiteral("btnDelType"), QStringLiteral("删项"));
    tools->addWidget(btnAddType);
    tools->addWidget(btnDelType);
    tools->addStretch();
    gl->addLayout(tools);
    HeadGrid = venue::grid(groups, QStringLiteral("HeadGrid"));
    HeadGrid->setDataset(
        &m_logic.qryTaoCaiHead,
        {{QStringLiteral("TaoCaiTypeName"), QStringLiteral("类别名称")},
         {QStringLiteral("ChoiceMode"), QStringLiteral("下单类型"), GridColumn::Text, false},
         {QStringLiteral("Number"), QStringLiteral("下单记录数"), GridColumn::Integer, false}});
    gl->addWidget(HeadGrid);
    DetailGrid->setDataset(
        &m_logic.qryTaoCaiDetail,
        {{QStringLiteral("MokuanID"), QStringLiteral("场所")},
         {QStringLiteral("ItemID"), QStringLiteral("项目编码")},
         {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("Number"), QStringLiteral("下单数量"), GridColumn::Money, false}});
    auto* split = new QHBoxLayout;
    split->addWidget(groups, 2);
    // Groups and lines stand side by side and share the width 2 to 3, with the larger part for the
    // lines.
    split->addWidget(linesBox(), 3);
    qobject_cast<QVBoxLayout*>(TabSheet1->layout())->addLayout(split, 1);
    connect(btnAddType, &QPushButton::clicked, this,
            [this] { guard([this] { btnAddTypeClick(); }); });
    connect(btnDelType, &QPushButton::clicked, this,
            [this] { guard([this] { btnDelTypeClick(); }); });
    // This link makes the two grids master and detail: moving to another group fires rowChanged,
    // and showLines then brings up the lines that belong to it.
    connect(&m_logic.qryTaoCaiHead, &Dataset::rowChanged, this,
            [this] { guard([this] { qryTaoCaiHeadAfterScroll(); }); });
}

void TFrmPub_TaoCaiItemYsDetail::qryTaoCaiHeadAfterScroll()
{
    m_logic.showLines();
}

// An empty result means the group was added; there is nothing more to do here because the grid
// shows that same dataset.
void TFrmPub_TaoCaiItemYsDetail::btnAddTypeClick()
{
    if (const QString refusal = m_logic.addGroup(); !refusal.isEmpty())
        ctx().prompt().info(refusal);
}

// A row below 0 means no group is current, so the operator is not asked about a record that is not
// there.
void TFrmPub_TaoCaiItemYsDetail::btnDelTypeClick()
{
    if (m_logic.qryTaoCaiHead.row() < 0)
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    m_logic.deleteGroup();
}

TFrmPub_TaoCaiItemYlDetail::TFrmPub_TaoCaiItemYlDetail(AppContext& ctx, Dataset& meal,
                                                       const QString& mode, QWidget* parent)
    : TFrmPub_TaoCaiItemDetail(ctx, meal, mode, false, parent)
{
    setObjectName(QStringLiteral("TFrmPub_TaoCaiItemYlDetail"));
    setWindowTitle(QStringLiteral("娱乐类套餐套菜项目"));
    // Leisure lines carry five commission fields, one for each way the technician came to the job:
    // in rotation or skipped, requested, called, kept inside, kept outside. There is no group
    // grid, so all of the meal's lines stand in this one list.
    DetailGrid->setDataset(
        &m_logic.qryTaoCaiDetail,
        {{QStringLiteral("ItemID"), QStringLiteral("项目编码")},
         {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("Number"), QStringLiteral("数量"), GridColumn::Money, false},
         {QStringLiteral("Percentage"), QStringLiteral("轮钟跳牌"), GridColumn::Money, false},
         {QStringLiteral("DzPercentage"), QStringLiteral("点钟"), GridColumn::Money, false},
         {QStringLiteral("KzPercentage"), QStringLiteral("Call钟"), GridColumn::Money, false},
         {QStringLiteral("CnLpPercentage"), QStringLiteral("场内留牌"), GridColumn::Money, false},
         {QStringLiteral("CwLpPercentage"), QStringLiteral("场外留牌"), GridColumn::Money, false}});
    // The cast relies on the base constructor having given the page a QVBoxLayout; with another
    // layout type there it would yield null and this call would crash.
    qobject_cast<QVBoxLayout*>(TabSheet1->layout())
        ->addWidget(new QLabel(QStringLiteral("项目需技师,技师项目提成"), TabSheet1));
    qobject_cast<QVBoxLayout*>(TabSheet1->layout())->addWidget(linesBox(), 1);
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
}

// The window closes after the deletion because its meal is gone. close() goes through closeEvent,
// which cancels an edit if one is still open.
void TFrmPub_TaoCaiItemYlDetail::btnDelClick()
{
    if (m_logic.meal().row() < 0)
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    m_logic.deleteSetMeal();
    close();
}

} // namespace korvane
