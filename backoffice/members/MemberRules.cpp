/*
 * Builds a window with seven rule tabs and passes their edits, buttons and grids to one logic
 * object that works on the window's datasets. Each tab builder binds its widgets through
 * binderFor(), edit(), grid() and button(), which also record them for later lookup or refreshing.
 * FormShow() must open the head office connection before the rules are read, and the tab change
 * handler then decides which buttons and boxes apply. The add, delete and save buttons act on
 * whichever tab is current. Closing first stores pending rows and is refused if that fails.
 */
#include "MemberRules.h"

#include "app/AppContext.h"
#include "backoffice/config/ItemChooser.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using members::RuleTab;

namespace {

QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #1f5fa8;"));
    l->setWordWrap(true);
    return l;
}

// Puts the label in column 0 and the widget in column 1; column 2 is filled only when a hint is
// given. Callers give the stretch to a later column to keep the edits at the left.
void addRow(QGridLayout* form, int row, const QString& label, QWidget* w, QWidget* parent,
            const QString& hint = {})
{
    auto* l = new QLabel(label, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addWidget(l, row, 0);
    form->addWidget(w, row, 1);
    if (!hint.isEmpty())
        form->addWidget(note(hint, parent), row, 2);
}

// Each entry is the caption first and the code second, the same order FormShow() uses for the
// business places.
const CodeItems kOpFlags = {{QStringLiteral("赠送"), QStringLiteral("ZS")},
                            {QStringLiteral("特价"), QStringLiteral("TJ")}};
const CodeItems kCategoryKinds = {{QStringLiteral("项目"), QStringLiteral("NOR")},
                                  {QStringLiteral("酒水"), QStringLiteral("WAT")}};

} // namespace

TFrmHY_Other::TFrmHY_Other(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent),
      logic(ctx, qryConfig, qryYHK, qryJiFen, qryGifts, qryCardType, qryZsRate, qryTcRate,
            qryTypeItem, qryTypeAgio)
{
    setObjectName(QStringLiteral("TFrmHY_Other"));
    setWindowTitle(QStringLiteral("会员规则资料"));
    pgc->setTabText(0, QStringLiteral("会员规则资料"));
    auto* warn = new QLabel(QStringLiteral(">> 所有的输入不能包含 | 字符 "), Panel1);
    warn->setObjectName(QStringLiteral("lblNoBar"));
    warn->setStyleSheet(QStringLiteral("color: #c00000;"));
    qobject_cast<QHBoxLayout*>(Panel1->layout())->insertWidget(0, warn);

    pgcRules = new QTabWidget(TabSheet1);
    pgcRules->setObjectName(QStringLiteral("pgcRules"));
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(pgcRules);
    // The order of these calls is a contract: currentTab() and pgcRulesChange() cast the tab index
    // straight to RuleTab, so a tab added, removed or moved here needs the same change in that
    // enum.
    pgcRules->addTab(yhkTab(), QStringLiteral("* 不记名折扣卡"));
    pgcRules->addTab(jiFenTab(), QStringLiteral("* 积分规则"));
    pgcRules->addTab(giftsTab(), QStringLiteral("* 送赠劵规则"));
    pgcRules->addTab(cardTypeTab(), QStringLiteral("* 会员卡类型"));
    pgcRules->addTab(tcRateTab(), QStringLiteral("* 售卡提成"));
    pgcRules->addTab(itemsTab(), QStringLiteral("* 会员价项目"));
    pgcRules->addTab(agioTab(), QStringLiteral("* 卡类型折扣"));

    // The three card-type grids share one list: a type chosen on any tab is the current
    // type on all of them.
    connect(&qryCardType, &Dataset::rowChanged, this, [this] {
        // Row changes raised while FormClose() closes the datasets must not start loading details
        // again.
        if (m_closing)
            return;
        guard([this] { logic.loadTypeDetails(); });
        showTypeCaptions();
    });
    // Editing a type's name changes its data without moving to another row, so the group titles
    // need this second signal to follow the edit.
    connect(&qryCardType, &Dataset::rowDataChanged, this, [this] { showTypeCaptions(); });
    // Connected only after the tabs are added, because QTabWidget already emits currentChanged
    // when its first tab goes in. At that moment the group boxes that showRuleBoxes() touches
    // would not exist yet.
    connect(pgcRules, &QTabWidget::currentChanged, this, [this](int i) { pgcRulesChange(i); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

// Makes a new binder on each call, so one dataset can have several: qryConfig gets one each from
// the points, gifts and commission tabs. The window owns them as their parent, and the list lets
// refreshBinders() reach them all.
FieldBinder* TFrmHY_Other::binderFor(Dataset& ds)
{
    auto* b = new FieldBinder(&ds, this);
    m_binders << b;
    return b;
}

// Names the edit "Edt" plus the field and files it under that name, so the field YHKName becomes
// EdtYHKName, which btnAddClick() looks up to set the focus. The decimals argument is used only
// for money fields.
QLineEdit* TFrmHY_Other::edit(FieldBinder* b, const QString& field, bool money, QWidget* parent,
                              int decimals)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Edt") + field);
    e->setMinimumHeight(30);
    e->setMinimumWidth(160);
    if (money)
        b->bindMoney(e, field, decimals);
    else
        b->bindText(e, field);
    edits.insert(e->objectName(), e);
    return e;
}

// Several grids may show the same dataset: three tabs put one on qryCardType and so share its
// current row. Errors the grid reports go to the prompt as a message.
DbGrid* TFrmHY_Other::grid(const QString& name, Dataset& ds, const QList<GridColumn>& columns,
                           QWidget* parent)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(name);
    g->setErrorHandler([this](const QString& m) { ctx().prompt().error(m); });
    g->setDataset(&ds, columns);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grids.insert(name, g);
    return g;
}

// Files the button under its name so that the tab builders can find it again when they connect its
// click. The lookup is by plain text, so a misspelt name yields null and shows up only at run
// time.
QPushButton* TFrmHY_Other::button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(88, 36);
    buttons.insert(name, b);
    return b;
}

