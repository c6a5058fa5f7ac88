// What a stock-take of a big place costs: its 5,000 stock rows loaded as lines (one
// transaction, one total) and the bill audited (audit mark, goods rows held, per line the
// goods row, the stock row and the day-log row, line stamp), against its floor on the raw
// driver in the same run on the same database: 5,000 bare line inserts and 5,000 stock
// increments in one transaction; ratios as min/median/max over the repetitions. SQLite
// file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/Prompt.h"
#include "backoffice/warehouse/StockBillsLogic.h"

using namespace korvane;

namespace {

constexpr int kRows = 5000;
int g_floorBill = 0;

class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

void seedPlace(Db& db)
{
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO CK_Warehouse (WarehouseID, WarehouseName) VALUES"
                           " ('001', '总仓')"));
    for (int i = 0; i < kRows; ++i) {
        const QString g = QStringLiteral("PG%1").arg(i, 5, 10, QLatin1Char('0'));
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
        Dataset head, lines;
        warehouse::StockTakeLogic logic(ctx, *warehouse::billKind(QStringLiteral("PD")), head,
                                        lines);
        logic.openBills({});
        for (auto _ : state) {
            state.PauseTiming();
            if (logic.isAudited() || logic.hasLines())
                logic.NewBillHeader();
            state.ResumeTiming();
            logic.choosePlace(QStringLiteral("001"), QStringLiteral("总仓"));
            logic.audit();
        }
        state.SetItemsProcessed(state.iterations() * kRows);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The floor: the place's rows read, one bare insert a line and one increment a stock row,
// in one transaction.
void BM_StockTakeFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        FloorStatement begin(h, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement rows(h, QStringLiteral("SELECT GoodsID, RealNumber FROM"
                                              " CK_GoodsStockByWarehouse WHERE WarehouseID = '001'"));
        FloorStatement insert(h, QStringLiteral("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID,"
                                                " GoodsID, LinkNumber) VALUES (?, ?, ?, ?)"));
        FloorStatement increment(h, QStringLiteral("UPDATE CK_GoodsStockByWarehouse SET RealNumber"
                                                   " = RealNumber + 0 WHERE GoodsID = ? AND"
                                                   " WarehouseID = '001'"));
        for (auto _ : state) {
            const QString bill = QStringLiteral("FLOORPD%1").arg(++g_floorBill, 6, 10, QLatin1Char('0'));
            begin.exec({});
            QList<QVariantList> read;
            if (!rows.q.exec())
                throw DbError(rows.q.lastError().text());
            while (rows.q.next())
                read.append({rows.q.value(0), rows.q.value(1)});
            rows.q.finish();
            int i = 0;
            for (const QVariantList& r : read) {
                insert.exec({bill + QString::number(++i), bill, r[0], r[1]});
                increment.exec({r[0]});
            }
            commit.exec({});
        }
        state.SetItemsProcessed(state.iterations() * kRows);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_StockTake)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(2);
BENCHMARK(BM_StockTakeFloor)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_stocktake",
                         {QStringLiteral("kvbench_stocktake"), false, seedPlace},
                         [](const RatioReporter& r) {
                             r.printRatios("stock-take of a 5,000-row place, loaded and audited"
                                           " / 5,000 inserts and 5,000 increments in one"
                                           " transaction on the raw driver (goal <= 3x)",
                                           "BM_StockTake", "BM_StockTakeFloor");
                         });
}
