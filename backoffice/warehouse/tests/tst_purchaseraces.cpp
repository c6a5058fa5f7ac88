/*
 * Runs the purchase logic from two stations at the same moment and checks what is left in the
 * branch database. A fresh app is seeded with one goods, one provider and one account; the race
 * then calls a body per station and round, and each body builds its own station, login and
 * datasets, so the two meet only in the database. The import test gives both stations the same new
 * order in each round, while the audit test lets both add to the same provider, account and goods
 * totals. Expected sums follow from the number of rounds, so a lost update shows as a wrong total.
 */
#include "Race.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/PurchaseBillsLogic.h"

#include <QTest>

using namespace korvane;
using namespace korvane::warehouse;

// Two stations at once on one order or one provider and account: the order is imported
// once, and every audit's balances add up.
class TstPurchaseRaces : public QObject {
    Q_OBJECT

    static constexpr int rounds = 6;
    std::unique_ptr<test::TestApp> app;
    QString op, hotel;
    Db& db() { return app->branch(); }
    // Rounds to four places so that a value read through the database driver compares equal to an
    // exact Money whatever the column type adds behind them.
    Money money(const QString& sql)
    {
        return Money::fromVariant(db().scalar(sql)).roundedTo(4);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        op = app->addOperator("0101", QStringLiteral("王仓管"), "pw", {103, 106});
        // The seeded orders must carry the operator's own HotelID, so it is read back from the
        // account instead of being written as a constant.
        hotel = db().scalar("SELECT HotelID FROM Sys_Account WHERE OpLsh = :o", {{"o", op}})
                    .toString();
        // One 箱 is 6 瓶 (InToKcBL), and stock, average price and value start at 0, so everything
        // found later comes from the audits alone.
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, UnitID, InUnitID, InToKcBL, RealNumber,"
                  " NowAvgPrice, SumMoney) VALUES ('G1', '啤酒', '瓶', '箱', 6, 0, 0, 0)");
        db().exec("INSERT INTO CK_Provider (ProviderID, ProviderName, NowMoney, BuyMoney, BuyTimes)"
                  " VALUES ('P1', '鲜达', 0, 0, 0)");
        db().exec("INSERT INTO CW_Account (AccountID, AccountName, YeMoney) VALUES"
                  " ('A1', '前台现金', 10000)");
    }
    void cleanup() { app.reset(); }

    void orderImportedOnce()
    {
        const auto orderOf = [](int round) { return QStringLiteral("O%1").arg(round); };
        // Each round needs an order of its own: an imported order is closed, so a reused one would
        // let neither station win.
        const auto before = [&](int round) {
            db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, HotelID, isAudit, ProviderID,"
                      " ProviderName) VALUES (:o, 'CGDD', :h, 'n', 'P1', '鲜达')",
                      {{"o", orderOf(round)}, {"h", hotel}});
            db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName,"
                      " InRealNumber, InPrice, InToKcBL, AgioRate, TaxRate) VALUES (:k, :o, 'G1',"
                      " '啤酒', 2, 60, 6, 1, 0)",
                      {{"k", orderOf(round) + "L"}, {"o", orderOf(round)}});
        };
        const auto results =
            test::Race(app->databases().branch(), 2)
                .run(rounds,
                     [&](Db&, int s, int round) {
                         test::StationContext station(*app, QStringLiteral("ST%1").arg(s));
                         station.loginAs(op);
                         // Declared ahead of the logic that is given them, so they are destroyed
                         // after it.
                         Dataset h, l;
                         PurchaseLogic logic(station.ctx(), *billKind("CG"), h, l);
                         logic.openBills({});
                         logic.NewBillHeader();
                         // Any outcome other than Imported counts as taken, so each round must
                         // give exactly one of each.
                         return logic.importOrder(orderOf(round)) ==
                                        PurchaseLogic::ImportResult::Imported
                                    ? QStringLiteral("imported")
                                    : QStringLiteral("taken");
                     },
                     before);
        QCOMPARE(test::Race::count(results, "imported"), rounds);
        QCOMPARE(test::Race::count(results, "taken"), rounds);
        // One copy of each order's line, on the bill that imported it.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeDetail WHERE LinkBillID LIKE 'O%'")
                     .toInt(),
                 rounds);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChange WHERE BillType = 'CGDD' AND"
                             " isAudit = 'n'").toInt(),
                 0);
    }

    // Each station audits a purchase of its own from the same provider, paid from the
    // same account.
    void auditsOfOneProviderAddUp()
    {
        const auto results =
            test::Race(app->databases().branch(), 2)
                .run(rounds, [&](Db&, int s, int) {
                    test::StationContext station(*app, QStringLiteral("ST%1").arg(s));
                    station.loginAs(op);
                    Dataset h, l;
                    PurchaseLogic logic(station.ctx(), *billKind("CG"), h, l);
                    logic.openBills({});
                    logic.NewBillHeader();
                    h.setValue("WarehouseID", "W1");
                    h.setValue("WarehouseName", QStringLiteral("总仓"));
                    h.setValue("ProviderID", "P1");
                    h.setValue("ProviderName", QStringLiteral("鲜达"));
                    // No quantity is entered; the sums below expect one 箱 for each bill, that is
                    // 60 in money and 6 瓶 in stock.
                    logic.AddBillGoodsLine("G1");
                    logic.setLinePrice("60");
                    logic.totals();
                    h.edit();
                    // Paying 40 of the 60 leaves 20 owed to the provider, so both the debt and the
                    // account move with each audit.
                    h.setValue("CheckOutMoney", "40");
                    h.setValue("CheckOutTypeName", QStringLiteral("现金"));
                    h.setValue("CwAccountName", QStringLiteral("前台现金"));
                    logic.audit();
                    // Says only that audit() returned without throwing; the balances below show
                    // what it posted.
                    return QStringLiteral("audited");
                });
        const int bills = 2 * rounds;
        QCOMPARE(test::Race::count(results, "audited"), bills);
        // With 12 bills: 240 owed, 720 bought, 12 purchases, and 10000 - 480 = 9520 left in the
        // account.
        QCOMPARE(money("SELECT NowMoney FROM CK_Provider"), Money::fromInt(20 * bills));
        QCOMPARE(money("SELECT BuyMoney FROM CK_Provider"), Money::fromInt(60 * bills));
        QCOMPARE(db().scalar("SELECT BuyTimes FROM CK_Provider").toInt(), bills);
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), Money::fromInt(10000 - 40 * bills));
        QCOMPARE(money("SELECT MIN(Balance) FROM CW_BookOfAccount"),
                 Money::fromInt(10000 - 40 * bills));
        // Each entry stores the balance after itself. Two audits starting from the same old
        // balance would write the same figure twice, which the distinct count reveals even if the
        // final sum were right.
        QCOMPARE(db().scalar("SELECT COUNT(DISTINCT Balance) FROM CW_BookOfAccount").toInt(), bills);
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods"), Money::fromInt(6 * bills));
        // 60 for 6 瓶 is 10 each, and mixing equal prices must leave the average there.
        QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods"), Money::fromInt(10));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file; it
// supplies the meta-object through which QTest finds the slots.
KORVANE_TEST_CLASS(TstPurchaseRaces)
#include "tst_purchaseraces.moc"
