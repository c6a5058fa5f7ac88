/*
 * Runs the desk's main window from one command table: buildTools turns the table into buttons and
 * menu entries, and clicks, menu picks and function keys all end in CommandClick. That checks the
 * operator's right and then shows a page, runs a dialog, locks the screen or closes the program.
 * Pages are swapped by ShowMdiPage, which closes the old page before it builds the next. The
 * m_ready flag keeps pages out until FormShow has run and while a swap is under way.
 */
#include "ZongTaiMain.h"

#include "DeskRegistry.h"
#include "LockScreen.h"
#include "services/DataServices.h"
#include "ui/BaseWindowParts.h"

#include <QAction>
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

// The picture of each tool-bar button.
QStyle::StandardPixmap mainToolPicture(const QString& name)
{
    // Built once, on first use; a name not listed here gets the plain file icon.
    static const QHash<QString, QStyle::StandardPixmap> pictures{
        {QStringLiteral("btnOpenHand"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("btnProscenim"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("btnCsIndex"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("btnKeFu"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("btnOther"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("btnRptIndex"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("btnSystem"), QStyle::SP_ComputerIcon},
        {QStringLiteral("btnExit"), QStyle::SP_DialogCloseButton},
    };
    return pictures.value(name, QStyle::SP_FileIcon);
}

} // namespace

TFrmZongTaiMain::TFrmZongTaiMain(FrontDesk& desk, QWidget* parent)
    : DeskFrame(desk,
                {QStringLiteral("#2f6f9f"), QStringLiteral("#174a72"), QStringLiteral("4px 10px"),
                 QString(), QStringLiteral("#1d3b53"), QSize(180, 84), false, 6, true, "ToolBar",
                 "WorkArea"},
                parent)
{
    setObjectName(QStringLiteral("TFrmZongTaiMain"));
    setWindowTitle(QStringLiteral("总台服务"));
    setEnterMovesFocus(true);
    ToolBar = m_toolBar;
    WorkArea = m_area;
    buildTools();
}

TFrmZongTaiMain::~TFrmZongTaiMain()
{
    // Pages go first: they may still reach the main window while closing.
    CloseMdiPages();
}

void TFrmZongTaiMain::buildTools()
{
    // The click handlers keep a reference to the table entry, so the table behind mainCommands()
    // must outlive this window.
    for (const DeskCommand& c : mainCommands()) {
        const QString caption = QString::fromUtf8(c.caption);
        const QString name = QString::fromLatin1(c.objectName);
        // An empty place means a button on the tool bar; otherwise the place is the caption of the
        // menu button the entry hangs under.
        if (*c.where == 0) {
            QToolButton* b = addTool(name, caption, style()->standardIcon(mainToolPicture(name)), 34,
                                     Qt::ToolButtonTextUnderIcon, QSize(104, 80));
            b->setEnabled(deskCommandAvailable(m_desk, c));
            // Menus are kept by caption because entries name their menu that way. The menu's
            // object name swaps the three-letter prefix, as btnOther would become PopOther.
            if (c.opens == DeskCommand::Opens::Menu) {
                m_menus.insert(caption,
                               addDropMenu(b, QStringLiteral("Pop") + name.mid(3),
                                           QStringLiteral("12px 36px")));
            } else {
                connect(b, &QToolButton::clicked, this,
                        [this, &c] { guard([this, &c] { CommandClick(c); }); });
            }
            continue;
        }
        // Finds only menus already built, so a menu's button must stand before its entries in the
        // table. An entry whose menu is not found is left out.
        QMenu* menu = m_menus.value(QString::fromUtf8(c.where));
        if (!menu)
            continue;
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setEnabled(deskCommandAvailable(m_desk, c));
        connect(a, &QAction::triggered, this,
                [this, &c] { guard([this, &c] { CommandClick(c); }); });
    }
}

// Compares the whole name, with case, and returns a pointer into the command table itself, not a
// copy.
const DeskCommand* TFrmZongTaiMain::command(const QString& objectName)
{
    for (const DeskCommand& c : mainCommands()) {
        if (objectName == QLatin1String(c.objectName))
            return &c;
    }
    return nullptr;
}

void TFrmZongTaiMain::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    showPictures();
    // From here on ShowMdiPage works; calls made earlier return without doing anything.
    m_ready = true;
    showNames();
    showTodayAwoke();
}

void TFrmZongTaiMain::showTodayAwoke()
{
    // Reminders need this machine's own setting to be "y"; with the settings closed or empty none
    // are shown.
    Dataset& machine = ctx().cyDm().qrySys_LocalConfig;
    if (!machine.isOpen() || machine.isEmpty() ||
        machine.text(QStringLiteral("isClientServiceHint")) != u"y")
        return;
    // The reminders live in the head office; when it cannot be reached they are skipped.
    if (!ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice()) {
        qCWarning(lcKorvaneError, "today's reminders skipped: %s",
                  qPrintable(ctx().pubDm().lastConnectError()));
        return;
    }
    // A failure here is logged and goes no further, so the reminders cannot keep the main window
    // from opening.
    try {
        runDeskModal(m_desk, QStringLiteral("TFrmCs_TodayAwoke"), this);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("showing today's reminders"), e);
    }
}

void TFrmZongTaiMain::CommandClick(const DeskCommand& c)
{
    // A refused right ends the command before anything is closed or opened, so the current page
    // stays.
    if (c.right != DeskCommand::NoRight && !CheckRight(c.right))
        return;
    const QString windowClass = c.windowClass ? QString::fromLatin1(c.windowClass) : QString();
    switch (c.opens) {
    case DeskCommand::Opens::Page:
        ShowMdiPage(windowClass);
        break;
    case DeskCommand::Opens::Modal:
    case DeskCommand::Opens::Docked:
        runDeskModal(m_desk, windowClass, this);
        break;
    case DeskCommand::Opens::ClosePageModal:
        // The open page is closed before the dialog runs and is not opened again afterwards.
        CloseMdiPages();
        runDeskModal(m_desk, windowClass, this);
        break;
    case DeskCommand::Opens::LockScreen:
        ShowLockScreen();
        break;
    case DeskCommand::Opens::Exit:
        if (ctx().prompt().ask(QStringLiteral("关闭系统确认?"), Prompt::Icon::None))
            close();
        break;
    // The button drops its own menu and has no click handler, so there is nothing to do.
    case DeskCommand::Opens::Menu:
        break;
    }
}

void TFrmZongTaiMain::ShowLockScreen()
{
    {
        TFrmSys_MulAudioPicShow lock(ctx(), this);
        ctx().dialogs().exec(lock);
    }
    // The approval may have made another operator the logged-in one.
    LabelOperator->setText(ctx().operatorName());
}

// Replaces the page in the work area. The old page is closed before the class is looked up, so an
// unknown class leaves the area without a page.
void TFrmZongTaiMain::ShowMdiPage(const QString& windowClass)
{
    // Also turns away a second request that arrives while the first is still closing or building a
    // page.
    if (!m_ready)
        return;
    m_ready = false;
    // Restores painting and readiness on every way out, including the early returns and an
    // exception.
    struct ReadyAgain {
        TFrmZongTaiMain* w;
        ~ReadyAgain()
        {
            w->setUpdatesEnabled(true);
            w->m_ready = true;
        }
    } again{this};

    CloseMdiPages();
    if (!m_desk.registry())
        return;
    const DeskWindowFactory factory = m_desk.registry()->lookup(windowClass);
    if (!factory)
        return;
    // Painting stops while the page is moved into the area and laid out, which avoids showing
    // half-built states.
    setUpdatesEnabled(false);
    guard([&] {
        TFrmPub_UntLogoForm* w = factory(m_desk, WorkArea);
        if (!w)
            return;
        // A page of the work area, not a window of its own; it frees itself when it
        // closes, which shows the cover again.
        w->setParent(WorkArea, Qt::Widget);
        w->setWindowState(Qt::WindowNoState);
        w->setAttribute(Qt::WA_DeleteOnClose);
        // The cover must not show through the page.
        w->setAutoFillBackground(true);
        m_areaLayout->addWidget(w);
        m_page = w;
        w->show();
    });
}

void TFrmZongTaiMain::CloseMdiPages()
{
    // The local guarded pointer becomes null if the page is destroyed while closing. The member is
    // cleared first, so code run by the close no longer sees this page as open.
    QPointer<TFrmPub_UntLogoForm> w = m_page;
    m_page = nullptr;
    if (!w)
        return;
    try {
        w->close();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("closing the page ") + w->objectName(), e);
    }
    // Delete-on-close only schedules the deletion, so the page is deleted here at once. This also
    // covers a page that stayed open or threw; if it is already gone, deleting null does nothing.
    delete w.data();
}

void TFrmZongTaiMain::keyPressEvent(QKeyEvent* event)
{
    // A command key counts only without modifiers, so Ctrl or Shift with the same key falls
    // through. The table is tried before the Esc check, so an Esc command in it would run.
    for (const DeskCommand& c : mainCommands()) {
        if (c.key != 0 && c.key == event->key() && event->modifiers() == Qt::NoModifier) {
            event->accept();
            guard([this, &c] { CommandClick(c); });
            return;
        }
    }
    // Esc must not close the frame as a dialog would, and the other keys do nothing here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
