/*
 * Lays out small text tickets and sends them to a printer, a PDF file or an image. One drawing
 * routine serves all three and measures its fonts on the target device, so the same row numbers
 * keep their layout at any resolution. An empty printer name, as choose() gives without a default
 * printer, leads to the PDF folder, or to an exception when no folder is set.
 */
#include "TicketPrinter.h"

#include "db/ErrorLog.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace korvane {

QStringList TicketJob::texts() const
{
    QStringList out;
    for (const TicketLine& l : lines)
        out << l.text;
    return out;
}

QString TicketPrinter::choose(const QString& wanted) const
{
    const QString name = wanted.trimmed();
    if (!name.isEmpty() && installedPrinters().contains(name))
        return name;
    return defaultPrinter();
}

QStringList SystemTicketPrinter::installedPrinters() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString SystemTicketPrinter::defaultPrinter() const
{
    return QPrinterInfo::defaultPrinterName();
}

namespace {

void drawTicket(QPainter& p, QPaintDevice& device, const TicketJob& job)
{
    QFont start = p.font();
    start.setBold(job.bold);
    const int h0 = QFontMetrics(start, &device).boundingRect(QStringLiteral("字")).height();
    QFont body = start;
    body.setPointSize(job.bodyPointSize);
    const int bodyHeight = QFontMetrics(body, &device).boundingRect(QStringLiteral("字")).height();
    for (const TicketLine& line : job.lines) {
        QFont f = start;
        if (line.bold)
            f.setBold(true);
        if (line.pointSize > 0)
            f.setPointSize(line.pointSize);
        f.setStrikeOut(line.strikeOut);
        p.setFont(f);
        p.setPen(line.color.isValid() ? line.color : QColor(Qt::black));
        // With h0 = 30 and bodyHeight = 40, rows 0 to 3 start at 0, 30, 82 and 123; on an evenly
        // ruled job at 0, 40, 80 and 120.
        const int y = job.evenRows ? line.row * bodyHeight
                      : line.row == 0 ? 0
                      : line.row == 1 ? h0
                                      : line.row * (bodyHeight + 1);
        // drawText() takes the baseline, so the ascent is added to make y the top of the line.
        p.drawText(job.leftMargin, y + QFontMetrics(f, &device).ascent(), line.text);
    }
}

// A file of its own per job in the folder: tickets of one title follow one another.
QString ticketPdfFile(const QString& folder, const QString& title)
{
    QString name = title.isEmpty() ? QStringLiteral("ticket") : title;
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    const QDir dir(folder);
    QString file = dir.filePath(name + QStringLiteral(".pdf"));
    // The first free name wins: a.pdf, then a-2.pdf, a-3.pdf, so an earlier ticket is not
    // overwritten.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = dir.filePath(name + u'-' + QString::number(n) + QStringLiteral(".pdf"));
    return file;
}

void printTicketPdf(const TicketJob& job, const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("没有可用的打印机,小票也不能写入 " + folder).toStdString());
    const QString file = ticketPdfFile(folder, job.title);
    int rows = 0;
    // The highest row number counts, not the number of lines: rows may be skipped or shared by
    // several lines.
    for (const TicketLine& l : job.lines)
        rows = qMax(rows, l.row + 1);
    // An 80 mm roll, as long as the lines need (a line is a little over two body points).
    const qreal lineMm = job.bodyPointSize * 25.4 / 72.0 * 1.6;
    QPdfWriter pdf(file);
    pdf.setTitle(job.title);
    pdf.setResolution(203);
    // At 12 points lineMm is about 6.77, so five rows give a page of 20 + 7 * 6.77, about 67 mm.
    pdf.setPageSize(QPageSize(QSizeF(80, 20 + (rows + 2) * lineMm), QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF(3, 3, 3, 3), QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(&pdf))
        throw std::runtime_error(("没有可用的打印机,小票也不能写入 " + file).toStdString());
    drawTicket(p, pdf, job);
    p.end();
    qCInfo(lcKorvaneSql, "no printer: ticket %s written to %s", qPrintable(job.title),
           qPrintable(file));
}

} // namespace

void SystemTicketPrinter::print(const TicketJob& job)
{
    if (job.printer.isEmpty()) {
        if (m_pdfFolder.isEmpty())
            throw std::runtime_error("没有可用的打印机");
        printTicketPdf(job, m_pdfFolder);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(job.printer);
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(job.title);
    // Puts the origin at the corner of the paper instead of the printable area, so leftMargin
    // counts from the paper's edge.
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        throw std::runtime_error(("打印机不能打印: " + job.printer).toStdString());
    drawTicket(p, printer, job);
    p.end();
}

QImage TicketImage(const TicketJob& job, int dpi, int widthDots)
{
    // Measured on a small image first: the rows decide the height.
    QImage probe(8, 8, QImage::Format_RGB32);
    // The image's dots per metre decide how many pixels a point size takes: 203 dpi becomes 7992.
    // The final image must carry the same values, or the height measured here would not fit the
    // text.
    probe.setDotsPerMeterX(int(dpi / 0.0254));
    probe.setDotsPerMeterY(int(dpi / 0.0254));
    QFont body;
    body.setPointSize(job.bodyPointSize);
    const int h = QFontMetrics(body, &probe).boundingRect(QStringLiteral("字")).height() + 1;
    int rows = 0;
    for (const TicketLine& l : job.lines)
        rows = qMax(rows, l.row + 1);
    // Two spare rows keep the last line clear of the edge and give a job without lines a valid
    // image.
    QImage image(widthDots, (rows + 2) * h, QImage::Format_RGB32);
    image.setDotsPerMeterX(probe.dotsPerMeterX());
    image.setDotsPerMeterY(probe.dotsPerMeterY());
    image.fill(Qt::white);
    QPainter p(&image);
    drawTicket(p, image, job);
    return image;
}

} // namespace korvane
