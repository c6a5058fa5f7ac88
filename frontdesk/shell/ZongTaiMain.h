// The front desk's main window (TFrmZongTaiMain): a full-screen frame with a tool bar of
// large buttons and three drop-down menus (command table: DeskCommands), the venue's logo
// and name, the operator, and a cover picture behind the work area. Every business page
// opens in the work area, one at a time; dialogs open modally above it. F12 locks the
// screen, Esc asks to end the program.
#pragma once

#include "DeskCommands.h"
#include "DeskFrame.h"

#include <QHash>
#include <QPointer>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace korvane {

class TFrmZongTaiMain : public DeskFrame {
    Q_OBJECT
public:
    explicit TFrmZongTaiMain(FrontDesk& desk, QWidget* parent = nullptr);
    ~TFrmZongTaiMain() override;

    QWidget* ToolBar = nullptr;
    QWidget* WorkArea = nullptr;
    // The page open in the work area, if any.
    TFrmPub_UntLogoForm* mdiPage() const { return m_page; }

    void ShowMdiPage(const QString& windowClass);
    void CloseMdiPages();
    void CommandClick(const DeskCommand& command);
    void ShowLockScreen();
    // The command of the object name ("btnOpenHand", "mnuLocalConfig"); null when none.
    static const DeskCommand* command(const QString& objectName);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildTools();
    void showTodayAwoke();

    QHash<QString, QMenu*> m_menus;
    QPointer<TFrmPub_UntLogoForm> m_page;
    bool m_ready = false;
};

} // namespace korvane
