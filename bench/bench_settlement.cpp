// What settling a party bill costs. (a) One settlement of three tags, twenty lines and two
// tenders against its floor, the settlement's own statements in one transaction on the raw
// driver, each prepared once: its claim, head, lines, payments and settings read, its tags,
// notes, set members, lines, serial, head and payments written, and the goods, warehouse and
// movement rows of its bar goods; and against the rows it writes alone, without its reads
// and checks. (b) Eight connections all settling the same 300 bills at once, against
// eight connections doing only the conditional-update pair that decides who settles (claim
// the tags, mark them settled), and against the same settlements of bills that share no
// goods (the floor for the contention on the goods rows): throughput ratios, and a count of
// bills settled more than once (must be 0); the pair is far less than a settlement must
// write, so the same contention runs (a)'s floor as well. Ratios as min/median/max over the
// repetitions.
// SQLite file by default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT,
// PGUSER).
#include "BenchSupport.h"
#include "frontdesk/checkout/Settlement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "db/SchemaRunner.h"

using namespace korvane;

namespace {

constexpr int kBills = 300;
constexpr int kStations = 8;
std::atomic<int> g_billSerial{0};
std::atomic<int> g_doubleSettled{0};
std::atomic<int> g_floorSerial{0};

void run(Db& db, const QString& sql, const Params& p = {})
{
    db.exec(sql, p);
}

void seedGoods(Db& db)
{
    run(db,
        QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice,"
                       " SumMoney) VALUES ('G1', 'beer', 1000000, 4, 0), ('G2', 'cola', 1000000,"
                       " 2, 0)"));
    run(db, QStringLiteral("INSERT INTO Sys_System (MokuanID, HotelName, HotelID) SELECT 'SN',"
                           " 'bench', 'H01' WHERE NOT EXISTS (SELECT 1 FROM Sys_System WHERE"
                           " MokuanID = 'SN')"));
}

