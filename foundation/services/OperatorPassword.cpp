/*
 * Checks typed passwords against an operator row and turns a plain stored value into a hash on its
 * first match. The value is read from the dataset, but the write goes to Sys_Account by OpLsh; the
 * dataset is not refreshed here.
 */
#include "OperatorPassword.h"

#include "PasswordHash.h"
#include "db/Dataset.h"

namespace korvane {

bool CheckOperatorPassword(Db& db, Dataset& row, const QString& typed)
{
    if (typed.isEmpty())
        return false;
    const QString stored = row.text(QStringLiteral("Password"));
    if (passwords::isHashed(stored))
        return passwords::verifyHash(stored, typed);
    if (stored != typed)
        return false;
    WriteOperatorPassword(db, row.value(QStringLiteral("OpLsh")), typed);
    return true;
}

bool OperatorHasNoPassword(const Dataset& row)
{
    const QString stored = row.text(QStringLiteral("Password"));
    if (stored.isEmpty())
        return true;
    // The hash of an empty password is not empty text itself, so only verifying it against an
    // empty string reveals it.
    return passwords::isHashed(stored) && passwords::verifyHash(stored, QString());
}

QString OperatorNoPasswordMessage()
{
    return QStringLiteral("该操作员还没有设置密码,请先由管理员设置密码!");
}

void WriteOperatorPassword(Db& db, const QVariant& opLsh, const QString& plain)
{
    db.exec(QStringLiteral("UPDATE Sys_Account SET Password = :Password WHERE OpLsh = :OpLsh"),
            {{QStringLiteral("Password"), passwords::hash(plain)}, {QStringLiteral("OpLsh"), opLsh}});
}

} // namespace korvane
