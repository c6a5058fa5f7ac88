/*
 * Runs report templates through the engine and checks the prepared pages as data: item texts,
 * positions and rendered pixels. A case writes its template as inline XML, turns it into a
 * ReportTemplate with parsed(), puts a Dataset from rows() into a ReportData under the name the
 * template uses, and gives both to prepareReport(). texts() then flattens a page into strings to
 * compare. ReportData is handed a bare pointer to the Dataset, and the Dataset works on the branch
 * database of m_app, so the application must outlive the rows and the rows must outlive the
 * layout.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "db/Dataset.h"
#include "report/ReportEngine.h"
#include "report/ReportTemplate.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

using namespace korvane;
using namespace korvane::report;
using korvane::test::TestApp;

// The engine over generated rows: No 1..n, GoodsName "货品n", Grp (No-1)/10 and
// Amount No * 1.10.
class TstReportEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;

    // The recursion builds 500 numbers and :c cuts them, so a count above 500 still gives 500 rows
    // and 0 gives none. Grp relies on integer division: No 10 gives 9 / 10 = 0, No 11 gives 10 /
    // 10 = 1.
    std::unique_ptr<Dataset> rows(int count)
    {
        auto ds = std::make_unique<Dataset>(&m_app->branch());
        ds->open(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                "SELECT i AS No, '货品' || CAST(i AS VARCHAR(10)) AS GoodsName, "
                "(i - 1) / 10 AS Grp, CAST(i AS NUMERIC(18,4)) * 1.1 AS Amount "
                "FROM n WHERE i <= :c ORDER BY i"),
            {{QStringLiteral("c"), count}});
        return ds;
    }

    // A syntax error is just logged as a warning. The caller then holds an empty template, which
    // lays out to zero pages, so a mistyped template shows up as a wrong page count further on.
    static ReportTemplate parsed(const QString& text)
    {
        ReportTemplate t;
        QString error;
        if (!parseTemplate(text, t, &error))
            qWarning("%s", qPrintable(error));
        return t;
    }

    // Page 100 mm high, margins 10: the first page holds title, header and ten rows, the
    // others header and twelve rows.
    static QString pagedTemplate()
    {
        // Between the margins are 80 mm. Less title, header and footer, page one has 50 mm for
        // rows; a later page has no title and so 60. Changing a height here can change the page
        // counts in paginates_data() and the 80.0 limit in paginates().
        return QStringLiteral(R"(<report>
  <page width="100" height="100" margins="10,10,10,10"/>
  <band type="reportTitle" height="10"><text x="0" y="0" w="80" h="10">货品清单</text></band>
  <band type="pageHeader" height="10"><text x="0" y="0" w="80" h="10">表头 货品名称</text></band>
  <band type="masterData" source="rows" height="5">
    <text x="0" y="0" w="10" h="5">[Line]</text>
    <text x="10" y="0" w="50" h="5">[rows."GoodsName"]</text>
  </band>
  <band type="reportSummary" height="10"><text x="0" y="0" w="80" h="10">合计 [SUM(rows."Amount")]</text></band>
  <band type="pageFooter" height="10"><text x="0" y="0" w="80" h="10">第[Page]页 共[TotalPages]页</text></band>
</report>)");
    }

    // Barcode items are left out, so an error found through this list was placed as a Text item
    // even where the template asked for a barcode.
    static QStringList texts(const PreparedPage& page)
    {
        QStringList out;
        for (const PageItem& i : page.items)
            if (i.kind == PageItem::Kind::Text)
                out << i.text;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TestApp>(false);
        m_app->start();
    }
    // The Datasets are locals of the test functions and gone by now. One kept as a member would be
    // left on the database of a destroyed TestApp.
    void cleanup() { m_app.reset(); }

    void paginates_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("firstOnPage2");
        QTest::newRow("no rows") << 0 << 1 << QString();
        QTest::newRow("one row") << 1 << 1 << QString();
        // Ten rows on page one, then 190 over pages of 12: 15 full pages and 10 rows on the 17th.
        // Those take 50 of its 60 mm and the summary the other 10, so no 18th page starts.
        QTest::newRow("200 rows") << 200 << 17 << QStringLiteral("货品11");
    }
    void paginates()
    {
        QFETCH(int, count);
        QFETCH(int, pages);
        QFETCH(QString, firstOnPage2);
        auto ds = rows(count);
        ReportData data;
        data.add(QStringLiteral("Rows"), ds.get()); // names are case-blind
        const PreparedReport r = prepareReport(parsed(pagedTemplate()), data);
        QCOMPARE(r.pageCount(), pages);

        int details = 0;
        for (int p = 0; p < r.pageCount(); ++p) {
            const QStringList t = texts(r.pages[p]);
            QCOMPARE(t.count(QStringLiteral("表头 货品名称")), 1);
            QCOMPARE(t.count(QStringLiteral("货品清单")), p == 0 ? 1 : 0);
            QVERIFY2(t.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages)),
                     qPrintable(t.join(u'|')));
            // The filter also hits the header, once a page, and the title, once a report. Page one
            // of the long report has 12 hits: title, header and ten rows. The title comes off
            // after the loop.
            details += int(t.filter(QStringLiteral("货品")).size()) - 1; // less the header
            // Measured from the top edge of the page, 100 less the 10 margin and the 10 footer is
            // 80. A row may end exactly there, so 1e-6 allows for floating-point rounding.
            for (const PageItem& i : r.pages[p].items) // nothing below the footer's top
                if (i.text.startsWith(u"货品"))
                    QVERIFY(i.rect.bottom() <= 80.0 + 1e-6);
        }
        details -= 1; // the title
        QCOMPARE(details, count);
        // Index 0 is the page header, placed before the rows. value(1) gives an empty string, not
        // an assertion, if nothing follows it.
        if (!firstOnPage2.isEmpty())
            QCOMPARE(texts(r.pages[1]).filter(QStringLiteral("货品")).value(1), firstOnPage2);
        // The line numbers run on over the pages.
        if (count == 200)
            QVERIFY(texts(r.pages.last()).contains(QStringLiteral("200")));
        // 1.1 * (200 * 201 / 2) = 22110. The template sets no format, so the sums print without
        // trailing zeros, and a sum over no rows prints 0, not an empty text.
        const QString sum = count == 200 ? QStringLiteral("22110")
                            : count == 1 ? QStringLiteral("1.1")
                                         : QStringLiteral("0");
        QVERIFY(texts(r.pages.last()).contains(QStringLiteral("合计 ") + sum));
    }

    // Group footers add up their own rows, the summary all rows; MoneyInWords and formats.
    void groupAndReportSums()
    {
        // The groups are No 1-10, 11-20 and 21-25: 55, 155 and 115 times 1.1 give 60.50, 170.50
        // and 126.50, together 357.50. A sum not reset at the group change would show 231.00 for
        // the second group.
        auto ds = rows(25);
        ReportData data;
        data.add(QStringLiteral("rows"), ds.get());
        const PreparedReport r = prepareReport(parsed(QStringLiteral(R"(<report>
  <band type="groupHeader" source="rows" field="Grp" height="5"><text x="0" y="0" w="80" h="5">组[rows."Grp"]</text></band>
  <band type="masterData" source="rows" height="5"><text x="0" y="0" w="80" h="5" format="0.00">[rows."Amount"]</text></band>
  <band type="groupFooter" source="rows" field="Grp" height="5"><text x="0" y="0" w="80" h="5" format="0.00">小计 [SUM(rows."Amount")] [COUNT(rows)]</text></band>
  <band type="reportSummary" height="10">
    <text x="0" y="0" w="80" h="5" format="money">总计 [SUM(rows."Amount")]</text>
    <text x="0" y="5" w="80" h="5">[MoneyInWords(SUM(rows."Amount"))]</text>
  </band>
</report>)")),
                                               data);
        QStringList all;
        for (const PreparedPage& p : r.pages)
            all << texts(p);
        // The 0.00 format applies to each number in the text, so the count prints as 10.00 too.
        QCOMPARE(
            all.filter(QStringLiteral("小计")),
            QStringList({QStringLiteral("小计 60.50 10.00"), QStringLiteral("小计 170.50 10.00"),
                         QStringLiteral("小计 126.50 5.00")}));
        QCOMPARE(
            all.filter(QRegularExpression(QStringLiteral("^组"))),
            QStringList({QStringLiteral("组0"), QStringLiteral("组1"), QStringLiteral("组2")}));
        // Group header, its rows and its footer in that order.
        QCOMPARE(all.indexOf(QStringLiteral("组1")),
                 all.indexOf(QStringLiteral("小计 60.50 10.00")) + 1);
        QVERIFY(all.contains(QStringLiteral("总计 357.50")));
        QVERIFY(all.contains(QStringLiteral("叁佰伍拾柒元伍角零分")) ||
                all.filter(QStringLiteral("叁佰伍拾柒元伍角")).size() == 1);
    }

    // A file that is not there counts as no template, not as an error: the error text stays empty,
    // unlike in syntaxErrors(), and the layout has zero pages.
    void missingTemplateIsEmpty()
    {
        QString error;
        const ReportTemplate t = loadTemplateFile(QStringLiteral("/nonexistent/CK/CG.kvr"), &error);
        QVERIFY(t.isEmpty());
        QVERIFY(error.isEmpty());
        QCOMPARE(prepareReport(t, ReportData()).pageCount(), 0);
    }

    // A caller's texts reach the template by name, whatever their case; an unknown name
    // still prints as an error.
    void variablesByName()
    {
        ReportData data;
        data.setVariable(QStringLiteral("RptRightStr"), QStringLiteral("日期:2026-01-01 至 2026-01-31"));
        // A name set to an empty text is still known. It prints as nothing and leaves just 尾,
        // whereas FootMemo9, which is not set, prints the error.
        data.setVariable(QStringLiteral("FootMemo1"), QString());
        const ReportTemplate t = parsed(QStringLiteral(
            "<report><band type=\"reportTitle\" height=\"20\">"
            "<text w=\"80\" h=\"5\">[rptrightstr]</text>"
            "<text y=\"5\" w=\"80\" h=\"5\">尾[FootMemo1]</text>"
            "<text y=\"10\" w=\"80\" h=\"5\">[FootMemo9]</text></band></report>"));
        const PreparedReport r = prepareReport(t, data);
        QCOMPARE(r.pageCount(), 1);
        const QStringList all = texts(r.pages[0]);
        QVERIFY(all.contains(QStringLiteral("日期:2026-01-01 至 2026-01-31")));
        QVERIFY(all.contains(QStringLiteral("尾")));
        QCOMPARE(all.filter(QStringLiteral("未知变量 FootMemo9")).size(), 1);
    }

    // Unknown fields, sources and functions, and a barcode that cannot be encoded, print
    // an error text in place; the rest of the report is laid out.
    void errorsShowInTheReport_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("needle");
        QTest::newRow("field") << QStringLiteral(R"(<text w="80" h="5">单号 [rows."Nope"]</text>)")
                               << QStringLiteral("未知字段 rows.\"Nope\"");
        QTest::newRow("source") << QStringLiteral(
                                       R"(<text w="80" h="5">[frxDbHead."BillID"]</text>)")
                                << QStringLiteral("未知数据源 frxDbHead");
        QTest::newRow("function") << QStringLiteral(R"(<text w="80" h="5">[AVG(rows."No")]</text>)")
                                  << QStringLiteral("未知函数 AVG");
        QTest::newRow("unclosed") << QStringLiteral(R"(<text w="80" h="5">[SUM(rows."No"]</text>)")
                                  << QStringLiteral("缺少右括号");
        QTest::newRow("sum field")
            << QStringLiteral(R"(<text w="80" h="5">[SUM(rows."Nope")]</text>)")
            << QStringLiteral("未知字段");
        QTest::newRow("barcode type")
            << QStringLiteral(R"(<barcode w="40" h="10" type="nosuch">[rows."No"]</barcode>)")
            << QStringLiteral("未知的条码类型 nosuch");
    }
    void errorsShowInTheReport()
    {
        QFETCH(QString, object);
        QFETCH(QString, needle);
        auto ds = rows(2);
        ReportData data;
        data.add(QStringLiteral("rows"), ds.get());
        const ReportTemplate t = parsed(
            QStringLiteral("<report><band type=\"masterData\" source=\"rows\" height=\"6\">%1"
                           "<text x=\"80\" w=\"20\" h=\"5\">[rows.\"No\"]</text></band></report>")
                .arg(object));
        QVERIFY(!t.isEmpty());
        const PreparedReport r = prepareReport(t, data);
        QCOMPARE(r.pageCount(), 1);
        const QStringList all = texts(r.pages[0]);
        // Two rows, so the error appears twice: a failing object does not stop the band from
        // printing the next row.
        QCOMPARE(all.filter(needle).size(), 2);
        // The field case has plain text, 单号, ahead of the error, so a leading # cannot be asked of
        // it.
        QVERIFY(all.filter(needle).first().startsWith(u'#') ||
                all.filter(needle).first().contains(u"#错误"));
        QVERIFY(all.contains(QStringLiteral("2")));
        QVERIFY(!renderPage(r.pages[0], 72).isNull()); // paints without a crash
    }

    void syntaxErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not xml") << QStringLiteral("<report><band type=\"masterData\"");
        QTest::newRow("no report") << QStringLiteral("<page/>");
        QTest::newRow("band type") << QStringLiteral("<report><band type=\"middle\"/></report>");
        QTest::newRow("master without source")
            << QStringLiteral("<report><band type=\"masterData\"/></report>");
        QTest::newRow("object outside band") << QStringLiteral("<report><text>x</text></report>");
    }
    void syntaxErrors()
    {
        QFETCH(QString, text);
        ReportTemplate t;
        QString error;
        // A failed parse must also leave the template empty, so a caller that ignores the result
        // cannot lay out half a report.
        QVERIFY(!parseTemplate(text, t, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(t.isEmpty());
    }

    // Barcodes are drawn as bars (dark pixels in their box) and the prepared pages survive
    // the save file.
    void barcodeAndSavedPages()
    {
        auto ds = rows(1);
        ReportData data;
        data.add(QStringLiteral("rows"), ds.get());
        const PreparedReport r = prepareReport(parsed(QStringLiteral(R"(<report>
  <page width="60" height="40" margins="0,0,0,0"/>
  <band type="masterData" source="rows" height="30"><barcode x="5" y="5" w="50" h="20" showText="false">690123[rows."No"]</barcode></band>
</report>)")),
                                               data);
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(r.pages[0].items.first().text, QStringLiteral("6901231"));
        // The middle row of pixels lies at 20 mm of 40, inside the box that runs from 5 to 25, and
        // so crosses the bars. Pixel 2,2 is in the blank corner outside the box.
        const QImage img = renderPage(r.pages[0], 200);
        int dark = 0;
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, img.height() / 2)) < 100;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
        QCOMPARE(qGray(img.pixel(2, 2)), 255);

        QByteArray bytes;
        QBuffer buf(&bytes);
        QVERIFY(buf.open(QIODevice::WriteOnly));
        QVERIFY(r.save(buf));
        // Reopening puts the position back to the start; without close() the buffer would stay
        // open for writing, at its end.
        buf.close();
        QVERIFY(buf.open(QIODevice::ReadOnly));
        PreparedReport back;
        QVERIFY(back.load(buf));
        QCOMPARE(back.pageCount(), 1);
        QCOMPARE(back.pages[0].items.first().text, QStringLiteral("6901231"));
        // Equal images cover what the text check cannot, such as the positions and the bars.
        QCOMPARE(renderPage(back.pages[0], 100), renderPage(r.pages[0], 100));
    }
};

KORVANE_TEST_CLASS(TstReportEngine)
#include "tst_report.moc"
