// The desk's card money: (a) one top-up booked on both databases (card and ledger row on
// the head office, cash account and book on the branch, with the pending row that keeps
// them agreeing) against two bare one-row commits on the raw driver, one per database, and
// against the least it must send on the raw driver (the pending row, the key's ledger row
// looked for, the card and its ledger row, the account, its book row and the pending row's
// deletion, in three commits);
// (b) the hub's month list over 1,000,000 ledger rows against the same indexed range
// SELECT on the raw driver. SQLite files by default; PostgreSQL with
// KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "backoffice/finance/AccountPosting.h"
#include "db/Dataset.h"
#include "frontdesk/memberdesk/TopUpLogic.h"
#include "services/CardPosting.h"

#include <QDate>
#include <QDateTime>

using namespace korvane;

namespace {

constexpr int LedgerRows = 1000000;
const QDate kToday(2024, 3, 20);

void seedHeadOffice(Db& ho)
{
    ho.exec(QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, MemberName, SumMoney, "
                           "CardTypeID, isBlankOut) VALUES ('M1', 'F1', 'bench', 0, 'VIP', 'n')"));
    // A thousand rows a day for a thousand days, the last ones in the month listed.
    {
        Db::Transaction tx(ho);
        ho.exec(QStringLiteral("CREATE TABLE BenchDays (N INTEGER PRIMARY KEY, D VARCHAR(10))"));
        for (int day = 0; day < 1000; ++day)
            ho.exec(QStringLiteral("INSERT INTO BenchDays (N, D) VALUES (:n, :d)"),
                    {{QStringLiteral("n"), day},
                     {QStringLiteral("d"), kToday.addDays(day - 999).toString(QStringLiteral("yyyy-MM-dd"))}});
        tx.commit();
    }
    ho.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode, CardValue, "
        "CreateDate, CreateTime, HotelID) SELECT 'L' || CAST(i AS VARCHAR(12)), 'IdCard', "
        "CASE WHEN i % 3 = 0 THEN 'XF' ELSE 'CZ' END, 'M1', 10, BenchDays.D, '10:00', 'H' "
        "FROM n JOIN BenchDays ON BenchDays.N = i % 1000")
                .arg(LedgerRows - 1));
    ho.exec(QStringLiteral("ANALYZE"));
}

