// Where the checkout window's bills go: the default printer of this machine, or, on a
// machine without one, a PDF file per bill in PrintOut/ beside the program. Tests put a
// recording printer in.
#pragma once

#include "foundation/report/ReportEngine.h"

#include <QList>
#include <QString>

namespace korvane {

class CheckoutBillPrinter {
public:
    virtual ~CheckoutBillPrinter() = default;
    // Prints the copies; returns where they went (the printer's name or the PDF file), or
    // raises std::runtime_error with a text for the operator.
    virtual QString print(const report::PreparedReport& bill, int copies, const QString& title) = 0;
};

class SystemBillPrinter : public CheckoutBillPrinter {
public:
    explicit SystemBillPrinter(QString pdfFolder) : m_pdfFolder(std::move(pdfFolder)) {}
    QString print(const report::PreparedReport& bill, int copies, const QString& title) override;

private:
    QString m_pdfFolder;
};

// Keeps every bill; writes each as a PDF into the folder when one is given.
class RecordingBillPrinter : public CheckoutBillPrinter {
public:
    struct Job {
        QString title;
        int copies = 0;
        int pages = 0;
        QString pdf;
    };
    QString pdfFolder;
    QList<Job> jobs;
    QString print(const report::PreparedReport& bill, int copies, const QString& title) override;
};

} // namespace korvane
