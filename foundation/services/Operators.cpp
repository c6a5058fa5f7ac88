/*
 * Creates an operator in up to two statements, first the account row and then its rights, tied
 * together by one generated key. No transaction is opened here, so a caller that needs both or
 * neither has to hold one.
 */
#include "Operators.h"

#include "Guid.h"
#include "PasswordHash.h"
#include "db/Db.h"

#include <QStringList>

namespace korvane {

QString createOperator(Db& db, const NewOperator& op)
{
    const QString key = NewGuidKey();
    db.exec(QStringLiteral("INSERT INTO Sys_Account (OpLsh, EmployeSN, EmployeName, AuditKaHao, "
                           "Password, isStop, HotelID) VALUES (:k, :sn, :n, :card, :pw, 'n', :h)"),
            {{QStringLiteral("k"), key},
             {QStringLiteral("sn"), op.staffNo},
             {QStringLiteral("n"), op.name},
             {QStringLiteral("card"), op.cardNo},
             {QStringLiteral("pw"), passwords::hash(op.password)},
             {QStringLiteral("h"), op.hotelId}});
    // One statement for every right: the first operator holds them all.
    QStringList rows;
    Params p{{QStringLiteral("k"), key}};
    // Rights {7, 9} give (:p0, :k, 'Bam', :m0) and (:p1, :k, 'Bam', :m1); the operator key :k is
    // bound once for all rows.
    for (int id : op.rights) {
        const QString n = QString::number(rows.size());
        rows << QStringLiteral("(:p%1, :k, 'Bam', :m%1)").arg(n);
        p.insert(u'p' + n, NewGuidKey());
        p.insert(u'm' + n, id);
    }
    // With no rights the VALUES list would be empty and the statement invalid.
    if (!rows.isEmpty())
        db.exec(QStringLiteral(
                    "INSERT INTO Sys_popedom (PopedomSN, OpLsh, MokuanID, ModuleID) VALUES ") +
                    rows.join(QStringLiteral(", ")),
                p);
    return key;
}

} // namespace korvane
