/*
 * Runs the bar's request, stocktake, stock, sales and bill query code against a real database and
 * compares stored rows and prompt texts with literal expectations. Before a test, init builds a
 * new application, logs an operator in and adds three goods whose prices run through the expected
 * sums. The request tests work either through Desk, which types into the real windows, or straight
 * on the logic classes with two datasets of their own. For the cases where a bill changes
 * elsewhere, moveOn plays the other station, and a snapshot string taken after it is compared
 * again once the refused write is over.
 */
#include "CheckInTestHelp.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "Typing.h"
#include "backoffice/config/tests/ConfigTestHelp.h"
#include "backoffice/warehouse/StockPosting.h"
#include "frontdesk/shell/BarRequest.h"
#include "frontdesk/shell/BarRequestLogic.h"
#include "frontdesk/shell/BarStocktake.h"
#include "frontdesk/shell/BarStockLogic.h"
#include "frontdesk/shell/BillQueryLogic.h"
#include "services/DataServices.h"

#include <QLineEdit>
#include <QTest>

using namespace korvane;

// The bar's replenishment requests, stocktake, stock view and item sales, and the bill
// query's statements, over a real database.
class TstBarStock : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // The id addOperator returned in init. It is kept because auditRacesGridEdit logs the same
    // operator in again at a second station; in barSales a local of the same name hides it.
    QString op;

    // Asks the application each time instead of keeping a reference, because init replaces the
    // application; valid only between init and cleanup.
    Db& db() { return app->branch(); }
    QString one(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    QString money(const QString& sql, const Params& p = {})
    {
        // Going through Money with two fixed decimals gives texts such as "12.50" that can be
        // compared with a literal, whatever form the column value comes back in.
        return Money::fromVariant(db().scalar(sql, p)).toString(2);
    }
    // The bill's head and lines as stored.
    QString billRows(const QString& bill)
    {
        // The head comes first as isAudit/SumMoney/memo, then the lines. A deleted bill gives an
        // empty string, so comparing two snapshots after a delete also shows that no row of it was
        // written back.
        QStringList out;
        const Params b{{"b", bill}};
        QSqlQuery h = db().query("SELECT isAudit, SumMoney, memo FROM CK_GoodsChange WHERE BillID "
                                 "= :b",
                                 b);
        while (h.next())
            out << h.value(0).toString() + u'/' + Money::fromVariant(h.value(1)).toString(2) +
                       u'/' + h.value(2).toString();
        // The fixed order by OpLsh matters: two snapshots are compared as whole strings, and rows
        // coming back in another order would look like a change.
        QSqlQuery l = db().query("SELECT OpLsh, GoodsID, OldReturnNumber, RealNumber, SumMoney "
                                 "FROM CK_GoodsChangeDetail WHERE BillID = :b ORDER BY OpLsh",
                                 b);
        while (l.next())
            out << QStringList{l.value(0).toString(), l.value(1).toString(),
                               Money::fromVariant(l.value(2)).toString(2),
                               Money::fromVariant(l.value(3)).toString(2),
                               Money::fromVariant(l.value(4)).toString(2)}
                       .join(u'/');
        return out.join(u' ');
    }
    // What another station does to a stored bill: the back office's audit, or the delete.
    void moveOn(const QString& bill, const QString& how)
    {
        Dataset head;
        head.setDb(&db());
        // The rows are read with a plain SELECT, so the table and the key column that edits are
        // written back to are named separately.
        head.setUpdateTarget("CK_GoodsChange", {"BillID"});
        head.open("SELECT * FROM CK_GoodsChange WHERE BillID = :b", {{"b", bill}});
        // Only the exact word "audited" audits; any other text takes the branch that deletes the
        // bill.
        if (how == u"audited") {
            warehouse::StockPosting engine(db(), "2024-03-10");
            // The stored type picks the posting: a request (BHSQ) goes through PostReplenishBill,
            // while a stocktake, stored as PD, goes through PostStockBill.
            if (head.text("BillType") == u"BHSQ") {
                // The keeper names the issuing warehouse as he approves the request.
                head.edit();
                // The desk leaves WarehouseID empty on a request, as replenishmentBill checks, so
                // it has to be filled in before the posting.
                head.setValue("WarehouseID", "MAIN");
                head.setValue("WarehouseName", "main");
                engine.PostReplenishBill(head);
            } else {
                engine.PostStockBill(head, "in");
            }
        } else {
            // The answer is laid down before the call, since the test has no chance to give one
            // while the delete runs.
            app->prompt.answer(true);
            // A failing QVERIFY returns from moveOn only; the calling test records the failure but
            // carries on with the bill still there.
            QVERIFY(DeleteWarehouseBill(app->ctx(), head));
        }
    }

    // The stored lines of a bill by goods: quantity, money and bar-in quantity; then the
    // head total.
    QString storedLines(const QString& bill)
    {
        // One entry per line, then the head total read by a query of its own, so a head that no
        // longer agrees with its lines shows up in the same string. Example: "G1/4/10.00/4 10.00".
        QStringList out;
        // Sorting by quantity within the goods makes two lines of one goods predictable: G1 with 1
        // comes before G1 with 4 even when the 4 was entered first.
        QSqlQuery l = db().query("SELECT GoodsID, RealNumber, SumMoney, InRealNumber FROM "
                                 "CK_GoodsChangeDetail WHERE BillID = :b ORDER BY GoodsID, RealNumber, OpLsh",
                                 {{"b", bill}});
        while (l.next())
            out << QStringList{l.value(0).toString(), Money::fromVariant(l.value(1)).toString(0),
                               Money::fromVariant(l.value(2)).toString(2),
                               Money::fromVariant(l.value(3)).toString(0)}
                       .join(u'/');
        out << money("SELECT SumMoney FROM CK_GoodsChange WHERE BillID = :b", {{"b", bill}});
        return out.join(u' ');
    }
    // The list and the bill as the desk opens them, with a new request.
    struct Desk {
        explicit Desk(AppContext& ctx) : list(ctx)
        {
            list.show();
            // The bill window works on the list's own logic and datasets, so moving the cursor in
            // list.qryLines also changes the line the bill's keys act on.
            bill = std::make_unique<TFrmCK_WaterGoodsRqDetail>(ctx, list.logic(), list.qryList,
                                                                list.qryLines);
            // The mode is set before show(); once the constructor is through, the list's current
            // row is the new request and billId() can read its number.
            bill->Mode = "add";
            bill->show();
        }
        // Follows the list's current row. Tests copy the number right after opening the desk,
        // because F3 and F7 can leave the list on another request.
        QString billId() const { return list.qryList.text("BillID"); }
        void type(QLineEdit* field, const QString& text) { test::typeAndEnter(field, text); }
        void code(const QString& text) { type(bill->EdtGoodsID, text); }
        void quantity(const QString& text) { type(bill->EdtRealNumber, text); }
        // The key goes to the window itself and not to an input field, so it is the form's own key
        // handling that is tested.
        void key(int k) { QTest::keyClick(bill.get(), Qt::Key(k)); }
        // A value typed into a line's cell of the grid; the grid then moves to `toRow`.
        void gridEdit(int row, const QString& value, int toRow)
        {
            // Column 3 is the quantity column. Setting the cell alone does not finish the edit:
            // moving to another row is what has the line written, so toRow must differ from row.
            QAbstractItemModel* m = bill->LineGrid->model();
            bill->LineGrid->setCurrentIndex(m->index(row, 3));
            QVERIFY(m->setData(m->index(row, 3), value, Qt::EditRole));
            bill->LineGrid->setCurrentIndex(m->index(toRow, 0));
        }
        void moveTo(int row)
        {
            bill->LineGrid->setCurrentIndex(bill->LineGrid->model()->index(row, 0));
        }
        // Declared before bill on purpose: members are destroyed in reverse order, so the bill
        // window goes before the list whose logic and datasets it refers to.
        TFrmCK_WaterGoodsRq list;
        std::unique_ptr<TFrmCK_WaterGoodsRqDetail> bill;
    };

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before each test function and again for each data row. Expected
        // numbers such as BHSQ2403100001 rely on nothing being left over from an earlier run.
        app = std::make_unique<test::TestApp>();
        app->start();
        op = app->addOperator(QStringLiteral("001"), QStringLiteral("王前台"),
                              QStringLiteral("pw"));
        app->loginAs(op);
        // The prices 2.5, 4 and 1.5 are the cost prices behind the expected sums, for example 4 x
        // 2.5 = 10.00. Changing one means recalculating the tests that use it.
        test::addGoods(db(), "G1", "青岛啤酒", "2.5");
        test::addGoods(db(), "G2", "青岛纯生", "4");
        // G3 gets a goods type of its own, so the type filter in stockView has a second type to
        // tell apart.
        test::addGoods(db(), "G3", "可乐", "1.5", "0002000001");
    }
    // Runs after the test function has returned, so windows and logic objects local to a test are
    // gone before the application they refer to.
    void cleanup() { app.reset(); }

    // A request with its lines as the desk types them: cost price, quantity 4 makes 10,
    // the head total follows the stored lines, removing a line takes its money off.
    void replenishmentBill()
    {
        // The bar is set before the desk opens because the new request takes its receiving
        // warehouse, BAR1, from the machine's setting.
        test::setMachineBar(*app);
        Desk desk(app->ctx());
        const QString bill = desk.billId();
        QVERIFY(bill.endsWith("BHSQ2403100001"));
        // F3 on a request that has no line yet is refused with a message; with lines entered it
        // goes through silently, as quantityReachesTheLine shows.
        desk.key(Qt::Key_F3);
        QCOMPARE(app->prompt.texts(), QStringList{"请先保存，再新增!"});
        app->prompt.clear();
        // An unknown code is ignored without a message, and the next comparison shows that it left
        // no line behind.
        desk.code("NOPE");
        QCOMPARE(app->prompt.texts(), QStringList());
        desk.code("G1");
        QCOMPARE(storedLines(bill), QString("G1/1/2.50/1 2.50"));
        // The quantity applies to the current line, here the G1 just added. It is written when the
        // next code is entered, giving 4 x 2.50 = 10.00.
        desk.quantity("4");
        desk.code("G1"); // the same goods again is a line of its own
        desk.code("G2");
        // The head total is 2.50 + 10.00 + 4.00 = 16.50. The second G1 keeps its own quantity of 1
        // and is not merged into the first.
        QCOMPARE(storedLines(bill), QString("G1/1/2.50/1 G1/4/10.00/4 G2/1/4.00/1 16.50"));
        QSqlQuery head =
            db().query("SELECT * FROM CK_GoodsChange WHERE BillID = :b", {{"b", bill}});
        QVERIFY(head.next());
        QCOMPARE(head.value("BillType").toString(), QString("BHSQ"));
        QCOMPARE(head.value("BillMemo").toString(), QString("补货单"));
        QCOMPARE(head.value("InWarehouseID").toString(), QString("BAR1"));
        QCOMPARE(head.value("ProviderName").toString(), QString("DESK1"));
        QCOMPARE(head.value("Operator").toString(), QString("王前台"));
        // The issuing warehouse stays empty on the desk's side; it is filled in at the audit.
        QCOMPARE(head.value("WarehouseID").toString(), QString());
        QSqlQuery line = db().query("SELECT * FROM CK_GoodsChangeDetail WHERE BillID = :b",
                                    {{"b", bill}});
        QVERIFY(line.next());
        QCOMPARE(line.value("BillMemo").toString(), QString("补货单"));
        QCOMPARE(line.value("InUnitID").toString(), QString("瓶"));
        // F2 removes the current line, so the cursor is put on G2 first. That takes 4.00 off the
        // total: 16.50 becomes 12.50.
        QVERIFY(desk.list.qryLines.locate("GoodsID", "G2"));
        desk.key(Qt::Key_F2);
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange WHERE BillID = :b", {{"b", bill}}),
                 QString("12.50"));
        desk.key(Qt::Key_F5);
        QCOMPARE(app->prompt.texts(), QStringList{"保存成功!"});
        BarRequestLogic& logic = desk.list.logic();
        // The search matches part of a name as well as a code in either case. A typed "%" is taken
        // literally; as a wildcard it would have returned the three goods.
        QCOMPARE(logic.searchGoods("青岛"), QStringList({"G1", "G2"}));
        QCOMPARE(logic.searchGoods("g3"), QStringList({"G3"}));
        QCOMPARE(logic.searchGoods("%"), QStringList());
    }

    // Every way a changed quantity leaves the line writes it as the line's post does:
    // money and bar-in quantity recomputed, then the head total.
    void quantityReachesTheLine_data()
    {
        QTest::addColumn<QString>("path");
        // The texts are row names and selectors at once: the test branches on how they start, how
        // they end or on the whole text, so rewording one can send it down another path.
        for (const char* path : {"typed, then the next code", "typed, then another row",
                                 "grid edit, then another row", "typed, then F3",
                                 "typed, then F7"})
            QTest::newRow(path) << QString(path);
    }
    void quantityReachesTheLine()
    {
        QFETCH(QString, path);
        test::setMachineBar(*app);
        if (path.endsWith("F7")) {
            // An earlier request to move to.
            Dataset list, lines;
            BarRequestLogic earlier(app->ctx(), list, lines);
            // Built with its own logic and datasets before the desk opens. addGoods stores head
            // and line at once, so no save() is needed.
            earlier.newRequest();
            QCOMPARE(earlier.addGoods("G3"), QString());
        }
        Desk desk(app->ctx());
        const QString bill = desk.billId();
        // G2 goes in first so that G1 ends up in row 1 as the current line, and row 0 is free to
        // move to.
        desk.code("G2");
        desk.code("G1");
        if (path.startsWith("typed"))
            desk.quantity("4");
        if (path == u"typed, then the next code")
            desk.code("G3");
        else if (path == u"typed, then another row")
            desk.moveTo(0);
        else if (path.startsWith("grid edit"))
            desk.gridEdit(1, "4", 0);
        else if (path.endsWith("F3"))
            desk.key(Qt::Key_F3);
        else
            desk.key(Qt::Key_F7);
        QCOMPARE(app->prompt.texts(), QStringList());
        // Only the path that enters another code adds a G3 line. The total is then 10.00 + 4.00 +
        // 1.50 = 15.50, otherwise 14.00.
        const QString g3 = path == u"typed, then the next code" ? "G3/1/1.50/1 " : "";
        QCOMPARE(storedLines(bill), "G1/4/10.00/4 G2/1/4.00/1 " + g3 +
                                        (g3.isEmpty() ? QString("14.00") : QString("15.50")));
    }

    // A request another station audited or deleted while the desk shows it: every path
    // that writes is refused with the message, and nothing of it is stored.
    void movedOnBillRefusesEveryPath_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("path");
        // Two ways of moving on times four paths give eight rows; the test picks its branch from
        // these texts.
        for (const char* how : {"audited", "deleted"})
            for (const char* path : {"grid edit", "quick input", "memo, then F1", "memo, then F7"})
                QTest::addRow("%s, %s", how, path) << QString(how) << QString(path);
    }
    void movedOnBillRefusesEveryPath()
    {
        QFETCH(QString, how);
        QFETCH(QString, path);
        // One text serves both cases: a deleted bill is refused with the same message as an
        // audited one.
        const QString refused = "该单据已被其他站点审核,请刷新!";
        test::setMachineBar(*app);
        {
            // An earlier request to move to.
            Dataset list, lines;
            BarRequestLogic earlier(app->ctx(), list, lines);
            earlier.newRequest();
            QCOMPARE(earlier.addGoods("G3"), QString());
        }
        Desk desk(app->ctx());
        const QString bill = desk.billId();
        desk.code("G1");
        desk.code("G2");
        // Saved before the other station acts, so what is stored matches the screen and the only
        // pending change is the one made afterwards.
        desk.key(Qt::Key_F5);
        moveOn(bill, how);
        // Drops the save message and whatever moveOn brought up, so that the final comparison can
        // demand exactly one message.
        app->prompt.clear();
        // Taken after moveOn, so it includes the audit's own changes to the rows; what is tested
        // is that the desk adds nothing to them.
        const QString before = billRows(bill);
        if (path == u"grid edit") {
            desk.gridEdit(0, "9", 1);
        } else if (path == u"quick input") {
            desk.code("G3");
        } else {
            // The memo is typed without Enter and so is still unsaved; the key that follows is
            // what tries to write it.
            QTest::keyClicks(desk.bill->EdtMemo, "x");
            desk.key(path.endsWith("F1") ? Qt::Key_F1 : Qt::Key_F7);
        }
        QCOMPARE(app->prompt.texts(), QStringList{refused});
        QCOMPARE(billRows(bill), before);
    }

    // A write that fails for another reason than the bill (the database refused a line)
    // writes nothing and leaves the request as it was: the next add stores it, head and
    // all, and is not taken for an audit elsewhere.
    void failedWriteLeavesTheRequestWritable()
    {
        test::setMachineBar(*app);
        // Makes the database refuse a line insert for G3 only, so G1 can still be added through
        // the same code.
        test::refuseWrites(db(), "CK_GoodsChangeDetail", "INSERT", "GoodsID", "G3");
        Desk desk(app->ctx());
        const QString bill = desk.billId();
        desk.code("G3");
        QCOMPARE(app->prompt.texts(), QStringList{"保存失败!"});
        // Head and first line are stored together: when the line is refused, the head must not
        // stay behind as an empty request.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange WHERE BillID = :b", {{"b", bill}}), 0);
        app->prompt.clear();
        desk.code("G1");
        desk.quantity("4");
        // Adding G3 first has to write the pending G1 quantity. The refused insert takes that back
        // too, so the stored line still shows 1 and 2.50.
        desk.code("G3");
        QCOMPARE(app->prompt.texts(), QStringList{"保存失败!"});
        QCOMPARE(storedLines(bill), QString("G1/1/2.50/1 2.50"));
        app->prompt.clear();
        // The typed 4 survived the failure in the desk's dataset, so a plain save now writes it as
        // 4 x 2.50 = 10.00.
        desk.key(Qt::Key_F5);
        QCOMPARE(app->prompt.texts(), QStringList{"保存成功!"});
        QCOMPARE(storedLines(bill), QString("G1/4/10.00/4 10.00"));
    }

    // The back office audits a request while the desk writes a quantity changed in its
    // grid: the line holds, after both, what the audit read when it audited it. A line
    // written after the audit is refused.
    void auditRacesGridEdit()
    {
        test::setMachineBar(*app);
        const int rounds = 20;
        QString bill;
        QStringList kept;
        // Takes the connection as a parameter so that the audit can read inside its own
        // transaction. bill is captured by reference because it names a new request in each round.
        const auto lineOf = [&bill](Db& db) {
            return Money::fromVariant(db.scalar("SELECT RealNumber FROM CK_GoodsChangeDetail"
                                                " WHERE BillID = :b",
                                                {{"b", bill}}))
                .toString(0);
        };
        // The first function is the body of both stations, the second prepares a round and the
        // third records its outcome. results[r][0] is the audit's text and results[r][1] the
        // desk's.
        const QList<QStringList> results = test::Race(db().settings(), 2).run(
            rounds,
            [&](Db& db, int station, int) -> QString {
                if (station == 0) {
                    Dataset head(&db);
                    head.setUpdateTarget("CK_GoodsChange", {"BillID"});
                    head.open("SELECT * FROM CK_GoodsChange WHERE BillID = :b", {{"b", bill}});
                    head.edit();
                    head.setValue("WarehouseID", "MAIN");
                    head.setValue("WarehouseName", "main");
                    // Posting and reading the line share one transaction, so "audited N" reports
                    // the quantity the audit worked with; read after the commit, it could already
                    // show a later write.
                    Db::Transaction tx(db);
                    warehouse::StockPosting(db, "2024-03-10").PostReplenishBill(head);
                    const QString audited = "audited " + lineOf(db);
                    tx.commit();
                    return audited;
                }
                // The desk station gets a context and a login of its own, so the two sides share
                // no application state, only the stored bill.
                test::StationContext desk(*app, "DESK1");
                desk.loginAs(op);
                Dataset list, lines;
                BarRequestLogic logic(desk.ctx(), list, lines);
                logic.openList();
                // When the audit is committed before the list is read, the request is no longer in
                // it. That is a valid outcome of the race, checked below together with a seen
                // quantity of 1.
                if (!list.locate("BillID", bill))
                    return "not listed";
                logic.loadLines();
                // Changes the quantity from 1 to 9 in the dataset only; nothing reaches the
                // database before postLine.
                logic.setQuantity(Money::fromInt(9));
                // What the grid's move off the line runs.
                const QString refusal = logic.postLine();
                return refusal.isEmpty() ? "written" : refusal;
            },
            [&](int) {
                // Each round starts from a new request holding one G1 line with quantity 1, so 1
                // and 9 tell the old quantity from the desk's.
                Dataset list, lines;
                BarRequestLogic logic(app->ctx(), list, lines);
                logic.openList();
                logic.newRequest();
                QCOMPARE(logic.addGoods("G1"), QString());
                bill = list.text("BillID");
            },
            [&](int) { kept << lineOf(db()); });
        QCOMPARE(results.size(), rounds);
        for (int r = 0; r < rounds; ++r) {
            const QStringList& round = results[r];
            // The audit must succeed in every round, whichever side comes first; only the desk may
            // be turned away.
            QVERIFY2(round[0].startsWith("audited "), qPrintable(round.join(u',')));
            // The quantity the audit saw is the one the line kept, and a quantity written
            // means the audit saw it.
            const QString seen = round[0].mid(8);
            // Position 8 is just past "audited ", so "audited 9" gives "9".
            QCOMPARE(kept[r], seen);
            // Either the desk wrote first and the audit saw 9, or the audit came first, saw 1, and
            // the desk found the request unlisted or was refused. "written" together with a seen 1
            // would be a change slipped in after the audit.
            QVERIFY2(round[1] == u"written" ? seen == u"9"
                                            : seen == u"1" &&
                                                  (round[1] == u"not listed" ||
                                                   round[1] == u"该单据已被其他站点审核,请刷新!"),
                     qPrintable(round.join(u',')));
        }
    }

    // A stored sheet or request that another station audited or deleted: its next save
    // (and the request's line writes) is refused and nothing is written.
    void barBillMovedOn_data()
    {
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("how");
        for (const char* bill : {"stocktake", "request"})
            for (const char* how : {"audited", "deleted"})
                QTest::addRow("%s %s", bill, how) << QString(bill) << QString(how);
    }
    void barBillMovedOn()
    {
        QFETCH(QString, bill);
        QFETCH(QString, how);
        const QString refused = "该单据已被其他站点审核,请刷新!";
        test::setMachineBar(*app);
        // The stock row gives the stocktake a line at index 0 to count; the request rows of the
        // test do not depend on it.
        test::setStock(db(), "G1", "BAR1", "12");
        if (bill == u"stocktake") {
            BarStocktakeLogic sheet(app->ctx());
            QCOMPARE(sheet.start(), QString());
            sheet.setCounted(0, Money::fromInt(10));
            QCOMPARE(sheet.save(), QString("保存成功!"));
            moveOn(sheet.billId(), how);
            const QString before = billRows(sheet.billId());
            // A line and the memo are both changed, and the snapshot covers both, so a save that
            // wrote just the lines or just the head would be noticed.
            sheet.setCounted(0, Money::fromInt(7));
            sheet.memo = "again";
            QCOMPARE(sheet.save(), refused);
            QCOMPARE(billRows(sheet.billId()), before);
            return;
        }
        Dataset list, lines;
        BarRequestLogic logic(app->ctx(), list, lines);
        logic.openList();
        QCOMPARE(logic.newRequest(), QString());
        QCOMPARE(logic.addGoods("G1"), QString());
        QCOMPARE(logic.save(), QString("保存成功!"));
        const QString id = list.text("BillID");
        moveOn(id, how);
        const QString before = billRows(id);
        // Only pending in the dataset until save(). The three calls that follow are refused one
        // after the other: a refusal does not use itself up, and no later write gets through.
        logic.setQuantity(Money::fromInt(4));
        QCOMPARE(logic.save(), refused);
        QCOMPARE(logic.addGoods("G2"), refused);
        QCOMPARE(logic.removeLine(), refused);
        QCOMPARE(billRows(id), before);
    }

    // A stock-take sheet audited elsewhere and printed: the print's save is refused with
    // the bill's own message, and nothing of the new count is stored.
    void stocktakePrintAfterAudit()
    {
        test::setMachineBar(*app);
        test::setStock(db(), "G1", "BAR1", "12");
        TFrmCK_WaterPdDetail w(app->ctx());
        w.show();
        // The sheet has to be stored first, because moveOn works on the stored bill.
        QTest::mouseClick(w.BtnSaveBill, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList{"保存成功!"});
        const QString bill = w.logic().billId();
        moveOn(bill, "audited");
        app->prompt.clear();
        const QString before = billRows(bill);
        w.logic().setCounted(0, Money::fromInt(7));
        // In this window F7 prints, unlike in the request window, where it moves to another
        // request. Printing saves first, and the single message expected shows that nothing is
        // reported after the refusal.
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(app->prompt.texts(), QStringList{"该单据已被其他站点审核,请刷新!"});
        QCOMPARE(billRows(bill), before);
    }

    // Without a bar warehouse a new request cannot be saved.
    void replenishmentWithoutBar()
    {
        test::setMachineBar(*app, false);
        Dataset list, lines;
        BarRequestLogic logic(app->ctx(), list, lines);
        logic.openList();
        logic.newRequest();
        // The request is still created without a bar, with an empty warehouse name; the refusal
        // only comes with the save.
        QCOMPARE(list.text("InWarehouseName"), QString());
        QCOMPARE(logic.save(), QString("请选择申请调入仓库!"));
    }

    // Book 12 counted 10 gives -2; an uncounted goods is missing whole; a zero stock row
    // gets a line, goods without a stock row none. Nothing is stored before the save.
    void stocktakeDifferences()
    {
        test::setMachineBar(*app);
        test::setStock(db(), "G1", "BAR1", "12");
        test::setStock(db(), "G2", "BAR1", "3");
        test::setStock(db(), "G3", "BAR1", "0");
        // Stock of the same goods in another warehouse must not count: G3 has to appear with book
        // quantity 0, not 50.
        test::setStock(db(), "G3", "MAIN", "50");
        BarStocktakeLogic sheet(app->ctx());
        QCOMPARE(sheet.start(), QString());
        QCOMPARE(sheet.lines().size(), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange"), 0);
        // Index 0 is G1. The lines left uncounted are saved as counted 0.
        sheet.setCounted(0, Money::fromInt(10));
        QCOMPARE(sheet.save(), QString("保存成功!"));
        const QString bill = sheet.billId();
        QVERIFY(bill.endsWith("PD2403100001"));
        QSqlQuery l = db().query(
            "SELECT GoodsID, LinkNumber, OldReturnNumber, RealNumber, SumMoney, Price, BillMemo"
            " FROM CK_GoodsChangeDetail WHERE BillID = :b ORDER BY GoodsID",
            {{"b", bill}});
        QStringList got;
        while (l.next())
            got << QStringList{l.value(0).toString(),
                               Money::fromVariant(l.value(1)).toString(0),
                               Money::fromVariant(l.value(2)).toString(0),
                               Money::fromVariant(l.value(3)).toString(0),
                               Money::fromVariant(l.value(4)).toString(2),
                               l.value(6).toString()}
                       .join(u' ');
        // Each entry reads goods, book, counted, difference, money, memo. G1: 10 - 12 = -2, times
        // 2.5 is -5.00. G2: 0 - 3 = -3, times 4 is -12.00.
        QCOMPARE(got, QStringList({"G1 12 10 -2 -5.00 盘点单", "G2 3 0 -3 -12.00 盘点单",
                                   "G3 0 0 0 0.00 盘点单"}));
        // Three columns joined into one text: type PD, warehouse BAR1, not audited (n).
        QCOMPARE(
            one("SELECT BillType || WarehouseID || isAudit FROM CK_GoodsChange WHERE BillID = :b",
                {{"b", bill}}),
            QString("PDBAR1n"));
        // A later count rewrites the lines of the same bill.
        sheet.setCounted(1, Money::fromInt(3));
        QCOMPARE(sheet.save(), QString("保存成功!"));
        QCOMPARE(
            count("SELECT COUNT(*) FROM CK_GoodsChangeDetail WHERE BillID = :b", {{"b", bill}}), 3);
        QCOMPARE(
            money(
                "SELECT RealNumber FROM CK_GoodsChangeDetail WHERE BillID = :b AND GoodsID = 'G2'",
                {{"b", bill}}),
            QString("0.00"));
        // A sheet given up leaves nothing; the next one takes the next number.
        BarStocktakeLogic abandoned(app->ctx());
        // start() already takes a number without storing anything: the abandoned sheet used up
        // 0002, so the third one gets 0003 while only one head is stored.
        QCOMPARE(abandoned.start(), QString());
        BarStocktakeLogic third(app->ctx());
        QCOMPARE(third.start(), QString());
        QVERIFY(third.billId().endsWith("PD2403100003"));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange"), 1);
    }

    void stocktakeWithoutBar()
    {
        test::setMachineBar(*app, false);
        BarStocktakeLogic sheet(app->ctx());
        // Unlike a request, a sheet without a bar is refused at the start, and started() stays
        // false.
        QCOMPARE(sheet.start(),
                 QString("本机没有绑定吧台仓库，请到系统管理的本机参数设置中配置本机吧台仓库!"));
        QVERIFY(!sheet.started());
    }

    // Stock view: types below the root only, goods with a stock that is not 0 (negative
    // shown with a negative amount).
    void stockView()
    {
        // 0001 is a root type and must not be listed; 0003000001 is stopped by the update below.
        // That leaves two types, with 0001000001 first.
        db().exec(
            "INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, ShowOrder) VALUES"
            " ('0001', '酒水', 'YJL', 1), ('0001000001', '啤酒', 'YJL', 2), ('0002000001', '饮料', "
            "'YJL', 3),"
            " ('0003000001', '停用', 'YJL', 4)");
        db().exec("UPDATE CK_GoodsType SET isStop = 'y' WHERE GoodsTypeID = '0003000001'");
        // G1 and G2 are both stocked at the bar, but the zero drops G1 from the list while the
        // negative stock keeps G2 in it.
        test::setStock(db(), "G1", "BAR1", "0");
        test::setStock(db(), "G2", "BAR1", "-2");
        Dataset grid;
        BarStockLogic logic(app->ctx(), grid);
        const QList<BarStockLogic::TypeNode> types = logic.goodsTypes();
        QCOMPARE(types.size(), 2);
        QCOMPARE(types[0].typeId, QString("0001000001"));
        logic.listType("BAR1", "0001000001");
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.text("GoodsID"), QString("G2"));
        // The amount is negative like the stock and works out at 10 a unit; at G2's cost price of
        // 4 it would be -8.00.
        QCOMPARE(grid.money("NowSumMoney").toString(2), QString("-20.00"));
    }

    void barSales_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("warehouse");
        // Cast to BarSalesLogic::Settled in the test, so the numbers depend on the order of that
        // enum: 0 for all, 1 for settled, 2 for not settled.
        QTest::addColumn<int>("settled");
        QTest::addColumn<QStringList>("sums");
        // G1 is 1 sold plus 2 given away; the cancelled 7 and the non-bar 9 stay out. The second
        // day in the next row adds 5, which makes 8.
        QTest::newRow("one day, all") << "2024-03-10"
                                      << "2024-03-10"
                                      << ""
                                      << "" << 0 << QStringList{"G1 3", "G2 1"};
        QTest::newRow("two days") << "2024-03-09"
                                  << "2024-03-10"
                                  << ""
                                  << "" << 0 << QStringList{"G1 8", "G2 1"};
        QTest::newRow("settled") << "2024-03-10"
                                 << "2024-03-10"
                                 << ""
                                 << "" << 1 << QStringList{"G1 1"};
        QTest::newRow("not settled") << "2024-03-10"
                                     << "2024-03-10"
                                     << ""
                                     << "" << 2 << QStringList{"G1 2", "G2 1"};
        QTest::newRow("one bar") << "2024-03-10"
                                 << "2024-03-10"
                                 << ""
                                 << "BAR2" << 0 << QStringList{"G2 1"};
        // The blanks around the name are deliberate: the filter has to find the operator although
        // the text was entered with spaces.
        QTest::newRow("one operator") << "2024-03-10"
                                      << "2024-03-10"
                                      << " 小王 "
                                      << "" << 0 << QStringList{"G1 1"};
    }
    // Bar goods by business date; a give-away counts, a cancelled or non-bar line does not.
    void barSales()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, op);
        QFETCH(QString, warehouse);
        QFETCH(int, settled);
        QFETCH(QStringList, sums);
        struct L {
            const char *dish, *date, *flag, *cancel, *give, *out, *wh, *op;
            int n;
        };
        // The quantities are chosen so that a wrongly included line shows in the sum: 7 is
        // cancelled, 9 is not a bar item, 4 lies after the last date asked for.
        const L rows[] = {
            {"G1", "2024-03-10", "WAT", "n", "n", "y", "BAR1", "小王", 1},
            {"G1", "2024-03-10", "WAT", "n", "y", "n", "BAR1", "小李", 2},
            {"G1", "2024-03-10", "WAT", "y", "n", "n", "BAR1", "小李", 7},
            {"G1", "2024-03-10", "NOR", "n", "n", "n", "BAR1", "小李", 9},
            {"G1", "2024-03-09", "WAT", "n", "n", "y", "BAR1", "小李", 5},
            {"G1", "2024-03-11", "WAT", "n", "n", "n", "BAR1", "小李", 4},
            {"G2", "2024-03-10", "WAT", "n", "n", "n", "BAR2", "小李", 1},
        };
        // Numbers the rows from 1 up so that each gets a BuyItemLsh of its own.
        int k = 0;
        for (const L& r : rows)
            db().exec(
                "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, UnitID, Number, "
                "DishTypeFlag,"
                " isCancel, isGive, isCheckOut, CheckoutDate, MokuanID, WarehouseID, Operator)"
                " VALUES (:k, 'KP1', :d, :d, '瓶', :n, :f, :c, :g, :o, :date, 'SN', :w, :op)",
                {{"k", QString::number(++k)},
                 {"d", r.dish},
                 {"n", r.n},
                 {"f", r.flag},
                 {"c", r.cancel},
                 {"g", r.give},
                 {"o", r.out},
                 {"date", r.date},
                 {"w", r.wh},
                 {"op", r.op}});
        Dataset sum, detail;
        BarSalesLogic logic(app->ctx(), sum, detail);
        BarSalesLogic::Filter f;
        f.fromDate = from;
        f.toDate = to;
        f.operatorName = op;
        f.warehouseId = warehouse;
        f.settled = BarSalesLogic::Settled(settled);
        logic.query(f);
        QStringList got;
        Money total, detailTotal;
        for (int i = 0; i < sum.rowCount(); ++i) {
            got << sum.valueAt(i, "DishSN").toString() + ' ' +
                       Money::fromVariant(sum.valueAt(i, "SaleNumber")).toString(0);
            total += Money::fromVariant(sum.valueAt(i, "SaleNumber"));
        }
        QCOMPARE(got, sums);
        for (int i = 0; i < detail.rowCount(); ++i)
            detailTotal += Money::fromVariant(detail.valueAt(i, "Number"));
        QCOMPARE(detailTotal, total); // the detail lists the lines the summary adds up
    }

    // Mode BHSQ: the requests of the dates, narrowed by the boxes that are filled.
    void billQueryReplenishment()
    {
        test::setMachineBar(*app);
        Dataset list, lines;
        BarRequestLogic logic(app->ctx(), list, lines);
        logic.openList();
        logic.newRequest();
        logic.addGoods("G1");
        // Moving the clock dates the second request a day later, so the date range can tell the
        // two apart.
        app->clock.set(QDateTime(QDate(2024, 3, 11), QTime(9, 0)));
        logic.newRequest();
        // Nothing was added to this request, so save() is what stores it; it is found by the query
        // even without lines.
        logic.save();
        QCOMPARE(billQueryPage("BHSQ"), QString("tsTransfer"));
        QCOMPARE(billQueryTransferCaption("BHSQ"), QString("吧台补货"));
        QCOMPARE(billQueryPage("nothing"), QString());
        BillQueryLogic q;
        BillQueryFilters f;
        f.startDate = f.endDate = "2024-03-10";
        BuiltQuery built = q.build("BHSQ", f);
        logic.openList(built.sql, built.params);
        QCOMPARE(list.rowCount(), 1);
        // The filter object is reused, so each step keeps what was set before: first a wider
        // range, then a warehouse that matches nothing.
        f.endDate = "2024-03-11";
        built = q.build("BHSQ", f);
        logic.openList(built.sql, built.params);
        QCOMPARE(list.rowCount(), 2);
        f.inWarehouseId = "BAR9";
        built = q.build("BHSQ", f);
        logic.openList(built.sql, built.params);
        QCOMPARE(list.rowCount(), 0);
        // Blanks count as an empty box. Taken literally they would match no warehouse and the
        // result would stay at 0 instead of going back to 2.
        f.inWarehouseId = "  "; // a box emptied by hand adds no condition
        f.handler = "王前台";
        built = q.build("BHSQ", f);
        logic.openList(built.sql, built.params);
        QCOMPARE(list.rowCount(), 2);
        // An unknown mode gives an empty query instead of falling back to some default list.
        QVERIFY(q.build("nothing", f).isEmpty());
    }

    // Every analysis statement runs on both databases; purchase returns alone give
    // negative sums.
    void billQueryAnalyses()
    {
        // One bill of each kind on the same day: B1 is a purchase, B2 a purchase return and B3 a
        // draw by department D1. Their lines below hold 10, 3 and 4 of G1 at price 2.
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, CreateDate, isAudit, ProviderID, "
                  "ProviderName,"
                  " isProduce, DepartmentSN, LinkOperator) VALUES ('B1', 'CG', '2024-03-10', 'y', "
                  "'P1', '供应商', 'n',"
                  " '', ''), ('B2', 'CT', '2024-03-10', 'y', 'P1', '供应商', 'n', '', ''), ('B3', "
                  "'NL', '2024-03-10',"
                  " 'y', '', '', 'HRBM', 'D1', '张')");
        db().exec(
            "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, GoodsTypeID, "
            "RealNumber, Price,"
            " AgioRate, TaxRate) VALUES ('L1', 'B1', 'G1', '青岛啤酒', '0001000001', 10, 2, 1, 0),"
            " ('L2', 'B2', 'G1', '青岛啤酒', '0001000001', 3, 2, 1, 0), ('L3', 'B3', 'G1', "
            "'青岛啤酒',"
            " '0001000001', 4, 2, 1, 0)");
        BillQueryLogic q;
        BillQueryFilters f;
        f.startDate = f.endDate = "2024-03-10";
        // Looks at the first row only and gives "none" when there is no row, which keeps an empty
        // result apart from a sum of 0.
        auto firstNumber = [&](const BuiltQuery& b, const char* column) {
            QSqlQuery r = db().query(b.sql, b.params);
            return r.next() ? Money::fromVariant(r.value(QLatin1String(column))).toString(0)
                            : QString("none");
        };
        // 10 bought less 3 returned makes 7; the 4 drawn by the department do not count here.
        QCOMPARE(firstNumber(q.build("GoodsByGoods", f), "RealNumber"), QString("7"));
        f.kindChoice = "采购退货";
        // Returns alone are summed with a minus sign: -(3 x 2) = -6.
        QCOMPARE(firstNumber(q.build("GoodsByProvider", f), "BillMoney"), QString("-6"));
        f.kindChoice.clear();
        f.goodsTypeId = "0001";
        // The type filter works on the beginning of the id: "0001" also takes in 0001000001. The
        // first row is the purchase, 10 x 2 = 20, while "0002" below matches no line.
        QCOMPARE(firstNumber(q.build("GoodsDetailByGoods", f), "GoodsMoney"), QString("20"));
        f.goodsTypeId = "0002";
        QCOMPARE(firstNumber(q.build("GoodsDetailByProvider", f), "GoodsMoney"), QString("none"));
        f.goodsTypeId.clear();
        QCOMPARE(firstNumber(q.build("GoodsByClient", f), "RealNumber"), QString("none"));
        QCOMPARE(firstNumber(q.build("GoodsDetailByClient", f), "RealNumber"), QString("none"));
        QCOMPARE(firstNumber(q.build("DrawByDeptment", f), "RealNumber"), QString("4"));
        f.linkOperator = "张";
        QCOMPARE(firstNumber(q.build("DrawByPerson", f), "RealNumber"), QString("4"));
        // linkOperator is still set from the draw query, yet B1, whose LinkOperator is empty, is
        // found: the purchase list does not filter by it.
        const BuiltQuery bills = q.build("CG", f);
        QSqlQuery cg = db().query(bills.sql, bills.params);
        QVERIFY(cg.next());
        QCOMPARE(cg.value("BillID").toString(), QString("B1"));
        QVERIFY(!cg.next());
        // This build comes first because the caption, the opening query and the stocktake query
        // checked next are read from q afterwards.
        QCOMPARE(firstNumber(q.build("GoodsByStockpile", f), "InNumber"), QString("none"));
        QCOMPARE(q.warehouseCaption, QString("所有仓库"));
        QCOMPARE(firstNumber(q.openingQuery, "RealNumber"), QString("none"));
        QCOMPARE(firstNumber(q.stocktakeQuery, "RealNumber"), QString("none"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included here, after
// the class definition.
KORVANE_TEST_CLASS(TstBarStock)
#include "tst_barstock.moc"
