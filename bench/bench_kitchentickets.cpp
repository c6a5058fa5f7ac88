// What F7 costs at the takeaway centre with one kitchen ticket per line: a bill of 40 new
// lines is read, composed, logged (a kitchen number, a ticket row and an item row per line
// in one transaction), printed on a recording printer and marked (each ticket's outcome and
// each line sent in a second transaction); against its floor, the same row writes as bare
// prepared statements in the same two transactions on the raw driver, in the same run on
// the same database; ratios as min/median/max over the repetitions. The lines are made
// pending again and the logs removed outside the timing. SQLite file by default;
// PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "ticketdesk/takeaway/KitchenTickets.h"

#include <QTemporaryDir>

using namespace korvane;

namespace {

// Both benchmarks and the reset work on this one bill, so each side must leave its lines pending
// for the next.
const QString kBill = QStringLiteral("KJSF24031000001");
const QString kDay = QStringLiteral("2024-03-10");
// Even lines go to CP01 and odd ones to CP02, 20 tickets each. The error text and the ratio labels
// below spell out 40, so change them along with this.
constexpr int kLines = 40;

// Answers in place of a user: nothing is shown and every question gets no, so a run can't stop to
// wait.
class SilentPrompt : public Prompt {
public:
    void show(const QString&, Icon) override {}
    bool ask(const QString&, Icon) override { return false; }
};

// Seeds what both sides share: the module's print switches, two kitchen parts with a printer each,
// and the bill's lines, all unsent.
void seedBill(Db& db)
{
    // The insert only makes sure that the row exists. A row already there keeps its DayStartTime,
    // and the update below sets the switches in either case.
    db.exec(QStringLiteral("INSERT INTO CY_Config (MokuanID, DayStartTime) VALUES ('JSF', "
                           "'06:00') ON CONFLICT (MokuanID) DO NOTHING"));
    db.exec(QStringLiteral("UPDATE CY_Config SET isPrintToCF = 'y', isOnBill = 'n', isBillFormat = "
                           "'0' WHERE MokuanID = 'JSF'"));
    db.exec(QStringLiteral("INSERT INTO CY_ProducePart (ProducePartID, ProducePartName) VALUES "
                           "('CP01', '厨房'), ('CP02', '水吧')"));
    // The machine BENCH and the two printer names are repeated in BM_KitchenTicketsPerLine; keep
    // them the same in both places.
    db.exec(QStringLiteral("INSERT INTO CY_ProducePartPrn (CurMachine, ProducePartID, PrnName, "
                           "PaperSize) VALUES ('BENCH', 'CP01', '厨房打印机', '0'), ('BENCH', "
                           "'CP02', '水吧打印机', '0')"));
    // The key is padded to two digits, so i = 7 gives LINE07. The floor rebuilds these keys and
    // compares Number 2, Status '0' and isCancel 'n' in its last update, so a change here must be
    // made there too.
    for (int i = 0; i < kLines; ++i)
        db.exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, MokuanID, DishSN, "
                               "DishName, DishTypeFlag, UnitID, Number, Price, AgioRate, Status, "
                               "isGive, isCancel, isItemOfSet, isCpPrint, ProducePartID, "
                               "isCpOutBill, isCpPrintEd, CpPrintNumber, DishMemo) VALUES (:k, :b, "
                               "'', 'JSF', 'WM001', '宫保鸡丁', 'NOR', '份', 2, 28, 1, '0', 'n', "
                               "'n', 'n', 'y', :p, 'n', 'n', 0, '')"),
                {{QStringLiteral("k"), QStringLiteral("LINE%1").arg(i, 2, 10, QLatin1Char('0'))},
                 {QStringLiteral("b"), kBill},
                 {QStringLiteral("p"), i % 2 ? QStringLiteral("CP02") : QStringLiteral("CP01")}});
}

// Without this reset the floor's marking update, which asks for isCpOutBill = 'n', would match no
// line from the second iteration on and look too cheap. CY_PrintLsh is left alone, so the floor's
// kitchen numbers go on rising.
void pendingAgain(Db& db)
{
    db.exec(QStringLiteral("UPDATE CY_BuyDish SET isCpOutBill = 'n', isCpPrintEd = 'n', "
                           "CpPrintNumber = 0 WHERE KTSN = :b"),
            {{QStringLiteral("b"), kBill}});
    // Items go before the tickets their LogLsh names. Both tables are emptied whole, whatever the
    // bill, which suits only a database made for the bench.
    db.exec(QStringLiteral("DELETE FROM CY_PrintDetailLog"));
    db.exec(QStringLiteral("DELETE FROM CY_PrintLog"));
}

