#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"
#include "services/SerialRuns.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>

using namespace korvane;
using korvane::test::TestApp;

class TstSerials : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;

    const QDate march9 = QDate(2024, 3, 9);

    void setCounter(const QString& code, const QDate& day, const QString& last)
    {
        m_app->branch().exec(
            QStringLiteral("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, "
                           "CurLsh) VALUES (:id, :c, :y, :m, :d, :n)"),
            {{"id", NewGuidKey()},
             {"c", code},
             {"y", day.toString("yyyy")},
             {"m", day.toString("MM")},
             {"d", day.toString("dd")},
             {"n", last}});
    }

    // Runs body on `count` threads at once, each with a connection of its own; the errors.
    QStringList onStations(int count, const std::function<void(Db&, int)>& body)
    {
        const ConnectionSettings settings = m_app->databases().branch();
        QStringList errors;
        std::mutex errorLock;
        std::vector<std::thread> threads;
        for (int s = 0; s < count; ++s)
            threads.emplace_back([&, s] {
                try {
                    Db db;
                    test::openStation(db, settings);
                    body(db, s);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(errorLock);
                    errors << QString::fromLocal8Bit(e.what());
                }
            });
        for (std::thread& t : threads)
            t.join();
        return errors;
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TestApp>();
        m_app->start();
    }
    void cleanup() { m_app.reset(); }

    void sequencePart_data()
    {
        QTest::addColumn<bool>("forDate");
        QTest::addColumn<QString>("preset"); // last number already issued; empty: none
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("today first") << false << ""
                                     << "LS2403090001"
                                     << "LS2403090002";
        QTest::newRow("today 1000") << false << "999"
                                    << "LS2403091000"
                                    << "LS2403091001";
        QTest::newRow("today 9999") << false << "9998"
                                    << "LS2403099999"
                                    << "LS24030910000";
        QTest::newRow("today past width") << false << "9999"
                                          << "LS24030910000"
                                          << "LS24030910001";
        QTest::newRow("date first") << true << ""
                                    << "LS24030900001"
                                    << "LS24030900002";
        QTest::newRow("date 10000") << true << "9999"
                                    << "LS24030910000"
                                    << "LS24030910001";
        QTest::newRow("date past width") << true << "99999"
                                         << "LS240309100000"
                                         << "LS240309100001";
    }
    void sequencePart()
    {
        QFETCH(bool, forDate);
        QFETCH(QString, preset);
        QFETCH(QString, first);
        QFETCH(QString, second);
        if (!preset.isEmpty())
            setCounter("LS", march9, preset);
        m_app->clock.set(QDateTime(march9, QTime(10, 0)));
        AppContext& ctx = m_app->ctx();
        auto draw = [&] {
            return forDate ? NextSerialForDate(ctx, "LS", "2024-03-09")
                           : NextSerialToday(ctx, "LS");
        };
        QCOMPARE(draw(), first);
        QCOMPARE(draw(), second);
    }

    void counterRowPerCodeAndDay()
    {
        AppContext& ctx = m_app->ctx();
        m_app->clock.set(QDateTime(march9, QTime(23, 59)));
        QCOMPARE(NextSerialToday(ctx, "LS"), QString("LS2403090001"));
        QCOMPARE(NextSerialToday(ctx, "LS only"), QString("LS2403090002")); // second word ignored
        QCOMPARE(NextSerialToday(ctx, "SN"), QString("SN2403090001"));
        m_app->clock.set(QDateTime(march9.addDays(1), QTime(0, 0)));
        QCOMPARE(NextSerialToday(ctx, "LS"), QString("LS2403100001"));

        QSqlQuery q =
            m_app->branch().query("SELECT lshID, CurYear, CurMonth, CurDay, CurLsh FROM Sys_Maxlsh "
                                  "WHERE LshCode = 'LS' ORDER BY CurDay");
        QVERIFY(q.next());
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(q.value(0).toString()).hasMatch());
        QCOMPARE(q.value(1).toString(), QString("2024"));
        QCOMPARE(q.value(2).toString(), QString("03"));
        QCOMPARE(q.value(3).toString(), QString("09"));
        QCOMPARE(q.value(4).toString().trimmed(), QString("2"));
        QVERIFY(q.next());
        QCOMPARE(q.value(4).toString().trimmed(), QString("1"));
        QVERIFY(!q.next());
    }

    // After midnight, before the day start, bills still belong to yesterday's business day.
    void forDateContinuesYesterday()
    {
        AppContext& ctx = m_app->ctx();
        m_app->clock.set(QDateTime(march9, QTime(22, 0)));
        QCOMPARE(NextSerialToday(ctx, "KP day"), QString("KP2403090001"));
        m_app->clock.set(QDateTime(march9.addDays(1), QTime(1, 0)));
        QCOMPARE(NextSerialForDate(ctx, "KP day", "2024-03-09"), QString("KP24030900002"));
        QCOMPARE(NextSerialToday(ctx, "KP"), QString("KP2403100001"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NextSerialForDate(ctx, "KP", "09.03.2024"));
    }

    // A run of numbers drawn in one statement continues the series and leaves it at its
    // last number.
    void serialRun_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("run");
        QTest::addColumn<QString>("next");
        QTest::newRow("first of the day")
            << "" << 3 << QStringList{"LS2403090001", "LS2403090002", "LS2403090003"}
            << "LS2403090004";
        QTest::newRow("one") << "" << 1 << QStringList{"LS2403090001"} << "LS2403090002";
        QTest::newRow("past the width")
            << "9998" << 3 << QStringList{"LS2403099999", "LS24030910000", "LS24030910001"}
            << "LS24030910002";
        QTest::newRow("none") << "41" << 0 << QStringList{} << "LS2403090042";
    }
    void serialRun()
    {
        QFETCH(QString, preset);
        QFETCH(int, count);
        QFETCH(QStringList, run);
        QFETCH(QString, next);
        if (!preset.isEmpty())
            setCounter("LS", march9, preset);
        QCOMPARE(nextSerials(m_app->branch(), "LS only", march9, 4, count), run);
        QCOMPARE(nextSerial(m_app->branch(), "LS", march9, 4), next);
    }

    // Eight stations draw from one counter at once, one number or a run of them at a time:
    // no number twice, none skipped.
    void concurrentStations_data()
    {
        QTest::addColumn<bool>("runs");
        QTest::newRow("single numbers") << false;
        QTest::newRow("runs of 1 to 3") << true;
    }
    void concurrentStations()
    {
        QFETCH(bool, runs);
        constexpr int stations = 8, draws = 500;
        QList<QStringList> issued(stations);
        QElapsedTimer timer;
        timer.start();
        const QStringList errors = onStations(stations, [&](Db& db, int s) {
            for (int i = 0; i < draws; ++i) {
                if (runs)
                    issued[s] << nextSerials(db, "CC", march9, 4, 1 + (s + i) % 3);
                else
                    issued[s] << nextSerial(db, "CC", march9, 4);
            }
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));

        QSet<int> numbers;
        qsizetype total = 0;
        for (const QStringList& list : issued) {
            if (!runs)
                QCOMPARE(list.size(), draws);
            total += list.size();
            for (const QString& serial : list) {
                QVERIFY(serial.startsWith("CC240309"));
                numbers.insert(serial.mid(8).toInt());
            }
        }
        QCOMPARE(numbers.size(), total);
        for (int n = 1; n <= total; ++n)
            QVERIFY2(numbers.contains(n), qPrintable(QString::number(n)));
        qInfo("%d serials from %d stations in %lld ms", int(total), stations, timer.elapsed());
    }

    // A number drawn apart inside a caller's transaction: on PostgreSQL it stays drawn when
    // the caller rolls back (no other station waited for the caller) and goes back only
    // while it is the series' last; on SQLite it is the caller's and goes with it.
    void drawnApart_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of the day") << "" << "SN24030900001";
        QTest::newRow("after 41") << "41" << "SN24030900042";
    }
    void drawnApart()
    {
        QFETCH(QString, preset);
        QFETCH(QString, expected);
        Db& db = m_app->branch();
        if (!preset.isEmpty())
            setCounter("SN", march9, preset);
        const auto last = [&] {
            return db.scalar("SELECT CurLsh FROM Sys_Maxlsh WHERE LshCode = 'SN'").toString();
        };
        const QString before = last();
        DrawnSerial drawn;
        {
            Db::Transaction tx(db);
            drawn = nextSerialApart(db, "SN", march9, 5);
        } // rolled back
        QCOMPARE(drawn.serial, expected);
        const bool pg = db.driver() == DbDriver::Postgres;
        QCOMPARE(drawn.apart, pg);
        if (!pg) {
            QCOMPARE(last(), before);
            QVERIFY(!giveBackSerial(db, "SN", march9, drawn));
            return;
        }
        QCOMPARE(last(), expected.mid(8).remove(QRegularExpression("^0+")));
        // Another station drew after it: this one is not the last and stays a gap.
        const DrawnSerial later = nextSerialApart(db, "SN", march9, 5);
        QVERIFY(!giveBackSerial(db, "SN", march9, drawn));
        QVERIFY(giveBackSerial(db, "SN", march9, later));
        QVERIFY(giveBackSerial(db, "SN", march9, drawn));
        QCOMPARE(last(), before);
        QCOMPARE(nextSerialApart(db, "SN", march9, 5).serial, expected);
    }

    // Eight stations drawing apart and giving every other number back at once: the numbers
    // kept are never issued twice.
    void drawnApartRace()
    {
        constexpr int stations = 8, draws = 150;
        QList<QList<qlonglong>> kept(stations);
        const QStringList errors = onStations(stations, [&](Db& db, int s) {
            for (int i = 0; i < draws; ++i) {
                const DrawnSerial d = nextSerialApart(db, "GB", march9, 4);
                if (i % 2 == 0 || !giveBackSerial(db, "GB", march9, d))
                    kept[s] << d.number;
            }
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        QSet<qlonglong> numbers;
        int count = 0;
        for (const QList<qlonglong>& list : kept)
            for (qlonglong n : list) {
                QVERIFY2(!numbers.contains(n), qPrintable(QString::number(n)));
                numbers.insert(n);
                ++count;
            }
        QVERIFY(count >= stations * draws / 2);
        const qlonglong last =
            m_app->branch().scalar("SELECT CurLsh FROM Sys_Maxlsh WHERE LshCode = 'GB'").toLongLong();
        QVERIFY(last >= *std::max_element(numbers.begin(), numbers.end()));
    }
};

KORVANE_TEST_CLASS(TstSerials)
#include "tst_serials.moc"
