/*
 * Opens the stock and purchase editors on a loaded demo venue and checks what the user meets
 * there: the window with its open bill, the report it prints under and the question asked before
 * the audit. Each data row names a window class and a bill type. The test looks up the lowest
 * unaudited bill number of that type, hands it to the editor through ShowBillID and only then
 * shows the window. Report dialogs are caught by a handler that copies their codes, and prompts
 * are recorded so that unexpected ones fail the test.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/warehouse/PurchaseBills.h"
#include "backoffice/warehouse/RequestBills.h"
#include "backoffice/warehouse/StockBills.h"
#include "report/PubReport.h"
#include "report/TFrmRpt_PubReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using namespace korvane;

// Every stock editor over the demo venue's open bill of its kind, as the warehouse keeper
// sees it, and the report each prints under.
class TstStockBillWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }

    // Selects by the window's class name, because one bill type can have two windows: FDSQ opens
    // in the request editor and in the receipt editor. A name not listed gives the receipt editor,
    // and editors() notices a wrong window by comparing objectName.
    std::unique_ptr<TFrmCK_BillDetail> editor(const QString& window)
    {
        AppContext& c = app->ctx();
        if (window == u"TFrmCK_GoodsPdDetail")
            return std::make_unique<TFrmCK_GoodsPdDetail>(c);
        if (window == u"TFrmCK_GoodsNlDetail")
            return std::make_unique<TFrmCK_GoodsNlDetail>(c);
        if (window == u"TFrmCK_GoodsTlDetail")
            return std::make_unique<TFrmCK_GoodsTlDetail>(c);
        if (window == u"TFrmCK_GoodsDbDetail")
            return std::make_unique<TFrmCK_GoodsDbDetail>(c);
        if (window == u"TFrmCK_GoodsBsDetail")
            return std::make_unique<TFrmCK_GoodsBsDetail>(c);
        if (window == u"TFrmCK_GoodsXhDetail")
            return std::make_unique<TFrmCK_GoodsXhDetail>(c);
        if (window == u"TFrmCK_GoodsFdDbDetail")
            return std::make_unique<TFrmCK_GoodsFdDbDetail>(c);
        if (window == u"TFrmCK_GoodsTjDetail")
            return std::make_unique<TFrmCK_GoodsTjDetail>(c);
        if (window == u"TFrmCK_WaterGoodsRqAuditDetail")
            return std::make_unique<TFrmCK_WaterGoodsRqAuditDetail>(c);
        if (window == u"TFrmCK_GoodsRqDetail")
            return std::make_unique<TFrmCK_GoodsRqDetail>(c);
        if (window == u"TFrmCK_GoodsCgDetail")
            return std::make_unique<TFrmCK_GoodsCgDetail>(c);
        if (window == u"TFrmCK_GoodsZbdDetail")
            return std::make_unique<TFrmCK_GoodsZbdDetail>(c);
        return std::make_unique<TFrmCK_GoodsRqAuditDetail>(c);
    }

private Q_SLOTS:
    // The demo data goes in before the login, because the operator is looked up in it. The login
    // takes the account's key, OpLsh, so the employee number 0003 is translated first.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        app->clock.set(QDateTime::currentDateTime());
        app->loginAs(
            db().scalar("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0003'").toString());
    }
    void cleanup() { app.reset(); }

    void editors_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("type");   // the demo's open bill it shows
        QTest::addColumn<QString>("report"); // code and sub-code it prints under
        QTest::newRow("stock-take") << "TFrmCK_GoodsPdDetail" << "PD" << "PD";
        QTest::newRow("requisition") << "TFrmCK_GoodsNlDetail" << "NL" << "NL";
        QTest::newRow("return") << "TFrmCK_GoodsTlDetail" << "TL" << "TL";
        QTest::newRow("transfer") << "TFrmCK_GoodsDbDetail" << "DB" << "DB";
        QTest::newRow("loss") << "TFrmCK_GoodsBsDetail" << "BS" << "BS";
        QTest::newRow("consumption") << "TFrmCK_GoodsXhDetail" << "XH" << "XH";
        // The report code is not always the bill type: a branch transfer of type FDBR prints under
        // FDDB.
        QTest::newRow("branch transfer") << "TFrmCK_GoodsFdDbDetail" << "FDBR" << "FDDB";
        QTest::newRow("price adjustment") << "TFrmCK_GoodsTjDetail" << "TJ" << "TJ";
        QTest::newRow("bar replenishment") << "TFrmCK_WaterGoodsRqAuditDetail" << "BHSQ" << "BHSQ";
        // The same open FDSQ bill is shown by two windows, once as the request and once as its
        // receipt, and both print under one code.
        QTest::newRow("head-office request") << "TFrmCK_GoodsRqDetail" << "FDSQ" << "FDSQ";
        QTest::newRow("head-office receipt") << "TFrmCK_GoodsRqAuditDetail" << "FDSQ" << "FDSQ";
    }
    void editors()
    {
        QFETCH(QString, window);
        QFETCH(QString, type);
        QFETCH(QString, report);
        // MIN makes the choice definite when several bills are open. Without one the result is
        // empty, and the next check reports this instead of opening a new bill.
        const QString bill =
            db().scalar("SELECT MIN(BillID) FROM CK_GoodsChange WHERE BillType = :t AND isAudit = 'n'",
                        {{"t", type}})
                .toString();
        QVERIFY2(!bill.isEmpty(), "the demo venue holds an open bill of the kind");
        auto w = editor(window);
        QCOMPARE(w->objectName(), window);
        // Set before show(), which loads the bill; the comparison after it proves that this one
        // and not a new bill was opened.
        w->ShowBillID = bill;
        // Sized before it is shown, so the screen fit check and the screenshot see the same layout
        // on any machine.
        w->resize(1280, 760);
        w->show();
        QCOMPARE(w->qryHead.text("BillID"), bill);
        QVERIFY(!w->qryDetail.isEmpty());
        QVERIFY(test::fitsDeskScreen(w.get()));
        QVERIFY(test::saveScreenshot(w.get(), "warehouse-" + window));
        // Declared outside the handler because the report dialog is finished by the time the
        // values are compared. The handler stays registered and overwrites them at a second print.
        QString code, variant, key;
        app->dialogs.on("TFrmRpt_PubReport", [&](QDialog& d) {
            auto& r = static_cast<TFrmRpt_PubReport&>(d);
            code = r.ReportCode;
            variant = r.ReportVariant;
            key = r.ReportKey;
            return int(QDialog::Accepted);
        });
        w->BtnPrint->click();
        QCOMPARE(code, report);
        QCOMPARE(key, bill);
        // The template's path follows from code and variant together, so a wrong variant shows up
        // as a file that does not exist.
        const QString file = TRpt_PubReportData::templateFile(code, variant);
        // The templates travel beside the programs.
        const QDir bin(QDir(QCoreApplication::applicationDirPath()).filePath("../bin"));
        // Looked up from the program's own directory rather than the working directory, so the
        // result does not depend on where the test is started.
        QVERIFY2(QFileInfo::exists(bin.filePath(file)), qPrintable(file));
        // The stock-take has a second print button, which uses the same code with the variant CPDB
        // and so leads to another template.
        if (window == u"TFrmCK_GoodsPdDetail") {
            static_cast<TFrmCK_GoodsPdDetail&>(*w).btnPrintCpdb->click();
            QCOMPARE(variant, QString("CPDB"));
            QCOMPARE(TRpt_PubReportData::templateFile(code, variant), QString("ReportFile/CK/CPDB.kvr"));
        }
        // Opening, showing and printing must not have raised a single prompt, because none is
        // cleared or answered on the way.
        QCOMPARE(app->prompt.entries.size(), 0);
    }

    // Each kind asks its own question before its audit; No leaves the bill open.
    void auditQuestion_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("question");
        // Two wordings are shared by several kinds: purchase, requisition and transfer speak of
        // the warehouse, while loss, consumption and branch transfer speak of the department.
        // Direct purchase and price adjustment have their own.
        const QString warehouse = QStringLiteral("马上修改对应仓库的货品库存吗?");
        const QString department = QStringLiteral("马上修改对应部门的货品库存吗?");
        QTest::newRow("purchase") << "TFrmCK_GoodsCgDetail"
                                  << "CG" << warehouse;
        QTest::newRow("direct purchase") << "TFrmCK_GoodsZbdDetail"
                                         << "ZBD" << QStringLiteral("马上直拨审核吗?");
        QTest::newRow("requisition") << "TFrmCK_GoodsNlDetail"
                                     << "NL" << warehouse;
        QTest::newRow("transfer") << "TFrmCK_GoodsDbDetail"
                                  << "DB" << warehouse;
        QTest::newRow("loss") << "TFrmCK_GoodsBsDetail"
                              << "BS" << department;
        QTest::newRow("consumption") << "TFrmCK_GoodsXhDetail"
                                     << "XH" << department;
        QTest::newRow("branch transfer") << "TFrmCK_GoodsFdDbDetail"
                                         << "FDBR" << department;
        QTest::newRow("price adjustment") << "TFrmCK_GoodsTjDetail"
                                          << "TJ" << QStringLiteral("马上调价吗?");
    }
    void auditQuestion()
    {
        QFETCH(QString, window);
        QFETCH(QString, type);
        QFETCH(QString, question);
        // A fresh operator with the rights for all the kinds listed, so no row stops at a missing
        // right before its question. The account is moved to the demo's branch before the login,
        // which has to see the new HotelID.
        const QString op = app->addOperator("0109", QStringLiteral("钱主管"), "pw",
                                            {103, 105, 106, 107, 111, 113, 125, 126});
        // Of the demo's branch, whose open bills the editors list.
        db().exec("UPDATE Sys_Account SET HotelID = (SELECT HotelID FROM Sys_Account WHERE"
                  " EmployeSN = '0003') WHERE OpLsh = :o",
                  {{"o", op}});
        app->loginAs(op);
        // May be empty here, unlike in editors(): the window then opens on a new bill, which is
        // filled in below.
        QString bill =
            db().scalar(
                    "SELECT MIN(BillID) FROM CK_GoodsChange WHERE BillType = :t AND isAudit = 'n'",
                    {{"t", type}})
                .toString();
        auto w = editor(window);
        w->ShowBillID = bill;
        w->show();
        if (bill.isEmpty()) {
            // No open bill of the kind in the demo: a new one with its places and a line.
            Dataset& h = w->qryHead;
            if (!h.isEditing())
                h.edit();
            // These fields cover what the kinds ask for before a goods line or an audit. The
            // values are UTF-8 literals, so they go through fromUtf8 while the plain field names
            // do not need it.
            for (const auto& [field, value] : {std::pair{"WarehouseID", "001"},
                                               {"WarehouseName", "总仓"},
                                               {"ProviderID", "P"},
                                               {"ProviderName", "鲜达"},
                                               {"LinkOperator", "张厨师"}})
                h.setValue(QString::fromLatin1(field), QString::fromUtf8(value));
            // The lowest goods number not stopped, so the row does not depend on a particular
            // goods of the demo.
            QVERIFY(w->AddBillGoodsLine(
                db().scalar("SELECT MIN(GoodsID) FROM CK_Goods WHERE isStop = 'n'").toString()));
            // The new bill's number is known only now, and the last check needs it to find the
            // stored header.
            bill = w->qryHead.text("BillID");
        }
        QCOMPARE(w->qryHead.text("BillID"), bill);
        // Dropping the messages of the setup lets the next comparison demand exactly one text, the
        // question, with nothing said after the no.
        app->prompt.clear();
        app->prompt.answer(false);
        w->BtnAudit->click();
        QCOMPARE(app->prompt.texts(), QStringList{question});
        // Read from the database: an n shows that the bill is stored and still open, as a missing
        // bill would give an empty text.
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange WHERE BillID = :b", {{"b", bill}})
                     .toString(),
                 QString("n"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in this .cpp.
KORVANE_TEST_CLASS(TstStockBillWindows)
#include "tst_stockbillwindows.moc"
