/*
 * Drives the bill editor frame from the first line through totals, saving and auditing to
 * deletion, using two small subclasses of TFrmCK_BillDetail: a purchase that adds to stock and a
 * consumption that takes from it. A test logs in an operator with the rights it needs, builds the
 * window and calls start(), which runs FormShow() without putting the window on screen. Line and
 * header edits stay pending in qryDetail and qryHead until something posts them, so results are
 * read both there and from the tables by SQL. Dialog handlers and prompt answers are set up before
 * the action that asks for them.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/BillEditor.h"
#include "ui/DbGrid.h"
#include "ui/GoodsPickers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;
using warehouse::BillKind;

// QFETCH declares a local variable; this form is an expression and can stand inside a call. The
// name is turned into text, so the bare column name is passed, and the column must have been added
// as QString.
#define QTEST_FETCH_STRING(name)                                                                   \
    (*static_cast<QString*>(QTest::qData(#name, qMetaTypeId<QString>())))

namespace {

// Copies the registered definition, so the purchase tests follow the real kind and not one made up
// here.
BillKind purchaseKind()
{
    return *warehouse::billKind(QStringLiteral("CG"));
}

// The code and the serial code differ on purpose: bills are numbered with BS, as in BS2403100001,
// while the stock log carries XH. Right 107 is the one the audit test logs in with.
BillKind consumptionKind()
{
    BillKind k;
    k.code = QStringLiteral("XH");
    k.serialCode = QStringLiteral("BS");
    k.memo = QStringLiteral("消耗单");
    k.caption = QStringLiteral("消耗单");
    k.auditRight = 107;
    k.posting = BillKind::Posting::Out;
    k.checkCode = QStringLiteral("XH");
    return k;
}

// A purchase-like bill over the frame: warehouse, provider, clerk and amounts.
class TestPurchaseBill : public TFrmCK_BillDetail {
public:
    // With no factory given, the frame provides the logic object itself.
    TestPurchaseBill(AppContext& ctx, const LogicFactory& make = {})
        : TFrmCK_BillDetail(ctx, purchaseKind(), nullptr, make)
    {
        addWarehouseField(QStringLiteral("进货仓"));
        addProviderField(QStringLiteral("供应商"));
        addClerkField();
        addAmountFields();
        addHeaderMoney(QStringLiteral("已付金额"), QStringLiteral("CheckOutMoney"),
                       QStringLiteral("EdtCheckOutMoney"));
    }
    // Runs the opening step alone. As the window is then never shown, tests ask isHidden(), which
    // tells whether a control was hidden explicitly; isVisible() would be false for every control.
    void start() { FormShow(); }
};

// An out-going bill that checks the warehouse's stock and marks its department kind.
class ConsumptionLogic : public warehouse::BillEditorLogic {
public:
    using BillEditorLogic::BillEditorLogic;
    // Set by a test to make the next audit fail part way; it stays set until the test clears it.
    bool failAudit = false;

protected:
    void fillNewHeader() override { header().setValue(QStringLiteral("isProduce"), "CPBM"); }
    // Called during the audit. Throwing here stands for a connection lost in the middle, after
    // which stock, log and audit flag must all be as before.
    void auditExtras() override
    {
        if (failAudit)
            throw DbError(QStringLiteral("lost connection"));
    }
};

class TestConsumptionBill : public TFrmCK_BillDetail {
public:
    // The factory hands the frame's own head and line datasets to the logic, so the form and its
    // logic work on the same rows.
    explicit TestConsumptionBill(AppContext& ctx)
        : TFrmCK_BillDetail(ctx, consumptionKind(), nullptr,
                            [](AppContext& c, const BillKind& k, Dataset& h, Dataset& l) {
                                return std::make_unique<ConsumptionLogic>(c, k, h, l);
                            })
    {
        addWarehouseField(QStringLiteral("仓库"));
        // The extra column goes in at index 3 and pushes the quantity to 4, the positions whose
        // headings the stock test reads. The default list is a copy, so it has to be set back to
        // take effect.
        QList<GridColumn> columns = defaultLineColumns();
        columns.insert(3, {QStringLiteral("LinkNumber"), QStringLiteral("批准数量"),
                           GridColumn::Money, true, 2});
        setLineColumns(columns);
    }
    // The cast holds because the constructor's factory makes no other kind of logic.
    ConsumptionLogic& own() { return static_cast<ConsumptionLogic&>(logic()); }
    void start() { FormShow(); }
};

} // namespace

// The bill editor frame over a purchase-like and an out-going test bill.
class TstBillFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Number of the first company, read in init(); every generated bill number starts with it.
    QString hotel;
    Db& db() { return app->branch(); }
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p));
    }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    static Money m(const char* text) { return Money::fromString(QString::fromLatin1(text)); }
    // Has to run before a window is built, since the new bill takes its operator and auditor names
    // from the login.
    void login(const QList<int>& rights)
    {
        app->loginAs(app->addOperator("0101", QStringLiteral("王会计"), "pw", rights));
    }
    // Sets number and name together, so that an empty number never keeps an old name. The change
    // is left pending; edit() is called only when the head is not being edited yet, as a newly
    // added bill already is.
    void place(Dataset& head, const QString& warehouse = "W1", const QString& provider = "P1")
    {
        if (!head.isEditing())
            head.edit();
        head.setValue("WarehouseID", warehouse);
        head.setValue("WarehouseName", warehouse.isEmpty() ? QString() : QStringLiteral("总仓"));
        head.setValue("ProviderID", provider);
        head.setValue("ProviderName", provider.isEmpty() ? QString() : QStringLiteral("鲜达"));
    }

    // A purchase bill shown for an operator with the rights, its places set and the goods
    // added as lines.
    std::unique_ptr<TestPurchaseBill> purchase(const QList<int>& rights,
                                               const QStringList& goods = {})
    {
        // The window comes after the login. A refused line is reported by a null pointer, because
        // QVERIFY returns without a value and cannot be used in a function that returns one;
        // callers verify the pointer instead.
        login(rights);
        auto w = std::make_unique<TestPurchaseBill>(app->ctx());
        w->start();
        place(w->qryHead);
        for (const QString& g : goods)
            if (!w->AddBillGoodsLine(g))
                return nullptr;
        return w;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        // The database may already hold companies; one is added only when there is none, and the
        // lowest number is then used.
        if (count("SELECT COUNT(*) FROM HR_Corp") == 0)
            db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '总店')");
        hotel = db().scalar("SELECT HotelID FROM HR_Corp ORDER BY HotelID LIMIT 1").toString();
        // The figures after the units are the ratio of stock units to a box, the last purchase
        // price, the average price and the cost. G1 has all of them, G2 has ratio 0, and G3 has
        // only the cost. The codes pj and pjb share a beginning, so typing pj finds two goods.
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, pinyinma, UnitID, InUnitID, InToKcBL,"
                  " NowBuyPrice, NowAvgPrice, ChengBen) VALUES"
                  " ('G1', '啤酒', 'pj', '瓶', '箱', 6, 2, 1.5, 1),"
                  " ('G2', '啤酒杯', 'pjb', '个', '个', 0, 3, 0, 0),"
                  " ('G3', '可乐', 'kl', '瓶', '箱', 12, 0, 0, 2)");
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, pinyinma, isStop) VALUES"
                  " ('G9', '停用酒', 'tyj', 'y')");
        // Only G1 has stock, 10 in W1; the audit tests count up and down from there.
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                  " VALUES ('G1', 'W1', 10)");
        // Only the first is marked as a buyer or seller, so the clerk box offers one name.
        db().exec("INSERT INTO HR_Employe (EmployeSN, EmployeName, isSaler) VALUES"
                  " ('E1', '李采购', 'y'), ('E2', '张厨师', 'n')");
    }
    void cleanup() { app.reset(); }

    void newBillHeader()
    {
        login({});
        QString first;
        {
            TestPurchaseBill w(app->ctx());
            w.start();
            first = w.qryHead.text("BillID");
            // The number is made of the company, the kind's serial code, the day as yyMMdd and a
            // four-digit counter: CG, 240310, 0001.
            QCOMPARE(first, hotel + "CG2403100001");
            QCOMPARE(w.qryHead.text("Operator"), QStringLiteral("王会计"));
            QCOMPARE(w.qryHead.text("Auditor"), QStringLiteral("王会计"));
            QCOMPARE(w.qryHead.text("InvoiceType"), QStringLiteral("收据"));
            QCOMPARE(w.qryHead.text("BillMemo"), QStringLiteral("采购单"));
            QCOMPARE(w.qryHead.text("LimitDate"), QString("2024-03-10"));
            QCOMPARE(w.EdtBillID->text(), first);
            QCOMPARE(w.CbBzOperator->count(), 2); // empty choice and the one clerk
            QVERIFY(w.qryDetail.isOpen() && w.qryDetail.isEmpty());
            w.BtnExitClick();
        }
        // Closed at once: no row, but the number is used up.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange"), 0);
        // The first window is gone by now, as its block has ended, and the counter still moves on
        // to 0002.
        TestPurchaseBill again(app->ctx());
        again.start();
        QCOMPARE(again.qryHead.text("BillID"), hotel + "CG2403100002");
    }

    void proposedLine_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("priceList");
        QTest::addColumn<QString>("inUnit");
        QTest::addColumn<QString>("inPrice");
        QTest::addColumn<QString>("real");
        QTest::addColumn<QString>("price");
        // 2 a bottle times 6 bottles gives 12 a box. One box is proposed, so 6 bottles go to stock
        // at 12 / 6 = 2.
        QTest::newRow("last purchase price") << "G1" << false << "箱"
                                             << "12"
                                             << "6"
                                             << "2";
        // Stock-unit prices (the goods' and the list's) become box prices by the ratio.
        QTest::newRow("cost when no price") << "G3" << false << "箱"
                                            << "24"
                                            << "12"
                                            << "2";
        // The list's 30 is a bottle price: 30 times 6 is 180 a box.
        QTest::newRow("provider's list") << "G1" << true << "箱"
                                         << "180"
                                         << "6"
                                         << "30";
        // With no ratio the purchase price 3 is taken as it is. The stock quantity is 1 times 0,
        // and the stock price is set to 0 instead of being divided by it.
        QTest::newRow("ratio 0 posts nothing") << "G2" << false << "个"
                                               << "3"
                                               << "0"
                                               << "0";
    }
    void proposedLine()
    {
        QFETCH(QString, goods);
        QFETCH(bool, priceList);
        login({});
        // PL1 covers the test's day and is switched on or off by its stop flag. PL0 ended in
        // February; its price of 99 would show up if an expired list were used.
        db().exec("INSERT INTO CK_ProviderPrice (BillID, ProviderID, StartDate, EndDate, isStop)"
                  " VALUES ('PL1', 'P1', '2024-03-01', '2024-03-31', :s),"
                  " ('PL0', 'P1', '2024-01-01', '2024-02-01', 'n')",
                  {{"s", priceList ? "n" : "y"}});
        // The list states another unit than the goods, yet the line is expected to keep the goods'
        // own box unit.
        db().exec("INSERT INTO CK_ProviderPriceDetail (BillID, GoodsID, InUnitID, InPrice) VALUES"
                  " ('PL1', :g, '件', 30), ('PL0', :g, '件', 99)",
                  {{"g", goods}});
        TestPurchaseBill w(app->ctx());
        w.start();
        place(w.qryHead);
        QVERIFY(w.AddBillGoodsLine(goods));
        Dataset& l = w.qryDetail;
        QCOMPARE(l.text("InUnitID"), QTEST_FETCH_STRING(inUnit));
        QCOMPARE(l.money("InPrice"), Money::fromString(QTEST_FETCH_STRING(inPrice)));
        // The proposed quantity is one box, so the line's amount equals its box price.
        QCOMPARE(l.money("InRealNumber"), m("1"));
        QCOMPARE(l.money("RealNumber"), Money::fromString(QTEST_FETCH_STRING(real)));
        QCOMPARE(l.money("Price"), Money::fromString(QTEST_FETCH_STRING(price)));
        QCOMPARE(l.money("SumMoney"), Money::fromString(QTEST_FETCH_STRING(inPrice)));
        QCOMPARE(l.text("BillMemo"), QStringLiteral("采购单"));
        QCOMPARE(l.text("OpLsh").size(), 32);
        // The header was stored with its first line, totals and all.
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange WHERE BillID = :b",
                       {{"b", w.qryHead.text("BillID")}}),
                 Money::fromString(QTEST_FETCH_STRING(inPrice)));
    }

    void quickEntryAndTotals()
    {
        auto bill = purchase({});
        QVERIFY(bill);
        TestPurchaseBill& w = *bill;
        // Typed in capitals while the goods are stored with small letters: the search ignores
        // case. No handler is set yet, so the picker closes without a choice and nothing is added.
        w.EdtGoodsText->setText("PJ");
        QTest::keyClick(w.EdtGoodsText, Qt::Key_Return);
        // "pj" names two goods: the list picker chooses one.
        QCOMPARE(app->dialogs.shown, QStringList{"TFrmCK_GoodsChoiceByPinYingMa"});
        QVERIFY(w.qryDetail.isEmpty());
        app->dialogs.on("TFrmCK_GoodsChoiceByPinYingMa", [](QDialog& d) {
            static_cast<TFrmCK_GoodsChoiceByPinYingMa&>(d).GoodsID = "G1";
            return int(QDialog::Accepted);
        });
        w.EdtGoodsText->setText("pj");
        QTest::keyClick(w.EdtGoodsText, Qt::Key_Return);
        QCOMPARE(w.qryDetail.rowCount(), 1);
        QVERIFY(w.EdtGoodsText->text().isEmpty());
        QCOMPARE(w.EdtQuantity->text(), QString("1"));
        // Return in the quantity or price box changes the current line without posting it.
        w.EdtQuantity->setText("3");
        QTest::keyClick(w.EdtQuantity, Qt::Key_Return);
        w.EdtPrice->setText("10");
        QTest::keyClick(w.EdtPrice, Qt::Key_Return);
        // Pending until totals run.
        QVERIFY(w.qryDetail.isEditing());
        // Still the amount of the line as it was added, one box at 12.
        QCOMPARE(w.qryHead.money("SumMoney"), m("12"));
        QTest::keyClick(w.DBGridGoods, Qt::Key_F3);
        // 3 boxes at 10 make 30. In stock units that is 3 times 6 = 18 bottles, and 30 / 18 is
        // kept to four places as 1.6667.
        QCOMPARE(w.qryDetail.money("SumMoney"), m("30"));
        QCOMPARE(w.qryDetail.money("RealNumber"), m("18"));
        QCOMPARE(w.qryDetail.money("Price"), m("1.6667"));
        QCOMPARE(w.qryHead.money("SumMoney"), m("30"));
        QCOMPARE(w.EdtSumMoney->text(), QString("30.00"));
        // A single hit is added without the picker; a stopped goods is not found.
        app->dialogs.shown.clear();
        w.EdtGoodsText->setText("kl");
        QTest::keyClick(w.EdtGoodsText, Qt::Key_Return);
        w.EdtGoodsText->setText("tyj");
        QTest::keyClick(w.EdtGoodsText, Qt::Key_Return);
        QCOMPARE(w.qryDetail.rowCount(), 2);
        QVERIFY(app->dialogs.shown.isEmpty());
        // The flat discount comes off the amount.
        w.EdtCashMoney->setText("5");
        QTest::keyClick(w.EdtCashMoney, Qt::Key_Return);
        // 30 for G1 plus 24 for one box of G3 is 54, less the discount of 5.
        QCOMPARE(w.qryHead.money("SumMoney"), m("49"));
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), m("49"));
        // The amount in words is stored along with the figure and has to follow each change of it.
        QCOMPARE(db().scalar("SELECT SumMoneyStr FROM CK_GoodsChange").toString(),
                 QStringLiteral("肆拾玖元零角零分"));
    }

    void gridEditPostsWithRules()
    {
        auto bill = purchase({}, {"G1", "G3"});
        QVERIFY(bill);
        TestPurchaseBill& w = *bill;
        DatasetModel* model = w.DBGridGoods->datasetModel();
        // The row is made current before it is edited, since moving away from the current row is
        // what posts the edit.
        w.DBGridGoods->setCurrentIndex(model->index(0, 3));
        QVERIFY(model->setData(model->index(0, 3), "2", Qt::EditRole)); // 进货数量
        // Moving off the row posts it with the line rules and the totals.
        w.DBGridGoods->setCurrentIndex(model->index(1, 3));
        // 2 boxes of 6 bottles; at 12 a box the line comes to 24, and with the 24 of G3 the bill
        // to 48.
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsChangeDetail WHERE GoodsID = 'G1'"),
                 m("12"));
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChangeDetail WHERE GoodsID = 'G1'"), m("24"));
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), m("48"));
    }

    // A quantity at a price of 300 whose money the books cannot hold, typed in the box or
    // in the grid: the range message, and the stored line keeps what it had.
    void quantityBeyondRange_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("box, beyond any amount") << false << "922337203685477";
        // This quantity is refused for its product: 333333333334 times 300 is 100000000000200, an
        // amount past the range although the quantity alone is smaller than in the other case.
        QTest::newRow("box, its money beyond") << false << "333333333334";
        QTest::newRow("grid, beyond any amount") << true << "922337203685477";
        QTest::newRow("grid, its money beyond") << true << "333333333334";
    }
    void quantityBeyondRange()
    {
        QFETCH(bool, grid);
        QFETCH(QString, quantity);
        auto bill = purchase({}, {"G1", "G3"});
        QVERIFY(bill);
        TestPurchaseBill& w = *bill;
        DatasetModel* model = w.DBGridGoods->datasetModel();
        w.DBGridGoods->setCurrentIndex(model->index(0, 3));
        w.EdtPrice->setText("300");
        QTest::keyClick(w.EdtPrice, Qt::Key_Return);
        // Leaving the row stores the price of 300 first, so there is a known good line to fall
        // back on when the quantity is refused.
        w.DBGridGoods->setCurrentIndex(model->index(1, 3));
        const QString line = "SELECT SumMoney FROM CK_GoodsChangeDetail WHERE GoodsID = 'G1'";
        QCOMPARE(money(line), m("300"));
        const Money head = money("SELECT SumMoney FROM CK_GoodsChange");
        w.DBGridGoods->setCurrentIndex(model->index(0, 3));
        if (grid) {
            // In the grid the move to another row posts the edit. In the box, Return leaves it
            // pending and F3 posts it, so both ways end in the same checks.
            model->setData(model->index(0, 3), quantity, Qt::EditRole);
            w.DBGridGoods->setCurrentIndex(model->index(1, 3));
        } else {
            w.EdtQuantity->setText(quantity);
            QTest::keyClick(w.EdtQuantity, Qt::Key_Return);
            QTest::keyClick(w.DBGridGoods, Qt::Key_F3);
        }
        QCOMPARE(app->prompt.last(), MoneyOutOfRange::text());
        QCOMPARE(money(line), m("300"));
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), head);
        // No line may have kept the quantity either. ABS also catches one that overflowed into a
        // negative number.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail WHERE ABS(InRealNumber) > 1000"), 0);
    }

    // Removing the only discounted, taxed line leaves totals of the remaining line alone,
    // at once and in every header column.
    void removeLineRecomputesEveryTotal()
    {
        auto bill = purchase({}, {"G1", "G3"});
        QVERIFY(bill);
        TestPurchaseBill& w = *bill;
        // The line added last is the current one, so G3 gets the discount and tax and is the line
        // that F2 removes.
        QCOMPARE(w.qryDetail.text("GoodsID"), QString("G3"));
        w.qryDetail.edit();
        w.qryDetail.setValue("AgioRate", "0.9");
        w.qryDetail.setValue("TaxRate", "0.1");
        w.logic().postLine();
        // Makes sure there was tax to begin with; otherwise the zero expected after the removal
        // would prove nothing.
        QVERIFY(!money("SELECT TaxMoney FROM CK_GoodsChange").isZero());
        QTest::keyClick(w.EdtGoodsText, Qt::Key_F2);
        QCOMPARE(w.qryDetail.rowCount(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail"), 1);
        // The remaining line has no discount or tax, so the bill's amount and its goods money must
        // both equal it.
        const Money kept = money("SELECT SumMoney FROM CK_GoodsChangeDetail");
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), kept);
        QCOMPARE(money("SELECT GoodsMoney FROM CK_GoodsChange"), kept);
        QCOMPARE(money("SELECT AgioMoney FROM CK_GoodsChange"), Money());
        QCOMPARE(money("SELECT TaxMoney FROM CK_GoodsChange"), Money());
        QCOMPARE(w.qryHead.money("GoodsMoney"), kept);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("pick without provider") << "W1"
                                               << ""
                                               << "" << int(Qt::Key_F1) << "请先选择供应商!";
        QTest::newRow("pick without warehouse") << ""
                                                << "P1"
                                                << "" << int(Qt::Key_F1) << "请先选择进货仓!";
        // Warehouse and provider are both empty here, and the provider is asked for first. Quick
        // entry with both empty asks for the warehouse.
        QTest::newRow("save without provider") << ""
                                               << ""
                                               << "" << int(Qt::Key_F6) << "请选择供应商!";
        QTest::newRow("save without warehouse") << ""
                                                << "P1"
                                                << "" << int(Qt::Key_F6) << "请选择进货仓!";
        // An amount paid needs a way of payment; the other rows leave the amount empty and so do
        // not meet this check.
        QTest::newRow("paid without kind") << "W1"
                                           << "P1"
                                           << "5" << int(Qt::Key_F6) << "请选择付款方式!";
        QTest::newRow("quick entry without warehouse")
            << ""
            << ""
            << "" << int(Qt::Key_Return) << "请选择进货仓!";
        QTest::newRow("new while editing") << "W1"
                                           << "P1"
                                           << "" << int(Qt::Key_F4) << "请先保存,再新增!";
    }
    void refusals()
    {
        QFETCH(QString, paid);
        QFETCH(int, key);
        // With the audit right F6 would go on to ask about changing the stock. The refusal has to
        // come before that question, which the count of unexpected questions checks.
        login({106});
        TestPurchaseBill w(app->ctx());
        w.start();
        const QString bill = w.qryHead.text("BillID");
        place(w.qryHead, QTEST_FETCH_STRING(warehouse), QTEST_FETCH_STRING(provider));
        w.qryHead.setValue("CheckOutMoney", paid);
        // This code finds exactly one goods, so Return would add a line at once if the missing
        // warehouse did not stop it.
        w.EdtGoodsText->setText("kl");
        QTest::keyClick(w.EdtGoodsText, Qt::Key(key));
        QCOMPARE(app->prompt.last(), QTEST_FETCH_STRING(message));
        QVERIFY(app->dialogs.shown.isEmpty());
        QCOMPARE(app->prompt.unexpectedQuestions, 0);
        // F4 must not have moved on to a new bill either.
        QCOMPARE(w.qryHead.text("BillID"), bill);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange WHERE isAudit = 'y'"), 0);
        // A goods that is not there adds nothing.
        QVERIFY(!w.AddBillGoodsLine("NONE"));
        QCOMPARE(app->prompt.last(), QStringLiteral("该货品不存在!"));
    }

    void saveWithoutAuditRight()
    {
        auto bill = purchase({});
        QVERIFY(bill);
        TestPurchaseBill& w = *bill;
        w.EdtMemo->setText(QStringLiteral("月初进货"));
        // Without the audit right the button is hidden and F6 only saves: one message, no
        // question, and the bill stays open for editing. A bill without lines can be saved this
        // way.
        QVERIFY(w.BtnAudit->isHidden());
        QTest::keyClick(w.EdtMemo, Qt::Key_F6);
        QCOMPARE(app->prompt.texts(), QStringList{"保存成功!"});
        QCOMPARE(db().scalar("SELECT memo FROM CK_GoodsChange").toString(),
                 QStringLiteral("月初进货"));
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange").toString(), QString("n"));
        QVERIFY(!w.BtnAddGoods->isHidden());
        QVERIFY(w.ImgAudited->isHidden());
    }

    void audit_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("stock");
        // 2 boxes of 6 bottles on top of the 10 in stock.
        QTest::newRow("confirmed") << true << "22";
        QTest::newRow("declined") << false << "10";
    }
    void audit()
    {
        QFETCH(bool, yes);
        login({106});
        TestPurchaseBill w(app->ctx());
        w.resize(1100, 680);
        w.show(); // shown for real, so the screenshot below shows this very bill
        QVERIFY(!w.BtnAudit->isHidden());
        place(w.qryHead);
        QVERIFY(w.AddBillGoodsLine("G1"));
        w.qryDetail.edit();
        // Left unposted on purpose: the audit has to store the pending edit itself, before it
        // works out the stock.
        w.qryDetail.setValue("InRealNumber", "2");
        app->prompt.answer(yes);
        w.BtnAudit->click();
        QCOMPARE(app->prompt.entries.first().text, QStringLiteral("马上修改对应仓库的货品库存吗?"));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'G1'"),
                 Money::fromString(QTEST_FETCH_STRING(stock)));
        // The pending line edit was saved either way.
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), m("24"));
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange").toString(),
                 QString(yes ? "y" : "n"));
        if (!yes) {
            QCOMPARE(app->prompt.entries.size(), 1);
            return;
        }
        QCOMPARE(app->prompt.last(), QStringLiteral("审核成功!"));
        // The line was added without a company by the test; after the audit it carries the bill's
        // company.
        QCOMPARE(db().scalar("SELECT HotelID FROM CK_GoodsChangeDetail").toString(), hotel);
        // The last purchase price is kept per stock unit: 12 a box over 6 bottles is 2.
        QCOMPARE(money("SELECT NowBuyPrice FROM CK_Goods WHERE GoodsID = 'G1'"), m("2"));
        // Read-only on screen until the operator moves on.
        QVERIFY(w.BtnAddGoods->isHidden());
        QVERIFY(w.GrpQuickEntry->isHidden());
        QVERIFY(!w.BtnSaveBill->isEnabled());
        QVERIFY(!w.PanelHead->isEnabled());
        QVERIFY(!w.ImgAudited->isHidden());
        QVERIFY(w.ImgOpen->isHidden());
        QCOMPARE(w.DBGridGoods->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(test::saveScreenshot(&w, "warehouse-billframe-audited"));
        QVERIFY(!w.BtnDelete->isEnabled());
        // The handler is called directly because a click on a disabled button does nothing; it
        // must refuse an audited bill by itself.
        w.BtnDeleteClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("单据为执行状态，不能删除!"));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange"), 1);
        // F4 starts the next bill.
        QTest::keyClick(w.DBGridGoods, Qt::Key_F4);
        QCOMPARE(w.qryHead.text("BillID"), hotel + "CG2403100002");
        QVERIFY(!w.BtnAddGoods->isHidden());
    }

    void stockCheckAndFailedAudit()
    {
        login({107});
        TestConsumptionBill w(app->ctx());
        w.start();
        QCOMPARE(w.qryHead.text("isProduce"), QString("CPBM"));
        QCOMPARE(w.qryHead.text("BillID"), hotel + "BS2403100001");
        place(w.qryHead, "W1", "");
        QVERIFY(w.AddBillGoodsLine("G1"));
        // An out-going bill counts in stock units, so the ratio is 1 although G1 comes 6 to a box.
        // Its price is the average, 1.5, and not the last purchase price.
        QCOMPARE(w.qryDetail.money("InToKcBL"), m("1"));
        QAbstractItemModel* grid = w.DBGridGoods->model();
        QCOMPARE(grid->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("批准数量"));
        QCOMPARE(grid->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("数量"));
        QCOMPARE(w.qryDetail.money("Price"), m("1.5"));
        // One more than the 10 in stock, so the audit is refused with the real quantity named and
        // the stock left alone.
        QVERIFY(w.logic().setLineQuantity("11"));
        app->prompt.answer(true);
        QTest::keyClick(w.EdtGoodsText, Qt::Key_F6);
        QCOMPARE(app->prompt.last(), QStringLiteral("啤酒的实际库存数为:10\r"));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse"), m("10"));

        // A failure inside the audit leaves nothing changed, and the bill open.
        w.qryDetail.edit();
        w.qryDetail.setValue("RealNumber", "4");
        w.own().failAudit = true;
        app->prompt.answer(true);
        QTest::keyClick(w.EdtGoodsText, Qt::Key_F6);
        QCOMPARE(app->prompt.last(), QStringLiteral("审核失败!"));
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse"), m("10"));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeLog"), 0);
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange").toString(), QString("n"));
        // The head in memory has to go back to n as well as the table, or the form would treat the
        // bill as audited and lock it.
        QCOMPARE(w.qryHead.text("isAudit"), QString("n"));
        QVERIFY(!w.BtnAddGoods->isHidden());

        // Audited again once the fault is gone.
        w.own().failAudit = false;
        // Each audit attempt gets its own answer, given before the key is pressed.
        app->prompt.answer(true);
        QTest::keyClick(w.EdtGoodsText, Qt::Key_F6);
        QCOMPARE(app->prompt.last(), QStringLiteral("审核成功!"));
        // 10 less the 4 still on the line from the failed attempt. The log row is filed under XH
        // although the bill's number says BS.
        QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse"), m("6"));
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE BillType = 'XH'"), m("4"));
    }

    void openBillsAndMoving()
    {
        login({});
        for (const char* id : {"B1", "B2", "B3"})
            db().exec(
                "INSERT INTO CK_GoodsChange (BillID, BillType, HotelID, isAudit, WarehouseName)"
                " VALUES (:b, 'CG', :h, :a, 'W')",
                {{"b", id}, {"h", hotel}, {"a", QString(id) == "B3" ? "y" : "n"}});
        // A bill of another company, which must not appear among the bills to move through.
        db().exec(
            "INSERT INTO CK_GoodsChange (BillID, BillType, HotelID) VALUES ('X1', 'CG', 'ZZ')");
        // L2 is stored before L1 and G3 is expected first, so the lines do not come in key order
        // or goods order.
        db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID) VALUES"
                  " ('L2', 'B2', 'G3'), ('L1', 'B2', 'G1')");
        {
            TestPurchaseBill w(app->ctx());
            // Set before start(), as the opening step decides which bill to show.
            w.ShowBillID = "B2";
            w.start();
            // B1 and B2: the audited B3 and the other company's X1 are left out.
            QCOMPARE(w.qryHead.rowCount(), 2);
            QCOMPARE(w.qryHead.text("BillID"), QString("B2"));
            QCOMPARE(w.qryDetail.valueAt(0, "GoodsID").toString(), QString("G3"));
            // At the last bill, moving on stays where it is; the same holds for moving back from
            // the first.
            w.BtnNext->click();
            QCOMPARE(w.qryHead.text("BillID"), QString("B2"));
            w.BtnPrior->click();
            QCOMPARE(w.qryHead.text("BillID"), QString("B1"));
            // B1 has no lines, so this shows that the lines are read anew for each bill and those
            // of B2 do not linger.
            QVERIFY(w.qryDetail.isEmpty());
            w.BtnPrior->click();
            QCOMPARE(w.qryHead.text("BillID"), QString("B1"));
        }
        // A bill audited meanwhile: the first open bill shows instead.
        TestPurchaseBill w(app->ctx());
        w.ShowBillID = "B3";
        w.start();
        QCOMPARE(w.qryHead.text("BillID"), QString("B1"));
    }

    // A header edit left pending when the next bill is asked for is written through the
    // editor's checks: a bill another station audited meanwhile is refused in words the
    // operator reads, and keeps what was audited.
    void moveAfterAnotherStationAudited()
    {
        login({});
        for (const char* id : {"B1", "B2"})
            db().exec(
                "INSERT INTO CK_GoodsChange (BillID, BillType, HotelID, isAudit, WarehouseName)"
                " VALUES (:b, 'CG', :h, 'n', 'W')",
                {{"b", id}, {"h", hotel}});
        TestPurchaseBill w(app->ctx());
        w.ShowBillID = "B1";
        w.start();
        w.qryHead.edit();
        w.qryHead.setValue("WarehouseName", QStringLiteral("改过的仓"));
        // Plain SQL behind the editor's back plays the other station; the head in memory still
        // says the bill is open.
        db().exec("UPDATE CK_GoodsChange SET isAudit = 'y' WHERE BillID = 'B1'");
        app->prompt.clear();
        w.BtnNext->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("该单据已被其他站点审核,请刷新!"));
        QCOMPARE(db().scalar("SELECT WarehouseName FROM CK_GoodsChange WHERE BillID = 'B1'")
                     .toString(),
                 QString("W"));
    }

    void deleteAndPrint()
    {
        auto bill = purchase({}, {"G1"});
        QVERIFY(bill);
        TestPurchaseBill& w = *bill;
        int printed = 0;
        app->dialogs.on("TFrmRpt_PubReport", [&](QDialog&) {
            ++printed;
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w.EdtGoodsText, Qt::Key_F7);
        QCOMPARE(printed, 1);
        // Declining leaves the bill and its line in place. The key and the button lead to the same
        // question.
        app->prompt.answer(false);
        QTest::keyClick(w.EdtGoodsText, Qt::Key_F5);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail"), 1);
        app->prompt.answer(true);
        w.btnDel->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("要删除该单据吗?"));
        // The lines go together with the head, so no orphans are left.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange"), 0);
        QVERIFY(!w.isVisible());
    }

    void openerTestsTheOpenRight_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("with the right") << true;
        QTest::newRow("without") << false;
    }
    void openerTestsTheOpenRight()
    {
        QFETCH(bool, allowed);
        // 103 is the right to open this kind of bill; auditing is tested with 106.
        login(allowed ? QList<int>{103} : QList<int>{});
        TFrmPub_UntLogoForm opener(app->ctx());
        TestPurchaseBill w(app->ctx());
        QString shownBill;
        // TestPurchaseBill has no Q_OBJECT of its own, so its meta-object is that of
        // TFrmCK_BillDetail, the name used here.
        app->dialogs.on("TFrmCK_BillDetail", [&](QDialog&) {
            shownBill = w.ShowBillID;
            return int(QDialog::Accepted);
        });
        QCOMPARE(ShowBillEditor(opener, w, "B7"), allowed);
        QCOMPARE(shownBill, QString(allowed ? "B7" : ""));
        QCOMPARE(app->prompt.last(),
                 allowed ? QString() : QStringLiteral("没有权限,请与系统管理员联系!"));
    }

    // "F5 删除" on a bill added and never saved drops it and closes the editor: there is
    // no row another station could have changed.
    void deleteUnsavedBill()
    {
        auto w = purchase({});
        QVERIFY(w);
        // Shown for real, because isVisible() would be false from the start on a window never
        // shown and the check after the deletion would mean nothing.
        w->show();
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange"), 0);
        app->prompt.clear();
        app->prompt.answer(true);
        QTest::keyClick(w->EdtMemo, Qt::Key_F5);
        // Exactly one text: the question, with no message after it about a bill changed or
        // missing.
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("要删除该单据吗?")});
        QVERIFY(!w->isVisible());
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange"), 0);
    }

    void pickerAndPriceFromAmount()
    {
        login({});
        TestPurchaseBill w(app->ctx());
        w.resize(1100, 680);
        w.start();
        place(w.qryHead);
        // Choosing nothing when the filter is wrong turns a mistake in the call into a missing
        // line, which the row count then shows.
        app->dialogs.on("TFrmCK_GoodsChoice", [](QDialog& d) {
            auto& p = static_cast<TFrmCK_GoodsChoice&>(d);
            // Every goods, not only those the bill's warehouse already holds: the bill
            // that first brings a goods in must be able to pick it.
            if (!p.InWarehouseID.isEmpty() || p.Mode != "0")
                return int(QDialog::Rejected);
            p.GoodsID = "G1";
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w.EdtMemo, Qt::Key_F1);
        QCOMPARE(w.qryDetail.rowCount(), 1);
        w.qryDetail.edit();
        // The quantity is still pending when the amount is typed, and the price has to be worked
        // out from this 4 and not from the stored 1.
        w.qryDetail.setValue("InRealNumber", "4");
        w.EdtSumMoney->setText("50");
        // A click on the amount's label works back from the typed total to the box price: 50 / 4 =
        // 12.5. It also posts the line, as the table is read right after.
        QTest::mouseClick(w.LblSumMoney, Qt::LeftButton);
        QCOMPARE(money("SELECT InPrice FROM CK_GoodsChangeDetail"), m("12.5"));
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), m("50"));
        QVERIFY(test::saveScreenshot(&w, "warehouse-billframe"));
    }
};

KORVANE_TEST_CLASS(TstBillFrame)
#include "tst_billframe.moc"
