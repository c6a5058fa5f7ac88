/*
 * Gives benchmark programs a database of their own, counts the SQL statements of an operation and
 * reports its time as a multiple of a cheaper floor benchmark. runBenchmarks builds the database,
 * publishes it through g_db, runs the registered benchmarks and then hands the reporter to the
 * caller's print function. While they run, runCounted stores statement counts by name and the
 * reporter stores times by function name and thread count. The printing methods join the two, so a
 * name given to runCounted must equal the benchmark's function name for its count to be found. On
 * PostgreSQL operations run uncounted.
 */
#include "BenchSupport.h"

#include "db/SchemaRunner.h"
#include "services/Guid.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <utility>
#include <cstdio>
#include <mutex>
#include <vector>
#include <sqlite3.h>
#include <unistd.h>

namespace korvane {

namespace {
// Does not own the database. It is set only while runBenchmarks holds one, and benchDatabase,
// runRawStatement and updateFloorRow use it without a test, so they may be called only from a
// running benchmark or the print function.
BenchDatabase* g_db = nullptr;
}

// The server and user fall back to defaults when their variables are unset; an unset or
// non-numeric PGPORT gives port 0.
ConnectionSettings benchPostgresSettings(const QString& database)
{
    ConnectionSettings s;
    s.driver = DbDriver::Postgres;
    s.server = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("PGPORT");
    s.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    s.database = database;
    return s;
}

BenchDatabase::BenchDatabase(const Options& options)
{
    const bool pg = ConnectionSettings::driverFromText(
                        qEnvironmentVariable("KORVANE_BENCH_DRIVER")) == DbDriver::Postgres;
    if (pg) {
        // The process ID keeps programs that run side by side on one server apart: prefix "bench"
        // and process 4321 give bench_4321.
        m_pgName =
            QStringLiteral("%1_%2").arg(options.pgPrefix).arg(QCoreApplication::applicationPid());
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_pgName));
        settings = benchPostgresSettings(m_pgName);
    } else {
        settings.driver = DbDriver::Sqlite;
        settings.database = m_dir.filePath(QStringLiteral("bench.db"));
        // Needed for the first open only. It is switched off again once the database is filled, so
        // later connections made from these settings do not ask for a new one.
        settings.createIfMissing = true;
    }
    Db db;
    db.open(settings);
    SchemaRunner::create(db, DatabaseKind::Branch, options.withSeeds);
    // One key names the floor row here and the BenchFloor row in the head office database. Both
    // rows go in before the caller's seed function runs.
    floorKey = NewGuidKey();
    db.exec(QStringLiteral("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, "
                           "CurDay, CurLsh) VALUES (:k, 'FLOOR', '2000', '01', '01', '0')"),
            {{QStringLiteral("k"), floorKey}});
    if (options.seed)
        options.seed(db);
    settings.createIfMissing = false;
    if (!options.withHeadOffice)
        return;
    if (pg) {
        m_pgHeadOffice = m_pgName + QStringLiteral("_ho");
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_pgHeadOffice));
        headOffice = benchPostgresSettings(m_pgHeadOffice);
    } else {
        headOffice.driver = DbDriver::Sqlite;
        headOffice.database = m_dir.filePath(QStringLiteral("headoffice.db"));
        headOffice.createIfMissing = true;
    }
    Db ho;
    ho.open(headOffice);
    SchemaRunner::create(ho, DatabaseKind::HeadOffice, options.withSeeds);
    ho.exec(QStringLiteral("CREATE TABLE BenchFloor (K VARCHAR(32) PRIMARY KEY, N INTEGER)"));
    ho.exec(QStringLiteral("INSERT INTO BenchFloor (K, N) VALUES (:k, 0)"),
            {{QStringLiteral("k"), floorKey}});
    if (options.seedHeadOffice)
        options.seedHeadOffice(ho);
    headOffice.createIfMissing = false;
}

// Both names stay empty on SQLite, so nothing is dropped there. FORCE ends sessions still
// connected to the database, which would otherwise make the DROP fail.
BenchDatabase::~BenchDatabase()
{
    if (!m_pgHeadOffice.isEmpty())
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgHeadOffice));
    if (!m_pgName.isEmpty())
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
}

QString BenchDatabase::describe() const
{
    return settings.driver == DbDriver::Postgres ? QStringLiteral("PostgreSQL ") + m_pgName
                                                 : QStringLiteral("SQLite ") + settings.database;
}

void BenchDatabase::adminExec(const QString& sql)
{
    // Connects to the maintenance database, because PostgreSQL cannot drop the database a session
    // is connected to.
    Db admin;
    admin.open(benchPostgresSettings(QStringLiteral("postgres")));
    admin.exec(sql);
}

