/*
 * Shows the reminder window: five grids on five tabs, one for each list of TodayAwokeLogic. The
 * constructor builds the tabs from a table of captions and columns and ties each grid to its
 * Dataset, still closed at that point. FormShow reads the settings, fills the Datasets and hides
 * the tabs that are switched off; FormClose closes them again. Tabs, Datasets and grids are
 * matched by position alone, so their order must agree everywhere.
 */
#include "TodayAwoke.h"

#include "app/DataModules.h"
#include "ui/DbGrid.h"
#include "ui/TouchParts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

using Columns = QList<std::pair<const char*, const char*>>; // field, caption

// The three amount fields are shown as money; other fields keep the default kind of GridColumn.
GridColumn column(const char* field, const char* caption)
{
    GridColumn c{QLatin1String(field), QString::fromUtf8(caption)};
    const QString f = c.field;
    if (f == u"JiFen" || f == u"XFSumMoney" || f == u"SumMoney")
        c.kind = GridColumn::Money;
    return c;
}

} // namespace

TFrmCs_TodayAwoke::TFrmCs_TodayAwoke(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), m_logic(ctx.headOffice())
{
    setObjectName(QStringLiteral("TFrmCs_TodayAwoke"));
    setWindowTitle(QStringLiteral("客服提醒"));
    setWindowFlag(Qt::FramelessWindowHint);
    useTouchFont(this);
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    BtnExit->setText(QStringLiteral("退出"));
    BtnExit->setMinimumSize(120, 56);
    // The field names must match the columns, or their aliases such as Name and CardGroup, that
    // the list's statement selects. The position of an entry is also its tab index.
    const std::pair<const char*, Columns> tabs[] = {
        {"生日提醒",
         {{"CardTypeName", "卡类型"}, {"CardName", "卡面编号"}, {"Name", "姓名"}, {"Sex", "性别"},
          {"Birthday", "生日"}, {"JiFen", "积分"}, {"XFSumMoney", "消费金额"}, {"Phone", "联系电话"},
          {"AdviserName", "会籍顾问"}, {"PrvRealDate", "最近消费"}, {"CreateDate", "发卡日期"}}},
        {"余额提醒",
         {{"CardTypeName", "卡类型"}, {"CardName", "卡面编号"}, {"Name", "姓名"}, {"Sex", "性别"},
          {"SumMoney", "卡内余额"}, {"JiFen", "积分"}, {"XFSumMoney", "消费金额"}, {"Phone", "联系电话"},
          {"AdviserName", "会籍顾问"}, {"PrvRealDate", "最近消费"}, {"CreateDate", "发卡日期"}}},
        {"流失预警",
         {{"CardGroup", "类型"}, {"CardTypeName", "卡类型"}, {"CardName", "卡面编号"}, {"Name", "姓名"},
          {"Sex", "性别"}, {"JiFen", "积分"}, {"XFSumMoney", "消费金额"}, {"PrvRealDate", "最后一次消费日期"},
          {"Phone", "联系电话"}, {"AdviserName", "会籍顾问"}, {"CreateDate", "发卡日期"}}},
        {"过期提醒",
         {{"CardGroup", "会员类型"}, {"CardTypeName", "卡类型"}, {"CardName", "卡面编号"}, {"Name", "姓名"},
          {"Sex", "性别"}, {"Phone", "联系电话"}, {"JiFen", "积分"}, {"XFSumMoney", "消费金额"},
          {"AdviserName", "会籍顾问"}, {"EndDate", "有效日期"}, {"CreateDate", "发卡日期"}}},
        {"积分超限",
         {{"CardTypeName", "卡类型"}, {"CardName", "卡面编号"}, {"Name", "姓名"}, {"Sex", "性别"},
          {"Birthday", "生日"}, {"Phone", "联系电话"}, {"JiFen", "积分"}, {"XFSumMoney", "消费金额"},
          {"AdviserName", "会籍顾问"}, {"PrvRealDate", "最近消费"}, {"CreateDate", "发卡日期"}}},
    };
    // Runs in the same order as the table above: entry 1, the balances, belongs to qryMoney.
    // Swapping two entries in one of them would show a list under the wrong caption.
    Dataset* lists[] = {&qryBirthday, &qryMoney, &qryLost, &qryEndDate, &qryJiFen};
    for (int i = 0; i < 5; ++i) {
        // The first page comes with the base window's tab control, so it is reused; the other four
        // are created and added here, before their caption can be set.
        QWidget* page = i == 0 ? TabSheet1 : new QWidget(pgc);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        if (i > 0)
            pgc->addTab(page, QString());
        pgc->setTabText(i, QString::fromUtf8(tabs[i].first));
        QList<GridColumn> columns;
        for (const auto& [field, caption] : tabs[i].second)
            columns << column(field, caption);
        auto* grid = new DbGrid(page);
        grid->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setDataset(lists[i], columns);
        (new QVBoxLayout(page))->addWidget(grid);
        grids << grid;
    }
    resize(1100, 640);
}

void TFrmCs_TodayAwoke::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // Centres the window on the part of the screen left free by task bars. At 1100 by 640 on a
    // free area of 1920 by 1080, the top left corner lands at 410, 220.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    guard([this] {
        const QDate today = ctx().clock().today();
        // Read anew at each showing, so changed switches and thresholds take effect without
        // building the window again.
        const memberdesk::AwokeSettings s = memberdesk::TodayAwokeLogic::settings(ctx().cyDm().qrySys_Config);
        m_logic.openBirthdays(qryBirthday, today);
        m_logic.openLowBalances(qryMoney, s);
        m_logic.openLost(qryLost, today, s);
        m_logic.openExpiring(qryEndDate, today, s);
        m_logic.openPoints(qryJiFen, s);
        // The lists are filled whether or not their tab is shown. Birthdays have no switch, so tab
        // 0 stays visible and can be chosen as the starting tab below.
        pgc->setTabVisible(1, s.money);
        pgc->setTabVisible(2, s.lost);
        pgc->setTabVisible(3, s.expiry);
        pgc->setTabVisible(4, s.points);
        pgc->setCurrentIndex(0);
    });
}

void TFrmCs_TodayAwoke::keyPressEvent(QKeyEvent* event)
{
    // Enter on either part of the keyboard dismisses the reminders; other keys are left to the
    // base window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    TFrmPub_UntRightMain::keyPressEvent(event);
}

void TFrmCs_TodayAwoke::FormClose()
{
    // The rows are dropped before the base class closes the window; FormShow opens the lists
    // afresh next time.
    for (Dataset* d : {&qryBirthday, &qryMoney, &qryLost, &qryEndDate, &qryJiFen})
        d->close();
    TFrmPub_UntRightMain::FormClose();
}

} // namespace korvane
