/*
 * Checks that a warehouse bill audited at one station can no longer be changed from an editor that
 * another station still has open. Both tests put bills straight into the tables with addBill and
 * get their logic from editorLogic. writeAfterAuditIsRefused works in a fixed order: open, audit
 * elsewhere, snapshot with books(), write, expect BillAudited, compare with the snapshot.
 * auditAgainstLineEdit leaves the order to chance by racing an audit against a line edit, then
 * checks that header, line and stock agree. Both need the app, operator and stock that init sets
 * up.
 */
#include "Race.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/PurchaseBillsLogic.h"
#include "backoffice/warehouse/RequestBillsLogic.h"
#include "backoffice/warehouse/StockBillsLogic.h"

#include <QSqlRecord>
#include <QTest>
#include <array>

using namespace korvane;
using namespace korvane::warehouse;

namespace {

// The text BillAudited has to carry. It is compared in full, so a refusal worded differently fails
// the test too.
const QString kBillAuditedText = QStringLiteral("该单据已被其他站点审核,请刷新!");

// The editor logic a bill kind's window runs. "FDSQ" is the request editor, "FDSQ-R" the
// receipt that audits the request.
std::unique_ptr<BillEditorLogic> editorLogic(AppContext& ctx, const QString& code, Dataset& h,
                                             Dataset& l)
{
    // Both request codes are settled before the general lookup below. "FDSQ-R" itself is not
    // passed to billKind: its receipt logic gets the "FDSQ" kind, so either side can open the same
    // stored request.
    if (code == u"FDSQ")
        return std::make_unique<GoodsRequestLogic>(ctx, *billKind(code), h, l);
    if (code == u"FDSQ-R")
        return std::make_unique<GoodsReceiptLogic>(ctx, *billKind("FDSQ"), h, l);
    // The result is dereferenced as it comes, so from here on code must be one that billKind
    // knows.
    const BillKind& k = *billKind(code);
    if (code == u"PD")
        return std::make_unique<StockTakeLogic>(ctx, k, h, l);
    if (code == u"TJ")
        return std::make_unique<PriceAdjustLogic>(ctx, k, h, l);
    if (code == u"FDBR")
        return std::make_unique<BranchTransferLogic>(ctx, k, h, l);
    if (code == u"DB")
        return std::make_unique<TransferLogic>(ctx, k, h, l);
    // Codes that share a class are told apart by the kind passed in: "NL" and "TL" here, "BS" and
    // "XH" below.
    if (code == u"NL" || code == u"TL")
        return std::make_unique<RequisitionLogic>(ctx, k, h, l);
    if (code == u"BS" || code == u"XH")
        return std::make_unique<LossLogic>(ctx, k, h, l);
    if (code == u"CG")
        return std::make_unique<PurchaseLogic>(ctx, k, h, l);
    if (code == u"CGDD")
        return std::make_unique<PurchaseOrderLogic>(ctx, k, h, l);
    return std::make_unique<StockBillLogic>(ctx, k, h, l);
}

} // namespace

