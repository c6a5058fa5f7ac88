/*
 * Follows a punch from a terminal to KQ_HistoryLog: the number and time are normalised, the
 * records go into a collection file, its lines are imported, and the terminal is cleared if the
 * options ask for it. addTerminal() creates a registry row and the simulated terminal it leads to,
 * setOptions() fills the options row that init() inserts, and collectFrom() runs one collection
 * and keeps its messages in `said`. Options and terminals must therefore be in place before
 * collectFrom() is called. The helper functions for numbers, times, ports and file names are also
 * tested alone, and the last test runs two imports against each other.
 */
#include "HrTestHelp.h"
#include "Race.h"
#include "TestMain.h"
#include "backoffice/hr/AttendanceMachines.h"
#include "backoffice/hr/AttendanceTerminal.h"
#include "backoffice/hr/PunchCollection.h"
#include "db/Dataset.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

// Terminals, collection files and the punch import, over the simulated terminals that
// [Devices] AttendanceTerminal=sim chooses.
class TstPunchCollection : public QObject {
    Q_OBJECT

    test::HrFixture f;
    // One directory serves the whole test object, so init() empties it before each test.
    QTemporaryDir files;
    QStringList said;

    // The tests and the terminal backend meet in this file. sims() makes a new object for each
    // call, so a read after a collection sees what the collection left on the terminal.
    QString simFile() const { return QDir(f.app->programDir()).filePath("SimTerminals.json"); }
    SimulatedTerminals sims() const { return SimulatedTerminals(simFile()); }

    // A registry row and its simulated terminal with the given punches.
    void addTerminal(const QString& id, const QString& mode, const QString& address, const QString& port,
                     const QList<QPair<qint64, QString>>& punches, const QString& fail = {})
    {
        // Serial rows get a link rate of 115200 and TCP rows an empty one.
        f.db().exec("INSERT INTO KQ_Machine (MachineID, MachineName, LinkMode, IPaddress, ComNumber, LinkRate,"
                    " MachineTypeID, CaiJiTypeID) VALUES (:id, :name, :mode, :ip, :port, :rate, 'ZWJ', '1')",
                    {{"id", id}, {"name", "大堂" + id}, {"mode", mode}, {"ip", address}, {"port", port},
                     {"rate", mode == LinkModeTcp ? "" : "115200"}});
        const QString link = mode == LinkModeTcp ? SimulatedTerminals::tcpLink(address, port.toInt())
                                                 : SimulatedTerminals::serialLink(
                                                       SerialPortDevice(f.app->ctx(), SerialPortNumber(port)));
        // Network terminals answer as machine 1 whatever their registry number, while serial ones
        // answer with the registry number itself.
        QJsonObject t = SimulatedTerminals::newTerminal(link, mode == LinkModeTcp ? 1 : id.toInt(), "SN" + id);
        for (const auto& [enroll, time] : punches)
            SimulatedTerminals::addRecord(t, enroll, time);
        // An empty value means no fault; "read" makes the reading break partway.
        t.insert("fail", fail);
        sims().putTerminal(t);
    }
    int recordsOn(const QString& link) const
    {
        return int(sims().terminal(link).value("records").toArray().size());
    }
    // `means` picks the file: "0" the day's file, "1" a new file each time, "2" one per terminal.
    // `isClear` "y" empties the terminal after a good import, and `errChul` "1" keeps bad records
    // in error.Log. This is an UPDATE, so it needs the row that init() inserted.
    void setOptions(const QString& means, const QString& isClear, const QString& errChul = "1",
                    const QString& isDataBack = "y")
    {
        f.db().exec("UPDATE KQ_ioConfig SET BackFilePath = :p, BackFileMeans = :m, IsClear = :c, errChul = :e,"
                    " IsDataBack = :b",
                    {{"p", files.path()}, {"m", means}, {"c", isClear}, {"e", errChul},
                     {"b", isDataBack}});
    }
    // Connects a terminal object of the configured backend to the registry row and
    // collects from it as the collection window does.
    CollectionResult collectFrom(const QString& id, AttendanceTerminal* useTerminal = nullptr)
    {
        // `own` keeps a terminal created here alive until the function returns; one passed in
        // stays with the caller.
        std::unique_ptr<AttendanceTerminal> own;
        AttendanceTerminal* terminal = useTerminal;
        if (!terminal) {
            own = createAttendanceTerminal(f.app->ctx());
            terminal = own.get();
        }
        Dataset rows(&f.db());
        rows.open("SELECT * FROM KQ_Machine WHERE MachineID = :id", {{"id", id}});
        TerminalLink link;
        // Connecting comes first because it fills `link`, whose machine number goes into the file
        // name below. If it fails, the caller gets a default result.
        if (!ConnectTerminal(*terminal, rows, link))
            return {};
        const CollectionOptions o = CollectionOptions::read(f.db());
        PunchCollection c(f.db(), "K01");
        // Cleared for each run, so `said` holds only the messages of the latest collection.
        said.clear();
        c.message = [this](const QString& s) { said << s; };
        return c.collect(*terminal, link, StaffNumberWidth(f.db()), o,
                         BackupFileName(o, link.machineId, f.app->clock.now().date(), f.app->programDir()));
    }
    QStringList storedPunches()
    {
        QStringList out;
        // The sorting gives a fixed order, so tests can compare the whole list. Each entry has the
        // form of a collection file line, such as "1,0025,2026-03-05 08:01:02".
        QSqlQuery q = f.db().query("SELECT MachineNo, EmployeSN, SKDateTime FROM KQ_HistoryLog"
                                   " ORDER BY MachineNo, EmployeSN, SKDateTime");
        while (q.next())
            out << q.value(0).toString() + "," + q.value(1).toString() + "," + q.value(2).toString();
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(files.isValid());
        // removeRecursively() deletes the directory itself as well, so it has to be made again
        // before any file can be written.
        QDir(files.path()).removeRecursively();
        QDir().mkpath(files.path());
        f.start();
        // Must be set before createAttendanceTerminal() is called, since this setting selects the
        // simulated backend.
        f.app->ctx().ini().writeString("Devices", "AttendanceTerminal", "sim");
        f.db().exec("INSERT INTO KQ_ioConfig (ConfigID) VALUES (1)");
        // These numbers are what enrolment numbers 25 and 301 become when padded to four digits.
        f.addEmployee("0025", "周宁", "001");
        f.addEmployee("0301", "林芳", "002");
    }
    void cleanup() { f.app.reset(); }

