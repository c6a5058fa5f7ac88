/*
 * Drives the warehouse catalogue windows over the demo venue the way a user would: set the fields,
 * click the buttons, then compare the prompt texts, the grids and the database. A fresh
 * application is built before every test and dropped after it, so rows written by one test don't
 * reach the next. Windows that open a dialog block inside the click, so a handler for that dialog
 * is registered under a name first and plays the user's part while the click runs. What a handler
 * sees is carried out in local variables and checked once the click has returned.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/warehouse/GoodsWindows.h"
#include "backoffice/warehouse/ProviderWindows.h"
#include "ui/DbGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QPrintDialog>
#include <QFileInfo>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;

namespace {

// Walks the whole tree depth first and compares the key kept under Qt::UserRole in column 0, not
// the caption. A missing key gives nullptr, which goodsListAndEditor uses to prove that a branch
// is absent.
QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& key)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    return nullptr;
}

} // namespace

// The catalogue's windows over the demo venue, as the warehouse keeper uses them.
class TstCatalogWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Goes through app, so it works only between init and cleanup.
    Db& db() { return app->branch(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }

    // A failed QVERIFY returns from this helper only: the test is marked as failed, yet the
    // calling test runs on.
    template <class W> void shoot(W& w, const char* name)
    {
        w.resize(1280, 760);
        w.show();
        QVERIFY(test::saveScreenshot(&w, name));
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        app->clock.set(QDateTime::currentDateTime());
        // The row goes in only when the demo data brought none, so company 001 is not entered
        // twice.
        if (count("SELECT COUNT(*) FROM HR_Corp WHERE HotelID = '001'") == 0)
            db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '总店')");
        // loginAs takes the account's OpLsh, so the staff number 0003 is first turned into that
        // key.
        app->loginAs(db().scalar("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0003'").toString());
    }
    // Runs after failed tests too. The windows are locals of the test functions, so they are gone
    // before the application they point into.
    void cleanup() { app.reset(); }

    void goodsTypes()
    {
        TFrmCK_GoodsType w(app->ctx());
        shoot(w, "warehouse-goods-types");
        QVERIFY(findNode(w.Tv, "00010001"));
        // Type codes grow by four digits a level: 00010001 sits under 0001. Adding a child to 0001
        // must therefore propose the parent's code plus the next number, 0001 + 0003.
        w.Tv->setCurrentItem(findNode(w.Tv, "0001"));
        QCOMPARE(w.EdtGoodsTypeName->text(), QString("水疗耗材"));
        QVERIFY(!w.EdtTypeFlag->isVisible());
        w.btnAddChild->click();
        QCOMPARE(w.EdtGoodsTypeID->text(), QString("00010003"));
        // The first save is refused for the empty name but keeps the new row pending, so filling
        // in the name and saving again stores it under the code already proposed.
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("货品类别名称不能为空!"));
        w.EdtGoodsTypeName->setText("按摩用品");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QVERIFY(findNode(w.Tv, "00010003"));
        // The flag box depends on the selected type: hidden for 0001 above, shown and ticked for
        // this one under 0000.
        w.Tv->setCurrentItem(findNode(w.Tv, "00000001"));
        QVERIFY(w.EdtTypeFlag->isVisible());
        QVERIFY(w.EdtTypeFlag->isChecked());
    }

    void goodsListAndEditor()
    {
        TFrmCK_GoodsDefine w(app->ctx());
        shoot(w, "warehouse-goods-list");
        // The bar goods' types are kept by the item settings.
        QVERIFY(!findNode(w.Tv, "0000"));
        w.Tv->setCurrentItem(findNode(w.Tv, "0002"));
        const int all = int(w.visibleRows().size());
        QVERIFY(all >= 15);
        // Real key strokes narrow the list as a user's typing would: from at least 15 rows to the
        // 7 that match CF01.
        QTest::keyClicks(w.EdtCode, "CF01");
        QCOMPARE(w.visibleRows().size(), 7);
        w.EdtCode->clear();
        // The edit and delete buttons work on the dataset's current row, so the cursor has to
        // stand on CF012 before the click.
        QVERIFY(w.qryGoods.locate("GoodsID", "CF012"));

        QTemporaryDir dir;
        const QString jpeg = dir.filePath("egg.jpg"), text = dir.filePath("egg.txt");
        QImage(40, 30, QImage::Format_RGB32).save(jpeg, "JPG");
        // Opening a temporary QFile for writing is enough to create an empty file; it is closed at
        // the end of the statement. Having no image data, it must be turned down as a picture.
        QFile(text).open(QIODevice::WriteOnly);
        // Filled by the handler below and checked after the click: QVERIFY and QCOMPARE return
        // without a value, so they can't be used in a lambda that returns int.
        bool pictureTaken = false, textRefused = false;
        QString pinyin;
        QStringList prices; // as the editor shows them, read-only
        app->dialogs.on("TFrmCK_GoodsDefineDetail", [&](QDialog& d) {
            auto& e = static_cast<TFrmCK_GoodsDefineDetail&>(d);
            e.resize(900, 560);
            e.show();
            // A field that can be edited adds the word "editable" instead of its price. That never
            // equals a stored amount, so the one comparison further down covers both the read-only
            // state and the value.
            for (QLineEdit* edit :
                 {e.EdtNowBuyPrice, e.EdtHighPrice, e.EdtLowerPrice, e.EdtNowSalePrice})
                prices << (edit->isReadOnly() ? edit->text() : QStringLiteral("editable"));
            test::saveScreenshot(&e, "warehouse-goods-editor");
            textRefused = !e.loadPicture(text);
            pictureTaken = e.loadPicture(jpeg);
            // A waste rate must satisfy 0 <= rate < 1. The 1 is refused and the editor goes on;
            // 0.05 lets the second save through.
            e.EdtWasteRate->setText("1");
            e.BtnSave->click();
            e.EdtWasteRate->setText("0.05");
            e.EdtGoodsName->setText("鸡蛋(散装)");
            // Clicked after the name has changed, so the mnemonic comes from 鸡蛋 (ji dan) and must
            // begin with "jd".
            e.BtnPinyin->click();
            pinyin = e.Edtpinyinma->text();
            e.BtnSave->click();
            return 1;
        });
        w.btnEdit->click();
        QVERIFY(textRefused);
        QVERIFY(pictureTaken);
        // Read after the save, while the editor's prices were noted before it. A column name can't
        // be a bound parameter, hence arg() over this fixed list.
        QStringList stored;
        for (const char* column : {"NowBuyPrice", "HighPrice", "LowerPrice", "NowSalePrice"})
            stored << Money::fromVariant(db().scalar(QStringLiteral("SELECT %1 FROM CK_Goods WHERE"
                                                                    " GoodsID = 'CF012'")
                                                         .arg(column)))
                          .toString(4);
        QCOMPARE(prices, stored);
        QVERIFY2(pinyin.startsWith("jd"), qPrintable(pinyin));
        QVERIFY(!db().scalar("SELECT GoodsImg FROM CK_Goods WHERE GoodsID = 'CF012'").toByteArray().isEmpty());
        // The refusal is followed by the message of the good save, so it is looked up among all
        // the texts and not as the last one.
        const QStringList texts = app->prompt.texts();
        QVERIFY2(texts.contains("损耗率要大于等于0并小于1!"), qPrintable(texts.join(" | ")));
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        // Purchase lines hold their own copy of the goods name; renaming the goods has to reach
        // them.
        QCOMPARE(db().scalar("SELECT GoodsName FROM CK_GoodsChangeDetail WHERE GoodsID = 'CF012'")
                     .toString(),
                 QString("鸡蛋(散装)"));

        // Purchased goods cannot go.
        QVERIFY(w.qryGoods.locate("GoodsID", "CF012"));
        w.btnDel->click();
        QCOMPARE(app->prompt.last(), QString("库存不为0,不能删除!"));
    }

    void setupPages()
    {
        TFrmCK_Other w(app->ctx());
        shoot(w, "warehouse-setup-warehouses");
        const QString root = app->ctx().pubDm().qryLogin.text("HotelID");
        // A company's node has the HotelID plus "Corp" as its key, while the warehouses below are
        // keyed by their bare code.
        QTreeWidgetItem* company = findNode(w.TvWarehouse, root + "Corp");
        QVERIFY2(company, qPrintable(root + " " + QString::number(w.TvWarehouse->topLevelItemCount()) + " " +
                                     (w.TvWarehouse->topLevelItemCount() ? w.TvWarehouse->topLevelItem(0)->data(0, Qt::UserRole).toString() : QString())));
        w.TvWarehouse->setCurrentItem(company);
        w.btnAdd->click();
        QCOMPARE(w.EdtWarehouseID->text(), QString("004"));
        w.EdtWarehouseName->setText("布草仓");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Warehouse WHERE WarehouseID = '004' AND HotelID = :h",
                       {{"h", root}}),
                 1);

        // A warehouse with stock below it stays; an empty one goes after the question.
        w.TvWarehouse->setCurrentItem(findNode(w.TvWarehouse, "001"));
        w.btnDel->click();
        QCOMPARE(app->prompt.last(),
                 QString("该仓库下有货品,不能删除,请先将该仓库下的所有物品库存置为0!"));
        w.TvWarehouse->setCurrentItem(findNode(w.TvWarehouse, "004"));
        // The question is asked during the click, so the answer has to be waiting beforehand.
        app->prompt.answer(true);
        w.btnDel->click();
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Warehouse WHERE WarehouseID = '004'"), 0);

        // Page 0 was pictured by shoot() above, so the loop takes pages 1 to 3.
        for (int page = 1; page < 4; ++page) {
            w.pgc->setCurrentIndex(page);
            QVERIFY(test::saveScreenshot(
                &w, QStringLiteral("warehouse-setup-page%1").arg(page).toLatin1().constData()));
        }
        w.pgc->setCurrentIndex(2);
        QVERIFY(w.qryTransform.rowCount() >= 4);
    }

    // 打印 prints the list's grid, here into a PDF file.
    void listsPrint_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("goods") << "goods";
        QTest::newRow("providers") << "providers";
    }
    void listsPrint()
    {
        QFETCH(QString, list);
        // The file name comes from the data row, so the two lists print into separate files.
        const QString pdf = QDir(app->programDir()).filePath(list + ".pdf");
        // The printer is switched to PDF output, so the test needs no real one. Returning Accepted
        // lets the window go on and print.
        app->dialogs.on("PrintDialog", [&](QDialog& d) {
            QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        if (list == u"goods") {
            TFrmCK_GoodsDefine w(app->ctx());
            w.show();
            w.btnPrint->click();
        } else {
            TFrmCK_Provider w(app->ctx());
            w.show();
            w.btnPrint->click();
        }
        // QFileInfo gives size 0 for a file that doesn't exist, so this fails for a missing PDF as
        // well as for a nearly empty one.
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    void providers()
    {
        TFrmCK_Provider w(app->ctx());
        shoot(w, "warehouse-providers");
        QCOMPARE(w.qryProvider.rowCount(), 3);
        // No row is picked first: the delete applies to the row the window opened on, and that
        // provider has purchase bills.
        w.btnDel->click();
        QCOMPARE(app->prompt.last(), QString("该供应商已有进货单据,不能删除!"));

        app->dialogs.on("TFrmCK_ProviderDetail", [&](QDialog& d) {
            auto& e = static_cast<TFrmCK_ProviderDetail&>(d);
            e.resize(900, 560);
            e.show();
            test::saveScreenshot(&e, "warehouse-provider-editor");
            e.BtnSave->click();
            e.edits.value("ProviderName")->setText("绿源农场");
            e.BtnSave->click();
            return 1;
        });
        w.btnAdd->click();
        // Only the last two texts count, because the refused delete above has already left one in
        // the list.
        QCOMPARE(app->prompt.texts().mid(app->prompt.texts().size() - 2),
                 (QStringList{"请输入供应商名称!", "保存成功!"}));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Provider WHERE ProviderName = '绿源农场'"), 1);
    }

    void priceLists()
    {
        TFrmCK_ProviderPrice w(app->ctx());
        shoot(w, "warehouse-price-lists");
        QCOMPARE(w.qryPrice.rowCount(), 3);
        int listed = 0;
        QString refusal, proposed;
        app->dialogs.on("TFrmCK_ProviderPriceDetail", [&](QDialog& d) {
            auto& e = static_cast<TFrmCK_ProviderPriceDetail&>(d);
            e.resize(1100, 640);
            e.show();
            test::saveScreenshot(&e, "warehouse-price-list-editor");
            // Counted before BtnNew leaves the opened list for a new one.
            listed = e.qryLines.rowCount();
            e.BtnNew->click();
            e.BtnAddGoods->click();
            refusal = app->prompt.last();
            // Registered from inside the outer handler, since this picker opens on top of the
            // price list editor when BtnProvider is clicked.
            app->dialogs.on("TFrmCK_ChoiceProviderClient", [](QDialog& p) {
                auto& picker = static_cast<TFrmCK_ChoiceProviderClient&>(p);
                picker.show();
                picker.EdtProvider->setText("鲜达");
                picker.BtnOkClick();
                return 1;
            });
            e.BtnProvider->click();
            QTest::keyClicks(e.EdtGoods, "CF013");
            QTest::keyClick(e.EdtGoods, Qt::Key_Return);
            // Return in the goods field brings up a proposed price. It is noted here before 3.2
            // overwrites it, and Return in the price field then takes the line.
            proposed = e.EdtPrice->text();
            e.EdtPrice->setText("3.2");
            QTest::keyClick(e.EdtPrice, Qt::Key_Return);
            e.BtnSave->click();
            return 1;
        });
        w.btnEdit->click();
        QCOMPARE(listed, 6);
        QCOMPARE(refusal, QString("请先选择供应商!"));
        QVERIFY2(proposed == u"1", qPrintable(app->prompt.texts().join(" | ")));
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        // CF013 may stand on several lists of this provider, so the line with the highest
        // ShowOrder is taken. Both sides are compared as Money, not as text.
        QCOMPARE(Money::fromVariant(db().scalar("SELECT InPrice FROM CK_ProviderPriceDetail d JOIN"
                                                " CK_ProviderPrice p ON p.BillID = d.BillID WHERE"
                                                " d.GoodsID = 'CF013' AND p.ProviderName LIKE '鲜达%'"
                                                " ORDER BY d.ShowOrder DESC LIMIT 1")),
                 Money::fromString("3.2"));
    }

    void partnerPicker_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("providers by a name fragment") << "CGYFK" << "饮料" << 1;
        QTest::newRow("all providers") << "CGYFK" << "" << 3;
        QTest::newRow("customers") << "CKYSK" << "" << 1; // the finance demo's receivable customer
    }
    // Tab 0 belongs to the providers and must be hidden in CKYSK mode. Typing filters the grid at
    // once, and Escape leaves the window with ID still empty, even where one row was left.
    void partnerPicker()
    {
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(int, rows);
        TFrmCK_ChoiceProviderClient w(app->ctx());
        w.Mode = mode;
        w.show();
        QTableWidget* grid = mode == u"CKYSK" ? w.ClientGrid : w.ProviderGrid;
        QCOMPARE(w.pgc->isTabVisible(0), mode != u"CKYSK");
        (mode == u"CKYSK" ? w.EdtClient : w.EdtProvider)->setText(typed);
        QCOMPARE(grid->rowCount(), rows);
        if (mode == u"CGYFK" && typed.isEmpty())
            QVERIFY(test::saveScreenshot(&w, "warehouse-partner-picker"));
        QTest::keyClick(mode == u"CKYSK" ? w.EdtClient : w.EdtProvider, Qt::Key_Escape);
        QCOMPARE(w.ID, QString());
    }

    void priceHistory()
    {
        TFrmCK_GoodsPriceAnalyse w(app->ctx());
        w.show();
        w.BtnFind->click();
        // The catalogue's purchases and the purchasing demo's (two drinks, oil, melons).
        QCOMPARE(w.qryPrice.rowCount(), 22);
        w.EdtGoods->setText("CF");
        w.BtnFind->click();
        QCOMPARE(w.qryPrice.rowCount(), 10);
        // Clearing the field and searching again puts all rows back into the grid for the picture.
        w.EdtGoods->clear();
        w.BtnFind->click();
        w.resize(1280, 700);
        QVERIFY(test::saveScreenshot(&w, "warehouse-price-history"));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
KORVANE_TEST_CLASS(TstCatalogWindows)
#include "tst_catalogwindows.moc"
