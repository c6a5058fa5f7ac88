#include "Money.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace korvane {

namespace {

constexpr __int128 MaxUnits = std::numeric_limits<std::int64_t>::max();

std::int64_t roundDiv(__int128 num, __int128 den)
{
    if (den == 0)
        throw std::domain_error("money divided by zero");
    bool negative = (num < 0) != (den < 0);
    if (num < 0)
        num = -num;
    if (den < 0)
        den = -den;
    __int128 q = (num + den / 2) / den;
    return std::int64_t(negative ? -q : q);
}

// Chinese input methods often type full-width forms; they are the same digits and signs.
// Every other script's digits are refused rather than read by their code points.
QString asciiAmount(const QString& text)
{
    QString t = text.trimmed();
    for (QChar& c : t) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0xFF0E)
            c = u'.';
        else if (u == 0xFF0D)
            c = u'-';
        else if (u == 0xFF0B)
            c = u'+';
    }
    return t;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

Money Money::fromDouble(double value)
{
    const double units = value * Scale;
    if (!std::isfinite(units) || std::fabs(units) >= 9.2e18)
        return {};
    return fromUnits(std::llround(units));
}

QString Money::asciiForm(const QString& text)
{
    return asciiAmount(text);
}

Money Money::fromString(const QString& text, bool* ok)
{
    const QString t = asciiAmount(text);
    if (ok)
        *ok = false;
    if (t.isEmpty())
        return {};
    bool negative = false;
    int i = 0;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        i = 1;
    }
    __int128 whole = 0;
    int digits = 0;
    for (; i < t.size() && isAsciiDigit(t[i]); ++i, ++digits) {
        whole = whole * 10 + (t[i].unicode() - '0');
        if (whole * Scale > MaxUnits)
            return {}; // beyond what an amount can hold: not a number, never a wrapped one
    }
    __int128 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && isAsciiDigit(t[i]); ++i, ++digits) {
            int d = t[i].unicode() - '0';
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = d >= 5;
                ++fracDigits;
            }
        }
    }
    // Exponent forms come from drivers that hand back doubles as text.
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        bool dok = false;
        const double d = t.toDouble(&dok);
        dok = dok && std::isfinite(d) && std::fabs(d * Scale) < 9.2e18;
        if (ok)
            *ok = dok;
        return dok ? fromDouble(d) : Money();
    }
    if (i != t.size() || digits == 0)
        return {};
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    const __int128 units = whole * Scale + frac + (roundUp ? 1 : 0);
    if (units > MaxUnits)
        return {};
    if (ok)
        *ok = true;
    return fromUnits(std::int64_t(negative ? -units : units));
}

Money Money::fromVariant(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default:
        return fromString(value.toString());
    }
}

Money Money::roundedTo(int decimals) const
{
    if (decimals >= 4)
        return *this;
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return fromUnits(roundDiv(m_units, step) * step);
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t units = roundedTo(decimals).m_units;
    const bool negative = units < 0;
    const std::uint64_t abs = negative ? std::uint64_t(0) - std::uint64_t(units)
                                       : std::uint64_t(units);
    // Written back to front into one buffer: every amount a settlement writes is formatted.
    char16_t text[32];
    int at = 32;
    if (decimals > 0) {
        std::uint64_t fraction = abs % std::uint64_t(Scale);
        char16_t digits[4];
        for (int i = 3; i >= 0; --i, fraction /= 10)
            digits[i] = char16_t(u'0' + fraction % 10);
        at -= decimals;
        std::copy(digits, digits + decimals, text + at);
        text[--at] = u'.';
    }
    std::uint64_t whole = abs / std::uint64_t(Scale);
    do
        text[--at] = char16_t(u'0' + whole % 10);
    while ((whole /= 10) != 0);
    if (negative)
        text[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(text + at), 32 - at);
}

Money Money::times(Money factor) const
{
    return fromUnits(roundDiv(__int128(m_units) * factor.m_units, Scale));
}

Money Money::dividedBy(Money divisor) const
{
    return fromUnits(roundDiv(__int128(m_units) * Scale, divisor.m_units));
}

} // namespace korvane
