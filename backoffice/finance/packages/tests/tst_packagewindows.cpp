/*
 * Drives the package and coupon windows with QtTest over a branch database loaded with the demo
 * venue. Each data row starts from its own application, clock, demo data and login, so a test may
 * delete or change rows without touching the next one. Where a window opens a dialog, a handler
 * registered in app->dialogs under the dialog's class name plays the operator and returns the
 * dialog result, so it must be in place before the click. Messages are collected in app->prompt,
 * and effects are checked both in the windows' datasets and in the tables.
 */
#include "PackageTestRows.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/app/MainMenu.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/config/ItemChooser.h"
#include "backoffice/finance/packages/CouponWindows.h"
#include "backoffice/finance/packages/PackageQueryWindows.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;

// The package and coupon windows over the demo venue: what they show, ask and refuse.
class TstPackageWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // db() and ctx() reach through app, so they are usable only between init() and cleanup().
    Db& db() { return app->branch(); }
    AppContext& ctx() { return app->ctx(); }
    // A query without a result also reads as 0 here, because toInt() on an invalid QVariant gives
    // 0.
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    QString today() const { return QDate::currentDate().toString("yyyy-MM-dd"); }
    // findData() gives -1 for an id the box does not hold, and index -1 clears the selection. A
    // missing type therefore shows up in a later check, not here.
    static void choose(QComboBox* c, const QString& id) { c->setCurrentIndex(c->findData(id)); }

