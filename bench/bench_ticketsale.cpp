// A barcode sale of 50 door tickets (the 50 codes drawn in one statement, then the first
// ticket row, the other 49 in one statement, the sale number, the line, the checkout number,
// head and payment in one transaction) against its floor: the same statements with the same
// rows and the same 2 commits, prepared once on the raw driver. SQLite file by default; PostgreSQL
// with KORVANE_BENCH_DRIVER=postgres.
#include "BenchSupport.h"
#include "app/Clock.h"
#include "db/Dataset.h"
#include "services/Guid.h"
#include "ticketdesk/tickets/TicketSale.h"

#include <QSqlRecord>
#include <cstdio>

using namespace korvane;

namespace {

constexpr int kTickets = 50;

void seedTicket(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, UnitID,"
                           " isInJSF) VALUES ('T01', 'adult', 'MP', 'pcs', 'y')"));
    db.exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price,"
                           " isDoorTicket) VALUES ('T01', 'JSF', 20, 'y')"));
}

TicketSaleEnv benchEnv()
{
    TicketSaleEnv e;
    e.hotelId = QStringLiteral("H1");
    e.moduleId = QStringLiteral("JSF");
    e.warehouseId = QStringLiteral("W1");
    e.machineName = QStringLiteral("BENCH");
    e.operatorName = QStringLiteral("seller");
    e.operatorHotelId = QStringLiteral("H1");
    e.businessDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    e.shiftName = QStringLiteral("day");
    return e;
}

TicketSaleInput benchSale()
{
    TicketSaleInput in;
    in.kind = TicketSaleKind::Barcode;
    in.lineKind = QStringLiteral("NOR");
    in.itemId = QStringLiteral("T01");
    in.itemName = QStringLiteral("adult");
    in.priceText = QStringLiteral("20");
    in.countText = QString::number(kTickets);
    in.takenText = QStringLiteral("1000");
    in.paymentText = QStringLiteral("cash");
    in.payment = {QStringLiteral("XianJin"), QStringLiteral("cash")};
    return in;
}

void BM_TicketSale(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        SystemClock clock;
        TicketSalePosting posting(db, clock, benchEnv());
        const TicketSaleInput in = benchSale();
        for (auto _ : state)
            if (!posting.sell(in).sold)
                throw DbError(QStringLiteral("the benchmark's sale failed"));
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// An INSERT of every column of one row the sale wrote, and that row's values.
struct CopiedRow {
    QString sql;
    QVariantList values;
    QHash<QString, int> at;
    void set(const char* column, const QVariant& v)
    {
        values[at.value(QString::fromLatin1(column).toLower())] = v;
    }
};
CopiedRow copyRow(Db& db, const QString& table, const QString& suffix = {},
                  const QString& skip = {})
{
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table));
    if (!q.next())
        throw DbError(QStringLiteral("no %1 row to copy").arg(table));
    const QSqlRecord rec = q.record();
    CopiedRow row;
    QStringList columns, marks;
    for (int c = 0; c < rec.count(); ++c) {
        if (rec.fieldName(c).compare(skip, Qt::CaseInsensitive) == 0)
            continue; // numbered by the database
        row.at.insert(rec.fieldName(c).toLower(), int(columns.size()));
        columns << rec.fieldName(c);
        marks << QStringLiteral("?");
        row.values << rec.value(c);
    }
    row.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                  .arg(table, columns.join(u", "), marks.join(u", "), suffix);
    return row;
}

int g_floorSale = 0;

