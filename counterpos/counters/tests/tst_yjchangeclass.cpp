/*
 * Drives the shift report window against a fixture database and checks what a search gives for the
 * fields' contents. Each test builds its own window, presses search through btnSearchClick and
 * reads the result back from the window's queries, report variables, preview or grid. The fixture
 * is set up and torn down around every test and every data row, so no payments carry over. The
 * filter test relies on three small payments, while the last test loads the demo venue on top of
 * them.
 */
#include "Screenshots.h"
#include "TestMain.h"
#include "counterpos/counters/YjChangeClass.h"
#include "frontdesk/deskaudit/tests/DeskAuditFixture.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using namespace korvane;

// The counters' shift report: the filters as the window takes them from its fields.
class TstYjChangeClass : public QObject {
    Q_OBJECT
    test::DeskAuditFixture f;

    // Books one cash payment on the fixed date 2024-03-10, the day the filter test puts in
    // EdtCheckDate. The tag also goes into RoomDetailSN, so the tags read back from the report
    // tell which payments it took.
    void pay(const char* tag, const char* money, const char* shift, const char* pos)
    {
        f.payment(QStringLiteral("C-") + QString::fromUtf8(tag), QString::fromUtf8(tag),
                  QStringLiteral("XianJin"), QString::fromUtf8(money),
                  {{"CheckDate", "2024-03-10"},
                   {"RoomDetailSN", tag},
                   {"RiceMarketName", shift},
                   {"Operator", "王前台"},
                   {"CurPosName", pos}});
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // J1 belongs to another MokuanID, so a shift list that failed to filter on 'SN' would be
        // one row too long.
        f.db().exec("INSERT INTO Sys_BanCi (BanCiID, BanCiName, MokuanID, ShowOrder) VALUES "
                    "('S1', '早班', 'SN', 1), ('S2', '晚班', 'SN', 2), ('J1', '白班', 'JSF', 1)");
        // A02 goes in before A01, yet the first data row expects A01 first, so the report's order
        // can't be mere insertion order.
        pay("A02", "100", "早班", "HALL1");
        pay("A01", "40", "晚班", "HALL1");
        pay("A03", "60", "早班", "KIOSK1");
    }
    void cleanup() { f.tearDown(); }

    void filtersFromTheFields_data()
    {
        QTest::addColumn<QString>("shiftRow");  // the list's current row
        QTest::addColumn<QString>("shiftText"); // what the field shows
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QString>("banCi");
        QTest::addColumn<QString>("foot");
        QTest::addColumn<QStringList>("tags");
        // The list stands on 早班, but the empty text wins: all shifts count, 100 + 40 + 60 = 200.
        QTest::newRow("nothing chosen") << "早班" << "" << "" << "全天" << "合计:200.00\n\r"
                                        << QStringList{"A01", "A02", "A03"};
        // Text that matches no shift still filters, by the list's current row: 晚班 leaves only A01
        // with 40.
        QTest::newRow("typed shift not in the list") << "晚班" << "夜班" << "" << "晚班"
                                                     << "合计:40.00\n\r" << QStringList{"A01"};
        // The blanks around HALL1 are ignored. A03 drops out by its computer and A01 by its shift,
        // leaving 100.
        QTest::newRow("computer typed with blanks") << "早班" << "早班" << "  HALL1  " << "早班"
                                                    << "合计:100.00\n\r" << QStringList{"A02"};
    }
    void filtersFromTheFields()
    {
        QFETCH(QString, shiftRow);
        QFETCH(QString, shiftText);
        QFETCH(QString, pos);
        QFETCH(QString, banCi);
        QFETCH(QString, foot);
        QFETCH(QStringList, tags);
        TFrmYJ_ChangeClass w(f.app->ctx());
        w.show();
        w.EdtCheckDate->setDate(QDate(2024, 3, 10));
        // The counters' own shifts.
        QCOMPARE(w.qryBanCi.rowCount(),
                 f.db().scalar("SELECT COUNT(*) FROM Sys_BanCi WHERE MokuanID = 'SN'").toInt());
        // Row and text are set separately so that they can disagree, as the data rows need.
        QVERIFY(w.qryBanCi.locate("BanCiName", shiftRow));
        w.EdtBanCiName->setText(shiftText);
        w.EdtPosName->setText(pos);
        w.btnSearchClick();
        QCOMPARE(w.takings().footMemo, foot);
        QCOMPARE(w.frVariables.text("RptBanCiName"), banCi);
        QCOMPARE(w.frVariables.text("RptOperator"), QStringLiteral("全部"));
        QStringList got;
        for (int r = 0; r < w.qryCheckOutDetail.rowCount(); ++r)
            got << w.qryCheckOutDetail.valueAt(r, "RoomDetailSN").toString();
        QCOMPARE(got, tags);
    }

    void missingTemplateLeavesThePreviewEmpty()
    {
        TFrmYJ_ChangeClass w(f.app->ctx());
        QFile::remove(w.templatePath());
        w.show();
        // Must precede the search that logs the warning; Qt Test also fails the test if the
        // message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("XFDChangeClass.kvr is missing"));
        w.btnSearchClick();
        QVERIFY(w.prepared().isEmpty());
        QCOMPARE(w.frxPrv->pageCount(), 0);
    }

    void windowOverTheDemoVenue()
    {
        dbtool::loadDemoVenue(f.db(), f.ho(), {});
        f.app->clock.set(QDateTime::currentDateTime());
        TFrmYJ_ChangeClass w(f.app->ctx());
        const QString tpl = QDir(QCoreApplication::applicationDirPath())
                                .filePath("../bin/ReportFile/CW/XFDChangeClass.kvr");
        QDir().mkpath(QFileInfo(w.templatePath()).absolutePath());
        // QFile::copy neither overwrites a file nor creates directories, hence the mkpath and the
        // remove before it.
        QFile::remove(w.templatePath());
        QVERIFY(QFile::copy(tpl, w.templatePath()));
        w.show();
        w.btnSearchClick();
        QVERIFY(!w.prepared().isEmpty());
        QStringList faults = test::lookFaults(&w, "counter-shift-report");
        // Faults from both pages are gathered before the check, so one failure reports them all.
        w.pgc->setCurrentIndex(1);
        faults += test::lookFaults(&w, "counter-shift-report-rows");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The business day's settlements of the demo, by tag.
        QCOMPARE(test::gridColumnTexts(w.GridCheckOutDetail, QStringLiteral("锁牌号")),
                 QStringList({"", "", "001", "061", "062", "063", "101", "101", "101", "101", "101",
                              "101", "121"}));
    }
};

KORVANE_TEST_CLASS(TstYjChangeClass)
#include "tst_yjchangeclass.moc"
