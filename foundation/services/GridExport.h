// Exports the rows of a table model to a file: tab-separated text, CSV, HTML, RTF or a
// spreadsheet (xlsx content, whatever the file is called). Every row of the model is
// written, after one row of header captions.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace korvane {

enum class ExportFormat { Text, Csv, Html, Rtf, Spreadsheet };

// The format of a filter of the grid's save dialog (1 text, 2 CSV, 3 HTML, 4 RTF,
// 5 spreadsheet); any other index exports a spreadsheet.
ExportFormat exportFormatForFilter(int filterIndex);

// The chosen name with the filter's extension appended, unless its last three characters
// already are the extension (compared case-blind). Indexes outside 1..5 add nothing.
QString exportFileName(const QString& chosen, int filterIndex);

// Writes the model's rows (the given columns in that order, or all of them) to the path.
// Raises std::runtime_error, with a UTF-8 text for the operator, when it cannot write.
void exportModel(const QAbstractItemModel& model, const QString& path, ExportFormat format,
                 const QList<int>& columns = {});

// Writes the rows as text cells of one sheet of a new workbook at the path. Raises
// std::runtime_error, with a UTF-8 text for the operator, when it cannot write.
void writeTextSheet(const QString& path, const QString& sheetName, const QList<QStringList>& rows);

} // namespace korvane