QWidget* TFrmHY_Other::yhkTab()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    FieldBinder* b = binderFor(qryYHK);
    auto* form = new QGridLayout;
    addRow(form, 0, QStringLiteral("优惠折扣卡名"), edit(b, QStringLiteral("YHKName"), false, w), w);
    // A rate is bound like an amount but with four decimals, and the grid below shows it with the
    // same number so that both agree.
    addRow(form, 1, QStringLiteral("折扣率"), edit(b, QStringLiteral("AgioRate"), true, w, 4), w,
           QStringLiteral("0<=折扣率<=1"));
    // Bound here but still without choices; FormShow() fills it once the business places have been
    // read.
    EdtMokuanID = new QComboBox(w);
    EdtMokuanID->setObjectName(QStringLiteral("EdtMokuanID"));
    EdtMokuanID->setMinimumHeight(30);
    b->bindCombo(EdtMokuanID, QStringLiteral("MokuanID"));
    addRow(form, 2, QStringLiteral("营业场所"), EdtMokuanID, w);
    form->setColumnStretch(3, 1);
    v->addLayout(form);
    v->addWidget(grid(QStringLiteral("grdYHK"), qryYHK,
                      {{QStringLiteral("MokuanID"), QStringLiteral("营业场所")},
                       {QStringLiteral("YHKName"), QStringLiteral("优惠折扣卡名")},
                       {QStringLiteral("AgioRate"), QStringLiteral("折扣率"), GridColumn::Money,
                        true, 4}},
                      w),
                 1);
    return w;
}

