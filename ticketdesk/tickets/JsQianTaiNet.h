// The ticket office's main window (TFrmJsQianTaiNet): a full-screen frame with a tool bar
// of large buttons and three drop-down menus (command table: TicketCommands), the logo,
// the venue's and the operator's names, and the cover picture under the child windows.
// The reports and the takeaway centre open as child windows over the cover, one at a
// time; the local settings open as a window of their own that a child does not close;
// the sale windows open modally. Esc on the frame itself ends the program.
#pragma once

#include "TicketCommands.h"
#include "frontdesk/shell/DeskFrame.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace korvane {

class TFrmJsQianTaiNet : public DeskFrame {
    Q_OBJECT
public:
    // desk: the program's context and the registry of the windows the entries open.
    explicit TFrmJsQianTaiNet(FrontDesk& desk, QWidget* parent = nullptr);
    ~TFrmJsQianTaiNet() override;

    QWidget* TopToolBar = nullptr;
    // The client area: the cover picture, and the child window over it.
    QWidget* ClientArea = nullptr;
    QMenu* SysPopMenu = nullptr;
    QMenu* PopLcMenu = nullptr;
    QMenu* RptPopMenu = nullptr;

    // Clear until shown and while a child window is being opened.
    bool ChildWindowReady() const { return m_ready; }
    // Closes the open child windows and opens the registered window of the class over
    // the cover; the new window, or null when none opened (not ready, not registered,
    // failed). The local settings window is opened beside the children instead.
    TFrmPub_UntLogoForm* OpenChildWindow(const QString& windowClass);
    void CloseChildWindows();
    QList<TFrmPub_UntLogoForm*> childWindows() const;
    // The local settings window while it is open.
    TFrmPub_UntLogoForm* localConfigWindow() const { return m_ownWindow.data(); }

    // The right check, then what the entry opens.
    void CommandClick(const TicketCommand& command);
    void ShowLockScreen();
    void ExitProgram();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildTools();
    bool available(const TicketCommand& command) const;
    bool childHasFocus() const;

    QList<QPointer<TFrmPub_UntLogoForm>> m_children;
    QPointer<TFrmPub_UntLogoForm> m_ownWindow;
    bool m_ready = false;
};

} // namespace korvane
