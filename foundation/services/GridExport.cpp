/*
 * Copies a table model into plain rows of cells and writes them in one of five file formats.
 * exportModel has collectTable read the whole model first, so the format writers never touch it.
 * Text, CSV, HTML and RTF are built as one byte array and saved by writeWhole, while spreadsheets
 * go cell by cell into a Workbook. writeTextSheet uses the same Workbook but takes ready-made
 * strings. Write failures end in exportFailed, which raises the error for the operator.
 */
#include "GridExport.h"

#include "Workbook.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <stdexcept>

namespace korvane {

namespace {

// One cell as the grid shows it, and whether a spreadsheet should take it as a number.
struct ExportCell {
    QString text;
    bool isNumber = false;
    // Holds a meaningful value only when isNumber is set.
    double number = 0;
    int decimals = -1; // fixed decimals of a formatted number; -1 for the general format
};

// Each row has one cell per header caption, in the same column order. The RTF and spreadsheet
// writers index their width lists by cell position and rely on this.
struct ExportTable {
    QStringList header;
    QList<QList<ExportCell>> rows;
};

[[noreturn]] void exportFailed(const QString& path, const QString& why)
{
    // Both values go into one arg call, so a "%2" that happens to be part of the path is not
    // replaced by the reason.
    throw std::runtime_error(
        QStringLiteral("不能写入文件 %1: %2").arg(path, why).toUtf8().toStdString());
}

// Types not listed here, such as bool, go on to the text rules in exportCell.
bool isNumericType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

ExportCell exportCell(const QAbstractItemModel& model, const QModelIndex& index)
{
    ExportCell cell;
    const QVariant v = model.data(index, Qt::DisplayRole);
    if (!v.isValid()) {
        // Check-box columns show no text, only their state.
        const QVariant state = model.data(index, Qt::CheckStateRole);
        // Unchecked and partially checked boxes both come out as an empty cell.
        if (state.isValid() && state.toInt() == Qt::Checked)
            cell.text = QStringLiteral("√");
        return cell;
    }
    cell.text = v.toString();
    // A native number keeps decimals at -1, so the spreadsheet shows it in the general format.
    if (isNumericType(v)) {
        cell.isNumber = true;
        cell.number = v.toDouble();
        return cell;
    }
    // Money columns show formatted text, right-aligned; text columns keep codes such as
    // "0012" as text.
    static const QRegularExpression fixed(QStringLiteral("^-?\\d+(\\.(\\d+))?$"));
    // A model that gives no alignment yields 0 here, which counts as not right-aligned, and the
    // text stays text.
    const int align = model.data(index, Qt::TextAlignmentRole).toInt();
    if (align & Qt::AlignRight) {
        const auto m = fixed.match(cell.text);
        if (m.hasMatch()) {
            cell.isNumber = true;
            cell.number = cell.text.toDouble();
            // The second group holds the digits after the point: "12.50" gives 2 decimals, and
            // "-7" has no such group and gives 0. Text with thousands separators, such as
            // "1,234.50", does not match and stays text.
            cell.decimals = int(m.capturedLength(2));
        }
    }
    return cell;
}

// The column list is taken by value because an empty one is filled here with all columns of the
// model.
ExportTable collectTable(const QAbstractItemModel& model, QList<int> columns)
{
    if (columns.isEmpty()) {
        for (int c = 0; c < model.columnCount(); ++c)
            columns << c;
    }
    ExportTable t;
    for (int c : columns)
        t.header << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        QList<ExportCell> row;
        row.reserve(columns.size());
        for (int c : columns)
            row << exportCell(model, model.index(r, c));
        t.rows << row;
    }
    return t;
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    // A failed export must not leave half a file over an earlier good one.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        exportFailed(path, f.errorString());
    // QSaveFile writes to a temporary file and replaces the target only on commit, which is not
    // reached after a short write. Commit can fail too, so its result counts as much as the
    // write's.
    if (f.write(bytes) != bytes.size() || !f.commit())
        exportFailed(path, f.errorString());
}

// Spreadsheet programs and editors on the venue's PCs take UTF-8 text only with the mark.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// One line per row, values made safe by `field` and joined by `separator`.
QByteArray delimited(const ExportTable& t, QChar separator, QString (*field)(QString))
{
    QString out;
    auto line = [&](const QStringList& values) {
        QStringList f;
        for (const QString& v : values)
            f << field(v);
        // The last row gets its line end as well, and the captions pass through the same field
        // function as the values.
        out += f.join(separator) + QStringLiteral("\r\n");
    };
    line(t.header);
    for (const auto& row : t.rows) {
        QStringList values;
        for (const ExportCell& c : row)
            values << c.text;
        line(values);
    }
    return kUtf8Bom + out.toUtf8();
}

QByteArray asText(const ExportTable& t)
{
    return delimited(t, u'\t', [](QString s) {
        // A tab or line break inside a value would shift the columns or rows.
        return s.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    });
}

QByteArray asCsv(const ExportTable& t)
{
    return delimited(t, u',', [](QString s) {
        if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\r') && !s.contains(u'\n'))
            return s;
        // Inner quotes are doubled before the outer pair is added, otherwise the outer ones would
        // be doubled too: 5" pipe, steel becomes "5"" pipe, steel".
        s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + s + u'"';
    });
}

QByteArray asHtml(const ExportTable& t)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                 "</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" "
                                 "cellpadding=\"2\">\n<thead>\n<tr>");
    for (const QString& h : t.header)
        out += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const auto& row : t.rows) {
        out += QStringLiteral("<tr>");
        for (const ExportCell& c : row) {
            out += c.isNumber ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            out += c.text.toHtmlEscaped() + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray rtfText(const QString& s)
{
    QByteArray out;
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == u'\r') {
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // RTF takes Unicode as signed 16-bit units, each followed by a fallback.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// Width of a text in Latin characters: CJK characters are twice as wide.
int displayUnits(const QString& s)
{
    int units = 0;
    for (const QChar ch : s)
        units += ch.unicode() >= 0x2E80 ? 2 : 1;
    return units;
}

// Width in twips, 110 per Latin character plus 240 for padding: "0012" has 4 units and gives 680,
// and so do two CJK characters.
int rtfWidth(const QString& s)
{
    return displayUnits(s) * 110 + 240;
}

QByteArray asRtf(const ExportTable& t)
{
    QList<int> widths;
    for (const QString& h : t.header)
        widths << rtfWidth(h);
    for (const auto& row : t.rows) {
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], rtfWidth(row[c].text));
    }
    QByteArray rowDef = "\\trowd\\trgaph108\\trleft0";
    int right = 0;
    for (int w : widths) {
        // \cellx takes the right edge of a cell measured from the table's left, not its width, so
        // the widths are summed. Columns of 680 and 1340 twips end at 720 and 2060, the first
        // being raised to the half-inch minimum. The upper limit is four inches.
        right += qBound(720, w, 5760);
        rowDef += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
                  QByteArray::number(right);
    }
    rowDef += '\n';

    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n"
                     "\\viewkind4\\pard\\plain\\f0\\fs20\n";
    out += rowDef;
    for (const QString& h : t.header)
        out += "\\pard\\intbl\\b " + rtfText(h) + "\\b0\\cell\n";
    out += "\\row\n";
    for (const auto& row : t.rows) {
        // RTF keeps no table-wide layout, so the row definition is repeated before every row.
        out += rowDef;
        // \pard resets the paragraph, so the right alignment of a number does not carry over into
        // the next cell.
        for (const ExportCell& c : row)
            out += (c.isNumber ? "\\pard\\intbl\\qr " : "\\pard\\intbl ") + rtfText(c.text) +
                   "\\cell\n";
        out += "\\row\n";
    }
    out += "\\pard\n}\n";
    return out;
}

void writeSpreadsheet(const ExportTable& t, const QString& path)
{
    // The extra row is the caption line. The size is checked before the workbook is created.
    if (t.rows.size() + 1 > Workbook::MaxRows || t.header.size() > Workbook::MaxColumns)
        exportFailed(path, QStringLiteral("表格太大,电子表格放不下"));
    Workbook book(path);
    lxw_format* bold = book.boldFormat();
    // One format per number of decimals is created on first use and shared by all cells that need
    // it: 2 gives the pattern "0.00", 0 gives "0".
    QHash<int, lxw_format*> fixedFormats;
    auto numberFormat = [&](int decimals) -> lxw_format* {
        if (decimals < 0)
            return nullptr;
        auto it = fixedFormats.find(decimals);
        if (it != fixedFormats.end())
            return *it;
        const QByteArray pattern =
            decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
        return fixedFormats.insert(decimals, book.numberFormat(pattern)).value();
    };
    // Excel refuses longer strings in one cell.
    auto text = [](const QString& s) { return s.left(32767).toUtf8(); };

    QList<int> widths;
    for (qsizetype c = 0; c < t.header.size(); ++c) {
        book.writeString(0, c, text(t.header[c]), bold);
        widths << displayUnits(t.header[c]);
    }
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
        const auto& row = t.rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Row 0 holds the captions, so model row r lands in sheet row r + 1. Empty cells are
            // not written at all.
            const ExportCell& cell = row[c];
            if (cell.isNumber)
                book.writeNumber(r + 1, c, cell.number, numberFormat(cell.decimals));
            else if (!cell.text.isEmpty())
                book.writeString(r + 1, c, text(cell.text));
            widths[c] = qMax(widths[c], displayUnits(cell.text));
        }
    }
    // Two characters of slack are added before the limits apply: a widest text of 3 units gives 8,
    // one of 20 gives 22, one of 70 gives 60.
    for (qsizetype c = 0; c < widths.size(); ++c)
        book.setColumnWidth(c, qBound(8, widths[c] + 2, 60));
    // Closing reports failure as a text, not an exception, and an empty text means success, so the
    // result has to be checked.
    const QString failure = book.close();
    if (!failure.isEmpty())
        exportFailed(path, failure);
}

} // namespace

