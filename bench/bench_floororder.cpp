// The in-room order: one item added to a tag whose bill holds 60 lines, with the totals
// refresh that follows it, against the raw driver's floor of the same work's essentials:
// one committed INSERT of a whole order line and one SUM over the tag's lines. SQLite file
// by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/Prompt.h"
#include "db/Money.h"
#include "devices/TicketPrinter.h"
#include "floordesk/floor/TnXiaoDanLogic.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

using namespace korvane;

namespace {

constexpr int BillLines = 60;

class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

void seed(Db& db)
{
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, "
                           "HandCardCode, MokuanID, Status, isCancel, isCheckout, RealDate, "
                           "OpenTime, isToGo, isLock) VALUES ('KP1', 'KP1001', '001', '001', "
                           "'C001', 'SN', '3', 'n', 'n', '2024-03-10', '09:00', 'n', 'n')"));
    db.exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID) "
                           "VALUES ('BENCH', 'SN', 'BAR1')"));
    db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, "
                           "DishTypeName, UnitID, isInSN, isStop) VALUES ('F01', '炒饭', 'CY', "
                           "'CY', '份', 'y', 'n')"));
    db.exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price, isAgio, "
                           "isCpPrint, ProducePartID) VALUES ('F01', 'SN', 20, 'n', 'y', "
                           "'CF1')"));
    for (int i = 0; i < BillLines; ++i)
        db.exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                               "MokuanID, DishSN, DishName, Number, Price, AgioRate, "
                               "GiveNumber, FeeMoney, isCancel, isItemOfSet) VALUES (:k, 'KP1', "
                               "'EARLIER', '001', 'SN', 'F01', '炒饭', 1, 20, 1, 0, 0, 'n', 'n')"),
                {{QStringLiteral("k"), QStringLiteral("S%1").arg(i)}});
    tx.commit();
}

// The window's work: the line built from the item (its settings, price and specials), its
// insert, the call-up's lines read again and the tag's totals.
void BM_AddLineWithTotals(benchmark::State& state)
{
    try {
        SilentPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        QTemporaryDir dir;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.setMachineName(QStringLiteral("BENCH"));
        ctx.branch().open(benchDatabase().settings);
        RecordingTicketPrinter printer;
        TnXiaoDanLogic logic(ctx);
        logic.order.builder.businessDate = QStringLiteral("2024-03-10");
        if (!logic.LoadHandTag(QStringLiteral("001"), printer).isEmpty())
            throw DbError(QStringLiteral("tag refused"));
        const FoundItem item{QStringLiteral("F01"), {}, {}, QStringLiteral("NOR"),
                             QStringLiteral("CY")};
        for (auto _ : state) {
            if (!logic.addFound(item))
                throw DbError(QStringLiteral("line not added"));
            benchmark::DoNotOptimize(logic.RefreshHandTotals().balance);
            state.PauseTiming();
            // The bill stays at 60 lines.
            ctx.branch().exec(QStringLiteral("DELETE FROM CY_BuyDish WHERE YKSN = :y"),
                              {{QStringLiteral("y"), logic.stamp}});
            state.ResumeTiming();
        }
        logic.Release();
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// A whole line inserted (every column of a bill line) and committed, then one SUM.
void BM_InsertAndSumFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        QSqlQuery sample = db.query(QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = 'S0'"));
        if (!sample.next())
            throw DbError(QStringLiteral("no sample line"));
        const QSqlRecord rec = sample.record();
        QStringList names, marks;
        QVariantList values;
        int keyAt = -1;
        for (int i = 0; i < rec.count(); ++i) {
            if (rec.fieldName(i).compare(QStringLiteral("ShowOrder"), Qt::CaseInsensitive) == 0)
                continue;
            if (rec.fieldName(i).compare(QStringLiteral("BuyItemLsh"), Qt::CaseInsensitive) == 0)
                keyAt = int(values.size());
            names << rec.fieldName(i);
            marks << QStringLiteral("?");
            values << sample.value(i);
        }
        sample.finish();
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        FloorStatement begin(h, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement insert(h, QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                                     .arg(names.join(u','), marks.join(u',')));
        FloorStatement sum(h, QStringLiteral("SELECT SUM(Price * (Number - GiveNumber) * "
                                             "AgioRate + FeeMoney) FROM CY_BuyDish WHERE KTSN = "
                                             "? AND RoomDetailSN = ? AND isCancel = 'n' AND "
                                             "isItemOfSet = 'n'"));
        FloorStatement drop(h, QStringLiteral("DELETE FROM CY_BuyDish WHERE BuyItemLsh = ?"));
        int n = 0;
        for (auto _ : state) {
            values[keyAt] = QStringLiteral("FL%1").arg(++n);
            begin.exec({});
            insert.exec(values);
            commit.exec({});
            benchmark::DoNotOptimize(sum.exec({QStringLiteral("KP1"), QStringLiteral("001")}));
            state.PauseTiming();
            drop.exec({values[keyAt]});
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_AddLineWithTotals)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_InsertAndSumFloor)->Repetitions(BenchRepetitions)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_floororder",
                         {QStringLiteral("kvbenchfloororder"), true, seed},
                         [](const RatioReporter& r) {
                             r.printSpread("in-room order line with totals (bill of 60 lines)",
                                           "BM_AddLineWithTotals", "BM_InsertAndSumFloor",
                                           "a committed line insert and one SUM", "at most 3x");
                         });
}
