/*
 * Races two stations that audit the same open bill, for a range of bill kinds, and checks that the
 * goods move once per bill. auditedOnce adds one bill per round, lets both stations open and audit
 * it through the logic that logicOf picks, and collects one answer from each. It then checks the
 * answers, the stock of W1, and either the price or the stock log. The totals rest on the 1000 of
 * G that init puts in W1 and on the 2 of G that each bill carries.
 */
#include "Race.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/RequestBillsLogic.h"
#include "backoffice/warehouse/StockBillsLogic.h"

#include <QTest>

using namespace korvane;
using namespace korvane::warehouse;

namespace {

// Picks the logic that audits a kind, so "FDSQ" gives the receipt and not the request editor.
// Codes without a branch, here "NL", "TL", "BS" and "XH", use StockBillLogic itself.
std::unique_ptr<BillEditorLogic> logicOf(AppContext& ctx, const QString& code, Dataset& h,
                                         Dataset& l)
{
    // Looked up for each code, even where k is not used afterwards, so billKind must know them
    // all.
    const BillKind& k = *billKind(code);
    if (code == u"PD")
        return std::make_unique<StockTakeLogic>(ctx, k, h, l);
    if (code == u"TJ")
        return std::make_unique<PriceAdjustLogic>(ctx, k, h, l);
    // Both directions of a branch transfer are opened with the "FDBR" kind, while the stored bill
    // keeps its own BillType. The expected change of W1 is -2 for "FDBR" and 2 for "FDBC".
    if (code == u"FDBR" || code == u"FDBC")
        return std::make_unique<BranchTransferLogic>(ctx, *billKind("FDBR"), h, l);
    if (code == u"BHSQ")
        return std::make_unique<ReplenishAuditLogic>(ctx, k, h, l);
    if (code == u"FDSQ")
        return std::make_unique<GoodsReceiptLogic>(ctx, k, h, l);
    if (code == u"DB")
        return std::make_unique<TransferLogic>(ctx, k, h, l);
    return std::make_unique<StockBillLogic>(ctx, k, h, l);
}

} // namespace

// Two stations audit the same open bill at the same moment: one posts it, the other is
// refused, and the goods move once.
class TstStockBillRaces : public QObject {
    Q_OBJECT

    static constexpr int rounds = 8;
    std::unique_ptr<test::TestApp> app;
    // Set by init: op is the login both stations use, and hotel goes on each bill.
    QString op, hotel;
    Db& db() { return app->branch(); }
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each kind's row, so the stock figures of one kind don't carry over into the
        // next. The operator comes before the hotel query, which needs its key.
        app = std::make_unique<test::TestApp>();
        app->start();
        op = app->addOperator("0101", QStringLiteral("王仓管"), "pw", {});
        hotel = db().scalar("SELECT HotelID FROM Sys_Account WHERE OpLsh = :o", {{"o", op}})
                    .toString();
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice, SumMoney)"
                  " VALUES ('G', 'G', 1000, 2, 2000)");
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                  " VALUES ('G', 'W1', 1000)");
    }
    void cleanup() { app.reset(); }

    void auditedOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("w1Change"); // per audited bill: stock of W1 afterwards
        // The sign is the direction seen from W1: a stock-take of book 0 counted 2 adds 2, a
        // requisition "NL" takes 2 out, and a price adjustment "TJ" moves nothing.
        for (const auto& [kind, change] :
             {std::pair{"PD", 2}, {"NL", -2}, {"TL", 2}, {"DB", -2}, {"BS", -2}, {"XH", -2},
              {"FDBR", -2}, {"FDBC", 2}, {"TJ", 0}, {"BHSQ", -2}, {"FDSQ", 2}})
            QTest::newRow(kind) << QString::fromLatin1(kind) << change;
    }
    void auditedOnce()
    {
        QFETCH(QString, kind);
        QFETCH(int, w1Change);
        // The ID holds both kind and round, such as RNL0, so each round has a bill of its own.
        const auto billOf = [&](int round) { return QStringLiteral("R%1%2").arg(kind).arg(round); };
        const auto before = [&](int round) {
            const QString bill = billOf(round);
            db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, HotelID, isAudit, WarehouseID,"
                      " WarehouseName, InWarehouseID, InWarehouseName, Auditor) VALUES (:b, :t,"
                      " :h, 'n', 'W1', '总仓', 'W2', '吧台', '王仓管')",
                      {{"b", bill}, {"t", kind}, {"h", hotel}});
            // 2 of G on every kind's own quantity column; a stock-take of book 0 counted 2.
            db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName,"
                      " RealNumber, LinkNumber, OldReturnNumber, Price, AgioRate, TaxRate)"
                      " VALUES (:k, :b, 'G', 'G', 2, 2, 2, 2, 3, 0)",
                      {{"k", bill + "L"}, {"b", bill}});
        };
        // Read before the race, so the later check measures only what the audits moved.
        const Money start = money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE"
                                  " WarehouseID = 'W1'");
        const QList<QStringList> results = test::Race(app->databases().branch(), 2)
                                               .run(rounds,
                                                    [&](Db&, int s, int round) {
                                                        test::StationContext station(
                                                            *app, QStringLiteral("ST%1").arg(s));
                                                        station.loginAs(op);
                                                        Dataset h, l;
                                                        auto logic = logicOf(station.ctx(), kind,
                                                                             h, l);
                                                        // Both stations may load the bill while it is open.
                                                        // The refusal then has to come from audit(), not
                                                        // from the list.
                                                        logic->openBills(billOf(round));
                                                        // Audited and gone from the list
                                                        // before this station read it.
                                                        if (h.text("BillID") != billOf(round))
                                                            return QStringLiteral("gone");
                                                        // The loser's exception is not caught here; it
                                                        // arrives among the answers as "error: " followed by
                                                        // its message, which is the form checked below.
                                                        logic->audit();
                                                        return QStringLiteral("audited");
                                                    },
                                                    before);
        // There are 16 answers, two per round, and exactly 8 of them may be "audited".
        QCOMPARE(test::Race::count(results, "audited"), rounds);
        // The station that came second is told why, in the operator's words.
        const QString refused = QStringLiteral("error: 该单据已被其他站点审核,请刷新!");
        // Any other answer, such as a database error, fails the test and is printed.
        for (const QStringList& round : results)
            for (const QString& answer : round)
                QVERIFY2(answer == u"audited" || answer == u"gone" || answer == refused,
                         qPrintable(answer));
        // For "NL" this is 1000 - 2 * 8 = 984. A bill posted twice would take off another 2.
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE WarehouseID = 'W1'"),
                 start + Money::fromInt(w1Change * rounds));
        // Each "TJ" bill sets the same new price, 3. For the other kinds the log of W1 must add up
        // to 2 * 8 = 16 whether goods came in or went out, and COALESCE turns an empty log into 0
        // so that it fails as a plain mismatch.
        if (kind == u"TJ")
            QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods"), Money::fromInt(3));
        else
            QCOMPARE(money("SELECT COALESCE(SUM(InNumber + OutNumber), 0) FROM CK_GoodsChangeLog"
                           " WHERE WarehouseID = 'W1'"),
                     Money::fromInt(2 * rounds));
    }
};

// The moc output for the Q_OBJECT class above has to be included in this source file.
KORVANE_TEST_CLASS(TstStockBillRaces)
#include "tst_stockbillraces.moc"
