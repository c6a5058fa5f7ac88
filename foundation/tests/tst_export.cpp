/*
 * Checks the grid export at two levels. Most tests call exportFileName, exportFormatForFilter or
 * exportModel directly and look at the result or at the bytes on disk; the exportGrid tests drive
 * a window's ExportGrid while a scripted handler plays the user in the save dialog. The init slot
 * gives each test run a new temporary folder, so the files found there afterwards come from that
 * run alone. The sample model feeds nearly all the writing tests, so the same cell can be followed
 * through the formats.
 */
#include "TestMain.h"
#include "TestPrompt.h"
#include "ZipMember.h"
#include "app/AppContext.h"
#include "services/GridExport.h"
#include "ui/LogoForm.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

// A grid of three rows: codes that look like numbers, Chinese text, characters each
// format must escape, and a money column shown as right-aligned text.
class TstExport : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    // Builds a fresh model per call and hands ownership to the caller, who has to keep the pointer
    // alive as long as an export or a view uses it.
    static std::unique_ptr<QStandardItemModel> sampleModel()
    {
        auto m = std::make_unique<QStandardItemModel>(0, 3);
        m->setHorizontalHeaderLabels({"编号", "名称", "金额"});
        // Appends one row. The model takes ownership of the items, which is why they are created
        // with plain new and never deleted here.
        auto row = [&](const QString& code, const QString& name, const QString& amount) {
            auto* money = new QStandardItem(amount);
            // Both the code 0012 and the amount 128.50 are stored as strings. The alignment role
            // is the one thing in the model that sets the amount apart, and the spreadsheet test
            // expects the first as text and the second as a number.
            money->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
            m->appendRow({new QStandardItem(code), new QStandardItem(name), money});
        };
        // The comma and the quotes in the name force CSV to quote the cell and double the inner
        // quotes.
        row(QStringLiteral("0012"), QStringLiteral("足浴,\"贵宾\"套餐"), QStringLiteral("128.50"));
        // Angle brackets and the ampersand matter to HTML and to the workbook's XML; braces and
        // the backslash matter to RTF. CSV and text must leave them all alone.
        row(QStringLiteral("0013"), QStringLiteral("<桑拿> & {汗蒸}\\"), QStringLiteral("-8.00"));
        // The line break inside the cell is treated differently by format: a space in text, kept
        // within quotes in CSV, a \line control word in RTF.
        row(QStringLiteral("0014"), QStringLiteral("搓澡\n加时"), QStringLiteral("30.00"));
        return m;
    }

    // Gives an empty array when the file cannot be opened, so a file that was never written fails
    // the caller's comparison. The file is opened without text mode, so the \r\n line ends arrive
    // unchanged.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. Assigning the
    // new folder deletes the previous one with its files.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // Filter numbers count from 1: text, csv, htm, rtf, xls. A missing extension is appended and
    // never replaces the one typed, so /x/a.txt with filter 2 becomes /x/a.txt.csv.
    void fileName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("path");
        // The extension is compared without regard to case, and the typed spelling survives.
        QTest::newRow("upper-case extension kept") << "/x/a.XLS" << 5 << "/x/a.XLS";
        QTest::newRow("no extension") << "/x/a" << 5 << "/x/a.xls";
        QTest::newRow("other type's extension") << "/x/a.txt" << 2 << "/x/a.txt.csv";
        QTest::newRow("text") << "/x/营业日报" << 1 << "/x/营业日报.txt";
        QTest::newRow("html") << "/x/a.HTM" << 3 << "/x/a.HTM";
        QTest::newRow("rtf") << "/x/a.doc" << 4 << "/x/a.doc.rtf";
        // Only the last three characters count, with or without a dot before them.
        QTest::newRow("ends in the letters") << "/x/reportcsv" << 2 << "/x/reportcsv";
        // Numbers outside 1 to 5 add no extension. This row and the next pin both edges, 0 and 6.
        QTest::newRow("unknown filter") << "/x/a" << 0 << "/x/a";
        QTest::newRow("filter past the list") << "/x/a.txt" << 6 << "/x/a.txt";
    }
    void fileName()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, path);
        QCOMPARE(exportFileName(chosen, filter), path);
    }

    // The position in the list is the filter number. Numbers 0 and 6 lie outside the dialog's
    // choices and fall back to Spreadsheet, although exportFileName leaves the name alone for the
    // same two numbers.
    void formatOfFilter()
    {
        const QList<ExportFormat> expected{ExportFormat::Spreadsheet, ExportFormat::Text,
                                           ExportFormat::Csv,         ExportFormat::Html,
                                           ExportFormat::Rtf,         ExportFormat::Spreadsheet,
                                           ExportFormat::Spreadsheet};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(exportFormatForFilter(i), expected[i]);
    }

    void plainFormats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        // Text has no quoting, so the break inside the last name has to become a space; otherwise
        // that record would spread over two lines.
        QTest::newRow("text") << int(ExportFormat::Text)
                              << QStringLiteral("编号\t名称\t金额\r\n"
                                                "0012\t足浴,\"贵宾\"套餐\t128.50\r\n"
                                                "0013\t<桑拿> & {汗蒸}\\\t-8.00\r\n"
                                                "0014\t搓澡 加时\t30.00\r\n");
        // A cell is quoted when it holds a comma, a quote or a line break, so the name with
        // brackets and a backslash stays bare. The break inside the quoted cell remains a lone \n,
        // while records end in \r\n.
        QTest::newRow("csv") << int(ExportFormat::Csv)
                             << QStringLiteral("编号,名称,金额\r\n"
                                               "0012,\"足浴,\"\"贵宾\"\"套餐\",128.50\r\n"
                                               "0013,<桑拿> & {汗蒸}\\,-8.00\r\n"
                                               "0014,\"搓澡\n加时\",30.00\r\n");
    }
    void plainFormats()
    {
        QFETCH(int, format);
        QFETCH(QString, expected);
        const auto model = sampleModel();
        // The name has no extension on purpose: exportModel writes to exactly this path and takes
        // the format from its argument, not from the name.
        const QString path = dir->filePath(QStringLiteral("out"));
        exportModel(*model, path, ExportFormat(format));
        // Marked as UTF-8, so spreadsheet programs do not guess the local code page.
        QCOMPARE(readAll(path), "\xEF\xBB\xBF" + expected.toUtf8());
    }

    // Looks for fragments instead of comparing the whole page, so styling can change without
    // breaking the test. Escaping, the heading row and the row count cannot.
    void html()
    {
        const auto model = sampleModel();
        const QString path = dir->filePath(QStringLiteral("out.htm"));
        exportModel(*model, path, ExportFormat::Html);
        const QString page = QString::fromUtf8(readAll(path));
        QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(page.contains(QStringLiteral("<th>编号</th><th>名称</th><th>金额</th>")));
        QVERIFY(page.contains(QStringLiteral("<td>&lt;桑拿&gt; &amp; {汗蒸}\\</td>")));
        QVERIFY(page.contains(QStringLiteral("<td>足浴,&quot;贵宾&quot;套餐</td>")));
        // One heading row and three data rows. The exact tag is counted, so a row tag with
        // attributes would not be found.
        QCOMPARE(page.count(QStringLiteral("<tr>")), 4);
        QVERIFY(page.contains(QStringLiteral("<td>0014</td>")));
    }

    void rtf()
    {
        const auto model = sampleModel();
        const QString path = dir->filePath(QStringLiteral("out.rtf"));
        exportModel(*model, path, ExportFormat::Rtf);
        const QByteArray doc = readAll(path);
        QVERIFY(doc.startsWith("{\\rtf1"));
        // An RTF file is 7-bit: every Chinese character travels as a \uN escape.
        QVERIFY(std::all_of(doc.cbegin(), doc.cend(), [](char c) { return uchar(c) < 0x80; }));
        auto esc = [](const QString& s) {
            QByteArray out;
            for (QChar c : s)
                out += c.unicode() < 0x80 ? QByteArray(1, char(c.unicode()))
                                          : "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
            return out;
        };
        QVERIFY(doc.contains(esc(QStringLiteral("编号"))));
        QVERIFY(doc.contains(esc(QStringLiteral("足浴,\"贵宾\"套餐"))));
        // After the closing brace come an escaped backslash and then the \cell control word, which
        // makes three backslashes in a row in the file.
        QVERIFY(doc.contains(esc(QStringLiteral("<桑拿> & ")) + "\\{" +
                             esc(QStringLiteral("汗蒸")) + "\\}\\\\\\cell"));
        // The space after \line ends the control word and is not part of the text.
        QVERIFY(
            doc.contains(esc(QStringLiteral("搓澡")) + "\\line " + esc(QStringLiteral("加时"))));
        // Heading plus three data rows. A longer control word that begins with \row would be
        // counted too.
        QCOMPARE(doc.count("\\row"), 4);
        QByteArray bare = doc; // escaped braces aside, groups must close
        // The order matters. Escaped backslashes go first, because in \\} the brace is a real
        // group end; removing \} first would eat it and upset the count.
        bare.replace("\\\\", "").replace("\\{", "").replace("\\}", "");
        QCOMPARE(bare.count('{'), bare.count('}'));
        QVERIFY(doc.trimmed().endsWith('}'));
    }

    // A workbook is a zip archive that keeps text in the shared strings and numbers in the sheet
    // itself, so the member in which a value turns up tells what type its cell has.
    void spreadsheet()
    {
        const auto model = sampleModel();
        // The .xls name the dialog asks for; the content is an xlsx workbook.
        const QString path = dir->filePath(QStringLiteral("营业.xls"));
        exportModel(*model, path, ExportFormat::Spreadsheet);
        const QByteArray zip = readAll(path);
        QVERIFY(zip.startsWith("PK\x03\x04"));
        const QString strings = QString::fromUtf8(test::zipMember(zip, "xl/sharedStrings.xml"));
        const QString sheet = QString::fromUtf8(test::zipMember(zip, "xl/worksheets/sheet1.xml"));
        QVERIFY2(!strings.isEmpty() && !sheet.isEmpty(), "workbook members not found");
        // Expected texts are in XML form: brackets and the ampersand are escaped, while quotes may
        // stay as they are inside an element.
        for (const QString& text : {QStringLiteral("编号"), QStringLiteral("足浴,\"贵宾\"套餐"),
                                    QStringLiteral("&lt;桑拿&gt; &amp; {汗蒸}\\"),
                                    QStringLiteral("0012"), QStringLiteral("0014")})
            QVERIFY2(strings.contains(text), qPrintable(text));
        // Four rows; money as numbers, codes as text.
        QCOMPARE(sheet.count(QStringLiteral("<row ")), 4);
        // 128.50 loses its trailing zero and -8.00 becomes -8, which shows that the amounts were
        // converted to numbers.
        QVERIFY(sheet.contains(QStringLiteral("<v>128.5</v>")));
        QVERIFY(sheet.contains(QStringLiteral("<v>-8</v>")));
        // Catches an amount that is written as text in addition to, or in place of, the number.
        QVERIFY(!strings.contains(QStringLiteral("128.50")));
    }

    void everyRowOfALargeModel()
    {
        QStandardItemModel model(0, 1);
        model.setHorizontalHeaderLabels({QStringLiteral("序号")});
        for (int i = 0; i < 5000; ++i)
            model.appendRow(new QStandardItem(QString::number(i)));
        const QString path = dir->filePath(QStringLiteral("big.csv"));
        exportModel(model, path, ExportFormat::Csv);
        const QByteArray csv = readAll(path);
        QCOMPARE(csv.count("\r\n"), 5001);
        QVERIFY(csv.endsWith("\r\n4999\r\n"));
    }

    void writeFailureRaises_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("text") << int(ExportFormat::Text);
        QTest::newRow("spreadsheet") << int(ExportFormat::Spreadsheet);
    }
    void writeFailureRaises()
    {
        QFETCH(int, format);
        const auto model = sampleModel();
        // The folder none does not exist, so the file cannot be created. exportModel has to throw
        // instead of returning as if the data had been saved.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            exportModel(*model, dir->filePath(QStringLiteral("none/x")), ExportFormat(format)));
    }

    // The window service: the save dialog's choice decides name and type, every row of
    // the grid's model is written, and hidden columns stay out.
    void exportGridWindow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("accept");
        QTest::newRow("csv") << "日报"
                             << "Comma separated values (*.csv)"
                             << "日报.csv" << true;
        QTest::newRow("xls") << "日报"
                             << "Microsoft Excel Workbook (*.xls)"
                             << "日报.xls" << true;
        // The typed .txt is kept and .htm is added after it, the same rule that fileName checks.
        QTest::newRow("txt name, html type") << "日报.txt"
                                             << "HTML file (*.htm)"
                                             << "日报.txt.htm" << true;
        // The empty name is never compared, since the cancelled case ends once the folder is found
        // empty.
        QTest::newRow("cancelled") << "日报"
                                   << "Text files (*.txt)"
                                   << "" << false;
    }
    void exportGridWindow()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(bool, accept);
        test::RecordingPrompt prompt;
        test::ScriptedDialogs dialogs;
        test::FakeClock clock;
        AppContext ctx(dir->path(), prompt, dialogs, clock);
        TFrmPub_UntLogoForm window(ctx);
        // The grid is a child of the window but lives on the stack. It has to be declared after
        // the window so that it is destroyed first and leaves its parent; in the opposite order
        // the window would delete a stack object.
        QTableView grid(&window);
        // A view does not own its model, so the pointer stays here until the export is over.
        const auto model = sampleModel();
        grid.setModel(model.get());
        grid.selectRow(1); // a selection does not narrow the export
        // With the code column hidden, the expected output starts at the name column and 0012 must
        // not appear.
        grid.setColumnHidden(0, true);

        QStringList filters;
        QString initialName;
        // Starts at the opposite of the expected value, so the later check cannot pass unless the
        // handler ran and read the mode.
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        // Runs inside ExportGrid, while the dialog would be waiting for the user. The dialog's own
        // list, name and mode are read before the handler changes the selection, and checked after
        // ExportGrid returns.
        dialogs.on(QStringLiteral("DbGridSaveDialog"), [&](QDialog& d) {
            auto& fd = static_cast<QFileDialog&>(d);
            filters = fd.nameFilters();
            // Keeps what follows the last slash, because the dialog reports full paths. An empty
            // selection gives an empty string.
            initialName = fd.selectedFiles().value(0).section(u'/', -1);
            mode = fd.acceptMode();
            // Type first, name second: Qt's dialog swaps the typed extension when the
            // type changes after it.
            fd.selectNameFilter(filter);
            fd.selectFile(QDir(dir->path()).filePath(typed));
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        window.ExportGrid(&grid);

        QCOMPARE(dialogs.shown, QStringList{QStringLiteral("DbGridSaveDialog")});
        // The order has to match filter numbers 1 to 5, from which both the extension and the
        // format are chosen.
        QCOMPARE(filters, QStringList({"Text files (*.txt)", "Comma separated values (*.csv)",
                                       "HTML file (*.htm)", "Rich Text Format (*.rtf)",
                                       "Microsoft Excel Workbook (*.xls)"}));
        QCOMPARE(initialName, QStringLiteral("输入保存数据的文件名和选择文件类型"));
        QCOMPARE(mode, QFileDialog::AcceptSave);
        QVERIFY(prompt.entries.isEmpty());
        // The same folder is the context's path, so comparing the whole list also shows that
        // nothing else was left behind.
        const QStringList files = QDir(dir->path()).entryList(QDir::Files);
        if (!accept) {
            QVERIFY(files.isEmpty());
            return;
        }
        QCOMPARE(files, QStringList{written});
        const QByteArray bytes = readAll(dir->filePath(written));
        if (written.endsWith(u".csv")) {
            QCOMPARE(bytes,
                     "\xEF\xBB\xBF" +
                         QStringLiteral("名称,金额\r\n\"足浴,\"\"贵宾\"\"套餐\",128.50\r\n"
                                        "<桑拿> & {汗蒸}\\,-8.00\r\n\"搓澡\n加时\",30.00\r\n")
                             .toUtf8());
        } else if (written.endsWith(u".xls")) {
            // The signature is enough here, since the spreadsheet test looks at the content.
            QVERIFY(bytes.startsWith("PK"));
        } else {
            // Matching from the end of the opening tag lets the amount cell carry attributes such
            // as its alignment.
            QVERIFY(bytes.contains(">30.00</td>"));
            QVERIFY(!bytes.contains("0012"));
        }
    }

    // ExportGrid must turn the writer's exception into one error message. If it escaped, the test
    // would fail before reaching the checks.
    void exportGridWriteFailure()
    {
        test::RecordingPrompt prompt;
        test::ScriptedDialogs dialogs;
        test::FakeClock clock;
        AppContext ctx(dir->path(), prompt, dialogs, clock);
        TFrmPub_UntLogoForm window(ctx);
        QTableView grid(&window);
        const auto model = sampleModel();
        grid.setModel(model.get());
        dialogs.on(QStringLiteral("DbGridSaveDialog"), [&](QDialog& d) {
            auto& fd = static_cast<QFileDialog&>(d);
            // The folder gone is never created, which makes the write fail after the dialog was
            // accepted.
            fd.selectFile(dir->filePath(QStringLiteral("gone/日报")));
            fd.selectNameFilter(QStringLiteral("Text files (*.txt)"));
            return int(QDialog::Accepted);
        });
        window.ExportGrid(&grid);
        QCOMPARE(prompt.entries.size(), 1);
        QCOMPARE(prompt.entries.first().icon, Prompt::Icon::Error);
        // The message has to name the file with its added extension, not just the name that was
        // typed.
        QVERIFY(prompt.last().contains(QStringLiteral("日报.txt")));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated meta-object code has to be
// included at the end, after the class.
KORVANE_TEST_CLASS(TstExport)
#include "tst_export.moc"
