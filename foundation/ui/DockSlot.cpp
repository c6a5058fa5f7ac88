/*
 * Holds one window inside a scrolling panel. attach builds the scroll area and must run first,
 * since dock adds the window to the layout made there. A QPointer tracks the window, so window()
 * turns null once it is deleted, whoever deletes it.
 */
#include "DockSlot.h"

#include "LogoForm.h"
#include "services/DataServices.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

TFrmPub_UntLogoForm* DockSlot::window() const
{
    return m_docked;
}

void DockSlot::attach(QWidget* panel)
{
    // A docked window taller or wider than the panel scrolls inside it rather than
    // growing the main window past the screen.
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("DockScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("DockHolder"));
    m_layout = new QVBoxLayout(holder);
    m_layout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
}

void DockSlot::dock(TFrmPub_UntLogoForm* w)
{
    w->setParent(m_layout->parentWidget(), Qt::Widget);
    w->setWindowState(Qt::WindowNoState);
    w->setAttribute(Qt::WA_DeleteOnClose);
    m_layout->addWidget(w);
    m_docked = w;
    w->show();
}

void DockSlot::close()
{
    QPointer<TFrmPub_UntLogoForm> w = m_docked;
    // Cleared before closing, so code that runs during the close already finds the panel empty.
    m_docked = nullptr;
    if (!w)
        return;
    try {
        w->close();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("closing the docked window ") + w->objectName(), e);
    }
    // If closing already deleted the window, w is null and this does nothing.
    delete w.data();
}

} // namespace korvane
