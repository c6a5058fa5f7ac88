/*
 * Runs the deletions behind the clearing window and the backup behind the backup window. Day
 * clearing walks a date range, and for each day runs the businessTables() entries that are
 * installed, in list order and in one transaction per day. The history and warehouse clearings use
 * step tables of their own, each within a single transaction. Backups go to SQLite's online backup
 * functions or to pg_dump, depending on the driver, and failures are raised as DbError.
 */
#include "DataClearingLogic.h"

#include "ConfigRows.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSqlDriver>
#include <QStandardPaths>

namespace korvane::config {

// Order matters: CY_CheckOutDetail has no date column here and finds its rows through CY_CheckOut.
// With the bills deleted first, the subquery would return nothing and the payment lines would stay
// behind.
const QList<BusinessTable>& businessTables()
{
    static const QList<BusinessTable> tables = {
        // checkouts: the payment lines of the day's settled bills, then the bills
        {QStringLiteral("CY_CheckOutDetail"),
         QString(),
         QStringLiteral("CKSN IN (SELECT CKSN FROM CY_CheckOut WHERE CheckoutDate = :day"
                        " AND MokuanID = :mokuan)"),
         {QStringLiteral("CY_CheckOut")}},
        {QStringLiteral("CY_CheckOut"),
         QStringLiteral("CheckoutDate"),
         QStringLiteral("MokuanID = :mokuan"),
         {}},
        // order lines, by the business date they were ordered on
        {QStringLiteral("CY_BuyDish"),
         QStringLiteral("BusinessDate"),
         QStringLiteral("MokuanID = :mokuan"),
         {}},
        // opened hand-tags and bills, by the business date of opening
        {QStringLiteral("CY_OpenDisk"),
         QStringLiteral("OpenDate"),
         QStringLiteral("MokuanID = :mokuan"),
         {}},
    };
    return tables;
}

bool DataClearingLogic::exists(const QString& table)
{
    return tableExists(m_db, table);
}

// Keeps the list's order. An entry is dropped when its own table or one named in needs is absent,
// since its DELETE would then fail on a table that does not exist.
QList<BusinessTable> DataClearingLogic::installedBusinessTables()
{
    QList<BusinessTable> r;
    for (const BusinessTable& t : businessTables()) {
        bool ok = exists(t.table);
        for (const QString& n : t.needs)
            ok = ok && exists(n);
        if (ok)
            r << t;
    }
    return r;
}

void DataClearingLogic::clearDay(const QDate& day, const QString& mokuanId)
{
    const QList<BusinessTable> tables = installedBusinessTables();
    // Dates are bound as yyyy-MM-dd text, the form used for dates throughout these deletions.
    const Params params{{QStringLiteral("day"), day.toString(QStringLiteral("yyyy-MM-dd"))},
                        {QStringLiteral("mokuan"), mokuanId}};
    // Covers all tables of the day, so an exception from one DELETE skips the commit for the
    // others as well.
    Db::Transaction tx(m_db);
    for (const BusinessTable& t : tables) {
        QString where = t.condition;
        // The brackets keep a condition containing OR from escaping the date test. For CY_BuyDish
        // the result is BusinessDate = :day AND (MokuanID = :mokuan).
        if (!t.dateColumn.isEmpty())
            where = t.dateColumn + QStringLiteral(" = :day AND (") + t.condition + u')';
        Params used;
        // Binds only the parameters the finished text names, so a table whose condition ignores
        // the module gets no stray value. The match is on plain text: a new parameter whose name
        // begins with day or mokuan would count as a use of those too.
        for (auto it = params.begin(); it != params.end(); ++it)
            if (where.contains(u':' + it.key()))
                used.insert(it.key(), it.value());
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(t.table, where), used);
    }
    tx.commit();
}

// Both ends are included, and a start after the end clears nothing and reports no failure. If the
// 3rd fails in a range from the 1st to the 5th, the outcome has daysCleared 2 and failedDay the
// 3rd.
DataClearingLogic::Outcome DataClearingLogic::clearDays(const QDate& start, const QDate& end,
                                                        const QString& mokuanId)
{
    Outcome out;
    for (QDate d = start; d <= end; d = d.addDays(1)) {
        // Only DbError becomes an outcome; other exceptions pass to the caller.
        try {
            clearDay(d, mokuanId);
        } catch (const DbError& e) {
            out.failedDay = d;
            out.error = e.message();
            return out;
        }
        ++out.daysCleared;
    }
    return out;
}