// An editor that still shows a bill another station has audited since: every write it
// makes to the bill is refused with nothing written, so the audited bill keeps matching
// the stock its audit posted.
class TstStaleBills : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Set by init: op is the operator both stations log in as, and hotel is that operator's
    // HotelID, which addBill writes on each bill.
    QString op, hotel;
    Db& db() { return app->branch(); }
    Money money(const QString& sql, const Params& p = {})
    {
        // Rounding to four places gives both sides of a comparison the same precision.
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }

    // An open bill of the kind with one line of 2 G at 2 (a stock-take: book 0, counted 2;
    // a price adjustment: new price 3).
    void addBill(const QString& bill, const QString& type)
    {
        // The header goes in open (isAudit 'n') with SumMoney 4, the amount of its one line of 2
        // at 2, so header and line agree before a test touches them.
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, HotelID, isAudit, WarehouseID,"
                  " WarehouseName, InWarehouseID, InWarehouseName, ProviderID, ProviderName,"
                  " DepartmentName, LinkOperator, Auditor, CashMoney, CheckOutMoney, SumMoney)"
                  " VALUES (:b, :t, :h, 'n', 'W1', '总仓', 'W2', '吧台', 'P1', '鲜达', '厨房',"
                  " '李', '王仓管', 0, 0, 4)",
                  {{"b", bill}, {"t", type}, {"h", hotel}});
        // The line's key is the bill's ID plus "L", so B1 gets B1L and lines of different bills
        // don't clash. Two columns depend on the type: "PD" has 0 instead of 2 in OldReturnNumber,
        // and "TJ" has 3 instead of 1 in AgioRate.
        db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, UnitID,"
                  " InUnitID, InToKcBL, InRealNumber, InPrice, RealNumber, LinkNumber,"
                  " OldReturnNumber, Price, AgioRate, TaxRate, SumMoney) VALUES (:k, :b, 'G', 'G',"
                  " '瓶', '瓶', 1, 2, 2, 2, :book, 2, 2, :rate, 0, 4)",
                  {{"k", bill + "L"},
                   {"b", bill},
                   {"book", type == u"PD" ? 0 : 2},
                   {"rate", type == u"TJ" ? 3 : 1}});
    }
    // Everything an audit or an editor's write can change, as text.
    QStringList books()
    {
        // Each database row becomes one string. The ORDER BY in each query gives two calls the
        // same row order, so a difference between two lists means changed data and not a
        // reshuffle.
        QStringList rows;
        for (const char* sql :
             {"SELECT BillID, BillType, isAudit, WarehouseID, memo, CashMoney, GoodsMoney,"
              " AgioMoney, TaxMoney, SumMoney FROM CK_GoodsChange ORDER BY BillID",
              "SELECT OpLsh, BillID, GoodsID, RealNumber, OldReturnNumber, Price, AgioRate,"
              " SumMoney FROM CK_GoodsChangeDetail ORDER BY OpLsh",
              "SELECT GoodsID, WarehouseID, RealNumber FROM CK_GoodsStockByWarehouse"
              " ORDER BY GoodsID, WarehouseID",
              "SELECT GoodsID, RealNumber, NowAvgPrice FROM CK_Goods ORDER BY GoodsID"}) {
            QSqlQuery q = db().query(QString::fromLatin1(sql));
            while (q.next()) {
                QStringList values;
                for (int c = 0; c < q.record().count(); ++c) {
                    const QVariant v = q.value(c);
                    // Text is kept as it is. Other values go through Money with four decimals, so
                    // a number's text doesn't depend on the numeric type the driver returns.
                    values << (v.metaType().id() == QMetaType::QString
                                   ? v.toString()
                                   : Money::fromVariant(v).toString(4));
                }
                rows << values.join(u'|');
            }
        }
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before each data row, so each row gets an app of its own. The
        // operator has to be added before hotel is read, because the query looks the account up by
        // op.
        app = std::make_unique<test::TestApp>();
        app->start();
        op = app->addOperator("0101", QStringLiteral("王仓管"), "pw", {});
        hotel =
            db().scalar("SELECT HotelID FROM Sys_Account WHERE OpLsh = :o", {{"o", op}}).toString();
        // G has 1000 at 2, hence SumMoney 2000, and the next insert places all of it in W1. H has
        // no stock and is there for the "add line" rows.
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, UnitID, InUnitID, InToKcBL,"
                  " RealNumber, NowAvgPrice, ChengBen, SumMoney) VALUES"
                  " ('G', 'G', '瓶', '瓶', 1, 1000, 2, 2, 2000),"
                  " ('H', 'H', '瓶', '瓶', 1, 0, 5, 5, 0)");
        db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                  " VALUES ('G', 'W1', 1000)");
        db().exec("INSERT INTO CK_Provider (ProviderID, ProviderName, NowMoney, BuyMoney, BuyTimes)"
                  " VALUES ('P1', '鲜达', 0, 0, 0)");
    }
    void cleanup() { app.reset(); }

    void writeAfterAuditIsRefused_data()
    {
        QTest::addColumn<QString>("kind");    // the editor's
        QTest::addColumn<QString>("auditor"); // the logic of the station that audits
        QTest::addColumn<QString>("write");
        // Kind and auditor differ in two rows: an order ("CGDD") is taken up by a purchase ("CG")
        // that imports it, and a request ("FDSQ") is audited by its receipt ("FDSQ-R"). The write
        // must match a branch of the if chain in the test, or the row ends in "unknown write".
        const QList<std::array<const char*, 3>> rows{
            {"NL", "NL", "quantity"},     {"NL", "NL", "add line"},
            {"NL", "NL", "F3"},           {"NL", "NL", "remove line"},
            {"NL", "NL", "header"},       {"NL", "NL", "cash discount"},
            {"TL", "TL", "quantity"},     {"BS", "BS", "quantity"},
            {"XH", "XH", "add line"},     {"DB", "DB", "quantity"},
            {"FDBR", "FDBR", "quantity"}, {"PD", "PD", "quantity"},
            {"PD", "PD", "place"},        {"TJ", "TJ", "price"},
            {"CG", "CG", "quantity"},     {"CG", "CG", "import order"},
            {"CGDD", "CG", "order save"}, {"FDSQ", "FDSQ-R", "request save"},
        };
        // Kind and write together are distinct, so each row has its own name, such as "NL
        // quantity".
        for (const auto& [kind, auditor, write] : rows)
            QTest::addRow("%s %s", kind, write) << kind << auditor << write;
    }
    void writeAfterAuditIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, auditor);
        QFETCH(QString, write);
        const QString billType = kind == u"CGDD" ? kind : billKind(kind)->code;
        addBill("B1", billType);
        // O1 is a second, open order for the stale purchase to import. It exists before the
        // snapshot is taken, so a change to it would show up in the final comparison as well.
        if (write == u"import order")
            addBill("O1", "CGDD");

        test::StationContext editor(*app, "ST1"), other(*app, "ST2");
        editor.loginAs(op);
        other.loginAs(op);
        // The logic objects take these datasets by reference, so the datasets are declared first
        // and are destroyed after them.
        Dataset eh, el, oh, ol;
        auto stale = editorLogic(editor.ctx(), kind, eh, el);
        // The stale editor must load the bill while it is still open. The two checks that follow
        // prove B1 and its line were loaded; without them a refusal would say nothing about a
        // stale editor.
        stale->openBills("B1");
        QCOMPARE(eh.text("BillID"), QString("B1"));
        QVERIFY(el.rowCount() == 1);

        // The other station audits the bill (a purchase order: imports it).
        auto audit = editorLogic(other.ctx(), auditor, oh, ol);
        // An order isn't passed to audit() here: the other station starts a new purchase and
        // imports B1 into it. The cast holds because this row's auditor is "CG", for which
        // editorLogic builds a PurchaseLogic.
        if (kind == u"CGDD") {
            audit->openBills({});
            audit->NewBillHeader();
            QCOMPARE(static_cast<PurchaseLogic&>(*audit).importOrder("B1"),
                     PurchaseLogic::ImportResult::Imported);
        } else {
            audit->openBills("B1");
            QCOMPARE(oh.text("BillID"), QString("B1"));
            audit->audit();
        }
        // Taken after the audit and before the write. An earlier snapshot would count the audit's
        // own postings as differences.
        const QStringList audited = books();

        try {
            if (write == u"quantity") {
                // The setter has to return true, so the edit itself is accepted and the row can't
                // pass on input the editor turned down. The quantity goes from 2 to 5, a real
                // change to post.
                QVERIFY(stale->setLineQuantity("5"));
                stale->postLine();
            } else if (write == u"price") {
                QVERIFY(stale->setLinePrice("4"));
                stale->postLine();
            } else if (write == u"add line") {
                stale->AddBillGoodsLine("H");
            } else if (write == u"F3") {
                QVERIFY(stale->setLinePrice("3"));
                stale->totals();
            } else if (write == u"remove line") {
                stale->removeLine();
            } else if (write == u"header") {
                // The memo is edited directly in the dataset, so postPending is the call that has
                // to refuse it.
                eh.edit();
                eh.setValue("memo", QStringLiteral("改"));
                stale->postPending();
            } else if (write == u"cash discount") {
                stale->setCashDiscount("1");
            } else if (write == u"place") {
                // The casts in this chain hold because each of these writes appears only in rows
                // whose kind makes editorLogic build that class; "place" is used with "PD" alone.
                static_cast<StockTakeLogic&>(*stale).choosePlace("W2", QStringLiteral("吧台"));
            } else if (write == u"import order") {
                static_cast<PurchaseLogic&>(*stale).importOrder("O1");
            } else if (write == u"order save") {
                QVERIFY(stale->setLineQuantity("5"));
                static_cast<PurchaseOrderLogic&>(*stale).save();
            } else if (write == u"request save") {
                QVERIFY(stale->setLineQuantity("5"));
                static_cast<GoodsRequestLogic&>(*stale).saveRequest();
            } else {
                QFAIL("unknown write");
            }
            // Reached only if the write returned without throwing.
            QFAIL("the write to the audited bill went through");
        } catch (const BillAudited& e) {
            // Only BillAudited counts as a refusal; an exception of another type is not caught
            // here.
            QCOMPARE(e.message(), kBillAuditedText);
        }
        // A refusal that came after part of the write was stored would show here, for example a
        // line quantity of 5 where the audit posted 2.
        QCOMPARE(books(), audited);
    }

    // One station audits a bill while another changes a line's quantity and the bill's
    // totals: either the change is refused, or the audit posts the quantity the line ends
    // with; the header's amount is always the line's.
    void auditAgainstLineEdit_data()
    {
        // One kind that takes stock out, one that brings it in and one that changes the price,
        // matching the three outcomes checked at the end.
        QTest::addColumn<QString>("kind");
        QTest::newRow("NL") << "NL";
        QTest::newRow("CG") << "CG";
        QTest::newRow("TJ") << "TJ";
    }
    void auditAgainstLineEdit()
    {
        QFETCH(QString, kind);
        constexpr int rounds = 12;
        const auto billOf = [](int round) { return QStringLiteral("R%1").arg(round); };
        // No WHERE is needed yet, as init has put in a single stock row, G in W1 with 1000.
        const Money stockBefore = money("SELECT RealNumber FROM CK_GoodsStockByWarehouse");
        const auto results =
            test::Race(app->databases().branch(), 2)
                .run(
                    rounds,
                    [&](Db&, int s, int round) {
                        // Each run builds its own station, datasets and logic, so the two sides
                        // share nothing but the app and its data.
                        test::StationContext station(*app, QStringLiteral("ST%1").arg(s));
                        station.loginAs(op);
                        Dataset h, l;
                        auto logic = editorLogic(station.ctx(), kind, h, l);
                        logic->openBills(billOf(round));
                        if (h.text("BillID") != billOf(round))
                            return QStringLiteral("gone");
                        if (s == 0) {
                            // Station 0 only audits. An exception here is left uncaught, so the
                            // round yields no "audited" and the count below comes up short.
                            logic->audit();
                            return QStringLiteral("audited");
                        }
                        try {
                            // The new values differ from what addBill stored: price 4 against 3,
                            // quantity 5 against 2. The final stock and price therefore depend on
                            // whether the edit got in before the audit.
                            if (kind == u"TJ")
                                logic->setLinePrice("4");
                            else
                                logic->setLineQuantity("5");
                            logic->postLine();
                            return QStringLiteral("changed");
                        } catch (const BillAudited&) {
                            // Losing the race is a valid outcome, so it becomes an answer to be
                            // counted instead of a failure.
                            return QStringLiteral("refused");
                        }
                    },
                    [&](int round) { addBill(billOf(round), kind); });
        QCOMPARE(test::Race::count(results, "audited"), rounds);
        // A station that opened the bill once it was audited finds it gone from its list.
        QCOMPARE(test::Race::count(results, "changed") + test::Race::count(results, "refused") +
                     test::Race::count(results, "gone"),
                 rounds);
        for (int round = 0; round < rounds; ++round) {
            const Params b{{"b", billOf(round)}};
            QCOMPARE(
                db().scalar("SELECT isAudit FROM CK_GoodsChange WHERE BillID = :b", b).toString(),
                QString("y"));
            // Each bill has one line, so the two amounts compare directly without a SUM.
            QCOMPARE(money("SELECT SumMoney FROM CK_GoodsChange WHERE BillID = :b", b),
                     money("SELECT SumMoney FROM CK_GoodsChangeDetail WHERE BillID = :b", b));
        }
        // The stock moved by what the lines finally say.
        if (kind == u"TJ") {
            // Each round sets the price of the same G, so only the last bill, R11, can be compared
            // with the price that remains.
            QCOMPARE(money("SELECT NowAvgPrice FROM CK_Goods WHERE GoodsID = 'G'"),
                     money("SELECT AgioRate FROM CK_GoodsChangeDetail WHERE BillID = :b",
                           {{"b", billOf(rounds - 1)}}));
            return;
        }
        // The race's bills are the only ones in the table, so the sum covers all 12 lines. With 3
        // edits through it is 3 * 5 + 9 * 2 = 33, which leaves W1 at 967 for "NL" and 1033 for
        // "CG".
        const Money lines = money("SELECT SUM(RealNumber) FROM CK_GoodsChangeDetail");
        const Money stock = money("SELECT RealNumber FROM CK_GoodsStockByWarehouse"
                                  " WHERE WarehouseID = 'W1'");
        QCOMPARE(stock, kind == u"CG" ? stockBefore + lines : stockBefore - lines);
    }
};

// The class has Q_OBJECT in a source file, so the moc output has to be included after it.
KORVANE_TEST_CLASS(TstStaleBills)
#include "tst_stalebills.moc"
