// A fixed list of stored codes and the captions shown for them, in the order a control
// lists them: combos and radio groups bound to a field, and pick-list grid columns.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace korvane {

using CodeItem = QPair<QString, QString>; // {caption, code}
using CodeItems = QList<CodeItem>;

// The caption of the code; the code itself when the list does not hold it.
QString captionOfCode(const CodeItems& items, const QString& code);
// The code of a caption or of a code in the list; null when neither.
QString codeOfText(const CodeItems& items, const QString& text);

} // namespace korvane
