// The back office's main window: every function of the back office is an entry of the
// tool-bar menu or of the group bar on the left. Each entry checks its right, then opens
// its window docked into MainPanel (one at a time) or as a modal dialog. At show it
// hides the entries of stopped business modules and functions.
#pragma once

#include "MainMenu.h"
#include "db/Dataset.h"
#include "ui/DockSlot.h"
#include "ui/LogoForm.h"

#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QToolBar;
class QVBoxLayout;

namespace korvane {

class PendingCardSweep;
class WindowRegistry;

class TFrmZelFiliale : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    // The registry must outlive the window.
    TFrmZelFiliale(AppContext& ctx, const WindowRegistry& registry, QWidget* parent = nullptr);
    ~TFrmZelFiliale() override;

    // Frameless over the whole screen, as the program runs it.
    void showAsMainWindow();

    QWidget* LeftPanel = nullptr;
    QLabel* SoftLogoImg = nullptr;
    QWidget* RzGroupBar1 = nullptr;
    QWidget* RCGroup = nullptr;
    QWidget* HTGroup = nullptr;
    QWidget* RzGroupRule = nullptr;
    QWidget* Panel1 = nullptr;
    QToolBar* TopToolBar = nullptr;
    QMenu* ToolMenu = nullptr;
    QLabel* LabelHotelName = nullptr;
    QLabel* LabelOperator = nullptr;
    QWidget* MainPanel = nullptr;
    Dataset qryTmp;

    // Supplied by the member-card subsystem (taken from the registry).
    std::function<void(AppContext&)> BalanceMemberCards;

    // The recovery of half-done card movements every few minutes while the back office runs.
    PendingCardSweep& cardSweep() { return *m_cardSweep; }

    // The module window docked in MainPanel, if any.
    TFrmPub_UntLogoForm* dockedWindow() const { return m_dock.window(); }

    void ApplyModuleVisibility();
    void OpenDocked(const QString& windowClass);
    void DeleteCardImages();

protected:
    void FormShow() override;
    // The arrow keys in an open menu move on to the neighbouring menu of the tool bar, as
    // in a menu bar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<PendingCardSweep> m_cardSweep;
    void buildLeftPanel(QWidget* parent);
    void buildTopPanel(QWidget* parent);
    void createEntries();
    QObject* addMenuEntry(const MainEntry& entry);
    QObject* addGroupItem(const MainEntry& entry);
    QMenu* menuFor(const QString& path);
    void attachToolMenu();
    void updateEnabled();
    // A menu none of whose shown entries can be used is shown disabled.
    void updateMenuStates();
    // The top-level menu a (sub-)menu belongs to; null for none of the window's.
    QMenu* topMenuOf(QMenu* menu) const;
    // Opens the next (step 1) or previous (step -1) usable menu of the tool bar after `from`.
    void moveToMenu(QMenu* from, int step);

    void EntryClick(const MainEntry& entry);
    void OpenModal(const QString& windowClass);
    void CloseDocked();
    void LoadLogo();

    void hideEntry(const QString& objectName);
    void openHeadOfficeAtStart();

    const WindowRegistry& m_registry;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QWidget*> m_groupItems; // group caption -> item column
    QList<QPair<const MainEntry*, QObject*>> m_entries;
    DockSlot m_dock;
    bool m_ready = false; // OpenDocked works only once shown and not while it runs
};

} // namespace korvane
