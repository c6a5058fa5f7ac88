/*
 * Builds two windows for stocked goods: a list with a type tree, a goods grid and a price grid,
 * and an editor with a basic page plus one page for each module the goods are sold in. Choosing a
 * type loads its goods, and a change of goods row then loads that row's prices. The editor works
 * on the list's own goods dataset, so both windows share one current row and one edit state. The
 * editor's constructor only lays out controls; FormShow opens the lookups, binds the combos and
 * loads the item, in that order. Button handlers hand the work to the logic objects and refresh
 * the bound controls where needed.
 */
#include "BarItems.h"

#include "ItemCatalog.h"
#include "ItemEditorParts.h"
#include "RoomsLogic.h"
#include "RoomsWidgets.h"
#include "services/DataServices.h"
#include "ui/FieldBinder.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Captions and widget names for one module. box and boxName are read for every row of the table,
// tab and subjectButton only for codes in bar::tabModules(), addButton and delButton only for
// codes in bar::bindingModules().
struct ModuleText {
    const char *code, *box, *tab, *boxName, *subjectButton, *addButton, *delButton;
};
// The order here is the order of the check boxes on the basic page. Captions are starting values:
// FormShow replaces them with the names the branch gives its active modules. Codes and widget
// names are read as Latin-1 and captions as UTF-8, so keep the former in ASCII.
const ModuleText kModules[] = {
    {"YH", "夜总会KTV中心", "夜总会", "dbisInYH", "btnYhKeMu", "SpeedButton19", "SpeedButton20"},
    {"SN", "桑拿洗浴中心", "桑拿洗浴", "dbisInSN", "btnSnKeMu", "SpeedButton1", "SpeedButton2"},
    {"QP", "棋牌茶艺中心", "棋牌茶艺", "dbisInQP", "btnQpKeMu", "SpeedButton3", "SpeedButton4"},
    {"MZ", "沐足棋牌中心", "沐足推拿", "DBisInMZ", "btnMzKeMu", "SpeedButton5", "SpeedButton6"},
    {"XMB", "小卖部", "小卖部", "dbisInXMB", "btnXmbKeMu", "", ""},
    {"CY", "餐饮中心", "中西餐饮", "dbisInCY", "btnCyKeMu", "SpeedButton7", "SpeedButton8"},
    {"HT", "酒吧茶楼中心", "酒吧茶楼", "DBisInHT", "btnHtKeMu", "SpeedButton9", "SpeedButton10"},
    {"JSF", "健身游乐园", "门票健身", "DBisInJSF", "btnChoiceJSF", "", ""},
    {"DT", "烧烤吧", "烧烤吧", "DBisInDT", "btnChoiceDT", "", ""},
    {"KF", "客房中心", "", "EdtInKF", "", "", ""},
};

const ModuleText& moduleText(const QString& code)
{
    for (const ModuleText& m : kModules)
        if (code == QLatin1String(m.code))
            return m;
    // An unknown code gets the first row instead of an error. A module added to bar::tabModules()
    // therefore needs its own row above, or its page takes over YH's caption and button names.
    return kModules[0];
}

// One check box on the module pages. field is the column in the module's price dataset and also
// the tail of the box's object name; modules is a list of codes separated by single spaces.
struct Option {
    const char *field, *caption, *modules;
};
// Which tab shows which option ("*" every tab).
const Option kOptions[] = {
    {"isGive", "是否可以赠送", "*"},
    {"IsAgio", "是否折扣", "*"},
    {"isCpPrint", "是否打印到出品部", "YH SN QP MZ CY HT JSF DT"},
    {"isDlPrint", "是否打印到传菜部", "YH SN QP MZ CY HT JSF DT"},
    {"isSaleTc", "是否推销提成", "*"},
    {"isChoiceSaler", "下单时弹出选推销员", "*"},
    {"isServerMoney", "结帐时是否按服务费率收服务费", "YH SN QP MZ CY HT"},
    {"isGifts", "结帐时是否参与赠劵折扣", "YH SN QP MZ CY HT"},
    {"IsMarketPrice", "结帐时是否可以改项目单价", "YH QP XMB CY HT JSF DT"},
    {"isJoinLowerXF", "是否参与房间的最低消费计算", "YH QP CY HT"},
    {"isJiFen", "是否参与积分", "*"},
    {"isPhone", "是否可电话下单", "SN MZ"},
    {"isDoorTicket", "是否作为门票", "JSF"},
    {"isBindItem", "下单时是否绑定赠送以下项目", "YH SN QP MZ CY HT"},
};

