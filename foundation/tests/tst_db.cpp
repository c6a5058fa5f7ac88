// The database layer on the driver under test: bound values, reused statements,
// transactions, SQLite's durability settings, datasets writing through their update
// target, and the grid model over a dataset.
#include "Race.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "db/DatasetModel.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace korvane;

class TstDb : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabases> dbs;
    std::unique_ptr<Db> db;

    void fill()
    {
        db->exec("INSERT INTO T_Item (ItemID, ItemName, Price, isStop, GroupID) VALUES "
                 "('A1', '温泉', 88, 'n', 'G1'), ('B2', '桑拿', 68.5, 'y', 'G1'), "
                 "('C3', '足浴', 128, 'n', 'G2')");
    }

private Q_SLOTS:
    void init()
    {
        dbs = std::make_unique<test::TestDatabases>(test::TestDatabases::Empty{});
        db = std::make_unique<Db>();
        db->open(dbs->branch());
        db->exec("CREATE TABLE T_Item (ItemID VARCHAR(32) NOT NULL PRIMARY KEY, "
                 "ItemName VARCHAR(50), Price NUMERIC(18,4), isStop CHAR(1) DEFAULT 'n', "
                 "GroupID VARCHAR(10))");
        db->exec("CREATE TABLE T_Group (GroupID VARCHAR(10) NOT NULL PRIMARY KEY, GroupName "
                 "VARCHAR(50))");
        db->exec("INSERT INTO T_Group VALUES ('G1', '水疗'), ('G2', '足疗')");
    }
    void cleanup()
    {
        db.reset();
        dbs.reset();
    }

    // Quotes, Chinese text and the same parameter twice travel as values, never as SQL.
    void boundValues()
    {
        const QString evil = QStringLiteral("x'); DROP TABLE T_Item; --");
        db->exec("INSERT INTO T_Item (ItemID, ItemName) VALUES (:id, :name)",
                 {{"id", "Q1"}, {"name", evil}});
        QCOMPARE(
            db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = :id", {{"id", "Q1"}}).toString(),
            evil);
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item WHERE ItemID = :v OR ItemName = :v",
                            {{"v", "Q1"}})
                     .toInt(),
                 1);
        QVERIFY(!db->scalar("SELECT ItemID FROM T_Item WHERE ItemID = :id", {{"id", "none"}})
                     .isValid());
    }

    // Control characters typed into a box (a NUL among them) never reach a statement: the
    // text is stored and looked up without them; tabs and line breaks stay.
    void controlCharactersLeaveText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("NUL inside") << QString::fromUtf16(u"温\0泉", 3) << QStringLiteral("温泉");
        QTest::newRow("NUL alone") << QString(QChar(0)) << QString();
        QTest::newRow("bell, escape, form feed, unit separator")
            << QStringLiteral("a\x07" "b\x1b" "c\x0c" "d\x1f") << QStringLiteral("abcd");
        QTest::newRow("tab and line breaks kept")
            << QStringLiteral("a\tb\r\nc") << QStringLiteral("a\tb\r\nc");
        QString all;
        for (char16_t c = 0; c < 0x20; ++c)
            all += QChar(c);
        QTest::newRow("every C0 control") << all + u'x' << QStringLiteral("\t\n\rx");
    }
    void controlCharactersLeaveText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        db->exec("INSERT INTO T_Item (ItemID, ItemName) VALUES (:id, :name)",
                 {{"id", "Q1"}, {"name", typed}});
        QCOMPARE(db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = 'Q1'").toString(), stored);
        QCOMPARE(db->scalar("SELECT ItemID FROM T_Item WHERE ItemName = :name", {{"name", typed}})
                     .toString(),
                 QStringLiteral("Q1"));
        // A dataset's row write, and its next write that finds the row as it left it.
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        ds.append();
        ds.setValue("ItemID", "Q2");
        ds.setValue("ItemName", typed);
        ds.post();
        QCOMPARE(db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = 'Q2'").toString(), stored);
        ds.edit();
        ds.setValue("ItemName", typed + u'2');
        ds.post();
        ds.edit();
        ds.setValue("isStop", "y");
        ds.post();
        QCOMPARE(db->scalar("SELECT ItemName || isStop FROM T_Item WHERE ItemID = 'Q2'").toString(),
                 stored + u'2' + u'y');
    }

    // Placeholders as both drivers receive them: a name used more than once, quoted text and
    // comments holding ':' and quotes, casts, names matched case-blind, and a statement of
    // thousands of values; each through a reused statement and through a handed-out query.
    void placeholders_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Params>("params");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("postgresOnly");
        const auto text = [](const char* name) {
            return QStringLiteral("CAST(:%1 AS VARCHAR(20))").arg(QLatin1String(name));
        };
        QTest::newRow("name used three times")
            << QStringLiteral("SELECT %1 || '-' || %2 || '-' || %1 || %1").arg(text("a"), text("b"))
            << Params{{"a", "x"}, {"b", "y"}} << "x-y-xx" << false;
        QTest::newRow("quoted ':' and quotes")
            << QStringLiteral("SELECT 'at :a o''clock :b ' || %1 AS \"at:a\"").arg(text("a"))
            << Params{{"a", "v"}} << "at :a o'clock :b v" << false;
        QTest::newRow("comments")
            << QStringLiteral("SELECT %1 -- the guest's :b, 'open\n || %2 /* :a's ? */ || %1")
                   .arg(text("a"), text("c"))
            << Params{{"a", "1"}, {"c", "2"}} << "121" << false;
        QTest::newRow("case-blind names")
            << QStringLiteral("SELECT %1 || %2").arg(text("Name"), text("NAME"))
            << Params{{"name", "n"}} << "nn" << false;
        QTest::newRow("left out is NULL")
            << QStringLiteral("SELECT COALESCE(%1, 'none') || %2").arg(text("a"), text("b"))
            << Params{{"b", "!"}} << "none!" << false;
        QTest::newRow("cast with ::")
            << QStringLiteral("SELECT :a::text || '::' || :b::int + 1 || :a")
            << Params{{"a", "t"}, {"b", 41}} << "t::42t" << true;
        QStringList rows;
        Params many;
        qint64 sum = 0;
        for (int i = 0; i < 3000; ++i) {
            rows << QStringLiteral("(:v%1, :w, :v%1)").arg(i);
            many.insert(QStringLiteral("v%1").arg(i), QString::number(i));
            sum += 2 * i + 1;
        }
        many.insert(QStringLiteral("w"), QStringLiteral("1"));
        QTest::newRow("3000 names, each twice, and one in every row")
            << QStringLiteral("SELECT SUM(CAST(column1 AS INTEGER) + CAST(column2 AS INTEGER) +"
                              " CAST(column3 AS INTEGER)) FROM (VALUES %1) AS t")
                   .arg(rows.join(u", "))
            << many << QString::number(sum) << false;
    }
    void placeholders()
    {
        QFETCH(QString, sql);
        QFETCH(Params, params);
        QFETCH(QString, expected);
        QFETCH(bool, postgresOnly);
        if (postgresOnly && db->driver() != DbDriver::Postgres)
            QSKIP("a PostgreSQL cast");
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(db->scalar(sql, params).toString(), expected);
            QSqlQuery q = db->query(sql, params);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), expected);
        }
    }

    void errorsCarryTheDriverText()
    {
        try {
            db->exec("SELECT NoSuchColumn FROM T_Item");
            QFAIL("no error raised");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
            QCOMPARE(e.sql(), QString("SELECT NoSuchColumn FROM T_Item"));
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        {
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('R1')");
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 0);
        try {
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('R2')");
            {
                Db::Transaction inner(*db);
                db->exec("INSERT INTO T_Item (ItemID) VALUES ('R2')"); // duplicate key
                inner.commit();
            }
            tx.commit();
        } catch (const DbError&) {
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 0);
        {
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('R3')");
            tx.commit();
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 1);
    }

    // A failure caught inside the transaction must not let the outer one commit the
    // writes made before and beside it.
    void caughtInnerFailureRollsBackTheWhole_data()
    {
        QTest::addColumn<bool>("driverError");
        QTest::newRow("driver error") << true;
        QTest::newRow("program error") << false;
    }
    void caughtInnerFailureRollsBackTheWhole()
    {
        QFETCH(bool, driverError);
        {
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('R1')");
            try {
                Db::Transaction inner(*db);
                db->exec("INSERT INTO T_Item (ItemID) VALUES ('R2')");
                if (driverError)
                    db->exec("INSERT INTO T_Item (ItemID) VALUES ('R2')"); // duplicate key
                else
                    throw std::runtime_error("stock check failed");
                inner.commit();
            } catch (const std::exception&) {
            }
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 0);
        {
            Db::Transaction tx(*db);
            Db::Transaction inner(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('R3')");
            inner.commit();
            tx.commit();
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 1);
    }

    // A repeated statement is prepared once per connection; a result left half read does
    // not disturb the next run, nor hide another station's later writes.
    void statementsAreReused()
    {
        fill();
        const QString sql = "SELECT ItemID FROM T_Item WHERE GroupID = :g ORDER BY ItemID";
        for (int run = 0; run < 2; ++run) {
            QSqlQuery q = db->query(sql, {{"g", "G1"}});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString("A1")); // B2 is left unread
        }
        QCOMPARE(db->scalar(sql, {{"g", "G1"}}).toString(), QString("A1"));
        Db other;
        other.open(db->settings());
        other.exec("INSERT INTO T_Item (ItemID, GroupID) VALUES ('A0', 'G1')");
        QCOMPARE(db->scalar(sql, {{"g", "G1"}}).toString(), QString("A0"));
        QSqlQuery all = db->query(sql, {{"g", "G1"}});
        QStringList ids;
        while (all.next())
            ids << all.value(0).toString();
        QCOMPARE(ids, QStringList({"A0", "A1", "B2"}));

        if (db->driver() == DbDriver::Postgres) {
            // One server-side statement served all five runs.
            QSqlQuery ps = db->query("SELECT COUNT(*), SUM(generic_plans + custom_plans) FROM "
                                     "pg_prepared_statements WHERE statement LIKE "
                                     "'%FROM T_Item WHERE GroupID = $1 ORDER BY ItemID'");
            QVERIFY(ps.next());
            QCOMPARE(ps.value(0).toInt(), 1);
            QCOMPARE(ps.value(1).toInt(), 5);
        }

        // A value left out is NULL, not the one bound on the statement's previous run.
        const QString two = "SELECT COUNT(*) FROM T_Item WHERE ItemID = :a OR ItemName = :b";
        QCOMPARE(db->scalar(two, {{"a", "none"}, {"b", "温泉"}}).toInt(), 1);
        QCOMPARE(db->scalar(two, {{"a", "none"}}).toInt(), 0);
        QCOMPARE(db->scalar(two, {{"A", "A1"}}).toInt(), 1); // names match case-blind

        if (db->driver() != DbDriver::Postgres)
            return; // Qt's SQLite driver cannot follow a column count changed under it
        // Another station changed the table's shape: the statement is prepared anew.
        const QString star = "SELECT * FROM T_Item WHERE ItemID = :id";
        const int columns = db->query(star, {{"id", "A1"}}).record().count();
        other.exec("ALTER TABLE T_Item ADD COLUMN Extra VARCHAR(5)");
        QCOMPARE(db->query(star, {{"id", "A1"}}).record().count(), columns + 1);
    }

    // WAL so stations read while one writes, FULL so a reported sale survives a power
    // failure; a file that does not take them is refused.
    void sqliteSettingsTakeEffect()
    {
        if (db->driver() != DbDriver::Sqlite)
            QSKIP("SQLite only");
        QCOMPARE(db->scalar("PRAGMA journal_mode").toString().toLower(), QString("wal"));
        QCOMPARE(db->scalar("PRAGMA synchronous").toInt(), 2);
        QCOMPARE(db->scalar("PRAGMA busy_timeout").toInt(), Db::SqliteBusyTimeoutMs);

        QTemporaryDir dir;
        const QString path = dir.filePath("notadb.db");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        ConnectionSettings s;
        s.database = path;
        Db bad;
        try {
            bad.open(s);
            QFAIL("a file that is no database was opened");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(path) && e.message().contains("journal_mode"),
                     qPrintable(e.message()));
        }
        QVERIFY(!bad.isOpen());
    }

    void serverNowIsNow()
    {
        QDateTime t = db->serverNow();
        QVERIFY(t.isValid());
        QVERIFY(qAbs(t.secsTo(QDateTime::currentDateTime())) < 120);
    }

    // SQLite stores NUMERIC as a double; totals must still come out exact.
    void moneySumsExactly()
    {
        for (int i = 0; i < 10; ++i)
            db->exec("INSERT INTO T_Item (ItemID, Price) VALUES (:id, :p)",
                     {{"id", QString("M%1").arg(i)},
                      {"p", QVariant::fromValue(Money::fromString("0.1"))}});
        QCOMPARE(Money::fromVariant(db->scalar("SELECT SUM(Price) FROM T_Item")),
                 Money::fromInt(1));
    }

    void datasetFieldsAreCaseBlind()
    {
        fill();
        Dataset ds(db.get());
        ds.open("SELECT I.*, G.GroupName FROM T_Item I JOIN T_Group G ON G.GroupID = I.GroupID "
                "ORDER BY I.ItemID");
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(ds.text("itemname"), QString("温泉"));
        QCOMPARE(ds.text("ITEMNAME"), QString("温泉"));
        QCOMPARE(ds.money("Price"), Money::fromInt(88));
        QVERIFY(ds.locate("ItemID", "C3"));
        QCOMPARE(ds.text("GroupName"), QString("足疗"));
        QVERIFY(!ds.locate("ItemID", "Z9"));
        QCOMPARE(ds.row(), 2);
    }

    // A list loaded again runs its prepared statement again: it shows another station's
    // rows written since, keeps its columns when no row matches, and follows a table that
    // changed shape under it.
    void datasetLoadsAgainOnItsStatement()
    {
        fill();
        Dataset ds(db.get());
        ds.setSql("SELECT * FROM T_Item WHERE GroupID = :g ORDER BY ItemID", {{"g", "G1"}});
        ds.open();
        QCOMPARE(ds.rowCount(), 2);
        Db other;
        other.open(db->settings());
        other.exec("INSERT INTO T_Item (ItemID, GroupID) VALUES ('A0', 'G1')");
        ds.open();
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(ds.text("ItemID"), QString("A0"));
        const int columns = ds.fieldCount();
        ds.setParam("g", "none");
        ds.open();
        QVERIFY(ds.isEmpty());
        QCOMPARE(ds.fieldCount(), columns);
        QVERIFY(ds.hasField("ItemName"));
        other.exec("ALTER TABLE T_Item ADD COLUMN Extra VARCHAR(5)");
        ds.setParam("g", "G1");
        ds.open();
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(ds.fieldCount(), columns + 1);
        QVERIFY(ds.hasField("Extra"));
    }

    // A joined column is shown but never written back to the update target.
    void datasetAppendAndEditWriteTheTarget()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT I.*, G.GroupName FROM T_Item I JOIN T_Group G ON G.GroupID = I.GroupID "
                "ORDER BY I.ItemID");
        ds.append();
        ds.setValue("ItemID", "D4");
        ds.setValue("ItemName", "搓背");
        ds.setValue("GroupID", "G2");
        ds.setValue("GroupName", "ignored");
        ds.post();
        QCOMPARE(db->scalar("SELECT isStop FROM T_Item WHERE ItemID = 'D4'").toString(),
                 QString("n"));
        // The stored default came back, so editing it finds the row unchanged.
        QCOMPARE(ds.text("isStop"), QString("n"));
        ds.edit();
        ds.setValue("isStop", "y");
        ds.post();
        QCOMPARE(db->scalar("SELECT isStop FROM T_Item WHERE ItemID = 'D4'").toString(),
                 QString("y"));

        QVERIFY(ds.locate("ItemID", "B2"));
        ds.edit();
        ds.setValue("Price", QVariant::fromValue(Money::fromString("70.25")));
        ds.post();
        QCOMPARE(Money::fromVariant(db->scalar("SELECT Price FROM T_Item WHERE ItemID = 'B2'")),
                 Money::fromString("70.25"));

        ds.edit();
        ds.setValue("ItemName", "changed");
        ds.cancel();
        QCOMPARE(ds.text("ItemName"), QString("桑拿"));
        QCOMPARE(db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = 'B2'").toString(),
                 QString("桑拿"));
    }

    // A row read back from its INSERT joins the list as a loaded row would: current, its
    // defaults as stored, columns the list lacks left out, and a pending edit saved first.
    void datasetTakesAStoredRow()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT ItemID, ItemName, isStop FROM T_Item ORDER BY ItemID");
        ds.edit();
        ds.setValue("ItemName", "温泉2");
        QSqlQuery q = db->query("INSERT INTO T_Item (ItemID, ItemName, Price) VALUES ('D4',"
                                " '搓背', 10) RETURNING *");
        QVERIFY(q.next());
        const QSqlRecord stored = q.record();
        q.finish();
        ds.appendStored(stored);
        QCOMPARE(db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = 'A1'").toString(),
                 QString("温泉2"));
        QCOMPARE(ds.rowCount(), 4);
        QCOMPARE(ds.row(), 3);
        QCOMPARE(ds.text("ItemID"), QString("D4"));
        QCOMPARE(ds.text("isStop"), QString("n"));
        QVERIFY(!ds.hasField("Price"));
        ds.edit();
        ds.setValue("isStop", "y");
        ds.post();
        QCOMPARE(db->scalar("SELECT isStop FROM T_Item WHERE ItemID = 'D4'").toString(),
                 QString("y"));
    }

    // An empty dataset of a table takes a typed record and saves it; a name that is no
    // identifier never reaches the statement.
    void emptyDatasetOfATable()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.openEmpty("T_Item");
        QVERIFY(ds.isEmpty());
        QVERIFY(ds.fieldNames().contains("ItemName", Qt::CaseInsensitive));
        ds.append();
        ds.setValue("ItemID", "E5");
        ds.setValue("ItemName", "汗蒸");
        ds.setValue("GroupID", "G1");
        ds.post();
        QCOMPARE(db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = 'E5'").toString(),
                 QString("汗蒸"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.openEmpty("T_Item; DROP TABLE T_Item"));
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 4);
    }

    void movingOffAnEditedRowPostsIt()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        ds.edit();
        ds.setValue("ItemName", "温泉2");
        ds.next();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = 'A1'").toString(),
                 QString("温泉2"));
    }

    void removeAndVanishedRows()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        ds.remove();
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(ds.text("ItemID"), QString("B2"));
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 2);

        // Another station deleted the row meanwhile: the edit must not report success.
        db->exec("DELETE FROM T_Item WHERE ItemID = 'B2'");
        ds.edit();
        ds.setValue("ItemName", "x");
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
    }

    // A row deleted after another station changed it would take that change with it
    // unseen: the delete is refused and the row stays, in the table and on screen.
    void removeRefusesARowChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("removed");
        QTest::newRow("unchanged") << "" << true;
        QTest::newRow("name changed")
            << "UPDATE T_Item SET ItemName = '冷泉' WHERE ItemID = 'A1'" << false;
        QTest::newRow("price changed") << "UPDATE T_Item SET Price = 90 WHERE ItemID = 'A1'"
                                       << false;
        QTest::newRow("deleted") << "DELETE FROM T_Item WHERE ItemID = 'A1'" << false;
        QTest::newRow("another row changed")
            << "UPDATE T_Item SET Price = 1 WHERE ItemID = 'B2'" << true;
    }
    void removeRefusesARowChangedMeanwhile()
    {
        QFETCH(QString, change);
        QFETCH(bool, removed);
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        const int before = ds.rowCount();
        if (!change.isEmpty())
            db->exec(change);
        const int expected =
            db->scalar("SELECT COUNT(*) FROM T_Item").toInt() - (removed ? 1 : 0);
        if (removed) {
            ds.remove();
            QCOMPARE(ds.rowCount(), before - 1);
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, ds.remove());
            QCOMPARE(ds.rowCount(), before);
            QCOMPARE(ds.text("ItemID"), QString("A1"));
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), expected);
    }

    // A connection lost and reopened inside a transaction: what the transaction wrote
    // before is gone with the session, so nothing after it may write on in autocommit,
    // and the commit must not report success.
    void lostConnectionEndsTheTransaction_data()
    {
        QTest::addColumn<bool>("serverKills");
        QTest::newRow("connection closed") << false;
        QTest::newRow("server ends the session") << true;
    }
    void lostConnectionEndsTheTransaction()
    {
        QFETCH(bool, serverKills);
        if (serverKills && db->driver() != DbDriver::Postgres)
            QSKIP("only a database server can end a session");
        {
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('R1')");
            if (serverKills) {
                const int pid = db->scalar("SELECT pg_backend_pid()").toInt();
                Db admin;
                admin.open(test::postgresServer("postgres"));
                admin.scalar("SELECT pg_terminate_backend(:p)", {{"p", pid}});
                // The statement that meets the dead session fails and reopens.
                QVERIFY_THROWS_EXCEPTION(
                    DbError, db->exec("INSERT INTO T_Item (ItemID) VALUES ('R2')"));
            } else {
                db->close();
            }
            QVERIFY_THROWS_EXCEPTION(DbError, [&] { Db::Transaction nested(*db); }());
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     db->exec("INSERT INTO T_Item (ItemID) VALUES ('R3')"));
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 0);
        // The connection works again for the next transaction.
        Db::Transaction next(*db);
        db->exec("INSERT INTO T_Item (ItemID) VALUES ('R5')");
        next.commit();
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 1);
    }

    // After a server restart every session is gone: outside a transaction the first
    // statement of a connection runs again on the reopened connection, a read or a write,
    // once; inside a transaction it still fails, and nothing of the transaction is written.
    void statementAfterTheServerEndedTheSession_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("read") << "SELECT COUNT(*) FROM T_Item" << false;
        QTest::newRow("write") << "INSERT INTO T_Item (ItemID) VALUES (:k)" << false;
        QTest::newRow("transaction begun") << "BEGIN" << false;
        QTest::newRow("read in a transaction") << "SELECT COUNT(*) FROM T_Item" << true;
        QTest::newRow("write in a transaction") << "INSERT INTO T_Item (ItemID) VALUES (:k)"
                                                << true;
    }
    void statementAfterTheServerEndedTheSession()
    {
        QFETCH(QString, statement);
        QFETCH(bool, inTransaction);
        if (db->driver() != DbDriver::Postgres)
            QSKIP("only a database server can end a session");
        // A statement prepared on the old session is prepared again on the new one.
        db->scalar("SELECT COUNT(*) FROM T_Item WHERE ItemID = :k", {{"k", "X"}});
        auto endSession = [&] {
            const int pid = db->scalar("SELECT pg_backend_pid()").toInt();
            Db admin;
            admin.open(test::postgresServer("postgres"));
            QVERIFY(admin.scalar("SELECT pg_terminate_backend(:p, 5000)", {{"p", pid}}).toBool());
        };
        if (statement == u"BEGIN") {
            endSession();
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('W1')");
            tx.commit();
            QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 1);
            return;
        }
        const Params k{{"k", "W1"}};
        const bool write = statement.startsWith(u"INSERT");
        if (!inTransaction) {
            endSession();
            if (write)
                QCOMPARE(db->exec(statement, k), 1);
            else
                QCOMPARE(db->scalar(statement, k).toInt(), 0);
            QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item WHERE ItemID = :k", k).toInt(),
                     write ? 1 : 0);
            return;
        }
        {
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('T1')");
            endSession();
            QVERIFY_THROWS_EXCEPTION(DbError, db->exec(statement, k));
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 0);
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item WHERE ItemID = :k", {{"k", "X"}}).toInt(),
                 0);
    }

    // A companion once opened is opened again with its owner after a reconnect, before any
    // statement that needs it, so no transaction of the owner pays a connect.
    void companionOpensWithItsOwner_data()
    {
        QTest::addColumn<bool>("serverKills");
        QTest::newRow("owner closed and reopened") << false;
        QTest::newRow("server ends both sessions") << true;
    }
    void companionOpensWithItsOwner()
    {
        QFETCH(bool, serverKills);
        if (db->driver() != DbDriver::Postgres) {
            QVERIFY_THROWS_EXCEPTION(DbError, db->companion());
            QSKIP("a companion connection is for PostgreSQL only");
        }
        Db& companion = db->companion();
        QVERIFY(companion.isOpen());
        const int before = companion.scalar("SELECT pg_backend_pid()").toInt();
        if (serverKills) {
            Db admin;
            admin.open(test::postgresServer("postgres"));
            admin.scalar("SELECT pg_terminate_backend(:p, 5000)", {{"p", before}});
            admin.scalar("SELECT pg_terminate_backend(:p, 5000)",
                         {{"p", db->scalar("SELECT pg_backend_pid()").toInt()}});
            // The owner's statement that meets its dead session reopens both and runs.
            QCOMPARE(db->scalar("SELECT 1").toInt(), 1);
        } else {
            db->close();
            QVERIFY(!companion.isOpen());
            db->ensureOpen();
        }
        QVERIFY(companion.isOpen());
        const int after = companion.scalar("SELECT pg_backend_pid()").toInt();
        QVERIFY(after != before);
        QCOMPARE(&db->companion(), &companion);
    }

    // Read, compute and write back: two stations at once lose one of the two updates
    // unless the row is taken before it is read.
    void rowsTakenBeforeReadingKeepTheirValue()
    {
        db->exec("INSERT INTO T_Item (ItemID, Price) VALUES ('C1', 0)");
        const QString read = "SELECT Price FROM T_Item WHERE ItemID = 'C1'";
        constexpr int rounds = 20;
        const QList<QStringList> results =
            test::Race(dbs->branch(), 2).run(rounds, [&](Db& own, int, int) {
                Db::Transaction tx(own);
                QSqlQuery q = own.selectForUpdate(read);
                const Money price = Money::fromVariant(q.next() ? q.value(0) : QVariant());
                q.finish();
                own.exec("UPDATE T_Item SET Price = :p WHERE ItemID = 'C1'",
                         {{"p", QVariant::fromValue(price + Money::fromInt(1))}});
                tx.commit();
                return QStringLiteral("ok");
            });
        QCOMPARE(test::Race::count(results, "ok"), 2 * rounds);
        QCOMPARE(Money::fromVariant(db->scalar(read)), Money::fromInt(2 * rounds));
        QVERIFY_THROWS_EXCEPTION(DbError, db->selectForUpdate(read));
        QVERIFY_THROWS_EXCEPTION(DbError, db->lockRows(read));
    }

    // Saving a row checks the key and what this station read of the columns it changed,
    // so another station's change of the same columns is reported, not overwritten.
    void saveNoticesAnotherStationsChange_data()
    {
        QTest::addColumn<QString>("before"); // run before the dataset reads the row
        QTest::addColumn<QString>("other");  // the other station, while this one edits
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QString>("guard"); // a column the save must find unchanged
        const QString rename = "UPDATE T_Item SET ItemName = '别的' WHERE ItemID = 'B2'";
        const QString noName = "UPDATE T_Item SET ItemName = NULL WHERE ItemID = 'B2'";
        const QString floating = "UPDATE T_Item SET Price = Price + 0.1 + 0.2 WHERE ItemID = 'B2'";
        const QVariant name = QString("新名");
        const QVariant price = QVariant::fromValue(Money::fromInt(70));
        QTest::newRow("same column") << "" << rename << "ItemName" << name << false << "";
        QTest::newRow("other column") << ""
                                      << "UPDATE T_Item SET GroupID = 'G2' WHERE ItemID = 'B2'"
                                      << "ItemName" << name << true << "";
        QTest::newRow("deleted") << ""
                                 << "DELETE FROM T_Item WHERE ItemID = 'B2'"
                                 << "ItemName" << name << false << "";
        QTest::newRow("null unchanged") << noName << ""
                                        << "ItemName" << name << true << "";
        QTest::newRow("null filled in") << noName << rename << "ItemName" << name << false << "";
        QTest::newRow("money unchanged") << floating << ""
                                         << "Price" << price << true << "";
        QTest::newRow("money changed")
            << floating << "UPDATE T_Item SET Price = Price + 0.0001 WHERE ItemID = 'B2'"
            << "Price" << price << false << "";
        const QString stop = "UPDATE T_Item SET isStop = 'n' WHERE ItemID = 'B2'";
        QTest::newRow("guarded column changed")
            << "" << stop << "ItemName" << name << false << "isStop";
        QTest::newRow("guarded column unchanged")
            << ""
            << "UPDATE T_Item SET GroupID = 'G2' WHERE ItemID = 'B2'"
            << "ItemName" << name << true << "isStop";
    }

    void saveNoticesAnotherStationsChange()
    {
        QFETCH(QString, before);
        QFETCH(QString, other);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, saves);
        QFETCH(QString, guard);
        fill();
        if (!before.isEmpty())
            db->exec(before);
        Db station;
        station.open(db->settings());
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        if (!guard.isEmpty())
            ds.setGuardColumns({guard});
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        QVERIFY(ds.locate("ItemID", "B2"));
        ds.edit();
        ds.setValue(field, value);
        if (!other.isEmpty())
            station.exec(other);
        const QVariant theirs =
            station.scalar("SELECT " + field + " FROM T_Item WHERE ItemID = 'B2'");
        if (!saves) {
            try {
                ds.post();
                QFAIL("the save went through");
            } catch (const StaleRow&) {
            }
            QCOMPARE(station.scalar("SELECT " + field + " FROM T_Item WHERE ItemID = 'B2'"),
                     theirs);
            return;
        }
        ds.post();
        QCOMPARE(station.scalar("SELECT " + field + " FROM T_Item WHERE ItemID = 'B2'").toString(),
                 value.metaType() == QMetaType::fromType<Money>()
                     ? station.scalar("SELECT Price FROM T_Item WHERE ItemID = 'B2'").toString()
                     : value.toString());
        if (field == "Price")
            QCOMPARE(Money::fromVariant(station.scalar("SELECT Price FROM T_Item WHERE ItemID = "
                                                       "'B2'")),
                     value.value<Money>());
        if (other.contains("GroupID"))
            QCOMPARE(station.scalar("SELECT GroupID FROM T_Item WHERE ItemID = 'B2'").toString(),
                     QString("G2"));
        // The saved values are the new originals: a second save goes through.
        ds.edit();
        ds.setValue(field, field == "Price" ? QVariant::fromValue(Money::fromString("70.5"))
                                            : QVariant(QString("再改")));
        ds.post();
    }

    void readOnlyDatasetRefusesToPost()
    {
        fill();
        Dataset ds(db.get());
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        ds.edit();
        ds.setValue("ItemName", "x");
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
    }

    void modelSortsAndEdits()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        DatasetModel model(&ds, {{"ItemID", "编号"},
                                 {"Price", "价格", GridColumn::Money},
                                 {"isStop", "停用", GridColumn::Check, false}});
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("价格"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("68.50"));

        model.cycleSort(1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("B2"));
        model.cycleSort(1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("C3"));
        model.cycleSort(1);
        QCOMPARE(model.sortColumn(), -1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("A1"));

        QCOMPARE(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(model.setData(model.index(0, 2), Qt::Checked, Qt::CheckStateRole));
        ds.post();
        QCOMPARE(db->scalar("SELECT isStop FROM T_Item WHERE ItemID = 'A1'").toString(),
                 QString("y"));
        QCOMPARE(model.columnSum(1), Money::fromString("284.5"));
    }
};

KORVANE_TEST_CLASS(TstDb)
#include "tst_db.moc"
