// What opening the ticket-office checkout costs on a bill of 60 lines paid in part with two
// stored-value cards: the payment kinds, the lines and head row (LoadBill), the tag row,
// the payment rows and the two cards' balances at the head office (LoadPayments), the
// coupon settings and bands, and the totals (RecalcTotals); against its floor, the same
// reads on the raw driver (each statement prepared once, every value read), in the same
// run on the same databases; ratios as min/median/max over the repetitions. SQLite files
// by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "ticketdesk/checkout/CheckoutTotals.h"
#include "ticketdesk/checkout/XdCheckoutLogic.h"

#include <QTemporaryDir>

using namespace korvane;

namespace {

// Shared by the seed rows and both benchmarks. kBill is the KTSN of the tag row, the head row, the
// lines and the payments, while kCksn links the head row to its payments, which the floor looks up
// by CKSN alone. A changed key must stay the same in all of them.
const QString kBill = QStringLiteral("KJSF24031000001");
const QString kCksn = QStringLiteral("JSF24031000001");

// Answers every question with no and shows nothing, so no dialog can halt a timed run.
class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

// Fills the branch database. The counts and amounts here are checked by the benchmarks: 60 lines,
// and two payments of 100 that add up to 200.
void seedBill(Db& db)
{
    // A JSF row that already exists is kept with its own values; the coupon flags given here apply
    // only when there is none.
    db.exec(
        QStringLiteral("INSERT INTO CY_Config (MokuanID, DayStartTime, isGifts, isSwitchGiveGifts, "
                       "isGiftsNorm, GiftsNormPercent, isNorClient) VALUES ('JSF', '06:00', 'y', "
                       "'y', '2', 0, 'y') ON CONFLICT (MokuanID) DO NOTHING"));
    // The two bands meet at 500. The 60 lines at 18 come to 1080, or 972 at the 0.9 rate, and both
    // figures lie in the second band.
    db.exec(
        QStringLiteral("INSERT INTO HY_CheckOutGifts (GiftsID, XfDownLimit, XfUpLimit, GiftsMoney) "
                       "VALUES ('G1', 0, 500, 10), ('G2', 500, 100000, 30)"));
    db.exec(
        QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, Status, MokuanID, "
                       "isCancel, isCheckout, IsToGo, isLock, DishCardSn) VALUES (:k, :k, 'JSF', "
                       "'0', 'JSF', 'n', 'n', 'n', 'n', 'A8')"),
        {{QStringLiteral("k"), kBill}});
    // Ties the bill to its payments: the row is found by KTSN, and the payment rows carry its
    // CKSN.
    db.exec(QStringLiteral("INSERT INTO CY_CheckOut (CKSN, KTSN, MokuanID, isCheckOut) VALUES (:c, "
                           ":k, 'JSF', 'n')"),
            {{QStringLiteral("c"), kCksn}, {QStringLiteral("k"), kBill}});
    // The lines differ only in their key, L0 to L59, so each run reads 60 rows of the same width.
    for (int i = 0; i < 60; ++i)
        db.exec(
            QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                           "MokuanID, DishSN, DishName, DishTypeFlag, Number, GiveNumber, "
                           "Price, AgioRate, ChengBen, IsAgio, isGifts, isJiFen, isGive, "
                           "isCancel, isItemOfSet) VALUES (:l, :k, '', 'JSF', 'JSF', 'WM005', "
                           "'扬州炒饭', 'NOR', 1, 0, 18, 0.9, 6, 'y', 'y', 'y', 'n', 'n', 'n')"),
            {{QStringLiteral("l"), QStringLiteral("L%1").arg(i)}, {QStringLiteral("k"), kBill}});
    // The second payment is of kind GiveCard, so that kind has to exist; a row already present is
    // left alone.
    db.exec(QStringLiteral(
        "INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, "
        "ToRmbRate, MokuanID, IsSystem, isStop) VALUES ('GiveCard', '赠送卡', 30, 1, "
        "'Bam', 'y', 'n') ON CONFLICT (CheckTypeID) DO NOTHING"));
    // One stored-value card and one gift card, each a card of the head office.
    for (int i = 1; i <= 2; ++i)
        db.exec(
            QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, CKSN, KTSN, "
                           "CheckTypeID, CheckTypeName, RealMoney, ToRmbRate, VipType, VipID, "
                           "BillJiFen) VALUES (:d, :c, :k, :t, '会员卡', 100, 1, :t, :v, 10)"),
            {{QStringLiteral("d"), QStringLiteral("D%1").arg(i)},
             {QStringLiteral("t"), i == 1 ? QStringLiteral("IdCard") : QStringLiteral("GiveCard")},
             {QStringLiteral("c"), kCksn},
             {QStringLiteral("k"), kBill},
             {QStringLiteral("v"), QStringLiteral("8000000%1").arg(i)}});
}

