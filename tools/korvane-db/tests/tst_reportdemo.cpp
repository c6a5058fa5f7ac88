/*
 * Each test row builds its own demo venue, opens datasets on it, registers them by name in a
 * ReportData, and passes that with a loaded template to prepareReport, whose pages become one PDF
 * and a PNG apiece. The visitor-flow row is the exception: it paints a widget's chart straight
 * onto an image and a PDF. The checks cover rows, templates, page counts and saved images, not how
 * the pages look. ReportData is given the addresses of local datasets, so these have to stay alive
 * until prepareReport has run.
 */
#include "DemoDay.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "db/Dataset.h"
#include "floordesk/floor/WaiterShiftLogic.h"
#include "frontdesk/memberdesk/CardLogReportLogic.h"
#include "report/PubReport.h"
#include "report/ReportExport.h"
#include "frontdesk/deskaudit/ValueRows.h"
#include "ticketdesk/tickets/ClientFluxFx.h"
#include "ticketdesk/tickets/ShiftTakingsLogic.h"
#include "ticketdesk/tickets/TicketReportsLogic.h"
#include "TestApp.h"

#include <QPainter>
#include <QPdfWriter>

#include <QCoreApplication>
#include <QDir>
#include <QTest>

using namespace korvane;
using namespace korvane::report;

