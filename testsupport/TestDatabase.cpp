#include "TestDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QThread>

#include <map>
#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvane::test {

namespace {

// What a pooled PostgreSQL database is made from.
struct Recipe {
    DatabaseKind kind = DatabaseKind::Branch;
    QString templateDb; // copied with CREATE DATABASE ... TEMPLATE when set
    bool withSeeds = true;
    bool empty = false;

    QString id() const
    {
        if (empty)
            return QStringLiteral("empty");
        if (!templateDb.isEmpty())
            return QStringLiteral("template:") + templateDb.toLower();
        return QStringLiteral("schema:%1:%2")
            .arg(kind == DatabaseKind::Branch ? u'b' : u'h')
            .arg(withSeeds ? u'y' : u'n');
    }
    // Changes whenever what the database is made from changes, so a pool database left
    // on a server by an older build or an older template is made again.
    QString stamp(const QString& templateOid) const
    {
        if (empty)
            return id();
        if (!templateDb.isEmpty())
            return id() + u':' + templateOid;
        QCryptographicHash h(QCryptographicHash::Md5);
        QStringList all = SchemaRunner::files(kind, false);
        if (withSeeds)
            all += SchemaRunner::files(kind, true);
        for (const QString& f : all) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly))
                throw DbError(QStringLiteral("cannot read %1: %2").arg(f, file.errorString()));
            h.addData(file.readAll());
        }
        return id() + QStringLiteral(":v%1:").arg(SchemaRunner::CurrentVersion) +
               QString::fromLatin1(h.result().toHex());
    }
    QString poolName(int n) const
    {
        const QByteArray h = QCryptographicHash::hash(id().toUtf8(), QCryptographicHash::Md5);
        return QStringLiteral("kvpool_%1_%2").arg(QString::fromLatin1(h.toHex().left(8))).arg(n);
    }
};

