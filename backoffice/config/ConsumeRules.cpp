/*
 * Builds the three rule pages and links their widgets to the datasets the form owns. Switches and
 * amounts go through one FieldBinder to the single settings row in qryConfig, while the three
 * grids each show a list of rule items. Clicks end in ConsumeRulesLogic, which adds, checks and
 * posts; the form itself only runs the item chooser, removes rows and shows the save message. The
 * datasets are opened in FormShow() and closed in FormClose(), so the widgets have no rows to show
 * before the first of these.
 */
#include "ConsumeRules.h"

#include "ItemChooser.h"
#include "RoomsWidgets.h"
#include "services/DataServices.h"
#include "ui/FieldBinder.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Neither layout passed to the box needs its widgets created with the box as parent: adding the
// button bar and the grid to the box's layout moves them under it, so the box then owns them.
QGroupBox* listBox(QWidget* parent, const QString& title, DbGrid* grid, QPushButton* add,
                   QPushButton* del)
{
    auto* box = new QGroupBox(title, parent);
    auto* l = new QVBoxLayout(box);
    auto* bar = new QHBoxLayout;
    bar->addWidget(add);
    bar->addWidget(del);
    bar->addStretch();
    l->addLayout(bar);
    l->addWidget(grid);
    return box;
}

// The gift and special-price list's operation, and the guests an added item applies to.
const CodeItems kGiveOrSpecial{{QStringLiteral("赠送"), QStringLiteral("ZS")},
                               {QStringLiteral("特价"), QStringLiteral("TJ")}};
// The last entry shows a longer caption than the value it stores, "所有". addItem() writes that same
// value into a new AddItemTime row, so the two places must change together or a new row would hold
// a value this list cannot name.
const CodeItems kGuests{{QStringLiteral("男宾"), QStringLiteral("男宾")},
                        {QStringLiteral("女宾"), QStringLiteral("女宾")},
                        {QStringLiteral("所有桑拿手牌"), QStringLiteral("所有")}};

} // namespace

