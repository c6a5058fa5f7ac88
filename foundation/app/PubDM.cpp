#include "PubDM.h"

#include "AppContext.h"
#include "services/StoredSecret.h"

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

bool TPubDM::connect()
{
    ConnectOk = false;
    for (;;) {
        const ConnectionSettings head = readSettings(m_ctx.ini(), QStringLiteral("ZongDian"),
                                                     m_ctx.programDir(), m_ctx.secretKeyFile());
        const ConnectionSettings branch = readSettings(m_ctx.ini(), QStringLiteral("Korvane"),
                                                       m_ctx.programDir(), m_ctx.secretKeyFile());
        try {
            AdoConn.open(branch);
            ZdAdoConn.configure(head);
            ConnectOk = true;
            return true;
        } catch (const DbError& e) {
            m_lastError = e.message();
        }
        if (!askConnectionSettings || !askConnectionSettings(m_lastError))
            return false;
    }
}

bool TPubDM::openHeadOffice()
{
    try {
        ZdAdoConn.ensureOpen();
        return true;
    } catch (const DbError& e) {
        m_lastError = e.message();
        return false;
    }
}

} // namespace korvane
