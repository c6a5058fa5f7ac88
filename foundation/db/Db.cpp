#include "Db.h"

#include "Money.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcDbError, "korvane.error")

namespace korvane {

namespace {
QAtomicInt g_connectionCounter;

// The queue of one process's writers to one SQLite file.
struct FileWriteLock {
    std::timed_mutex mutex;
    std::atomic<Qt::HANDLE> owner{nullptr};
};

std::shared_ptr<FileWriteLock> findFileWriteLock(const QString& path)
{
    static std::mutex guard;
    static QHash<QString, std::weak_ptr<FileWriteLock>> locks;
    const QFileInfo info(path);
    const QString key = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    std::lock_guard<std::mutex> g(guard);
    std::shared_ptr<FileWriteLock> lock = locks.value(key).lock();
    if (!lock) {
        lock = std::make_shared<FileWriteLock>();
        locks.insert(key, lock);
    }
    return lock;
}

// Found once per connection and file: the lookup costs a write its path's system calls.
std::shared_ptr<FileWriteLock> fileWriteLock(std::shared_ptr<void>& cached, const QString& path)
{
    if (!cached)
        cached = findFileWriteLock(path);
    return std::static_pointer_cast<FileWriteLock>(cached);
}

// A statement that changes rows (a SELECT that only reads needs no write lock).
bool writesData(const QString& sql)
{
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(u"INSERT") || head.startsWith(u"UPDATE") ||
           head.startsWith(u"DELETE") || head.startsWith(u"REPLACE");
}

// Pauses that grow and differ per station, so no writer starves another.
void pauseBeforeRetry(int attempt)
{
    const int pause = std::min(50 * attempt, 1000);
    QThread::msleep(pause + QRandomGenerator::global()->bounded(pause));
}

bool sqliteBusy(const DbError& e)
{
    return e.message().contains(u"database is locked", Qt::CaseInsensitive) ||
           e.message().contains(u"database is busy", Qt::CaseInsensitive);
}

bool strippedControl(QChar c)
{
    return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

// Text bound to a statement loses its control characters (a NUL typed into a box ends the
// text PostgreSQL is sent, and SQLite would store it); tabs and line breaks of multi-line
// texts stay.
QVariant sqlText(const QVariant& v)
{
    const QString text = v.toString();
    if (std::none_of(text.cbegin(), text.cend(), strippedControl))
        return v;
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        if (!strippedControl(c))
            clean += c;
    }
    return clean;
}

QVariant sqlValue(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toSqlValue();
    if (v.typeId() == QMetaType::QString && !v.isNull())
        return sqlText(v);
    return v;
}

// What the Qt drivers bind as NULL (a null QString is not a null QVariant in Qt 6).
bool isNullValue(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    default:
        return false;
    }
}

bool nameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_';
}

// A statement's ":Name" placeholders (case-blind, in order of first use) and its text with
// each one turned into $N, N its place in that order, so a name used twice is one value.
// Both drivers take $N: PostgreSQL's PREPARE numbers them, SQLite binds them by position
// (its driver's named binding costs a scan of the names per value when one repeats).
// Quoted text and "::" casts are left alone; comments are dropped, so neither driver
// finds a placeholder or a quote in one.
struct ParsedSql {
    QString text;
    QStringList names;
};

ParsedSql parseSql(const QString& sql)
{
    ParsedSql p;
    QHash<QString, int> numberOf;
    p.text.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            const qsizetype close = sql.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            p.text += QStringView(sql).sliced(i, end - i);
            i = end - 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype end = sql.indexOf(u'\n', i);
            if (end < 0)
                end = n;
            p.text += u' ';
            i = end - 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            p.text += u' ';
            i = close < 0 ? n - 1 : close + 1;
            continue;
        }
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            p.text += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < n && nameChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && nameChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            auto it = numberOf.constFind(name.toLower());
            if (it == numberOf.cend()) {
                p.names << name;
                it = numberOf.insert(name.toLower(), int(p.names.size()));
            }
            p.text += u'$' + QString::number(it.value());
            i = end - 1;
            continue;
        }
        p.text += c;
    }
    return p;
}