// Works on two datasets: the chosen basis and the percentage are fields of qryConfig, while the
// amount brackets are rows of qryJiFen. The bracket box can therefore be hidden without touching
// its rows.
QWidget* TFrmHY_Other::jiFenTab()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    FieldBinder* c = binderFor(qryConfig);
    rgJiFenNorm = new RadioGroup(
        QStringLiteral("消费积分"),
        {{QStringLiteral("积分基准一：按项目销售实际金额一元一个积分"), QStringLiteral("0")},
         {QStringLiteral("积分基准二：按项目销售实际金额上限和下限来计算积分"), QStringLiteral("1")},
         {QStringLiteral("积分基准三：按项目销售实际金额的百分比来计算积分"), QStringLiteral("2")}},
        w);
    rgJiFenNorm->setObjectName(QStringLiteral("rgJiFenNorm"));
    c->bindRadio(rgJiFenNorm, QStringLiteral("isJiFenNorm"));
    // showRuleBoxes() reads the code from qryConfig and not from the radio group, so the bound
    // field must already hold the new choice when this runs.
    connect(rgJiFenNorm, &RadioGroup::codeChanged, this, [this] { showRuleBoxes(); });
    v->addWidget(rgJiFenNorm);
    auto* pct = new QGridLayout;
    addRow(pct, 0, QStringLiteral("积分百分比"), edit(c, QStringLiteral("JiFenPercent"), true, w, 4),
           w, QStringLiteral("0.5 表示 50%，1 表示 100%"));
    pct->setColumnStretch(3, 1);
    v->addLayout(pct);

    grpJiFen = new QGroupBox(QStringLiteral("积分基准二：按消费金额上限和下限来计算积分"), w);
    grpJiFen->setObjectName(QStringLiteral("grpJiFen"));
    auto* g = new QVBoxLayout(grpJiFen);
    FieldBinder* b = binderFor(qryJiFen);
    auto* form = new QGridLayout;
    addRow(form, 0, QStringLiteral("项目销售实际金额下限"),
           edit(b, QStringLiteral("XfDownLimit"), true, grpJiFen), grpJiFen);
    addRow(form, 1, QStringLiteral("项目销售实际金额上限"),
           edit(b, QStringLiteral("XfUpLimit"), true, grpJiFen), grpJiFen);
    addRow(form, 2, QStringLiteral("送积分"), edit(b, QStringLiteral("JiFen"), true, grpJiFen),
           grpJiFen,
           QStringLiteral("例：下限0，上限180，积分1：0到180(不含)送1分；180到360送3分"));
    form->setColumnStretch(2, 1);
    g->addLayout(form);
    g->addWidget(grid(QStringLiteral("grdJiFen"), qryJiFen,
                      {{QStringLiteral("XfDownLimit"), QStringLiteral("项目销售实际金额下限"),
                        GridColumn::Money},
                       {QStringLiteral("XfUpLimit"), QStringLiteral("项目销售实际金额上限"),
                        GridColumn::Money},
                       {QStringLiteral("JiFen"), QStringLiteral("送积分"), GridColumn::Money}},
                      grpJiFen),
                 1);
    v->addWidget(grpJiFen, 1);
    return w;
}

