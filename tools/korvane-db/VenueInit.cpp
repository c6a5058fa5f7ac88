#include "VenueInit.h"

#include "backoffice/config/RightCatalog.h"
#include "db/SchemaRunner.h"
#include "services/Guid.h"
#include "services/PasswordHash.h"

namespace korvane::dbtool {

QString rootHotelId()
{
    return QStringLiteral("001");
}

void initVenue(Db& branch, Db& headOffice, const VenueInitOptions& options)
{
    SchemaRunner::create(branch, DatabaseKind::Branch);
    SchemaRunner::create(headOffice, DatabaseKind::HeadOffice);
    if (!options.withOperator)
        return;

    Db::Transaction tx(branch);
    branch.exec(QStringLiteral("UPDATE Sys_System SET HotelName = :n, HotelID = :id"),
                {{QStringLiteral("n"), options.venueName}, {QStringLiteral("id"), rootHotelId()}});
    branch.exec(QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES (:id, :n)"),
                {{QStringLiteral("id"), rootHotelId()}, {QStringLiteral("n"), options.venueName}});
    const QString key = NewGuidKey();
    branch.exec(
        QStringLiteral("INSERT INTO Sys_Account (OpLsh, EmployeSN, EmployeName, AuditKaHao, "
                       "Password, isStop, HotelID) VALUES (:k, :sn, :name, '', :pw, 'n', :h)"),
        {{QStringLiteral("k"), key},
         {QStringLiteral("sn"), options.operatorStaffNo},
         {QStringLiteral("name"), options.operatorName},
         {QStringLiteral("pw"), passwords::hash(options.password)},
         {QStringLiteral("h"), rootHotelId()}});
    for (int id : config::allModuleIds()) {
        branch.exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, MokuanID, ModuleID) "
                                   "VALUES (:p, :k, 'Bam', :m)"),
                    {{QStringLiteral("p"), NewGuidKey()},
                     {QStringLiteral("k"), key},
                     {QStringLiteral("m"), id}});
    }
    tx.commit();
}

} // namespace korvane::dbtool
