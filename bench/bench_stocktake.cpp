// What a stock-take of a big place costs: its 5,000 stock rows loaded as lines (one
// transaction, one total) and the bill audited (audit mark, goods rows held, the goods
// rows, the stock rows and the day-log rows one statement each per 500 lines, 100 on
// SQLite, line stamp),
// against its floor: the same statements on the raw driver in the same transactions, same
// run, same database; ratios as min/median/max over the repetitions. SQLite
// file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/Prompt.h"
#include "backoffice/warehouse/StockBillsLogic.h"

#include <cstdio>

using namespace korvane;

namespace {

// Rows seeded, and also the figure each pass adds to the processed items; the report text in main
// names 5,000 in words, so the two change together.
constexpr int kRows = 5000;
// Raised before each floor pass and never set back, so a bill number is not used twice over
// iterations and repetitions. The floor's bills stay in the database; with a number used again,
// the statements that select by BillID would also meet the older bill's lines.
int g_floorBill = 0;
// Below zero means not counted yet. Being globals, the two counts outlive a repetition, so one
// pass in the whole run is traced for each benchmark and the rest go untraced.
int g_statements = -1;
int g_floorStatements = -1;

// Shows nothing and answers no to every question, so a benchmark pass cannot stop to wait for a
// person.
class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

void seedPlace(Db& db)
{
    // One transaction holds all 10,001 inserts (one place, then 5,000 goods and 5,000 stock rows),
    // which spares a commit for each row.
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO CK_Warehouse (WarehouseID, WarehouseName) VALUES"
                           " ('001', '总仓')"));
    for (int i = 0; i < kRows; ++i) {
        // Padding to five digits gives PG00000 to PG04999, so ordering by the text of GoodsID is
        // also ordering by number.
        const QString g = QStringLiteral("PG%1").arg(i, 5, 10, QLatin1Char('0'));
        // The figures agree with each other: 10 pieces at a price of 2 make the sum of 20. The
        // floor later writes the same 10 and 20 back.
        db.exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, UnitID, RealNumber,"
                               " NowAvgPrice, ChengBen, SumMoney) VALUES (:g, :g, '瓶', 10, 2, 2,"
                               " 20)"),
                {{QStringLiteral("g"), g}});
        db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                               " RealNumber) VALUES (:g, '001', 10)"),
                {{QStringLiteral("g"), g}});
    }
    tx.commit();
}

// Times loading the place and auditing the bill through the program's own logic. Context,
// connection and datasets are set up once per repetition, ahead of the timed loop; within the
// loop, only the making of a fresh bill is kept off the clock.
void BM_StockTake(benchmark::State& state)
{
    try {
        SilentPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        QTemporaryDir dir;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.setMachineName(QStringLiteral("BENCH"));
        ctx.branch().open(benchDatabase().settings);
        // Declared before the logic that is given them, so they are destroyed after it.
        Dataset head, lines;
        warehouse::StockTakeLogic logic(ctx, *warehouse::billKind(QStringLiteral("PD")), head,
                                        lines);
        logic.openBills({});
        for (auto _ : state) {
            // A pass leaves its bill audited and filled, so the next one needs a new header. It is
            // made while the clock stands still, because the floor has no counterpart for this
            // step outside its timed part. A bill that is neither audited nor filled is used as it
            // is.
            state.PauseTiming();
            if (logic.isAudited() || logic.hasLines())
                logic.NewBillHeader();
            state.ResumeTiming();
            // Both branches below run this one lambda, so the traced pass and the untraced ones do
            // exactly the same work.
            const auto takeStock = [&] {
                logic.choosePlace(QStringLiteral("001"), QStringLiteral("总仓"));
                logic.audit();
            };
            // Counted once: the trace costs the first run a little.
            if (g_statements < 0)
                g_statements = countStatements(ctx.branch(), takeStock);
            else
                takeStock();
        }
        // Counts rows, not bills: two iterations give 10,000 items, so the reported rate is stock
        // rows per second.
        state.SetItemsProcessed(state.iterations() * kRows);
    } catch (const std::exception& e) {
        // An exception marks this run as failed in the report and lets the other benchmarks go on.
        state.SkipWithError(e.what());
    }
}

