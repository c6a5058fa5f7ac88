// What auditing a purchase bill of 2,000 lines costs: the posting engine (audit mark, goods
// rows held, each goods' totals and moving average from its stock rows, stock and day-log
// upserts, line stamp) in one transaction, against its floor, the same row writes as bare
// prepared statements in one transaction on the raw driver, in the same run on the same
// database; ratios as min/median/max over the repetitions. SQLite file by default;
// PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "backoffice/warehouse/StockPosting.h"

#include <cstdio>

using namespace korvane;

namespace {

constexpr int kLines = 2000;
int g_bill = 0;

QString goodsId(int i)
{
    return QStringLiteral("BG%1").arg(i, 5, 10, QLatin1Char('0'));
}

void seedGoods(Db& db)
{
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
    tx.commit();
    return bill;
}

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
        state.SkipWithError(e.what());
    }
}

// The floor: the rows the audit changes, each by one prepared statement: the header's mark,
// per line the goods row with its new figures, the stock row and the day-log row, then the
// lines' stamp, in one transaction.
void BM_AuditPurchaseFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        FloorStatement begin(h, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement mark(h, QStringLiteral("UPDATE CK_GoodsChange SET isAudit = 'y' WHERE"
                                              " BillID = ? AND isAudit = 'n'"));
        FloorStatement lines(h, QStringLiteral("SELECT GoodsID, RealNumber, Price FROM"
                                               " CK_GoodsChangeDetail WHERE BillID = ? ORDER BY ShowOrder"));
        FloorStatement goods(h, QStringLiteral(
                                    "UPDATE CK_Goods SET RealNumber = RealNumber + ?, SumMoney ="
                                    " SumMoney + ?, NowAvgPrice = (SumMoney + ?) / (RealNumber + ?),"
                                    " NowBuyPrice = ?, LowerPrice = ?, HighPrice = ? WHERE GoodsID = ?"));
        FloorStatement stock(h, QStringLiteral(
                                    "INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                                    " RealNumber) VALUES (?, '001', ?) ON CONFLICT (GoodsID,"
                                    " WarehouseID) DO UPDATE SET RealNumber ="
                                    " CK_GoodsStockByWarehouse.RealNumber + EXCLUDED.RealNumber"));
        FloorStatement log(h, QStringLiteral(
                                  "INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType,"
                                  " CreateDate, isDbOrNlDbOrPd, InNumber, InMoney, RealNumber,"
                                  " RealMoney) VALUES (?, '001', 'CG', '2024-03-10', 'n', ?, ?, ?, ?)"
                                  " ON CONFLICT (GoodsID, WarehouseID, BillType, CreateDate,"
                                  " isDbOrNlDbOrPd) DO UPDATE SET InNumber = CK_GoodsChangeLog.InNumber"
                                  " + EXCLUDED.InNumber, InMoney = CK_GoodsChangeLog.InMoney +"
                                  " EXCLUDED.InMoney, RealNumber = CK_GoodsChangeLog.RealNumber +"
                                  " EXCLUDED.RealNumber, RealMoney = CK_GoodsChangeLog.RealMoney +"
                                  " EXCLUDED.RealMoney"));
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
            lines.q.finish();
            for (const QVariantList& r : rows) {
                const double q = r[1].toDouble(), p = r[2].toDouble();
                goods.exec({q, q * p, q * p, q, p, p, p, r[0]});
                stock.exec({r[0], q});
                log.exec({r[0], q, q * p, q, q * p});
            }
            stamp.exec({bill});
            commit.exec({});
        }
        state.SetItemsProcessed(state.iterations() * kLines);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_AuditPurchase)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(3);
BENCHMARK(BM_AuditPurchaseFloor)->UseRealTime()->Repetitions(BenchRepetitions)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_stockposting",
                         {QStringLiteral("kvbench_stockposting"), false, seedGoods},
                         [](const RatioReporter& r) {
                             r.printRatios("audit of a 2,000-line purchase / the same row writes"
                                           " in one transaction on the raw driver (goal <= 2x)",
                                           "BM_AuditPurchase", "BM_AuditPurchaseFloor");
                         });
}