bool onTab(const char* modules, const QString& m)
{
    // The list is split into whole codes, so "SN MZ" matches "SN" but not "S". The star counts
    // only when it stands alone; inside a longer list it would be compared like any other code.
    const QString list = QString::fromLatin1(modules);
    return list == u"*" || list.split(u' ').contains(m);
}

} // namespace

// ---- the list ----

TFrmPub_WaterItem::TFrmPub_WaterItem(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmPub_WaterItem"));
    setWindowTitle(QStringLiteral("库存类食品类别"));
    setEnterMovesFocus(false);
    pgc->setTabText(0, QStringLiteral("库存类食品类别"));
    BtnEdit = addToolButton(QStringLiteral("BtnEdit"), QStringLiteral("编辑"));
    // Nothing is edited in this window itself, so the inherited save and delete buttons are hidden
    // and changes go through the editor.
    BtnSave->hide();
    btnDel->hide();
    btnPrintBar = addToolButton(QStringLiteral("btnPrintBar"), QStringLiteral("印全部条码"));
    btnSingleItem =
        addToolButton(QStringLiteral("btnSingleItem"), QStringLiteral("印选定项目条码"));
    btnPrintItem = addToolButton(QStringLiteral("btnPrintItem"), QStringLiteral("印项目明细"));
    PrintMenu = items::modulePrintMenu(this, [this](const QString& module) {
        guard([this, module] { PrintModulePrices(module); });
    });
    tv = new QTreeWidget(TabSheet1);
    tv->setObjectName(QStringLiteral("tv"));
    tv->header()->hide();
    DBGridWater = venue::grid(TabSheet1, QStringLiteral("DBGridWater"));
    // The grids are attached to the datasets once. Later loads only rerun the queries in logic,
    // and no code here fills rows.
    DBGridWater->setDataset(
        &logic.qryItem,
        {{QStringLiteral("GoodsID"), QStringLiteral("项目编码")},
         {QStringLiteral("GoodsName"), QStringLiteral("项目名称")},
         {QStringLiteral("pinyinma"), QStringLiteral("拼音码")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("ChengBen"), QStringLiteral("成本"), GridColumn::Money, true, 4}});
    DBGridPrice = venue::grid(TabSheet1, QStringLiteral("DBGridPrice"));
    DBGridPrice->setDataset(&logic.qryPrice,
                            {{QStringLiteral("BuziTypeName"), QStringLiteral("营业场所")},
                             {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money}});
    auto* typeBox = new QGroupBox(QStringLiteral("库存类食品类别"), TabSheet1);
    (new QVBoxLayout(typeBox))->addWidget(tv);
    GoodsBox = new QGroupBox(QStringLiteral("库存项目信息"), TabSheet1);
    GoodsBox->setObjectName(QStringLiteral("GoodsBox"));
    auto* right = new QSplitter(Qt::Vertical, GoodsBox);
    right->addWidget(DBGridWater);
    right->addWidget(DBGridPrice);
    right->setStretchFactor(0, 3);
    (new QVBoxLayout(GoodsBox))->addWidget(right);
    auto* split = new QSplitter(TabSheet1);
    split->addWidget(typeBox);
    split->addWidget(GoodsBox);
    split->setStretchFactor(1, 4);
    (new QVBoxLayout(TabSheet1))->addWidget(split);

    connect(btnAdd, &QToolButton::clicked, this,
            [this] { guard([this] { ShowWaterItemForm(QStringLiteral("add")); }); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(DBGridWater, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnPrintBar, &QToolButton::clicked, this,
            [this] { guard([this] { btnPrintBarClick(); }); });
    connect(btnSingleItem, &QToolButton::clicked, this,
            [this] { guard([this] { btnSingleItemClick(); }); });
    connect(btnPrintItem, &QToolButton::clicked, this,
            [this] { PrintMenu->popup(QCursor::pos()); });
    // A DbError while loading a type is caught here and only logged; this path does not go through
    // guard as the buttons do.
    connect(tv, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* i) {
        try {
            tvChange(i);
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("choosing a bar goods type"), e);
        }
    });
    // Prices follow the goods row, also when the editor moves it, because both windows use this
    // dataset. Row changes that arrive before logic.loaded is set are skipped, so no price query
    // runs for them.
    connect(&logic.qryItem, &Dataset::rowChanged, this, [this] {
        if (logic.loaded)
            guard([this] { logic.LoadModulePriceList(); });
    });
}