QWidget* TFrmHY_Other::giftsTab()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    FieldBinder* c = binderFor(qryConfig);
    // By their captions, the first two ways differ only in rounding: 136 at 0.1 gives 13.6, which
    // becomes 14 in the first and 10 in the second. Both use the percentage below, whereas code
    // "2" uses the brackets.
    rgGiftsNorm = new RadioGroup(
        QStringLiteral("现金赠券"),
        {{QStringLiteral("方式一：(参与现金赠券折扣的项目销售实际金额 ×百分比)的小数四舍五入到个位"),
          QStringLiteral("0")},
         {QStringLiteral("方式二：(参与现金赠券折扣的项目销售实际金额 ×百分比)的个位数四舍五入到十位"),
          QStringLiteral("1")},
         {QStringLiteral(
              "方式三：按参与现金赠券折扣的项目销售实际金额的上限和下限来计算赠送现金赠券"),
          QStringLiteral("2")}},
        w);
    rgGiftsNorm->setObjectName(QStringLiteral("rgGiftsNorm"));
    c->bindRadio(rgGiftsNorm, QStringLiteral("isGiftsNorm"));
    connect(rgGiftsNorm, &RadioGroup::codeChanged, this, [this] { showRuleBoxes(); });
    v->addWidget(rgGiftsNorm);

    grpGiftsPercent = new QGroupBox(QStringLiteral("方式一/方式二的现金赠券百分比"), w);
    grpGiftsPercent->setObjectName(QStringLiteral("grpGiftsPercent"));
    auto* pct = new QGridLayout(grpGiftsPercent);
    addRow(pct, 0, QStringLiteral("百分比"),
           edit(c, QStringLiteral("GiftsNormPercent"), true, grpGiftsPercent, 4), grpGiftsPercent);
    pct->setColumnStretch(2, 1);
    v->addWidget(grpGiftsPercent);

    grpGifts = new QGroupBox(QStringLiteral("方式三"), w);
    grpGifts->setObjectName(QStringLiteral("grpGifts"));
    auto* g = new QVBoxLayout(grpGifts);
    FieldBinder* b = binderFor(qryGifts);
    auto* form = new QGridLayout;
    // The points tab has edits for fields of the same two names, so these get object names of
    // their own. Renaming a widget does not change its key in the edits map, hence the extra
    // inserts.
    QLineEdit* down = edit(b, QStringLiteral("XfDownLimit"), true, grpGifts);
    down->setObjectName(QStringLiteral("EdtGiftsXfDownLimit"));
    QLineEdit* up = edit(b, QStringLiteral("XfUpLimit"), true, grpGifts);
    up->setObjectName(QStringLiteral("EdtGiftsXfUpLimit"));
    edits.insert(down->objectName(), down);
    edits.insert(up->objectName(), up);
    addRow(form, 0, QStringLiteral("项目销售实际金额下限"), down, grpGifts);
    addRow(form, 1, QStringLiteral("项目销售实际金额上限"), up, grpGifts);
    addRow(form, 2, QStringLiteral("送现金赠劵"), edit(b, QStringLiteral("GiftsMoney"), true, grpGifts),
           grpGifts, QStringLiteral("例：0到180送10元赠券，180到360送20元赠券"));
    form->setColumnStretch(2, 1);
    g->addLayout(form);
    g->addWidget(grid(QStringLiteral("grdGifts"), qryGifts,
                      {{QStringLiteral("XfDownLimit"), QStringLiteral("项目销售实际金额下限"),
                        GridColumn::Money},
                       {QStringLiteral("XfUpLimit"), QStringLiteral("项目销售实际金额上限"),
                        GridColumn::Money},
                       {QStringLiteral("GiftsMoney"), QStringLiteral("送现金赠劵"),
                        GridColumn::Money}},
                      grpGifts),
                 1);
    v->addWidget(grpGifts, 1);
    return w;
}

