// What generating a month's payroll costs next to the raw driver in the same run on the
// same database: 500 employees (three pay items each) and 300,000 settled order lines of
// the month with sales commission. Floors: the one grouped commission query alone, and the
// same work on the raw driver (that query, the month's delete and the 500 row inserts in
// one commit).
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/Prompt.h"
#include "backoffice/hr/PayrollLogic.h"
#include "services/Guid.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace korvane;

namespace {

// Times GenerateMonthPayroll for March 2026 against two raw-driver floors, all on the tables that
// seed fills. The commission query floor only reads, while the other floor also computes pay in
// memory and replaces the month's rows. Passes can repeat on the same data because that floor
// deletes the month before it inserts. Each benchmark prepares its connection and objects outside
// the timed loop, and a wrong row count or a database error ends it as a benchmark error. The pay
// item codes double as column names, so seed and the raw statements must agree on their order.
constexpr int Employees = 500;
constexpr int Lines = 300000;
// The index carries the meaning: 0 is base pay, 1 the sales commission, 2 the deduction. Changing
// the order would change which amounts are added and which is subtracted.
const QStringList kCodes{QStringLiteral("Field2603010001"), QStringLiteral("Field2603010002"),
                         QStringLiteral("Field2603010003")};

void seed(Db& db)
{
    Db::Transaction tx(db);
    const QStringList names{QStringLiteral("基本工资"), QStringLiteral("推销提成"), QStringLiteral("罚款")};
    for (int i = 0; i < 3; ++i) {
        db.exec(QStringLiteral("INSERT INTO GZ_Item (FieldCode, FieldName, OpFlag, ShowOrder)"
                               " VALUES (:c, :n, :f, :o)"),
                {{QStringLiteral("c"), kCodes[i]}, {QStringLiteral("n"), names[i]},
                 {QStringLiteral("f"), i == 2 ? QStringLiteral("减项") : QStringLiteral("加项")},
                 {QStringLiteral("o"), i}});
        // Each pay item is a column of its own in both tables. Column names cannot be bound as
        // parameters, so the code is put into the text.
        for (const char* t : {"GZ_BaseStandard", "GZ_PutoutByMonth"})
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 NUMERIC(18,2)").arg(QLatin1String(t), kCodes[i]));
    }
    // The limit is inclusive and counting starts at 0, so callers pass the row count minus one.
    // They fill %1 before appending their own text, which uses %1 again.
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                           "FROM n WHERE i < %1) ");
    // Employee i = 10 becomes E1010 with base pay 3010 and deduction 3. The commission column is
    // left out, as that amount comes from the order lines. The space after the modulo sign
    // matters: without it QString::arg would take %7 for a placeholder.
    db.exec(numbers.arg(Employees - 1) +
            QStringLiteral("INSERT INTO GZ_BaseStandard (EmployeSN, EmployeName, DepartmentSN,"
                           " BankAccount, isWaiter, %1, %2) SELECT 'E' || CAST(1000 + i AS VARCHAR(8)),"
                           " '员工', '001', '6222' || CAST(i AS VARCHAR(8)), 'n', 3000 + i, i % 7 FROM n")
                .arg(kCodes[0], kCodes[2]));
    // Lines go round the 500 employees, 600 each, with quantities 1, 2 and 3 equally often, so
    // everyone earns 600 * 2 * 2.5 = 3000. Days run from 1 to 28 with a leading zero below 10: i =
    // 30 gives 2026-03-03.
    db.exec(numbers.arg(Lines - 1) +
            QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, Number, SaleTcMoney, isSaleTc,"
                           " isCheckOut, isCancel, CheckoutDate, SalerCode) SELECT"
                           " 'L' || CAST(i AS VARCHAR(12)), 'K', 1 + i % 3, 2.5, 'y', 'y', 'n',"
                           " '2026-03-' || CASE WHEN i % 28 < 9 THEN '0' ELSE '' END || CAST(1 + i % 28 AS VARCHAR(2)),"
                           " 'E' || CAST(1000 + i % %1 AS VARCHAR(8)) FROM n")
                .arg(Employees));
    // Created after the load, so the 300,000 inserts do not have to maintain it row by row.
    db.exec(QStringLiteral("CREATE INDEX CY_BuyDish_Saler ON CY_BuyDish (CheckoutDate, SalerCode)"));
    tx.commit();
}

// Keeps the benchmark unattended: messages go to stderr, apart from standard output, and a
// question is answered no at once instead of waiting for a user.
class QuietPrompt : public Prompt {
public:
    void show(const QString& text, Icon) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool ask(const QString&, Icon) override { return false; }
};

// Both floors bind the first and last day by position, both inclusive. Comparing dates as text
// works because they are written yyyy-MM-dd.
const char* kCommission = "SELECT SalerCode, SUM(SaleTcMoney * Number) FROM CY_BuyDish"
                          " WHERE isCheckOut = 'y' AND isCancel = 'n' AND isSaleTc = 'y'"
                          " AND CheckoutDate >= ? AND CheckoutDate <= ? AND SalerCode <> ''"
                          " GROUP BY SalerCode";