// The floor: the statements the program sends, on the raw driver, in the same two
// transactions. Loading: the place's rows read, the bill's header, one insert a line, the
// lines read back and the header's total. Audit: the audit mark, the goods rows taken
// (PostgreSQL), their figures and the lines read, then per 500 rows (100 on SQLite) one
// statement each for the goods rows, the stock rows and the day-log rows, and the lines'
// stamp.
void BM_StockTakeFloor(benchmark::State& state)
{
    try {
        // The statements below are declared after the connection, so they are destroyed before it.
        Db db;
        db.open(benchDatabase().settings);
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        // On SQLite, IMMEDIATE takes the write lock at the start; a plain BEGIN would take it only
        // at the first write, after the place's rows had been read.
        FloorStatement begin(h,
                             sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement rows(h, QStringLiteral("SELECT g.GoodsID, g.GoodsName, g.GoodsTypeID,"
                                              " g.UnitID, g.isGoodsCleft, g.ChengBen, s.RealNumber"
                                              " FROM CK_GoodsStockByWarehouse s JOIN CK_Goods g ON"
                                              " g.GoodsID = s.GoodsID WHERE s.WarehouseID = '001'"
                                              " ORDER BY s.GoodsID"));
        FloorStatement header(
            h, QStringLiteral("INSERT INTO CK_GoodsChange (BillID, BillType,"
                              " WarehouseID, isAudit) VALUES (?, 'PD', '001', 'n')"));
        // Six values are bound per line: key, bill, goods, name, Price and LinkNumber. RealNumber
        // is a fixed 0, which is why the header's total further down can be written as 0 without
        // summing.
        FloorStatement insert(h,
                              QStringLiteral("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID,"
                                             " GoodsID, GoodsName, RealNumber, Price, LinkNumber)"
                                             " VALUES (?, ?, ?, ?, 0, ?, ?)"));
        FloorStatement readBack(h, QStringLiteral("SELECT * FROM CK_GoodsChangeDetail WHERE BillID"
                                                  " = ? ORDER BY ShowOrder"));
        FloorStatement total(h, QStringLiteral("UPDATE CK_GoodsChange SET SumMoney = 0 WHERE BillID"
                                               " = ?"));
        // The test on 'n' lets the mark change a bill only once; for a bill already marked it
        // would touch no row.
        FloorStatement mark(h, QStringLiteral("UPDATE CK_GoodsChange SET isAudit = 'y' WHERE BillID"
                                              " = ? AND isAudit = 'n'"));
        // On PostgreSQL, FOR UPDATE locks the goods rows until the commit, and ordering by GoodsID
        // has them locked in a fixed order. SQLite has no such clause and already holds its write
        // lock from BEGIN IMMEDIATE, so there the statement is prepared but not run.
        FloorStatement take(h,
                            QStringLiteral("SELECT GoodsID FROM CK_Goods WHERE GoodsID IN (SELECT"
                                           " GoodsID FROM CK_GoodsChangeDetail WHERE BillID = ?)"
                                           " ORDER BY GoodsID") +
                                (sqlite ? QString() : QStringLiteral(" FOR UPDATE")));
        // The subquery adds up a goods' stock over all places, not just '001', giving one total
        // for each goods on the bill.
        FloorStatement figures(
            h,
            QStringLiteral(
                "SELECT g.GoodsID, g.NowAvgPrice, g.LowerPrice, g.HighPrice, g.ChengBen, (SELECT"
                " COALESCE(SUM(s.RealNumber), 0) FROM CK_GoodsStockByWarehouse s WHERE s.GoodsID ="
                " g.GoodsID) FROM CK_Goods g WHERE g.GoodsID IN (SELECT d.GoodsID FROM"
                " CK_GoodsChangeDetail d WHERE d.BillID = ?) ORDER BY g.GoodsID"));
        FloorStatement lines(h,
                             QStringLiteral("SELECT GoodsID, RealNumber, Price, AgioRate, TaxRate,"
                                            " LinkNumber FROM CK_GoodsChangeDetail WHERE BillID = ?"
                                            " ORDER BY ShowOrder"));
        FloorStatement stamp(h,
                             QStringLiteral("UPDATE CK_GoodsChangeDetail SET HotelID = '',"
                                            " isTransfer = 'n', isBackup = 'n' WHERE BillID = ?"));
        // The program's rows per statement on this database.
        const int Batch = sqlite ? 100 : 500;
        // Builds the row list of a multi-row statement: "(?, ?)" taken twice becomes "(?, ?), (?,
        // ?)". The statement's text thus has a fixed number of placeholders, and each run must
        // bind exactly Batch rows.
        const auto repeat = [](const QString& one, int n) {
            QStringList l;
            for (int i = 0; i < n; ++i)
                l << one;
            return l.join(u", ");
        };
        // Inside a VALUES list PostgreSQL has no column to take a placeholder's type from and
        // would treat it as text; the cast makes the figures numeric.
        const QString n4 = QStringLiteral("CAST(? AS NUMERIC(18,4))");
        // column1 to column3 are the names both databases give the columns of a bare VALUES list.
        // Each row takes three placeholders, so a run binds 1,500 values on PostgreSQL and 300 on
        // SQLite.
        FloorStatement goods(h, QStringLiteral("UPDATE CK_Goods SET RealNumber = v.column2,"
                                               " SumMoney = v.column3 FROM (VALUES %1) AS v WHERE"
                                               " CK_Goods.GoodsID = v.column1")
                                    .arg(repeat(QStringLiteral("(?, %1, %1)").arg(n4), Batch)));
        // RealNumber here is a change added to the stock, not a new level. The place's rows exist
        // already, so the conflict branch is the one taken.
        FloorStatement stock(h, QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID,"
                                               " WarehouseID, RealNumber) VALUES %1 ON CONFLICT"
                                               " (GoodsID, WarehouseID) DO UPDATE SET RealNumber ="
                                               " CK_GoodsStockByWarehouse.RealNumber +"
                                               " EXCLUDED.RealNumber")
                                    .arg(repeat(QStringLiteral("(?, ?, %1)").arg(n4), Batch)));
        // The date is fixed, so the first pass inserts the day's rows and later passes meet them
        // again and take the update branch. Each row binds two keys and six figures, which makes
        // 800 values per run on SQLite and 4,000 on PostgreSQL.
        FloorStatement log(
            h, QStringLiteral(
                   "INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
                   " isDbOrNlDbOrPd, InNumber, InMoney, OutNumber, OutMoney, RealNumber,"
                   " RealMoney, isTransfer, isBackup) VALUES %1 ON CONFLICT (GoodsID,"
                   " WarehouseID, BillType, CreateDate, isDbOrNlDbOrPd) DO UPDATE SET InNumber ="
                   " CK_GoodsChangeLog.InNumber + EXCLUDED.InNumber, InMoney ="
                   " CK_GoodsChangeLog.InMoney + EXCLUDED.InMoney, OutNumber ="
                   " CK_GoodsChangeLog.OutNumber + EXCLUDED.OutNumber, OutMoney ="
                   " CK_GoodsChangeLog.OutMoney + EXCLUDED.OutMoney, RealNumber ="
                   " CK_GoodsChangeLog.RealNumber + EXCLUDED.RealNumber, RealMoney ="
                   " CK_GoodsChangeLog.RealMoney + EXCLUDED.RealMoney, isTransfer = 'n',"
                   " isBackup = 'n'")
                   .arg(repeat(QStringLiteral("(?, ?, 'PD', '2024-05-01', 'n', %1, %1, %1, %1, %1,"
                                              " %1, 'n', 'n')")
                                   .arg(n4),
                               Batch)));
        const auto takeStock = [&] {
            const QString bill =
                QStringLiteral("FLOORPD%1").arg(++g_floorBill, 6, 10, QLatin1Char('0'));
            begin.exec({});
            QList<QVariantList> read;
            // Run through the query itself because its rows are needed below, so the error has to
            // be checked here by hand.
            if (!rows.q.exec())
                throw DbError(rows.q.lastError().text());
            // Keeps GoodsID, GoodsName, ChengBen and the stock's RealNumber, which from here on
            // are r[0] to r[3].
            while (rows.q.next())
                read.append({rows.q.value(0), rows.q.value(1), rows.q.value(5), rows.q.value(6)});
            // Gives up the result set but keeps the statement prepared for the next pass.
            rows.q.finish();
            header.exec({bill});
            int i = 0;
            // The line key is the bill number with the line's count behind it, for example
            // FLOORPD000001 and 11 make FLOORPD00000111. The bill part has a fixed width, so keys
            // of different bills do not run into each other.
            for (const QVariantList& r : read)
                insert.exec({bill + QString::number(++i), bill, r[0], r[1], r[2], r[3]});
            readBack.exec({bill});
            total.exec({bill});
            commit.exec({});

            begin.exec({});
            mark.exec({bill});
            if (!sqlite)
                take.exec({bill});
            figures.exec({bill});
            lines.exec({bill});
            // With 5,000 rows this makes 10 rounds on PostgreSQL and 50 on SQLite, three
            // statements in each.
            for (int from = 0; from < read.size(); from += Batch) {
                QVariantList g, st, lg;
                for (int k = from; k < from + Batch; ++k) {
                    // The remainder keeps the index inside the list when the last batch is not
                    // full. 5,000 divides evenly by 500 and by 100, so here it never wraps; a row
                    // count that does not divide would bind some goods a second time.
                    const QVariantList& r = read[k % read.size()];
                    // Goods get back the quantity and sum they were seeded with, and stock and log
                    // get changes of 0, so each pass meets the same figures as the one before.
                    g << r[0] << r[3] << 20;
                    st << r[0] << QStringLiteral("001") << 0;
                    lg << r[0] << QStringLiteral("001") << 0 << 0 << 0 << 0 << 0 << 0;
                }
                goods.exec(g);
                stock.exec(st);
                log.exec(lg);
            }
            stamp.exec({bill});
            commit.exec({});
        };
        for (auto _ : state) {
            if (g_floorStatements < 0)
                g_floorStatements = countStatements(h, takeStock);
            else
                takeStock();
        }
        state.SetItemsProcessed(state.iterations() * kRows);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Both benchmarks run the same fixed two iterations per repetition. Real time is used because
// waiting for the disk or the server does not show up as processor time.
BENCHMARK(BM_StockTake)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(2);
BENCHMARK(BM_StockTakeFloor)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_stocktake",
                         {QStringLiteral("kvbench_stocktake"), false, seedPlace},
                         [](const RatioReporter& r) {
                             // A count is still -1 here if its benchmark did not run. The
                             // temporary strings live until printf returns, so their c_str
                             // pointers stay good for the call.
                             std::printf("statements of one stock-take, loaded and audited: %s"
                                         " (floor: %s)\n",
                                         statementsText(g_statements).c_str(),
                                         statementsText(g_floorStatements).c_str());
                             // The last two arguments are the names of the registered functions;
                             // renaming a function means changing its name here as well.
                             r.printRatios("stock-take of a 5,000-row place, loaded and audited"
                                           " / the same statements in the same two transactions"
                                           " on the raw driver (goal <= 3x)",
                                           "BM_StockTake", "BM_StockTakeFloor");
                         });
}
