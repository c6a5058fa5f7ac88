// Schema versions: a venue made by the previous release (its schema kept under
// fixtures/schema-v1/) upgrades to exactly the tables and columns a new venue gets.
#include "TestDatabase.h"
#include "TestMain.h"
#include "db/SchemaRunner.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>

using namespace korvane;

Q_DECLARE_METATYPE(korvane::DatabaseKind)

namespace {

QString kindName(DatabaseKind kind)
{
    return kind == DatabaseKind::Branch ? QStringLiteral("branch") : QStringLiteral("headoffice");
}

// How the previous release created a database: its files in name order, seeds last,
// version 1 recorded.
void createVersion1(Db& db, DatabaseKind kind)
{
    const QString dir = QFINDTESTDATA("fixtures/schema-v1/" + kindName(kind));
    if (dir.isEmpty())
        throw DbError(QStringLiteral("fixture schema-v1/%1 is missing").arg(kindName(kind)));
    QStringList files;
    const QStringList names =
        QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (bool seeds : {false, true}) {
        for (const QString& n : names) {
            if (n.endsWith(u".seed.sql") == seeds)
                files << QDir(dir).filePath(n);
        }
    }
    Db::Transaction tx(db);
    db.exec(QStringLiteral("CREATE TABLE Sys_SchemaVersion (Version INTEGER NOT NULL PRIMARY KEY, "
                           "AppliedAt VARCHAR(23) NOT NULL)"));
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("cannot read %1").arg(path));
        for (const QString& stmt :
             SchemaRunner::statements(QString::fromUtf8(f.readAll()), db.driver()))
            db.exec(stmt);
    }
    db.exec(QStringLiteral("INSERT INTO Sys_SchemaVersion (Version, AppliedAt) VALUES (1, '%1')")
                .arg(QStringLiteral("2024-01-01 00:00:00")));
    tx.commit();
}

// Table -> its columns, all in lower case (PostgreSQL folds them).
QMap<QString, QSet<QString>> shape(Db& db)
{
    QMap<QString, QSet<QString>> result;
    QSqlDatabase h = db.handle();
    for (const QString& t : h.tables()) {
        if (t.startsWith(u"sqlite_"))
            continue;
        const QSqlRecord rec = h.record(t);
        QSet<QString> cols;
        for (int i = 0; i < rec.count(); ++i)
            cols.insert(rec.fieldName(i).toLower());
        result.insert(t.toLower(), cols);
    }
    // Indexes as a table of their own, so a step that forgets one shows as a column.
    QSet<QString> indexes;
    QSqlQuery q = db.query(db.driver() == DbDriver::Postgres
                               ? QStringLiteral("SELECT indexname FROM pg_indexes"
                                                " WHERE schemaname = current_schema()")
                               : QStringLiteral("SELECT name FROM sqlite_master WHERE type ="
                                                " 'index' AND name NOT LIKE 'sqlite_%'"));
    while (q.next())
        indexes.insert(q.value(0).toString().toLower());
    result.insert(QStringLiteral("(indexes)"), indexes);
    return result;
}

QString differences(const QMap<QString, QSet<QString>>& upgraded,
                    const QMap<QString, QSet<QString>>& fresh)
{
    QStringList missing, extra;
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
        if (!upgraded.contains(it.key())) {
            missing << QStringLiteral("table %1 (append \"@create %1\" to the upgrade step)")
                           .arg(it.key());
            continue;
        }
        const QSet<QString>& have = upgraded[it.key()];
        for (const QString& c : it.value()) {
            if (!have.contains(c))
                missing << QStringLiteral("column %1.%2 (append \"ALTER TABLE %1 ADD COLUMN "
                                          "%2 ...;\" to the upgrade step)")
                               .arg(it.key(), c);
        }
        for (const QString& c : have) {
            if (!it.value().contains(c))
                extra << QStringLiteral("column %1.%2").arg(it.key(), c);
        }
    }
    for (auto it = upgraded.cbegin(); it != upgraded.cend(); ++it) {
        if (!fresh.contains(it.key()))
            extra << QStringLiteral("table %1").arg(it.key());
    }
    QString text;
    if (!missing.isEmpty())
        text += QStringLiteral("missing after upgrade: ") + missing.join(u"; ");
    if (!extra.isEmpty())
        text += QStringLiteral("%1only after upgrade (not in a new database): ")
                    .arg(text.isEmpty() ? QString() : QStringLiteral("\n")) +
                extra.join(u"; ");
    return text;
}

} // namespace

