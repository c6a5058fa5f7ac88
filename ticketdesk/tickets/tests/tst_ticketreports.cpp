/*
 * Checks the ticket office's shift takings, visitor counts and item sales, first as plain logic
 * and then through the three report windows. Each test class owns a DeskAuditFixture: init sets up
 * its database before any row is seeded, and cleanup tears it down. The logic fills Datasets that
 * the tests read back as columns of text and compare with figures worked out from the seeded rows.
 * The window tests set the clock first, because it decides the dates a window opens on, and put a
 * template in place or remove it before the search that prints with it.
 */
#include "Screenshots.h"
#include "TestMain.h"
#include "frontdesk/deskaudit/tests/DeskAuditFixture.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"
#include "ticketdesk/tickets/ClientFluxFx.h"
#include "ticketdesk/tickets/ItemSaleFxReport.h"
#include "ticketdesk/tickets/JsChangeClass.h"
#include "ticketdesk/tickets/ShiftTakingsLogic.h"
#include "ticketdesk/tickets/TicketRegistrations.h"
#include "ticketdesk/tickets/TicketReportsLogic.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using namespace korvane;
using test::DeskAuditFixture;

namespace {

// The one day that the seeded payments, commissions and sales share. Rows of other days are seeded
// beside it to show that the date filter leaves them out.
const QString kReportDay = QStringLiteral("2026-12-16");

// Reads one field from top to bottom in the dataset's own order, so a comparison with a list
// checks the sorting as well as the values. An empty dataset gives an empty list.
QStringList columnOf(const Dataset& ds, const QString& field)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.valueAt(r, field).toString();
    return out;
}

// Passes each value through Money with two decimals, so the result does not depend on how the
// database hands the number over: 100 and 100.00 both read "100.00".
QStringList moneyColumnOf(const Dataset& ds, const QString& field)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << Money::fromVariant(ds.valueAt(r, field)).toString(2);
    return out;
}

// Collects the text of each item on each page in page order. The tests only ask whether a text
// occurs, so a change of layout does not break them.
QStringList reportTexts(const report::PreparedReport& r)
{
    QStringList out;
    for (const auto& page : r.pages)
        for (const auto& item : page.items)
            out << item.text;
    return out;
}

// Two shifts and two cashiers of the ticket office on one day: cash, dollars at 6.5, a
// stored-value card and a refund, with commissions paid in each shift (more than the
// evening took); a payment of another day and one of the front desk.
void seedShiftDay(DeskAuditFixture& f)
{
    // Adds one ticket office payment. The tag serves as the RoomDetailSN and, with JSF- in front,
    // as the payment's own key, so tags must differ within one seeding.
    const auto pay = [&f](const char* tag, const char* kind, const char* money, const char* shift,
                          const char* cashier, QVariantMap extra = {}) {
        extra.insert(QStringLiteral("MokuanID"), QStringLiteral("JSF"));
        // A day given by the caller stays; the module, tag, shift and cashier set around it
        // overwrite whatever the caller passed. T09 relies on this to fall on the day before.
        if (!extra.contains(QStringLiteral("CheckDate")))
            extra.insert(QStringLiteral("CheckDate"), kReportDay);
        extra.insert(QStringLiteral("RoomDetailSN"), QString::fromUtf8(tag));
        extra.insert(QStringLiteral("RiceMarketName"), QString::fromUtf8(shift));
        extra.insert(QStringLiteral("Operator"), QString::fromUtf8(cashier));
        f.payment(QStringLiteral("JSF-") + QString::fromUtf8(tag), QString::fromUtf8(tag),
                  QString::fromUtf8(kind), QString::fromUtf8(money), extra);
    };
    // The tags go in out of order on purpose: T04 is written first, so the order T01 to T05 that
    // paymentRowsInTagOrder expects can only come from sorting.
    pay("T04", "XianJin", "200", "晚班", "乙收银", {{"CurPosName", "TICKET2"}});
    pay("T02", "XianJin", "100", "白班", "甲收银");
    // Ten dollars at 6.5 count as 65.00 in the takings, while the payment row itself keeps 10.00.
    pay("T01", "MeiYuan", "10", "白班", "甲收银", {{"ToRmbRate", "6.5"}});
    pay("T03", "XianJin", "-20", "白班", "甲收银", {{"Memo", "退票"}});
    pay("T05", "IdCard", "50", "晚班", "乙收银");
    pay("T09", "XianJin", "999", "白班", "甲收银", {{"CheckDate", "2026-12-15"}});
    // A front desk payment in the same shift and by the same cashier as the ticket office's, so
    // only the module tells it apart. counterTakings is the test that counts its 77.
    f.payment("SN01", "KP01", "XianJin", "77",
              {{"CheckDate", kReportDay}, {"RiceMarketName", "白班"}, {"Operator", "甲收银"}});
    // Adds one commission row. The key fills both OpLsh and KTSN, and the module defaults to the
    // ticket office.
    const auto rake = [&f](const char* key, const char* amount, const char* shift,
                           const char* cashier, const char* module = "JSF") {
        DeskAuditFixture::insert(f.db(), QStringLiteral("KF_OpenRakeOff"),
                                 {{"OpLsh", QString::fromUtf8(key)},
                                  {"KTSN", QString::fromUtf8(key)},
                                  {"Amount", QString::fromUtf8(amount)},
                                  {"BusinessDate", kReportDay},
                                  {"MokuanID", QString::fromUtf8(module)},
                                  {"BanCiName", QString::fromUtf8(shift)},
                                  {"Operator", QString::fromUtf8(cashier)}});
    };
    rake("R1", "30", "白班", "甲收银");
    rake("R2", "500", "晚班", "乙收银");
    // Belongs to another module, so it must not count: the day's commission is 30 + 500 = 530, not
    // 574, and the day shift's is 30, not 74.
    rake("R3", "44", "白班", "甲收银", "KF");
}

