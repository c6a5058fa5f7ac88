/*
 * Checks how served technician lines become clock rankings and how the query dialog and the
 * appraisal window show them. Most tests insert rows with line(), let FillWaiterShiftTmp classify
 * them into Rpt_WaiterShiftTmp under a station name, and read them back through a statement built
 * for that same station. The tests of the query pages run what BuildWaiterInfoQuery returns
 * directly, on the branch or the head office. The application clock stands at 2026-03-20, the day
 * the inserted lines carry, so a date range of that one day finds them.
 */
#include "Race.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "floordesk/floor/QryWaiterInfo.h"
#include "floordesk/floor/WaiterAppraise.h"
#include "floordesk/floor/WaiterQueryLogic.h"
#include "floordesk/floor/WaiterShiftLogic.h"
#include "frontdesk/memberdesk/PlaintVisiter.h"
#include "report/ReportPreview.h"
#include "ui/FieldBinder.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

using namespace korvane;
using namespace korvane::floor;

namespace {

// The count columns of the scratch table, one for each class of clock. Each has a partner with the
// same name plus "ZS" that holds the clocks, so one loop over this list checks both and shows that
// a line lands in a single class.
const QStringList kCountColumns{
    "LunZhongClock", "Jump", "CallClock", "PointClock", "CnStake", "CwStake", "AddClock", "JumpAddClock",
    "DzAddClock", "KzAddClock", "CnStakeAddClock", "CwStakeAddClock"};

} // namespace

// The clock ranking: the classification of served lines into the scratch table, each
// station's own fill, the grouped statements, the analysis dialog's statements and the
// technician appraisal that shows them.
class TstWaiterShift : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Numbers the inserted lines, giving L001, L002 and so on as their keys. It starts again at 0
    // in init, together with the new database.
    int lines = 0;

    Db& db() { return app->branch(); }

    // A served technician line of the floor, settled on 2026-03-20.
    void line(const QString& waiter, const QString& item, const QString& shift, const QString& number,
              const QString& clocks, const QVariantMap& extra = {})
    {
        // A settled line with ordinary values, so that a test names only what it is about. The
        // item decides its number: 足疗 is X01, any other name X02.
        QVariantMap v{{"BuyItemLsh", QStringLiteral("L%1").arg(++lines, 3, 10, QLatin1Char('0'))},
                      {"KTSN", "K1"},
                      {"MokuanID", "SN"},
                      {"DishSN", item == u"足疗" ? "X01" : "X02"},
                      {"DishName", item},
                      {"WaiterCode", waiter},
                      {"WaiterName", waiter + QStringLiteral("号")},
                      {"AdminCode", "A1"},
                      {"AdminName", "派工甲"},
                      {"NowShift", shift},
                      {"OldShift", ""},
                      {"Number", number},
                      {"ShiftClockNumber", clocks},
                      {"WaiterPayMoney", "30"},
                      {"FeeMoney", "10"},
                      {"isNeedWaiter", "y"},
                      {"isCancel", "n"},
                      {"isCheckOut", "y"},
                      {"CheckoutDate", "2026-03-20"},
                      {"BusinessDate", "2026-03-20"},
                      {"BuyDishDate", "2026-03-20"},
                      {"Operator", "下单乙"}};
        // insert replaces a value whose key is already there, so extra can override a default,
        // such as OldShift or Operator, as well as add a column.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            v.insert(it.key(), it.value());
        // Column names and placeholders come from the same sorted keys, so they always match: keys
        // A and B give "(A, B)" in effect and "(:A, :B)", the first colon being part of the
        // template and the others of the separator.
        db().exec(QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (:%2)")
                      .arg(v.keys().join(u','), v.keys().join(QStringLiteral(", :"))),
                  v);
    }
    // The plain source statement for a fill: every line of the floor, with nothing to bind.
    static WaiterStatement allLines()
    {
        return {QStringLiteral("SELECT * FROM CY_BuyDish WHERE MokuanID = 'SN'"), {}};
    }
    int rowsOf(const QString& station)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Rpt_WaiterShiftTmp WHERE Station = :s"),
                           {{QStringLiteral("s"), station}})
            .toInt();
    }

