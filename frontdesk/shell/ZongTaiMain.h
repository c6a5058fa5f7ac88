// The front desk's main window (TFrmZongTaiMain): a full-screen frame with a tool bar of
// large buttons and three drop-down menus (command table: DeskCommands), the venue's logo
// and name, the operator, and a cover picture behind the work area. Every business page
// opens in the work area, one at a time; dialogs open modally above it. F12 locks the
// screen, Esc asks to end the program.
#pragma once

#include "DeskCommands.h"
#include "FrontDesk.h"
#include "ui/LogoForm.h"

#include <QHash>
#include <QPointer>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace korvane {

class TFrmZongTaiMain : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmZongTaiMain(FrontDesk& desk, QWidget* parent = nullptr);
    ~TFrmZongTaiMain() override;

    // Frameless over the whole screen, as the program runs it.
    void showAsMainWindow();

    QLabel* SoftLogoImg = nullptr;
    QLabel* SoftCoverImg = nullptr;
    QWidget* TopPanel = nullptr;
    QWidget* ToolBar = nullptr;
    QLabel* LabelHotelName = nullptr;
    QLabel* LabelOperator = nullptr;
    QWidget* WorkArea = nullptr;

    FrontDesk& desk() const { return m_desk; }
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
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTopPanel();
    void showPictures();
    void showTodayAwoke();
    void layoutCover();

    FrontDesk& m_desk;
    QHash<QString, QMenu*> m_menus;
    QVBoxLayout* m_pageLayout = nullptr;
    QPointer<TFrmPub_UntLogoForm> m_page;
    bool m_ready = false;
};

} // namespace korvane