// The logic object receives references to the four datasets and sets their database and update
// targets at once, so they must already be constructed here. The body then builds the pages, binds
// each field and connects the buttons; no data is read until FormShow().
TFrmMz_ConsumeRule::TFrmMz_ConsumeRule(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent),
      logic(ctx.branch(), qryConfig, qryGiveTeJia, qryGiveTeJiaItem, qryAddItemTime)
{
    setObjectName(QStringLiteral("TFrmMz_ConsumeRule"));
    setWindowTitle(QStringLiteral(">>沐足部门规则 "));
    // Each list has its own add and delete buttons, so the pair inherited from the base form is
    // hidden.
    btnAdd->hide();
    btnDel->hide();
    // One binder serves all three pages, because every switch and amount is a column of the same
    // qryConfig row.
    m_binder = new FieldBinder(&qryConfig, this);
    // These columns are filled from the chooser's result by addItem(); the first two grids share
    // them.
    const QList<GridColumn> codeCols = {{QStringLiteral("ItemCode"), QStringLiteral("项目编码")},
                                        {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
                                        {QStringLiteral("UnitID"), QStringLiteral("单位")}};

    // Rule one.
    pgc->setTabText(0, QStringLiteral("规则一"));
    // The first page comes from the base form and only gets a new caption and a layout, while
    // pages two and three are created below.
    auto* p1 = new QVBoxLayout(TabSheet1);
    QCheckBox* use1 = venue::check(TabSheet1, QStringLiteral("EdtisUseRuleGiveTeJia"),
                                   QStringLiteral("结帐时，是否采用以下规则"));
    // checkSave() applies the checks of rule one only while this column holds "y".
    m_binder->bindCheck(use1, QStringLiteral("isUseRuleGiveTeJia"));
    p1->addWidget(use1);
    p1->addWidget(new QLabel(
        QStringLiteral("除了以下xxx项目外，项目消费金额满xxx元后，自动赠送或特价xxx项目"),
        TabSheet1));
    GridGiveTeJia = venue::grid(TabSheet1, QStringLiteral("GridGiveTeJia"));
    GridGiveTeJia->setDataset(&qryGiveTeJia, codeCols);
    QPushButton* add1 = venue::button(TabSheet1, QStringLiteral("btnAdd1"), QStringLiteral("新增"));
    QPushButton* del1 =
        venue::button(TabSheet1, QStringLiteral("btnDelete1"), QStringLiteral("删除"));
    p1->addWidget(
        listBox(TabSheet1, QStringLiteral("消费除了以下项目外"), GridGiveTeJia, add1, del1));
    auto* money = new QHBoxLayout;
    money->addWidget(new QLabel(QStringLiteral("项目消费金额满(大于)"), TabSheet1));
    QLineEdit* threshold = venue::edit(TabSheet1, QStringLiteral("EdtRuleGiveTeJiaMoney"));
    // With rule one switched on, saving is refused while this amount is null, zero or negative.
    m_binder->bindMoney(threshold, QStringLiteral("RuleGiveTeJiaMoney"));
    money->addWidget(threshold);
    money->addWidget(new QLabel(
        QStringLiteral("元后，自动赠送以下项目(以下赠送/特价项目不参与项目消费满xxx元计算)"),
        TabSheet1));
    p1->addLayout(money);
    GridGiveTeJiaItem = venue::grid(TabSheet1, QStringLiteral("GridGiveTeJiaItem"));
    // The gift list adds two columns the exclusion list has no use for: the operation, which
    // starts as "ZS", and the price, which starts at 0. Picking "特价" stores "TJ" instead.
    GridGiveTeJiaItem->setDataset(
        &qryGiveTeJiaItem,
        codeCols + QList<GridColumn>{{QStringLiteral("OpFlag"), QStringLiteral("操作"),
                                      GridColumn::Pick, false, 2, kGiveOrSpecial},
                                     {QStringLiteral("Price"), QStringLiteral("单价"),
                                      GridColumn::Money, false}});
    QPushButton* add2 = venue::button(TabSheet1, QStringLiteral("btnAdd2"), QStringLiteral("新增"));
    QPushButton* del2 =
        venue::button(TabSheet1, QStringLiteral("btnDelete2"), QStringLiteral("删除"));
    p1->addWidget(
        listBox(TabSheet1, QStringLiteral("赠送/特价项目"), GridGiveTeJiaItem, add2, del2));

    // Rule two.
    auto* tab2 = new QWidget(pgc);
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(tab2, QStringLiteral("规则二"));
    auto* p2 = new QVBoxLayout(tab2);
    QCheckBox* use2 = venue::check(tab2, QStringLiteral("EdtisUseRuleAddItemTime"),
                                   QStringLiteral("在场内停留时间长短是否采用规则："));
    m_binder->bindCheck(use2, QStringLiteral("isUseRuleAddItemTime"));
    p2->addWidget(use2);
    auto* f2 = new QFormLayout;
    QLineEdit* hours = venue::edit(tab2, QStringLiteral("EdtRuleAddItemHour"));
    // With rule two switched on, this must be a whole number of at least 1, or checkSave()
    // refuses.
    m_binder->bindInteger(hours, QStringLiteral("RuleAddItemHour"));
    f2->addRow(QStringLiteral("每满"), hours);
    f2->addRow(QString(), new QLabel(QStringLiteral("小时后，自动加收以下项目"), tab2));
    // The stored values are the strings "0" for a prompt and "1" for adding the items
    // automatically, not the captions.
    auto* mode =
        new RadioGroup(QString(),
                       {{QStringLiteral("提前60分钟提示，手工加收项目(推荐)"), QStringLiteral("0")},
                        {QStringLiteral("不用提醒，自动加收项目"), QStringLiteral("1")}},
                       tab2, 2);
    mode->setObjectName(QStringLiteral("rgAddItemTimeOpMode"));
    m_binder->bindRadio(mode, QStringLiteral("AddItemTimeOpMode"));
    f2->addRow(mode);
    QLineEdit* pv = venue::edit(tab2, QStringLiteral("EdtAddItemTimePv"));
    // The limit of 60 minutes in the hint below equals the 60 minutes' notice named in the first
    // choice above.
    m_binder->bindInteger(pv, QStringLiteral("AddItemTimePv"));
    f2->addRow(QStringLiteral("扫描数据库,计算在场内停留时长的时间频率："), pv);
    f2->addRow(QString(), new QLabel(QStringLiteral("分钟，要小于60分钟，建议设为30分钟"), tab2));
    p2->addLayout(f2);
    GridAddItemTime = venue::grid(tab2, QStringLiteral("GridAddItemTime"));
    // Here the guest kind is picked for each row, so one list can charge different items to men,
    // women or all sauna tags.
    GridAddItemTime->setDataset(
        &qryAddItemTime,
        {{QStringLiteral("HandTypeID"), QStringLiteral("锁牌属性"), GridColumn::Pick, false, 2,
          kGuests},
         {QStringLiteral("ItemCode"), QStringLiteral("项目编码")},
         {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
         {QStringLiteral("Number"), QStringLiteral("数量"), GridColumn::Money, false},
         {QStringLiteral("UnitID"), QStringLiteral("单位")}});
    QPushButton* add3 = venue::button(tab2, QStringLiteral("btnAdd3"), QStringLiteral("新增"));
    QPushButton* del3 = venue::button(tab2, QStringLiteral("btnDelete3"), QStringLiteral("删除"));
    p2->addWidget(listBox(tab2, QStringLiteral("自动加收项目"), GridAddItemTime, add3, del3));

    // Rule three.
    auto* tab3 = new QWidget(pgc);
    tab3->setObjectName(QStringLiteral("TabSheet3"));
    pgc->addTab(tab3, QStringLiteral("规则三"));
    auto* f3 = new QFormLayout(tab3);
    // Unlike the "y" switches of the first two rules, this column takes three values: "0" leaves
    // the rule off, "1" applies it in the clock room and "2" at the front desk.
    auto* addClock =
        new RadioGroup(QStringLiteral("没有加钟,系统是否提示或自动加钟："),
                       {{QStringLiteral("不采用该规则"), QStringLiteral("0")},
                        {QStringLiteral("在钟房管理中采用该规则"), QStringLiteral("1")},
                        {QStringLiteral("在前台管理中采用该规则"), QStringLiteral("2")}},
                       tab3, 3);
    addClock->setObjectName(QStringLiteral("rgisAddClock"));
    m_binder->bindRadio(addClock, QStringLiteral("isAddClock"));
    f3->addRow(addClock);
    auto* clockMode = new RadioGroup(QString(),
                                     {{QStringLiteral("提示加钟(推荐)"), QStringLiteral("0")},
                                      {QStringLiteral("自动加钟"), QStringLiteral("1")}},
                                     tab3, 2);
    clockMode->setObjectName(QStringLiteral("rgAddClockMode"));
    m_binder->bindRadio(clockMode, QStringLiteral("AddClockMode"));
    f3->addRow(clockMode);
    QLineEdit* minutes = venue::edit(tab3, QStringLiteral("EdtAddClockMinute"));
    m_binder->bindInteger(minutes, QStringLiteral("AddClockMinute"));
    f3->addRow(QStringLiteral("超过正常落钟(未落钟)的分钟后，提示或自动加钟"), minutes);
    QLineEdit* scan = venue::edit(tab3, QStringLiteral("EdtSxAddClockMinute"));
    // The hint below asks for a value smaller than the overtime minutes entered above; both are
    // plain integer columns of the settings row.
    m_binder->bindInteger(scan, QStringLiteral("SxAddClockMinute"));
    f3->addRow(QStringLiteral("扫描数据库,计算超过正常落钟未落钟的时间频率："), scan);
    f3->addRow(QString(), new QLabel(QStringLiteral("分钟，要小于上面的分钟数"), tab3));

    // Handlers run inside guard(). BtnSaveClick() gets a DbError back as a message, but adding and
    // deleting have no catch of their own.
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(add1, &QPushButton::clicked, this, [this] { guard([this] { btnAdd1Click(); }); });
    connect(add2, &QPushButton::clicked, this, [this] { guard([this] { btnAdd2Click(); }); });
    connect(add3, &QPushButton::clicked, this, [this] { guard([this] { btnAdd3Click(); }); });
    connect(del1, &QPushButton::clicked, this, [this] { guard([this] { btnDelete1Click(); }); });
    connect(del2, &QPushButton::clicked, this, [this] { guard([this] { btnDelete2Click(); }); });
    connect(del3, &QPushButton::clicked, this, [this] { guard([this] { btnDelete3Click(); }); });
}

// The order matters: the binder can show the settings row only after open() has loaded it, so
// refresh() comes last.
void TFrmMz_ConsumeRule::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.open();
    m_binder->refresh();
}

// Closing the logic cancels list rows still being edited, so an item added but never saved is
// dropped here.
void TFrmMz_ConsumeRule::FormClose()
{
    logic.close();
    TFrmPub_UntRightMain::FormClose();
}

void TFrmMz_ConsumeRule::BtnSaveClick()
{
    // save() returns text for success, a refused check and a failed write alike, so the message is
    // shown in every case.
    ctx().prompt().info(logic.save());
}

// Purpose and MokuanID are set before the dialog runs, and the result is read from its fields
// afterwards, while the local object is still alive. The dialog's return value is not looked at:
// an empty ItemID is what tells that nothing was chosen, and addItem() then adds no row.
void TFrmMz_ConsumeRule::addFromChooser(const QString& ruleType)
{
    TFrmCY_DishChoice chooser(ctx(), this);
    chooser.Purpose = QStringLiteral("ALL");
    chooser.MokuanID = QStringLiteral("MZ");
    ctx().dialogs().exec(chooser);
    logic.addItem(ruleType, chooser.ItemID, chooser.ItemName, chooser.ItemTypeFlg, chooser.UnitID);
}

// Removes the list's current row without asking first. An empty list is skipped, as it has no
// current row to remove.
void TFrmMz_ConsumeRule::deleteFrom(const QString& ruleType)
{
    Dataset& ds = logic.list(ruleType);
    if (!ds.isEmpty())
        ds.remove();
}

} // namespace korvane