QWidget* TFrmHY_Other::cardTypeTab()
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    auto* left = new QVBoxLayout;
    FieldBinder* b = binderFor(qryCardType);
    auto* form = new QGridLayout;
    QLineEdit* name = edit(b, QStringLiteral("CardTypeName"), false, w);
    // Limits what can be typed into this edit to 12 characters; it does not check names that reach
    // the dataset another way.
    name->setMaxLength(12);
    addRow(form, 0, QStringLiteral("卡类型名称"), name, w);
    QLineEdit* id = edit(b, QStringLiteral("CardTypeID"), false, w);
    // The code is shown but cannot be typed here.
    id->setEnabled(false);
    addRow(form, 1, QStringLiteral("卡类型编码"), id, w);
    left->addLayout(form);
    left->addWidget(grid(QStringLiteral("grdCardType"), qryCardType,
                         {{QStringLiteral("CardTypeID"), QStringLiteral("卡类型编码")},
                          {QStringLiteral("CardTypeName"), QStringLiteral("卡类型")}},
                         w),
                    1);
    h->addLayout(left, 2);

    auto* tiers = new QGroupBox(QStringLiteral("充值赠送"), w);
    tiers->setObjectName(QStringLiteral("grpZsRate"));
    auto* t = new QVBoxLayout(tiers);
    auto* nav = new QHBoxLayout;
    // Only the first pair spells out its type; that fixes the element type for the two bare brace
    // pairs after it. The names must match the lookups further down.
    for (const auto& [nameOf, caption] :
         {std::pair{"btnTierInsert", "插入"}, {"btnTierDelete", "删除"}, {"btnTierPost", "确认"}})
        nav->addWidget(button(QLatin1String(nameOf), QString::fromUtf8(caption), tiers));
    nav->addStretch();
    t->addLayout(nav);
    DbGrid* g = grid(QStringLiteral("grdZsRate"), qryZsRate,
                     {{QStringLiteral("EndMoney"), QStringLiteral("充值金额上限"), GridColumn::Money,
                       false},
                      {QStringLiteral("ZsRate"), QStringLiteral("或赠送比率"), GridColumn::Money,
                       false, 4},
                      {QStringLiteral("ZsMoney"), QStringLiteral("或赠送金额"), GridColumn::Money,
                       false}},
                     tiers);
    // The grid gets the same postTier() as the confirm button, so a tier goes through one routine
    // whichever way it is stored.
    g->setRowPoster([this] { logic.postTier(); });
    t->addWidget(g, 1);
    // With the caption's formula, a top-up of 1000 at a rate of 0.1 plus a fixed 50 gives 1000 ×
    // 0.1 + 50 = 150.
    t->addWidget(note(QStringLiteral("充值金额达到上限时，赠送 充值金额×赠送比率 + 赠送金额"), tiers));
    h->addWidget(tiers, 3);
    connect(buttons.value("btnTierInsert"), &QPushButton::clicked, this,
            [this] { guard([this] { logic.appendTier(); }); });
    connect(buttons.value("btnTierDelete"), &QPushButton::clicked, this,
            [this] { guard([this] { logic.deleteTier(); }); });
    connect(buttons.value("btnTierPost"), &QPushButton::clicked, this,
            [this] { guard([this] { logic.postTier(); }); });
    return w;
}

QWidget* TFrmHY_Other::tcRateTab()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    FieldBinder* b = binderFor(qryTcRate);
    auto* form = new QGridLayout;
    addRow(form, 0, QStringLiteral("充值金额上限"), edit(b, QStringLiteral("EndMoney"), true, w), w);
    addRow(form, 1, QStringLiteral("提成比率"), edit(b, QStringLiteral("TcRate"), true, w, 4), w,
           QStringLiteral("0<=提成比率<=1"));
    addRow(form, 2, QStringLiteral("或提成金额"), edit(b, QStringLiteral("TcMoney"), true, w), w);
    form->setColumnStretch(3, 1);
    v->addLayout(form);
    v->addWidget(note(QStringLiteral("发卡时录入推销员，每次充值时按以上比率生成推销员的提成"), w));
    v->addWidget(grid(QStringLiteral("grdTcRate"), qryTcRate,
                      {{QStringLiteral("EndMoney"), QStringLiteral("充值金额上限"), GridColumn::Money},
                       {QStringLiteral("TcRate"), QStringLiteral("推销提成比率"), GridColumn::Money,
                        true, 4},
                       {QStringLiteral("TcMoney"), QStringLiteral("或提成金额"), GridColumn::Money}},
                      w),
                 1);
    rgEmpTxTcOne = new RadioGroup(QStringLiteral("员工推销卡时，是否只提成一次"),
                                  {{QStringLiteral("是"), QStringLiteral("y")},
                                   {QStringLiteral("否"), QStringLiteral("n")}},
                                  w, 2);
    // This choice is a single setting in qryConfig and not part of the commission rows above, so
    // it has its own binder and does not change with the current row.
    rgEmpTxTcOne->setObjectName(QStringLiteral("rgEmpTxTcOne"));
    binderFor(qryConfig)->bindRadio(rgEmpTxTcOne, QStringLiteral("isEmpTxTcOne"));
    v->addWidget(rgEmpTxTcOne);
    return w;
}

