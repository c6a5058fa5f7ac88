// What a check-in of a party costs: four hand-tags added as pending rows (a commit each) and
// confirmed together with their bound admission lines and the party number (one commit),
// against its floor, the same rows with the same five commits and the reads a check-in needs
// on the raw driver (each statement prepared once, the rows copied from ones the check-in
// wrote), and against one prepared one-row UPDATE committed on the raw driver, in the same
// run on the same database; ratios as min/median/max over the repetitions. SQLite file by
// default; PostgreSQL with KORVANE_BENCH_DRIVER=postgres (PGHOST, PGPORT, PGUSER).
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "frontdesk/shell/BoundAdmissionLogic.h"
#include "frontdesk/shell/CheckInLogic.h"

#include "backoffice/config/PriceLogic.h"
#include "db/SchemaRunner.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace korvane;

namespace {

int g_floorParty = 0;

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


// An INSERT of every column of a sample row but `skip`, and the row's values.
struct CopiedRow {
    QString sql;
    QVariantList values;
    QHash<QString, int> at;
};
CopiedRow copyRow(Db& db, const QString& table, const QString& where, const QString& skip = {})
{
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 LIMIT 1").arg(table, where));
    if (!q.next())
        throw DbError(QStringLiteral("no %1 row to copy").arg(table));
    const QSqlRecord rec = q.record();
    CopiedRow row;
    QStringList columns, marks;
    for (int c = 0; c < rec.count(); ++c) {
        if (rec.fieldName(c).compare(skip, Qt::CaseInsensitive) == 0)
            continue;
        row.at.insert(rec.fieldName(c).toLower(), int(columns.size()));
        columns << rec.fieldName(c);
        marks << QStringLiteral("?");
        row.values << rec.value(c);
    }
    row.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(u", "), marks.join(u", "));
    return row;
}