// The built template (ReportFile beside the built programs) in place of the window's own.
bool installTemplate(const QString& rel, const QString& to)
{
    // The path is taken from the folder of the test program, not from the working directory, so
    // the tests can be started from anywhere.
    const QString from = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("../bin/ReportFile/") + rel);
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy refuses to overwrite, so a template left by an earlier run has to go first. The
    // copy also fails when the folder does not exist, hence the mkpath before it. The result is
    // false when the built template is not there.
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

// The shift takings of the ticket office and of the counters over one logic.
class TstShiftTakings : public QObject {
    Q_OBJECT
    DeskAuditFixture f;
    // Filled by ShiftTakingsLogic and kept as members, so that a test can still read them after
    // build has returned and its logic object is gone. pay holds the payments, detail one row per
    // kind of payment, vars the texts printed on the sheet.
    Dataset pay, detail, vars;

    ShiftTakings build(const QString& module, const QString& day, const QString& shift = {},
                       const QString& cashier = {}, const QString& pos = {})
    {
        ShiftTakingsLogic logic(f.db(), pay, detail, vars);
        // The filter is filled by position: module, day, shift, cashier, computer, and last
        // whether commissions are taken off. That last flag is set for the ticket office only.
        return logic.build({module, day, shift, cashier, pos, module == u"JSF"});
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        seedShiftDay(f);
    }
    void cleanup() { f.tearDown(); }

