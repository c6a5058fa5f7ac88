// The desk's customer service over six client tables of 20,000 rows each on the head
// office: (a) the client centre opening its six lists (datasets with their grid models)
// against the same SELECTs read column by column on the raw driver; (b) one keystroke of
// the centre's search ("13" over the six loaded lists, no database) against the raw driver
// selecting the rows it keeps; (c) today's reminders' five queries through the datasets
// against the same statements on the raw driver. SQLite files by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "frontdesk/memberdesk/ClientInfoLogic.h"
#include "frontdesk/memberdesk/TodayAwokeLogic.h"

#include <QDate>
#include <QSqlRecord>
#include <memory>

using namespace korvane;
using namespace korvane::memberdesk;

namespace {

// The seed query counts from 0 to Rows - 1. The report label in main spells out 20,000 as text, so
// a change here needs the same change there.
constexpr int Rows = 20000;
// A fixed date keeps the reminder queries the same from run to run. The seeded visit and end dates
// lie in the same year, 2024.
const QDate kToday(2024, 3, 20);

// Generated rows: phones begin with 13 on every tenth, birthdays and visits spread over
// the year, one card in fifty disabled.
void seedHeadOffice(Db& ho)
{
    // The recursion adds 1 while i is below Rows - 1, so it yields 0 to 19999, which is 20,000
    // rows. In the statements below, arg() binds tighter than +, so it fills the INSERT text and
    // leaves this finished prefix alone.
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                          .arg(Rows - 1);
    // Starting at 100000 keeps the ids six digits wide: i = 0 gives 100000 and i = 19999 gives
    // 119999. The inserts put a letter prefix before it, so no generated code begins with 13.
    const QString id = QStringLiteral("CAST(100000 + i AS VARCHAR(12))");
    // Row 10 gets 13700000010 and row 11 gets 05700000011, so 2,000 rows of each table match the
    // search text. The blank after each SQL modulo sign also keeps arg() from reading it as a
    // placeholder.
    const QString phone = QStringLiteral("CASE WHEN i % 10 = 0 THEN '13' ELSE '05' END || CAST(700000000 + i AS VARCHAR(12))");
    // Adding 101 and cutting off the first digit pads month and day to two digits: i = 5 gives
    // 106, then 06, and the whole date is 1965-06-06. Days stop at 28, so each date exists in its
    // month.
    const QString birthday = QStringLiteral("'19' || CAST(60 + i % 40 AS VARCHAR(4)) || '-' || "
                                            "SUBSTR(CAST(101 + i % 12 AS VARCHAR(4)), 2, 2) || '-' || "
                                            "SUBSTR(CAST(101 + i % 28 AS VARCHAR(4)), 2, 2)");
    // The same padding as for birthdays, with a fixed year: i = 5 gives 2024-06-06.
    const QString day = QStringLiteral("'2024-' || SUBSTR(CAST(101 + i % 12 AS VARCHAR(4)), 2, 2) || '-' || "
                                       "SUBSTR(CAST(101 + i % 28 AS VARCHAR(4)), 2, 2)");
    // Multiples of 50 are also multiples of 10, so the 400 rows marked 'y' in a table are among
    // its 2,000 rows whose phone begins with 13.
    const QString state = QStringLiteral("CASE WHEN i % 50 = 0 THEN 'y' ELSE 'n' END");
    Db::Transaction tx(ho);
    // Placeholder %4 stands twice, so PrvRealDate and EndDate of a row hold the same day.
    ho.exec(n + QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, CardTypeName, MemberName, Sex, Phone, "
                               "HomePhone, Birthday, SumMoney, JiFen, XFSumMoney, PrvRealDate, EndDate, CreateDate, "
                               "isBlankOut, HotelID) SELECT 'M' || %1, 'F' || %1, '金卡', '会员' || %1, '女', %2, '', "
                               "%3, i % 900, i % 700, i % 5000, %4, %4, '2023-01-01', %5, 'H' FROM n")
                .arg(id, phone, birthday, day, state));
    // Both card tables take the same columns and values, so one statement serves them and only the
    // table name, %6, changes.
    for (const char* table : {"HY_JFAgioCardDetail", "HY_JiCiCardDetail"})
        ho.exec(n + QStringLiteral("INSERT INTO %6 (CardCode, CardName, CardTypeName, ClientName, Sex, Phone, "
                                   "HomePhone, Birthday, JiFen, XFSumMoney, PrvRealDate, EndDate, CreateDate, "
                                   "isBlankOut, HotelID) SELECT 'C' || %1, 'K' || %1, '次卡', '客户' || %1, '男', "
                                   "%2, '', %3, i % 700, i % 5000, %4, %4, '2023-01-01', %5, 'H' FROM n")
                        .arg(id, phone, birthday, day, state, QLatin1String(table)));
    ho.exec(n + QStringLiteral("INSERT INTO HY_QianYueKF (WldwID, UnitName, Phone, LimitMoney, GuazhangMoney, "
                               "CreateDate, HotelID) SELECT 'G' || %1, '单位' || %1, %2, 5000, i % 3000, "
                               "'2023-01-01', 'H' FROM n")
                .arg(id, phone));
    // The generated number goes into Mobile and Phone stays empty, so of the columns written here
    // Mobile alone can match the prefix 13. The calling cards below follow the same pattern.
    ho.exec(n + QStringLiteral("INSERT INTO HY_ClientService (ClientServiceID, ClientName, Mobile, Phone) "
                               "SELECT 'CS' || %1, '顾客' || %1, %2, '' FROM n")
                .arg(id, phone));
    ho.exec(n + QStringLiteral("INSERT INTO HY_CallingCard (CardCode, Name, Mobile, Phone, Fax) "
                               "SELECT 'MP' || %1, '名片' || %1, %2, '', '' FROM n")
                .arg(id, phone));
    tx.commit();
    // Run after the commit, so the planner's statistics describe the loaded rows for the dataset
    // runs and the raw runs alike.
    ho.exec(QStringLiteral("ANALYZE"));
}

