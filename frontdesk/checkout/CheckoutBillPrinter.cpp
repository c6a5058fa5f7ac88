/*
 * Turns a prepared bill into paper copies on the default printer, or into a PDF where this machine
 * has none. A second implementation keeps a record of each job instead of printing. Both name
 * their PDFs through one helper and return where the bill went.
 */
#include "CheckoutBillPrinter.h"

#include "foundation/report/ReportExport.h"
#include "services/DataServices.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace korvane {

namespace {

// Every character of the title except letters, digits, hyphens and underscores becomes an
// underscore, so "A/12.3" gives "A_12_3.pdf" and a slash can't point into another folder.
QString billPdfFile(const QString& folder, const QString& title)
{
    QDir().mkpath(folder);
    QString name = title;
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

} // namespace

QString SystemBillPrinter::print(const report::PreparedReport& bill, int copies,
                                 const QString& title)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // No print system here: the bill is kept as a file, so nothing settled goes unbilled.
        const QString file = billPdfFile(m_pdfFolder, title);
        report::exportReport(bill, file, report::ExportKind::Pdf, title);
        qCInfo(lcKorvaneSql, "no printer: bill %s written to %s", qPrintable(title),
               qPrintable(file));
        return file;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    // Each pass prints the whole bill once. A failure on copy 2 of 3 raises after copy 1 has gone
    // out.
    for (int i = 0; i < copies; ++i)
        if (!report::printReport(bill, printer))
            throw std::runtime_error("打印机不能使用,请检查打印机!");
    return info.printerName();
}

QString RecordingBillPrinter::print(const report::PreparedReport& bill, int copies,
                                    const QString& title)
{
    Job job{title, copies, bill.pageCount(), {}};
    if (!pdfFolder.isEmpty()) {
        job.pdf = billPdfFile(pdfFolder, title);
        report::exportReport(bill, job.pdf, report::ExportKind::Pdf, title);
    }
    jobs.append(job);
    return job.pdf;
}

} // namespace korvane
