// Creates a database from the DDL files embedded under :/schema/<kind>/, filling the few
// per-database placeholders, and records the schema version. A database made by an older
// release is brought up by the upgrade steps under :/schema/<kind>/upgrade/VVV.sql.
#pragma once

#include "Db.h"

namespace korvane {

enum class DatabaseKind { Branch, HeadOffice };

class SchemaRunner {
public:
    // The highest upgrade step of either kind (a test holds it to the files).
    static constexpr int CurrentVersion = 10;

    // Runs every NN_name.sql of the kind in name order, then every NN_name.seed.sql, in
    // one transaction, and records CurrentVersion. Refuses a database that already holds
    // a schema.
    static void create(Db& db, DatabaseKind kind, bool withSeeds = true);
    // Applies, in order and each in its own transaction, every upgrade step above the
    // database's version; returns how many ran. Refuses a database without a schema or
    // with a version newer than this program knows.
    static int upgrade(Db& db, DatabaseKind kind);
    // The recorded version, 0 when the database holds no schema.
    static int version(Db& db);

    // The statements of one file with placeholders filled for the driver.
    static QStringList statements(const QString& text, DbDriver driver);
    static QStringList files(DatabaseKind kind, bool seeds);
    // Upgrade step files of the kind, in version order.
    static QStringList upgradeFiles(DatabaseKind kind);
    // The version an upgrade step file brings the database to (its name: 002.sql -> 2).
    static int stepVersion(const QString& file);
    // The statements one upgrade step runs: "@create Table" lines expanded into the
    // table's CREATE TABLE and CREATE INDEX statements from the current schema files.
    static QStringList stepStatements(const QString& text, DatabaseKind kind, DbDriver driver);
};

} // namespace korvane
