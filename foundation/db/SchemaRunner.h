// Creates a database from the DDL files embedded under :/schema/<kind>/, filling the few
// per-database placeholders, and records the schema version so a later release can
// migrate an existing venue.
#pragma once

#include "Db.h"

namespace korvane {

enum class DatabaseKind { Branch, HeadOffice };

class SchemaRunner {
public:
    static constexpr int CurrentVersion = 1;

    // Runs every NN_name.sql of the kind in name order, then every NN_name.seed.sql, in
    // one transaction. Refuses a database that already holds a schema.
    static void create(Db& db, DatabaseKind kind, bool withSeeds = true);
    // The recorded version, 0 when the database holds no schema.
    static int version(Db& db);

    // The statements of one file with placeholders filled for the driver.
    static QStringList statements(const QString& text, DbDriver driver);
    static QStringList files(DatabaseKind kind, bool seeds);
};

} // namespace korvane
