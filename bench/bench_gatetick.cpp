// One tick of the gate server with 50 card reads buffered at a simulated controller on
// loopback (the link round trip, then a lookup and a conditional write per card) against
// the floor: the same 50 conditional writes of the same rows, each committed on its own,
// on the raw driver. SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres.
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "gate/controller/GateLinkSettings.h"
#include "gate/controller/SimulatedController.h"
#include "gate/controller/tests/ServedController.h"
#include "gate/server/GateService.h"
#include "gate/server/GateStart.h"
#include "gate/server/GateTickets.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>

using namespace korvane;

namespace {

// Times one GateService tick that takes the buffered cards from a simulated controller and marks
// their tickets, against the same marks written directly. A ticket's IsSnack goes from 'n' to 'y'
// once, so both benches set it back before an iteration with the timer paused. cardOf and keyOf
// tie the sides together: index i gives the card presented at the controller, the code stored on
// the ticket and the key the raw updates use.
constexpr int kCards = 50;
const QString kDay = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// Index 7 is card 60000007 and ticket GATE0007.
quint64 cardOf(int i) { return 60000000u + quint64(i); }
QString keyOf(int i) { return QStringLiteral("GATE%1").arg(i, 4, 10, QChar(u'0')); }

// The ticket stores gateCardCode(cardOf(i)), so a card presented as cardOf(i) has a ticket to
// match. The GATE prefix of the keys is what the reset and the final count select on.
void seedTickets(Db& db)
{
    for (int i = 0; i < kCards; ++i)
        db.exec(QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, DishCardSn, MokuanID, isCancel,"
                               " IsSnack, RealDate, RealTime) VALUES (:k, :k, :code, 'IDMP', 'JSF', 'n', 'n', :d, '00:00')"),
                {{QStringLiteral("k"), keyOf(i)}, {QStringLiteral("code"), gateCardCode(cardOf(i))},
                 {QStringLiteral("d"), kDay}});
}

// Messages go to stderr so that a failure in the service can be seen, and questions are answered
// no without waiting.
class QuietPrompt : public Prompt {
public:
    void show(const QString& text, Icon) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool ask(const QString&, Icon) override { return false; }
};

void resetTickets(Db& db)
{
    db.exec(QStringLiteral("UPDATE CY_OpenDisk SET IsSnack = 'n' WHERE YKSN LIKE 'GATE%'"));
}

void BM_GateTick(benchmark::State& state)
{
    try {
        QTemporaryDir dir;
        QuietPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        // The key has to be written before readGateLink hands it to the controller, so that both
        // ends of the link use the same one.
        gate::writeLinkKey(ctx, QStringLiteral("bench-link"));
        // The link waits for each answer on this thread: the controller is served from its own.
        test::ServedController served(gate::readGateLink(ctx, 1).key);
        gate::SimulatedController& controller = served.controller;
        // The loopback endpoint has to be in the settings before openPort() is called.
        ctx.ini().writeStrings(QStringLiteral("Gate"), {{QStringLiteral("com1"), served.endpoint}});
        ctx.branch().open(benchDatabase().settings);
        ctx.createDataModules();
        LocalConfigLogic(ctx.cyDm().qrySys_LocalConfig)
            .openMachineRow(QStringLiteral("BENCH"), QStringLiteral("JSF"), gateMachineDefaults());
        GateService service(ctx, ctx.cyDm().qrySys_LocalConfig);
        if (service.openPort() != 1)
            throw std::runtime_error("door-controller port not opened");
        QEventLoop loop;
        // The loop keeps the timed block open until the tick reports its end. The signal has to
        // arrive while loop.exec() is running, as a quit sent to a loop that has not started has
        // no effect.
        QObject::connect(&service, &GateService::tickFinished, &loop, &QEventLoop::quit);
        for (auto _ : state) {
            state.PauseTiming();
            resetTickets(ctx.branch());
            for (int i = 0; i < kCards; ++i)
                controller.presentCard(cardOf(i));
            state.ResumeTiming();
            runCounted("BM_GateTick", ctx.branch(), [&] {
                service.tick();
                loop.exec();
            });
        }
        if (controller.bufferedEvents() != 0)
            throw std::runtime_error("cards left in the controller");
        // This count speaks for the last tick, since each reset wipes out the marks of the one
        // before. A ticket still at 'n' means the time measured did not cover the whole work.
        const int left = ctx.branch()
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE YKSN LIKE 'GATE%'"
                                                    " AND IsSnack = 'n'"))
                             .toInt();
        if (left != 0)
            throw std::runtime_error("tickets not validated by the tick");
        // An item is one card, so ten ticks count as 500.
        state.SetItemsProcessed(state.iterations() * kCards);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_RawConditionalUpdates(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        // The IsSnack = 'n' condition makes a second update of the same ticket match no row, which
        // is why the reset has to come first and a result other than 1 is an error.
        FloorStatement update(db.handle(), QStringLiteral("UPDATE CY_OpenDisk SET IsSnack = 'y' WHERE YKSN = ?"
                                                          " AND IsSnack = 'n' AND isCancel = 'n'"));
        for (auto _ : state) {
            state.PauseTiming();
            resetTickets(db);
            state.ResumeTiming();
            runCounted("BM_RawConditionalUpdates", db, [&] {
                for (int i = 0; i < kCards; ++i)
                    if (update.exec({keyOf(i)}) != 1)
                        throw std::runtime_error("floor update missed its row");
            });
        }
        state.SetItemsProcessed(state.iterations() * kCards);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Wall-clock time matters here: the tick waits for a controller served on another thread, and this
// thread's CPU time would leave that wait out.
BENCHMARK(BM_RawConditionalUpdates)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_GateTick)->UseRealTime()->Repetitions(BenchRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_gatetick", {QStringLiteral("kvbenchgate"), false, seedTickets},
                         [](const RatioReporter& r) {
                             r.printSpread("gate tick of 50 cards", "BM_GateTick", "BM_RawConditionalUpdates",
                                           "50 raw conditional updates", "2x");
                         });
}
