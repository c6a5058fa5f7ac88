#include "OperatorPassword.h"

#include "PasswordHash.h"
#include "db/Dataset.h"

namespace korvane {

bool CheckOperatorPassword(Db& db, Dataset& row, const QString& typed)
{
    const QString stored = row.text(QStringLiteral("Password"));
    if (passwords::isHashed(stored))
        return passwords::verifyHash(stored, typed);
    if (stored != typed)
        return false;
    db.exec(QStringLiteral("UPDATE Sys_Account SET Password = :Password WHERE OpLsh = :OpLsh"),
            {{QStringLiteral("Password"), passwords::hash(typed)},
             {QStringLiteral("OpLsh"), row.value(QStringLiteral("OpLsh"))}});
    return true;
}

} // namespace korvane
