/*
 * Builds a database from SQL files held in the program's resources and brings an older one up to
 * date. Both paths end in statements(), which fills the placeholders and cuts the text into single
 * statements; an upgrade step first goes through stepStatements(), which expands its "@" lines.
 * The version row is written in the same transaction as the changes it stands for, so what
 * version() reads matches the tables. A failing statement surfaces as a DbError that names its
 * file or step.
 */
#include "SchemaRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlRecord>

namespace korvane {

namespace {

QString kindFolder(DatabaseKind kind)
{
    return kind == DatabaseKind::Branch ? QStringLiteral(":/schema/branch")
                                        : QStringLiteral(":/schema/headoffice");
}

QString readResource(const QString& path)
{
    QFile f(path);
    // Raised as a DbError so that upgrade() can catch it like a failed statement and put the
    // step's name in front.
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("schema file %1 is missing").arg(path));
    return QString::fromUtf8(f.readAll());
}

// The table a CREATE TABLE or CREATE INDEX statement is about, empty for anything else.
QString createdTable(const QString& stmt, bool* isIndex)
{
    static const QRegularExpression table(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Captures the table after ON, not the index's own name: "CREATE INDEX IX_A ON T (C)" gives T,
    // so "@create T" collects the indexes along with the table.
    static const QRegularExpression index(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?\\w+\\s+"
                       "ON\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = table.match(stmt);
    *isIndex = false;
    if (m.hasMatch())
        return m.captured(1);
    m = index.match(stmt);
    *isIndex = m.hasMatch();
    return m.hasMatch() ? m.captured(1) : QString();
}

// True for "ALTER TABLE T ADD COLUMN C ..." when T already has C: a venue older than the
// step that creates T got it from the current schema files, new column included.
bool columnAlreadyThere(Db& db, const QString& stmt)
{
    static const QRegularExpression addColumn(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+COLUMN\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = addColumn.match(stmt);
    if (!m.hasMatch())
        return false;
    // PostgreSQL keeps unquoted names folded to lower case.
    const QString table = db.driver() == DbDriver::Postgres ? m.captured(1).toLower() : m.captured(1);
    // The record matches field names without regard to case. A table that does not exist gives an
    // empty record, so the ALTER still runs and the database reports the real error.
    return db.handle().record(table).contains(m.captured(2));
}

void execStep(Db& db, const QString& stmt, const QString& where)
{
    if (columnAlreadyThere(db, stmt))
        return;
    try {
        db.exec(stmt);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("%1: %2").arg(where, e.message()), stmt);
    }
}

} // namespace

// Every seed file also matches "*.sql", so the suffix test puts each name in exactly one of the
// two lists. The order is by text, where "10_a.sql" comes before "2_a.sql"; numbers in the names
// need leading zeros.
QStringList SchemaRunner::files(DatabaseKind kind, bool seeds)
{
    QDir dir(kindFolder(kind));
    QStringList result;
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& n : names) {
        if (n.endsWith(u".seed.sql") == seeds)
            result << dir.filePath(n);
    }
    return result;
}

// The map sorts by number, not by text: "10.sql" precedes "9.sql" in the listing but follows it
// here. Names that are not all digits are left out, because stepVersion() would read them as 0.
QStringList SchemaRunner::upgradeFiles(DatabaseKind kind)
{
    QDir dir(kindFolder(kind) + QStringLiteral("/upgrade"));
    static const QRegularExpression stepName(QStringLiteral("^\\d+\\.sql$"));
    QMap<int, QString> byVersion;
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& n : names) {
        if (stepName.match(n).hasMatch())
            byVersion.insert(stepVersion(n), dir.filePath(n));
    }
    return byVersion.values();
}

int SchemaRunner::stepVersion(const QString& file)
{
    // Read as decimal despite leading zeros: "010.sql" is version 10.
    return QFileInfo(file).completeBaseName().toInt();
}

