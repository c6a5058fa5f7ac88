// Barcodes for report objects, encoded by libzint and painted as vector bars so they
// stay sharp on paper and in PDF.
#pragma once

#include <QRectF>
#include <QString>

class QPainter;
class QFont;

namespace korvane::report {

// Whether the type names a symbology we offer: code128, ean13, ean8, code39, qrcode,
// upca, itf14.
bool isBarcodeType(const QString& type);

// Paints the data as a barcode filling the rectangle (device units of the painter), with
// the data as text beneath it when showText is set. Returns false with *error set when
// the data cannot be encoded in that symbology; nothing is painted then.
bool paintBarcode(QPainter& painter, const QRectF& rect, const QString& type, const QString& data,
                  bool showText, const QFont& font, QString* error = nullptr);

} // namespace korvane::report
