#include "TicketPrinter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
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
        const int y = job.evenRows ? line.row * bodyHeight
                      : line.row == 0 ? 0
                      : line.row == 1 ? h0
                                      : line.row * (bodyHeight + 1);
        p.drawText(job.leftMargin, y + QFontMetrics(f, &device).ascent(), line.text);
    }
}

} // namespace

void SystemTicketPrinter::print(const TicketJob& job)
{
    if (job.printer.isEmpty())
        throw std::runtime_error("没有可用的打印机");
    const QPrinterInfo info = QPrinterInfo::printerInfo(job.printer);
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(job.title);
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
    probe.setDotsPerMeterX(int(dpi / 0.0254));
    probe.setDotsPerMeterY(int(dpi / 0.0254));
    QFont body;
    body.setPointSize(job.bodyPointSize);
    const int h = QFontMetrics(body, &probe).boundingRect(QStringLiteral("字")).height() + 1;
    int rows = 0;
    for (const TicketLine& l : job.lines)
        rows = qMax(rows, l.row + 1);
    QImage image(widthDots, (rows + 2) * h, QImage::Format_RGB32);
    image.setDotsPerMeterX(probe.dotsPerMeterX());
    image.setDotsPerMeterY(probe.dotsPerMeterY());
    image.fill(Qt::white);
    QPainter p(&image);
    drawTicket(p, image, job);
    return image;
}

} // namespace korvane
