// The prepared pages to files and to the printer: pictures, HTML, PDF, a spreadsheet and
// a word-processor document, all from the same pages the preview shows.
#pragma once

#include "ReportEngine.h"

#include <QStringList>

class QPrinter;

namespace korvane::report {

enum class ExportKind { Bmp, Jpeg, Gif, Html, Pdf, Spreadsheet, Document };

// The file extension an export writes. Qt has no GIF writer: unless an image plug-in adds
// one, "GIF" pictures are written as PNG files.
QString exportExtension(ExportKind kind);
bool gifWriterAvailable();

// Writes the report and returns the files written (pictures: one file a page, the second
// page on "name_2.ext" and so on). Raises std::runtime_error with a UTF-8 text for the
// operator when a file cannot be written.
QStringList exportReport(const PreparedReport& report, const QString& path, ExportKind kind,
                         const QString& title = {});

// Prints every page (or the printer's chosen page range) at the printer's resolution.
// Returns false when the printer cannot be started.
bool printReport(const PreparedReport& report, QPrinter& printer);

} // namespace korvane::report
