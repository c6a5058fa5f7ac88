/*
 * Turns prepared pages into picture files, HTML, PDF, a spreadsheet or an ODF text document, or
 * sends them to a printer. exportReport first settles the file name, then hands the pages to one
 * writer per kind; a writer that fails throws through cannotWrite, while printReport reports
 * failure by its return value. Pictures, PDF and print go through the page painter, so they keep
 * the layout. HTML rebuilds each object at its millimetre position, and the spreadsheet and
 * document formats keep only text, sorted into rows and columns by textGrid.
 */
#include "ReportExport.h"

#include "Barcode.h"
#include "services/Workbook.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>

#include <stdexcept>

namespace korvane::report {

namespace {

// Throws, so the writers call it as their last step on a failed path without a return after it.
// The message is UTF-8, since toStdString() converts to that.
[[noreturn]] void cannotWrite(const QString& path)
{
    throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
}

// The text objects of a page as rows and columns: a row per distinct top edge, a column
// per distinct left edge (both to the nearest millimetre), for the table formats.
struct TextGrid {
    // Ascending and without duplicates; the position in this list is the column index used as the
    // key in rows.
    QList<int> columns;             // left edges, mm
    QList<QMap<int, QString>> rows; // column index -> text
};

// Works in two passes over the same non-blank text objects: the first collects the left edges of
// all given pages, the second fills the cells. Column numbers therefore mean the same on each page
// passed in one call. Lines, frames, pictures and barcodes are left out.
TextGrid textGrid(const QList<const PreparedPage*>& pages)
{
    // Maps a rounded left edge to its column. Edges at 9.8 and 10.2 both round to 10 and share a
    // column, while 9.4 rounds to 9 and gets its own. The 0 stored here is a placeholder until all
    // edges are known.
    QMap<int, int> columnOf;
    for (const PreparedPage* p : pages)
        for (const PageItem& i : p->items)
            if (i.kind == PageItem::Kind::Text && !i.text.trimmed().isEmpty())
                columnOf.insert(int(std::lround(i.rect.left())), 0);
    TextGrid g;
    int n = 0;
    // QMap iterates in key order, so numbering here runs from left to right whatever order the
    // objects had on the page.
    for (auto it = columnOf.begin(); it != columnOf.end(); ++it) {
        it.value() = n++;
        g.columns << it.key();
    }
    for (const PreparedPage* p : pages) {
        // Built afresh per page, so equal top edges on two pages stay separate rows and the second
        // page's rows follow the first's.
        QMap<int, QMap<int, QString>> byTop;
        for (const PageItem& i : p->items)
            if (i.kind == PageItem::Kind::Text && !i.text.trimmed().isEmpty()) {
                QString& cell = byTop[int(std::lround(i.rect.top()))]
                                     [columnOf.value(int(std::lround(i.rect.left())))];
                // Two objects that round to the same place would overwrite each other; their texts
                // are joined with a space instead, in the page's item order.
                cell = cell.isEmpty() ? i.text : cell + u' ' + i.text;
            }
        for (const auto& row : byTop)
            g.rows.append(row);
    }
    return g;
}

// The index counts from 0 but the name from 1: for "a.b.jpg", index 0 keeps the name and index 1
// gives "a.b_2.jpg", because completeBaseName() cuts only the last suffix.
QString pagePath(const QString& path, int page)
{
    if (page == 0)
        return path;
    const QFileInfo fi(path);
    return fi.dir().filePath(
        QStringLiteral("%1_%2.%3").arg(fi.completeBaseName()).arg(page + 1).arg(fi.suffix()));
}

// Gives the name the extension that matches the written format. For "jpg", "x.JPG" stays as it is,
// "x" becomes "x.jpg" and "x.jpeg" becomes "x.jpg".
QString withExtension(const QString& path, const QString& ext)
{
    const QFileInfo fi(path);
    if (fi.suffix().compare(ext, Qt::CaseInsensitive) == 0)
        return path;
    if (fi.suffix().isEmpty())
        return path + u'.' + ext;
    return fi.dir().filePath(fi.completeBaseName() + u'.' + ext);
}

// An empty report writes nothing and returns an empty list. A failure on a later page throws, but
// the pictures already saved stay on disk.
QStringList writePictures(const PreparedReport& r, const QString& path, const char* format)
{
    QStringList files;
    for (int n = 0; n < r.pageCount(); ++n) {
        const QString file = pagePath(path, n);
        QImage img = renderPage(r.pages[n], 150);
        // 90 is the JPEG quality; -1 leaves the choice to Qt's default for the other formats.
        if (!img.save(file, format, qstrcmp(format, "JPG") == 0 ? 90 : -1))
            cannotWrite(file);
        files << file;
    }
    return files;
}

void writePdf(const PreparedReport& r, const QString& path, const QString& title)
{
    QPdfWriter pdf(path);
    pdf.setCreator(QStringLiteral("Korvane"));
    pdf.setTitle(title);
    pdf.setResolution(600);
    // ExactMatch keeps the template's own measurements instead of snapping to a nearby standard
    // paper size.
    const auto pageSizeOf = [](const PreparedPage& p) {
        return QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    };
    // Supplies the default 210 x 297 mm, so an empty report still gives a valid PDF with one blank
    // page. It must outlive the reference taken below.
    const PreparedPage empty;
    const PreparedPage& first = r.isEmpty() ? empty : r.pages.first();
    // Size and margins are set before the painter begins, because begin() opens the first page
    // with them. Zero margins put the painter's origin at the paper's corner, where paintPage
    // expects the page to start.
    pdf.setPageSize(pageSizeOf(first));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(&pdf))
        cannotWrite(path);
    for (int n = 0; n < r.pageCount(); ++n) {
        // begin() has already opened the first page. For later ones the size has to be set before
        // newPage(), as it applies to the page opened next.
        if (n > 0) {
            pdf.setPageSize(pageSizeOf(r.pages[n]));
            pdf.newPage();
        }
        // Dots per inch over 25.4 mm per inch: at 600 dpi that is about 23.6 device pixels per
        // millimetre.
        paintPage(p, r.pages[n], pdf.resolution() / 25.4);
    }
    // end() finishes the document, so a failure here also counts as a failed export.
    if (!p.end())
        cannotWrite(path);
}

QString htmlEscape(const QString& s)
{
    // Escaping comes first; the other way round the inserted <br> would itself be escaped and show
    // as text.
    return s.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// Embeds the picture in the page itself, so the HTML export needs no picture files beside it.
QString pngDataUrl(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The object becomes the sole item of a page of its own size, moved to that page's corner. A 40 x
// 10 mm barcode comes out at roughly 472 x 118 pixels.
QImage itemPicture(const PageItem& item)
{
    // A picture or barcode object painted alone, at 300 dpi, for the HTML page.
    PreparedPage single;
    single.width = item.rect.width();
    single.height = item.rect.height();
    PageItem moved = item;
    moved.rect.moveTo(0, 0);
    // writeHtml draws the frame in the SVG layer, so leaving the sides set would draw it twice.
    moved.frameSides = 0;
    single.items << moved;
    return renderPage(single, 300);
}

// Builds the whole page text in memory, then writes it once. Texts and pictures become absolutely
// positioned elements in html, while lines and frames are gathered in svg, which is added at the
// end of each page.
void writeHtml(const PreparedReport& r, const QString& path, const QString& title)
{
    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                "<style>body{background:#888;margin:0;padding:8px}"
                ".page{position:relative;background:#fff;margin:8px auto;overflow:hidden}"
                ".t{position:absolute;box-sizing:border-box;padding:0 0.5mm;overflow:visible;"
                "display:flex;font-family:'WenQuanYi Micro Hei',sans-serif}"
                ".page svg{position:absolute;left:0;top:0}</style></head><body>\n")
                .arg(htmlEscape(title));
    auto mm = [](double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); };
    for (const PreparedPage& p : r.pages) {
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                    .arg(mm(p.width), mm(p.height));
        QString svg;
        for (const PageItem& i : p.items) {
            const QRectF& q = i.rect;
            // sides is a bit set: 1 left, 2 top, 4 right, 8 bottom. A value of 5 draws the two
            // upright edges and 15 the full box; 0 draws nothing.
            auto frameLines = [&](int sides, double width, const QColor& c) {
                const QString line = QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" "
                                                    "stroke=\"%5\" stroke-width=\"%6\"/>");
                const QString col = c.name();
                const QString w = QString::number(width);
                if (sides & 1)
                    svg +=
                        line.arg(q.left()).arg(q.top()).arg(q.left()).arg(q.bottom()).arg(col, w);
                if (sides & 2)
                    svg += line.arg(q.left()).arg(q.top()).arg(q.right()).arg(q.top()).arg(col, w);
                if (sides & 4)
                    svg +=
                        line.arg(q.right()).arg(q.top()).arg(q.right()).arg(q.bottom()).arg(col, w);
                if (sides & 8)
                    svg += line.arg(q.left())
                               .arg(q.bottom())
                               .arg(q.right())
                               .arg(q.bottom())
                               .arg(col, w);
            };
            switch (i.kind) {
            case PageItem::Kind::Line:
                svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                                      "stroke-width=\"%6\"/>")
                           .arg(q.left())
                           .arg(q.top())
                           .arg(q.right())
                           .arg(q.bottom())
                           .arg(i.color.name())
                           .arg(i.lineWidth);
                break;
            case PageItem::Kind::Frame:
                if (i.fill.isValid())
                    svg += QStringLiteral(
                               "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                               .arg(q.left())
                               .arg(q.top())
                               .arg(q.width())
                               .arg(q.height())
                               .arg(i.fill.name());
                frameLines(i.frameSides, i.lineWidth, i.color);
                break;
            case PageItem::Kind::Text: {
                // Alignment falls back to left and to vertically centred, so an align of 0 gives
                // exactly that. Both justify-content and text-align are set: the first places the
                // text block in the box, the second aligns the lines inside the block when it
                // wraps.
                const int h = i.align & Qt::AlignHorizontal_Mask;
                const int v = i.align & Qt::AlignVertical_Mask;
                // The item's text is filled in last, so a "%1" inside it is not taken for a place
                // marker by a later arg().
                html +=
                    QStringLiteral("<div class=\"t\" style=\"left:%1;top:%2;width:%3;height:%4;"
                                   "font-size:%5pt;color:%6;%7%8justify-content:%9;align-items:%10;"
                                   "white-space:%11;text-align:%12\">%13</div>\n")
                        .arg(mm(q.left()), mm(q.top()), mm(q.width()), mm(q.height()))
                        .arg(i.fontSize)
                        .arg(i.color.name())
                        .arg(i.bold ? QStringLiteral("font-weight:bold;") : QString())
                        .arg(i.fill.isValid() ? QStringLiteral("background:%1;").arg(i.fill.name())
                                              : QString())
                        .arg(h == Qt::AlignHCenter ? QStringLiteral("center")
                             : h == Qt::AlignRight ? QStringLiteral("flex-end")
                                                   : QStringLiteral("flex-start"))
                        .arg(v == Qt::AlignTop      ? QStringLiteral("flex-start")
                             : v == Qt::AlignBottom ? QStringLiteral("flex-end")
                                                    : QStringLiteral("center"))
                        .arg(i.wordWrap ? QStringLiteral("normal") : QStringLiteral("nowrap"))
                        .arg(h == Qt::AlignHCenter ? QStringLiteral("center")
                             : h == Qt::AlignRight ? QStringLiteral("right")
                                                   : QStringLiteral("left"))
                        .arg(htmlEscape(i.text));
                // A text object's colour is that of its letters, so its frame is drawn in black.
                frameLines(i.frameSides, i.lineWidth, Qt::black);
                break;
            }
            case PageItem::Kind::Picture:
            case PageItem::Kind::Barcode:
                // A barcode is painted from its data and needs no image, whereas a picture without
                // one gets only its frame. All six values go into a single arg() call, which does
                // not search the inserted text for markers again.
                if (i.kind == PageItem::Kind::Barcode || !i.image.isNull())
                    html += QStringLiteral("<img style=\"position:absolute;left:%1;top:%2;width:%3;"
                                           "height:%4\" alt=\"%5\" src=\"%6\">\n")
                                .arg(mm(q.left()), mm(q.top()), mm(q.width()), mm(q.height()),
                                     htmlEscape(i.text), pngDataUrl(itemPicture(i)));
                frameLines(i.frameSides, i.lineWidth, Qt::black);
                break;
            }
        }
        // The viewBox is the page size in millimetres, so one SVG unit is one millimetre and the
        // coordinates and line widths above need no conversion.
        html += QStringLiteral(
                    "<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\">%5</svg>\n</div>\n")
                    .arg(mm(p.width), mm(p.height))
                    .arg(p.width)
                    .arg(p.height)
                    .arg(svg);
    }
    html += QStringLiteral("</body></html>\n");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(html.toUtf8()) < 0)
        cannotWrite(path);
}