namespace {

// The default is relative to the executable, not the working directory: a binary in build/tests
// writes to build/reports. It applies when the variable is unset; a variable set to an empty
// string gives an empty path.
QString reportOut()
{
    return qEnvironmentVariable(
        "KORVANE_REPORT_OUT",
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../reports")));
}

// This is the folder that holds ReportFile, not ReportFile itself; callers append paths such as
// ReportFile/YingYe/CardOpLogDetail.kvr.
QString templateDir()
{
    return qEnvironmentVariable(
        "KORVANE_REPORT_TEMPLATES",
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")));
}

// The laid-out pages as <file>.pdf and one PNG a page.
bool writeReport(const PreparedReport& r, const QString& file)
{
    // QImage::save does not create missing folders, so the directory has to exist first. mkpath
    // also succeeds when it is already there, which lets repeated runs write over their earlier
    // output.
    if (!QDir().mkpath(reportOut()))
        return false;
    const QDir dir(reportOut());
    exportReport(r, dir.filePath(file + QStringLiteral(".pdf")), ExportKind::Pdf, file);
    for (int p = 0; p < r.pageCount(); ++p) {
        // The first page keeps the plain name and later ones count from 2: three pages of card_log
        // become card_log.png, card_log_2.png and card_log_3.png.
        const QString png = dir.filePath(p == 0 ? file + QStringLiteral(".png")
                                                : QStringLiteral("%1_%2.png").arg(file).arg(p + 1));
        // The first page that cannot be saved ends the export; the PNGs before it stay on disk.
        if (!renderPage(r.pages[p], 150).save(png))
            return false;
    }
    qInfo("%s: %d page(s) -> %s", qPrintable(file), r.pageCount(), qPrintable(dir.filePath(file)));
    return true;
}

} // namespace

// Renders real reports of the demo venue to PNG and PDF for people to look at, in
// <build>/reports (or KORVANE_REPORT_OUT); scripts/reports runs just this.
class TstReportDemo : public QObject {
    Q_OBJECT

    static void write(const PreparedReport& r, const QString& file)
    {
        // QVERIFY returns from the function it stands in, so this helper must be void, and a
        // failure leaves only the helper. The calling test would carry on, which is why the call
        // is its last statement.
        QVERIFY(r.pageCount() > 0);
        QVERIFY(writeReport(r, file));
    }

private Q_SLOTS:
    // The card log with its summaries over the demo ledger, and the two clock rankings of
    // today's demo services.
    void renderMemberAndRankingReports_data()
    {
        QTest::addColumn<QString>("kind"); // card log, or a ranking kind
        QTest::addColumn<QString>("file");
        // The value "log" selects the card log branch; other values go unchanged to RankingOfKind,
        // which picks the statement and the template.
        QTest::newRow("card log") << "log" << "card_log";
        QTest::newRow("ranking by item") << "0" << "clock_ranking_by_item";
        QTest::newRow("ranking by technician") << "4" << "clock_ranking";
    }
    void renderMemberAndRankingReports()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        // Declared before the connections, so it is destroyed after them.
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db db, head;
        db.open(dbs.branch());
        head.open(dbs.headOffice());
        dbtool::VenueInitOptions o;
        o.venueName = QStringLiteral("Korvane 温泉会所");
        o.password = QStringLiteral("demo-only");
        // Read once and used again for DemoDay below, so the loaded data and the queried day agree
        // even if midnight passes during the run.
        o.demoMadeAt = QDateTime::currentDateTime();
        dbtool::initVenue(db, head, o);
        dbtool::loadDemoVenue(db, head, o);
        ReportData sources;
        // The card log is read from the head office database, the rankings from the branch.
        Dataset rows(kind == u"log" ? &head : &db);
        QString name;
        if (kind == u"log") {
            // CardOpLsh settles the order of entries that share a date.
            rows.open(QStringLiteral("SELECT * FROM HY_CardValueOpLog WHERE CheckoutDate BETWEEN '2024-01-01' AND "
                                     "'2024-12-31' ORDER BY CheckoutDate, CardOpLsh"));
            const memberdesk::CardLogSummary memo = memberdesk::BuildCardLogSummaries(
                head, dbtool::rootHotelId(), QStringLiteral("2024-03-01"), QStringLiteral("2024-12-31"));
            // The variables count from 1 and the summaries from 0, so memo[0] becomes FootMemo1
            // and memo[3] becomes FootMemo4.
            for (int i = 0; i < 4; ++i)
                sources.setVariable(QStringLiteral("FootMemo%1").arg(i + 1), memo[i]);
            sources.setVariable(QStringLiteral("RptRightStr"), QStringLiteral("日期:2024-01-01 至 2024-12-31"));
            name = QStringLiteral("ReportFile/YingYe/CardOpLogDetail.kvr");
        } else {
            // The services of the demo's business day, the day before after midnight.
            const QString today = dbtool::DemoDay(db, o.demoMadeAt).businessText();
            // The ranking depends on this step coming first. The tag DEMO has to match the one
            // given to RankingOfKind, and rows reads through the same connection that did the
            // filling.
            floor::TPubCreateTempTable(db, QStringLiteral("DEMO"))
                .FillWaiterShiftTmp({QStringLiteral("SELECT * FROM CY_BuyDish WHERE isNeedWaiter = 'y' AND "
                                                    "isCancel = 'n' AND BusinessDate = :d"),
                                     {{QStringLiteral("d"), today}}});
            // The choice carries SQL, parameters and template name together, so the columns and
            // the layout stay matched.
            const floor::RankingChoice c = floor::RankingOfKind(kind, QStringLiteral("DEMO"));
            rows.open(c.statement.sql, c.statement.params);
            sources.setVariable(QStringLiteral("RptLeftStr"), QString());
            // arg() replaces both %1 markers, so a one-day range shows the same date at each end.
            sources.setVariable(QStringLiteral("RptRightStr"), QStringLiteral("日期:%1至%1").arg(today));
            name = QStringLiteral("ReportFile/Waiter/") + c.templateName;
        }
        // Without rows a template could still yield a page, and the later page count check would
        // pass on an empty report.
        QVERIFY(rows.rowCount() > 0);
        sources.add(QStringLiteral("RptHead"), &rows);
        const ReportTemplate tpl = loadTemplateFile(QDir(templateDir()).filePath(name));
        QVERIFY(!tpl.isEmpty());
        write(prepareReport(tpl, sources), file);
    }


    void renderDemoReports_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("keySql"); // finds the demo row to print
        QTest::addColumn<QString>("file");
        // Ordering by the key before LIMIT 1 picks the lowest bill number instead of whichever row
        // comes first.
        QTest::newRow("warehouse bill")
            << "CG"
            << "SELECT BillID FROM CK_GoodsChange WHERE BillType = 'CG' "
               "ORDER BY BillID LIMIT 1"
            << "warehouse_bill";
        // An empty keySql means the report is opened without a key.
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
        // Same lookup as reportOut(), so a change to the default belongs in both places.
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
        // demoMadeAt keeps its default here, since the rows to print are found by key order and
        // not by day.
        dbtool::initVenue(db, head, o);
        dbtool::loadDemoVenue(db, head, o);
        const QString key = keySql.isEmpty() ? QString() : db.scalar(keySql).toString();
        // A query that finds nothing fails here, while the barcode list, which has no query,
        // passes with its empty key.
        QVERIFY(keySql.isEmpty() || !key.isEmpty());

        TRpt_PubReportData data(db);
        data.open(code, key);
        Dataset system(&db);
        system.open(QStringLiteral("SELECT * FROM Sys_System ORDER BY MokuanID"));
        ReportData sources;
        // Both datasets are members of data, so data has to outlive prepareReport.
        sources.add(QStringLiteral("frxDbHead"), &data.qryHead);
        sources.add(QStringLiteral("frxDbDetail"), &data.qryDetail);
        sources.add(QStringLiteral("frDbSystem"), &system);
        const QString templates = qEnvironmentVariable(
            "KORVANE_REPORT_TEMPLATES",
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")));
        // The template comes from the same code that opened the data, which keeps the two in step.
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

    // The ticket office's shift takings and item sales, the counters' shift takings, each
    // over its template, and the visitor-flow chart.
    void renderTicketReports_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("file");
        // The path does double duty: it locates the template under ReportFile, and its text
        // decides below which logic fills the datasets. Renaming a template can therefore change
        // the branch taken.
        QTest::newRow("ticket shift takings") << "CW/JsChangeClass.kvr" << "ticket_shift_takings";
        QTest::newRow("counter shift takings") << "CW/XFDChangeClass.kvr" << "counter_shift_takings";
        QTest::newRow("item sales by type") << "JS/ItemSaleDetail.kvr" << "ticket_item_sales";
        QTest::newRow("item sales by category") << "JS/ItemHeSuanTypeDetail.kvr"
                                                << "ticket_item_sales_category";
        QTest::newRow("visitor flow") << "" << "ticket_visitor_flow";
    }
    void renderTicketReports()
    {
        QFETCH(QString, report);
        QFETCH(QString, file);
        test::TestApp app;
        app.start();
        Db& db = app.branch();
        dbtool::VenueInitOptions o;
        o.venueName = QStringLiteral("Korvane 温泉会所");
        o.password = QStringLiteral("demo-only");
        o.demoMadeAt = QDateTime::currentDateTime();
        dbtool::loadDemoVenue(db, app.ctx().headOffice(), o);
        // The demo's sales and payments carry its business date, the day before after
        // midnight.
        const QString day = dbtool::DemoDay(db, o.demoMadeAt).businessText();
        Dataset pay, detail, vars;
        ReportData sources;
        // One dataset is registered under two names, so a template can use either. The datasets
        // are still unopened here; the branches below fill them before prepareReport reads them.
        sources.add(QStringLiteral("DbDetail"), &detail);
        sources.add(QStringLiteral("RptHead"), &detail);
        sources.add(QStringLiteral("frVariables"), &vars);
        if (report.isEmpty()) {
            // The clock is moved to the demo's moment before the window exists, so whatever it
            // reads from the clock while being built already fits the loaded data.
            app.clock.set(o.demoMadeAt);
            TFrmQT_ClientFluxFx w(app.ctx());
            w.resize(1200, 700);
            w.show();
            // Nothing here asks for a query, so building or showing the window must already have
            // loaded the rows.
            QVERIFY(w.qryFlux.rowCount() > 0);
            QVERIFY(QDir().mkpath(reportOut()));
            const QDir dir(reportOut());
            QImage png(1600, 900, QImage::Format_ARGB32);
            // A new QImage holds uninitialised pixels, so it needs a background before painting.
            png.fill(Qt::white);
            {
                // The inner scope ends the painter before the image is saved.
                QPainter p(&png);
                w.renderChart(p, QRectF(png.rect()));
            }
            QVERIFY(png.save(dir.filePath(file + QStringLiteral(".png"))));
            QPdfWriter pdf(dir.filePath(file + QStringLiteral(".pdf")));
            // Set before the painter begins, so that the first page is already landscape.
            pdf.setPageOrientation(QPageLayout::Landscape);
            // Declared after the writer, so on return the painter is destroyed first and finishes
            // the document while the writer still exists.
            QPainter p(&pdf);
            w.renderChart(p, QRectF(p.viewport()));
            return;
        }
        if (report.startsWith(u"CW/")) {
            // CW/XFDChangeClass.kvr gives SN with a false last field; CW/JsChangeClass.kvr gives
            // JSF with a true one.
            const bool counter = report.contains(u"XFD");
            ShiftTakingsLogic(db, pay, detail, vars)
                .build({counter ? QStringLiteral("SN") : QStringLiteral("JSF"), day, {}, {}, {},
                        !counter});
            QVERIFY(detail.rowCount() > 0);
        } else {
            ItemSalesFilter f;
            f.grouping = report.contains(u"HeSuan") ? ItemSalesFilter::Grouping::AccountingCategory
                                                    : ItemSalesFilter::Grouping::ItemType;
            // Counted from the calendar date, not the business date: a demo made on 31 May starts
            // at 2024-05-01 style text for 1 May.
            f.from = o.demoMadeAt.date().addDays(-30).toString(Qt::ISODate);
            f.to = day;
            const QString left = openItemSales(detail, db, f);
            // openItemSales fills detail and also returns a text, which becomes a single row with
            // the one column RptLeftStr.
            openValueRows(vars, db, {QStringLiteral("RptLeftStr")}, {{left}});
            QVERIFY(detail.rowCount() > 0);
        }
        const ReportTemplate tpl =
            loadTemplateFile(QDir(templateDir()).filePath(QStringLiteral("ReportFile/") + report));
        QVERIFY(!tpl.isEmpty());
        const PreparedReport r = prepareReport(tpl, sources);
        QVERIFY(r.pageCount() > 0);
        QVERIFY(writeReport(r, file));
    }
};

// The .moc include below has to follow the class, because a Q_OBJECT class defined in a .cpp file
// needs its generated code compiled in that same file.
KORVANE_TEST_CLASS(TstReportDemo)
#include "tst_reportdemo.moc"
