// What every database bench shares: a branch database of its own for the run, the floor
// (one prepared one-row UPDATE ... RETURNING committed on the raw driver, no Db in between),
// a reporter that keeps each run's time per operation for the ratios, and main's frame.
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#pragma once

#include "db/Db.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariantList>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvane {

ConnectionSettings benchPostgresSettings(const QString& database);

// Created with the branch schema and the floor's row; `seed` then adds the bench's own rows.
class BenchDatabase {
public:
    struct Options {
        QString pgPrefix; // the PostgreSQL database is named <pgPrefix>_<pid>
        bool withSeeds = false;
        std::function<void(Db&)> seed;
        // A head-office database beside it (benches of two-database writes).
        bool withHeadOffice = false;
        std::function<void(Db&)> seedHeadOffice;
    };
    explicit BenchDatabase(const Options& options);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;
    QString describe() const;

    ConnectionSettings settings;
    QString floorKey;
    ConnectionSettings headOffice; // withHeadOffice only; holds the floor's row too

private:
    static void adminExec(const QString& sql);
    QTemporaryDir m_dir;
    QString m_pgName, m_pgHeadOffice;
};

// The run's database while runBenchmarks() runs.
BenchDatabase& benchDatabase();

// The floor every bench measures against; register it as BENCHMARK(BM_BareCommit).
void BM_BareCommit(benchmark::State& state);

// One statement prepared once on the raw driver, on a connection of its own to the run's
// database: step runs each iteration. A failure skips the benchmark with its text.
void runRawStatement(benchmark::State& state, const QString& sql,
                     const std::function<void(Db& db, QSqlQuery& q)>& step);
// The bare commit's one-row UPDATE ... RETURNING of the floor's row, as n.
QString floorUpdateSql();
void updateFloorRow(QSqlQuery& q, qlonglong n);

// The spread of a ratio over the repetitions of a run; negative when it did not run.
struct RatioSpread {
    double min = -1, median = -1, max = -1;
    int repetitions = 0;
    bool valid() const { return min >= 0; }
};

// Keeps the best time per operation of every run (by function and thread count), every
// run's time, and each repetition's time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    // work / floor of the best runs, or a negative number when either did not run.
    double ratio(const std::string& work, const std::string& floor = "BM_BareCommit",
                 int threads = 1) const;
    // work / floor per repetition (the i-th run of each; against the floor's median when
    // their counts differ), as min/median/max.
    RatioSpread ratios(const std::string& work, const std::string& floor = "BM_BareCommit",
                       int threads = 1) const;
    // "<label>: min/median/max a / b / c (n runs)", or that it did not run.
    void printRatios(const char* label, const std::string& work,
                     const std::string& floor = "BM_BareCommit", int threads = 1) const;

    // work / floor per repetition index (a floor registered more than once counts the mean
    // of its runs of that index), so a drift of the machine during the run shows as spread.
    RatioSpread spread(const std::string& work, const std::string& floor = "BM_BareCommit",
                       int threads = 1) const;
    // "<what>: min 1.23 / median 1.45 / max 1.67 x <floor> over 5 repetitions (goal: ...)"
    void printSpread(const char* what, const std::string& work, const std::string& floor,
                     const char* floorName, const char* goal) const;

private:
    std::map<std::pair<std::string, int>, double> m_perOp;
    std::map<std::pair<std::string, int>, std::vector<double>> m_runs;
    std::map<std::pair<std::string, int>, std::map<int64_t, std::vector<double>>> m_repetitions;
};

// Appends "<line>\t<goal>\t<min>\t<median>\t<max>" to the file KORVANE_BENCH_RATIOS names
// (scripts/bench collects them over its rounds); nothing when it is not set. `goal` is as
// printed ("at most 2x", ">= 0.5"), blank for a line without one.
void recordRatio(const std::string& line, const std::string& goal, const RatioSpread& spread);

// How often every bench of this kind repeats its measurements (and its floor's).
constexpr int BenchRepetitions = 5;

// main's frame: the run's database, the benchmarks with a RatioReporter, then printRatios.
// `program` prefixes the error line.
int runBenchmarks(int argc, char** argv, const char* program,
                  const BenchDatabase::Options& database,
                  const std::function<void(const RatioReporter&)>& printRatios);

// The statements `op` sends on the connection, counted by SQLite's statement trace (the
// same statements run on PostgreSQL, where this returns -1). KORVANE_BENCH_TRACE=1 prints
// each one on stderr.
int countStatements(const QSqlDatabase& handle, const std::function<void()>& op);
int countStatements(Db& db, const std::function<void()>& op);
// "N statements" or "n/a on PostgreSQL (see the SQLite run)" for a printed line.
std::string statementsText(int count);

// Runs `op`; the statements of one run of `name` (a benchmark function, on any thread) on
// `db` are counted and printed beside the ratios of `name`.
void runCounted(const std::string& name, Db& db, const std::function<void()>& op);
void runCounted(const std::string& name, const QSqlDatabase& handle,
                const std::function<void()>& op);

// A prepared statement of a floor on the raw driver; positional values. Returns the rows
// read or changed.
struct FloorStatement {
    QSqlQuery q;
    // BEGIN, COMMIT and ROLLBACK are sent as they are (PostgreSQL prepares none of them).
    bool direct;
    QString text;
    FloorStatement(const QSqlDatabase& h, const QString& sql)
        : q(h), direct(sql.startsWith(u"BEGIN") || sql == u"COMMIT" || sql == u"ROLLBACK"),
          text(sql)
    {
        q.setForwardOnly(true);
        if (!direct && !q.prepare(sql))
            throw DbError(q.lastError().text(), sql);
    }
    int exec(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!(direct ? q.exec(text) : q.exec()))
            throw DbError(q.lastError().text(), text);
        int rows = q.isSelect() ? 0 : q.numRowsAffected();
        while (q.isSelect() && q.next())
            ++rows;
        q.finish();
        return rows;
    }
    // The same, reading every column's value of every row, as a window that shows them.
    int read(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw DbError(q.lastError().text(), text);
        int rows = 0;
        const int columns = q.record().count();
        while (q.next()) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                QVariant v = q.value(c);
                benchmark::DoNotOptimize(v);
            }
        }
        q.finish();
        return rows;
    }
};

} // namespace korvane
