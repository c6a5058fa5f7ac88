// Two accounts for the approval tests: 9001 经理甲 (password p1, card C9001) and
// 9002 收银乙 (p2), with no rights until a test grants them.
#pragma once

#include "TestApp.h"
#include "db/Db.h"

#include <memory>

namespace korvane::test {

struct ApproverFixture {
    std::unique_ptr<TestApp> app;

    Db& db() { return app->branch(); }

    void setUp()
    {
        app = std::make_unique<TestApp>();
        app->start();
        app->addOperator(QStringLiteral("9001"), QStringLiteral("经理甲"), QStringLiteral("p1"), {},
                         QStringLiteral("C9001"));
        app->addOperator(QStringLiteral("9002"), QStringLiteral("收银乙"), QStringLiteral("p2"));
    }
    void tearDown() { app.reset(); }

    void grant(const QString& staffNo, const QString& column, const QString& value)
    {
        // column names come from the test table, never from input
        db().exec(
            QStringLiteral("UPDATE Sys_Account SET %1 = :v WHERE EmployeSN = :sn").arg(column),
            {{QStringLiteral("v"), value}, {QStringLiteral("sn"), staffNo}});
    }
    void setConfig(const QString& column, const QString& value)
    {
        db().exec(QStringLiteral("UPDATE CY_Config SET %1 = :v").arg(column),
                  {{QStringLiteral("v"), value}});
        app->ctx().cyDm().qrySys_Config.refresh();
    }
};

} // namespace korvane::test
