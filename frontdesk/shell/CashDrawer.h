// The cash drawer of this computer: the checkout opens it by starting the drawer program
// that the machine row names (isCashbox 'y', CashboxProgram). Only an executable file
// inside the drivers folder beside the program is started, directly (no shell, no
// arguments) and detached; anything else is logged and skipped.
#pragma once

#include <QString>
#include <functional>

namespace korvane {

class AppContext;

class CashDrawer {
public:
    // Starts a program without arguments; true when it started. Tests put a recorder here.
    using Launcher = std::function<bool(const QString& program)>;

    explicit CashDrawer(AppContext& ctx);

    void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }

    // The folder beside the program that drawer programs must lie in.
    QString driversDir() const;

    // The program to start for the setting, or empty (with the reason) when it must not
    // be started.
    QString checkedProgram(const QString& setting, QString* reason = nullptr) const;

    // Opens the drawer when this computer has one; true when the drawer program started.
    bool open();

private:
    AppContext& m_ctx;
    Launcher m_launch;
};

} // namespace korvane
