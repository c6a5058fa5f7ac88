/*
 * Turns a table of commands into a column of buttons beside a panel that holds the docked window.
 * A click goes to EntryClick, which checks the operator's right and then opens the window modally
 * or hands its class name to OpenDocked. OpenDocked closes the previous window, looks up a factory
 * in the desk's registry and docks what it creates. It does nothing while m_ready is false, which
 * is the case until the page is shown and again during a swap.
 */
#include "IndexPages.h"

#include "DeskRegistry.h"
#include "services/DataServices.h"
#include "ui/TouchParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

QLabel* indexGroupHeader(QWidget* parent, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(44);
    l->setStyleSheet(QStringLiteral("background: #174a72; color: white; font-size: 20px;"
                                    " font-weight: bold; border-radius: 4px;"));
    return l;
}

} // namespace

// m_entries is a view, not a copy, and the button handlers keep references to its elements, so the
// command table must outlive the page.
TFrmPub_MdiMain::TFrmPub_MdiMain(FrontDesk& desk, std::span<const DeskCommand> entries,
                                 QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk), m_entries(entries)
{
    setObjectName(QStringLiteral("TFrmPub_MdiMain"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
    // Enter belongs to the docked window.
    setEnterMovesFocus(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    WindowsPanel = new QWidget(this);
    WindowsPanel->setObjectName(QStringLiteral("WindowsPanel"));
    outer->addWidget(WindowsPanel);
    auto* split = new QHBoxLayout(WindowsPanel);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    LeftPanel = new QWidget(WindowsPanel);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setFixedWidth(230);
    LeftPanel->setAutoFillBackground(true);
    LeftPanel->setStyleSheet(QStringLiteral(
        "#LeftPanel { background: #dfe9f2; }"
        "#LeftPanel QPushButton { font-size: 18px; text-align: left; padding: 6px 12px; }"));
    // The entries scroll when they are more than the screen is high.
    auto* scroll = new QScrollArea(LeftPanel);
    scroll->setObjectName(QStringLiteral("LeftPanelScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* entryBar = new QWidget(scroll);
    entryBar->setObjectName(QStringLiteral("LeftPanelEntries"));
    entryBar->setAttribute(Qt::WA_StyledBackground);
    entryBar->setStyleSheet(QStringLiteral("#LeftPanelEntries { background: #dfe9f2; }"));
    scroll->setWidget(entryBar);
    auto* panel = new QVBoxLayout(LeftPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(scroll);
    auto* bar = new QVBoxLayout(entryBar);
    bar->setContentsMargins(6, 8, 6, 8);
    bar->setSpacing(6);
    // A header is added whenever the group text differs from the entry before, so the entries of a
    // group must stand together in the table: A, A, B, A would give three headers, A, B and A.
    // Leading entries with an empty group get none.
    QString group;
    for (const DeskCommand& e : m_entries) {
        const QString where = QString::fromUtf8(e.where);
        if (where != group) {
            group = where;
            bar->addWidget(indexGroupHeader(LeftPanel, group));
        }
        // LeftPanel is only the first parent: adding the button to the layout moves it to
        // entryBar, which scrolls. The #LeftPanel style still applies, because entryBar lies
        // inside LeftPanel.
        QPushButton* b = touchButton(LeftPanel, QString::fromLatin1(e.objectName),
                                     QString::fromUtf8(e.caption), 200, 52);
        // Decided once, while the page is built; a later change on the desk does not update the
        // button.
        b->setEnabled(deskCommandAvailable(m_desk, e));
        connect(b, &QPushButton::clicked, this,
                [this, &e] { guard([this, &e] { EntryClick(e); }); });
        bar->addWidget(b);
    }
    bar->addWidget(indexGroupHeader(LeftPanel, QStringLiteral("Esc 关闭")));
    QPushButton* close =
        touchButton(LeftPanel, QStringLiteral("btnClose"), QStringLiteral("Esc 关闭"), 200, 52);
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    bar->addWidget(close);
    bar->addStretch(1);
    split->addWidget(LeftPanel);

    mainPanel = new QWidget(WindowsPanel);
    mainPanel->setObjectName(QStringLiteral("mainPanel"));
    m_dock.attach(mainPanel);
    split->addWidget(mainPanel, 1);
}

TFrmPub_MdiMain::~TFrmPub_MdiMain()
{
    // Done while m_dock and mainPanel still exist: members are destroyed after this body, and the
    // child widgets later still, in the QWidget destructor.
    CloseDocked();
}

void TFrmPub_MdiMain::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    m_ready = true;
}

const DeskCommand* TFrmPub_MdiMain::entry(const QString& objectName) const
{
    for (const DeskCommand& e : m_entries) {
        if (objectName == QLatin1String(e.objectName))
            return &e;
    }
    return nullptr;
}

void TFrmPub_MdiMain::EntryClick(const DeskCommand& e)
{
    if (e.right != DeskCommand::NoRight && !CheckRight(e.right))
        return;
    const QString windowClass = QString::fromLatin1(e.windowClass);
    if (e.opens == DeskCommand::Opens::Docked)
        OpenDocked(windowClass);
    else
        runDeskModal(m_desk, windowClass, this);
}

void TFrmPub_MdiMain::OpenDocked(const QString& windowClass)
{
    if (!m_ready)
        return;
    m_ready = false;
    // Restores m_ready on every way out, the early returns and an exception included. Until then a
    // nested call, such as a second click handled while a window is closing, returns at the test
    // above.
    struct ReadyAgain {
        bool& ready;
        ~ReadyAgain() { ready = true; }
    } again{m_ready};

    // The old window is closed before the new one is looked up, so with no registry, an unknown
    // class or a factory that returns null, nothing is docked in its place.
    CloseDocked();
    if (!m_desk.registry())
        return;
    const DeskWindowFactory factory = m_desk.registry()->lookup(windowClass);
    if (!factory)
        return;
    guard([&] {
        TFrmPub_UntLogoForm* w = factory(m_desk, mainPanel);
        if (!w)
            return;
        // Docked into the panel and nowhere else; it frees itself when it closes.
        w->setAutoFillBackground(true);
        m_dock.dock(w);
    });
}

void TFrmPub_MdiMain::CloseDocked()
{
    m_dock.close();
}

void TFrmPub_MdiMain::keyPressEvent(QKeyEvent* event)
{
    // Esc belongs to the main window (it asks to end the program).
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// The base constructor builds the whole bar from the table, so only the name and title remain to
// be set; this object name replaces the one the base gave.
TFrmOv_CsIndex::TFrmOv_CsIndex(FrontDesk& desk, QWidget* parent)
    : TFrmPub_MdiMain(desk, csIndexEntries(), parent)
{
    setObjectName(QStringLiteral("TFrmOv_CsIndex"));
    setWindowTitle(QStringLiteral("会员"));
}

TFrmOv_RptIndex::TFrmOv_RptIndex(FrontDesk& desk, QWidget* parent)
    : TFrmPub_MdiMain(desk, rptIndexEntries(), parent)
{
    setObjectName(QStringLiteral("TFrmOv_RptIndex"));
    setWindowTitle(QStringLiteral("报表"));
}

} // namespace korvane