ExportFormat exportFormatForFilter(int filterIndex)
{
    switch (filterIndex) {
    case 1:
        return ExportFormat::Text;
    case 2:
        return ExportFormat::Csv;
    case 3:
        return ExportFormat::Html;
    case 4:
        return ExportFormat::Rtf;
    default:
        return ExportFormat::Spreadsheet;
    }
}

// "sales.v2" with filter 2 becomes "sales.v2.csv", while "SALES.CSV" is returned as it is.
QString exportFileName(const QString& chosen, int filterIndex)
{
    static const char* const extensions[] = {"txt", "csv", "htm", "rtf", "xls"};
    if (filterIndex < 1 || filterIndex > 5)
        return chosen;
    const QString ext = QString::fromLatin1(extensions[filterIndex - 1]);
    if (chosen.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + u'.' + ext;
}

// The table is complete in memory before the target is opened, so the file is not held open while
// the model is read.
void exportModel(const QAbstractItemModel& model, const QString& path, ExportFormat format,
                 const QList<int>& columns)
{
    const ExportTable table = collectTable(model, columns);
    switch (format) {
    case ExportFormat::Text:
        writeWhole(path, asText(table));
        break;
    case ExportFormat::Csv:
        writeWhole(path, asCsv(table));
        break;
    case ExportFormat::Html:
        writeWhole(path, asHtml(table));
        break;
    case ExportFormat::Rtf:
        writeWhole(path, asRtf(table));
        break;
    case ExportFormat::Spreadsheet:
        writeSpreadsheet(table, path);
        break;
    }
}

} // namespace korvane

namespace korvane {

// Every value is written as a string, so codes such as "0012" keep their zeros. Rows may differ in
// length. Too many rows raise an error, while cells beyond MaxColumns are left out.
void writeTextSheet(const QString& path, const QString& sheetName, const QList<QStringList>& rows)
{
    if (rows.size() > Workbook::MaxRows)
        exportFailed(path, QStringLiteral("表格太大,电子表格放不下"));
    // Excel allows at most 31 characters in a sheet name, so a longer one is cut.
    Workbook book(path, sheetName.left(31).toUtf8());
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size() && c < Workbook::MaxColumns; ++c)
            if (!rows[r][c].isEmpty())
                book.writeString(r, c, rows[r][c].left(32767).toUtf8());
    const QString failure = book.close();
    if (!failure.isEmpty())
        exportFailed(path, failure);
}

} // namespace korvane