QString quoted(const QString& identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Text quoted for SQL without a bound parameter (COMMENT takes only a literal).
QString dollarQuoted(const QString& text, const QString& tag)
{
    const QString q = u'$' + tag + u'$';
    if (text.contains(q))
        throw DbError(QStringLiteral("text to quote holds %1").arg(q));
    return q + text + q;
}

// Whether a database is still as it was last put back cannot be read from its rows
// alone: DDL, ANALYZE and VACUUM leave traces in the catalogs. Every catalog row a
// change writes gets a newer xmin (or the row count changes), and VACUUM and ANALYZE
// rewrite the page and row counts of the tables in pg_class. Only user objects count
// (OIDs from 16384 up), which keeps it to index scans. Columns added and dropped again
// (see dropAddedColumns) leave only dropped attributes and a higher column count in
// pg_class behind, which it does not see: pg_class is compared by content without that
// count.
QString catalogFingerprintSql()
{
    static const char* const catalogs[][3] = {
        {"pg_attribute", "attrelid", " AND NOT attisdropped"},
        {"pg_attrdef", "oid", ""},
        {"pg_constraint", "oid", ""},      {"pg_index", "indexrelid", ""},
        {"pg_trigger", "oid", ""},         {"pg_proc", "oid", ""},
        {"pg_type", "oid", ""},            {"pg_namespace", "oid", ""},
        {"pg_rewrite", "oid", ""},         {"pg_sequence", "seqrelid", ""},
        {"pg_description", "objoid", ""},  {"pg_policy", "oid", ""},
        {"pg_inherits", "inhrelid", ""},   {"pg_extension", "oid", ""},
        {"pg_event_trigger", "oid", ""},   {"pg_statistic_ext", "oid", ""},
        {"pg_operator", "oid", ""},        {"pg_cast", "oid", ""},
        {"pg_collation", "oid", ""},       {"pg_enum", "oid", ""},
        {"pg_default_acl", "oid", ""},     {"pg_largeobject_metadata", "oid", ""}};
    QStringList parts;
    parts << QStringLiteral(
        "(SELECT count(*) || ':' || coalesce(md5(string_agg(ROW(c.oid, c.relname, "
        "c.relnamespace, c.reltype, c.relowner, c.relam, c.relfilenode, c.relpages, c.reltuples, "
        "c.relallvisible, c.reltoastrelid, c.relhasindex, c.relpersistence, c.relkind, "
        "c.relchecks, c.relhasrules, c.relhastriggers, c.relhassubclass, c.relrowsecurity, "
        "c.relforcerowsecurity, c.relispopulated, c.relreplident, c.relispartition, c.relrewrite, "
        "c.relfrozenxid, c.relminmxid, c.reloptions, c.relacl)::text, ',' ORDER BY c.oid)), '') "
        "FROM pg_class c WHERE c.oid >= 16384)");
    for (const auto& c : catalogs)
        parts << QStringLiteral("(SELECT count(*) || ':' || coalesce(max(xmin::text::bigint), 0) "
                                "FROM %1 WHERE %2 >= 16384%3)")
                     .arg(QLatin1String(c[0]), QLatin1String(c[1]), QLatin1String(c[2]));
    parts << QStringLiteral("(SELECT count(*) || ':' || coalesce(max(xmin::text::bigint), 0) "
                            "FROM pg_db_role_setting WHERE setdatabase = "
                            "(SELECT oid FROM pg_database WHERE datname = current_database()))");
    return QStringLiteral("concat_ws(' ', ") + parts.join(QStringLiteral(", ")) + u')';
}

// What a pool database holds now, in one round trip.
struct PoolState {
    QString fingerprint;
    QSet<QString> filled;          // tables whose files are not empty
    QHash<QString, QString> seeded; // seeded table -> "rows:newest xmin"
    QHash<QString, QString> sequences; // sequence -> last value, "" when never used
};

PoolState readState(Db& db, const QStringList& seeded)
{
    QString sql = QStringLiteral("SELECT 'f', '', ") + catalogFingerprintSql() +
                  QStringLiteral(
                      " UNION ALL SELECT 'r', c.relname::text, '' FROM pg_class c "
                      "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' "
                      "AND pg_relation_size(c.oid) > 0"
                      " UNION ALL SELECT 's', sequencename::text, coalesce(last_value::text, '') "
                      "FROM pg_sequences WHERE schemaname = 'public'");
    for (const QString& t : seeded)
        sql += QStringLiteral(" UNION ALL SELECT 't', '%1', count(*) || ':' || "
                              "coalesce(max(xmin::text::bigint), 0) FROM %2")
                   .arg(t, quoted(t));
    PoolState s;
    QSqlQuery q = db.query(sql);
    while (q.next()) {
        const QString kind = q.value(0).toString(), name = q.value(1).toString();
        const QString value = q.value(2).toString();
        if (kind == u'f')
            s.fingerprint = value;
        else if (kind == u'r')
            s.filled << name;
        else if (kind == u's')
            s.sequences[name] = value;
        else
            s.seeded[name] = value;
    }
    return s;
}

// The pool database's own description, kept in its comment on the server: how it was
// made, its rows as the template has them, and its state when it was last put back.
void writeNote(Db& db, const QString& name, const QJsonObject& note)
{
    db.exec(QStringLiteral("COMMENT ON DATABASE %1 IS %2")
                .arg(quoted(name),
                     dollarQuoted(QString::fromUtf8(QJsonDocument(note).toJson(
                                      QJsonDocument::Compact)),
                                  QStringLiteral("kvpool"))));
}

QJsonObject stateNote(const PoolState& s)
{
    QJsonObject tables;
    for (auto it = s.seeded.cbegin(); it != s.seeded.cend(); ++it)
        tables[it.key()] = it.value();
    return {{QStringLiteral("fingerprint"), s.fingerprint}, {QStringLiteral("seeded"), tables}};
}

// The connections that put pool databases back stay open for the next data row of the
// same process, warm: a new connection costs more than the reset. They go by an
// application name of their own, so that a borrower leaves them be.
const char* const KeeperName = "korvane-test-pool";

struct Keepers {
    qint64 pid = 0;
    QThread* thread = nullptr;
    std::map<QString, std::unique_ptr<Db>> open;
};

Keepers& keepers()
{
    // Never destroyed: a forked child that exits must not close its parent's connections.
    static auto* k = new Keepers;
    if (k->pid != QCoreApplication::applicationPid() || k->thread != QThread::currentThread()) {
        for (auto& [name, db] : k->open)
            (void)db.release(); // the parent's, or another thread's
        k->open.clear();
        k->pid = QCoreApplication::applicationPid();
        k->thread = QThread::currentThread();
    }
    return *k;
}

Db& keep(const QString& name, std::unique_ptr<Db> db)
{
    db->exec(QStringLiteral("SET application_name = '%1'").arg(QLatin1String(KeeperName)));
    auto& slot = keepers().open[name];
    slot = std::move(db);
    return *slot;
}

void forgetKeeper(const QString& name)
{
    keepers().open.erase(name);
}

// Makes the pool database again from its recipe and notes what it starts with.
void makePoolDatabase(const QString& name, const Recipe& r, const QString& templateOid)
{
    forgetKeeper(name);
    {
        Db admin;
        admin.open(postgresServer(QStringLiteral("postgres")));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.exec(r.templateDb.isEmpty()
                       ? QStringLiteral("CREATE DATABASE %1").arg(name)
                       : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, r.templateDb));
    }
    auto opened = std::make_unique<Db>();
    opened->open(postgresServer(name));
    Db& db = keep(name, std::move(opened));
    if (!r.empty && r.templateDb.isEmpty())
        SchemaRunner::create(db, r.kind, r.withSeeds);
    const PoolState fresh = readState(db, {});
    QJsonObject rows, sequences;
    for (const QString& t : fresh.filled) {
        rows[t] = db.scalar(QStringLiteral("SELECT coalesce(json_agg(x ORDER BY x.ctid), '[]')::text FROM %1 x")
                                .arg(quoted(t)))
                      .toString();
    }
    QSqlQuery q = db.query(QStringLiteral("SELECT sequencename::text, coalesce(last_value::text, ''), "
                                          "start_value::text FROM pg_sequences "
                                          "WHERE schemaname = 'public'"));
    while (q.next())
        sequences[q.value(0).toString()] =
            QJsonObject{{QStringLiteral("last"), q.value(1).toString()},
                        {QStringLiteral("start"), q.value(2).toString()}};
    // The column count of each table as made, below which no column is added later.
    QJsonObject natts;
    q = db.query(QStringLiteral("SELECT relname::text, relnatts FROM pg_class "
                                "WHERE relnamespace = 'public'::regnamespace AND relkind = 'r'"));
    while (q.next())
        natts[q.value(0).toString()] = q.value(1).toInt();
    q = QSqlQuery();
    QJsonObject note = stateNote(readState(db, fresh.filled.values()));
    note[QStringLiteral("stamp")] = r.stamp(templateOid);
    note[QStringLiteral("natts")] = natts;
    note[QStringLiteral("rows")] = rows;
    note[QStringLiteral("sequences")] = sequences;
    writeNote(db, name, note);
}

