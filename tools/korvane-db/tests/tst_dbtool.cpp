// Creating a venue: schema on both databases, the settings rows, the root branch and a
// first operator who can log in and holds every right; a chain's further branches joining
// its head office; "korvane-db upgrade" on a venue.
#include "Race.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/config/RightCatalog.h"
#include "db/SchemaRunner.h"
#include "app/MachineName.h"
#include "services/PasswordHash.h"

#include "app/IniFile.h"
#include "app/StoredSecret.h"
#include "gate/tester/TesterSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

namespace {

// The tool is found relative to the test program's folder and not the working directory, so the
// tests can be started from anywhere.
QString toolPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/korvane-db");
}

// Runs korvane-db; the exit code, or -1 when it did not finish.
int runTool(const QStringList& args, QString* out)
{
    QProcess p;
    p.start(toolPath(), args);
    // A run gets two minutes. On a timeout out keeps its old text, so callers look at the exit
    // code first.
    if (!p.waitForFinished(120000))
        return -1;
    *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

// The options naming a database as the tool takes them: --branch NAME with --driver,
// --host, --port and --user, or --headoffice NAME with their --hq- twins.
QStringList dbArgs(const ConnectionSettings& s, bool headOffice)
{
    // For a SQLite head office this gives --headoffice FILE --hq-driver sqlite. The --hq- prefix
    // lets a test name the two databases on different servers.
    const QString pre = headOffice ? QStringLiteral("--hq-") : QStringLiteral("--");
    QStringList a{headOffice ? QStringLiteral("--headoffice") : QStringLiteral("--branch"),
                  s.database, pre + QStringLiteral("driver"),
                  ConnectionSettings::driverText(s.driver)};
    // SQLite needs no more than the file name. No password is added: the tool reads it from the
    // environment, which a QProcess child inherits.
    if (s.driver == DbDriver::Postgres)
        a << pre + QStringLiteral("host") << s.server << pre + QStringLiteral("port")
          << QString::number(s.port) << pre + QStringLiteral("user") << s.user;
    return a;
}

// What a database holds, to tell a refused command wrote nothing: no database, or one with
// no table, is "nothing"; otherwise its tables' row counts.
QString contents(const ConnectionSettings& s)
{
    // Checked before opening, so that taking the snapshot cannot itself create the file.
    if (s.driver == DbDriver::Sqlite && !QFileInfo::exists(s.database))
        return QStringLiteral("nothing");
    ConnectionSettings open = s;
    open.createIfMissing = false;
    Db db;
    try {
        db.open(open);
    } catch (const DbError&) {
        // A PostgreSQL database that does not exist ends up here. It counts the same as one
        // without tables, so a test may compare the text from before and after a refusal.
        return QStringLiteral("nothing");
    }
    QStringList counts;
    // The result looks like "HR_Corp=1 Sys_Account=1", with tables that are missing left out. It
    // shows rows added or removed, not values changed within a row. The names come from this fixed
    // list, so they can be put into the SQL as text.
    for (const char* table : {"Sys_SchemaVersion", "HR_Corp", "Sys_Account", "HY_Member",
                              "HY_CardType", "HY_CardValueOpLog"}) {
        if (db.hasTable(QLatin1String(table)))
            counts << QStringLiteral("%1=%2").arg(QLatin1String(table))
                          .arg(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1")
                                             .arg(QLatin1String(table)))
                                   .toInt());
    }
    return counts.isEmpty() ? QStringLiteral("nothing") : counts.join(u' ');
}

} // namespace

