#include "VenueInit.h"

#include "backoffice/config/RightCatalog.h"
#include "db/SchemaRunner.h"
#include "services/Operators.h"

#include <QSqlQuery>
#include <algorithm>

namespace korvane::dbtool {

namespace {

// The branch's own rows: its name and code on the settings row and its company row, and
// the first operator.
void setUpBranch(Db& branch, const QString& hotelId, const VenueInitOptions& options)
{
    Db::Transaction tx(branch);
    branch.exec(QStringLiteral("UPDATE Sys_System SET HotelName = :n, HotelID = :id"),
                {{QStringLiteral("n"), options.venueName}, {QStringLiteral("id"), hotelId}});
    branch.exec(QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES (:id, :n)"),
                {{QStringLiteral("id"), hotelId}, {QStringLiteral("n"), options.venueName}});
    createOperator(branch, {options.operatorStaffNo, options.operatorName, QString(),
                            options.password, hotelId, config::allModuleIds()});
    tx.commit();
}

void refuseUsed(Db& db, const QString& what)
{
    if (SchemaRunner::version(db) != 0)
        throw DbError(QStringLiteral("%1 %2 holds a Korvane schema already; a %1 is created "
                                     "only once")
                          .arg(what, db.settings().database));
}

} // namespace

// Branch codes are three digits, one past the highest the register holds, so they never
// nest in one another (lists match a branch's rows by its code). The register's key
// decides between two branches joining at once: a code taken meanwhile draws the next.
QString registerBranch(Db& ho, const QString& name)
{
    int highest = 0;
    QSqlQuery q = ho.query(QStringLiteral("SELECT HotelID FROM HR_Corp ORDER BY HotelID"));
    while (q.next()) {
        bool ok = false;
        const QString code = q.value(0).toString();
        const int n = code.toInt(&ok);
        if (ok && code.size() == 3)
            highest = std::max(highest, n);
    }
    for (int n = highest + 1; n <= 999; ++n) {
        const QString code = QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
        if (ho.exec(QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES (:id, :n) "
                                   "ON CONFLICT (HotelID) DO NOTHING"),
                    {{QStringLiteral("id"), code}, {QStringLiteral("n"), name}}) == 1)
            return code;
    }
    throw DbError(QStringLiteral("the head office has no free branch code left"));
}

QString rootHotelId()
{
    return QStringLiteral("001");
}

void initVenue(Db& branch, Db& headOffice, const VenueInitOptions& options)
{
    refuseUsed(headOffice, QStringLiteral("head office"));
    refuseUsed(branch, QStringLiteral("branch"));
    // Each database whole or not at all.
    Db::Transaction branchTx(branch);
    Db::Transaction headTx(headOffice);
    SchemaRunner::create(branch, DatabaseKind::Branch);
    SchemaRunner::create(headOffice, DatabaseKind::HeadOffice);
    if (options.withOperator) {
        setUpBranch(branch, rootHotelId(), options);
        headOffice.exec(
            QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES (:id, :n)"),
            {{QStringLiteral("id"), rootHotelId()}, {QStringLiteral("n"), options.venueName}});
    }
    branchTx.commit();
    headTx.commit();
}

QString joinBranch(Db& branch, Db& headOffice, const VenueInitOptions& options)
{
    const int hoVersion = SchemaRunner::version(headOffice);
    if (hoVersion == 0)
        throw DbError(QStringLiteral("%1 holds no Korvane head office; korvane-db init creates "
                                     "the chain's first branch and its head office")
                          .arg(headOffice.settings().database));
    if (hoVersion != SchemaRunner::CurrentVersion)
        throw DbError(QStringLiteral("the head office %1 has schema version %2, this release %3; "
                                     "run korvane-db upgrade on it first")
                          .arg(headOffice.settings().database)
                          .arg(hoVersion)
                          .arg(SchemaRunner::CurrentVersion));
    refuseUsed(branch, QStringLiteral("branch"));
    if (headOffice
            .scalar(QStringLiteral("SELECT HotelID FROM HR_Corp WHERE HotelName = :n"),
                    {{QStringLiteral("n"), options.venueName}})
            .isValid())
        throw DbError(QStringLiteral("the head office has a branch named %1 already; a branch "
                                     "is created only once")
                          .arg(options.venueName));

    // The code stays reserved only if the branch is made: until then the register's row is
    // uncommitted, and a failure takes it back.
    Db::Transaction tx(headOffice);
    const QString hotelId = registerBranch(headOffice, options.venueName);
    Db::Transaction branchTx(branch);
    SchemaRunner::create(branch, DatabaseKind::Branch);
    setUpBranch(branch, hotelId, options);
    branchTx.commit();
    tx.commit();
    return hotelId;
}

} // namespace korvane::dbtool
