// Small conversions the windows share: an amount in capital numerals for receipts and
// vouchers, and "HH:mm" times of day.
#pragma once

#include "db/Money.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace korvane {

// The amount rounded to two decimals, every digit written as its capital numeral and the
// unit of its place, zeros included ("100.50" gives 壹佰零拾零元伍角零分). A negative
// amount is written as "负" and the words of its absolute value.
QString MoneyInWords(Money amount);

// The one reader of "HH:mm" times of day (settings, day start, shifts): blanks around are
// dropped and a one-digit hour gains its zero ("8:30" gives "08:30"). Nothing when the
// text is not a time of day: empty, "25:00", "06:60", "06-00", "6:0", seconds.
std::optional<QString> normalizeTimeOfDay(const QString& text);

// "HH:mm" as hours * 60 + minutes, read by normalizeTimeOfDay; blank text is 0. Raises
// std::invalid_argument when the text is not a time of day.
int TimeToMinutes(const QString& time);

// Minutes from start to end; an end earlier than the start is on the next day.
int MinutesBetween(const QString& start, const QString& end);

// Typed text as a LIKE pattern of itself, for "LIKE :p ESCAPE '!'": the text's own '!',
// '%' and '_' are taken literally.
QString LikeLiteral(const QString& text);
// The text found anywhere in a column: "%" + LikeLiteral(text) + "%".
QString LikeContaining(const QString& text);

// A null QString binds as SQL NULL; text columns that hold empty text take this instead.
inline QString EmptyIfNull(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}
inline QString EmptyIfNull(const QVariant& v)
{
    return EmptyIfNull(v.toString());
}

} // namespace korvane