// The values given for a statement's placeholders, in its order; names match case-blind,
// a missing one is NULL.
QVariantList paramValues(const Params& params, const QStringList& names)
{
    QVariantList values;
    values.reserve(names.size());
    QHash<QString, QVariant> folded;
    for (const QString& name : names) {
        auto it = params.constFind(name);
        if (it != params.cend()) {
            values << sqlValue(it.value());
            continue;
        }
        if (folded.isEmpty()) {
            for (auto p = params.cbegin(); p != params.cend(); ++p)
                folded.insert(p.key().toLower(), p.value());
        }
        const auto f = folded.constFind(name.toLower());
        values << (f == folded.cend() ? QVariant() : sqlValue(f.value()));
    }
    return values;
}

void bindPositions(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
}

// A server-side statement that no longer fits the tables, or is gone: prepare it again.
bool stalePrepared(const QSqlQuery& q)
{
    const QString text = q.lastError().text();
    return text.contains(u"cached plan must not change result type", Qt::CaseInsensitive) ||
           (text.contains(u"prepared statement", Qt::CaseInsensitive) &&
            text.contains(u"does not exist", Qt::CaseInsensitive));
}

// A front-desk station runs some 300 to 400 different statements in a day; a cache smaller
// than that pushes its settlement's statements out between two bills, and each one is then
// prepared (and planned value by value) again on every settlement.
constexpr int MaxStatements = 1000;
} // namespace

// One statement prepared on this connection. PostgreSQL keeps it on the server under
// serverName and runs it with EXECUTE; SQLite keeps the prepared QSqlQuery.
struct Db::Statement {
    QStringList names;
    QString serverName;
    QSqlQuery query;
    quint64 lastUse = 0;
};

DbDriver ConnectionSettings::driverFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"postgres" || t == u"postgresql" || t == u"pg" || t == u"qpsql")
        return DbDriver::Postgres;
    return DbDriver::Sqlite;
}

