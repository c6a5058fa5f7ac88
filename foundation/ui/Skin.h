// Window skins are Qt style sheets kept in SkinEngine/ beside the program. A skin file is
// either plain UTF-8 QSS or a zlib stream of it (RFC 1950, as zlib's compress() or
// Python's zlib.compress() write it, no length prefix); the two are told apart by the
// zlib header's check bits, which no style sheet starts with.
#pragma once

#include <QString>

class QByteArray;
class QWidget;

namespace korvane {

// The style sheet held in the bytes of a skin file; false when a zlib stream is broken
// or the text is not UTF-8.
bool decodeSkin(const QByteArray& bytes, QString* styleSheet);

// Applies the skin file to the window; an empty path gives the plain frame back. A file
// that is missing or unreadable also leaves the window plain, and returns false.
bool applySkin(QWidget* window, const QString& path);

// The operator's skin by name from the program's SkinEngine/ folder; an empty name
// means no skin.
bool applyNamedSkin(QWidget* window, const QString& programDir, const QString& name);

} // namespace korvane