void BM_KitchenTicketsPerLine(benchmark::State& state)
{
    try {
        SilentPrompt prompt;
        DialogRunner dialogs;
        SystemClock clock;
        // Declared before the context, like the prompt, dialogs and clock, so that all of them
        // outlive it: locals are destroyed in reverse order.
        QTemporaryDir dir;
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        ctx.setMachineName(QStringLiteral("BENCH"));
        ctx.setModuleCode(QStringLiteral("JSF"));
        ctx.branch().open(benchDatabase().settings);
        RecordingTicketPrinter printer;
        printer.printers = {QStringLiteral("厨房打印机"), QStringLiteral("水吧打印机")};
        const TicketSettings settings = loadTicketSettings(ctx.branch(), QStringLiteral("JSF"));
        // A new job object per iteration carries nothing over from the last one. Building it falls
        // outside runCounted but inside the loop's time.
        for (auto _ : state) {
            KitchenTicketJobs jobs(ctx, settings);
            jobs.ktsn = kBill;
            jobs.seat = QStringLiteral("A8");
            jobs.businessDate = kDay;
            jobs.operatorName = QStringLiteral("孙售票");
            runCounted("BM_KitchenTicketsPerLine", ctx.branch(), [&] {
                const auto out = jobs.PrintKitchenTicketsPerLine(printer);
                // The recorder is cleared after each iteration, so its size counts this run alone.
                // A job that printed fewer tickets throws here instead of passing as a fast one.
                if (out.tickets.size() != kLines || printer.jobs.size() != kLines)
                    throw DbError(QStringLiteral("the 40 tickets were not printed"));
            });
            // The reset also follows the last iteration, so the next repetition, or the floor,
            // starts with pending lines.
            state.PauseTiming();
            printer.jobs.clear();
            pendingAgain(ctx.branch());
            state.ResumeTiming();
        }
        // An item here is a whole bill of 40 lines, not one line.
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Sends 204 statements per iteration: 4 to begin and commit, 3 for each of 40 lines in the first
// transaction, and 40 outcomes and 40 marks in the second.
void BM_KitchenTicketsFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        // IMMEDIATE takes SQLite's write lock at the start instead of at the first write;
        // PostgreSQL has no such form.
        FloorStatement begin(h,
                             sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        // One counter per day and part: the first line inserts 1 and each later one meets the
        // conflict and adds 1, so on an empty table the 20 lines of CP01 get 1 to 20. The floor
        // pays for the returned number but stores i + 1 in the ticket.
        FloorStatement number(h, QStringLiteral("INSERT INTO CY_PrintLsh (PrintDate, "
                                                "ProducePartID, LSH) VALUES (?, ?, 1) ON CONFLICT "
                                                "(PrintDate, ProducePartID) DO UPDATE SET LSH = "
                                                "CY_PrintLsh.LSH + 1 RETURNING LSH"));
        FloorStatement ticket(
            h, QStringLiteral(
                   "INSERT INTO CY_PrintLog (LogLsh, PrintLsh, KTSN, DishCardSn, RoomDetailName, "
                   "PersonNumber, ProducePartID, ProducePartName, Operator, PrintType, PrintTime, "
                   "isPrintEd) VALUES (?, ?, ?, ?, ?, '0', ?, ?, ?, 'CP', '', 'n')"));
        FloorStatement item(
            h,
            QStringLiteral(
                "INSERT INTO CY_PrintDetailLog (OpLsh, LogLsh, ItemSatus, ItemPrintInfo, ItemDemo, "
                "isPrintEd) VALUES (?, ?, '0', ?, '', 'n')"));
        FloorStatement outcome(
            h, QStringLiteral(
                   "UPDATE CY_PrintLog SET PrintTime = ?, isPrintEd = 'y' WHERE LogLsh = ?"));
        // The old values in the condition let the update pass over a line that was sent or changed
        // in the meantime.
        FloorStatement mark(h, QStringLiteral("UPDATE CY_BuyDish SET isCpOutBill = 'y', "
                                              "isCpPrintEd = 'y', CpPrintNumber = ? WHERE "
                                              "BuyItemLsh = ? AND isCpOutBill = 'n' AND Number = ? "
                                              "AND Status = ? AND isCancel = ?"));
        // Keeps log keys apart between iterations: F1L0, then F2L0. It starts again with each
        // repetition, which can reuse F1L0 because the reset has deleted the old rows.
        int run = 0;
        for (auto _ : state) {
            ++run;
            QStringList logs;
            runCounted("BM_KitchenTicketsFloor", h, [&] {
                begin.exec({});
                for (int i = 0; i < kLines; ++i) {
                    const QString part = i % 2 ? QStringLiteral("CP02") : QStringLiteral("CP01");
                    number.exec({kDay, part});
                    const QString log = QStringLiteral("F%1L%2").arg(run).arg(i);
                    logs << log;
                    ticket.exec({log, i + 1, kBill, QStringLiteral("A8"), QStringLiteral("A8"),
                                 part, QStringLiteral("厨房"), QStringLiteral("孙售票")});
                    item.exec({QStringLiteral("F%1I%2").arg(run).arg(i), log,
                               QStringLiteral(" 2 份 宫保鸡丁")});
                }
                // The tickets are committed before any outcome is written, as in the job, which
                // prints between its two transactions. Nothing is printed here, so the floor holds
                // row writes alone.
                commit.exec({});
                begin.exec({});
                for (const QString& log : logs)
                    outcome.exec({QStringLiteral("2024-03-10 12:00:00"), log});
                for (int i = 0; i < kLines; ++i)
                    mark.exec({QStringLiteral("2.0000"),
                               QStringLiteral("LINE%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("2.0000"), QStringLiteral("0"), QStringLiteral("n")});
                commit.exec({});
            });
            state.PauseTiming();
            pendingAgain(db);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Wall time is used because PostgreSQL works in a process of its own, whose effort this process's
// CPU time would miss.
BENCHMARK(BM_BareCommit)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_KitchenTicketsPerLine)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_KitchenTicketsFloor)->UseRealTime()->Repetitions(BenchRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_kitchentickets",
                         {QStringLiteral("kvbench_kitchentickets"), true, seedBill},
                         [](const RatioReporter& r) {
                             // The strings repeat the benchmark functions' names, so renaming a
                             // function means changing them here too.
                             r.printRatios("per-line kitchen job of 40 lines / its row writes as "
                                           "bare statements on the raw driver (goal <= 2)",
                                           "BM_KitchenTicketsPerLine", "BM_KitchenTicketsFloor");
                             r.printRatios("per-line kitchen job of 40 lines / bare commit",
                                           "BM_KitchenTicketsPerLine");
                         });
}