void BM_TopUpSave(benchmark::State& state)
{
    try {
        Db branch, ho;
        branch.open(benchDatabase().settings);
        ho.open(benchDatabase().headOffice);
        // Fresh keys in every repetition: a key booked before is a retry, not a top-up.
        static qlonglong i = 0;
        CardPosting posting;
        for (auto _ : state) {
            const QString key = QStringLiteral("B%1").arg(++i);
            CardPostingRequest rq;
            rq.card.kind = QStringLiteral("IdCard");
            rq.card.cardCode = QStringLiteral("M1");
            rq.card.opType = QStringLiteral("CZ");
            rq.card.value = Money::fromInt(110);
            rq.card.bonus = Money::fromInt(10);
            rq.card.key = key;
            rq.card.hotelId = QStringLiteral("H");
            rq.card.at = QDateTime(kToday, QTime(12, 0));
            rq.station = QStringLiteral("BENCH");
            rq.headOffice = [](Db& h, const MoveResult&) {
                h.exec(QStringLiteral("UPDATE HY_Member SET EndDate = '2025-03-20', Memo = '充值' "
                                      "WHERE MemberID = 'M1'"));
            };
            rq.branchDone = [&](Db& b) { return JournalLineExists(b, key); };
            rq.branch = [&](Db& b, const MoveResult&) {
                AccountMovement a;
                a.accountId = QStringLiteral("IdCard");
                a.amount = Money::fromInt(100);
                a.journalId = key;
                a.when = QDateTime(kToday, QTime(12, 0));
                PostSystemAccountMovement(b,
                                          {QStringLiteral("IdCard"), QStringLiteral("充值卡"),
                                           QStringLiteral("充值卡充值消费"), QStringLiteral("H"),
                                           QStringLiteral("op"), kToday},
                                          a);
            };
            runCounted("BM_TopUpSave", branch, [&] {
                runCounted("BM_TopUpSave head office", ho, [&] {
                    if (!posting.post(branch, ho, rq).ok())
                        throw DbError(QStringLiteral("top-up refused"));
                });
            });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// One prepared one-row UPDATE ... RETURNING committed on each database.
void BM_TwoBareCommits(benchmark::State& state)
{
    try {
        Db branch, ho;
        branch.open(benchDatabase().settings);
        ho.open(benchDatabase().headOffice);
        FloorStatement b(branch.handle(),
                         QStringLiteral("UPDATE Sys_Maxlsh SET CurLsh = ? WHERE lshID = ? RETURNING CurLsh"));
        FloorStatement h(ho.handle(), QStringLiteral("UPDATE BenchFloor SET N = ? WHERE K = ? RETURNING N"));
        qlonglong i = 0;
        for (auto _ : state) {
            ++i;
            runCounted("BM_TwoBareCommits", branch, [&] {
                runCounted("BM_TwoBareCommits head office", ho, [&] {
                    b.exec({QString::number(i), benchDatabase().floorKey});
                    h.exec({i, benchDatabase().floorKey});
                });
            });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The least a top-up must send on the raw driver, each statement prepared once: the
// pending row; the key's ledger row looked for (a retry books nothing), the card (balance
// and expiry in one UPDATE) and its ledger row; the account, its book row and the pending
// row gone. The program's other reads (the station's unfinished postings, the pending
// row's owner before and after its insert) go beyond what booking the top-up needs.
void BM_SameRowsRaw(benchmark::State& state)
{
    try {
        Db branchDb, hoDb;
        branchDb.open(benchDatabase().settings);
        hoDb.open(benchDatabase().headOffice);
        const bool pg = branchDb.driver() == DbDriver::Postgres;
        EnsureSystemAccount(branchDb, {QStringLiteral("IdCard"), QStringLiteral("充值卡"),
                                       QStringLiteral("充值卡充值消费"), QStringLiteral("H"),
                                       QStringLiteral("op"), kToday});
        const QSqlDatabase b = branchDb.handle(), h = hoDb.handle();
        const QString begin = pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
        FloorStatement bBegin(b, begin), bCommit(b, QStringLiteral("COMMIT"));
        FloorStatement hBegin(h, begin), hCommit(h, QStringLiteral("COMMIT"));
        FloorStatement pending(
            b, QStringLiteral("INSERT INTO HY_CardPostingPending (CardOpLsh, CardTypeID, CardCode, "
                              "OpTypeFlag, CardValue, JiFenValue, ZsCardValue, HotelID, HotelName, "
                              "MokuanID, Operator, CheckoutDate, CurPosName, CreateTime) VALUES (?, "
                              "'IdCard', 'M1', 'CZ', 110, 0, 10, 'H', '', '', '', '', 'BENCH', ?)"));
        FloorStatement card(
            h, QStringLiteral("UPDATE HY_Member SET SumMoney = SumMoney + 110, QtdXfMoney = "
                              "QtdXfMoney + 110, EndDate = '2025-03-20', Memo = '充值' WHERE "
                              "MemberID = ? AND isBlankOut = 'n' RETURNING HotelID, CardTypeID, "
                              "CardTypeName, CardName, MemberName, JiFen, SumMoney"));
        FloorStatement ledger(
            h, QStringLiteral("INSERT INTO HY_CardValueOpLog (CardOpLsh, FkHotelID, HotelID, "
                              "HotelName, MokuanID, CardTypeID, OpTypeFlag, CKSN, CardCode, "
                              "CardFaceID, ClientName, CardGroupID, CardGroupName, CardValue, "
                              "JiFenValue, OldCardValue, NowCardValue, OldJiFenValue, NowJiFenValue, "
                              "ZsCardValue, Operator, CreateDate, CreateTime, CheckoutDate) VALUES "
                              "(?, 'H', 'H', '', '', 'IdCard', 'CZ', '', 'M1', 'F1', 'bench', "
                              "'VIP', '', 110, 0, 0, 110, 0, 0, 10, '', '2024-03-20', '12:00', "
                              "'2024-03-20')"));
        // A retried top-up must not book twice: the head office's transaction looks for the
        // key's ledger row before it moves the card.
        FloorStatement booked(h, QStringLiteral("SELECT CardTypeID, CardCode, OpTypeFlag, CardValue, "
                                                "JiFenValue FROM HY_CardValueOpLog WHERE CardOpLsh = ?"));
        FloorStatement gone(b, QStringLiteral("DELETE FROM HY_CardPostingPending WHERE CardOpLsh = ?"));
        FloorStatement account(b, QStringLiteral("UPDATE CW_Account SET YeMoney = YeMoney + 100 WHERE "
                                                 "AccountID = 'IdCard' RETURNING AccountName, YeMoney"));
        FloorStatement book(
            b, QStringLiteral("INSERT INTO CW_BookOfAccount (OpLsh, HotelID, HotelName, AccountID, "
                              "AccountName, MoneyIn, MoneyOut, Balance, InOutTypeID, InOutTypeName, "
                              "CreateDate, CreateTime, Operator, OpLog, LinkBillID, isTransfer, "
                              "isBackup) VALUES (?, '', '', 'IdCard', '充值卡', 100, 0, 0, '', '', "
                              "'2024-03-20', '12:00', '', '', '', 'n', 'n')"));
        static qlonglong i = 0;
        for (auto _ : state) {
            const QString key = QStringLiteral("F%1").arg(++i);
            runCounted("BM_SameRowsRaw", b, [&] {
                runCounted("BM_SameRowsRaw head office", h, [&] {
                    pending.exec({key, QStringLiteral("2024-03-20 12:00:00.000")});
                    hBegin.exec({});
                    if (booked.read({key}) != 0)
                        throw DbError(QStringLiteral("floor: the key was booked already"));
                    card.exec({QStringLiteral("M1")});
                    ledger.exec({key});
                    hCommit.exec({});
                    bBegin.exec({});
                    gone.exec({key});
                    account.exec({});
                    book.exec({key});
                    bCommit.exec({});
                });
            });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_MonthList(benchmark::State& state)
{
    try {
        Db ho;
        ho.open(benchDatabase().headOffice);
        Dataset list(&ho);
        for (auto _ : state) {
            runCounted("BM_MonthList", ho, [&] {
                list.close();
                list.open(memberdesk::MonthListSql(), memberdesk::MonthListParams(kToday));
                benchmark::DoNotOptimize(list.rowCount());
            });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The same rows by the same range on the raw driver, every column read.
void BM_RawRangeSelect(benchmark::State& state)
{
    try {
        Db ho;
        ho.open(benchDatabase().headOffice);
        QSqlQuery q(ho.handle());
        q.setForwardOnly(true);
        QString sql = memberdesk::MonthListSql();
        sql.replace(QStringLiteral(":from"), QStringLiteral("?")).replace(QStringLiteral(":to"), QStringLiteral("?"));
        if (!q.prepare(sql))
            throw DbError(q.lastError().text());
        const Params p = memberdesk::MonthListParams(kToday);
        for (auto _ : state) {
            runCounted("BM_RawRangeSelect", ho, [&] {
                q.bindValue(0, p.value(QStringLiteral("from")));
                q.bindValue(1, p.value(QStringLiteral("to")));
                if (!q.exec())
                    throw DbError(q.lastError().text());
                int rows = 0;
                while (q.next()) {
                    for (int c = 0; c < 15; ++c)
                        benchmark::DoNotOptimize(q.value(c));
                    ++rows;
                }
                q.finish();
                benchmark::DoNotOptimize(rows);
            });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

#define TOPUP_BENCH(f) BENCHMARK(f)->Repetitions(BenchRepetitions)->UseRealTime()
TOPUP_BENCH(BM_TwoBareCommits)->Iterations(200);
TOPUP_BENCH(BM_TopUpSave)->Iterations(200);
TOPUP_BENCH(BM_SameRowsRaw)->Iterations(200);
TOPUP_BENCH(BM_RawRangeSelect)->Iterations(20);
TOPUP_BENCH(BM_MonthList)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    BenchDatabase::Options options{QStringLiteral("kvbenchtopup"), true, {}};
    options.withHeadOffice = true;
    options.seedHeadOffice = seedHeadOffice;
    return runBenchmarks(argc, argv, "bench_topup", options, [](const RatioReporter& r) {
        r.printSpread("top-up save on two databases", "BM_TopUpSave", "BM_TwoBareCommits",
                      "two bare one-row commits", "at most 3x");
        r.printSpread("top-up save on two databases", "BM_TopUpSave", "BM_SameRowsRaw",
                      "its rows, its booked-already check and commits on the raw driver",
                      "at most 1.5x");
        r.printSpread("month list over 1,000,000 ledger rows", "BM_MonthList", "BM_RawRangeSelect",
                      "one indexed range SELECT", "at most 1.5x");
    });
}
