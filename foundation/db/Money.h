// Exact money: a count of ten-thousandths of a yuan. Every amount read from the
// database is rounded to four decimals on the way in, so SQLite's floating storage
// never leaks into totals.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

namespace korvane {

class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    static Money fromDouble(double value);
    static Money fromInt(std::int64_t yuan) { return fromUnits(yuan * Scale); }
    // Parses "12", "-3.5", "0.0001"; more than four decimals are rounded half away from zero.
    // Returns false in *ok (when given) and zero for text that is not a number or is beyond
    // the range of an amount.
    static Money fromString(const QString& text, bool* ok = nullptr);
    // The typed text trimmed, with an input method's full-width digits, point and signs as
    // the ASCII ones fromString reads, for a check of the text's own form.
    static QString asciiForm(const QString& text);
    // Null or empty reads as zero, like a blank amount field.
    static Money fromVariant(const QVariant& value);

    constexpr std::int64_t units() const { return m_units; }
    // Fixed decimals, no thousands separator ("1234.50" with decimals 2); rounds half away
    // from zero.
    QString toString(int decimals = 2) const;
    // Value for a bound SQL parameter: exact decimal text with four decimals.
    QVariant toSqlValue() const { return toString(4); }

    Money roundedTo(int decimals) const;
    bool isZero() const { return m_units == 0; }

    constexpr Money operator-() const { return fromUnits(-m_units); }
    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money& operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money& operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    constexpr Money operator*(std::int64_t n) const { return fromUnits(m_units * n); }
    // Multiplies by a quantity or rate given with up to four decimals, rounding the result
    // to four decimals.
    Money times(Money factor) const;
    // Divides by a count or rate, rounding half away from zero; dividing by zero raises
    // std::domain_error, since no caller may take a made-up zero for a result.
    Money dividedBy(Money divisor) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t m_units = 0;
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::Money)