// The pay-item window adds a column to two pay tables for each pay item, so every test
// over the demo venue leaves columns behind. Dropped again, a table is as it was made for
// every statement, and the database need not be made again; only the count of column
// numbers used grows, towards PostgreSQL's limit of 1600, well before which it is made
// again. False when no column was added or the database is to be made again.
bool dropAddedColumns(Db& db, const QJsonObject& note)
{
    const QJsonObject natts = note.value(QStringLiteral("natts")).toObject();
    if (natts.isEmpty())
        return false;
    QSqlQuery q = db.query(
        QStringLiteral("SELECT c.relname::text, a.attname::text, c.relnatts FROM pg_class c "
                       "JOIN pg_attribute a ON a.attrelid = c.oid "
                       "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' "
                       "AND CAST(:n AS jsonb) ? c.relname AND NOT a.attisdropped "
                       "AND a.attnum > CAST(CAST(:n AS jsonb) ->> c.relname AS integer) "
                       "ORDER BY c.relname, a.attnum"),
        {{QStringLiteral("n"),
          QString::fromUtf8(QJsonDocument(natts).toJson(QJsonDocument::Compact))}});
    std::map<QString, QStringList> added;
    bool full = false;
    while (q.next()) {
        added[q.value(0).toString()] << quoted(q.value(1).toString());
        full = full || q.value(2).toInt() > 1200;
    }
    q = QSqlQuery();
    if (added.empty() || full)
        return false;
    Db::Transaction tx(db);
    for (const auto& [table, columns] : added)
        db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN ").arg(quoted(table)) +
                columns.join(QStringLiteral(", DROP COLUMN ")));
    tx.commit();
    return true;
}