void TFrmPub_WaterItem::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    items::showActiveModules(ctx().branch(), PrintMenu);
    ItemTypeTree();
    // Filling the tree sends no selection signal, so the goods have to be loaded explicitly. The
    // type comes from logic and not from the tree, which has just been rebuilt.
    logic.LoadTypeGoods(logic.currentType);
    GoodsBox->setTitle(logic.currentTypeName + QStringLiteral("类别下的食品"));
}

void TFrmPub_WaterItem::ItemTypeTree()
{
    // Clearing and refilling can change the current item. With signals blocked, neither reaches
    // tvChange, so no goods are queried for a half-built tree.
    tv->blockSignals(true);
    tv->clear();
    for (const auto& t : logic.ItemTypeTree()) {
        auto* item = new QTreeWidgetItem(tv);
        item->setText(0, t.name);
        // The item's text shows only the name; the code travels in the user role, where tvChange
        // reads it back.
        item->setData(0, Qt::UserRole, t.code);
    }
    tv->blockSignals(false);
}

void TFrmPub_WaterItem::tvChange(QTreeWidgetItem* item)
{
    // Qt passes a null item when the tree is left without a current one; the goods shown then stay
    // as they are.
    if (!item)
        return;
    GoodsBox->setTitle(item->text(0));
    logic.LoadTypeGoods(item->data(0, Qt::UserRole).toString());
}

// Runs the editor on the list's goods dataset, which it holds by reference. The editor tests only
// for "add"; any other mode, such as "mod", opens the current row. It lives on the stack, so its
// destructor has cancelled an unfinished edit before control returns to the list.
void TFrmPub_WaterItem::ShowWaterItemForm(const QString& mode)
{
    TFrmPub_WaterItemDetail editor(ctx(), logic.qryItem, mode, this);
    ctx().dialogs().exec(editor);
}

// Saves nothing: the edit button and a double click on the goods both come here to open the editor
// on the current row. An empty list has no row to edit, so nothing happens.
void TFrmPub_WaterItem::BtnSaveClick()
{
    if (!logic.qryItem.isEmpty())
        ShowWaterItemForm(QStringLiteral("mod"));
}

void TFrmPub_WaterItem::btnPrintBarClick()
{
    items::showReport(ctx(), this, QStringLiteral("WaterItemBar"), QString());
}

void TFrmPub_WaterItem::btnSingleItemClick()
{
    // The report needs the code of the current row, so an empty list prints nothing.
    if (!logic.qryItem.isEmpty())
        items::showReport(ctx(), this, QStringLiteral("OneWaterItemBar"),
                          logic.qryItem.text(QStringLiteral("GoodsID")));
}

void TFrmPub_WaterItem::PrintModulePrices(const QString& module)
{
    items::showReport(ctx(), this, QStringLiteral("Water"), module);
}

