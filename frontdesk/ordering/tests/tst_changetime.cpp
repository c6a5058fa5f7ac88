/*
 * Runs ChangeTimeLogic and its two dialogs against a test database. A test writes one timed line
 * through timedLine(), changes its start or end, then reads back the line's fields, the operate
 * log and the QP_DkxControl rows. The logic is built from the fixture's application context, so it
 * has to be created after fx.setUp() and released before fx.tearDown().
 */
#include "OrderingFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "frontdesk/ordering/ChangeTime.h"
#include "frontdesk/ordering/ChangeTimeLogic.h"

#include <QDateEdit>
#include <QLineEdit>

using namespace korvane;

// Start and end corrections of timed lines: the typed time, the order of start and end,
// the log row written with the change and the room's switch-off at a new end.
class TstChangeTime : public QObject {
    Q_OBJECT
    test::OrderingFixture fx;
    std::unique_ptr<ChangeTimeLogic> logic;

    // The extra pairs follow the defaults, so a test can append fields or give a key a second
    // value, as logsAndPower() does with Status. The default text must end in a space to keep the
    // first extra pair apart.
    QString timedLine(const QString& pairs = {})
    {
        return fx.orderLine("DishTypeFlag=TIM DishName=包间 RoomID=R8 BuyDishDate=2024-03-10 "
                            "SvrStartTime=14:00 Status=77 " +
                            pairs);
    }
    // Gives one "room flag date time" string per row, sorted by the time asked for and not by the
    // order of writing.
    QStringList powerRequests()
    {
        QStringList out;
        QSqlQuery q = fx.db().query("SELECT RoomCode, SwitchFlag, OpRealDate, OpRealTime FROM "
                                    "QP_DkxControl ORDER BY OpRealDate, OpRealTime, SwitchFlag");
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString()}
                       .join(u' ');
        return out;
    }