void BM_TicketSaleFloor(benchmark::State& state)
{
    try {
        Db db;
        db.open(benchDatabase().settings);
        {
            // One real sale gives the rows to copy.
            SystemClock clock;
            TicketSalePosting(db, clock, benchEnv()).sell(benchSale());
        }
        CopiedRow ticket = copyRow(db, QStringLiteral("CY_OpenDisk"),
                                   QStringLiteral(" ON CONFLICT (YKSN) DO NOTHING"));
        CopiedRow line = copyRow(db, QStringLiteral("CY_BuyDish"), QString(), QStringLiteral("ShowOrder"));
        CopiedRow head = copyRow(db, QStringLiteral("CY_CheckOut"));
        CopiedRow payment = copyRow(db, QStringLiteral("CY_CheckOutDetail"));
        QSqlDatabase h = db.handle();
        const bool sqlite = db.driver() == DbDriver::Sqlite;
        FloorStatement begin(h, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        FloorStatement commit(h, QStringLiteral("COMMIT"));
        FloorStatement serial(h, QStringLiteral(
            "INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, CurLsh)"
            " VALUES (?, ?, '2000', '01', '02', '1') ON CONFLICT (LshCode, CurYear, CurMonth,"
            " CurDay) DO UPDATE SET CurLsh = CAST(CAST(Sys_Maxlsh.CurLsh AS INTEGER) + 1 AS"
            " VARCHAR(20)) RETURNING CurLsh"));
        FloorStatement codes50(
            h,
            QStringLiteral(
                "INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, CurLsh)"
                " VALUES (?, ?, '2000', '01', '02', '50') ON CONFLICT (LshCode, CurYear, CurMonth,"
                " CurDay) DO UPDATE SET CurLsh = CAST(CAST(Sys_Maxlsh.CurLsh AS INTEGER) + 50 AS"
                " VARCHAR(20)) RETURNING CurLsh"));
        // The other 49 rows in one statement, as the sale writes them.
        const qsizetype valuesAt = ticket.sql.indexOf(QStringLiteral(" VALUES ("));
        const qsizetype valuesEnd = ticket.sql.indexOf(u')', valuesAt + 9);
        const QString oneRow = ticket.sql.mid(valuesAt + 8, valuesEnd - valuesAt - 7);
        QStringList manyRows;
        for (int i = 1; i < kTickets; ++i)
            manyRows << oneRow;
        const QString manySql =
            ticket.sql.left(valuesAt + 8) + manyRows.join(u", ") + ticket.sql.mid(valuesEnd + 1);
        FloorStatement ticketRow(h, ticket.sql), ticketRows(h, manySql), lineRow(h, line.sql),
            headRow(h, head.sql), paymentRow(h, payment.sql);
        for (auto _ : state) {
            const int n = ++g_floorSale;
            const QString key = QStringLiteral("FJS%1").arg(n);
            QStringList codes;
            // The codes in one statement committed on its own, as the sale draws them.
            codes50.exec({NewGuidKey(), QStringLiteral("FMP")});
            for (int i = 0; i < kTickets; ++i)
                codes << QStringLiteral("F%1-%2").arg(n).arg(i);
            begin.exec({});
            QVariantList many;
            for (int i = 0; i < kTickets; ++i) {
                ticket.set("KTSN", key);
                ticket.set("YKSN", QStringLiteral("K%1-%2").arg(key).arg(i));
                ticket.set("RoomDetailSN", codes[i]);
                if (i == 0)
                    ticketRow.exec(ticket.values);
                else
                    many += ticket.values;
            }
            ticketRows.exec(many);
            serial.exec({NewGuidKey(), QStringLiteral("FTMMP")});
            line.set("BuyItemLsh", NewGuidKey());
            line.set("KTSN", key);
            lineRow.exec(line.values);
            serial.exec({NewGuidKey(), QStringLiteral("FJS")});
            head.set("CKSN", key);
            head.set("KTSN", key);
            headRow.exec(head.values);
            payment.set("CheckOutDetailID", NewGuidKey());
            payment.set("KTSN", key);
            paymentRow.exec(payment.values);
            commit.exec({});
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_TicketSaleFloor)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_TicketSale)->UseRealTime()->Repetitions(BenchRepetitions);
BENCHMARK(BM_BareCommit)->UseRealTime()->Repetitions(BenchRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, "bench_ticketsale",
                         {QStringLiteral("kvbench_ticketsale"), false, seedTicket},
                         [](const RatioReporter& r) {
                             Db db;
                             db.open(benchDatabase().settings);
                             SystemClock clock;
                             TicketSalePosting posting(db, clock, benchEnv());
                             const int n = countStatements(db, [&] { posting.sell(benchSale()); });
                             std::printf("statements of one sale: %s\n", statementsText(n).c_str());
                             r.printSpread("barcode sale of 50 tickets", "BM_TicketSale",
                                           "BM_TicketSaleFloor",
                                           "the same statements, rows and commits on the raw driver",
                                           "<= 2x");
                             r.printRatios("barcode sale of 50 tickets / bare commit",
                                           "BM_TicketSale");
                         });
}
