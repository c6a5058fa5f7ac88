// Operators (Sys_Account) and their numbered rights (Sys_popedom) as the rights window
// edits them.
#pragma once

#include "db/Dataset.h"

#include <QSet>

namespace korvane::config {

class PopedomLogic {
public:
    explicit PopedomLogic(Db& db);

    // Codes of the back-office functions that are switched off (Sys_BuziType 'y', stopped).
    QStringList stoppedFunctions();

    Dataset qryAccount;

    // Every operator, by staff number.
    void open();
    void close() { qryAccount.close(); }

    // Module ids held by the operator, of every edition code.
    QSet<int> rightsOf(const QString& opLsh);
    // Replaces the operator's "Bam" rows by one row per id, ascending, in one transaction;
    // rows of other edition codes stay. Raises DbError, nothing changed then.
    void saveRights(const QString& opLsh, const QSet<int>& ids);

    // Appends an operator row: a fresh key, the branch of the logged-in operator, active,
    // every approval flag 'n', lowest rate 1.
    void appendOperator(const QString& hotelId);

    enum class SaveResult { Saved, NoStaffNo, NoName, NoPassword, Duplicate };
    // Checks, puts the rate back to 1 without discount authority, hashes a typed
    // password (an empty box keeps the stored one; an operator with none stored must be
    // given one, blanks alone are none) and posts. A failed post other than a
    // duplicate staff number raises DbError; the row stays in edit either way.
    SaveResult saveOperator(const QString& typedPassword);

    // Deletes the current operator with its rights of every edition code, in one
    // transaction.
    void deleteOperator();

private:
    Db& m_db;
};

} // namespace korvane::config
