#include "TestDatabase.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "db/Dataset.h"
#include "report/PubReport.h"
#include "report/ReportExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

using namespace korvane;
using namespace korvane::report;

// Renders three real reports of the demo venue to PNG and PDF for people to look at, in
// <build>/reports (or KORVANE_REPORT_OUT); scripts/reports runs just this.
class TstReportDemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void renderDemoReports_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("keySql"); // finds the demo row to print
        QTest::addColumn<QString>("file");
        QTest::newRow("warehouse bill")
            << "CG"
            << "SELECT BillID FROM CK_GoodsChange WHERE BillType = 'CG' "
               "ORDER BY BillID LIMIT 1"
            << "warehouse_bill";
        QTest::newRow("barcode list") << "WaterItemBar"
                                      << ""
                                      << "barcode_list";
        QTest::newRow("checkout bill") << "SnRePrintCheckBill"
                                       << "SELECT KTSN FROM CY_CheckOut WHERE isCheckOut = 'y' "
                                          "ORDER BY CKSN LIMIT 1"
                                       << "checkout_bill";
    }
    void renderDemoReports()
    {
        QFETCH(QString, code);
        QFETCH(QString, keySql);
        QFETCH(QString, file);
        const QString out = qEnvironmentVariable(
            "KORVANE_REPORT_OUT",
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../reports")));
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db db, head;
        db.open(dbs.branch());
        head.open(dbs.headOffice());
        dbtool::VenueInitOptions o;
        o.venueName = QStringLiteral("Korvane 温泉会所");
        o.password = QStringLiteral("demo-only");
        dbtool::initVenue(db, head, o);
        dbtool::loadDemoVenue(db, head, o);
        const QString key = keySql.isEmpty() ? QString() : db.scalar(keySql).toString();
        QVERIFY(keySql.isEmpty() || !key.isEmpty());

        TRpt_PubReportData data(db);
        data.open(code, key);
        Dataset system(&db);
        system.open(QStringLiteral("SELECT * FROM Sys_System ORDER BY MokuanID"));
        ReportData sources;
        sources.add(QStringLiteral("frxDbHead"), &data.qryHead);
        sources.add(QStringLiteral("frxDbDetail"), &data.qryDetail);
        sources.add(QStringLiteral("frDbSystem"), &system);
        const QString templates = qEnvironmentVariable(
            "KORVANE_REPORT_TEMPLATES",
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")));
        const ReportTemplate tpl =
            loadTemplateFile(QDir(templates).filePath(TRpt_PubReportData::templateFile(code, {})));
        QVERIFY(!tpl.isEmpty());
        const PreparedReport r = prepareReport(tpl, sources);
        QVERIFY(r.pageCount() > 0);
        QVERIFY(QDir().mkpath(out));
        const QDir dir(out);
        exportReport(r, dir.filePath(file + QStringLiteral(".pdf")), ExportKind::Pdf, file);
        for (int p = 0; p < r.pageCount(); ++p) {
            const QString png =
                dir.filePath(p == 0 ? file + QStringLiteral(".png")
                                    : QStringLiteral("%1_%2.png").arg(file).arg(p + 1));
            QVERIFY(renderPage(r.pages[p], 150).save(png));
        }
        qInfo("%s: %d page(s) -> %s", qPrintable(code), r.pageCount(),
              qPrintable(dir.filePath(file)));
    }
};

KORVANE_TEST_CLASS(TstReportDemo)
#include "tst_reportdemo.moc"
