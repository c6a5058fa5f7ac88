/*
 * Drives the stock-posting engine on a database set up anew for each test and compares the stored
 * rows with figures worked out by hand. Small helpers insert bills and lines straight into the
 * tables, a Dataset is opened on the bill head, and the engine is called with it; the effect is
 * then read back by SQL. The order matters: lines must be stored before a posting or a reload of
 * the editor runs, and the head must be opened before it is posted. Later tests cover the bill
 * editor's audit, the query plan of the sale lines and the base window.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "ui/DoubleTable.h"
#include "backoffice/warehouse/BillEditorLogic.h"
#include "backoffice/warehouse/StockPosting.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace korvane;
using warehouse::StockPosting;

// The stock-posting engine and the bill base window.
class TstStockPosting : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // The reference is good only until cleanup() drops the app that owns the database.
    Db& db() { return app->branch(); }
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p));
    }
    Money m(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

    // Inserts a head without cash discount. isAudit is left to the table, which starts it as 'n';
    // failureAtALineChangesNothing relies on that.
    void bill(const QString& id, const QString& type, const QString& warehouse = "W1",
              const QString& to = QString())
    {
        db().exec(
            "INSERT INTO CK_GoodsChange (BillID, BillType, WarehouseID, InWarehouseID, CashMoney)"
            " VALUES (:b, :t, :w, :to, 0)",
            {{"b", id}, {"t", type}, {"w", warehouse}, {"to", to}});
    }
    // Quantity and price go into both the plain and the In columns, and the goods ID doubles as
    // the name. By default a line has no discount (rate 1), no tax and a LinkNumber of 0, which a
    // replenishment takes as nothing to move. Figures are passed as text, so 0.1 does not go
    // through a double on its way to the database.
    void line(const QString& billId, const QString& goods, const char* q, const char* price,
              const char* agio = "1", const char* tax = "0", const char* link = "0")
    {
        // Static, so it counts on across bills and tests and the line keys stay unique within a
        // run.
        static int n = 0;
        db().exec(
            "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, RealNumber, "
            "Price,"
            " InRealNumber, InPrice, AgioRate, TaxRate, LinkNumber) VALUES (:k, :b, :g, :g, :q, :p,"
            " :q, :p, :a, :t, :l)",
            {{"k", QStringLiteral("L%1").arg(++n)},
             {"b", billId},
             {"g", goods},
             {"q", QString::fromLatin1(q)},
             {"p", QString::fromLatin1(price)},
             {"a", QString::fromLatin1(agio)},
             {"t", QString::fromLatin1(tax)},
             {"l", QString::fromLatin1(link)}});
    }
    // The connection and the key column are set before the query runs. The same Dataset can be
    // opened again on another bill, as outgoingKeepsAverage does.
    void header(Dataset& ds, const QString& id)
    {
        ds.setDb(&db());
        ds.setUpdateTarget("CK_GoodsChange", {"BillID"});
        ds.open("SELECT * FROM CK_GoodsChange WHERE BillID = :b", {{"b", id}});
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        // CK_Goods gets no RealNumber here, so the averages expected below come out only if the
        // engine takes the 10 pieces from the warehouse row.
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, NowAvgPrice, ChengBen) VALUES ('G1', "
                  "'啤酒', 4, 4)");
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES "
                  "('G1', 'W1', 10)");
    }
    void cleanup() { app.reset(); }

    // Goods money is 7.5 + 0.7 = 8.2 and the discount 7.5 x 0.1 = 0.75. Tax is taken on the
    // discounted 6.75, giving 0.675, so the sum is 8.2 - 0.75 + 0.675 = 8.125. The second row
    // takes 1.125 in cash off that and ends at 7, with discount and tax unchanged.
    void totals_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("agio");
        QTest::addColumn<QString>("tax");
        // Lines: 3 x 2.5 at 0.9 with 10% tax; 7 x 0.1 without discount.
        QTest::newRow("purchase") << "CG"
                                  << "0"
                                  << "8.125"
                                  << "0.75"
                                  << "0.675";
        QTest::newRow("cash discount") << "NL"
                                       << "1.125"
                                       << "7"
                                       << "0.75"
                                       << "0.675";
    }
    // The total is checked twice: as SumBillTotals returns it and as it is stored in the head.
    void totals()
    {
        QFETCH(QString, type);
        QFETCH(QString, cash);
        QFETCH(QString, sum);
        QFETCH(QString, agio);
        QFETCH(QString, tax);
        bill("B1", type);
        // bill() writes CashMoney as 0, so the row's own cash discount has to be put in before the
        // head is opened.
        db().exec("UPDATE CK_GoodsChange SET CashMoney = :c WHERE BillID = 'B1'", {{"c", cash}});
        line("B1", "G1", "3", "2.5", "0.9", "0.1");
        for (int i = 0; i < 7; ++i)
            line("B1", "G1", "1", "0.1");
        Dataset head, lines;
        header(head, "B1");
        // The lines Dataset gets a connection but no query, so loading the bill's lines is left to
        // SumBillTotals. Inside this method its name hides the lines() helper.
        lines.setDb(&db());
        StockPosting engine(db(), "2024-05-01");
        QCOMPARE(engine.SumBillTotals(head, lines), Money::fromString(sum));
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange WHERE BillID = 'B1'"),
                 Money::fromString(sum));
        QCOMPARE(money("SELECT AgioMoney FROM CK_GoodsChange WHERE BillID = 'B1'"),
                 Money::fromString(agio));
        QCOMPARE(money("SELECT TaxMoney FROM CK_GoodsChange WHERE BillID = 'B1'"),
                 Money::fromString(tax));
        QCOMPARE(money("SELECT GoodsMoney FROM CK_GoodsChange WHERE BillID = 'B1'"), m("8.2"));
        // Only the presence of a text is checked, not its wording.
        QVERIFY(!db().scalar("SELECT SumMoneyStr FROM CK_GoodsChange WHERE BillID = 'B1'")
                     .toString()
                     .isEmpty());
    }

    // An incoming bill moves the average, the lowest and highest price, the stock and the day log.
    // Both lines go into one log amount, 10 x 6 + 5 x 3 = 75, while ChengBen stays at the seeded
    // 4.
    void purchaseMovesAverage()
    {
        bill("B1", "CG");
        line("B1", "G1", "10", "6");
        line("B1", "G1", "5", "3");
        Dataset head;
        header(head, "B1");
        StockPosting engine(db(), "2024-05-01");
        engine.PostStockBill(head, "in");
        // (10 x 4 + 60) / 20 = 5, then (20 x 5 + 15) / 25 = 4.6
        QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods WHERE GoodsID = 'G1'"), m("4.6"));
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G1'"), m("25"));
        QCOMPARE(money("SELECT LowerPrice FROM CK_Goods WHERE GoodsID = 'G1'"), m("3"));
        QCOMPARE(money("SELECT HighPrice FROM CK_Goods WHERE GoodsID = 'G1'"), m("6"));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'G1'"),
                 m("25"));
        QCOMPARE(
            money("SELECT InMoney FROM CK_GoodsChangeLog WHERE GoodsID = 'G1' AND BillType = 'CG'"),
            m("75"));
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange WHERE BillID = 'B1'").toString(),
                 QString("y"));
        QCOMPARE(money("SELECT ChengBen FROM CK_Goods WHERE GoodsID = 'G1'"), m("4"));
    }

    // Outgoing goods leave the average alone: 10 - 4 = 6 pieces at 4 are worth 24, although the
    // line says 9. The line price shows only in the log, as an OutMoney of 4 x 9 = 36 beside a
    // negative quantity. NEW has neither a goods row nor a stock row, so its posting has to create
    // the stock row, at -2; posting does not refuse stock below zero.
    void outgoingKeepsAverage()
    {
        bill("B1", "BS");
        line("B1", "G1", "4", "9");
        bill("B2", "BS");
        line("B2", "NEW", "2", "1");
        Dataset head;
        header(head, "B1");
        StockPosting engine(db(), "2024-05-01");
        engine.PostStockBill(head, "out");
        header(head, "B2");
        engine.PostStockBill(head, "out");
        QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods WHERE GoodsID = 'G1'"), m("4"));
        QCOMPARE(money("SELECT SumMoney FROM CK_Goods WHERE GoodsID = 'G1'"), m("24"));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'NEW'"),
                 m("-2"));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsChangeLog WHERE GoodsID = 'G1'"), m("-4"));
        QCOMPARE(money("SELECT OutMoney FROM CK_GoodsChangeLog WHERE GoodsID = 'G1'"), m("36"));
    }

    // The line has a quantity of 12 and a LinkNumber of 3. Checked as DB, the 12 exceeds the 10 in
    // stock and gives a message; checked as BaTai, the 3 fits and gives an empty string.
    // PostReplenishBill also moves the LinkNumber, so W2 gets 3 and W1 keeps 7, with two marked
    // log rows.
    void stockCheckAndTransfer()
    {
        bill("B1", "DB", "W1", "W2");
        line("B1", "G1", "12", "4", "1", "0", "3");
        StockPosting engine(db(), "2024-05-01");
        QCOMPARE(engine.CheckBillStock("DB", "W1", "B1"), QString("G1的实际库存数为:10\r"));
        QCOMPARE(engine.CheckBillStock("BaTai", "W1", "B1"), QString());
        Dataset head;
        header(head, "B1");
        engine.PostReplenishBill(head);
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE WarehouseID = 'W2'"),
                 m("3"));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE WarehouseID = 'W1'"),
                 m("7"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeLog WHERE isDbOrNlDbOrPd = 'y'")
                     .toInt(),
                 2);
        engine.StampBillLines("B1", "H01");
        QCOMPARE(
            db().scalar("SELECT HotelID FROM CK_GoodsChangeDetail WHERE BillID = 'B1'").toString(),
            QString("H01"));
    }

    // The book stock is always the sum of the warehouse rows.
    void checkBookStock(const QString& goods)
    {
        // Qt Test runs only slots without parameters, so this helper is not taken for a test
        // although it stands among them. A mismatch here is recorded but returns only from the
        // helper; the calling test goes on.
        const Params g{{"g", goods}};
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = :g", g),
                 money("SELECT COALESCE(SUM(RealNumber), 0) FROM CK_GoodsStockByWarehouse"
                       " WHERE GoodsID = :g",
                       g));
    }

    // Lines as "q@price@agio@tax@link;...".
    void lines(const QString& billId, const QString& goods, const QString& rows)
    {
        for (const QString& l : rows.split(u';')) {
            QStringList f = l.split(u'@');
            // Missing fields are filled from the left, the third (agio) with 1 and the others with
            // 0, so "10@6" becomes 10, 6, 1, 0, 0. An agio of 0 would make the line worth nothing.
            while (f.size() < 5)
                f << (f.size() == 2 ? "1" : "0");
            // The byte arrays are temporaries that live until the call returns, which is enough
            // because line() turns the texts into QStrings.
            line(billId, goods, f[0].toLatin1().constData(), f[1].toLatin1().constData(),
                 f[2].toLatin1().constData(), f[3].toLatin1().constData(),
                 f[4].toLatin1().constData());
        }
    }

    // The rows column uses the notation of lines(). The log keeps one row per goods, warehouse and
    // day, so logRows is 1 for two lines on one day, 2 for two days and 2 for a replenishment
    // between two warehouses.
    void postingEdgeCases_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stock"); // in W1, empty: no stock row
        QTest::addColumn<QString>("avg");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("days"); // one bill per day
        QTest::addColumn<QString>("real");
        QTest::addColumn<QString>("newAvg");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<int>("logRows");
        // net unit price 5 x 0.9 x 1.1
        QTest::newRow("purchase into empty stock")
            << "CG" << "" << "0" << "2@5@0.9@0.1" << QStringList{"2024-05-01"} << "2" << "4.95"
            << "9.9" << 1;
        // -3 x 2 + 3 x 7 leaves a value of 15 on 0 pieces. There is nothing to divide by, so the
        // average becomes the purchase price of 7 while the value keeps the 15.
        QTest::newRow("purchase bringing the total to 0")
            << "CG" << "-3" << "2" << "3@7" << QStringList{"2024-05-01"} << "0" << "7" << "15" << 1;
        // -10 x 3 + 12 = -18 over 2 pieces would give -9. The average is stored without its sign
        // and the value with it, so here the value is not quantity times average.
        QTest::newRow("negative total: negative value, positive average")
            << "CG" << "-10" << "3" << "12@1" << QStringList{"2024-05-01"} << "2" << "9" << "-18"
            << 1;
        // The steps are those of purchaseMovesAverage; added here are the value, 100 + 15 = 115,
        // and the single log row for both lines.
        QTest::newRow("two lines of one goods, averaged in turn")
            << "CG" << "10" << "4" << "10@6;5@3" << QStringList{"2024-05-01"} << "25" << "4.6"
            << "115" << 1;
        // The 6 pieces left are valued at 4, making 24; the 9 on the line has no part in it.
        QTest::newRow("return revalues at the average")
            << "CT" << "10" << "4" << "4@9" << QStringList{"2024-05-01"} << "6" << "4" << "24" << 1;
        // The shortage is a negative quantity posted inwards: 10 - 3 = 7 pieces at 4 make 28.
        QTest::newRow("stock-take shortage posts in negative")
            << "PD" << "10" << "4" << "-3@4" << QStringList{"2024-05-01"} << "7" << "4" << "28" << 1;
        // The fifth field, LinkNumber, is 0, so the 5 on the line moves nothing. Stock and log
        // rows are written for both warehouses all the same.
        QTest::newRow("replenishment of 0 makes zero rows")
            << "BHSQ" << "" << "4" << "5@2@1@0@0" << QStringList{"2024-05-01"} << "0" << "4"
            << "0" << 2;
        // The same purchase on two days ends at 2 pieces worth 8 and leaves one log row for each
        // day.
        QTest::newRow("before and after midnight")
            << "CG" << "0" << "4" << "1@4" << QStringList{"2024-05-01", "2024-05-02"} << "2" << "4"
            << "8" << 2;
    }
    // Posts one bill for each entry in days and checks the book stock after each; the goods row is
    // compared once, at the end.
    void postingEdgeCases()
    {
        QFETCH(QString, type);
        QFETCH(QString, stock);
        QFETCH(QString, avg);
        QFETCH(QString, rows);
        QFETCH(QStringList, days);
        // SumMoney starts at 0 even where stock and average do not, so the expected values come
        // out only if the engine works from quantity times average. The return, for example, must
        // reach 6 x 4 = 24 from a stored 0.
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, NowAvgPrice, RealNumber, SumMoney)"
                  " VALUES ('G2', 'G2', :a, :r, 0)",
                  {{"a", avg}, {"r", stock.isEmpty() ? QString("0") : stock}});
        // An empty stock means that W1 has no row at all, unlike the row of 0 pieces with which
        // the midnight case starts.
        if (!stock.isEmpty())
            db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                      " VALUES ('G2', 'W1', :r)",
                      {{"r", stock}});
        const bool replenish = type == u"BHSQ";
        for (int d = 0; d < days.size(); ++d) {
            const QString id = QStringLiteral("E%1").arg(d);
            bill(id, type, "W1", replenish ? "W2" : QString());
            lines(id, "G2", rows);
            Dataset head;
            header(head, id);
            // The day belongs to the engine and not to the bill, so a new engine is made for each
            // day.
            StockPosting engine(db(), days[d]);
            if (replenish)
                engine.PostReplenishBill(head);
            else
                engine.PostStockBill(head, type == u"CT" ? "out" : "in");
            checkBookStock("G2");
        }
        const Params g{{"g", "G2"}};
        QFETCH(QString, real);
        QFETCH(QString, newAvg);
        QFETCH(QString, sum);
        // An average is a quotient and can have more places than the expected text, so the figures
        // are compared at four decimals.
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = :g", g).roundedTo(4),
                 Money::fromString(real));
        QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods WHERE GoodsID = :g", g).roundedTo(4),
                 Money::fromString(newAvg));
        QCOMPARE(money("SELECT SumMoney FROM CK_Goods WHERE GoodsID = :g", g).roundedTo(4),
                 Money::fromString(sum));
        QTEST(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeLog WHERE GoodsID = :g", g).toInt(),
              "logRows");
        // W1 and W2 must both have a row standing at 0. A sum could not tell such rows from
        // missing ones, so they are counted.
        if (replenish)
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse WHERE GoodsID = :g"
                                 " AND RealNumber = 0",
                                 g)
                         .toInt(),
                     2);
    }

    // A bill of more rows than one statement writes: every goods ends as a bill of its own
    // lines alone leaves it.
    void longBill()
    {
        const auto goods = [&](const QString& g) {
            db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, NowAvgPrice, RealNumber,"
                      " SumMoney) VALUES (:g, :g, 2, 10, 20)",
                      {{"g", g}});
            db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                      " VALUES (:g, 'W1', 10)",
                      {{"g", g}});
        };
        constexpr int count = 600;
        {
            // One transaction commits the roughly 2400 inserts together, and it ends before the
            // engine starts posting.
            Db::Transaction tx(db());
            // REF gets the same two lines in a small bill and serves as the yardstick. Its
            // average, (20 + 8) / 12 = 2.333..., has no exact decimal that could be written here
            // as the expected value.
            goods("REF");
            bill("R1", "CG");
            line("R1", "REF", "1", "4");
            line("R1", "REF", "1", "4");
            bill("BL", "CG");
            for (int i = 0; i < count; ++i) {
                // The padding gives L000 to L599. REF and G1 do not begin with L, so LIKE 'L%'
                // below selects the goods of the long bill alone.
                const QString g = QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
                goods(g);
                line("BL", g, "1", "4");
                line("BL", g, "1", "4");
            }
            tx.commit();
        }
        StockPosting engine(db(), "2024-05-01");
        Dataset head;
        header(head, "R1");
        engine.PostStockBill(head, "in");
        header(head, "BL");
        engine.PostStockBill(head, "in");
        QSqlQuery q = db().query("SELECT RealNumber, NowAvgPrice, SumMoney, LowerPrice FROM"
                                 " CK_Goods WHERE GoodsID = 'REF'");
        QVERIFY(q.next());
        // The values go into the next query just as they were read, so the long bill must match
        // REF to the last stored digit.
        const Params ref{{"r", q.value(0)}, {"a", q.value(1)}, {"s", q.value(2)}, {"l", q.value(3)}};
        q.finish();
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'REF'"), m("12"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_Goods WHERE GoodsID LIKE 'L%' AND"
                             " RealNumber = :r AND NowAvgPrice = :a AND SumMoney = :s AND"
                             " LowerPrice = :l",
                             ref)
                     .toInt(),
                 count);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse WHERE GoodsID LIKE"
                             " 'L%' AND RealNumber = 12")
                     .toInt(),
                 count);
        // Two lines of 1 at 4 make one log row of 2 pieces and 8 in money. Separate rows per line
        // would have an InNumber of 1 and drop out of the count.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeLog WHERE GoodsID LIKE 'L%' AND"
                             " InNumber = 2 AND InMoney = 8 AND RealNumber = 2")
                     .toInt(),
                 count);
    }

    // A line that cannot be posted halfway through a long bill leaves every row as it was.
    void failureAtALineChangesNothing()
    {
        // F01 to F50 hold 10 pieces each at an average of 2, and the bill buys 1 more of each at
        // 3.
        bill("B50", "CG");
        for (int i = 1; i <= 50; ++i) {
            const QString g = QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
            db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, NowAvgPrice, RealNumber,"
                      " SumMoney) VALUES (:g, :g, 2, 10, 20)",
                      {{"g", g}});
            db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                      " VALUES (:g, 'W1', 10)",
                      {{"g", g}});
            line("B50", g, "1", "3");
        }
        // Line 37 names no goods: its stock row cannot be written.
        db().exec("UPDATE CK_GoodsChangeDetail SET GoodsID = NULL WHERE BillID = 'B50'"
                  " AND GoodsID = 'F37'");
        Dataset head;
        header(head, "B50");
        StockPosting engine(db(), "2024-05-01");
        // The test opens no transaction of its own, so undoing what was written before the error
        // is up to PostStockBill.
        QVERIFY_THROWS_EXCEPTION(DbError, engine.PostStockBill(head, "in"));
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange WHERE BillID = 'B50'").toString(),
                 QString("n"));
        // 50 x 10 = 500 pieces and 50 x 2 = 100 in averages are the seeded figures. Even one line
        // left posted would show, as 501 pieces and an average of (20 + 3) / 11 in place of a 2.
        QCOMPARE(money("SELECT SUM(RealNumber) FROM CK_Goods WHERE GoodsID LIKE 'F%'"), m("500"));
        QCOMPARE(money("SELECT SUM(NowAvgPrice) FROM CK_Goods WHERE GoodsID LIKE 'F%'"), m("100"));
        QCOMPARE(money("SELECT SUM(RealNumber) FROM CK_GoodsStockByWarehouse WHERE GoodsID LIKE"
                       " 'F%'"),
                 m("500"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeLog").toInt(), 0);
    }

    // The check adds up the lines of one goods; a goods without a stock row passes.
    void stockCheck_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message");
        // 6 + 4 uses up exactly the 10 in stock and still passes; 6 + 5 = 11 in the next row does
        // not.
        QTest::newRow("lines fit") << "NL" << "G1" << "6@1;4@1" << "";
        QTest::newRow("two lines of one goods over stock")
            << "NL" << "G1" << "6@1;5@1" << "啤酒的实际库存数为:10\r";
        QTest::newRow("no stock row passes") << "NL" << "NONE" << "99@1" << "";
        // The quantities come to 100, but under BaTai the LinkNumbers count, and 4 + 6 = 10 fits.
        QTest::newRow("BaTai compares the approved quantity")
            << "BaTai" << "G1" << "50@1@1@0@4;50@1@1@0@6" << "";
        // The reverse case: the quantity of 1 would fit, the LinkNumber of 11 does not.
        QTest::newRow("BaTai over stock") << "BaTai" << "G1" << "1@1@1@0@11" << "啤酒的实际库存数为:10\r";
    }
    void stockCheck()
    {
        QFETCH(QString, code);
        QFETCH(QString, goods);
        QFETCH(QString, rows);
        // The bill is of type NL in the BaTai rows too. The code passed to CheckBillStock decides
        // which quantity is compared, not the stored type.
        bill("C1", "NL");
        lines("C1", goods, rows);
        // The message takes the name from the bill line, where line() has put the goods ID, and
        // not from CK_Goods.
        if (goods == u"G1")
            db().exec("UPDATE CK_GoodsChangeDetail SET GoodsName = '啤酒'");
        QTEST(StockPosting(db(), "2024-05-01").CheckBillStock(code, "W1", "C1"), "message");
    }

    // The audit signs the bill with the auditing operator and day, unless the approver was
    // typed; a shortage found inside the audit posts nothing.
    void auditSignsAndRechecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("auditor");
        QTest::newRow("purchase") << "CG" << "王审核";
        QTest::newRow("replenishment keeps the approver") << "BHSQ" << "李批准";
    }
    void auditSignsAndRechecks()
    {
        QFETCH(QString, kind);
        // The logged-in operator and the test clock supply the signature, so both are set before
        // the audit.
        app->loginAs(app->addOperator("A1", "王审核", "pw"));
        app->clock.set(QDateTime(QDate(2024, 6, 2), QTime(9, 0)));
        Dataset head, rows;
        warehouse::BillEditorLogic logic(app->ctx(), *warehouse::billKind(kind), head, rows);
        logic.openBills({});
        logic.header().setValue("WarehouseID", "W1");
        logic.header().setValue("InWarehouseID", "W2");
        // The head carries an approver and a date one day before the clock. At the audit a
        // purchase replaces both; a replenishment keeps them.
        logic.header().setValue("Auditor", "李批准");
        logic.header().setValue("AuditDate", "2024-06-01");
        logic.header().post();
        const QString id = logic.header().text("BillID");
        // Quantity and LinkNumber are both 2, so either kind of bill has something to post. The
        // line goes straight into the table, and the editor knows of it only after
        // ReloadBillLines.
        line(id, "G1", "2", "4", "1", "0", "2");
        logic.ReloadBillLines();
        logic.audit();
        const Params b{{"b", id}};
        QTEST(db().scalar("SELECT Auditor FROM CK_GoodsChange WHERE BillID = :b", b).toString(),
              "auditor");
        QCOMPARE(db().scalar("SELECT AuditDate FROM CK_GoodsChange WHERE BillID = :b", b).toString(),
                 QString(kind == u"CG" ? "2024-06-02" : "2024-06-01"));

        // A return whose stock another station took after the editor's check.
        Dataset head2, rows2;
        warehouse::BillEditorLogic ret(app->ctx(), *warehouse::billKind("CT"), head2, rows2);
        ret.openBills({});
        ret.header().setValue("WarehouseID", "W1");
        ret.header().post();
        const QString rid = ret.header().text("BillID");
        line(rid, "G1", "7", "4");
        ret.ReloadBillLines();
        // The 7 pieces still fit at this moment, so the editor has no reason to refuse. Once the
        // stock is cut to 5, only a second check inside audit() can find the shortage.
        QCOMPARE(ret.stockRefusal(), QString());
        db().exec("UPDATE CK_GoodsStockByWarehouse SET RealNumber = 5 WHERE GoodsID = 'G1'"
                  " AND WarehouseID = 'W1'");
        QVERIFY_THROWS_EXCEPTION(warehouse::StockShortage, ret.audit());
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange WHERE BillID = :b", {{"b", rid}})
                     .toString(),
                 QString("n"));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'G1'"
                       " AND WarehouseID = 'W1'"),
                 m("5"));
    }

    // A bill's lines and its sets' members are found through the bill's key and the parent
    // index, also once SQLite's statistics say that most lines have no parent (the lines
    // outside sets, which a venue's history is made of): no walk of the whole history.
    // Once statistics exist, the lines outside a set (no parent) look like one value: the
    // plan must still reach the members from the bill's own set rows, not from the history.
    void saleLinesKeepToTheBill()
    {
        // Makes 20,000 lines without a parent, 20 to a bill: i / 20 is an integer division, so K3
        // holds L60 to L79. ANALYZE then lets the planner see how common the missing parent is.
        db().exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999)"
                  " INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, isCancel,"
                  " isCheckOut, isItemOfSet) SELECT 'L' || i, 'K' || (i / 20), 'D1', 'NOR', 'n',"
                  " 'n', 'n' FROM n");
        db().exec("ANALYZE");
        const QString sql = StockPosting::saleLinesSql(db(), QStringLiteral("L.BuyItemLsh"));
        QStringList plan;
        if (test::driverUnderTest() == DbDriver::Sqlite) {
            // Column 3 of SQLite's EXPLAIN QUERY PLAN is the readable detail. It begins with SCAN
            // for a walk through a table or index and with SEARCH for a keyed lookup.
            db().eachRow("EXPLAIN QUERY PLAN " + sql, {{"k", "K3"}},
                         [&](const QSqlQuery& q) { plan << q.value(3).toString(); });
            QVERIFY2(!plan.filter(QRegularExpression("^SCAN")).size(), qPrintable(plan.join(" | ")));
            QCOMPARE(plan.filter("CY_BuyDish_Parent").size(), 1);
            return;
        }
        // A prepared statement cannot be explained: the bill's key goes in as text, still
        // hidden from the planner as the program's statement hides it.
        QString text = sql;
        text.replace(QStringLiteral(":k"), QStringLiteral("'K3'"));
        QSqlQuery q = db().query("EXPLAIN " + text);
        while (q.next())
            plan << q.value(0).toString();
        // PostgreSQL reports the walk of a whole table as Seq Scan. It folds unquoted names to
        // lower case, hence the small letters in the filters below.
        QVERIFY2(!plan.filter("Seq Scan").size(), qPrintable(plan.join("\n")));
        QVERIFY2(plan.filter("cy_buydish_setmember").size() == 1, qPrintable(plan.join("\n")));
        // Probed by each set row's key, not walked whole.
        QVERIFY2(plan.filter(QRegularExpression("Index Cond: .*parentbuyitemsn")).size() == 1,
                 qPrintable(plan.join("\n")));
    }

    void baseWindow()
    {
        TFrmPub_UntDoubleTable w(app->ctx());
        w.resize(800, 500);
        // findChild compares object names letter by letter, so the small b of btnDel and the
        // capital B of BtnSave both matter.
        QVERIFY(w.findChild<QPushButton*>("btnDel"));
        QVERIFY(w.findChild<QPushButton*>("BtnSave"));
        QCOMPARE(w.PageControl1->count(), 1);
        QVERIFY(test::saveScreenshot(&w, "warehouse-doubletable"));
        w.BtnExitClick();
        QVERIFY(!w.isVisible());
    }
};

KORVANE_TEST_CLASS(TstStockPosting)
#include "tst_stockposting.moc"
