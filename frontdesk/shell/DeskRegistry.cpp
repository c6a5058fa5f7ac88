/*
 * Maps class names to window factories and, on request, builds one window and runs it as a modal
 * dialog. Registration has to come first: an unknown name yields an empty factory, and its command
 * counts as unavailable.
 */
#include "DeskRegistry.h"

#include "DeskCommands.h"
#include "ui/LogoForm.h"

#include <QPointer>

namespace korvane {

void DeskRegistry::registerWindow(const QString& windowClass, DeskWindowFactory factory)
{
    // Registering a name again replaces its factory, so the last registration wins.
    m_factories.insert(windowClass, std::move(factory));
}

DeskWindowFactory DeskRegistry::lookup(const QString& windowClass) const
{
    return m_factories.value(windowClass);
}

QStringList DeskRegistry::windowClasses() const
{
    QStringList names = m_factories.keys();
    // QHash gives its keys in no fixed order.
    names.sort();
    return names;
}

bool deskCommandAvailable(const FrontDesk& desk, const DeskCommand& command)
{
    if (!command.windowClass)
        return true;
    return desk.registry() && desk.registry()->contains(QString::fromLatin1(command.windowClass));
}

void runDeskModal(FrontDesk& desk, const QString& windowClass, QWidget* parent)
{
    if (!desk.registry())
        return;
    const DeskWindowFactory factory = desk.registry()->lookup(windowClass);
    if (!factory)
        return;
    // The dialog may free itself on close; otherwise it is freed here, also on errors.
    struct FreeAfter {
        // Turns null when the window is destroyed, which makes the later delete harmless.
        QPointer<TFrmPub_UntLogoForm> w;
        ~FreeAfter() { delete w.data(); }
    } dialog{factory(desk, parent)};
    if (dialog.w)
        desk.ctx().dialogs().exec(*dialog.w);
}

} // namespace korvane
