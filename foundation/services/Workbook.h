// An .xlsx workbook of one sheet, written through libxlsxwriter. The library is loaded
// when the first workbook is started: linked into the programs, it brought its
// cryptography library's thousands of relocations into every program's start.
#pragma once

#include <QByteArray>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korvane {

class Workbook {
public:
    static constexpr qint64 MaxRows = 1048576;
    static constexpr qint64 MaxColumns = 16384;

    // Starts the workbook at the path with one sheet, named or the library's "Sheet1".
    // Raises std::runtime_error, with a UTF-8 text for the operator, when the library
    // cannot be loaded or the workbook cannot be started.
    explicit Workbook(const QString& path, const QByteArray& sheetName = {});
    // A workbook not closed is given up: nothing is written.
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Formats belong to the workbook.
    lxw_format* boldFormat();
    lxw_format* numberFormat(const QByteArray& pattern);

    // UTF-8 text; a null format writes the cell plain.
    void writeString(qint64 row, qint64 column, const QByteArray& text, lxw_format* format = nullptr);
    void writeNumber(qint64 row, qint64 column, double value, lxw_format* format = nullptr);
    void setColumnWidth(qint64 column, double width);

    // Writes the file; empty when it was written, else the library's reason.
    QString close();

private:
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
};

} // namespace korvane
