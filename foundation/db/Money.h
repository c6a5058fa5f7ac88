// Exact money: a count of ten-thousandths of a yuan. Every amount read from the
// database is rounded to four decimals on the way in, so SQLite's floating storage
// never leaks into totals. An amount holds what a NUMERIC(18,4) column stores, no more:
// whatever would leave that range (a value, a product, a sum) raises MoneyOutOfRange
// rather than wrap into a wrong number.
#pragma once

#include "DbError.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

namespace korvane {

// The operator's message for an amount or quantity beyond what the books can store. It
// travels as a DbError, so a window's guard shows it and a transaction it leaves rolls
// back.
class MoneyOutOfRange : public DbError {
public:
    MoneyOutOfRange();
    static QString text();
};

class Money {
public:
    static constexpr std::int64_t Scale = 10000;
    // |amount| < 10^14 with four decimals: NUMERIC(18,4).
    static constexpr std::int64_t MaxUnits = 999999999999999999LL;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units)
    {
        if (units > MaxUnits || units < -MaxUnits)
            raiseOutOfRange();
        Money m;
        m.m_units = units;
        return m;
    }
    // Raises MoneyOutOfRange beyond the range, and for what is not a number at all.
    static Money fromDouble(double value);
    static Money fromInt(std::int64_t yuan) { return fromWide(__int128(yuan) * Scale); }
    // Parses "12", "-3.5", "0.0001"; more than four decimals are rounded half away from zero.
    // Returns false in *ok (when given) and zero for text that is not a number or is beyond
    // the range of an amount (see isBeyondRange).
    static Money fromString(const QString& text, bool* ok = nullptr);
    // The text is a number, but one no amount can hold.
    static bool isBeyondRange(const QString& text);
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

    // Two amounts in range never overflow the 64 bits between them; fromUnits checks the sum.
    constexpr Money operator-() const { return fromUnits(-m_units); }
    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    Money operator*(std::int64_t n) const { return fromWide(__int128(m_units) * n); }
    // Multiplies by a quantity or rate given with up to four decimals, rounding the result
    // to four decimals.
    Money times(Money factor) const;
    // Divides by a count or rate, rounding half away from zero; dividing by zero raises
    // std::domain_error, since no caller may take a made-up zero for a result.
    Money dividedBy(Money divisor) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    [[noreturn]] static void raiseOutOfRange();
    static Money fromWide(__int128 units);

    std::int64_t m_units = 0;
};

// The check of a box whose typed value leads to typed × factor + addend (a quantity
// times its price, a top-up added to the balance): MoneyOutOfRange::text() when the
// typed number or the result leaves what an amount holds, else empty (also for text
// that is no number: the box's own check answers that).
QString MoneyRangeRefusal(const QString& typed, Money factor = Money::fromInt(1),
                          Money addend = Money());
QString MoneyRangeRefusal(Money value, Money factor = Money::fromInt(1), Money addend = Money());

} // namespace korvane

Q_DECLARE_METATYPE(korvane::Money)
