// What auditing a purchase bill of 2,000 lines costs: the posting engine (audit mark, goods
// rows held, each goods' totals and moving average from its stock rows, stock and day-log
// upserts, line stamp) in one transaction, against its floor, the least the audit must
// send (its reads, and its row writes batched as the audit batches them) in one
// transaction on the raw driver, in the same run on the same
// database; ratios as min/median/max over the repetitions. SQLite file by default;
// PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "backoffice/warehouse/StockPosting.h"

#include <QHash>
#include <cstdio>
#include <map>
#include <memory>

using namespace korvane;

namespace {

// Both the number of goods seeded and the lines in each bill, so line i always finds goods i. It
// divides evenly by both floor batch sizes: 20 batches of 100 or 4 of 500, with no short last one.
constexpr int kLines = 2000;
// Shared by both benchmarks and raised before use, so no two bills of a run get the same BillID.
int g_bill = 0;

// Zero-padded to five digits, 0 giving BG00000 and 1999 giving BG01999, so text order by GoodsID
// is also number order.
QString goodsId(int i)
{
    return QStringLiteral("BG%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Gives each goods 10 units at an average of 2, worth 20, and a matching 10 in warehouse 001. The
// three figures must agree, since the new average is worked out from quantity and money.
void seedGoods(Db& db)
{
    // One transaction for all 4,000 inserts; otherwise each would be committed on its own and
    // seeding would be far slower.
    Db::Transaction tx(db);
    for (int i = 0; i < kLines; ++i) {
        db.exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice,"
                               " SumMoney) VALUES (:g, :g, 10, 2, 20)"),
                {{QStringLiteral("g"), goodsId(i)}});
        db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                               " RealNumber) VALUES (:g, '001', 10)"),
                {{QStringLiteral("g"), goodsId(i)}});
    }
    tx.commit();
}

// A fresh open purchase bill of one line per goods.
QString makeBill(Db& db)
{
    // The number has a fixed width of six digits, so the line keys below, bill followed by line
    // index, cannot run into those of another bill.
    const QString bill = QStringLiteral("BENCHCG%1").arg(++g_bill, 6, 10, QLatin1Char('0'));
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO CK_GoodsChange (BillID, BillType, WarehouseID, isAudit,"
                           " HotelID) VALUES (:b, 'CG', '001', 'n', '001')"),
            {{QStringLiteral("b"), bill}});
    for (int i = 0; i < kLines; ++i)
        db.exec(QStringLiteral("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName,"
                               " RealNumber, Price, InRealNumber, InPrice, AgioRate, TaxRate)"
                               " VALUES (:k, :b, :g, :g, 2, 3, 2, 3, 1, 0)"),
                {{QStringLiteral("k"), bill + QString::number(i)},
                 {QStringLiteral("b"), bill},
                 {QStringLiteral("g"), goodsId(i)}});
    // Committed before returning, so the caller can open its own timed transaction on the same
    // connection.
    tx.commit();
    return bill;
}

// An audit uses up its bill by marking it, so each iteration makes a new one. Making it and
// opening its header happen with the clock paused; what is timed runs from the start of the
// transaction to its commit.
void BM_AuditPurchase(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        for (auto _ : state) {
            state.PauseTiming();
            const QString bill = makeBill(db);
            Dataset head(&db);
            head.setUpdateTarget(QStringLiteral("CK_GoodsChange"), {QStringLiteral("BillID")});
            head.open(QStringLiteral("SELECT * FROM CK_GoodsChange WHERE BillID = :b"),
                      {{QStringLiteral("b"), bill}});
            state.ResumeTiming();
            Db::Transaction tx(db);
            warehouse::StockPosting engine(db, QStringLiteral("2024-03-10"));
            engine.PostStockBill(head, QStringLiteral("in"));
            engine.StampBillLines(bill, QStringLiteral("001"));
            tx.commit();
        }
        state.SetItemsProcessed(state.iterations() * kLines);
    } catch (const std::exception& e) {
        // A database failure is reported as this benchmark's error instead of leaving the function
        // as an exception.
        state.SkipWithError(e.what());
    }
}