    void padEnrollNumber_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("padded"); // "-": a bad record
        QTest::newRow("padded") << qint64(25) << 4 << "0025";
        QTest::newRow("full width") << qint64(1234) << 4 << "1234";
        QTest::newRow("wider: not cut into 3456") << qint64(123456) << 4 << "-";
        QTest::newRow("zero") << qint64(0) << 3 << "000";
        QTest::newRow("negative: not 00-5") << qint64(-5) << 4 << "-";
    }
    // A null string marks a bad record. It is turned into "-" because QCOMPARE treats a null and
    // an empty QString as equal and would hide the difference.
    void padEnrollNumber()
    {
        QFETCH(qint64, number);
        QFETCH(int, width);
        QFETCH(QString, padded);
        const QString got = PadEnrollNumber(number, width);
        QCOMPARE(got.isNull() ? QString("-") : got, padded);
    }

    // All accepted spellings end in one zero-padded form with seconds, so the same moment read in
    // two spellings is stored as the same text.
    void punchTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // "-": not a time
        QTest::newRow("as stored") << "2026-03-05 08:01:02" << "2026-03-05 08:01:02";
        QTest::newRow("slashes, no zeros") << "2026/3/5 8:01:02" << "2026-03-05 08:01:02";
        QTest::newRow("no seconds") << "2026-03-05 18:30" << "2026-03-05 18:30:00";
        QTest::newRow("no such day") << "2026-02-30 08:00:00" << "-";
        QTest::newRow("garbage") << "##:##" << "-";
    }
    void punchTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        const QString got = NormalisePunchTime(text);
        QCOMPARE(got.isNull() ? QString("-") : got, stored);
    }

    // Port 0 means that the text names no serial port. Digits alone aren't enough: "4370" gives 0
    // because the COM prefix is missing.
    void serialPorts_data()
    {
        QTest::addColumn<QString>("com");
        QTest::addColumn<int>("port");
        QTest::newRow("COM1") << "COM1" << 1;
        QTest::newRow("COM12: the whole number") << "COM12" << 12;
        QTest::newRow("lower case") << "com3" << 3;
        QTest::newRow("no number") << "COM" << 0;
        QTest::newRow("a TCP port") << "4370" << 0;
    }
    void serialPorts()
    {
        QFETCH(QString, com);
        QFETCH(int, port);
        QCOMPARE(SerialPortNumber(com), port);
    }

    // COM12 reaches the device that [Devices] maps it to.
    void serialPortMappedInIni()
    {
        // Written before addTerminal(), which resolves COM12 to its device when it builds the
        // link.
        f.app->ctx().ini().writeString("Devices", "AttendanceTerminalCom12", "/dev/ttyUSB3");
        addTerminal("12", LinkModeSerial, "", "COM12", {{25, "2026-03-05 08:01:02"}});
        // The terminal must be filed under the mapped device, and as a serial one it has machine
        // number 12.
        QVERIFY(sims().terminal("serial:/dev/ttyUSB3").value("machine").toInt() == 12);
        setOptions("0", "n");
        const CollectionResult r = collectFrom("12");
        QCOMPARE(r.imported, 1);
        QCOMPARE(storedPunches(), QStringList{"12,0025,2026-03-05 08:01:02"});
    }

    // Covers folder or file name, the three file choices and the missing path. A path that names a
    // file is used as it is, even when one file per terminal is asked for.
    void fileNames_data()
    {
        QTest::addColumn<QString>("backFilePath"); // relative to the files folder; "" none
        QTest::addColumn<QString>("means");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("machineNo");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("a day's file") << "." << "0" << none << "1" << "20260305.txt";
        QTest::newRow("day's file again") << "." << "0" << QStringList{"20260305.txt"} << "1" << "20260305.txt";
        QTest::newRow("new file: digit added") << "." << "1" << QStringList{"20260305.txt"} << "1" << "202603051.txt";
        QTest::newRow("new file: next digit")
            << "." << "1" << QStringList{"20260305.txt", "202603051.txt"} << "1" << "202603052.txt";
        // The terminal number is added as two hex digits, so 12 becomes 0C.
        QTest::newRow("per terminal: hex") << "." << "2" << none << "12" << "20260305-0C.txt";
        QTest::newRow("named file") << "punch.txt" << "0" << none << "1" << "punch.txt";
        QTest::newRow("named file in a folder") << "sub/punch.txt" << "2" << none << "3" << "sub/punch.txt";
        QTest::newRow("no path: program folder") << "" << "0" << none << "1" << "<program>/20260305.txt";
    }
    void fileNames()
    {
        QFETCH(QString, backFilePath);
        QFETCH(QString, means);
        QFETCH(QStringList, existing);
        QFETCH(QString, machineNo);
        QFETCH(QString, expected);
        const QDir dir(files.path());
        // The files are left empty, since it is their presence that makes the "new file" choice
        // move on to the next digit.
        for (const QString& name : existing) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        CollectionOptions o;
        o.backFilePath = backFilePath.isEmpty() ? QString() : dir.filePath(backFilePath);
        o.backFileMeans = means;
        const QString program = f.app->programDir();
        // "<program>/" is ten characters long, so mid(10) leaves the bare file name to be placed
        // in the program folder.
        const QString want = expected.startsWith("<program>/") ? QDir(program).filePath(expected.mid(10))
                                                               : dir.filePath(expected);
        // Both sides are cleaned because a "." in the path would otherwise make equal paths differ
        // as text.
        QCOMPARE(QDir::cleanPath(BackupFileName(o, machineNo, QDate(2026, 3, 5), program)), QDir::cleanPath(want));
    }

    // The day's file grows; the second run imports only its own lines and reports the
    // punches the terminal still held as duplicates.
    void secondCollectionImportsNewLines()
    {
        // Without clearing, the terminal still holds its first three punches when the second
        // collection reads it.
        setOptions("0", "n");
        addTerminal("1", LinkModeTcp, "192.168.1.201", "4370",
                    {{25, "2026-03-05 08:01:02"}, {301, "2026/3/5 8:03:00"}, {25, "2026-03-05 12:00:10"}});
        CollectionResult r = collectFrom("1");
        QCOMPARE(r.imported, 3);
        QCOMPARE(r.duplicates, 0);
        QVERIFY(!r.cleared);
        QCOMPARE(storedPunches().size(), 3);
        QVERIFY(storedPunches().contains("1,0301,2026-03-05 08:03:00"));

        // The terminal is read back, extended and stored again, so it now holds five punches:
        // three old and two new.
        QJsonObject t = sims().terminal("tcp:192.168.1.201:4370");
        SimulatedTerminals::addRecord(t, 25, "2026-03-05 17:31:00");
        SimulatedTerminals::addRecord(t, 301, "2026-03-05 17:35:00");
        sims().putTerminal(t);
        r = collectFrom("1");
        QCOMPARE(r.imported, 2);
        QCOMPARE(r.duplicates, 3);
        QCOMPARE(said.filter("数据重复,不作插入!").size(), 3);
        QVERIFY(said.contains("第[4]条...      1,0025,2026-03-05 08:01:02 数据重复,不作插入!"));
        QVERIFY(said.contains("导入第[8]条...      1,0301,2026-03-05 17:35:00 成功!"));
        QCOMPARE(storedPunches().size(), 5);
        QFile file(QDir(files.path()).filePath("20260305.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Three lines from the first run and five from the second, as duplicates are written to
        // the file too.
        QCOMPARE(text.count("\r\n"), 8);
        QVERIFY(text.startsWith("1,0025,2026-03-05 08:01:02\r\n"));
    }

    // Bad records go to error.Log; the terminal is cleared only when each was kept.
    void badRecords_data()
    {
        QTest::addColumn<QString>("errChul");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("kept in error.Log: cleared") << "1" << true;
        QTest::newRow("not kept: left on the terminal") << "0" << false;
    }
    void badRecords()
    {
        QFETCH(QString, errChul);
        QFETCH(bool, cleared);
        setOptions("0", "y");
        f.db().exec("UPDATE KQ_ioConfig SET errChul = :e", {{"e", errChul}});
        // One good record and three bad ones: a number wider than four digits, an impossible date
        // and a negative number. That gives 4 records and 3 errors.
        addTerminal("1", LinkModeTcp, "192.168.1.201", "4370",
                    {{25, "2026-03-05 08:01:02"}, {123456, "2026-03-05 08:02:00"}, {301, "2026-13-01 99:00:00"},
                     {-5, "2026-03-05 08:03:00"}});
        const CollectionResult r = collectFrom("1");
        QCOMPARE(r.records, 4);
        QCOMPARE(r.errors, 3);
        QCOMPARE(storedPunches(), QStringList{"1,0025,2026-03-05 08:01:02"});
        QCOMPARE(r.cleared, cleared);
        // Clearing is all or nothing: when a bad record wasn't kept, the imported one stays on the
        // terminal as well.
        QCOMPARE(recordsOn("tcp:192.168.1.201:4370"), cleared ? 0 : 4);
        QFile log(QDir(files.path()).filePath("error.Log"));
        QCOMPARE(log.exists(), errChul == "1");
        // With errChul "0" there is no log to open, so the content checks are skipped.
        if (log.open(QIODevice::ReadOnly)) {
            const QByteArray text = log.readAll();
            // A number that can't be padded is logged as the terminal gave it, while the record
            // with the bad time carries its padded number, 0301.
            QVERIFY(text.contains("1,123456,2026-03-05 08:02:00\r\n-----error---"));
            QVERIFY(text.contains("1,0301,2026-13-01 99:00:00"));
            QVERIFY(text.contains("1,-5,2026-03-05 08:03:00\r\n-----error---"));
        }
    }

    // A read that breaks keeps what was read but never clears; so does an import that fails.
    void failuresDoNotClear_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("read breaks") << "read";
        QTest::newRow("import fails") << "import";
    }
    void failuresDoNotClear()
    {
        QFETCH(QString, fault);
        setOptions("0", "y");
        // With the "read" fault the terminal hands over its first punch and then breaks, so one of
        // the two is stored below.
        addTerminal("1", LinkModeTcp, "192.168.1.201", "4370",
                    {{25, "2026-03-05 08:01:02"}, {301, "2026-03-05 08:03:00"}}, fault == "read" ? "read" : "");
        if (fault == "read") {
            const CollectionResult r = collectFrom("1");
            QVERIFY(r.readFailed);
            QVERIFY(said.contains("1号机数据采集失败!"));
            QCOMPARE(storedPunches(), QStringList{"1,0025,2026-03-05 08:01:02"});
        } else {
            // Without the table the import throws DbError out of collect(), and clearing must not
            // have happened before that.
            f.db().exec("DROP TABLE KQ_HistoryLog");
            QVERIFY_THROWS_EXCEPTION(DbError, collectFrom("1"));
        }
        // Clearing was switched on, so both records being left shows that the failure held it
        // back.
        QCOMPARE(recordsOn("tcp:192.168.1.201:4370"), 2);
    }

    // Both answer as machine 1; their punches carry their own registry numbers.
    void twoNetworkTerminals()
    {
        setOptions("2", "y");
        addTerminal("3", LinkModeTcp, "192.168.1.203", "4370", {{25, "2026-03-05 08:01:02"}});
        addTerminal("4", LinkModeTcp, "192.168.1.204", "4370", {{25, "2026-03-05 08:01:02"}});
        QCOMPARE(collectFrom("3").imported, 1);
        QCOMPARE(collectFrom("4").imported, 1);
        // The same person at the same second is stored twice, so punches on different terminals
        // don't count as duplicates of each other.
        QCOMPARE(storedPunches(), (QStringList{"3,0025,2026-03-05 08:01:02", "4,0025,2026-03-05 08:01:02"}));
        QVERIFY(QFile::exists(QDir(files.path()).filePath("20260305-03.txt")));
        QVERIFY(QFile::exists(QDir(files.path()).filePath("20260305-04.txt")));
        QCOMPARE(recordsOn("tcp:192.168.1.203:4370"), 0);
    }

    void cardWriting_data()
    {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("haveEmployee");
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("result");
        QTest::newRow("written: 0025 as 25") << true << true << "0025" << "8812345" << int(CardWrite::Written);
        QTest::newRow("no employee") << true << false << "" << "" << int(CardWrite::NoEmployee);
        // A card number made only of blanks counts as no card, not as a malformed one.
        QTest::newRow("no card") << true << true << "0025" << " " << int(CardWrite::NoCard);
        QTest::newRow("letters in the staff number") << true << true << "A025" << "8812345" << int(CardWrite::Failed);
        QTest::newRow("card not a number") << true << true << "0025" << "88-12" << int(CardWrite::Failed);
        QTest::newRow("before any connection") << false << true << "0025" << "8812345" << int(CardWrite::Failed);
    }
    void cardWriting()
    {
        QFETCH(bool, connect);
        QFETCH(bool, haveEmployee);
        QFETCH(QString, sn);
        QFETCH(QString, card);
        QFETCH(int, result);
        addTerminal("1", LinkModeTcp, "192.168.1.201", "4370", {});
        auto terminal = createAttendanceTerminal(f.app->ctx());
        TerminalLink link;
        // Without this step `link` keeps its defaults and the terminal was never connected, so the
        // write has to fail.
        if (connect) {
            Dataset rows(&f.db());
            rows.open("SELECT * FROM KQ_Machine");
            QVERIFY(ConnectTerminal(*terminal, rows, link));
        }
        QCOMPARE(int(WriteEmployeeCard(*terminal, link.machine, haveEmployee, sn, "周宁", card)), result);
        const QJsonArray users = sims().terminal("tcp:192.168.1.201:4370").value("users").toArray();
        // Anything but a written card must leave the terminal's user list empty.
        QCOMPARE(users.size(), result == int(CardWrite::Written) ? 1 : 0);
        if (!users.isEmpty()) {
            // The terminal stores numbers, so staff number 0025 arrives as 25.
            QCOMPARE(users[0].toObject().value("enroll").toInt(), 25);
            QCOMPARE(users[0].toObject().value("card").toInt(), 8812345);
            QVERIFY(users[0].toObject().value("enabled").toBool());
        }
    }

    // Two stations importing the same lines at once: each punch stored once, and each
    // line reported imported by exactly one of them.
    void importTwoStations()
    {
        const QString path = QDir(files.path()).filePath("race.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Minutes 00 to 29 give thirty different times, so no line repeats another within the
        // file.
        for (int i = 0; i < 30; ++i)
            file.write(QStringLiteral("1,0025,2026-03-05 08:%1:00\r\n").arg(i, 2, 10, QChar('0')).toUtf8());
        // Closing flushes the lines to disk before the two stations open the file by its path.
        file.close();
        // Six rounds with two stations. Each round starts from an empty table and must end with
        // exactly 30 rows.
        const auto results = test::Race(f.app->databases().branch(), 2).run(
            6,
            [&](Db& db, int, int) {
                // Each station works on the connection it is handed and reads the same file from
                // the start.
                PunchCollection c(db, "K01");
                return QString::number(c.importLines(path, 0).imported);
            },
            [&](int) { f.db().exec("DELETE FROM KQ_HistoryLog"); },
            [&](int) { QCOMPARE(f.count("KQ_HistoryLog", "1=1"), 30); });
        for (const QStringList& round : results) {
            QCOMPARE(round.size(), 2);
            // The row count can't show who reported what. A sum of 30, such as 18 and 12, means
            // that no line was claimed by both stations or by neither.
            QCOMPARE(round[0].toInt() + round[1].toInt(), 30);
        }
    }
};

KORVANE_TEST_CLASS(TstPunchCollection)
#include "tst_punchcollection.moc"
