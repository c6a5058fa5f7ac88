/*
 * Turns names into search codes by walking their GBK bytes. GetPinyinCode converts the text with
 * toGbk and hands the bytes to GetPinyinCodeGbk, which takes single bytes directly, works out
 * numbers, full-width characters and Greek letters by rule, and looks up the other double-byte
 * characters in the reading table.
 */
#include "Pinyin.h"

#include "PinyinTable.h"

#include <QStringEncoder>

namespace korvane {

namespace {

// Row 0xA2: circled, bracketed and dotted numbers stand for their number.
QString pinyinNumberSign(unsigned trail)
{
    // Each run starts again at 1: trail 0xB3 lies in 0xB1-0xC4 and gives "3". A trail between
    // runs, such as 0xE3, gives the empty text.
    struct Run {
        unsigned first, last;
    };
    static constexpr Run runs[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8},
                                   {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    for (const Run& r : runs) {
        if (trail >= r.first && trail <= r.last)
            return QString::number(trail - r.first + 1);
    }
    return {};
}

// Row 0xA6: Greek capitals at 0xA1-0xB8, small letters at 0xC1-0xD8.
const char* pinyinGreekLetter(unsigned trail)
{
    static constexpr const char* letters[24] = {"a", "b", "g", "d", "e",  "z",  "e",  "th",
                                                "i", "k", "l", "m", "n",  "x",  "o",  "p",
                                                "r", "s", "t", "u", "ph", "kh", "ps", "o"};
    if (trail >= 0xA1 && trail <= 0xB8)
        return letters[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8)
        return letters[trail - 0xC1];
    return nullptr;
}

bool isAsciiLetterOrDigit(unsigned c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

QByteArray toGbk(const QString& text)
{
    QStringEncoder encoder("GB18030");
    const QByteArray gb = encoder.encode(text);
    if (encoder.hasError())
        return text.toLatin1();
    // GB18030 writes characters outside GBK as four bytes (second byte a digit); the
    // code page the names were typed in has no such code and shows "?".
    QByteArray out;
    out.reserve(gb.size());
    for (qsizetype i = 0; i < gb.size();) {
        const auto b = uchar(gb[i]);
        const auto next = i + 1 < gb.size() ? uchar(gb[i + 1]) : 0;
        // Tested before the two-byte case: a second byte of 0x30-0x39 marks a four-byte code,
        // while two-byte codes continue from 0x40. All four bytes become a single "?".
        if (b >= 0x81 && next >= 0x30 && next <= 0x39 && i + 3 < gb.size()) {
            out.append('?');
            i += 4;
        } else if (b >= 0x81 && next >= 0x40) {
            out.append(gb.mid(i, 2));
            i += 2;
        } else {
            // ASCII passes unchanged; a high byte without a usable second byte becomes "?".
            out.append(b >= 0x80 ? '?' : char(b));
            i += 1;
        }
    }
    return out;
}

QString GetPinyinCodeGbk(const QByteArray& gbk, int flags, int maxLength)
{
    if (flags < 0 || maxLength <= 0)
        return {};
    const bool whole = flags & PinyinWholeSyllables;
    const bool mark = flags & PinyinMarkUnknown;
    const bool keepAll = flags & PinyinKeepAll;
    QString out;
    const qsizetype n = gbk.size();
    // The length is tested before each character, so a whole syllable may run past maxLength; the
    // final left() trims it.
    for (qsizetype i = 0; i < n && out.size() < maxLength;) {
        const unsigned lead = uchar(gbk[i]);
        const unsigned trail = i + 1 < n ? uchar(gbk[i + 1]) : 0;
        // Only one byte is consumed here, so a trail below 0x40 is read again as a character of
        // its own.
        if (lead < 0x81 || trail < 0x40) {
            if (keepAll || isAsciiLetterOrDigit(lead))
                out.append(QChar(lead).toUpper());
            i += 1;
            continue;
        }
        i += 2;
        if (lead == 0xA2) {
            if (trail >= 0xA1)
                out.append(pinyinNumberSign(trail));
            else if (mark)
                out.append(u'?');
        } else if (lead == 0xA3) {
            // full-width ASCII keeps its case
            const unsigned c = trail - 0x80;
            // Full-width forms sit 0x80 above their ASCII codes: trail 0xC1 gives 0x41, "A".
            if (trail >= 0xA1 && (keepAll || isAsciiLetterOrDigit(c)))
                out.append(QChar(c));
        } else if (lead == 0xA6) {
            // Greek letters go in complete, so "PH" takes two places even when only initials are
            // wanted.
            if (const char* letter = pinyinGreekLetter(trail))
                out.append(QString::fromLatin1(letter).toUpper());
            else if (mark)
                out.append(u'?');
        } else {
            // The table is laid out row by row: lead 0x82 with trail 0x41 reads entry kTrailCount
            // + 1. A byte of 0xFF skips the lookup and counts as having no reading.
            const int entry =
                (lead == 0xFF || trail == 0xFF)
                    ? 0
                    : pinyin::kReadingIndex[(lead - 0x81) * pinyin::kTrailCount + (trail - 0x40)];
            if (entry == 0) {
                if (mark)
                    out.append(u'?');
            } else {
                const QString syllable = QString::fromLatin1(pinyin::kSyllables[entry]).toUpper();
                out.append(whole ? syllable : syllable.left(1));
            }
        }
    }
    return out.left(maxLength);
}

QString GetPinyinCode(const QString& name, int flags, int maxLength)
{
    if (flags < 0)
        return {};
    return GetPinyinCodeGbk(toGbk(name), flags, maxLength);
}

} // namespace korvane
