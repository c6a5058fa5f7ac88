// Connection values of one database, as the INI file holds them. They are handed to the
// driver field by field; nothing here is ever pasted into one connection string.
#pragma once

#include <QString>

namespace korvane {

enum class DbDriver { Sqlite, Postgres };

struct ConnectionSettings {
    DbDriver driver = DbDriver::Sqlite;
    QString server;   // PostgreSQL host (or socket folder); unused for SQLite
    int port = 0;     // 0: the driver's default
    QString database; // SQLite: file path; PostgreSQL: database name
    QString user;
    QString password;
    bool integratedLogin = false; // PostgreSQL peer login as the operating-system user
    // SQLite only: a missing file is an error (a mistyped path must not open an empty
    // venue) unless the database is being created.
    bool createIfMissing = false;

    static DbDriver driverFromText(const QString& text);
    static QString driverText(DbDriver driver);
};

} // namespace korvane
