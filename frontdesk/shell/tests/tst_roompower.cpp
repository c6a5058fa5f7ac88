/*
 * Runs ScheduleRoomPower against a test branch database and compares the rows it leaves in
 * QP_DkxControl with literal texts. Before each case init starts a new TestApp with its clock
 * fixed; the case then writes its delays into CY_Config, reopens qrySys_Config and schedules one
 * event. rows() turns the table into one line per request for the comparison. schedule takes its
 * cases from schedule_data, while zeroWaitStillOpens stands apart because its waits after a
 * checkout differ.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/shell/RoomPower.h"

#include <QTest>

using namespace korvane;

// Room power requests with their delays; the settings of every case: JzOpenMinute 20,
// ZdQfOpenMinute 5, QfOpenMinute 30, ZfOpenMinute 3, BfOpenMinute 4.
class TstRoomPower : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Each line reads room, switch, date, time and then the two flags run together, so a final
    // "nn" means ChuLiFlag n and isTransfer n. Sorting by ControlID fixes the order, which the
    // list comparisons depend on.
    QStringList rows()
    {
        QStringList out;
        QSqlQuery q = app->branch().query(QStringLiteral(
            "SELECT RoomCode, SwitchFlag, OpRealDate, OpRealTime, ChuLiFlag, isTransfer"
            " FROM QP_DkxControl ORDER BY ControlID"));
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5%6")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
        return out;
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, so each row gets an app of its own. No
    // case passes 09:58 as its time, so a result of 09:58 can only have come from this clock.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 58)));
    }
    void cleanup() { app.reset(); }

    void schedule_data()
    {
        // Names and types here must match the QFETCH lines in schedule, which look the columns up
        // by name at run time.
        QTest::addColumn<QString>("autoClean");
        QTest::addColumn<int>("cleaning");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("expected");
        // 23:50 plus 20 minutes is 00:10 on the next day; the cleaning opens 5 minutes later at
        // 00:15 and closes 30 minutes after that at 00:45. Each delay counts from the row before
        // it, date included.
        QTest::newRow("checkout over midnight with cleaning")
            << "y" << 30 << "JieZhang"
            << "23:50"
            << "2024-03-10"
            << "CLOSE"
            << QStringList{"A CLOSE 2024-03-11 00:10 nn", "A OPEN 2024-03-11 00:15 nn",
                           "A CLOSE 2024-03-11 00:45 nn"};
        QTest::newRow("checkout without cleaning")
            << "n" << 30 << "JieZhang"
            << "23:50"
            << "2024-03-10"
            << "CLOSE" << QStringList{"A CLOSE 2024-03-11 00:10 nn"};
        // The 30 minutes count twice: from 14:00 to the OPEN at 14:30, and from there to the CLOSE
        // at 15:00.
        QTest::newRow("cleaning") << "y" << 30 << "QingFang"
                                  << "14:00"
                                  << "2024-03-10"
                                  << "OPEN"
                                  << QStringList{"A OPEN 2024-03-10 14:30 nn",
                                                 "A CLOSE 2024-03-10 15:00 nn"};
        // With a length of 0 the OPEN stays at the event's own time and no closing row follows.
        QTest::newRow("cleaning without length")
            << "y" << 0 << "QingFang"
            << "14:00"
            << "2024-03-10"
            << "OPEN" << QStringList{"A OPEN 2024-03-10 14:00 nn"};
        QTest::newRow("checkout on a later date crosses from that date")
            << "n" << 30 << "JieZhang"
            << "23:45"
            << "2024-03-20"
            << "CLOSE" << QStringList{"A CLOSE 2024-03-21 00:05 nn"};
        QTest::newRow("lower-case event")
            << "y" << 30 << "qingfang"
            << "14:00"
            << "2024-03-10"
            << "OPEN" << QStringList{"A OPEN 2024-03-10 14:30 nn", "A CLOSE 2024-03-10 15:00 nn"};
        // Automatic cleaning is on here too, yet a room change gives a single row, 3 minutes after
        // the event.
        QTest::newRow("room change") << "y" << 30 << "ZhuanFang"
                                     << "10:00"
                                     << "2024-03-10"
                                     << "OPEN" << QStringList{"A OPEN 2024-03-10 10:03 nn"};
        QTest::newRow("room merge") << "y" << 30 << "BingFang"
                                    << "10:00"
                                    << "2024-03-10"
                                    << "OPEN" << QStringList{"A OPEN 2024-03-10 10:04 nn"};
        QTest::newRow("clock starts at once")
            << "y" << 30 << "QiZhong"
            << "10:00"
            << "2024-03-10"
            << "OPEN" << QStringList{"A OPEN 2024-03-10 10:00 nn"};
        // The date passed in is the 12th but the row carries the 10th: an empty time takes both
        // date and time from the clock, and no delay is added.
        QTest::newRow("no time takes the clock")
            << "y" << 30 << "LuoZhong"
            << ""
            << "2024-03-12"
            << "CLOSE" << QStringList{"A CLOSE 2024-03-10 09:58 nn"};
    }
    void schedule()
    {
        QFETCH(QString, autoClean);
        QFETCH(int, cleaning);
        QFETCH(QString, event);
        QFETCH(QString, time);
        QFETCH(QString, date);
        QFETCH(QString, flag);
        QFETCH(QStringList, expected);
        app->branch().exec(
            QStringLiteral("UPDATE CY_Config SET JzOpenMinute = 20, ZdQfOpenMinute = 5,"
                           " QfOpenMinute = :q, ZfOpenMinute = 3, BfOpenMinute = 4,"
                           " isAutoToQF = :a WHERE MokuanID = 'SN'"),
            {{QStringLiteral("q"), cleaning}, {QStringLiteral("a"), autoClean}});
        // Closing and opening the dataset after the UPDATE makes it read this case's settings
        // instead of keeping the row it fetched earlier.
        Dataset& c = app->ctx().cyDm().qrySys_Config;
        c.close();
        c.open();
        ScheduleRoomPower(app->ctx(), QStringLiteral("A"), event, time, date, flag);
        QCOMPARE(rows(), expected);
    }

    // A wait of 0 after a checkout still writes the cleaning's OPEN row, at the same moment.
    void zeroWaitStillOpens()
    {
        app->branch().exec(
            QStringLiteral("UPDATE CY_Config SET JzOpenMinute = 0, ZdQfOpenMinute = 0,"
                           " QfOpenMinute = 0, isAutoToQF = 'y' WHERE MokuanID = 'SN'"));
        Dataset& c = app->ctx().cyDm().qrySys_Config;
        c.close();
        c.open();
        ScheduleRoomPower(app->ctx(), QStringLiteral("B"), QStringLiteral("JieZhang"),
                          QStringLiteral("10:00"), QStringLiteral("2024-03-10"),
                          QStringLiteral("CLOSE"));
        QCOMPARE(rows(),
                 QStringList({"B CLOSE 2024-03-10 10:00 nn", "B OPEN 2024-03-10 10:00 nn"}));
    }
};

KORVANE_TEST_CLASS(TstRoomPower)
#include "tst_roompower.moc"