QStringList SchemaRunner::stepStatements(const QString& text, DatabaseKind kind, DbDriver driver)
{
    // The tables' statements as the current schema files define them, in file order.
    QStringList current;
    // The schema files are read at the first "@create" line only and serve the later ones of the
    // same step.
    bool loaded = false;
    auto tableStatements = [&](const QString& name) {
        if (!loaded) {
            for (const QString& file : files(kind, false))
                current += statements(readResource(file), driver);
            loaded = true;
        }
        QStringList found;
        bool hasTable = false;
        for (const QString& stmt : std::as_const(current)) {
            bool isIndex = false;
            // A statement that creates nothing yields an empty name, which never equals the
            // non-empty word asked for.
            if (createdTable(stmt, &isIndex).compare(name, Qt::CaseInsensitive) == 0) {
                found << stmt;
                hasTable = hasTable || !isIndex;
            }
        }
        // Indexes alone do not count: without the CREATE TABLE itself the step could not work, so
        // a misspelt name stops here.
        if (!hasTable)
            throw DbError(
                QStringLiteral("@create %1: the current schema files define no such table")
                    .arg(name));
        return found;
    };

    QStringList result;
    QString pending;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (!t.startsWith(u'@')) {
            pending += line + u'\n';
            continue;
        }
        // What stood before the "@" line must enter the result first, since the step's statements
        // run in file order.
        result += statements(pending, driver);
        pending.clear();
        // Splitting on semicolons too lets "@create T;" give the same two words as "@create T".
        QStringList words =
            t.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
        if (words.size() == 2 && words[0].compare(u"@create", Qt::CaseInsensitive) == 0) {
            result += tableStatements(words[1]);
        } else if (words.size() == 2 && words[0].compare(u"@seed", Qt::CaseInsensitive) == 0
                   && words[1].endsWith(u".seed.sql")
                   && !words[1].contains(u'/')) {
            // The static rows of a table new in this step, from the file a new database
            // takes them from, so the two never drift apart.
            result += statements(readResource(kindFolder(kind) + u'/' + words[1]), driver);
        } else {
            // An unknown line stops the step before any of its statements has run, as upgrade()
            // collects the whole list first.
            throw DbError(QStringLiteral("unknown upgrade line: %1").arg(t));
        }
    }
    result += statements(pending, driver);
    return result;
}

// A statement ends only where a line ends with a semicolon. "A; B;" on one line stays one
// statement, and a semicolon followed by a trailing comment does not close it, so schema files
// must end each statement at the end of a line.
QStringList SchemaRunner::statements(const QString& text, DbDriver driver)
{
    const bool pg = driver == DbDriver::Postgres;
    QString sql = text;
    // The text already contains PRIMARY KEY, so a column using it must not add its own. BY DEFAULT
    // lets an INSERT supply the number itself, as SQLite does.
    sql.replace(QStringLiteral("{{AUTO_ID}}"),
                pg ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                   : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    sql.replace(QStringLiteral("{{BLOB}}"), pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"));

    QStringList result;
    QString current;
    const QStringList lines = sql.split(u'\n');
    for (const QString& raw : lines) {
        QString line = raw;
        // Whole-line comments go before the semicolon test; otherwise one ending in ";" would cut
        // the statement around it in two.
        if (line.trimmed().startsWith(u"--"))
            continue;
        current += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            // A line holding only ";" leaves nothing after the chop and is not passed on as an
            // empty statement.
            if (!stmt.trimmed().isEmpty())
                result << stmt;
            current.clear();
        }
    }
    // The last statement of a text may lack its semicolon.
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}

int SchemaRunner::version(Db& db)
{
    // Asking for the table first makes a new database answer 0 instead of failing on the query. An
    // empty table also gives 0, because MAX is then null.
    if (!db.hasTable(QStringLiteral("Sys_SchemaVersion")))
        return 0;
    return db.scalar(QStringLiteral("SELECT MAX(Version) FROM Sys_SchemaVersion")).toInt();
}

void SchemaRunner::create(Db& db, DatabaseKind kind, bool withSeeds)
{
    if (version(db) != 0)
        throw DbError(QStringLiteral("the database already holds a Korvane schema"));
    Db::Transaction tx(db);
    db.exec(QStringLiteral("CREATE TABLE Sys_SchemaVersion (Version INTEGER NOT NULL PRIMARY KEY, "
                           "AppliedAt VARCHAR(23) NOT NULL)"));
    // All table files come before all seed files, so a seed may fill a table from any of them.
    QStringList all = files(kind, false);
    if (withSeeds)
        all += files(kind, true);
    for (const QString& file : all) {
        for (const QString& stmt : statements(readResource(file), db.driver())) {
            try {
                db.exec(stmt);
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), e.message()),
                              stmt);
            }
        }
    }
    // One row with CurrentVersion is enough: the current files already include what the upgrade
    // steps add, so upgrade() then finds nothing to do.
    db.exec(QStringLiteral("INSERT INTO Sys_SchemaVersion (Version, AppliedAt) VALUES (:v, %1)")
                .arg(db.sqlNow()),
            {{QStringLiteral("v"), CurrentVersion}});
    tx.commit();
    db.clearStatementCache();
}