// A number as the report shows it ("1,280.50" is not one: only plain decimals count).
bool plainNumber(const QString& text, double& value)
{
    // The length limit keeps long digit strings, such as an 18-digit number, as text, since a
    // double holds only about 15 digits exactly. "0" and "0.5" pass the leading zero test; "0012"
    // does not, as it would turn into 12.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 15 || (t.size() > 1 && t.startsWith(u'0') && t[1] != u'.'))
        return false; // codes such as 0012 stay text
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

// All pages go through one textGrid call, so they share columns and run on below each other. Only
// pointers to the pages are kept, so the report must stay unchanged meanwhile.
void writeSpreadsheet(const PreparedReport& r, const QString& path)
{
    QList<const PreparedPage*> pages;
    for (const PreparedPage& p : r.pages)
        pages << &p;
    const TextGrid g = textGrid(pages);
    Workbook book(path);
    for (int c = 0; c < g.columns.size(); ++c) {
        // A column reaches to the next left edge, and the last one is taken as 30 mm wide. Edges
        // at 10 and 54 give 44 / 2.2 = 20; edges at 10 and 15 give about 2.3, which is raised to
        // the minimum of 4.
        const int next = c + 1 < g.columns.size() ? g.columns[c + 1] : g.columns[c] + 30;
        book.setColumnWidth(c, std::max(4.0, (next - g.columns[c]) / 2.2));
    }
    for (int row = 0; row < g.rows.size(); ++row)
        for (auto it = g.rows[row].begin(); it != g.rows[row].end(); ++it) {
            double value = 0;
            if (plainNumber(it.value(), value))
                book.writeNumber(row, it.key(), value);
            else
                book.writeString(row, it.key(), it.value().toUtf8());
        }
    // A non-empty result from close() is treated as a failed write.
    if (!book.close().isEmpty())
        cannotWrite(path);
}

// Each page gets its own grid and table, so columns are not shared between pages. The table fills
// the text width; left edges decide only the order of the columns, not their widths.
void writeDocument(const PreparedReport& r, const QString& path, const QString& title)
{
    QTextDocument doc;
    doc.setMetaInformation(QTextDocument::DocumentTitle, title);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSizeF(9);
    doc.setDefaultFont(font);
    QTextCursor cur(&doc);
    for (int n = 0; n < r.pageCount(); ++n) {
        // The break goes in before the check for text, so a page without text still takes its
        // place in the document.
        if (n > 0) {
            QTextBlockFormat br;
            br.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cur.insertBlock(br);
        }
        const TextGrid g = textGrid({&r.pages[n]});
        if (g.rows.isEmpty())
            continue;
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setCellPadding(2);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QTextTable* table = cur.insertTable(int(g.rows.size()), int(g.columns.size()), tf);
        for (int row = 0; row < g.rows.size(); ++row)
            for (auto it = g.rows[row].begin(); it != g.rows[row].end(); ++it)
                table->cellAt(row, it.key()).firstCursorPosition().insertText(it.value());
        // insertTable() leaves the cursor in the first cell; without this step the next page would
        // be inserted inside the table.
        cur.movePosition(QTextCursor::End);
    }
    // Naming the format makes the writer produce ODF whatever the file name says.
    QTextDocumentWriter writer(path, QByteArrayLiteral("odf"));
    if (!writer.write(&doc))
        cannotWrite(path);
}

} // namespace