// Puts a borrowed pool database back to the state its recipe makes, or makes it again
// when it is not a pool database of this recipe or its tables changed shape.
void resetPoolDatabase(Db& db, const QString& name, const Recipe& r)
{
    // Whoever had it last may still be connected (a test that kept a connection, a killed
    // process whose server side has not ended yet).
    QSqlQuery q = db.query(
        QStringLiteral("SELECT shobj_description(d.oid, 'pg_database'), "
                       "(SELECT oid::text FROM pg_database WHERE datname = lower(:t)), "
                       "(SELECT count(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity "
                       "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                       "AND application_name <> :k) "
                       "FROM pg_database d WHERE d.datname = current_database()"),
        {{QStringLiteral("t"), r.templateDb}, {QStringLiteral("k"), QLatin1String(KeeperName)}});
    q.next();
    QJsonObject note = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
    const QString templateOid = q.value(1).toString();
    q = QSqlQuery();
    const QJsonObject rows = note.value(QStringLiteral("rows")).toObject();
    const QJsonObject seededBefore = note.value(QStringLiteral("seeded")).toObject();
    QString why;
    PoolState now;
    if (note.value(QStringLiteral("stamp")).toString() != r.stamp(templateOid)) {
        why = QStringLiteral("made from something else");
    } else {
        const QString before = note.value(QStringLiteral("fingerprint")).toString();
        now = readState(db, rows.keys());
        if (now.fingerprint != before && dropAddedColumns(db, note))
            now = readState(db, rows.keys());
        if (now.fingerprint != before)
            why = QStringLiteral("its tables or statistics changed");
    }
    if (!why.isEmpty()) {
        // An empty database is made again after every test that filled it: no news.
        if (!r.empty)
            qInfo("making test database %s again: %s", qPrintable(name), qPrintable(why));
        makePoolDatabase(name, r, templateOid); // closes `db`, keeps a new connection
        return;
    }

    QStringList truncate;
    for (const QString& t : std::as_const(now.filled))
        if (!rows.contains(t))
            truncate << t;
    QStringList reload;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        if (now.seeded.value(it.key()) != seededBefore.value(it.key()).toString())
            reload << it.key();
    QStringList setvals;
    const QJsonObject sequences = note.value(QStringLiteral("sequences")).toObject();
    for (auto it = sequences.constBegin(); it != sequences.constEnd(); ++it) {
        const QJsonObject s = it.value().toObject();
        const QString last = s.value(QStringLiteral("last")).toString();
        if (now.sequences.value(it.key()) == last)
            continue;
        setvals << (last.isEmpty() ? QStringLiteral("setval('%1', %2, false)")
                                         .arg(quoted(it.key()),
                                              s.value(QStringLiteral("start")).toString())
                                   : QStringLiteral("setval('%1', %2, true)")
                                         .arg(quoted(it.key()), last));
    }
    if (truncate.isEmpty() && reload.isEmpty() && setvals.isEmpty())
        return;
    {
        Db::Transaction tx(db);
        QStringList all = truncate + reload;
        for (QString& t : all)
            t = quoted(t);
        if (!all.isEmpty())
            db.exec(QStringLiteral("TRUNCATE ") + all.join(QStringLiteral(", ")));
        for (const QString& t : std::as_const(reload))
            db.exec(QStringLiteral("INSERT INTO %1 OVERRIDING SYSTEM VALUE SELECT * FROM "
                                   "json_populate_recordset(NULL::%1, %2)")
                        .arg(quoted(t), dollarQuoted(rows.value(t).toString(),
                                                     QStringLiteral("kvrows"))));
        if (!setvals.isEmpty())
            db.query(QStringLiteral("SELECT ") + setvals.join(QStringLiteral(", ")));
        tx.commit();
    }
    const QJsonObject after = stateNote(readState(db, rows.keys()));
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        note[it.key()] = it.value();
    writeNote(db, name, note);
}

