#include "PubDM.h"

#include "AppContext.h"
#include "db/SchemaRunner.h"
#include "db/ErrorLog.h"
#include "app/StoredSecret.h"

#include <QDir>
#include <QRegularExpression>

namespace korvane {

TPubDM::TPubDM(AppContext& ctx) : qryLogin(&AdoConn), qrySys_popedom(&AdoConn), m_ctx(ctx) {}

ConnectionSettings TPubDM::readSettings(const IniFile& ini, const QString& section,
                                        const QString& programDir, const QString& keyFile)
{
    ConnectionSettings s;
    s.driver =
        ConnectionSettings::driverFromText(ini.readString(section, QStringLiteral("dbdriver")));
    const QString server = ini.readString(section, QStringLiteral("dbserver")).trimmed();
    const QString name = ini.readString(section, QStringLiteral("dbname")).trimmed();
    const QString linkMode = ini.readString(section, QStringLiteral("LinkMode"));
    if (s.driver == DbDriver::Sqlite) {
        s.database = name.isEmpty() ? QString() : QDir(programDir).absoluteFilePath(name);
        return s;
    }
    // "host", "host:port" or "host,port"; a folder selects the local socket.
    QString host = server;
    int sep = server.startsWith(u'/')
                  ? -1
                  : int(server.lastIndexOf(QRegularExpression(QStringLiteral("[:,]"))));
    if (sep > 0) {
        host = server.left(sep);
        s.port = server.mid(sep + 1).toInt();
    }
    s.server = host;
    s.database = name;
    // Only the exact "NT" selects the operating-system login.
    s.integratedLogin = linkMode == u"NT";
    if (!s.integratedLogin) {
        s.user = ini.readString(section, QStringLiteral("dbUserID"));
        s.password =
            secrets::unprotect(ini.readString(section, QStringLiteral("dbPassword")), keyFile);
    }
    return s;
}

namespace {

constexpr int AnalysisLimit = 1000;

// SQLite's planner knows nothing of how a table's values spread until ANALYZE has run;
// PostgreSQL's autovacuum keeps its own. A database never analyzed is analyzed at once,
// the limit keeping it to a glance per index; after that the statistics are kept up by
// refreshStatistics, so no start pays a whole ANALYZE.
void gatherMissingStatistics(Db& db)
{
    if (db.driver() != DbDriver::Sqlite)
        return;
    try {
        if (db.hasTable(QStringLiteral("sqlite_stat1")))
            return;
        db.exec(QStringLiteral("PRAGMA analysis_limit = %1").arg(AnalysisLimit));
        db.exec(QStringLiteral("ANALYZE"));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("gathering the branch database's statistics"), e);
    }
}

// As the program closes its connection: the tables its queries used that have grown far
// past their statistics, or have an index never analyzed, are analyzed again.
void refreshStatistics(Db& db)
{
    if (db.driver() != DbDriver::Sqlite || !db.isOpen() || db.inTransaction())
        return;
    try {
        db.exec(QStringLiteral("PRAGMA analysis_limit = %1").arg(AnalysisLimit));
        db.exec(QStringLiteral("PRAGMA optimize"));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("refreshing the branch database's statistics"), e);
    }
}

} // namespace

TPubDM::~TPubDM()
{
    refreshStatistics(AdoConn);
}

bool TPubDM::connect()
{
    ConnectOk = false;
    // A password typed into the file by hand stays in the clear only until the first start.
    for (const QString& section : {QStringLiteral("Korvane"), QStringLiteral("ZongDian")})
        secrets::protectPlainValue(m_ctx.ini(), section, QStringLiteral("dbPassword"),
                                   m_ctx.secretKeyFile());
    for (;;) {
        const ConnectionSettings head = readSettings(m_ctx.ini(), QStringLiteral("ZongDian"),
                                                     m_ctx.programDir(), m_ctx.secretKeyFile());
        const ConnectionSettings branch = readSettings(m_ctx.ini(), QStringLiteral("Korvane"),
                                                       m_ctx.programDir(), m_ctx.secretKeyFile());
        try {
            AdoConn.open(branch);
            // Opened now, the companion follows every reconnect: no settlement pays a connect.
            if (opensCompanion && AdoConn.driver() == DbDriver::Postgres)
                AdoConn.companion();
            ZdAdoConn.configure(head);
        } catch (const DbError& e) {
            m_lastError = e.message();
            if (!askConnectionSettings || !askConnectionSettings(m_lastError))
                return false;
            continue;
        }
        // Other settings would not help a database this release cannot bring up to date.
        if (!upgradeSchema(AdoConn, DatabaseKind::Branch, QStringLiteral("门店"))) {
            AdoConn.close();
            return false;
        }
        gatherMissingStatistics(AdoConn);
        ConnectOk = true;
        return true;
    }
}

bool TPubDM::upgradeSchema(Db& db, DatabaseKind kind, const QString& which)
{
    try {
        SchemaRunner::upgrade(db, kind);
        return true;
    } catch (const std::exception& e) {
        LogCaughtError(kind == DatabaseKind::Branch
                           ? QStringLiteral("upgrading the branch database")
                           : QStringLiteral("upgrading the head office"),
                       e);
        const auto* dbError = dynamic_cast<const DbError*>(&e);
        m_lastError = dbError ? dbError->message() : QString::fromLocal8Bit(e.what());
        m_ctx.prompt().error(which + QStringLiteral("数据库升级失败: ") + m_lastError);
        return false;
    }
}

bool TPubDM::openHeadOffice()
{
    if (m_headOfficeUpgradeFailed)
        return false;
    if (ZdAdoConn.isOpen())
        return true;
    try {
        ZdAdoConn.ensureOpen();
    } catch (const DbError& e) {
        m_lastError = e.message();
        return false;
    }
    if (!m_headOfficeChecked) {
        if (!upgradeSchema(ZdAdoConn, DatabaseKind::HeadOffice, QStringLiteral("总店"))) {
            ZdAdoConn.close();
            m_headOfficeUpgradeFailed = true;
            return false;
        }
        m_headOfficeChecked = true;
    }
    return true;
}

} // namespace korvane