bool gifWriterAvailable()
{
    // Asks Qt at run time, because image plug-ins decide the answer.
    return QImageWriter::supportedImageFormats().contains("gif");
}

QString exportExtension(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Bmp:
        return QStringLiteral("bmp");
    case ExportKind::Jpeg:
        return QStringLiteral("jpg");
    case ExportKind::Gif:
        // Must follow the same test as the Gif case in exportReport, or the extension and the
        // written format would differ.
        return gifWriterAvailable() ? QStringLiteral("gif") : QStringLiteral("png");
    case ExportKind::Html:
        return QStringLiteral("html");
    case ExportKind::Pdf:
        return QStringLiteral("pdf");
    case ExportKind::Spreadsheet:
        return QStringLiteral("xlsx");
    case ExportKind::Document:
        return QStringLiteral("odt");
    }
    return {};
}

QStringList exportReport(const PreparedReport& report, const QString& chosen, ExportKind kind,
                         const QString& title)
{
    // The extension may change the chosen name, so callers should use the returned paths. The
    // title reaches only the HTML, PDF and document writers.
    const QString path = withExtension(chosen, exportExtension(kind));
    switch (kind) {
    case ExportKind::Bmp:
        return writePictures(report, path, "BMP");
    case ExportKind::Jpeg:
        return writePictures(report, path, "JPG");
    case ExportKind::Gif:
        return writePictures(report, path, gifWriterAvailable() ? "GIF" : "PNG");
    case ExportKind::Html:
        writeHtml(report, path, title);
        break;
    case ExportKind::Pdf:
        writePdf(report, path, title);
        break;
    case ExportKind::Spreadsheet:
        writeSpreadsheet(report, path);
        break;
    case ExportKind::Document:
        writeDocument(report, path, title);
        break;
    }
    return {path};
}

// An empty report counts as success and never starts a print job.
bool printReport(const PreparedReport& report, QPrinter& printer)
{
    if (report.isEmpty())
        return true;
    const PreparedPage& first = report.pages.first();
    // Full page mode comes first: it moves the origin to the paper's corner and lets the zero
    // margins below go under the printer's own minimum.
    printer.setFullPage(true);
    // The first page sets the paper for the whole job. FuzzyMatch accepts a standard size close to
    // the measurements, so an almost-A4 page prints on A4.
    printer.setPageSize(QPageSize(QSizeF(first.width, first.height), QPageSize::Millimeter,
                                  QString(), QPageSize::FuzzyMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Page numbers count from 1 and both ends are included. With 10 pages, a range of 3 to 20
    // prints 3 to 10, and an end of 0 means up to the last page.
    int from = 1, to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter p;
    if (!p.begin(&printer))
        return false;
    for (int n = from; n <= to; ++n) {
        // Compared with from, not 1, because begin() has already opened the first sheet whatever
        // page the range starts at.
        if (n > from)
            printer.newPage();
        paintPage(p, report.pages[n - 1], printer.resolution() / 25.4);
    }
    return p.end();
}

} // namespace korvane::report
