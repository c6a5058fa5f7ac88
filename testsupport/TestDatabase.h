// A fresh pair of databases (branch and head office) for one test process, on the driver
// that scripts/test chose (KORVANE_TEST_DRIVER = sqlite or postgres). PostgreSQL tests get
// databases of their own, copied from the template scripts/test prepared when there is
// one, so CTest can run test functions in parallel.
#pragma once

#include "db/SchemaRunner.h"

#include <QTemporaryDir>

namespace korvane::test {

DbDriver driverUnderTest();
QString driverName();
// Server, port and user of the test PostgreSQL server (PGHOST, PGPORT, PGUSER).
ConnectionSettings postgresServer(const QString& database);

class TestDatabases {
public:
    // withSeeds: the static rows a new venue starts with (modules, settings rows).
    explicit TestDatabases(bool withSeeds = true);
    // Empty databases, for code that creates the schema itself.
    struct Empty {};
    explicit TestDatabases(Empty);
    ~TestDatabases();
    TestDatabases(const TestDatabases&) = delete;
    TestDatabases& operator=(const TestDatabases&) = delete;

    const ConnectionSettings& branch() const { return m_branch; }
    const ConnectionSettings& headOffice() const { return m_headOffice; }

private:
    ConnectionSettings make(DatabaseKind kind, bool withSeeds, bool empty = false);
    QTemporaryDir m_dir;
    ConnectionSettings m_branch, m_headOffice;
    QStringList m_pgDatabases;
};

} // namespace korvane::test
