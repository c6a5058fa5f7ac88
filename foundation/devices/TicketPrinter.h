// Small text tickets (dispatch and seat slips, vouchers) drawn line by line on a printer of
// this machine: the printer asked for when it is installed, else the default one. Tests
// and machines without a print system use the recording printer.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvane {

// One text line of a ticket. Row 0 is drawn at the top in the printer's starting font,
// row 1 one starting-font line below it, row k >= 2 at k times the line height of the
// body font (the height of "字" plus 1); pointSize 0 keeps the starting font. On an
// evenly ruled job every row k is drawn k body-font heights of "字" from the top.
struct TicketLine {
    int row = 0;
    int pointSize = 0;
    QString text;
    bool bold = false; // bold on a job that is not bold throughout
    QColor color = QColor(Qt::black);
    bool strikeOut = false;
    bool operator==(const TicketLine&) const = default;
};

struct TicketJob {
    QString title;   // print job title
    QString printer; // the printer chosen; empty: none is installed
    bool bold = true;
    int bodyPointSize = 12;
    bool evenRows = false;
    int leftMargin = 0; // printer dots
    QList<TicketLine> lines;
    QStringList texts() const;
};

// The job drawn on white paper as the printer would draw it, at the given resolution
// (dots per inch) and width in dots; the height follows the lines.
QImage TicketImage(const TicketJob& job, int dpi = 203, int widthDots = 576);

class TicketPrinter {
public:
    virtual ~TicketPrinter() = default;
    virtual QStringList installedPrinters() const = 0;
    virtual QString defaultPrinter() const = 0;
    // Draws the job on job.printer; a printer failure raises std::runtime_error for the
    // calling window to show.
    virtual void print(const TicketJob& job) = 0;

    // The trimmed name when it is installed, else the default printer (empty when none).
    QString choose(const QString& wanted) const;
};

// The print system of this machine (Qt's printer list and a QPainter on the printer).
// With a PDF folder, a job that finds no printer on this machine is written there as a
// PDF file instead (as the bills are); without one it fails.
class SystemTicketPrinter : public TicketPrinter {
public:
    explicit SystemTicketPrinter(QString pdfFolder = {}) : m_pdfFolder(std::move(pdfFolder)) {}
    QStringList installedPrinters() const override;
    QString defaultPrinter() const override;
    void print(const TicketJob& job) override;

private:
    QString m_pdfFolder;
};

// Keeps every job instead of printing; the installed printers are what the test says.
class RecordingTicketPrinter : public TicketPrinter {
public:
    QStringList printers;
    QString defaultName;
    QList<TicketJob> jobs;

    QStringList installedPrinters() const override { return printers; }
    QString defaultPrinter() const override { return defaultName; }
    void print(const TicketJob& job) override { jobs.append(job); }
};

} // namespace korvane
