// A program context over fresh test databases: recording prompt, scripted dialogs, a
// fake clock, a program folder of its own with a Korvane.ini that points at the test
// databases. start() runs the connect step and opens the settings rows as start-up does.
#pragma once

#include "TestDatabase.h"
#include "TestPrompt.h"
#include "app/AppContext.h"

#include <memory>

namespace korvane::test {

class TestApp {
public:
    explicit TestApp(bool withSeeds = true);
    ~TestApp();

    AppContext& ctx() { return *m_ctx; }
    Db& branch() { return m_ctx->branch(); }
    QString programDir() const { return m_dir.path(); }
    const TestDatabases& databases() const { return *m_dbs; }

    // Korvane.ini beside the program, pointing at the test databases.
    void writeIni();
    // Connect step, data modules, the Sys_System row and the program's CY_Config row.
    void start();

    // Adds an active operator of the root branch with a hashed password and the given
    // rights; returns its key.
    QString addOperator(const QString& staffNo, const QString& name, const QString& password,
                        const QList<int>& rights = {}, const QString& cardNo = {});
    // Opens TPubDM.qryLogin on the operator, as a successful login leaves it.
    void loginAs(const QString& opLsh);
    // The same on another program context (a second station of a race).
    static void loginAs(AppContext& ctx, const QString& opLsh);

    RecordingPrompt prompt;
    ScriptedDialogs dialogs;
    FakeClock clock;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabases> m_dbs;
    std::unique_ptr<AppContext> m_ctx;
};

} // namespace korvane::test