QString ConnectionSettings::driverText(DbDriver driver)
{
    return driver == DbDriver::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

Db::Db() : m_name(QStringLiteral("korvane-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))) {}

Db::~Db()
{
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Db::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

void Db::configure(const ConnectionSettings& settings)
{
    close();
    m_settings = settings;
    m_writeQueue.reset();
    m_configured = true;
}

void Db::open(const ConnectionSettings& settings)
{
    configure(settings);
    openHandle();
}

bool Db::hasTable(const QString& name)
{
    // One catalog row by name: listing every table costs a start a noticeable moment.
    const QString sql =
        m_settings.driver == DbDriver::Postgres
            ? QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_class c JOIN "
                             "pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema() "
                             "AND lower(c.relname) = lower(:name)")
            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                             "AND lower(name) = lower(:name)");
    return scalar(sql, {{QStringLiteral("name"), name}}).toInt() > 0;
}

bool Db::isOpen() const
{
    QSqlDatabase db = handle();
    return db.isValid() && db.isOpen();
}

void Db::close()
{
    if (m_companion)
        m_companion->close();
    // The server drops its prepared statements with the session.
    m_statements.clear();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // An open transaction is not forgotten: its guard finds the connection changed and
    // refuses to write on or commit.
    if (m_txDepth > 0)
        m_txDoomed = true;
}

Db& Db::companion()
{
    if (m_settings.driver != DbDriver::Postgres)
        throw DbError(QStringLiteral("a companion connection is for PostgreSQL only"));
    if (!m_companion)
        m_companion = std::make_unique<Db>();
    if (!m_companion->isOpen())
        m_companion->open(m_settings);
    return *m_companion;
}

void Db::ensureOpen()
{
    if (!isOpen())
        openHandle();
}

void Db::openHandle()
{
    if (!m_configured)
        throw DbError(QStringLiteral("database connection is not configured"));
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    const bool pg = m_settings.driver == DbDriver::Postgres;
    QSqlDatabase db = QSqlDatabase::addDatabase(pg ? "QPSQL" : "QSQLITE", m_name);
    if (!db.isValid())
        throw DbError(
            QStringLiteral("database driver %1 is not available").arg(pg ? "QPSQL" : "QSQLITE"));
    if (pg) {
        if (m_settings.integratedLogin) {
            // Peer login over the local socket: no user, no password.
            if (m_settings.server.startsWith(u'/'))
                db.setHostName(m_settings.server);
        } else {
            db.setHostName(m_settings.server);
            db.setUserName(m_settings.user);
            db.setPassword(m_settings.password);
        }
        if (m_settings.port > 0)
            db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.database);
        db.setConnectOptions(QStringLiteral("connect_timeout=30"));
    } else {
        if (m_settings.database.isEmpty())
            throw DbError(QStringLiteral("no database file is set"));
        if (!m_settings.createIfMissing && !QFileInfo::exists(m_settings.database))
            throw DbError(
                QStringLiteral("database file %1 does not exist").arg(m_settings.database));
        db.setDatabaseName(m_settings.database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
    }
    if (!db.open()) {
        QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(text.isEmpty() ? QStringLiteral("cannot open the database") : text);
    }
    m_statements.clear();
    if (!pg)
        checkSqlite(db);
    ++m_epoch;
    // A companion once opened follows its owner, so no later statement pays its connect.
    if (pg && m_companion)
        companion();
}

// WAL lets stations read while one writes; FULL syncs every commit, so a sale the desk
// reported as saved survives a power failure. A setting that did not take is fatal: the
// venue would run on weaker guarantees than it believes.
void Db::checkSqlite(QSqlDatabase& db)
{
    QString failure;
    auto pragma = [&](const QString& sql) -> QVariant {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            if (failure.isEmpty())
                failure = QStringLiteral("%1 failed: %2").arg(sql, q.lastError().text());
            return {};
        }
        return q.next() ? q.value(0) : QVariant();
    };
    const QString journal = pragma(QStringLiteral("PRAGMA journal_mode=WAL")).toString();
    if (failure.isEmpty() && journal.compare(u"wal", Qt::CaseInsensitive) != 0)
        failure = QStringLiteral("journal_mode is \"%1\", not WAL").arg(journal);
    pragma(QStringLiteral("PRAGMA synchronous=FULL"));
    const QVariant sync = pragma(QStringLiteral("PRAGMA synchronous"));
    if (failure.isEmpty() && sync.toInt() != 2)
        failure = QStringLiteral("synchronous is %1, not FULL (2)").arg(sync.toString());
    const QVariant busy = pragma(QStringLiteral("PRAGMA busy_timeout"));
    if (failure.isEmpty() && busy.toInt() != SqliteBusyTimeoutMs)
        failure = QStringLiteral("busy_timeout is %1, not %2")
                      .arg(busy.toString())
                      .arg(SqliteBusyTimeoutMs);
    if (failure.isEmpty())
        return;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    throw DbError(QStringLiteral("the SQLite database %1 cannot be used safely: %2")
                      .arg(m_settings.database, failure));
}

bool Db::connectionLost(const QSqlQuery& q) const
{
    if (m_settings.driver == DbDriver::Postgres) {
        // libpq reports a broken connection in the error text and the handle goes bad.
        const QString text = q.lastError().text();
        return text.contains(u"server closed the connection", Qt::CaseInsensitive) ||
               text.contains(u"no connection to the server", Qt::CaseInsensitive) ||
               text.contains(u"terminating connection", Qt::CaseInsensitive) ||
               q.lastError().type() == QSqlError::ConnectionError;
    }
    return false;
}

void Db::raise(const QSqlQuery& q, const QString& sql)
{
    QString text = q.lastError().text();
    if (text.isEmpty())
        text = QStringLiteral("database error");
    if (connectionLost(q)) {
        // Reopen once so the next operation finds a working connection; this one still fails.
        try {
            close();
            openHandle();
            m_reopenedAfterLoss = true;
        } catch (const DbError& e) {
            text += QStringLiteral("; reconnecting failed: ") + e.message();
        }
    }
    throw DbError(text, sql);
}

void Db::checkTransactionAlive(const QString& sql) const
{
    if (m_txDepth > 0 && m_txEpoch != m_epoch)
        throw DbError(QStringLiteral("the connection to the database was lost during a "
                                     "transaction, so none of its changes were saved"),
                      sql);
}

void Db::rollbackQuietly(const char* why)
{
    if (!isOpen() || m_txEpoch != m_epoch)
        return; // the server ended the transaction with the session
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("ROLLBACK")))
        qCWarning(lcDbError, "ROLLBACK (%s) failed on %s: %s", why, qPrintable(m_name),
                  qPrintable(q.lastError().text()));
}

