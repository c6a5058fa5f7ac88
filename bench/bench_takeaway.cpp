// What one touch of an item button costs at the takeaway centre: on a held bill of 60
// lines taken up under the lock, fried rice is ordered with the cola it brings free (two
// lines in one transaction) and the bill's sums are made again; against its floor, the
// least the order must send (the item, its bind rules and the bound goods read, the two
// lines inserted, in one transaction) on the raw driver, each statement prepared once, and
// against one prepared one-row UPDATE committed on the raw driver, in the same run on the same database; ratios as min/median/max over
// the repetitions. The lines an iteration adds are removed outside the timing, so every
// iteration meets a bill of 60 lines. SQLite file by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/PubDM.h"
#include "ticketdesk/takeaway/TakeawayBill.h"
#include "ticketdesk/takeaway/TakeawayItems.h"

#include <QSqlRecord>
#include <QTemporaryDir>

using namespace korvane;

namespace {

// Goes up for each line the floor inserts and is not set back between repetitions, so the keys
// FLOOR1, FLOOR2 and so on do not repeat within a run.
int g_floorLine = 0;
// The one bill both benchmarks work on. The seed uses it for KTSN, YKSN and CKSN alike, and
// dropAdded deletes by it.
const QString kBill = QStringLiteral("KJSF24031000001");

// Answers no and shows nothing, so an order cannot stop at a question while the clock runs.
class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

// A held bill of 60 lines, the rice that binds a free cola, the bar it comes from.
void seedBill(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO CY_Config (MokuanID, DayStartTime) VALUES ('JSF', "
                           "'06:00') ON CONFLICT (MokuanID) DO NOTHING"));
    // 'BENCH' has to be the machine name BM_TakeawayOrder sets, and '002' the place where the
    // cola's stock row lies.
    db.exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID) VALUES "
                           "('BENCH', 'JSF', '002')"));
    db.exec(
        QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, Status, MokuanID, "
                       "isCancel, isCheckout, IsToGo, isLock) VALUES (:k, :k, 'JSF', '3', 'JSF', "
                       "'n', 'n', 'n', 'n')"),
        {{QStringLiteral("k"), kBill}});
    db.exec(QStringLiteral("INSERT INTO CY_CheckOut (CKSN, KTSN, MokuanID, isCheckOut, IsSnack) "
                           "VALUES (:k, :k, 'JSF', 'n', 'y')"),
            {{QStringLiteral("k"), kBill}});
    db.exec(
        QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, UnitID, "
                       "isInJSF, isStop) VALUES ('WM005', '扬州炒饭', 'WM02', '份', 'y', 'n')"));
    // isBindItem marks the rice as having bind rules; the rule itself is the CY_ItemBindDetail row
    // below.
    db.exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price, isAgio, "
                           "isBindItem) VALUES ('WM005', 'JSF', 18, 'n', 'y')"));
    db.exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, isWater, "
                           "isStop, isInJSF) VALUES ('YL101', '可乐', '00000001', 'y', 'n', 'y')"));
    db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, "
                           "RealNumber) VALUES ('YL101', '002', 50)"));
    db.exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, Price) VALUES ('YL101', "
                           "'JSF', 6)"));
    // One WM005 brings one YL101 with the flag 'Give'. This single rule is why an order adds two
    // lines, and why the floor expects exactly one row from its bind read.
    db.exec(QStringLiteral("INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, ItemTypeFlag, "
                           "BindItemID, BindItemTypeFlag, BindNumber, BindOpFlag, MokuanID) VALUES "
                           "('B1', 'WM005', 'NOR', 'YL101', 'WAT', 1, 'Give', 'JSF')"));
    // The keys SEED0 to SEED59 matter beyond being unique: their prefix is how dropAdded tells the
    // seeded lines from those a pass has added.
    for (int i = 0; i < 60; ++i)
        db.exec(
            QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                           "MokuanID, DishSN, DishName, DishTypeFlag, Number, GiveNumber, "
                           "Price, AgioRate, ChengBen, isGive, isCancel, isItemOfSet) VALUES "
                           "(:k, :b, '', 'JSF', 'JSF', 'WM005', '扬州炒饭', 'NOR', 1, 0, 18, 1, "
                           "6, 'n', 'n', 'n')"),
            {{QStringLiteral("k"), QStringLiteral("SEED%1").arg(i)}, {QStringLiteral("b"), kBill}});
    // The account that BM_TakeawayOrder opens as the login row, found again by its OpLsh 'OPB'.
    db.exec(QStringLiteral("INSERT INTO Sys_Account (OpLsh, EmployeSN, EmployeName, isStop) "
                           "VALUES ('OPB', '0006', '孙售票', 'n')"));
}

