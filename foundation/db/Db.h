// One database connection. All SQL goes through bound parameters; errors raise DbError
// carrying the driver's text. Statements with parameters are prepared once per connection
// and SQL text and reused, so a repeated query costs one round trip.
#pragma once

#include "ConnectionSettings.h"
#include "DbError.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace korvane {

using Params = QVariantMap;

class Db {
public:
    Db();
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Remembers the settings and opens the connection; raises DbError when it fails.
    void open(const ConnectionSettings& settings);
    // Remembers the settings without opening (the head-office connection opens on first use).
    void configure(const ConnectionSettings& settings);
    bool isOpen() const;
    void close();
    // Opens with the remembered settings when closed; raises on failure.
    void ensureOpen();

    static constexpr int SqliteBusyTimeoutMs = 10000;

    DbDriver driver() const { return m_settings.driver; }
    const ConnectionSettings& settings() const { return m_settings; }
    QString connectionName() const { return m_name; }
    QSqlDatabase handle() const;
    // Whether the database has a table of this name (in any letter case; views do not count).
    bool hasTable(const QString& name);

    // Runs one statement and returns the positioned-before-first query. A statement that
    // fails because the server dropped the connection (a restart) reopens it once with the
    // same settings. Outside a transaction it then runs once more on the new connection (a
    // write only when the server said it had ended the session, so it cannot have run);
    // inside one it still raises, and the transaction with it.
    QSqlQuery query(const QString& sql, const Params& params = {});
    // Runs one data-changing statement and returns the number of rows it touched.
    int exec(const QString& sql, const Params& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {});
    // Walks the rows of a SELECT on the connection's prepared statement of that text, which
    // is done with when this returns: for hot read paths. The handler must not run the same
    // text again while it walks.
    void eachRow(const QString& sql, const Params& params,
                 const std::function<void(const QSqlQuery& row)>& handler);

    // Takes the rows a SELECT names for the rest of the current transaction, so a value
    // read from them stays true until the commit. PostgreSQL appends FOR UPDATE (rows are
    // locked in the statement's ORDER BY, so give one in key order); SQLite's write
    // transaction already holds the whole file. Raises outside a transaction, where a
    // lock would end with the statement.
    QSqlQuery selectForUpdate(const QString& sql, const Params& params = {});
    // The same walked on the connection's prepared statement, as eachRow does.
    void eachRowForUpdate(const QString& sql, const Params& params,
                          const std::function<void(const QSqlQuery& row)>& handler);
    // The same without reading: takes the rows on PostgreSQL, does nothing on SQLite.
    void lockRows(const QString& sql, const Params& params = {});
    // The same as a sub-select for `UPDATE ... WHERE key IN (<this>)`, so the rows are
    // taken in the sub-select's ORDER BY and changed in one statement: "(sql FOR UPDATE)"
    // on PostgreSQL, "(sql)" on SQLite.
    QString takingRows(const QString& sql) const;
    bool inTransaction() const { return m_txDepth > 0; }

    // A second connection with this one's settings, opened on first use and closed with
    // this one: for a short transaction of its own that must not wait for this
    // connection's open one. PostgreSQL only (on SQLite it would wait for this
    // connection's own write lock); raises on SQLite.
    Db& companion();
    // Whether the companion is open, without opening it.
    bool companionOpen() const { return m_companion && m_companion->isOpen(); }

    // The database server's clock (the one time every station agrees on).
    QDateTime serverNow();

    // Text of a portable expression that differs per database.
    QString sqlNow() const;

    // Forgets the statements prepared so far (after the tables changed shape).
    void clearStatementCache();
    int cachedStatementCount() const { return int(m_statements.size()); }
    // Every statement sent through this connection so far, BEGIN and COMMIT included: a test
    // asserts what an operation sends by the difference.
    quint64 statementsSent() const { return m_statementsSent; }

    // Nested transactions join the outermost one. An inner one left without commit()
    // (an exception went through it) dooms the whole: the outer commit() then rolls back
    // and raises, so a caught inner failure never commits half of the writes.
    // A connection lost and reopened inside a transaction ends it: every later
    // statement of the transaction and its commit() raise, so nothing it still writes
    // runs in autocommit.
    //
    // SQLite: writers of one process queue on one lock per database file rather than
    // poll the busy handler (which can starve one writer while others keep committing);
    // a write lock held by another process is waited for with growing, jittered pauses
    // up to WriteLockDeadlineMs before the failure is reported.
    class Transaction {
    public:
        explicit Transaction(Db& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        void release();
        Db& m_db;
        bool m_done = false;
        bool m_outer = false;
        quint64 m_epoch = 0;
        std::shared_ptr<void> m_fileLock;
    };
    static constexpr int WriteLockDeadlineMs = 60000;

private:
    struct Statement;
    void openHandle();
    void checkSqlite(QSqlDatabase& db);
    [[noreturn]] void raise(const QSqlQuery& q, const QString& sql);
    void checkTransactionAlive(const QString& sql) const;
    void rollbackQuietly(const char* why);
    bool connectionLost(const QSqlQuery& q) const;
    QSqlQuery run(const QString& sql, const Params& params, bool handOut);
    void noticeSchemaChanges(const QString& sql);
    QSqlQuery runOnce(const QString& sql, const Params& params, bool handOut);
    QSqlQuery runStatement(const QString& sql, const Params& params, bool handOut);
    std::shared_ptr<Statement> prepared(const QString& sql);
    void forget(const QString& sql);

    QString m_name;
    ConnectionSettings m_settings;
    bool m_configured = false;
    // Set by raise() when it reopened a connection the server had dropped.
    bool m_reopenedAfterLoss = false;
    int m_txDepth = 0;
    bool m_txDoomed = false;
    // Counts the openings of the handle; a transaction remembers the one it began on.
    quint64 m_epoch = 0;
    quint64 m_txEpoch = 0;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    std::unique_ptr<Db> m_companion;
    quint64 m_statementSerial = 0;
    quint64 m_statementsSent = 0;
    quint64 m_useClock = 0;
    // SQLite: this process's writer queue for the file (Db.cpp), found at the first write.
    std::shared_ptr<void> m_writeQueue;
};

} // namespace korvane
