#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/DoubleTable.h"
#include "backoffice/warehouse/StockPosting.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace korvane;
using warehouse::StockPosting;

// The stock-posting engine and the bill base window.
class TstStockPosting : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p));
    }
    Money m(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

    void bill(const QString& id, const QString& type, const QString& warehouse = "W1",
              const QString& to = QString())
    {
        db().exec(
            "INSERT INTO CK_GoodsChange (BillID, BillType, WarehouseID, InWarehouseID, CashMoney)"
            " VALUES (:b, :t, :w, :to, 0)",
            {{"b", id}, {"t", type}, {"w", warehouse}, {"to", to}});
    }
    void line(const QString& billId, const QString& goods, const char* q, const char* price,
              const char* agio = "1", const char* tax = "0", const char* link = "0")
    {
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
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, NowAvgPrice, ChengBen) VALUES ('G1', "
                  "'啤酒', 4, 4)");
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES "
                  "('G1', 'W1', 10)");
    }
    void cleanup() { app.reset(); }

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
    void totals()
    {
        QFETCH(QString, type);
        QFETCH(QString, cash);
        QFETCH(QString, sum);
        QFETCH(QString, agio);
        QFETCH(QString, tax);
        bill("B1", type);
        db().exec("UPDATE CK_GoodsChange SET CashMoney = :c WHERE BillID = 'B1'", {{"c", cash}});
        line("B1", "G1", "3", "2.5", "0.9", "0.1");
        for (int i = 0; i < 7; ++i)
            line("B1", "G1", "1", "0.1");
        Dataset head, lines;
        header(head, "B1");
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
        QVERIFY(!db().scalar("SELECT SumMoneyStr FROM CK_GoodsChange WHERE BillID = 'B1'")
                     .toString()
                     .isEmpty());
    }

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

    void baseWindow()
    {
        TFrmPub_UntDoubleTable w(app->ctx());
        w.resize(800, 500);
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
