// A barcode sale of 50 door tickets (the 50 codes drawn in one statement, then the first
// ticket row, the other 49 in one statement, the sale number, the line, the checkout number,
// head and payment in one transaction) against its floor: the same rows in the same
// statements and the same 2 commits, prepared once on the raw driver, each row binding what
// a sale sets of it and holding the rest as the statement's constants, as the sale does. SQLite file by default; PostgreSQL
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
// A value written into the statement's text: what a statement holds as a constant is not
// a value the driver binds.
QString literalOf(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    }
}

struct CopiedRow {
    QString sql;
    QVariantList values;
    QHash<QString, int> at;
    QString table, suffix;
    QStringList columns;
    void set(const char* column, const QVariant& v)
    {
        values[at.value(QString::fromLatin1(column).toLower())] = v;
    }
    // The row with the columns a sale sets bound and every other one a constant of the
    // statement, as the sale writes it: `rows` rows in one statement.
    QString boundSql(const QStringList& bound, int rows = 1) const
    {
        QStringList marks;
        for (int c = 0; c < columns.size(); ++c)
            marks << (bound.contains(columns[c], Qt::CaseInsensitive) ? QStringLiteral("?")
                                                                      : literalOf(values[c]));
        QStringList all;
        for (int r = 0; r < rows; ++r)
            all << u'(' + marks.join(QStringLiteral(", ")) + u')';
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3%4")
            .arg(table, columns.join(u", "), all.join(u", "), suffix);
    }
    QVariantList boundValues(const QStringList& bound) const
    {
        QVariantList out;
        for (int c = 0; c < columns.size(); ++c)
            if (bound.contains(columns[c], Qt::CaseInsensitive))
                out << values[c];
        return out;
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
    row.table = table;
    row.suffix = suffix;
    row.columns = columns;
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
        // Each row binds what the sale sets of it (its keys, numbers and the bill's key);
        // the rest are the statement's constants, as the sale's own statements hold them.
        const QStringList ticketBound{QStringLiteral("KTSN"), QStringLiteral("YKSN"),
                                      QStringLiteral("RoomDetailSN")};
        const QStringList lineBound{QStringLiteral("BuyItemLsh"), QStringLiteral("KTSN")};
        const QStringList headBound{QStringLiteral("CKSN"), QStringLiteral("KTSN")};
        const QStringList paymentBound{QStringLiteral("CheckOutDetailID"), QStringLiteral("KTSN")};
        FloorStatement ticketRow(h, ticket.boundSql(ticketBound)),
            ticketRows(h, ticket.boundSql(ticketBound, kTickets - 1)),
            lineRow(h, line.boundSql(lineBound)), headRow(h, head.boundSql(headBound)),
            paymentRow(h, payment.boundSql(paymentBound));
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
                    ticketRow.exec(ticket.boundValues(ticketBound));
                else
                    many += ticket.boundValues(ticketBound);
            }
            ticketRows.exec(many);
            serial.exec({NewGuidKey(), QStringLiteral("FTMMP")});
            line.set("BuyItemLsh", NewGuidKey());
            line.set("KTSN", key);
            lineRow.exec(line.boundValues(lineBound));
            serial.exec({NewGuidKey(), QStringLiteral("FJS")});
            head.set("CKSN", key);
            head.set("KTSN", key);
            headRow.exec(head.boundValues(headBound));
            payment.set("CheckOutDetailID", NewGuidKey());
            payment.set("KTSN", key);
            paymentRow.exec(payment.boundValues(paymentBound));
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
                                           "the same rows, statements and commits on the raw driver, binding what a sale sets",
                                           "<= 2x");
                             r.printRatios("barcode sale of 50 tickets / bare commit",
                                           "BM_TicketSale");
                         });
}