void BM_GenerateMonth(benchmark::State& state)
{
    try {
        // Locals are destroyed in reverse order, so the directory, prompt, dialogs and clock
        // outlive the context built on them.
        QTemporaryDir dir;
        QuietPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.branch().open(benchDatabase().settings);
        Dataset rows(&ctx.branch());
        PayrollMonthLogic logic(ctx, rows);
        for (auto _ : state)
            runCounted("BM_GenerateMonth", ctx.branch(), [&] {
                if (logic.GenerateMonthPayroll(QStringLiteral("2026"), QStringLiteral("03")) != Employees)
                    throw std::runtime_error("not every employee got a row");
            });
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_RawCommissionQuery(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        // Prepared outside the loop, so passes pay for running the query and not for preparing it
        // again.
        FloorStatement q(db.handle(), QString::fromUtf8(kCommission));
        for (auto _ : state)
            runCounted("BM_RawCommissionQuery", db, [&] {
                // Every employee has order lines in the month, so the grouping must give exactly
                // one row for each.
                if (q.exec({QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")}) != Employees)
                    throw std::runtime_error("commission rows missing");
            });
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The same reads and writes with no logic in between: the grouped commission, the base
// rows, the delete and 500 inserts, one commit.
void BM_RawSameWork(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        const QSqlDatabase h = db.handle();
        // This transaction reads before it writes; on SQLite, IMMEDIATE takes the write lock up
        // front, so it need not be upgraded halfway.
        FloorStatement begin(h, db.driver() == DbDriver::Postgres ? QStringLiteral("BEGIN")
                                                                   : QStringLiteral("BEGIN IMMEDIATE"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement del(h, QStringLiteral("DELETE FROM GZ_PutoutByMonth WHERE ByYear = ? AND ByMonth = ?"));
        QSqlQuery commission(h), base(h), insert(h);
        // Forward-only spares Qt from caching rows for scrolling back, and has to be set before
        // the query runs.
        commission.setForwardOnly(true);
        base.setForwardOnly(true);
        commission.prepare(QString::fromUtf8(kCommission));
        // Positions matter below: 0 to 6 describe the employee, 7 is base pay, 8 the stored
        // commission and 9 the deduction.
        base.prepare(QStringLiteral("SELECT EmployeSN, EmployeName, DepartmentName, EmployeTypeName,"
                                    " DepartmentSN, EmployeTypeID, BankAccount, %1, %2, %3 FROM GZ_BaseStandard"
                                    " WHERE isWaiter = 'n' ORDER BY EmployeSN")
                         .arg(kCodes[0], kCodes[1], kCodes[2]));
        // Eighteen placeholders: twelve before the three fixed flags, then the three pay items and
        // the gross, deduction and net totals. The values list below must keep this order.
        insert.prepare(QStringLiteral("INSERT INTO GZ_PutoutByMonth (PutoutID, ByYear, ByMonth, EmployeSN,"
                                      " EmployeName, DepartmentName, EmployeTypeName, DepartmentSN, EmployeTypeID,"
                                      " BankAccount, CreateDate, Operator, isWaiter, isBackup, isTransfer, %1, %2, %3,"
                                      " Field0000000001, Field0000000002, Field0000000003) VALUES"
                                      " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'n', 'n', 'n', ?, ?, ?, ?, ?, ?)")
                           .arg(kCodes[0], kCodes[1], kCodes[2]));
        for (auto _ : state) {
            runCounted("BM_RawSameWork", h, [&] {
                begin.exec({});
                QHash<QString, double> earned;
                commission.bindValue(0, QStringLiteral("2026-03-01"));
                commission.bindValue(1, QStringLiteral("2026-03-31"));
                if (!commission.exec())
                    throw DbError(commission.lastError().text());
                while (commission.next())
                    earned.insert(commission.value(0).toString(), commission.value(1).toDouble());
                // Without the delete, each further pass would add another 500 rows for the same
                // month.
                del.exec({QStringLiteral("2026"), QStringLiteral("03")});
                if (!base.exec())
                    throw DbError(base.lastError().text());
                // All base rows are read into memory first, so no SELECT is still open on the
                // connection while the inserts run.
                QList<QVariantList> rows;
                while (base.next()) {
                    QVariantList r;
                    for (int i = 0; i < 10; ++i)
                        r << base.value(i);
                    rows << r;
                }
                for (const QVariantList& r : rows) {
                    // An employee without commission is not in the hash and gets 0.
                    const double tc = earned.value(r[0].toString());
                    // E1010 has 3010 + 3000 = 6010 gross, a deduction of 3 and 6007 net. The fresh
                    // commission is used in place of column 8.
                    const double gross = r[7].toDouble() + tc, sub = r[9].toDouble();
                    const QVariantList values{NewGuidKey(), QStringLiteral("2026"), QStringLiteral("03"), r[0], r[1], r[2],
                                              r[3], r[4], r[5], r[6], QStringLiteral("2026-03-31"), QStringLiteral("bench"),
                                              r[7], tc, r[9], gross, sub, gross - sub};
                    for (int i = 0; i < values.size(); ++i)
                        insert.bindValue(i, values[i]);
                    if (!insert.exec())
                        throw DbError(insert.lastError().text());
                }
                commit.exec({});
            });
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Three passes a repetition, each generating the whole month again.
#define PAYROLL_BENCH(f) BENCHMARK(f)->Iterations(3)->Repetitions(BenchRepetitions)->UseRealTime()
PAYROLL_BENCH(BM_RawCommissionQuery);
PAYROLL_BENCH(BM_RawSameWork);
PAYROLL_BENCH(BM_GenerateMonth);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_payroll", {QStringLiteral("kvbenchpayroll"), true, seed},
                         [](const RatioReporter& r) {
                             r.printSpread("month of 500 employees over 300,000 lines", "BM_GenerateMonth",
                                           "BM_RawCommissionQuery", "one grouped commission query", "at most 3x");
                             r.printSpread("month of 500 employees over 300,000 lines", "BM_GenerateMonth",
                                           "BM_RawSameWork", "the same reads and writes on the raw driver",
                                           "at most 3x");
                         });
}
