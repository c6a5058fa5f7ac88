// The gate server's main window: a small borderless window that lives in the tray. Its
// one-second timer hands each tick to GateService; the window shows the state of the link
// to the door controller (and, while it is down, so does the tray's tip).
// Where the desktop has no tray the window stays shown, so it can still be reached.
#pragma once

#include "ui/LogoForm.h"

class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace korvane {

class GateService;

class TFrmYanPiaoServer : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmYanPiaoServer(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmYanPiaoServer() override;

    QLabel* LblTitle = nullptr;
    QLabel* LblLink = nullptr;
    QPushButton* btnConfig = nullptr;
    QPushButton* btnExit = nullptr;
    QPushButton* btnStop = nullptr;
    QMenu* ServerPopMenu = nullptr;
    QTimer* WaiterOnDutyTimer = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;

    GateService& service() { return *m_service; }
    // False when the tray is missing and the window must stay in view.
    bool hasTray() const;

    void FormCreate();
    void btnConfigClick();
    void btnExitClick();
    void btnStopClick();
    void btnLocalConfigClick();
    void WaiterOnDutyTimerTimer();
    // The caption of the link's state.
    static QString linkCaption(int state);

Q_SIGNALS:
    // The operator chose to end the program.
    void stopRequested();

protected:
    // A close of the window ends the program too: it asks as "停止服务" does.
    void closeEvent(QCloseEvent* event) override;

private:
    bool confirmStop();
    void showLinkState();
    GateService* m_service = nullptr;
};

} // namespace korvane
