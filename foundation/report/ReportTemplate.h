// Report templates of our own format: an XML file with the page set-up, the bands and
// the objects on them. Lengths are millimetres, font sizes points. Texts carry field
// expressions in square brackets, e.g. [frxDbHead."BillID"] or [SUM(frxDbDetail."SumMoney")].
#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace korvane::report {

enum class BandType {
    ReportTitle,  // once, at the top of the first page
    PageHeader,   // at the top of every page
    MasterData,   // once per row of its source
    GroupHeader,  // before the rows of a group (rows with the same value of a field)
    GroupFooter,  // after them, with the group's sums
    PageFooter,   // at the bottom of every page
    ReportSummary // once, after the last row
};

struct ReportObject {
    enum class Kind { Text, Line, Frame, Picture, Barcode };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0; // a line runs from (x, y) to (x + w, y + h)
    QString text;                      // text with expressions; a barcode's data
    QString field;                     // picture: the expression giving the image bytes
    QString fontFamily;
    double fontSize = 9;
    bool bold = false, italic = false;
    int align = 0; // Qt::Alignment
    bool wordWrap = false;
    QString format;         // "0.00" decimals, "money" two decimals
    int frameSides = 0;     // 1 left, 2 top, 4 right, 8 bottom
    double lineWidth = 0.2; // mm
    QColor color = Qt::black;
    QColor fill; // invalid: none
    QString barcodeType = QStringLiteral("code128");
    bool showText = true; // barcode: human-readable text below the bars
};

struct ReportBand {
    BandType type = BandType::MasterData;
    double height = 0;
    QString source; // master data, groups: the data source name
    QString field;  // groups: the field whose change starts a new group
    QList<ReportObject> objects;
};

struct ReportTemplate {
    QString name;
    double pageWidth = 210, pageHeight = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");
    QList<ReportBand> bands;
    bool isEmpty() const { return bands.isEmpty(); }
};

// Parses template text. On a syntax error returns false and leaves a message naming the
// line in *error; the template is then empty.
bool parseTemplate(const QString& text, ReportTemplate& out, QString* error = nullptr);

// Reads a template file; a missing or unreadable file gives an empty template (no error).
ReportTemplate loadTemplateFile(const QString& path, QString* error = nullptr);

} // namespace korvane::report
