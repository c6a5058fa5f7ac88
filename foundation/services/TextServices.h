// Small conversions the windows share: an amount in capital numerals for receipts and
// vouchers, and "HH:mm" times as minutes.
#pragma once

#include "db/Money.h"

#include <QString>

namespace korvane {

// The amount rounded to two decimals, every digit written as its capital numeral and the
// unit of its place, zeros included ("100.50" gives 壹佰零拾零元伍角零分). A negative
// amount is written as "负" and the words of its absolute value.
QString MoneyInWords(Money amount);

// "HH:mm" as hours * 60 + minutes, taken from the first and the last two characters;
// blank text is 0. Raises std::invalid_argument when those characters are not digits.
int TimeToMinutes(const QString& time);

// Minutes from start to end; an end earlier than the start (by text) is on the next day.
int MinutesBetween(const QString& start, const QString& end);

} // namespace korvane
