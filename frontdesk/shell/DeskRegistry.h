// The windows the front desk's main window and index pages can open, keyed by class name.
// Each subsystem of the desk registers its windows in a registration function (see
// ShellRegistrations.h); a command whose window is not registered is shown disabled, so
// the tables can list every command before all of its windows exist.
#pragma once

#include "FrontDesk.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>

class QWidget;

namespace korvane {

class AppContext;
class TFrmPub_UntLogoForm;

using DeskWindowFactory = std::function<TFrmPub_UntLogoForm*(FrontDesk&, QWidget* parent)>;

class DeskRegistry {
public:
    void registerWindow(const QString& windowClass, DeskWindowFactory factory);
    // Windows built with (FrontDesk&, QWidget*) get the desk; the others (AppContext&,
    // QWidget*), as the shared windows are.
    template <class Window> void registerWindow(const QString& windowClass)
    {
        registerWindow(windowClass, [](FrontDesk& desk, QWidget* parent) {
            if constexpr (std::is_constructible_v<Window, FrontDesk&, QWidget*>)
                return static_cast<TFrmPub_UntLogoForm*>(new Window(desk, parent));
            else
                return static_cast<TFrmPub_UntLogoForm*>(new Window(desk.ctx(), parent));
        });
    }

    // An empty factory when the class is not registered.
    DeskWindowFactory lookup(const QString& windowClass) const;
    bool contains(const QString& windowClass) const { return m_factories.contains(windowClass); }
    // Every registered class, sorted.
    QStringList windowClasses() const;

private:
    QHash<QString, DeskWindowFactory> m_factories;
};

} // namespace korvane

namespace korvane {

struct DeskCommand;

// Whether the command can run: it opens no window, or its window is registered.
bool deskCommandAvailable(const FrontDesk& desk, const DeskCommand& command);

// Creates the registered window, shows it modally through the dialog runner and frees it
// afterwards; nothing when the class is not registered.
void runDeskModal(FrontDesk& desk, const QString& windowClass, QWidget* parent);

} // namespace korvane
