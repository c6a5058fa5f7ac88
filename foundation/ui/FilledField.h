// A box the program fills for the user (the rest due, a default quantity, a proposed
// amount): what the user types replaces the value, so the value is selected whenever the
// box takes the focus, until the user edits it.
#pragma once

#include <QString>

class QLineEdit;

namespace korvane {

// Puts the proposed text into the box and selects it, now when the box has the focus and
// whenever it takes the focus again, until the user edits the text.
void fillForTyping(QLineEdit* box, const QString& text);

// Whether the box still holds what the program proposed.
bool holdsFilledText(const QLineEdit* box);

// A box whose whole text is typed over every time it takes the focus (by a key, by the
// program or by a touch), whoever filled it.
void selectOnFocus(QLineEdit* box);

} // namespace korvane
