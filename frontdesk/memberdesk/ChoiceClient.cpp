/*
 * Lets the user pick one client from several head office lists, one tab for each entry of
 * PickerTabs(). All grids take turns on a single dataset, qryList, which is reopened whenever the
 * tab changes. ChoiceMode must be set before the window is shown, because FormShow() uses it to
 * decide which tabs appear. The result is left in ChosenGroup, ChosenCode and ChosenName, which
 * are filled on confirming and cleared on cancelling.
 */
#include "ChoiceClient.h"

#include "ChoiceClientLogic.h"
#include "app/AppContext.h"
#include "app/Prompt.h"
#include "app/PubDM.h"
#include "ui/DbGrid.h"
#include "ui/TouchParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

using memberdesk::PickerTab;
using memberdesk::PickerTabs;

TFrmCs_ChoiceClient::TFrmCs_ChoiceClient(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCs_ChoiceClient"));
    setWindowTitle(QStringLiteral("选择客户"));
    useTouchFont(this);
    resize(1000, 640);
    // Enter confirms the choice in this window, so it must not move the focus instead.
    setEnterMovesFocus(false);
    auto* layout = new QVBoxLayout(this);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    layout->addWidget(pgc, 1);
    // Tabs and grids are added in the order of PickerTabs(), so one index serves all three. Hidden
    // tabs keep their index, and the other methods rely on that.
    for (const PickerTab& t : PickerTabs()) {
        auto* grid = new DbGrid(pgc);
        grid->setObjectName(QStringLiteral("grid") + QLatin1String(t.group));
        pgc->addTab(grid, QString::fromUtf8(t.caption));
        grids << grid;
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { btnClientClick(); }); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnClient = touchButton(this, QStringLiteral("btnClient"), QStringLiteral("Enter 确定"), 150);
    btnClientCancel = touchButton(this, QStringLiteral("btnClientCancel"), QStringLiteral("Esc 放弃"), 150);
    buttons->addWidget(btnClient);
    buttons->addWidget(btnClientCancel);
    layout->addLayout(buttons);
    connect(pgc, &QTabWidget::currentChanged, this, [this] { guard([this] { PgcChange(); }); });
    connect(btnClient, &QPushButton::clicked, this, [this] { guard([this] { btnClientClick(); }); });
    connect(btnClientCancel, &QPushButton::clicked, this, [this] { guard([this] { btnClientCancelClick(); }); });
}

QString TFrmCs_ChoiceClient::activeGroup() const
{
    const int i = pgc->currentIndex();
    return i >= 0 && i < PickerTabs().size() ? QLatin1String(PickerTabs()[i].group) : QString();
}

void TFrmCs_ChoiceClient::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    const memberdesk::PickerLayout l = memberdesk::PickerLayoutFor(ChoiceMode);
    // Hiding tabs and changing the current one would emit currentChanged and load lists that are
    // not wanted. With signals blocked, the list is loaded once by the direct PgcChange() call at
    // the end.
    const QSignalBlocker quiet(pgc);
    for (int i = 0; i < PickerTabs().size(); ++i) {
        const QString group = QLatin1String(PickerTabs()[i].group);
        pgc->setTabVisible(i, l.groups.contains(group));
        if (group == l.active)
            pgc->setCurrentIndex(i);
    }
    pgc->tabBar()->setVisible(l.headers);
    PgcChange();
}

void TFrmCs_ChoiceClient::PgcChange()
{
    // The connection is opened only when needed. If that fails, the user is warned and the grids
    // keep what they had.
    if (!ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice()) {
        ctx().prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
        return;
    }
    const int i = pgc->currentIndex();
    if (i < 0)
        return;
    const PickerTab& tab = PickerTabs()[i];
    memberdesk::OpenPickerList(ctx().headOffice(), qryList, tab);
    QList<GridColumn> columns;
    for (const auto& [field, caption] : tab.columns)
        columns.append({QLatin1String(field), QString::fromUtf8(caption)});
    // The other grids are detached because qryList now holds this tab's rows, which do not belong
    // under their columns.
    for (DbGrid* g : grids)
        if (g != grids[i])
            g->setDataset(nullptr);
    grids[i]->setDataset(&qryList, columns);
}

void TFrmCs_ChoiceClient::btnClientClick()
{
    const int i = pgc->currentIndex();
    // With no list or no rows there is nothing to take, so the window stays open after the
    // warning.
    if (i < 0 || !qryList.isOpen() || qryList.isEmpty()) {
        ctx().prompt().warn(QStringLiteral("客户为空!"));
        return;
    }
    // The tab entry says which fields hold the code and the name. They are read from the current
    // row of qryList and copied before the window closes, since FormClose() closes the list.
    const PickerTab& tab = PickerTabs()[i];
    ChosenGroup = QLatin1String(tab.group);
    ChosenCode = qryList.text(QLatin1String(tab.key));
    ChosenName = qryList.text(QLatin1String(tab.name));
    accept();
}

void TFrmCs_ChoiceClient::btnClientCancelClick()
{
    ChosenGroup.clear();
    ChosenCode.clear();
    ChosenName.clear();
    reject();
}

void TFrmCs_ChoiceClient::FormClose()
{
    qryList.close();
    TFrmPub_UntLogoForm::FormClose();
}

void TFrmCs_ChoiceClient::keyPressEvent(QKeyEvent* event)
{
    // Qt reports the main Enter key and the keypad one separately, so both are checked. Returning
    // here keeps the base class from acting on the same key again.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        guard([this] { btnClientClick(); });
        return;
    }
    // Escape takes the same path as the cancel button, so an earlier choice is cleared as well.
    if (event->key() == Qt::Key_Escape) {
        guard([this] { btnClientCancelClick(); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
