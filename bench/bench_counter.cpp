// What a touch at the counter costs: tag 001 of a four-tag bill with 60 lines is loaded
// (its bill locked by one conditional update), one item is ordered onto it with the
// balance refreshed after, and the tag is released; against its floor, the same lock and
// unlock updates, one bare insert of a copied line and the balance's two SUMs on the raw
// driver (each statement prepared once), and against one prepared one-row UPDATE committed
// on the raw driver, in the same run on the same database; ratios as min/median/max over
// the repetitions. SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres
// (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/PubDM.h"
#include "counterpos/counters/CounterLogic.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

using namespace korvane;

namespace {

// Counts on across repetitions, since the benchmark function is entered afresh for each of them;
// restarting there would repeat the key FLOOR1.
int g_floorLine = 0;

// Swallows messages and answers every question with no, so nothing waits for a person during the
// timing.
class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

// Bill KP1 of four tags, 60 lines on tag 001, a tea to order and an operator with the
// right to load tags.
void seedBill(Db& db)
{
    // Four rows share the bill KP1 and differ in tag and YKSN, KP1001 to KP1004. A lock by KTSN
    // therefore changes four rows, the number the floor checks for.
    for (const char* tag : {"001", "002", "003", "004"})
        db.exec(QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, HandCardCode, "
                               "Status, MokuanID, isCancel, isCheckout, isToGo, isLock) VALUES "
                               "('KP1', :y, :t, :c, '3', 'SN', 'n', 'n', 'n', 'n')"),
                {{QStringLiteral("y"), QStringLiteral("KP1") + QLatin1String(tag)},
                 {QStringLiteral("t"), QLatin1String(tag)},
                 {QStringLiteral("c"), QStringLiteral("C") + QLatin1String(tag)}});
    db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, UnitID, "
                           "isInSN, isStop) VALUES ('T01', '龙井茶', 'XM', '壶', 'y', 'n')"));
    db.exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price, isAgio, "
                           "isNeedWaiter) VALUES ('T01', 'SN', 38, 'n', 'n')"));
    // Sixty lines of 38 give tag 001 a consumption of 60 x 38 = 2,280 before the first round. Each
    // round of either benchmark adds one more line, so the sums have slowly more to read as the
    // run goes on.
    for (int i = 0; i < 60; ++i)
        db.exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                               "MokuanID, DishSN, DishName, Number, GiveNumber, Price, AgioRate, "
                               "FeeMoney, isCancel, isItemOfSet) VALUES (:k, 'KP1', 'OLD', '001', "
                               "'SN', 'T01', '龙井茶', 1, 0, 38, 1, 0, 'n', 'n')"),
                {{QStringLiteral("k"), QStringLiteral("SEED%1").arg(i)}});
    db.exec(QStringLiteral("INSERT INTO Sys_Account (OpLsh, EmployeSN, EmployeName, isStop) "
                           "VALUES ('OPB', '0001', '收银', 'n')"));
    db.exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) VALUES ('PB4', "
                           "'OPB', 4)"));
}