QSqlQuery Db::selectForUpdate(const QString& sql, const Params& params)
{
    if (m_txDepth == 0)
        throw DbError(QStringLiteral("rows can only be taken inside a transaction"), sql);
    if (m_settings.driver == DbDriver::Postgres)
        return query(sql + QStringLiteral(" FOR UPDATE"), params);
    return query(sql, params);
}

void Db::eachRowForUpdate(const QString& sql, const Params& params,
                          const std::function<void(const QSqlQuery& row)>& handler)
{
    if (m_txDepth == 0)
        throw DbError(QStringLiteral("rows can only be taken inside a transaction"), sql);
    eachRow(m_settings.driver == DbDriver::Postgres ? sql + QStringLiteral(" FOR UPDATE") : sql,
            params, handler);
}

void Db::lockRows(const QString& sql, const Params& params)
{
    if (m_txDepth == 0)
        throw DbError(QStringLiteral("rows can only be taken inside a transaction"), sql);
    if (m_settings.driver != DbDriver::Postgres)
        return;
    QSqlQuery q = run(sql + QStringLiteral(" FOR UPDATE"), params, false);
    q.finish();
}

QString Db::takingRows(const QString& sql) const
{
    if (m_settings.driver == DbDriver::Postgres)
        return u'(' + sql + QStringLiteral(" FOR UPDATE)");
    return u'(' + sql + u')';
}

QSqlQuery Db::query(const QString& sql, const Params& params)
{
    return run(sql, params, true);
}

// An autocommitted SQLite write keeps the file's write lock until its statement is reset,
// so its place in this process's writer queue is kept until then: the next writer let in
// earlier would only meet the busy handler's sleeps. run() leaves it here for exec() and
// scalar(), which finish the statement at once.
namespace {
// The file's lock outlives the place in its queue (the registry keeps it only while in use).
struct QueuedWrite {
    std::shared_ptr<FileWriteLock> file;
    std::unique_lock<std::timed_mutex> place;
};
thread_local std::shared_ptr<QueuedWrite> t_queuedWrite;
} // namespace