// Pairs the shared card type list with the items of the current type. The window's own add, delete
// and save buttons are disabled on this tab, so it brings its own add and delete buttons and
// stores edits through the grid's row poster.
QWidget* TFrmHY_Other::itemsTab()
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->addWidget(grid(QStringLiteral("grdItemCardType"), qryCardType,
                      {{QStringLiteral("CardTypeName"), QStringLiteral("卡类型")},
                       {QStringLiteral("isBindGiveItem"), QStringLiteral("是否绑定优惠"),
                        GridColumn::Check, false}},
                      w),
                 2);
    grpTypeItem = new QGroupBox(w);
    grpTypeItem->setObjectName(QStringLiteral("grpTypeItem"));
    auto* v = new QVBoxLayout(grpTypeItem);
    auto* row = new QHBoxLayout;
    row->addWidget(button(QStringLiteral("btnAddItem"), QStringLiteral("添加"), grpTypeItem));
    row->addWidget(button(QStringLiteral("btnDelItem"), QStringLiteral("删除"), grpTypeItem));
    row->addWidget(note(QStringLiteral("* 在结帐时，根据卡类型来更改项目单价"), grpTypeItem), 1);
    v->addLayout(row);
    DbGrid* g = grid(QStringLiteral("grdTypeItem"), qryTypeItem,
                     {{QStringLiteral("ItemCode"), QStringLiteral("项目编码")},
                      {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
                      {QStringLiteral("UnitID"), QStringLiteral("单位")},
                      {QStringLiteral("MokuanID"), QStringLiteral("营业场所")},
                      {QStringLiteral("ItemNumber"), QStringLiteral("数量"), GridColumn::Money,
                       false},
                      {QStringLiteral("OpFlag"), QStringLiteral("操作"), GridColumn::Pick, false, 2,
                       kOpFlags},
                      {QStringLiteral("ItemPrice"), QStringLiteral("优惠价"), GridColumn::Money,
                       false}},
                     grpTypeItem);
    g->setRowPoster([this] { logic.postGridRow(RuleTab::Items); });
    v->addWidget(g, 1);
    h->addWidget(grpTypeItem, 5);
    connect(buttons.value("btnAddItem"), &QPushButton::clicked, this,
            [this] { guard([this] { btnAddItemClick(); }); });
    connect(buttons.value("btnDelItem"), &QPushButton::clicked, this, [this] {
        guard([this] {
            // A row still being inserted is not stored yet, so it is cancelled instead of removed.
            // An empty list does nothing, and no confirmation is asked in either case.
            if (qryTypeItem.state() == Dataset::State::Insert)
                qryTypeItem.cancel();
            else if (!qryTypeItem.isEmpty())
                qryTypeItem.remove();
        });
    });
    return w;
}

// Has no add or delete buttons, and the window's own are disabled here as well. Edits are stored
// by the row poster, and pgcRulesChange() calls syncDiscounts() whenever this tab becomes current.
QWidget* TFrmHY_Other::agioTab()
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    auto* left = new QVBoxLayout;
    left->addWidget(grid(QStringLiteral("grdAgioCardType"), qryCardType,
                         {{QStringLiteral("CardTypeName"), QStringLiteral("卡类型")},
                          {QStringLiteral("isBindAgioItem"), QStringLiteral("是否绑定项目类型折扣"),
                           GridColumn::Check, false}},
                         w),
                    1);
    left->addWidget(note(QStringLiteral("* 卡类型绑定项目类型折扣，结帐时采用卡类型和项目类型的折扣率来折扣项目"),
                         w));
    left->addWidget(
        note(QStringLiteral("* 卡类型不绑定折扣,结帐时采用会员卡的折扣率来折扣项目"), w));
    h->addLayout(left, 3);
    grpTypeAgio = new QGroupBox(w);
    grpTypeAgio->setObjectName(QStringLiteral("grpTypeAgio"));
    auto* v = new QVBoxLayout(grpTypeAgio);
    DbGrid* g = grid(QStringLiteral("grdTypeAgio"), qryTypeAgio,
                     {{QStringLiteral("ItemTypeFalg"), QStringLiteral("分类"), GridColumn::Pick,
                       false, 2, kCategoryKinds},
                      {QStringLiteral("ItemAgio"), QStringLiteral("0<=折扣率<=1"),
                       GridColumn::Money, false},
                      {QStringLiteral("ItemTypeID"), QStringLiteral("项目类型编码")},
                      {QStringLiteral("ItemTypeName"), QStringLiteral("项目类型名称")},
                      {QStringLiteral("MokuanID"), QStringLiteral("营业场所")}},
                     grpTypeAgio);
    g->setRowPoster([this] { logic.postGridRow(RuleTab::Agio); });
    v->addWidget(g);
    h->addWidget(grpTypeAgio, 5);
    return w;
}

