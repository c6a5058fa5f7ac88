// The back-office windows the main window can open, keyed by their class name. A
// subsystem that builds windows registers them in its function of Registrations.h; an
// entry whose window is not registered stays disabled, so the menu can list every
// function before all of them exist.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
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
    QStringList windowClasses() const;

    // Routines of the back office that open no window; the subsystems that own them set
    // them. Unset, the main window skips the member-card recomputation and disables the
    // depreciation entry.
    std::function<void(AppContext&)> balanceMemberCards;
    std::function<bool(AppContext&)> accrueMonthlyDepreciation;

private:
    QHash<QString, WindowFactory> m_factories;
};

} // namespace korvane
