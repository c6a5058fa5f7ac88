/*
 * Runs stock operations from several database connections at once and checks that no movement is
 * lost, doubled or half done. Typically a test gives race() a step that prepares a round, a step
 * that both stations run together and a check made after the round. race() returns the stations'
 * answers as texts, where a thrown error appears as a text beginning with "error". Preparation and
 * checks use the app's own connection, the postings that of the station. Where leftovers would
 * blur the next round, bills, goods or warehouses are numbered by round.
 */
#include "Race.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/GoodsMasterLogic.h"
#include "backoffice/warehouse/StockPosting.h"
#include "services/DataServices.h"

#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

using namespace korvane;
using warehouse::ItemToGoodsCleft;
using warehouse::StockPosting;

// Two stations writing the same stock, goods and bill rows at the same moment.
class TstStockRaces : public QObject {
    Q_OBJECT

    static constexpr int rounds = 20;
    // A plain character constant, so lambdas can use it without a capture. It is both the posting
    // day and the checkout day of the sold items.
    static constexpr auto day = "2024-03-10";

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }
    Money money(const QString& sql, const Params& p = {})
    {
        // Rounded to four decimals, so that a quotient's last places do not decide a comparison.
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    // Runs the step on two stations for 20 rounds. Each entry of the result is one round and holds
    // the answers in station order, which the uses of r[0] and r[1] rely on.
    QList<QStringList> race(const test::Race::Station& station, const test::Race::Step& before = {},
                            const test::Race::Step& after = {})
    {
        return test::Race(app->databases().branch(), 2).run(rounds, station, before, after);
    }

    // A goods with stock 0 gets no warehouse row, so the first posting has to create one, and that
    // is where two stations can collide. SumMoney is stock times average, so the seeded row agrees
    // with itself.
    void goods(const QString& id, int stock, int avg)
    {
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice, SumMoney)"
                  " VALUES (:g, :g, :r, :a, :s)",
                  {{"g", id}, {"r", stock}, {"a", avg}, {"s", stock * avg}});
        if (stock != 0)
            db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                      " VALUES (:g, 'W1', :r)",
                      {{"g", id}, {"r", stock}});
    }
    // Writes an open bill with one line for each goods in the list, in that order: 1 piece at 4,
    // without discount or tax. The line key is the bill ID plus the position, so it is unique as
    // long as the bill IDs are.
    void bill(const QString& id, const QString& type, const QString& from, const QString& to,
              const QStringList& lineGoods)
    {
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, WarehouseID, InWarehouseID,"
                  " isAudit) VALUES (:b, :t, :w, :to, 'n')",
                  {{"b", id}, {"t", type}, {"w", from}, {"to", to}});
        for (int i = 0; i < lineGoods.size(); ++i)
            db().exec(
                "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName,"
                " RealNumber, Price, InRealNumber, InPrice, AgioRate, TaxRate) VALUES"
                " (:k, :b, :g, :g, 1, 4, 1, 4, 1, 0)",
                {{"k", QStringLiteral("%1-%2").arg(id).arg(i)}, {"b", id}, {"g", lineGoods[i]}});
    }
    // The Dataset is tied to the station's own connection, so what is written through it belongs
    // to that station's transaction.
    static void openBill(Dataset& head, Db& own, const QString& id)
    {
        head.setDb(&own);
        head.setUpdateTarget("CK_GoodsChange", {"BillID"});
        head.open("SELECT * FROM CK_GoodsChange WHERE BillID = :b", {{"b", id}});
    }
    // An audit as the bill editor runs it: the bill read, posted and marked in one
    // transaction.
    static QString audit(Db& own, const QString& id, const QString& direction)
    {
        // The head is read before the transaction below begins, so its isAudit can be out of date
        // by the time the posting runs. oneBillAuditedOnce expects the posting to notice that by
        // itself.
        Dataset head;
        openBill(head, own, id);
        Db::Transaction tx(own);
        StockPosting posting(own, day);
        if (direction == u"move")
            posting.PostTransferBill(head);
        else
            posting.PostStockBill(head, direction);
        // The answer is given only after the commit. An error on the way leaves by exception, and
        // race() records that in place of "audited".
        tx.commit();
        return QStringLiteral("audited");
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
    }
    void cleanup() { app.reset(); }

    // Both stations consume the day's sold items: each line's recipe leaves the stock
    // once, whoever claims it.
    void recipeConsumedOnce()
    {
        // G has no stock row at first, and one D uses one G at a transform of 1. The 3 lines of a
        // round therefore take out 3 pieces; if both stations claimed them it would be 6.
        goods("G", 0, 2);
        db().exec("INSERT INTO Sys_UnitTransform (KeyID, TransformNumber) VALUES ('U1', 1)");
        db().exec("INSERT INTO CY_DishDatum (OpLsh, ItemID, ItemTypeFlag, GoodsID, MatchNum, KeyID)"
                  " VALUES ('R1', 'D', 'NOR', 'G', 1, 'U1')");
        // Each round's lines are made in a department of their own.
        constexpr int perRound = 3;
        // The department serves as the warehouse the goods leave from, so the check after a round
        // can read the stock of that round alone.
        const auto department = [](int round) { return QStringLiteral("K%1").arg(round); };
        const auto before = [&](int round) {
            // The lines start with isCpbAudit at 'n'. Consuming them has to change that mark, and
            // the test ends by counting that no 'n' is left.
            for (int i = 0; i < perRound; ++i)
                db().exec(
                    "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName,"
                    " DishTypeFlag, Number, Price, AgioRate, isCancel, isCheckOut,"
                    " isCanCleft, isCpbAudit, CheckoutDate, ProducePartID, ShowOrder)"
                    " VALUES (:k, 'KP', 'D', 'D', 'NOR', 1, 9, 1, 'n', 'y', 'y', 'n', :d,"
                    " :p, :o)",
                    {{"k", QStringLiteral("R%1-%2").arg(round, 2, 10, QLatin1Char('0')).arg(i)},
                     {"d", QString::fromLatin1(day)},
                     {"p", department(round)},
                     {"o", round * perRound + i}});
        };
        const auto after = [&](int round) {
            const Params k{{"k", department(round)}};
            QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'G'"
                           " AND WarehouseID = :k",
                           k),
                     Money::fromInt(-perRound));
            QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE BillType = 'CPBHS'"
                           " AND WarehouseID = :k",
                           k),
                     Money::fromInt(perRound));
        };
        const auto results = race(
            [](Db& own, int, int) {
                // Both stations ask for the whole day, so they reach for the same lines at the
                // same time.
                return ItemToGoodsCleft(own).SplitSoldItemsToGoods(QString::fromLatin1(day))
                           ? QStringLiteral("ok")
                           : QStringLiteral("failed");
            },
            before, after);
        // The station that finds nothing left to claim must report success too, hence 2 x 20
        // answers. The goods row then stands at -3 x 20 = -60 over the departments of all rounds.
        QCOMPARE(test::Race::count(results, "ok"), 2 * rounds);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish WHERE isCpbAudit = 'n'"), 0);
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G'"),
                 Money::fromInt(-perRound * rounds));
    }

    // One station deletes a bill its window read unaudited while the other audits it:
    // either the bill is gone with no stock posted, or it stays audited with its stock.
    void deleteAndAuditExcludeEachOther()
    {
        const auto billOf = [](int round) { return QStringLiteral("B%1").arg(round); };
        const auto goodsOf = [](int round) { return QStringLiteral("G%1").arg(round); };
        const auto before = [&](int round) {
            goods(goodsOf(round), 0, 4);
            bill(billOf(round), "CG", "W1", QString(), {goodsOf(round)});
            // Deleting asks for confirmation. Old answers are dropped and one yes is laid ready,
            // so a round does not depend on what an earlier one left unused.
            app->prompt.clear();
            app->prompt.answer(true);
        };
        const auto results = race(
            [&](Db& own, int station, int round) {
                if (station == 0)
                    return audit(own, billOf(round), "in");
                // Station 1 reads the head first and deletes 0 to 7 ms later, depending on the
                // round. This shifts the deletion against the audit, so that different orders of
                // the two get a chance to occur.
                Dataset head;
                openBill(head, own, billOf(round));
                // The operator looks at the bill a moment before deleting it.
                QThread::msleep(round % 8);
                return DeleteWarehouseBill(app->ctx(), head) ? QStringLiteral("deleted")
                                                             : QStringLiteral("refused");
            },
            before,
            [&](int round) {
                const Params b{{"b", billOf(round)}}, g{{"g", goodsOf(round)}};
                // The presence of the head decides the rest: a kept bill has its 1 line, 1 piece
                // in stock and isAudit 'y', a deleted one has no line and no stock. COALESCE turns
                // the missing stock row of a deleted bill into 0.
                const bool kept =
                    count("SELECT COUNT(*) FROM CK_GoodsChange WHERE BillID = :b", b) > 0;
                QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail WHERE BillID = :b", b),
                         kept ? 1 : 0);
                QCOMPARE(money("SELECT COALESCE(SUM(RealNumber), 0) FROM CK_GoodsStockByWarehouse"
                               " WHERE GoodsID = :g",
                               g),
                         Money::fromInt(kept ? 1 : 0));
                if (kept)
                    QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange WHERE BillID = :b", b)
                                 .toString(),
                             QStringLiteral("y"));
            });
        for (const QStringList& r : results) {
            // Exactly one station may win. If the deletion did, the audit must have ended in an
            // error; otherwise the answers must be "audited" and "refused", so a round in which
            // both gave up does not pass either.
            if (r[1] == u"deleted")
                QVERIFY2(r[0].startsWith(u"error: "), qPrintable(r.join(u" | ")));
            else
                QCOMPARE(r, (QStringList{"audited", "refused"}));
        }
    }

    // Two bills move the same goods at once, each the first movement of its warehouses
    // (day-log rows too), and two purchases post the same goods in opposite line order:
    // neither station fails and nothing is lost.
    void sameGoodsPostedTogether_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("reversed");
        QTest::newRow("first movement of a warehouse") << "move" << false;
        QTest::newRow("purchases in opposite order") << "in" << true;
    }
    void sameGoodsPostedTogether()
    {
        QFETCH(QString, direction);
        QFETCH(bool, reversed);
        // The 10 pieces lie in W1, which no bill of this test touches. The average of 4 equals the
        // price on the lines.
        goods("G1", 10, 4);
        goods("G2", 10, 4);
        const auto billOf = [](int station, int round) {
            return QStringLiteral("B%1-%2").arg(round).arg(station);
        };
        const auto before = [&](int round) {
            const QString from = QStringLiteral("F%1").arg(round);
            const QString to = QStringLiteral("T%1").arg(round);
            const QString type = direction == u"move" ? QStringLiteral("DB") : QStringLiteral("CG");
            // Both bills name the same two warehouses, new in this round, so both stations find no
            // stock row there and have to create it.
            bill(billOf(0, round), type, from, to, {"G1", "G2"});
            // With the order reversed, one station comes to G1 first and the other to G2. If the
            // posting simply locked rows in line order, each could end up waiting for the row the
            // other holds.
            bill(billOf(1, round), type, from, to,
                 reversed ? QStringList{"G2", "G1"} : QStringList{"G1", "G2"});
        };
        // Each round posts into warehouses of its own: 1 of each goods per bill.
        const auto after = [&](int round) {
            const bool move = direction == u"move";
            for (const QString g : {"G1", "G2"}) {
                const Params p{{"g", g},
                               {"f", QStringLiteral("F%1").arg(round)},
                               {"t", QStringLiteral("T%1").arg(round)}};
                // The F warehouse is the WarehouseID of both kinds. A transfer takes 1 piece per
                // bill out of it, ending at -2; a purchase brings them in, ending at 2.
                QCOMPARE(money("SELECT SUM(RealNumber) FROM CK_GoodsStockByWarehouse"
                               " WHERE GoodsID = :g AND WarehouseID = :f",
                               p),
                         Money::fromInt(move ? -2 : 2));
                if (move) {
                    QCOMPARE(money("SELECT SUM(RealNumber) FROM CK_GoodsStockByWarehouse"
                                   " WHERE GoodsID = :g AND WarehouseID = :t",
                                   p),
                             Money::fromInt(2));
                    QCOMPARE(money("SELECT SUM(InNumber) FROM CK_GoodsChangeLog"
                                   " WHERE GoodsID = :g AND WarehouseID = :t",
                                   p),
                             Money::fromInt(2));
                } else {
                    // The book stock includes the 10 in W1, so it is 12 after the first round and
                    // 50 after the last.
                    QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = :g", p),
                             money("SELECT SUM(RealNumber) FROM CK_GoodsStockByWarehouse"
                                   " WHERE GoodsID = :g",
                                   p));
                    // Buying at 4 into an average of 4 leaves 4. Any other figure means that
                    // quantity and value have come apart.
                    QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods WHERE GoodsID = :g", p),
                             Money::fromInt(4));
                }
            }
        };
        const auto results =
            race([&](Db& own, int station,
                     int round) { return audit(own, billOf(station, round), direction); },
                 before, after);
        // Neither answer may be an error, so a deadlock that the database ends by stopping one
        // station shows up here.
        for (const QStringList& r : results)
            QCOMPARE(r, (QStringList{"audited", "audited"}));
    }

    // Four stations audit fifty purchases of one goods at prices 2 and 6: the totals
    // match the same bills audited one after the other.
    void fourStationsPurchaseOneGoods()
    {
        constexpr int stations = 4, bills = 50;
        const auto billOf = [](int n) { return QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0')); };
        // Builds the same 50 bills for both runs, even numbers at price 2 and odd ones at 6. That
        // is 25 x 2 + 25 x 6 = 200 for 50 pieces, an average of 4.
        const auto makeBills = [&] {
            goods("G", 0, 0);
            for (int n = 0; n < bills; ++n) {
                bill(billOf(n), "CG", "W1", QString(), {"G"});
                db().exec("UPDATE CK_GoodsChangeDetail SET Price = :p, InPrice = :p WHERE BillID = :b",
                          {{"p", n % 2 ? 6 : 2}, {"b", billOf(n)}});
            }
        };
        makeBills();
        // The audits in sequence give the sum that the race is held against, with their own
        // rounding of the averages in it.
        for (int n = 0; n < bills; ++n)
            audit(db(), billOf(n), "in");
        const Money serialSum = money("SELECT SumMoney FROM CK_Goods WHERE GoodsID = 'G'");
        // Goods, stock and log rows go along with the bills, so the second run starts from the
        // same state and can use the same IDs again.
        db().exec("DELETE FROM CK_GoodsChangeDetail");
        db().exec("DELETE FROM CK_GoodsChange");
        db().exec("DELETE FROM CK_GoodsChangeLog");
        db().exec("DELETE FROM CK_GoodsStockByWarehouse");
        db().exec("DELETE FROM CK_Goods");
        makeBills();

        const auto results =
            test::Race(app->databases().branch(), stations)
                .run((bills + stations - 1) / stations, [&](Db& own, int station, int round) {
                    // 50 bills over 4 stations, rounded up, make 13 rounds and 52 turns. Each turn
                    // gets its own number: round 2, station 3 audits bill 11. Turns 50 and 51 have
                    // no bill and answer "audited", so that the count below comes to 52.
                    const int n = round * stations + station;
                    return n < bills ? audit(own, billOf(n), "in") : QStringLiteral("audited");
                });
        QCOMPARE(test::Race::count(results, "audited"),
                 stations * ((bills + stations - 1) / stations));
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G'"), Money::fromInt(bills));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'G'"),
                 Money::fromInt(bills));
        // The 50 purchases fall on one day in one warehouse, so a single log row has to take in
        // all of them.
        QCOMPARE(money("SELECT InNumber FROM CK_GoodsChangeLog WHERE GoodsID = 'G'"),
                 Money::fromInt(bills));
        // The order of the audits only moves the rounding of the averages.
        const Money sum = money("SELECT SumMoney FROM CK_Goods WHERE GoodsID = 'G'");
        // Compares the size of the difference, whichever way it points, with a hundredth.
        const auto near = [](Money a, Money b) {
            const Money d = a - b;
            return (d < Money() ? -d : d) < Money::fromString("0.01");
        };
        QVERIFY2(near(sum, serialSum), qPrintable(sum.toString(4) + " vs " + serialSum.toString(4)));
        QVERIFY(near(money("SELECT NowAvgPrice FROM CK_Goods WHERE GoodsID = 'G'"), Money::fromInt(4)));
    }

    // Two stations audit the same bill from lists that both show it open: it is posted once.
    void oneBillAuditedOnce()
    {
        const auto billOf = [](int round) { return QStringLiteral("O%1").arg(round); };
        // Both stations may read the head as open before either commits, so the posting itself has
        // to refuse the second audit.
        const auto results = race(
            [&](Db& own, int, int round) { return audit(own, billOf(round), "in"); },
            [&](int round) {
                goods(QStringLiteral("G%1").arg(round), 0, 4);
                bill(billOf(round), "CG", "W1", QString(), {QStringLiteral("G%1").arg(round)});
            },
            [&](int round) {
                // One piece shows that the purchase was booked once; a second booking would make
                // it 2.
                QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = :g",
                               {{"g", QStringLiteral("G%1").arg(round)}}),
                         Money::fromInt(1));
            });
        // 20 of the 40 answers are "audited". As the check above finds a posting in every round,
        // that is one success per round, with the other station turned away.
        QCOMPARE(test::Race::count(results, "audited"), rounds);
    }

    // A station whose list still shows an audited bill open fails at once: it does not
    // wait on the goods rows another station's posting holds.
    void staleAuditTakesNoGoodsRow()
    {
        if (db().driver() != DbDriver::Postgres)
            QSKIP("SQLite lets one writer in at a time: the stale station waits for the file");
        goods("G", 0, 4);
        bill("S1", "CG", "W1", QString(), {"G"});
        Db other;
        other.open(app->databases().branch());
        // The process ID of this connection's backend tells the observer later which session to
        // watch for a lock wait.
        const int otherPid = test::backendPid(other);
        Dataset stale;
        // The order makes the head stale: it is read here while the bill is open, and the bill is
        // then audited on the other connection.
        openBill(stale, other, "S1");
        audit(db(), "S1", "in");
        // Another audit of G is under way on this connection.
        Db::Transaction holding(db());
        // Sets the column to itself. No value changes, but PostgreSQL keeps the row of G locked
        // until the transaction ends.
        db().exec("UPDATE CK_Goods SET isTransfer = isTransfer WHERE GoodsID = 'G'");
        // The stale posting runs on a thread of its own because it might block, and this thread
        // holds the very lock it would be waiting for.
        QFuture<QString> f = QtConcurrent::run([&] {
            try {
                Db::Transaction tx(other);
                StockPosting(other, day).PostStockBill(stale, "in");
                tx.commit();
                return QStringLiteral("audited");
            } catch (const DbError&) {
                return QStringLiteral("refused");
            }
        });
        // Watching takes a third connection: the first is inside the open transaction and the
        // second is busy with the posting.
        Db observer;
        observer.open(app->databases().branch());
        const test::Awaited waited =
            test::awaitUnlessBlocked(observer, otherPid, [&] { return f.isFinished(); });
        // The lock is released before the result is asked for. Otherwise a posting that did wait
        // on G could not end, and f.result() would wait with it.
        holding.commit();
        QCOMPARE(f.result(), QStringLiteral("refused"));
        // This check comes after f.result() because a failing check returns at once and destroys
        // the connection and the Dataset, which the worker must no longer be using by then.
        QVERIFY2(waited != test::Awaited::Blocked, "the stale audit waited on the goods row");
        QVERIFY2(waited == test::Awaited::Finished, "the stale audit never ended");
    }

    // Two stations add a first-level goods type and a top-level warehouse at the same
    // moment: both are stored, under different codes.
    void newCodesCollideAndMoveOn_data()
    {
        QTest::addColumn<bool>("warehouse");
        QTest::newRow("goods type") << false;
        QTest::newRow("warehouse") << true;
    }
    void newCodesCollideAndMoveOn()
    {
        QFETCH(bool, warehouse);
        const auto results = race([&](Db& own, int station, int round) {
            Q_UNUSED(own);
            // Each station works through a context of its own, which is why the connection passed
            // in stays unused. The names below differ by round and station, so only the codes can
            // clash.
            test::StationContext station_ctx(*app, QStringLiteral("PC%1").arg(station));
            // Before :: the compiler looks only for namespaces and types, so this means the
            // namespace although a bool of the same name is in scope.
            warehouse::GoodsCatalogLogic logic(station_ctx.ctx());
            Dataset rows;
            if (warehouse) {
                logic.openWarehouses(rows);
                logic.appendWarehouse(rows, QString(), "001");
                rows.setValue("WarehouseName", QStringLiteral("仓%1-%2").arg(round).arg(station));
                logic.saveWarehouse(rows);
                // The code is read after the save, so the one that counts is the one the row holds
                // then, even if it is not the code first proposed.
                return rows.text("WarehouseID");
            }
            logic.openTypes(rows);
            logic.appendType(rows, QString());
            rows.setValue("GoodsTypeName", QStringLiteral("类%1-%2").arg(round).arg(station));
            logic.saveType(rows);
            return rows.text("GoodsTypeID");
        });
        // A set drops duplicates, so 40 entries mean 40 different codes. Error texts are ruled out
        // first, since they too could pass as distinct entries. The row count then shows that no
        // row took the place of another.
        QSet<QString> codes;
        for (const QStringList& r : results)
            for (const QString& c : r) {
                QVERIFY2(!c.startsWith(u"error"), qPrintable(c));
                codes.insert(c);
            }
        QCOMPARE(codes.size(), 2 * rounds);
        QCOMPARE(count(warehouse ? "SELECT COUNT(*) FROM CK_Warehouse" : "SELECT COUNT(*) FROM CK_GoodsType"),
                 2 * rounds);
    }

    // A recount of the goods totals while a sale posts: the book stock stays the sum of
    // the warehouse rows.
    void recountBesideASale()
    {
        goods("G1", 100, 1);
        const auto results = race(
            [](Db& own, int station, int) {
                // Station 0 recounts while station 1 takes out one piece. A recount that added up
                // the warehouse rows before the sale and wrote its total afterwards would put the
                // sold piece back into the book stock.
                if (station == 0) {
                    ItemToGoodsCleft(own).RecountGoodsStock();
                    return QStringLiteral("ok");
                }
                Db::Transaction tx(own);
                StockPosting(own, day).PostOutWithoutBill("G1", "W1", "BTXS", Money::fromInt(1),
                                                          Money::fromInt(1));
                tx.commit();
                return QStringLiteral("ok");
            },
            {},
            [&](int round) {
                // One piece less per round whichever station comes first: 99 after the first
                // round, 80 after the last.
                QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G1'"),
                         Money::fromInt(100 - round - 1));
            });
        QCOMPARE(test::Race::count(results, "ok"), 2 * rounds);
    }
};

KORVANE_TEST_CLASS(TstStockRaces)
#include "tst_stockraces.moc"
