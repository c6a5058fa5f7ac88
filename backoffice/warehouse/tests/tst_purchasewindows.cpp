/*
 * Opens the real purchase editors on a loaded demo venue and works them through their widgets, by
 * clicks, keys and combo changes. Dialogs that an editor would open are answered by handlers
 * registered under the dialog's class name, which must be in place before the click or key that
 * opens them. What a handler sees is carried out through captured locals and compared afterwards,
 * together with the editor's datasets and the database. Screenshots are saved along the way.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/warehouse/PurchaseBills.h"
#include "report/TFrmRpt_PubReport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace korvane;

// The purchase editors over the demo venue as the warehouse keeper sees them: what each
// shows, the keys it binds, the order picker and the import it drives.
class TstPurchaseWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }

    std::unique_ptr<TFrmCK_BillDetail> editor(const QString& window)
    {
        AppContext& c = app->ctx();
        if (window == u"TFrmCK_GoodsOrderDetail")
            return std::make_unique<TFrmCK_GoodsOrderDetail>(c);
        if (window == u"TFrmCK_GoodsCgDetail")
            return std::make_unique<TFrmCK_GoodsCgDetail>(c);
        if (window == u"TFrmCK_GoodsZbdDetail")
            return std::make_unique<TFrmCK_GoodsZbdDetail>(c);
        // Any name not matched above yields the return editor, so a misspelt name in the data
        // table surfaces in the objectName check of editors().
        return std::make_unique<TFrmCK_GoodsCtDetail>(c);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        // Moved to the machine's present time before the login, so the session and the editors
        // work on today's date instead of the test app's preset one.
        app->clock.set(QDateTime::currentDateTime());
        app->loginAs(
            db().scalar("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0003'").toString());
    }
    void cleanup() { app.reset(); }

    void editors_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("report");
        QTest::newRow("order") << "TFrmCK_GoodsOrderDetail" << "采购订单" << "CGDD";
        QTest::newRow("purchase") << "TFrmCK_GoodsCgDetail" << "采购入库单" << "CG";
        QTest::newRow("direct purchase") << "TFrmCK_GoodsZbdDetail" << "直拨入库单" << "ZBD";
        QTest::newRow("return") << "TFrmCK_GoodsCtDetail" << "采购退货单" << "CT";
    }
    void editors()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, report);
        auto w = editor(window);
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), caption);
        w->resize(1280, 760);
        w->show();
        // Showing the editor is enough to have a bill; no button is pressed first.
        QVERIFY(w->logic().hasBill());
        QVERIFY(test::fitsDeskScreen(w.get()));
        auto* kinds = w->findChild<QComboBox*>("CbCheckOutTypeName");
        QVERIFY(kinds);
        // The venue's own kinds and cash and card; foreign cards not on the order.
        QCOMPARE(kinds->findText(QStringLiteral("现金")) > 0, true);
        QCOMPARE(kinds->findText(QStringLiteral("外币刷卡")) > 0, window != u"TFrmCK_GoodsOrderDetail");
        // An editor without an account box skips this check.
        if (auto* accounts = w->findChild<QComboBox*>("CbCwAccountName"))
            QVERIFY(accounts->findText(QStringLiteral("前台现金")) > 0);
        QVERIFY(test::saveScreenshot(w.get(), "warehouse-" + window));
        QString code;
        // The cast relies on the handler being called only for the class it is registered under.
        // Accepting at once lets the click return, with the report code kept for the comparison.
        app->dialogs.on("TFrmRpt_PubReport", [&](QDialog& d) {
            code = static_cast<TFrmRpt_PubReport&>(d).ReportCode;
            return int(QDialog::Accepted);
        });
        w->BtnPrint->click();
        QCOMPARE(code, report);
        // Opening, showing and printing must not have raised a single message.
        QCOMPARE(app->prompt.entries.size(), 0);
    }

    void returnHidesReceiptFieldsOnCredit()
    {
        TFrmCK_GoodsCtDetail w(app->ctx());
        w.show();
        // isHidden() tells whether the field itself was hidden, whatever the state of its parents,
        // so it fits both checks around the change of mode.
        QVERIFY(!w.CbCwAccountName->isHidden());
        w.CbCwTuiKuanMode->setCurrentText(QStringLiteral("退款转入结余款"));
        QVERIFY(w.CbCwAccountName->isHidden());
        QVERIFY(w.EdtCwBillID->isHidden());
        QCOMPARE(w.qryHead.text("CwTuiKuanMode"), QStringLiteral("退款转入结余款"));
        QVERIFY(!w.own().isCashRefund());
    }

    void importFromThePicker()
    {
        // The smallest BillID names one definite order; the picker is later expected to list
        // exactly one, so both must mean the same.
        const QString order =
            db().scalar("SELECT MIN(BillID) FROM CK_GoodsChange WHERE BillType = 'CGDD' AND"
                        " isAudit = 'n'").toString();
        QVERIFY(!order.isEmpty());
        TFrmCK_GoodsCgDetail w(app->ctx());
        w.show();
        int listed = 0;
        app->dialogs.on("TFrmCK_ChoiceCGOrder", [&](QDialog& d) {
            auto& p = static_cast<TFrmCK_ChoiceCGOrder&>(d);
            // The handler stands in for the modal loop, so it shows the picker itself before
            // reading the grid and sending it a key.
            p.show();
            listed = p.OrderGrid->rowCount();
            test::saveScreenshot(&p, "warehouse-TFrmCK_ChoiceCGOrder");
            QTest::keyClick(p.OrderGrid, Qt::Key_Return);
            // Returns what the Return key made of the dialog, not a fixed Accepted, so a key that
            // did nothing would leave the import undone and fail the checks below.
            return d.result();
        });
        QTest::keyClick(w.EdtGoodsText, Qt::Key_F11);
        QCOMPARE(listed, 1);
        QCOMPARE(w.qryDetail.rowCount(), 2);
        QCOMPARE(w.qryDetail.text("LinkBillID"), order);
        // Importing closes the order, which keeps it from being offered or imported again.
        QCOMPARE(db().scalar("SELECT isAudit FROM CK_GoodsChange WHERE BillID = :o", {{"o", order}})
                     .toString(),
                 QString("y"));
        QVERIFY(test::saveScreenshot(&w, "warehouse-TFrmCK_GoodsCgDetail-imported"));
    }
};

KORVANE_TEST_CLASS(TstPurchaseWindows)
#include "tst_purchasewindows.moc"
