/*
 * Checks the monthly depreciation run on cards that each test adds itself: the amount per card,
 * the log row it leaves, and the cases in which it must change nothing. Most tests call
 * AccrueMonthlyDepreciation directly with a database, a moment and an operator, then read
 * ZC_CardDetail and ZC_ZheJiuLog back. Its result is true when the month was run and false when it
 * was already accrued. Two tests race stations against each other on the same cards, and the last
 * one reaches the run through the menu's factory and the results window.
 */
#include "AssetTestHelp.h"
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/finance/assets/AssetBillWindows.h"
#include "backoffice/finance/assets/AssetsLogic.h"
#include "backoffice/finance/assets/Depreciation.h"
#include "db/Money.h"

#include <QTest>

using namespace korvane;

// The monthly run over real cards: the amounts, once a month, all or nothing.
class TstDepreciation : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Passed to the run as its moment and also set as the application's clock, so direct calls and
    // windows work in the same month, 2024-03.
    const QDateTime march = QDateTime(QDate(2024, 3, 10), QTime(12, 0));

    Db& db() { return app->branch(); }
    QString value(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }
    // Amounts are compared as Money, so the column's number format and trailing zeros do not
    // matter.
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p));
    }
    // A query without a result also reads as 0.
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

private Q_SLOTS:
    // No demo venue is loaded here. The cards a test adds are the ones its queries find, which is
    // why many of them have no WHERE.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->clock.set(march);
    }
    void cleanup() { app.reset(); }

    // Basis "1" takes the residual rate off the net value and spreads the rest over the months
    // left: 10000 × 0.95 / (60 - 10) = 190.00. Taking it off the cost would give (11400 - 2000) /
    // 50 = 188.00. Basis "0" is cost times monthly rate and ignores what has been depreciated so
    // far. An empty amount means that no log row is expected.
    void oneCard_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("lj");
        QTest::addColumn<double>("monthlyRate");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("used");
        QTest::addColumn<bool>("accrued");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("newLj");
        QTest::addColumn<QString>("newNet");
        // Residual rate 0.05 throughout.
        QTest::newRow("net value over the months left")
            << "1" << 12000.0 << 2000.0 << 0.0 << 60 << 10 << true << "190.00"
            << "2190.00"
            << "9810.00";
        // 12000 × 0.95 / 60 = 190.00, so the net value falls to 11810.00.
        QTest::newRow("cost over the expected months")
            << "0" << 12000.0 << 0.0 << 0.95 / 60 << 60 << 0 << true << "190.00"
            << "190.00"
            << "11810.00";
        // An amount of 0 still counts as a month: the card is logged and its months used go up by
        // one.
        QTest::newRow("monthly rate 0") << "0" << 12000.0 << 0.0 << 0.0 << 60 << 0 << true << "0.00"
                                        << "0.00"
                                        << "12000.00";
        // All that the rate allows goes at once: 1000 × 0.95 / 1 = 950.00, and 50.00 stays on the
        // card.
        QTest::newRow("one month left")
            << "1" << 12000.0 << 11000.0 << 0.0 << 60 << 59 << true << "950.00"
            << "11950.00"
            << "50.00";
        QTest::newRow("empty basis is net value")
            << "" << 12000.0 << 2000.0 << 0.0 << 60 << 10 << true << "190.00"
            << "2190.00"
            << "9810.00";
        // 60 of 60 months are used, so the card is passed over: no log row, and the counter stays
        // at 60.
        QTest::newRow("expected months reached")
            << "0" << 12000.0 << 11400.0 << 0.95 / 60 << 60 << 60 << false << ""
            << "11400.00"
            << "600.00";
        QTest::newRow("no month left")
            << "1" << 12000.0 << 11400.0 << 0.0 << 60 << 60 << false << ""
            << "11400.00"
            << "600.00";
        // With 0 expected months there are 0 left to divide by, so the card is passed over.
        QTest::newRow("no expected months") << "1" << 12000.0 << 0.0 << 0.0 << 0 << 0 << false << ""
                                            << "0.00"
                                            << "12000.00";
        // Unlike the row above, this card is accrued, with an amount of 0.00.
        QTest::newRow("cost 0") << "0" << 0.0 << 0.0 << 0.95 / 60 << 60 << 0 << true << "0.00"
                                << "0.00"
                                << "0.00";
        // No rounding before the value is stored: the month's 4000/3 keeps four decimals.
        QTest::newRow("a third") << "0" << 4000.0 << 0.0 << 1.0 / 3 << 60 << 0 << true
                                 << "1333.3333"
                                 << "1333.3333"
                                 << "2666.6667";
    }
    void oneCard()
    {
        QFETCH(QString, mode);
        QFETCH(double, cost);
        QFETCH(double, lj);
        QFETCH(double, monthlyRate);
        QFETCH(int, months);
        QFETCH(int, used);
        QFETCH(bool, accrued);
        QFETCH(QString, amount);
        QFETCH(QString, newLj);
        QFETCH(QString, newNet);
        test::CardRow c{"A01"};
        c.mode = mode;
        c.cost = cost;
        c.lj = lj;
        // Derived from the two inputs, so every row starts with net value equal to cost less
        // depreciation.
        c.net = cost - lj;
        c.residualRate = 0.05;
        c.monthlyRate = monthlyRate;
        c.months = months;
        c.used = used;
        test::addCard(db(), c);
        // This card has a cost and a monthly rate that would give 5000 × 0.01 = 50, so a run that
        // overlooked its method would show.
        test::addCard(db(), {"A02", "不计提折旧", "0", 5000, 0, 5000, 0.05, 0.01, 60, 0});

        // True is expected in every row, also where the card is passed over: the result speaks for
        // the month, not for one card.
        QVERIFY(AccrueMonthlyDepreciation(db(), march, "王会计"));

        QCOMPARE(money("SELECT ZcLjZj FROM ZC_CardDetail WHERE ZcCode = 'A01'"),
                 Money::fromString(newLj));
        QCOMPARE(money("SELECT ZcJz FROM ZC_CardDetail WHERE ZcCode = 'A01'"),
                 Money::fromString(newNet));
        QCOMPARE(value("SELECT UseMonth FROM ZC_CardDetail WHERE ZcCode = 'A01'").toInt(),
                 used + (accrued ? 1 : 0));
        QCOMPARE(count("SELECT COUNT(*) FROM ZC_ZheJiuLog WHERE ZcCode = 'A01'"), accrued ? 1 : 0);
        // A02 must not be logged, so A01's row is the only one and the queries need no card code.
        if (accrued) {
            QCOMPARE(money("SELECT ZJMoney FROM ZC_ZheJiuLog"), Money::fromString(amount));
            QSqlQuery q = db().query("SELECT ZJMonth, CreateDate, Operator, DepartmentName,"
                                     " ZJKeMuName FROM ZC_ZheJiuLog");
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString("2024-03"));
            QCOMPARE(q.value(1).toString(), QString("2024-03-10"));
            QCOMPARE(q.value(2).toString(), QString("王会计"));
            QCOMPARE(q.value(3).toString(), QString("财务部"));
            QCOMPARE(q.value(4).toString(), QString("累计折旧"));
        }
        // A card without a method is left alone.
        QCOMPARE(value("SELECT UseMonth FROM ZC_CardDetail WHERE ZcCode = 'A02'"), QString("0"));
    }

    // The second run of a month changes nothing; the next month is a month of its own,
    // and the boundary follows the clock (ten past midnight on the first).
    void secondRunInMonth()
    {
        test::addCard(db(), {"A01", "平均年限法", "0", 12000, 0, 12000, 0.05, 0.95 / 60, 60, 0});
        QVERIFY(AccrueMonthlyDepreciation(db(), march, "王会计"));
        // Five days later is still March, so the call returns false and the amount stays at
        // 190.00.
        QVERIFY(!AccrueMonthlyDepreciation(db(), march.addDays(5), "王会计"));
        QCOMPARE(money("SELECT ZcLjZj FROM ZC_CardDetail").toString(), QString("190.00"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZC_ZheJiuLog"), 1);
        QVERIFY(
            AccrueMonthlyDepreciation(db(), QDateTime(QDate(2024, 4, 1), QTime(0, 10)), "王会计"));
        // Two months at 190.00 each. On the cost basis the second amount equals the first.
        QCOMPARE(money("SELECT ZcLjZj FROM ZC_CardDetail").toString(), QString("380.00"));
        QCOMPARE(value("SELECT MAX(ZJMonth) FROM ZC_ZheJiuLog"), QString("2024-04"));
    }

    // No card has a method: every run of the month succeeds and writes nothing.
    void monthWithoutMethod()
    {
        test::addCard(db(), {"A01", "不计提折旧", "0", 12000, 0, 12000, 0.05, 0.95 / 60, 60, 0});
        QVERIFY(AccrueMonthlyDepreciation(db(), march, "王会计"));
        // True again, unlike in secondRunInMonth: a run that logs nothing leaves the month open.
        QVERIFY(AccrueMonthlyDepreciation(db(), march, "王会计"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZC_ZheJiuLog"), 0);
        QCOMPARE(value("SELECT UseMonth FROM ZC_CardDetail"), QString("0"));
    }

    // A failure at the second card leaves the first unaccrued as well, and the month open.
    void failureHalfWay()
    {
        for (const char* code : {"A01", "A02", "A03"})
            test::addCard(db(), {code, "平均年限法", "0", 12000, 0, 12000, 0.05, 0.95 / 60, 60, 0});
        {
            // Makes the log insert for A02 fail for as long as this object lives. The block ends
            // its effect, so the run below can succeed.
            test::FailingStatement fail(db(), "INSERT", "ZC_ZheJiuLog", "A02");
            QVERIFY_THROWS_EXCEPTION(DbError, AccrueMonthlyDepreciation(db(), march, "王会计"));
            QCOMPARE(count("SELECT COUNT(*) FROM ZC_ZheJiuLog"), 0);
            // Either column would betray a card that was updated before the failure and not rolled
            // back.
            QCOMPARE(count("SELECT COUNT(*) FROM ZC_CardDetail WHERE UseMonth <> 0 OR ZcLjZj <> 0"),
                     0);
        }
        QVERIFY(AccrueMonthlyDepreciation(db(), march, "王会计"));
        // All three are accrued now, each by exactly one month, so nothing of the failed attempt
        // was counted.
        QCOMPARE(count("SELECT COUNT(*) FROM ZC_ZheJiuLog"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM ZC_CardDetail WHERE UseMonth = 1"), 3);
    }

    // Two stations run the same month at the same moment: one accrues it, the other is
    // told it was accrued, and every card moves by one month.
    void twoStationsOneMonth()
    {
        // Codes run from A01 to A06, odd ones on the cost basis and even ones on the net value.
        // With 120 expected months, ten rounds cannot use up a card.
        for (int i = 1; i <= 6; ++i)
            test::addCard(db(),
                          {QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')), "平均年限法",
                           i % 2 ? "0" : "1", 12000, 0, 12000, 0.05, 0.95 / 60, 120, 0});
        const int rounds = 10;
        // Each round has a month of its own, from March to December 2024, so one round's log does
        // not decide the next.
        const auto monthOf = [&](int round) { return march.addMonths(round); };
        const QList<QStringList> results =
            test::Race(app->databases().branch(), 2).run(rounds, [&](Db& station, int, int round) {
                return AccrueMonthlyDepreciation(station, monthOf(round), "王会计")
                           ? QStringLiteral("accrued")
                           : QStringLiteral("already");
            });
        for (QStringList round : results) {
            // Which station wins is not fixed, so the pair is sorted before it is compared. Two
            // "accrued" or two "already" would fail.
            round.sort();
            QCOMPARE(round, (QStringList{"accrued", "already"}));
        }
        // Ten rounds must leave exactly 10 on each card and 60 log rows; a month accrued twice
        // would push both higher.
        QCOMPARE(count("SELECT COUNT(*) FROM ZC_CardDetail WHERE UseMonth = 10"), 6);
        QCOMPARE(count("SELECT COUNT(*) FROM ZC_ZheJiuLog"), 6 * rounds);
        QCOMPARE(count("SELECT COUNT(DISTINCT ZJMonth) FROM ZC_ZheJiuLog"), rounds);
    }

    // A change bill saved while another station runs the month: whichever comes second
    // works from what the first wrote, so the card's net value stays cost less depreciation.
    void changeWhileAccruing()
    {
        // The net value basis makes the amount depend on what the other station wrote. 1000 months
        // keep the card far from its end through all 20 rounds.
        test::addCard(db(), {"A01", "平均年限法", "1", 12000, 0, 12000, 0.05, 0, 1000, 0});
        const int rounds = 20;
        // The check between rounds: net value equals cost less depreciation, and the card has
        // moved one month per round, so neither station overwrote the other's work.
        const auto after = [&](int round) {
            QSqlQuery q = db().query("SELECT ZcRzYz, ZcLjZj, ZcJz, UseMonth FROM ZC_CardDetail");
            QVERIFY(q.next());
            QCOMPARE(Money::fromVariant(q.value(2)),
                     Money::fromVariant(q.value(0)) - Money::fromVariant(q.value(1)));
            QCOMPARE(q.value(3).toInt(), round + 1);
        };
        const QList<QStringList> results =
            test::Race(app->databases().branch(), 2)
                .run(
                    rounds,
                    [&](Db& station, int s, int round) {
                        // Station 0 accrues the month while the other one saves a change bill for
                        // the same card.
                        if (s == 0)
                            return AccrueMonthlyDepreciation(station, march.addMonths(round),
                                                             "王会计")
                                       ? QStringLiteral("accrued")
                                       : QStringLiteral("already");
                        // The bill and its logic are made anew on the station's own connection, so
                        // the two sides share nothing but the database.
                        Dataset bill;
                        AssetBills logic(station, bill);
                        logic.appendChange("001", "王会计", march.date().addDays(round));
                        logic.pickAsset("A01", "资产A01", Money(), Money());
                        bill.setValue("ChangeType", "原值变动");
                        // The cost rises by 100 a round, from 12000 to 13900, so an outdated cost
                        // on the card would break the net value.
                        bill.setValue("NowZcYz", Money::fromInt(12000 + 100 * round).toSqlValue());
                        bill.setValue("Memo", "重估");
                        return logic.saveChange() == AssetBills::ChangeResult::Saved
                                   ? QStringLiteral("changed")
                                   : QStringLiteral("refused");
                    },
                    {}, after);
        // Both must succeed in every round: waiting for the other is fine, being refused or told
        // "already" is not.
        QCOMPARE(test::Race::count(results, "accrued"), rounds);
        QCOMPARE(test::Race::count(results, "changed"), rounds);
    }

    // The back office's "计提折旧" is the registered run with its two messages; opening the
    // results window first accrues the month too.
    void menuEntryAndResultsWindow()
    {
        // The same figures as the first row of oneCard, so 190.00 is expected again.
        test::addCard(db(), {"A01", "平均年限法", "1", 12000, 2000, 10000, 0.05, 0, 60, 10});
        WindowRegistry registry;
        registerBackofficeWindows(registry);
        const WindowFactory run = registry.lookup("AccrueMonthlyDepreciation");
        QVERIFY(run);
        {
            // Opening the window is enough to accrue March: the card is logged once, and its
            // department has one row of sums.
            TFrmZc_ZcZheJiu w(app->ctx());
            w.show();
            QCOMPARE(w.qryZheJiu.rowCount(), 1);
            QCOMPARE(w.qryZheJiu.money("ZJMoney").toString(), QString("190.00"));
            QCOMPARE(w.qryBmZheJiu.rowCount(), 1);
            QCOMPARE(w.qryBmZheJiu.text("DepartmentName"), QString("财务部"));
        }
        // The factory does the run and returns no window, so callers have to accept nullptr.
        QCOMPARE(run(app->ctx(), nullptr), nullptr);
        // The whole list is compared, which also shows that the results window accrued without a
        // message.
        QCOMPARE(app->prompt.texts(), QStringList{"本期已经计提折旧!"});
        // The run takes its month from the application's clock, so moving that on opens a new one.
        app->clock.set(march.addMonths(1));
        run(app->ctx(), nullptr);
        QCOMPARE(app->prompt.last(), QString("本期计提折旧成功!"));
        // 10 months at the start, one from the window and one from the menu; the refused run added
        // none.
        QCOMPARE(value("SELECT UseMonth FROM ZC_CardDetail"), QString("12"));
    }
};

// As the class is declared in this .cpp, its moc output has to follow the declaration.
KORVANE_TEST_CLASS(TstDepreciation)
#include "tst_depreciation.moc"
