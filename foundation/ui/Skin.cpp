/*
 * Turns a skin file into a window's style sheet. A name becomes a path, the file's bytes are
 * inflated if they look like zlib, and the result must decode as UTF-8. Failure at any step ends
 * in an empty style sheet and a false result, so a bad skin does not stop a window from opening.
 */
#include "Skin.h"

#include "app/MachineName.h"

#include <QFile>
#include <QStringDecoder>
#include <QWidget>
#include <zlib.h>

namespace korvane {

namespace {

// For example 78 9C passes: the low nibble is 8, the high nibble 7, bit 0x20 of 9C is clear, and
// 120 * 256 + 156 = 30876 = 31 * 996.
bool looksLikeZlib(const QByteArray& b)
{
    if (b.size() < 2)
        return false;
    const auto cmf = static_cast<unsigned char>(b[0]);
    const auto flg = static_cast<unsigned char>(b[1]);
    // Deflate, window of at most 32 KiB, no preset dictionary, header check bits right.
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && !(flg & 0x20) && (cmf * 256 + flg) % 31 == 0;
}

// Succeeds only when the stream's end is reached. A truncated stream runs out of input, inflate
// then returns Z_BUF_ERROR, and the loop ends with a false result; out may already hold part of
// the text.
bool inflateSkin(const QByteArray& in, QByteArray* out)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = static_cast<uInt>(in.size());
    char buf[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out->append(buf, int(sizeof buf - zs.avail_out));
    } while (rc != Z_STREAM_END);
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

bool utf8Text(const QByteArray& bytes, QString* text)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

bool decodeSkin(const QByteArray& bytes, QString* styleSheet)
{
    if (looksLikeZlib(bytes)) {
        QByteArray plain;
        if (inflateSkin(bytes, &plain))
            return utf8Text(plain, styleSheet);
        // A style sheet may by chance begin with two bytes that pass the header check.
    }
    return utf8Text(bytes, styleSheet);
}

bool applySkin(QWidget* window, const QString& path)
{
    QString sheet;
    bool ok = true;
    if (!path.isEmpty()) {
        QFile f(path);
        ok = f.open(QIODevice::ReadOnly) && decodeSkin(f.readAll(), &sheet);
        if (!ok) {
            qWarning("skin %s could not be read", qPrintable(path));
            // A failed decode may have left partial text in sheet, which must not reach the
            // window.
            sheet.clear();
        }
    }
    window->setStyleSheet(sheet);
    return ok;
}

bool applyNamedSkin(QWidget* window, const QString& programDir, const QString& name)
{
    const QString file = name.trimmed();
    return applySkin(window, file.isEmpty() ? QString() : SkinFilePath(programDir, file));
}

} // namespace korvane