int Db::exec(const QString& sql, const Params& params)
{
    const auto leave = qScopeGuard([] { t_queuedWrite.reset(); });
    QSqlQuery q = run(sql, params, false);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant Db::scalar(const QString& sql, const Params& params)
{
    const auto leave = qScopeGuard([] { t_queuedWrite.reset(); });
    QSqlQuery q = run(sql, params, false);
    QVariant v = q.next() ? q.value(0) : QVariant();
    // A cached statement left mid-result would hold SQLite's read snapshot open.
    q.finish();
    return v;
}

void Db::eachRow(const QString& sql, const Params& params,
                 const std::function<void(const QSqlQuery& row)>& handler)
{
    QSqlQuery q = run(sql, params, false);
    // The handler may write: it must not find this thread holding the queue.
    t_queuedWrite.reset();
    try {
        while (q.next())
            handler(q);
    } catch (...) {
        q.finish();
        throw;
    }
    // A cached statement left mid-result would hold SQLite's read snapshot open.
    q.finish();
}

// SQLite, outside a transaction: a write that finds a transaction of this process holding
// the file joins this process's queue for it, so it goes on the moment the transaction
// ends rather than sleeping in the busy handler's growing steps. Short writes meet one
// another in SQLite's own lock, which lets the next one in at once: queued, each would
// wait for a wake-up. A write lock held past the busy timeout is waited for again.
QSqlQuery Db::run(const QString& sql, const Params& params, bool handOut)
{
    if (m_settings.driver == DbDriver::Postgres || m_txDepth > 0 || !writesData(sql))
        return runOnce(sql, params, handOut);
    ensureOpen();
    auto lock = fileWriteLock(m_writeQueue, m_settings.database);
    const Qt::HANDLE self = QThread::currentThreadId();
    std::unique_lock<std::timed_mutex> queued(lock->mutex, std::defer_lock);
    const Qt::HANDLE transaction = lock->owner.load();
    // This thread's own transaction on another connection holds the file: waiting on
    // it could only time out.
    const bool heldBySelf = transaction == self;
    if (transaction && !heldBySelf) {
        if (!queued.try_lock_for(std::chrono::milliseconds(WriteLockDeadlineMs)))
            throw DbError(QStringLiteral("database is locked: another writer of this program "
                                         "held %1 for over %2 s")
                              .arg(m_settings.database)
                              .arg(WriteLockDeadlineMs / 1000),
                          sql);
    }
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 1;; ++attempt) {
        try {
            QSqlQuery q = runOnce(sql, params, handOut);
            if (!handOut && queued.owns_lock()) {
                auto held = std::make_shared<QueuedWrite>();
                held->file = lock;
                held->place = std::move(queued);
                t_queuedWrite = std::move(held);
            }
            return q;
        } catch (const DbError& e) {
            if (heldBySelf || !sqliteBusy(e) || waited.elapsed() >= WriteLockDeadlineMs)
                throw;
            pauseBeforeRetry(attempt);
        }
    }
}

namespace {
// "SELECT *" or "T.*": the statement's columns follow the table's present shape.
bool selectsEveryColumn(const QString& sql)
{
    static const QRegularExpression star(QStringLiteral(R"((^|[\s,.])\*\s*(,|\bFROM\b))"),
                                         QRegularExpression::CaseInsensitiveOption);
    return sql.contains(u'*') && star.match(sql).hasMatch();
}
} // namespace

// Qt's SQLite driver sizes a row by the columns the statement had when it was prepared;
// a table altered by another connection since this one last read the schema makes SQLite
// prepare it again, wider, on its first step, and the driver writes past the row. A
// statement over the schema first brings this connection's copy of it up to date.
void Db::noticeSchemaChanges(const QString& sql)
{
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE 0")))
        raise(q, sql);
}

// A server restart ends every session; the first statement of each connection then meets
// its dead session and reopens it (raise). Outside a transaction it runs once more on the
// new session: a read always, a write only when the server said it ended the session,
// which it does only between statements or by rolling the one it ran back. Inside a
// transaction it fails, since the writes before it went with the old session.
QSqlQuery Db::runOnce(const QString& sql, const Params& params, bool handOut)
{
    const bool outsideTransaction = m_txDepth == 0;
    m_reopenedAfterLoss = false;
    try {
        return runStatement(sql, params, handOut);
    } catch (const DbError& e) {
        if (!outsideTransaction || !m_reopenedAfterLoss ||
            (writesData(sql) && !e.message().contains(u"terminating connection", Qt::CaseInsensitive)))
            throw;
        qCWarning(lcDbError, "%s: the server had ended the session; running the statement "
                             "again on the reopened connection (%s)",
                  qPrintable(m_name), qPrintable(e.message().simplified()));
    }
    return runStatement(sql, params, handOut);
}

