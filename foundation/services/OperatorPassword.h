// The one password check of operator rows, shared by every login and approval window.
#pragma once

#include <QString>
#include <QVariant>

namespace korvane {

class Db;
class Dataset;

// True when the typed text is the password of the dataset's current Sys_Account row. A
// hashed value is verified; a plain value left by an earlier installation that equals the
// typed text is replaced in the database by its hash at once. An empty password never
// matches, whatever is stored. Raises DbError when that update fails.
bool CheckOperatorPassword(Db& db, Dataset& row, const QString& typed);

// True when the current Sys_Account row has no password to check against: nothing stored,
// or the hash of an empty one written by an earlier release. Such an operator can neither
// log in nor approve until a password is set.
bool OperatorHasNoPassword(const Dataset& row);

// What a login or an approval shows an operator who has no password.
QString OperatorNoPasswordMessage();

// Stores the hash of `plain` as the password of the operator row `opLsh`. Raises DbError.
void WriteOperatorPassword(Db& db, const QVariant& opLsh, const QString& plain);

} // namespace korvane