void TFrmPub_WaterItem::FormClose()
{
    // Both queries are closed before the base class finishes closing. FormShow loads the goods
    // again the next time the window is shown.
    logic.qryItem.close();
    logic.qryPrice.close();
    TFrmPub_UntRightMain::FormClose();
}

// ---- the editor ----

TFrmPub_WaterItemDetail::TFrmPub_WaterItemDetail(AppContext& ctx, Dataset& goods,
                                                 const QString& mode, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), Mode(mode), m_logic(ctx, goods)
{
    // Text, number and check controls are bound while the pages are built. The combos wait for
    // FormShow, because their entries come from lookups that are not open yet.
    setObjectName(QStringLiteral("TFrmPub_WaterItemDetail"));
    setWindowTitle(QStringLiteral("库存类项目设置"));
    resize(1024, 720);
    setStyleSheet(QStringLiteral("QWidget { font-size: 15px; }"));
    auto* bar = new QHBoxLayout;
    btnAdd = venue::button(this, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    BtnSave = venue::button(this, QStringLiteral("BtnSave"), QStringLiteral("保存"));
    btnDel = venue::button(this, QStringLiteral("btnDel"), QStringLiteral("删除"));
    btnPrv = venue::button(this, QStringLiteral("btnPrv"), QStringLiteral("前项"));
    btnNext = venue::button(this, QStringLiteral("btnNext"), QStringLiteral("后项"));
    BtnExit = venue::button(this, QStringLiteral("BtnExit"), QStringLiteral("退出"));
    for (QPushButton* b : {btnAdd, BtnSave, btnDel, btnPrv, btnNext, BtnExit})
        bar->addWidget(b);
    bar->addStretch();
    btnDel->setEnabled(false);
    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnPrv, &QPushButton::clicked, this, [this] { guard([this] { btnPrvClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { guard([this] { btnNextClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    pgc->addTab(buildBasicPage(), QStringLiteral("基本信息"));
    // Each module page is built once and kept in moduleTabs, outside the tab widget. updateTabs
    // puts it in or takes it out as the item's flags change.
    for (const QString& m : bar::tabModules()) {
        QWidget* page = buildModulePage(m);
        moduleTabs.insert(m, page);
        m_tabCaption.insert(m, QString::fromUtf8(moduleText(m).tab));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(pgc, 1);
}

TFrmPub_WaterItemDetail::~TFrmPub_WaterItemDetail()
{
    // The dataset belongs to the list and outlives this window. Cancelling here as well as in
    // closeEvent covers an editor destroyed without a close event, which would otherwise leave the
    // list's dataset in edit state.
    if (m_logic.goods().isEditing())
        m_logic.goods().cancel();
}

QWidget* TFrmPub_WaterItemDetail::buildBasicPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    m_goodsBinder = new FieldBinder(&m_logic.goods(), this);
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Both helpers capture row by reference and never advance it, so controls land on the same
    // line until the caller raises row. A col of 2 puts the label in column 2 and the edit in
    // column 3.
    auto addText = [&](const char* name, const char* label, const char* field, int col) {
        QLineEdit* e = venue::edit(page, QString::fromLatin1(name));
        m_goodsBinder->bindText(e, QString::fromLatin1(field));
        grid->addWidget(new QLabel(QString::fromUtf8(label), page), row, col);
        grid->addWidget(e, row, col + 1);
        return e;
    };
    auto addNumber = [&](const char* name, const char* label, const char* field, int col) {
        QLineEdit* e = venue::edit(page, QString::fromLatin1(name));
        m_goodsBinder->bindMoney(e, QString::fromLatin1(field), 4);
        grid->addWidget(new QLabel(QString::fromUtf8(label), page), row, col);
        grid->addWidget(e, row, col + 1);
        return e;
    };
    addText("EdtGoodsID", "项目编码", "GoodsID", 0);
    addText("EdtGoodsName", "品名规格", "GoodsName", 2);
    ++row;
    grid->addWidget(
        new QLabel(QStringLiteral("*点菜宝要求5位,编号要唯一,编号为字母和数字,不能是中文"), page),
        row++, 0, 1, 4);
    cbGoodsType = venue::combo(page, QStringLiteral("cbGoodsType"));
    grid->addWidget(new QLabel(QStringLiteral("项目类别"), page), row, 0);
    grid->addWidget(cbGoodsType, row, 1);
    addText("EdtPinyinma", "拼音码", "pinyinma", 2);
    btnPinyinma = venue::button(page, QStringLiteral("btnPinyinma"), QStringLiteral("生成拼音码"));
    // The type combo, the pinyin edit and this button share one line, so row moves on only with
    // the last of them.
    grid->addWidget(btnPinyinma, row++, 4);
    connect(btnPinyinma, &QPushButton::clicked, this,
            [this] { guard([this] { btnPinyinmaClick(); }); });
    cbInUnit = venue::combo(page, QStringLiteral("cbInUnit"));
    grid->addWidget(new QLabel(QStringLiteral("进货单位"), page), row, 0);
    grid->addWidget(cbInUnit, row, 1);
    cbUnit = venue::combo(page, QStringLiteral("cbUnit"));
    grid->addWidget(new QLabel(QStringLiteral("库存单位"), page), row, 2);
    grid->addWidget(cbUnit, row++, 3);
    // The field holds the right-hand side of the ratio, purchase unit to stock unit: 24 reads as
    // 1:24, one purchase unit making 24 stock units.
    addNumber("EdtInToKcBL", "换算比例 1:", "InToKcBL", 0);
    grid->addWidget(new QLabel(QStringLiteral("(进货单位：库存单位)"), page), row, 2);
    ++row;
    addNumber("EdtChengBen", "成本", "ChengBen", 0);
    addText("EdtMemo", "备注", "Memo", 2);
    ++row;
    addNumber("EdtLowerNumber", "库存报警 最低", "LowerNumber", 0);
    addNumber("EdtHighNumber", "最高", "HighNumber", 2);
    ++row;
    addNumber("EdtNowBuyPrice", "最新提示 进价", "NowBuyPrice", 0);
    addNumber("EdtNowAvgPrice", "加权价", "NowAvgPrice", 2);
    ++row;
    auto* places = new QGroupBox(QStringLiteral("消费场所"), page);
    auto* pl = new QGridLayout(places);
    int i = 0;
    for (const ModuleText& m : kModules) {
        const QString code = QString::fromLatin1(m.code);
        QCheckBox* box =
            venue::check(places, QString::fromLatin1(m.boxName), QString::fromUtf8(m.box));
        // The box is bound to the same flag column that updateTabs reads to decide whether the
        // module's page is shown.
        m_goodsBinder->bindCheck(box, bar::flagColumn(code));
        moduleBoxes.insert(code, box);
        pl->addWidget(box, i / 5, i % 5);
        ++i;
        // updateTabs reads the flag from the dataset and not from the box. Keep bindCheck before
        // this connect, since Qt calls slots in the order they were connected. clicked is sent
        // only for user clicks, so setting a box from code does not come through here.
        if (code != u"KF")
            connect(box, &QCheckBox::clicked, this, [this] { updateTabs(); });
    }
    grid->addWidget(places, row++, 0, 1, 5);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TFrmPub_WaterItemDetail::buildModulePage(const QString& module)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Tab") + module);
    // Every module has its own price dataset and its own binder, so the same column names can be
    // bound on each page without mixing prices.
    auto* binder = new FieldBinder(&m_logic.price(module), this);
    m_priceBinders.insert(module, binder);
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto number = [&](const QString& field, const QString& label, int r, int c) {
        QLineEdit* e = venue::edit(page, QStringLiteral("Edt") + module + field);
        binder->bindMoney(e, field);
        grid->addWidget(new QLabel(label, page), r, c);
        grid->addWidget(e, r, c + 1);
    };
    number(QStringLiteral("Price"), QStringLiteral("单价"), 0, 0);
    number(QStringLiteral("AgioRate"), QStringLiteral("缺省折扣率"), 0, 2);
    number(QStringLiteral("LowerAgioRate"), QStringLiteral("最低折扣率"), 1, 2);
    number(QStringLiteral("SaleTcMoney"), QStringLiteral("提成现金"), 1, 0);
    // Options start below the two lines of number edits and go two to a line, each spanning two
    // columns. c runs 0, 2 and wraps at 4, and an option that does not apply to the module leaves
    // no gap.
    int r = 2, c = 0;
    for (const Option& o : kOptions) {
        if (!onTab(o.modules, module))
            continue;
        QCheckBox* box =
            venue::check(page, QStringLiteral("Edt") + module + QString::fromLatin1(o.field),
                         QString::fromUtf8(o.caption));
        binder->bindCheck(box, QString::fromLatin1(o.field));
        grid->addWidget(box, r, c, 1, 2);
        c += 2;
        if (c >= 4) {
            c = 0;
            ++r;
        }
    }
    ++r;
    if (onTab("YH SN QP MZ CY HT JSF DT", module)) {
        // FormShow finds these combos again by object name to fill and bind them, so a name
        // changed here must be changed there too.
        QComboBox* cp =
            venue::combo(page, QStringLiteral("cb") + module + QStringLiteral("ProducePart"));
        QComboBox* dl =
            venue::combo(page, QStringLiteral("cb") + module + QStringLiteral("DlProducePart"));
        grid->addWidget(new QLabel(QStringLiteral("出品部"), page), r, 0);
        grid->addWidget(cp, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("传菜部"), page), r, 2);
        grid->addWidget(dl, r++, 3);
    }
    QLineEdit* subject =
        venue::edit(page, QStringLiteral("Edt") + module + QStringLiteral("ReportTypeName"));
    // The subject is stored as an id and a name, set together by PickReportSubject. Typing here
    // would change the name and leave the old id.
    subject->setReadOnly(true);
    binder->bindText(subject, QStringLiteral("ReportTypeName"));
    QPushButton* pick = venue::button(page, QString::fromLatin1(moduleText(module).subjectButton),
                                      QStringLiteral("记帐科目"));
    grid->addWidget(new QLabel(QStringLiteral("记帐科目"), page), r, 0);
    grid->addWidget(subject, r, 1, 1, 2);
    grid->addWidget(pick, r++, 3);
    // module is captured by value because the handler runs long after this function and its
    // reference parameter are gone.
    connect(pick, &QPushButton::clicked, this,
            [this, module] { guard([this, module] { PickReportSubject(module); }); });
    if (bar::bindingModules().contains(module)) {
        auto* box = new QGroupBox(QStringLiteral("下单时绑定以下项目"), page);
        auto* bl = new QVBoxLayout(box);
        auto* tools = new QHBoxLayout;
        QPushButton* add = venue::button(box, QString::fromLatin1(moduleText(module).addButton),
                                         QStringLiteral("加项"));
        QPushButton* del = venue::button(box, QString::fromLatin1(moduleText(module).delButton),
                                         QStringLiteral("减项"));
        tools->addWidget(add);
        tools->addWidget(del);
        tools->addStretch();
        bl->addLayout(tools);
        DbGrid* g = venue::grid(box, QStringLiteral("DBGridBind") + module);
        g->setDataset(&m_logic.bindings(module), items::bindingColumns(false));
        bl->addWidget(g);
        layout->addWidget(box, 1);
        connect(add, &QPushButton::clicked, this,
                [this, module] { guard([this, module] { AddBinding(module); }); });
        connect(del, &QPushButton::clicked, this,
                [this, module] { guard([this, module] { DelBinding(module); }); });
    } else {
        // Without a binding grid to take the spare height, the stretch keeps the fields at the top
        // of the page.
        layout->addStretch();
    }
    return page;
}

void TFrmPub_WaterItemDetail::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    pgc->setCurrentIndex(0);
    // The set is rebuilt on each showing, so a module that is no longer active does not linger
    // from an earlier one.
    m_active.clear();
    for (const auto& [code, name] : items::activeModules(ctx().branch())) {
        m_active.insert(code);
        if (QCheckBox* box = moduleBoxes.value(code))
            box->setText(name);
        if (moduleTabs.contains(code))
            m_tabCaption.insert(code, name);
    }
    // Hiding a box does not touch its flag in the dataset. An item may still carry "y" for an
    // inactive module, which is why updateTabs tests m_active as well as the flag.
    for (auto it = moduleBoxes.cbegin(); it != moduleBoxes.cend(); ++it)
        it.value()->setVisible(m_active.contains(it.key()));
    // The lookups have to be open before the combo lists below are built from them.
    m_logic.openLookups();
    fillCodeCombo(cbGoodsType,
                  venue::lookupItems(m_logic.qryGoodsType, QStringLiteral("GoodsTypeID"),
                                     QStringLiteral("GoodsTypeName"), true));
    // Both unit combos use the unit's name as code and as caption, so UnitID and InUnitID receive
    // the name itself.
    fillCodeCombo(cbUnit, venue::lookupItems(m_logic.qryUnit, QStringLiteral("UnitName"),
                                             QStringLiteral("UnitName"), true));
    fillCodeCombo(cbInUnit, venue::lookupItems(m_logic.qryUnit, QStringLiteral("UnitName"),
                                               QStringLiteral("UnitName"), true));
    // Bound only after they are filled. The values are shown by refreshAll at the end, which needs
    // the entries to be in place to select the row's code.
    m_goodsBinder->bindCombo(cbGoodsType, QStringLiteral("GoodsTypeID"));
    m_goodsBinder->bindCombo(cbUnit, QStringLiteral("UnitID"));
    m_goodsBinder->bindCombo(cbInUnit, QStringLiteral("InUnitID"));
    for (const QString& m : bar::tabModules()) {
        auto* cp = findChild<QComboBox*>(QStringLiteral("cb") + m + QStringLiteral("ProducePart"));
        auto* dl =
            findChild<QComboBox*>(QStringLiteral("cb") + m + QStringLiteral("DlProducePart"));
        // Pages built without department combos, such as XMB's, return null here and are skipped.
        if (cp) {
            fillCodeCombo(cp, venue::lookupItems(m_logic.qryProducePart,
                                                 QStringLiteral("producePartID"),
                                                 QStringLiteral("producePartName"), true));
            m_priceBinders[m]->bindCombo(cp, QStringLiteral("ProducePartID"));
        }
        if (dl) {
            fillCodeCombo(dl, venue::lookupItems(m_logic.qryDlProducePart,
                                                 QStringLiteral("DlProducePartID"),
                                                 QStringLiteral("DlProducePartName"), true));
            m_priceBinders[m]->bindCombo(dl, QStringLiteral("DlProducePartID"));
        }
    }
    // Adding starts a fresh item; any other mode loads the prices of the row the list stands on.
    // Either way the data is in place before rememberLoaded and refreshAll use it.
    if (Mode == u"add")
        m_logic.NewBarItem();
    else
        m_logic.LoadModulePrices();
    m_logic.rememberLoaded();
    refreshAll();
}

void TFrmPub_WaterItemDetail::refreshAll()
{
    // Copies the datasets into the controls, including those on pages not shown now, so a page
    // that is switched on later already holds the right values.
    m_goodsBinder->refresh();
    for (FieldBinder* b : m_priceBinders)
        b->refresh();
    updateTabs();
}

bool TFrmPub_WaterItemDetail::isTabShown(const QString& module) const
{
    // The tab widget answers -1 for a page it does not hold at present, although the page itself
    // still exists in moduleTabs.
    return pgc->indexOf(moduleTabs.value(module)) >= 0;
}

void TFrmPub_WaterItemDetail::updateTabs()
{
    Dataset& g = m_logic.goods();
    for (const QString& m : bar::tabModules()) {
        QWidget* tab = moduleTabs.value(m);
        // A page needs an active module, a current goods row and the flag "y". The row test comes
        // before the flag is read, so no text is fetched without a row.
        const bool show =
            m_active.contains(m) && g.row() >= 0 && g.text(bar::flagColumn(m)) == u"y";
        const int at = pgc->indexOf(tab);
        // addTab appends at the end, so a page switched off and on again comes after the others.
        // removeTab does not delete the page, so its controls and bindings are still there when it
        // returns.
        if (show && at < 0)
            pgc->addTab(tab, m_tabCaption.value(m));
        else if (!show && at >= 0)
            pgc->removeTab(at);
    }
}

void TFrmPub_WaterItemDetail::btnAddClick()
{
    // A new item would move the shared dataset away from the row being edited, so pending changes
    // must be saved first.
    if (m_logic.goods().isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再新增项目!"));
        return;
    }
    m_logic.NewBarItem();
    pgc->setCurrentIndex(0);
    refreshAll();
}

void TFrmPub_WaterItemDetail::BtnSaveClick()
{
    // save() returns the text to show the user. The controls are refreshed before the prompt, so
    // they already match the dataset while it is open. If save() throws, neither step runs and
    // guard deals with the exception.
    const QString message = m_logic.save();
    refreshAll();
    ctx().prompt().info(message);
}

void TFrmPub_WaterItemDetail::btnPrvClick()
{
    // move() returns an empty text when it has moved and the reason when it has not. The refresh
    // follows in both cases.
    if (const QString refusal = m_logic.move(-1); !refusal.isEmpty())
        ctx().prompt().info(refusal);
    refreshAll();
}

void TFrmPub_WaterItemDetail::btnNextClick()
{
    if (const QString refusal = m_logic.move(1); !refusal.isEmpty())
        ctx().prompt().info(refusal);
    refreshAll();
}

void TFrmPub_WaterItemDetail::BtnExitClick()
{
    close();
}

void TFrmPub_WaterItemDetail::closeEvent(QCloseEvent* event)
{
    // Closing drops unsaved changes without asking. The edit is cancelled before the base class
    // handles the event, so the list gets its dataset back in browse state.
    if (m_logic.goods().isEditing())
        m_logic.goods().cancel();
    TFrmPub_UntLogoForm::closeEvent(event);
}

void TFrmPub_WaterItemDetail::btnPinyinmaClick()
{
    // The result reaches the edit through the dataset: makePinyin changes the goods row and the
    // refresh copies it to the control. Prices are not involved, so their binders are left alone.
    m_logic.makePinyin();
    m_goodsBinder->refresh();
}

void TFrmPub_WaterItemDetail::PickReportSubject(const QString& module)
{
    const auto [id, name] = items::chooseReportSubject(ctx(), this);
    m_logic.setSubject(module, id, name);
    // The module always has a binder, because the button that leads here sits on the page that
    // created it. Only that page changes, so only its binder is refreshed.
    m_priceBinders[module]->refresh();
}

void TFrmPub_WaterItemDetail::AddBinding(const QString& module)
{
    // Checked before the item picker opens, so the user does not choose an item that would then be
    // refused.
    if (const QString refusal = m_logic.checkAddBinding(); !refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    const items::ChosenItem item = items::chooseItem(ctx(), this, module);
    // No refresh is needed after adding or removing, since the page's grid is attached directly to
    // the module's bindings dataset.
    m_logic.addBinding(module, item.id, item.name, item.typeFlag, item.unit);
}

void TFrmPub_WaterItemDetail::DelBinding(const QString& module)
{
    m_logic.removeBinding(module);
}

} // namespace korvane
