#include "Money.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace korvane {

namespace {

constexpr __int128 MaxUnits = Money::MaxUnits;

__int128 roundDiv(__int128 num, __int128 den)
{
    if (den == 0)
        throw std::domain_error("money divided by zero");
    bool negative = (num < 0) != (den < 0);
    if (num < 0)
        num = -num;
    if (den < 0)
        den = -den;
    __int128 q = (num + den / 2) / den;
    return negative ? -q : q;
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

// Parses the plain decimal form; false when the text is none. *beyond tells a number
// that no amount holds.
bool parsePlain(const QString& t, __int128& result, bool& beyond)
{
    beyond = false;
    if (t.isEmpty())
        return false;
    bool negative = false;
    int i = 0;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        i = 1;
    }
    __int128 whole = 0;
    int digits = 0;
    for (; i < t.size() && isAsciiDigit(t[i]); ++i, ++digits) {
        // Digits beyond the range still belong to a number: read on to tell it from text.
        if (!beyond)
            whole = whole * 10 + (t[i].unicode() - '0');
        if (whole * Money::Scale > MaxUnits)
            beyond = true;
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
    if (i != t.size() || digits == 0)
        return false;
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    const __int128 units = whole * Money::Scale + frac + (roundUp ? 1 : 0);
    if (units > MaxUnits)
        beyond = true;
    result = negative ? -units : units;
    return true;
}

// SQLite keeps fifteen significant digits of a NUMERIC value: an amount just under the
// range reads back as exactly 10^14, which is that amount, not one beyond.
std::optional<std::int64_t> unitsOfDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (std::fabs(value) == 1e14)
        return value < 0 ? -Money::MaxUnits : Money::MaxUnits;
    const double units = std::round(value * Money::Scale);
    if (std::fabs(units) >= 1e18)
        return std::nullopt;
    return std::llround(units);
}

bool isExponentForm(const QString& t)
{
    return t.contains(u'e') || t.contains(u'E');
}

} // namespace

MoneyOutOfRange::MoneyOutOfRange() : DbError(text()) {}

QString MoneyOutOfRange::text()
{
    return QStringLiteral("数额超出范围,金额和数量的绝对值须小于100000000000000!");
}

void Money::raiseOutOfRange()
{
    throw MoneyOutOfRange();
}

Money Money::fromWide(__int128 units)
{
    if (units > MaxUnits || units < -MaxUnits)
        raiseOutOfRange();
    return fromUnits(std::int64_t(units));
}

Money Money::fromDouble(double value)
{
    const std::optional<std::int64_t> units = unitsOfDouble(value);
    if (!units)
        raiseOutOfRange();
    return fromUnits(*units);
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
    // Exponent forms come from drivers that hand back doubles as text.
    if (isExponentForm(t)) {
        bool dok = false;
        const double d = t.toDouble(&dok);
        if (!dok || !unitsOfDouble(d))
            return {};
        if (ok)
            *ok = true;
        return fromDouble(d);
    }
    __int128 units = 0;
    bool beyond = false;
    if (!parsePlain(t, units, beyond) || beyond)
        return {}; // beyond what an amount can hold: not a number, never a wrapped one
    if (ok)
        *ok = true;
    return fromUnits(std::int64_t(units));
}

bool Money::isBeyondRange(const QString& text)
{
    const QString t = asciiAmount(text);
    if (isExponentForm(t)) {
        bool dok = false;
        const double d = t.toDouble(&dok);
        return dok && !unitsOfDouble(d);
    }
    __int128 units = 0;
    bool beyond = false;
    return parsePlain(t, units, beyond) && beyond;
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
    case QMetaType::ULongLong: {
        // SQLite hands the largest amounts back as the whole number 10^14 (see unitsOfDouble).
        const qlonglong whole = value.toLongLong();
        if (whole == 100000000000000LL || whole == -100000000000000LL)
            return fromDouble(double(whole));
        return fromInt(whole);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default: {
        // A number no amount holds is refused, never read as zero.
        const QString text = value.toString();
        if (isBeyondRange(text))
            raiseOutOfRange();
        return fromString(text);
    }
    }
}

Money Money::roundedTo(int decimals) const
{
    if (decimals >= 4)
        return *this;
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return fromWide(roundDiv(m_units, step) * step);
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    // Rounded apart from roundedTo: the largest amount shown with fewer decimals is one
    // beyond the range, still a text.
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    const __int128 units = roundDiv(m_units, step) * step;
    const bool negative = units < 0;
    const std::uint64_t abs = std::uint64_t(negative ? -units : units);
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
    return fromWide(roundDiv(__int128(m_units) * factor.m_units, Scale));
}

Money Money::dividedBy(Money divisor) const
{
    return fromWide(roundDiv(__int128(m_units) * Scale, divisor.m_units));
}

QString MoneyRangeRefusal(const QString& typed, Money factor, Money addend)
{
    if (Money::isBeyondRange(typed))
        return MoneyOutOfRange::text();
    bool ok = false;
    const Money value = Money::fromString(typed, &ok);
    return ok ? MoneyRangeRefusal(value, factor, addend) : QString();
}

QString MoneyRangeRefusal(Money value, Money factor, Money addend)
{
    try {
        (void)(value.times(factor) + addend);
    } catch (const MoneyOutOfRange&) {
        return MoneyOutOfRange::text();
    }
    return {};
}

} // namespace korvane
