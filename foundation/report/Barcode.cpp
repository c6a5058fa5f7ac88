/*
 * Paints a barcode by letting zint encode the data into vector rectangles and scaling these into
 * the target rectangle. The type name picks the symbology first; an unknown name or a failed
 * encoding returns false with a message if the caller passed a place for it. Linear codes fill the
 * width and may carry the data as text below, while QR codes stay square and never show text.
 */
#include "Barcode.h"

#include <QFont>
#include <QHash>
#include <QPainter>

#include <memory>
#include <zint.h>

namespace korvane::report {

namespace {

int symbologyOf(const QString& type)
{
    static const QHash<QString, int> types{
        {QStringLiteral("code128"), BARCODE_CODE128}, {QStringLiteral("ean13"), BARCODE_EANX},
        {QStringLiteral("ean8"), BARCODE_EANX},       {QStringLiteral("code39"), BARCODE_CODE39},
        {QStringLiteral("qrcode"), BARCODE_QRCODE},   {QStringLiteral("upca"), BARCODE_UPCA},
        {QStringLiteral("itf14"), BARCODE_ITF14}};
    // Zero marks an unknown type; both callers test for it.
    return types.value(type.toLower(), 0);
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

bool isBarcodeType(const QString& type)
{
    return symbologyOf(type) != 0;
}

bool paintBarcode(QPainter& painter, const QRectF& rect, const QString& type, const QString& data,
                  bool showText, const QFont& font, QString* error)
{
    const int symbology = symbologyOf(type);
    if (symbology == 0) {
        if (error)
            *error = QStringLiteral("未知的条码类型 %1").arg(type);
        return false;
    }
    // Nothing to encode counts as success: the area stays blank and no error is set.
    if (data.isEmpty())
        return true;
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    symbol->symbology = symbology;
    symbol->show_hrt = 0; // the text is ours, in the report's font
    symbol->input_mode = UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
        0);
    // Return codes below ZINT_ERROR are warnings, and the symbol is still painted.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        if (error)
            *error = QString::fromUtf8(symbol->errtxt);
        return false;
    }
    const zint_vector* v = symbol->vector;
    QRectF bars = rect;
    QFontMetricsF fm(font, painter.device());
    const bool twoD = symbology == BARCODE_QRCODE;
    // The text takes one line height, but the bars keep at least 30 percent: of 100 with a line of
    // 20 they get 80, of 20 with a line of 18 they get 6.
    if (showText && !twoD)
        bars.setHeight(std::max(rect.height() * 0.3, rect.height() - fm.height()));
    double sx = bars.width() / v->width, sy = bars.height() / v->height;
    double ox = bars.left(), oy = bars.top();
    if (twoD) { // square modules, centred
        // A 50 by 50 symbol in a 200 by 100 area is scaled by 2 and moved right by 50.
        sx = sy = std::min(sx, sy);
        ox += (bars.width() - v->width * sx) / 2;
        oy += (bars.height() - v->height * sy) / 2;
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        painter.drawRect(QRectF(ox + r->x * sx, oy + r->y * sy, r->width * sx, r->height * sy));
    painter.restore();
    if (showText && !twoD) {
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(rect.left(), bars.bottom(), rect.width(), rect.bottom() - bars.bottom()),
            Qt::AlignHCenter | Qt::AlignTop, data);
        painter.restore();
    }
    return true;
}

} // namespace korvane::report