// The floor: the rows a check-in writes with its five commits, and the reads it cannot do
// without. Each typed tag reads its tag row (with whether a live row holds it), draws a
// temporary serial and inserts its pending row, read back for the list; the confirmation
// draws the party number, reads the bound item and its special prices once, opens the four
// rows (only while the tag is open nowhere), inserts their admission lines and reads the
// pending list again.
void BM_CheckInFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        CopiedRow tag = copyRow(db, QStringLiteral("CY_OpenDisk"), QStringLiteral("Status = '4'"));
        tag.sql += QStringLiteral(" RETURNING *");
        CopiedRow line = copyRow(db, QStringLiteral("CY_BuyDish"), QStringLiteral("1 = 1"),
                                 QStringLiteral("ShowOrder"));
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        FloorStatement begin(h,
                             sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement tagRow(
            h, QStringLiteral(
                   "SELECT handBrandSN, handBrandName, HandCardCode, HandTypeID, HandSex,"
                   " isBindItem, BindItemID, BindItemName, BindItemTypeFlag, CASE WHEN EXISTS"
                   " (SELECT 1 FROM CY_OpenDisk WHERE (RoomDetailSN = ? OR HandCardCode = ?)"
                   " AND MokuanID = 'SN' AND isCancel = 'n' AND isCheckout = 'n'"
                   " AND Status IN ('3', '8', '10') LIMIT 1) THEN 1 ELSE 0 END"
                   " FROM SN_handBrand WHERE handBrandSN = ? OR HandCardCode = ?"
                   " ORDER BY handBrandSN LIMIT 1"));
        const QString serialSql = QStringLiteral(
            "INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, CurLsh)"
            " VALUES (?, ?, '2024', '03', '10', '1') ON CONFLICT (LshCode, CurYear, CurMonth,"
            " CurDay) DO UPDATE SET CurLsh = CAST(CAST(Sys_Maxlsh.CurLsh AS INTEGER) + 1 AS"
            " VARCHAR(20)) RETURNING CurLsh");
        FloorStatement serial(h, serialSql);
        FloorStatement pending(h, tag.sql);
        FloorStatement item(
            h, QStringLiteral(
                   "SELECT D.DishSN, D.DishName, D.DishTypeSN, D.DishTypeName, D.UnitID,"
                   " D.Chengben, D.isCanCleft, M.Price, M.isAgio, M.AgioRate, M.LowerAgioRate,"
                   " M.ReportTypeID, M.ProducePartID, M.DlProducePartID, M.isGifts,"
                   " M.isServerMoney, M.isTime, M.isShiftRule, M.isNeedWaiter, M.WaiterGroupID,"
                   " M.isNeedRoom, M.isSaleTc, M.SaleTcMoney, M.isJiFen, M.QxkAgioCode,"
                   " M.isJoinLowerXF, M.isShowOnCMP, M.TimeMuch, M.isGive, M.isPercent,"
                   " M.ShiftNumber FROM CY_DishDetail D"
                   " JOIN CY_DishDetailOfMokuanID M ON M.DishSN = D.DishSN AND M.MokuanID = 'SN'"
                   " WHERE D.DishSN = ? AND D.isInSN = 'y' ORDER BY M.HotelID LIMIT 1"));
        FloorStatement specials(
            h, QStringLiteral("SELECT TePriceLsh, Price, JzPrice, UnitID, StartTime, EndTime,"
                              " CASE WHEN MokuanID = ? THEN 0 ELSE 1 END AS Own FROM CY_PushItem"
                              " WHERE ItemCode = ? AND ItemTypeFlg = 'NOR' AND (MokuanID = ? OR"
                              " MokuanID = 'ALL') AND isUse = 'y' AND %1 = 'y'"
                              " ORDER BY Own, TePriceLsh")
                   .arg(weekdayColumn(QDate::currentDate())));
        FloorStatement open(
            h, QStringLiteral(
                   "UPDATE CY_OpenDisk SET KTSN = ?, YKSN = ?, Status = '3', OpenDate = ?,"
                   " OpenTime = ?, OrderDay = ?, OrderTime = ?, CheckoutDate = ?,"
                   " RiceMarketName = ?, isInphase = ? WHERE YKSN = ? AND Status = '10'"
                   " AND isCancel = 'n' AND isCheckout = 'n' AND NOT EXISTS (SELECT 1 FROM"
                   " CY_OpenDisk O WHERE O.RoomDetailSN = ? AND O.MokuanID = 'SN'"
                   " AND O.isCancel = 'n' AND O.isCheckout = 'n' AND O.Status IN ('3', '8'))"));
        FloorStatement admission(h, line.sql);
        FloorStatement list(
            h, QStringLiteral("SELECT * FROM CY_OpenDisk WHERE Status = '10' AND isCancel = 'n'"
                              " AND MokuanID = 'SN' AND isCheckout = 'n' ORDER BY YKSN"));
        const auto set = [](CopiedRow& row, const char* column, const QVariant& v) {
            row.values[row.at.value(QString::fromLatin1(column).toLower(), -1)] = v;
        };
        const QString day = QStringLiteral("2024-03-10");
        for (auto _ : state) {
            const int n = ++g_floorParty;
            const QString party = QStringLiteral("FKP%1").arg(n);
            QStringList temps;
            for (const QString& t : kParty) {
                const QString temp = QStringLiteral("FLS%1-%2").arg(n).arg(t);
                if (tagRow.exec({t, t, t, t}) != 1)
                    throw DbError(QStringLiteral("floor: no tag %1").arg(t));
                begin.exec({});
                serial.exec({temp, QStringLiteral("FLS")});
                set(tag, "KTSN", temp);
                set(tag, "YKSN", temp);
                set(tag, "Status", QStringLiteral("10"));
                set(tag, "isCheckout", QStringLiteral("n"));
                set(tag, "RoomDetailSN", t);
                pending.exec(tag.values);
                commit.exec({});
                temps << temp;
            }
            begin.exec({});
            serial.exec({party, QStringLiteral("FKP")});
            item.exec({QStringLiteral("MP001")});
            specials.exec({QStringLiteral("SN"), QStringLiteral("MP001"), QStringLiteral("SN")});
            for (int i = 0; i < kParty.size(); ++i) {
                const QString yksn = party + u'-' + kParty[i];
                if (open.exec({party, yksn, day, QStringLiteral("12:00"), day,
                               QStringLiteral("12:00"), day, QStringLiteral("早班"),
                               QStringLiteral("SK"), temps[i], kParty[i]}) != 1)
                    throw DbError(QStringLiteral("floor: tag %1 not opened").arg(kParty[i]));
                set(line, "BuyItemLsh", yksn);
                set(line, "KTSN", party);
                set(line, "YKSN", yksn);
                set(line, "RoomDetailSN", kParty[i]);
                admission.exec(line.values);
            }
            commit.exec({});
            list.exec({});
            state.PauseTiming();
            db.exec(QStringLiteral(
                        "UPDATE CY_OpenDisk SET Status = '4', isCheckout = 'y' WHERE KTSN = :k"),
                    {{QStringLiteral("k"), party}});
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

struct Trace {
    int statements = 0, commits = 0;
    std::map<std::string, std::pair<int, qint64>> timeBySql; // runs, nanoseconds
};
int traceStatement(unsigned kind, void* trace, void* stmt, void* x)
{
    auto* t = static_cast<Trace*>(trace);
    if (kind == SQLITE_TRACE_STMT) {
        ++t->statements;
        if (QByteArray(static_cast<const char*>(x)).trimmed().toUpper().startsWith("COMMIT"))
            ++t->commits;
    } else if (kind == SQLITE_TRACE_PROFILE) {
        auto& [runs, ns] = t->timeBySql[sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))];
        ++runs;
        ns += *static_cast<qint64*>(x);
    }
    return 0;
}

