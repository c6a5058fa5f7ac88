// The back-office windows the main window can open, keyed by their class name. A
// subsystem that builds windows registers them in its function of Registrations.h; an
// entry whose window is not registered stays disabled, so the menu can list every
// function before all of them exist.
#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QWidget;

namespace korvane {

class AppContext;
class TFrmPub_UntLogoForm;

using WindowFactory = std::function<TFrmPub_UntLogoForm*(AppContext&, QWidget* parent)>;

class WindowRegistry {
public:
    void registerWindow(const QString& windowClass, WindowFactory factory);
    template <class Window> void registerWindow(const QString& windowClass)
    {
        registerWindow(windowClass,
                       [](AppContext& ctx, QWidget* parent) { return new Window(ctx, parent); });
    }

    // An empty factory when the class is not registered.
    WindowFactory lookup(const QString& windowClass) const;
    bool contains(const QString& windowClass) const { return m_factories.contains(windowClass); }

    // The member-card recomputation the main window runs at start, set by the subsystem
    // that owns it; unset, the start skips it.
    std::function<void(AppContext&)> balanceMemberCards;

private:
    QHash<QString, WindowFactory> m_factories;
};

} // namespace korvane
