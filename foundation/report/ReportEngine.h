// Lays a report template out on pages from data sources given by name, and paints the
// prepared pages with QPainter, so the preview, the printer and the exports all show the
// same pages.
#pragma once

#include "ReportTemplate.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;
class QIODevice;

namespace korvane {
class Dataset;
}

namespace korvane::report {

// One object placed on a prepared page, in millimetres from the page's top left corner.
struct PageItem {
    enum class Kind : qint8 { Text, Line, Frame, Picture, Barcode };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text; // the evaluated text; a barcode's data
    QString fontFamily;
    double fontSize = 9;
    bool bold = false, italic = false, wordWrap = false;
    int align = 0;
    int frameSides = 0;
    double lineWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;
    QImage image;         // pictures
    QString barcodeType;  // barcodes
    bool showText = true; // barcodes
};

struct PreparedPage {
    double width = 210, height = 297;
    QList<PageItem> items;
};

struct PreparedReport {
    QList<PreparedPage> pages;
    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }

    // The next text object at or after (page, item) whose text holds the needle
    // (case-blind); false when there is none. Found positions come back in page and item.
    bool find(const QString& needle, int& page, int& item) const;

    // Our own file of prepared pages ("保存"), read back by load().
    bool save(QIODevice& out) const;
    bool load(QIODevice& in);
};

// The data a report reads: datasets by the names the templates use (case-blind).
class ReportData {
public:
    void add(const QString& name, const Dataset* dataset);
    const Dataset* source(const QString& name) const;
    // Texts a caller hands its template by name ([RptRightStr]), case-blind.
    void setVariable(const QString& name, const QString& value);
    bool hasVariable(const QString& name) const;
    QString variable(const QString& name) const;
    QDateTime now = QDateTime::currentDateTime();

private:
    QHash<QString, const Dataset*> m_sources;
    QHash<QString, QString> m_variables;
};

// Lays the template out. An empty template gives a report without pages. A field that
// does not exist is printed as an error text in its place.
PreparedReport prepareReport(const ReportTemplate& tpl, const ReportData& data);

// Paints one page with its top left corner at the painter's origin, scaled to the given
// device pixels per millimetre.
void paintPage(QPainter& painter, const PreparedPage& page, double pixelsPerMm);

// A page as a picture at the given resolution, white background.
QImage renderPage(const PreparedPage& page, double dpi);

} // namespace korvane::report
