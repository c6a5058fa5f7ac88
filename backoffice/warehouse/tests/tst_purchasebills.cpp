/*
 * Drives the warehouse bill editors end to end against a branch database and checks what ends up
 * in its tables. For each test, a fresh database is seeded with one goods item, one provider and
 * one money account. A bill is then filled in through its logic object, usually audited, and the
 * stock, provider, account and journal rows are read back with SQL. The expected figures are
 * worked out from the seeded amounts, so changing a seed value shifts results in many tests. Two
 * tests plant a database trigger to make a write fail midway and check that the earlier state
 * survives.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/PurchaseBillsLogic.h"
#include "backoffice/warehouse/StockBillsLogic.h"

#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using namespace korvane::warehouse;

namespace {

// A bill of one kind over its own datasets, as its editor holds it.
template <class Logic> struct Bill {
    // Declared before logic because members are built in declaration order and logic is given
    // references to both. Reordering them would hand the logic datasets that are not constructed
    // yet.
    Dataset head, lines;
    Logic logic;
    // billKind is dereferenced unchecked, so kind has to be a code it knows, such as "CG" or "CT".
    Bill(AppContext& ctx, const char* kind) : logic(ctx, *billKind(kind), head, lines) {}
    // Writes straight into the head dataset and opens an edit only when none is running, so it can
    // be called several times on one bill. Nothing is posted here.
    void set(const QList<QPair<QString, QVariant>>& values)
    {
        if (!head.isEditing())
            head.edit();
        for (const auto& [f, v] : values)
            head.setValue(f, v);
    }
    void line(const QString& goods, const char* qty, const char* price)
    {
        // A failing QCOMPARE or QVERIFY returns from this helper only. The calling test carries
        // on, so a later mismatch may just be the consequence of a line that was never added.
        QCOMPARE(logic.AddBillGoodsLine(goods), BillEditorLogic::AddResult::Added);
        QVERIFY(logic.setLineQuantity(QString::fromLatin1(qty)));
        QVERIFY(logic.setLinePrice(QString::fromLatin1(price)));
        // Totals are recalculated after quantity and price are both in, so the head sum is current
        // before a discount or payment is entered.
        logic.totals();
    }
};

} // namespace

// Purchase orders, purchase bills, direct purchases and returns: what their audits move
// (stock, money, provider balances) and that a failure anywhere leaves nothing behind.
class TstPurchaseBills : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Read back in init after login; the bill numbers expected below start with it.
    QString hotel;
    // Goes through app on every call because init replaces app for each test, so a stored
    // reference would dangle.
    Db& db() { return app->branch(); }
    AppContext& ctx() { return app->ctx(); }
    // Rounds to four places so that a tiny remainder from a division or a floating-point column
    // does not fail an exact comparison.
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    static Money m(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

    // Everything an audit may change, to compare before and after a failed one.
    QStringList snapshot()
    {
        // Values are appended in a fixed order, so two snapshots compare position by position.
        // Amounts and counts alike pass through Money, which gives them one text form. A new table
        // written by the audit must be added here, or a leftover in it would go unnoticed.
        QStringList s;
        for (const char* sql :
             {"SELECT COALESCE(SUM(RealNumber), 0) FROM CK_GoodsStockByWarehouse",
              "SELECT NowAvgPrice FROM CK_Goods WHERE GoodsID = 'G1'",
              "SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G1'",
              "SELECT NowMoney FROM CK_Provider WHERE ProviderID = 'P1'",
              "SELECT BuyMoney FROM CK_Provider WHERE ProviderID = 'P1'",
              "SELECT BuyTimes FROM CK_Provider WHERE ProviderID = 'P1'",
              "SELECT YeMoney FROM CW_Account WHERE AccountID = 'A1'",
              "SELECT COUNT(*) FROM CW_InOutRec", "SELECT COUNT(*) FROM CW_BookOfAccount",
              "SELECT COUNT(*) FROM CK_GoodsChangeLog",
              "SELECT COUNT(*) FROM CK_GoodsChange WHERE isAudit = 'y'"})
            s << Money::fromVariant(db().scalar(QString::fromLatin1(sql))).toString();
        return s;
    }
    // A database-side fault on the table's next write of that kind.
    void failOn(const QString& table, const QString& event)
    {
        // PostgreSQL needs a separate trigger function, and its quoted body is why the inner
        // quotes are doubled. SQLite takes the body inline.
        if (db().driver() == DbDriver::Postgres) {
            db().exec("CREATE OR REPLACE FUNCTION kv_injected() RETURNS trigger LANGUAGE plpgsql AS"
                      " 'BEGIN RAISE EXCEPTION ''injected fault''; END'");
            db().exec(QStringLiteral("CREATE TRIGGER kv_fail BEFORE %1 ON %2 FOR EACH ROW"
                                     " EXECUTE FUNCTION kv_injected()")
                          .arg(event, table));
        } else {
            // RAISE(ABORT) undoes only the current statement and leaves the transaction open in
            // SQLite. Earlier writes of the same audit vanish only if the code under test rolls
            // back.
            db().exec(QStringLiteral("CREATE TRIGGER kv_fail BEFORE %1 ON %2 BEGIN"
                                     " SELECT RAISE(ABORT, 'injected fault'); END")
                          .arg(event, table));
        }
    }
    // A purchase of 2 boxes of G1 at 60 (120) into W1 from P1, paid `paid` from A1.
    std::unique_ptr<Bill<PurchaseLogic>> purchase(const char* paid, const char* cash = "0")
    {
        // Kept on the heap so the bill can be returned without moving it: the logic was given
        // references to head and lines at their present address.
        auto b = std::make_unique<Bill<PurchaseLogic>>(ctx(), "CG");
        b->logic.openBills({});
        b->set({{"WarehouseID", "W1"}, {"WarehouseName", QStringLiteral("总仓")},
                {"ProviderID", "P1"}, {"ProviderName", QStringLiteral("鲜达")}});
        b->line("G1", "2", "60");
        // The discount goes in before the payment. With 10 off, the bill comes to 120 - 10 = 110,
        // and a payment of 110 settles it.
        b->logic.setCashDiscount(QString::fromLatin1(cash));
        b->set({{"CheckOutMoney", QString::fromLatin1(paid)},
                {"CheckOutTypeName", QStringLiteral("现金")},
                {"CwAccountName", QStringLiteral("前台现金")}});
        return b;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again for each data row, so no row sees
    // another's stock or money.
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        // The fixed date gives the 240310 in the expected bill numbers, and a fresh database makes
        // each series start at 0001.
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        const QString op = app->addOperator("0101", QStringLiteral("王会计"), "pw", {103, 106});
        app->loginAs(op);
        hotel = db().scalar("SELECT HotelID FROM Sys_Account WHERE OpLsh = :o", {{"o", op}})
                    .toString();
        // The seed must agree with itself: 12 bottles at 8 make SumMoney 96, and the W1 row below
        // holds the same 12. InToKcBL 6 means one box is six bottles.
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, UnitID, InUnitID, InToKcBL, RealNumber,"
                  " NowAvgPrice, SumMoney, NowBuyPrice) VALUES ('G1', '啤酒', '瓶', '箱', 6, 12, 8,"
                  " 96, 8)");
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                  " VALUES ('G1', 'W1', 12)");
        db().exec("INSERT INTO CK_Provider (ProviderID, ProviderName, NowMoney, BuyMoney, BuyTimes,"
                  " YfkTxkMoney) VALUES ('P1', '鲜达', 100, 500, 3, 0)");
        db().exec("INSERT INTO CW_Account (AccountID, AccountName, YeMoney) VALUES"
                  " ('A1', '前台现金', 1000)");
    }
    // Runs after the test function has returned, so bills held in its local variables, which refer
    // to the app context, are already gone.
    void cleanup() { app.reset(); }

    void purchaseAudit_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("checkedOut");
        QTest::addColumn<QString>("providerOwed");
        // Owed is the opening 100 plus the net bill minus the payment: 100 + 120 - 0 = 220, and
        // 100 + 120 - 50 = 170.
        QTest::newRow("nothing paid") << "0" << "0" << "n" << "220";
        QTest::newRow("part paid") << "50" << "0" << "n" << "170";
        QTest::newRow("all paid") << "120" << "0" << "y" << "100";
        // Paying 150 on 120 takes the debt below its opening value, 100 + 120 - 150 = 70. The bill
        // still counts as not checked out: the flag is "y" only in the rows where payment equals
        // the net sum.
        QTest::newRow("more than all") << "150" << "0" << "n" << "70";
        QTest::newRow("all of a discounted bill") << "110" << "10" << "y" << "100";
    }
    void purchaseAudit()
    {
        QFETCH(QString, paid);
        QFETCH(QString, discount);
        QFETCH(QString, checkedOut);
        QFETCH(QString, providerOwed);
        auto b = purchase(paid.toLatin1().constData(), discount.toLatin1().constData());
        QVERIFY(b->logic.saveRefusal().isEmpty());
        b->logic.audit();
        const QString bill = b->head.text("BillID");
        const Money sum = m("120") - Money::fromString(discount);
        const Money paidMoney = Money::fromString(paid);
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange WHERE BillID = :b", {{"b", bill}}), sum);
        // Three flags are joined into one string, so "nyy" reads as not checked out, audited,
        // transferred.
        QCOMPARE(db().scalar("SELECT isCheckOut || isAudit || isTransfer FROM CK_GoodsChange"
                             " WHERE BillID = :b", {{"b", bill}}).toString(),
                 checkedOut + "yy");
        QCOMPARE(money("SELECT NowMoney FROM CK_Provider"), Money::fromString(providerOwed));
        QCOMPARE(money("SELECT BuyMoney FROM CK_Provider"), m("500") + sum);
        // The seed had three purchases, and the audit counts one more whatever was paid.
        QCOMPARE(count("SELECT BuyTimes FROM CK_Provider"), 4);
        // The moving average comes from the line money, not the discounted amount.
        QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods"), m("9"));
        QCOMPARE(money("SELECT YeMoney FROM CW_Account WHERE AccountID = 'A1'"),
                 m("1000") - paidMoney);
        // Without a payment the audit writes neither a finance document nor a journal entry, so
        // there is nothing further to compare.
        if (paidMoney.isZero()) {
            QCOMPARE(count("SELECT COUNT(*) FROM CW_InOutRec"), 0);
            QCOMPARE(count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
            return;
        }
        QSqlQuery d = db().query("SELECT BillID, InOutTypeID, KeMuID, InOutMode, Status, SumMoney,"
                                 " ClientID, AccountID, CheckTypeID FROM CW_InOutRec");
        QVERIFY(d.next());
        QCOMPARE(d.value(0).toString(), QString("SZ2403100001"));
        // Column 5 is left out of the text list because it is an amount, compared as Money below
        // so that number formatting does not matter.
        QCOMPARE(QStringList({d.value(1).toString(), d.value(2).toString(), d.value(3).toString(),
                              d.value(4).toString(), d.value(6).toString(), d.value(7).toString(),
                              d.value(8).toString()}),
                 QStringList({"CGFK", "00060001", "out", "y", "P1", "A1", "XianJin"}));
        QCOMPARE(Money::fromVariant(d.value(5)), paidMoney);
        QSqlQuery j = db().query("SELECT OpLsh, MoneyOut, Balance, OpLog, LinkBillID FROM"
                                 " CW_BookOfAccount");
        QVERIFY(j.next());
        QCOMPARE(j.value(0).toString(), QString("RJZ2403100001"));
        QCOMPARE(Money::fromVariant(j.value(1)), paidMoney);
        // Balance is the account's figure after this payment, for example 1000 - 50 = 950.
        QCOMPARE(Money::fromVariant(j.value(2)), m("1000") - paidMoney);
        QCOMPARE(j.value(3).toString(), QStringLiteral("采购支出,单号:") + bill);
        QCOMPARE(j.value(4).toString(), bill);
    }

    void twoPurchasesAverage()
    {
        // 12 at 8, then 12 at 10 (box 60) and 24 at 7 (box 42): (96 + 120 + 168) / 48 = 8.
        purchase("0")->logic.audit();
        QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods"), m("9"));
        // Built by hand because purchase() always uses W1 and a price of 60, and this bill needs
        // another warehouse and price.
        auto second = std::make_unique<Bill<PurchaseLogic>>(ctx(), "CG");
        second->logic.openBills({});
        second->set({{"WarehouseID", "W2"}, {"WarehouseName", QStringLiteral("吧台")},
                     {"ProviderID", "P1"}, {"ProviderName", QStringLiteral("鲜达")}});
        second->line("G1", "4", "42");
        second->logic.audit();
        // One average covers both warehouses; it is not kept per warehouse.
        QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods"), m("8"));
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods"), m("48"));
        // The latest buying price is held per bottle, not per box: 42 / 6 = 7.
        QCOMPARE(money("SELECT NowBuyPrice FROM CK_Goods"), m("7"));
        // Only W1 was seeded, so the audit has to create the W2 row, with 4 boxes x 6 = 24
        // bottles.
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE WarehouseID = 'W2'"),
                 m("24"));
    }

    void removeLineTakesOffItsTax()
    {
        Bill<PurchaseLogic> b(ctx(), "CG");
        b.logic.openBills({});
        b.set({{"WarehouseID", "W1"}, {"WarehouseName", QStringLiteral("总仓")},
               {"ProviderID", "P1"}, {"ProviderName", QStringLiteral("鲜达")}});
        b.line("G1", "1", "100");
        // The tax rate is written directly to the dataset, past the logic, so totals() must be
        // called by hand: 100 + 13% = 113.
        b.lines.edit();
        b.lines.setValue("TaxRate", "0.13");
        b.logic.totals();
        QCOMPARE(b.head.money("SumMoney"), m("113"));
        b.logic.removeLine();
        // Read from the table rather than from head, without a save in between, so a total left
        // behind in the database would show up.
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), Money());
    }

    void directPurchase()
    {
        Bill<DirectPurchaseLogic> zbd(ctx(), "ZBD");
        zbd.logic.openBills({});
        // A direct purchase is its own kind, ZBD, but draws its number from the NL series.
        QCOMPARE(zbd.head.text("BillID"), hotel + "NL2403100001");
        QCOMPARE(zbd.head.text("isProduce"), QString("CPBM"));
        zbd.logic.setDepartment("CP01", QStringLiteral("中餐厨房"));
        zbd.set({{"ProviderID", "P1"}, {"ProviderName", QStringLiteral("鲜达")}});
        zbd.line("G1", "1", "60");
        // A receiver is required before anything is saved.
        QCOMPARE(zbd.logic.saveRefusal(), QStringLiteral("请选择领料人!"));
        zbd.set({{"LinkOperator", QStringLiteral("张厨师")}, {"CheckOutMoney", "60"},
                 {"CheckOutTypeName", QStringLiteral("现金")},
                 {"CwAccountName", QStringLiteral("前台现金")}});
        QVERIFY(zbd.logic.saveRefusal().isEmpty());
        zbd.logic.audit();
        // The stock lands under the department's id used as warehouse: one box gives 6 bottles in
        // CP01.
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE WarehouseID = 'CP01'"),
                 m("6"));
        // Paid in full, 60 of 60, so checked out; unlike an ordinary purchase, isTransfer stays
        // "n".
        QCOMPARE(db().scalar("SELECT isCheckOut || isTransfer FROM CK_GoodsChange").toString(),
                 QString("yn"));
        QCOMPARE(db().scalar("SELECT OpLog FROM CW_BookOfAccount").toString(),
                 QStringLiteral("直拨支出,单号:") + hotel + "NL2403100001");
        // A requisition drawn next continues the same series.
        Bill<RequisitionLogic> nl(ctx(), "NL");
        nl.logic.openBills({});
        QCOMPARE(nl.head.text("BillID"), hotel + "NL2403100002");
    }

    void returnSettlement_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<QString>("owed");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("account");
        // The return is worth 2 x 8 = 16. In cash the account rises to 1016 and the debt stays
        // 100; as credit the account stays 1000, the debt falls to 84 and the provider's credit
        // becomes 16.
        QTest::newRow("refund in cash") << true << "100" << "0" << "1016";
        QTest::newRow("credit to the provider") << false << "84" << "16" << "1000";
    }
    void returnSettlement()
    {
        QFETCH(bool, cash);
        QFETCH(QString, owed);
        QFETCH(QString, credit);
        QFETCH(QString, account);
        Bill<PurchaseReturnLogic> ct(ctx(), "CT");
        ct.logic.openBills({});
        // A new return starts in cash mode, so only the credit case has to switch.
        QCOMPARE(ct.head.text("CwTuiKuanMode"), PurchaseReturnLogic::cashRefund());
        ct.set({{"WarehouseID", "W1"}, {"WarehouseName", QStringLiteral("总仓")},
                {"ProviderID", "P1"}, {"ProviderName", QStringLiteral("鲜达")}});
        ct.line("G1", "2", "8");
        // Returns are counted in the stock unit, so quantity 2 means two bottles, not two boxes.
        QCOMPARE(ct.lines.text("InUnitID"), QStringLiteral("瓶"));
        if (cash) {
            QCOMPARE(ct.logic.saveRefusal(), QStringLiteral("请选择收款方式!"));
            ct.set({{"CheckOutTypeName", QStringLiteral("现金")},
                    {"CwAccountName", QStringLiteral("前台现金")}});
        } else {
            ct.logic.setRefundMode(PurchaseReturnLogic::creditRefund());
        }
        QVERIFY(ct.logic.saveRefusal().isEmpty());
        // The test enters only the account's name; the head must hold its id by now. A credit
        // refund involves no account, so the field stays empty.
        QCOMPARE(ct.head.text("CwAccount"), cash ? QString("A1") : QString());
        ct.logic.audit();
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse"), m("10"));
        // Returning at the average price leaves it alone: (96 - 16) / 10 = 8.
        QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods"), m("8"));
        QCOMPARE(money("SELECT NowMoney FROM CK_Provider"), Money::fromString(owed));
        QCOMPARE(money("SELECT YfkTxkMoney FROM CK_Provider"),
                 Money::fromString(credit));
        QCOMPARE(money("SELECT BuyMoney FROM CK_Provider"), m("484"));
        // A return lowers BuyMoney, 500 - 16 = 484, yet still raises the purchase count from 3 to
        // 4.
        QCOMPARE(count("SELECT BuyTimes FROM CK_Provider"), 4);
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), Money::fromString(account));
        QCOMPARE(count("SELECT COUNT(*) FROM CW_InOutRec"), cash ? 1 : 0);
        if (cash) {
            // Four columns joined into one string; the direction is "in" here, where a purchase
            // payment is "out".
            QCOMPARE(db().scalar("SELECT BillID || InOutTypeID || KeMuID || InOutMode FROM"
                                 " CW_InOutRec").toString(),
                     hotel + "SZ2403100001CGTXK00060006in");
            QCOMPARE(db().scalar("SELECT OpLsh FROM CW_BookOfAccount").toString(),
                     hotel + "RJZ2403100001");
            QCOMPARE(money("SELECT MoneyIn FROM CW_BookOfAccount"), m("16"));
        }
    }

    void orderImport()
    {
        Bill<PurchaseOrderLogic> order(ctx(), "CGDD");
        order.logic.openBills({});
        const QString orderId = order.head.text("BillID");
        QCOMPARE(orderId, hotel + "CGDD2403100001");
        order.set({{"ProviderID", "P1"}, {"ProviderName", QStringLiteral("鲜达")},
                   {"LinkOperator", QStringLiteral("刘经理")}, {"BzPhone", "13800000000"}});
        // The order proposes the average price first: 8 a bottle, 48 a box.
        QCOMPARE(order.logic.AddBillGoodsLine("G1"), BillEditorLogic::AddResult::Added);
        QCOMPARE(order.lines.money("InPrice"), m("48"));
        // Adds a second line for the same goods; the two are not merged.
        order.line("G1", "3", "50");
        QCOMPARE(order.logic.saveRefusal(), QStringLiteral("请输入结算方式!"));
        order.set({{"CheckOutTypeName", QStringLiteral("现金")}});
        order.logic.save();
        QCOMPARE(openPurchaseOrders(db()).size(), 1);

        auto cg = std::make_unique<Bill<PurchaseLogic>>(ctx(), "CG");
        cg->logic.openBills({});
        QCOMPARE(cg->logic.importOrder(orderId), PurchaseLogic::ImportResult::Imported);
        QCOMPARE(cg->head.text("ProviderID"), QString("P1"));
        QCOMPARE(cg->head.text("LinkOperator"), QStringLiteral("刘经理"));
        QCOMPARE(cg->head.text("CheckOutTypeName"), QStringLiteral("现金"));
        QCOMPARE(cg->lines.rowCount(), 2);
        QCOMPARE(cg->lines.text("LinkBillID"), orderId);
        QCOMPARE(cg->lines.text("memo"), QStringLiteral("订单号:") + orderId);
        QCOMPARE(cg->lines.text("BillMemo"), QStringLiteral("采购管理"));
        // The default line counts as one box, so 1 x 48 + 3 x 50 = 198. The sum is already stored
        // by the import, with no save() in this test.
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange WHERE BillID = :b",
                       {{"b", cg->head.text("BillID")}}),
                 m("198"));
        QVERIFY(openPurchaseOrders(db()).isEmpty());
        // The first import closed the order, so a repeat is refused and adds no lines, which keeps
        // an order from being received twice.
        QCOMPARE(cg->logic.importOrder(orderId), PurchaseLogic::ImportResult::NotOpen);
        QCOMPARE(cg->lines.rowCount(), 2);
    }

    void failedImportLeavesOrderOpen()
    {
        // The order is written with plain SQL, giving the test a known open order (isAudit 'n')
        // with a single line.
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, HotelID, isAudit, ProviderID,"
                  " ProviderName) VALUES ('O1', 'CGDD', :h, 'n', 'P1', '鲜达')",
                  {{"h", hotel}});
        db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, InRealNumber,"
                  " InPrice, InToKcBL, AgioRate, TaxRate) VALUES ('L1', 'O1', 'G1', '啤酒', 1, 60, 6,"
                  " 1, 0)");
        Bill<PurchaseLogic> cg(ctx(), "CG");
        cg.logic.openBills({});
        // Planted after the order's own detail line is inserted, since the trigger would reject
        // that insert too.
        failOn("CK_GoodsChangeDetail", "INSERT");
        QVERIFY_THROWS_EXCEPTION(DbError, cg.logic.importOrder("O1"));
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange WHERE BillID = 'O1'").toString(),
                 QString("n"));
        // The editor's datasets must be as untouched as the tables: no lines and no provider taken
        // over from the order.
        QVERIFY(cg.lines.isEmpty());
        QCOMPARE(cg.head.text("ProviderID"), QString());
        // The one remaining row is the order's own line, L1.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail"), 1);
    }

    void failureAtEachAuditStep_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::newRow("warehouse stock") << "CK_GoodsStockByWarehouse" << "UPDATE";
        QTest::newRow("day log") << "CK_GoodsChangeLog" << "INSERT";
        QTest::newRow("provider") << "CK_Provider" << "UPDATE";
        QTest::newRow("account balance") << "CW_Account" << "UPDATE";
        QTest::newRow("finance document") << "CW_InOutRec" << "INSERT";
        QTest::newRow("cash journal") << "CW_BookOfAccount" << "INSERT";
        // An empty table name marks the case without a trigger, where the provider row is deleted
        // instead.
        QTest::newRow("provider deleted") << "" << "";
    }
    void failureAtEachAuditStep()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        // A part payment is needed: with nothing paid, no finance document or journal entry is
        // written, and the triggers on those tables would never fire.
        auto b = purchase("50");
        const QStringList before = snapshot();
        if (table.isEmpty())
            db().exec("DELETE FROM CK_Provider");
        else
            failOn(table, event);
        // Deleting the provider changes the snapshot by itself, so that case is compared with the
        // state after the deletion, the others with the state before the fault.
        const QStringList expected = table.isEmpty() ? snapshot() : before;
        // Catches std::exception rather than DbError, because a missing provider need not surface
        // as a database error.
        QVERIFY_THROWS_EXCEPTION(std::exception, b->logic.audit());
        QCOMPARE(snapshot(), expected);
        // The bill in memory must also stay unaudited and keep its line, not only the tables.
        QVERIFY(!b->logic.isAudited());
        QCOMPARE(b->lines.rowCount(), 1);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; it must
// follow the class definition.
KORVANE_TEST_CLASS(TstPurchaseBills)
#include "tst_purchasebills.moc"
