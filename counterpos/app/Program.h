// A counter program as main() runs it after the start-up: the shift login, then the
// windows' registry, the desk context and the program's main window over them (the hall
// counter's or the kiosk's). Tests drive the same objects.
#pragma once

#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"

#include <memory>

namespace korvane {

class AppContext;
class CounterWindow;
struct CounterVariant;

// The shift login (TFrmBanCiLogo) through the dialog runner; false when it was left.
bool loginCounter(AppContext& ctx);

class CounterProgram {
public:
    CounterProgram(AppContext& ctx, const CounterVariant& variant);
    ~CounterProgram();
    CounterProgram(const CounterProgram&) = delete;
    CounterProgram& operator=(const CounterProgram&) = delete;

    FrontDesk& desk() { return m_desk; }
    const DeskRegistry& registry() const { return m_registry; }
    CounterWindow& mainWindow() { return *m_main; }

private:
    DeskRegistry m_registry;
    FrontDesk m_desk;
    std::unique_ptr<CounterWindow> m_main;
};

// The windows the counter's commands open, registered by class name.
void registerCounterWindows(DeskRegistry& registry, const CounterVariant& variant);

// Both programs' main(): "消费下单" over the variant's window until it closes.
int runCounterProgram(int argc, char** argv, const char* programName,
                      const CounterVariant& variant);

} // namespace korvane