    void ticketOfficeTakings_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QString>("banCi");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("kinds"); // CheckTypeID=converted
        QTest::addColumn<QString>("foot");
        // Cash comes to 100 - 20 + 200 = 280, the dollars to 65 and the card to 50, together 395.
        // Less 530 of commission this leaves -135.00. The kinds are expected in the order of their
        // ids, and the line ends are \n\r in exactly that order.
        QTest::newRow("whole day, everyone")
            << kReportDay << "" << "" << "全天" << "全部"
            << QStringList{"IdCard=50.00", "MeiYuan=65.00", "XianJin=280.00"}
            << "佣金:530.00\n\r合计:-135.00\n\r";
        QTest::newRow("one shift") << kReportDay << "白班" << "" << "白班" << "全部"
                                   << QStringList{"MeiYuan=65.00", "XianJin=80.00"}
                                   << "佣金:30.00\n\r合计:115.00\n\r";
        // The evening took 200 + 50 = 250 and paid 500, so the total goes below zero and must be
        // shown as such, not stopped at 0.
        QTest::newRow("commission above the takings")
            << kReportDay << "晚班" << "" << "晚班" << "全部"
            << QStringList{"IdCard=50.00", "XianJin=200.00"} << "佣金:500.00\n\r合计:-250.00\n\r";
        // A shift of blanks alone means the whole day, and blanks around a cashier's name are
        // dropped before it is matched and printed.
        QTest::newRow("one cashier, blanks around")
            << kReportDay << "  " << " 甲收银 " << "全天" << "甲收银"
            << QStringList{"MeiYuan=65.00", "XianJin=80.00"} << "佣金:30.00\n\r合计:115.00\n\r";
        // Only T09 falls on this day. The ticket office's foot keeps its commission line even at
        // 0.00, whereas the counters' foot in counterTakings has no such line.
        QTest::newRow("no commission that day")
            << "2026-12-15" << "" << "" << "全天" << "全部" << QStringList{"XianJin=999.00"}
            << "佣金:0.00\n\r合计:999.00\n\r";
    }
    void ticketOfficeTakings()
    {
        QFETCH(QString, day);
        QFETCH(QString, shift);
        QFETCH(QString, cashier);
        QFETCH(QString, banCi);
        QFETCH(QString, op);
        QFETCH(QStringList, kinds);
        QFETCH(QString, foot);
        const ShiftTakings s = build(QStringLiteral("JSF"), day, shift, cashier);
        QStringList got;
        // Joins id and converted money into one text such as "MeiYuan=65.00", so one comparison
        // covers the kinds, their order and their sums.
        for (const HandoverKind& k : s.kinds)
            got << k.checkTypeId + u'=' + k.rmbMoney.toString(2);
        QCOMPARE(got, kinds);
        QCOMPARE(s.footMemo, foot);
        // replaceInStrings changes kinds itself, cutting "IdCard=50.00" down to "IdCard". The
        // comparison of the full texts with got therefore has to come before this line.
        QCOMPARE(columnOf(detail, "CheckTypeID"), QStringList(kinds.replaceInStrings(
                                                    QRegularExpression("=.*"), QString())));
        QCOMPARE(vars.text("RptCheckDate"), day);
        QCOMPARE(vars.text("RptBanCiName"), banCi);
        QCOMPARE(vars.text("RptOperator"), op);
        QCOMPARE(vars.text("RptFootMemo"), foot);
    }

    void foreignKindShowsWhatItComesTo()
    {
        build(QStringLiteral("JSF"), kReportDay, QStringLiteral("白班"));
        // A foreign kind shows its own amount followed by the converted one. Cash shows a single
        // figure, here 100 - 20 = 80.00.
        QCOMPARE(columnOf(detail, "MoneyText"), (QStringList{"10.00 (折合65.00)", "80.00"}));
    }

    void paymentRowsInTagOrder()
    {
        build(QStringLiteral("JSF"), kReportDay);
        QCOMPARE(columnOf(pay, "RoomDetailSN"), (QStringList{"T01", "T02", "T03", "T04", "T05"}));
        QCOMPARE(moneyColumnOf(pay, "RealMoney"),
                 (QStringList{"10.00", "100.00", "-20.00", "200.00", "50.00"}));
    }

    void counterTakings_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("foot");
        // 77 from the seeded front desk payment and 23 from the one added in the test body make
        // 100.00. The ticket office's payments of the same day stay out.
        QTest::newRow("every computer") << kReportDay << "" << 2 << "合计:100.00\n\r";
        QTest::newRow("computer typed with blanks") << kReportDay << "  HALL1 " << 1 << "合计:77.00\n\r";
        QTest::newRow("day without payments") << "2026-12-14" << "" << 0 << "合计:0.00\n\r";
    }
    void counterTakings()
    {
        QFETCH(QString, day);
        QFETCH(QString, pos);
        QFETCH(int, rows);
        QFETCH(QString, foot);
        // Puts the seeded front desk payment on one computer; the next one goes to another, so the
        // computer filter has something to tell apart.
        f.db().exec("UPDATE CY_CheckOutDetail SET CurPosName = 'HALL1' WHERE MokuanID = 'SN'");
        f.payment("SN02", "KP02", "XianJin", "23",
                  {{"CheckDate", kReportDay}, {"CurPosName", "KIOSK1"}, {"RiceMarketName", "晚班"}});
        const ShiftTakings s = build(QStringLiteral("SN"), day, {}, {}, pos);
        QCOMPARE(pay.rowCount(), rows);
        // Both payments are cash, so however many rows pay has, detail groups them into one kind.
        // A day without payments has no kind at all, yet its foot still reads 0.00.
        QCOMPARE(detail.rowCount(), rows == 0 ? 0 : 1);
        QCOMPARE(s.footMemo, foot);
        // The commission is left unset for the counters, which is not the same as a commission of
        // zero.
        QVERIFY(!s.commission);
        QCOMPARE(vars.text("RptBanCiName"), QStringLiteral("全天"));
        QCOMPARE(vars.text("RptOperator"), QStringLiteral("全部"));
    }

    // One statement per figure: the kinds' grouped scan and the commissions' sum make the
    // sheet (its rows are worked out without a statement), the grid's rows one more; a
    // shift, a cashier or a day without payments adds none.
    void searchSendsOneStatementPerFigure_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<int>("sheet");
        QTest::newRow("ticket office, whole day") << "JSF" << kReportDay << "" << 2;
        QTest::newRow("ticket office, one shift") << "JSF" << kReportDay << "白班" << 2;
        QTest::newRow("ticket office, no payments") << "JSF" << "2026-12-14" << "" << 2;
        QTest::newRow("counters, no commissions") << "SN" << kReportDay << "" << 1;
    }
    void searchSendsOneStatementPerFigure()
    {
        QFETCH(QString, module);
        QFETCH(QString, day);
        QFETCH(QString, shift);
        QFETCH(int, sheet);
        ShiftTakingsLogic logic(f.db(), pay, detail, vars);
        const ShiftTakingsFilter filter{module, day, shift, {}, {}, module == u"JSF"};
        // The counter runs for the whole connection, so only the difference across a call means
        // anything; it is read again before the second call.
        quint64 before = f.db().statementsSent();
        // Fills vars and detail without the payment rows. build does the same work and opens the
        // rows as well, which accounts for the one statement more.
        logic.sheet(filter);
        QCOMPARE(int(f.db().statementsSent() - before), sheet);
        QVERIFY(vars.isOpen() && detail.isOpen());
        before = f.db().statementsSent();
        logic.build(filter);
        QCOMPARE(int(f.db().statementsSent() - before), sheet + 1);
    }

    void shiftListsOfTheModule()
    {
        // J2 is inserted before J1 but has the higher ShowOrder, so the expected list proves the
        // sorting. S1 belongs to the front desk and must not be listed.
        f.db().exec("INSERT INTO Sys_BanCi (BanCiID, BanCiName, MokuanID, ShowOrder) VALUES "
                    "('S1', '早班', 'SN', 1), ('J2', '晚班', 'JSF', 2), ('J1', '白班', 'JSF', 1)");
        Dataset shifts;
        ShiftTakingsLogic::openShifts(shifts, f.db(), QStringLiteral("JSF"));
        QCOMPARE(columnOf(shifts, "BanCiName"), (QStringList{"白班", "晚班"}));
    }
};

