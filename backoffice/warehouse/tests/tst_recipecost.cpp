/*
 * Checks how sold dishes are turned into goods taken from stock and into a cost per dish, first
 * through ItemToGoodsCleft directly and then through the dialog that runs it.
 * SplitSoldItemsToGoods() must come first: it takes the recipe quantities out of the producing
 * department, logs them as CPBHS and marks the sold lines; CostSoldItems() then writes the plain
 * cost and the one raised by the period's losses. Each test seeds its own goods, conversion,
 * recipe and sold lines in a fresh database. The expected figures are small enough to follow by
 * hand.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/StockPosting.h"
#include "backoffice/warehouse/StockViews.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;
using warehouse::CostRunLogic;
using warehouse::ItemToGoodsCleft;

// Recipe consumption of sold lines and their costs, and the cost-run dialog.
class TstRecipeCost : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }
    Money money(const QString& sql, const Params& p = {})
    {
        // Four places is the precision the expected figures are written in.
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }
    static Money m(const QString& text) { return Money::fromString(text); }

    // The same 5 goes into the goods total and into warehouse MAIN. Department K gets no stock
    // row, so whatever is consumed there shows as a plain negative number.
    void goods(const QString& id, const char* avg, const char* waste)
    {
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice, WasteRate)"
                  " VALUES (:g, :g, 5, :a, :w)",
                  {{"g", id}, {"a", avg}, {"w", waste}});
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                  " VALUES (:g, 'MAIN', 5)",
                  {{"g", id}});
    }
    void recipe(const QString& key, const QString& item, const QString& goods, const char* match,
                const QString& unit)
    {
        db().exec("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID, MatchNum, KeyID)"
                  " VALUES (:k, :i, 'NOR', :g, :n, :u)",
                  {{"k", key}, {"i", item}, {"g", goods}, {"n", match}, {"u", unit}});
    }
    // Both cost columns start at 7, a value none of the computed costs reaches, so a line that
    // costing left alone can be told from one it wrote. The department is a QVariant so that a
    // test can pass NULL.
    void line(const QString& key, const QString& item, const char* number, const QString& cancel,
              const QString& checkout, const QString& day, const QVariant& department = "K")
    {
        db().exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag,"
                  " Number, Price, AgioRate, isCancel, isCheckOut, isCanCleft, isCpbAudit,"
                  " CheckoutDate, ProducePartID, ChengBen, RealChengBen)"
                  " VALUES (:k, 'KP', :i, :i, 'NOR', :n, 30, 1, :c, :o, 'y', 'n', :d, :p, 7, 7)",
                  {{"k", key},
                   {"i", item},
                   {"n", number},
                   {"c", cancel},
                   {"o", checkout},
                   {"d", day},
                   {"p", department}});
    }
    QString consumed(const QString& key)
    {
        return db().scalar("SELECT isCpbAudit FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", key}})
            .toString();
    }

private Q_SLOTS:
    // QTest calls init() and cleanup() around each data row too, so no row sees the stock or log
    // of another.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
    }
    void cleanup() { app.reset(); }

    // G at 50 a bottle with waste 0.2; the recipe of D takes 40 ml of a 500 ml bottle. A
    // line sells `number` of `item` from department K; the period's losses (BS out 2, XH
    // out 1, PD in 0.5 in the main warehouse) against 10 consumed give the factor 1.25.
    void consumptionAndCost_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("unit"); // the conversion the recipe row names
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("checkout");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("consumedFlag");
        QTest::addColumn<QString>("out");      // CPBHS out of K
        QTest::addColumn<QString>("outMoney");
        QTest::addColumn<QString>("cost");     // ChengBen after costing (7 before)
        QTest::addColumn<QString>("realCost");
        // 40 / 500 = 0.08 bottle, and 0.08 / (1 - 0.2) = 0.1 with waste. Three sold take 0.3
        // bottle worth 0.3 x 50 = 15; one dish costs 0.1 x 50 = 5, and 5 x 1.25 = 6.25 with
        // losses.
        QTest::newRow("worked example")
            << "D" << "U1" << "n" << "y" << "2024-03-10" << "y" << "0.3" << "15" << "5" << "6.25";
        // A dish without a recipe is still marked, so later runs do not look at it again, but
        // there is nothing to compute a cost from.
        QTest::newRow("no recipe: consumed, keeps its cost")
            << "X" << "U1" << "n" << "y" << "2024-03-10" << "y" << "0" << "0" << "7" << "7";
        // A missing conversion makes the recipe row count for nothing and the line is consumed all
        // the same. A conversion of 0 is treated differently: there the line waits, as
        // faultyRecipeWaitsUntilMended() shows.
        QTest::newRow("recipe row without its conversion")
            << "D" << "NOPE" << "n" << "y" << "2024-03-10" << "y" << "0" << "0" << "7" << "7";
        QTest::newRow("cancelled line")
            << "D" << "U1" << "y" << "y" << "2024-03-10" << "n" << "0" << "0" << "7" << "7";
        QTest::newRow("line not settled")
            << "D" << "U1" << "n" << "n" << "2024-03-10" << "n" << "0" << "0" << "7" << "7";
        // One day past the run's date is enough to leave the line for a later run; the worked
        // example, settled on the date itself, is included.
        QTest::newRow("settled after the run's day")
            << "D" << "U1" << "n" << "y" << "2024-03-11" << "n" << "0" << "0" << "7" << "7";
    }
    void consumptionAndCost()
    {
        QFETCH(QString, item);
        QFETCH(QString, unit);
        QFETCH(QString, cancel);
        QFETCH(QString, checkout);
        QFETCH(QString, day);
        QFETCH(QString, consumedFlag);
        QFETCH(QString, out);
        QFETCH(QString, outMoney);
        QFETCH(QString, cost);
        QFETCH(QString, realCost);
        goods("G", "50", "0.2");
        db().exec("INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 500)");
        recipe("R1", "D", "G", "40", unit);
        line("L1", item, "3", cancel, checkout, day);

        ItemToGoodsCleft cleft(db());
        QVERIFY(cleft.SplitSoldItemsToGoods("2024-03-10"));
        QCOMPARE(consumed("L1"), consumedFlag);
        // COALESCE turns the sum over no log rows into 0, so the rows that consume nothing use the
        // same comparison.
        QCOMPARE(money("SELECT COALESCE(SUM(OutNumber), 0) FROM CK_GoodsChangeLog WHERE"
                       " BillType = 'CPBHS' AND WarehouseID = 'K' AND CreateDate = '2024-03-10'"),
                 m(out));
        QCOMPARE(money("SELECT COALESCE(SUM(OutMoney), 0) FROM CK_GoodsChangeLog WHERE"
                       " BillType = 'CPBHS' AND WarehouseID = 'K'"),
                 m(outMoney));
        // Consumption is charged to the department that produced the dish, not to MAIN where the
        // goods lie, so K goes below zero by what was taken.
        QCOMPARE(money("SELECT COALESCE(SUM(RealNumber), 0) FROM CK_GoodsStockByWarehouse"
                       " WHERE WarehouseID = 'K'"),
                 -m(out));
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G'"), m("5") - m(out));
        // A second run takes nothing again.
        QVERIFY(cleft.SplitSoldItemsToGoods("2024-03-10"));
        // The isCpbAudit mark is what stops the repeat: a line already at 'y' is not taken up
        // again.
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G'"), m("5") - m(out));

        // The losses of the period, and consumption elsewhere making up 10 in all.
        for (const auto& [type, in, o] : QList<std::tuple<QString, QString, QString>>{
                 {"BS", "0", "2"}, {"XH", "0", "1"}, {"PD", "0.5", "0"}})
            db().exec("INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
                      " isDbOrNlDbOrPd, InNumber, OutNumber) VALUES ('G', 'MAIN', :t,"
                      " '2024-03-10', 'n', :i, :o)",
                      {{"t", type}, {"i", in}, {"o", o}});
        // Tops the period's consumption up to 10 whatever the data row consumed: 9.7 here beside
        // the 0.3 of the worked example, or the full 10 where nothing was taken. The factor is
        // thus the same for each row. The date is a day earlier, yet inside the period asked for.
        db().exec("INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, CreateDate,"
                  " isDbOrNlDbOrPd, OutNumber) VALUES ('G', 'K2', 'CPBHS', '2024-03-09', 'n', :o)",
                  {{"o", (m("10") - m(out)).toSqlValue()}});
        // (10 + 2 + 1 - 0.5) / 10 = 1.25: losses add to the consumption, and a surplus found in a
        // stock count reduces it.
        QCOMPARE(cleft.RealUsageFactor("G", "2024-03-01", "2024-03-10"), m("1.25"));
        // Nothing was logged in these two days; without consumption to divide by, the factor is 1
        // and the real cost equals the plain one.
        QCOMPARE(cleft.RealUsageFactor("G", "2024-03-11", "2024-03-12"), m("1"));
        QVERIFY(cleft.CostSoldItems("2024-03-01", "2024-03-10"));
        // The cost is for one dish, not for the line: 5 although 3 were sold.
        QCOMPARE(money("SELECT ChengBen FROM CY_BuyDish WHERE BuyItemLsh = 'L1'"), m(cost));
        QCOMPARE(money("SELECT RealChengBen FROM CY_BuyDish WHERE BuyItemLsh = 'L1'"), m(realCost));
    }

    // A recipe row of a goods with waste rate 1 or a conversion of 0 cannot be computed:
    // the lines of that item wait, unconsumed and with nothing taken out, while every other
    // line is consumed; once the recipe is mended the next run consumes them in full.
    void faultyRecipeWaitsUntilMended_data()
    {
        QTest::addColumn<QString>("waste");
        QTest::addColumn<QString>("transform");
        // Waste 1 would mean dividing by 1 - 1 = 0.
        QTest::newRow("waste rate 1") << "1" << "1";
        // Here the waste is harmless and the conversion is the zero divisor.
        QTest::newRow("conversion 0") << "0" << "0";
    }
    void faultyRecipeWaitsUntilMended()
    {
        QFETCH(QString, waste);
        QFETCH(QString, transform);
        goods("G", "10", "0");
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid for the whole call.
        goods("H", "10", waste.toLatin1().constData());
        db().exec("INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 1),"
                  " ('U0', :t)",
                  {{"t", transform}});
        recipe("R1", "A", "G", "1", "U1");
        recipe("R2", "B", "H", "1", "U0");
        // Dish B also uses G through a sound row. That row must wait together with the faulty one,
        // otherwise B would be half consumed.
        recipe("R3", "B", "G", "2", "U1");
        line("L1", "A", "1", "n", "y", "2024-03-10");
        line("L2", "B", "1", "n", "y", "2024-03-10");
        line("L3", "A", "1", "n", "y", "2024-03-10");
        const auto inK = [&](const char* goods) {
            return money("SELECT COALESCE(SUM(RealNumber), 0) FROM CK_GoodsStockByWarehouse"
                         " WHERE GoodsID = :g AND WarehouseID = 'K'",
                         {{"g", goods}});
        };
        ItemToGoodsCleft cleft(db());
        QVERIFY(cleft.SplitSoldItemsToGoods("2024-03-10"));
        QCOMPARE(consumed("L1"), QString("y"));
        QCOMPARE(consumed("L2"), QString("n"));
        QCOMPARE(consumed("L3"), QString("y"));
        // 1 for L1 and 1 for L3. Had the sound row of B been taken as well, this would be -4.
        QCOMPARE(inK("G"), m("-2"));
        QCOMPARE(inK("H"), m("0"));

        // Both updates run for both data rows; in each case one of them mends the fault and the
        // other writes the value already there.
        db().exec("UPDATE CK_Goods SET WasteRate = 0 WHERE GoodsID = 'H'");
        db().exec("UPDATE Sys_UnitTransform SET TransformNumber = 1 WHERE KeyID = 'U0'");
        QVERIFY(cleft.SplitSoldItemsToGoods("2024-03-10"));
        QCOMPARE(consumed("L2"), QString("y"));
        // L2 now takes its 2 of G and 1 of H, while L1 and L3 are not taken a second time.
        QCOMPARE(inK("G"), m("-4"));
        QCOMPARE(inK("H"), m("-1"));
        QVERIFY(cleft.CostSoldItems("2024-03-10", "2024-03-10"));
        // 2 x 10 for G and 1 x 10 for H.
        QCOMPARE(money("SELECT ChengBen FROM CY_BuyDish WHERE BuyItemLsh = 'L2'"), m("30"));
    }

    // Two recipe rows of 1/3.1 bottle at 14.9 each: the unit cost is 29.8 / 3.1 =
    // 9.612903..., stored as 9.6129 (two parts rounded first would give 9.6130), and three
    // sold take 1.935484 bottles, stored as 1.9355.
    void quotientsKeepTheirPrecisionUntilStored()
    {
        goods("G", "14.9", "0");
        db().exec("INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 3.1)");
        // Two rows name the same goods on purpose: their shares have to be added unrounded.
        recipe("R1", "A", "G", "1", "U1");
        recipe("R2", "A", "G", "1", "U1");
        line("L1", "A", "3", "n", "y", "2024-03-10");
        ItemToGoodsCleft cleft(db());
        QVERIFY(cleft.SplitSoldItemsToGoods("2024-03-10"));
        // The query has no goods or key filter; it expects the quantities of both recipe rows
        // together in one log row.
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE BillType = 'CPBHS'"),
                 m("1.9355"));
        // 1.935484 x 14.9 = 28.8387. Multiplying the stored 1.9355 instead would give 28.83895, so
        // the money must come from the unrounded quantity.
        QCOMPARE(money("SELECT OutMoney FROM CK_GoodsChangeLog WHERE BillType = 'CPBHS'"),
                 m("28.8387"));
        QVERIFY(cleft.CostSoldItems("2024-03-10", "2024-03-10"));
        QCOMPARE(money("SELECT ChengBen FROM CY_BuyDish WHERE BuyItemLsh = 'L1'"), m("9.6129"));
    }

    // A run that fails changes nothing and says why.
    void failedRunRollsBackAndReports()
    {
        goods("G", "10", "0");
        db().exec("INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 1)");
        recipe("R1", "A", "G", "1", "U1");
        // A line that could be consumed by itself. It has to be undone together with the one that
        // fails.
        line("L1", "A", "1", "n", "y", "2024-03-10");
        // A line without a production department has no stock row to take from.
        line("L2", "A", "1", "n", "y", "2024-03-10", QVariant());
        ItemToGoodsCleft cleft(db());
        QVERIFY(!cleft.SplitSoldItemsToGoods("2024-03-10"));
        QVERIFY(!cleft.lastError().isEmpty());
        // Marks, log and stock are checked one by one, because a partial rollback could leave
        // lines marked without their goods taken, and such lines would never be consumed later.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_BuyDish WHERE isCpbAudit = 'y'").toInt(), 0);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeLog").toInt(), 0);
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G'"), m("5"));
    }

    // The cost run's dates: the start is the last run's end; an end after today is refused;
    // the end is kept only after a run that succeeded.
    void costRunDialog_data()
    {
        QTest::addColumn<QString>("stored"); // SysDate before
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("breakRun");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedAfter");
        // With no last run to start from, the start is 9 February, 30 days before 10 March as
        // February 2024 has 29 days.
        QTest::newRow("first run") << "" << QDate(2024, 3, 10) << false << QDate(2024, 2, 9)
                                   << "核算成功!" << "2024-03-10";
        // The chosen end is stored, not today's date, so the next run continues from 9 March.
        QTest::newRow("from the last run") << "2024-03-01" << QDate(2024, 3, 9) << false
                                           << QDate(2024, 3, 1) << "核算成功!" << "2024-03-09";
        // Text that is no date falls back to the same 30 days and is replaced by a proper date
        // after the run.
        QTest::newRow("no date stored") << "abc" << QDate(2024, 3, 10) << false
                                        << QDate(2024, 2, 9) << "核算成功!" << "2024-03-10";
        // The test app's day is 10 March, so this is the first date to be refused.
        QTest::newRow("end after today") << "2024-03-01" << QDate(2024, 3, 11) << false
                                         << QDate(2024, 3, 1) << "结束日期不能大于当前日期!"
                                         << "2024-03-01";
        QTest::newRow("failed run keeps the date") << "2024-03-01" << QDate(2024, 3, 10) << true
                                                   << QDate(2024, 3, 1) << "核算失败!"
                                                   << "2024-03-01";
    }
    void costRunDialog()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, end);
        QFETCH(bool, breakRun);
        QFETCH(QDate, start);
        QFETCH(QString, message);
        QFETCH(QString, storedAfter);
        // Has to be stored before the dialog opens, since the start date shown is taken from it.
        db().exec("UPDATE Sys_System SET SysDate = :d", {{"d", stored}});
        goods("G", "10", "0");
        db().exec("INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 1)");
        recipe("R1", "A", "G", "1", "U1");
        line("L1", "A", "2", "n", "y", "2024-03-05");
        // The missing department makes the run fail, as in failedRunRollsBackAndReports().
        if (breakRun)
            line("L2", "A", "1", "n", "y", "2024-03-05", QVariant());
        TFrmCK_CheckCpbChengBen w(app->ctx());
        w.show();
        QCOMPARE(w.dtpStart->date(), start);
        QCOMPARE(w.dtpEnd->date(), QDate(2024, 3, 10));
        w.dtpEnd->setDate(end);
        w.BtnOk->click();
        // Exactly one message for each outcome: success, refusal or failure.
        QCOMPARE(app->prompt.texts().size(), 1);
        // Only the first line is compared, so detail after a line break does not matter.
        QCOMPARE(app->prompt.texts().first().section(u'\n', 0, 0), message);
        QCOMPARE(db().scalar("SELECT SysDate FROM Sys_System").toString(), storedAfter);
        const bool ran = message == u"核算成功!";
        // L1 is sound in each data row. It stays at 'n' when the end date is refused, as no run
        // starts, and when L2 breaks the run, as it is rolled back.
        QCOMPARE(consumed("L1"), ran ? QString("y") : QString("n"));
        // 1 unit of G at 10 for one dish, though the line sold 2.
        if (ran)
            QCOMPARE(money("SELECT ChengBen FROM CY_BuyDish WHERE BuyItemLsh = 'L1'"), m("10"));
        // The dialog closes after a run that succeeded and stays open otherwise, so the user can
        // change the dates and try again.
        QCOMPARE(w.isVisible(), !ran);
    }
};

KORVANE_TEST_CLASS(TstRecipeCost)
#include "tst_recipecost.moc"