void BM_CounterOrder(benchmark::State& state)
{
    try {
        // Prompt, dialogs and clock are declared before the context that is given them, so they
        // are destroyed after it.
        SilentPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        QTemporaryDir dir;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.setMachineName(QStringLiteral("BENCH"));
        ctx.branch().open(benchDatabase().settings);
        // Puts the seeded operator into qryLogin without going through a login. The branch has to
        // be open by then.
        ctx.pubDm().qryLogin.open(QStringLiteral("SELECT * FROM Sys_Account WHERE OpLsh = 'OPB'"));
        RecordingTicketPrinter printer;
        CounterLogic logic(ctx, kioskCounter(), printer);
        logic.businessDate = clock.today().toString(QStringLiteral("yyyy-MM-dd"));
        for (auto _ : state) {
            runCounted("BM_CounterOrder", ctx.branch(), [&] {
                // The steps depend on each other: the item goes onto the loaded tag, and the
                // release at the end frees the bill, without which the next round's load would
                // meet it still locked. A refusal throws, so a round that did less work isn't
                // timed as a full one.
                if (logic.LoadHandTag(QStringLiteral("001")) != CounterLogic::LoadResult::Loaded)
                    throw DbError(QStringLiteral("tag 001 refused"));
                if (!logic.AddItem(QStringLiteral("NOR"), QStringLiteral("T01")))
                    throw DbError(QStringLiteral("the tea was not added"));
                benchmark::DoNotOptimize(logic.RefreshHandTotals());
                logic.ReleaseHandTag();
            });
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_CounterFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        // A whole existing line serves as the pattern, so the floor inserts the table's columns,
        // less ShowOrder, without having to list them.
        QSqlQuery sample = db.query(QStringLiteral("SELECT * FROM CY_BuyDish LIMIT 1"));
        if (!sample.next())
            throw DbError(QStringLiteral("no line to copy"));
        const QSqlRecord rec = sample.record();
        QStringList columns, marks;
        QVariantList values;
        int keyAt = -1;
        for (int c = 0; c < rec.count(); ++c) {
            // Left out of the insert, so the database fills this column in itself.
            if (rec.fieldName(c).compare(QStringLiteral("ShowOrder"), Qt::CaseInsensitive) == 0)
                continue;
            // The position kept is the one in values and not the column number, as a skipped
            // ShowOrder before it shifts the rest by one. It has to be taken before the value is
            // appended.
            if (rec.fieldName(c).compare(QStringLiteral("BuyItemLsh"), Qt::CaseInsensitive) == 0)
                keyAt = int(values.size());
            columns << rec.fieldName(c);
            marks << QStringLiteral("?");
            values << sample.value(c);
        }
        sample.finish();
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        FloorStatement begin(h, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement lock(h, QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y' WHERE KTSN = ? "
                                              "AND isLock <> 'y' AND isToGo <> 'y'"));
        FloorStatement unlock(h, QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n' WHERE KTSN = ? "
                                                "AND isLock = 'y'"));
        FloorStatement insert(h, QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                                     .arg(columns.join(u", "), marks.join(u", ")));
        // A line counts as price times the number not given away times the rate, plus its fee: 38
        // x (1 - 0) x 1 + 0 = 38 for a seeded one. Cancelled lines and items of a set are left
        // out.
        FloorStatement consumed(h, QStringLiteral(
            "SELECT SUM(Price * (Number - GiveNumber) * AgioRate + FeeMoney) FROM CY_BuyDish "
            "WHERE KTSN = ? AND RoomDetailSN = ? AND isCancel = 'n' AND isItemOfSet = 'n'"));
        FloorStatement received(h, QStringLiteral(
            "SELECT SUM(RealMoney) FROM CY_CheckOutDetail WHERE KTSN = ? AND RoomDetailSN = ?"));
        const QVariantList bill{QStringLiteral("KP1")};
        const QVariantList tag{QStringLiteral("KP1"), QStringLiteral("001")};
        for (auto _ : state) {
            runCounted("BM_CounterFloor", h, [&] {
                begin.exec({});
                // Fewer than four rows would mean that part of the bill was still locked, so the
                // round stops there.
                if (lock.exec(bill) != 4)
                    throw DbError(QStringLiteral("the bill was not locked"));
                // The lock is committed by itself. What follows runs outside a transaction, so the
                // insert and the unlock each commit on their own: three commits a round.
                commit.exec({});
                values[keyAt] = QStringLiteral("FLOOR%1").arg(++g_floorLine);
                insert.exec(values);
                consumed.exec(tag);
                received.exec(tag);
                // Has to end the round, or the next round's lock would match no row.
                unlock.exec(bill);
            });
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The bare commit is the yardstick of the second ratio printed in main. No iteration count is set
// for these three, so the library chooses how many rounds to run.
BENCHMARK(BM_BareCommit)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_CounterOrder)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_CounterFloor)->UseRealTime()->Repetitions(BenchRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_counter", {QStringLiteral("kvbench_counter"), false, seedBill},
                         [](const RatioReporter& r) {
                             r.printRatios("load a tag, order one item, balance, release / the "
                                           "same writes and sums on the raw driver (goal <= 3)",
                                           "BM_CounterOrder", "BM_CounterFloor");
                             r.printRatios("load a tag, order one item, balance, release / bare "
                                           "commit",
                                           "BM_CounterOrder");
                         });
}