class TstSchema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The test that tells whoever changed a table that the upgrade step lacks a line.
    void version1UpgradesToTheCurrentSchema_data()
    {
        QTest::addColumn<DatabaseKind>("kind");
        QTest::newRow("branch") << DatabaseKind::Branch;
        QTest::newRow("headoffice") << DatabaseKind::HeadOffice;
    }
    void version1UpgradesToTheCurrentSchema()
    {
        QFETCH(DatabaseKind, kind);
        test::TestDatabases old(test::TestDatabases::Empty{});
        test::TestDatabases fresh(test::TestDatabases::Empty{});
        const bool branch = kind == DatabaseKind::Branch;
        Db db, ref;
        db.open(branch ? old.branch() : old.headOffice());
        ref.open(branch ? fresh.branch() : fresh.headOffice());
        createVersion1(db, kind);
        QCOMPARE(SchemaRunner::version(db), 1);
        SchemaRunner::create(ref, kind);

        QCOMPARE(SchemaRunner::upgrade(db, kind), SchemaRunner::CurrentVersion - 1);
        QCOMPARE(SchemaRunner::version(db), SchemaRunner::CurrentVersion);
        QVERIFY(shape(ref).size() > 1);
        const QString diff = differences(shape(db), shape(ref));
        if (!diff.isEmpty())
            QFAIL(qPrintable(kindName(kind) + QStringLiteral(": ") + diff));

        // A second start finds nothing to do.
        QCOMPARE(SchemaRunner::upgrade(db, kind), 0);
        QCOMPARE(SchemaRunner::upgrade(ref, kind), 0);
    }

    // CurrentVersion is the highest step present; every step names tables the current
    // schema defines.
    void stepsMatchTheCurrentVersion()
    {
        int highest = 1;
        for (DatabaseKind kind : {DatabaseKind::Branch, DatabaseKind::HeadOffice}) {
            const QStringList steps = SchemaRunner::upgradeFiles(kind);
            for (const QString& file : steps) {
                const int v = SchemaRunner::stepVersion(file);
                QVERIFY2(v >= 2, qPrintable(file));
                highest = std::max(highest, v);
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(f.readAll());
                for (DbDriver d : {DbDriver::Sqlite, DbDriver::Postgres}) {
                    try {
                        SchemaRunner::stepStatements(text, kind, d);
                    } catch (const DbError& e) {
                        QFAIL(qPrintable(file + QStringLiteral(": ") + e.message()));
                    }
                }
            }
        }
        QCOMPARE(SchemaRunner::CurrentVersion, highest);
    }

    void createExpandsTableAndIndexes()
    {
        const QStringList stmts = SchemaRunner::stepStatements(
            QStringLiteral("-- note\n@create sys_maxlsh\nUPDATE Sys_System SET HotelName = 'x';\n"),
            DatabaseKind::Branch, test::driverUnderTest());
        QCOMPARE(stmts.size(), 3);
        QVERIFY2(stmts[0].startsWith(u"CREATE TABLE Sys_Maxlsh"), qPrintable(stmts[0]));
        QVERIFY2(stmts[1].startsWith(u"CREATE UNIQUE INDEX Sys_Maxlsh_CodeDay"),
                 qPrintable(stmts[1]));
        QCOMPARE(stmts[2], QString("UPDATE Sys_System SET HotelName = 'x'"));

        for (const char* bad : {"@create NoSuchTable", "@drop Sys_Maxlsh"}) {
            try {
                SchemaRunner::stepStatements(QString::fromLatin1(bad), DatabaseKind::Branch,
                                             test::driverUnderTest());
                QFAIL(bad);
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(QString::fromLatin1(bad).section(u' ', 1)),
                         qPrintable(e.message()));
            }
        }
    }

    // A database from a newer release, or one without any schema, is not touched.
    void refusesWhatItCannotUpgrade()
    {
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        Db db;
        db.open(dbs.branch());
        try {
            SchemaRunner::upgrade(db, DatabaseKind::Branch);
            QFAIL("an empty database was upgraded");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(u"no Korvane schema"), qPrintable(e.message()));
        }
        SchemaRunner::create(db, DatabaseKind::Branch, false);
        db.exec("INSERT INTO Sys_SchemaVersion (Version, AppliedAt) VALUES (:v, 'later')",
                {{"v", SchemaRunner::CurrentVersion + 1}});
        try {
            SchemaRunner::upgrade(db, DatabaseKind::Branch);
            QFAIL("a newer schema was upgraded");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(u"newer than this program knows"),
                     qPrintable(e.message()));
        }
        QCOMPARE(SchemaRunner::version(db), SchemaRunner::CurrentVersion + 1);
    }
};

KORVANE_TEST_CLASS(TstSchema)
#include "tst_schema.moc"