// Visitors per business day of the ticket office.
class TstVisitorFlow : public QObject {
    Q_OBJECT
    DeskAuditFixture f;

    // Adds one settled ticket row for a number of persons. Negative persons stand for a refund.
    void ticket(const char* day, int persons, const char* cancel = "n", const char* module = "JSF")
    {
        // Static, so the number runs on from test to test and no two rows of a run share a key.
        static int n = 0;
        ++n;
        f.tag(QStringLiteral("V%1").arg(n), QStringLiteral("%1").arg(n), QStringLiteral("3"),
              {{"MokuanID", module},
               {"CheckoutDate", day},
               {"PersonNum", persons},
               {"isCancel", cancel},
               {"isCheckout", "y"}});
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // The first counts 3 + 2 = 5 persons and the fifth 4 - 1 = 3. The cancelled row of 10 and
        // the front desk's row of 6 lie on the fifth too and would show at once if they were
        // counted. The two rows of 8 lie one day outside December on either side.
        ticket("2026-12-01", 3);
        ticket("2026-12-01", 2);
        ticket("2026-12-05", 4);
        ticket("2026-12-05", -1); // a refund
        ticket("2026-12-05", 10, "y");
        ticket("2026-12-05", 6, "n", "SN");
        ticket("2026-11-30", 8);
        ticket("2027-01-01", 8);
    }
    void cleanup() { f.tearDown(); }

