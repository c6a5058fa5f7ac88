#include "DockSlot.h"

#include "LogoForm.h"
#include "services/DataServices.h"

#include <QVBoxLayout>

namespace korvane {

TFrmPub_UntLogoForm* DockSlot::window() const
{
    return m_docked;
}

void DockSlot::attach(QWidget* panel)
{
    m_layout = new QVBoxLayout(panel);
    m_layout->setContentsMargins(0, 0, 0, 0);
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
    m_docked = nullptr;
    if (!w)
        return;
    try {
        w->close();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("closing the docked window ") + w->objectName(), e);
    }
    delete w.data();
}

} // namespace korvane