private Q_SLOTS:
    void init()
    {
        lines = 0;
        app = std::make_unique<test::TestApp>();
        app->start();
        app->ctx().setMachineName(QStringLiteral("FLOOR1"));
        // Has to be switched off for the time set next to hold; the tests expect dialogs to open
        // on this day.
        app->clock.followsServer = false;
        app->clock.set(QDateTime(QDate(2026, 3, 20), QTime(15, 0)));
        app->loginAs(app->addOperator(QStringLiteral("0101"), QStringLiteral("楼面甲"), QStringLiteral("pw"), {702}));
        db().exec(QStringLiteral("INSERT INTO HR_EmployeType (EmployeTypeID, EmployeTypeName) VALUES ('JS', '技师'), "
                                 "('FW', '服务员')"));
        // Technicians 01 and 02 are of type JS, while 03 is service staff, which lets a test see
        // whether a page keeps to technicians.
        db().exec(QStringLiteral("INSERT INTO HR_Employe (EmployeSN, EmployeName, EmployeTypeID, EmployeTypeName) "
                                 "VALUES ('01', '01号', 'JS', '技师'), ('02', '02号', 'JS', '技师'), "
                                 "('03', '03号', 'FW', '服务员')"));
    }
    void cleanup() { app.reset(); }

    // Clocks by shift kind: units times clocks per unit, an added clock its units only.
    void clockClassification_data()
    {
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("oldShift");
        // The one count column the line is expected in; the tests check that the other columns
        // stay empty.
        QTest::addColumn<QString>("column"); // empty: none
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("clocks");
        // Clocks are units times clocks per unit, here 2 x 1.5 = 3. For the added clock in the
        // next row the 1.5 is left out and 1 unit remains 1 clock.
        QTest::newRow("点钟 2 units x 1.5") << "点钟" << "" << "PointClock" << "2" << "3";
        QTest::newRow("点钟加钟 1 unit x 1.5") << "点钟加钟" << "" << "DzAddClock" << "1" << "1";
        QTest::newRow("轮钟") << "轮钟" << "" << "LunZhongClock" << "2" << "3";
        QTest::newRow("Call钟") << "Call钟" << "" << "CallClock" << "2" << "3";
        // NowShift alone is the same 留牌 as in the next row; it is OldShift that puts the line into
        // CwStake here and into CnStake there.
        QTest::newRow("场外留牌") << "留牌" << "场外留牌" << "CwStake" << "2" << "3";
        QTest::newRow("留牌 inside") << "留牌" << "留牌" << "CnStake" << "2" << "3";
        QTest::newRow("场外留牌加钟") << "留牌加钟" << "场外留牌加钟" << "CwStakeAddClock" << "2" << "2";
        // An empty OldShift counts as inside too: only the text 场外留牌加钟 leads to the other column.
        QTest::newRow("留牌加钟 inside") << "留牌加钟" << "" << "CnStakeAddClock" << "2" << "2";
        QTest::newRow("unknown kind: pay and tip only") << "换房" << "" << "" << "" << "";
    }
    void clockClassification()
    {
        QFETCH(QString, shift);
        QFETCH(QString, oldShift);
        QFETCH(QString, column);
        QFETCH(QString, count);
        QFETCH(QString, clocks);
        // One unit for the row of 点钟加钟 and two for the others, in step with the counts expected in
        // the data table.
        const QString units = shift.contains(QStringLiteral("加钟")) && column == u"DzAddClock" ? "1" : "2";
        line("01", "足疗", shift, units, "1.5", {{"OldShift", oldShift}});
        QCOMPARE(TPubCreateTempTable(db(), QStringLiteral("FLOOR1")).FillWaiterShiftTmp(allLines()), 1);
        QSqlQuery q = db().query(QStringLiteral("SELECT * FROM Rpt_WaiterShiftTmp"));
        QVERIFY(q.next());
        QCOMPARE(q.value("ItemCode").toString(), QStringLiteral("X01"));
        QCOMPARE(q.value("WaiterName").toString(), QStringLiteral("01号"));
        QCOMPARE(q.value("AdminName").toString(), QStringLiteral("派工甲"));
        // The pay is taken per unit, 30 x 2 = 60 or 30 x 1 = 30, while the tip of 10 belongs to
        // the line and is not multiplied.
        QCOMPARE(Money::fromVariant(q.value("PayMoney")), Money::fromString(units == u"1" ? "30" : "60"));
        QCOMPARE(Money::fromVariant(q.value("FeeMoney")), Money::fromString("10"));
        // Keeps null apart from 0: an unused column has to be null and gives an empty text, so a 0
        // written there would fail.
        auto num = [&](const QString& c) {
            return q.value(c).isNull() ? QString() : Money::fromVariant(q.value(c)).toString(0);
        };
        // For a kind that is not a clock the total is empty as well, although pay and tip have
        // been taken over.
        QCOMPARE(num("ShiftNumber"), clocks);
        for (const QString& c : kCountColumns) {
            QCOMPARE(num(c), c == column ? count : QString());
            QCOMPARE(num(c + QStringLiteral("ZS")), c == column ? clocks : QString());
        }
    }

    // Each station's fill replaces only its own rows; a statement that fails leaves them.
    void fillsAreKeptApartAndAFailedFillKeepsThePrevious()
    {
        line("01", "足疗", "轮钟", "1", "1");
        line("02", "足疗", "点钟", "1", "1");
        TPubCreateTempTable a(db(), QStringLiteral("FLOOR1")), b(db(), QStringLiteral("FLOOR2"));
        QCOMPARE(a.FillWaiterShiftTmp(allLines()), 2);
        QCOMPARE(b.FillWaiterShiftTmp({QStringLiteral("SELECT * FROM CY_BuyDish WHERE WaiterCode = :w"),
                                       {{QStringLiteral("w"), QStringLiteral("02")}}}),
                 1);
        // The second fill of FLOOR1 finds one line where the first found two. One row afterwards
        // shows that the old rows were replaced; added to them it would make three.
        QCOMPARE(a.FillWaiterShiftTmp({QStringLiteral("SELECT * FROM CY_BuyDish WHERE WaiterCode = '01'"), {}}), 1);
        QCOMPARE(rowsOf("FLOOR1"), 1);
        QCOMPARE(rowsOf("FLOOR2"), 1);
        // The statement fails on an unknown table. FLOOR1 must still have its earlier row, so the
        // removal of old rows may not outlast a fill that does not succeed.
        QVERIFY_THROWS_EXCEPTION(DbError, a.FillWaiterShiftTmp({QStringLiteral("SELECT * FROM NoSuchTable"), {}}));
        QCOMPARE(rowsOf("FLOOR1"), 1);
        QCOMPARE(rowsOf("FLOOR2"), 1);
    }

    // Two stations fill at the same moment: each ranking shows its own lines only.
    void twoStationsFillAtOnce()
    {
        // Six lines for each technician, so that a row lost to the other station or counted twice
        // shows up in the sum.
        for (int i = 0; i < 6; ++i) {
            line("01", "足疗", "轮钟", "1", "1");
            line("02", "足疗", "点钟", "1", "1");
        }
        test::Race race(app->databases().branch(), 2);
        // Works on the Db it is handed and not on the fixture's, so that the two stations do not
        // share one connection. Each station fills from its own technician's lines and at once
        // ranks under its own name.
        const QList<QStringList> results = race.run(10, [](Db& db, int station, int) {
            const QString name = QStringLiteral("S%1").arg(station);
            const QString waiter = station == 0 ? QStringLiteral("01") : QStringLiteral("02");
            TPubCreateTempTable(db, name)
                .FillWaiterShiftTmp({QStringLiteral("SELECT * FROM CY_BuyDish WHERE WaiterCode = :w"),
                                     {{QStringLiteral("w"), waiter}}});
            const WaiterStatement r = BuildWaiterRankingSql(0, name);
            QSqlQuery q = db.query(r.sql, r.params);
            QStringList seen;
            // The ranking groups the lines, so a correct result is a single entry such as 01x6;
            // lines of the other station would add a second entry.
            while (q.next())
                seen << q.value("WaiterCode").toString() + u'x' + Money::fromVariant(q.value("ShiftTimes")).toString(0);
            return seen.join(u',');
        });
        // The same result is expected in each of the ten rounds, since a refill replaces the rows
        // of the round before and the count stays at 6.
        for (const QStringList& round : results)
            QCOMPARE(round, (QStringList{QStringLiteral("01x6"), QStringLiteral("02x6")}));
    }

    // The grouped statements: sums with empty counts as nothing, and each kind's order.
    void rankingKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("rows"); // item/technician:count:clocks
        // The expected figures follow from the lines in rankingKinds: 01 has 2 units x 1.5 = 3
        // clocks of 足疗, and 02 has 1 added unit there, which counts 1 clock although the line says
        // 2 per unit.
        QTest::newRow("0 by item, count") << "0" << "WaiterServerRowsOfItem.kvr" << "推拿/02:3:3,推拿/01:1:2,足疗/01:2:3,足疗/02:1:1";
        QTest::newRow("1 by item, clocks") << "1" << "WaiterServerRowsOfItem.kvr" << "推拿/02:3:3,推拿/01:1:2,足疗/01:2:3,足疗/02:1:1";
        QTest::newRow("2 by item, clocks then count")
            << "2" << "WaiterServerRowsOfItem.kvr" << "推拿/02:3:3,推拿/01:1:2,足疗/01:2:3,足疗/02:1:1";
        // Kinds 3 and 4 use the same sums in opposite order: 02 leads by count with 1 + 3 = 4
        // against 2 + 1 = 3, and 01 leads by clocks with 3 + 2 = 5 against 4.
        QTest::newRow("3 by technician, count") << "3" << "WaiterServerRows.kvr" << "02:4:4,01:3:5";
        QTest::newRow("4 by technician, clocks") << "4" << "WaiterServerRows.kvr" << "01:3:5,02:4:4";
    }
    void rankingKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, report);
        QFETCH(QString, rows);
        line("01", "足疗", "轮钟", "2", "1.5");
        line("01", "推拿", "点钟", "1", "2");
        line("02", "足疗", "轮钟加钟", "1", "2");
        line("02", "推拿", "跳牌", "3", "1");
        // Must add nothing to count or clocks, yet its 5 units still bring 150 of pay and one tip
        // into the totals checked below.
        line("02", "推拿", "换房", "5", "1"); // pay and tip, no clocks
        TPubCreateTempTable(db(), QStringLiteral("FLOOR1")).FillWaiterShiftTmp(allLines());
        // The kind decides both the statement and the report template, so the two are checked
        // together.
        const RankingChoice c = RankingOfKind(kind, QStringLiteral("FLOOR1"));
        QCOMPARE(c.templateName, report);
        QSqlQuery q = db().query(c.statement.sql, c.statement.params);
        QStringList got;
        Money pay, sum;
        while (q.next()) {
            // Only the kinds by item return an ItemName column. Where it is missing, indexOf gives
            // -1 and the technician alone labels the row.
            const QString who = q.record().indexOf("ItemName") >= 0
                                    ? q.value("ItemName").toString() + u'/' + q.value("WaiterCode").toString()
                                    : q.value("WaiterCode").toString();
            got << who + u':' + Money::fromVariant(q.value("ShiftTimes")).toString(0) + u':' +
                       Money::fromVariant(q.value("ShiftNumber")).toString(0);
            // Summed over all groups, so the totals must be the same for each kind, however its
            // rows are grouped and ordered.
            pay += Money::fromVariant(q.value("PayMoney"));
            sum += Money::fromVariant(q.value("SumMoney"));
        }
        QCOMPARE(got.join(u','), rows);
        QCOMPARE(pay, Money::fromString("360")); // 12 units x 30
        QCOMPARE(sum, Money::fromString("410")); // pay + 5 tips of 10
    }

    // The shift-kind box: the five kinds exactly, "加钟" every added kind, other text
    // anywhere in the kind.
    void shiftKindChoice_data()
    {
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("found");
        QTest::newRow("加钟: all five added kinds") << "加钟" << "Call钟加钟,点钟加钟,留牌加钟,跳牌加钟,轮钟加钟";
        // The plain kind must not bring in 点钟加钟, which contains the same characters; typed text
        // such as "Call" in the next row does find both.
        QTest::newRow("点钟 exactly") << "点钟" << "点钟";
        QTest::newRow("typed text anywhere") << "Call" << "Call钟,Call钟加钟";
        // No kind contains a percent sign, so nothing is found. Were it passed on as a LIKE
        // wildcard, all nine lines would come back.
        QTest::newRow("wildcards are text") << "%" << "";
        QTest::newRow("empty") << "" << "Call钟,Call钟加钟,点钟,点钟加钟,留牌,留牌加钟,跳牌加钟,轮钟,轮钟加钟";
    }
    void shiftKindChoice()
    {
        QFETCH(QString, shift);
        QFETCH(QString, found);
        // One line for each of nine kinds. The names are UTF-8 literals and need fromUtf8, as a
        // Latin-1 conversion would garble them.
        for (const char* k : {"轮钟", "点钟", "留牌", "Call钟", "轮钟加钟", "跳牌加钟", "点钟加钟", "Call钟加钟", "留牌加钟"})
            line("01", "足疗", QString::fromUtf8(k), "1", "1");
        WaiterQueryInput in;
        in.kind = QStringLiteral("WaiterTc");
        in.from = in.to = QDate(2026, 3, 20);
        in.shift = shift;
        const WaiterQueryResult r = BuildWaiterInfoQuery(in);
        QSqlQuery q = db().query(r.statement.sql, r.statement.params);
        QStringList got;
        while (q.next())
            got << q.value("NowShift").toString();
        // The order of the statement is not the subject here, so the result is sorted to match the
        // expected lists, which are written in code point order: Call, 点, 留, 跳, 轮.
        got.sort();
        QCOMPARE(got.join(u','), found);
    }

    // Every page runs on its database with the typed values bound, never in the text.
    void eachPageBindsItsValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        // The header text built from the from and to dates. It stands on the right for all pages
        // but WaiterChangeDetail, which has it on the left.
        const QString range = QStringLiteral("日期:2026-03-20至2026-03-20");
        QTest::newRow("WaiterTc") << "WaiterTc" << 1 << "" << range;
        QTest::newRow("WaiterLeave") << "WaiterLeave" << 1 << "" << range;
        QTest::newRow("WaiterServerRows") << "WaiterServerRows" << 2 << "" << range;
        QTest::newRow("RoomsClockRows") << "RoomsClockRows" << 1 << "技师号" << range;
        QTest::newRow("WaiterTouShu") << "WaiterTouShu" << 1 << "" << range;
        QTest::newRow("WaiterTime") << "WaiterTime" << 1 << "" << range;
        QTest::newRow("WaiterGradeFx") << "WaiterGradeFx" << 2 << "" << range;
        QTest::newRow("WaiterSalary") << "WaiterSalary" << 2 << "" << range;
        QTest::newRow("WaiterChangeDetail") << "WaiterChangeDetail" << 1 << range << "";
    }
    void eachPageBindsItsValues()
    {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        QFETCH(QString, left);
        QFETCH(QString, right);
        // Of the three lines only this one fits all the filters set below: technician, dispatcher,
        // operator, item, shift kind and group. The second differs in dispatcher, operator and
        // kind, the third in group and in employee type.
        line("01", "足疗", "点钟", "1", "1", {{"WaiterGroupID", "G1"}});
        line("02", "足疗", "轮钟", "1", "1", {{"WaiterGroupID", "G1"}, {"AdminCode", "A2"}, {"Operator", "别人"}});
        line("03", "足疗", "轮钟", "1", "1", {{"WaiterGroupID", "G2"}}); // not a technician type
        db().exec(QStringLiteral("INSERT INTO HR_LeaveType (LeaveTypeID, LeaveTypeName) VALUES ('SJ', '事假')"));
        db().exec(QStringLiteral("INSERT INTO HR_LeaveDetail (KqID, EmployeSN, EmployeName, LeaveTypeID, CreateDate, "
                                 "isWaiter) VALUES ('Q1', '01', '01号', 'SJ', '2026-03-20', 'y'), ('Q2', '02', '02号', "
                                 "'SJ', '2026-03-20', 'y')"));
        db().exec(QStringLiteral("INSERT INTO SN_ChangeWaiterLog (WaiterCode, WaiterName, ItemID, ItemName, CreateDate) "
                                 "VALUES ('01', '01号', 'X01', '足疗', '2026-03-20'), ('02', '02号', 'X01', '足疗', "
                                 "'2026-03-20')"));
        // The complaints are kept at the head office, so its database has to be opened before rows
        // can be inserted there.
        QVERIFY(app->ctx().pubDm().openHeadOffice());
        // Three complaints for a page that should find one: P1 and P2 belong to technician 01 and
        // differ in isAudit, and P3 belongs to another technician.
        app->ctx().headOffice().exec(QStringLiteral(
            "INSERT INTO Cs_ClientPlaintVisiter (OpLsh, CreateDate, WaiterCode, isAudit) VALUES ('P1', "
            "'2026-03-20', '01', 'n'), ('P2', '2026-03-20', '01', 'y'), ('P3', '2026-03-20', '02', 'n')"));
        WaiterQueryInput in;
        in.kind = kind;
        in.from = in.to = QDate(2026, 3, 20);
        // The blanks around the number are deliberate: the value has to be trimmed before it is
        // bound, or no row would match 01.
        in.waiter = QStringLiteral(" 01 ");
        in.admin = QStringLiteral("派工甲");
        in.operatorName = QStringLiteral("下单乙");
        in.item = QStringLiteral("X01");
        in.shift = QStringLiteral("点钟");
        in.groupId = QStringLiteral("G1");
        in.employeTypeId = QStringLiteral("JS");
        in.leaveTypeId = QStringLiteral("SJ");
        in.handled = 1;
        in.dispatchBy = 1;
        in.ranking = 4;
        const WaiterQueryResult r = BuildWaiterInfoQuery(in);
        // None of these texts may appear in the SQL. The short codes are looked for with their
        // quotes, because 01 by itself could well turn up in a statement for another reason.
        for (const QString& typed : {QStringLiteral("派工甲"), QStringLiteral("下单乙"), QStringLiteral("'01'"),
                                     QStringLiteral("'G1'"), QStringLiteral("2026-03-20")})
            QVERIFY2(!r.statement.sql.contains(typed), qPrintable(r.statement.sql));
        // The statement has to run on the database it was built for; QueriesHeadOffice gives that
        // choice by the page's kind.
        Db& on = QueriesHeadOffice(kind) ? app->ctx().headOffice() : db();
        QSqlQuery q = on.query(r.statement.sql, r.statement.params);
        int n = 0;
        while (q.next())
            ++n;
        QCOMPARE(n, rows);
        QCOMPARE(r.leftHeader, left);
        QCOMPARE(r.rightHeader, right);
        // The ranking choice of 4 is passed on by the ranking page only; the other pages report
        // "0" although the input has the same value.
        QCOMPARE(r.rankingKind, kind == u"WaiterServerRows" ? QStringLiteral("4") : QStringLiteral("0"));
        // An input without a kind yields an empty statement and not one that would run unfiltered.
        QVERIFY(BuildWaiterInfoQuery({}).statement.isEmpty());
    }

    // The dialog shows only its kind's page and hands back what the page built.
    void dialogShowsOnePage()
    {
        TFrmJs_QryWaiterInfo dlg(app->ctx());
        // Set before show, since the kind decides which page is made visible.
        dlg.Kind = QStringLiteral("WaiterServerRows");
        dlg.show();
        QVERIFY(dlg.page(QStringLiteral("WaiterServerRows")).sheet->isVisible());
        QVERIFY(!dlg.page(QStringLiteral("WaiterTc")).sheet->isVisible());
        QCOMPARE(dlg.page(QStringLiteral("WaiterServerRows")).start->date(), QDate(2026, 3, 20));
        // The choice is made in the page's own box, and after saving it must come back unchanged
        // as RankingKind along with a statement.
        dlg.page(QStringLiteral("WaiterServerRows")).ranking->setCode(QStringLiteral("2"));
        QVERIFY(test::saveScreenshot(&dlg, QStringLiteral("waiter_query_dialog")));
        dlg.BtnSaveClick();
        QVERIFY(!dlg.Statement.isEmpty());
        QCOMPARE(dlg.RankingKind, QStringLiteral("2"));
    }

    // The appraisal opens on the day's complaints from the head office; deleting asks;
    // the ranking without a query shows this station's last fill; cancelling the dialog
    // keeps the view.
    void appraisalWindow()
    {
        QVERIFY(app->ctx().pubDm().openHeadOffice());
        line("01", "足疗", "点钟", "2", "1.5");
        line("02", "推拿", "轮钟", "1", "1");
        // The report templates lie beside the test program's directory in the build tree. They are
        // copied into the program directory of the test application, so that the ranking preview
        // finds them there.
        const QString src = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/ReportFile/Waiter"));
        QVERIFY(QDir().mkpath(app->programDir() + QStringLiteral("/ReportFile/Waiter")));
        for (const char* f : {"WaiterServerRows.kvr", "WaiterServerRowsOfItem.kvr"})
            QVERIFY(QFile::copy(src + u'/' + QLatin1String(f),
                                app->programDir() + QStringLiteral("/ReportFile/Waiter/") + QLatin1String(f)));
        TPubCreateTempTable(db(), QStringLiteral("FLOOR1")).FillWaiterShiftTmp(allLines());
        // The same lines filled for another station. The ranking opened later must leave these out
        // and count only what FLOOR1 has filled.
        TPubCreateTempTable(db(), QStringLiteral("OTHER")).FillWaiterShiftTmp(allLines());

        TFrmSN_WaiterAppraise w(app->ctx());
        w.show();
        QCOMPARE(w.qryTouShu.rowCount(), 0); // a day without complaints
        // The day is taken from the window and not from the test's clock, and both the complaint
        // and the order lines are then dated to it, so that the day's lists can find them.
        QVERIFY(w.btnAddTouShu->isVisible());
        // The business day follows the server's clock.
        const QString day = w.CurBusinessDate;
        // P0 lies far in the past and has to stay off the list, which is why one row is expected
        // although the table holds two.
        app->ctx().headOffice().exec(QStringLiteral(
            "INSERT INTO Cs_ClientPlaintVisiter (OpLsh, CreateDate, WaiterCode, WaiterName, ClientName, Title, isAudit) "
            "VALUES ('P1', :d, '01', '01号', '张先生', '服务态度', 'n'), ('P0', '2000-01-01', '02', '02号', "
            "'李女士', '从前的', 'n')"),
            {{QStringLiteral("d"), day}});
        db().exec(QStringLiteral("UPDATE CY_BuyDish SET BusinessDate = :d"), {{QStringLiteral("d"), day}});
        // Loads the list again, as the complaints were added after the window had opened on an
        // empty day.
        w.btnTouShuClick();
        QCOMPARE(w.pgc->tabText(w.pgc->currentIndex()), QString("今日投诉"));
        QCOMPARE(w.size(), QSize(1024, 720));
        QVERIFY(w.geometry().bottom() < 728); // its title bar above it, on a 768 screen
        QCOMPARE(w.qryTouShu.rowCount(), 1);
        // Compares the address of the database, which shows that the list reads from the head
        // office and not from the branch.
        QCOMPARE(w.qryTouShu.db(), &app->ctx().headOffice());
        QVERIFY(w.btnAddTouShu->isVisible());
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("waiter_appraise_complaints")));
        // Queues a "no" for the question that deleting asks. Both complaints must then still be in
        // the table.
        app->prompt.answer(false);
        w.btnDelTouShuClick();
        QCOMPARE(app->ctx().headOffice().scalar(QStringLiteral("SELECT COUNT(*) FROM Cs_ClientPlaintVisiter")).toInt(), 2);
        // Set by the callback, which proves that the edit button opened the detail dialog for the
        // row on the list; the dialog itself is rejected without a change.
        bool editorOnTheList = false;
        app->dialogs.on(QStringLiteral("TFrmCs_PlaintVisiterLogDetail"), [&](QDialog&) {
            editorOnTheList = true;
            return int(QDialog::Rejected);
        });
        w.btnEditClick();
        QVERIFY(editorOnTheList);

        w.btnFanTanClick();
        QCOMPARE(w.pgc->tabText(w.pgc->currentIndex()), QString("今日反弹"));
        w.btnYeJiClick();
        QCOMPARE(w.qryYeJi.rowCount(), 2);
        // Adding a complaint belongs to the complaints page, so the button has to disappear when
        // the services are shown.
        QVERIFY(!w.btnAddTouShu->isVisible());
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("waiter_appraise_services")));
        // Abandoning the query dialog must keep the two rows already on the page, neither emptying
        // nor reloading them with other conditions.
        app->dialogs.on(QStringLiteral("TFrmJs_QryWaiterInfo"), [](QDialog&) { return int(QDialog::Rejected); });
        w.btnFindClick();
        QCOMPARE(w.qryYeJi.rowCount(), 2);

        w.btnShiftOrderClick();
        QCOMPARE(w.qryRanking.rowCount(), 2); // this station's rows only
        QCOMPARE(w.frPrv->pageCount(), 1);
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("waiter_appraise_ranking")));
        // Takes the place of the rejecting callback for the same dialog. It chooses kind 3 and
        // calls BtnSaveClick itself, because the window reads the statement and the kind from the
        // dialog once it is accepted.
        app->dialogs.on(QStringLiteral("TFrmJs_QryWaiterInfo"), [](QDialog& d) {
            auto& q = static_cast<TFrmJs_QryWaiterInfo&>(d);
            d.show();
            q.page(QStringLiteral("WaiterServerRows")).ranking->setCode(QStringLiteral("3"));
            q.BtnSaveClick();
            return int(QDialog::Accepted);
        });
        w.btnFindClick();
        QCOMPARE(w.qryRanking.rowCount(), 2);
        // The fields show which ranking was run: the kinds by technician have no ItemName, so its
        // absence proves that the chosen kind 3 was used and not one by item.
        QVERIFY(w.qryRanking.hasField(QStringLiteral("WaiterCode")) && !w.qryRanking.hasField(QStringLiteral("ItemName")));
        QCOMPARE(w.RptRightStr, QStringLiteral("日期:2026-03-20至2026-03-20")); // the dialog's dates start at today
        // Failed queries or reports would have left a prompt with 错误 in its text somewhere along
        // the way, so the whole record is searched once at the end.
        QVERIFY(app->prompt.texts().filter(QStringLiteral("错误")).isEmpty());
    }
};

KORVANE_TEST_CLASS(TstWaiterShift)
#include "tst_waitershift.moc"
