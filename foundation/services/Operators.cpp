#include "Operators.h"

#include "Guid.h"
#include "PasswordHash.h"
#include "db/Db.h"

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
    for (int id : op.rights) {
        db.exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, MokuanID, ModuleID) "
                               "VALUES (:p, :k, 'Bam', :m)"),
                {{QStringLiteral("p"), NewGuidKey()},
                 {QStringLiteral("k"), key},
                 {QStringLiteral("m"), id}});
    }
    return key;
}

} // namespace korvane
