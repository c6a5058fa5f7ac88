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

// Seats DESK1 at the first bar warehouse stocking sauna-sold drinks, so the desk's bar
// goods come out of real stock; `printCopies` above 0 also sets the bill's print copies.
inline QString seatDeskAtBar(Db& db, int printCopies = 0)
{
    const QString bar = db.scalar("SELECT B.WarehouseID FROM CK_GoodsStockByWarehouse B JOIN "
                                  "CK_Goods A ON A.GoodsID = B.GoodsID JOIN CK_WaterPrice C ON "
                                  "C.GoodsID = A.GoodsID AND C.MokuanID = 'SN' WHERE A.isWater = "
                                  "'y' AND A.isStop = 'n' AND A.isInSN = 'y' ORDER BY "
                                  "B.WarehouseID, A.GoodsID LIMIT 1")
                            .toString();
    db.exec("DELETE FROM CY_LocalConfig WHERE CurPosName = 'DESK1'");
    if (printCopies > 0)
        db.exec("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID, CheckPrintZs) "
                "VALUES ('DESK1', 'SN', :w, :n)",
                {{"w", bar}, {"n", printCopies}});
    else
        db.exec("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID) VALUES ('DESK1', 'SN', :w)",
                {{"w", bar}});
    return bar;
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
