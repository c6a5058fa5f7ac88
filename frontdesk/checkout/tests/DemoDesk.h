// The demo venue at the cashier's station DESK1, for the tests that walk the real windows
// over it, with the built bill templates where the program looks for them.
#pragma once

#include "TestApp.h"
#include "tools/korvane-db/VenueInit.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace korvane::test {

// Loads the demo venue into a started app and logs in 王前台 (0101) at DESK1 with `rights`.
inline void openDemoDesk(TestApp& app, const QList<int>& rights)
{
    app.start();
    dbtool::loadDemoVenue(app.branch(), app.ctx().headOffice(), {});
    app.ctx().cyDm().qrySys_Config.refresh();
    app.ctx().setMachineName("DESK1");
    app.loginAs(app.addOperator("0101", "王前台", "pw", rights));
}

// Copies the built report templates (bin/ReportFile) into the app's program folder.
inline void copyReportTemplates(const TestApp& app)
{
    const QDir from(QDir(QCoreApplication::applicationDirPath()).filePath("../bin/ReportFile"));
    QDirIterator it(from.path(), {"*.kvr"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst =
            QDir(app.programDir()).filePath("ReportFile/" + from.relativeFilePath(src));
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
    }
}

} // namespace korvane::test
