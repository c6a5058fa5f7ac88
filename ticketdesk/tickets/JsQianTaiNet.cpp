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

// An empty column clears the picture quietly; one that is not a JPEG is left out too,
// with a log line, so a broken upload can be found.
QPixmap configPicture(AppContext& ctx, const QString& field)
{
    if (!ctx.hasDataModules())
        return {};
    Dataset& config = ctx.cyDm().qrySys_Config;
    if (!config.isOpen() || config.isEmpty() || !config.hasField(field) || config.isNull(field))
        return {};
    const QByteArray bytes = config.value(field).toByteArray();
    if (bytes.isEmpty())
        return {};
    QPixmap p;
    if (!p.loadFromData(bytes, "JPEG"))
        qCWarning(lcKorvaneError, "CY_Config.%s of module %s is no JPEG picture; left out",
                  qPrintable(field), qPrintable(config.text(QStringLiteral("MokuanID"))));
    return p;
}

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
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk)
{
    setObjectName(QStringLiteral("TFrmJsQianTaiNet"));
    setWindowTitle(QStringLiteral("门票销售"));
    // Enter does nothing on the frame; the child windows handle their own.
    setEnterMovesFocus(false);
    QFont f = font();
    f.setPointSize(14);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTopPanel();
    layout->addWidget(TopPanel);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    SoftCoverImg = new QLabel(ClientArea);
    SoftCoverImg->setObjectName(QStringLiteral("SoftCoverImg"));
    SoftCoverImg->setScaledContents(true);
    SoftCoverImg->setStyleSheet(QStringLiteral("background: #20394f;"));
    m_childLayout = new QVBoxLayout(ClientArea);
    m_childLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ClientArea, 1);
    resize(1366, 768);
}

TFrmJsQianTaiNet::~TFrmJsQianTaiNet()
{
    // Children go first: they may still reach the frame while closing.
    CloseChildWindows();
    delete m_ownWindow.data();
}

void TFrmJsQianTaiNet::showAsMainWindow()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    showFullScreen();
}

bool TFrmJsQianTaiNet::available(const TicketCommand& c) const
{
    if (!c.windowClass || c.opens == TicketCommand::Opens::LockScreen)
        return true;
    return m_desk.registry() && m_desk.registry()->contains(QString::fromLatin1(c.windowClass));
}

void TFrmJsQianTaiNet::buildTopPanel()
{
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setAutoFillBackground(true);
    TopPanel->setStyleSheet(QStringLiteral(
        "#TopPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2b6a8c,"
        " stop:1 #153f5c); }"
        "#TopPanel QLabel { color: white; }"
        "#TopPanel QToolButton { color: white; background: transparent; border: 1px solid"
        " transparent; border-radius: 6px; font-size: 20px; padding: 4px 8px; }"
        "#TopPanel QToolButton:hover { border-color: #9fd0f5; background: rgba(255,255,255,40); }"
        "#TopPanel QToolButton:disabled { color: #8aa3b8; }"
        "#TopPanel QToolButton::menu-indicator { image: none; }"
        "#TopPanel QFrame#ToolSeparator { color: rgba(255,255,255,90); }"));
    auto* top = new QHBoxLayout(TopPanel);
    top->setContentsMargins(8, 4, 12, 4);
    SoftLogoImg = new QLabel(TopPanel);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setFixedSize(180, 68);
    SoftLogoImg->setScaledContents(true);
    SoftLogoImg->setAlignment(Qt::AlignCenter);
    top->addWidget(SoftLogoImg);

    TopToolBar = new QWidget(TopPanel);
    TopToolBar->setObjectName(QStringLiteral("TopToolBar"));
    auto* bar = new QHBoxLayout(TopToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    top->addWidget(TopToolBar);
    top->addStretch(1);

    auto* names = new QVBoxLayout;
    LabelHotelName = new QLabel(TopPanel);
    LabelHotelName->setObjectName(QStringLiteral("LabelHotelName"));
    QFont big = LabelHotelName->font();
    big.setPointSize(18);
    big.setBold(true);
    LabelHotelName->setFont(big);
    LabelOperator = new QLabel(TopPanel);
    LabelOperator->setObjectName(QStringLiteral("LabelOperator"));
    QFont mid = LabelOperator->font();
    mid.setPointSize(15);
    LabelOperator->setFont(mid);
    LabelHotelName->setAlignment(Qt::AlignCenter);
    LabelOperator->setAlignment(Qt::AlignCenter);
    names->addWidget(LabelHotelName);
    names->addWidget(LabelOperator);
    top->addLayout(names);

    QHash<QString, QMenu*> menus;
    for (const TicketCommand& c : ticketMainCommands()) {
        const QString caption = QString::fromUtf8(c.caption);
        const QString name = QString::fromLatin1(c.objectName);
        if (*c.menu == 0) {
            auto* b = new QToolButton(TopToolBar);
            b->setObjectName(name);
            b->setText(caption);
            b->setIcon(style()->standardIcon(toolPicture(name)));
            b->setIconSize(QSize(30, 30));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setFocusPolicy(Qt::NoFocus);
            b->setMinimumSize(100, 64);
            b->setEnabled(available(c));
            bar->addWidget(b);
            if (c.opens == TicketCommand::Opens::Menu) {
                auto* menu = new QMenu(b);
                menu->setObjectName(QLatin1String(menuName(name)));
                QFont mf = menu->font();
                mf.setPointSize(18);
                menu->setFont(mf);
                menu->setStyleSheet(QStringLiteral("QMenu::item { padding: 14px 40px; }"));
                b->setMenu(menu);
                b->setPopupMode(QToolButton::InstantPopup);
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
                bar->addWidget(line);
            }
            continue;
        }
        QMenu* menu = menus.value(QLatin1String(c.menu));
        if (!menu)
            continue;
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setEnabled(available(c));
        connect(a, &QAction::triggered, this,
                [this, &c] { guard([this, &c] { CommandClick(c); }); });
    }
    SysPopMenu = menus.value(QStringLiteral("btnClientServiceGL"));
    PopLcMenu = menus.value(QStringLiteral("btnQianTai"));
    RptPopMenu = menus.value(QStringLiteral("btnShiWuGL"));
}

void TFrmJsQianTaiNet::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    showPictures();
    m_ready = true;
    showNames();
}

