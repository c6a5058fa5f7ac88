/*
 * Puts the gate server's window and tray icon on the desktop and drives the ticket checking from a
 * one-second timer. The constructor builds the controls and the GateService, then FormCreate
 * centres the window, shows the icon, opens the port and starts the timer. From then on each
 * timeout becomes one tick of the service, and the service's linkStateChanged signal refreshes the
 * label and the tray tip. Stopping by the button or by closing the window asks first and halts the
 * timer, after which main ends the program on stopRequested or on the dialog's finished signal.
 */
#include "YanPiaoServer.h"

#include "GateService.h"
#include "MpConfig.h"
#include "app/AppContext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

TFrmYanPiaoServer::TFrmYanPiaoServer(AppContext& ctx, QWidget* parent) : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmYanPiaoServer"));
    setWindowTitle(QStringLiteral("远程验票"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(299, 205);
    setStyleSheet(QStringLiteral("#TFrmYanPiaoServer { background: #eef3f9; border: 1px solid #6b8fb5; }"
                                 "QPushButton { min-height: 30px; }"));
    auto* layout = new QVBoxLayout(this);
    LblTitle = new QLabel(QStringLiteral("远程验票服务程序"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setAlignment(Qt::AlignCenter);
    LblTitle->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: #1d4f86;"));
    layout->addWidget(LblTitle, 1);
    LblLink = new QLabel(this);
    LblLink->setObjectName(QStringLiteral("LblLink"));
    LblLink->setAlignment(Qt::AlignCenter);
    layout->addWidget(LblLink);
    auto button = [this, layout](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    btnConfig = button(QStringLiteral("btnConfig"), QStringLiteral("参数配置"));
    btnExit = button(QStringLiteral("btnExit"), QStringLiteral("窗体最小化"));
    btnStop = button(QStringLiteral("btnStop"), QStringLiteral("停止服务  "));
    connect(btnConfig, &QPushButton::clicked, this, [this] { guard([this] { btnConfigClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });

    ServerPopMenu = new QMenu(this);
    ServerPopMenu->setObjectName(QStringLiteral("ServerPopMenu"));
    QAction* show = ServerPopMenu->addAction(QStringLiteral("远程验票"));
    show->setObjectName(QStringLiteral("btnLocalConfig"));
    connect(show, &QAction::triggered, this, [this] { btnLocalConfigClick(); });

    WaiterOnDutyTimer = new QTimer(this);
    WaiterOnDutyTimer->setObjectName(QStringLiteral("WaiterOnDutyTimer"));
    // GateService counts ticks, not seconds: its clock write on the 1202nd working tick comes
    // after about 20 minutes at this interval, so another interval shifts it.
    WaiterOnDutyTimer->setInterval(1000);
    connect(WaiterOnDutyTimer, &QTimer::timeout, this, [this] { WaiterOnDutyTimerTimer(); });

    // The service must exist before FormCreate, which opens the port through it. Connecting first
    // lets a state change during that opening reach the label.
    m_service = new GateService(ctx, ctx.cyDm().qrySys_LocalConfig, this);
    connect(m_service, &GateService::linkStateChanged, this, [this] { showLinkState(); });
    FormCreate();
}

// Stops the ticks and takes the icon out of the tray before the base destructors delete the child
// objects.
TFrmYanPiaoServer::~TFrmYanPiaoServer()
{
    WaiterOnDutyTimer->stop();
    if (TrayIcon)
        TrayIcon->hide();
}

bool TFrmYanPiaoServer::hasTray() const
{
    // TrayIcon is null until FormCreate has made it, and availability is asked anew on each call
    // because a desktop's tray can come and go.
    return TrayIcon && QSystemTrayIcon::isSystemTrayAvailable();
}

void TFrmYanPiaoServer::FormCreate()
{
    // rect().center() is half the window's size, (149, 102) for 299 by 205, so the window's middle
    // lands on the middle of the free screen area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    TrayIcon->setIcon(icon);
    TrayIcon->setToolTip(QStringLiteral("远程验票"));
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // A left click (a release of the left button) opens the menu a little right of the pointer.
        if (r == QSystemTrayIcon::Trigger)
            ServerPopMenu->popup(QCursor::pos() + QPoint(60, 0));
    });
    TrayIcon->show();

    const int opened = service().openPort();
    // Called directly so that the label has a text even if opening the port raised no change
    // signal.
    showLinkState();
    // Nobody may be there to answer the warning: the timer runs (and reopens the link of
    // a converter that comes up after this computer) while the warning waits.
    WaiterOnDutyTimer->start();
    if (opened != 1)
        ctx().prompt().info(
            QStringLiteral("ID卡门票采用DV2000或DV2011来远程感应验证ID卡门票,打开COM口失败!"));
}

// Takes an int because the header only forward-declares GateService and cannot name its enum. A
// value outside the enum gets the not-enabled caption, as Off does.
QString TFrmYanPiaoServer::linkCaption(int state)
{
    switch (GateService::LinkState(state)) {
    case GateService::LinkState::Up:
        return QStringLiteral("门禁控制器：已连接");
    case GateService::LinkState::Down:
        return QStringLiteral("门禁控制器：连接中断，正在重新连接");
    case GateService::LinkState::Off:
        break;
    }
    return QStringLiteral("门禁控制器：未启用");
}

// Red marks Down alone; Up and Off share the blue. The tray tip gains the caption as a second line
// only while the link is down, and TrayIcon is tested because a signal may come before FormCreate
// has made it.
void TFrmYanPiaoServer::showLinkState()
{
    const GateService::LinkState state = service().linkState();
    LblLink->setText(linkCaption(int(state)));
    LblLink->setStyleSheet(state == GateService::LinkState::Down
                               ? QStringLiteral("color: #b3261e;")
                               : QStringLiteral("color: #1d4f86;"));
    LblLink->setToolTip(service().linkError());
    if (TrayIcon)
        TrayIcon->setToolTip(state == GateService::LinkState::Down
                                 ? QStringLiteral("远程验票\n") + linkCaption(int(state))
                                 : QStringLiteral("远程验票"));
}

// The dialog lives on the stack for the length of exec. It edits the dataset the service was built
// on, so nothing has to be handed back.
void TFrmYanPiaoServer::btnConfigClick()
{
    TFrmMp_Config config(ctx(), this);
    ctx().dialogs().exec(config);
}

void TFrmYanPiaoServer::btnExitClick()
{
    // Without a tray there would be no way back to the window.
    if (hasTray())
        hide();
}

bool TFrmYanPiaoServer::confirmStop()
{
    // Once stopped no card is admitted at the door: a slip of the mouse must not do it.
    return ctx().prompt().ask(QStringLiteral("关闭系统确认?"));
}

void TFrmYanPiaoServer::btnStopClick()
{
    if (!confirmStop())
        return;
    // Stopped before the signal, so that no new tick starts while the program is ending.
    WaiterOnDutyTimer->stop();
    emit stopRequested();
}

// A No ignores the event and the window stays open with its timer running. After a Yes the base
// class finishes the dialog; main quits on that signal, since it has switched off quitting on the
// last closed window.
void TFrmYanPiaoServer::closeEvent(QCloseEvent* event)
{
    if (!confirmStop()) {
        event->ignore();
        return;
    }
    WaiterOnDutyTimer->stop();
    TFrmPub_UntLogoForm::closeEvent(event);
}

// show() alone would not bring forward a window that is already shown but covered by others.
void TFrmYanPiaoServer::btnLocalConfigClick()
{
    show();
    raise();
    activateWindow();
}

void TFrmYanPiaoServer::WaiterOnDutyTimerTimer()
{
    service().tick();
}

} // namespace korvane