// The floor, the least the audit must send: the header's mark, the lines read, the bill's
// goods rows read with their figures (taken on PostgreSQL, as the moving average is worked
// out from them), then the goods rows, stock rows and day-log rows written in batches of as
// many rows a statement as the audit's own (100 on SQLite, 500 on PostgreSQL), and the
// lines' stamp, in one transaction.
void BM_AuditPurchaseFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        const int batch = sqlite ? 100 : 500;
        // IMMEDIATE takes SQLite's write lock at the start, which also covers the goods rows read
        // later; on PostgreSQL those rows are locked by FOR UPDATE instead.
        FloorStatement begin(h, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement mark(h, QStringLiteral("UPDATE CK_GoodsChange SET isAudit = 'y' WHERE"
                                              " BillID = ? AND isAudit = 'n'"));
        FloorStatement lines(h, QStringLiteral("SELECT GoodsID, RealNumber, Price FROM"
                                               " CK_GoodsChangeDetail WHERE BillID = ? ORDER BY ShowOrder"));
        // The fixed order makes concurrent PostgreSQL transactions lock shared goods in the same
        // sequence, so they wait for each other rather than deadlock. SQLite has no FOR UPDATE
        // clause.
        FloorStatement goodsRead(
            h, QStringLiteral("SELECT GoodsID, RealNumber, SumMoney FROM CK_Goods WHERE GoodsID IN"
                              " (SELECT GoodsID FROM CK_GoodsChangeDetail WHERE BillID = ?)"
                              " ORDER BY GoodsID") +
                   (sqlite ? QString() : QStringLiteral(" FOR UPDATE")));
        // Repeats one row's placeholders for a multi-row VALUES list: n = 2 and "(?)" give "(?),
        // (?)".
        const auto rowsOf = [](int n, const QString& one) {
            QStringList rows;
            for (int i = 0; i < n; ++i)
                rows << one;
            return rows.join(u", ");
        };
        // Placeholders in a VALUES list used as a table give PostgreSQL no number type to go by;
        // the cast supplies one.
        const QString n4 = QStringLiteral("CAST(? AS NUMERIC(18,4))");
        const QString goodsRow = QStringLiteral("(?, %1, %1, %1, %1)").arg(n4);
        const QString stockRow = QStringLiteral("(?, '001', %1)").arg(n4);
        const QString logRow = QStringLiteral("(?, '001', 'CG', '2024-03-10', 'n', %1, %1, %1, %1)").arg(n4);
        // Writes final figures, not differences, so they must come from rows read in the same
        // transaction. column1 to column5 are the names both databases give to VALUES columns,
        // here goods, quantity, money, average and price; the price fills three fields.
        const auto goodsSql = [&](int n) {
            return QStringLiteral("UPDATE CK_Goods SET RealNumber = v.column2, SumMoney = v.column3,"
                                  " NowAvgPrice = v.column4, NowBuyPrice = v.column5, LowerPrice ="
                                  " v.column5, HighPrice = v.column5 FROM (VALUES %1) AS v WHERE"
                                  " CK_Goods.GoodsID = v.column1")
                .arg(rowsOf(n, goodsRow));
        };
        // Adds to the row already there: a seeded 10 plus a line of 2 becomes 12. PostgreSQL
        // refuses to update one row twice in a single upsert, so a batch must not repeat a goods;
        // makeBill gives each goods one line.
        const auto stockSql = [&](int n) {
            return QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                                  " RealNumber) VALUES %1 ON CONFLICT (GoodsID, WarehouseID) DO"
                                  " UPDATE SET RealNumber = CK_GoodsStockByWarehouse.RealNumber +"
                                  " EXCLUDED.RealNumber")
                .arg(rowsOf(n, stockRow));
        };
        // The date is fixed, so later iterations meet the same keys and add to the rows the first
        // one left.
        const auto logSql = [&](int n) {
            return QStringLiteral("INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType,"
                                  " CreateDate, isDbOrNlDbOrPd, InNumber, InMoney, RealNumber,"
                                  " RealMoney) VALUES %1 ON CONFLICT (GoodsID, WarehouseID, BillType,"
                                  " CreateDate, isDbOrNlDbOrPd) DO UPDATE SET InNumber ="
                                  " CK_GoodsChangeLog.InNumber + EXCLUDED.InNumber, InMoney ="
                                  " CK_GoodsChangeLog.InMoney + EXCLUDED.InMoney, RealNumber ="
                                  " CK_GoodsChangeLog.RealNumber + EXCLUDED.RealNumber, RealMoney"
                                  " = CK_GoodsChangeLog.RealMoney + EXCLUDED.RealMoney")
                .arg(rowsOf(n, logRow));
        };
        // Prepared once per batch size, as the audit's statements are cached.
        std::map<int, std::unique_ptr<FloorStatement>> goodsWrites, stockWrites, logWrites;
        // A missing size leaves an empty pointer in the map, which is filled at once. This happens
        // inside the timed part, so the first iteration also pays for preparing the statements.
        const auto statement = [&](std::map<int, std::unique_ptr<FloorStatement>>& cache, int n,
                                   const std::function<QString(int)>& sql) -> FloorStatement& {
            auto& st = cache[n];
            if (!st)
                st = std::make_unique<FloorStatement>(h, sql(n));
            return *st;
        };
        FloorStatement stamp(h, QStringLiteral("UPDATE CK_GoodsChangeDetail SET HotelID = '001',"
                                               " isTransfer = 'n', isBackup = 'n' WHERE BillID = ?"));
        for (auto _ : state) {
            state.PauseTiming();
            const QString bill = makeBill(db);
            state.ResumeTiming();
            begin.exec({});
            mark.exec({bill});
            QList<QVariantList> rows;
            lines.q.bindValue(0, bill);
            if (!lines.q.exec())
                throw DbError(lines.q.lastError().text());
            while (lines.q.next())
                rows.append({lines.q.value(0), lines.q.value(1), lines.q.value(2)});
            // Releases the result set but keeps the statement prepared for the next iteration.
            lines.q.finish();
            QHash<QString, std::pair<double, double>> figures;
            goodsRead.q.bindValue(0, bill);
            if (!goodsRead.q.exec())
                throw DbError(goodsRead.q.lastError().text());
            while (goodsRead.q.next())
                figures.insert(goodsRead.q.value(0).toString(),
                               {goodsRead.q.value(1).toDouble(), goodsRead.q.value(2).toDouble()});
            goodsRead.q.finish();
            for (int first = 0; first < rows.size(); first += batch) {
                const int n = std::min<int>(batch, int(rows.size()) - first);
                QVariantList g, st, lg;
                for (int i = first; i < first + n; ++i) {
                    const QVariantList& r = rows[i];
                    const double q = r[1].toDouble(), p = r[2].toDouble();
                    const auto [had, money] = figures.value(r[0].toString());
                    // On freshly seeded goods, had = 10 and money = 20; a line of q = 2 at p = 3
                    // gives 12 units worth 26, average 26 / 12 = 2.1667. Values must be appended
                    // in the order of the row's placeholders.
                    g << r[0] << had + q << money + q * p << (money + q * p) / (had + q) << p;
                    st << r[0] << q;
                    lg << r[0] << q << q * p << q << q * p;
                }
                statement(goodsWrites, n, goodsSql).exec(g);
                statement(stockWrites, n, stockSql).exec(st);
                statement(logWrites, n, logSql).exec(lg);
            }
            stamp.exec({bill});
            commit.exec({});
        }
        state.SetItemsProcessed(state.iterations() * kLines);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Wall-clock time, because PostgreSQL works in another process whose effort this one's CPU time
// would miss. The fixed three iterations make both benchmarks audit equally many bills per
// repetition.
BENCHMARK(BM_AuditPurchase)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(3);
BENCHMARK(BM_AuditPurchaseFloor)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_stockposting",
                         {QStringLiteral("kvbench_stockposting"), false, seedGoods},
                         [](const RatioReporter& r) {
                             // The last two names pick the results to divide, so they must match
                             // the registered functions.
                             r.printRatios("audit of a 2,000-line purchase / its reads and batched"
                                           " row writes in one transaction on the raw driver"
                                           " (goal <= 2x)",
                                           "BM_AuditPurchase", "BM_AuditPurchaseFloor");
                         });
}