// Some tests call the dbtool functions directly, others run the built program and judge its exit
// code and output. Those that need databases make their own fixtures, so no test builds on what
// another left behind.
class TstDbTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Starts from empty databases, runs initVenue once and then reads the rows back with plain
    // SQL, so the checks do not depend on the code that wrote them.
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

        // Both databases must arrive at the current version; the schema runner handles the two
        // kinds separately, so one could lag behind the other.
        QCOMPARE(SchemaRunner::version(branch), SchemaRunner::CurrentVersion);
        QCOMPARE(SchemaRunner::version(head), SchemaRunner::CurrentVersion);
        QCOMPARE(branch.scalar("SELECT HotelName FROM Sys_System").toString(), o.venueName);
        QCOMPARE(branch
                     .scalar("SELECT HotelName FROM HR_Corp WHERE HotelID = :h",
                             {{"h", dbtool::rootHotelId()}})
                     .toString(),
                 o.venueName);
        // Each code must have exactly one CY_Config row, so a missing one and a doubled one both
        // fail, and must be marked m in Sys_BuziType.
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
        // demoVenue reckons its business day from the same 06:00, so a change of this default has
        // to be carried over there.
        QCOMPARE(
            branch.scalar("SELECT DayStartTime FROM CY_Config WHERE MokuanID = 'SN'").toString(),
            QString("06:00"));

        const QString stored =
            branch.scalar("SELECT Password FROM Sys_Account WHERE EmployeSN = '0001'").toString();
        // Three sides of one rule: the stored text has the form of a hash, the hash accepts the
        // right password, and the password cannot be read in it.
        QVERIFY(passwords::isHashed(stored));
        QVERIFY(passwords::verifyHash(stored, o.password));
        QVERIFY(!stored.contains(o.password));
        // DISTINCT counts a module once however many rows name it. Comparing with the catalogue's
        // size means that a right added there but not given to the first operator fails here.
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
        // The second call must throw, and the count below must still be 1: a refusal that had
        // already added another operator would show as 2.
        QVERIFY_THROWS_EXCEPTION(DbError, dbtool::initVenue(branch, head, o));
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM Sys_Account").toInt(), 1);
    }

    // Without an operator initVenue needs no password, so none is set. The Sys_System row is still
    // there, as it belongs to the static rows.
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

    // A chain's second branch joins the head office its first branch made: a code and a
    // name of its own, its own operator and settings, and the head office's cards, types
    // and ledger as they were. The head office is named by its own connection options.
    void joinCommand()
    {
        // Two fixtures give the two branches separate databases. Only the branch of the second is
        // used; the head office is the first one's throughout.
        test::TestDatabases first(test::TestDatabases::Empty{});
        test::TestDatabases second(test::TestDatabases::Empty{});
        QTemporaryDir dir;
        QString out;
        QCOMPARE(runTool(QStringList{"init", "--venue", "湖畔总店", "--password", "a1"} +
                             dbArgs(first.branch(), false) + dbArgs(first.headOffice(), true),
                         &out),
                 0);
        {
            // Puts one card type, one card holding 100 and its ledger row into the head office, so
            // the join has something it could disturb. The block ends the connection before the
            // tool runs again.
            Db head;
            head.open(first.headOffice());
            head.exec("INSERT INTO HY_CardType (CardTypeID, CardTypeName, HotelID) VALUES "
                      "('VIP', '金卡', '001')");
            head.exec("INSERT INTO HY_Member (MemberID, CardName, CardTypeID, HotelID, SumMoney) "
                      "VALUES ('8000001', 'A0001', 'VIP', '001', 100)");
            head.exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, HotelID, OpTypeFlag, CardCode, "
                      "CardValue) VALUES ('001L1', '001', 'CZ', '8000001', 100)");
        }
        // Taken after the inserts and before the join, so any difference later is the join's
        // doing.
        const QString headBefore = contents(first.headOffice());
        QVERIFY2(runTool(QStringList{"join", "--venue", "西山店", "--operator-no", "0101",
                                     "--password", "b2", "--ini", dir.path()} +
                             dbArgs(second.branch(), false) + dbArgs(first.headOffice(), true),
                         &out) == 0,
                 qPrintable(out));
        // The first branch holds 001, so the next code is 002. The rows read below must carry the
        // same code.
        QVERIFY2(out.contains("HotelID 002"), qPrintable(out));

        Db branch, head;
        branch.open(second.branch());
        head.open(first.headOffice());
        QCOMPARE(SchemaRunner::version(branch), SchemaRunner::CurrentVersion);
        // Code and name are read as one text, so a single comparison shows both when it fails.
        QCOMPARE(branch.scalar("SELECT HotelID || ' ' || HotelName FROM Sys_System").toString(),
                 QString("002 西山店"));
        QCOMPARE(branch.scalar("SELECT HotelName FROM HR_Corp WHERE HotelID = '002'").toString(),
                 QString("西山店"));
        // The operator is looked up by the number given with --operator-no and by the new branch's
        // code. Finding the row proves that it belongs to 002 and not to the first branch.
        const QString stored =
            branch.scalar("SELECT Password FROM Sys_Account WHERE EmployeSN = '0101' AND "
                          "HotelID = '002'")
                .toString();
        QVERIFY(passwords::verifyHash(stored, "b2"));
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM CY_Config WHERE MokuanID = 'SN'").toInt(), 1);
        QCOMPARE(head.scalar("SELECT COUNT(*) FROM HR_Corp WHERE HotelID IN ('001', '002')").toInt(),
                 2);
        // The number of HR_Corp rows is the one count that may change, from 1 to 2. With that part
        // cut from each text, the remaining counts must be equal, so an added or lost card, type
        // or ledger row fails here.
        QCOMPARE(contents(first.headOffice()).remove("HR_Corp=2"),
                 QString(headBefore).remove("HR_Corp=1"));
        // Its Korvane.ini names the two databases apart.
        IniFile ini(QDir(dir.path()).filePath("Korvane.ini"));
        // Only the end is compared, because a SQLite path is written relative to the ini's folder.
        // A PostgreSQL name has no folder part and is compared whole.
        QCOMPARE(ini.readString("ZongDian", "dbname").endsWith(
                     QFileInfo(first.headOffice().database).fileName()),
                 true);
        QCOMPARE(ini.readString("Korvane", "dbname").endsWith(
                     QFileInfo(second.branch().database).fileName()),
                 true);
    }

    // Each refusal says why and writes nothing, on either database: a head office or a
    // branch is created once, a branch joins an existing head office only, under a name
    // of its own.
    void chainRefusals_data()
    {
        // The rows name databases by role and chainRefusals turns the roles into settings, since
        // the fixtures do not exist yet when this table is built.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("branchDb"); // joined, fresh, first
        QTest::addColumn<QString>("headDb");   // chain, fresh, missing
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("says");
        // The branch is free here, so the refusal can only come from the head office, which init
        // looks at first.
        QTest::newRow("init on the chain's head office")
            << "init" << "fresh" << "chain" << "新店" << "a head office is created only once";
        // The reverse case: the head office is empty and passes, and the used branch is what stops
        // init.
        QTest::newRow("init over a branch") << "init" << "joined" << "fresh" << "新店"
                                            << "a branch is created only once";
        QTest::newRow("the same branch joins again")
            << "join" << "joined" << "chain" << "新店" << "a branch is created only once";
        QTest::newRow("the first branch joins") << "join" << "first" << "chain" << "新店"
                                                << "a branch is created only once";
        // The setup has already joined a branch called 西山店. The tool's own checks pass and the
        // refusal comes out of joinBranch, after the branch database was prepared, so unchanged
        // contents also mean that a database made for the attempt was taken back.
        QTest::newRow("a second branch of one name")
            << "join" << "fresh" << "chain" << "西山店" << "has a branch named 西山店 already";
        // Differs from the next row: here the head office cannot be found at all, there it exists
        // but holds no tables.
        QTest::newRow("no head office") << "join" << "fresh" << "missing" << "新店"
                                        << "does not exist";
        QTest::newRow("a head office without a chain")
            << "join" << "fresh" << "fresh" << "新店" << "holds no Korvane head office";
    }
    // Builds a chain with one joined branch, takes a snapshot of six databases, runs the refused
    // command and compares. A refusal counts only with exit code 1, the right reason and six
    // unchanged snapshots.
    void chainRefusals()
    {
        QFETCH(QString, command);
        QFETCH(QString, branchDb);
        QFETCH(QString, headDb);
        QFETCH(QString, venue);
        QFETCH(QString, says);
        test::TestDatabases chain(test::TestDatabases::Empty{});
        test::TestDatabases joined(test::TestDatabases::Empty{});
        test::TestDatabases fresh(test::TestDatabases::Empty{});
        QString out;
        // No --venue is given, so the first branch takes the default name. It must differ from
        // 西山店, or the join below would be refused.
        QCOMPARE(runTool(QStringList{"init", "--password", "a"} + dbArgs(chain.branch(), false) +
                             dbArgs(chain.headOffice(), true),
                         &out),
                 0);
        QVERIFY2(runTool(QStringList{"join", "--venue", "西山店", "--password", "b"} +
                             dbArgs(joined.branch(), false) + dbArgs(chain.headOffice(), true),
                         &out) == 0,
                 qPrintable(out));
        // A fresh head office is a database of its own: the other fixture's spare one.
        ConnectionSettings freshHead = fresh.headOffice();
        // An existing database that holds no head office: empty.
        if (headDb == "fresh" && freshHead.driver == DbDriver::Sqlite) {
            // Opening for writing creates a file of zero bytes, which SQLite takes as a database
            // without tables. Without it this case would be the same as the missing head office.
            QFile empty(freshHead.database);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        // A copy of the chain's settings with only the name changed, so server and login are right
        // and the missing database is the sole cause. The process number keeps the PostgreSQL name
        // apart from other test runs.
        ConnectionSettings missing = chain.headOffice();
        missing.database = missing.driver == DbDriver::Sqlite
                               ? QFileInfo(missing.database).dir().filePath("nowhere_hq.db")
                               : QStringLiteral("korvane_nowhere_%1").arg(QCoreApplication::applicationPid());
        const ConnectionSettings branch = branchDb == "joined" ? joined.branch()
                                          : branchDb == "first" ? chain.branch()
                                                                : fresh.branch();
        const ConnectionSettings head = headDb == "chain"   ? chain.headOffice()
                                        : headDb == "fresh" ? freshHead
                                                            : missing;
        // Taken after the empty file was made, so the test's own preparation is not mistaken for a
        // change. The entry for the missing database is "nothing" and must stay so, which shows
        // that a mistyped head office is not created.
        const QStringList all{contents(chain.branch()), contents(chain.headOffice()),
                              contents(joined.branch()), contents(fresh.branch()),
                              contents(freshHead), contents(missing)};
        // The exact 1 matters: a run that did not finish gives -1 and must not pass for a refusal.
        QCOMPARE(runTool(QStringList{command, "--venue", venue, "--password", "c"} +
                             dbArgs(branch, false) + dbArgs(head, true),
                         &out),
                 1);
        QVERIFY2(out.contains(says), qPrintable(out));
        QCOMPARE((QStringList{contents(chain.branch()), contents(chain.headOffice()),
                              contents(joined.branch()), contents(fresh.branch()),
                              contents(freshHead), contents(missing)}),
                 all);
    }

    // Two branches joining one head office at once never draw one code: each is
    // registered under a code of its own, whatever the order.
    void twoBranchesJoinAtOnce()
    {
        test::TestDatabases dbs;
        const int rounds = 20;
        // Two stations call registerBranch against the same head office in each of 20 rounds,
        // which makes 40 codes.
        const QList<QStringList> results = test::Race(dbs.headOffice(), 2).run(
            rounds, [](Db& ho, int station, int round) {
                // An exception becomes a text starting with "error", so it travels back with the
                // results and is reported by the check after the race.
                try {
                    // The code is returned only after the commit, so every code counted below is
                    // one that was really registered. Station and round make each name unique, so
                    // a refusal over equal names cannot mix in.
                    Db::Transaction tx(ho);
                    const QString code = dbtool::registerBranch(
                        ho, QStringLiteral("分店%1-%2").arg(station).arg(round));
                    tx.commit();
                    return code;
                } catch (const std::exception& e) {
                    return QString("error: ") + e.what();
                }
            });
        QSet<QString> codes;
        for (const QStringList& round : results)
            for (const QString& code : round) {
                QVERIFY2(!code.startsWith("error"), qPrintable(code));
                codes.insert(code);
            }
        // The set drops duplicates: if two stations had drawn one code, it would hold 39 entries
        // and not 40.
        QCOMPARE(codes.size(), 2 * rounds);
        Db ho;
        ho.open(dbs.headOffice());
        // The same count from the stored rows. It also relies on the fixture starting without
        // registered branches, as one more code would give 41.
        QCOMPARE(ho.scalar("SELECT COUNT(DISTINCT HotelID) FROM HR_Corp").toInt(), 2 * rounds);
    }

    // Both databases, named by options like init's or by a folder's Korvane.ini. A database
    // from a newer release is refused, and a missing SQLite file is not created.
    void upgradeCommand_data()
    {
        QTest::addColumn<bool>("viaIni");
        QTest::newRow("options") << false;
        QTest::newRow("Korvane.ini") << true;
    }
    // Runs the tool on databases that are already current, then on a head office marked as newer,
    // and last on a missing file. The order matters, since the newer mark is not taken back.
    void upgradeCommand()
    {
        QFETCH(bool, viaIni);
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        {
            Db branch, head;
            branch.open(dbs.branch());
            head.open(dbs.headOffice());
            dbtool::VenueInitOptions o;
            // A template is enough here, as the upgrade looks at the schema and not at operators.
            o.withOperator = false;
            dbtool::initVenue(branch, head, o);
        }
        const bool pg = dbs.branch().driver == DbDriver::Postgres;
        QTemporaryDir dir;
        QStringList args{QStringLiteral("upgrade")};
        // Writes the two sections by hand and not through the tool, so the reading side is tested
        // apart from writeIni.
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
            // No --hq- options are passed, so this also covers the head office taking over the
            // branch's driver, host, port and user.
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
        // The same steps as runTool with a limit of one minute; -1 again stands for a run that did
        // not finish.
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
        // Each database prints one line, so two matches mean that both were visited and neither
        // needed a step.
        QVERIFY2(out.count(QStringLiteral("(0 steps)")) == 2, qPrintable(out));

        {
            // A version one above the current one plays the newer release. Only the head office
            // gets it, so the branch, which is handled first, still passes and the refusal comes
            // from the second database.
            Db head;
            head.open(dbs.headOffice());
            head.exec("INSERT INTO Sys_SchemaVersion (Version, AppliedAt) VALUES (:v, 'later')",
                      {{"v", SchemaRunner::CurrentVersion + 1}});
        }
        QCOMPARE(run(args, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("newer than this program knows")), qPrintable(out));

        // Run only for SQLite, where opening could create a file, and only with options, because
        // the missing path is given on the command line.
        if (!pg && !viaIni) {
            const QString missing = dir.filePath(QStringLiteral("nowhere.db"));
            QCOMPARE(run({QStringLiteral("upgrade"), QStringLiteral("--branch"), missing,
                          QStringLiteral("--headoffice"), dbs.headOffice().database},
                         &out),
                     1);
            // The exit code alone would not show this: an empty database left behind by the failed
            // run would be found as a file here.
            QVERIFY(!QFile::exists(missing));
        }
    }

    // The demo's files beside the programs give the door tester its card list, the
    // passwords protected with the installation's key.
    void demoFilesHoldTheDoorTestersCards()
    {
        QTemporaryDir dir;
        dbtool::writeDemoDeviceFiles(dir.path(), QDate::currentDate());
        const IniFile cards(QDir(dir.path()).filePath(QStringLiteral("Cards.Ini")));
        QVERIFY(cards.exists());
        // Read back through the door tester's own reader with the key file from the same folder,
        // so the writer and the reader have to agree on both the format and the key.
        const QList<doortester::ListedCard> listed =
            doortester::readCardsIni(cards, QDir(dir.path()).filePath(QStringLiteral("Korvane.key")));
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0].card, QStringLiteral("6213120"));
        QCOMPARE(listed[1].card, QStringLiteral("12345678"));
        // Reads the raw values from the ini, because the reader's result would not show how they
        // were stored. The keys count from 1, the list above from 0.
        for (int n = 1; n <= 2; ++n)
            QVERIFY(secrets::isProtected(
                cards.readString(QStringLiteral("Card"), QStringLiteral("Password%1").arg(n))));
    }

    // The demo is made at any hour: its rows of today happened before it and on its
    // business day (06:00 starts the day), each money row with the shift of its time.
    void demoVenue_data()
    {
        // The times lie on both sides of 06:00. Two fall into the day that began yesterday, two
        // have only 1 and 5 minutes of their day behind them, and the last has nearly the whole
        // day.
        QTest::addColumn<QTime>("made");
        QTest::newRow("00:20, last night's day") << QTime(0, 20);
        QTest::newRow("05:55, the day's last minutes") << QTime(5, 55);
        QTest::newRow("06:01, the day's first minute") << QTime(6, 1);
        QTest::newRow("06:05, the day just begun") << QTime(6, 5);
        QTest::newRow("23:55") << QTime(23, 55);
    }

    // Makes the demo at a fixed moment and then looks for rows that break the rules of time. Most
    // checks ask for zero offenders, so some are paired with a minimum count that shows there were
    // rows to look at.
    void demoVenue()
    {
        QFETCH(QTime, made);
        const QDateTime at(QDate::currentDate(), made);
        // A demo made at 00:20 on a Tuesday belongs to Monday, and its day began on Monday at
        // 06:00. One made at 06:01 belongs to Tuesday and has a single minute in which its rows of
        // today can lie.
        const QDate business = made < QTime(6, 0) ? at.date().addDays(-1) : at.date();
        // Year first and zero-padded, so comparing these texts in SQL gives the order in time. It
        // holds only while both sides use this form.
        const QString madeText = at.toString("yyyy-MM-dd HH:mm");
        const QString dayStart = QDateTime(business, QTime(6, 0)).toString("yyyy-MM-dd HH:mm");
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db branch, head;
        branch.open(dbs.branch());
        head.open(dbs.headOffice());
        dbtool::VenueInitOptions o;
        o.password = QStringLiteral("demo");
        // Set before both calls, which receive the same options; without it the rows could not be
        // checked against a known time.
        o.demoMadeAt = at;
        dbtool::initVenue(branch, head, o);
        dbtool::loadDemoVenue(branch, head, o);
        // Lower bounds and not exact counts, so the demo may gain staff and departments without a
        // change here.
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
        // The refund is the one row with a negative amount, so an ordinary sale booked with the
        // wrong sign would raise the count to 2.
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM CY_CheckOut WHERE RealMoney < 0").toInt(), 1);
        QCOMPARE(branch.scalar("SELECT COUNT(*) FROM KF_OpenRakeOff").toInt(), 7);
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE DishCardSn = 'IDMP' AND "
                              "RoomDetailSN = '0087654321' AND RealTime <> ''")
                    .toInt() == 1);

        // Nothing on the open floor later than the demo or before its day began, and nothing
        // waits on the check-in page.
        const Params when{{"made", madeText}, {"start", dayStart},
                          {"bd", business.toString("yyyy-MM-dd")}};
        // Date and time are joined before comparing. At 00:20 an order from 23:50 the evening
        // before is in the past, but by the time alone it would look later.
        QCOMPARE(branch
                     .scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE isCheckOut = 'n' AND "
                             "(OpenDate || ' ' || OpenTime > :made OR OpenDate || ' ' || OpenTime "
                             "< :start OR Status = '10')",
                             when)
                     .toInt(),
                 0);
        // Keeps the check above from passing on an empty floor: at least five SN rows must be
        // open.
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
            // Collects each offending row as number@time/shift. The expected value is an empty
            // text, so a failure prints the rows at fault and not just how many there were.
            QStringList found;
            QSqlQuery q = db.query(QString::fromUtf8(sql), when);
            while (q.next())
                found << q.value(0).toString() + u'@' + q.value(1).toString() + u'/' +
                             q.value(2).toString();
            return found.join(u' ');
        };
        // COALESCE makes a NULL shift count as an empty one; a plain comparison with NULL would be
        // neither true nor false and the row would slip through.
        QCOMPARE(rows(branch, "SELECT CheckOutDetailID, CheckoutTime, RiceMarketName FROM "
                              "CY_CheckOutDetail WHERE CheckDate = :bd AND (CheckoutTime > :made "
                              "OR COALESCE(RiceMarketName, '') = '') ORDER BY 1"),
                 QString());
        // At least five payments must carry the business date, or the empty list above would prove
        // nothing.
        QVERIFY(branch.scalar("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE CheckDate = :bd", when)
                    .toInt() >= 5);
        // The same demand on the whole table, whatever the day: no payment without a shift or
        // without a business date.
        QCOMPARE(rows(branch, "SELECT CheckOutDetailID, CheckoutTime, RiceMarketName FROM "
                              "CY_CheckOutDetail WHERE COALESCE(RiceMarketName, '') = '' OR "
                              "COALESCE(CheckDate, '') = '' ORDER BY 1"),
                 QString());
        // CreateTime is cut to hours and minutes because :made has no seconds; 00:20:10 would
        // otherwise sort after 00:20 and count as later. A missing shift is an offence only for CZ
        // and XF rows.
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
        // The join gives one row per matching right, so exactly 1 means that operator 0002 exists
        // and holds module 14 once.
        QCOMPARE(branch
                     .scalar("SELECT COUNT(*) FROM Sys_Account A JOIN Sys_popedom P ON "
                             "P.OpLsh = A.OpLsh WHERE A.EmployeSN = '0002' AND P.ModuleID = 14")
                     .toInt(),
                 1);
    }
};

// The class is declared in a .cpp file, so the moc output included below has to supply the code
// behind its Q_OBJECT.
KORVANE_TEST_CLASS(TstDbTool)
#include "tst_dbtool.moc"