    void visitorsPerDay_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QStringList>("persons");
        QTest::newRow("a month with a refund") << "2026-12-01" << "2026-12-31"
                                               << QStringList{"2026-12-01", "2026-12-05"}
                                               << QStringList{"5", "3"};
        // Each end of the range is a day with sales, so a comparison that left out either end
        // would lose a row.
        QTest::newRow("both ends included") << "2026-11-30" << "2026-12-01"
                                            << QStringList{"2026-11-30", "2026-12-01"}
                                            << QStringList{"8", "5"};
        QTest::newRow("range without sales") << "2026-12-10" << "2026-12-20" << QStringList{}
                                             << QStringList{};
    }
    void visitorsPerDay()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, days);
        QFETCH(QStringList, persons);
        Dataset flux;
        openVisitorFlow(flux, f.db(), from, to);
        QCOMPARE(columnOf(flux, "CheckoutDate"), days);
        QCOMPARE(columnOf(flux, "PersonNum"), persons);
    }

    void windowListsAndCharts_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QList<double>>("values");
        // The same figures as in visitorsPerDay: 5 and 3 persons, here as the heights of the
        // chart's points.
        QTest::newRow("month") << QDate(2026, 12, 1) << QDate(2026, 12, 31)
                               << QStringList{"2026-12-01", "2026-12-05"} << QList<double>{5, 3};
        QTest::newRow("no sales") << QDate(2026, 12, 10) << QDate(2026, 12, 20) << QStringList{}
                                  << QList<double>{};
    }
    void windowListsAndCharts()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, dates);
        QFETCH(QList<double>, values);
        // Has to be set before the window is made, since the dates it opens on come from this
        // clock.
        f.at("2026-12-16", "10:00");
        TFrmQT_ClientFluxFx w(f.app->ctx());
        w.show();
        // On show: this month so far.
        QCOMPARE(w.EdtBeginDate->date(), QDate(2026, 12, 1));
        QCOMPARE(w.EdtEndDate->date(), QDate(2026, 12, 16));
        // The first and the fifth have already been searched by the opening itself. The case
        // without sales thus also proves that a new search clears the rows and points of the one
        // before.
        QCOMPARE(w.qryFlux.rowCount(), 2);
        w.EdtBeginDate->setDate(from);
        w.EdtEndDate->setDate(to);
        w.btnSearchClick();
        QCOMPARE(w.GridFlux->model()->rowCount(), dates.size());
        // Grid, chart dates and points are checked one after another, as they could drift apart:
        // one date and one point are due for each row.
        QCOMPARE(w.chartDates(), dates);
        QList<double> got;
        for (const QPointF& p : w.series()->points())
            got << p.y();
        QCOMPARE(got, values);
        QCOMPARE(w.series()->pen().color(), QColor(Qt::red));
        QVERIFY(w.series()->pointLabelsVisible());
        QVERIFY(!w.ChartFlux->chart()->legend()->isVisible());
    }
};

// The items sold by item type and by accounting category.
class TstItemSales : public QObject {
    Q_OBJECT
    DeskAuditFixture f;