void preparePoolDatabase(const QString& name, const Recipe& r)
{
    auto& open = keepers().open;
    if (auto it = open.find(name); it != open.end()) {
        try {
            resetPoolDatabase(*it->second, name, r);
            return;
        } catch (const DbError& e) {
            // Dropped with the database by a process that made it again, or the server
            // restarted.
            qInfo("test database %s: %s; again on a new connection", qPrintable(name),
                  qPrintable(e.message()));
            forgetKeeper(name);
        }
    }
    auto db = std::make_unique<Db>();
    try {
        db->open(postgresServer(name));
    } catch (const DbError& e) {
        qInfo("making test database %s (%s)", qPrintable(name), qPrintable(e.message()));
        Db admin;
        admin.open(postgresServer(QStringLiteral("postgres")));
        makePoolDatabase(name, r,
                         admin.scalar(QStringLiteral("SELECT oid::text FROM pg_database "
                                                     "WHERE datname = lower(:t)"),
                                      {{QStringLiteral("t"), r.templateDb}})
                             .toString());
        return;
    }
    resetPoolDatabase(keep(name, std::move(db)), name, r);
}

// Holds pool database `name` for this process: an exclusive flock on a file of its own,
// which the kernel lets go when the process ends however it ends (a forked child keeps
// it with the parent, not alone). -1 when another process holds it.
int lockPoolDatabase(const QString& name)
{
    const ConnectionSettings server = postgresServer(name);
    const QString dir = QDir::tempPath() + QStringLiteral("/korvane-test-pool");
    if (!QDir().mkpath(dir))
        throw DbError(QStringLiteral("cannot make %1").arg(dir));
    const QByteArray path =
        QFile::encodeName(QStringLiteral("%1/%2-%3-%4.lock")
                              .arg(dir, server.server)
                              .arg(server.port)
                              .arg(name));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw DbError(QStringLiteral("cannot open %1: %2")
                          .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
        return -1;
    throw DbError(QStringLiteral("cannot lock %1: %2")
                      .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(err))));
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
    Recipe r;
    r.kind = kind;
    r.withSeeds = withSeeds;
    r.empty = empty;
    if (!empty && withSeeds)
        r.templateDb = qEnvironmentVariable(branch ? "KORVANE_PG_TEMPLATE_BRANCH"
                                                   : "KORVANE_PG_TEMPLATE_HEADOFFICE");
    // Pool databases are numbered; the first one no other process holds is ours.
    for (int n = 0; n < 1000; ++n) {
        const QString name = r.poolName(n);
        const int fd = lockPoolDatabase(name);
        if (fd < 0)
            continue;
        try {
            preparePoolDatabase(name, r);
        } catch (...) {
            ::close(fd);
            throw;
        }
        m_poolLocks << fd;
        return postgresServer(name);
    }
    throw DbError(QStringLiteral("no free test database among 1000 (%1)").arg(r.id()));
}

TestDatabases::~TestDatabases()
{
    // The databases stay on the server for the next test; whoever borrows one next puts
    // it back first, also after a test that died holding it.
    for (int fd : std::as_const(m_poolLocks))
        ::close(fd);
}

} // namespace korvane::test
