// A fresh pair of databases (branch and head office) for one test process, on the driver
// that scripts/test chose (KORVANE_TEST_DRIVER = sqlite or postgres). SQLite tests get a
// copy of the template files. PostgreSQL tests borrow a database from a pool on the
// server: each is made once from the template (or the schema files), and whoever borrows
// it next puts back the template's rows, sequences and statistics first, so every test
// starts from the state a new copy would have, without a CREATE DATABASE per test.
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
    QList<int> m_poolLocks; // one locked file per borrowed PostgreSQL database
};

} // namespace korvane::test