    // Adds one order line to the same bill. Entries in extra replace the defaults of v, which on
    // their own describe a line that counts: settled, not cancelled, not part of a set and sold on
    // the report day.
    void sold(const char* dish, const char* type, const char* category, const QVariantMap& extra)
    {
        QVariantMap v{{"MokuanID", "JSF"},
                      {"DishSN", dish},
                      {"DishName", QString::fromUtf8(dish) + QStringLiteral("名")},
                      {"DishTypeName", type},
                      {"ReportTypeID", category},
                      {"UnitID", "位"},
                      {"isCheckOut", "y"},
                      {"isCancel", "n"},
                      {"isItemOfSet", "n"},
                      {"CheckoutDate", kReportDay},
                      {"CurPosName", "P1"}};
        f.line(QStringLiteral("XS01"), QStringLiteral("1"), DeskAuditFixture::with(v, extra));
    }
    // One line of the report as text: the item's id, then its figures with two decimals. The cost
    // comes last, and only for the grouping that has it.
    static QString row(const Dataset& ds, int r, bool cost)
    {
        QStringList out{ds.valueAt(r, "DishSN").toString()};
        QStringList fields{"SumNumber", "TotalMoney", "GiveMoney", "AgioMoney", "RealMoney"};
        if (cost)
            fields << "CostMoney";
        for (const QString& c : fields)
            out << Money::fromVariant(ds.valueAt(r, c)).toString(2);
        return out.join(u' ');
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // The category names are stored apart from the lines, which carry only the ids K1 and K2.
        // The report by category has to look the names up.
        f.db().exec("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName) VALUES "
                    "('K1', 'K1', '门票收入'), ('K2', 'K2', '饮品收入')");
        // Three at 100 with one given away; two at 100 at a rate of 0.8 on another computer.
        sold("MP001", "门票类", "K1", {{"Number", 3}, {"GiveNumber", 1}, {"Price", 100}, {"ChengBen", 10}});
        sold("MP001", "门票类", "K1",
             {{"Number", 2}, {"Price", 100}, {"AgioRate", "0.8"}, {"ChengBen", 10}, {"CurPosName", "P2"}});
        // Given away and discounted: the discount counts on the sold one only.
        sold("MP002", "门票类", "K1", {{"Number", 2}, {"GiveNumber", 1}, {"Price", 50}, {"AgioRate", "0.8"}});
        sold("YL01", "饮品类", "K2", {{"Number", 1}, {"Price", 10}, {"ChengBen", 4}});
        // Never counted: a set member, a cancelled line, an unsettled bill, the front desk,
        // another day.
        sold("MP001", "门票类", "K1", {{"Number", 9}, {"Price", 100}, {"isItemOfSet", "y"}});
        sold("MP001", "门票类", "K1", {{"Number", 9}, {"Price", 100}, {"isCancel", "y"}});
        sold("MP001", "门票类", "K1", {{"Number", 9}, {"Price", 100}, {"isCheckOut", "n"}});
        sold("MP001", "门票类", "K1", {{"Number", 9}, {"Price", 100}, {"MokuanID", "SN"}});
        sold("MP001", "门票类", "K1", {{"Number", 9}, {"Price", 100}, {"CheckoutDate", "2026-12-17"}});
    }
    void cleanup() { f.tearDown(); }

    void sums_data()
    {
        QTest::addColumn<bool>("byCategory");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("rows"); // DishSN SumNumber Total Give Agio Real [Cost]
        // MP001 sums five at 100 = 500, one given away = 100, and 20 off each of the two at rate
        // 0.8 = 40, which leaves 360. MP002 has two at 50 = 100 and one given away = 50. Its rate
        // takes 10 off the remaining one, which leaves 40.
        QTest::newRow("by item type")
            << false << "" << QStringList{"门票类", "门票类", "饮品类"}
            << QStringList{"MP001 5.00 500.00 100.00 40.00 360.00",
                           "MP002 2.00 100.00 50.00 10.00 40.00",
                           "YL01 1.00 10.00 0.00 0.00 10.00"};
        // The cost covers the tickets given away too: 5 × 10 = 50.00 for MP001. MP002 was entered
        // without a cost and shows 0.00.
        QTest::newRow("by accounting category")
            << true << "" << QStringList{"门票收入", "门票收入", "饮品收入"}
            << QStringList{"MP001 5.00 500.00 100.00 40.00 360.00 50.00",
                           "MP002 2.00 100.00 50.00 10.00 40.00 0.00",
                           "YL01 1.00 10.00 0.00 0.00 10.00 4.00"};
        // Only the line of two tickets was sold there: 200 less 40 is 160.00. The blanks around
        // the name must not keep it from matching.
        QTest::newRow("one sales point") << false << " P2 " << QStringList{"门票类"}
                                         << QStringList{"MP001 2.00 200.00 0.00 40.00 160.00"};
    }
    void sums()
    {
        QFETCH(bool, byCategory);
        QFETCH(QString, pos);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, rows);
        Dataset head;
        ItemSalesFilter filter;
        filter.grouping = byCategory ? ItemSalesFilter::Grouping::AccountingCategory
                                     : ItemSalesFilter::Grouping::ItemType;
        filter.from = kReportDay;
        filter.to = kReportDay;
        filter.posName = pos;
        // The call returns the caption of the period, which the window's report prints, and fills
        // head in the same step.
        QCOMPARE(openItemSales(head, f.db(), filter), QStringLiteral("日期:2026-12-16 至 2026-12-16"));
        QCOMPARE(columnOf(head, byCategory ? "KeMuName" : "DishTypeName"), groups);
        QStringList got;
        for (int r = 0; r < head.rowCount(); ++r)
            got << row(head, r, byCategory);
        QCOMPARE(got, rows);
    }

    // The window opens on the business day: after midnight, until the day starts at 06:00,
    // today's sales are still the day before's.
    void windowOpensOnTheBusinessDay_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("rows");
        const QDate next(2026, 12, 17);
        QTest::newRow("late evening")
            << QDateTime(next.addDays(-1), QTime(23, 55)) << kReportDay << 3;
        QTest::newRow("after midnight") << QDateTime(next, QTime(0, 20)) << kReportDay << 3;
        QTest::newRow("before the day starts") << QDateTime(next, QTime(5, 55)) << kReportDay << 3;
        // Five minutes past six is the next business day, whose only sale is the line that init
        // dates 2026-12-17. The earlier times show the three items of the sixteenth.
        QTest::newRow("the day has started") << QDateTime(next, QTime(6, 5)) << "2026-12-17" << 1;
    }
    void windowOpensOnTheBusinessDay()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, day);
        QFETCH(int, rows);
        f.app->clock.set(at);
        TFrmQT_ItemSaleFxReport w(f.app->ctx());
        // Comes before show, because opening the window already searches and prints; the rows
        // below are counted without a click on the search button.
        QVERIFY(installTemplate("JS/ItemSaleDetail.kvr", w.templatePath()));
        w.show();
        QCOMPARE(w.EdtBeginDate->date().toString(Qt::ISODate), day);
        QCOMPARE(w.EdtEndDate->date().toString(Qt::ISODate), day);
        QCOMPARE(w.RptHead.rowCount(), rows);
    }
};

