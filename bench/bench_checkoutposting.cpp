// The ticket office's settle of a takeaway bill on two databases: (a) one settle of a
// 20-line bill paid in cash, by a stored-value card and with the points card (pending rows
// on the branch, the card movements and their ledger rows on the head office, the bill's
// rows on the branch) against the same rows and commits on the raw driver; (b) four
// connections settling 200 bills against two cards: the cards lose no movement. SQLite
// files by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/Clock.h"
#include "ticketdesk/takeaway/CheckoutPost.h"

#include <QDate>
#include <QDateTime>
#include <atomic>
#include <thread>

using namespace korvane;

namespace {

// Every settle uses up one bill and nextBill never turns back, so this pool bounds the whole run.
// One repetition of the two compared benchmarks takes 100 + 100 bills and the four stations take 4
// x 50 = 200, so 1500 bills are enough for six repetitions: 6 x 200 + 200 = 1400. Raising an
// iteration count may mean raising this too.
constexpr int Bills = 1500; // every settle takes a fresh bill
constexpr int Lines = 20;
const QDate kDay(2024, 3, 20);

// Pads the number to six digits, so bill 7 is KB000007. The seeding and the code that takes bills
// both build their keys here, which is how a taken number finds its seeded rows.
QString billKey(int i)
{
    return QStringLiteral("KB%1").arg(i, 6, 10, QLatin1Char('0'));
}

void seedBranch(Db& b)
{
    Db::Transaction tx(b);
    for (int i = 0; i < Bills; ++i) {
        const QString k = billKey(i);
        b.exec(QStringLiteral(
                   "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, Status, isCheckout, isLock, "
                   "MokuanID) VALUES (:k, :k, 'JSF', '0', 'n', 'n', 'JSF')"),
               {{QStringLiteral("k"), k}});
        // The row starts with isCheckOut 'n' and CheckOutTimes 0, the state the raw claim further
        // down demands in its WHERE.
        b.exec(QStringLiteral(
                   "INSERT INTO CY_CheckOut (CKSN, KTSN, isCheckOut, CheckOutTimes, MokuanID) "
                   "VALUES (:k, :k, 'n', 0, 'JSF')"),
               {{QStringLiteral("k"), k}});
        // Twenty lines of 1 x 10 at rate 1 come to 200, the sum billInput states for the bill.
        // Lines, the price here and the amounts there have to change together.
        for (int l = 0; l < Lines; ++l)
            b.exec(QStringLiteral(
                       "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag, "
                       "Number, Price, AgioRate, isCancel, isCheckOut, isItemOfSet) "
                       "VALUES (:l, :k, 'WM001', '宫保鸡丁', 'NOR', 1, 10, 1, 'n', 'n', 'n')"),
                   {{QStringLiteral("l"), k + QStringLiteral("L%1").arg(l)},
                    {QStringLiteral("k"), k}});
    }
    tx.commit();
    b.exec(QStringLiteral("ANALYZE"));
}

void seedHeadOffice(Db& ho)
{
    // Each settle takes 100 from a card, so even all 1500 bills on one card would use 150,000 of
    // its 100,000,000 and none can fail for want of balance. The single-connection benchmarks use
    // one card each, M1 for the settle and M2 for the raw rows.
    ho.exec(QStringLiteral(
        "INSERT INTO HY_Member (MemberID, CardName, MemberName, SumMoney, isBlankOut, "
        "isCalJiFenAndAgio) VALUES ('M1', 'F1', 'bench', 100000000, 'n', '0'), "
        "('M2', 'F2', 'bench', 100000000, 'n', '0')"));
    ho.exec(
        QStringLiteral("INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, JiFen, isBlankOut, "
                       "isCalJiFenAndAgio) VALUES ('J1', 'J1', 0, 'n', '1')"));
}

// Shared by the benchmarks and the station threads. The atomic increment hands every caller a
// different number, so two stations never get the same bill.
std::atomic<int> nextBill{0};

// Each call takes the next bill from the pool, so an input is built once per settle and not
// reused. The payments, 100 in cash and 100 from the stored-value card, add up to the 200 given as
// the bill's money; the points card goes in cardNo and not among the payments.
CheckoutPostInput billInput(const QString& card, const QString& station)
{
    CheckoutPostInput in;
    in.billKey = billKey(nextBill++);
    in.operatorName = QStringLiteral("bench");
    in.machineName = station;
    in.moduleCode = QStringLiteral("JSF");
    in.hotelId = QStringLiteral("H");
    in.businessDate = kDay.toString(QStringLiteral("yyyy-MM-dd"));
    in.shiftName = QStringLiteral("白班");
    in.now = QDateTime(kDay, QTime(12, 0));
    in.sumMoney = in.jionAgioMoney = in.realMoney = in.acceptMoney = Money::fromInt(200);
    in.sums.itemMoney = in.sums.pointsBase = Money::fromInt(200);
    in.approver = in.operatorName;
    in.clientKind = QStringLiteral("JiFenCard");
    in.cardNo = QStringLiteral("J1");
    PaymentRow cash, stored;
    cash.CheckTypeID = QStringLiteral("XianJin");
    cash.CheckTypeName = QStringLiteral("现金");
    cash.Amount = QStringLiteral("100.00");
    stored.CheckTypeID = stored.VipType = QStringLiteral("IdCard");
    stored.CheckTypeName = QStringLiteral("充值卡");
    stored.Amount = QStringLiteral("100.00");
    stored.VipID = card;
    in.payments << cash << stored;
    return in;
}

void BM_PostCheckout(benchmark::State& state)
{
    try {
        Db branch, ho;
        branch.open(benchDatabase().settings);
        ho.open(benchDatabase().headOffice);
        SystemClock clock;
        PostCheckout posting(branch, ho, clock);
        for (auto _ : state) {
            runCounted("BM_PostCheckout", branch, [&] {
                runCounted("BM_PostCheckout head office", ho, [&] {
                    const CheckoutPostResult r =
                        posting.post(billInput(QStringLiteral("M1"), QStringLiteral("BENCH")));
                    // A refused settle comes back as a result and not as an exception. Turning it
                    // into one sends it to the catch below, which marks the benchmark as failed;
                    // otherwise a quick refusal would count as a fast settle.
                    if (!r.posted)
                        throw DbError(QStringLiteral("settle refused: ") + r.message);
                });
            });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The settle's rows and commits on the raw driver, each statement prepared once: the two
// pending rows (one commit); the card's and the points card's changes with their ledger
// rows (one commit); the bill's lock, claim, number, lines, two payment rows, checkout row
// and bill row with the pending rows gone (one commit).
void BM_SameRowsRaw(benchmark::State& state)
{
    try {
        Db branchDb, hoDb;
        branchDb.open(benchDatabase().settings);
        hoDb.open(benchDatabase().headOffice);
        const bool pg = branchDb.driver() == DbDriver::Postgres;
        const QSqlDatabase b = branchDb.handle(), h = hoDb.handle();
        const QString begin = pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
        FloorStatement bBegin(b, begin), bCommit(b, QStringLiteral("COMMIT"));
        FloorStatement hBegin(h, begin), hCommit(h, QStringLiteral("COMMIT"));
        FloorStatement pending(
            b, QStringLiteral(
                   "INSERT INTO HY_CardPostingPending (CardOpLsh, CardTypeID, CardCode, "
                   "OpTypeFlag, CardValue, JiFenValue, CurPosName, CreateTime) VALUES (?, ?, ?, "
                   "'XF', ?, ?, 'RAW', '2024-03-20 12:00:00.000')"));
        // Balance test and deduction are one statement, so no other connection can slip in between
        // them: a balance of 100 passes and goes to 0, one of 99 matches no row. RETURNING hands
        // back the new balance without a second read.
        FloorStatement card(
            h, QStringLiteral("UPDATE HY_Member SET SumMoney = SumMoney - 100, XFSumMoney = "
                              "XFSumMoney + 100, JiFen = JiFen + 0 WHERE MemberID = 'M2' AND "
                              "isBlankOut = 'n' AND SumMoney - 100 >= 0 RETURNING HotelID, "
                              "SumMoney, JiFen"));
        FloorStatement points(
            h, QStringLiteral("UPDATE HY_JFAgioCardDetail SET XFSumMoney = XFSumMoney + "
                              "200, JiFen = JiFen + 200 WHERE CardCode = 'J1' AND "
                              "isBlankOut = 'n' RETURNING HotelID, JiFen"));
        FloorStatement ledger(
            h,
            QStringLiteral(
                "INSERT INTO HY_CardValueOpLog (CardOpLsh, HotelID, CardTypeID, OpTypeFlag, CKSN, "
                "CardCode, CardValue, JiFenValue, OldCardValue, NowCardValue, Operator, "
                "CreateDate, CreateTime, CheckoutDate) VALUES (?, 'H', ?, 'XF', ?, ?, ?, ?, 0, "
                "0, 'bench', '2024-03-20', '12:00', '2024-03-20')"));
        // COALESCE lets a NULL isLock count as unlocked; a plain NULL <> 'y' is not true in SQL,
        // and such a bill could never be locked.
        FloorStatement lock(
            b, QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'RAW' WHERE "
                              "KTSN = ? AND COALESCE(isLock, 'n') <> 'y'"));
        // The claim works by its WHERE: it changes the row only from 'n' and 0 to 'y' and 1, so a
        // second run for the same bill would touch no row.
        FloorStatement claim(
            b, QStringLiteral("UPDATE CY_CheckOut SET isCheckOut = 'y', CheckOutTimes = 1 "
                              "WHERE KTSN = ? AND isCheckOut = 'n' AND CheckOutTimes = 0"));
        FloorStatement serial(
            b, QStringLiteral("UPDATE Sys_Maxlsh SET CurLsh = ? WHERE lshID = ? RETURNING CurLsh"));
        FloorStatement lines(
            b, QStringLiteral("UPDATE CY_BuyDish SET isCheckOut = 'y', CheckoutDate = "
                              "'2024-03-20', RiceMarketName = '白班' WHERE KTSN = ? AND "
                              "isCancel = 'n'"));
        FloorStatement pay(
            b, QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, CKSN, KTSN, "
                              "CheckTypeID, RealMoney, VipType, VipID) VALUES (?, ?, ?, ?, 100, "
                              "?, ?)"));
        FloorStatement head(
            b, QStringLiteral("UPDATE CY_CheckOut SET CKSN = ?, RealMoney = 200, SumMoney = "
                              "200, CheckTypeName = '现金:100 充值卡:100' WHERE KTSN = ?"));
        FloorStatement bill(
            b, QStringLiteral("UPDATE CY_OpenDisk SET isCheckout = 'y', Status = '1', isLock "
                              "= 'n' WHERE KTSN = ?"));
        FloorStatement gone(
            b, QStringLiteral("DELETE FROM HY_CardPostingPending WHERE CardOpLsh = ?"));
        // Fresh keys in every repetition.
        static qlonglong i = 0;
        for (auto _ : state) {
            // The static counter lives on from one repetition to the next, so the keys don't
            // repeat. In round 7 the stored-value card's pending, ledger and payment rows use
            // RAW7, the points card's rows RAW7P, the cash payment RAW7C, and the bill number is
            // JSF7.
            const QString k = billKey(nextBill++), key = QStringLiteral("RAW%1").arg(++i),
                          pkey = key + QStringLiteral("P"), cksn = QStringLiteral("JSF%1").arg(i);
            runCounted("BM_SameRowsRaw", b, [&] { runCounted("BM_SameRowsRaw head office", h, [&] {
                // The pending rows are committed on the branch before the head office is touched.
                // The two databases share no transaction, so a stop after the head office's commit
                // would still leave these rows on the branch as a trace of the card movements.
                bBegin.exec({});
                pending.exec({key, QStringLiteral("IdCard"), QStringLiteral("M2"), -100, 0});
                pending.exec({pkey, QStringLiteral("JiFenCard"), QStringLiteral("J1"), 200, 200});
                bCommit.exec({});
                hBegin.exec({});
                card.exec({});
                ledger.exec({key, QStringLiteral("IdCard"), k, QStringLiteral("M2"), -100, 0});
                points.exec({});
                ledger.exec({pkey, QStringLiteral("JiFenCard"), k, QStringLiteral("J1"), 200, 200});
                hCommit.exec({});
                bBegin.exec({});
                lock.exec({k});
                claim.exec({k});
                serial.exec({QString::number(i), benchDatabase().floorKey});
                lines.exec({k});
                pay.exec({key, cksn, k, QStringLiteral("IdCard"), QStringLiteral("IdCard"),
                          QStringLiteral("M2")});
                pay.exec({key + QStringLiteral("C"), cksn, k, QStringLiteral("XianJin"), QString(),
                          QString()});
                head.exec({cksn, k});
                bill.exec({k});
                // Deleting the pending rows in the same transaction as the bill's changes means
                // both take effect or neither does: they can't vanish while the bill stays open.
                gone.exec({key});
                gone.exec({pkey});
                bCommit.exec({});
            }); });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// (b) Four connections settle 200 bills against two cards; every settle books its
// movement once, so each card ends exactly 100 per settle lower.
void BM_FourStations(benchmark::State& state)
{
    try {
        for (auto _ : state) {
            Db probe;
            probe.open(benchDatabase().headOffice);
            const auto balance = [&] {
                return Money::fromVariant(
                    probe.scalar(QStringLiteral("SELECT SUM(SumMoney) FROM HY_Member")));
            };
            const Money before = balance();
            std::atomic<int> settled{0}, failed{0};
            std::vector<std::thread> stations;
            for (int s = 0; s < 4; ++s)
                stations.emplace_back([&, s] {
                    // Each station opens its own connections inside its thread, because a Qt
                    // database connection may be used only from the thread that created it. The
                    // station number is captured by value, as the loop goes on changing s.
                    Db branch, ho;
                    branch.open(benchDatabase().settings);
                    ho.open(benchDatabase().headOffice);
                    SystemClock clock;
                    PostCheckout posting(branch, ho, clock);
                    for (int n = 0; n < 50; ++n) {
                        // Stations alternate between the cards, even and odd ones a step apart: at
                        // n = 0 stations 0 and 2 take M2 while 1 and 3 take M1. Two stations so
                        // compete for each card, and each card is due 4 x 25 = 100 settles.
                        const QString card =
                            (n + s) % 2 ? QStringLiteral("M1") : QStringLiteral("M2");
                        CheckoutPostInput in = billInput(card, QStringLiteral("ST%1").arg(s));
                        in.clientKind = QStringLiteral("NorClient"); // the points card is (a)'s
                        in.cardNo.clear();
                        (posting.post(in).posted ? settled : failed)++;
                    }
                });
            for (std::thread& t : stations)
                t.join();
            const Money moved = before - balance();
            // Two hundred settles must move 20,000. If one deduction overwrote another, only
            // 19,900 would be gone and the check fails; a refused settle that still took money
            // would show up as too much. Refusals by themselves are allowed and reported as a
            // counter.
            if (moved != Money::fromInt(100) * settled.load())
                throw DbError(QStringLiteral("lost update: %1 settles moved %2")
                                  .arg(settled.load())
                                  .arg(moved.toString(2)));
            state.counters["settled"] = settled.load();
            state.counters["refused"] = failed.load();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Wall-clock time is used because a settle also waits for the database, which CPU time would leave
// out. The macro ends in the registered benchmark, so further settings can be chained to it.
#define POST_BENCH(f) BENCHMARK(f)->Repetitions(BenchRepetitions)->UseRealTime()
POST_BENCH(BM_SameRowsRaw)->Iterations(100);
POST_BENCH(BM_PostCheckout)->Iterations(100);
BENCHMARK(BM_FourStations)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    BenchDatabase::Options options{QStringLiteral("kvbenchpost"), true, seedBranch};
    options.withHeadOffice = true;
    options.seedHeadOffice = seedHeadOffice;
    return runBenchmarks(argc, argv, "bench_checkoutposting", options, [](const RatioReporter& r) {
        r.printSpread(
            "settle of a 20-line bill on two databases", "BM_PostCheckout", "BM_SameRowsRaw",
            "its rows and commits on the raw driver (statements: the branch's)", "at most 2x");
    });
}
