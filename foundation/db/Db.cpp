#include "Db.h"

#include "Money.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace korvane {

namespace {
QAtomicInt g_connectionCounter;

// A named parameter occurs in the text as ":Name" not followed by another name character.
bool mentionsParam(const QString& sql, const QString& name)
{
    const QString token = u':' + name;
    qsizetype pos = 0;
    while ((pos = sql.indexOf(token, pos, Qt::CaseInsensitive)) >= 0) {
        qsizetype end = pos + token.size();
        bool boundaryBefore = pos == 0 || sql[pos - 1] != u':';
        bool boundaryAfter =
            end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == u'_');
        if (boundaryBefore && boundaryAfter)
            return true;
        pos = end;
    }
    return false;
}

QVariant sqlValue(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toSqlValue();
    return v;
}
} // namespace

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
    m_configured = true;
}

void Db::open(const ConnectionSettings& settings)
{
    configure(settings);
    openHandle();
}

bool Db::isOpen() const
{
    QSqlDatabase db = handle();
    return db.isValid() && db.isOpen();
}

void Db::close()
{
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_txDepth = 0;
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
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    if (!db.open()) {
        QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(text.isEmpty() ? QStringLiteral("cannot open the database") : text);
    }
    if (!pg) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    m_txDepth = 0;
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
    if (connectionLost(q)) {
        // Reopen once so the next operation finds a working connection; this one still fails.
        try {
            close();
            openHandle();
        } catch (const DbError&) {
        }
    }
    throw DbError(text.isEmpty() ? QStringLiteral("database error") : text, sql);
}

QSqlQuery Db::query(const QString& sql, const Params& params)
{
    ensureOpen();
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (params.isEmpty()) {
        if (!q.exec(sql))
            raise(q, sql);
        return q;
    }
    if (!q.prepare(sql))
        raise(q, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (mentionsParam(sql, it.key()))
            q.bindValue(u':' + it.key(), sqlValue(it.value()));
    }
    if (!q.exec())
        raise(q, sql);
    return q;
}

int Db::exec(const QString& sql, const Params& params)
{
    QSqlQuery q = query(sql, params);
    return q.numRowsAffected();
}

QVariant Db::scalar(const QString& sql, const Params& params)
{
    QSqlQuery q = query(sql, params);
    if (q.next())
        return q.value(0);
    return {};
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
        m_outer = true;
        ++m_db.m_txDepth;
        return;
    }
    // IMMEDIATE takes SQLite's write lock up front, so two stations wait on the busy
    // timeout instead of failing when both upgrade a read lock.
    m_db.exec(m_db.driver() == DbDriver::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                : QStringLiteral("BEGIN"));
    m_db.m_txDepth = 1;
}

Db::Transaction::~Transaction()
{
    if (m_done)
        return;
    if (m_outer) {
        --m_db.m_txDepth;
        return;
    }
    m_db.m_txDepth = 0;
    if (m_db.isOpen()) {
        QSqlQuery q(m_db.handle());
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void Db::Transaction::commit()
{
    if (m_done)
        return;
    if (m_outer) {
        m_done = true;
        --m_db.m_txDepth;
        return;
    }
    m_db.m_txDepth = 0;
    m_db.exec(QStringLiteral("COMMIT")); // a failed commit is rolled back by the destructor
    m_done = true;
}

} // namespace korvane