void DataClearingLogic::clearHistory(const QDate& start, const QDate& end)
{
    const Params range{{QStringLiteral("s"), start.toString(QStringLiteral("yyyy-MM-dd"))},
                       {QStringLiteral("e"), end.toString(QStringLiteral("yyyy-MM-dd"))}};
    // CK_GoodsChangeDetail stands before CK_GoodsChange because it picks its rows by the bills'
    // CreateDate, which must still be readable. Its needs entry skips the step where the bill
    // table is not installed; nullptr means no further table is read.
    const struct {
        const char* table;
        const char* sql;
        const char* needs;
    } steps[] = {
        {"GZ_PutoutByMonth",
         "DELETE FROM GZ_PutoutByMonth WHERE CreateDate >= :s AND CreateDate <= :e", nullptr},
        {"HR_LeaveDetail", "DELETE FROM HR_LeaveDetail WHERE CreateDate >= :s AND CreateDate <= :e",
         nullptr},
        {"CK_GoodsChangeLog",
         "DELETE FROM CK_GoodsChangeLog WHERE CreateDate >= :s AND CreateDate <= :e", nullptr},
        {"CK_GoodsChangeDetail",
         "DELETE FROM CK_GoodsChangeDetail WHERE BillID IN (SELECT BillID FROM CK_GoodsChange"
         " WHERE CreateDate >= :s AND CreateDate <= :e)",
         "CK_GoodsChange"},
        {"CK_GoodsChange", "DELETE FROM CK_GoodsChange WHERE CreateDate >= :s AND CreateDate <= :e",
         nullptr},
        {"HR_AwardPunish", "DELETE FROM HR_AwardPunish WHERE JcDate >= :s AND JcDate <= :e",
         nullptr},
        {"KQ_HistoryLog", "DELETE FROM KQ_HistoryLog WHERE SKDateTime >= :s AND SKDateTime <= :e",
         nullptr},
    };
    Db::Transaction tx(m_db);
    for (const auto& s : steps) {
        if (!exists(QString::fromLatin1(s.table)) ||
            (s.needs && !exists(QString::fromLatin1(s.needs))))
            continue;
        m_db.exec(QString::fromLatin1(s.sql), range);
    }
    tx.commit();
}

void DataClearingLogic::clearWarehouseTestData()
{
    // The deletions have no WHERE and do not read each other's tables, so their order does not
    // affect the result. Stock and goods rows are kept and only their figures are set to zero.
    const struct {
        const char* table;
        const char* sql;
    } steps[] = {
        {"CK_GoodsChange", "DELETE FROM CK_GoodsChange"},
        {"CK_GoodsChangeDetail", "DELETE FROM CK_GoodsChangeDetail"},
        {"CK_GoodsChangeLog", "DELETE FROM CK_GoodsChangeLog"},
        {"CK_GoodsStockByWarehouse", "UPDATE CK_GoodsStockByWarehouse SET RealNumber = 0"},
        {"CK_Goods", "UPDATE CK_Goods SET RealNumber = 0, NowAvgPrice = 0, NowSalePrice = 0,"
                     " NowBuyPrice = 0, SaleSumMoney = 0, SumMoney = 0"},
    };
    Db::Transaction tx(m_db);
    for (const auto& s : steps)
        if (exists(QString::fromLatin1(s.table)))
            m_db.exec(QString::fromLatin1(s.sql));
    tx.commit();
}

// An empty or blank setting gives backup under programDir, a relative one such as data/bak is
// placed under programDir as well, and an absolute one is used as it stands.
QString backupFolder(const QString& configured, const QString& programDir)
{
    const QString dir = configured.trimmed();
    if (dir.isEmpty())
        return QDir(programDir).filePath(QStringLiteral("backup"));
    return QDir::isAbsolutePath(dir) ? dir : QDir(programDir).filePath(dir);
}

// Returns nullopt when the name is acceptable. 2024-05-01.dat passes, ../x.dat is refused for its
// slash, and a..b passes because two dots are refused only as the whole name.
std::optional<QString> checkBackupFileName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("请输入路径和文件名");
    if (n.contains(u'/') || n.contains(u'\\') || n.contains(u':') || n == u"." || n == u".." ||
        n.startsWith(u'-'))
        return QStringLiteral("备份文件只能是备份目录中的文件名!");
    return std::nullopt;
}

namespace {

// The few calls of SQLite's online backup, taken from the library the Qt driver runs on.
struct SqliteBackupApi {
    using Open = int (*)(const char*, void**, int, const char*);
    using Close = int (*)(void*);
    using Init = void* (*)(void*, const char*, void*, const char*);
    using Step = int (*)(void*, int);
    using Finish = int (*)(void*);
    using ErrMsg = const char* (*)(void*);
    Open open = nullptr;
    Close close = nullptr;
    Init init = nullptr;
    Step step = nullptr;
    Finish finish = nullptr;
    ErrMsg errmsg = nullptr;