int SchemaRunner::upgrade(Db& db, DatabaseKind kind)
{
    const int from = version(db);
    if (from == 0)
        throw DbError(QStringLiteral("the database holds no Korvane schema; create it with "
                                     "korvane-db init"));
    if (from == CurrentVersion)
        return 0;
    if (from > CurrentVersion)
        throw DbError(QStringLiteral("the database has schema version %1, newer than this "
                                     "program knows (%2); install the newer release")
                          .arg(from)
                          .arg(CurrentVersion));
    QMap<int, QString> steps;
    for (const QString& file : upgradeFiles(kind))
        steps.insert(stepVersion(file), file);
    int applied = 0;
    // From version 7 with CurrentVersion 10, steps 8, 9 and 10 run and the result is 3. If 9
    // fails, 8 stays committed and the next start resumes at 9.
    for (int v = from + 1; v <= CurrentVersion; ++v) {
        Db::Transaction tx(db);
        // Two stations may start at once: the second waits here and then finds the step done.
        // (SQLite's BEGIN IMMEDIATE already holds the write lock.)
        if (db.driver() == DbDriver::Postgres)
            db.exec(QStringLiteral("LOCK TABLE Sys_SchemaVersion IN EXCLUSIVE MODE"));
        // The version is read again under the lock because the earlier reading was taken outside
        // it. Leaving by continue drops the transaction uncommitted, which frees the lock, and the
        // step is not counted.
        if (db.scalar(QStringLiteral("SELECT MAX(Version) FROM Sys_SchemaVersion")).toInt() >= v)
            continue;
        // A version may have no file for this kind, since both kinds share one numbering; it is
        // then only recorded.
        const QString file = steps.value(v);
        if (!file.isEmpty()) {
            const QString where =
                QStringLiteral("upgrade to version %1 (%2)").arg(v).arg(QFileInfo(file).fileName());
            QStringList stmts;
            try {
                stmts = stepStatements(readResource(file), kind, db.driver());
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("%1: %2").arg(where, e.message()));
            }
            for (const QString& stmt : std::as_const(stmts))
                execStep(db, stmt, where);
        }
        db.exec(QStringLiteral("INSERT INTO Sys_SchemaVersion (Version, AppliedAt) VALUES (:v, %1)")
                    .arg(db.sqlNow()),
                {{QStringLiteral("v"), v}});
        tx.commit();
        ++applied;
    }
    // Statements prepared before the tables changed would describe the old columns.
    db.clearStatementCache();
    return applied;
}

} // namespace korvane