void TFrmJsQianTaiNet::showNames()
{
    Dataset& venue = ctx().cyDm().qrySys_System;
    const QString hotel =
        venue.isOpen() && !venue.isEmpty() ? venue.text(QStringLiteral("HotelName")) : QString();
    LabelHotelName->setText(QStringLiteral(" ★ ") + hotel + QStringLiteral(" ★ "));
    LabelOperator->setText(ctx().operatorName());
}

void TFrmJsQianTaiNet::showPictures()
{
    const QPixmap logo = configPicture(ctx(), QStringLiteral("SoftLogoImg"));
    if (logo.isNull())
        SoftLogoImg->clear();
    else
        SoftLogoImg->setPixmap(logo);
    const QPixmap cover = configPicture(ctx(), QStringLiteral("SoftCoverImg"));
    if (cover.isNull())
        SoftCoverImg->clear();
    else
        SoftCoverImg->setPixmap(cover);
    layoutCover();
}

void TFrmJsQianTaiNet::resizeEvent(QResizeEvent* event)
{
    TFrmPub_UntLogoForm::resizeEvent(event);
    layoutCover();
}

void TFrmJsQianTaiNet::layoutCover()
{
    SoftCoverImg->setGeometry(ClientArea->rect());
    SoftCoverImg->lower();
}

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
    struct ReadyAgain {
        TFrmJsQianTaiNet* w;
        ~ReadyAgain()
        {
            w->setUpdatesEnabled(true);
            w->m_ready = true;
        }
    } again{this};

    CloseChildWindows();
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
    setUpdatesEnabled(false);
    QPointer<TFrmPub_UntLogoForm> opened;
    guard([&] {
        TFrmPub_UntLogoForm* w = factory(m_desk, own ? static_cast<QWidget*>(this) : ClientArea);
        if (!w)
            return;
        opened = w;
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (own) {
            w->setParent(this, Qt::Window | Qt::FramelessWindowHint);
            m_ownWindow = w;
            w->showMaximized();
            return;
        }
        // Maximised over the cover, which must not show through it.
        w->setParent(ClientArea, Qt::Widget);
        w->setWindowState(Qt::WindowNoState);
        w->setAutoFillBackground(true);
        m_childLayout->addWidget(w);
        m_children << w;
        w->show();
    });
    return opened.data();
}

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
        delete w.data();
    }
}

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
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