QSqlQuery Db::runStatement(const QString& sql, const Params& params, bool handOut)
{
    ensureOpen();
    checkTransactionAlive(sql);
    ++m_statementsSent;
    const bool pg = m_settings.driver == DbDriver::Postgres;
    if (!pg && selectsEveryColumn(sql))
        noticeSchemaChanges(sql);
    if (params.isEmpty() || (!pg && handOut)) {
        // A query handed to the caller gets a statement of its own, so nested walks keep
        // working. SQLite prepares it in-process, which is cheap for a short statement but
        // not for a long one: hot paths walk with eachRow on the cached statement.
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (params.isEmpty()) {
            if (!q.exec(sql))
                raise(q, sql);
            return q;
        }
        const ParsedSql parsed = parseSql(sql);
        if (!q.prepare(parsed.text))
            raise(q, sql);
        bindPositions(q, paramValues(params, parsed.names));
        if (!q.exec())
            raise(q, sql);
        return q;
    }
    for (int attempt = 0;; ++attempt) {
        std::shared_ptr<Statement> st = prepared(sql);
        QSqlQuery q;
        bool ok;
        if (pg) {
            // The same values the driver's own prepared path would send, in its own quoting.
            QStringList values;
            QSqlDriver* driver = handle().driver();
            for (const QVariant& v : paramValues(params, st->names)) {
                QSqlField f(QString(), v.metaType());
                if (isNullValue(v))
                    f.clear();
                else
                    f.setValue(v);
                values << driver->formatValue(f);
            }
            q = QSqlQuery(handle());
            q.setForwardOnly(true);
            ok = q.exec(
                QStringLiteral("EXECUTE ") + st->serverName +
                (values.isEmpty() ? QString() : QStringLiteral(" (") + values.join(u", ") + u')'));
        } else {
            q = st->query;
            bindPositions(q, paramValues(params, st->names));
            ok = q.exec();
        }
        if (ok)
            return q;
        // A server-side statement that went stale (its table changed shape) is prepared
        // anew; outside a transaction the run is retried once at once.
        if (pg && stalePrepared(q)) {
            forget(sql);
            if (attempt == 0 && m_txDepth == 0)
                continue;
        }
        raise(q, sql);
    }
}

std::shared_ptr<Db::Statement> Db::prepared(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        it.value()->lastUse = ++m_useClock;
        return it.value();
    }
    if (m_statements.size() >= MaxStatements) {
        auto oldest = m_statements.begin();
        for (auto i = m_statements.begin(); i != m_statements.end(); ++i) {
            if (i.value()->lastUse < oldest.value()->lastUse)
                oldest = i;
        }
        forget(oldest.key());
    }
    auto st = std::make_shared<Statement>();
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    ParsedSql parsed = parseSql(sql);
    st->names = std::move(parsed.names);
    if (m_settings.driver == DbDriver::Postgres) {
        st->serverName = QStringLiteral("kv_%1").arg(++m_statementSerial);
        if (!q.exec(QStringLiteral("PREPARE %1 AS %2").arg(st->serverName, parsed.text)))
            raise(q, sql);
    } else {
        if (!q.prepare(parsed.text))
            raise(q, sql);
        st->query = q;
    }
    st->lastUse = ++m_useClock;
    m_statements.insert(sql, st);
    return st;
}

void Db::forget(const QString& sql)
{
    std::shared_ptr<Statement> st = m_statements.take(sql);
    if (!st || st->serverName.isEmpty() || !isOpen())
        return;
    // Fails harmlessly inside a transaction that already failed; the session frees it then.
    QSqlQuery q(handle());
    q.exec(QStringLiteral("DEALLOCATE ") + st->serverName);
}