// Brings the stored bill back to its 60 seeded lines whichever benchmark added the others, as it
// goes only by the missing SEED prefix. Lines held in memory are not touched; the program's
// benchmark has to reload them afterwards.
void dropAdded(Db& db)
{
    db.exec(
        QStringLiteral("DELETE FROM CY_BuyDish WHERE KTSN = :b AND BuyItemLsh NOT LIKE 'SEED%'"),
        {{QStringLiteral("b"), kBill}});
}

// Times one order through the program's logic. The bill is taken up once per repetition, ahead of
// the loop; each pass adds the rice and its cola, then puts the bill back to 60 lines off the
// clock.
void BM_TakeawayOrder(benchmark::State& state)
{
    try {
        SilentPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        QTemporaryDir dir;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.setMachineName(QStringLiteral("BENCH"));
        // The seeded bill, prices and bind rule all belong to module JSF.
        ctx.setModuleCode(QStringLiteral("JSF"));
        ctx.branch().open(benchDatabase().settings);
        // The login query must hold the operator's row before the bill is taken up, as it would
        // after a sign-in.
        ctx.pubDm().qryLogin.open(QStringLiteral("SELECT * FROM Sys_Account WHERE OpLsh = 'OPB'"));
        TakeawayBillLogic bill(ctx);
        bill.businessDate = clock.today().toString(QStringLiteral("yyyy-MM-dd"));
        TakeawayItemsLogic items(ctx, bill);
        // Stops the run if the bill cannot be taken up or does not have 60 lines, since timings on
        // another bill size could not be compared. The size is looked at only once the taking has
        // succeeded.
        if (bill.TakeBill(kBill) != TakeawayBillLogic::Take::Taken || bill.lines.size() != 60)
            throw DbError(QStringLiteral("the bill of 60 lines was not taken up"));
        for (auto _ : state) {
            runCounted("BM_TakeawayOrder", ctx.branch(), [&] {
                // 62 is the 60 seeded lines, the rice and its cola. A missing gift, or lines left
                // over from the pass before, ends the run with an error and gives no misleading
                // time.
                if (!items.AddItem(QStringLiteral("NOR"), QStringLiteral("WM005")) ||
                    bill.lines.size() != 62)
                    throw DbError(QStringLiteral("the rice and its cola were not added"));
            });
            // Uses the sum's value, so the compiler cannot treat it as unneeded.
            benchmark::DoNotOptimize(bill.sums.receivable);
            state.PauseTiming();
            // The rows go first, then the lines are read again. The other way round, the bill in
            // memory would keep 62 lines, the next order would make it 64 and the check above
            // would throw.
            dropAdded(ctx.branch());
            bill.LoadBillLines();
            state.ResumeTiming();
        }
        bill.Release();
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Builds its insert by copying a stored line, then times the reads and inserts as prepared
// statements in one transaction. Preparing them is done before the loop and is not measured.
void BM_TakeawayFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        // No order is given because none is needed: the seeded lines have the same item, price and
        // flags, and the key, which does differ, is replaced before each insert.
        QSqlQuery sample = db.query(QStringLiteral("SELECT * FROM CY_BuyDish LIMIT 1"));
        if (!sample.next())
            throw DbError(QStringLiteral("no line to copy"));
        const QSqlRecord rec = sample.record();
        QStringList columns, marks;
        QVariantList values;
        // The key's place in the list of values, not in the table. The two differ when the skipped
        // ShowOrder stands before the key: at table column 3 with ShowOrder at 0, the key is value
        // 2.
        int keyAt = -1;
        for (int c = 0; c < rec.count(); ++c) {
            // Left out of the insert so that the database fills it in and the copy does not repeat
            // the sample's number. Case is ignored because PostgreSQL reports unquoted names in
            // lower case.
            if (rec.fieldName(c).compare(QStringLiteral("ShowOrder"), Qt::CaseInsensitive) == 0)
                continue;
            if (rec.fieldName(c).compare(QStringLiteral("BuyItemLsh"), Qt::CaseInsensitive) == 0)
                keyAt = int(values.size());
            columns << rec.fieldName(c);
            marks << QStringLiteral("?");
            values << sample.value(c);
        }
        sample.finish();
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        FloorStatement begin(h,
                             sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        // Names, marks and values were appended together in the loop above, so the nth mark
        // belongs to the nth column and to the nth value.
        FloorStatement insert(h, QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                                     .arg(columns.join(u", "), marks.join(u", ")));
        // The reads the order must make: the item with its price, its bind rules and the
        // bound goods with its price and bar; the bill's sums are the lines' own, in memory.
        FloorStatement itemRead(
            h, QStringLiteral("SELECT A.DishSN, A.DishName, A.DishTypeSN, A.UnitID, A.Chengben,"
                              " B.Price, B.isAgio, B.AgioRate, B.isBindItem FROM CY_DishDetail A"
                              " JOIN CY_DishDetailOfMokuanID B ON B.DishSN = A.DishSN WHERE"
                              " A.DishSN = ? AND B.MokuanID = 'JSF' AND A.isInJSF = 'y' AND"
                              " A.isStop = 'n'"));
        FloorStatement bindRead(
            h, QStringLiteral("SELECT BindItemID, BindItemTypeFlag, BindNumber, BindOpFlag FROM"
                              " CY_ItemBindDetail WHERE ItemCode = ? AND ItemTypeFlag = 'NOR' AND"
                              " MokuanID = 'JSF' ORDER BY BindLsh"));
        // Both joins must match: without a JSF price or a stock row at '002' nothing comes back
        // and the floor stops with an error.
        FloorStatement goodsRead(
            h, QStringLiteral("SELECT A.GoodsID, A.GoodsName, A.GoodsTypeID, A.UnitID, A.ChengBen,"
                              " P.Price FROM CK_Goods A JOIN CK_WaterPrice P ON P.GoodsID ="
                              " A.GoodsID AND P.MokuanID = 'JSF' JOIN CK_GoodsStockByWarehouse S"
                              " ON S.GoodsID = A.GoodsID AND S.WarehouseID = '002' WHERE"
                              " A.GoodsID = ? AND A.isWater = 'y' AND A.isStop = 'n'"));
        for (auto _ : state) {
            runCounted("BM_TakeawayFloor", h, [&] {
                begin.exec({});
                // The read returns how many rows it went through. Insisting on exactly one shows
                // that the seed and the floor's conditions still fit together.
                if (itemRead.read({QStringLiteral("WM005")}) != 1)
                    throw DbError(QStringLiteral("floor: no item"));
                values[keyAt] = QStringLiteral("FLOOR%1").arg(++g_floorLine);
                insert.exec(values);
                if (bindRead.read({QStringLiteral("WM005")}) != 1 ||
                    goodsRead.read({QStringLiteral("YL101")}) != 1)
                    throw DbError(QStringLiteral("floor: no bound goods"));
                // Only the key changes between the two inserts. The second line is therefore
                // another copy of the sampled rice line and not a cola, but it has the same
                // columns and costs one insert just the same.
                values[keyAt] = QStringLiteral("FLOOR%1").arg(++g_floorLine);
                insert.exec(values);
                commit.exec({});
            });
            state.PauseTiming();
            // Deleting is enough here, since the floor keeps no bill in memory that would need
            // reading again.
            dropAdded(db);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The bare commit is registered as well because the second ratio in main is taken against it. No
// iteration count is fixed for these three, so the library chooses one for each.
BENCHMARK(BM_BareCommit)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_TakeawayOrder)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_TakeawayFloor)->UseRealTime()->Repetitions(BenchRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_takeaway", {QStringLiteral("kvbench_takeaway"), true, seedBill},
        [](const RatioReporter& r) {
            // This ratio names its floor; the second call gives only the program's benchmark, and
            // its text names the bare commit as the divisor.
            r.printRatios("order an item with its bound gift and sum a bill of "
                          "60 lines / its three reads and two inserts in one transaction "
                          "on the raw driver (goal <= 3)",
                          "BM_TakeawayOrder", "BM_TakeawayFloor");
            r.printRatios("order an item with its bound gift and sum / bare commit",
                          "BM_TakeawayOrder");
        });
}
