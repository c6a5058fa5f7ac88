// Creating a venue: schema on both databases, the settings rows, the root branch and a
// first operator who can log in and holds every right.
#include "TestDatabase.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/config/RightCatalog.h"
#include "db/SchemaRunner.h"
#include "services/PasswordHash.h"

#include <QTest>

using namespace korvane;

class TstDbTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newVenue()
    {
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db branch, head;
        branch.open(dbs.branch());
        head.open(dbs.headOffice());
        dbtool::VenueInitOptions o;
        o.venueName = QStringLiteral("湖畔温泉");
        o.password = QStringLiteral("s3cret");
        dbtool::initVenue(branch, head, o);

        QCOMPARE(SchemaRunner::version(branch), SchemaRunner::CurrentVersion);
        QCOMPARE(SchemaRunner::version(head), SchemaRunner::CurrentVersion);
        QCOMPARE(branch.scalar("SELECT HotelName FROM Sys_System").toString(), o.venueName);
        QCOMPARE(branch
                     .scalar("SELECT HotelName FROM HR_Corp WHERE HotelID = :h",
                             {{"h", dbtool::rootHotelId()}})
                     .toString(),
                 o.venueName);
        for (const char* code : {"SN", "MZ", "CY", "HT", "YH", "QP", "XMB", "JSF", "DT", "KF"}) {
            QCOMPARE(
                branch.scalar("SELECT COUNT(*) FROM CY_Config WHERE MokuanID = :m", {{"m", code}})
                    .toInt(),
                1);
            QCOMPARE(branch
                         .scalar("SELECT isMokuan FROM Sys_BuziType WHERE BusinessType = :m",
                                 {{"m", code}})
                         .toString(),
                     QString("m"));
        }
        QCOMPARE(
            branch.scalar("SELECT DayStartTime FROM CY_Config WHERE MokuanID = 'SN'").toString(),
            QString("06:00"));

        const QString stored =
            branch.scalar("SELECT Password FROM Sys_Account WHERE EmployeSN = '0001'").toString();
        QVERIFY(passwords::isHashed(stored));
        QVERIFY(passwords::verifyHash(stored, o.password));
        QVERIFY(!stored.contains(o.password));
        QCOMPARE(branch.scalar("SELECT COUNT(DISTINCT ModuleID) FROM Sys_popedom").toInt(),
                 int(config::allModuleIds().size()));
    }

    void aVenueIsCreatedOnce()
    {
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db branch, head;
        branch.open(dbs.branch());
        head.open(dbs.headOffice());
        dbtool::VenueInitOptions o;
        o.password = QStringLiteral("x");
        dbtool::initVenue(branch, head, o);
        QVERIFY_THROWS_EXCEPTION(DbError, dbtool::initVenue(branch, head, o));
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM Sys_Account").toInt(), 1);
    }

    void templateHoldsNoOperator()
    {
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db branch, head;
        branch.open(dbs.branch());
        head.open(dbs.headOffice());
        dbtool::VenueInitOptions o;
        o.withOperator = false;
        dbtool::initVenue(branch, head, o);
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM Sys_Account").toInt(), 0);
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM Sys_System").toInt(), 1);
    }

    void demoVenue()
    {
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db branch, head;
        branch.open(dbs.branch());
        head.open(dbs.headOffice());
        dbtool::VenueInitOptions o;
        o.password = QStringLiteral("demo");
        dbtool::initVenue(branch, head, o);
        dbtool::loadDemoVenue(branch, head, o);
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM Sys_Account").toInt() >= 4);
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM HR_Department").toInt() >= 5);
        QByteArray logo =
            branch.scalar("SELECT SoftLogoImg FROM CY_Config WHERE MokuanID = 'SN'").toByteArray();
        QVERIFY(logo.startsWith("\xFF\xD8")); // JPEG
    }
};

KORVANE_TEST_CLASS(TstDbTool)
#include "tst_dbtool.moc"
