/*
 * Checks how a clock reading and a configured day start become the business date, how
 * InitBusinessDate fills the date and the shift, and what WriteOperateLog stores. app() builds a
 * TestApp at its first call and cleanup() drops it after each data row, so clock, settings and
 * prompt entries do not carry over. The BusinessDay rows pass plain values and start no
 * application. The other tests put the day start, shift or clock in place first, call the service,
 * and then read back the results, the prompt or the log row.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "services/BusinessDate.h"
#include "services/OperateLog.h"
#include "services/TextServices.h"

#include <QTest>

using namespace korvane;
using korvane::test::TestApp;

class TstBusinessDate : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;

    // m_app is null until the first call in a test row and again after cleanup(), so tests and
    // helpers go through this accessor instead of using the pointer.
    TestApp& app()
    {
        if (!m_app) {
            m_app = std::make_unique<TestApp>();
            m_app->start();
        }
        return *m_app;
    }

    void setDayStart(const QString& text)
    {
        // The update goes straight to the table, past the dataset the context holds. Without the
        // refresh that follows, qrySys_Config could still carry the previous day start.
        app().branch().exec("UPDATE CY_Config SET DayStartTime = :t WHERE MokuanID = :m",
                            {{"t", text}, {"m", app().ctx().moduleCode()}});
        app().ctx().cyDm().qrySys_Config.refresh();
    }

private Q_SLOTS:
    // QtTest calls this after each data row, not once per function. After the businessDay rows the
    // pointer is still null, and reset() then does nothing.
    void cleanup() { m_app.reset(); }

    void businessDay_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("dayStart");
        QTest::addColumn<QDate>("expected");
        // businessDay() fixes the calendar date at 2024-03-10, so a time before the day start must
        // give yesterday and any other time today.
        const QDate today(2024, 3, 10), yesterday(2024, 3, 9);
        QTest::newRow("a minute before the start") << QTime(5, 59, 59) << "06:00" << yesterday;
        // The start itself belongs to the new day: 06:00 gives 10 March, while 05:59:59 still
        // gives 9 March.
        QTest::newRow("at the start") << QTime(6, 0) << "06:00" << today;
        QTest::newRow("after midnight") << QTime(2, 15) << "06:00" << yesterday;
        QTest::newRow("evening") << QTime(23, 59) << "06:00" << today;
        // No time is earlier than 00:00, so the business date equals the calendar date from one
        // end of the day to the other.
        QTest::newRow("start at midnight, 00:00") << QTime(0, 0) << "00:00" << today;
        QTest::newRow("start at midnight, 23:59") << QTime(23, 59) << "00:00" << today;
        // "8:30" compared unpadded would be later than 10:00 and move the morning back.
        QTest::newRow("padded start, later morning")
            << QTime(10, 0) << *normalizeTimeOfDay("8:30") << today;
        // The counterpart of the row above: 08:29 lies before 08:30, so the padded form must still
        // move an early time back to 9 March.
        QTest::newRow("padded start, early")
            << QTime(8, 29) << *normalizeTimeOfDay("8:30") << yesterday;
    }
    void businessDay()
    {
        QFETCH(QTime, time);
        QFETCH(QString, dayStart);
        QFETCH(QDate, expected);
        QCOMPARE(BusinessDay(QDateTime(QDate(2024, 3, 10), time), dayStart), expected);
    }

    // The program's clock is hours off; after the step it reads the server's time.
    void clockFollowsServer_data()
    {
        QTest::addColumn<bool>("shiftKey");
        QTest::addColumn<QString>("shift");
        QTest::newRow("no shift key") << false << "n";
        QTest::newRow("shift chosen at login") << true << "早班";
    }
    void clockFollowsServer()
    {
        QFETCH(bool, shiftKey);
        QFETCH(QString, shift);
        // A start of 00:00 rules out the step back to the previous day, so the date check holds at
        // whatever hour the tests run.
        setDayStart("00:00");
        // Without this key the expected shift is "n". shiftName starts as "before", so in both
        // rows the call has to overwrite it.
        if (shiftKey)
            app().ctx().ini().writeString("Report", "BanCiName", shift);
        // Years away from the real time, so a clock that was not moved fails the 300-second check
        // below.
        app().clock.set(QDateTime(QDate(2001, 1, 1), QTime(3, 0)));
        QString date, shiftName = "before";
        QVERIFY(InitBusinessDate(app().ctx(), date, shiftName));
        QCOMPARE(app().clock.localTimeSets, 1);
        const QDateTime now = app().clock.now();
        QVERIFY2(qAbs(now.secsTo(QDateTime::currentDateTime())) < 300, qPrintable(now.toString()));
        QCOMPARE(date, now.date().toString("yyyy-MM-dd")); // day start 00:00: calendar date
        QCOMPARE(shiftName, shift);
        QVERIFY(app().prompt.entries.isEmpty());
    }

    // The day is the one of the clock the window stamps its rows with: a clock kept apart
    // from the server at 02:15 is still the day before under a 06:00 start.
    void dayOfTheProgramClock()
    {
        setDayStart("06:00");
        app().clock.followsServer = false;
        app().clock.set(QDateTime(QDate(2024, 3, 10), QTime(2, 15)));
        QString date, shift;
        // 02:15 is before 06:00, so 10 March becomes 9 March. Had the clock been moved to the
        // server's time, the result would follow the day of the run instead.
        QVERIFY(InitBusinessDate(app().ctx(), date, shift));
        QCOMPARE(date, QString("2024-03-09"));
    }

    void acceptedDayStarts_data()
    {
        QTest::addColumn<QString>("configured");
        // The column holds five characters, so the blanks come with a one-digit hour.
        QTest::newRow("one-digit hour") << "8:30";
        QTest::newRow("blank before") << " 8:30";
        QTest::newRow("blank after") << "6:00 ";
    }
    void acceptedDayStarts()
    {
        QFETCH(QString, configured);
        setDayStart(configured);
        QString date, shift;
        // The date itself is not compared, because the clock follows the server here and the
        // result depends on when the test runs.
        QVERIFY(InitBusinessDate(app().ctx(), date, shift));
        QVERIFY(app().prompt.entries.isEmpty());
    }

    void rejectedDayStarts_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::newRow("empty") << "";
        QTest::newRow("hour 25") << "25:00";
        QTest::newRow("dash") << "06-00";
        // The leniency is for the hour only: "8:30" is accepted, but a minute needs both digits.
        QTest::newRow("one-digit minute") << "6:0";
    }
    void rejectedDayStarts()
    {
        QFETCH(QString, configured);
        setDayStart(configured);
        // Filled beforehand so that the last check can tell an untouched shift from a cleared one.
        QString date, shift = "早班";
        QVERIFY(!InitBusinessDate(app().ctx(), date, shift));
        // Comparing the whole list also proves that the user is warned exactly once.
        QCOMPARE(app().prompt.texts(), QStringList{"系统管理的系统设置\"营业日开始时间\"不正确!"});
        QCOMPARE(app().prompt.entries.first().icon, Prompt::Icon::Warning);
        QCOMPARE(date, app().clock.now().date().toString("yyyy-MM-dd")); // calendar date
        QCOMPARE(shift, QString("早班"));                                // left as it was
    }

    void operateLog_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("createDate");
        QTest::addColumn<QString>("storedReason");
        QTest::newRow("after midnight") << QTime(0, 30) << "改单价"
                                        << "2024-03-10 00:30"
                                        << "改单价";
        // A null QString can bind as SQL NULL, so this row requires the service to store an empty
        // string instead.
        QTest::newRow("null reason") << QTime(14, 5) << QString() << "2024-03-10 14:05"
                                     << "";
        QTest::newRow("empty reason") << QTime(14, 5) << ""
                                      << "2024-03-10 14:05"
                                      << "";
    }
    void operateLog()
    {
        QFETCH(QTime, time);
        QFETCH(QString, reason);
        QFETCH(QString, createDate);
        QFETCH(QString, storedReason);
        // The log row takes its operator name from the login, so this must come before the write.
        app().loginAs(app().addOperator("0001", "张三", "pw"));
        app().clock.set(QDateTime(QDate(2024, 3, 10), time));
        WriteOperateLog(app().ctx(), "JG", "单价 10.00 改为 8.00", reason);

        QSqlQuery q = app().branch().query(
            "SELECT OpTypeID, CreateDate, OpMemo, OpReason, MokuanID, Operator, CurPosName, "
            "CASE WHEN OpReason IS NULL THEN 1 ELSE 0 END FROM Sys_OperateLog");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("JG"));
        QCOMPARE(q.value(1).toString(), createDate); // the calendar date, not the business date
        QCOMPARE(q.value(2).toString(), QString("单价 10.00 改为 8.00"));
        QCOMPARE(q.value(3).toString(), storedReason);
        // toString() gives an empty string for NULL too, so only the CASE column can show that
        // OpReason is not NULL.
        QCOMPARE(q.value(7).toInt(), 0);
        QCOMPARE(q.value(4).toString(), app().ctx().moduleCode());
        QCOMPARE(q.value(5).toString(), QString("张三"));
        QCOMPARE(q.value(6).toString(), QString("TESTPC"));
        QVERIFY(!q.next());
    }
};

KORVANE_TEST_CLASS(TstBusinessDate)
#include "tst_businessdate.moc"
