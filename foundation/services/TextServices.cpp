/*
 * Turns typed text, amounts and times of day into the forms the windows need. The time functions
 * build on one another: MinutesBetween calls TimeToMinutes, which reads through
 * normalizeTimeOfDay, so one pattern decides what counts as a time. Nothing is kept between calls
 * but constant tables and that compiled pattern.
 */
#include "TextServices.h"

#include <QRegularExpression>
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

} // namespace

QString LikeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The escape character is escaped as well, or a typed "!" would swallow the character
        // after it: "5%!" becomes "5!%!!".
        if (c == u'!' || c == u'%' || c == u'_')
            out += u'!';
        out += c;
    }
    return out;
}

QString LikeContaining(const QString& text)
{
    return u'%' + LikeLiteral(text) + u'%';
}

QString MoneyInWords(Money amount)
{
    QString digits = amount.toString(2);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(u'.');
    QString words;
    QString unit;
    // Runs from the last digit to the first, so each word is put in front. For "12.05" the point
    // is at 2: 5 takes 分, 0 takes 角, 2 (place 1) takes 元 and 1 (place 2) takes 拾, giving 壹拾贰元零角伍分.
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

std::optional<QString> normalizeTimeOfDay(const QString& text)
{
    // ASCII digits only: QChar::isDigit would let full-width digits through.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

int TimeToMinutes(const QString& time)
{
    // Blank must be caught first, since normalizeTimeOfDay gives nothing for it and the call would
    // throw.
    if (time.trimmed().isEmpty())
        return 0;
    const auto normalized = normalizeTimeOfDay(time);
    if (!normalized)
        throw std::invalid_argument("not a time of day: " + time.toStdString());
    return normalized->left(2).toInt() * 60 + normalized->right(2).toInt();
}

int MinutesBetween(const QString& start, const QString& end)
{
    // From 22:00 to 06:00 is 360 - 1320 = -960, and a day of 1440 minutes makes it 480. Equal
    // times give 0, not a full day.
    const int span = TimeToMinutes(end) - TimeToMinutes(start);
    return span < 0 ? span + 1440 : span;
}

} // namespace korvane