RuleTab TFrmHY_Other::currentTab() const
{
    // Valid only while the tab order and RuleTab agree.
    return RuleTab(pgcRules->currentIndex());
}

void TFrmHY_Other::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    ctx().cyDm().openMokuan();
    const Dataset& modules = ctx().cyDm().qryMokuan;
    CodeItems items;
    // The name becomes the caption and the business type the code. Trimming keeps blanks around
    // the stored code out of the combo.
    for (int r = 0; r < modules.rowCount(); ++r)
        items << CodeItem{modules.valueAt(r, QStringLiteral("BuziTypeName")).toString(),
                          modules.valueAt(r, QStringLiteral("BusinessType")).toString().trimmed()};
    fillCodeCombo(EdtMokuanID, items);
    // The connection is attempted only if it is not open already. When it fails, the user is told
    // and none of the rules are read.
    if (!ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice()) {
        ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return;
    }
    guard([this] { logic.open(); });
    pgcRules->setCurrentIndex(0);
    // setCurrentIndex(0) emits nothing when the first tab is already current, as on the first
    // showing, so the handler is called directly to set the buttons and boxes.
    pgcRulesChange(0);
    // Comes after both the combo's choices and the datasets are loaded, so that the bound widgets
    // have something to show.
    refreshBinders();
    showTypeCaptions();
}

void TFrmHY_Other::refreshBinders()
{
    for (FieldBinder* b : std::as_const(m_binders))
        b->refresh();
}

// Picks the visible boxes from the stored codes. Points code "0" hides the brackets and any other
// shows them. Gift codes "0" and "1" show the percentage, any other the gift brackets. While
// qryConfig is closed both count as "0", so the method can run before the rules are open.
void TFrmHY_Other::showRuleBoxes()
{
    const RuleTab tab = currentTab();
    const QString points = qryConfig.isOpen() ? qryConfig.text(QStringLiteral("isJiFenNorm")) : "0";
    const QString gifts = qryConfig.isOpen() ? qryConfig.text(QStringLiteral("isGiftsNorm")) : "0";
    const bool brackets = points != u"0";
    const bool giftBrackets = gifts != u"0" && gifts != u"1";
    grpJiFen->setVisible(brackets);
    grpGiftsPercent->setVisible(!giftBrackets);
    grpGifts->setVisible(giftBrackets);
    // On these two tabs adding and deleting concern bracket rows, so both buttons follow the
    // visibility of the brackets. On the points tab with code "0", for example, they are off.
    // Other tabs keep what pgcRulesChange() set.
    if (tab == RuleTab::JiFen) {
        btnAdd->setEnabled(brackets);
        btnDel->setEnabled(brackets);
    } else if (tab == RuleTab::Gifts) {
        btnAdd->setEnabled(giftBrackets);
        btnDel->setEnabled(giftBrackets);
    }
}

