// What a check-in of a party costs next to the cheapest write a station can make: four
// hand-tags added as pending rows and confirmed together, each with its bound admission
// line, against one prepared one-row UPDATE committed on the raw driver, in the same run
// on the same database. SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres
// (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "frontdesk/shell/BoundAdmissionLogic.h"
#include "frontdesk/shell/CheckInLogic.h"

#include <QTemporaryDir>
#include <cstdio>

using namespace korvane;

namespace {

const QStringList kParty{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003"),
                         QStringLiteral("004")};

class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

// Four tags bound to an admission ticket with a special price.
void seedParty(Db& db)
{
    db.exec(QStringLiteral(
        "INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, UnitID, Price, isInSN)"
        " VALUES ('MP001', '成人门票', '01', '位', 128, 'y')"));
    db.exec(QStringLiteral(
        "INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price, isAgio, AgioRate)"
        " VALUES ('MP001', 'SN', 128, 'y', 0.9)"));
    db.exec(QStringLiteral(
        "INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemTypeFlg, UnitID, MokuanID,"
        " Price, StartTime, EndTime, Xq1, Xq2, Xq3, Xq4, Xq5, Xq6, Xq7)"
        " VALUES ('T1', 'MP001', 'NOR', '位', 'SN', 98, '00:00', '23:59',"
        " 'y', 'y', 'y', 'y', 'y', 'y', 'y')"));
    for (const QString& tag : kParty)
        db.exec(
            QStringLiteral("INSERT INTO SN_handBrand (handBrandSN, handBrandName, HandTypeID,"
                           " HandCardCode, isBindItem, BindItemID, BindItemName) VALUES (:t, :t,"
                           " 'HT01', :c, 'y', 'MP001', '成人门票')"),
            {{QStringLiteral("t"), tag}, {QStringLiteral("c"), QStringLiteral("C") + tag}});
}

// One press of the check-in page: four tags typed, then confirmed with their admission lines.
void BM_CheckInParty(benchmark::State& state)
{
    try {
        SilentPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        QTemporaryDir dir;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.setMachineName(QStringLiteral("BENCH"));
        ctx.branch().open(benchDatabase().settings);
        Dataset list;
        CheckInLogic logic(ctx, list);
        BoundAdmission bound(ctx);
        const QString today = clock.today().toString(QStringLiteral("yyyy-MM-dd"));
        logic.setBusinessDay(today, QStringLiteral("早班"));
        logic.LoadPendingHands();
        for (auto _ : state) {
            for (const QString& tag : kParty)
                if (!logic.AddPendingHand(tag, {}).isEmpty())
                    throw DbError(QStringLiteral("tag %1 refused").arg(tag));
            const CheckInResult r = logic.Confirm({}, today, QStringLiteral("早班"), &bound);
            if (r.confirmed != kParty.size())
                throw DbError(QStringLiteral("party not confirmed"));
            state.PauseTiming();
            // Checkout is not part of the measure: the tags become free for the next party.
            ctx.branch().exec(
                QStringLiteral(
                    "UPDATE CY_OpenDisk SET Status = '4', isCheckout = 'y' WHERE KTSN = :k"),
                {{QStringLiteral("k"), r.ktsn}});
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_BareCommit)->UseRealTime();
BENCHMARK(BM_CheckInParty)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_checkin",
                         {QStringLiteral("kvbench_checkin"), false, seedParty},
                         [](const RatioReporter& r) {
                             const double ratio = r.ratio("BM_CheckInParty");
                             if (ratio >= 0)
                                 std::printf("check-in of 4 tags with admission lines / bare "
                                             "commit: %.1f\n",
                                             ratio);
                         });
}
