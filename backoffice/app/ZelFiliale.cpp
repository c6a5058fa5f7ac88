/*
 * Builds the main window out of mainGroups() and mainEntries(), turning each entry into a menu
 * action or a button of the left bar whose click ends in EntryClick. The constructor makes the
 * panels first, because createEntries hangs its items into ToolMenu and the columns of
 * m_groupItems; attachToolMenu and updateEnabled then work on what was created. FormShow hides
 * entries, fills the labels and sets m_ready, before which OpenDocked does nothing. Opening a
 * window goes from EntryClick through the registry's factory either to m_dock or to the dialog
 * runner.
 */
#include "ZelFiliale.h"

#include "ModuleVisibility.h"
#include "WindowRegistry.h"
#include "services/CardPosting.h"
#include "services/DataServices.h"
#include "ui/BaseWindowParts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

constexpr int kLeftPanelWidth = 200;

} // namespace

TFrmZelFiliale::TFrmZelFiliale(AppContext& ctx, const WindowRegistry& registry, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryTmp(&ctx.branch()), m_registry(registry)
{
    setObjectName(QStringLiteral("TFrmZelFiliale"));
    setWindowTitle(QStringLiteral("后台管理"));
    setWindowFlags(Qt::Window);
    // Docked windows are children of this window: they decide what Enter does in them.
    setEnterMovesFocus(false);
    qryTmp.setObjectName(QStringLiteral("qryTmp"));
    // A copy taken now: a routine set in the registry after this window is built is not seen here.
    BalanceMemberCards = registry.balanceMemberCards;
    m_cardSweep = std::make_unique<PendingCardSweep>(ctx);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildLeftPanel(this);
    layout->addWidget(LeftPanel);

    // The hot spot folds the left bar away and back.
    auto* hotSpot = new QToolButton(this);
    hotSpot->setObjectName(QStringLiteral("LeftPanelHotSpot"));
    hotSpot->setArrowType(Qt::LeftArrow);
    hotSpot->setAutoRaise(true);
    hotSpot->setFocusPolicy(Qt::NoFocus);
    hotSpot->setFixedWidth(12);
    hotSpot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // isHidden tells whether the panel itself was folded away, whatever the state of the window
    // around it, so the toggle and the arrow agree even before the window is shown.
    connect(hotSpot, &QToolButton::clicked, this, [this, hotSpot] {
        LeftPanel->setVisible(LeftPanel->isHidden());
        hotSpot->setArrowType(LeftPanel->isHidden() ? Qt::RightArrow : Qt::LeftArrow);
    });
    layout->addWidget(hotSpot);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    buildTopPanel(right);
    rightLayout->addWidget(Panel1);
    MainPanel = new QWidget(right);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    // The dock gets its panel while the window is being built, before a click can reach
    // OpenDocked.
    m_dock.attach(MainPanel);
    rightLayout->addWidget(MainPanel, 1);
    layout->addWidget(right, 1);

    // The order matters: attachToolMenu copies only what ToolMenu holds at that moment, and
    // updateEnabled goes through the items that createEntries has put into m_entries.
    createEntries();
    attachToolMenu();
    updateEnabled();
    resize(1280, 800);
}

// Left to Qt, a docked child would be deleted only in the QWidget destructor, when m_dock, qryTmp
// and the other members of this class are already gone.
TFrmZelFiliale::~TFrmZelFiliale()
{
    // Docked windows go first: they may still reach the main window while closing.
    CloseDocked();
}

void TFrmZelFiliale::showAsMainWindow()
{
    // Changing the flags hides a window that is already visible, so they are set before it is
    // shown.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    showFullScreen();
}

// Makes the logo and one foldable group per row of mainGroups(). The item columns stay empty here;
// they are recorded in m_groupItems so that addGroupItem can fill them later.
void TFrmZelFiliale::buildLeftPanel(QWidget* parent)
{
    LeftPanel = new QWidget(parent);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setFixedWidth(kLeftPanelWidth);
    LeftPanel->setAttribute(Qt::WA_StyledBackground);
    LeftPanel->setStyleSheet(
        QStringLiteral("#LeftPanel { background: #e8eef5; }"
                       "QToolButton[groupHeader=\"true\"] { font-weight: bold; background: #4a6f99;"
                       " color: white; border: none; padding: 6px; text-align: left; }"
                       "QPushButton { text-align: left; padding: 5px 5px 5px 24px; border: none; }"
                       "QPushButton:hover { background: #cfdcec; }"
                       "QPushButton:disabled { color: #9aa3ad; }"));
    auto* v = new QVBoxLayout(LeftPanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    SoftLogoImg = new QLabel(LeftPanel);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setScaledContents(true);
    SoftLogoImg->setAlignment(Qt::AlignCenter);
    SoftLogoImg->setFixedHeight(110);
    v->addWidget(SoftLogoImg);

    auto* scroll = new QScrollArea(LeftPanel);
    scroll->setObjectName(QStringLiteral("RzGroupBar1"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RzGroupBar1 = scroll;
    auto* bar = new QWidget(scroll);
    bar->setObjectName(QStringLiteral("RzGroupBarContents"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#RzGroupBarContents { background: #e8eef5; }"));
    auto* groups = new QVBoxLayout(bar);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(2);
    for (const NamedPart& g : mainGroups()) {
        auto* group = new QWidget(bar);
        group->setObjectName(QString::fromLatin1(g.objectName));
        group->setProperty("caption", QString::fromUtf8(g.caption));
        auto* gl = new QVBoxLayout(group);
        gl->setContentsMargins(0, 0, 0, 0);
        gl->setSpacing(0);
        auto* header = new QToolButton(group);
        header->setObjectName(QString::fromLatin1(g.objectName) + QStringLiteral("Header"));
        // Matched by the groupHeader rule of the panel's style sheet. Without the property the
        // header would lose its bold, coloured look.
        header->setProperty("groupHeader", true);
        header->setText(QString::fromUtf8(g.caption));
        header->setCheckable(true);
        header->setChecked(true);
        header->setArrowType(Qt::DownArrow);
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header->setFocusPolicy(Qt::NoFocus);
        auto* items = new QWidget(group);
        auto* il = new QVBoxLayout(items);
        il->setContentsMargins(0, 2, 0, 4);
        il->setSpacing(0);
        // Only the item column folds, so the header stays there to open it again. Unfolding does
        // not bring back a button that hideEntry hid, because that button was hidden in its own
        // right.
        connect(header, &QToolButton::toggled, items, [header, items](bool open) {
            items->setVisible(open);
            header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        gl->addWidget(header);
        gl->addWidget(items);
        groups->addWidget(group);
        // The key is the caption, and addGroupItem looks it up with the first part of an entry's
        // path. A caption changed in one table must be changed in the other too, or the lookup
        // finds no column.
        m_groupItems.insert(QString::fromUtf8(g.caption), items);
        // The names are compared as text. Each group other than the two named ones goes to
        // RzGroupRule, so if there were several, the member would point to the last.
        if (g.objectName == std::string_view("RCGroup"))
            RCGroup = group;
        else if (g.objectName == std::string_view("HTGroup"))
            HTGroup = group;
        else
            RzGroupRule = group;
    }
    groups->addStretch();
    scroll->setWidget(bar);
    v->addWidget(scroll, 1);
}

void TFrmZelFiliale::buildTopPanel(QWidget* parent)
{
    Panel1 = new QWidget(parent);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAttribute(Qt::WA_StyledBackground);
    // The drop-down arrow of a menu button would sit on its caption; the menu opens on click.
    Panel1->setStyleSheet(
        QStringLiteral("#Panel1 { background: #f7f9fc; border-bottom: 1px solid #c5d0dc; }"
                       "#TopToolBar { border: none; background: transparent; spacing: 2px; }"
                       "#TopToolBar QToolButton { padding: 8px 10px; font-size: 10.5pt; }"
                       "#TopToolBar QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* h = new QHBoxLayout(Panel1);
    h->setContentsMargins(4, 4, 16, 4);

    // The root of the menu tree. It is not popped up here; attachToolMenu puts its actions on the
    // tool bar instead. As a child of the window it lets findChild in hideEntry reach the menus
    // and actions below it.
    ToolMenu = new QMenu(this);
    ToolMenu->setObjectName(QStringLiteral("ToolMenu"));
    TopToolBar = new QToolBar(Panel1);
    TopToolBar->setObjectName(QStringLiteral("TopToolBar"));
    TopToolBar->setMovable(false);
    TopToolBar->setFloatable(false);
    TopToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    h->addWidget(TopToolBar, 1);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    LabelHotelName = new QLabel(Panel1);
    LabelHotelName->setObjectName(QStringLiteral("LabelHotelName"));
    LabelHotelName->setAlignment(Qt::AlignCenter);
    QFont big = LabelHotelName->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    LabelHotelName->setFont(big);
    LabelOperator = new QLabel(Panel1);
    LabelOperator->setObjectName(QStringLiteral("LabelOperator"));
    LabelOperator->setAlignment(Qt::AlignCenter);
    labels->addWidget(LabelHotelName);
    labels->addWidget(LabelOperator);
    h->addLayout(labels);
}

void TFrmZelFiliale::createEntries()
{
    // m_entries and the click handlers keep the address of the entry and not a copy, so the
    // entries of mainEntries() have to outlive this window.
    for (const MainEntry& e : mainEntries()) {
        QObject* item = e.inGroupBar() ? addGroupItem(e) : addMenuEntry(e);
        item->setObjectName(QString::fromLatin1(e.objectName));
        if (e.tag != 0)
            item->setProperty("tag", e.tag);
        m_entries.append({&e, item});
    }
    // Added after the last button, so that the buttons stay together at the top of the column; a
    // stretch added earlier would sit between them.
    for (QWidget* items : std::as_const(m_groupItems))
        static_cast<QVBoxLayout*>(items->layout())->addStretch();
}

// Puts the action into the menu named by everything before the last slash. For the path A/B/C the
// cut is 3 and the menu is that of A/B; a path without a slash gives -1 and goes straight into
// ToolMenu.
QObject* TFrmZelFiliale::addMenuEntry(const MainEntry& entry)
{
    const QString path = QString::fromUtf8(entry.path);
    const int cut = path.lastIndexOf(u'/');
    QMenu* menu = cut < 0 ? ToolMenu : menuFor(path.left(cut));
    auto* action = new QAction(entry.caption(), menu);
    menu->addAction(action);
    if (entry.hidden)
        action->setVisible(false);
    connect(action, &QAction::triggered, this,
            [this, &entry] { guard([this, &entry] { EntryClick(entry); }); });
    return action;
}

// Only the first part of the path chooses the column: both A/B and A/B/C land in the group with
// the caption A.
QObject* TFrmZelFiliale::addGroupItem(const MainEntry& entry)
{
    QWidget* items = m_groupItems.value(QString::fromUtf8(entry.path).section(u'/', 0, 0));
    auto* button = new QPushButton(entry.caption(), items);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    items->layout()->addWidget(button);
    if (entry.hidden)
        button->hide();
    connect(button, &QPushButton::clicked, this,
            [this, &entry] { guard([this, &entry] { EntryClick(entry); }); });
    return button;
}

// Finds or creates the menu of a path, creating its parents first by recursion. Asked for A/B on
// an empty tree it makes A under ToolMenu, then B under A; a later call for A/C finds A in m_menus
// and adds only C.
QMenu* TFrmZelFiliale::menuFor(const QString& path)
{
    if (QMenu* m = m_menus.value(path))
        return m;
    const int cut = path.lastIndexOf(u'/');
    QMenu* parentMenu = cut < 0 ? ToolMenu : menuFor(path.left(cut));
    // The parent given here is more than ownership: topMenuOf and moveToMenu climb from a sub-menu
    // to the tool bar through it. Without a slash the cut is -1 and the title is the whole path.
    auto* menu = new QMenu(path.mid(cut + 1), parentMenu);
    menu->setObjectName(menuObjectName(path));
    // Lets eventFilter see the arrow keys before the menu handles them itself.
    menu->installEventFilter(this);
    parentMenu->addMenu(menu);
    m_menus.insert(path, menu);
    return menu;
}

// Fills the tool bar from the visible top entries of ToolMenu. It runs again after entries were
// hidden, so it starts from an empty bar; clear() only takes the actions off, since they belong to
// their menus.
void TFrmZelFiliale::attachToolMenu()
{
    TopToolBar->clear();
    const QList<QAction*> tops = ToolMenu->actions();
    for (QAction* a : tops) {
        if (!a->isVisible())
            continue;
        TopToolBar->addAction(a);
        if (auto* b = qobject_cast<QToolButton*>(TopToolBar->widgetForAction(a))) {
            // The suffix keeps the button's name apart from that of its menu or action, which
            // hideEntry looks up by name.
            b->setObjectName(a->menu() ? a->menu()->objectName() + QStringLiteral("Button")
                                       : a->objectName() + QStringLiteral("Button"));
            // The menu opens as soon as the button is pressed. A button whose action has no menu
            // is not affected and triggers as usual.
            b->setPopupMode(QToolButton::InstantPopup);
        }
    }
}

void TFrmZelFiliale::updateEnabled()
{
    for (const auto& [entry, item] : std::as_const(m_entries)) {
        // An entry without a window class needs no factory and stays enabled.
        const bool enabled =
            !entry->windowClass || m_registry.contains(QString::fromLatin1(entry->windowClass));
        if (auto* action = qobject_cast<QAction*>(item))
            action->setEnabled(enabled);
        else if (auto* widget = qobject_cast<QWidget*>(item))
            widget->setEnabled(enabled);
    }
    updateMenuStates();
}

void TFrmZelFiliale::updateMenuStates()
{
    // Deepest first, so that a sub-menu is settled before the menu holding it.
    QList<QString> paths = m_menus.keys();
    // Sorted by the number of slashes, most first: A/B has one and comes before A, which has none.
    // If A holds nothing but the sub-menu B and B has no usable entry, B is disabled first, and
    // the pass over A then finds nothing usable either.
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString& path : std::as_const(paths)) {
        QMenu* menu = m_menus.value(path);
        // A menu with no actions comes out disabled as well. The state is set in both directions,
        // so the method can be called again after each change.
        bool usable = false;
        for (QAction* a : menu->actions())
            usable = usable || (!a->isSeparator() && a->isVisible() && a->isEnabled());
        menu->menuAction()->setEnabled(usable);
    }
}

// Climbs the parents until the next one is ToolMenu. ToolMenu itself gives null, because its
// parent is the window and not a menu.
QMenu* TFrmZelFiliale::topMenuOf(QMenu* menu) const
{
    while (menu) {
        auto* parent = qobject_cast<QMenu*>(menu->parent());
        if (parent == ToolMenu)
            return menu;
        menu = parent;
    }
    return nullptr;
}

void TFrmZelFiliale::moveToMenu(QMenu* from, int step)
{
    // Disabled menus are skipped, so the arrow keys stop only at menus that can be opened.
    QList<QMenu*> menus;
    for (QAction* a : TopToolBar->actions()) {
        if (a->menu() && a->isVisible() && a->isEnabled())
            menus << a->menu();
    }
    // A menu that does not belong to the tool bar gives -1 here, and with a single usable menu
    // there is no neighbour; in both cases the open menu stays as it is.
    const int at = int(menus.indexOf(topMenuOf(from)));
    if (at < 0 || menus.size() < 2)
        return;
    // Adding the size keeps the left side of % from going negative. With four menus, step -1 from
    // index 0 gives (0 - 1 + 4) % 4 = 3, the last one, and step 1 from index 3 gives 8 % 4 = 0,
    // the first.
    QMenu* next = menus[(at + step + int(menus.size())) % int(menus.size())];
    auto* button = qobject_cast<QToolButton*>(TopToolBar->widgetForAction(next->menuAction()));
    if (!button)
        return;
    // Close the open chain; its button's popup returns, then the next one opens with its
    // first usable entry chosen.
    for (QMenu* m = from; m && m != ToolMenu; m = qobject_cast<QMenu*>(m->parent()))
        m->hide();
    // The outer timer waits until the popup just hidden has returned. showMenu() itself returns
    // only when the next menu closes, so the key press has to be queued before that call and is
    // delivered while the menu is open. The button and the menu are the timers' contexts: if one
    // is destroyed, its step is dropped.
    QTimer::singleShot(0, button, [button, next] {
        QTimer::singleShot(0, next, [next] {
            // As a key would: the entry is chosen, a sub-menu is not opened yet.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(next, &down);
        });
        button->showMenu();
    });
}

bool TFrmZelFiliale::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu && event->type() == QEvent::KeyPress) {
        // Returning true keeps the key from the menu's own handling. A Left in a sub-menu is not
        // taken here, so that the menu can close itself.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QAction* active = menu->activeAction();
        // Right opens a sub-menu when one is chosen, otherwise the next menu; Left closes a
        // sub-menu, and in a top-level menu opens the previous one.
        if (key == Qt::Key_Right && !(active && active->menu() && active->isEnabled())) {
            moveToMenu(menu, 1);
            return true;
        }
        if (key == Qt::Key_Left && topMenuOf(menu) == menu) {
            moveToMenu(menu, -1);
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

void TFrmZelFiliale::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    LoadLogo();
    ApplyModuleVisibility();
    // From here on OpenDocked accepts calls; the entries to be hidden are already gone by then.
    m_ready = true;
    DeleteCardImages();

    Dataset& venue = ctx().cyDm().qrySys_System;
    // Without an open settings row the name is empty and the label shows just the two stars.
    const QString hotel = venue.isOpen() ? venue.text(QStringLiteral("HotelName")) : QString();
    LabelHotelName->setText(QStringLiteral(" ★ ") + hotel + QStringLiteral(" ★ "));
    LabelOperator->setText(ctx().operatorName());

    // Comes before the balancing below, which runs only with the head office open. The setting has
    // to be exactly a lower-case y, and the subsystem must have supplied its routine.
    openHeadOfficeAtStart();
    const QString balance =
        ReadIniValue(QStringLiteral("Member"), QStringLiteral("isBalanceMemberJiFenValue"));
    if (ctx().headOffice().isOpen() && balance == u"y" && BalanceMemberCards) {
        // The recomputation is a courtesy of the start: a failure is logged, the operator
        // carries on.
        try {
            BalanceMemberCards(ctx());
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("balancing the member cards"), e);
        }
    }
}

void TFrmZelFiliale::openHeadOfficeAtStart()
{
    // The head office may be unreachable; the window works without it. A head office
    // that opens but cannot be brought up to date ends the program (shown by openHeadOffice).
    if (ctx().headOffice().isOpen())
        return;
    if (ctx().pubDm().openHeadOffice())
        return;
    if (ctx().pubDm().headOfficeUpgradeFailed()) {
        // Queued so that the window closes from the event loop and not in the middle of being
        // shown. The program quits when this window finishes, and a quit called before app.exec()
        // has no effect.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    qCWarning(lcKorvaneError, "opening the head office failed: %s",
              qPrintable(ctx().pubDm().lastConnectError()));
}

void TFrmZelFiliale::LoadLogo()
{
    // A null pixmap clears the label, which is also the answer to an unreadable picture.
    SoftLogoImg->setPixmap(venueLogo(ctx()));
}

// Runs at show and again after the modules dialog. Hiding comes first, since a menu left without
// visible entries is then disabled and the rebuilt tool bar leaves out hidden top entries.
void TFrmZelFiliale::ApplyModuleVisibility()
{
    ctx().cyDm().openMokuan();
    const QStringList hidden = ModuleVisibility(qryTmp).hiddenEntries();
    for (const QString& name : hidden)
        hideEntry(name);
    updateMenuStates();
    attachToolMenu();
}

void TFrmZelFiliale::hideEntry(const QString& objectName)
{
    // The menu has to be tried before the widget, because a QMenu is a widget too: hide() would
    // only close its popup and leave its entry in place. An unknown name gives null, fails all
    // three casts and changes nothing.
    QObject* item = findChild<QObject*>(objectName);
    if (auto* menu = qobject_cast<QMenu*>(item))
        menu->menuAction()->setVisible(false);
    else if (auto* action = qobject_cast<QAction*>(item))
        action->setVisible(false);
    else if (auto* widget = qobject_cast<QWidget*>(item))
        widget->hide();
}

void TFrmZelFiliale::EntryClick(const MainEntry& entry)
{
    // The right is checked before anything is closed or opened, so a refused click leaves the
    // docked window alone.
    if (entry.right != MainEntry::NoRight && !CheckRight(entry.right))
        return;
    const QString windowClass = QString::fromLatin1(entry.windowClass);
    switch (entry.opens) {
    case MainEntry::Opens::Docked:
        OpenDocked(windowClass);
        break;
    case MainEntry::Opens::Modal:
        OpenModal(windowClass);
        break;
    case MainEntry::Opens::ModalUndocked:
        CloseDocked();
        OpenModal(windowClass);
        break;
    case MainEntry::Opens::ModulesDialog:
        OpenModal(windowClass);
        // The dialog has returned by now, so the stopped modules are read anew and the menus
        // follow at once.
        ApplyModuleVisibility();
        break;
    case MainEntry::Opens::Exit:
        if (ctx().prompt().ask(QStringLiteral("关闭系统确认?"), Prompt::Icon::None))
            close();
        break;
    }
}

void TFrmZelFiliale::OpenDocked(const QString& windowClass)
{
    if (!m_ready)
        return;
    // Closing the old window or building the new one may let other clicks through, for instance
    // while a message box is open. With the flag down such a nested call returns at once and
    // cannot dock a second window halfway.
    m_ready = false;
    // Sets the flag again on each way out, also when an exception leaves the method; otherwise no
    // window could be docked any more.
    struct ReadyAgain {
        bool& ready;
        ~ReadyAgain() { ready = true; }
    } readyAgain{m_ready};

    // The old window goes before the new one is looked up, so with no factory, or one that returns
    // null, the panel stays empty.
    CloseDocked();
    guard([&] {
        const WindowFactory factory = m_registry.lookup(windowClass);
        if (!factory)
            return;
        TFrmPub_UntLogoForm* w = factory(ctx(), MainPanel);
        if (!w)
            return;
        m_dock.dock(w);
    });
}

void TFrmZelFiliale::CloseDocked()
{
    m_dock.close();
}

void TFrmZelFiliale::OpenModal(const QString& windowClass)
{
    const WindowFactory factory = m_registry.lookup(windowClass);
    if (!factory)
        return;
    // The dialog may free itself on close; the guard frees it otherwise, also on errors.
    struct FreeAfter {
        // Becomes null when the dialog is deleted elsewhere, and deleting null does nothing, so
        // the dialog is never freed twice.
        QPointer<TFrmPub_UntLogoForm> w;
        ~FreeAfter() { delete w.data(); }
    } dialog{factory(ctx(), this)};
    if (dialog.w)
        ctx().dialogs().exec(*dialog.w);
}

void TFrmZelFiliale::DeleteCardImages()
{
    // On a worker so that start-up never waits for the folder; nothing is reported. Only
    // the folder's own files: sub-folders hold pictures that are kept.
    const QString dir = ctx().tempImageDir();
    // The lambda owns a copy of the path and touches neither the window nor the context, so it may
    // still be running when the window is destroyed.
    QThreadPool::globalInstance()->start([dir] {
        const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& f : files) {
            // The suffix is what follows the last dot, in either case: a.JPG and a.b.jpg are
            // removed, a.jpeg stays.
            if (f.suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
                QFile::remove(f.absoluteFilePath());
        }
    });
}

} // namespace korvane