private Q_SLOTS:
    // QtTest calls this before each test function and again for each data row. The account for the
    // login is looked up after the demo has been loaded, so it is taken from the finished venue.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The demo's day is the windows' day: its packages are valid from the date the query
        // dialog starts at, also when the suite runs after midnight.
        const QDateTime at(QDate::currentDate(), QTime(10, 30));
        // The same moment goes to the application's clock and to the demo loader, otherwise the
        // validity dates and the windows' day could drift apart.
        app->clock.set(at);
        dbtool::VenueInitOptions demo;
        demo.demoMadeAt = at;
        dbtool::loadDemoVenue(db(), ctx().headOffice(), demo);
        app->loginAs(db().scalar("SELECT OpLsh FROM Sys_Account ORDER BY EmployeSN LIMIT 1").toString());
    }
    // The windows are locals of the test functions and hold ctx(), so they are already destroyed
    // when the application goes. QtTest calls this after a failed check too.
    void cleanup() { app.reset(); }

    // The "套票套券" entries open what the program registers, behind their rights.
    void registeredEntries_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("right");
        // The class name serves three times: as the registry key, as the expected objectName and
        // as the link to the menu entry that must carry the right.
        QTest::newRow("package types") << "TFrmTP_TaoPiaoType" << 880;
        QTest::newRow("packages") << "TFrmTP_TaoPiao" << 881;
        QTest::newRow("coupon types") << "TFrmTP_TaoQuanType" << 882;
        QTest::newRow("coupons") << "TFrmTP_TaoQuan" << 883;
        QTest::newRow("analysis") << "TFrmTP_TaoPiaoChaXun" << 884;
    }
    void registeredEntries()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, right);
        WindowRegistry registry;
        registerBackofficeWindows(registry);
        const WindowFactory make = registry.lookup(windowClass);
        // Stops the row before an empty factory would be called.
        QVERIFY(make);
        std::unique_ptr<QWidget> w(make(ctx(), nullptr));
        QCOMPARE(w->objectName(), windowClass);
        // The comparison of the right runs only for a matching menu entry. Without this flag a
        // window that the menu does not list at all would pass.
        bool listed = false;
        for (const MainEntry& e : mainEntries())
            if (e.windowClass && windowClass == QLatin1String(e.windowClass)) {
                listed = true;
                QCOMPARE(e.right, right);
            }
        QVERIFY(listed);
    }

    // The demo has what the windows need: a type of each mode, 200 tickets, sold ones.
    void demoVenue()
    {
        // Counting distinct codes gives 6 only if each of the six occurs at least once; several
        // types sharing a code do not disturb it.
        QCOMPARE(count("SELECT COUNT(DISTINCT IsSystem) FROM CW_CheckoutType WHERE IsSystem IN"
                       " ('P1', 'P2', 'P3', 'Q1', 'Q2', 'Q3')"),
                 6);
        QCOMPARE(count("SELECT COUNT(*) FROM TP_TaoPiao"), 200);
        QVERIFY(count("SELECT COUNT(*) FROM TP_TaoPiao WHERE Status = '1'") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM Tq_TaoQuan WHERE OpMode = 'XS'") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM TPQ_BindItem") > 0);
    }

    // The registration window's messages, as the operator sees them.
    void registrationMessages_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("added");
        // Both ends belong to the range: 5098, 5099, 5100, 5101 and 5102 make 5.
        QTest::newRow("range") << "5098" << "5102" << QStringList{"保存成功!"} << 5;
        QTest::newRow("unequal lengths") << "0001" << "12" << QStringList{"套票的开始编号的位数与结束编号不相等!"} << 0;
        QTest::newRow("present in the middle") << "0099" << "0101" << QStringList{"0100 保存失败!"} << 0;
        // An empty end number registers the start number alone.
        QTest::newRow("end empty: no message") << "7001" << "" << QStringList{} << 1;
    }
    void registrationMessages()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, messages);
        QFETCH(int, added);
        // Frees the numbers on both sides of 0100, so the 0099 to 0101 row meets one taken number
        // between two free ones. It runs before the counts below, so the differences they measure
        // are not affected.
        db().exec("DELETE FROM TP_TaoPiao WHERE TaoPiaoID IN ('0099', '0101')");
        TFrmTP_TaoPiao list(ctx());
        list.show();
        pickType(list, "Tp0001");
        // The cast is valid because the handler is registered under exactly this class name. The
        // dialog is shown first so that the mouse click reaches a visible button.
        app->dialogs.on("TFrmTP_TaoPiaoDetail", [&](QDialog& d) {
            auto& w = static_cast<TFrmTP_TaoPiaoDetail&>(d);
            w.show();
            w.EdtStartNo->setText(from);
            w.EdtEndNo->setText(to);
            QTest::mouseClick(w.BtnSave, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        const int before = list.qryList.rowCount();
        const int all = count("SELECT COUNT(*) FROM TP_TaoPiao");
        QTest::mouseClick(list.btnAdd, Qt::LeftButton);
        // Compares the whole list of messages, so an extra one fails as well; the row with the
        // empty end expects none.
        QCOMPARE(app->prompt.texts(), messages);
        // A range is not all or nothing: the taken 0100 is reported, while 0099 and 0101 are
        // registered all the same. That is 2 new tickets, although the row's own column says 0.
        const int registered = from == "0099" ? 2 : added;
        QCOMPARE(count("SELECT COUNT(*) FROM TP_TaoPiao"), all + registered);
        // The first type is current: new tickets of it show at once.
        QCOMPARE(list.qryList.rowCount(), before + registered);
    }

    // The sale window: totals first, then the confirmation sells the range it counted.
    void saleWindow()
    {
        TFrmTP_TaoPiaoSaleDetail w(ctx());
        w.show();
        QVERIFY(w.isVisible());
        QCOMPARE(w.EdtKeMuName->text(), "套票套券销售");
        QVERIFY(w.EdtBillID->text().startsWith("SZ"));
        choose(w.CmbType, "Tp0001");
        w.EdtStartNo->setText("0021");
        w.EdtEndNo->setText("0030");
        // The confirmation is refused while no totals have been calculated for the range.
        QTest::mouseClick(w.btnSaleOk, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), "请点击销售或退票按钮!");
        QTest::mouseClick(w.btnSaleTotal, Qt::LeftButton);
        // 0021 to 0030 inclusive are 10 tickets, and 1280.00 for them makes 128.00 a ticket.
        QCOMPARE(w.EdtCount->text(), "10");
        QCOMPARE(w.EdtSumMoney->text(), "1280.00");
        // A range changed after the totals asks for them again.
        QTest::keyClicks(w.EdtEndNo, "1");
        // setText() leaves the cursor at the end, so the typed 1 turns 0030 into 00301 and the
        // count drops to 0. Putting 0030 back is followed by another click on the totals before
        // the sale.
        QCOMPARE(w.EdtCount->text(), "0");
        w.EdtEndNo->setText("0030");
        QTest::mouseClick(w.btnSaleTotal, Qt::LeftButton);
        // The account is read from the window itself, so the balance check follows whichever
        // account the window proposes.
        const QString account = tpui_account(w);
        // Read just before the confirmation, so the sale is the only step between the two
        // balances. Comparing the difference keeps the check independent of the demo's opening
        // balance.
        const Money before = Money::fromVariant(
            db().scalar("SELECT YeMoney FROM CW_Account WHERE AccountID = :a", {{"a", account}}));
        QTest::mouseClick(w.btnSaleOk, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), "套票销售成功!");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(count("SELECT COUNT(*) FROM TP_TaoPiao WHERE Status = '1' AND TaoPiaoID BETWEEN '0021' AND '0030'"), 10);
        // Both sides are rounded to 2 places, so the number of decimals the database returns does
        // not matter.
        QCOMPARE(Money::fromVariant(db().scalar("SELECT YeMoney FROM CW_Account WHERE AccountID = :a",
                                                {{"a", account}}))
                     .roundedTo(2),
                 (before + Money::fromInt(1280)).roundedTo(2));
    }

    // A business date that cannot be set closes the sale windows with its message.
    void businessDateFailureClosesSale_data()
    {
        // Both sale windows derive from PackageSaleWindow, so this one flag picks the class and
        // the body is shared.
        QTest::addColumn<bool>("coupons");
        QTest::newRow("packages") << false;
        QTest::newRow("coupons") << true;
    }
    void businessDateFailureClosesSale()
    {
        QFETCH(bool, coupons);
        // The value cannot be read as a time of day. The refresh after it is needed because the
        // settings dataset would otherwise keep the rows it had loaded before the update.
        db().exec("UPDATE CY_Config SET DayStartTime = 'xx'");
        ctx().cyDm().qrySys_Config.refresh();
        std::unique_ptr<PackageSaleWindow> w;
        if (coupons)
            w = std::make_unique<TFrmTP_TaoQuanSaleDetail>(ctx());
        else
            w = std::make_unique<TFrmTP_TaoPiaoSaleDetail>(ctx());
        w->show();
        // Keeps processing events until the window is hidden, which also covers a close that
        // happens only after show() has returned.
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(app->prompt.texts().join("").contains("营业日开始时间"));
    }

    // Enter in the count prices the coupons; the sale writes a sold batch.
    void couponSaleWindow()
    {
        TFrmTP_TaoQuanSaleDetail w(ctx());
        w.show();
        choose(w.CmbType, "Tp0005");
        w.EdtCount->setText("3");
        // The Return key triggers the pricing: 3 coupons come to 60.00, which is 20.00 each.
        QTest::keyClick(w.EdtCount, Qt::Key_Return);
        QCOMPARE(w.EdtSumMoney->text(), "60.00");
        // The operator may overwrite the calculated total. The bill has to carry the 55 that was
        // entered, not the 60.00.
        w.EdtSumMoney->setText("55");
        const int sold = count("SELECT COUNT(*) FROM Tq_TaoQuan WHERE OpMode = 'XS'");
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), "套票销售成功!");
        // One sale adds one batch row, whatever the number of coupons in it; here 3 coupons give
        // one row.
        QCOMPARE(count("SELECT COUNT(*) FROM Tq_TaoQuan WHERE OpMode = 'XS'"), sold + 1);
        QCOMPARE(Money::fromVariant(db().scalar("SELECT SumMoney FROM CW_InOutRec WHERE BillID = :b",
                                                {{"b", w.EdtBillID->text()}}))
                     .toString(2),
                 "55.00");
    }

    // The registration window's save refuses a sold batch whichever way the window
    // reached it, as the list's 编辑 does; a scrapped one is saved.
    void registrationSavesOnlyEditableBatches_data()
    {
        QTest::addColumn<QString>("opened"); // the batch 编辑 opens
        QTest::addColumn<QString>("move");   // "prior", "next" or none
        QTest::addColumn<QString>("saved");  // the batch the save meets
        QTest::addColumn<QString>("message");
        // "sold" is a placeholder that the test body replaces with an id read from the database.
        QTest::newRow("前项 onto a sold batch") << "TQDEMO0001" << "prior" << "sold" << "不是正常或报废状态,不能编辑!";
        QTest::newRow("后项 onto a sold batch") << "TQDEMO0002" << "next" << "TQZZ0001" << "不是正常或报废状态,不能编辑!";
        // With no move, the save meets the very batch that was opened.
        QTest::newRow("a scrapped batch") << "TQDEMO0002" << "" << "TQDEMO0002" << "保存成功!";
    }
    void registrationSavesOnlyEditableBatches()
    {
        QFETCH(QString, opened);
        QFETCH(QString, move);
        QFETCH(QString, saved);
        QFETCH(QString, message);
        // The demo's sold batch of Tp0004 sorts first; this one after the demo's own.
        test::addBatch(db(), "TQZZ0001", "Tp0004", "XS", 7);
        // TQZZ0001 is already in the table at this point and is sold too. The lookup still finds
        // the demo's batch because that one sorts before it.
        if (saved == "sold")
            saved = db().scalar("SELECT TaoQuanID FROM Tq_TaoQuan WHERE CheckTypeID = 'Tp0004' AND"
                                " OpMode = 'XS' ORDER BY TaoQuanID LIMIT 1").toString();
        const QString number("SELECT Number FROM Tq_TaoQuan WHERE TaoQuanID = :id");
        const int before = db().scalar(number, {{"id", saved}}).toInt();
        TFrmTP_TaoQuan w(ctx());
        w.show();
        pickType(w, "Tp0004");
        // Taken before the edit, so a refused save can be shown to leave the coupons on hand
        // unchanged as well.
        const QString onHand = packages::couponsOnHand(db(), "Tp0004").toString(2);
        QVERIFY(w.qryList.locate("TaoQuanID", opened));
        QString on;
        app->dialogs.on("TFrmTP_TaoQuanDetail", [&](QDialog& d) {
            auto& r = static_cast<TFrmTP_TaoQuanDetail&>(d);
            r.show();
            if (move == "prior")
                r.btnPrior->click();
            else if (move == "next")
                r.btnNext->click();
            // Read after the move and before the save, to prove which batch the save met. It is
            // compared outside the handler because QCOMPARE contains a bare return, which does not
            // compile in a lambda that returns int.
            on = r.EdtTaoQuanID->text();
            r.EdtNumber->setText("9");
            r.BtnSave->click();
            return int(QDialog::Accepted);
        });
        w.btnEdit->click();
        QCOMPARE(on, saved);
        QCOMPARE(app->prompt.last(), message);
        const int after = db().scalar(number, {{"id", saved}}).toInt();
        // The scrapped batch is done once its number is 9. The checks below are for refused saves,
        // which must change neither the number nor the quantity on hand.
        if (message == "保存成功!") {
            QCOMPARE(after, 9);
            return;
        }
        QCOMPARE(after, before);
        QCOMPARE(packages::couponsOnHand(db(), "Tp0004").toString(2), onHand);
    }

    // A type that still has tickets or batches cannot be deleted, and each kind has its own
    // wording.
    void typeEditorDelete_data()
    {
        QTest::addColumn<bool>("coupons");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("package with tickets") << false << "Tp0001" << "该先删除该类型下的套票!";
        QTest::newRow("coupon with batches") << true << "Tp0004" << "该先删除该类型下的套券!";
    }
    void typeEditorDelete()
    {
        QFETCH(bool, coupons);
        QFETCH(QString, type);
        QFETCH(QString, message);
        std::unique_ptr<PackageTypeWindow> w;
        if (coupons)
            w = std::make_unique<TFrmTP_TaoQuanType>(ctx());
        else
            w = std::make_unique<TFrmTP_TaoPiaoType>(ctx());
        w->show();
        // Makes the type the current row before the delete button is clicked.
        QVERIFY(w->qryType.locate("CheckTypeID", type));
        QTest::mouseClick(w->btnDel, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), message);
        // The type must still be in the table after the message.
        QCOMPARE(count("SELECT COUNT(*) FROM CW_CheckoutType WHERE CheckTypeID = '" + type + "'"), 1);
    }

    // A new type, a bound item from the picker, and the duplicate refused.
    void typeEditorBindsItems()
    {
        TFrmTP_TaoPiaoType w(ctx());
        w.show();
        // Takes an item that exists in the demo, whichever comes first by number.
        const QString item = db().scalar("SELECT DishSN FROM CY_DishDetail ORDER BY DishSN LIMIT 1").toString();
        // Answers the picker without showing it. The same handler serves both bind buttons below,
        // so both are offered the same item.
        app->dialogs.on("TFrmCY_DishChoice", [&](QDialog& d) {
            auto& picker = static_cast<TFrmCY_DishChoice&>(d);
            picker.ItemID = item;
            picker.ItemName = "项目";
            picker.ItemTypeFlg = "NOR";
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        // A type without a name is refused, and the same window can then be completed and saved.
        QCOMPARE(app->prompt.last(), "请输入类型名称!");
        w.EdtCheckTypeName->setText("亲子套票");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), "保存成功!");
        QTest::mouseClick(w.btnAddBind2, Qt::LeftButton);
        QCOMPARE(w.qryBind2.rowCount(), 1);
        // The item is already bound in the second list and is refused for the third. The duplicate
        // check therefore spans the lists and does not stop at the one being filled.
        QTest::mouseClick(w.btnAddBind3, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), "绑定项目编码重复!");
        QCOMPARE(w.qryBind3.rowCount(), 0);
        QTest::mouseClick(w.btnDelBind2, Qt::LeftButton);
        QCOMPARE(w.qryBind2.rowCount(), 0);
    }

    // The query dialog replaces the grid's statement on 确定 and leaves it on 取消.
    void queryDialogReplacesTheGrid_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("确定") << true;
        QTest::newRow("取消") << false;
    }
    void queryDialogReplacesTheGrid()
    {
        QFETCH(bool, confirm);
        TFrmTP_TaoPiao list(ctx());
        list.show();
        pickType(list, "Tp0001");
        const int before = list.qryList.rowCount();
        // With no tickets in the grid at the start, an unchanged count after 取消 would prove
        // little.
        QVERIFY(before > 0);
        app->dialogs.on("TFrmTP_QryTiaoPiaoInfo", [&](QDialog& d) {
            auto& q = static_cast<TFrmTP_QryTiaoPiaoInfo&>(d);
            q.show();
            // The ticket tab is the one shown for the package window.
            if (q.pgc->currentIndex() != 0)
                return int(QDialog::Rejected);
            // The expected count below has no date condition, so the range must take in the demo's
            // sold tickets whatever their dates. The start stays at the dialog's default and only
            // the end is moved.
            q.DtpTpTo->setDate(QDate::currentDate().addDays(400));
            q.RgTpStatus->button("1")->click();
            if (!confirm) {
                QTest::mouseClick(q.BtnExit, Qt::LeftButton);
                return int(QDialog::Rejected);
            }
            QTest::mouseClick(q.BtnSave, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(list.btnFind, Qt::LeftButton);
        // After 确定 the grid shows the sold tickets of all types, although Tp0001 was picked in the
        // tree: the dialog's statement does not keep the type filter.
        QCOMPARE(list.qryList.rowCount(), confirm ? count("SELECT COUNT(*) FROM TP_TaoPiao WHERE Status = '1'") : before);
    }

    // On a day without checkouts or sales the three tabs are empty with zero footers.
    void analysisOnAnEmptyDay()
    {
        // The rows are removed before the window is built, so its queries meet empty tables.
        db().exec("DELETE FROM CW_InOutRec");
        db().exec("DELETE FROM CY_CheckOutDetail");
        db().exec("DELETE FROM CY_CheckOutTpTq");
        TFrmTP_TaoPiaoChaXun w(ctx());
        w.show();
        QCOMPARE(w.pgc->currentIndex(), 0);
        for (Dataset* ds : {&w.qryUse, &w.qrySale, &w.qryTicketUse}) {
            // Tells an empty result from a query that was not run at all.
            QVERIFY(ds->isOpen());
            QCOMPARE(ds->rowCount(), 0);
        }
        // Each grid totals a different field, so the column is looked up by field name.
        for (DbGrid* g : {w.use.grid, w.sale.grid, w.ticketUse.grid}) {
            const QString footer = g->datasetModel()->footerText(columnOf(
                g, g == w.use.grid ? "RealMoney" : g == w.sale.grid ? "SumMoney" : "SumCheckValue"));
            QCOMPARE(footer, "0.00");
        }
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        // Each name selects a branch in screenshots(). A new name needs a branch there, or there
        // is no window to show.
        for (const char* n : {"tp_taopiaotype", "tp_taoquantype", "tp_taopiao", "tp_taopiao_sales",
                              "tp_taopiaodetail", "tp_taopiaosaledetail", "tp_taoquan",
                              "tp_taoquandetail", "tp_taoquansaledetail", "tp_qrytiaopiaoinfo",
                              "tp_taopiaochaxun"})
            QTest::newRow(n) << QString(n);
    }
    void screenshots()
    {
        QFETCH(QString, name);
        // Members of this declaration are destroyed in reverse order, so the dialog goes before
        // the list whose dataset it was given.
        std::unique_ptr<QWidget> list, dialog;
        // Takes ownership of the window and lets it lay itself out before the caller selects rows
        // or tabs. The caller's own pointer stays usable while list holds the window.
        const auto docked = [&](QWidget* w) {
            list.reset(w);
            w->resize(1280, 720);
            w->show();
            QApplication::processEvents();
        };
        if (name == "tp_taopiaotype") {
            auto* w = new TFrmTP_TaoPiaoType(ctx());
            docked(w);
            w->qryType.locate("CheckTypeID", "Tp0003");
        } else if (name == "tp_taoquantype") {
            auto* w = new TFrmTP_TaoQuanType(ctx());
            docked(w);
            w->qryType.locate("CheckTypeID", "Tp0005");
        } else if (name.startsWith("tp_taopiao") && !name.contains("chaxun")) {
            // The name prefix also fits the type window, which an earlier branch has already
            // taken, and the analysis window, which the condition leaves out.
            auto* w = new TFrmTP_TaoPiao(ctx());
            docked(w);
            pickType(*w, "Tp0001");
            if (name == "tp_taopiao_sales")
                w->pgc->setCurrentIndex(1);
            if (name == "tp_taopiaodetail") {
                // The dialog works on the dataset of the list behind it. Its type is set here,
                // before show() is called further down.
                auto* d = new TFrmTP_TaoPiaoDetail(ctx(), w->qryList);
                d->TypeID = "Tp0001";
                dialog.reset(d);
            } else if (name == "tp_taopiaosaledetail") {
                dialog = std::make_unique<TFrmTP_TaoPiaoSaleDetail>(ctx());
            }
        } else if (name.startsWith("tp_taoquan")) {
            auto* w = new TFrmTP_TaoQuan(ctx());
            docked(w);
            pickType(*w, "Tp0004");
            if (name == "tp_taoquandetail") {
                auto* d = new TFrmTP_TaoQuanDetail(ctx(), w->qryList);
                d->Mode = "mod";
                dialog.reset(d);
            } else if (name == "tp_taoquansaledetail") {
                dialog = std::make_unique<TFrmTP_TaoQuanSaleDetail>(ctx());
            }
        } else if (name == "tp_qrytiaopiaoinfo") {
            auto* d = new TFrmTP_QryTiaoPiaoInfo(ctx());
            d->Mode = "TaoPiao";
            dialog.reset(d);
        } else if (name == "tp_taopiaochaxun") {
            docked(new TFrmTP_TaoPiaoChaXun(ctx()));
        }
        if (dialog) {
            dialog->show();
            QApplication::processEvents();
        }
        // A dialog takes precedence; the list behind it is then only its background and data
        // source.
        QWidget* shot = dialog ? dialog.get() : list.get();
        QVERIFY(shot->isVisible());
        // The faults are collected first, so a failing row reports them together in one message.
        const QStringList faults = test::lookFaults(shot, name);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The demo registered the hot-spring package's tickets 0001 to 0100 and sold 0001
        // to 0020: the list holds the 80 left for sale.
        if (name == "tp_taopiao") {
            // Builds the 80 expected numbers, padded to four digits: 21 becomes 0021 and 100 stays
            // 0100. The comparison is of whole lists, so the order in the grid counts as well.
            QStringList ids;
            for (int i = 21; i <= 100; ++i)
                ids << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            QCOMPARE(test::gridColumnTexts(list->findChild<DbGrid*>(QStringLiteral("DBGrid1")),
                                           QStringLiteral("套票编号")),
                     ids);
        }
    }

private:
    // Finds the type by the id stored in the tree item and calls the click handler directly,
    // without a mouse event. Only top-level items are searched, and an unknown id leaves the list
    // as it was.
    static void pickType(PackageListWindow& w, const QString& id)
    {
        for (int i = 0; i < w.TvType->topLevelItemCount(); ++i)
            if (w.TvType->topLevelItem(i)->data(0, Qt::UserRole).toString() == id)
                w.TvTypeClick(w.TvType->topLevelItem(i));
    }
    // Returns the position in the grid's column list, or -1 when the grid has no column for the
    // field.
    static int columnOf(DbGrid* g, const QString& field)
    {
        const auto& cols = g->datasetModel()->columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].field == field)
                return i;
        return -1;
    }
    // The box shows the account to the operator, while its item data holds the id that the balance
    // query needs.
    static QString tpui_account(TFrmTP_TaoPiaoSaleDetail& w) { return w.CmbAccount->currentData().toString(); }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included
// after it.
KORVANE_TEST_CLASS(TstPackageWindows)
#include "tst_packagewindows.moc"
