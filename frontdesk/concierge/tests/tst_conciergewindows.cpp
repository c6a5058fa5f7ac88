/*
 * Drives the four concierge windows through their own buttons over the demo venue, checking
 * prompts, grid rows and stored values, and saving screenshots. init() gives each test a new
 * application, a set time of day and a logged-in operator, so no test leans on rows another one
 * wrote. Dialog handlers and answers are set up before the click that needs them, because the
 * dialog is handled inside that click.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "db/Db.h"
#include "foundation/report/ReportEngine.h"
#include "frontdesk/concierge/CheckDeposit.h"
#include "frontdesk/concierge/ConciergeRegistrations.h"
#include "frontdesk/concierge/DepositBook.h"
#include "frontdesk/concierge/ItemRental.h"
#include "frontdesk/concierge/LostFound.h"
#include "frontdesk/shell/DeskCommands.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/DbGrid.h"
#include "ui/NumKeypad.h"

#include "foundation/report/ReportPreview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace korvane;

// The concierge's windows over the demo venue: what they do on their buttons, the
// take-out voucher with its totals, and their screenshots.
class TstConciergeWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }

    // Brings the voucher's template to the place where the program looks for it. The folder is
    // created first, since QFile::copy() makes no folders, and the copy also fails when the target
    // already exists.
    void copyVoucherTemplate()
    {
        const QString src = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../bin/ReportFile/CW/CwTakeLsMoney.kvr"));
        const QString dst = app->ctx().programFile(TFrmPub_CheckDeposit::templateFile());
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QVERIFY(QFile::copy(src, dst));
    }
    static QStringList texts(const report::PreparedReport& r)
    {
        QStringList out;
        for (const auto& page : r.pages)
            for (const auto& item : page.items)
                out << item.text;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // Today's date with a set time of day, so the outcome does not depend on the hour at which
        // the tests run.
        app->clock.set(QDateTime(QDate::currentDate(), QTime(11, 20)));
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        // The settings are read again because the demo data was loaded after the application had
        // started.
        app->ctx().cyDm().qrySys_Config.refresh();
        // The operator holds the same four rights that commandsAndRights() expects, so the windows
        // can be used by every test.
        app->loginAs(app->addOperator("0101", "王前台", "pw", {5, 31, 41, 42}));
    }
    void cleanup() { app.reset(); }

    // The main window's commands open the four windows behind their rights.
    void commandsAndRights_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("right");
        QTest::newRow("deposit book") << "TFrmOv_JiCunBu" << 31;
        QTest::newRow("rentals") << "TFrmOv_WpInOutGL" << 41;
        QTest::newRow("lost and found") << "TFrmOv_LostWpGL" << 42;
        QTest::newRow("cash take-out") << "TFrmPub_CheckDeposit" << 5;
    }
    void commandsAndRights()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, right);
        DeskRegistry registry;
        registerConciergeWindows(registry);
        QVERIFY(registry.contains(windowClass));
        // Without this flag a class missing from the commands would compare nothing and the test
        // would pass.
        bool listed = false;
        // A command may have no window class, so the pointer is tested before it is compared.
        for (const DeskCommand& c : mainCommands())
            if (c.windowClass && windowClass == QLatin1String(c.windowClass)) {
                listed = true;
                QCOMPARE(c.right, right);
            }
        QVERIFY(listed);
    }

    // Two take-outs, then the voucher of the listed rows with their total.
    void takeOutVoucher()
    {
        copyVoucherTemplate();
        // Clears the demo take-outs, so that the row count and the total below come from this test
        // alone.
        db().exec("DELETE FROM CY_OpenXFK");
        TFrmPub_CheckDeposit w(app->ctx());
        w.printerName = [] { return QString(); };
        w.resize(1100, 700);
        w.show();
        QCOMPARE(w.EdtOperator->text(), QStringLiteral("王前台"));
        QCOMPARE(w.EdtTime->text(), app->clock.now().toString("HH:mm"));

        w.EdtHandCode->setText("张经理");
        // An amount of zero has to be refused even with a name filled in. The later count of 2
        // rows also shows that this attempt stored nothing.
        w.EdtMoney->setText("0");
        w.BtnTakeOut->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("请输入取走现金!"));
        // Stands in for the operator at the keypad: the handler fills in the result and accepts,
        // and BtnMoney then puts the text into EdtMoney.
        app->dialogs.on("TFrmPub_NumberKeyboard", [](QDialog& d) {
            auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
            pad.InputText = QStringLiteral("120.5");
            pad.InputValue = 120.5;
            return int(QDialog::Accepted);
        });
        w.BtnMoney->click();
        QCOMPARE(w.EdtMoney->text(), QStringLiteral("120.5"));
        w.EdtMemo->setText("找零备用");
        w.BtnTakeOut->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("操作成功!"));
        QVERIFY(w.EdtHandCode->text().isEmpty());
        QCOMPARE(w.EdtMoney->text(), QStringLiteral("0"));
        w.EdtHandCode->setText("李主管");
        w.EdtMoney->setText("79.5");
        w.BtnTakeOut->click();
        QCOMPARE(w.qryOpenXFK.rowCount(), 2);
        // No printer: saved, no voucher printed.
        QCOMPARE(w.vouchersPrinted, 0);
        // Five columns are joined to be checked at once; the end must be the logged-in operator
        // followed by the window's current shift.
        QCOMPARE(db().scalar("SELECT HandTypeID || CheckTypeID || CheckTypeName || Operator || "
                             "BanCiName FROM CY_OpenXFK WHERE HandCode = '张经理'")
                     .toString(),
                 QStringLiteral("QTKDXianJin现金王前台") + w.CurShiftName);
        // 120.5 and 79.5 make 200.00, which the grid's footer and the voucher below must both
        // show.
        QCOMPARE(w.TakeOutGrid->datasetModel()->footerText(3), QStringLiteral("200.00"));

        // The voucher is prepared without printing, so its texts can be checked although there is
        // no printer.
        const report::PreparedReport voucher = w.prepareVoucher();
        QCOMPARE(voucher.pageCount(), 1);
        const QStringList lines = texts(voucher);
        QVERIFY2(lines.contains(QStringLiteral("合计: 200.00")), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(QStringLiteral("笔数: 2")));
        QVERIFY(lines.contains(QStringLiteral("120.50")));
        QVERIFY(lines.contains(QStringLiteral("张经理")));
        QVERIFY(lines.contains(QStringLiteral("临时取款单")));
        w.frPreview->setReport(voucher);
        QVERIFY(test::saveScreenshot(&w, "concierge-takeout"));
        w.pgc->setCurrentIndex(1);
        QVERIFY(test::saveScreenshot(&w, "concierge-takeout-list"));
    }

    void depositBook()
    {
        TFrmOv_JiCunBu w(app->ctx());
        w.resize(1280, 720);
        w.show();
        // The window opens with 2 of the 3 demo tickets; the search with its untouched conditions
        // brings the third.
        QCOMPARE(w.qryJiCun.rowCount(), 2);
        QVERIFY(test::saveScreenshot(&w, "concierge-depositbook"));
        w.BtnQuery->click();
        QVERIFY(test::saveScreenshot(&w, "concierge-depositbook-search"));
        // 全部: the ticket taken back this morning as well.
        w.BtnSearchOk->click();
        QCOMPARE(w.qryJiCun.rowCount(), 3);
        // The print is the grid as shown: its captions, then a row a ticket; the operator
        // may still give up at the printer choice.
        const QString html = w.printHtml();
        QVERIFY(html.contains(QStringLiteral("<th>寄存单号</th>")));
        // One header row and three tickets. Cell texts are escaped, so none of them can add to the
        // count.
        QCOMPARE(html.count(QStringLiteral("<tr>")), 1 + 3);
        w.BtnPrint->click();
        QCOMPARE(app->dialogs.shown.last(), QStringLiteral("PrintDialog"));

        // Set inside the handler, so it also proves that the click on BtnAppend opened the editor.
        bool editorShot = false;
        app->dialogs.on("TFrmOv_JiCunBuDetail", [&](QDialog& d) {
            auto& e = static_cast<TFrmOv_JiCunBuDetail&>(d);
            e.resize(1000, 700);
            e.show();
            e.EdtJcLabel->setText("A09");
            e.findChild<QLineEdit*>("EdtCunFangWz")->setText("行李柜9号");
            editorShot = test::saveScreenshot(&e, "concierge-depositbook-editor");
            e.BtnSave->click();
            e.close();
            return int(QDialog::Accepted);
        });
        w.BtnAppend->click();
        QVERIFY(editorShot);
        QCOMPARE(app->prompt.last(), QStringLiteral("保存成功!"));
        QCOMPARE(w.qryJiCun.rowCount(), 4);

        // Take back from the register, then the ticket is closed to edits.
        QVERIFY(w.qryJiCun.locate("JcLabel", "A09"));
        app->prompt.answer(true);
        w.BtnTakeBack->click();
        QVERIFY(app->prompt.entries.last().text.endsWith(QStringLiteral(",确认取回吗?")));
        QCOMPARE(db().scalar("SELECT Status || OutOperator FROM KF_WpJiCun WHERE JcLabel = 'A09'")
                     .toString(),
                 QStringLiteral("QH王前台"));
        // The row is still the current one and now has status QH, so the edit must end in a
        // refusal.
        w.BtnEdit->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("已被取走,不能编辑!"));
    }

    void rentals()
    {
        TFrmOv_WpInOutGL w(app->ctx());
        w.resize(1280, 720);
        w.show();
        QCOMPARE(w.qryWpInOut.rowCount(), 2);
        QVERIFY(test::saveScreenshot(&w, "concierge-rentals"));
        // Each time the keypad opens it answers 8, the amount expected in ZhuJieFY at the end.
        app->dialogs.on("TFrmPub_NumberKeyboard", [](QDialog& d) {
            static_cast<TFrmPub_NumberKeyboard&>(d).InputText = QStringLiteral("8");
            return int(QDialog::Accepted);
        });
        bool shot = false;
        QString firstRefusal;
        app->dialogs.on("TFrmOv_WpInOutDetail", [&](QDialog& d) -> int {
            auto& e = static_cast<TFrmOv_WpInOutDetail&>(d);
            e.resize(1000, 700);
            e.show();
            // Lending without a guest order comes first. Its message is copied at once, because
            // the second attempt may replace the last prompt.
            e.BtnLend->click();
            firstRefusal = app->prompt.last();
            e.findChild<QLineEdit*>("EdtKTSN")->setText("KP1");
            e.EdtGoodsName->setText("浴袍");
            e.findChild<QLineEdit*>("EdtBiaoQianLabel")->setText("P01");
            shot = test::saveScreenshot(&e, "concierge-rentals-editor");
            e.BtnLend->click();
            return int(QDialog::Accepted);
        });
        w.BtnAppend->click();
        QVERIFY(shot);
        QCOMPARE(firstRefusal, QStringLiteral("请选择客单!"));
        // Only four characters are compared, so an amount stored as 8, 8.0 or 8.00 passes alike.
        QCOMPARE(db().scalar("SELECT Status || ZhuJieFY FROM KF_FwWpInOut WHERE GoodsName = '浴袍'")
                     .toString()
                     .left(4),
                 QStringLiteral("OUT8"));
    }

    void lostAndFound()
    {
        TFrmOv_LostWpGL w(app->ctx());
        w.resize(1280, 720);
        w.show();
        QCOMPARE(w.qryLost.rowCount(), 2);
        QVERIFY(test::saveScreenshot(&w, "concierge-lostfound"));
        bool shot = false;
        int paperKinds = 0;
        app->dialogs.on("TFrmOv_LostWpDetail", [&](QDialog& d) -> int {
            auto& e = static_cast<TFrmOv_LostWpDetail&>(d);
            e.resize(1000, 760);
            e.show();
            // Counted while the editor is open, as the dialog may be gone once the click on
            // BtnAppend returns.
            paperKinds = e.CbxSwPaperLX->count();
            e.EdtSwTitle->setText("蓝色雨伞");
            e.findChild<QLineEdit*>("EdtRlOperator")->setText("赵先生");
            shot = test::saveScreenshot(&e, "concierge-lostfound-editor");
            // The answer has to wait before BtnClaim is pressed, since the claim asks for
            // confirmation.
            app->prompt.answer(true);
            e.BtnClaim->click();
            return int(QDialog::Accepted);
        });
        w.BtnAppend->click();
        QVERIFY(shot);
        QVERIFY(paperKinds >= 3);
        // The claim is made on a new record without pressing save first, so finding the row shows
        // that the claim stored it. RlCreater must be the logged-in operator, not the person typed
        // into EdtRlOperator.
        QCOMPARE(db().scalar("SELECT Status || RlCreater FROM KF_FwLostProperty WHERE SwTitle = "
                             "'蓝色雨伞'")
                     .toString(),
                 QStringLiteral("OK王前台"));
    }
};

KORVANE_TEST_CLASS(TstConciergeWindows)
#include "tst_conciergewindows.moc"
