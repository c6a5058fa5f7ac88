// A program context of its own for one station of a race (test::Race): its own
// connection to the test's branch database, opened in the station's thread (a Qt SQL
// connection serves only the thread that opened it), with a prompt and dialogs of its own
// and the test's clock. Logic classes that take AppContext& run on it as on a second
// machine.
#pragma once

#include "TestApp.h"
#include "TestPrompt.h"
#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/Db.h"

namespace korvane::test {

class StationContext {
public:
    StationContext(TestApp& app, const QString& machine)
        : m_ctx(app.programDir(), prompt, dialogs, app.clock)
    {
        m_ctx.setMachineName(machine);
        m_ctx.branch().open(app.databases().branch());
    }
    // A station of another branch of the chain: its own branch database (the head office
    // is opened by the test, as on any station).
    StationContext(TestApp& app, const QString& machine, const ConnectionSettings& branch)
        : m_ctx(app.programDir(), prompt, dialogs, app.clock)
    {
        m_ctx.setMachineName(machine);
        m_ctx.branch().open(branch);
    }
    AppContext& ctx() { return m_ctx; }
    // Logs the station in as the operator, as TestApp::loginAs does.
    void loginAs(const QString& opLsh) { TestApp::loginAs(m_ctx, opLsh); }

    RecordingPrompt prompt;
    ScriptedDialogs dialogs;

private:
    AppContext m_ctx;
};

} // namespace korvane::test
