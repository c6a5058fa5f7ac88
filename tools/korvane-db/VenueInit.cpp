#include "VenueInit.h"

#include "backoffice/config/RightCatalog.h"
#include "db/SchemaRunner.h"
#include "services/Operators.h"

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
    createOperator(branch, {options.operatorStaffNo, options.operatorName, QString(),
                            options.password, rootHotelId(), config::allModuleIds()});
    tx.commit();
}

} // namespace korvane::dbtool