    static SqliteBackupApi& get()
    {
        // Resolved once, on the first call. The pointers outlive lib because QLibrary's destructor
        // does not unload the library. A failed load leaves them all null, which usable() reports.
        static SqliteBackupApi api = [] {
            SqliteBackupApi a;
            QLibrary lib(QStringLiteral("sqlite3"), 0);
            if (!lib.load())
                return a;
            a.open = reinterpret_cast<Open>(lib.resolve("sqlite3_open_v2"));
            a.close = reinterpret_cast<Close>(lib.resolve("sqlite3_close"));
            a.init = reinterpret_cast<Init>(lib.resolve("sqlite3_backup_init"));
            a.step = reinterpret_cast<Step>(lib.resolve("sqlite3_backup_step"));
            a.finish = reinterpret_cast<Finish>(lib.resolve("sqlite3_backup_finish"));
            a.errmsg = reinterpret_cast<ErrMsg>(lib.resolve("sqlite3_errmsg"));
            return a;
        }();
        return api;
    }
    bool usable() const { return open && close && init && step && finish && errmsg; }
};

void backupSqlite(Db& db, const QString& target)
{
    SqliteBackupApi& api = SqliteBackupApi::get();
    if (!api.usable())
        throw DbError(QStringLiteral("SQLite backup functions not found"));
    const QVariant h = db.handle().driver()->handle();
    // The type name is checked before the variant's data is read as a pointer, since another
    // driver would store a different handle type there.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("no SQLite handle"));
    void* source = *static_cast<void* const*>(h.data());
    constexpr int kReadWriteCreate = 0x00000002 | 0x00000004;
    constexpr int kDone = 101;
    // Any earlier file of that name is removed, so the backup starts from a new database.
    QFile::remove(target);
    void* dest = nullptr;
    const QByteArray path = QFile::encodeName(target);
    if (api.open(path.constData(), &dest, kReadWriteCreate, nullptr) != 0) {
        // SQLite may hand out a connection even when opening fails. Its message must be read
        // before the close, and the close is still needed to release it.
        const QString why = dest ? QString::fromUtf8(api.errmsg(dest)) : QString();
        if (dest)
            api.close(dest);
        throw DbError(QStringLiteral("cannot create %1: %2").arg(target, why));
    }
    void* backup = api.init(dest, "main", source, "main");
    if (!backup) {
        // A failed init records its error on the destination connection, so the text is taken from
        // dest and not from source.
        const QString why = QString::fromUtf8(api.errmsg(dest));
        api.close(dest);
        throw DbError(why);
    }
    // A page count of -1 copies everything in one call, so success is kDone and any other result,
    // including a busy database, counts as failure.
    const int rc = api.step(backup, -1);
    api.finish(backup);
    // Copied into a QString before the close, because SQLite owns the message and it dies with the
    // connection.
    const QString why = QString::fromUtf8(api.errmsg(dest));
    api.close(dest);
    if (rc != kDone) {
        QFile::remove(target);
        throw DbError(QStringLiteral("backup failed: %1").arg(why));
    }
}

// Runs pg_dump as a separate process and waits for it. Arguments are passed as a list, without a
// shell, so spaces in the path or database name need no quoting.
void backupPostgres(Db& db, const QString& target)
{
    const ConnectionSettings& s = db.settings();
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty())
        throw DbError(QStringLiteral("pg_dump not found"));
    QStringList args = {QStringLiteral("--format=custom"), QStringLiteral("--file"), target};
    QString host = s.server;
    int port = s.port;
    // "host:port" as the INI writes it.
    if (const int colon = int(host.lastIndexOf(u':')); colon > 0 && !host.startsWith(u'/')) {
        // db1:5433 becomes host db1 and port 5433, overriding the port setting. A host starting
        // with a slash is a socket directory and is left whole. A port that is not a number
        // becomes 0, and the option is then omitted.
        port = host.mid(colon + 1).toInt();
        host = host.left(colon);
    }
    // With an integrated login, host and user are left out and pg_dump falls back on its own
    // defaults; the port is still passed if set.
    if (!s.integratedLogin && !host.isEmpty())
        args << QStringLiteral("--host") << host;
    if (port > 0)
        args << QStringLiteral("--port") << QString::number(port);
    if (!s.integratedLogin && !s.user.isEmpty())
        args << QStringLiteral("--username") << s.user;
    // Without --no-password pg_dump could stop to ask for one, and the unlimited wait below would
    // never end.
    args << QStringLiteral("--no-password") << QStringLiteral("--dbname") << s.database;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!s.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
    p.setProcessEnvironment(env);
    p.start(pgDump, args);
    // The ten seconds limit only the start. The dump itself may take as long as it needs.
    if (!p.waitForStarted(10000))
        throw DbError(QStringLiteral("pg_dump did not start: %1").arg(p.errorString()));
    p.waitForFinished(-1);
    // A crash and a non-zero exit code are both failures. The partial file is removed so that it
    // cannot be taken for a usable backup.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QFile::remove(target);
        throw DbError(QStringLiteral("pg_dump: %1")
                          .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
    }
}

} // namespace

// Every driver other than SQLite is handled as PostgreSQL, so a new driver needs its own branch
// here.
void backupDatabase(Db& db, const QString& targetFile)
{
    if (db.driver() == DbDriver::Sqlite)
        backupSqlite(db, targetFile);
    else
        backupPostgres(db, targetFile);
}

void DataClearingLogic::prepareModuleList(Dataset& list)
{
    // The window depends on this field order: it hides column 1 of the drop-down, and chosenModule
    // reads both fields by name.
    list.setSql(QStringLiteral("SELECT BuziTypeName, BusinessType FROM Sys_BuziType WHERE isMokuan "
                               "= 'm' AND isStop = 'n' ORDER BY ShowOrder, BusinessType"));
}

} // namespace korvane::config