// The statements and commits of one check-in, counted by SQLite's statement trace on a
// database of its own (the same code path runs on either database).
Trace checkInStatements()
{
    QTemporaryDir dir;
    ConnectionSettings s;
    s.driver = DbDriver::Sqlite;
    s.database = dir.filePath(QStringLiteral("count.db"));
    s.createIfMissing = true;
    SilentPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(dir.path(), prompt, dialogs, clock);
    ctx.setMachineName(QStringLiteral("BENCH"));
    Db& db = ctx.branch();
    db.open(s);
    SchemaRunner::create(db, DatabaseKind::Branch, false);
    seedParty(db);
    Dataset list;
    CheckInLogic logic(ctx, list);
    BoundAdmission bound(ctx);
    const QString today = clock.today().toString(QStringLiteral("yyyy-MM-dd"));
    logic.setBusinessDay(today, QStringLiteral("早班"));
    logic.LoadPendingHands();
    auto* handle = *static_cast<sqlite3* const*>(db.handle().driver()->handle().data());
    const auto checkIn = [&] {
        for (const QString& tag : kParty)
            logic.AddPendingHand(tag, {});
        const CheckInResult r = logic.Confirm({}, today, QStringLiteral("早班"), &bound);
        db.exec(QStringLiteral("UPDATE CY_OpenDisk SET Status = '4', isCheckout = 'y' WHERE "
                               "KTSN = :k"),
                {{QStringLiteral("k"), r.ktsn}});
        return r.confirmed == kParty.size();
    };
    // A day's worth of parties before, so the tables are not empty.
    for (int i = 0; i < 200; ++i)
        checkIn();
    Trace trace;
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, traceStatement, &trace);
    const bool done = checkIn();
    --trace.statements; // the reset after it, autocommitted
    if (!done)
        trace.statements = -1;
    // SQLite times statements to the millisecond: summed over many check-ins, per check-in.
    constexpr int timed = 100;
    sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, traceStatement, &trace);
    for (int i = 0; i < timed; ++i)
        checkIn();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    for (auto& [sql, v] : trace.timeBySql)
        v.second /= timed;
    db.close();
    return trace;
}

BENCHMARK(BM_BareCommit)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_CheckInParty)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_CheckInFloor)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_checkin",
                         {QStringLiteral("kvbench_checkin"), false, seedParty},
                         [](const RatioReporter& r) {
                             const Trace t = checkInStatements();
                             std::printf("one check-in of 4 tags: %d statements, %d commits "
                                         "(floor: 34 statements, 5 commits)\n",
                                         t.statements, t.commits);
                             // Where SQLite spends a check-in's time, costliest first.
                             std::vector<std::pair<qint64, std::string>> costs;
                             for (const auto& [sql, v] : t.timeBySql)
                                 costs.emplace_back(v.second, sql);
                             std::sort(costs.rbegin(), costs.rend());
                             for (size_t i = 0; i < costs.size() && i < 5; ++i)
                                 std::printf("  %7.1f us  %.90s\n", costs[i].first / 1000.0,
                                             costs[i].second.c_str());
                             r.printRatios("check-in of 4 tags with admission lines / the same "
                                           "rows and commits on the raw driver",
                                           "BM_CheckInParty", "BM_CheckInFloor");
                             r.printRatios("check-in of 4 tags with admission lines / bare commit",
                                           "BM_CheckInParty");
                         });
}
