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
    WriteOperatorPassword(db, row.value(QStringLiteral("OpLsh")), typed);
    return true;
}

void WriteOperatorPassword(Db& db, const QVariant& opLsh, const QString& plain)
{
    db.exec(QStringLiteral("UPDATE Sys_Account SET Password = :Password WHERE OpLsh = :OpLsh"),
            {{QStringLiteral("Password"), passwords::hash(plain)}, {QStringLiteral("OpLsh"), opLsh}});
}

} // namespace korvane