// Three tags held by station BENCH, twenty lines (items, bar goods, a set meal with two
// members, a timed line) and two tenders that pay the bill. With ownGoods the bar goods are
// the bill's own (no other bill sells them).
QString seedBill(Db& db, bool ownGoods = false)
{
    const QString ktsn = QStringLiteral("KPB%1").arg(++g_billSerial, 7, 10, QLatin1Char('0'));
    Db::Transaction tx(db);
    const QString beer = ownGoods ? QStringLiteral("G1-") + ktsn : QStringLiteral("G1");
    const QString cola = ownGoods ? QStringLiteral("G2-") + ktsn : QStringLiteral("G2");
    if (ownGoods)
        run(db,
            QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice,"
                           " SumMoney) VALUES (:b, 'beer', 1000000, 4, 0), (:c, 'cola', 1000000,"
                           " 2, 0)"),
            {{QStringLiteral("b"), beer}, {QStringLiteral("c"), cola}});
    for (int t = 0; t < 3; ++t)
        run(db,
            QStringLiteral(
                "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, DiningRoomSN, Status,"
                " MokuanID, isCancel, isCheckout, RealDate, OpenTime, isToGo, isLock,"
                " LockPosName, isLeaveHand, PersonNum) VALUES (:k, :y, :t, 'H1', '3', 'SN',"
                " 'n', 'n', '2024-03-10', '18:00', 'n', 'y', 'BENCH', 'n', 1)"),
            {{QStringLiteral("k"), ktsn},
             {QStringLiteral("y"), ktsn + QStringLiteral("-%1").arg(t)},
             {QStringLiteral("t"), ktsn + QStringLiteral("T%1").arg(t)}});
    int n = 0;
    const auto line = [&](const char* kind, const QString& dish, const char* number,
                          const char* price, const QString& parent = {}, const char* ofSet = "n") {
        const QString key = ktsn + QStringLiteral("-L%1").arg(++n);
        run(db,
            QStringLiteral(
                "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag,"
                " Number, Price, GiveNumber, AgioRate, FeeMoney, isCancel, isCheckOut,"
                " isItemOfSet, isGive, IsAgio, VipType, WarehouseID, ParentBuyItemSN,"
                " SvrEndTime, isMulPrice, ItemCheckMoney) VALUES (:k, :t, :d,"
                " :d, :f, :n, :p, 0, 1, 0, 'n', 'n', :s, 'n', 'y', '', 'BAR1', :par, '',"
                " 's', 0)"),
            {{QStringLiteral("k"), key},
             {QStringLiteral("t"), ktsn},
             {QStringLiteral("d"), dish},
             {QStringLiteral("f"), QString::fromLatin1(kind)},
             {QStringLiteral("n"), QString::fromLatin1(number)},
             {QStringLiteral("p"), QString::fromLatin1(price)},
             {QStringLiteral("s"), QString::fromLatin1(ofSet)},
             {QStringLiteral("par"), parent}});
        return key;
    };
    for (int i = 0; i < 14; ++i)
        line("NOR", QStringLiteral("X"), "1", "20");
    // Every second bill takes cola before beer.
    if (g_billSerial % 2) {
        line("WAT", beer, "2", "15");
        line("WAT", cola, "3", "8");
    } else {
        line("WAT", cola, "3", "8");
        line("WAT", beer, "2", "15");
    }
    line("TIM", QStringLiteral("ROOM"), "2", "30");
    const QString set = line("SET", QStringLiteral("S1"), "1", "100");
    line("NOR", QStringLiteral("S1A"), "1", "60", set, "y");
    line("NOR", QStringLiteral("S1B"), "1", "60", set, "y");
    // 14 x 20 + 30 + 24 + 60 + 100 = 494, paid in two tenders.
    for (const auto& [id, money] : {std::pair{"A", "300"}, std::pair{"B", "194"}})
        run(db,
            QStringLiteral(
                "INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, CKSN, RealMoney,"
                " ToRmbRate, CheckDate, MokuanID) VALUES (:i, :k, :k, :m, 1, '2024-03-10',"
                " 'SN')"),
            {{QStringLiteral("i"), ktsn + QLatin1String(id)},
             {QStringLiteral("k"), ktsn},
             {QStringLiteral("m"), QString::fromLatin1(money)}});
    tx.commit();
    return ktsn;
}

SettleEnv benchEnv()
{
    SettleEnv e;
    e.station = QStringLiteral("BENCH");
    e.operatorName = QStringLiteral("bench");
    e.leaveHandBrand = QStringLiteral("n");
    e.now = [] { return QDateTime(QDate(2024, 3, 10), QTime(21, 0)); };
    return e;
}

SettleRequest benchRequest(Db& db, const QString& ktsn)
{
    SettleRequest rq;
    rq.ktsn = ktsn;
    rq.tag = ktsn + QStringLiteral("T0");
    rq.businessDate = QStringLiteral("2024-03-10");
    rq.shiftName = QStringLiteral("early");
    rq.billingEndDate = QStringLiteral("2024-03-10");
    rq.billingEndTime = QStringLiteral("21:00");
    rq.snapshot = SnapshotBill(db, ktsn);
    return rq;
}

// A station's connection as the desk opens it: on PostgreSQL the checkout number's
// companion connection is opened with it, so no settlement pays a connect.
void openStation(Db& db)
{
    db.open(benchDatabase().settings);
    if (db.driver() == DbDriver::Postgres)
        db.companion();
}

