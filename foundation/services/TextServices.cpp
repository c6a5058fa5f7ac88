#include "TextServices.h"

#include <stdexcept>

namespace korvane {

namespace {

const char16_t* const kNumerals[] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                     u"伍", u"陆", u"柒", u"捌", u"玖"};
// Index = place left of the point (1 = yuan). Places 4, 8, 12 are "千" and 10 is "十":
// that is how the printed vouchers have always read, so it is kept.
const char16_t* const kIntegerUnits[] = {u"",   u"元", u"拾", u"佰", u"千", u"万", u"拾",
                                         u"佰", u"千", u"亿", u"十", u"佰", u"千"};
constexpr int kLastNamedPlace = 12;

int twoDigits(const QString& part)
{
    bool ok = !part.isEmpty();
    for (QChar c : part)
        ok = ok && c.isDigit();
    if (!ok)
        throw std::invalid_argument("not a time of day: " + part.toStdString());
    return part.toInt();
}

} // namespace

QString MoneyInWords(Money amount)
{
    QString digits = amount.toString(2);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(u'.');
    QString words;
    QString unit;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c == u'.')
            continue;
        if (i > point) {
            unit = i - point == 1 ? QStringLiteral("角") : QStringLiteral("分");
        } else if (point - i <= kLastNamedPlace) {
            unit = QString::fromUtf16(kIntegerUnits[point - i]);
        } // further left the unit of the previous digit carries on
        words.prepend(QString::fromUtf16(kNumerals[c.digitValue()]) + unit);
    }
    return negative ? QStringLiteral("负") + words : words;
}

int TimeToMinutes(const QString& time)
{
    const QString text = time.trimmed();
    if (text.isEmpty())
        return 0;
    return twoDigits(text.left(2)) * 60 + twoDigits(text.right(2));
}

int MinutesBetween(const QString& start, const QString& end)
{
    const int span = TimeToMinutes(end) - TimeToMinutes(start);
    return start > end ? span + 1440 : span;
}

} // namespace korvane