void TFrmHY_Other::showTypeCaptions()
{
    // A closed or empty type list gives an empty title, so no name of an earlier type remains
    // above the details.
    const QString name = qryCardType.isOpen() && !qryCardType.isEmpty()
                             ? qryCardType.text(QStringLiteral("CardTypeName"))
                             : QString();
    grpTypeItem->setTitle(name);
    grpTypeAgio->setTitle(name);
}

void TFrmHY_Other::pgcRulesChange(int index)
{
    const RuleTab tab = RuleTab(index);
    const bool own = tab == RuleTab::Items || tab == RuleTab::Agio;
    for (QToolButton* b : {btnAdd, btnDel, BtnSave})
        b->setEnabled(!own);
    // Must follow the loop above, which switches the buttons on for the points and gifts tabs
    // regardless of the chosen rule; this call then narrows that down.
    showRuleBoxes();
    if (tab == RuleTab::Agio)
        guard([this] { logic.syncDiscounts(); });
}

void TFrmHY_Other::btnAddClick()
{
    const RuleTab tab = currentTab();
    logic.append(tab);
    refreshBinders();
    // Moves the cursor to the first field to fill in. The points and gifts tabs give an empty
    // name, which finds no edit and leaves the focus alone.
    const QString focus = tab == RuleTab::Yhk        ? QStringLiteral("EdtYHKName")
                          : tab == RuleTab::CardType ? QStringLiteral("EdtCardTypeName")
                          : tab == RuleTab::TcRate   ? QStringLiteral("EdtEndMoney")
                                                     : QString();
    if (QWidget* w = edits.value(focus))
        w->setFocus();
}

void TFrmHY_Other::btnDelClick()
{
    const RuleTab tab = currentTab();
    // Card types take their own path: the question is asked here and the removal goes through
    // deleteCardType(), while the other tabs hand their rows to ConfirmDelete().
    if (tab == RuleTab::CardType) {
        if (qryCardType.isEmpty())
            return;
        if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
            return;
        // Catching the error here, and not in the caller's guard, lets the fields and titles be
        // refreshed even after a failed delete.
        try {
            logic.deleteCardType();
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("deleting a card type"), e);
            ctx().prompt().info(QStringLiteral("删除失败!"));
        }
        refreshBinders();
        showTypeCaptions();
        return;
    }
    ConfirmDelete(logic.rows(tab));
    refreshBinders();
}

void TFrmHY_Other::BtnSaveClick()
{
    const members::SaveOutcome out = logic.save(currentTab());
    // Refreshes before the message appears, so the fields behind it already match the datasets.
    // The outcome carries its own text, which is shown whatever the result was.
    refreshBinders();
    ctx().prompt().info(out.message);
}

void TFrmHY_Other::btnAddItemClick()
{
    TFrmCY_DishChoice chooser(ctx(), this);
    chooser.Purpose = QStringLiteral("ALLITEM");
    // MokuanID is both input and result: it goes in as "Public" and is read back after the dialog
    // together with the item's fields.
    chooser.MokuanID = QStringLiteral("Public");
    ctx().dialogs().exec(chooser);
    logic.addItem(chooser.MokuanID, chooser.ItemID, chooser.ItemName, chooser.UnitID,
                  chooser.ItemTypeFlg);
}

void TFrmHY_Other::closeEvent(QCloseEvent* event)
{
    try {
        // Stores pending edits before the base class handles the close, while the datasets are
        // still open.
        logic.postAllForClosing();
    } catch (const DbError& e) {
        // The window stays open on the row that could not be stored.
        LogCaughtError(QStringLiteral("storing the member rules on closing"), e);
        ctx().prompt().error(e.message());
        // Ignoring the event and returning early keeps the base handler from running, so the user
        // can correct the row and close again.
        event->ignore();
        return;
    }
    TFrmPub_UntRightMain::closeEvent(event);
}

void TFrmHY_Other::FormClose()
{
    // Has to be set before logic.close(), since closing the card types may raise rowChanged, and
    // its handler would otherwise load details from datasets that are going away.
    m_closing = true;
    logic.close();
    TFrmPub_UntRightMain::FormClose();
}

} // namespace korvane
