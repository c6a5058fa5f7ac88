// Creating a venue: schema on both databases, the settings rows, the root branch and a
// first operator who can log in and holds every right; "korvane-db upgrade" on a venue.
#include "TestDatabase.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/config/RightCatalog.h"
#include "db/SchemaRunner.h"
#include "app/MachineName.h"
#include "services/PasswordHash.h"

#include "app/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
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

    // Both databases, named by options like init's or by a folder's Korvane.ini. A database
    // from a newer release is refused, and a missing SQLite file is not created.
    void upgradeCommand_data()
    {
        QTest::addColumn<bool>("viaIni");
        QTest::newRow("options") << false;
        QTest::newRow("Korvane.ini") << true;
    }
    void upgradeCommand()
    {
        QFETCH(bool, viaIni);
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        {
            Db branch, head;
            branch.open(dbs.branch());
            head.open(dbs.headOffice());
            dbtool::VenueInitOptions o;
            o.withOperator = false;
            dbtool::initVenue(branch, head, o);
        }
        const bool pg = dbs.branch().driver == DbDriver::Postgres;
        QTemporaryDir dir;
        QStringList args{QStringLiteral("upgrade")};
        if (viaIni) {
            IniFile ini(QDir(dir.path()).filePath(QStringLiteral("Korvane.ini")));
            for (const auto& [section, s] :
                 {std::pair{QStringLiteral("Korvane"), dbs.branch()},
                  std::pair{QStringLiteral("ZongDian"), dbs.headOffice()}}) {
                ini.writeStrings(section, {{"dbdriver", ConnectionSettings::driverText(s.driver)},
                                           {"dbserver", s.server + u':' + QString::number(s.port)},
                                           {"dbname", s.database},
                                           {"dbUserID", s.user}});
            }
            args << QStringLiteral("--ini") << dir.path();
        } else {
            args << QStringLiteral("--driver")
                 << ConnectionSettings::driverText(dbs.branch().driver)
                 << QStringLiteral("--branch") << dbs.branch().database
                 << QStringLiteral("--headoffice") << dbs.headOffice().database;
            if (pg)
                args << QStringLiteral("--host") << dbs.branch().server << QStringLiteral("--port")
                     << QString::number(dbs.branch().port) << QStringLiteral("--user")
                     << dbs.branch().user;
        }
        const QString tool =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/korvane-db");
        auto run = [&](const QStringList& a, QString* out) {
            QProcess p;
            p.start(tool, a);
            if (!p.waitForFinished(60000))
                return -1;
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
            return p.exitCode();
        };
        QString out;
        QCOMPARE(run(args, &out), 0);
        QVERIFY2(out.count(QStringLiteral("(0 steps)")) == 2, qPrintable(out));

        {
            Db head;
            head.open(dbs.headOffice());
            head.exec("INSERT INTO Sys_SchemaVersion (Version, AppliedAt) VALUES (:v, 'later')",
                      {{"v", SchemaRunner::CurrentVersion + 1}});
        }
        QCOMPARE(run(args, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("newer than this program knows")), qPrintable(out));

        if (!pg && !viaIni) {
            const QString missing = dir.filePath(QStringLiteral("nowhere.db"));
            QCOMPARE(run({QStringLiteral("upgrade"), QStringLiteral("--branch"), missing,
                          QStringLiteral("--headoffice"), dbs.headOffice().database},
                         &out),
                     1);
            QVERIFY(!QFile::exists(missing));
        }
    }

    // The demo is made at any hour: its rows of today happened before it and on its
    // business day (06:00 starts the day), each money row with the shift of its time.
    void demoVenue_data()
    {
        QTest::addColumn<QTime>("made");
        QTest::newRow("00:20, last night's day") << QTime(0, 20);
        QTest::newRow("05:55, the day's last minutes") << QTime(5, 55);
        QTest::newRow("06:01, the day's first minute") << QTime(6, 1);
        QTest::newRow("06:05, the day just begun") << QTime(6, 5);
        QTest::newRow("23:55") << QTime(23, 55);
    }

    void demoVenue()
    {
        QFETCH(QTime, made);
        const QDateTime at(QDate::currentDate(), made);
        const QDate business = made < QTime(6, 0) ? at.date().addDays(-1) : at.date();
        const QString madeText = at.toString("yyyy-MM-dd HH:mm");
        const QString dayStart = QDateTime(business, QTime(6, 0)).toString("yyyy-MM-dd HH:mm");
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db branch, head;
        branch.open(dbs.branch());
        head.open(dbs.headOffice());
        dbtool::VenueInitOptions o;
        o.password = QStringLiteral("demo");
        o.demoMadeAt = at;
        dbtool::initVenue(branch, head, o);
        dbtool::loadDemoVenue(branch, head, o);
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM Sys_Account").toInt() >= 4);
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM HR_Department").toInt() >= 5);
        QByteArray logo =
            branch.scalar("SELECT SoftLogoImg FROM CY_Config WHERE MokuanID = 'SN'").toByteArray();
        QVERIFY(logo.startsWith("\xFF\xD8")); // JPEG

        // Every demo door-ticket sale and the refund went through the posting; the ID cards
        // the gate reads; a week of commissions.
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM CY_CheckOut WHERE DishCardSn IN ('YSMP', "
                               "'TMMP', 'IDMP')")
                     .toInt(),
                 7);
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM CY_CheckOut WHERE RealMoney < 0").toInt(), 1);
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM KF_OpenRakeOff").toInt(), 7);
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE DishCardSn = 'IDMP' AND "
                              "RoomDetailSN = '0087654321' AND RealTime <> ''")
                    .toInt() == 1);

        // Nothing on the open floor later than the demo or before its day began, and nothing
        // waits on the check-in page.
        const Params when{{"made", madeText}, {"start", dayStart},
                          {"bd", business.toString("yyyy-MM-dd")}};
        QCOMPARE(branch
                     .scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE isCheckOut = 'n' AND "
                             "(OpenDate || ' ' || OpenTime > :made OR OpenDate || ' ' || OpenTime "
                             "< :start OR Status = '10')",
                             when)
                     .toInt(),
                 0);
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE isCheckOut = 'n' AND "
                              "MokuanID = 'SN' AND Status = '3'")
                    .toInt() >= 5);
        QCOMPARE(branch
                     // Door tickets are written settled and timed, with no service to start.
                     .scalar("SELECT COUNT(*) FROM CY_BuyDish WHERE isTime = 'y' AND "
                             "(BuyDishDate || ' ' || SvrStartTime > :made OR SvrStartTime = '') "
                             "AND DishCardSn NOT IN ('YSMP', 'TMMP', 'IDMP')",
                             when)
                     .toInt(),
                 0);
        // Today's money: on the business date, taken before the demo, each with its shift.
        // Each check lists the rows that break it.
        const auto rows = [&when](Db& db, const char* sql) {
            QStringList found;
            QSqlQuery q = db.query(QString::fromUtf8(sql), when);
            while (q.next())
                found << q.value(0).toString() + u'@' + q.value(1).toString() + u'/' +
                             q.value(2).toString();
            return found.join(u' ');
        };
        QCOMPARE(rows(branch, "SELECT CheckOutDetailID, CheckoutTime, RiceMarketName FROM "
                              "CY_CheckOutDetail WHERE CheckDate = :bd AND (CheckoutTime > :made "
                              "OR COALESCE(RiceMarketName, '') = '') ORDER BY 1"),
                 QString());
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE CheckDate = :bd", when)
                    .toInt() >= 5);
        QCOMPARE(rows(branch, "SELECT CheckOutDetailID, CheckoutTime, RiceMarketName FROM "
                              "CY_CheckOutDetail WHERE COALESCE(RiceMarketName, '') = '' OR "
                              "COALESCE(CheckDate, '') = '' ORDER BY 1"),
                 QString());
        QCOMPARE(rows(head, "SELECT CardOpLsh, CreateDate || ' ' || CreateTime, BanCiName FROM "
                            "HY_CardValueOpLog WHERE CheckoutDate = :bd AND (CreateDate || ' ' || "
                            "SUBSTR(CreateTime, 1, 5) > :made OR (COALESCE(BanCiName, '') = '' "
                            "AND OpTypeFlag IN ('CZ', 'XF'))) ORDER BY 1"),
                 QString());
        // The desk's shifts follow the clock: a morning payment is the morning shift's.
        QCOMPARE(rows(branch, "SELECT CheckOutDetailID, CheckoutTime, RiceMarketName FROM "
                              "CY_CheckOutDetail WHERE MokuanID = 'SN' AND CheckDate = :bd AND "
                              "((SUBSTR(CheckoutTime, 12, 5) >= '06:00' AND "
                              "SUBSTR(CheckoutTime, 12, 5) < '14:00') <> (RiceMarketName = '早班')) "
                              "ORDER BY 1"),
                 QString());

        // The computer it was made on sells the desk's drinks, and its cashier may set it up.
        QCOMPARE(branch
                     .scalar("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse B JOIN CY_LocalConfig L "
                             "ON L.WarehouseID = B.WarehouseID WHERE L.CurPosName = :p AND "
                             "L.MokuanID = 'SN' AND B.GoodsID = 'YL001'",
                             {{"p", GetMachineName()}})
                     .toInt(),
                 1);
        QCOMPARE(branch
                     .scalar("SELECT COUNT(*) FROM Sys_Account A JOIN Sys_popedom P ON "
                             "P.OpLsh = A.OpLsh WHERE A.EmployeSN = '0002' AND P.ModuleID = 14")
                     .toInt(),
                 1);
    }

    // The demo's floor as the desks show it: every running service belongs to an open bill
    // on a tag shown in use, the tags the README's new guest opens are free, and every card
    // payment is named by its own kind.
    void demoFloorAndCards()
    {
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db branch, head;
        branch.open(dbs.branch());
        head.open(dbs.headOffice());
        dbtool::VenueInitOptions o;
        o.password = QStringLiteral("demo");
        dbtool::initVenue(branch, head, o);
        dbtool::loadDemoVenue(branch, head, o);
        const auto list = [&](const char* sql) {
            QStringList found;
            QSqlQuery q = branch.query(QString::fromUtf8(sql));
            while (q.next())
                found << q.value(0).toString() + u'/' + q.value(1).toString();
            return found.join(u' ');
        };
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM CY_BuyDish WHERE isNeedWaiter = 'y' AND "
                              "Status IN ('1', '3') AND isCancel = 'n'")
                    .toInt() > 0);
        QCOMPARE(list("SELECT BuyItemLsh, RoomDetailSN FROM CY_BuyDish L WHERE isNeedWaiter = 'y' "
                      "AND Status IN ('1', '3') AND isCancel = 'n' AND NOT EXISTS (SELECT 1 FROM "
                      "CY_OpenDisk O WHERE O.KTSN = L.KTSN AND O.RoomDetailSN = L.RoomDetailSN "
                      "AND O.Status = '3' AND O.isCheckOut = 'n' AND O.isCancel = 'n') ORDER BY 1"),
                 QString());
        // Busy technicians serve a tag in use.
        QCOMPARE(list("SELECT WaiterCode, SvrHandID FROM SN_WaiterGroupOrder W WHERE SvrStatus IN "
                      "(1, 3, 6, 55, 99) AND NOT EXISTS (SELECT 1 FROM CY_OpenDisk O WHERE "
                      "O.RoomDetailSN = W.SvrHandID AND O.Status = '3' AND O.isCheckOut = 'n' AND "
                      "O.isCancel = 'n') ORDER BY 1"),
                 QString());
        QCOMPARE(list("SELECT RoomDetailSN, Status FROM CY_OpenDisk WHERE RoomDetailSN IN ('011', "
                      "'012', '013') AND isCheckOut = 'n' AND isCancel = 'n' ORDER BY 1"),
                 QString());
        QCOMPARE(list("SELECT BuyItemLsh, RoomDetailSN FROM CY_BuyDish WHERE RoomDetailSN IN "
                      "('011', '012', '013') AND isCheckOut = 'n' AND isCancel = 'n' ORDER BY 1"),
                 QString());
        // A card payment bears the name of its own kind.
        QCOMPARE(list("SELECT D.CheckOutDetailID, D.CheckTypeName FROM CY_CheckOutDetail D JOIN "
                      "CW_CheckoutType T ON T.CheckTypeID = D.CheckTypeID WHERE D.CheckTypeName "
                      "<> T.CheckTypeName ORDER BY 1"),
                 QString());
        QVERIFY(branch.scalar("SELECT COUNT(DISTINCT CheckTypeName) FROM CY_CheckOutDetail WHERE "
                              "CheckTypeID IN ('IdCard', 'JiCiCard', 'GuaZhang')")
                    .toInt() == 3);
    }
};

KORVANE_TEST_CLASS(TstDbTool)
#include "tst_dbtool.moc"
