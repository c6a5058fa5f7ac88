// The desk's index pages: a bar of entries on the left and a panel on the right into
// which the chosen window is docked, one at a time (TFrmPub_MdiMain). The member-services
// index (TFrmOv_CsIndex) and the report index (TFrmOv_RptIndex) fill the bar from their
// command tables; a last group "Esc 关闭" closes the page.
#pragma once

#include "DeskCommands.h"
#include "FrontDesk.h"
#include "ui/DockSlot.h"
#include "ui/LogoForm.h"

#include <QPointer>
#include <span>

class QVBoxLayout;

namespace korvane {

class TFrmPub_MdiMain : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmPub_MdiMain(FrontDesk& desk, std::span<const DeskCommand> entries, QWidget* parent);
    ~TFrmPub_MdiMain() override;

    QWidget* WindowsPanel = nullptr;
    QWidget* LeftPanel = nullptr;
    QWidget* mainPanel = nullptr;

    TFrmPub_UntLogoForm* dockedWindow() const { return m_dock.window(); }

    void OpenDocked(const QString& windowClass);
    void EntryClick(const DeskCommand& entry);
    // The entry of the object name in this page's table; null when none.
    const DeskCommand* entry(const QString& objectName) const;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CloseDocked();

    FrontDesk& m_desk;
    std::span<const DeskCommand> m_entries;
    DockSlot m_dock;
    bool m_ready = false;
};

class TFrmOv_CsIndex : public TFrmPub_MdiMain {
    Q_OBJECT
public:
    explicit TFrmOv_CsIndex(FrontDesk& desk, QWidget* parent = nullptr);
};

class TFrmOv_RptIndex : public TFrmPub_MdiMain {
    Q_OBJECT
public:
    explicit TFrmOv_RptIndex(FrontDesk& desk, QWidget* parent = nullptr);
};

} // namespace korvane