// (a) One settlement; the next bill is seeded outside the measure.
void BM_SettleBill(benchmark::State& state)
{
    try {
        Db db;
        openStation(db);
        Settlement settlement(db, benchEnv());
        for (auto _ : state) {
            state.PauseTiming();
            const QString ktsn = seedBill(db);
            const SettleRequest rq = benchRequest(db, ktsn);
            state.ResumeTiming();
            const SettleResult r = settlement.SettleBill(rq);
            if (!r.settled())
                throw DbError(QStringLiteral("not settled: %1 %2").arg(r.message, r.error));
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// (a) floor: the same rows in one transaction, each statement prepared once on the raw
// driver. The head row is a copy of one the settlement wrote (same columns and values).
// The tags' conditional update decides, as the settlement's claim does: a bill another
// station holds or settled is rolled back.
class SettleFloor {
public:
    // asProgram: the settlement's own statements, its reads and checks among them (the claim
    // read deciding, the head, payments and settings read, the notes settled); else only
    // the rows it writes, the tags' conditional update deciding.
    explicit SettleFloor(Db& db, bool asProgram = true) : m_asProgram(asProgram)
    {
        if (!db.scalar(QStringLiteral("SELECT 1 FROM CY_CheckOut LIMIT 1")).isValid()) {
            const QString ktsn = seedBill(db);
            if (!Settlement(db, benchEnv()).SettleBill(benchRequest(db, ktsn)).settled())
                throw DbError(QStringLiteral("no head row to copy"));
        }
        QSqlQuery sample = db.query(QStringLiteral("SELECT * FROM CY_CheckOut LIMIT 1"));
        sample.next();
        const QSqlRecord head = sample.record();
        QStringList columns, marks;
        for (int c = 0; c < head.count(); ++c) {
            columns << head.fieldName(c);
            marks << QStringLiteral("?");
            m_headValues << head.value(c);
        }
        sample.finish();
        m_cksnAt = head.indexOf(QStringLiteral("CKSN"));
        m_ktsnAt = head.indexOf(QStringLiteral("KTSN"));

        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        const auto add = [&](const QString& sql) {
            m_statements.push_back(std::make_unique<FloorStatement>(h, sql));
            return m_statements.back().get();
        };
        m_begin = add(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        m_commit = add(QStringLiteral("COMMIT"));
        m_rollback = add(QStringLiteral("ROLLBACK"));
        if (asProgram) {
            m_claim = add(QStringLiteral(
                              "SELECT YKSN, RoomDetailSN, DiningRoomSN, Status, isLeaveHand,"
                              " RealDate, OpenTime, OpenRoomer, OrderDay, isLock, LockPosName,"
                              " isCheckout FROM CY_OpenDisk WHERE KTSN = ?"
                              " ORDER BY RealDate, OpenTime, RoomDetailSN, YKSN") +
                          (sqlite ? QString() : QStringLiteral(" FOR UPDATE")));
            m_headRead = add(QStringLiteral(
                "SELECT COALESCE(CheckOutTimes, 0), CKSN FROM CY_CheckOut WHERE KTSN = ?"));
            // The bill's lines with what the stock-out needs, set members sold on other
            // bills included.
            const QString columns = QStringLiteral(
                "L.BuyItemLsh, L.Number, L.Price, L.AgioRate, L.GiveNumber, L.FeeMoney,"
                " L.ItemCheckMoney, L.DishTypeFlag, L.isMulPrice, L.isServerMoney, L.isGifts,"
                " L.isItemOfSet, L.DishSN, L.WarehouseID, L.ParentBuyItemSN, L.ShowOrder,"
                " L.isCheckOut, L.isAddMemo");
            // The members reached from the bill's set rows, in the program's own form.
            const QString members =
                sqlite ? QStringLiteral("CY_BuyDish s CROSS JOIN CY_BuyDish L INDEXED BY"
                                        " CY_BuyDish_Parent ON L.ParentBuyItemSN = s.BuyItemLsh")
                       : QStringLiteral("CY_BuyDish s CROSS JOIN LATERAL (SELECT * FROM"
                                        " CY_BuyDish m WHERE m.ParentBuyItemSN = s.BuyItemLsh"
                                        " AND m.isItemOfSet = 'y' OFFSET 0) L");
            m_lines = add(QStringLiteral(
                              "SELECT %1, 1 AS OwnLine FROM CY_BuyDish L WHERE L.KTSN = ? AND"
                              " L.isCancel = 'n' UNION ALL SELECT %1, 0 FROM %2 WHERE"
                              " s.KTSN = ? AND s.DishTypeFlag = 'SET' AND s.isCancel = 'n' AND"
                              " s.isCheckOut = 'n' AND L.isCancel = 'n' AND"
                              " L.isItemOfSet = 'y' AND COALESCE(L.KTSN, '') <> ? ORDER BY 1")
                              .arg(columns, members));
            m_paymentsRead = add(QStringLiteral(
                "SELECT CheckOutDetailID, HotelID, MokuanID, RoomDetailSN, KTSN, CKSN, Operator,"
                " CheckTypeID, CheckTypeName, ToRmbRate, VipType, VipID, BankLsh, RealMoney,"
                " YSDH, KeyOperator, CheckDate, CheckoutTime, RiceMarketName, isGzCheck,"
                " GzCheckMoney, GzCheckDate, GzCheckOperator, CurPosName, Memo, isTransfer,"
                " isBackup, isHideBill, VipPriorValue, VipNextValue, BillJiFen, AttachVipID"
                " FROM CY_CheckOutDetail WHERE KTSN = ? ORDER BY CheckoutTime, YSDH,"
                " CheckOutDetailID"));
            m_settings = add(QStringLiteral(
                "SELECT (SELECT IsDefaultLtAgio FROM CY_Config WHERE MokuanID = ?), (SELECT"
                " HotelID FROM Sys_System ORDER BY CASE WHEN MokuanID = ? THEN 0 ELSE 1 END,"
                " MokuanID LIMIT 1)"));
            m_words = add(QStringLiteral(
                "UPDATE SN_HandLeaveWordLog SET isCheckout = 'y' WHERE isCancel = 'n' AND"
                " isCheckout = 'n' AND (KTSN = ? OR AimKTSN = ? OR YKSN IN (SELECT YKSN FROM"
                " CY_OpenDisk WHERE KTSN = ?) OR AimYKSN IN (SELECT YKSN FROM CY_OpenDisk"
                " WHERE KTSN = ?))"));
        } else {
            m_lines = add(QStringLiteral(
                "SELECT BuyItemLsh, DishTypeFlag, DishSN, WarehouseID, Number, Price,"
                " AgioRate, GiveNumber, FeeMoney, ItemCheckMoney, ParentBuyItemSN"
                " FROM CY_BuyDish WHERE KTSN = ? AND isCancel = 'n'"));
        }
        m_tags = add(QStringLiteral("UPDATE CY_OpenDisk SET RiceMarketName = ?, CheckoutDate = ?,"
                                    " OrderDay = ?, isCheckout = 'y', Status = '4', isLock = 'n',"
                                    " LockPosName = '', LockDateTime = '' WHERE KTSN = ?") +
                     (asProgram ? QString()
                                : QStringLiteral(" AND isLock = 'y' AND LockPosName = ? AND"
                                                 " isCheckout <> 'y'")));
        m_members = add(QStringLiteral("UPDATE CY_BuyDish SET Number = v.column2,"
                                       " Price = v.column3, AgioRate = v.column4 FROM"
                                       " (VALUES (?, CAST(? AS NUMERIC(18,4)), CAST(? AS"
                                       " NUMERIC(18,4)), CAST(? AS NUMERIC(18,4))), (?,"
                                       " CAST(? AS NUMERIC(18,4)), CAST(? AS"
                                       " NUMERIC(18,4)), CAST(? AS NUMERIC(18,4)))) AS v"
                                       " WHERE CY_BuyDish.BuyItemLsh = v.column1"));
        m_orderLines =
            add(QStringLiteral("UPDATE CY_BuyDish SET isCheckOut = 'y', CheckoutDate = ?,"
                               " RiceMarketName = ? WHERE KTSN = ? AND isCancel = 'n'"));
        // The serial is drawn as the program draws it: on PostgreSQL apart, in an
        // autocommitted statement of a second connection that does not wait for its flush,
        // so the stations do not queue on the series' row for their whole settlement; on
        // SQLite inside the settlement, which holds the file anyway.
        const QString serialSql = QStringLiteral(
            "INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, CurLsh) %1"
            " ON CONFLICT (LshCode, CurYear, CurMonth, CurDay) DO UPDATE SET"
            " CurLsh = CAST(CAST(Sys_Maxlsh.CurLsh AS INTEGER) + 1 AS VARCHAR(20))"
            " RETURNING CurLsh");
        if (sqlite) {
            m_serial = add(serialSql.arg(QStringLiteral("VALUES (?, 'FSN', '2024', '03', '10', '1')")));
        } else {
            m_statements.push_back(std::make_unique<FloorStatement>(
                db.companion().handle(),
                serialSql.arg(QStringLiteral(
                    "SELECT ?, 'FSN', '2024', '03', '10', '1' FROM (SELECT"
                    " set_config('synchronous_commit', 'off', true)) AS async"))));
            m_serial = m_statements.back().get();
        }
        m_headInsert = add(QStringLiteral("INSERT INTO CY_CheckOut (%1) VALUES (%2)")
                               .arg(columns.join(u", "), marks.join(u", ")));
        m_payments = add(QStringLiteral("UPDATE CY_CheckOutDetail SET CKSN = ? WHERE KTSN = ?"));
        m_goods = add(QStringLiteral("UPDATE CK_Goods SET RealNumber = RealNumber - CASE GoodsID"
                                     " WHEN 'G1' THEN 2 ELSE 3 END, SumMoney = (RealNumber - CASE"
                                     " GoodsID WHEN 'G1' THEN 2 ELSE 3 END) * NowAvgPrice"
                                     " WHERE GoodsID IN ('G1', 'G2')"));
        m_stock =
            add(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                               " RealNumber) VALUES ('G1', 'BAR1', -2), ('G2', 'BAR1', -3)"
                               " ON CONFLICT (GoodsID, WarehouseID) DO UPDATE SET RealNumber ="
                               " CK_GoodsStockByWarehouse.RealNumber + EXCLUDED.RealNumber"));
        m_log = add(QStringLiteral(
            "INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
            " isDbOrNlDbOrPd, InNumber, InMoney, OutNumber, OutMoney, RealNumber,"
            " RealMoney, isTransfer, isBackup) VALUES"
            " ('G1', 'BAR1', 'FBTXS', '2024-03-10', 'n', 0, 0, 2, 30, -2, -30, 'n', 'n'),"
            " ('G2', 'BAR1', 'FBTXS', '2024-03-10', 'n', 0, 0, 3, 24, -3, -24, 'n', 'n')"
            " ON CONFLICT (GoodsID, WarehouseID, BillType, CreateDate, isDbOrNlDbOrPd)"
            " DO UPDATE SET OutNumber = CK_GoodsChangeLog.OutNumber + EXCLUDED.OutNumber,"
            " OutMoney = CK_GoodsChangeLog.OutMoney + EXCLUDED.OutMoney,"
            " RealNumber = CK_GoodsChangeLog.RealNumber + EXCLUDED.RealNumber,"
            " RealMoney = CK_GoodsChangeLog.RealMoney + EXCLUDED.RealMoney"));
    }

    // False when the tags were not this station's to settle (nothing written).
    bool settle(const QString& ktsn)
    {
        const auto n = [](const char* v) { return QVariant(QString::fromLatin1(v)); };
        m_begin->exec({});
        if (m_asProgram) {
            // Decided on the rows read, as the settlement's claim does.
            int held = 0, rows = 0;
            m_claim->q.bindValue(0, ktsn);
            if (!m_claim->q.exec())
                throw DbError(m_claim->q.lastError().text(), m_claim->text);
            while (m_claim->q.next()) {
                ++rows;
                if (m_claim->q.value(9).toString() == u"y" &&
                    m_claim->q.value(10).toString() == u"BENCH" &&
                    m_claim->q.value(11).toString() != u"y")
                    ++held;
            }
            m_claim->q.finish();
            if (rows == 0 || held != rows) {
                m_rollback->exec({});
                return false;
            }
            m_headRead->read({ktsn});
            m_lines->read({ktsn, ktsn, ktsn});
            m_paymentsRead->read({ktsn});
            m_settings->read({n("SN"), n("SN")});
            m_tags->exec({n("early"), n("2024-03-10"), n("2024-03-10"), ktsn});
            m_words->exec({ktsn, ktsn, ktsn, ktsn});
        } else {
            m_lines->exec({ktsn});
            if (m_tags->exec({n("early"), n("2024-03-10"), n("2024-03-10"), ktsn, n("BENCH")}) !=
                3) {
                m_rollback->exec({});
                return false;
            }
        }
        m_members->exec({ktsn + QStringLiteral("-L19"), n("1"), n("50"), n("1"),
                         ktsn + QStringLiteral("-L20"), n("1"), n("50"), n("1")});
        m_orderLines->exec({n("2024-03-10"), n("early"), ktsn});
        const QString cksn = QStringLiteral("FSN%1").arg(++g_floorSerial);
        m_serial->exec({cksn});
        m_headValues[m_cksnAt] = cksn;
        m_headValues[m_ktsnAt] = ktsn;
        m_headInsert->exec(m_headValues);
        m_payments->exec({cksn, ktsn});
        m_goods->exec({});
        m_stock->exec({});
        m_log->exec({});
        m_commit->exec({});
        return true;
    }

private:
    bool m_asProgram;
    std::vector<std::unique_ptr<FloorStatement>> m_statements;
    FloorStatement *m_begin, *m_commit, *m_rollback, *m_lines, *m_tags, *m_members, *m_orderLines,
        *m_serial, *m_headInsert, *m_payments, *m_goods, *m_stock, *m_log;
    FloorStatement *m_claim = nullptr, *m_headRead = nullptr, *m_paymentsRead = nullptr,
                   *m_settings = nullptr, *m_words = nullptr;
    QVariantList m_headValues;
    int m_cksnAt = -1, m_ktsnAt = -1;
};

void settleFloor(benchmark::State& state, bool asProgram)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        SettleFloor floor(db, asProgram);
        for (auto _ : state) {
            state.PauseTiming();
            const QString ktsn = seedBill(db);
            state.ResumeTiming();
            if (!floor.settle(ktsn))
                throw DbError(QStringLiteral("floor: tags not held"));
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_SettleFloor(benchmark::State& state)
{
    settleFloor(state, true);
}

void BM_SettleRowsFloor(benchmark::State& state)
{
    settleFloor(state, false);
}

QStringList seedBills(int count, bool ownGoods = false)
{
    Db db;
    db.open(benchDatabase().settings);
    QStringList bills;
    for (int i = 0; i < count; ++i)
        bills << seedBill(db, ownGoods);
    return bills;
}

// Every station tries every bill, each in its own order, so most attempts meet a rival.
// `station(db)` gives the station's attempt, a callable taking the bill.
template <typename Station>
double contend(const QStringList& bills, std::atomic<int>& won, Station station)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < kStations; ++s)
        threads.emplace_back([&, s] {
            try {
                Db db;
                openStation(db);
                {
                    auto attempt = station(db);
                    for (int i = 0; i < bills.size(); ++i)
                        if (attempt(bills[(i + s * 37) % bills.size()]))
                            ++won;
                }
                db.close();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "station %d: %s\n", s, e.what());
                ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    if (failures > 0)
        throw DbError(QStringLiteral("a station failed"));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int doubleSettlements(const QStringList& bills)
{
    Db db;
    db.open(benchDatabase().settings);
    int doubles = 0;
    for (const QString& k : bills) {
        const int heads =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = :k"),
                      {{QStringLiteral("k"), k}})
                .toInt();
        const int times =
            db.scalar(QStringLiteral("SELECT COALESCE(MAX(CheckOutTimes), 0) FROM CY_CheckOut"
                                     " WHERE KTSN = :k"),
                      {{QStringLiteral("k"), k}})
                .toInt();
        if (heads > 1 || times > 1)
            ++doubles;
    }
    return doubles;
}

// (b) 8 connections, 300 bills, full settlements; with ownGoods no two bills sell the same
// goods.
void settle300On8(benchmark::State& state, bool ownGoods)
{
    try {
        for (auto _ : state) {
            const QStringList bills = seedBills(kBills, ownGoods);
            std::atomic<int> won{0};
            const double seconds = contend(bills, won, [](Db& db) {
                return [&db](const QString& ktsn) {
                    Settlement s(db, benchEnv());
                    const SettleResult r = s.SettleBill(benchRequest(db, ktsn));
                    if (r.outcome == SettleOutcome::Failed)
                        throw DbError(r.error);
                    return r.settled();
                };
            });
            state.SetIterationTime(seconds);
            g_doubleSettled += doubleSettlements(bills) + std::max(0, won.load() - kBills);
            if (won.load() != kBills)
                throw DbError(QStringLiteral("%1 of %2 bills settled").arg(won.load()).arg(kBills));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_Settle300On8(benchmark::State& state)
{
    settle300On8(state, false);
}
void BM_Settle300On8OwnGoods(benchmark::State& state)
{
    settle300On8(state, true);
}

// (b) floor: the same contention with only the conditional-update pair, on the raw driver.
void BM_ClaimPair300On8(benchmark::State& state)
{
    try {
        for (auto _ : state) {
            const QStringList bills = seedBills(kBills);
            std::atomic<int> won{0};
            const double seconds = contend(bills, won, [](Db& db) {
                return [&db](const QString& ktsn) {
                    QSqlDatabase h = db.handle();
                    const bool sqlite = db.driver() == DbDriver::Sqlite;
                    QSqlQuery q(h);
                    q.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
                    q.prepare(QStringLiteral(
                        "UPDATE CY_OpenDisk SET isLock = 'y' WHERE KTSN = :k AND"
                        " isLock = 'y' AND LockPosName = 'BENCH' AND isCheckout <> 'y'"));
                    q.bindValue(QStringLiteral(":k"), ktsn);
                    if (!q.exec())
                        throw DbError(q.lastError().text());
                    const bool mine = q.numRowsAffected() == 3;
                    if (mine) {
                        q.prepare(
                            QStringLiteral("UPDATE CY_OpenDisk SET isCheckout = 'y', Status = '4',"
                                           " isLock = 'n' WHERE KTSN = :k"));
                        q.bindValue(QStringLiteral(":k"), ktsn);
                        if (!q.exec())
                            throw DbError(q.lastError().text());
                    }
                    QSqlQuery end(h);
                    if (!end.exec(mine ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")))
                        throw DbError(end.lastError().text());
                    return mine;
                };
            });
            state.SetIterationTime(seconds);
            if (won.load() != kBills)
                throw DbError(QStringLiteral("%1 of %2 bills claimed").arg(won.load()).arg(kBills));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// (b) floor of what a settlement must write: the same contention with (a)'s floor, the
// settlement's rows in one transaction on the raw driver, its tag update deciding.
void BM_SettleFloor300On8(benchmark::State& state)
{
    try {
        for (auto _ : state) {
            const QStringList bills = seedBills(kBills);
            std::atomic<int> won{0};
            const double seconds = contend(bills, won, [](Db& db) {
                return [floor = std::make_shared<SettleFloor>(db)](const QString& ktsn) {
                    return floor->settle(ktsn);
                };
            });
            state.SetIterationTime(seconds);
            if (won.load() != kBills)
                throw DbError(QStringLiteral("%1 of %2 bills settled").arg(won.load()).arg(kBills));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The statements one settlement sends, and a second station's refused try of the same bill
// after it, counted by SQLite's statement trace on a database of its own (the same code
// path runs on either database).
struct SettlementCounts {
    int settled = -1, refused = -1;
    int floor = -1, floorRefused = -1, rows = -1, rowsRefused = -1;
};
SettlementCounts settlementStatements()
{
    QTemporaryDir dir;
    ConnectionSettings s;
    s.driver = DbDriver::Sqlite;
    s.database = dir.filePath(QStringLiteral("count.db"));
    s.createIfMissing = true;
    Db db;
    db.open(s);
    SchemaRunner::create(db, DatabaseKind::Branch, false);
    seedGoods(db);
    const QString ktsn = seedBill(db);
    const SettleRequest rq = benchRequest(db, ktsn);
    SettlementCounts c;
    bool settled = false;
    c.settled =
        countStatements(db, [&] { settled = Settlement(db, benchEnv()).SettleBill(rq).settled(); });
    bool again = true;
    c.refused =
        countStatements(db, [&] { again = Settlement(db, benchEnv()).SettleBill(rq).settled(); });
    if (!settled)
        c.settled = -1;
    if (again)
        c.refused = -1;
    // The floors the same way, BEGIN and COMMIT (or ROLLBACK) counted as the settlement's are.
    for (const bool asProgram : {true, false}) {
        SettleFloor floor(db, asProgram);
        const QString bill = seedBill(db);
        int& done = asProgram ? c.floor : c.rows;
        int& refused = asProgram ? c.floorRefused : c.rowsRefused;
        done = countStatements(db, [&] { floor.settle(bill); });
        refused = countStatements(db, [&] { floor.settle(bill); });
    }
    db.close();
    return c;
}

BENCHMARK(BM_BareCommit)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SettleBill)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SettleFloor)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SettleRowsFloor)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ClaimPair300On8)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_SettleFloor300On8)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_Settle300On8)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_Settle300On8OwnGoods)->Iterations(1)->Repetitions(3)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, "bench_settlement", {QStringLiteral("kvbench_settle"), false, seedGoods},
        [](const RatioReporter& r) {
            const SettlementCounts c = settlementStatements();
            std::printf("statements of one settlement: %d, of a refused try: %d (floor: %d and "
                        "%d, the rows alone: %d and %d, BEGIN and COMMIT or ROLLBACK counted; "
                        "the claim pair: 4 and 3)\n",
                        c.settled, c.refused, c.floor, c.floorRefused, c.rows, c.rowsRefused);
            r.printRatios("(a) settlement of 3 tags, 20 lines, 2 tenders / its statements in one "
                          "transaction on the raw driver (goal <= 2x)",
                          "BM_SettleBill", "BM_SettleFloor");
            r.printRatios("(a) the same against the rows it writes alone, without its reads "
                          "and checks",
                          "BM_SettleBill", "BM_SettleRowsFloor");
            r.printRatios("(a) the same against a bare commit", "BM_SettleBill");
            // Throughput is the inverse of time: floor time / settlement time.
            r.printRatios("(b) 8 connections x 300 bills: conditional-update pair time / "
                          "settlement time (= settlement throughput / pair throughput)",
                          "BM_ClaimPair300On8", "BM_Settle300On8");
            r.printRatios("(b) the same for (a)'s floor: what a settlement must write, under the "
                          "same contention, against the pair",
                          "BM_ClaimPair300On8", "BM_SettleFloor300On8");
            r.printRatios("(b) settlement throughput / (a)'s floor's throughput under the same "
                          "contention (goal >= 0.5)",
                          "BM_SettleFloor300On8", "BM_Settle300On8");
            r.printRatios("(b) settlement throughput / the same settlements of bills sharing "
                          "no goods (no shared row)",
                          "BM_Settle300On8OwnGoods", "BM_Settle300On8");
            std::printf("(b) bills settled more than once: %d\n", g_doubleSettled.load());
        });
}
