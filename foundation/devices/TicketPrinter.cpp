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
    QFont start = p.font();
    start.setBold(job.bold);
    p.setPen(Qt::black);
    const int h0 = QFontMetrics(start, &printer).boundingRect(QStringLiteral("字")).height();
    QFont body = start;
    body.setPointSize(job.bodyPointSize);
    const int bodyHeight =
        QFontMetrics(body, &printer).boundingRect(QStringLiteral("字")).height() + 1;
    for (const TicketLine& line : job.lines) {
        QFont f = start;
        if (line.bold)
            f.setBold(true);
        if (line.pointSize > 0)
            f.setPointSize(line.pointSize);
        p.setFont(f);
        const int y = line.row == 0 ? 0 : line.row == 1 ? h0 : line.row * bodyHeight;
        p.drawText(0, y + QFontMetrics(f, &printer).ascent(), line.text);
    }
    p.end();
}

} // namespace korvane
