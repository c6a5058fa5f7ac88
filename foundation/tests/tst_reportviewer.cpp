/*
 * Drives the report window as a user would, against a seeded database and a private copy of the
 * templates, and checks what it loads, prints, shows, exports and saves. init() starts a TestApp,
 * copies the templates in and fills the tables; viewer() then sets code, key and variant and calls
 * LoadReport(). Cases read the result through data(), prepared() and preview(). Dialogs are
 * answered by handlers that must be registered on m_app before the click that opens them, and
 * messages collect in its prompt list. Exported files go to m_out, which the cases share.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "ZipMember.h"
#include "report/PubReport.h"
#include "report/ReportPreview.h"
#include "report/TFrmRpt_PubReport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace korvane;
using namespace korvane::report;
using korvane::test::TestApp;

// The report window over a small venue: a purchase bill, a provider price list, items
// with module rows and recipes, bar goods, and a settled bill with cancelled, set-part and
// unsettled lines. The templates are the ones the build puts beside the programs.
class TstReportViewer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;
    // Made once in initTestCase() and kept over cleanup(), so the files of one case are still
    // there when the next runs. exportsWriteFiles() uses a subfolder per kind, which keeps its
    // files apart from the bill.pdf and bill.xlsx of later tests.
    std::unique_ptr<QTemporaryDir> m_out;

    Db& db() { return m_app->branch(); }

    // The path starts from the test program's own folder, so the current directory has no
    // influence on it.
    static QString builtTemplates()
    {
        return QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("../bin/ReportFile"));
    }

    // Tests rewrite and delete templates, so they work on a copy under the TestApp's program
    // folder and the built files stay as they are. The relative path keeps the subfolder:
    // CK/PD.kvr lands in ReportFile/CK/PD.kvr.
    void copyTemplates()
    {
        const QDir from(builtTemplates());
        QDirIterator it(from.path(), {QStringLiteral("*.kvr")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            const QString dst =
                QDir(m_app->programDir())
                    .filePath(QStringLiteral("ReportFile/") + from.relativeFilePath(src));
            // QFile::copy() does not create folders, so the target's folder has to exist first.
            QDir().mkpath(QFileInfo(dst).absolutePath());
            QFile::copy(src, dst);
        }
    }

    // Column names and placeholders are made in one pass over the map, so they line up, and the
    // values are bound by name. The keys DishSN and Price become (DishSN,Price) VALUES
    // (:DishSN,:Price). Keys go into the SQL as they are and must therefore be real column names.
    void insert(const QString& table, const QVariantMap& values)
    {
        QStringList cols, marks;
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            marks << u':' + it.key();
        }
        db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, cols.join(u','), marks.join(u',')),
                  values);
    }

    void fillVenue()
    {
        db().exec(QStringLiteral(
            "UPDATE Sys_System SET HotelName = '云泉温泉度假村', address = '温泉大道88号', "
            "phone = '0571-88886666'"));
        // The UPDATE goes straight to the table, so the dataset held by the context is reread to
        // bring in the new name and address.
        m_app->ctx().cyDm().qrySys_System.refresh();
        insert("CK_GoodsChange", {{"BillID", "CG2403100001"},
                                  {"BillType", "CG"},
                                  {"CreateDate", "2024-03-10"},
                                  {"WarehouseName", "总仓"},
                                  {"ProviderName", "华润饮料"},
                                  {"Operator", "王仓管"}});
        // The amounts are quantity times 2.5: 25, 50 and 75. xlsxHoldsRows() looks for these three
        // numbers in the sheet.
        for (int i = 1; i <= 3; ++i)
            insert("CK_GoodsChangeDetail", {{"OpLsh", QStringLiteral("L%1").arg(i)},
                                            {"BillID", "CG2403100001"},
                                            {"GoodsID", QStringLiteral("G%1").arg(i)},
                                            {"GoodsName", QStringLiteral("矿泉水%1号").arg(i)},
                                            {"UnitID", "瓶"},
                                            {"RealNumber", 10 * i},
                                            {"Price", 2.5},
                                            {"SumMoney", 25.0 * i}});
        // A line of another bill. A detail query that ignored the key would return 4 rows where
        // everyCodeLoads() expects 3.
        insert("CK_GoodsChangeDetail",
               {{"OpLsh", "OTHER"}, {"BillID", "CG2403100002"}, {"GoodsName", "别的单"}});
        insert("CK_ProviderPrice", {{"BillID", "GYS01"},
                                    {"ProviderName", "华润饮料"},
                                    {"StartDate", "2024-03-01"},
                                    {"EndDate", "2024-03-31"}});
        insert(
            "CK_ProviderPriceDetail",
            {{"BillID", "GYS01"}, {"GoodsID", "G1"}, {"GoodsName", "矿泉水1号"}, {"InPrice", 2}});
        // isInJSF and isInSN mark the modules whose lists an item belongs to. D01 has both marks.
        // D02 has no JSF mark, yet a JSF price is inserted for it below, so modulePriceLists() can
        // tell a list driven by the marks from one driven by the prices.
        insert("CY_DishDetail", {{"DishSN", "D01"},
                                 {"DishName", "中式足疗"},
                                 {"DishTypeSN", "01"},
                                 {"DishTypeName", "足疗"},
                                 {"pinyinma", "zszl"},
                                 {"UnitID", "位"},
                                 {"Price", 98},
                                 {"isInJSF", "y"},
                                 {"isInSN", "y"}});
        insert("CY_DishDetail", {{"DishSN", "D02"},
                                 {"DishName", "泰式按摩"},
                                 {"DishTypeSN", "02"},
                                 {"DishTypeName", "按摩"},
                                 {"UnitID", "位"},
                                 {"isInSN", "y"}});
        insert("CY_DishDetailOfMokuanID", {{"DishSN", "D01"}, {"MokuanID", "JSF"}, {"Price", 128}});
        insert("CY_DishDetailOfMokuanID", {{"DishSN", "D01"}, {"MokuanID", "SN"}, {"Price", 98}});
        insert("CY_DishDetailOfMokuanID", {{"DishSN", "D02"}, {"MokuanID", "JSF"}, {"Price", 168}});
        insert("CK_Goods", {{"GoodsID", "6901234567892"},
                            {"GoodsName", "冰红茶"},
                            {"GoodsTypeID", "00000001"},
                            {"GoodsTypeName", "饮料"},
                            {"UnitID", "瓶"},
                            {"isWater", "y"},
                            {"isInJSF", "y"}});
        // G1 is marked for JSF but has isWater n and no price. It appears in the Water list with
        // an empty price and stays out of WaterItemBar, where one row is expected.
        insert("CK_Goods", {{"GoodsID", "G1"},
                            {"GoodsName", "矿泉水1号"},
                            {"GoodsTypeID", "0001"},
                            {"GoodsTypeName", "原料"},
                            {"UnitID", "瓶"},
                            {"isWater", "n"},
                            {"isInJSF", "y"}});
        insert("CK_WaterPrice", {{"GoodsID", "6901234567892"}, {"MokuanID", "JSF"}, {"Price", 6}});
        // One recipe row is for the dish D01 and one for the bar item. ItemTypeFlag tells them
        // apart: ItemID matches a DishSN in the NOR row and a GoodsID in the WAT row.
        insert("CY_DishDatum", {{"OpLsh", "R1"},
                                {"ItemID", "D01"},
                                {"ItemTypeFlag", "NOR"},
                                {"GoodsID", "G1"},
                                {"GoodsName", "矿泉水1号"},
                                {"MatchNum", 0.5},
                                {"KeyUnitName", "瓶"}});
        insert("CY_DishDatum", {{"OpLsh", "R2"},
                                {"ItemID", "6901234567892"},
                                {"ItemTypeFlag", "WAT"},
                                {"GoodsID", "G1"},
                                {"GoodsName", "矿泉水1号"},
                                {"MatchNum", 1}});
        // KTSN is the key the reprint codes are opened with, while CKSN is the number looked for
        // in print. The 226 does not follow from the lines inserted below, so it shows whether a
        // printed total was taken from this row.
        insert("CY_CheckOut", {{"CKSN", "SN24031000001"},
                               {"KTSN", "KP24031000007"},
                               {"RoomDetailSN", "A01;A02"},
                               {"SumMoney", 226},
                               {"RealMoney", 226},
                               {"isCheckOut", "y"},
                               {"Operator", "李收银"}});
        struct Line {
            const char* key;
            const char* name;
            const char* cancel;
            const char* ofSet;
            const char* settled;
        };
        // B2, B3 and B4 each break one condition: cancelled, part of a set, unsettled. If the
        // query lost one of the three, exactly one wrong line would come through and point to it.
        // B1 and B5 meet them all.
        const Line lines[] = {{"B1", "中式足疗", "n", "n", "y"},
                              {"B2", "已取消的茶", "y", "n", "y"},
                              {"B3", "套餐里的毛巾", "n", "y", "y"},
                              {"B4", "未结的果盘", "n", "n", "n"},
                              {"B5", "冰红茶", "n", "n", "y"}};
        for (const Line& l : lines)
            insert("CY_BuyDish", {{"BuyItemLsh", l.key},
                                  {"KTSN", "KP24031000007"},
                                  {"DishName", l.name},
                                  // An untimed line's amount is price times quantity.
                                  {"Number", QString(l.key) == "B5" ? 2 : 1},
                                  {"Price", 10},
                                  {"ItemCheckMoney", 0},
                                  {"isCancel", l.cancel},
                                  {"isItemOfSet", l.ofSet},
                                  {"isCheckOut", l.settled}});
    }

    // The three properties are set before LoadReport(), which works from them. The window is not
    // shown here; tests that need a laid-out viewport call show() themselves. The caller owns the
    // window and must let go of it before cleanup() destroys the TestApp whose context it was
    // built on.
    std::unique_ptr<TFrmRpt_PubReport> viewer(const QString& code, const QString& key,
                                              const QString& variant = {})
    {
        auto w = std::make_unique<TFrmRpt_PubReport>(m_app->ctx());
        w->ReportCode = code;
        w->ReportKey = key;
        w->ReportVariant = variant;
        w->resize(1280, 800);
        w->LoadReport();
        return w;
    }

    // Barcode contents are included, so the number on a label can be searched like printed text.
    // The list keeps page and item order, which savedPreparedReport() relies on when it compares
    // two of them.
    static QStringList texts(const PreparedReport& r)
    {
        QStringList out;
        for (const PreparedPage& p : r.pages)
            for (const PageItem& i : p.items)
                if (i.kind == PageItem::Kind::Text || i.kind == PageItem::Kind::Barcode)
                    out << i.text;
        return out;
    }

    // A null field becomes an empty string, so null and empty look the same here;
    // modulePriceLists() tests its prices for null itself.
    static QStringList columnValues(const Dataset& ds, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.valueAt(r, field).toString();
        return out;
    }

private Q_SLOTS:
    // QtTest runs no test function when this one fails, so templates that were not built give a
    // single failure here and not one per case.
    void initTestCase()
    {
        m_out = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(builtTemplates()).exists());
    }
    // The order matters: the program folder and the database belong to the TestApp, so it is
    // started before templates and rows go in. QtTest calls this before each data row too, which
    // is why a case may delete a template or add bill lines.
    void init()
    {
        m_app = std::make_unique<TestApp>();
        m_app->start();
        copyTemplates();
        fillVenue();
    }
    void cleanup() { m_app.reset(); }

    // Every code reads its rows by the key, and its template prints them without a single
    // field the data does not have.
    void everyCodeLoads_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("headRows");
        QTest::addColumn<int>("detailRows");
        QTest::addColumn<QString>("shown");
        // The rows follow the code list, so a newly added code is tested without a change here. It
        // falls into the last branch and must then load the purchase bill, with 1 head and 3
        // detail rows, unless it gets a branch of its own.
        for (const QString& code : TRpt_PubReportData::reportCodes()) {
            if (code == u"GYSGoodsPrice")
                QTest::newRow(qPrintable(code)) << code << "GYS01" << 1 << 1 << "矿泉水1号";
            else if (code == u"OneNorItemBar")
                QTest::newRow(qPrintable(code)) << code << "D02" << 1 << 0 << "泰式按摩";
            else if (code == u"NorItemBar")
                QTest::newRow(qPrintable(code)) << code << "" << 2 << 0 << "中式足疗";
            else if (code == u"OneWaterItemBar")
                QTest::newRow(qPrintable(code))
                    << code << "6901234567892" << 1 << 0 << "6901234567892";
            else if (code == u"WaterItemBar")
                QTest::newRow(qPrintable(code)) << code << "" << 1 << 0 << "冰红茶";
            else if (code == u"DishNum")
                QTest::newRow(qPrintable(code)) << code << "" << 2 << 0 << "矿泉水1号";
            else if (code == u"Dish")
                QTest::newRow(qPrintable(code)) << code << "SN" << 2 << 0 << "泰式按摩";
            else if (code == u"Water")
                QTest::newRow(qPrintable(code)) << code << "JSF" << 2 << 0 << "冰红茶";
            else if (code.contains(u"RePrintCheckBill"))
                QTest::newRow(qPrintable(code))
                    << code << "KP24031000007" << 1 << 2 << "SN24031000001";
            else
                QTest::newRow(qPrintable(code)) << code << "CG2403100001" << 1 << 3 << "矿泉水3号";
        }
    }
    void everyCodeLoads()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(int, headRows);
        QFETCH(int, detailRows);
        QFETCH(QString, shown);
        auto w = viewer(code, key);
        QCOMPARE(w->data().qryHead.rowCount(), headRows);
        QCOMPARE(w->data().qryDetail.rowCount(), detailRows);
        // Checked ahead of the pages, because a template that is not there raises no message and
        // just gives zero pages; this failure names the path.
        QVERIFY2(QFile::exists(w->templatePath()), qPrintable(w->templatePath()));
        QVERIFY(w->prepared().pageCount() >= 1);
        const QStringList t = texts(w->prepared());
        // A name the data does not know prints an error in place and lets the layout go on, so the
        // page texts have to be searched for it. The matches become the failure message.
        QVERIFY2(t.filter(QStringLiteral("#错误")).isEmpty(),
                 qPrintable(t.filter(QStringLiteral("#错误")).join(u'\n')));
        QVERIFY2(!t.filter(shown).isEmpty(), qPrintable(t.join(u'|')));
        QVERIFY(!t.filter(QStringLiteral("云泉温泉度假村")).isEmpty() ||
                code.startsWith(u"One") == false);
        QCOMPARE(w->preview()->zoom(), 1.0);
        QVERIFY(m_app->prompt.entries.isEmpty());
    }

    void stockTakeVariant_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("file");
        // Of these three variants just CPDB switches the template; an empty or unknown one falls
        // back to PD.kvr.
        QTest::newRow("production department") << "CPDB"
                                               << "ReportFile/CK/CPDB.kvr";
        QTest::newRow("warehouse") << ""
                                   << "ReportFile/CK/PD.kvr";
        QTest::newRow("other variant") << "XYZ"
                                       << "ReportFile/CK/PD.kvr";
    }
    void stockTakeVariant()
    {
        QFETCH(QString, variant);
        QFETCH(QString, file);
        // The bill was stored with BillType CG and still loads under PD, so the key finds it
        // whatever its type.
        auto w = viewer(QStringLiteral("PD"), QStringLiteral("CG2403100001"), variant);
        QVERIFY(w->templatePath().endsWith(file));
        QCOMPARE(w->data().qryHead.text(QStringLiteral("BillID")), QStringLiteral("CG2403100001"));
        QCOMPARE(w->data().qryDetail.rowCount(), 3);
        // The title is checked besides the path, so the right file name with the wrong form inside
        // does not pass.
        QCOMPARE(texts(w->prepared())
                     .filter(variant == u"CPDB" ? QStringLiteral("出品部门盘点单")
                                                : QStringLiteral("仓库盘点单"))
                     .size(),
                 1);
    }

    // The module's column comes from the fixed list; any other key lists nothing.
    void modulePriceLists_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("prices");
        // JSF leaves out D02, which has a price of 168 there but no mark. SN keeps D02, which has
        // the mark but no price, and shows the price as empty.
        QTest::newRow("Dish JSF") << "Dish"
                                  << "JSF" << QStringList{"D01"} << QStringList{"128"};
        QTest::newRow("Dish SN") << "Dish"
                                 << "SN" << QStringList{"D01", "D02"} << QStringList{"98", ""};
        QTest::newRow("Dish unknown") << "Dish"
                                      << "XX" << QStringList{} << QStringList{};
        // Joined to isIn, this key would read isInCY = 'n' OR 1 = 1 OR isInCY, a condition that
        // holds for all rows. It matches no entry of the list, so the result must be empty.
        QTest::newRow("Dish injected")
            << "Dish"
            << "CY = 'n' OR 1 = 1 OR isInCY" << QStringList{} << QStringList{};
        // The match is case-sensitive: jsf is not JSF.
        QTest::newRow("Dish lower case") << "Dish"
                                         << "jsf" << QStringList{} << QStringList{};
        QTest::newRow("Water JSF")
            << "Water"
            << "JSF" << QStringList{"6901234567892", "G1"} << QStringList{"6", ""};
        QTest::newRow("Water MR") << "Water"
                                  << "MR" << QStringList{} << QStringList{};
    }
    void modulePriceLists()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, prices);
        TRpt_PubReportData data(db());
        data.open(code, key);
        // Even a key that lists nothing must leave an open dataset with zero rows, so a reader
        // needs no special case for it.
        QVERIFY(data.qryHead.isOpen());
        const QString keyField =
            code == u"Dish" ? QStringLiteral("DishSN") : QStringLiteral("GoodsID");
        // The lists are compared in order, so this also fixes the sorting, such as 6901234567892
        // before G1.
        QCOMPARE(columnValues(data.qryHead, keyField), keys);
        QStringList shown;
        for (int r = 0; r < data.qryHead.rowCount(); ++r) {
            // No price and a price of zero must stay apart: null gives an empty string, zero would
            // give a number. toString(0) prints no decimals, so the expected text is 128 and not
            // 128.00.
            const QVariant v = data.qryHead.valueAt(r, QStringLiteral("Price"));
            shown << (v.isNull() ? QString() : Money::fromVariant(v).toString(0));
        }
        QCOMPARE(shown, prices);
    }

    void reprintShowsSettledLinesOnly()
    {
        auto w = viewer(QStringLiteral("SnRePrintCheckBill"), QStringLiteral("KP24031000007"));
        QCOMPARE(columnValues(w->data().qryDetail, QStringLiteral("BuyItemLsh")),
                 QStringList({"B1", "B5"}));
        const QStringList t = texts(w->prepared());
        QVERIFY(t.contains(QStringLiteral("中式足疗")));
        QVERIFY(t.contains(QStringLiteral("冰红茶")));
        // B5 is 2 at 10 with a stored ItemCheckMoney of 0, so 20.00 is the computed amount; the
        // stored one would print as zero.
        QVERIFY(t.contains(QStringLiteral("20.00")));
        for (const char* hidden : {"已取消的茶", "套餐里的毛巾", "未结的果盘"})
            QVERIFY(!t.contains(QString::fromUtf8(hidden)));
        // The words stand for 226, the amount in CY_CheckOut; the two lines shown come to just 30.
        QVERIFY(!t.filter(QStringLiteral("贰佰贰拾陆元")).isEmpty());
    }

    void unknownKeyAndMissingTemplate()
    {
        auto w = viewer(QStringLiteral("CG"), QStringLiteral("NOSUCHBILL"));
        QCOMPARE(w->data().qryHead.rowCount(), 0);
        QCOMPARE(w->data().qryDetail.rowCount(), 0);
        QCOMPARE(w->prepared().pageCount(), 1); // the form, without data rows
        // Deletes the copy in the TestApp's folder. The second LoadReport() runs on the same
        // window and must drop the page laid out by the first, so no outdated form stays in the
        // preview.
        QVERIFY(QFile::remove(w->templatePath()));
        w->LoadReport();
        QCOMPARE(w->prepared().pageCount(), 0);
        QCOMPARE(w->preview()->pagesShown(), 0);
        w->BtnNextClick(); // nothing to move through
        QVERIFY(m_app->prompt.entries.isEmpty());
    }

    void navigationAndZoom()
    {
        // With the three seeded lines the bill now has 120, which must fill the three or more
        // pages that the steps below need.
        for (int i = 4; i <= 120; ++i)
            insert("CK_GoodsChangeDetail", {{"OpLsh", QStringLiteral("X%1").arg(i)},
                                            {"BillID", "CG2403100001"},
                                            {"GoodsName", QStringLiteral("货品%1").arg(i)},
                                            {"SumMoney", 1}});
        auto w = viewer(QStringLiteral("CG"), QStringLiteral("CG2403100001"));
        w->show(); // laid out, so the fitting zooms have a viewport to fit
        test::settleWidgets();
        const int pages = w->prepared().pageCount();
        QVERIFY(pages >= 3);
        QCOMPARE(w->preview()->page(), 0);
        // Stepping past either end leaves the page where it is: here at the first page, further
        // down at the last.
        w->BtnPriorClick();
        QCOMPARE(w->preview()->page(), 0);
        w->BtnNextClick();
        QCOMPARE(w->preview()->page(), 1);
        // page() counts from 0 and the label from 1, so page 1 reads 第2页.
        QCOMPARE(w->LblPage->text(), QStringLiteral("第2页/共%1页").arg(pages));
        w->BtnLastClick();
        QCOMPARE(w->preview()->page(), pages - 1);
        w->BtnNextClick();
        QCOMPARE(w->preview()->page(), pages - 1);
        w->BtnFirstClick();
        QCOMPARE(w->preview()->page(), 0);

        // The handler is called directly, so a step does not depend on the combo box emitting a
        // signal for the new text.
        auto zoomTo = [&](const QString& entry) {
            w->CbxZoom->setCurrentText(entry);
            w->CbxZoomChange();
        };
        zoomTo(QStringLiteral("多页"));
        QCOMPARE(w->preview()->pagesShown(), pages);
        zoomTo(QStringLiteral("100%"));
        QCOMPARE(w->preview()->pagesShown(), 1);
        QCOMPARE(w->preview()->zoom(), 1.0);
        zoomTo(QStringLiteral("250%"));
        QCOMPARE(w->preview()->zoom(), 2.5);
        // A combo box that is not editable ignores setCurrentText() for a text outside its list,
        // so abc% would not get in. It holds no number, and the zoom must keep the 2.5 set before.
        w->CbxZoom->setEditable(true);
        zoomTo(QStringLiteral("abc%"));
        QCOMPARE(w->preview()->zoom(), 2.5);
        zoomTo(QStringLiteral("页宽"));
        QCOMPARE(w->preview()->zoomMode(), ReportPreview::ZoomMode::PageWidth);
        // The fitted zoom depends on the size of the viewport, so there is just a lower bound to
        // check.
        QVERIFY(w->preview()->zoom() > 0.5);
        zoomTo(QStringLiteral("全页"));
        QCOMPARE(w->preview()->pagesShown(), 1);

        // Search walks the matches over the pages, then says it found no more.
        w->BtnFindClick();
        w->EdtFind->setText(QStringLiteral("货品1"));
        QStringList found;
        // The added names run from 货品4 to 货品120, so 货品10 to 19 and 货品100 to 120 match: 10 + 21 =
        // 31 lines. The loop ends with the first message, and the press that raised it is counted
        // as well. The 40 ends it if no message comes.
        for (int n = 0; n < 40 && m_app->prompt.entries.isEmpty(); ++n) {
            w->BtnFindNextClick();
            found << QString::number(w->preview()->page());
        }
        QVERIFY(found.size() > 20);        // 货品1, 货品10..19, 货品100..120
        QCOMPARE(w->preview()->page(), 0); // wrapped round to the first match
        w->EdtFind->setText(QStringLiteral("没有这个词"));
        // The message of the first search has to go before the next click, or the count of 1 below
        // would include it.
        m_app->prompt.clear();
        w->BtnFindNextClick();
        QCOMPARE(m_app->prompt.entries.size(), 1);
    }

    // The designer shows the template, previews edits, and its save is used at once.
    void designerSavesTemplate()
    {
        auto w = viewer(QStringLiteral("CG"), QStringLiteral("CG2403100001"));
        // The handler plays the user while BtnDesignClick() has the dialog open, so it is
        // registered first. QVERIFY returns without a value and cannot stand in a lambda that
        // returns int. A failed check returns Rejected before BtnSaveClick(), and the checks after
        // the click then fail for want of a save.
        m_app->dialogs.on(QStringLiteral("TFrmRpt_ReportDesign"), [](QDialog& d) {
            auto& designer = static_cast<TFrmRpt_ReportDesign&>(d);
            QString text = designer.MemTemplate->toPlainText();
            if (!text.contains(QStringLiteral("采购入库单")))
                return int(QDialog::Rejected);
            // The broken text goes first: it must raise the error, and the good text after it must
            // clear the error again.
            designer.MemTemplate->setPlainText(QStringLiteral("<report><band"));
            designer.RefreshPreview();
            if (designer.LblError->text().isEmpty())
                return int(QDialog::Rejected);
            // text still holds the template as it was read at the start, so nothing of the broken
            // edit gets into the saved file.
            designer.MemTemplate->setPlainText(
                text.replace(QStringLiteral("采购入库单"), QStringLiteral("进货单(改)")));
            designer.RefreshPreview();
            if (!designer.LblError->text().isEmpty() || designer.frDesignPrv->pageCount() != 1)
                return int(QDialog::Rejected);
            designer.BtnSaveClick();
            return int(QDialog::Accepted);
        });
        w->BtnDesignClick();
        QCOMPARE(m_app->prompt.last(), QStringLiteral("保存成功!"));
        QFile f(w->templatePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("进货单(改)")));
        // There is no LoadReport() call before this, so the open window must have laid out the
        // saved template by itself. The second window then shows that a fresh load finds the edit
        // too.
        QVERIFY(texts(w->prepared()).contains(QStringLiteral("进货单(改)")));
        auto again = viewer(QStringLiteral("CG"), QStringLiteral("CG2403100001"));
        QVERIFY(texts(again->prepared()).contains(QStringLiteral("进货单(改)")));
    }

    void exportsWriteFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("bmp") << int(ExportKind::Bmp) << "bill.bmp";
        QTest::newRow("jpg") << int(ExportKind::Jpeg) << "bill.jpg";
        // Where no GIF writer is available, the export is expected to write a PNG under the .png
        // name.
        QTest::newRow("gif") << int(ExportKind::Gif)
                             << (gifWriterAvailable() ? "bill.gif" : "bill.png");
        QTest::newRow("html") << int(ExportKind::Html) << "bill.html";
        QTest::newRow("pdf") << int(ExportKind::Pdf) << "bill.pdf";
        QTest::newRow("xlsx") << int(ExportKind::Spreadsheet) << "bill.xlsx";
        QTest::newRow("odt") << int(ExportKind::Document) << "bill.odt";
    }
    void exportsWriteFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        auto w = viewer(QStringLiteral("CG"), QStringLiteral("CG2403100001"));
        const QString dir = QDir(m_out->path()).filePath(QString::number(kind));
        QDir().mkpath(dir);
        m_app->dialogs.on(QStringLiteral("ExportSaveDialog"), [&](QDialog& d) {
            // The name is chosen without a suffix, and the path checked below has one, so
            // ExportTo() must add the suffix that fits the kind.
            static_cast<QFileDialog&>(d).selectFile(QDir(dir).filePath(QStringLiteral("bill")));
            return int(QDialog::Accepted);
        });
        w->ExportTo(ExportKind(kind));
        QVERIFY(m_app->prompt.entries.isEmpty());
        const QString path = QDir(dir).filePath(file);
        // QFileInfo::size() is 0 for a file that does not exist, so this catches no file and a
        // nearly empty one alike.
        QVERIFY2(QFileInfo(path).size() > 100, qPrintable(path));
        if (kind == int(ExportKind::Html)) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY(html.contains(QStringLiteral("CG2403100001")));
            QVERIFY(html.contains(QStringLiteral("矿泉水2号")));
        }
        // QImage is null when the file cannot be decoded, so this goes further than the size
        // check.
        if (kind == int(ExportKind::Bmp))
            QCOMPARE(QImage(path).isNull(), false);
    }

    // The PDF carries the bill number and the page count as text; its streams are deflated.
    void pdfText()
    {
        // 3 seeded lines and 77 more make 80, enough for at least two pages, so the last footer's
        // page number differs from the first.
        for (int i = 4; i <= 80; ++i)
            insert("CK_GoodsChangeDetail", {{"OpLsh", QStringLiteral("X%1").arg(i)},
                                            {"BillID", "CG2403100001"},
                                            {"GoodsName", QStringLiteral("货品%1").arg(i)},
                                            {"SumMoney", 1}});
        auto w = viewer(QStringLiteral("CG"), QStringLiteral("CG2403100001"));
        const int pages = w->prepared().pageCount();
        QVERIFY(pages >= 2);
        const QString pdf = QDir(m_out->path()).filePath(QStringLiteral("bill.pdf"));
        exportReport(w->prepared(), pdf, ExportKind::Pdf);
        QFile raw(pdf);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The filter name stands as plain text in the stream's dictionary, so the raw bytes show
        // it although the content is compressed. This check comes before the search for pdftotext
        // and so runs on any machine.
        QVERIFY(raw.readAll().contains("/FlateDecode"));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) not installed");
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("CG2403100001")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("共%1页").arg(pages)));
        QVERIFY(text.contains(QStringLiteral("第%1页").arg(pages)));
        // pdftotext ends each page with a form feed, the last one included, so their number equals
        // the page count.
        QCOMPARE(text.count(u'\f'), pages);
    }

    // The spreadsheet is a valid xlsx: a zip whose sheet holds a row per bill line.
    void xlsxHoldsRows()
    {
        auto w = viewer(QStringLiteral("CG"), QStringLiteral("CG2403100001"));
        const QString path = QDir(m_out->path()).filePath(QStringLiteral("bill.xlsx"));
        exportReport(w->prepared(), path, ExportKind::Spreadsheet);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray zip = f.readAll();
        QVERIFY(zip.startsWith("PK\x03\x04"));
        // Cell texts are kept in a shared table and the sheet refers to them by index, so the
        // names are looked for in sharedStrings.xml and the amounts in the sheet itself.
        const QByteArray strings = test::zipMember(zip, "xl/sharedStrings.xml");
        const QByteArray sheet = test::zipMember(zip, "xl/worksheets/sheet1.xml");
        QVERIFY(!sheet.isEmpty());
        for (const char* s : {"矿泉水1号", "矿泉水2号", "矿泉水3号", "CG2403100001"})
            QVERIFY2(strings.contains(s), s);
        // Numbers stay numbers: the line amounts 25, 50 and 75.
        for (const char* n : {"<v>25</v>", "<v>50</v>", "<v>75</v>"})
            QVERIFY2(sheet.contains(n), n);
    }

    void savedPreparedReport()
    {
        auto w = viewer(QStringLiteral("CG"), QStringLiteral("CG2403100001"));
        const QString path = QDir(m_out->path()).filePath(QStringLiteral("bill.kvp"));
        // Here the chosen name carries its suffix, unlike the bare name in exportsWriteFiles(),
        // and the file is expected under exactly this path.
        m_app->dialogs.on(QStringLiteral("ReportSaveDialog"), [&](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
        w->BtnSaveClick();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        PreparedReport back;
        QVERIFY(back.load(f));
        // Compares the texts and their order, but not positions or graphics;
        // barcodeAndSavedPages() in TstReportEngine compares rendered pages after a save.
        QCOMPARE(texts(back), texts(w->prepared()));
    }

    void screenshots()
    {
        const QString out = test::screenshotDir();
        QVERIFY(QDir().mkpath(out));
        auto w = viewer(QStringLiteral("CG"), QStringLiteral("CG2403100001"));
        w->show();
        test::settleWidgets();
        // The picture is not compared with another; the case fails if a window cannot be grabbed
        // or its image not written. show() and settleWidgets() come before grab() so that the
        // layout is done when the picture is taken.
        QVERIFY(w->grab().save(QDir(out).filePath(QStringLiteral("report_viewer.png"))));
        auto bar = viewer(QStringLiteral("WaterItemBar"), QString());
        bar->show();
        test::settleWidgets();
        QVERIFY(bar->grab().save(QDir(out).filePath(QStringLiteral("report_viewer_barcodes.png"))));
        // The designer is given the window's template path and report data, so w is declared
        // before it and outlives it.
        TFrmRpt_ReportDesign designer(m_app->ctx(), w->templatePath(), w->reportData());
        designer.resize(1280, 800);
        designer.show();
        test::settleWidgets();
        QVERIFY(designer.grab().save(QDir(out).filePath(QStringLiteral("report_design.png"))));
    }
};

KORVANE_TEST_CLASS(TstReportViewer)
#include "tst_reportviewer.moc"
