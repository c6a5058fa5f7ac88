#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

namespace korvane::test {

namespace {
int g_counter = 0;

// Maintenance connection to the server's "postgres" database.
void adminExec(const QString& sql)
{
    Db admin;
    admin.open(postgresServer(QStringLiteral("postgres")));
    admin.exec(sql);
}
} // namespace

DbDriver driverUnderTest()
{
    return ConnectionSettings::driverFromText(qEnvironmentVariable("KORVANE_TEST_DRIVER"));
}

QString driverName()
{
    return ConnectionSettings::driverText(driverUnderTest());
}

ConnectionSettings postgresServer(const QString& database)
{
    ConnectionSettings s;
    s.driver = DbDriver::Postgres;
    s.server = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("PGPORT");
    if (s.port == 0)
        s.port = 5432;
    s.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    s.database = database;
    return s;
}

TestDatabases::TestDatabases(bool withSeeds)
{
    m_branch = make(DatabaseKind::Branch, withSeeds);
    m_headOffice = make(DatabaseKind::HeadOffice, withSeeds);
}

TestDatabases::TestDatabases(Empty)
{
    m_branch = make(DatabaseKind::Branch, false, true);
    m_headOffice = make(DatabaseKind::HeadOffice, false, true);
}

ConnectionSettings TestDatabases::make(DatabaseKind kind, bool withSeeds, bool empty)
{
    const bool branch = kind == DatabaseKind::Branch;
    const QString tag = branch ? QStringLiteral("branch") : QStringLiteral("headoffice");
    if (driverUnderTest() == DbDriver::Sqlite) {
        ConnectionSettings s;
        s.driver = DbDriver::Sqlite;
        s.database = m_dir.filePath(tag + QStringLiteral(".db"));
        s.createIfMissing = true;
        const QString tplDir = qEnvironmentVariable("KORVANE_SQLITE_TEMPLATE_DIR");
        if (empty) {
            Db db;
            db.open(s); // creates the empty file
        } else if (withSeeds && !tplDir.isEmpty() &&
                   QFile::exists(tplDir + u'/' + tag + QStringLiteral(".db"))) {
            QFile::copy(tplDir + u'/' + tag + QStringLiteral(".db"), s.database);
            QFile::setPermissions(s.database, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            Db db;
            db.open(s);
            SchemaRunner::create(db, kind, withSeeds);
        }
        s.createIfMissing = false;
        return s;
    }
    const QString name = QStringLiteral("kvt_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++g_counter)
                             .arg(branch ? u'b' : u'h');
    const QString tpl = qEnvironmentVariable(branch ? "KORVANE_PG_TEMPLATE_BRANCH"
                                                    : "KORVANE_PG_TEMPLATE_HEADOFFICE");
    if (empty) {
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(name));
        m_pgDatabases << name;
    } else if (withSeeds && !tpl.isEmpty()) {
        adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl));
        m_pgDatabases << name;
    } else {
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(name));
        m_pgDatabases << name;
        Db db;
        db.open(postgresServer(name));
        SchemaRunner::create(db, kind, withSeeds);
    }
    return postgresServer(name);
}

TestDatabases::~TestDatabases()
{
    for (const QString& name : m_pgDatabases) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const DbError& e) {
            qWarning("could not drop test database %s: %s", qPrintable(name),
                     qPrintable(e.message()));
        }
    }
}

} // namespace korvane::test