private Q_SLOTS:
    // QtTest runs this before each data row too, so the empty log and power checks in typedTimes()
    // see that row's writes alone.
    void init()
    {
        fx.setUp(false);
        fx.holdBill();
        logic = std::make_unique<ChangeTimeLogic>(fx.app->ctx());
    }
    void cleanup()
    {
        logic.reset();
        fx.tearDown();
    }

    void typedTimes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("09:30") << "09:30" << true;
        QTest::newRow("23:59") << "23:59" << true;
        QTest::newRow("24:00") << "24:00" << false;
        QTest::newRow("12:75") << "12:75" << false;
        // The hour needs two digits: "09:30" passes while "9:30" does not.
        QTest::newRow("short") << "9:30" << false;
        QTest::newRow("half typed") << "1:3" << false;
        QTest::newRow("empty") << "" << false;
    }
    void typedTimes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const QString key = timedLine();
        const EditOutcome start = logic->changeStart(key, QDate(2024, 3, 10), typed);
        QCOMPARE(start.changed, accepted);
        if (!accepted)
            QCOMPARE(start.message, QString("开始时间设置格式不正确!"));
        // The end is typed for the day after the start, so the order rule cannot refuse it:
        // "09:30" gives 10 March 09:30 to 11 March 09:30, and a refusal here comes from the
        // format.
        const EditOutcome end = logic->changeEnd(key, QDate(2024, 3, 11), typed);
        QCOMPARE(end.changed, accepted);
        if (!accepted) {
            QCOMPARE(end.message, QString("结束时间设置格式不正确!"));
            QCOMPARE(fx.operateLog(), QStringList());
            QCOMPARE(powerRequests(), QStringList());
        }
    }

    // A start change logs old and new and asks for no power; an end change logs and asks
    // for one switch-off of the line's room at the new end.
    void logsAndPower()
    {
        const QString key = timedLine("ParentBuyItemSN=2024-03-10 SvrEndTime=16:00 Status=88");
        QVERIFY(logic->changeStart(key, QDate(2024, 3, 10), "13:30").changed);
        QCOMPARE(fx.lineField(key, "BuyDishDate, SvrStartTime"), QString("2024-03-10/13:30"));
        // Checked before the end change, so that a request caused by the start could not hide
        // behind the end's own.
        QCOMPARE(powerRequests(), QStringList());
        QVERIFY(logic->changeEnd(key, QDate(2024, 3, 11), "01:15").changed);
        QCOMPARE(fx.lineField(key, "ParentBuyItemSN, SvrEndTime"), QString("2024-03-11/01:15"));
        QCOMPARE(
            fx.operateLog(),
            QStringList({"SJ|001房 的 包间 改起钟: 2024-03-10 14:00-->2024-03-10 13:30|改起钟",
                         "SJ|001房 的 包间 改落钟: 2024-03-10 16:00-->2024-03-11 01:15|改落钟"}));
        QCOMPARE(powerRequests(), QStringList({"R8 CLOSE 2024-03-11 01:15"}));
    }

    // An end before the start is refused, and so is a start after a recorded end.
    void order()
    {
        const QString key = timedLine();
        const EditOutcome early = logic->changeEnd(key, QDate(2024, 3, 10), "13:59");
        QCOMPARE(early.message, QString("结束时间不能早于开始时间!"));
        QCOMPARE(fx.lineField(key, "SvrEndTime"), QString("00:00"));
        // An end equal to the start is accepted; 13:59 above was one minute too early.
        QVERIFY(logic->changeEnd(key, QDate(2024, 3, 10), "14:00").changed);
        // The start is checked against the end once the line has status 88, so the status is set
        // by hand before trying 14:01 against the end of 14:00.
        fx.db().exec("UPDATE CY_BuyDish SET Status = '88'");
        const EditOutcome late = logic->changeStart(key, QDate(2024, 3, 10), "14:01");
        QCOMPARE(late.message, QString("开始时间不能晚于结束时间!"));
        QCOMPARE(fx.lineField(key, "SvrStartTime"), QString("14:00"));
        // The two refusals added nothing: the single log row and single power request belong to
        // the accepted 14:00 end.
        QCOMPARE(fx.operateLog().size(), 1);
        QCOMPARE(powerRequests().size(), 1);
    }

    // The dialogs: today and "00:00" on show, Enter in the time box confirms.
    void dialogs()
    {
        const QString key = timedLine();
        // Moves the clock away from the line's own date of 10 March, so the date box can show 12
        // March only by reading the clock.
        fx.at("2024-03-12", "10:00");
        TFrmCY_ChangeEndTime end(fx.app->ctx());
        end.BuyItemLsh = key;
        end.show();
        QCOMPARE(end.windowTitle(), QString("改结束时间"));
        QCOMPARE(end.DtpDate->date(), QDate(2024, 3, 12));
        QCOMPARE(end.EdtTime->text(), QString("00:00"));
        end.EdtTime->setText("09:45");
        QVERIFY(test::saveScreenshot(&end, "change-end-time"));
        QTest::keyClick(end.EdtTime, Qt::Key_Return);
        QVERIFY(end.Saved);
        QCOMPARE(fx.lineField(key, "ParentBuyItemSN, SvrEndTime"), QString("2024-03-12/09:45"));

        TFrmCY_ChangeStartTime start(fx.app->ctx());
        start.BuyItemLsh = key;
        start.show();
        start.EdtTime->setText("25:00");
        // PageDown confirms as well, even when sent to the dialog instead of the time box. A
        // refused time leaves the dialog open with Saved still false.
        QTest::keyClick(&start, Qt::Key_PageDown);
        QCOMPARE(fx.app->prompt.last(), QString("开始时间设置格式不正确!"));
        QVERIFY(!start.Saved);
        QVERIFY(start.isVisible());
        QVERIFY(test::saveScreenshot(&start, "change-start-time"));
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated .moc has to be included after the class.
KORVANE_TEST_CLASS(TstChangeTime)
#include "tst_changetime.moc"