// The three report windows in the ticket office: what they list and show, their templates.
class TstTicketReportWindows : public QObject {
    Q_OBJECT
    DeskAuditFixture f;

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Each window made in these tests takes its module from this context.
        f.app->ctx().setModuleCode(QStringLiteral("JSF"));
        f.at("2026-12-16", "10:00");
    }
    void cleanup() { f.tearDown(); }

    void registeredForTheMenu()
    {
        DeskRegistry registry;
        registerTicketWindows(registry);
        // The name goes into QVERIFY2 as its message, so a failure says which window is not
        // registered.
        for (const char* w : {"TFrmJs_ChangeClass", "TFrmQT_ClientFluxFx", "TFrmQT_ItemSaleFxReport"})
            QVERIFY2(registry.contains(QString::fromLatin1(w)), w);
    }

    void shiftPickerListsTheTicketOfficeShifts()
    {
        f.db().exec("INSERT INTO Sys_BanCi (BanCiID, BanCiName, MokuanID, ShowOrder) VALUES "
                    "('S1', '早班', 'SN', 1), ('J1', '白班', 'JSF', 1), ('J2', '晚班', 'JSF', 2)");
        seedShiftDay(f);
        TFrmJs_ChangeClass w(f.app->ctx());
        QVERIFY(installTemplate("CW/JsChangeClass.kvr", w.templatePath()));
        w.show();
        w.EdtCheckDate->setDate(QDate(2026, 12, 16));
        QCOMPARE(columnOf(w.qryBanCi, "BanCiName"), (QStringList{"白班", "晚班"}));
        // The shift chosen from the list matches the rows of that shift.
        w.qryBanCi.locate("BanCiName", QStringLiteral("晚班"));
        // The search matches the shift by its name, so the text set here must be the one the
        // payments carry. The commission and the two evening payments, T04 and T05, then give 250
        // - 500 = -250.00.
        w.EdtBanCiName->setText(QStringLiteral("晚班"));
        w.btnSearchClick();
        QCOMPARE(w.takings().footMemo, QStringLiteral("佣金:500.00\n\r合计:-250.00\n\r"));
        QCOMPARE(w.qryCheckOutDetail.rowCount(), 2);
        QVERIFY(!w.prepared().isEmpty());
        // Looks into the prepared pages as well, since the figures could be right while the
        // template prints nothing of them.
        QVERIFY(reportTexts(w.prepared()).join(u'|').contains(QStringLiteral("晚班")));
    }

    void missingTemplateLeavesThePreviewEmpty()
    {
        TFrmJs_ChangeClass w(f.app->ctx());
        w.show();
        // Removed only after show, so that the search started below is sure to find no file,
        // whatever an earlier test left at that path.
        QFile::remove(w.templatePath());
        // ignoreMessage must stand before the call that logs, and it also fails the test when the
        // warning never comes. The log line is thus part of what is checked.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("JsChangeClass.kvr is missing"));
        w.btnSearchClick();
        QVERIFY(w.prepared().isEmpty());
        QCOMPARE(w.frxPrv->pageCount(), 0);
    }

    void unreadableTemplateIsLoggedWithItsText()
    {
        TFrmJs_ChangeClass w(f.app->ctx());
        QDir().mkpath(QFileInfo(w.templatePath()).absolutePath());
        QFile bad(w.templatePath());
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The markup breaks off inside a tag, so the file exists and opens but cannot be parsed.
        bad.write("<report><band type=\"masterData\"");
        // Closed before the window reads it; until then the bytes may still sit in the buffer.
        bad.close();
        w.show();
        // The pattern asks for some text after the file name, so the parser's reason has to reach
        // the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("JsChangeClass.kvr: .+"));
        w.btnSearchClick();
        QVERIFY(w.prepared().isEmpty());
    }

    void itemSalesShowsTheBuiltInLayoutWithoutAFile()
    {
        TFrmQT_ItemSaleFxReport w(f.app->ctx());
        QFile::remove(w.templatePath());
        w.show();
        QCOMPARE(w.EdtBeginDate->date(), QDate(2026, 12, 16));
        QVERIFY(w.RbItemType->isChecked());
        // No sale is seeded here, so the title and the period must be printed for an empty list as
        // well.
        QVERIFY(reportTexts(w.prepared()).contains(QStringLiteral("项目分类明细表")));
        QVERIFY(reportTexts(w.prepared()).contains(QStringLiteral("日期:2026-12-16 至 2026-12-16")));
        // The category report has no built-in layout.
        w.RbHeSuanType->setChecked(true);
        // Asked for again after the change of grouping, because each grouping has its own
        // template: the warning below names ItemHeSuanTypeDetail.kvr.
        QFile::remove(w.templatePath());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ItemHeSuanTypeDetail.kvr is missing"));
        w.btnSearchClick();
        QVERIFY(w.prepared().isEmpty());
    }

    // The demo made after midnight, mid-month, so that every window lists the business
    // day it opens on; the program's clock does not follow the server's.
    void windowsOverTheDemoVenue()
    {
        // Twenty minutes past midnight on the seventeenth still belongs to the business day of the
        // sixteenth, as the day starts at 06:00. The demo is made for the same moment, so its
        // sales and the dates of the windows meet.
        const QDateTime at(QDate(2026, 12, 17), QTime(0, 20));
        f.app->clock.set(at);
        // Without this the clock could move to the server's time, and the windows would open on a
        // day for which the demo has no sales.
        f.app->clock.followsServer = false;
        dbtool::VenueInitOptions demo;
        demo.demoMadeAt = at;
        dbtool::loadDemoVenue(f.db(), f.ho(), demo);
        {
            // Each window lives in a block of its own and is gone before the next one opens.
            TFrmJs_ChangeClass w(f.app->ctx());
            QVERIFY(installTemplate("CW/JsChangeClass.kvr", w.templatePath()));
            w.show();
            w.btnSearchClick();
            QVERIFY(!w.prepared().isEmpty());
            QVERIFY(test::saveScreenshot(&w, "ticket-shift-takings"));
            // The second page holds the payment rows, so it gets a picture of its own.
            w.pgc->setCurrentIndex(1);
            QVERIFY(test::saveScreenshot(&w, "ticket-shift-takings-rows"));
        }
        {
            TFrmQT_ClientFluxFx w(f.app->ctx());
            w.show();
            QVERIFY(w.qryFlux.rowCount() > 0);
            QVERIFY(test::saveScreenshot(&w, "ticket-visitor-flow"));
        }
        {
            TFrmQT_ItemSaleFxReport w(f.app->ctx());
            QVERIFY(installTemplate("JS/ItemSaleDetail.kvr", w.templatePath()));
            w.show();
            QVERIFY(w.RptHead.rowCount() > 0);
            QVERIFY(test::saveScreenshot(&w, "ticket-item-sales"));
        }
    }
};

// The test classes carry Q_OBJECT inside a source file, so the moc output has to be included here,
// after their definitions. Without it their meta-objects are missing and the program does not
// link.
KORVANE_TEST_CLASS(TstShiftTakings)
KORVANE_TEST_CLASS(TstVisitorFlow)
KORVANE_TEST_CLASS(TstItemSales)
KORVANE_TEST_CLASS(TstTicketReportWindows)
#include "tst_ticketreports.moc"
