// The cash journal's lines by date and document type, without the window.
// Window: BookOfAccount.h.
#pragma once

#include "db/Dataset.h"

#include <QDate>

namespace korvane::finance {

// Lines from `from` to `to` (none when the start is after the end), of one document type
// when `typeId` is given, in date order.
void OpenJournal(Dataset& lines, const QDate& from, const QDate& to, const QString& typeId = {});

struct TypeNode {
    QString id, name;
};
// The document types for a list's tree, in their order; `writtenHere` leaves out the
// types that other windows write.
QList<TypeNode> InOutTypeNodes(Db& db, bool writtenHere);

} // namespace korvane::finance
