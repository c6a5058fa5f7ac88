/*
 * Checks two helpers behind printed tickets: padding text to a column width, and drawing the next
 * ticket code of a day. The padding checks are a plain table of inputs and results. The code
 * checks run against a fresh test application each time, with its clock set to 14 December 2026.
 * They seed or read rows of Sys_Maxlsh directly, draw codes through NextTicketCode, and compare
 * both the code and the stored counter. The last check draws from several stations at once.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "services/BusinessDate.h"
#include "ticketdesk/tickets/TicketTexts.h"

#include <QSet>
#include <QTest>

using namespace korvane;

// Fixed-width columns of printed tickets, counted in printer cells.
class TstPadText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected strings count a Chinese character as two cells and an ASCII one as one. "A票1"
    // fills 1 + 2 + 1 = 4 cells, so width 6 adds two spaces, although the string has only three
    // characters.
    void pad_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("padded");
        QTest::newRow("ascii left") << "ab" << 5 << true << "ab   ";
        QTest::newRow("ascii right") << "ab" << 5 << false << "   ab";
        QTest::newRow("one Chinese character at 4") << "票" << 4 << true << "票  ";
        QTest::newRow("Chinese right") << "门票" << 6 << false << "  门票";
        QTest::newRow("mixed") << "A票1" << 6 << true << "A票1  ";
        QTest::newRow("exact width") << "成人票" << 6 << true << "成人票";
        // Four characters take 8 cells, more than the 5 asked for. The text must come back whole,
        // so a caller can get a result wider than its column.
        QTest::newRow("longer is not cut") << "成人门票" << 5 << false << "成人门票";
        QTest::newRow("empty") << "" << 3 << false << "   ";
        QTest::newRow("no width") << "ab" << 0 << true << "ab";
    }
    void pad()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, left);
        QFETCH(QString, padded);
        QCOMPARE(PadText(text, width, left ? PadSide::Left : PadSide::Right), padded);
    }
};

// The daily codes of barcode tickets.
class TstNextTicketCode : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    const QDate day{2026, 12, 14};

    // Stores the last number already drawn, so the next draw gives last + 1. The date parts are
    // zero-padded text and must match the form counter() looks up. The row id comes from the code
    // alone, so seeding one code for two days would repeat the same lshID.
    void setCounter(const QString& code, const QDate& d, qlonglong last)
    {
        app->branch().exec(
            QStringLiteral("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay,"
                           " CurLsh) VALUES (:k, :c, :y, :m, :d, :n)"),
            {{QStringLiteral("k"), QStringLiteral("K") + code},
             {QStringLiteral("c"), code},
             {QStringLiteral("y"), d.toString(QStringLiteral("yyyy"))},
             {QStringLiteral("m"), d.toString(QStringLiteral("MM"))},
             {QStringLiteral("d"), d.toString(QStringLiteral("dd"))},
             {QStringLiteral("n"), QString::number(last)}});
    }
    // Gives the stored number as text, and an empty string when that code has no row for the day.
    QString counter(const QString& code, const QDate& d)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT CurLsh FROM Sys_Maxlsh WHERE LshCode = :c AND"
                                   " CurYear = :y AND CurMonth = :m AND CurDay = :d"),
                    {{QStringLiteral("c"), code},
                     {QStringLiteral("y"), d.toString(QStringLiteral("yyyy"))},
                     {QStringLiteral("m"), d.toString(QStringLiteral("MM"))},
                     {QStringLiteral("d"), d.toString(QStringLiteral("dd"))}})
            .toString();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no counter
    // carries over from one row of widths() to the next.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->ctx().setModuleCode(QStringLiteral("JSF"));
        app->start();
        app->clock.set(QDateTime(day, QTime(14, 5)));
    }
    void cleanup() { app.reset(); }

    // Starts with no counter row: the first draw must create it at 1, and the second must update
    // that same row to 2.
    void firstCodeOfTheDay()
    {
        QCOMPARE(NextTicketCode(app->ctx(), QStringLiteral("MP")), QStringLiteral("261214000001"));
        QCOMPARE(counter(QStringLiteral("MP"), day), QStringLiteral("1"));
        QCOMPARE(NextTicketCode(app->ctx(), QStringLiteral("MP")), QStringLiteral("261214000002"));
        QCOMPARE(counter(QStringLiteral("MP"), day), QStringLiteral("2"));
    }

    // Six digits as long as they last; past them the number grows wider and never leaves
    // the bare date or an earlier code.
    void widths_data()
    {
        QTest::addColumn<qlonglong>("number");
        QTest::addColumn<QString>("code");
        QTest::newRow("9") << 9LL << "261214000009";
        QTest::newRow("10") << 10LL << "261214000010";
        QTest::newRow("99") << 99LL << "261214000099";
        QTest::newRow("100") << 100LL << "261214000100";
        QTest::newRow("9999") << 9999LL << "261214009999";
        QTest::newRow("10000") << 10000LL << "261214010000";
        QTest::newRow("99999") << 99999LL << "261214099999";
        QTest::newRow("100000") << 100000LL << "261214100000";
        // The seventh digit makes the code 13 characters long instead of wrapping to 000000 or
        // dropping a digit.
        QTest::newRow("1000000") << 1000000LL << "2612141000000";
    }
    void widths()
    {
        QFETCH(qlonglong, number);
        QFETCH(QString, code);
        // The draw adds one, so the row for 10 seeds 9 and expects the code ending in 000010.
        setCounter(QStringLiteral("MP"), day, number - 1);
        QCOMPARE(NextTicketCode(app->ctx(), QStringLiteral("MP")), code);
    }

    void countersCountApart()
    {
        // Drawing for XX between the seed and the MP draw shows that neither code moves the other:
        // MP still goes from 36 to 37.
        setCounter(QStringLiteral("MP"), day, 36);
        QCOMPARE(NextTicketCode(app->ctx(), QStringLiteral("XX")), QStringLiteral("261214000001"));
        QCOMPARE(NextTicketCode(app->ctx(), QStringLiteral("MP")), QStringLiteral("261214000037"));
        QCOMPARE(NextTicketCode(app->ctx(), QStringLiteral("XX")), QStringLiteral("261214000002"));
        // Yesterday's counter is not today's.
        setCounter(QStringLiteral("YY"), day.addDays(-1), 500);
        QCOMPARE(NextTicketCode(app->ctx(), QStringLiteral("YY")), QStringLiteral("261214000001"));
        QCOMPARE(counter(QStringLiteral("YY"), day.addDays(-1)), QStringLiteral("500"));
    }

    // After midnight and before the day starts, the code already has the new date while
    // the sale's business date is still yesterday.
    void calendarDayBeforeTheDayStarts()
    {
        app->clock.set(QDateTime(day, QTime(0, 30)));
        // With the day starting at 06:00, 00:30 on the 14th still belongs to business day the
        // 13th, yet the code begins with 261214.
        QCOMPARE(BusinessDay(app->clock.now(), QStringLiteral("06:00")), day.addDays(-1));
        QCOMPARE(NextTicketCode(app->ctx(), QStringLiteral("MP")), QStringLiteral("261214000001"));
        // An empty result shows that no counter row was written under the business date.
        QCOMPARE(counter(QStringLiteral("MP"), day.addDays(-1)), QString());
    }

    // Eight stations drawing at the same moments get every number once, none skipped.
    void stationsNeverShareACode()
    {
        // 8 stations times 500 rounds make 4000 draws. That stays below a million, so each code
        // keeps its 12 characters. No row is seeded, so creating the counter is part of the race
        // too.
        constexpr int stations = 8, rounds = 500;
        const QList<QStringList> results =
            test::Race(app->databases().branch(), stations)
                .run(rounds, [&](Db& db, int, int) {
                    return NextTicketCode(db, QStringLiteral("MP"), day);
                });
        QSet<qlonglong> numbers;
        int drawn = 0;
        for (const QStringList& round : results)
            for (const QString& code : round) {
                QVERIFY2(code.startsWith(u"261214") && code.size() == 12, qPrintable(code));
                // Skips the six date characters, leaving the running number. The set drops repeats
                // while drawn counts each code, so a shared number would leave the set smaller.
                numbers.insert(code.mid(6).toLongLong());
                ++drawn;
            }
        QCOMPARE(drawn, stations * rounds);
        QCOMPARE(numbers.size(), stations * rounds);
        // With exactly 4000 distinct numbers, finding each of 1 to 4000 proves there is no gap and
        // nothing outside that range.
        for (qlonglong n = 1; n <= stations * rounds; ++n)
            QVERIFY2(numbers.contains(n), qPrintable(QString::number(n)));
    }
};

// The moc file is included at the end because the Q_OBJECT classes are declared in this source
// file, and the generated code needs their full definitions.
KORVANE_TEST_CLASS(TstPadText)
KORVANE_TEST_CLASS(TstNextTicketCode)
#include "tst_tickettexts.moc"
