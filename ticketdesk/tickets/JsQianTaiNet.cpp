/*
 * Runs the ticket office's main frame. The tool bar and its menus are built from the command
 * table, and their entries lead to CommandClick, which checks the operator's right and then opens
 * a window, locks the screen or ends the program. OpenChildWindow replaces the current child with
 * a new one, and m_ready keeps a second opening from starting meanwhile. Child windows delete
 * themselves on close, so they are held through QPointer and tested before use.
 */
#include "JsQianTaiNet.h"

#include "app/Prompt.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/LockScreen.h"
#include "services/DataServices.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The table is built once, on the first call. A button name it does not know gets the plain file
// icon, so a new command works without an entry here.
QStyle::StandardPixmap toolPicture(const QString& name)
{
    static const QHash<QString, QStyle::StandardPixmap> pictures{
        {QStringLiteral("btnClientServiceGL"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("btnQianTai"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("ToolButton1"), QStyle::SP_ArrowBack},
        {QStringLiteral("btnMaiWai"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("btnShiWuGL"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("btnLock"), QStyle::SP_DialogDiscardButton},
        {QStringLiteral("btnExit"), QStyle::SP_DialogCloseButton},
    };
    return pictures.value(name, QStyle::SP_FileIcon);
}

// Gives the object name for the menu under a button. Any button other than the two tested gets
// RptPopMenu, so another menu button needs its own case to keep the names distinct.
const char* menuName(const QString& button)
{
    if (button == u"btnClientServiceGL")
        return "SysPopMenu";
    if (button == u"btnQianTai")
        return "PopLcMenu";
    return "RptPopMenu";
}

} // namespace

TFrmJsQianTaiNet::TFrmJsQianTaiNet(FrontDesk& desk, QWidget* parent)
    : DeskFrame(desk,
                {QStringLiteral("#2b6a8c"), QStringLiteral("#153f5c"), QStringLiteral("4px 8px"),
                 QStringLiteral("#TopPanel QFrame#ToolSeparator { color: rgba(255,255,255,90); }"),
                 QStringLiteral("#20394f"), QSize(180, 68), true, 4, false, "TopToolBar",
                 "ClientArea"},
                parent)
{
    setObjectName(QStringLiteral("TFrmJsQianTaiNet"));
    setWindowTitle(QStringLiteral("门票销售"));
    // Enter does nothing on the frame; the child windows handle their own.
    setEnterMovesFocus(false);
    // DeskFrame has already built both widgets; these are second names for them. They must be set
    // before buildTools, which uses TopToolBar as the parent of the separators.
    TopToolBar = m_toolBar;
    ClientArea = m_area;
    buildTools();
}

TFrmJsQianTaiNet::~TFrmJsQianTaiNet()
{
    // Children go first: they may still reach the frame while closing.
    CloseChildWindows();
    // The own window is not in m_children, so CloseChildWindows leaves it alone and it is deleted
    // here. If it has already closed, the pointer is null and the delete does nothing.
    delete m_ownWindow.data();
}

// Entries without a window class, and the lock screen, which this frame creates itself, need no
// registry. The others are enabled only when their class is registered; with no registry at all
// they stay disabled.
bool TFrmJsQianTaiNet::available(const TicketCommand& c) const
{
    if (!c.windowClass || c.opens == TicketCommand::Opens::LockScreen)
        return true;
    return m_desk.registry() && m_desk.registry()->contains(QString::fromLatin1(c.windowClass));
}

// Walks the table once, so a menu button must come before the entries that belong to its menu. The
// click handlers keep a reference to the table row, which means the table must stay in place as
// long as the window lives.
void TFrmJsQianTaiNet::buildTools()
{
    QHash<QString, QMenu*> menus;
    for (const TicketCommand& c : ticketMainCommands()) {
        const QString caption = QString::fromUtf8(c.caption);
        const QString name = QString::fromLatin1(c.objectName);
        // An empty menu name marks a button on the bar; otherwise it holds the object name of the
        // button whose menu takes the entry.
        if (*c.menu == 0) {
            QToolButton* b = addTool(name, caption, style()->standardIcon(toolPicture(name)), 30,
                                     Qt::ToolButtonTextBesideIcon, QSize(100, 64));
            b->setEnabled(available(c));
            if (c.opens == TicketCommand::Opens::Menu) {
                QMenu* menu = addDropMenu(b, QLatin1String(menuName(name)), QStringLiteral("14px 40px"));
                // The menu drops down on a right click too.
                b->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(b, &QWidget::customContextMenuRequested, b, &QToolButton::showMenu);
                menus.insert(name, menu);
            } else {
                connect(b, &QToolButton::clicked, this,
                        [this, &c] { guard([this, &c] { CommandClick(c); }); });
            }
            if (c.separatorAfter) {
                auto* line = new QFrame(TopToolBar);
                line->setObjectName(QStringLiteral("ToolSeparator"));
                line->setFrameShape(QFrame::VLine);
                m_toolLayout->addWidget(line);
            }
            continue;
        }
        // An entry whose button has not been met yet, or is not a menu button, finds no menu and
        // is left out.
        QMenu* menu = menus.value(QLatin1String(c.menu));
        if (!menu)
            continue;
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setEnabled(available(c));
        connect(a, &QAction::triggered, this,
                [this, &c] { guard([this, &c] { CommandClick(c); }); });
    }
    // Each stays null if the table has no menu button of that name.
    SysPopMenu = menus.value(QStringLiteral("btnClientServiceGL"));
    PopLcMenu = menus.value(QStringLiteral("btnQianTai"));
    RptPopMenu = menus.value(QStringLiteral("btnShiWuGL"));
}

void TFrmJsQianTaiNet::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    showPictures();
    // From here on OpenChildWindow accepts calls; before the first show it returns null.
    m_ready = true;
    showNames();
}

// A refused right ends the click before anything is opened or closed. Entries marked NoRight skip
// the check.
void TFrmJsQianTaiNet::CommandClick(const TicketCommand& c)
{
    if (c.right != TicketCommand::NoRight && !CheckRight(c.right))
        return;
    const QString windowClass = c.windowClass ? QString::fromLatin1(c.windowClass) : QString();
    switch (c.opens) {
    case TicketCommand::Opens::Modal:
        runDeskModal(m_desk, windowClass, this);
        break;
    case TicketCommand::Opens::Child:
    case TicketCommand::Opens::OwnWindow:
        OpenChildWindow(windowClass);
        break;
    case TicketCommand::Opens::LockScreen:
        ShowLockScreen();
        break;
    case TicketCommand::Opens::Exit:
        ExitProgram();
        break;
    // The button drops its menu down by itself, so there is nothing to do here.
    case TicketCommand::Opens::Menu:
        break;
    }
}

TFrmPub_UntLogoForm* TFrmJsQianTaiNet::OpenChildWindow(const QString& windowClass)
{
    // A second click while a window opens does nothing.
    if (!m_ready)
        return nullptr;
    m_ready = false;
    // Restores painting and readiness on every way out, including the early returns and an
    // exception. Without it one failed opening would leave the frame refusing all further windows.
    struct ReadyAgain {
        TFrmJsQianTaiNet* w;
        ~ReadyAgain()
        {
            w->setUpdatesEnabled(true);
            w->m_ready = true;
        }
    } again{this};

    // The children close before the class is looked up, so asking for an unregistered window still
    // leaves the bare cover.
    CloseChildWindows();
    // A class that is not in the table leaves entry null and is opened as an ordinary child.
    const TicketCommand* entry = nullptr;
    for (const TicketCommand& c : ticketMainCommands())
        if (c.windowClass && windowClass == QLatin1String(c.windowClass))
            entry = &c;
    const bool own = entry && entry->opens == TicketCommand::Opens::OwnWindow;
    if (own && m_ownWindow) {
        // One settings window over the one held row.
        m_ownWindow->raise();
        m_ownWindow->activateWindow();
        return m_ownWindow;
    }
    const DeskWindowFactory factory =
        m_desk.registry() ? m_desk.registry()->lookup(windowClass) : DeskWindowFactory();
    if (!factory)
        return nullptr;
    // Painting stays off until ReadyAgain turns it on again, so the half-built window is not seen.
    setUpdatesEnabled(false);
    // If the window is deleted while it is being shown, this turns null and the caller does not
    // get a dangling pointer.
    QPointer<TFrmPub_UntLogoForm> opened;
    guard([&] {
        TFrmPub_UntLogoForm* w = factory(m_desk, own ? static_cast<QWidget*>(this) : ClientArea);
        if (!w)
            return;
        opened = w;
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (own) {
            // The window flag makes it a top-level window although the frame remains its parent.
            w->setParent(this, Qt::Window | Qt::FramelessWindowHint);
            m_ownWindow = w;
            w->showMaximized();
            return;
        }
        // Maximised over the cover, which must not show through it.
        w->setParent(ClientArea, Qt::Widget);
        w->setWindowState(Qt::WindowNoState);
        w->setAutoFillBackground(true);
        m_areaLayout->addWidget(w);
        m_children << w;
        w->show();
    });
    return opened.data();
}

// Windows closed by the user leave null entries in m_children until the next CloseChildWindows;
// they are filtered out here.
QList<TFrmPub_UntLogoForm*> TFrmJsQianTaiNet::childWindows() const
{
    QList<TFrmPub_UntLogoForm*> open;
    for (const QPointer<TFrmPub_UntLogoForm>& w : m_children)
        if (w)
            open << w.data();
    return open;
}

void TFrmJsQianTaiNet::CloseChildWindows()
{
    // Works on a copy and empties the member first, so code that runs while a child closes sees no
    // open children and cannot disturb the loop.
    const QList<QPointer<TFrmPub_UntLogoForm>> children = m_children;
    m_children.clear();
    for (const QPointer<TFrmPub_UntLogoForm>& w : children) {
        if (!w)
            continue;
        // A child that fails while closing still goes; the error is only logged.
        try {
            w->close();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("closing the child window ") + w->objectName(), e);
        }
        // A close may only schedule the deletion, or be refused. Deleting here makes sure the
        // child is gone on return; if it already is, the pointer is null.
        delete w.data();
    }
}

// The inner block destroys the lock window before the names are refreshed.
void TFrmJsQianTaiNet::ShowLockScreen()
{
    CloseChildWindows();
    {
        TFrmSys_MulAudioPicShow lock(ctx(), this);
        ctx().dialogs().exec(lock);
    }
    // The approval that unlocked may have made another operator the logged-in one.
    showNames();
}

void TFrmJsQianTaiNet::ExitProgram()
{
    if (!ctx().prompt().ask(QStringLiteral("关闭系统确认?"), Prompt::Icon::None))
        return;
    CloseChildWindows();
    close();
}

// True when the focus is on a child window or on anything inside it; keyPressEvent uses it to
// decide whether Esc may end the program.
bool TFrmJsQianTaiNet::childHasFocus() const
{
    QWidget* focus = focusWidget();
    if (!focus)
        return false;
    for (const QPointer<TFrmPub_UntLogoForm>& w : m_children)
        if (w && (w == focus || w->isAncestorOf(focus)))
            return true;
    return false;
}

void TFrmJsQianTaiNet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // A child window that passes Esc on keeps it to itself.
        if (!childHasFocus())
            guard([this] { ExitProgram(); });
        return;
    }
    // Enter is accepted and dropped, so it is not passed on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