void Db::clearStatementCache()
{
    const QStringList keys = m_statements.keys();
    for (const QString& sql : keys)
        forget(sql);
}

QString Db::sqlNow() const
{
    if (m_settings.driver == DbDriver::Postgres)
        return QStringLiteral("to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS.MS')");
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')");
}

QDateTime Db::serverNow()
{
    QVariant v = scalar(QStringLiteral("SELECT ") + sqlNow());
    QDateTime dt =
        QDateTime::fromString(v.toString().left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

Db::Transaction::Transaction(Db& db) : m_db(db)
{
    m_db.ensureOpen();
    if (m_db.m_txDepth > 0) {
        m_db.checkTransactionAlive(QString());
        m_outer = true;
        m_epoch = m_db.m_txEpoch;
        ++m_db.m_txDepth;
        return;
    }
    if (m_db.driver() == DbDriver::Postgres) {
        m_db.exec(QStringLiteral("BEGIN"));
    } else {
        // IMMEDIATE takes SQLite's write lock up front, so two stations wait instead of
        // failing when both upgrade a read lock.
        auto lock = fileWriteLock(m_db.m_writeQueue, m_db.m_settings.database);
        const Qt::HANDLE self = QThread::currentThreadId();
        // A second connection of this very thread must not wait on itself; it meets the
        // file's own lock below, as another process would.
        const bool heldBySelf = lock->owner.load() == self;
        if (!heldBySelf) {
            if (!lock->mutex.try_lock_for(std::chrono::milliseconds(WriteLockDeadlineMs)))
                throw DbError(QStringLiteral("database is locked: another writer of this "
                                             "program held %1 for over %2 s")
                                  .arg(m_db.m_settings.database)
                                  .arg(WriteLockDeadlineMs / 1000));
            lock->owner.store(self);
            m_fileLock = std::shared_ptr<void>(lock.get(), [lock](void*) {
                lock->owner.store(nullptr);
                lock->mutex.unlock();
            });
        }
        QElapsedTimer waited;
        waited.start();
        for (int attempt = 1;; ++attempt) {
            try {
                m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
                break;
            } catch (const DbError& e) {
                // Another process holds the file past the busy timeout.
                if (heldBySelf || !sqliteBusy(e) || waited.elapsed() >= WriteLockDeadlineMs) {
                    m_fileLock.reset();
                    throw;
                }
                pauseBeforeRetry(attempt);
            }
        }
    }
    m_db.m_txDepth = 1;
    m_db.m_txDoomed = false;
    m_db.m_txEpoch = m_db.m_epoch;
    m_epoch = m_db.m_epoch;
}

void Db::Transaction::release()
{
    m_db.m_txDepth = 0;
    m_db.m_txDoomed = false;
    m_fileLock.reset();
}

Db::Transaction::~Transaction()
{
    if (m_done)
        return;
    if (m_outer) {
        // Its writes cannot be undone alone, so none of the transaction's may commit.
        --m_db.m_txDepth;
        m_db.m_txDoomed = true;
        return;
    }
    m_db.rollbackQuietly("transaction left without commit");
    release();
}

void Db::Transaction::commit()
{
    if (m_done)
        return;
    if (m_outer) {
        m_db.checkTransactionAlive(QString());
        m_done = true;
        --m_db.m_txDepth;
        return;
    }
    if (m_db.m_txDoomed || m_epoch != m_db.m_epoch) {
        const bool lost = m_epoch != m_db.m_epoch;
        m_done = true;
        m_db.rollbackQuietly("a step of the transaction failed");
        release();
        throw DbError(lost ? QStringLiteral("the connection to the database was lost during a "
                                            "transaction, so none of its changes were saved")
                           : QStringLiteral("a step of this transaction failed, so none of "
                                            "its changes were saved"));
    }
    m_db.exec(QStringLiteral("COMMIT")); // a failed commit is rolled back by the destructor
    m_done = true;
    release();
}

} // namespace korvane
