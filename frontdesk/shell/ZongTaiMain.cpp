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

QPixmap mainConfigPicture(AppContext& ctx, const QString& field)
{
    if (!ctx.hasDataModules())
        return {};
    Dataset& config = ctx.cyDm().qrySys_Config;
    if (!config.isOpen() || config.isEmpty() || !config.hasField(field) || config.isNull(field))
        return {};
    QPixmap p;
    // An unreadable picture leaves the image empty.
    p.loadFromData(config.value(field).toByteArray(), "JPEG");
    return p;
}

// The picture of each tool-bar button.
QStyle::StandardPixmap mainToolPicture(const QString& name)
{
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
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk)
{
    setObjectName(QStringLiteral("TFrmZongTaiMain"));
    setWindowTitle(QStringLiteral("总台服务"));
    setEnterMovesFocus(true);
    QFont f = font();
    f.setPointSize(14);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTopPanel();
    layout->addWidget(TopPanel);

    WorkArea = new QWidget(this);
    WorkArea->setObjectName(QStringLiteral("WorkArea"));
    SoftCoverImg = new QLabel(WorkArea);
    SoftCoverImg->setObjectName(QStringLiteral("SoftCoverImg"));
    SoftCoverImg->setScaledContents(true);
    SoftCoverImg->setStyleSheet(QStringLiteral("background: #1d3b53;"));
    m_pageLayout = new QVBoxLayout(WorkArea);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WorkArea, 1);
    resize(1366, 768);
}

TFrmZongTaiMain::~TFrmZongTaiMain()
{
    // Pages go first: they may still reach the main window while closing.
    CloseMdiPages();
}

void TFrmZongTaiMain::showAsMainWindow()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    showFullScreen();
}

void TFrmZongTaiMain::buildTopPanel()
{
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setAutoFillBackground(true);
    TopPanel->setStyleSheet(QStringLiteral(
        "#TopPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2f6f9f,"
        " stop:1 #174a72); }"
        "#TopPanel QLabel { color: white; }"
        "#TopPanel QToolButton { color: white; background: transparent; border: 1px solid"
        " transparent; border-radius: 6px; font-size: 20px; padding: 4px 10px; }"
        "#TopPanel QToolButton:hover { border-color: #9fd0f5; background: rgba(255,255,255,40); }"
        "#TopPanel QToolButton:disabled { color: #8aa3b8; }"
        "#TopPanel QToolButton::menu-indicator { image: none; }"));
    auto* top = new QHBoxLayout(TopPanel);
    top->setContentsMargins(8, 4, 12, 4);
    SoftLogoImg = new QLabel(TopPanel);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setFixedSize(180, 84);
    SoftLogoImg->setScaledContents(false);
    SoftLogoImg->setAlignment(Qt::AlignCenter);
    top->addWidget(SoftLogoImg);

    ToolBar = new QWidget(TopPanel);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    auto* bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    top->addWidget(ToolBar);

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
    LabelHotelName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long venue name takes the room beside the tool bar; it must never widen the window.
    LabelHotelName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LabelOperator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    names->addWidget(LabelHotelName);
    names->addWidget(LabelOperator);
    top->addLayout(names, 1);

    for (const DeskCommand& c : mainCommands()) {
        const QString caption = QString::fromUtf8(c.caption);
        const QString name = QString::fromLatin1(c.objectName);
        if (*c.where == 0) {
            auto* b = new QToolButton(ToolBar);
            b->setObjectName(name);
            b->setText(caption);
            b->setIcon(style()->standardIcon(mainToolPicture(name)));
            b->setIconSize(QSize(34, 34));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setFocusPolicy(Qt::NoFocus);
            b->setMinimumSize(104, 80);
            b->setEnabled(deskCommandAvailable(m_desk, c));
            bar->addWidget(b);
            if (c.opens == DeskCommand::Opens::Menu) {
                auto* menu = new QMenu(b);
                menu->setObjectName(QStringLiteral("Pop") + name.mid(3));
                QFont mf = menu->font();
                mf.setPointSize(18);
                menu->setFont(mf);
                menu->setStyleSheet(QStringLiteral("QMenu::item { padding: 12px 36px; }"));
                b->setMenu(menu);
                b->setPopupMode(QToolButton::InstantPopup);
                m_menus.insert(caption, menu);
            } else {
                connect(b, &QToolButton::clicked, this,
                        [this, &c] { guard([this, &c] { CommandClick(c); }); });
            }
            continue;
        }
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
    m_ready = true;
    Dataset& venue = ctx().cyDm().qrySys_System;
    const QString hotel =
        venue.isOpen() && !venue.isEmpty() ? venue.text(QStringLiteral("HotelName")) : QString();
    LabelHotelName->setText(QStringLiteral(" ★ ") + hotel + QStringLiteral(" ★ "));
    LabelOperator->setText(ctx().operatorName());
    showTodayAwoke();
}

void TFrmZongTaiMain::showPictures()
{
    const QPixmap logo = mainConfigPicture(ctx(), QStringLiteral("SoftLogoImg"));
    if (logo.isNull())
        SoftLogoImg->clear();
    else
        SoftLogoImg->setPixmap(
            logo.scaled(SoftLogoImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QPixmap cover = mainConfigPicture(ctx(), QStringLiteral("SoftCoverImg"));
    if (cover.isNull())
        SoftCoverImg->clear();
    else
        SoftCoverImg->setPixmap(cover);
    layoutCover();
}

void TFrmZongTaiMain::showTodayAwoke()
{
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
    try {
        runDeskModal(m_desk, QStringLiteral("TFrmCs_TodayAwoke"), this);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("showing today's reminders"), e);
    }
}

void TFrmZongTaiMain::resizeEvent(QResizeEvent* event)
{
    TFrmPub_UntLogoForm::resizeEvent(event);
    layoutCover();
}

void TFrmZongTaiMain::layoutCover()
{
    SoftCoverImg->setGeometry(WorkArea->rect());
    SoftCoverImg->lower();
}

void TFrmZongTaiMain::CommandClick(const DeskCommand& c)
{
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

void TFrmZongTaiMain::ShowMdiPage(const QString& windowClass)
{
    if (!m_ready)
        return;
    m_ready = false;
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
        m_pageLayout->addWidget(w);
        m_page = w;
        w->show();
    });
}

void TFrmZongTaiMain::CloseMdiPages()
{
    QPointer<TFrmPub_UntLogoForm> w = m_page;
    m_page = nullptr;
    if (!w)
        return;
    try {
        w->close();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("closing the page ") + w->objectName(), e);
    }
    delete w.data();
}

void TFrmZongTaiMain::keyPressEvent(QKeyEvent* event)
{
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
