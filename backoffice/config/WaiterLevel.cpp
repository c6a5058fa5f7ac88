/*
 * Shows technician levels on one page and their commission per service item on another, passing
 * every user action on to WaiterLevelLogic. The window owns the three datasets; the logic fills
 * them and the grids display them, so results reach the screen without further copying. Moving to
 * another item reloads the rule rows, and entering the second page first creates the missing ones.
 * Pending edits and the switch are written when the window closes.
 */
#include "WaiterLevel.h"

#include "RoomsWidgets.h"
#include "services/DataServices.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

// The datasets are declared before logic in the class, so they already exist when its constructor
// binds references to them and sets their database; declaring logic first would break that.
TFrmSN_WaiterlevelRule::TFrmSN_WaiterlevelRule(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch(), qryLevel, qryWaiterItem, qryDetail)
{
    setObjectName(QStringLiteral("TFrmSN_WaiterlevelRule"));
    setWindowTitle(QStringLiteral("技师级别提成"));
    // The inherited buttons give way to the three on the first page's own bar, which act on levels
    // only.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    pgc->setTabText(0, QStringLiteral("技师提成级别设置"));
    auto* page1 = new QVBoxLayout(TabSheet1);
    auto* bar = new QHBoxLayout;
    QPushButton* add =
        venue::button(TabSheet1, QStringLiteral("SpeedButton4"), QStringLiteral("新增"));
    QPushButton* save =
        venue::button(TabSheet1, QStringLiteral("SpeedButton5"), QStringLiteral("保存"));
    QPushButton* del =
        venue::button(TabSheet1, QStringLiteral("SpeedButton6"), QStringLiteral("删除"));
    for (QPushButton* b : {add, save, del})
        bar->addWidget(b);
    bar->addStretch();
    page1->addLayout(bar);
    LevelGrid = venue::grid(TabSheet1, QStringLiteral("LevelGrid"));
    LevelGrid->setDataset(&qryLevel, {{QStringLiteral("WaiterLevelName"),
                                       QStringLiteral("技师级别"), GridColumn::Text, false}});
    page1->addWidget(LevelGrid, 1);
    EdtisWaiterLevelTc = venue::check(
        TabSheet1, QStringLiteral("EdtisWaiterLevelTc"),
        QStringLiteral(
            "技师服务相同项目是否采用级别提成＋基准提成制度(项目里设置的提成就是基准提成)"));
    page1->addWidget(EdtisWaiterLevelTc);

    TabSheet2 = new QWidget(pgc);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(TabSheet2, QStringLiteral("技师级别提成规则"));
    auto* page2 = new QHBoxLayout(TabSheet2);
    auto* items = new QGroupBox(QStringLiteral("需要技师的项目"), TabSheet2);
    ItemGrid = venue::grid(items, QStringLiteral("ItemGrid"));
    ItemGrid->setDataset(&qryWaiterItem,
                         {{QStringLiteral("DishSN"), QStringLiteral("项目编码")},
                          {QStringLiteral("DishName"), QStringLiteral("项目名称")}});
    (new QVBoxLayout(items))->addWidget(ItemGrid);
    DetailBox = new QGroupBox(TabSheet2);
    DetailBox->setObjectName(QStringLiteral("DetailBox"));
    DetailGrid = venue::grid(DetailBox, QStringLiteral("DetailGrid"));
    DetailGrid->setDataset(
        &qryDetail,
        {{QStringLiteral("WaiterLevelName"), QStringLiteral("技师级别")},
         {QStringLiteral("SvrShiftName"), QStringLiteral("上钟类型")},
         {QStringLiteral("LevelMoney"), QStringLiteral("级别提成"), GridColumn::Money, false}});
    (new QVBoxLayout(DetailBox))->addWidget(DetailGrid);
    page2->addWidget(items, 2);
    page2->addWidget(DetailBox, 3);

    connect(add, &QPushButton::clicked, this, [this] { guard([this] { SpeedButton4Click(); }); });
    connect(save, &QPushButton::clicked, this, [this] { guard([this] { SpeedButton5Click(); }); });
    connect(del, &QPushButton::clicked, this, [this] { guard([this] { SpeedButton6Click(); }); });
    connect(pgc, &QTabWidget::currentChanged, this,
            [this](int page) { guard([this, page] { pgcChange(page); }); });
    // Makes the rule grid follow the item grid: each row change reloads qryDetail and renames the
    // box.
    connect(&qryWaiterItem, &Dataset::rowChanged, this,
            [this] { guard([this] { qryWaiterItemAfterScroll(); }); });
}

void TFrmSN_WaiterlevelRule::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.open();
    EdtisWaiterLevelTc->setChecked(logic.levelCommissionOn());
    // Called directly so that rows and title match the current item even if opening the dataset
    // signalled no row change.
    qryWaiterItemAfterScroll();
    pgc->setCurrentIndex(0);
}

// With no items the title is just the fixed suffix.
void TFrmSN_WaiterlevelRule::qryWaiterItemAfterScroll()
{
    logic.showItemRows();
    DetailBox->setTitle(
        (qryWaiterItem.isEmpty() ? QString() : qryWaiterItem.text(QStringLiteral("DishName"))) +
        QStringLiteral("级别提成"));
}

void TFrmSN_WaiterlevelRule::SpeedButton4Click()
{
    logic.addLevel(ctx().clock().now().time());
}

void TFrmSN_WaiterlevelRule::SpeedButton5Click()
{
    logic.saveLevels();
}

void TFrmSN_WaiterlevelRule::SpeedButton6Click()
{
    logic.deleteLevel();
}

// Index 1 is the rule page. Filling on entry gives levels just added on page 0 their rows before
// they are shown.
void TFrmSN_WaiterlevelRule::pgcChange(int page)
{
    if (page == 1)
        logic.fillRules();
}

// Posts the rule row being edited, then the level, then writes the switch, whether or not it was
// touched. A DbError skips the steps still to come; it is logged and shown, and the base class
// still closes the window.
void TFrmSN_WaiterlevelRule::FormClose()
{
    try {
        if (qryDetail.isEditing())
            qryDetail.post();
        logic.saveLevels();
        logic.writeSwitch(EdtisWaiterLevelTc->isChecked());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("closing the level commission window"), e);
        ctx().prompt().error(CaughtErrorText(e));
    }
    TFrmPub_UntRightMain::FormClose();
}

} // namespace korvane