BenchDatabase& benchDatabase()
{
    return *g_db;
}

namespace {
// SQLite calls this as a traced statement starts to run, with the counter that countStatements
// registered. The number printed is the one after counting, so the first statement shows as 1.
int traceStatement(unsigned, void* counter, void* stmt, void* text)
{
    const char* sql = static_cast<const char*>(text);
    // A trigger's statements come as "-- ..." comments: part of the statement that fired.
    if (sql && sql[0] == '-' && sql[1] == '-')
        return 0;
    ++*static_cast<int*>(counter);
    if (qEnvironmentVariableIsSet("KORVANE_BENCH_TRACE"))
        std::fprintf(stderr, "[stmt %d] %s\n", *static_cast<int*>(counter),
                     sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
    return 0;
}
} // namespace

// Returns -1 for a driver other than SQLite, but op still runs there. Only statements on this very
// connection are counted. SQLite keeps one trace callback per connection, so a nested count on the
// same one would replace this callback and end the outer count.
int countStatements(const QSqlDatabase& handle, const std::function<void()>& op)
{
    if (handle.driverName() != u"QSQLITE") {
        op();
        return -1;
    }
    // The driver's QVariant holds a sqlite3 pointer and data() gives the address of that pointer,
    // hence the extra dereference.
    auto* h = *static_cast<sqlite3* const*>(handle.driver()->handle().data());
    int count = 0;
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, traceStatement, &count);
    try {
        op();
    } catch (...) {
        // The callback points at a local variable, so it has to be removed before an exception
        // leaves the function; otherwise later statements would write through a dead address.
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    return count;
}

int countStatements(Db& db, const std::function<void()>& op)
{
    // Comes before the trace is set, so statements sent while opening the connection do not enter
    // the count.
    db.ensureOpen();
    return countStatements(db.handle(), op);
}

std::string statementsText(int count)
{
    if (count < 0)
        return "statements: counted on the SQLite run";
    return std::to_string(count) + " statements";
}

namespace {
std::mutex g_countedLock;
std::map<std::string, int> g_counted, g_runs;

// "  statements of one operation: work N, floor M" when either was counted. A second
// connection's count is kept as "<name> <where>" (runCounted nested on it) and printed after.
void printCounted(const std::string& work, const std::string& floor)
{
    std::lock_guard<std::mutex> lock(g_countedLock);
    // A key belongs to a benchmark if it is the name itself or the name followed by a space.
    // "BM_Save" thus takes "BM_Save headoffice" but not "BM_SaveAll".
    std::vector<std::pair<std::string, int>> shown;
    for (const std::string& name : {work, floor})
        for (const auto& [key, count] : g_counted)
            if (key == name || key.rfind(name + ' ', 0) == 0)
                shown.emplace_back(key, count);
    if (shown.empty())
        return;
    std::printf("  statements of one operation:");
    for (std::size_t i = 0; i < shown.size(); ++i)
        std::printf("%s %s %s", i ? "," : "", shown[i].first.c_str(),
                    statementsText(shown[i].second).c_str());
    std::printf("\n");
}
} // namespace

// The first five runs are counted and the last kept: the first of every benchmark run may
// read what a station reads once (settings, prepared statements).
void runCounted(const std::string& name, const QSqlDatabase& handle,
                const std::function<void()>& op)
{
    bool counting;
    {
        std::lock_guard<std::mutex> lock(g_countedLock);
        // Runs are numbered per name over the whole process, across threads and repetitions: calls
        // 1 to 5 are counted and the sixth runs plainly.
        counting = ++g_runs[name] <= 5;
    }
    if (!counting) {
        op(); // not under the lock: op may count a second connection
        return;
    }
    // Counting also happens outside the lock, since a nested runCounted takes the same
    // non-recursive mutex. If op throws, no count is stored, yet the run is used up.
    const int n = countStatements(handle, op);
    std::lock_guard<std::mutex> lock(g_countedLock);
    g_counted[name] = n;
}

void runCounted(const std::string& name, Db& db, const std::function<void()>& op)
{
    db.ensureOpen();
    runCounted(name, db.handle(), op);
}

// Each call opens its own connection and prepares the statement once before the loop, so the
// measured time holds only the steps. An exception marks the run as failed, and the reporter then
// leaves its time out.
void runRawStatement(benchmark::State& state, const QString& sql,
                     const std::function<void(Db& db, QSqlQuery& q)>& step)
{
    try {
        Db db;
        db.open(g_db->settings);
        // Must be declared before the query, so that the query is destroyed first and the
        // connection after it.
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(q.lastError().text(), sql);
        for (auto _ : state)
            step(db, q);
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

QString floorUpdateSql()
{
    return QStringLiteral("UPDATE Sys_Maxlsh SET CurLsh = :n WHERE lshID = :k RETURNING CurLsh");
}

void updateFloorRow(QSqlQuery& q, qlonglong n)
{
    q.bindValue(QStringLiteral(":n"), QString::number(n));
    q.bindValue(QStringLiteral(":k"), g_db->floorKey);
    // RETURNING yields a row only if the key matched, so a missing floor row is an error and not a
    // fast update of nothing.
    if (!q.exec() || !q.next())
        throw DbError(q.lastError().text());
    // Releases the statement for the next binding. On SQLite an unfinished statement keeps its
    // transaction open, so this also brings the commit into the measured step.
    q.finish();
}

void BM_BareCommit(benchmark::State& state)
{
    qlonglong i = 0;
    runRawStatement(state, floorUpdateSql(), [&](Db& db, QSqlQuery& q) {
        // The growing number makes each update within a run write a new value.
        runCounted("BM_BareCommit", db, [&] { updateFloorRow(q, ++i); });
    });
}

// Colour codes are used on a terminal only; output sent to a file or pipe stays plain text.
RatioReporter::RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
{
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Failed runs and the library's own aggregates, such as mean and median, are skipped, or
        // they would count as further measurements. The key has no arguments in it, so runs of one
        // function that differ only in arguments fall together.
        if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
            double& best = m_perOp[{run.run_name.function_name, run.threads}];
            // This is the time of one iteration in the run's own unit, so work and floor must be
            // registered with the same unit for their ratio to mean anything.
            const double t = run.GetAdjustedRealTime();
            // A new map entry starts at 0, which stands for no time yet. Times of 5, 3 and 4 leave
            // 3.
            best = best > 0 ? std::min(best, t) : t;
            m_runs[{run.run_name.function_name, run.threads}].push_back(t);
            m_repetitions[{run.run_name.function_name, run.threads}][run.repetition_index]
                .push_back(t);
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

// Divides the best work time by the best floor time: 6 over 2 gives 3. The result is -1 if either
// did not run or the floor time is not positive.
double RatioReporter::ratio(const std::string& work, const std::string& floor, int threads) const
{
    const auto w = m_perOp.find({work, threads});
    const auto f = m_perOp.find({floor, threads});
    if (w == m_perOp.end() || f == m_perOp.end() || f->second <= 0)
        return -1;
    return w->second / f->second;
}

namespace {
// Sorts its own copy, so the caller's order stays. It needs at least one value; 4, 1, 3, 2 give (2
// + 3) / 2 = 2.5.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
} // namespace

RatioSpread RatioReporter::ratios(const std::string& work, const std::string& floor,
                                  int threads) const
{
    const auto w = m_runs.find({work, threads});
    const auto f = m_runs.find({floor, threads});
    RatioSpread s;
    if (w == m_runs.end() || f == m_runs.end() || w->second.empty() || f->second.empty())
        return s;
    // With equal counts the runs are paired in order: work 6, 8 over floor 2, 4 gives 3 and 2.
    // With unequal counts each work time is divided by the floor's median.
    const bool paired = w->second.size() == f->second.size();
    const double floorMedian = medianOf(f->second);
    std::vector<double> r;
    for (size_t i = 0; i < w->second.size(); ++i) {
        const double base = paired ? f->second[i] : floorMedian;
        if (base <= 0)
            return s;
        r.push_back(w->second[i] / base);
    }
    s.min = *std::min_element(r.begin(), r.end());
    s.max = *std::max_element(r.begin(), r.end());
    s.median = medianOf(r);
    return s;
}

void recordRatio(const std::string& line, const std::string& goal, const RatioSpread& spread)
{
    const QByteArray path = qgetenv("KORVANE_BENCH_RATIOS");
    if (path.isEmpty())
        return;
    // Append mode lets several programs collect their lines in one file. A file that cannot be
    // opened is reported, but the benchmark goes on.
    std::FILE* f = std::fopen(path.constData(), "a");
    if (!f) {
        std::fprintf(stderr, "cannot append to %s\n", path.constData());
        return;
    }
    // A tab or line break inside a text would shift the columns of the tab-separated line.
    const auto clean = [](std::string s) {
        std::replace(s.begin(), s.end(), '\t', ' ');
        std::replace(s.begin(), s.end(), '\n', ' ');
        return s;
    };
    // Both forms write five fields; a ratio that was not measured leaves the last three empty, so
    // its goal still appears in the file.
    if (spread.valid())
        std::fprintf(f, "%s\t%s\t%.4f\t%.4f\t%.4f\n", clean(line).c_str(), clean(goal).c_str(),
                     spread.min, spread.median, spread.max);
    else
        std::fprintf(f, "%s\t%s\t\t\t\n", clean(line).c_str(), clean(goal).c_str());
    std::fclose(f);
}

namespace {
// A label's "(goal <= 2x)" as its goal ("<= 2x") and the label without it.
std::pair<std::string, std::string> splitGoal(const std::string& label)
{
    const auto at = label.find("(goal");
    if (at == std::string::npos)
        return {label, {}};
    const auto end = label.find(')', at);
    // For "save (goal <= 2x) on branch" this takes " <= 2x", and the next line strips the leading
    // blank. Without a closing bracket the goal runs to the end of the label.
    std::string goal = label.substr(at + 5, end == std::string::npos ? std::string::npos
                                                                    : end - at - 5);
    goal.erase(0, goal.find_first_not_of(" :"));
    std::string rest = label.substr(0, at);
    if (end != std::string::npos)
        rest += label.substr(end + 1);
    while (!rest.empty() && rest.back() == ' ')
        rest.pop_back();
    // Cutting out the goal can leave two blanks in a row, as in "save  on branch"; runs of blanks
    // shrink to one.
    std::string tidy;
    for (char c : rest)
        if (!(c == ' ' && !tidy.empty() && tidy.back() == ' '))
            tidy += c;
    return {tidy, goal};
}
} // namespace

void RatioReporter::printRatios(const char* label, const std::string& work,
                                const std::string& floor, int threads) const
{
    const RatioSpread s = ratios(work, floor, threads);
    // May be the end iterator, so it is used only after the validity test. The ratio is recorded
    // before that test, so a benchmark that did not run still gets its line.
    const auto w = m_runs.find({work, threads});
    const auto [line, goal] = splitGoal(label);
    recordRatio(line, goal, s);
    if (!s.valid()) {
        std::printf("%s: did not run\n", label);
        return;
    }
    std::printf("%s: min/median/max %.2f / %.2f / %.2f (%zu runs)\n", label, s.min, s.median, s.max,
                w->second.size());
    printCounted(work, floor);
}

RatioSpread RatioReporter::spread(const std::string& work, const std::string& floor,
                                  int threads) const
{
    RatioSpread out;
    const auto w = m_repetitions.find({work, threads});
    const auto f = m_repetitions.find({floor, threads});
    if (w == m_repetitions.end() || f == m_repetitions.end())
        return out;
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return sum / double(v.size());
    };
    std::vector<double> ratios;
    // Pairs by repetition index, not by position as ratios does. Work times 6 and 10 in repetition
    // 0 average 8, and over a floor of 4 that gives 2. A repetition without a usable floor is
    // skipped and the others still count.
    for (const auto& [index, times] : w->second) {
        const auto floorTimes = f->second.find(index);
        if (floorTimes == f->second.end() || mean(floorTimes->second) <= 0)
            continue;
        ratios.push_back(mean(times) / mean(floorTimes->second));
    }
    if (ratios.empty())
        return out;
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    out.min = ratios.front();
    out.max = ratios.back();
    out.median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    out.repetitions = int(n);
    return out;
}

void RatioReporter::printSpread(const char* what, const std::string& work, const std::string& floor,
                                const char* floorName, const char* goal) const
{
    const RatioSpread s = spread(work, floor);
    recordRatio(std::string(what) + " x " + floorName, goal, s);
    if (!s.valid()) {
        std::printf("%s: not measured (%s or %s did not run)\n", what, work.c_str(), floor.c_str());
        return;
    }
    std::printf("%s: min %.2f / median %.2f / max %.2f x %s over %d repetitions (goal: %s)\n", what,
                s.min, s.median, s.max, floorName, s.repetitions, goal);
    printCounted(work, floor);
}

int runBenchmarks(int argc, char** argv, const char* program,
                  const BenchDatabase::Options& database,
                  const std::function<void(const RatioReporter&)>& printRatios)
{
    QCoreApplication app(argc, argv);
    // Removes the flags the library knows from argv, so whatever is left is reported as
    // unrecognized and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        // Lives inside the try block, so its databases are dropped on the normal way out as well
        // as after an exception.
        BenchDatabase db(database);
        g_db = &db;
        std::printf("database: %s\n", qPrintable(db.describe()));
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printRatios(reporter);
        g_db = nullptr;
    } catch (const std::exception& e) {
        // By now the database has already been destroyed by the unwinding, so the pointer must not
        // stay set.
        g_db = nullptr;
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace korvane