// Pairs each dataset with the grid model built on its address. Index i means the same tab in
// lists, models and CentreTabs(), so the fixed 6 must agree with the number of tabs: the raw
// benchmarks loop over whatever CentreTabs() returns.
struct Centre {
    Dataset lists[6];
    // Declared after lists because members are destroyed in reverse order: the models go first,
    // while the datasets they point to still exist.
    std::unique_ptr<DatasetModel> models[6];
    Centre()
    {
        for (int i = 0; i < 6; ++i)
            models[i] = std::make_unique<DatasetModel>(&lists[i]);
    }
};

// Every row read column by column, as a grid would show them.
int readAll(QSqlQuery& q)
{
    int rows = 0;
    // The column count is taken once before the loop, so building the record does not add to the
    // cost of each row.
    const int columns = q.record().count();
    while (q.next()) {
        // Without DoNotOptimize the compiler could treat the fetched values as unused.
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    // Releases the result set but keeps the statement prepared, so the next iteration can execute
    // the same query again.
    q.finish();
    return rows;
}

// Connecting and building the models happen before the timed loop. The models stay attached while
// the same six datasets are opened again and again, so whatever work an open causes in them is
// part of the time.
void BM_CentreOpen(benchmark::State& state)
{
    try {
        Db ho;
        ho.open(benchDatabase().headOffice);
        Centre centre;
        for (auto _ : state) {
            for (int i = 0; i < 6; ++i)
                OpenCentreList(ho, centre.lists[i], CentreTabs()[i]);
            benchmark::DoNotOptimize(centre.models[5]->rowCount());
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Preparing is done once, before timing; an iteration pays for executing and reading.
void BM_CentreOpenRaw(benchmark::State& state)
{
    try {
        Db ho;
        ho.open(benchDatabase().headOffice);
        QList<std::shared_ptr<QSqlQuery>> queries;
        for (const CentreTab& tab : CentreTabs()) {
            auto q = std::make_shared<QSqlQuery>(ho.handle());
            // Forward-only mode has to be set before the query is prepared and run. It spares the
            // driver from caching rows that are read just once.
            q->setForwardOnly(true);
            if (!q->prepare(CentreListSql(tab)))
                throw DbError(q->lastError().text());
            queries << q;
        }
        for (auto _ : state) {
            int rows = 0;
            for (auto& q : queries) {
                if (!q->exec())
                    throw DbError(q->lastError().text());
                rows += readAll(*q);
            }
            benchmark::DoNotOptimize(rows);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// One keystroke: the six lists filtered by "13" and their views rebuilt.
void BM_CentreKeystroke(benchmark::State& state)
{
    try {
        Db ho;
        ho.open(benchDatabase().headOffice);
        Centre centre;
        // Loading stays outside the timed loop, so the measured part works on rows already in
        // memory.
        for (int i = 0; i < 6; ++i)
            OpenCentreList(ho, centre.lists[i], CentreTabs()[i]);
        const QString text = QStringLiteral("13");
        for (auto _ : state) {
            int shown = 0;
            for (int i = 0; i < 6; ++i) {
                // A new search object is built per list and iteration, so its construction counts
                // as part of the keystroke. The filter captures the shared pointer by value, which
                // keeps the search alive for as long as the model holds the filter.
                auto search = std::make_shared<PrefixSearch>(centre.lists[i], CentreTabs()[i].search);
                centre.models[i]->setRowFilter([search, text](int row) { return search->keeps(row, text); });
                // Asking for the row count after setting the filter makes the filtered view's size
                // part of the measured work.
                shown += centre.models[i]->rowCount();
            }
            benchmark::DoNotOptimize(shown);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The rows the keystroke keeps, selected by the database itself.
void BM_CentreKeystrokeRaw(benchmark::State& state)
{
    try {
        Db ho;
        ho.open(benchDatabase().headOffice);
        QList<std::shared_ptr<QSqlQuery>> queries;
        for (const CentreTab& tab : CentreTabs()) {
            QStringList conditions;
            for (const QString& c : tab.search)
                conditions << c + QStringLiteral(" LIKE '13%'");
            QString sql = CentreListSql(tab);
            // The condition goes in front of the sort clause: columns a and b give WHERE a LIKE
            // '13%' OR b LIKE '13%' ORDER BY and so on. This relies on CentreListSql returning a
            // statement that has an ORDER BY and no WHERE of its own.
            sql.insert(sql.indexOf(QStringLiteral(" ORDER BY")), QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" OR ")));
            auto q = std::make_shared<QSqlQuery>(ho.handle());
            q->setForwardOnly(true);
            if (!q->prepare(sql))
                throw DbError(q->lastError().text());
            queries << q;
        }
        for (auto _ : state) {
            int rows = 0;
            for (auto& q : queries) {
                if (!q->exec())
                    throw DbError(q->lastError().text());
                rows += readAll(*q);
            }
            benchmark::DoNotOptimize(rows);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Both reminder benchmarks take their limits from here, so they ask for the same rows. With the
// member seed, SumMoney is i % 900 and JiFen is i % 700: about one row in nine lies below 100, and
// one in fourteen reaches 650.
AwokeSettings reminderSettings()
{
    AwokeSettings s;
    s.moneyLimit = Money::fromInt(100);
    s.lostDays = 60;
    s.expiryDays = 30;
    s.pointsLimit = Money::fromInt(650);
    return s;
}

void BM_Reminders(benchmark::State& state)
{
    try {
        Db ho;
        ho.open(benchDatabase().headOffice);
        TodayAwokeLogic logic(ho);
        const AwokeSettings s = reminderSettings();
        // The five datasets outlive the iterations, so each pass reopens them instead of building
        // new ones.
        Dataset lists[5];
        for (auto _ : state) {
            logic.openBirthdays(lists[0], kToday);
            logic.openLowBalances(lists[1], s);
            logic.openLost(lists[2], kToday, s);
            logic.openExpiring(lists[3], kToday, s);
            logic.openPoints(lists[4], s);
            benchmark::DoNotOptimize(lists[4].rowCount());
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_RemindersRaw(benchmark::State& state)
{
    try {
        Db ho;
        ho.open(benchDatabase().headOffice);
        const AwokeSettings s = reminderSettings();
        // These are the five queries behind the opens in BM_Reminders, with the same date and
        // settings. A reminder added to one benchmark has to be added to the other, or the ratio
        // compares different work.
        const AwokeQuery all[] = {BirthdayQuery(kToday), LowBalanceQuery(s), LostQuery(kToday, s),
                                  ExpiryQuery(kToday, s), PointsQuery(s)};
        QList<std::shared_ptr<QSqlQuery>> queries;
        for (const AwokeQuery& a : all) {
            auto q = std::make_shared<QSqlQuery>(ho.handle());
            q->setForwardOnly(true);
            if (!q->prepare(a.sql))
                throw DbError(q->lastError().text());
            // The parameter keys carry no colon, so it is added here to form the placeholder name.
            // Values are bound once and stay bound through the repeated executions below.
            for (auto it = a.params.cbegin(); it != a.params.cend(); ++it)
                q->bindValue(u':' + it.key(), it.value());
            queries << q;
        }
        for (auto _ : state) {
            int rows = 0;
            for (auto& q : queries) {
                if (!q->exec())
                    throw DbError(q->lastError().text());
                rows += readAll(*q);
            }
            benchmark::DoNotOptimize(rows);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Wall-clock time is used because a PostgreSQL server works in its own process, whose CPU time
// would not show up here. The macro ends in a benchmark pointer, so each registration can chain
// its own iteration count.
#define CS_BENCH(f) BENCHMARK(f)->Repetitions(BenchRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond)
CS_BENCH(BM_CentreOpenRaw)->Iterations(5);
CS_BENCH(BM_CentreOpen)->Iterations(5);
CS_BENCH(BM_CentreKeystrokeRaw)->Iterations(10);
CS_BENCH(BM_CentreKeystroke)->Iterations(10);
CS_BENCH(BM_RemindersRaw)->Iterations(10);
CS_BENCH(BM_Reminders)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    BenchDatabase::Options options{QStringLiteral("kvbenchcs"), true, {}};
    options.withHeadOffice = true;
    options.seedHeadOffice = seedHeadOffice;
    // The callback pairs benchmarks by name, so the strings must follow any renaming of the
    // functions above.
    return runBenchmarks(argc, argv, "bench_customerservice", options, [](const RatioReporter& r) {
        r.printSpread("client centre opening six lists of 20,000 rows", "BM_CentreOpen", "BM_CentreOpenRaw",
                      "the same SELECTs on the raw driver", "at most 2x");
        r.printSpread("one keystroke of the centre's search", "BM_CentreKeystroke", "BM_CentreKeystrokeRaw",
                      "the rows it keeps selected on the raw driver", "at most 2x, under 50 ms");
        r.printSpread("today's reminders' five lists", "BM_Reminders", "BM_RemindersRaw",
                      "the same statements on the raw driver", "at most 2x");
    });
}
