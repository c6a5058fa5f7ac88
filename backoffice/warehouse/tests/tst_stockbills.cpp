/*
 * Drives the stock bill editors against a small database seeded afresh for each test row, from
 * filling the header and lines through saving to the audit that moves stock. A test opens an
 * editor window, fills the bill through its logic object or its widgets, queues the answer to the
 * audit question and clicks save. It then compares the prompt texts and the database rows with
 * worked figures. Dialogs are answered by handlers registered under their class name. Replies and
 * handlers must be in place before the click that needs them, because the question or dialog comes
 * up inside that click.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/PurchaseBills.h"
#include "backoffice/warehouse/RequestBills.h"
#include "backoffice/config/ItemChooser.h"
#include "backoffice/warehouse/StockBills.h"
#include "ui/GoodsPickers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace korvane;
using warehouse::StockBillLogic;

// Reads a column of the current data row without declaring a local, so it can stand inside a
// comparison. The argument becomes the column name and the column must hold a QString, since the
// stored pointer is cast to that type.
#define QTEST_FETCH_STRING(name)                                                                   \
    (*static_cast<QString*>(QTest::qData(#name, qMetaTypeId<QString>())))

namespace {

// The editor of a bill kind, FDSQ standing for its receipt.
std::unique_ptr<TFrmCK_BillDetail> editorOf(AppContext& ctx, const QString& code)
{
    // Branch transfers out (FDBR) and in (FDBC) share one editor, and an unlisted code falls
    // through to the receipt editor at the end. A new kind therefore needs its own test here, or
    // its rows would silently run against the receipt window.
    if (code == u"PD")
        return std::make_unique<TFrmCK_GoodsPdDetail>(ctx);
    if (code == u"NL")
        return std::make_unique<TFrmCK_GoodsNlDetail>(ctx);
    if (code == u"TL")
        return std::make_unique<TFrmCK_GoodsTlDetail>(ctx);
    if (code == u"DB")
        return std::make_unique<TFrmCK_GoodsDbDetail>(ctx);
    if (code == u"BS")
        return std::make_unique<TFrmCK_GoodsBsDetail>(ctx);
    if (code == u"XH")
        return std::make_unique<TFrmCK_GoodsXhDetail>(ctx);
    if (code == u"FDBR" || code == u"FDBC")
        return std::make_unique<TFrmCK_GoodsFdDbDetail>(ctx);
    if (code == u"TJ")
        return std::make_unique<TFrmCK_GoodsTjDetail>(ctx);
    if (code == u"BHSQ")
        return std::make_unique<TFrmCK_WaterGoodsRqAuditDetail>(ctx);
    if (code == u"CG")
        return std::make_unique<TFrmCK_GoodsCgDetail>(ctx);
    if (code == u"CT")
        return std::make_unique<TFrmCK_GoodsCtDetail>(ctx);
    return std::make_unique<TFrmCK_GoodsRqAuditDetail>(ctx);
}

// Builds the expected amount from decimal text, so a figure such as 2.5 or -3 never passes through
// floating point in the test.
Money m(const char* text)
{
    return Money::fromString(QString::fromLatin1(text));
}

} // namespace

// The stock bills' editors over a small venue: a main warehouse W1 holding 10 of G1, a
// bar warehouse W2 and the kitchen CP01 as a production department.
class TstStockBills : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    QString hotel;
    Db& db() { return app->branch(); }
    // Rounding to four places lets a sum or average computed by the database compare equal to the
    // short decimals the tests write.
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }
    // A goods without a stock row at the place reads as 0, so a missing row and a row of zero look
    // the same here. Several rows for one place would be added up.
    Money stock(const QString& place, const QString& goods = "G1")
    {
        return money("SELECT COALESCE(SUM(RealNumber), 0) FROM CK_GoodsStockByWarehouse"
                     " WHERE GoodsID = :g AND WarehouseID = :w",
                     {{"g", goods}, {"w", place}});
    }
    // The goods' overall quantity is stored on CK_Goods apart from the rows per place that stock()
    // sums. Comparing the two shows whether an audit kept them in step.
    Money total(const QString& goods = "G1")
    {
        return money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = :g", {{"g", goods}});
    }
    // The rights decide what the save button does: with the audit right of the kind it goes on to
    // the question and the audit, without it the click ends in a plain save.
    void login(const QList<int>& rights)
    {
        app->loginAs(app->addOperator("0101", QStringLiteral("王仓管"), "pw", rights));
    }
    // The cast is unchecked, so it may be used only with editors whose logic derives from
    // StockBillLogic. The purchase kinds CG and CT also come out of editorOf, but the tests that
    // open them do not come through here.
    static StockBillLogic& logicOf(TFrmCK_BillDetail& w)
    {
        return static_cast<StockBillLogic&>(w.logic());
    }
    // A bar's request as the front desk writes it: 5 of G1 asked for W2.
    void barRequest(const QString& id)
    {
        // Written straight to the tables, unaudited, because the request comes from outside the
        // editors. The line asks for 5 in RealNumber and leaves the approved quantity, LinkNumber,
        // at 0 for the audit to fill.
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, BillMemo, HotelID, CreateDate,"
                  " isAudit, InWarehouseID, InWarehouseName, ProviderID, ProviderName, Operator)"
                  " VALUES (:b, 'BHSQ', '补货单', :h, '2024-03-10', 'n', 'W2', '前台吧台',"
                  " 'POS1', '一号吧台', '李收银')",
                  {{"b", id}, {"h", hotel}});
        // The line key is the bill number with an L appended, unique as long as a bill gets one
        // line this way. HotelID is left out here, and kinds() later expects to find it filled.
        db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, UnitID,"
                  " RealNumber, LinkNumber, Price, AgioRate) VALUES (:k, :b, 'G1', '啤酒', '瓶',"
                  " 5, 0, 2, 1)",
                  {{"k", id + "L"}, {"b", id}});
    }
    // A saved head-office request of 1 G1; its BillID.
    QString headOfficeRequest()
    {
        // The window is local and gone on return, so whatever editor opens next has to find the
        // request in the database. An empty result means the goods line was refused, and the
        // callers check for that.
        TFrmCK_GoodsRqDetail w(app->ctx());
        w.show();
        if (!w.AddBillGoodsLine("G1"))
            return {};
        w.BtnSaveBillClick();
        return w.qryHead.text("BillID");
    }

private Q_SLOTS:
    // Runs before each data row as well as each plain test, so bill counters, stock and logins
    // start over and no row depends on an earlier one.
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        // The organisation is added only to an empty table. Its number is then read back rather
        // than assumed, because it prefixes the bill numbers and owns the warehouses below.
        if (db().scalar("SELECT COUNT(*) FROM HR_Corp").toInt() == 0)
            db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '总店')");
        hotel = db().scalar("SELECT HotelID FROM HR_Corp ORDER BY HotelID LIMIT 1").toString();
        db().exec("INSERT INTO CK_Warehouse (WarehouseID, WarehouseName, HotelID, isProducePartCK)"
                  " VALUES ('W1', '总仓', :h, 'n'), ('W2', '前台吧台', :h, 'n'),"
                  " ('CP01', '厨房', :h, 'y')",
                  {{"h", hotel}});
        db().exec("INSERT INTO CY_ProducePart (producePartID, producePartName) VALUES"
                  " ('CP01', '厨房')");
        // The figures agree with one another: G1 has 10 at 2, worth 20, and its 10 lie in W1
        // through the stock row added next. G2 gets no stock row at all, which stockTake() relies
        // on for a goods found during the count.
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, pinyinma, UnitID, InUnitID, RealNumber,"
                  " NowAvgPrice, ChengBen, SumMoney, isZdControl) VALUES"
                  " ('G1', '啤酒', 'pj', '瓶', '箱', 10, 2, 2, 20, 'y'),"
                  " ('G2', '纸巾', 'zj', '包', '包', 0, 1, 1, 0, 'n')");
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                  " VALUES ('G1', 'W1', 10)");
    }
    void cleanup() { app.reset(); }

    // Every kind as its editor audits it: first a line of 50 against a stock of 10, which
    // a kind with a stock check refuses, then 3; where the goods went, the day log's
    // transfer mark, the header's kind values and the bill number's counter.
    void kinds_data()
    {
        // Where `checked` is true the bill of 50 is refused and 3 is audited afterwards, so the
        // expected figures are those of 3. Where it is false the 50 goes through at the first
        // click.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("fromAfter"); // stock left in `from` (empty: not checked)
        QTest::addColumn<QString>("toAfter");
        QTest::addColumn<QString>("mark");      // isDbOrNlDbOrPd of the log rows
        QTest::addColumn<QString>("produce");   // isProduce of the header
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("serial");    // counter code after the HotelID
        // Issuing 3 of 10 leaves 7.
        QTest::newRow("requisition") << "NL" << "W1" << "" << true << "7" << "" << "n" << "HRBM"
                                     << "领料单" << "NL";
        // A return brings goods in, so there is nothing to check and 10 + 50 gives 60.
        QTest::newRow("return") << "TL" << "W1" << "" << false << "60" << "" << "n" << "HRBM"
                                << "退料单" << "TL";
        // The 3 leave W1 and arrive in the kitchen, and the log rows carry the transfer mark y.
        QTest::newRow("transfer to kitchen") << "DB" << "W1" << "CP01" << true << "7" << "3"
                                             << "y" << "n" << "调拨单" << "DB";
        // A loss is posted even beyond the stock: 10 - 50 = -40.
        QTest::newRow("loss, no check") << "BS" << "W1" << "" << false << "-40" << "" << "n"
                                        << "CKBM" << "报损单" << "BS";
        // Numbered from the BS counter although its type is XH, so type and number prefix must not
        // be taken for the same thing.
        QTest::newRow("consumption") << "XH" << "W1" << "" << true << "7" << "" << "n" << "CPBM"
                                     << "消耗单" << "BS";
        // Both directions of a branch transfer share the FDDB counter and the same memo text; the
        // bill type and the sign of the movement tell them apart.
        QTest::newRow("branch out") << "FDBR" << "W1" << "" << true << "7" << "" << "n" << "CK"
                                    << "分店拨入" << "FDDB";
        QTest::newRow("branch in, no check") << "FDBC" << "W1" << "" << false << "60" << ""
                                             << "n" << "CK" << "分店拨入" << "FDDB";
        // The count entered is 60 against a book of 10, so the audit adds the difference of 50.
        QTest::newRow("stock-take") << "PD" << "W1" << "" << false << "60" << "" << "n" << "n"
                                    << "盘点单" << "PD";
        // The goods end up in the bar's warehouse W2, and the quantity moved is the approved one,
        // not the 5 the bar asked for.
        QTest::newRow("bar replenishment") << "BHSQ" << "W1" << "W2" << true << "7" << "3"
                                           << "y" << "n" << "补货单" << "BHSQ";
        QTest::newRow("head-office receipt") << "FDSQ" << "W1" << "" << false << "60" << ""
                                             << "n" << "n" << "申请单" << "SQ";
    }
    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, checked);
        QFETCH(QString, fromAfter);
        QFETCH(QString, toAfter);
        login({105, 107, 111, 112, 125, 127, 162});
        // Replenishment and receipt work on a request raised elsewhere, so one has to exist before
        // the window opens. For the other kinds the database holds no bill yet, and the hasBill()
        // check below shows that opening the window starts one.
        if (kind == u"BHSQ")
            barRequest(hotel + "BHSQ2403100001");
        if (kind == u"FDSQ")
            QVERIFY(!headOfficeRequest().isEmpty());
        auto w = editorOf(app->ctx(), kind);
        w->show();
        QVERIFY(w->logic().hasBill());
        StockBillLogic& logic = logicOf(*w);
        // A stock-take takes its place through choosePlace(), which also loads the stock held
        // there as lines. That is why no goods line is added for it.
        if (kind == u"PD") {
            QVERIFY(static_cast<warehouse::StockTakeLogic&>(logic).choosePlace(from, "总仓"));
        } else {
            // An empty first argument sets the bill's own place and "In" sets the destination,
            // which a row names only when the goods move between two places of the venue.
            logic.setPlace({}, from, "总仓");
            if (!to.isEmpty())
                logic.setPlace("In", to, "厨房");
            // One set of people and department serves every kind here. Several editors refuse to
            // save without one of them, as saveRefusals() shows.
            logic.setHeader({{"DepartmentSN", "005"}, {"DepartmentName", "仓库"},
                             {"LinkOperator", "张厨师"}, {"Auditor", "王仓管"}});
            // CKBM goes into the header before the radio button is checked. The row "loss kind
            // switched" in saveRefusals_data() shows that checking the button over a header
            // holding CPBM ends in the place being asked for again.
            if (kind == u"BS")
                logic.setHeader({{"isProduce", "CKBM"}});
            if (kind == u"BS")
                static_cast<TFrmCK_GoodsBsDetail&>(*w).RbWarehouse->setChecked(true);
            // Checking RbIn turns the shared editor from FDBR to FDBC, which the comparison of
            // BillType below confirms.
            if (kind == u"FDBC")
                static_cast<TFrmCK_GoodsFdDbDetail&>(*w).RbIn->setChecked(true);
            // The two request kinds arrive with their line already on the bill; a second one would
            // break the count of one line at the end.
            if (kind != u"BHSQ" && kind != u"FDSQ")
                QVERIFY(w->AddBillGoodsLine("G1"));
        }
        // The quantity the audit moves: the approved one on a replenishment, the count on
        // a stock-take (book 10, so 60 counted is 50 over and 13 is 3 over).
        const auto quantity = [&](const char* q) {
            // The bill holds a single line, so the first one is the one to change. The lambda is
            // called again after a refusal, which needs the line to be editable still.
            Dataset& l = w->qryDetail;
            l.first();
            l.edit();
            const QString field = kind == u"BHSQ" ? QString("LinkNumber") : logic.quantityField();
            const int n = QString::fromLatin1(q).toInt();
            l.setValue(field, kind == u"PD" ? n + 10 : n);
            // Posting succeeds for 50 as well: too large a quantity is turned down at the audit,
            // not when the line is entered.
            QVERIFY(logic.postLine());
        };
        quantity("50");
        app->prompt.answer(true);
        w->BtnSaveBillClick();
        // A refused audit must name the stock on hand, leave the bill unaudited and leave the 10
        // in place, so the same window can correct the quantity and try again. The yes is queued
        // anew for the second click.
        if (checked) {
            QVERIFY2(app->prompt.last().contains(QStringLiteral("的实际库存数为:10")),
                     qPrintable(app->prompt.last()));
            QVERIFY(!w->logic().isAudited());
            QCOMPARE(stock(from), m("10"));
            quantity("3");
            app->prompt.answer(true);
            w->BtnSaveBillClick();
        }
        QCOMPARE(app->prompt.last(), QStringLiteral("审核成功!"));
        QVERIFY(w->logic().isAudited());
        const QString billId = w->qryHead.text("BillID");
        QCOMPARE(stock(from), Money::fromString(fromAfter));
        // With 3 moved, W1 holds 7 and the destination 3, so the overall figure has to remain 10.
        if (!toAfter.isEmpty()) {
            QCOMPARE(stock(to), Money::fromString(toAfter));
            QCOMPARE(total(), m("10")); // moved, not gained
        }
        const QString mark = QTEST_FETCH_STRING(mark);
        // Lowest and highest mark joined together equal the mark twice only if every log row of G1
        // carries it. A mixture would give "ny", and no log row at all would not give two marks
        // either.
        QCOMPARE(db().scalar("SELECT MIN(isDbOrNlDbOrPd) || MAX(isDbOrNlDbOrPd) FROM"
                             " CK_GoodsChangeLog WHERE GoodsID = 'G1'")
                     .toString(),
                 mark + mark);
        Dataset head(&db());
        // Read afresh from the database, so the checks cover what was stored and not what the
        // editor still holds in memory.
        head.open("SELECT * FROM CK_GoodsChange WHERE BillID = :b", {{"b", billId}});
        QCOMPARE(head.text("BillType"), kind);
        QCOMPARE(head.text("isAudit"), QString("y"));
        QCOMPARE(head.text("isProduce"), QTEST_FETCH_STRING(produce));
        QCOMPARE(head.text("BillMemo"), QTEST_FETCH_STRING(memo));
        // The number is built from the HotelID, the counter code and the date as yymmdd, here
        // 240310 for 10 March 2024; the running number follows.
        QVERIFY2(billId.startsWith(hotel + QTEST_FETCH_STRING(serial) + "240310"),
                 qPrintable(billId));
        // Exactly one line, and it carries the HotelID. For a bar's request this shows the number
        // was filled in along the way, since barRequest() did not write it.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeDetail WHERE BillID = :b"
                             " AND HotelID = :h",
                             {{"b", billId}, {"h", hotel}})
                     .toInt(),
                 1);
    }
    // Counted below the book, a goods found that has no stock row, and stock that moved
    // after loading: the audit posts counted minus the book read at loading.
    void stockTake()
    {
        login({112, 127});
        // The place's row and the goods' overall quantity are raised together, so the test starts
        // from a book of 20 on both sides.
        db().exec("UPDATE CK_GoodsStockByWarehouse SET RealNumber = 20 WHERE GoodsID = 'G1'");
        db().exec("UPDATE CK_Goods SET RealNumber = 20 WHERE GoodsID = 'G1'");
        TFrmCK_GoodsPdDetail w(app->ctx());
        w.show();
        // Stands in for the user picking W1. The editor reads the choice from the dialog's fields
        // after it is accepted, so they must be set before returning.
        app->dialogs.on("TFrmCK_WarehouseChoice", [](QDialog& d) {
            auto& p = static_cast<TFrmCK_WarehouseChoice&>(d);
            p.WarehouseID = "W1";
            p.WarehouseName = "总仓";
            return int(QDialog::Accepted);
        });
        w.btnWarehouseID->click();
        // G1 alone has a stock row in W1, so loading gives one line. The book quantity is in
        // LinkNumber and the count in OldReturnNumber, and both start at 20.
        QCOMPARE(w.qryDetail.rowCount(), 1);
        QCOMPARE(w.qryDetail.money("LinkNumber"), m("20"));
        QCOMPARE(w.qryDetail.money("OldReturnNumber"), m("20"));
        QCOMPARE(w.qryDetail.text("BillMemo"), QString("仓库盘点"));
        QCOMPARE(w.qryHead.text("HotelID"), hotel);
        // Counting 17 against a book of 20 gives a difference of -3, and at a price of 2 an amount
        // of -6.
        w.EdtQuantity->setText("17");
        w.EdtQuantityEnter();
        QVERIFY(w.logic().postLine());
        QCOMPARE(w.qryDetail.money("RealNumber"), m("-3"));
        QCOMPARE(w.qryDetail.money("SumMoney"), m("-6"));
        // With no stock row the book is 0 and the count starts at 1, a surplus of 1 worth 1. The
        // bill's total becomes -6 + 1 = -5.
        QVERIFY(w.AddBillGoodsLine("G2"));
        QCOMPARE(w.qryDetail.money("LinkNumber"), m("0"));
        QCOMPARE(w.qryDetail.money("RealNumber"), m("1"));
        // A line added by hand gets a different memo from the lines loaded with the place.
        QCOMPARE(w.qryDetail.text("BillMemo"), QString("盘点单"));
        QCOMPARE(w.qryHead.money("SumMoney"), m("-5"));
        // A sale after loading is not seen by the count.
        db().exec("UPDATE CK_GoodsStockByWarehouse SET RealNumber = 18 WHERE GoodsID = 'G1'");
        app->prompt.answer(true);
        w.BtnSaveBillClick();
        QCOMPARE(app->prompt.last(), QString("审核成功!"));
        // The difference of -3 is applied to the stock as it now stands: 18 - 3 = 15, not the 17
        // that were counted.
        QCOMPARE(stock("W1"), m("15"));
        QCOMPARE(stock("W1", "G2"), m("1"));
        // CK_Goods still held 20 when the stock row was lowered to 18. Taking 3 off it would have
        // left 17, so 15 shows that the figure is worked out again from the rows.
        QCOMPARE(total(), m("15")); // the goods total follows its stock rows
        // One log row for G1 and one for G2, both without the transfer mark.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeLog WHERE BillType = 'PD'"
                             " AND isDbOrNlDbOrPd = 'n'")
                     .toInt(),
                 2);
    }

    // The same place again keeps the count; another place drops the lines at once, saved
    // or not, and loads its own stock.
    void stockTakePlaceChange()
    {
        login({112});
        // Gives the kitchen a stock of its own, of another goods than W1 holds, so the lines show
        // which place was loaded.
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                  " VALUES ('G2', 'CP01', 4)");
        TFrmCK_GoodsPdDetail w(app->ctx());
        w.show();
        auto& logic = static_cast<warehouse::StockTakeLogic&>(w.logic());
        // choosePlace() returns true when it loads a place, and false both for the place already
        // chosen and for an empty choice. In those two cases the count of 8 has to survive.
        QVERIFY(logic.choosePlace("W1", "总仓"));
        w.EdtQuantity->setText("8");
        w.EdtQuantityEnter();
        QVERIFY(!logic.choosePlace("W1", "总仓"));
        QVERIFY(!logic.choosePlace("", ""));
        QCOMPARE(w.qryDetail.money("OldReturnNumber"), m("8"));
        const QString bill = w.qryHead.text("BillID");
        app->dialogs.on("TFrmCY_ChoiceProducePart", [](QDialog& d) {
            auto& p = static_cast<TFrmCY_ChoiceProducePart&>(d);
            p.ProducePartID = "CP01";
            p.ProducePartName = "厨房";
            return int(QDialog::Accepted);
        });
        w.btnChoiceCpb->click();
        // Looked up in the database before any save, because the old lines must be gone there and
        // not just from the grid.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeDetail WHERE BillID = :b"
                             " AND GoodsID = 'G1'",
                             {{"b", bill}})
                     .toInt(),
                 0);
        QCOMPARE(w.qryDetail.rowCount(), 1);
        QCOMPARE(w.qryDetail.text("GoodsID"), QString("G2"));
        QCOMPARE(w.qryHead.text("WarehouseName"), QString("厨房"));
        // This login has 112 but not the 127 that stockTake() adds, so the click ends with the
        // save message and no audit question.
        w.BtnSaveBillClick();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
    }

    // The checks before saving, each on its kind's own field, in their order.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        // Each row fills just enough of the header to get past the earlier checks, so the message
        // shows which check comes next. For a return, with warehouse and department given, that is
        // the person.
        QTest::addColumn<QStringList>("set"); // field=value pairs put on the new header
        QTest::addColumn<QString>("message");
        QTest::newRow("stock-take place") << "PD" << QStringList{} << "请选择盘点仓!";
        QTest::newRow("requisition warehouse") << "NL" << QStringList{} << "请选择领料仓!";
        QTest::newRow("requisition department")
            << "NL" << QStringList{"WarehouseName=总仓"} << "请选择领料部门!";
        QTest::newRow("return person")
            << "TL" << QStringList{"WarehouseName=总仓", "DepartmentName=厨房"} << "请选择退料人!";
        QTest::newRow("transfer destination")
            << "DB" << QStringList{"WarehouseName=总仓"} << "请选择调入仓!";
        QTest::newRow("transfer to itself")
            << "DB"
            << QStringList{"WarehouseID=W1", "WarehouseName=总仓", "InWarehouseID=W1",
                           "InWarehouseName=总仓"}
            << "调出仓和调入仓不能相同!";
        // Two places with the same name but different IDs are accepted, so the comparison goes by
        // ID. The expected message is therefore the one for a successful save.
        QTest::newRow("transfer between namesakes")
            << "DB"
            << QStringList{"WarehouseID=W1", "WarehouseName=总仓", "InWarehouseID=W2",
                           "InWarehouseName=总仓"}
            << "保存成功!";
        QTest::newRow("loss person") << "BS" << QStringList{"WarehouseName=厨房"} << "请选择报损人!";
        // The pair named radio sets no field but checks the warehouse button, after isProduce was
        // set to CPBM. The place has to be chosen again although a warehouse name had been given.
        QTest::newRow("loss kind switched")
            << "BS" << QStringList{"WarehouseName=厨房", "LinkOperator=张", "isProduce=CPBM", "radio=CKBM"}
            << "请选择仓库库位!";
        QTest::newRow("consumption person") << "XH" << QStringList{"WarehouseName=厨房"} << "请选择报单人!";
        QTest::newRow("branch warehouse") << "FDBR" << QStringList{} << "请选择仓库";
        QTest::newRow("replenishment warehouse") << "BHSQ" << QStringList{} << "请选择调出仓库!";
        // The approver is a single space, which must count as missing.
        QTest::newRow("replenishment approver")
            << "BHSQ" << QStringList{"WarehouseName=总仓", "Auditor= "} << "请输入批准人!";
        QTest::newRow("receipt warehouse") << "FDSQ" << QStringList{} << "请选择进货仓!";
    }
    void saveRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, set);
        login({105, 111, 112, 162});
        if (kind == u"BHSQ")
            barRequest(hotel + "BHSQ2403100001");
        if (kind == u"FDSQ")
            QVERIFY(!headOfficeRequest().isEmpty());
        auto w = editorOf(app->ctx(), kind);
        w->show();
        // The name is the part before the first equals sign and the value is everything after it,
        // so a value may contain one itself. Pairs are applied in the order listed, which matters
        // for the radio row.
        for (const QString& pair : set) {
            const QString field = pair.section('=', 0, 0), value = pair.section('=', 1);
            if (field == u"radio")
                static_cast<TFrmCK_GoodsBsDetail&>(*w).RbWarehouse->setChecked(true);
            else
                logicOf(*w).setHeader({{field, value}});
        }
        // Cleared after the window has opened, so the comparison below covers the save alone. It
        // expects exactly one message: the first failed check ends the save and no later one
        // speaks up.
        app->prompt.clear();
        w->BtnSaveBillClick();
        QCOMPARE(app->prompt.texts(), QStringList{QTEST_FETCH_STRING(message)});
        QVERIFY(!w->logic().isAudited());
    }

    // "F1 加货" lists every goods, so the bill that first brings a goods in can pick it;
    // only the kinds that issue from a place list what that place holds.
    void goodsPickerPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("warehouse"); // the picker's warehouse; empty: all goods
        QTest::newRow("purchase") << "CG" << "";
        QTest::newRow("purchase return") << "CT" << "";
        QTest::newRow("stock-take") << "PD" << "";
        QTest::newRow("material return") << "TL" << "";
        QTest::newRow("price adjustment") << "TJ" << "";
        QTest::newRow("requisition") << "NL" << "W1";
        QTest::newRow("transfer") << "DB" << "W1";
        QTest::newRow("loss") << "BS" << "W1";
        QTest::newRow("consumption") << "XH" << "W1";
        QTest::newRow("branch transfer") << "FDBR" << "W1";
        QTest::newRow("replenishment audit") << "BHSQ" << "W1";
    }
    void goodsPickerPlace()
    {
        QFETCH(QString, kind);
        QFETCH(QString, warehouse);
        login({105, 111, 112, 162});
        if (kind == u"BHSQ")
            barRequest(hotel + "BHSQ2403100001");
        auto w = editorOf(app->ctx(), kind);
        w->show();
        Dataset& head = w->qryHead;
        if (!head.isEditing())
            head.edit();
        // A single set of values satisfies what any of the kinds asks for before it opens the
        // picker. Issuing place and destination differ, so a picker given W2 instead of W1 would
        // be noticed.
        const QList<std::pair<const char*, QString>> fields{
            {"WarehouseID", "W1"},          {"WarehouseName", QStringLiteral("总仓")},
            {"InWarehouseID", "W2"},        {"InWarehouseName", QStringLiteral("吧台")},
            {"ProviderID", "P1"},           {"ProviderName", QStringLiteral("鲜达")},
            {"DepartmentName", QStringLiteral("厨房")}};
        for (const auto& [field, value] : fields)
            head.setValue(field, value);
        bool asked = false;
        // Starts with a value no row expects, so a handler that never ran cannot pass for the
        // empty warehouse that means all goods.
        QString place = "none";
        // The warehouse is read from the picker's InWarehouseID, which holds the place being
        // issued from in spite of its name. Rejecting the dialog means no goods is picked.
        app->dialogs.on("TFrmCK_GoodsChoice", [&](QDialog& d) {
            asked = true;
            place = static_cast<TFrmCK_GoodsChoice&>(d).InWarehouseID;
            return int(QDialog::Rejected);
        });
        app->prompt.clear();
        w->BtnAddGoodsClick();
        // If the picker did not open, the failure shows the messages that came up instead, usually
        // a missing header field.
        QVERIFY2(asked, qPrintable(app->prompt.texts().join(" / ")));
        QCOMPARE(place, warehouse);
    }

    // Loss and consumption bills draw one counter; a loss may leave the stock negative.
    void lossAndConsumptionShareCounter()
    {
        login({105});
        TFrmCK_GoodsBsDetail loss(app->ctx());
        loss.show();
        QVERIFY(loss.AddBillGoodsLine("G1"));
        // The consumption bill takes its number on opening, before it has any line. It gets 0002
        // because the loss bill already holds 0001 of the BS counter.
        TFrmCK_GoodsXhDetail use(app->ctx());
        use.show();
        QCOMPARE(loss.qryHead.text("BillID"), hotel + "BS2403100001");
        QCOMPARE(use.qryHead.text("BillID"), hotel + "BS2403100002");
        QCOMPARE(use.qryHead.text("BillType"), QString("XH"));
    }

    // 40 at 2.50 adjusted to 3.00: 20.00 on the bill; the audit values the stock the goods
    // holds at that moment, and writes the cost only when the venue says so.
    void priceAdjustment_data()
    {
        QTest::addColumn<bool>("toCost");
        QTest::addColumn<int>("stockAtAudit");
        QTest::addColumn<QString>("sumMoney");
        QTest::addColumn<QString>("cost");
        // The new value is the stock at the audit times the new price: 40 x 3 = 120, or 50 x 3 =
        // 150. The cost stays at 2.5 unless the venue setting has it written too.
        QTest::newRow("price only") << false << 40 << "120" << "2.5";
        QTest::newRow("cost too") << true << 40 << "120" << "3";
        QTest::newRow("stock moved meanwhile") << false << 50 << "150" << "2.5";
    }
    void priceAdjustment()
    {
        QFETCH(bool, toCost);
        QFETCH(int, stockAtAudit);
        login({113, 126});
        db().exec("UPDATE Sys_System SET IsAvgPriceWriteToChengBen = :y",
                  {{"y", toCost ? "y" : "n"}});
        // G3 has its 40 on CK_Goods and no stock row in any place, so the last check can show that
        // a price adjustment does not create one.
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, UnitID, RealNumber, NowAvgPrice,"
                  " ChengBen, SumMoney) VALUES ('G3', '红酒', '瓶', 40, 2.5, 2.5, 100)");
        TFrmCK_GoodsTjDetail w(app->ctx());
        w.show();
        QVERIFY(w.AddBillGoodsLine("G3"));
        QCOMPARE(w.qryDetail.money("RealNumber"), m("40"));
        QCOMPARE(w.qryDetail.money("Price"), m("2.5"));
        w.EdtPrice->setText("3.00");
        w.EdtPriceEnter();
        QVERIFY(w.logic().postLine());
        // 40 x (3.00 - 2.50) = 20.
        QCOMPARE(w.qryDetail.money("SumMoney"), m("20"));
        QCOMPARE(w.qryHead.money("SumMoney"), m("20"));
        // Changed behind the open editor, after its line was posted with 40.
        db().exec("UPDATE CK_Goods SET RealNumber = :r WHERE GoodsID = 'G3'",
                  {{"r", stockAtAudit}});
        app->prompt.answer(true);
        w.BtnSaveBillClick();
        QCOMPARE(app->prompt.last(), QString("审核成功!"));
        QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods WHERE GoodsID = 'G3'"), m("3"));
        QCOMPARE(money("SELECT SumMoney FROM CK_Goods WHERE GoodsID = 'G3'"),
                 Money::fromString(QTEST_FETCH_STRING(sumMoney)));
        QCOMPARE(money("SELECT ChengBen FROM CK_Goods WHERE GoodsID = 'G3'"),
                 Money::fromString(QTEST_FETCH_STRING(cost)));
        // The bill keeps the 20 worked out on entry even if the stock has moved; for 50 a fresh
        // calculation would give 25.
        QCOMPARE(w.qryHead.money("SumMoney"), m("20"));
        // A price adjustment moves no goods, so it leaves neither log rows nor stock rows.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsChangeLog").toInt(), 0);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse WHERE GoodsID = 'G3'")
                     .toInt(),
                 0);
    }

    // F2 takes the removed line's adjustment amount off the bill, no other figure: 20 + 10
    // less the line of 10 at 1.00 adjusted to 2.00 is 20, and a save keeps it.
    void priceAdjustmentLineRemoved()
    {
        login({113});
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, UnitID, RealNumber, NowAvgPrice,"
                  " ChengBen, SumMoney) VALUES ('G3', '红酒', '瓶', 40, 2.5, 2.5, 100),"
                  " ('G4', '啤酒', '瓶', 10, 1, 1, 10)");
        TFrmCK_GoodsTjDetail w(app->ctx());
        w.show();
        // G3 adds 40 x 0.50 = 20 and G4 adds 10 x 1.00 = 10. G4 comes last and so is the current
        // line when F2 is pressed.
        for (const auto& [goods, price] : {std::pair{"G3", "3.00"}, {"G4", "2.00"}}) {
            QVERIFY(w.AddBillGoodsLine(goods));
            w.EdtPrice->setText(price);
            w.EdtPriceEnter();
            QVERIFY(w.logic().postLine());
        }
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), m("30"));
        QCOMPARE(w.qryDetail.text("GoodsID"), QString("G4"));
        QTest::keyClick(w.EdtGoodsText, Qt::Key_F2);
        // The stored total has to be right before any save. Taking off the line's value at the new
        // price, 10 x 2.00, would leave 10 instead of 20.
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), m("20"));
        w.BtnSaveBillClick();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange"), m("20"));
        QCOMPARE(w.qryHead.money("SumMoney"), m("20"));
    }

    // The branch's request: a new one on opening with tomorrow's delivery, head-office goods
    // only; its receipt into the kitchen, which marks the bill as a production one.
    void requestReceivedIntoKitchen()
    {
        login({162, 125});
        QString bill;
        {
            // The block closes the request window before the receipt opens, so the receipt works
            // from the stored bill.
            TFrmCK_GoodsRqDetail w(app->ctx());
            w.show();
            QCOMPARE(w.qryHead.text("BzDate"), QString("2024-03-11 12:00"));
            QCOMPARE(w.qryHead.text("ProviderName"), QString("总公司"));
            QVERIFY(w.qryHead.text("BzAddress").endsWith("仓库处"));
            w.EdtGoodsText->setText("zj"); // 纸巾 is not supplied by the head office
            w.EdtGoodsTextEnter();
            QVERIFY(w.qryDetail.isEmpty());
            QVERIFY(w.AddBillGoodsLine("G1"));
            QCOMPARE(w.qryDetail.money("LinkNumber"), m("1"));
            app->prompt.clear();
            w.BtnSaveBillClick();
            QCOMPARE(app->prompt.texts(), QStringList{"保存成功!"});
            // Saving a request asks nothing, even though this login also holds the right used for
            // the receipt's audit further down.
            QCOMPARE(app->prompt.unexpectedQuestions, 0);
            bill = w.qryHead.text("BillID");
        }
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange WHERE BillID = :b", {{"b", bill}})
                     .toString(),
                 QString("n"));
        TFrmCK_GoodsRqAuditDetail w(app->ctx());
        // Has to be set before show(), which is when the window loads its bill.
        w.ShowBillID = bill;
        w.show();
        QCOMPARE(w.qryHead.text("Auditor"), QString("王仓管"));
        // The goods picker is held back until the receiving place is known.
        w.BtnAddGoodsClick();
        QCOMPARE(app->prompt.last(), QString("请选择进货仓!"));
        app->dialogs.on("TFrmCY_ChoiceProducePart", [](QDialog& d) {
            auto& p = static_cast<TFrmCY_ChoiceProducePart&>(d);
            p.ProducePartID = "CP01";
            p.ProducePartName = "厨房";
            return int(QDialog::Accepted);
        });
        w.btnChoiceCpb->click();
        QCOMPARE(w.qryHead.text("isProduce"), QString("CPBM"));
        // 4 are received although 1 was requested, so the stock figures tell the two quantities
        // apart. The line is left in edit state, and the save has to take the value over.
        w.qryDetail.edit();
        w.qryDetail.setValue("RealNumber", 4);
        // Answering no leaves the kitchen at 0 and the bill open, so the same window can be
        // audited at the next click.
        app->prompt.answer(false);
        w.BtnSaveBillClick();
        QCOMPARE(stock("CP01"), m("0"));
        app->prompt.answer(true);
        w.BtnSaveBillClick();
        QCOMPARE(app->prompt.last(), QString("审核成功!"));
        QCOMPARE(stock("CP01"), m("4"));
        // Received goods are new to the venue, so the overall quantity rises from 10 to 14, unlike
        // in a transfer.
        QCOMPARE(total(), m("14"));
        // Both flags are checked at once: CPBM from choosing the kitchen, and n for isTransfer.
        QCOMPARE(db().scalar("SELECT isProduce || isTransfer FROM CK_GoodsChange WHERE BillID = :b",
                             {{"b", bill}})
                     .toString(),
                 QString("CPBMn"));
    }
};

// The class has Q_OBJECT and is declared in a .cpp, so the generated .moc has to be included after
// it for its slots to be found.
KORVANE_TEST_CLASS(TstStockBills)
#include "tst_stockbills.moc"