// The member IDs 80000001 and 80000002 must equal the VipID values seedBill gives the two
// payments, since the balances are looked up by them.
void seedHeadOffice(Db& ho)
{
    for (int i = 1; i <= 2; ++i)
        ho.exec(QStringLiteral("INSERT INTO HY_Member (MemberID, MemberName, SumMoney) VALUES (:v, "
                               "'会员', 500)"),
                {{QStringLiteral("v"), QStringLiteral("8000000%1").arg(i)}});
}

// The context, both connections and the logic object are set up once before the loop, so
// connecting is not timed and each iteration opens the same bill again on the same object. An
// exception ends the benchmark as an error instead of a time.
void BM_CheckoutOpen(benchmark::State& state)
{
    try {
        SilentPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        QTemporaryDir dir;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.setMachineName(QStringLiteral("BENCH"));
        // Matches the MokuanID of the seeded rows and is what LoadCouponRules receives through
        // moduleCode().
        ctx.setModuleCode(QStringLiteral("JSF"));
        ctx.branch().open(benchDatabase().settings);
        ctx.headOffice().open(benchDatabase().headOffice);
        XdCheckoutLogic logic(ctx);
        // Set before the loop because LoadBill and LoadPayments take no bill as an argument.
        logic.BillKey = kBill;
        for (auto _ : state) {
            // Declared outside the lambda because RecalcTotals needs the rules after the counted
            // reads are done.
            CouponRules coupons;
            runCounted("BM_CheckoutOpen", ctx.branch(), [&] {
                logic.LoadPaymentKinds();
                logic.LoadBill();
                // LoadPayments comes first in the condition, so it runs in every iteration before
                // the received money is compared with 2 x 100 = 200. Without this check an
                // incomplete read would pass for a fast one.
                if (!logic.LoadPayments() || logic.qryBuyItem.rowCount() != 60 ||
                    logic.receivedMoney() != Money::fromInt(200))
                    throw DbError(
                        QStringLiteral("the bill and its two card payments were not read"));
                coupons = LoadCouponRules(ctx.branch(), ctx.moduleCode());
            });
            // The totals work from the sums left in the logic object by the loads above, so this
            // has to follow them.
            CheckoutInputs in;
            in.itemMoney = logic.sums.itemMoney + logic.sums.goodsMoney;
            in.giveMoney = logic.sums.given;
            in.itemGifts = logic.sums.couponBase;
            in.rateBase = logic.sums.discountBase;
            in.deposit = logic.deposit;
            const CheckoutTotals t = RecalcTotals(in, coupons);
            // Keeps the compiler from dropping the calculation, whose result is not used
            // otherwise.
            benchmark::DoNotOptimize(t.realMoney);
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Each statement is prepared once before the loop, leaving only execution and reading in the timed
// part. One iteration runs nine: seven on the branch and one balance query for each of the two
// cards.
void BM_CheckoutOpenFloor(benchmark::State& state)
{
    try {
        Db db, ho;
        db.open(benchDatabase().settings);
        ho.open(benchDatabase().headOffice);
        QSqlDatabase h = db.handle();
        // The program's statements, every value of every row read as the window shows it.
        FloorStatement kinds(
            h, QStringLiteral("SELECT CheckTypeID, CheckTypeName, ToRmbRate FROM CW_CheckoutType "
                              "WHERE isStop = 'n' AND COALESCE(IsSystem, 'n') IN ('n', 'y') AND "
                              "COALESCE(MokuanID, '') <> 'KF' AND CheckTypeID <> 'JiCiCard' ORDER "
                              "BY ShowOrder, CheckTypeID"));
        FloorStatement lines(h, QStringLiteral("SELECT * FROM CY_BuyDish WHERE KTSN = ? AND "
                                               "isCancel = 'n' AND isItemOfSet = 'n' ORDER BY "
                                               "ShowOrder, BuyItemLsh"));
        FloorStatement head(h, QStringLiteral("SELECT * FROM CY_CheckOut WHERE KTSN = ?"));
        FloorStatement tag(h, QStringLiteral("SELECT * FROM CY_OpenDisk WHERE KTSN = ?"));
        FloorStatement detail(h, QStringLiteral("SELECT * FROM CY_CheckOutDetail WHERE CKSN = ? "
                                                "ORDER BY CheckoutTime, CheckTypeID"));
        FloorStatement config(
            h, QStringLiteral("SELECT isGifts, isSwitchGiveGifts, isGiftsNorm, GiftsNormPercent, "
                              "isMemberClient, isJiCiCardClient, isJiFenCardClient, "
                              "isGuaZhangClient, isNorClient, isYHKClient FROM CY_Config WHERE "
                              "MokuanID = ?"));
        FloorStatement bands(h, QStringLiteral("SELECT XfDownLimit, XfUpLimit, GiftsMoney FROM "
                                               "HY_CheckOutGifts ORDER BY XfDownLimit"));
        // Prepared on the head office connection, not on h, which is the one handed to runCounted.
        FloorStatement balance(ho.handle(), QStringLiteral("SELECT SumMoney FROM HY_Member WHERE "
                                                           "MemberID = ?"));
        // Built once, so that making the bound values adds nothing to the floor.
        const QVariantList bill{kBill}, cksn{kCksn}, module{QStringLiteral("JSF")};
        for (auto _ : state)
            runCounted("BM_CheckoutOpenFloor", h, [&] {
                kinds.read({});
                // The same row count the measured side demands, so both sides are compared over
                // equal work.
                if (lines.read(bill) != 60)
                    throw DbError(QStringLiteral("the bill's lines are missing"));
                head.read(bill);
                tag.read(bill);
                detail.read(cksn);
                for (int i = 1; i <= 2; ++i)
                    balance.read({QStringLiteral("8000000%1").arg(i)});
                config.read(module);
                bands.read({});
            });
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Wall-clock time is used because waiting for the disk or a database server does not show up as
// CPU time of this process.
BENCHMARK(BM_BareCommit)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_CheckoutOpen)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_CheckoutOpenFloor)->UseRealTime()->Repetitions(BenchRepetitions);

} // namespace

int main(int argc, char** argv)
{
    BenchDatabase::Options options{QStringLiteral("kvbench_checkoutopen"), true, seedBill};
    // Both benchmarks open the headOffice settings, so the second database and its seed are
    // required here.
    options.withHeadOffice = true;
    options.seedHeadOffice = seedHeadOffice;
    return runBenchmarks(argc, argv, "bench_checkoutopen", options, [](const RatioReporter& r) {
        // The two names must be those of the registered functions; the first is measured against
        // the second.
        r.printRatios("open the checkout of a 60-line bill with two card payments / the same "
                      "reads on the raw driver (goal <= 2); statements on the branch",
                      "BM_CheckoutOpen", "BM_CheckoutOpenFloor");
    });
}
