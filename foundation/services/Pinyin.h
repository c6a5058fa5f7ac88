// Letter codes of Chinese names (the Pinyinma the desks search by): pinyin initials or
// whole syllables of the name's characters, with its letters and digits kept.
#pragma once

#include <QByteArray>
#include <QString>

namespace korvane {

enum PinyinFlag {
    // whole syllables instead of initials
    PinyinWholeSyllables = 1,
    // "?" for each double-byte character without a reading
    PinyinMarkUnknown = 2,
    // keep every single-byte character, not only letters and digits
    PinyinKeepAll = 4,
};

// The name is converted to GBK first (a character GBK lacks becomes "?", as the system's
// code page writes it). Negative flags give the empty text; the result is cut to
// maxLength characters.
QString GetPinyinCode(const QString& name, int flags, int maxLength);
// The same over GBK bytes.
QString GetPinyinCodeGbk(const QByteArray& gbk, int flags, int maxLength);

// GBK bytes of a text, with "?" for each character GBK has no double-byte code for.
QByteArray toGbk(const QString& text);

} // namespace korvane
