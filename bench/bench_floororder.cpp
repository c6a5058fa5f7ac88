// The in-room order: one item added to a tag whose bill holds 60 lines, with the totals
// refresh that follows it, against two floors on the raw driver: the window's own
// statements, and the work's essentials alone (one committed INSERT of a whole order line
// and one SUM over the tag's lines). SQLite file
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

// Times one order line added through TnXiaoDanLogic, totals included, against two hand-written
// floors. Seeding opens one bill, KP1 on tag 001, with its lines already on it; the benches add
// one line per iteration and take it off again while the timer is paused, so the iterations meet a
// bill of the same length. The floors copy their line from the seeded line S0, so that row has to
// exist before they start. The bill's lock is shared state: a bench that takes it gives it back
// after its loop, so that the tag can be called up again.
constexpr int BillLines = 60;

// Answers no and shows nothing, so no step waits for a user. Messages are lost with it, which is
// why the bench tests the results of LoadHandTag and addFound itself.
class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

// The station row BENCH is the one the item query looks up by CurPosName, and the bill starts
// unlocked so that it can be held. A seeded line comes to 20 * (1 - 0) * 1 + 0 = 20, the bill to
// 60 * 20 = 1200. The lines carry the YKSN 'EARLIER', which keeps them apart from the round a
// bench adds.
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
        // Locals are destroyed in reverse order, so logic goes before printer and ctx, and ctx
        // before the prompt, dialogs, clock and directory it was given.
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.setMachineName(QStringLiteral("BENCH"));
        ctx.branch().open(benchDatabase().settings);
        RecordingTicketPrinter printer;
        TnXiaoDanLogic logic(ctx);
        logic.order.builder.businessDate = QStringLiteral("2024-03-10");
        // Called once, outside the timing, so the figures cover adding a line and not the call-up.
        // A text that is not empty is a refusal.
        if (!logic.LoadHandTag(QStringLiteral("001"), printer).isEmpty())
            throw DbError(QStringLiteral("tag refused"));
        const FoundItem item{QStringLiteral("F01"), {}, {}, QStringLiteral("NOR"),
                             QStringLiteral("CY")};
        for (auto _ : state) {
            runCounted("BM_AddLineWithTotals", ctx.branch(), [&] {
                // A refused line would leave RefreshHandTotals with a shorter bill and a time that
                // looks too good, so it ends the bench.
                if (!logic.addFound(item))
                    throw DbError(QStringLiteral("line not added"));
                benchmark::DoNotOptimize(logic.RefreshHandTotals().balance);
            });
            // The delete selects by this window's stamp, so the new line goes and the seeded ones
            // stay. Without it the hundredth pass would sum 160 lines, and the time would depend
            // on the iteration count.
            state.PauseTiming();
            // The bill stays at 60 lines.
            ctx.branch().exec(QStringLiteral("DELETE FROM CY_BuyDish WHERE YKSN = :y"),
                              {{QStringLiteral("y"), logic.stamp}});
            state.ResumeTiming();
        }
        // Ends the hold on the tag; the next repetition calls up the same one in the same
        // database.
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
        // The line is copied from S0 column by column, so the insert needs no column names written
        // out here. As it keeps S0's KTSN and RoomDetailSN, the copy counts towards the SUM.
        QSqlQuery sample = db.query(QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = 'S0'"));
        if (!sample.next())
            throw DbError(QStringLiteral("no sample line"));
        const QSqlRecord rec = sample.record();
        QStringList names, marks;
        QVariantList values;
        int keyAt = -1;
        // names, marks and values grow together, one entry per column kept, because the insert
        // binds by position. keyAt is taken from values.size() and not from i: once ShowOrder has
        // been skipped, the two differ by one. Names are compared without case, as PostgreSQL
        // folds unquoted names to lower case.
        for (int i = 0; i < rec.count(); ++i) {
            // ShowOrder is left out of the insert, so the copy does not repeat the value of S0.
            if (rec.fieldName(i).compare(QStringLiteral("ShowOrder"), Qt::CaseInsensitive) == 0)
                continue;
            if (rec.fieldName(i).compare(QStringLiteral("BuyItemLsh"), Qt::CaseInsensitive) == 0)
                keyAt = int(values.size());
            names << rec.fieldName(i);
            marks << QStringLiteral("?");
            values << sample.value(i);
        }
        // The values are already copied, so the SELECT can be closed; left open, it would still be
        // a running read on this connection when the transactions begin.
        sample.finish();
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        FloorStatement begin(h, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement insert(h, QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                                     .arg(names.join(u','), marks.join(u',')));
        // With the new line the bill has 61 lines, and the sum is 61 * 20 = 1220.
        FloorStatement sum(h, QStringLiteral("SELECT SUM(Price * (Number - GiveNumber) * "
                                             "AgioRate + FeeMoney) FROM CY_BuyDish WHERE KTSN = "
                                             "? AND RoomDetailSN = ? AND isCancel = 'n' AND "
                                             "isItemOfSet = 'n'"));
        FloorStatement drop(h, QStringLiteral("DELETE FROM CY_BuyDish WHERE BuyItemLsh = ?"));
        // The keys are FL1, FL2 and so on. n starts at 0 again on each call of the bench, which
        // works because drop has removed the earlier keys.
        int n = 0;
        for (auto _ : state) {
            values[keyAt] = QStringLiteral("FL%1").arg(++n);
            runCounted("BM_InsertAndSumFloor", h, [&] {
                begin.exec({});
                insert.exec(values);
                commit.exec({});
                benchmark::DoNotOptimize(sum.exec({QStringLiteral("KP1"), QStringLiteral("001")}));
            });
            state.PauseTiming();
            drop.exec({values[keyAt]});
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The window's own statements on the raw driver, each prepared once and every value read
// as the window reads it: the item with its settings, the bill's hold confirmed and the line
// inserted in one commit, the round's lines, the tag's totals with its payments.
void BM_SameStatementsFloor(benchmark::State& state)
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
        int keyAt = -1, stampAt = -1;
        for (int i = 0; i < rec.count(); ++i) {
            if (rec.fieldName(i).compare(QStringLiteral("ShowOrder"), Qt::CaseInsensitive) == 0)
                continue;
            if (rec.fieldName(i).compare(QStringLiteral("BuyItemLsh"), Qt::CaseInsensitive) == 0)
                keyAt = int(values.size());
            if (rec.fieldName(i).compare(QStringLiteral("YKSN"), Qt::CaseInsensitive) == 0)
                stampAt = int(values.size());
            names << rec.fieldName(i);
            marks << QStringLiteral("?");
            values << sample.value(i);
        }
        sample.finish();
        // A YKSN of its own makes the round query return the one new line; with S0's 'EARLIER' it
        // would bring back 61.
        values[stampAt] = QStringLiteral("FLOORROUND");
        // The hold the window confirms is the one its call-up took.
        db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'FLOOR' "
                               "WHERE KTSN = 'KP1'"));
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        // Settings come in as scalar subqueries, so a missing settings row gives NULL in its
        // column and the item is still found; with an inner join it would drop out.
        FloorStatement item(h, QStringLiteral(
            "SELECT A.DishSN, A.DishName, A.DishTypeSN, A.DishTypeName, A.UnitID, A.Chengben,"
            " A.isCanCleft, B.*, (SELECT TeJiaFlag FROM CY_Config WHERE MokuanID = ?) AS"
            " KvTeJiaFlag, (SELECT WarehouseID FROM CY_LocalConfig WHERE CurPosName = ? AND"
            " MokuanID = ?) AS KvWarehouseID, (SELECT isAutoWriteSaler FROM CY_LocalConfig WHERE"
            " CurPosName = ? AND MokuanID = ?) AS KvAutoWriteSaler, (SELECT COUNT(*) FROM"
            " CY_PushItem P WHERE P.ItemCode = A.DishSN AND P.ItemTypeFlg = 'NOR' AND P.isUse ="
            " 'y') AS KvSpecials FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON"
            " B.DishSN = A.DishSN WHERE A.DishSN = ? AND A.isInSN = 'y' AND B.MokuanID = 'SN'"
            " AND A.isStop = 'n' ORDER BY B.HotelID LIMIT 1"));
        FloorStatement begin(h, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        // Writes 'y' over 'y': the row count, not the change, is what matters. One row means the
        // bill is still open and held under the given LockPosName. Run in the insert's
        // transaction, it also keeps other connections from changing the hold until the commit.
        FloorStatement held(h, QStringLiteral(
            "UPDATE CY_OpenDisk SET isLock = 'y' WHERE KTSN = ? AND RoomDetailSN = ? AND isCancel"
            " = 'n' AND isCheckout = 'n' AND isLock = 'y' AND LockPosName = ?"));
        FloorStatement insert(h, QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                                     .arg(names.join(u','), marks.join(u',')));
        FloorStatement round(h, QStringLiteral(
            "SELECT * FROM CY_BuyDish WHERE KTSN = ? AND YKSN = ? AND isCancel = 'n' AND MokuanID"
            " = 'SN' AND isItemOfSet = 'n' AND RoomDetailSN = ? ORDER BY ShowOrder, BuyDishTime,"
            " BuyItemLsh"));
        // Two kinds of row share one result. RowKind 0 carries the totals and comes back even when
        // the tag has no lines, with Consumed NULL; RowKind 1 is a payment. NULLs fill the columns
        // a kind does not use, since UNION ALL needs the same six columns on both sides.
        FloorStatement totals(h, QStringLiteral(
            "SELECT 0 AS RowKind, (SELECT SUM(Price * (Number - GiveNumber) * AgioRate +"
            " FeeMoney) FROM CY_BuyDish WHERE KTSN = ? AND RoomDetailSN = ? AND isCancel = 'n'"
            " AND isItemOfSet = 'n') AS Consumed, (SELECT OverXiaoFeiMoneyXz FROM CY_Config"
            " WHERE MokuanID = ?) AS Reserve, (SELECT MAX(isInphase) FROM CY_OpenDisk WHERE"
            " KTSN = ? AND RoomDetailSN = ? AND MokuanID = 'SN') AS Inphase, NULL AS RealMoney,"
            " NULL AS ToRmbRate UNION ALL SELECT 1, NULL, NULL, NULL, RealMoney, ToRmbRate FROM"
            " CY_CheckOutDetail WHERE KTSN = ? AND RoomDetailSN = ?"));
        FloorStatement drop(h, QStringLiteral("DELETE FROM CY_BuyDish WHERE BuyItemLsh = ?"));
        const QString sn = QStringLiteral("SN"), station = QStringLiteral("BENCH");
        const QString bill = QStringLiteral("KP1"), tag = QStringLiteral("001");
        int n = 0;
        for (auto _ : state) {
            values[keyAt] = QStringLiteral("FS%1").arg(++n);
            runCounted("BM_SameStatementsFloor", h, [&] {
                // Read before BEGIN, so the transaction spans the confirmation and the insert
                // alone.
                item.read({sn, station, sn, station, sn, QStringLiteral("F01")});
                begin.exec({});
                if (held.exec({bill, tag, QStringLiteral("FLOOR")}) != 1)
                    throw DbError(QStringLiteral("the floor's hold was not confirmed"));
                insert.exec(values);
                commit.exec({});
                round.read({bill, QStringLiteral("FLOORROUND"), tag});
                // The values follow the question marks: bill and tag for the sum, the module for
                // the reserve, then bill and tag for the flag and again for the payments.
                totals.read({bill, tag, sn, bill, tag, bill, tag});
            });
            state.PauseTiming();
            drop.exec({values[keyAt]});
            state.ResumeTiming();
        }
        // Undoes the hold set before the loop, so the bill is unlocked as it was seeded.
        db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = '' WHERE KTSN = 'KP1'"));
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_AddLineWithTotals)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_InsertAndSumFloor)->Repetitions(BenchRepetitions)->UseRealTime();
BENCHMARK(BM_SameStatementsFloor)->Repetitions(BenchRepetitions)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_floororder",
                         {QStringLiteral("kvbenchfloororder"), true, seed},
                         [](const RatioReporter& r) {
                             r.printSpread("in-room order line with totals (bill of 60 lines)",
                                           "BM_AddLineWithTotals", "BM_InsertAndSumFloor",
                                           "a committed line insert and one SUM", "at most 3x");
                             // The first spread includes the cost of the extra statements; this
                             // one leaves mostly what the code around them costs.
                             r.printSpread("in-room order line with totals (bill of 60 lines)",
                                           "BM_AddLineWithTotals", "BM_SameStatementsFloor",
                                           "the window's statements on the raw driver",
                                           "at most 2x");
                         });
}
